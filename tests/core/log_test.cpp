#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Log.h"
#include "engine/app/Application.h"
#include "engine/core/DateTime.h"
#include "engine/core/Debug.h"

namespace fs = std::filesystem;

namespace {

// Holds the arguments of one callback, copied so that they can be compared after the call.
struct Forwarded {
    std::string line;
    std::string stackTrace;
    engine::LogType type;
};

// Fresh log state, a manual clock at 15:07:09, a temporary data folder and a quiet console.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::ResetForTests();
        // The product name and the echo setting are shared by the whole process, so they are saved
        // here and put back in TearDown.
        product_ = engine::Application::productName();
        echo_ = engine::Debug::Echo();
        engine::Debug::SetEcho(false);
        engine::Clock::SetManual(engine::DateTime(2024, 3, 5, 15, 7, 9));
        // mkdtemp replaces the six X characters in place, so it needs a writable string, which
        // afterwards holds the real path.
        std::string tmpl = (fs::temp_directory_path() / "bingo_log_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        engine::Application::persistentDataPath(dir_.string());
    }
    void TearDown() override {
        Log::ResetForTests();
        engine::Application::productName(product_);
        engine::Application::persistentDataPath("");
        engine::Clock::ClearManual();
        engine::Debug::SetEcho(echo_);
        // With an error code, a failed removal does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Lines arrive only with both the switch on and a target registered. ResetForTests drops the
    // targets, so a test that resets must call this again; calling it twice without a reset would
    // record lines twice.
    void Forward() {
        Log::LogCallback(true);
        Log::RegisterLogCallback(
            [this](const std::string& line, const std::string& trace, engine::LogType type) {
                forwarded_.push_back({line, trace, type});
            });
    }

    // Binary mode keeps the bytes as written. A missing file also reads as an empty string, so
    // tests that expect "" may need to check separately that the file exists.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::vector<fs::path> Files() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir_)) out.push_back(e.path());
        return out;
    }

    fs::path dir_;
    std::string product_;
    bool echo_ = true;
    std::vector<Forwarded> forwarded_;
};

TEST_F(LogTest, WithEverySwitchOffNothingIsWritten) {
    Log::Initialize();
    Forward();
    Log::WriteLog(true);
    Log::Info("i");
    Log::Waring("w");
    Log::Error("e");
    Log::Debug("d");
    EXPECT_TRUE(forwarded_.empty());
    // After Initialize the cache is present but empty, which differs from the nullopt seen without
    // it.
    EXPECT_EQ(Log::CacheForTests(), std::string());
    auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    // Opening the log creates the file even if no line is ever written.
    EXPECT_EQ(Read(files[0]), "");
}

TEST_F(LogTest, EachLevelHasItsTagTypeAndSwitch) {
    struct Case {
        void (*enable)(bool);
        void (*print)(std::string_view, const engine::Object*);
        const char* tag;
        engine::LogType type;
    };
    const std::vector<Case> cases = {
        {&Log::EnabledInfo, &Log::Info, "Info", engine::LogType::Log},
        {&Log::EnabledWaring, &Log::Waring, "Warring", engine::LogType::Warning},
        {&Log::EnabledError, &Log::Error, "Error", engine::LogType::Error},
    };
    Forward();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        forwarded_.clear();
        // The three levels print twice, first with all switches off and then with one on, so
        // exactly one of six lines may come through. Default arguments do not apply through a
        // function pointer, hence the explicit nullptr.
        for (const auto& other : cases) other.print("off", nullptr);
        c.enable(true);
        for (const auto& other : cases) other.print("on", nullptr);
        c.enable(false);
        ASSERT_EQ(forwarded_.size(), 1u) << "only the enabled level prints";
        EXPECT_EQ(forwarded_[0].line, std::string("[15:07:09] [") + c.tag + "] on");
        EXPECT_EQ(forwarded_[0].stackTrace, "");
        EXPECT_EQ(forwarded_[0].type, c.type);
    }
}

TEST_F(LogTest, LineUsesTheTwentyFourHourClockAndKeepsTheMessageAsIs) {
    Forward();
    Log::EnabledInfo(true);
    engine::Clock::SetManual(engine::DateTime(2024, 3, 5, 23, 59, 1));
    Log::Info("创建管理器:GameDataManager");
    engine::Clock::SetManual(engine::DateTime(2024, 3, 5, 0, 0, 0));
    Log::Info("");
    ASSERT_EQ(forwarded_.size(), 2u);
    // Afternoon and midnight tell the clocks apart: a 12-hour clock would give 11:59:01 and
    // 12:00:00. File names, by contrast, do use the 12-hour form.
    EXPECT_EQ(forwarded_[0].line, "[23:59:01] [Info] 创建管理器:GameDataManager");
    EXPECT_EQ(forwarded_[1].line, "[00:00:00] [Info] ");
}

