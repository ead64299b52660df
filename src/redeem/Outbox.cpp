#include "redeem/Outbox.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Debug.h"
#include "engine/core/Guid.h"
#include "engine/core/Warnings.h"
#include "engine/storage/PlayerPrefs.h"
#include "redeem/RedeemMail.h"
#include "state/GameData.h"

namespace redeem {

namespace {

constexpr int kPieces = kGiftCardPieces;

bool HexId(std::string_view id) {
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// What the request takes, in the unit its balance counts in; none when the balance falls short.
std::optional<long long> Needed(int type, int amount, int extra) {
    auto covered = [](long long have, long long need) -> std::optional<long long> {
        if (need < 0 || have < need) return std::nullopt;
        return need;
    };
    switch (type) {
        case kDollars:
            return covered(DollarCents(), 100LL * amount);
        case kCoins:
            return covered(GameData::Gold(), extra);
        case kGiftCard:
            if (IsGiftCard(extra)) {
                for (int k = 1; k <= kPieces; ++k)
                    if (GameData::GetYmx(extra, k) < 1) return std::nullopt;
                return 1;
            }
            return covered(Cents(GameData::Get(keys::Ymx)), 100LL * amount);
        case kDiamonds:
            return covered(GameData::Get(keys::Zs), std::max(0, extra));
        default:
            return std::nullopt;
    }
}

// Moves the held amount out of the balance (sign -1) or back into it (+1).
void Move(const OutboxEntry& e, int sign) {
    const long long d = sign * e.held;
    switch (e.type) {
        case kDollars:
            GameData::DL(static_cast<float>(std::max(0LL, DollarCents() + d)) / 100.0f);
            break;
        case kCoins:
            GameData::Gold(static_cast<int>(std::clamp<long long>(GameData::Gold() + d, 0, INT32_MAX)));
            break;
        case kGiftCard:
            if (IsGiftCard(e.extra)) {
                for (int k = 1; k <= kPieces; ++k) GameData::SetYmx(e.extra, k, static_cast<int>(d));
            } else {
                long long now = std::max(0LL, Cents(GameData::Get(keys::Ymx)) + d);
                GameData::Set(keys::Ymx, static_cast<float>(now) / 100.0f);
            }
            break;
        case kDiamonds:
            GameData::Set(keys::Zs,
                          static_cast<int>(std::clamp<long long>(GameData::Get(keys::Zs) + d, 0, INT32_MAX)));
            break;
        default:
            break;
    }
}

}  // namespace

std::string OutboxEntry::Key() const {
    return keys::RedeemOutbox(id);
}

std::string OutboxEntry::Encode() const {
    BINGO_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
    return "R1|" + id + "|" + std::to_string(type) + "|" + std::to_string(amount) + "|" +
           std::to_string(extra) + "|" + std::to_string(held) + "|" + std::to_string(date) + "|" +
           std::to_string(subject.size()) + "|" + subject + body;
    BINGO_STRING_RESTRICT_FALSE_POSITIVE_END
}

std::optional<OutboxEntry> OutboxEntry::Decode(std::string_view text) {
    // Eight fields up to the subject's length, then the subject and the body as they are.
    std::string_view f[8];
    for (auto& part : f) {
        size_t bar = text.find('|');
        if (bar == std::string_view::npos) return std::nullopt;
        part = text.substr(0, bar);
        text.remove_prefix(bar + 1);
    }
    if (f[0] != "R1" || !HexId(f[1])) return std::nullopt;
    long long n[6];
    for (int i = 0; i < 6; ++i)
        if (!ParseWhole(f[i + 2], n[i])) return std::nullopt;
    for (int i = 0; i < 3; ++i)
        if (n[i] < INT32_MIN || n[i] > INT32_MAX) return std::nullopt;
    const long long held = n[3], date = n[4], subjectSize = n[5];
    if (held < 0 || date < 0 || subjectSize < 0 || static_cast<unsigned long long>(subjectSize) > text.size())
        return std::nullopt;
    OutboxEntry e;
    e.id = std::string(f[1]);
    e.type = static_cast<int>(n[0]);
    e.amount = static_cast<int>(n[1]);
    e.extra = static_cast<int>(n[2]);
    e.held = held;
    e.date = date;
    e.subject = std::string(text.substr(0, static_cast<size_t>(subjectSize)));
    e.body = std::string(text.substr(static_cast<size_t>(subjectSize)));
    return e;
}

std::optional<OutboxEntry> Hold(int type, int amount, int extra, const std::string& requestLine,
                                const std::string& subject, std::string& error) {
    auto held = Needed(type, amount, extra);
    if (!held) {
        error = "the balance does not cover the request";
        return std::nullopt;
    }
    OutboxEntry e;
    e.id = engine::Guid::NewGuid().ToString("N");
    std::transform(e.id.begin(), e.id.end(), e.id.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c); });
    e.type = type;
    e.amount = amount;
    e.extra = extra;
    e.held = *held;
    e.date =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    e.subject = subject;
    // The balances as they stood when the player asked, and the request's identifier for the desk.
    e.body = requestLine + Utils::CreatUserInfo() + " 【Request: " + e.id + "】";
    {
        engine::PlayerPrefs::Batch batch;
        Move(e, -1);
        if (!engine::PlayerPrefs::SetString(e.Key(), e.Encode())) {
            Move(e, +1);
            error = "the request could not be recorded";
            return std::nullopt;
        }
    }
    // On disk before the mail leaves: a request the server may take is never without its record.
    if (!engine::PlayerPrefs::Save()) {
        error = "the request could not be recorded";
        return std::nullopt;
    }
    return e;
}

