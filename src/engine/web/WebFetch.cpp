// Web requests in a page go through the browser's fetch: the browser verifies certificates and host
// names itself and follows redirects. As on the desktop a request completes on a frame after the one
// that sent it, when the frame loop polls, and only http and https addresses are fetched.
#include <emscripten.h>

#include <algorithm>
#include <map>
#include <utility>

#include "engine/app/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Guid.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/Runtime.h"

namespace engine {

struct WebRequest::Transfer {
    int id = 0;
    int sentFrame = 0;
    bool ended = false;
    std::string failure;  // no answer: why
    std::string statusText;
};

namespace {

struct Flight {
    int next = 1;
    std::map<int, std::shared_ptr<WebRequest>> requests;
};
Flight& F() {
    static Flight f;
    return f;
}

// Transfers complete once a frame, before the behaviours' Update, as the desktop's do.
const bool g_hook = [] {
    Runtime::AddHook(Runtime::Phase::PreUpdate, [] { WebRequest::Poll(); });
    return true;
}();

bool WebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// The form as multipart/form-data, with a boundary that no part contains.
std::string Multipart(const WebForm& form, std::string& contentType) {
    std::string boundary;
    for (;;) {
        boundary = "----bingo" + Guid::NewGuid().ToString("N");
        bool clash = std::any_of(form.parts().begin(), form.parts().end(), [&](const WebForm::Part& p) {
            return p.data.find(boundary) != std::string::npos;
        });
        if (!clash) break;
    }
    auto quoted = [](const std::string& s) {
        std::string out;
        for (char c : s) out += c == '"' || c == '\r' || c == '\n' ? '_' : c;
        return out;
    };
    std::string body;
    for (const WebForm::Part& p : form.parts()) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quoted(p.name) + "\"";
        if (p.binary)
            body += "; filename=\"" + quoted(p.fileName) + "\"\r\nContent-Type: " + quoted(p.mimeType);
        body += "\r\n\r\n" + p.data + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    contentType = "multipart/form-data; boundary=" + boundary;
    return body;
}

}  // namespace

// clang-format off
EM_JS(void, bingo_fetch_start, (int id, int post, const char* url, const uint8_t* body, int bodyLength,
                                const char* contentType, double timeoutMs, double maxBytes), {
    const target = UTF8ToString(url);
    const init = {method: post ? "POST" : "GET", redirect: "follow", credentials: "omit"};
    if (post) {
        init.body = HEAPU8.slice(body, body + bodyLength);
        init.headers = {"Content-Type": UTF8ToString(contentType)};
    }
    const abort = new AbortController();
    init.signal = abort.signal;
    const timer = setTimeout(() => abort.abort(), timeoutMs);
    const done = (status, statusText, bytes, failure) => {
        clearTimeout(timer);
        const n = bytes ? bytes.length : 0, p = n ? _malloc(n) : 0;
        if (n) HEAPU8.set(bytes, p);
        const put = (s) => { const k = lengthBytesUTF8(s) + 1, q = _malloc(k); stringToUTF8(s, q, k); return q; };
        const f = put(failure || ""), t = put(statusText || "");
        _bingo_fetch_done(id, status, p, n, t, f);
        _free(f); _free(t); if (p) _free(p);
    };
    fetch(target, init).then(async (r) => {
        const announced = Number(r.headers.get("Content-Length") || -1);
        if (announced > maxBytes) { abort.abort(); done(r.status, r.statusText, null, "too long"); return; }
        const bytes = new Uint8Array(await r.arrayBuffer());
        if (bytes.length > maxBytes) { done(r.status, r.statusText, null, "too long"); return; }
        done(r.status, r.statusText, bytes, "");
    }).catch((e) => done(0, "", null, abort.signal.aborted ? "timed out" : String(e && e.message || e)));
});
// clang-format on

WebRequest::WebRequest(Method m, std::string url, WebForm form)
    : method_(m), url_(std::move(url)), form_(std::move(form)), options_(WebOptions::FromSettings()) {}

WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(Method::Get, std::move(url), {}));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, WebForm form) {
    return std::shared_ptr<WebRequest>(new WebRequest(Method::Post, std::move(url), std::move(form)));
}

struct WebRequestAccess {
    static void Done(int id, int status, const uint8_t* data, int length, const char* statusText,
                     const char* failure) {
        auto& f = F();
        auto it = f.requests.find(id);
        if (it == f.requests.end() || !it->second->transfer_) return;
        WebRequest& r = *it->second;
        r.transfer_->ended = true;
        r.transfer_->failure = failure;
        r.transfer_->statusText = statusText;
        r.responseCode_ = status;
        if (length > 0) r.data_.assign(data, data + length);
    }
};

void WebRequest::Send(std::function<void(WebRequest&)> onDone) {
    if (sent_) return;
    sent_ = true;
    onDone_ = std::move(onDone);
    transfer_ = std::make_unique<Transfer>();
    Flight& f = F();
    transfer_->id = f.next++;
    transfer_->sentFrame = Time::frameCount();
    Runtime::WakeIn(Runtime::kConditionPoll);  // a sleeping driver still looks for the answer
    f.requests[transfer_->id] = shared_from_this();
    if (!WebAddress(url_)) {
        transfer_->ended = true;
        transfer_->failure = "only http and https addresses are fetched";
        return;
    }
    std::string type, body;
    if (method_ == Method::Post) body = Multipart(form_, type);
    bingo_fetch_start(transfer_->id, method_ == Method::Post, url_.c_str(),
                      reinterpret_cast<const uint8_t*>(body.data()), int(body.size()), type.c_str(),
                      std::max(1.0, options_.timeout * 1000), double(options_.maxAnswerBytes));
}

void WebRequest::Complete() {
    Transfer& t = *transfer_;
    if (!t.failure.empty()) {
        result_ = Result::ConnectionError;
        error_ = t.failure == "too long"
                     ? "the answer is longer than " + std::to_string(options_.maxAnswerBytes) + " bytes"
                     : t.failure;
        std::vector<uint8_t>().swap(data_);
    } else if (responseCode_ >= 400) {
        result_ = Result::ProtocolError;
        error_ = "HTTP " + std::to_string(responseCode_) + (t.statusText.empty() ? "" : " " + t.statusText);
    } else {
        TakeAnswer();
    }
    transfer_.reset();
}

std::vector<uint8_t> WebRequest::TakeData() {
    return std::exchange(data_, {});
}

std::string WebRequest::TakeText() {
    std::string out(data_.begin(), data_.end());
    std::vector<uint8_t>().swap(data_);
    return out;
}

void WebRequest::Poll() {
    Flight& f = F();
    if (f.requests.empty()) return;
    int frame = Time::frameCount();
    std::vector<std::shared_ptr<WebRequest>> finished;
    for (auto it = f.requests.begin(); it != f.requests.end();) {
        Transfer* t = it->second->transfer_.get();
        if (t && t->ended && t->sentFrame != frame) {
            finished.push_back(std::move(it->second));
            it = f.requests.erase(it);
        } else {
            ++it;
        }
    }
    Finish(finished);
    for (auto& [id, r] : f.requests) {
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
    for (auto& [id, r] : list) {
        r->transfer_.reset();
        r->onDone_ = nullptr;
        std::vector<uint8_t>().swap(r->data_);
        r->result_ = Result::ConnectionError;
        r->error_ = "aborted";
    }
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void bingo_fetch_done(int id, int status, const uint8_t* data, int length,
                                                      const char* statusText, const char* failure) {
    engine::WebRequestAccess::Done(id, status, data, length, statusText, failure);
}
