#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/app/Application.h"

using engine::Application;

namespace {

// The browser is never started here: the opener is pointed at /bin/true (or at nothing).
class OpenURLTest : public ::testing::Test {
protected:
    // The opener is static state, so it is saved here and put back in TearDown; otherwise a later
    // test would inherit the replacement.
    void SetUp() override { saved_ = Application::urlOpener(); }
    void TearDown() override { Application::urlOpener(saved_); }

private:
    std::string saved_;
};

TEST_F(OpenURLTest, OnlyWebAndMailLinksArePassedOn) {
    Application::urlOpener("/bin/true");
    struct Case {
        const char* url;
        bool opened;
    };
    for (auto c : std::vector<Case>{
             {"https://example.com/privacy", true},
             {"http://example.com/?q=a;b&c=$(id)", true},  // passed as one argument, never through a shell
             {"mailto:help@example.com?subject=Hi", true},
             {"file:///etc/passwd", false},
             {"javascript:alert(1)", false},
             {"ftp://example.com", false},
             {"-https://example.com", false},
             {" https://example.com", false},
             {"https:/example.com", false},
             {"httpx://example.com", false},
             {"example.com", false},
             {"/bin/sh", false},
             {"", false},
         }) {
        EXPECT_EQ(Application::OpenURL(c.url), c.opened) << c.url;
    }
}

TEST_F(OpenURLTest, AMissingOpenerIsReportedAsFailure) {
    Application::urlOpener("/nonexistent/opener");
    // The address is one the table above accepts, so the false result comes from the opener and
    // not from the filter.
    EXPECT_FALSE(Application::OpenURL("https://example.com"));
}

TEST(SpawnDetached, StartsProgramsWithAnArgumentVector) {
    EXPECT_TRUE(engine::SpawnDetached("/bin/true", {"a b", "$(id)", ";"}));
    EXPECT_TRUE(engine::SpawnDetached("true", {}));  // found on the PATH
    EXPECT_FALSE(engine::SpawnDetached("/nonexistent/program", {}));
}

// A program the game starts gets the game's environment without its BINGO_* settings: the link
// opener is swapped for a stand-in early on the PATH that writes down what it was given.
TEST_F(OpenURLTest, StartedProgramsGetTheEnvironmentWithoutTheGamesSettings) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("bingo-opener-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "env.txt";
    std::ofstream(dir / "xdg-open") << "#!/bin/sh\nenv > '" << out.string() << ".new' && mv '" << out.string()
                                    << ".new' '" << out.string() << "'\n";
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    struct Case {
        const char* name;
        std::string value;
        bool passed;
    };
    const char* path = std::getenv("PATH");
    const std::vector<Case> cases{
        {"BINGO_MAIL_PASSWORD", "hunter2", false},
        {"BINGO_MAIL_ACCOUNT", "redeem@example.net", false},
        {"BINGO_HTTP_CA_FILE", "/etc/ssl/ca.pem", false},
        {"BINGO_ASSETS", "/opt/assets", false},
        {"PATH", dir.string() + ":" + (path ? path : "/usr/bin:/bin"), true},
        {"HOME", "/home/player", true},
        {"DISPLAY", ":7", true},
        {"WAYLAND_DISPLAY", "wayland-1", true},
        {"XDG_RUNTIME_DIR", "/run/user/1000", true},
        {"XDG_CURRENT_DESKTOP", "GNOME", true},
        {"LANG", "de_DE.UTF-8", true},
        {"NOT_BINGO_X", "kept", true},  // only the prefix counts
    };
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const auto& c : cases) {
        const char* old = std::getenv(c.name);
        saved.emplace_back(c.name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(c.name, c.value.c_str(), 1);
    }
    Application::urlOpener("xdg-open");
    const bool opened = Application::OpenURL("https://example.com/privacy");
    for (const auto& [name, value] : saved)
        value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    ASSERT_TRUE(opened);

    // The opener runs detached: wait for what it wrote.
    for (int i = 0; i < 500 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    ASSERT_TRUE(in) << "the stand-in opener wrote nothing";
    std::map<std::string, std::string> got;
    for (std::string line; std::getline(in, line);)
        if (auto eq = line.find('='); eq != std::string::npos) got[line.substr(0, eq)] = line.substr(eq + 1);
    for (const auto& c : cases) {
        if (c.passed)
            EXPECT_EQ(got[c.name], c.value) << c.name;
        else
            EXPECT_FALSE(got.count(c.name)) << c.name << " reached the opener";
    }
    for (const auto& [name, value] : got)
        EXPECT_NE(name.rfind("BINGO_", 0), 0u) << name << " reached the opener";
    fs::remove_all(dir);
}

TEST(ApplicationInfo, ProductVersionAndQuit) {
    EXPECT_FALSE(Application::productName().empty());
    EXPECT_EQ(Application::version(), BINGO_VERSION);
    // The quit flag outlives a test, so it is cleared before the first check and again at the end.
    Application::ResetQuit();
    EXPECT_FALSE(Application::isQuitting());
    Application::Quit();
    EXPECT_TRUE(Application::isQuitting());
    Application::ResetQuit();
    EXPECT_FALSE(Application::isQuitting());
}

}  // namespace