void Settle(const OutboxEntry& entry) {
    engine::PlayerPrefs::DeleteKey(entry.Key());
    engine::PlayerPrefs::Save();  // the sooner it is on disk, the fewer copies a kill could cause
}

void Release(const OutboxEntry& entry) {
    if (!engine::PlayerPrefs::HasKey(entry.Key())) return;  // given back once only
    {
        engine::PlayerPrefs::Batch batch;
        Move(entry, +1);
        engine::PlayerPrefs::DeleteKey(entry.Key());
    }
    engine::PlayerPrefs::Save();
}

std::vector<OutboxEntry> Pending() {
    std::vector<OutboxEntry> out;
    for (auto& e : engine::PlayerPrefs::Entries()) {
        if (!e.key.starts_with(kOutboxPrefix)) continue;
        auto* text = std::get_if<std::string>(&e.value);
        auto entry = text ? OutboxEntry::Decode(*text) : std::nullopt;
        if (entry && entry->Key() == e.key)
            out.push_back(std::move(*entry));
        else
            // Kept as it is: it may stand for money a person can still sort out by hand.
            engine::Debug::LogError("An unreadable redeem request record was left in place: " + e.key);
    }
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.date < b.date; });
    return out;
}

engine::MailMessage Message(const MailSettings& s, const OutboxEntry& e) {
    engine::MailMessage m{s.from, s.to, e.subject, e.body, {}, {}};
    m.messageId = engine::SmtpClient::MessageIdFor(e.id, s.from);
    m.date = std::chrono::system_clock::time_point(std::chrono::seconds(e.date));
    return m;
}

}  // namespace redeem

// ---- the resends at start-up ----

void RedeemOutbox::ResendAtStart() {
    auto entries = redeem::Pending();
    if (entries.empty()) return;
    engine::GameObject::Create("RedeemOutbox")->AddComponent<RedeemOutbox>()->entries_ = std::move(entries);
}

void RedeemOutbox::Start() {
    StartCoroutine(ResendAll(std::move(entries_)));
}

engine::Routine RedeemOutbox::ResendAll(std::vector<redeem::OutboxEntry> entries) {
    std::string error;
    auto settings = redeem::LoadMailSettings(error);
    if (!settings) {
        engine::Debug::LogError("[邮件发送失败：" + error + "] " + std::to_string(entries.size()) +
                                " redeem request(s) stay held for the next start");
        busy_ = false;
        co_return;
    }
    for (const auto& entry : entries) {
        auto job = engine::SmtpClient(settings->smtp).SendAsync(redeem::Message(*settings, entry));
        // A named awaiter: g++ 12 mishandles a temporary holding a capturing lambda in a co_await.
        engine::WaitUntil answered{[job] { return job->done(); }};
        co_await answered;
        if (job->outcome() == engine::MailOutcome::Accepted) {
            redeem::Settle(entry);
            engine::Debug::Log("A held redeem request was mailed again and accepted: " + entry.id);
        } else {
            // Even a refusal now says nothing of the copy an earlier run may have delivered.
            redeem::LogMailFailure(*settings, job->error());
            engine::Debug::LogWarning("A held redeem request stays in the outbox for the next start: " +
                                      entry.id);
        }
    }
    busy_ = false;
    engine::Destroy(gameObject());
}