TEST_F(LogTest, CallbackNeedsItsSwitchAndReachesEveryTarget) {
    int a = 0, b = 0;
    Log::RegisterLogCallback([&](const std::string&, const std::string&, engine::LogType) { ++a; });
    Log::RegisterLogCallback([&](const std::string&, const std::string&, engine::LogType) { ++b; });
    Log::EnabledInfo(true);
    Log::Info("x");
    EXPECT_EQ(a + b, 0);
    Log::LogCallback(true);
    Log::Info("x");
    // Only the second line is counted. The one printed while the switch was off is not delivered
    // later.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST_F(LogTest, CacheExistsOnlyAfterInitialize) {
    Log::EnabledInfo(true);
    Log::CacheSize(1000);
    Log::Info("before");
    // The line printed before Initialize is lost to the cache, not held back for it.
    EXPECT_EQ(Log::CacheForTests(), std::nullopt);
    Log::Initialize();
    Log::Info("after");
    EXPECT_EQ(Log::CacheForTests(), "[15:07:09] [Info] after\n");
}

TEST_F(LogTest, CacheIsEmptiedOnlyWhenItExceedsCacheSize) {
    const std::string a = "[15:07:09] [Info] a\n", b = "[15:07:09] [Info] b\n", c = "[15:07:09] [Info] c\n";
    // The three lines have the same length, 20 bytes. The size is checked before a line is added:
    // when c comes, a and b fill 40 bytes, so a limit of 39 empties the cache and a limit of 40
    // keeps them, letting it grow to 60. A limit of -1 acts like 0, so the comparison must stay
    // signed.
    const int L = static_cast<int>(a.size());
    struct Case {
        int cacheSize;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {0, c},  // never more than the newest line
        {-1, c},
        {L, c},  // a+b exceed one line's worth, so c starts afresh
        {2 * L - 1, c},
        {2 * L, a + b + c},  // a+b only reach the size: kept
        {1000, a + b + c},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("CacheSize " + std::to_string(k.cacheSize));
        Log::ResetForTests();
        Log::Initialize();
        Log::EnabledInfo(true);
        Log::CacheSize(k.cacheSize);
        Log::Info("a");
        Log::Info("b");
        Log::Info("c");
        EXPECT_EQ(Log::CacheForTests(), k.expected);
    }
}

TEST_F(LogTest, CaptureTakesErrorsAndPassesExceptionOnAsError) {
    struct Case {
        engine::LogType sent;
        bool taken;
        const char* tag;
        engine::LogType forwardedType;
    };
    // An exception keeps its own tag in the line but is forwarded with type Error. Warnings and
    // plain messages are not captured.
    const std::vector<Case> cases = {
        {engine::LogType::Error, true, "Error", engine::LogType::Error},
        {engine::LogType::Assert, true, "Assert", engine::LogType::Assert},
        {engine::LogType::Exception, true, "Exception", engine::LogType::Error},
        {engine::LogType::Warning, false, "", engine::LogType::Warning},
        {engine::LogType::Log, false, "", engine::LogType::Log},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::LogTypeName(c.sent));
        Log::ResetForTests();
        forwarded_.clear();
        Log::Initialize();
        Forward();
        // Only the info level is switched on, yet captured errors come through: capture does not
        // depend on the error switch.
        Log::EnabledInfo(true);
        Log::Info("older");
        engine::Debug::Write(c.sent, "boom", "at Somewhere()");
        if (!c.taken) {
            EXPECT_EQ(forwarded_.size(), 1u);
            EXPECT_EQ(Log::CacheForTests(), "[15:07:09] [Info] older\n");
            continue;
        }
        ASSERT_EQ(forwarded_.size(), 2u);
        const std::string line = std::string("[15:07:09] [") + c.tag + "] boom";
        EXPECT_EQ(forwarded_[1].line, line);
        EXPECT_EQ(forwarded_[1].stackTrace, "at Somewhere()");
        EXPECT_EQ(forwarded_[1].type, c.forwardedType);
        // With CacheSize 0: the newest line and its stack trace, nothing older.
        EXPECT_EQ(Log::CacheForTests(), line + "\nat Somewhere()\n");
    }
}

TEST_F(LogTest, CaptureIsInstalledOnceAndRemovedByDestroy) {
    Forward();
    engine::Debug::LogError("before");
    EXPECT_TRUE(forwarded_.empty());
    Log::Initialize();
    // A second Initialize must not subscribe again, or the next error would be forwarded twice.
    Log::Initialize();
    engine::Debug::LogError("during");
    EXPECT_EQ(forwarded_.size(), 1u);
    Log::Destroy();
    engine::Debug::LogError("after");
    EXPECT_EQ(forwarded_.size(), 1u);
}

