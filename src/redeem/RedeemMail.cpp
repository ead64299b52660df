#include "redeem/RedeemMail.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/Log.h"
#include "core/NumberFormat.h"
#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"
#include "data/DataError.h"
#include "engine/app/Application.h"
#include "engine/app/Settings.h"
#include "engine/core/Debug.h"
#include "engine/core/Warnings.h"
#include "engine/storage/PlayerPrefs.h"
#include "redeem/Outbox.h"
#include "state/GameData.h"

namespace redeem {

namespace {

constexpr int kPieces = kGiftCardPieces;
constexpr const char* kDefaultHost = "smtp.example.org";

std::string Or(const ConfigString& s) {
    return s ? *s : std::string();
}

// Replaces each occurrence of {0}, {1} and so on. The search resumes behind the inserted text, so
// a value that contains its own slot does not loop forever.
std::string Format(std::string fmt, const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        BINGO_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
        std::string slot = "{" + std::to_string(i) + "}";
        BINGO_STRING_RESTRICT_FALSE_POSITIVE_END
        for (size_t at = fmt.find(slot); at != std::string::npos; at = fmt.find(slot, at + args[i].size()))
            fmt.replace(at, slot.size(), args[i]);
    }
    return fmt;
}

int TimeoutMs(const char* key, double fallbackSeconds) {
    return std::max(1, static_cast<int>(engine::Settings::GetSeconds(key, fallbackSeconds) * 1000.0));
}

}  // namespace

// Rounds rather than truncates: 299.99998 times 100 is 29999.998, which a plain cast would cut to
// 29999. Whole cents also let Apply test a float balance for equality.
long long Cents(float v) {
    return std::llround(static_cast<double>(v) * 100.0);
}

bool ParseWhole(std::string_view s, long long& v) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

long long DollarCents() {
    return Cents(GameData::DL());
}

std::optional<MailSettings> LoadMailSettings(std::string& error) {
    std::shared_ptr<const EmailConfig> record;
    try {
        record = ConfigMgr::Instance()->GetConfig<EmailConfig>(0);
    } catch (const DataError& e) {
        error = e.what();  // names the table's file
        return std::nullopt;
    }
    if (!record) {
        error = "no mail account record";
        return std::nullopt;
    }
    using engine::Settings;
    MailSettings s;
    std::string security = Settings::Get("mail_security", "starttls");
    auto mode = engine::SmtpClient::ParseSecurity(security);
    if (!mode) {
        // Never a guess that could end in plain text.
        error = "mail_security \"" + security + "\" is neither starttls nor smtps";
        return std::nullopt;
    }
    s.smtp.security = *mode;
    s.smtp.host = Settings::Get("mail_host", kDefaultHost);
    s.smtp.port = Settings::GetInt("mail_port", *mode == engine::MailSecurity::ImplicitTls ? 465 : 587);
    s.smtp.caFile = Settings::Get("mail_ca_file", "");
    s.smtp.user = Settings::Get("mail_account", Or(record->user_name()));
    s.smtp.password = Settings::Get("mail_password", Or(record->user_pwd()));
    s.smtp.connectTimeoutMs = TimeoutMs("mail_connect_timeout", 10);
    s.smtp.timeoutMs = TimeoutMs("mail_timeout", 60);
    s.from = s.smtp.user;
    s.to = Settings::Get("mail_receiver", Or(record->receive_email_adress()));
    return s;
}

engine::MailMessage RequestMessage(const MailSettings& s, const std::string& body,
                                   const std::string& subject) {
    return {s.from, s.to, subject, body + Utils::CreatUserInfo(), {}, {}};
}

void LogMailFailure(const MailSettings& s, const std::string& error) {
    engine::Debug::LogError("[邮件发送失败：[From:" + s.from + " To: " + s.to + " smtp:" + s.smtp.host +
                            "] Error:" + error);
}

// ---- deductions ----

Deduction Deduction::Plan(int type, int amount, int extra) {
    Deduction d{type, amount, extra, {}};
    switch (type) {
        case kDollars:
            d.before = {DollarCents()};
            break;
        case kCoins:
            d.before = {GameData::Gold()};
            break;
        case kGiftCard:
            if (IsGiftCard(extra))
                for (int k = 1; k <= kPieces; ++k) d.before.push_back(GameData::GetYmx(extra, k));
            else
                d.before = {Cents(GameData::Get(keys::Ymx))};
            break;
        case kDiamonds:
            if (extra > 0) d.before = {GameData::Get(keys::Zs)};
            break;
        default:
            break;
    }
    return d;
}

void Deduction::Apply() const {
    switch (type) {
        case kDollars:
            if (before.size() == 1 && DollarCents() == before[0])
                GameData::DL(static_cast<float>(std::max(0LL, before[0] - 100LL * amount)) / 100.0f);
            break;
        case kCoins:
            if (before.size() == 1 && GameData::Gold() == before[0])
                GameData::Gold(static_cast<int>(std::max(0LL, before[0] - extra)));
            break;
        case kGiftCard:
            if (IsGiftCard(extra)) {
                if (before.size() != kPieces) break;
                // One copy of every piece is used up; a piece is taken once, however often this runs.
                for (int k = 1; k <= kPieces; ++k)
                    if (before[k - 1] > 0 && GameData::GetYmx(extra, k) == before[k - 1])
                        GameData::SetYmx(extra, k, -1);
            } else if (before.size() == 1 && Cents(GameData::Get(keys::Ymx)) == before[0]) {
                GameData::Set(keys::Ymx,
                              static_cast<float>(std::max(0LL, before[0] - 100LL * amount)) / 100.0f);
            }
            break;
        case kDiamonds:
            if (before.size() == 1 && GameData::Get(keys::Zs) == before[0])
                GameData::Set(keys::Zs, static_cast<int>(std::max(0LL, before[0] - extra)));
            break;
        default:
            break;
    }
}

