#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/Settings.h"
#include "engine/sdl/WindowPlace.h"
#include "support/SceneFixture.h"

namespace {

using engine::Settings;

class SettingsTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        saved_ = engine::Application::configPath();
        // The process id keeps test processes running side by side out of each other's directory.
        dir_ = std::filesystem::temp_directory_path() / ("bingo-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        engine::Application::configPath(dir_.string());
        ::unsetenv("BINGO_MAIL_HOST");
    }
    void TearDown() override {
        ::unsetenv("BINGO_MAIL_HOST");
        std::filesystem::remove_all(dir_);
        engine::Application::configPath(saved_);
        // Reload comes after the old path is back, so nothing read from the temporary directory
        // stays loaded.
        Settings::Reload();
        SceneFixture::TearDown();
    }
    void Write(const std::string& text) {
        // The unnamed stream closes at the end of this statement, so the whole text is on disk
        // before Reload reads it.
        std::ofstream(dir_ / "settings.json") << text;
        Settings::Reload();
    }
    std::filesystem::path dir_;
    std::string saved_;
};

TEST_F(SettingsTest, TheEnvironmentBeatsTheFileWhichBeatsTheDefault) {
    Settings::Reload();
    EXPECT_EQ(Settings::Get("mail_host", "smtp.example.org"), "smtp.example.org");
    Write(R"({"mail_host": "mail.local", "mail_port": 2525, "tls": true})");
    EXPECT_EQ(Settings::Get("mail_host", "smtp.example.org"), "mail.local");
    EXPECT_EQ(Settings::GetInt("mail_port", 465), 2525);
    EXPECT_EQ(Settings::Get("tls"), "true");
    ::setenv("BINGO_MAIL_HOST", "env.host", 1);
    // No Reload since setenv: the environment has to be consulted at lookup.
    EXPECT_EQ(Settings::Get("mail_host", "smtp.example.org"), "env.host");
    EXPECT_EQ(Settings::GetInt("mail_host", 7), 7);  // not a number: the default
    EXPECT_TRUE(console.empty());
}

TEST_F(SettingsTest, ABrokenFileIsReportedWithItsPositionAndIgnored) {
    // Cut short, a root that is no object, and a value that is itself an object.
    for (const char* text : {R"({"mail_host": )", R"(["a"])", R"({"mail_host": {"x": 1}})"}) {
        console.clear();
        Write(text);
        EXPECT_EQ(Settings::Get("mail_host", "fallback"), "fallback") << text;
        ASSERT_EQ(console.size(), 1u) << text;
        EXPECT_NE(console[0].text.find("settings.json ignored"), std::string::npos) << console[0].text;
    }
    std::string error;
    EXPECT_FALSE(Settings::Parse("{\"a\": 1,,}", error));
    // Counted from one, the second comma is the ninth byte.
    EXPECT_NE(error.find("byte 9"), std::string::npos) << error;
    EXPECT_FALSE(Settings::Parse("{\"a\": 667e466}", error));  // a number too large is refused, not thrown
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Settings::EnvName("mail_password"), "BINGO_MAIL_PASSWORD");
}

// The settings folder may hold the mail password: whatever the umask, the game makes it (and any
// folder above it that it has to make) its owner's only, narrows one an earlier run left open, and
// what it writes there (window.json) is the owner's only. A file the person put there keeps its mode.
// A file's permission bits in octal ("644"), "none" when it is not there.
std::string Mode(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return "none";
    char text[8];
    std::snprintf(text, sizeof text, "%03o", unsigned(st.st_mode & 0777));
    return text;
}

TEST_F(SettingsTest, TheSettingsFolderIsTheOwnersOnlyUnderAnyUmask) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        fs::path folder;
        int before;  // the folder's mode before the game writes there; 0: not there (nor its parent)
    };
    const mode_t umask = ::umask(0);
    for (const auto& c : std::vector<Case>{
             {"made with its parent", dir_ / "config" / "Bingo", 0},
             {"left open by an earlier run", dir_ / "open" / "Bingo", 0777},
             {"made by the person", dir_ / "mine" / "Bingo", 0755},
         }) {
        if (c.before) {
            fs::create_directories(c.folder);
            ::chmod(c.folder.c_str(), mode_t(c.before));
            std::ofstream(c.folder / "settings.json") << "{}";
            ::chmod((c.folder / "settings.json").c_str(), 0644);
        }
        EXPECT_TRUE(engine::sdl::SavePlace((c.folder / "window.json").string(), {{10, 20, 540, 960}, false}))
            << c.name;
        EXPECT_EQ(Mode(c.folder), "700") << c.name;
        EXPECT_EQ(Mode(c.folder / "window.json"), "600") << c.name;
        if (c.before)
            EXPECT_EQ(Mode(c.folder / "settings.json"), "644") << c.name;
        else
            EXPECT_EQ(Mode(c.folder.parent_path()), "700") << c.name;
    }
    ::umask(umask);
}

// A password in a settings file other users can read is warned about, the file left as it is.
TEST_F(SettingsTest, APasswordOthersCanReadIsWarnedAbout) {
    // dir_ is in the temporary folder, which everyone may enter (otherwise nothing here is readable).
    for (auto p = dir_.parent_path();; p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
            GTEST_SKIP() << p << " is closed to others";
        if (!p.has_relative_path()) break;
    }
    struct Case {
        int file, folder;
        bool password, warned;
    };
    for (auto c : std::vector<Case>{
             {0644, 0755, true, true},
             {0640, 0750, true, true},   // the group
             {0604, 0711, true, true},   // a folder that can be entered, not listed, is enough
             {0600, 0755, true, false},  // the file is the owner's
             {0644, 0700, true, false},  // nobody else gets into the folder
             {0644, 0755, false, false},
         }) {
        console.clear();
        const auto file = dir_ / "settings.json";
        std::ofstream(file) << (c.password ? R"({"mail_password": "hunter2"})"
                                           : R"({"mail_host": "mail.local"})");
        ::chmod(file.c_str(), mode_t(c.file));
        ::chmod(dir_.c_str(), mode_t(c.folder));
        Settings::Reload();
        const std::string what = Mode(file) + " in " + Mode(dir_);
        ASSERT_EQ(console.size(), c.warned ? 1u : 0u) << what;
        if (c.warned) {
            EXPECT_NE(console[0].text.find("other users can read it"), std::string::npos) << console[0].text;
            EXPECT_EQ(console[0].text.find("hunter2"), std::string::npos) << console[0].text;
        }
        EXPECT_EQ(Mode(file), what.substr(0, 3));  // left as it was
    }
    ::chmod(dir_.c_str(), 0700);
}

}  // namespace
