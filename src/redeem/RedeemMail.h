#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/SmtpClient.h"
#include "state/SaveKeys.h"

// The redeem request mail: where it goes (settings, with the mail account record's values as their
// defaults) and the balance it uses up.
namespace redeem {

// Request types of the e-mail dialog.
enum RequestType { kDollars = 1, kGiftCard = 2, kDiamonds = 3, kCoins = 4 };

struct MailSettings {
    engine::SmtpOptions smtp;
    std::string from, to;
};

// The settings of the request mail; nothing without the mail account record (id 0), or with a
// security mode that is neither STARTTLS nor implicit TLS (`error` says which).
std::optional<MailSettings> LoadMailSettings(std::string& error);
// The request as mailed: the body followed directly by the player information block.
engine::MailMessage RequestMessage(const MailSettings& s, const std::string& body,
                                   const std::string& subject);
// The error log line of a failed send: sender, receiver, host and reason, never the password.
void LogMailFailure(const MailSettings& s, const std::string& error);

// The pending request record of an older version (see Utils::SettleRedeem): what a request takes
// from the player, with the balances as they were when it was planned. Applying it takes each part
// only while that balance still reads its planned value, so applying it twice takes nothing more.
struct Deduction {
    int type = 0, amount = 0, extra = 0;
    std::vector<long long> before;

    static Deduction Plan(int type, int amount, int extra);
    void Apply() const;
    // The stored form: "1|type|amount|extra|v,v,...". Decode refuses anything else.
    std::string Encode() const;
    static std::optional<Deduction> Decode(std::string_view text);
    bool operator==(const Deduction&) const = default;
};

// The preference key of that record (requests now wait in the outbox, redeem/Outbox.h).
inline constexpr const char* kPendingKey = keys::RedeemPending.name;

// The dollar balance in whole cents (a float 300 may read 299.99998).
long long DollarCents();
// A float balance in whole cents.
long long Cents(float v);

// The gift cards a request may name (collectibles 6, 7 and 8), each of this many pieces.
inline constexpr int kGiftCardPieces = 25;
inline bool IsGiftCard(int id) {
    return id == 6 || id == 7 || id == 8;
}

// A stored record's whole number: digits with an optional sign, nothing else.
bool ParseWhole(std::string_view text, long long& value);

}  // namespace redeem

// The redeem request mail's part of the shared helper namespace (see core/Utils.h).
namespace Utils {

// Whether text looks like a mailbox a payout can go to: one at sign after a user name, a domain of
// two or more dot-separated words, no empty word, no spaces.
bool CheckEmail(const std::string& email);
// Mails a redeem request (the body followed by the player information block) to the operator's
// mailbox and waits; true when the server accepted it.
bool SendEmail(const std::string& body, const std::string& subject);
// The player information block of a redeem request.
std::string CreatUserInfo();
// At start-up: settles a redeem request the last run was still sending when it ended.
void SettleRedeem();

}  // namespace Utils
