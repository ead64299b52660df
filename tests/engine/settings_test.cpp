/*
 * Checks where a setting's value comes from and what happens to a settings file that can't be
 * used. Each test points the configuration path at a temporary directory of its own. Settings are
 * loaded by Reload, so the file has to be written and the path set before it is called.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/Application.h"
#include "engine/Settings.h"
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

}  // namespace
