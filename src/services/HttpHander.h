#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Object.h"
#include "engine/net/WebRequest.h"
#include "engine/scene/Routine.h"

namespace engine {
class Image;
}

// Requests to the game's web server and pictures from the web. Nothing in the game calls it yet: it
// is the transport later features use. A request runs as a timed routine, and its completion comes
// on a later frame, on the frame loop. Failures are logged and bring no completion.
class HttpHander {
public:
    enum class RequestType { POST = 0, GET = 1 };
    enum class DownloadType { BYTE = 0, TEXT = 1, TextTure = 2 };

    using Bytes = std::vector<uint8_t>;
    // A parameter's value: a byte array goes as binary data (POST), anything else as its text.
    using FormValue = std::variant<std::string, int, int64_t, float, double, bool, Bytes>;

    // Named parameters in the order they were first set; setting a name again replaces its value in
    // place.
    class Form {
    public:
        Form() = default;
        Form(std::initializer_list<std::pair<std::string, FormValue>> entries);
        void Set(const std::string& name, FormValue value);
        const FormValue* Find(const std::string& name) const;
        bool empty() const { return entries_.empty(); }
        size_t size() const { return entries_.size(); }
        auto begin() const { return entries_.begin(); }
        auto end() const { return entries_.end(); }

    private:
        std::vector<std::pair<std::string, FormValue>> entries_;
    };

    // What a completion receives: the raw bytes (BYTE), the text (TEXT) or the picture (TextTure).
    using Answer = std::variant<Bytes, std::string, engine::Picture>;
    using CallBack = std::function<void(const Answer&)>;

    // The server's base address, without a trailing "/": the setting "http_base_url".
    static constexpr const char* kDefaultUrl = "https://bingo.example.com/api";
    static std::string _url();

    static void Request(const std::string& reqPath, RequestType requestType, const Form& form,
                        DownloadType responseType, CallBack callBack, bool apendUrl);
    // Server paths relative to the base address, text answers.
    static void RequestLogin(const std::string& url, RequestType requestType, const Form& form,
                             CallBack callBack);
    static void RequestExchangeFlag(const std::string& url, RequestType requestType, const Form& form,
                                    CallBack callBack);
    // The picture at an absolute address, shown in img once it has come (nothing if img is gone by
    // then).
    static void RequestImage(const std::string& url, engine::Ref<engine::Image> img);

    // ---- the pieces ----
    // name=value pairs joined by "&", both percent-encoded, in the form's order.
    static std::string BuildQuery(const Form& form);
    // The address with "?" (or "&" when it already holds a "?") and the query; the separator stays
    // even when there are no parameters.
    static std::string GetAddress(const std::string& address, const Form& form);
    static engine::WebForm BuildForm(const Form& form);
    // A value's text form: numbers in the invariant culture (floats as short as they read back),
    // booleans "True"/"False", a byte array as its bytes.
    static std::string ValueText(const FormValue& value);
    // Shows a downloaded picture in an image: a sprite of the whole picture, pivot at its centre.
    static void ShowPicture(const engine::Picture& picture, engine::Image& img);

private:
    static engine::Routine SendRequest(std::shared_ptr<engine::WebRequest> request, DownloadType responseType,
                                       CallBack callBack);
};
