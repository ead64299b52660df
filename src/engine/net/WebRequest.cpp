#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/app/Application.h"
#include "engine/app/Settings.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/Runtime.h"

namespace engine {

// The libcurl side of one request.
struct WebRequest::Transfer {
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
    std::string statusLine;  // the last one: redirects bring several
    bool tooLong = false;
    bool ended = false;  // libcurl is through with it
    CURLcode code = CURLE_OK;
    int sentFrame = 0;

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (mime) curl_mime_free(mime);
    }
};

namespace {

// Every request in flight, and libcurl's multi handle that drives them.
struct Flight {
    CURLM* multi = nullptr;
    std::vector<std::shared_ptr<WebRequest>> requests;

    ~Flight() {
        // Handles leave the multi handle before either goes.
        WebRequest::AbortAll();
        if (multi) curl_multi_cleanup(multi);
    }
};

Flight& F() {
    static Flight f;
    return f;
}

// Transfers move once a frame, before the behaviours' Update, so a routine waiting on one resumes
// in the same frame it completed.
const bool g_hook = [] {
    Runtime::AddHook(Runtime::Phase::PreUpdate, [] { WebRequest::Poll(); });
    return true;
}();

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long Millis(double seconds) {
    return static_cast<long>(std::clamp(seconds * 1000.0, 1.0, 86400000.0));
}

std::string Clean(std::string_view s) {
    // Server text goes into the log: no control characters, no line breaks.
    std::string out;
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

// ---- the form ----

// ---- one request ----

WebRequest::~WebRequest() = default;

WebRequest::WebRequest(Method m, std::string url, WebForm form)
    : method_(m), url_(std::move(url)), form_(std::move(form)), options_(WebOptions::FromSettings()) {}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(Method::Get, std::move(url), {}));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, WebForm form) {
    return std::shared_ptr<WebRequest>(new WebRequest(Method::Post, std::move(url), std::move(form)));
}

namespace {

// Below this an answer of unknown length grows by doubling; past it the rest of the limit is
// reserved at once. A reserve's untouched pages cost no memory, while a doubling near the limit
// would hold the old and the new buffer together, half as much again as the limit.
constexpr size_t kDoublingUpTo = size_t(1) << 20;
constexpr size_t kFirstStep = size_t(16) << 10;

// Frees the buffer, not just its content.
void Release(std::vector<uint8_t>& bytes) {
    std::vector<uint8_t>().swap(bytes);
}

}  // namespace

struct WebRequestAccess {
    static size_t Body(char* data, size_t size, size_t count, void* user) {
        auto* r = static_cast<WebRequest*>(user);
        auto& body = r->data_;
        const size_t n = size * count, limit = r->options_.maxAnswerBytes;
        if (n > limit - body.size()) {
            r->transfer_->tooLong = true;
            Release(body);
            return 0;  // libcurl ends the transfer with a write error
        }
        if (n > body.capacity() - body.size()) {
            // An announced length within the limit is reserved once (libcurl refuses a longer one).
            curl_off_t announced = -1;
            curl_easy_getinfo(r->transfer_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            size_t want = body.size() + n;
            if (announced >= 0 && size_t(announced) >= want && size_t(announced) <= limit) {
                want = size_t(announced);
            } else {
                want = std::max({want, body.capacity() * 2, kFirstStep});
                if (want > kDoublingUpTo) want = limit;
            }
            try {
                body.reserve(std::min(want, limit));
            } catch (const std::exception&) {  // no exception may cross libcurl
                Release(body);
                return 0;
            }
        }
        body.insert(body.end(), data, data + n);  // within the capacity: cannot throw
        return n;
    }
    static size_t Header(char* data, size_t size, size_t count, void* user) {
        auto* r = static_cast<WebRequest*>(user);
        std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            r->transfer_->statusLine = Clean(line);
            Release(r->data_);  // the body of a redirect is not the answer
        }
        return size * count;
    }
};

