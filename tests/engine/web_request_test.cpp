#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/app/Settings.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "support/HttpPeer.h"
#include "support/SceneFixture.h"

using engine::WebForm;
using engine::WebRequest;

namespace {

// The variables cleared after a test. A setting that a test changes but that is absent here would
// leak into the tests after it.
const char* const kSettings[] = {"BINGO_HTTP_CA_FILE", "BINGO_HTTP_TIMEOUT", "BINGO_HTTP_CONNECT_TIMEOUT"};

// Requests against a real web server on loopback (plain and TLS with a certificate authority made
// for the run) and against ports where nobody listens or nobody answers.
class WebRequestTest : public SceneFixture {
protected:
    // Runs once for the suite. A start error is kept instead of checked here; SetUp asserts that
    // it is empty, so each test reports it.
    static void SetUpTestSuite() {
        peer_ = new HttpPeer;
        // The process id in the directory name keeps test runs going on at the same time out of
        // each other's files.
        startError_ = peer_->Start(std::filesystem::temp_directory_path() /
                                   ("bingo-web-" + std::to_string(::getpid())));
    }
    static void TearDownTestSuite() {
        delete peer_;
        peer_ = nullptr;
    }
    void SetUp() override {
        SceneFixture::SetUp();
        // Has to come before the peer is asked for its authority file; when it fails, the test
        // body is skipped but TearDown still runs.
        ASSERT_EQ(startError_, "");
        setenv("BINGO_HTTP_CA_FILE", peer_->Value("ca").c_str(), 1);
        setenv("BINGO_HTTP_TIMEOUT", "5", 1);
    }
    void TearDown() override {
        // A test that ended early may leave requests whose completions refer to its locals, which
        // are gone by now. Aborting drops them without calling those completions.
        WebRequest::AbortAll();
        for (const char* s : kSettings) unsetenv(s);
        SceneFixture::TearDown();
    }
    // Sends and runs frames until it has completed; false when it did not in time.
    bool Run(const std::shared_ptr<WebRequest>& r) {
        // When the wait fails, the request still refers to this local, so no further frame may
        // run. Callers keep to that by wrapping Run in ASSERT_TRUE, which ends the test.
        bool called = false;
        r->Send([&](WebRequest&) { called = true; });
        return RunUntilAnswered(driver, [&] { return called; });
    }
    static std::string Url(const std::string& server, const std::string& path) {
        return peer_->Base(server) + path;
    }

