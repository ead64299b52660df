#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/SmtpClient.h"
#include "state/SaveKeys.h"

namespace redeem {

struct MailSettings;

// A redeem request in the outbox: the amount it holds and the mail as it was first written. The
// amount leaves the player's balance when the request is recorded (so it can be neither spent nor
// redeemed twice meanwhile) and comes back only when a server refused the mail before any copy of it
// could have arrived. A request whose fate is unknown stays here and is mailed again, the same
// message with the same identifier, until a server accepts it.
struct OutboxEntry {
    std::string id;  // 32 lower-case hex digits: the Message-ID's left part and the store key's end
    int type = 0, amount = 0, extra = 0;
    long long held = 0;  // what was taken: cents, coins, diamonds, or 1 for one of every gift-card piece
    long long date = 0;  // seconds since 1970 when it was first written: every copy carries this Date
    std::string subject, body;

    std::string Key() const;
    // "R1|id|type|amount|extra|held|date|<subject length>|<subject><body>". Decode refuses anything else.
    std::string Encode() const;
    static std::optional<OutboxEntry> Decode(std::string_view text);
    bool operator==(const OutboxEntry&) const = default;
};

// The preference keys of the outbox: this prefix and the request's identifier.
inline constexpr const char* kOutboxPrefix = keys::kRedeemOutbox.prefix;

// Takes what the request redeems and records it with its mail, durably and in one step, before
// anything leaves. Nothing (and `error` says why) when the balance does not cover the request or the
// record could not be saved; then nothing was taken.
std::optional<OutboxEntry> Hold(int type, int amount, int extra, const std::string& requestLine,
                                const std::string& subject, std::string& error);
// The server accepted the mail: the amount stays taken and the request leaves the outbox.
void Settle(const OutboxEntry& entry);
// The server refused it and no copy arrived: the amount goes back and the request leaves the outbox.
void Release(const OutboxEntry& entry);
// Every request in the outbox, oldest first. An unreadable record is reported and left in place.
std::vector<OutboxEntry> Pending();
// The mail of a request, to the receiver and from the account the settings name now.
engine::MailMessage Message(const MailSettings& settings, const OutboxEntry& entry);

}  // namespace redeem

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

// Mails again, one after the other, the requests an earlier run left in the outbox: each with its
// own identifier, Message-ID and Date, so that the desk sees a copy, not a new request. Only the
// server's acceptance settles one; any other answer leaves it held for the next start.
class RedeemOutbox : public engine::Behaviour {
public:
    // At start-up: begins the resends when the outbox holds anything.
    static void ResendAtStart();
    bool busy() const { return busy_; }

protected:
    void Start() override;

private:
    engine::Routine ResendAll(std::vector<redeem::OutboxEntry> entries);
    std::vector<redeem::OutboxEntry> entries_;  // what the start found, oldest first
    bool busy_ = true;
};
