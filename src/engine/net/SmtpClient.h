#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// One plain-text mail. A message sent again keeps its Message-ID and Date, so that the receiver can
// tell the copy of a message it already has from a new one.
struct MailMessage {
    std::string from, to, subject, body;
    std::string messageId;                                      // "<...@...>"; empty: a new one
    std::optional<std::chrono::system_clock::time_point> date;  // none: now
};

// What became of a send, as far as this side can know.
enum class MailOutcome {
    Accepted,  // the server answered the message's data with 250
    Refused,   // it never had the whole message: a refusal, a failed connection, TLS or login
    Unknown,   // the whole message went out and no answer came (dropped, timed out, cut short)
};

// How the connection is secured. There is no plain-text mode: a server that cannot do TLS gets no
// mail and no password.
enum class MailSecurity {
    StartTls,     // a plain port upgraded with STARTTLS before anything else is said
    ImplicitTls,  // TLS from the first byte (smtps, usually port 465)
};

struct SmtpOptions {
    std::string host;
    int port = 587;
    MailSecurity security = MailSecurity::StartTls;
    std::string caFile;  // a PEM bundle of trusted authorities; empty: the system's
    std::string user, password;
    int connectTimeoutMs = 10000;  // the TCP connection alone
    int timeoutMs = 60000;         // the whole exchange, the connection included
};

// A send running on a worker thread, polled from the frame loop.
class MailJob {
public:
    bool done() const;
    // Only meaningful once done.
    bool ok() const;  // accepted
    MailOutcome outcome() const;
    std::string error() const;

    struct State;
    explicit MailJob(std::shared_ptr<State> s) : state_(std::move(s)) {}

private:
    std::shared_ptr<State> state_;
};

// Sends mail over SMTP with TLS, the server's certificate and host name verified, and AUTH with the
// account. The dialogue itself is libcurl's.
class SmtpClient {
public:
    explicit SmtpClient(SmtpOptions options) : options_(std::move(options)) {}

    // Hands the message to the server and waits; true when the server accepted it. On failure `error`
    // says why (never with the password in it).
    bool Send(const MailMessage& message, std::string& error) const;
    MailOutcome Deliver(const MailMessage& message, std::string& error) const;
    // The same on a worker thread. A job still running when the program ends is cut short.
    std::shared_ptr<MailJob> SendAsync(const MailMessage& message) const;
    // Whether this copy of the game can send mail at all: always on the desktop; in a browser page
    // only where the installation names the address it posts requests to (web/WebMail.cpp).
    static bool CanSend();

    // The message as it goes on the wire: RFC 5322 headers, the body in UTF-8 as base64 (safe through
    // any server), CRLF line ends.
    static std::string Compose(const MailMessage& message, std::chrono::system_clock::time_point date,
                               const std::string& messageId);
    // A header text with RFC 2047 encoded words when it holds anything but printable ASCII.
    static std::string EncodeHeader(std::string_view text);
    // A new Message-ID for a sender: "<random@domain>".
    static std::string NewMessageId(std::string_view from);
    // The Message-ID "<local@domain>" with the sender's domain (or "localhost" when it has none fit).
    static std::string MessageIdFor(std::string_view local, std::string_view from);
    // "starttls" or "smtps"/"tls" (any case); nothing for anything else.
    static std::optional<MailSecurity> ParseSecurity(std::string_view text);

    const SmtpOptions& options() const { return options_; }

private:
    SmtpOptions options_;
};

std::string Base64Encode(std::string_view bytes);

}  // namespace engine
