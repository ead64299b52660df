/*
 * Checks opening links, starting detached programs and the quit flag. The fixture swaps the
 * process-wide opener path for a harmless program, so a link that passes the filter can be told
 * from a refused one by the return value alone. The remaining tests need no fixture and set up
 * what they use themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"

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
