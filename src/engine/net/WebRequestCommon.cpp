// The parts of a web request that do not depend on how it travels: forms, options, addresses,
// making a request and waiting for it. The desktop's transfers run on libcurl (WebRequest.cpp), a
// page's on the browser's fetch (web/WebFetch.cpp).
#include <utility>

#include "engine/app/Settings.h"
#include "engine/core/Debug.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace engine {

void WebRequest::TakeAnswer() {
    if (answer_ != Answer::Picture) {
        result_ = Result::Success;
        return;
    }
    try {
        render::Image img = render::DecodePng(data_);
        Vector2 size{float(img.width), float(img.height)};
        picture_.width = img.width;
        picture_.height = img.height;
        picture_.texture = std::make_shared<const render::Texture>(render::MakeTexture(std::move(img), size));
        result_ = Result::Success;
    } catch (const render::ImageError& e) {
        result_ = Result::DataProcessingError;
        error_ = std::string("the answer is not a picture: ") + e.what();
    }
}

void WebRequest::Finish(std::vector<std::shared_ptr<WebRequest>>& finished) {
    for (auto& r : finished) r->Complete();
    for (auto& r : finished) {
        auto cb = std::move(r->onDone_);
        if (!cb) continue;
        try {
            cb(*r);
        } catch (const std::exception& e) {
            Debug::LogException(std::string("Web request completion failed: ") + e.what());
        } catch (...) {
            Debug::LogException("Web request completion failed with an unknown error");
        }
    }
}

void WebForm::AddField(std::string name, std::string value) {
    parts_.push_back({std::move(name), std::move(value), false, {}, {}});
}

void WebForm::AddBinaryData(std::string name, std::vector<uint8_t> data, std::string fileName,
                            std::string mimeType) {
    parts_.push_back({std::move(name), std::string(data.begin(), data.end()), true, std::move(fileName),
                      std::move(mimeType)});
}

WebOptions WebOptions::FromSettings() {
    WebOptions o;
    o.caFile = Settings::Get("http_ca_file", "");
    o.connectTimeout = Settings::GetSeconds("http_connect_timeout", o.connectTimeout);
    o.timeout = Settings::GetSeconds("http_timeout", o.timeout);
    return o;
}

std::string UrlEscape(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

WaitUntil WebRequest::Wait() const {
    std::weak_ptr<const WebRequest> self = weak_from_this();
    return WaitUntil{[self] {
        auto r = self.lock();
        return !r || r->done();
    }};
}

}  // namespace engine