    static inline HttpPeer* peer_ = nullptr;
    static inline std::string startError_;
};

TEST_F(WebRequestTest, AGetCompletesOnALaterFrameOnTheFrameLoopWithTheAnswer) {
    auto r = WebRequest::Get(Url("http", "/echo/a?x=1"));
    r->answer(WebRequest::Answer::Text);
    // The frame is noted before sending, so the later comparison shows that the completion ran in
    // a later frame and not inside Send.
    int sentFrame = engine::Time::frameCount(), calls = 0, calledFrame = -1;
    r->Send([&](WebRequest& done) {
        ++calls;
        calledFrame = engine::Time::frameCount();
        EXPECT_EQ(&done, r.get());
    });
    // Send returns at once: the request counts as in flight and is not done until a frame picks up
    // the answer.
    EXPECT_FALSE(r->done());
    EXPECT_EQ(WebRequest::InFlight(), 1u);
    ASSERT_TRUE(RunUntilAnswered(driver, [&] { return calls > 0; }));
    EXPECT_GT(calledFrame, sentFrame);
    EXPECT_TRUE(r->ok());
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->text(), "GET /echo/a?x=1\n");
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(WebRequest::InFlight(), 0u);
    r->Send([&](WebRequest&) { ++calls; });  // a second send is nothing
    // Gives a wrongly accepted second send a few frames to raise the counter.
    driver.RunFrames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(WebRequestTest, EvenAnInstantAnswerWaitsForTheNextFrame) {
    // Sent and polled within one frame (before the behaviours' Update): not completed in it.
    auto r = WebRequest::Get(Url("http", "/echo"));
    int calledFrame = -1;
    r->Send([&](WebRequest&) { calledFrame = engine::Time::frameCount(); });
    int sentFrame = engine::Time::frameCount();
    // Waits up to 200 * 5 ms = 1 s, ample for a loopback answer to arrive, without stepping the
    // driver, so the frame count stands still.
    for (int i = 0; i < 200 && calledFrame < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        WebRequest::Poll();  // the same frame, over and over
    }
    EXPECT_EQ(calledFrame, -1);
    // Now frames do advance, and the answer held back so far is delivered.
    ASSERT_TRUE(RunUntilAnswered(driver, [&] { return calledFrame >= 0; }));
    EXPECT_GT(calledFrame, sentFrame);
}

TEST_F(WebRequestTest, SeveralInFlightCompleteEachOnItsOwn) {
    std::vector<std::string> order;
    auto slow = WebRequest::Get(Url("http", "/slow/600"));
    auto fast = WebRequest::Get(Url("http", "/echo/fast"));
    auto broken = WebRequest::Get(Url("http", "/status/500"));
    slow->Send([&](WebRequest&) { order.push_back("slow"); });
    fast->Send([&](WebRequest&) { order.push_back("fast"); });
    broken->Send([&](WebRequest&) { order.push_back("broken"); });
    EXPECT_EQ(WebRequest::InFlight(), 3u);
    ASSERT_TRUE(RunUntilAnswered(driver, [&] { return order.size() == 3; }));
    // Sent first yet finished last, so requests do not queue behind each other. The other two may
    // answer in either order, so nothing is said about theirs.
    EXPECT_EQ(order.back(), "slow");
    EXPECT_TRUE(slow->ok());
    EXPECT_TRUE(fast->ok());
    EXPECT_EQ(broken->result(), WebRequest::Result::ProtocolError);
}

TEST_F(WebRequestTest, AFailingCompletionIsLoggedAndTheOthersStillRun) {
    auto a = WebRequest::Get(Url("http", "/echo/a"));
    auto b = WebRequest::Get(Url("http", "/echo/b"));
    bool bRan = false;
    a->Send([](WebRequest&) { throw std::runtime_error("listener broke"); });
    b->Send([&](WebRequest&) { bRan = true; });
    // Waits for both, as either may answer first; the throwing request still counts as done and
    // leaves the in-flight count.
    ASSERT_TRUE(RunUntilAnswered(driver, [&] { return bRan && a->done(); }));
    EXPECT_TRUE(Logged(engine::LogType::Exception, "Web request completion failed: listener broke"));
    EXPECT_EQ(WebRequest::InFlight(), 0u);
}

TEST_F(WebRequestTest, ARoutineWaitsForItsRequest) {
    std::string seen;
    // The lambda captures nothing and takes its inputs as parameters, because a coroutine copies
    // parameters into its own frame, while captures stay in the lambda object.
    auto body = [](std::string url, std::string* out) -> engine::Routine {
        auto r = WebRequest::Get(url);
        // Sent without a completion; the routine is resumed through Wait instead.
        r->Send();
        co_await r->Wait();
        *out = r->ok() ? r->text() : "failed: " + r->error();
    };
    engine::Routines::Start(body(Url("http", "/echo/routine"), &seen));
    // Success and failure both write to the string, so a failed request ends the wait too and
    // shows its error in the comparison below.
    ASSERT_TRUE(RunUntilAnswered(driver, [&] { return !seen.empty(); }));
    EXPECT_EQ(seen, "GET /echo/routine\n");
}

TEST_F(WebRequestTest, FailuresSayWhatWentWrongAndBringNoAnswer) {
    // Replaces the fixture's 5 s before any request is made, which keeps the silent server's row
    // short.
    setenv("BINGO_HTTP_TIMEOUT", "0.5", 1);
    struct Case {
        std::string url;
        WebRequest::Result result;
        std::string errorStart;  // the error begins so
        long code;
    };
    const Case cases[] = {
        {Url("http", "/status/404"), WebRequest::Result::ProtocolError, "HTTP/1.0 404 Not Found", 404},
        {Url("http", "/status/503"), WebRequest::Result::ProtocolError, "HTTP/1.0 503 Service Unavailable",
         503},
        {Url("closed", "/echo"), WebRequest::Result::ConnectionError, "Couldn't connect to server", 0},
        // A server that takes the request and never says a word: the setting's half second (the
        // default half minute would outlast Run's patience).
        {Url("http", "/silent"), WebRequest::Result::ConnectionError, "Timeout was reached", 0},
        // TLS: the certificate must be for the host, and signed by an authority we trust.
        {Url("wronghost", "/echo"), WebRequest::Result::ConnectionError, "SSL peer certificate", 0},
        // Only web addresses: no local files, not even by accident.
        {"file:///etc/hostname", WebRequest::Result::ConnectionError, "Unsupported protocol", 0},
        {"not a url", WebRequest::Result::ConnectionError, "", 0},
    };
    for (const auto& c : cases) {
        auto r = WebRequest::Get(c.url);
        ASSERT_TRUE(Run(r)) << c.url;
        EXPECT_EQ(r->result(), c.result) << c.url;
        // Searching backwards from position 0 means "starts with". An empty expected start matches
        // every text, so the next check still demands some message.
        EXPECT_EQ(r->error().rfind(c.errorStart, 0), 0u) << c.url << ": " << r->error();
        EXPECT_FALSE(r->error().empty()) << c.url;
        EXPECT_EQ(r->responseCode(), c.code) << c.url;
        // A status error did bring an answer from the server, so its body is not checked; a
        // connection error must leave no data behind.
        if (c.result == WebRequest::Result::ConnectionError) {
            EXPECT_TRUE(r->data().empty()) << c.url;
        }
    }
}

TEST_F(WebRequestTest, HttpsIsVerifiedAgainstTheConfiguredAuthorityOnly) {
    auto good = WebRequest::Get(Url("https", "/echo/tls"));
    // Must succeed first: it proves the server and its certificate work, so the later refusal can
    // be put down to the missing authority.
    ASSERT_TRUE(Run(good));
    EXPECT_TRUE(good->ok()) << good->error();
    EXPECT_EQ(good->text(), "GET /echo/tls\n");
    // Without the test authority the same server is a stranger.
    unsetenv("BINGO_HTTP_CA_FILE");
    auto stranger = WebRequest::Get(Url("https", "/echo/tls"));
    ASSERT_TRUE(Run(stranger));
    EXPECT_EQ(stranger->result(), WebRequest::Result::ConnectionError);
    // The text is checked because a server that was merely down would also give a connection
    // error.
    EXPECT_NE(stranger->error().find("certificate"), std::string::npos) << stranger->error();
}

TEST_F(WebRequestTest, AMultipartPostCarriesTextAndBinaryFieldsExactly) {
    WebForm form;
    // Holds a two-byte character, an ampersand and a line break, which a wrong encoding or a
    // trimmed line would change.
    form.AddField("name", "Zoë & co\r\n");
    // The zero byte would end a C string, and the line break followed by two dashes resembles the
    // start of a multipart boundary; both must pass as plain data.
    form.AddBinaryData("blob", {0x00, 0x01, 0xff, 0x0d, 0x0a, 0x2d, 0x2d});
    form.AddBinaryData("pic", {0x89, 'P', 'N', 'G'}, "face.png", "image/png");
    form.AddField("empty", "");
    auto r = WebRequest::Post(Url("http", "/echo/form"), form);
    ASSERT_TRUE(Run(r));
    ASSERT_TRUE(r->ok()) << r->error();
    // The server echoes each field in order as name, file name, content type and bytes in hex,
    // with a dash where a text field has no such part. The blob was given no file name or type and
    // shows the defaults.
    EXPECT_EQ(r->text(),
              "POST /echo/form\n"
              "field name - - 5a6fc3ab202620636f0d0a\n"
              "field blob file.dat application/octet-stream 0001ff0d0a2d2d\n"
              "field pic face.png image/png 89504e47\n"
              "field empty - - \n");
    // A form without fields is still sent as a POST; just the first line, 16 characters, is
    // compared.
    auto none = WebRequest::Post(Url("http", "/echo/none"), {});
    ASSERT_TRUE(Run(none));
    EXPECT_TRUE(none->ok()) << none->error();
    EXPECT_EQ(none->text().substr(0, 16), "POST /echo/none\n");
}

TEST_F(WebRequestTest, BytesComeBackAsSentAndRedirectsAreFollowed) {
    // The length is given because the text begins with a zero byte: 4 bytes, 7 for the space and
    // the word, 2 for the line break.
    std::string bytes("\x00\x01\xfe\xff binary\r\n", 13);
    // The unnamed stream is closed at the end of the statement, so the file is complete before it
    // is requested.
    std::ofstream(peer_->dir() / "blob.bin", std::ios::binary) << bytes;
    auto r = WebRequest::Get(Url("http", "/file/blob.bin"));
    ASSERT_TRUE(Run(r));
    EXPECT_EQ(std::string(r->data().begin(), r->data().end()), bytes);

    auto moved = WebRequest::Get(Url("http", "/redirect"));
    ASSERT_TRUE(Run(moved));
    // The code is that of the final answer, not of the redirect.
    EXPECT_EQ(moved->responseCode(), 200);
    EXPECT_EQ(moved->text(), "GET /echo/redirected\n");
}

TEST_F(WebRequestTest, APictureAnswerIsDecodedOrRefused) {
    // Unequal sides reveal a swapped width and height.
    engine::render::Image img(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* px = img.at(x, y);
            // The first value grows with x and the second with y, so each pixel is unique and a
            // flipped or transposed picture would differ; at (2, 1) they are 80 and 100.
            px[0] = uint8_t(40 * x), px[1] = uint8_t(100 * y), px[2] = 7, px[3] = 255;
        }
    engine::render::WritePng(img, (peer_->dir() / "pic.png").string());
    // Named like a PNG but without its content, so the refusal has to come from the bytes.
    std::ofstream(peer_->dir() / "fake.png") << "GIF89a, not a PNG";

    auto r = WebRequest::Get(Url("http", "/file/pic.png"));
    r->answer(WebRequest::Answer::Picture);
    ASSERT_TRUE(Run(r));
    ASSERT_TRUE(r->ok()) << r->error();
    EXPECT_EQ(r->picture().width, 3);
    EXPECT_EQ(r->picture().height, 2);
    ASSERT_TRUE(r->picture().texture);
    EXPECT_EQ(r->picture().texture->base().pixels, img.pixels);
    EXPECT_EQ(r->picture().texture->nativeSize.x, 3);

    auto fake = WebRequest::Get(Url("http", "/file/fake.png"));
    fake->answer(WebRequest::Answer::Picture);
    ASSERT_TRUE(Run(fake));
    // The transfer itself went well and just the decoding failed, hence a result of its own and no
    // texture.
    EXPECT_EQ(fake->result(), WebRequest::Result::DataProcessingError);
    EXPECT_FALSE(fake->picture().texture);
    EXPECT_EQ(fake->error().rfind("the answer is not a picture", 0), 0u) << fake->error();
}

TEST_F(WebRequestTest, AnAnswerLongerThanTheLimitIsAnError) {
    std::ofstream(peer_->dir() / "big.bin", std::ios::binary) << std::string(5000, 'x');
    auto r = WebRequest::Get(Url("http", "/file/big.bin"));
    // Works on a copy, so the changed options must be handed back, and that before Run sends the
    // request.
    auto o = r->options();
    o.maxAnswerBytes = 4096;
    r->options(o);
    ASSERT_TRUE(Run(r));
    // 5000 bytes against a limit of 4096: reported like a broken connection, and the part already
    // received is not handed out.
    EXPECT_EQ(r->result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(r->error(), "the answer is longer than 4096 bytes");
    EXPECT_TRUE(r->data().empty());
}

// The process's resident memory (kB) from /proc/self/status: "VmRSS" now, "VmHWM" its peak.
long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// Writing 5 to clear_refs sets the peak back to what is resident now (Linux 4.0 and later).
bool ResetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return bool(out);
}

TEST_F(WebRequestTest, ALongAnswerNeverCostsMoreThanTheLimit) {
    constexpr size_t kLimit = size_t(16) << 20;
    // libcurl's buffers, the small steps before the big one, a sanitizer's shadow of the answer
    constexpr long kSlackKb = 6 << 10;
    struct Case {
        std::string path;
        bool taken;
        long growthKb;  // at most this much more resident memory at the peak
    };
    // libcurl and its TLS libraries are loaded by the first request: not part of what is measured.
    ASSERT_TRUE(Run(WebRequest::Get(Url("http", "/echo/warm"))));
    const std::string big = std::to_string(100'000'000), whole = std::to_string(kLimit);
    for (const auto& c : std::vector<Case>{
             {"/stream/" + big + "/sized", false, kSlackKb},  // refused as soon as the length is known
             {"/stream/" + big, false, long(kLimit >> 10) + kSlackKb},
             {"/stream/" + whole + "/sized", true, long(kLimit >> 10) + kSlackKb},
             {"/stream/" + whole, true, long(kLimit >> 10) + kSlackKb},
         }) {
        auto r = WebRequest::Get(Url("http", c.path));
        auto o = r->options();
        o.maxAnswerBytes = kLimit;
        r->options(o);
        ::malloc_trim(0);  // what the last case freed goes back, so each case starts from the same place
        if (!ResetPeak()) GTEST_SKIP() << "no /proc/self/clear_refs to measure the peak with";
        const long before = StatusKb("VmRSS");
        ASSERT_TRUE(Run(r)) << c.path;
        const long growth = StatusKb("VmHWM") - before;
        EXPECT_LE(growth, c.growthKb) << c.path;
        if (c.taken) {
            EXPECT_TRUE(r->ok()) << c.path << ": " << r->error();
            EXPECT_EQ(r->data().size(), kLimit) << c.path;
        } else {
            EXPECT_EQ(r->error(), "the answer is longer than " + whole + " bytes") << c.path;
            EXPECT_TRUE(r->data().empty()) << c.path;
        }
    }
}

TEST_F(WebRequestTest, AbortingDropsRequestsWithoutACompletion) {
    int calls = 0;
    auto r = WebRequest::Get(Url("http", "/silent"));
    r->Send([&](WebRequest&) { ++calls; });
    // Lets the request get under way, so the abort hits one that is waiting for its answer.
    driver.RunFrames(2);
    WebRequest::AbortAll();
    EXPECT_EQ(WebRequest::InFlight(), 0u);
    EXPECT_TRUE(r->done());
    EXPECT_EQ(r->result(), WebRequest::Result::ConnectionError);
    // Later frames must not bring the completion after all, even though the request already reads
    // as done.
    driver.RunFrames(5);
    EXPECT_EQ(calls, 0);
}

TEST(WebOptions, TimeoutsAndTheAuthorityComeFromTheSettings) {
    struct Case {
        const char* connect;
        const char* total;
        double wantConnect, wantTotal;
    } cases[] = {
        {nullptr, nullptr, 10, 30},  // the defaults
        {"2", "0.25", 2, 0.25},
        {"0", "-1", 10, 30},  // not positive: a timeout of nothing would wait for ever
        {"ten", "3s", 10, 30},
        {"1e9", "nan", 10, 30},
    };
    // A null entry stands for an unset variable. Text that is no number, a number with a trailing
    // unit, zero, negative, huge and not-a-number values all fall back to 10 s and 30 s, each
    // setting on its own.
    for (const auto& c : cases) {
        // Unsetting matters as much as setting: without it, a row would inherit the value of the
        // row before.
        c.connect ? setenv("BINGO_HTTP_CONNECT_TIMEOUT", c.connect, 1)
                  : unsetenv("BINGO_HTTP_CONNECT_TIMEOUT");
        c.total ? setenv("BINGO_HTTP_TIMEOUT", c.total, 1) : unsetenv("BINGO_HTTP_TIMEOUT");
        auto o = engine::WebOptions::FromSettings();
        // Streaming a null char pointer is undefined, so an unset variable is shown as a dash.
        EXPECT_DOUBLE_EQ(o.connectTimeout, c.wantConnect) << (c.connect ? c.connect : "-");
        EXPECT_DOUBLE_EQ(o.timeout, c.wantTotal) << (c.total ? c.total : "-");
    }
    setenv("BINGO_HTTP_CA_FILE", "/etc/bingo/ca.pem", 1);
    EXPECT_EQ(engine::WebOptions::FromSettings().caFile, "/etc/bingo/ca.pem");
    // There is no fixture here to clean up, so the test removes its settings itself.
    for (const char* s : kSettings) unsetenv(s);
}

TEST(UrlEscape, KeepsTheUnreservedAndEncodesEveryOtherByte) {
    EXPECT_EQ(engine::UrlEscape("AZaz09-._~"), "AZaz09-._~");
    // A space becomes %20 and not a plus, and the slash is encoded too, so the result fits a
    // single path part or query value.
    EXPECT_EQ(engine::UrlEscape("a b&c=d?e/f+g%h#"), "a%20b%26c%3Dd%3Fe%2Ff%2Bg%25h%23");
    // One character of three UTF-8 bytes gives three escapes.
    EXPECT_EQ(engine::UrlEscape("名"), "%E5%90%8D");
    // The explicit length keeps the leading zero byte, which would otherwise end the string at
    // once.
    EXPECT_EQ(engine::UrlEscape(std::string("\0\r\n\xff", 4)), "%00%0D%0A%FF");
    EXPECT_EQ(engine::UrlEscape(""), "");
}

}  // namespace
