// Mail in a page. A browser cannot speak SMTP, so a message goes as an HTTPS post to the address the
// setting "mail_web_endpoint" names, with what the mail would have carried: its Message-ID (the
// request's identifier, the same on every resend), Date, From, To, Subject and body. The outcomes are
// the mail's: a 2xx answer is an acceptance; a 4xx answer a refusal (the server has not kept it); no
// answer, a cut-off one or a 5xx leaves the outcome unknown, and the request is sent again with the
// same identifier, which the server uses to keep one copy. Without the setting nothing can be sent.
// A request leaves only once the store's copy in IndexedDB holds its record: the page's file system
// is in memory, and a tab closed before that copy would lose the hold of a request the server has.
#include <memory>

#include "engine/app/Settings.h"
#include "engine/net/MailJobState.h"
#include "engine/net/SmtpClient.h"
#include "engine/net/WebRequest.h"
#include "engine/web/Store.h"

namespace engine {

namespace {

constexpr const char* kEndpointSetting = "mail_web_endpoint";

std::string Endpoint() {
    std::string url = Settings::Get(kEndpointSetting, "");
    // Only over TLS: the request carries the player's address.
    return url.rfind("https://", 0) == 0 ? url : "";
}

std::string DateText(const MailMessage& m) {
    auto t = m.date.value_or(std::chrono::system_clock::now());
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count());
}

}  // namespace

bool SmtpClient::CanSend() {
    return !Endpoint().empty();
}

bool SmtpClient::Send(const MailMessage&, std::string& error) const {
    error = "a page cannot wait for a send; requests go through SendAsync";
    return false;
}

MailOutcome SmtpClient::Deliver(const MailMessage& message, std::string& error) const {
    return Send(message, error) ? MailOutcome::Accepted : MailOutcome::Refused;
}

std::shared_ptr<MailJob> SmtpClient::SendAsync(const MailMessage& message) const {
    auto state = std::make_shared<MailJob::State>();
    const std::string url = Endpoint();
    if (url.empty()) {
        state->outcome = MailOutcome::Refused;
        state->error = std::string("requests cannot be sent from this copy (no ") + kEndpointSetting + ")";
        state->done = true;
        return std::make_shared<MailJob>(state);
    }
    WebForm form;
    form.AddField("message_id", message.messageId.empty() ? NewMessageId(message.from) : message.messageId);
    form.AddField("date", DateText(message));
    form.AddField("from", message.from);
    form.AddField("to", message.to);
    form.AddField("subject", message.subject);
    form.AddField("body", message.body);
    auto request = WebRequest::Post(url, std::move(form));
    web::Store::Flush([state, request](bool stored) {
        if (!stored) {
            state->outcome = MailOutcome::Refused;  // nothing left the page
            state->error = "the request could not be kept in this browser's storage";
            state->done = true;
            return;
        }
        request->Send([state](WebRequest& r) {
            long code = r.responseCode();
            if (r.ok() && code >= 200 && code < 300) {
                state->outcome = MailOutcome::Accepted;
            } else if (code >= 400 && code < 500) {
                state->outcome = MailOutcome::Refused;
                state->error = r.error();
            } else {
                state->outcome = MailOutcome::Unknown;
                state->error = r.error().empty() ? "HTTP " + std::to_string(code) : r.error();
            }
            state->done = true;
        });
    });
    return std::make_shared<MailJob>(state);
}

}  // namespace engine