std::string Deduction::Encode() const {
    // A request for 300 dollars planned at 350.00 becomes "1|1|300|0|35000". With no balances the
    // text ends in the fourth bar, which Decode accepts.
    std::string out =
        "1|" + std::to_string(type) + "|" + std::to_string(amount) + "|" + std::to_string(extra) + "|";
    BINGO_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
    for (size_t i = 0; i < before.size(); ++i) out += (i ? "," : "") + std::to_string(before[i]);
    BINGO_STRING_RESTRICT_FALSE_POSITIVE_END
    return out;
}

std::optional<Deduction> Deduction::Decode(std::string_view text) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        size_t bar = text.find('|', start);
        parts.push_back(
            text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    if (parts.size() != 5 || parts[0] != "1") return std::nullopt;
    long long head[3];
    for (int i = 0; i < 3; ++i)
        if (!ParseWhole(parts[i + 1], head[i]) || head[i] < INT32_MIN || head[i] > INT32_MAX)
            return std::nullopt;
    Deduction d{static_cast<int>(head[0]), static_cast<int>(head[1]), static_cast<int>(head[2]), {}};
    std::string_view list = parts[4];
    while (!list.empty()) {
        size_t comma = list.find(',');
        long long v = 0;
        if (!ParseWhole(list.substr(0, comma), v) || d.before.size() >= kPieces) return std::nullopt;
        d.before.push_back(v);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
        if (list.empty()) return std::nullopt;  // a trailing comma
    }
    return d;
}

}  // namespace redeem

// ---- the mail operations of Utils ----

bool Utils::CheckEmail(const std::string& email) {
    size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) return false;
    // Nothing that would need quoting: no spaces, control characters or specials.
    for (unsigned char c : email)
        if (c <= 0x20 || c == 0x7f ||
            std::string_view("<>()[]\\,;:\"").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    std::string_view local(email.data(), at), domain(email.data() + at + 1, email.size() - at - 1);
    // Dots separate words, in the user name as in the domain: none first, last or twice in a row.
    auto words = [](std::string_view s, size_t minWords) {
        size_t count = 0;
        for (size_t start = 0;;) {
            size_t dot = s.find('.', start);
            // When no dot follows, the word runs to the end of s, so a dot in last place and an
            // empty string are caught here too.
            if ((dot == std::string_view::npos ? s.size() : dot) == start) return false;  // an empty word
            ++count;
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
        return count >= minWords;
    };
    return words(local, 1) && words(domain, 2);
}

std::string Utils::CreatUserInfo() {
    using G = GameData;
    BINGO_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
    return redeem::Format(
        "【UID：{0} UserAdCount:{1} PublisherRevenue:{2} LV:{3} FirstLoginTime:{4} FistLoginAppVersion：{5} "
        "D:{6} "
        "G:{7} YMX:{8} ZS:{9}】",
        {G::Get(keys::UserGuid), std::to_string(G::Get(keys::UserAdCount)), FloatText(G::Get(keys::UserCost)),
         std::to_string(G::Lv()), G::Get(keys::FistLoginTime), G::Get(keys::FistLoginAppVersion),
         FloatText(G::DL()), std::to_string(G::Gold()), FloatText(G::Get(keys::Ymx)),
         std::to_string(G::Get(keys::Zs))});
    BINGO_STRING_RESTRICT_FALSE_POSITIVE_END
}

// Sends in one call, with no pending record and no deduction; false means that the settings or the
// sending failed, and the reason is in the log.
bool Utils::SendEmail(const std::string& body, const std::string& subject) {
    std::string error;
    auto settings = redeem::LoadMailSettings(error);
    if (!settings) {
        engine::Debug::LogError("[邮件发送失败：" + error + "]");
        return false;
    }
    if (engine::SmtpClient(settings->smtp).Send(redeem::RequestMessage(*settings, body, subject), error))
        return true;
    redeem::LogMailFailure(*settings, error);
    return false;
}

void Utils::SettleRedeem() {
    if (engine::PlayerPrefs::HasKey(redeem::kPendingKey)) {
        // A record of the earlier kind, written before the mail of an older version left and without
        // the mail itself, so it cannot be sent again: as that version did, the request counts as
        // made (the server may well have it) and its balance is taken, once.
        std::string stored = engine::PlayerPrefs::GetString(redeem::kPendingKey, "");
        if (auto d = redeem::Deduction::Decode(stored)) {
            d->Apply();
            engine::Debug::LogWarning("An unfinished redeem request was settled: " + stored);
        } else {
            engine::Debug::LogError("An unreadable redeem request record was dropped: " + stored);
        }
        engine::PlayerPrefs::DeleteKey(redeem::kPendingKey);
    }
    RedeemOutbox::ResendAtStart();
}
