#include "engine/net/SmtpClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Guid.h"
#include "engine/core/Warnings.h"
#include "engine/net/MailJobState.h"

namespace engine {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Worker threads still sending when the program ends are told to stop and joined, so none outlives
// the libraries it uses.
class Workers {
public:
    ~Workers() {
        std::lock_guard lock(mutex_);
        for (auto& w : workers_) w.state->cancel = true;
        for (auto& w : workers_)
            if (w.thread.joinable()) w.thread.join();
    }
    void Start(std::shared_ptr<MailJob::State> state, std::function<void()> work) {
        std::lock_guard lock(mutex_);
        // Finished threads are joined here, so the list stays short.
        workers_.remove_if([](Worker& w) {
            if (!w.state->done) return false;
            if (w.thread.joinable()) w.thread.join();
            return true;
        });
        workers_.push_back({state, std::thread(std::move(work))});
    }

private:
    struct Worker {
        std::shared_ptr<MailJob::State> state;
        std::thread thread;
    };
    std::mutex mutex_;
    std::list<Worker> workers_;
};

Workers& TheWorkers() {
    static Workers w;
    return w;
}

struct Upload {
    std::string_view data;
    size_t pos = 0;
};

// The TCP connection is made here rather than by the library, so that the connect timeout covers it
// alone: the library's own one also runs through the greeting, EHLO, STARTTLS and the login, which
// a slow but working server can take longer over. The whole exchange has the total timeout.
struct Connect {
    int timeoutMs = 10000;
    const std::atomic<bool>* cancel = nullptr;
    std::string error;
    // The connection's socket, shut down from the watch below when the exchange runs out of time:
    // the library's wait for the answer to the data heeds no total timeout of its own.
    std::mutex mutex;
    curl_socket_t fd = CURL_SOCKET_BAD;
};

// Bounds the whole exchange: when the total time is up, or the program ends, the socket is shut
// down, so whatever the library waits on ends at once.
class Watch {
public:
    Watch(Connect& c, long totalMs) : c_(c) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs);
        thread_ = std::thread([this, end] {
            std::unique_lock lock(mutex_);
            while (!done_) {
                bool cancelled = c_.cancel && c_.cancel->load();
                if (cancelled || std::chrono::steady_clock::now() >= end) {
                    expired_ = !cancelled;
                    std::lock_guard socket(c_.mutex);
                    if (c_.fd != CURL_SOCKET_BAD) ::shutdown(c_.fd, SHUT_RDWR);
                    break;
                }
                wake_.wait_for(lock, std::chrono::milliseconds(50));
            }
        });
    }
    ~Watch() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    bool expired() {
        std::lock_guard lock(mutex_);
        return expired_;
    }

private:
    Connect& c_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false, expired_ = false;
    std::thread thread_;
};

curl_socket_t OpenSocket(void* user, curlsocktype purpose, curl_sockaddr* address) {
    auto* c = static_cast<Connect*>(user);
    if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKET_BAD;
    int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd < 0) {
        c->error = "cannot make a socket";
        return CURL_SOCKET_BAD;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    int rc = ::connect(fd, &address->addr, address->addrlen);
    if (rc != 0 && errno != EINPROGRESS) {
        c->error = "connection refused";
        ::close(fd);
        return CURL_SOCKET_BAD;
    }
    // Waited for in short steps, so that a program ending does not wait out the whole timeout.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(1, c->timeoutMs));
    while (rc != 0) {
        if (c->cancel && c->cancel->load()) {
            c->error = "cancelled";
            break;
        }
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            c->error = "no connection within " + std::to_string(c->timeoutMs) + " ms";
            break;
        }
        pollfd p{fd, POLLOUT, 0};
        int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        if (n < 0 && errno != EINTR) {
            c->error = "cannot wait for the connection";
            break;
        }
        if (n > 0) {
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            if (err != 0) {
                c->error = "connection refused";
                break;
            }
            rc = 0;
        }
    }
    if (rc != 0) {
        ::close(fd);
        return CURL_SOCKET_BAD;
    }
    std::lock_guard lock(c->mutex);
    c->fd = fd;
    return fd;
}

int CloseSocket(void* user, curl_socket_t fd) {
    auto* c = static_cast<Connect*>(user);
    std::lock_guard lock(c->mutex);
    if (c->fd == fd) c->fd = CURL_SOCKET_BAD;
    return ::close(fd);
}

int AlreadyConnected(void*, curl_socket_t, curlsocktype) {
    return CURL_SOCKOPT_ALREADY_CONNECTED;
}

size_t ReadPayload(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    size_t n = std::min(size * count, up->data.size() - up->pos);
    std::copy_n(up->data.data() + up->pos, n, buffer);
    up->pos += n;
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel && cancel->load() ? 1 : 0;
}

