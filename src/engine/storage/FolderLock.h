#pragma once
#include <sys/types.h>
#include <string>

namespace engine {

// Makes dir (and its parents) when missing. A folder it makes, and a folder that already holds the
// player's store, is readable by its owner only (0700, whatever the umask): the player's data is
// nobody else's business. False when there is no folder at dir afterwards.
bool MakePrivateFolder(const std::string& dir);
// The same for a folder that is the game's alone whatever it holds (the settings folder, beside a
// mail password perhaps): one that is there already is narrowed to its owner as well.
bool MakeOwnFolder(const std::string& dir);

// One game per data folder: an exclusive lock on dir/bingo.lock, taken for the rest of the process
// (the system drops it when the process ends, also when it is killed). The file names the process
// holding it, so a second game can say who is in the way.
class FolderLock {
public:
    static constexpr const char* kFileName = "bingo.lock";

    enum class Result { Taken, Busy, Failed };

    // Takes the lock of dir, making the folder when missing. Busy: another process holds it (holder
    // is its id, or 0 when it cannot be read). Failed: no lock file could be made (why says so).
    static Result Acquire(const std::string& dir, pid_t& holder, std::string& why);
    // Whether another process holds the lock of dir, without taking it; holder as above.
    static bool HeldElsewhere(const std::string& dir, pid_t& holder);
    // Drops a lock this process holds (the next Acquire may take it again).
    static void Release();
};

}  // namespace engine
