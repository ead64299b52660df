#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Routine.h"

namespace engine {

namespace render {
struct Texture;
}

// A picture that came over the network, decoded and ready to draw.
struct Picture {
    int width = 0;
    int height = 0;
    std::shared_ptr<const render::Texture> texture;
};

// A multipart/form-data body: text fields and binary fields in the order they were added.
class WebForm {
public:
    struct Part {
        std::string name;
        std::string data;
        bool binary = false;
        std::string fileName;  // binary fields only
        std::string mimeType;  // binary fields only
    };

    void AddField(std::string name, std::string value);
    void AddBinaryData(std::string name, std::vector<uint8_t> data, std::string fileName = "file.dat",
                       std::string mimeType = "application/octet-stream");

    const std::vector<Part>& parts() const { return parts_; }
    bool empty() const { return parts_.empty(); }

private:
    std::vector<Part> parts_;
};

// How long a request may take and whom it trusts. Certificates and host names of HTTPS servers are
// always verified; only the authorities that may sign them can be chosen.
struct WebOptions {
    std::string caFile;          // a PEM bundle of trusted authorities; empty: the system's
    double connectTimeout = 10;  // seconds to get a connection
    double timeout = 30;         // seconds for the whole request
    // A longer answer is an error: refused on its announced length, else cut off there. The answer's
    // buffer never grows past it, so a request holds at most this much (and libcurl's buffers).
    size_t maxAnswerBytes = size_t(64) << 20;

    // The defaults with the settings "http_ca_file", "http_connect_timeout" and "http_timeout"
    // (seconds, decimals allowed) put over them; a value that is not a positive number is ignored.
    static WebOptions FromSettings();
};

// One HTTP(S) request on libcurl. Transfers run between frames: the frame loop polls them once a
// frame without blocking, and a request that has ended completes on a later frame than the one that
// sent it, on the frame loop, so routines can simply wait for it. Any number may be in flight.
// Only http and https addresses are fetched (redirects included).
class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Method { Get, Post };
    // What the answer's body is turned into once it has arrived.
    enum class Answer { Bytes, Text, Picture };
    enum class Result {
        InProgress,
        Success,
        ConnectionError,      // no answer: refused, timed out, bad address, TLS failure, aborted
        ProtocolError,        // the server answered with an error status (400 and above)
        DataProcessingError,  // the answer could not be used (a picture that is not a PNG)
    };

    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Post(std::string url, WebForm form);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    Answer answer() const { return answer_; }
    void answer(Answer a) { answer_ = a; }
    const WebOptions& options() const { return options_; }
    void options(WebOptions o) { options_ = std::move(o); }

    // Starts the transfer. onDone (optional) runs on the frame loop once the request has ended, on a
    // later frame. A request is kept alive while in flight, so the caller may let go of it. Sending
    // twice does nothing the second time.
    void Send(std::function<void(WebRequest&)> onDone = {});
    // Await it in a routine: resumes once the request has ended.
    WaitUntil Wait() const;

    bool sent() const { return sent_; }
    bool done() const { return result_ != Result::InProgress; }
    Result result() const { return result_; }
    bool ok() const { return result_ == Result::Success; }
    // The error as text for a log, empty on success.
    const std::string& error() const { return error_; }
    // The final HTTP status (0 when no answer came).
    long responseCode() const { return responseCode_; }

    const std::string& url() const { return url_; }
    Method method() const { return method_; }
    const WebForm& form() const { return form_; }
    const std::vector<uint8_t>& data() const { return data_; }
    std::string text() const { return std::string(data_.begin(), data_.end()); }
    // Hand the answer on: the bytes move out without a copy; the text is made and the bytes freed
    // at once. data() is empty afterwards.
    std::vector<uint8_t> TakeData();
    std::string TakeText();
    // Set for Answer::Picture on success.
    const Picture& picture() const { return picture_; }

    // Advances every transfer and completes those that have ended. The frame loop calls it.
    static void Poll();
    // Requests sent and not yet completed.
    static size_t InFlight();
    // Drops every request in flight without completing it (tests, shutdown): its done() turns true
    // with a ConnectionError, and no onDone runs.
    static void AbortAll();

    struct Transfer;

private:
    friend struct WebRequestAccess;
    WebRequest(Method m, std::string url, WebForm form);
    void Complete();
    // An answer that arrived whole and without an error: a success, or for a picture request the
    // decoded picture (a data error when it is none).
    void TakeAnswer();
    // Completes the requests a poll found ended, then runs their callbacks; a failing callback is
    // reported like a failing routine and the others still run. Both transports end a poll here.
    static void Finish(std::vector<std::shared_ptr<WebRequest>>& finished);

    Method method_;
    std::string url_;
    WebForm form_;
    Answer answer_ = Answer::Bytes;
    WebOptions options_;
    std::function<void(WebRequest&)> onDone_;
    bool sent_ = false;
    Result result_ = Result::InProgress;
    std::string error_;
    long responseCode_ = 0;
    std::vector<uint8_t> data_;
    Picture picture_;
    std::unique_ptr<Transfer> transfer_;
};

// Percent-encoding for a query's names and values: every byte but the unreserved ASCII letters,
// digits and "-._~" becomes %XX (upper-case hex), UTF-8 byte by byte.
std::string UrlEscape(std::string_view text);

}  // namespace engine
