// The parts of mail that do not depend on how it travels: composing a message and reading a job's
// outcome. The desktop sends over SMTP (SmtpClient.cpp); a browser cannot (web/WebMail.cpp).
#include <algorithm>
#include <cctype>
#include <ctime>
#include <vector>

#include "engine/core/Guid.h"
#include "engine/core/Warnings.h"
#include "engine/net/MailJobState.h"
#include "engine/net/SmtpClient.h"

namespace engine {

bool MailJob::done() const {
    return state_->done.load();
}
bool MailJob::ok() const {
    return outcome() == MailOutcome::Accepted;
}
MailOutcome MailJob::outcome() const {
    std::lock_guard lock(state_->mutex);
    return state_->outcome;
}
std::string MailJob::error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

namespace {

bool PrintableAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Splits UTF-8 text into pieces of at most n bytes without cutting a character.
std::vector<std::string_view> Utf8Chunks(std::string_view s, size_t n) {
    std::vector<std::string_view> out;
    while (!s.empty()) {
        size_t cut = std::min(n, s.size());
        while (cut < s.size() && cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        if (cut == 0) cut = std::min(n, s.size());
        out.push_back(s.substr(0, cut));
        s.remove_prefix(cut);
    }
    return out;
}

std::string RfcDate(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Line ends of the body become CRLF, whatever they were.
std::string CrlfLines(std::string_view body) {
    std::string out;
    out.reserve(body.size() + 16);
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string Base64Encode(std::string_view in) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += abc[(v >> s) & 63];
    }
    if (i < in.size()) {
        uint32_t v = uint8_t(in[i]) << 16;
        if (i + 1 < in.size()) v |= uint8_t(in[i + 1]) << 8;
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < in.size() ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string SmtpClient::EncodeHeader(std::string_view text) {
    if (PrintableAscii(text)) return std::string(text);
    // 45 bytes make 60 base64 characters: each encoded word stays within 75.
    std::string out;
    for (auto piece : Utf8Chunks(text, 45)) {
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64Encode(piece) + "?=";
    }
    return out;
}

std::string SmtpClient::NewMessageId(std::string_view from) {
    return MessageIdFor(Guid::NewGuid().ToString("N"), from);
}

std::string SmtpClient::MessageIdFor(std::string_view local, std::string_view from) {
    auto at = from.rfind('@');
    std::string domain = at == std::string_view::npos ? "" : std::string(from.substr(at + 1));
    bool ok = !domain.empty() && std::all_of(domain.begin(), domain.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
    });
    BINGO_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
    return "<" + std::string(local) + "@" + (ok ? domain : std::string("localhost")) + ">";
    BINGO_STRING_RESTRICT_FALSE_POSITIVE_END
}

std::string SmtpClient::Compose(const MailMessage& m, std::chrono::system_clock::time_point date,
                                const std::string& messageId) {
    std::string out;
    out += "From: " + m.from + "\r\n";
    out += "To: " + m.to + "\r\n";
    out += "Subject: " + EncodeHeader(m.subject) + "\r\n";
    out += "Date: " + RfcDate(date) + "\r\n";
    out += "Message-ID: " + messageId + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "\r\n";
    std::string b64 = Base64Encode(CrlfLines(m.body));
    for (size_t i = 0; i < b64.size(); i += 76) out += b64.substr(i, 76) + "\r\n";
    return out;
}

std::optional<MailSecurity> SmtpClient::ParseSecurity(std::string_view text) {
    std::string t;
    for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "starttls") return MailSecurity::StartTls;
    if (t == "smtps" || t == "tls") return MailSecurity::ImplicitTls;
    return std::nullopt;
}

}  // namespace engine
