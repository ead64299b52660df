// The game in a browser page (the WebAssembly build): the page's store is opened first, then the
// start scene is built and the page's animation frames run it. main() returns at once; the page
// keeps the program alive.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "core/Utils.h"
#include "engine/Engine.h"
#include "engine/app/Settings.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioBridge.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/web/Page.h"
#include "engine/web/Store.h"
#include "game/StartScene.h"

namespace {

// The player's data; the installation's settings.json (fetched with the page) sits in /config.
constexpr const char* kDataFolder = "/data/Bingo";
constexpr const char* kConfigFolder = "/config";

// clang-format off
EM_JS(void, bingo_web_say, (const char* text), {
    const m = document.getElementById("message");
    if (m) { m.textContent = UTF8ToString(text); m.hidden = false; }
    const c = document.getElementById("canvas");
    if (c) c.hidden = true;
});
// clang-format on

void Say(const std::string& text) {
    std::fprintf(stderr, "bingo: %s\n", text.c_str());
    bingo_web_say(text.c_str());
}

long g_commits = 0;

void StartGame() {
    const std::string dataDir = engine::Application::persistentDataPath();
    if (!engine::PlayerPrefs::Open(dataDir)) {
        Say("The game cannot keep what you win in this browser, so it does not start.");
        return;
    }
    engine::Application::targetFrameRate(60);
    engine::audio::Audio::Init(true);
    engine::InstallSoundMixer();
    BuildStartScene();
    auto& page = engine::web::Page::Main();
    // Write-through: every commit of the store (at most one a frame) is copied to IndexedDB at once.
    g_commits = engine::PlayerPrefs::commitCount();
    page.AfterFrame([] {
        long n = engine::PlayerPrefs::commitCount();
        if (n == g_commits) return;
        g_commits = n;
        engine::web::Store::Flush();
    });
    // The tab may be closed next: what the pause committed goes too.
    page.OnHidden([] {
        g_commits = engine::PlayerPrefs::commitCount();
        engine::web::Store::Flush();
    });
    page.Start("#canvas");
}

}  // namespace

int main() {
    engine::Application::persistentDataPath(kDataFolder);
    engine::Application::configPath(kConfigFolder);
    engine::Settings::Reload();
    engine::web::Store::Open(kDataFolder, [](engine::web::Store::Outcome outcome, const std::string& why) {
        using O = engine::web::Store::Outcome;
        if (outcome == O::OpenElsewhere) {
            Say("The game is open in another tab of this browser. Close this one, or that one and reload.");
            return;
        }
        if (outcome == O::Failed) {
            Say("The game cannot start: " + why + ".");
            return;
        }
        StartGame();
    });
    return 0;
}