// The password must not reach a log through an error text, whatever the library put in it.
std::string Scrub(std::string text, const std::string& secret) {
    if (secret.empty()) return text;
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
        text.replace(at, secret.size(), "***");
    return text;
}

// "host" as a URL authority: IPv6 literals go in brackets.
std::string Authority(const std::string& host, int port) {
    std::string h = host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
    return h + ":" + std::to_string(port);
}

bool SafeHeaderValue(std::string_view v) {
    return std::none_of(v.begin(), v.end(), [](char c) { return c == '\r' || c == '\n'; });
}

MailOutcome DoSend(const SmtpOptions& o, const MailMessage& m, const std::atomic<bool>* cancel,
                   std::string& error) {
    if (o.host.empty()) {
        error = "no mail host is set";
        return MailOutcome::Refused;
    }
    if (o.port <= 0 || o.port > 65535) {
        error = "mail port " + std::to_string(o.port) + " is out of range";
        return MailOutcome::Refused;
    }
    // Addresses travel in SMTP commands and headers: a line break there would add commands.
    if (!SafeHeaderValue(m.from) || !SafeHeaderValue(m.to) || m.from.empty() || m.to.empty() ||
        !SafeHeaderValue(m.messageId)) {
        error = "bad sender or receiver address";
        return MailOutcome::Refused;
    }
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "cannot start the mail client";
        return MailOutcome::Refused;
    }
    std::string payload =
        SmtpClient::Compose(m, m.date.value_or(std::chrono::system_clock::now()),
                            m.messageId.empty() ? SmtpClient::NewMessageId(m.from) : m.messageId);
    Upload up{payload};
    Connect connect;
    connect.timeoutMs = o.connectTimeoutMs;
    connect.cancel = cancel;
    std::string scheme = o.security == MailSecurity::ImplicitTls ? "smtps://" : "smtp://";
    std::string url = scheme + Authority(o.host, o.port);
    std::string from = "<" + m.from + ">", to = "<" + m.to + ">";
    curl_slist* rcpt = curl_slist_append(nullptr, to.c_str());
    char errbuf[CURL_ERROR_SIZE] = {};
    const long total = static_cast<long>(std::max(1, o.timeoutMs));

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // TLS or nothing: STARTTLS must succeed, and the certificate and host name are always checked.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!o.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, o.caFile.c_str());
    if (!o.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, o.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, o.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadPayload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &connect);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, AlreadyConnected);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &connect);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, (total + 999) / 1000));
    // The library's connect phase runs to the end of the login: only the total bounds it.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, total);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, total);
    // Worker threads: no signals for the resolver's timeout.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancel);

    CURLcode rc = CURLE_OK;
    bool expired = false;
    {
        Watch watch(connect, total);
        rc = curl_easy_perform(curl);
        expired = watch.expired();
    }
    MailOutcome outcome = MailOutcome::Accepted;
    if (rc != CURLE_OK) {
        std::string text = curl_easy_strerror(rc);
        if (errbuf[0]) text += std::string(": ") + errbuf;
        if (!connect.error.empty()) text += " (" + connect.error + ")";
        if (expired) text += " (the exchange took longer than " + std::to_string(total) + " ms)";
        // Once every byte of the message is out, only the server's answer to it tells; without one
        // (a dropped connection, a timeout, a program ending) the mail may have arrived.
        curl_off_t sent = 0;
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &sent);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 400) text += " (the server answered " + std::to_string(code) + ")";
        error = Scrub(text, o.password);
        bool allOut = up.pos == payload.size() && sent >= static_cast<curl_off_t>(payload.size());
        outcome = allOut && code < 400 ? MailOutcome::Unknown : MailOutcome::Refused;
    }
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return outcome;
}

}  // namespace

bool SmtpClient::CanSend() {
    return true;
}

bool SmtpClient::Send(const MailMessage& message, std::string& error) const {
    return Deliver(message, error) == MailOutcome::Accepted;
}

MailOutcome SmtpClient::Deliver(const MailMessage& message, std::string& error) const {
    return DoSend(options_, message, nullptr, error);
}

std::shared_ptr<MailJob> SmtpClient::SendAsync(const MailMessage& message) const {
    auto state = std::make_shared<MailJob::State>();
    GlobalInit();  // before any thread: curl's global start is not thread-safe everywhere
    TheWorkers().Start(state, [state, options = options_, message] {
        std::string error;
        MailOutcome outcome = DoSend(options, message, &state->cancel, error);
        {
            std::lock_guard lock(state->mutex);
            state->outcome = outcome;
            state->error = std::move(error);
        }
        state->done = true;
    });
    return std::make_shared<MailJob>(state);
}

}  // namespace engine
