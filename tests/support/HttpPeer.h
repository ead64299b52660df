#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "engine/headless/HeadlessDriver.h"

extern char** environ;

// The test web server (tests/services/http_peer.py, Python's http.server) in a child process:
// started once, it tells its ports and its certificate authority, serves files from its folder,
// and ends when its input closes.
class HttpPeer {
public:
    // Empty error when it is up.
    std::string Start(const std::filesystem::path& dir) {
        dir_ = dir;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return "no pipes";
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&fa, fd);
        std::string script = std::string(BINGO_SOURCE_DIR) + "/tests/services/http_peer.py";
        std::string folder = dir.string();
        char* argv[] = {const_cast<char*>(BINGO_PYTHON3), script.data(), folder.data(), nullptr};
        int rc = posix_spawn(&pid_, BINGO_PYTHON3, &fa, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        fcntl(input_, F_SETFD, FD_CLOEXEC);
        if (rc != 0) return "cannot start " BINGO_PYTHON3;
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        char c;
        while (line.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0 && read(out[0], &c, 1) == 1)
            line += c;
        close(out[0]);
        std::istringstream words(line);
        for (std::string w; words >> w;)
            if (auto eq = w.find('='); eq != std::string::npos) values_[w.substr(0, eq)] = w.substr(eq + 1);
        if (!values_.count("http")) return "the web server did not start (needs openssl): '" + line + "'";
        return "";
    }
    void Stop() {
        if (input_ >= 0) close(input_);
        input_ = -1;
        if (pid_ > 0) {
            int status = 0;
            for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(10000);
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
        pid_ = -1;
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    ~HttpPeer() { Stop(); }

    // "http://127.0.0.1:PORT" of a server ("http", "https", "wronghost", "closed").
    std::string Base(const std::string& server) const {
        return (server == "http" || server == "closed" ? "http://127.0.0.1:" : "https://127.0.0.1:") +
               values_.at(server);
    }
    std::string Value(const std::string& name) const { return values_.at(name); }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int input_ = -1;
    std::map<std::string, std::string> values_;
};

// Runs frames until the condition holds or `seconds` of real time have gone: transfers take real
// time, however fast the simulated frames go.
inline bool RunUntilAnswered(engine::headless::HeadlessDriver& driver, const std::function<bool()>& done,
                             double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        driver.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