TEST_F(LogTest, ConsoleEchoIsAnOrdinaryMessageAndNotCapturedBack) {
    std::vector<std::pair<std::string, engine::LogType>> console;
    // The token is kept so that this handler can be removed before the local vector it writes to
    // goes away.
    auto token = engine::Debug::messageReceived() +=
        [&](const std::string& m, const std::string&, engine::LogType t) { console.emplace_back(m, t); };
    Log::Initialize();
    Forward();
    Log::CacheSize(1000);
    // The echo sends the line to the engine's console as well. It goes out as an ordinary message,
    // since one of type Error would be captured by the logger and recorded a second time.
    Log::UseUlog(true);
    Log::EnabledError(true);
    Log::Error("bad");
    engine::Debug::messageReceived() -= token;
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].first, "bad");
    EXPECT_EQ(console[0].second, engine::LogType::Log);
    EXPECT_EQ(forwarded_.size(), 1u);
    EXPECT_EQ(Log::CacheForTests(), "[15:07:09] [Error] bad\n");
}

TEST_F(LogTest, FileNameExpandsNameAndEveryT) {
    struct Case {
        std::string pattern;
        std::string product;
        engine::DateTime now;
        std::string expected;
    };
    // "name" is replaced first and then each capital T, which also hits the T of "Tester"; a small
    // t stays. The time is a two-digit year, unpadded month and day, then a padded 12-hour clock
    // and minutes, so 15:07 on 5 March 2024 becomes 24_3_5_03_07 and five past midnight becomes
    // 12_05.
    const std::vector<Case> cases = {
        {"name_game_log_T.txt", "Tester", engine::DateTime(2024, 3, 5, 15, 7),
         "24_3_5_03_07ester_game_log_24_3_5_03_07.txt"},
        {"name_game_log_T.txt", "Bingo", engine::DateTime(2009, 12, 31, 0, 5),
         "Bingo_game_log_09_12_31_12_05.txt"},
        {"TT.log", "Bingo", engine::DateTime(2024, 11, 22, 12, 30), "24_11_22_12_3024_11_22_12_30.log"},
        {"name-name.t", "My name", engine::DateTime(2024, 1, 1, 9, 0), "My name-My name.t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern + " / " + c.product);
        Log::ResetForTests();
        engine::Application::productName(c.product);
        engine::Clock::SetManual(c.now);
        Log::LogFileName(c.pattern);
        Log::WriteLog(true);
        // The pattern is expanded when the file is opened, after which LogFileName returns the
        // finished name instead of the pattern.
        EXPECT_TRUE(Log::WriteLog());
        EXPECT_EQ(Log::LogFileName(), c.expected);
        EXPECT_TRUE(fs::is_regular_file(dir_ / c.expected));
        Log::WriteLog(false);
        EXPECT_FALSE(Log::WriteLog());
    }
}

TEST_F(LogTest, FileIsWrittenAndReplacedByTheSecondOpening) {
    engine::Application::productName("Bingo");
    Log::Initialize();
    Log::EnabledInfo(true);
    Log::CacheSize(1000);
    Log::Info("cached before the file");
    Log::WriteLog(true);
    const fs::path file = dir_ / "Bingo_game_log_24_3_5_03_07.txt";
    ASSERT_EQ(Log::LogFileName(), file.filename().string());
    Log::Info("创建管理器:GameDataManager");
    // The line cached earlier goes into the file ahead of the new one, and the cache is left empty
    // so that it is not written twice.
    EXPECT_EQ(Read(file),
              "[15:07:09] [Info] cached before the file\n[15:07:09] [Info] 创建管理器:GameDataManager\n")
        << "written through at once, as UTF-8";
    EXPECT_EQ(Log::CacheForTests(), std::string());

    // Opening twice in a row changes nothing.
    Log::WriteLog(true);
    EXPECT_EQ(Files().size(), 1u);
    // Had the second call really opened the file again, its contents would be gone, as happens
    // below after closing.
    EXPECT_FALSE(Read(file).empty());

    Log::WriteLog(false);
    engine::Clock::SetManual(engine::DateTime(2024, 3, 5, 16, 45, 0));
    Log::WriteLog(true);  // the expanded name is reused
    // The name still says 03_07 although the clock now reads 16:45, because it no longer contains
    // anything to expand. The same file is opened again and emptied.
    EXPECT_EQ(Log::LogFileName(), file.filename().string());
    EXPECT_EQ(Files().size(), 1u);
    EXPECT_EQ(Read(file), "");
    Log::Info("second run");
    EXPECT_EQ(Read(file), "[16:45:00] [Info] second run\n");
}

// The old text is longer than the new line, so writing over it without emptying the file first
// would leave a tail behind.
TEST_F(LogTest, ExistingFileOfThatNameIsReplaced) {
    Log::LogFileName("game.log");
    { std::ofstream(dir_ / "game.log") << "old contents that are longer than the new ones\n"; }
    Log::EnabledError(true);
    Log::WriteLog(true);
    Log::Error("new");
    EXPECT_EQ(Read(dir_ / "game.log"), "[15:07:09] [Error] new\n");
}

TEST_F(LogTest, ExistingLinkOfThatNameIsReplacedNotFollowed) {
    const fs::path outside = dir_ / "outside.txt";
    { std::ofstream(outside) << "keep me"; }
    // The log folder is a subfolder here, so that the link's target lies outside it. Opening
    // through the link would overwrite that target.
    fs::create_directory(dir_ / "data");
    fs::create_symlink(outside, dir_ / "data" / "game.log");
    engine::Application::persistentDataPath((dir_ / "data").string());
    Log::LogFileName("game.log");
    Log::EnabledInfo(true);
    Log::WriteLog(true);
    Log::Info("mine");
    EXPECT_EQ(Read(outside), "keep me");
    EXPECT_FALSE(fs::is_symlink(dir_ / "data" / "game.log"));
    EXPECT_EQ(Read(dir_ / "data" / "game.log"), "[15:07:09] [Info] mine\n");
}

TEST_F(LogTest, WithoutACacheLinesStillReachTheFile) {
    Log::LogFileName("plain.log");
    Log::EnabledWaring(true);
    Log::WriteLog(true);
    Log::Waring("one");
    Log::Waring("two");
    EXPECT_EQ(Read(dir_ / "plain.log"), "[15:07:09] [Warring] one\n[15:07:09] [Warring] two\n");
    // Writing to the file needs no Initialize and does not create a cache.
    EXPECT_EQ(Log::CacheForTests(), std::nullopt);
}

TEST_F(LogTest, CapturedMessageWritesLineAndStackTraceToTheFile) {
    Log::LogFileName("capture.log");
    Log::Initialize();
    Log::WriteLog(true);
    engine::Debug::LogException("thrown", "at Frame()");
    engine::Debug::LogError("no trace");
    // A captured message is followed by its stack trace and a line break even when the trace is
    // empty, which leaves the blank line at the end.
    EXPECT_EQ(Read(dir_ / "capture.log"),
              "[15:07:09] [Exception] thrown\nat Frame()\n[15:07:09] [Error] no trace\n\n");
}

TEST_F(LogTest, DestroyClosesTheFile) {
    Log::LogFileName("d.log");
    Log::Initialize();
    Log::WriteLog(true);
    Log::Destroy();
    EXPECT_FALSE(Log::WriteLog());
    Log::EnabledInfo(true);
    Log::Info("after");
    // Destroy also ends file output, so the later line does not reach the file although its level
    // is on.
    EXPECT_EQ(Read(dir_ / "d.log"), "");
}

TEST_F(LogTest, OpeningFailuresReachTheCallerNamingThePath) {
    // A data folder that cannot exist: its parent is a plain file.
    { std::ofstream(dir_ / "blocker") << "x"; }
    // No folder can be created below a plain file, so this path fails for any user.
    const std::string bad = (dir_ / "blocker" / "data").string();
    engine::Application::persistentDataPath(bad);
    Log::LogFileName("x.log");
    try {
        Log::WriteLog(true);
        FAIL() << "expected an exception";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
    // A failed opening must leave the switch off, or later lines would be sent to a file that is
    // not open.
    EXPECT_FALSE(Log::WriteLog());
}

TEST_F(LogTest, FileNameMustStayInsideTheDataFolder) {
    // These climb out of the folder, enter a subfolder, or name no file at all.
    for (std::string pattern : {"../escape.log", "sub/dir.log", "", ".."}) {
        SCOPED_TRACE(pattern);
        Log::ResetForTests();
        Log::LogFileName(pattern);
        EXPECT_THROW(Log::WriteLog(true), std::runtime_error);
        EXPECT_FALSE(Log::WriteLog());
    }
    Log::ResetForTests();
    // The default pattern inserts the product name, so the check has to look at the expanded name:
    // the pattern alone contains no path separator. The path tested below is where the file would
    // have landed.
    engine::Application::productName("../up");
    EXPECT_THROW(Log::WriteLog(true), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "up_game_log_24_3_5_03_07.txt"));
}

}  // namespace
