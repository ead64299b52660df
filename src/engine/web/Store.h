#pragma once
#include <functional>
#include <string>

namespace engine::web {

// The player's folder in a page: the page's own file system in memory, kept in the browser's
// IndexedDB (IDBFS). Everything under the folder is copied there after every commit of the store, as
// a desktop store reaches the disk, and once more when the tab is hidden.
//
// One tab per store: a tab holds the browser's lock on it (Web Locks) for as long as it is open, and
// a second tab of the same game finds it taken and says the game is open elsewhere.
class Store {
public:
    enum class Outcome { Ready, OpenElsewhere, Failed };
    // Takes the lock, mounts the folder and fills it from IndexedDB; then `done` runs (once).
    static void Open(const std::string& folder, std::function<void(Outcome, const std::string& why)> done);
    // Copies the folder to IndexedDB now. A copy under way is followed by one more, so the last
    // commit always gets there.
    static void Flush();
    // The same, and `done` runs once a copy begun after this call has finished: true when it got
    // there. What must be kept before something leaves the page waits for it.
    static void Flush(std::function<void(bool stored)> done);
    // Copies made so far, and whether one is under way (tests, the page's status).
    static int flushes();
    static bool flushing();
};

}  // namespace engine::web
