#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/draw/SceneDraw.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Image.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Viewport.h"
#include "engine/ui/Graphic.h"
#include "services/HttpHander.h"
#include "support/HttpPeer.h"
#include "support/UiFixture.h"

using Form = HttpHander::Form;
using RequestType = HttpHander::RequestType;
using DownloadType = HttpHander::DownloadType;

namespace {

// ---- building the address and the form ----

TEST(HttpHanderQuery, TheSeparatorFollowsTheAddressAndStaysWithoutParameters) {
    struct Case {
        std::string address;
        Form form;
        std::string want;
    };
    const Case cases[] = {
        {"https://h/p?a=1", {{"b", 2}}, "https://h/p?a=1&b=2"},  // a query already there: "&"
        {"https://h/p", {}, "https://h/p?"},                     // no parameters: the "?" alone
        {"https://h/p?a=1", {}, "https://h/p?a=1&"},
        {"https://h/p?", {}, "https://h/p?&"},
        {"https://h/p", {{"a", 1}, {"b", "x"}}, "https://h/p?a=1&b=x"},
        // Names and values are percent-encoded; the form's order is kept.
        {"https://h/p",
         {{"z", "a b"}, {"名 字", "a&b=c/d?"}, {"a", ""}},
         "https://h/p?z=a%20b&%E5%90%8D%20%E5%AD%97=a%26b%3Dc%2Fd%3F&a="},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpHander::GetAddress(c.address, c.form), c.want) << c.want;
}

TEST(HttpHanderQuery, ValuesGoAsTheirInvariantText) {
    struct Case {
        HttpHander::FormValue value;
        std::string want;
    };
    // Booleans go out capitalised, byte arrays as their raw characters, and the 1 << 40 case shows
    // that integers beyond 32 bits are not cut.
    const Case cases[] = {
        {2, "2"},
        {-7, "-7"},
        {int64_t(1) << 40, "1099511627776"},
        {2.5f, "2.5"},
        {0.1f, "0.1"},  // as short as reads back, not 0.100000001
        {1.0 / 3, "0.3333333333333333"},
        {1e21, "1e+21"},
        {true, "True"},
        {false, "False"},
        {std::string("text"), "text"},
        {HttpHander::Bytes{'o', 'k'}, "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpHander::ValueText(c.value), c.want);
}

TEST(HttpHanderForm, SettingANameAgainReplacesItInPlace) {
    // The initializer list follows the same rule as Set: the second "a" overwrites the value 1 but
    // keeps the first position, so the query starts with a=3.
    Form f{{"a", 1}, {"b", 2}, {"a", 3}};
    f.Set("c", 4);
    f.Set("b", "two");
    EXPECT_EQ(HttpHander::BuildQuery(f), "a=3&b=two&c=4");
    ASSERT_TRUE(f.Find("b"));
    EXPECT_EQ(std::get<std::string>(*f.Find("b")), "two");
    EXPECT_FALSE(f.Find("d"));
}

TEST(HttpHanderForm, ByteArraysBecomeBinaryFieldsAndTheRestText) {
    Form f{{"id", 7}, {"pic", HttpHander::Bytes{0, 1, 255}}, {"ok", true}, {"rate", 1.5f}};
    engine::WebForm w = HttpHander::BuildForm(f);
    ASSERT_EQ(w.parts().size(), 4u);
    // The expected data is a std::string because the picture bytes begin with a zero; it is built
    // with an explicit length of 3, as a plain literal would end at that zero.
    struct Want {
        const char* name;
        std::string data;
        bool binary;
    } want[] = {{"id", "7", false},
                {"pic", std::string("\0\1\xff", 3), true},
                {"ok", "True", false},
                {"rate", "1.5", false}};
    // The fixed bound relies on the size assertion above, which ends the test if there are not
    // four parts.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(w.parts()[i].name, want[i].name);
        EXPECT_EQ(w.parts()[i].data, want[i].data) << want[i].name;
        EXPECT_EQ(w.parts()[i].binary, want[i].binary) << want[i].name;
    }
    EXPECT_TRUE(HttpHander::BuildForm({}).empty());
}

// ---- against a real web server ----

const char* const kSettings[] = {"BINGO_HTTP_BASE_URL", "BINGO_HTTP_CA_FILE", "BINGO_HTTP_TIMEOUT",
                                 "BINGO_HTTP_CONNECT_TIMEOUT"};

// One peer serves the whole suite, while the settings and the recorded answers start anew for each
// test.
class HttpHanderTest : public UiFixture {
protected:
    static void SetUpTestSuite() {
        peer_ = new HttpPeer;
        // The start error is kept here and asserted in SetUp, so a peer that fails to start is
        // reported by the tests themselves. The process id in the directory name keeps parallel
        // runs apart.
        startError_ = peer_->Start(std::filesystem::temp_directory_path() /
                                   ("bingo-http-" + std::to_string(::getpid())));
    }
    static void TearDownTestSuite() {
        delete peer_;
        peer_ = nullptr;
    }
    void SetUp() override {
        UiFixture::SetUp();
        // An empty text means the peer is running. Otherwise set-up stops here, before the peer is
        // asked for its addresses.
        ASSERT_EQ(startError_, "");
        setenv("BINGO_HTTP_BASE_URL", (peer_->Base("http") + "/echo/api").c_str(), 1);
        // The short limit lets the request to the silent address end in a timeout instead of
        // holding up the run.
        setenv("BINGO_HTTP_TIMEOUT", "0.5", 1);
        setenv("BINGO_HTTP_CA_FILE", peer_->Value("ca").c_str(), 1);
    }
    void TearDown() override {
        // Requests still running are aborted before the fixture goes, because the completions made
        // by Keep hold a pointer to it.
        engine::WebRequest::AbortAll();
        for (const char* s : kSettings) unsetenv(s);
        UiFixture::TearDown();
    }
    // A completion that keeps what it got and the frame it came on.
    HttpHander::CallBack Keep() {
        return [this](const HttpHander::Answer& a) {
            answers.push_back(a);
            frames.push_back(engine::Time::frameCount());
        };
    }
    // Counts all answers since the test began, not new ones, so the wait after a second request
    // has to ask for 2.
    bool WaitAnswers(size_t n) {
        return RunUntilAnswered(driver, [&] { return answers.size() >= n; });
    }
    // Runs until nothing is in flight and the routines waiting on them have had their frame.
    bool Settle() {
        bool ok = RunUntilAnswered(driver, [] { return engine::WebRequest::InFlight() == 0; });
        driver.RunFrames(2);
        return ok;
    }
    // Both at and std::get throw, so a missing answer or one that holds bytes fails the test
    // instead of giving wrong text.
    std::string Text(size_t i) const { return std::get<std::string>(answers.at(i)); }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (auto& l : console)
            if (l.type == engine::LogType::Error) out.push_back(l.text);
        return out;
    }
    static std::string Url(const std::string& path) { return peer_->Base("http") + path; }

    std::vector<HttpHander::Answer> answers;
    std::vector<int> frames;
    static inline HttpPeer* peer_ = nullptr;
    static inline std::string startError_;
};

TEST_F(HttpHanderTest, LoginJoinsTheBaseAddressAndAnswersTextOnALaterFrame) {
    EXPECT_EQ(HttpHander::_url(), peer_->Base("http") + "/echo/api");
    // The frame is noted before the request so that the completion can be shown to run on a later
    // one, never inside the call.
    int called = engine::Time::frameCount();
    HttpHander::RequestLogin("login", RequestType::GET, {{"user", "a b"}, {"n", 2}}, Keep());
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(WaitAnswers(1));
    std::string want = "GET /echo/api/login?user=a%20b&n=2\n";
    EXPECT_EQ(Text(0), want);
    EXPECT_GT(frames[0], called);
    EXPECT_TRUE(Logged(engine::LogType::Log, "请求成功！！" + want));

    // The address brings its own query and the form is empty, so the peer sees the trailing "&"
    // that the address builder leaves.
    HttpHander::RequestExchangeFlag("flag?v=3", RequestType::GET, {}, Keep());
    ASSERT_TRUE(WaitAnswers(2));
    EXPECT_EQ(Text(1), "GET /echo/api/flag?v=3&\n");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(HttpHanderTest, APostSendsAByteArrayAsABinaryField) {
    // The bytes include zero, 0xff and a line break, which handling as text could cut or change.
    // The peer reports field contents in hexadecimal, so the "7" of id comes back as 37.
    HttpHander::RequestExchangeFlag(
        "exchange", RequestType::POST,
        {{"id", 7}, {"pic", HttpHander::Bytes{0, 1, 0xff, '\r', '\n'}}, {"name", "名"}}, Keep());
    ASSERT_TRUE(WaitAnswers(1));
    EXPECT_EQ(Text(0),
              "POST /echo/api/exchange\n"
              "field id - - 37\n"
              "field pic file.dat application/octet-stream 0001ff0d0a\n"
              "field name - - e5908d\n");
    // No parameters at all: an empty form still goes.
    HttpHander::Request(Url("/echo/empty"), RequestType::POST, {}, DownloadType::TEXT, Keep(), false);
    ASSERT_TRUE(WaitAnswers(2));
    // Compares just the first 17 characters, the length of the request line with its line break;
    // whatever the peer adds after it is left open.
    EXPECT_EQ(Text(1).substr(0, 17), "POST /echo/empty\n");
}

TEST_F(HttpHanderTest, BytesComeRawWithoutALogLine) {
    // The explicit length of 6 keeps the zero byte and the 0xff after it, which a plain literal
    // would lose.
    std::string bytes("\x89PNG\0\xff", 6);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is requested.
    std::ofstream(peer_->dir() / "raw.bin", std::ios::binary) << bytes;
    HttpHander::Request(Url("/file/raw.bin"), RequestType::GET, {}, DownloadType::BYTE, Keep(), false);
    ASSERT_TRUE(WaitAnswers(1));
    auto& got = std::get<HttpHander::Bytes>(answers[0]);
    EXPECT_EQ(std::string(got.begin(), got.end()), bytes);
    EXPECT_TRUE(console.empty());
}

TEST_F(HttpHanderTest, FailuresAreLoggedAndNeverComplete) {
    struct Case {
        std::string address;
        std::string logged;  // the error line begins so
    };
    const Case cases[] = {
        {Url("/status/404"), "请求错误：HTTP/1.0 404 Not Found"},
        {Url("/status/500"), "请求错误：HTTP/1.0 500 Internal Server Error"},
        {peer_->Base("closed") + "/echo", "请求错误：Couldn't connect to server"},
        {Url("/silent"), "请求错误：Timeout was reached"},
        {peer_->Base("wronghost") + "/echo", "请求错误：SSL peer certificate"},
    };
    for (const auto& c : cases) {
        console.clear();
        HttpHander::Request(c.address, RequestType::GET, {}, DownloadType::TEXT, Keep(), false);
        // No answer will come for these addresses, so the wait is for the requests to end and not
        // for a completion.
        ASSERT_TRUE(Settle()) << c.address;
        auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << c.address;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test; the rest of the message may vary.
        EXPECT_EQ(errors[0].rfind(c.logged, 0), 0u) << errors[0];
        // The answers are not cleared between cases, so a completion that came late from an
        // earlier case would also be caught.
        EXPECT_TRUE(answers.empty()) << c.address;
    }
}

TEST_F(HttpHanderTest, SeveralRequestsInFlightEachCompleteOnTheirOwn) {
    std::vector<std::string> got;
    auto keep = [&](const HttpHander::Answer& a) { got.push_back(std::get<std::string>(a)); };
    HttpHander::Request(Url("/slow/200/a"), RequestType::GET, {}, DownloadType::TEXT, keep, false);
    HttpHander::Request(Url("/status/404"), RequestType::GET, {}, DownloadType::TEXT, keep, false);
    HttpHander::Request(Url("/echo/b"), RequestType::GET, {}, DownloadType::TEXT, keep, false);
    // Counted before any frame has run: requests start inside the call and do not wait for one
    // another.
    EXPECT_EQ(engine::WebRequest::InFlight(), 3u);
    ASSERT_TRUE(Settle());
    // Answers are listed in order of arrival, so the slow request comes last although it was made
    // first. The failed one adds an error line but no entry, and does not stop the others.
    EXPECT_EQ(got, (std::vector<std::string>{"GET /echo/b?\n", "GET /slow/200/a?\n"}));
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(HttpHanderTest, UnknownRequestAndAnswerKindsAreLogged) {
    // The value lies outside the enum. An unknown request kind is refused before anything is sent,
    // which the zero in-flight count confirms.
    HttpHander::Request(Url("/echo"), static_cast<RequestType>(7), {}, DownloadType::TEXT, Keep(), false);
    EXPECT_EQ(engine::WebRequest::InFlight(), 0u);  // no request at all
    EXPECT_TRUE(Logged(engine::LogType::Error, "无请求类型O!!!"));

    HttpHander::Request(Url("/echo"), RequestType::GET, {}, static_cast<DownloadType>(9), Keep(), false);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Logged(engine::LogType::Error, "无下载类型O!!!"));
    EXPECT_TRUE(answers.empty());
}

TEST_F(HttpHanderTest, AMissingCompletionIsSkipped) {
    // The request is still made and its answer logged; only the call to the absent completion is
    // left out.
    HttpHander::RequestLogin("login", RequestType::GET, {}, nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Logged(engine::LogType::Log, "请求成功！！GET /echo/api/login?\n"));
}

TEST_F(HttpHanderTest, RequestImageShowsTheWholePictureInTheImage) {
    // Width and height differ so that swapping them would show, and the single colour makes the
    // centre pixel predictable after scaling.
    engine::render::Image png(4, 3);
    png.Fill(200, 30, 90, 255);
    engine::render::WritePng(png, (peer_->dir() / "face.png").string());
    auto* img = MakeBox("Face", MakeCanvas(), {0, 0}, {400, 300})->GetComponent<engine::Image>();
    // The centre of the frame as the window would show it.
    auto centre = [] {
        engine::render::DrawList list;
        engine::BuildDrawList(list);
        engine::render::Image frame(108, 192);
        engine::render::SoftwareRenderer().Render(list, frame);
        // The sample point is given in viewport units and converted to a pixel of the small 108 by
        // 192 frame.
        auto p = engine::render::Viewport::Fit(108, 192).ToPixel({540, 960});
        const uint8_t* px = frame.at(int(p.x), int(p.y));
        return std::vector<int>{px[0], px[1], px[2], px[3]};
    };
    EXPECT_EQ(centre(), (std::vector<int>{255, 255, 255, 255}));  // no picture yet: the plain white
    HttpHander::RequestImage(Url("/file/face.png"), img);
    // RequestImage takes no completion, so the sprite appearing on the image is the sign that the
    // picture has arrived.
    ASSERT_TRUE(RunUntilAnswered(driver, [&] { return img->sprite() != nullptr; }));
    // Kept for the check after the failed request below, where the image must still hold this very
    // sprite and not a new or empty one.
    const auto sprite = img->sprite();
    EXPECT_EQ(sprite->size.x, 4);
    EXPECT_EQ(sprite->size.y, 3);
    ASSERT_TRUE(sprite->texture);
    EXPECT_EQ(sprite->texture->base().pixels, png.pixels);
    EXPECT_EQ(centre(), (std::vector<int>{200, 30, 90, 255}));
    EXPECT_TRUE(Errors().empty());

    // Not a picture: logged, the image keeps what it had.
    std::ofstream(peer_->dir() / "text.png") << "hello";
    HttpHander::RequestImage(Url("/file/text.png"), img);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(img->sprite(), sprite);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].rfind("请求错误：the answer is not a picture", 0), 0u) << Errors()[0];

    // An image gone before its picture came is left alone.
    auto* gone = engine::GameObject::Create("Gone")->AddComponent<engine::Image>();
    HttpHander::RequestImage(Url("/slow/200/file/face.png"), gone);
    // The owner is destroyed while the slow request is still in flight. The late picture must add
    // no error, so the count stays at the one left by the text file.
    engine::Destroy(gone->gameObject());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Errors().size(), 1u);
}

}  // namespace
