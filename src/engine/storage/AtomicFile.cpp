#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/core/DateTime.h"

namespace engine {

namespace {

std::function<bool(size_t)>& WriteHook() {
    static std::function<bool(size_t)> hook;
    return hook;
}

std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

std::string FolderOf(const std::string& path) {
    auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Closes a descriptor once, keeping errno of the failure that brought us here.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            int saved = errno;
            ::close(fd_);
            errno = saved;
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool Close() {
        int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::span<const uint8_t> bytes, std::string& why) {
    size_t done = 0;
    while (done < bytes.size()) {
        size_t chunk = std::min(bytes.size() - done, AtomicFile::kChunk);
        ssize_t n = ::write(fd, bytes.data() + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = Errno("cannot write");
            return false;
        }
        done += static_cast<size_t>(n);
        if (auto& hook = WriteHook(); hook && !hook(done)) {
            errno = EIO;
            why = Errno("cannot write");
            return false;
        }
    }
    return true;
}

// A rename that refuses to replace an existing file; false with errno set (EEXIST when taken).
bool RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(__EMSCRIPTEN__)
    // The page's file system has no renameat2 and no hard links, and one thread and no other process
    // use it: a look, then the rename, cannot be raced.
    struct stat st {};
    if (::stat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link cannot replace either, then the old name goes.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    return ::unlink(from.c_str()) == 0;
#endif
}

}  // namespace

bool AtomicFile::Replace(const std::string& path, std::span<const uint8_t> bytes, std::string& why) {
    const std::string folder = FolderOf(path);
    std::string temp = path + ".new-XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        why = Errno("cannot create a file beside " + path);
        return false;
    }
    auto fail = [&](const std::string& reason) {
        why = reason;
        ::unlink(temp.c_str());
        return false;
    };
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && ::fchmod(fd.get(), old.st_mode & 07777) != 0)
        return fail(Errno("cannot keep the permissions of " + path));
    std::string writeWhy;
    if (!WriteAll(fd.get(), bytes, writeWhy)) return fail(writeWhy + " (" + temp + ")");
    if (::fsync(fd.get()) != 0) return fail(Errno("cannot flush " + temp + " to the disk"));
    if (!fd.Close()) return fail(Errno("cannot close " + temp));
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail(Errno("cannot rename " + temp + " to " + path));
    // The new content is in place; a folder that cannot be synced only weakens the guarantee
    // against a power cut, so it is reported without undoing anything.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::fsync(dir.get()) != 0) {
        why = Errno("written, but cannot sync the folder " + folder);
        return true;
    }
    return true;
}

std::optional<std::string> AtomicFile::MoveAside(const std::string& path, std::string& why) {
    const std::string base = path + ".broken-" + Clock::Now().ToString("yyyyMMdd-HHmmss");
    std::string kept = base;
    for (int n = 2; n < 1000; ++n) {
        if (RenameNoReplace(path, kept)) {
            Fd dir(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (dir.get() >= 0) ::fsync(dir.get());
            return kept;
        }
        if (errno != EEXIST) {
            why = Errno("cannot move " + path + " to " + kept);
            return std::nullopt;
        }
        kept = base + "-" + std::to_string(n);
    }
    why = "cannot move " + path + " aside: every name up to " + kept + " is taken";
    return std::nullopt;
}

void AtomicFile::WriteHookForTests(std::function<bool(size_t)> hook) {
    WriteHook() = std::move(hook);
}

}  // namespace engine
