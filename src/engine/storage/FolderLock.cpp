#include "engine/storage/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStoreFile = "prefs.sqlite3";

int g_lockFd = -1;
std::string g_lockDir;

pid_t ReadHolder(int fd) {
    char buf[32] = {};
    ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    long pid = std::strtol(buf, &end, 10);
    return pid > 0 && end != buf ? static_cast<pid_t>(pid) : 0;
}

// Makes dir and every missing folder above it, each its owner's only from the start (the XDG rule
// for folders made to write into): one briefly open to others, under umask 000, could have a file
// slipped into it before it was narrowed.
bool MakeFolders(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    const fs::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir && !MakeFolders(parent)) return false;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return fs::is_directory(dir, ec);
}

void Narrow(const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0 && (st.st_mode & 077) != 0) ::chmod(dir.c_str(), st.st_mode & 0700);
}

}  // namespace

bool MakePrivateFolder(const std::string& dir) {
    std::error_code ec;
    const bool existed = fs::exists(dir, ec);
    if (!MakeFolders(dir)) return false;
    if (existed && fs::exists(fs::path(dir) / kStoreFile, ec)) Narrow(dir);
    return true;
}

bool MakeOwnFolder(const std::string& dir) {
    if (!MakeFolders(dir)) return false;
    Narrow(dir);
    return true;
}

FolderLock::Result FolderLock::Acquire(const std::string& dir, pid_t& holder, std::string& why) {
    holder = 0;
    if (g_lockFd >= 0 && g_lockDir == dir) return Result::Taken;
    Release();
    if (!MakePrivateFolder(dir)) {
        why = "cannot make the folder " + dir;
        return Result::Failed;
    }
    const std::string path = (fs::path(dir) / kFileName).string();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "cannot open " + path + ": " + std::strerror(errno);
        return Result::Failed;
    }
    // flock, not fcntl: a record lock would be dropped when any descriptor of the file closes.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        holder = ReadHolder(fd);
        ::close(fd);
        if (err == EWOULDBLOCK) return Result::Busy;
        why = "cannot lock " + path + ": " + std::strerror(err);
        return Result::Failed;
    }
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The lock holds without the note; a second game just cannot name this one.
    }
    g_lockFd = fd;
    g_lockDir = dir;
    return Result::Taken;
}

bool FolderLock::HeldElsewhere(const std::string& dir, pid_t& holder) {
    holder = 0;
    if (g_lockFd >= 0 && g_lockDir == dir) return false;
    const std::string path = (fs::path(dir) / kFileName).string();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        held = errno == EWOULDBLOCK;
        if (held) holder = ReadHolder(fd);
    } else {
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return held;
}

void FolderLock::Release() {
    if (g_lockFd < 0) return;
    ::close(g_lockFd);
    g_lockFd = -1;
    g_lockDir.clear();
}

}  // namespace engine
