#include "services/HttpHander.h"

#include <charconv>
#include <memory>

#include "engine/app/Settings.h"
#include "engine/core/Charconv.h"
#include "engine/core/Debug.h"
#include "engine/ui/Graphic.h"

HttpHander::Form::Form(std::initializer_list<std::pair<std::string, FormValue>> entries) {
    // Going through Set settles duplicates: a=1, b=2, a=3 ends as a=3, b=2.
    for (const auto& [name, value] : entries) Set(name, value);
}

void HttpHander::Form::Set(const std::string& name, FormValue value) {
    for (auto& e : entries_)
        if (e.first == name) {
            e.second = std::move(value);
            return;
        }
    entries_.emplace_back(name, std::move(value));
}

// The pointer leads into entries_, so a later Set that adds a name can invalidate it.
const HttpHander::FormValue* HttpHander::Form::Find(const std::string& name) const {
    for (const auto& e : entries_)
        if (e.first == name) return &e.second;
    return nullptr;
}

// The setting is read on each call, so a changed base address applies from the next request.
std::string HttpHander::_url() {
    return engine::Settings::Get("http_base_url", kDefaultUrl);
}

namespace {

template <class F>
std::string FloatText(F v) {
    char buf[64];
    auto [end, ec] = engine::ToChars(buf, buf + sizeof buf, v);
    return std::string(buf, ec == std::errc() ? end : buf);
}

}  // namespace

std::string HttpHander::ValueText(const FormValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            // The bool case must come before the std::to_string fallback, which would accept a
            // bool and give "1" or "0".
            if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, bool>)
                return v ? "True" : "False";
            else if constexpr (std::is_floating_point_v<T>)
                return FloatText(v);
            else if constexpr (std::is_same_v<T, Bytes>)
                return std::string(v.begin(), v.end());
            else
                return std::to_string(v);
        },
        value);
}

std::string HttpHander::BuildQuery(const Form& form) {
    std::string query;
    for (const auto& [name, value] : form) {
        query += engine::UrlEscape(name) + "=" + engine::UrlEscape(ValueText(value)) + "&";
    }
    // Drops the "&" left after the last pair; the test is needed because pop_back on an empty
    // string is undefined.
    if (!query.empty()) query.pop_back();
    return query;
}

std::string HttpHander::GetAddress(const std::string& address, const Form& form) {
    return address + (address.find('?') == std::string::npos ? "?" : "&") + BuildQuery(form);
}

// Only a POST keeps byte arrays binary; BuildQuery sends them through ValueText and
// percent-encodes the result.
engine::WebForm HttpHander::BuildForm(const Form& form) {
    engine::WebForm out;
    for (const auto& [name, value] : form) {
        if (const auto* bytes = std::get_if<Bytes>(&value))
            out.AddBinaryData(name, *bytes);
        else
            out.AddField(name, ValueText(value));
    }
    return out;
}

// With apendUrl the path is joined to the base with "/", so it should not begin with one;
// otherwise reqPath is the complete address. The form is fully used before the routine starts, so
// the caller's form need not outlive this call.
void HttpHander::Request(const std::string& reqPath, RequestType requestType, const Form& form,
                         DownloadType responseType, CallBack callBack, bool apendUrl) {
    std::string address = apendUrl ? _url() + "/" + reqPath : reqPath;
    std::shared_ptr<engine::WebRequest> request;
    switch (requestType) {
        case RequestType::POST:
            request = engine::WebRequest::Post(address, BuildForm(form));
            break;
        case RequestType::GET:
            request = engine::WebRequest::Get(GetAddress(address, form));
            break;
        default:
            engine::Debug::LogError("无请求类型O!!!");
            return;
    }
    engine::Routines::Start(SendRequest(std::move(request), responseType, std::move(callBack)));
}

engine::Routine HttpHander::SendRequest(std::shared_ptr<engine::WebRequest> request,
                                        DownloadType responseType, CallBack callBack) {
    if (responseType == DownloadType::TextTure)
        request->answer(engine::WebRequest::Answer::Picture);
    else if (responseType == DownloadType::TEXT)
        request->answer(engine::WebRequest::Answer::Text);
    request->Send();
    co_await request->Wait();

    if (!request->ok()) {
        engine::Debug::LogError("请求错误：" + request->error());
        co_return;
    }
    switch (responseType) {
        case DownloadType::BYTE:
            if (callBack) callBack(Answer(request->TakeData()));
            break;
        case DownloadType::TEXT: {
            std::string text = request->TakeText();
            engine::Debug::Log("请求成功！！" + text);
            if (callBack) callBack(Answer(std::move(text)));
            break;
        }
        case DownloadType::TextTure:
            if (callBack) callBack(Answer(request->picture()));
            break;
        default:
            engine::Debug::LogError("无下载类型O!!!");
            break;
    }
}

void HttpHander::RequestLogin(const std::string& url, RequestType requestType, const Form& form,
                              CallBack callBack) {
    Request(url, requestType, form, DownloadType::TEXT, std::move(callBack), true);
}

void HttpHander::RequestExchangeFlag(const std::string& url, RequestType requestType, const Form& form,
                                     CallBack callBack) {
    Request(url, requestType, form, DownloadType::TEXT, std::move(callBack), true);
}

void HttpHander::ShowPicture(const engine::Picture& picture, engine::Image& img) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->size = {float(picture.width), float(picture.height)};
    sprite->texture = picture.texture;
    img.sprite(std::move(sprite));
}

// The lambda holds the Ref rather than a raw pointer and asks it for the image only when the
// answer arrives, since the image may be destroyed during the download.
void HttpHander::RequestImage(const std::string& url, engine::Ref<engine::Image> img) {
    Request(
        url, RequestType::GET, {}, DownloadType::TextTure,
        [img](const Answer& answer) {
            if (const auto* picture = std::get_if<engine::Picture>(&answer))
                if (engine::Image* target = img.get()) ShowPicture(*picture, *target);
        },
        false);
}
