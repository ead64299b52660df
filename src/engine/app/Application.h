#pragma once
#include <string>
#include <vector>

namespace engine {

// What the running program knows about itself and the places it keeps things.
class Application {
public:
    static std::string productName();
    static void productName(const std::string& name);  // tests and hosts
    static std::string version();

    // The player's data folder: set by --data-dir, else $XDG_DATA_HOME/<product>, else
    // ~/.local/share/<product>. Created on first use.
    static std::string persistentDataPath();
    static void persistentDataPath(const std::string& dir);
    // The settings folder: $XDG_CONFIG_HOME/<product>, else ~/.config/<product>.
    static std::string configPath();
    static void configPath(const std::string& dir);
    // Where the shipped assets are: BINGO_ASSETS, else the installed ones beside the program
    // (<prefix>/share/bingo/assets), else the build's asset folder.
    static std::string assetPath();
    static void assetPath(const std::string& dir);

    static int targetFrameRate();
    static void targetFrameRate(int fps);

    // Opens a link in the browser: xdg-open started with an argument vector, never through a shell.
    // Only http, https and mailto links are passed on.
    static bool OpenURL(const std::string& url);
    // The program OpenURL starts (xdg-open); tests point it at a harmless one.
    static std::string urlOpener();
    static void urlOpener(const std::string& program);

    static void Quit();
    static bool isQuitting();
    static void ResetQuit();
};

// Starts a program with an argument vector (no shell), without waiting for it, in the game's
// environment less its BINGO_* settings (a mail password among them). Returns false when it could
// not be started.
bool SpawnDetached(const std::string& program, const std::vector<std::string>& args);

}  // namespace engine
