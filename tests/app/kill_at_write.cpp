// Preloaded into the game by the kill test (LD_PRELOAD): counts the writes that reach the preference
// store's write-ahead log and kills the process with SIGKILL right after the N-th one
// (BINGO_KILL_AT_WAL_WRITE=N), so that a kill can be put after every write of a run in turn instead of
// at a random moment. Without the variable it only passes the writes on.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

long Target() {
    static const long target = [] {
        const char* v = std::getenv("BINGO_KILL_AT_WAL_WRITE");
        return v ? std::atol(v) : 0L;
    }();
    return target;
}

bool IsWal(int fd) {
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    return std::string(path).ends_with(".sqlite3-wal");
}

void Count(int fd, ssize_t written) {
    static long count = 0;
    if (written <= 0 || Target() <= 0 || !IsWal(fd)) return;
    if (++count == Target()) kill(getpid(), SIGKILL);
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t off) {
    static auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    ssize_t r = next(fd, buf, n, off);
    Count(fd, r);
    return r;
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
    static auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    ssize_t r = next(fd, buf, n, off);
    Count(fd, r);
    return r;
}

ssize_t write(int fd, const void* buf, size_t n) {
    static auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    ssize_t r = next(fd, buf, n);
    Count(fd, r);
    return r;
}
}