void WebRequest::Send(std::function<void(WebRequest&)> onDone) {
    if (sent_) return;
    sent_ = true;
    onDone_ = std::move(onDone);
    GlobalInit();
    Flight& f = F();
    if (!f.multi) f.multi = curl_multi_init();
    transfer_ = std::make_unique<Transfer>();
    Transfer& t = *transfer_;
    t.sentFrame = Time::frameCount();
    Runtime::WakeIn(Runtime::kConditionPoll);  // a sleeping driver still looks for the answer
    t.easy = curl_easy_init();
    if (!f.multi || !t.easy) {
        t.ended = true;
        t.code = CURLE_FAILED_INIT;
        f.requests.push_back(shared_from_this());
        return;
    }
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
    // Web addresses only: no file://, no other protocol, not even through a redirect.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 8L);
    // Certificates and host names are always checked; there is no switch to turn that off.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options_.caFile.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(options_.connectTimeout));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(options_.timeout));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // An answer that announces more than the limit is refused before its body comes.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxAnswerBytes));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
    std::string agent = Application::productName() + "/" + Application::version();
    curl_easy_setopt(e, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebRequestAccess::Body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &WebRequestAccess::Header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    if (method_ == Method::Post) {
        t.mime = curl_mime_init(e);
        for (const auto& p : form_.parts()) {
            curl_mimepart* part = curl_mime_addpart(t.mime);
            curl_mime_name(part, p.name.c_str());
            curl_mime_data(part, p.data.data(), p.data.size());
            if (p.binary) {
                curl_mime_filename(part, p.fileName.c_str());
                curl_mime_type(part, p.mimeType.c_str());
            }
        }
        curl_easy_setopt(e, CURLOPT_MIMEPOST, t.mime);
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (curl_multi_add_handle(f.multi, e) != CURLM_OK) {
        t.ended = true;
        t.code = CURLE_FAILED_INIT;
    }
    f.requests.push_back(shared_from_this());
}

void WebRequest::Complete() {
    Transfer& t = *transfer_;
    if (t.easy) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &responseCode_);
    if (t.code != CURLE_OK) {
        result_ = Result::ConnectionError;
        if (t.tooLong || t.code == CURLE_FILESIZE_EXCEEDED)
            error_ = "the answer is longer than " + std::to_string(options_.maxAnswerBytes) + " bytes";
        else
            error_ = Clean(std::string(curl_easy_strerror(t.code)) + (t.errbuf[0] ? ": " : "") + t.errbuf);
        Release(data_);
    } else if (responseCode_ >= 400) {
        result_ = Result::ProtocolError;
        error_ = t.statusLine.empty() ? "HTTP " + std::to_string(responseCode_) : t.statusLine;
    } else {
        TakeAnswer();
    }
    transfer_.reset();  // the connection's buffers go; the answer stays
}

std::vector<uint8_t> WebRequest::TakeData() {
    return std::exchange(data_, {});
}

std::string WebRequest::TakeText() {
    std::string out(data_.begin(), data_.end());
    Release(data_);
    return out;
}

void WebRequest::Poll() {
    Flight& f = F();
    if (f.requests.empty()) return;
    if (f.multi) {
        int running = 0;
        curl_multi_perform(f.multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(f.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            WebRequest* r = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
            CURLcode code = msg->data.result;
            curl_multi_remove_handle(f.multi, msg->easy_handle);
            if (r && r->transfer_) {
                r->transfer_->ended = true;
                r->transfer_->code = code;
            }
        }
    }
    // Completions wait for a frame after the one that sent them; callbacks may send new requests.
    int frame = Time::frameCount();
    std::vector<std::shared_ptr<WebRequest>> finished;
    auto& list = f.requests;
    for (auto it = list.begin(); it != list.end();) {
        Transfer* t = (*it)->transfer_.get();
        if (t && t->ended && t->sentFrame != frame) {
            finished.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    Finish(finished);
    // An answer that came is taken in the next frame; one still out is looked for a few times a second.
    for (auto& r : f.requests) {
        bool ended = r->transfer_ && r->transfer_->ended;
        Runtime::WakeIn(ended ? 0 : Runtime::kConditionPoll);
    }
}

size_t WebRequest::InFlight() {
    return F().requests.size();
}

void WebRequest::AbortAll() {
    Flight& f = F();
    auto list = std::move(f.requests);
    f.requests.clear();
    for (auto& r : list) {
        if (r->transfer_ && r->transfer_->easy && !r->transfer_->ended && f.multi)
            curl_multi_remove_handle(f.multi, r->transfer_->easy);
        r->transfer_.reset();
        r->onDone_ = nullptr;
        Release(r->data_);
        r->result_ = Result::ConnectionError;
        r->error_ = "aborted";
    }
}

}  // namespace engine
