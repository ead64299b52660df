#include "engine/app/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/storage/FolderLock.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

extern char** environ;

namespace engine {

namespace {

std::string g_product = BINGO_PRODUCT_NAME;
std::string g_dataPath;
std::string g_configPath;
std::string g_assetPath;
std::string g_urlOpener = "xdg-open";
int g_targetFrameRate = -1;
bool g_quit = false;

std::string HomeBased(const char* xdgVar, const char* fallback) {
    if (const char* x = std::getenv(xdgVar); x && *x) return std::string(x) + "/" + g_product;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/" + fallback + "/" + g_product;
}

// The data folder holds the player's data: made private (see FolderLock.h).
const std::string& Ensure(const std::string& dir) {
    MakePrivateFolder(dir);
    return dir;
}

}  // namespace

std::string Application::productName() {
    return g_product;
}
void Application::productName(const std::string& name) {
    g_product = name;
}
std::string Application::version() {
    return BINGO_VERSION;
}

std::string Application::persistentDataPath() {
    if (g_dataPath.empty()) g_dataPath = HomeBased("XDG_DATA_HOME", ".local/share");
    return Ensure(g_dataPath);
}
void Application::persistentDataPath(const std::string& dir) {
    g_dataPath = dir;
}

std::string Application::configPath() {
    if (g_configPath.empty()) g_configPath = HomeBased("XDG_CONFIG_HOME", ".config");
    return g_configPath;
}
void Application::configPath(const std::string& dir) {
    g_configPath = dir;
}

// Where an installed program keeps its assets, from its own folder (<prefix>/bin ->
// <prefix>/share/bingo/assets); the build passes the layout it installs.
#ifndef BINGO_INSTALLED_ASSETS
#define BINGO_INSTALLED_ASSETS "../share/bingo/assets"
#endif

std::string Application::assetPath() {
    if (!g_assetPath.empty()) return g_assetPath;
    if (const char* env = std::getenv("BINGO_ASSETS"); env && *env) return g_assetPath = env;
    std::error_code ec;
    // An installed program uses its own prefix first, so a build folder left on the machine (or a
    // package built elsewhere) never feeds it other assets.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto installed = (exe.parent_path() / BINGO_INSTALLED_ASSETS).lexically_normal();
        if (std::filesystem::is_directory(installed, ec)) return g_assetPath = installed.string();
    }
    // Run from the build folder: the assets the build wrote.
    return g_assetPath = BINGO_ASSET_DIR;
}
void Application::assetPath(const std::string& dir) {
    g_assetPath = dir;
}

int Application::targetFrameRate() {
    return g_targetFrameRate;
}
void Application::targetFrameRate(int fps) {
    g_targetFrameRate = fps;
}

bool Application::OpenURL(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!(starts("http://") || starts("https://") || starts("mailto:"))) return false;
#if defined(__EMSCRIPTEN__)
    // In a page: a new tab, which learns nothing of the game's page (noopener, noreferrer).
    // (With noopener the browser gives no handle back, so there is nothing more to learn.)
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
    return true;
#else
    return SpawnDetached(g_urlOpener, {url});
#endif
}

std::string Application::urlOpener() {
    return g_urlOpener;
}
void Application::urlOpener(const std::string& program) {
    g_urlOpener = program;
}

void Application::Quit() {
    g_quit = true;
}
bool Application::isQuitting() {
    return g_quit;
}
void Application::ResetQuit() {
    g_quit = false;
}

bool SpawnDetached(const std::string& program, const std::vector<std::string>& args) {
#if defined(__EMSCRIPTEN__)
    (void)program, (void)args;
    return false;  // a page starts no programs
#else
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The game's own settings stay with the game: BINGO_MAIL_PASSWORD may be among them, and no
    // program it starts (xdg-open and the browser after it) reads any of them. The rest (display,
    // locale, PATH, XDG_*) goes on, so the link opens as it would from a terminal.
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "BINGO_", 6) != 0) env.push_back(*e);
    env.push_back(nullptr);
    // Double fork: the short-lived child starts the program and exits at once, so the program is
    // adopted by init and no zombie is left behind, and we never wait on the program itself.
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        pid_t pid = 0;
        int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), env.data());
        _exit(rc == 0 ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

}  // namespace engine
