// Mail in a page: a browser cannot speak SMTP, so every send is refused before anything leaves, with
// the reason. Redeem requests go out as HTTPS posts instead (redeem/RedeemWeb.cpp) where the
// installation names an address for them.
#include <memory>

#include "engine/net/MailJobState.h"
#include "engine/net/SmtpClient.h"

namespace engine {

namespace {
constexpr const char* kNoMail = "mail cannot be sent from a browser";
}

bool SmtpClient::Send(const MailMessage& message, std::string& error) const {
    return Deliver(message, error) == MailOutcome::Accepted;
}

MailOutcome SmtpClient::Deliver(const MailMessage&, std::string& error) const {
    error = kNoMail;
    return MailOutcome::Refused;
}

std::shared_ptr<MailJob> SmtpClient::SendAsync(const MailMessage&) const {
    auto state = std::make_shared<MailJob::State>();
    state->outcome = MailOutcome::Refused;
    state->error = kNoMail;
    state->done = true;
    return std::make_shared<MailJob>(state);
}

}  // namespace engine
