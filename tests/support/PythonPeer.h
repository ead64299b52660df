#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

extern char** environ;

// A test server written in Python (the mail and web peers) in a child process of the system's
// Python: started on a fresh folder, it prints one line of name=value words (its ports, certificate
// files) and ends when its input closes.
class PythonPeer {
public:
    PythonPeer() = default;
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;
    ~PythonPeer() { Stop(); }

    std::string Value(const std::string& name) const { return values_.at(name); }
    const std::filesystem::path& dir() const { return dir_; }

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

protected:
    // Starts the script (a path below the source tree) on dir; empty when it is up and its line
    // names `required`, else what went wrong, with `hint` on what the server needs.
    std::string StartScript(const std::string& script, const std::filesystem::path& dir,
                            const std::string& required, const std::string& hint) {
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
        std::string path = std::string(BINGO_SOURCE_DIR) + "/" + script;
        std::string folder = dir.string();
        char* argv[] = {const_cast<char*>(BINGO_PYTHON3), path.data(), folder.data(), nullptr};
        int rc = posix_spawn(&pid_, BINGO_PYTHON3, &fa, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        fcntl(input_, F_SETFD, FD_CLOEXEC);
        if (rc != 0) {
            close(out[0]);
            return "cannot start " BINGO_PYTHON3;
        }
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        char c;
        while (line.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0 && read(out[0], &c, 1) == 1)
            line += c;
        close(out[0]);
        std::istringstream words(line);
        for (std::string w; words >> w;)
            if (auto eq = w.find('='); eq != std::string::npos) values_[w.substr(0, eq)] = w.substr(eq + 1);
        if (!values_.count(required)) return hint + ": '" + line + "'";
        return "";
    }

    std::map<std::string, std::string> values_;

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int input_ = -1;
};
