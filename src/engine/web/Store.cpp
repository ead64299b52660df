#include "engine/web/Store.h"

#include <emscripten.h>

#include <map>
#include <utility>

namespace {

std::function<void(engine::web::Store::Outcome, const std::string&)> g_done;
// Who waits for a copy, by the ticket the page hands back when it has finished.
std::map<int, std::function<void(bool)>> g_waiting;
int g_ticket = 0;

}  // namespace

// clang-format off
EM_JS(void, bingo_store_open, (const char* folder), {
    const dir = UTF8ToString(folder);
    const mount = () => {
        try {
            FS.mkdirTree(dir);
            FS.mount(IDBFS, {}, dir);
        } catch (e) {
            _bingo_store_opened(2);
            return;
        }
        FS.syncfs(true, (err) => _bingo_store_opened(err ? 2 : 0));
    };
    // The lock is held until the tab goes: the promise given back to it never settles.
    if (navigator.locks && navigator.locks.request) {
        navigator.locks.request("bingo-store:" + dir, {ifAvailable: true}, (lock) => {
            if (!lock) {
                _bingo_store_opened(1);
                return;
            }
            mount();
            return new Promise(() => {});
        }).catch(() => _bingo_store_opened(2));
    } else {
        mount();
    }
});

// A ticket (non-zero) waits for the next copy to begin, which sees everything written until now.
EM_JS(void, bingo_store_flush, (int ticket), {
    const s = Module.bingoStore || (Module.bingoStore = {busy: false, again: false, count: 0, next: []});
    if (ticket) s.next.push(ticket);
    if (s.busy) { s.again = true; return; }
    const run = () => {
        s.busy = true;
        s.again = false;
        const tickets = s.next;
        s.next = [];
        FS.syncfs(false, (err) => {
            if (err) console.error("bingo: the store could not be copied to IndexedDB: " + err);
            s.count++;
            s.busy = false;
            for (const t of tickets) _bingo_store_flushed(t, err ? 0 : 1);
            if (s.again) run();
        });
    };
    run();
});

EM_JS(int, bingo_store_flushes, (), { return Module.bingoStore ? Module.bingoStore.count : 0; });
EM_JS(int, bingo_store_busy, (), { return Module.bingoStore && Module.bingoStore.busy ? 1 : 0; });
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void bingo_store_opened(int outcome) {
    using O = engine::web::Store::Outcome;
    auto done = std::exchange(g_done, nullptr);
    if (!done) return;
    switch (outcome) {
        case 0:
            done(O::Ready, "");
            break;
        case 1:
            done(O::OpenElsewhere, "the game is open in another tab");
            break;
        default:
            done(O::Failed, "the browser keeps no data for this page (IndexedDB is unavailable)");
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE void bingo_store_flushed(int ticket, int stored) {
    auto it = g_waiting.find(ticket);
    if (it == g_waiting.end()) return;
    auto done = std::move(it->second);
    g_waiting.erase(it);
    done(stored != 0);
}

namespace engine::web {

void Store::Open(const std::string& folder, std::function<void(Outcome, const std::string&)> done) {
    g_done = std::move(done);
    bingo_store_open(folder.c_str());
}

void Store::Flush() {
    bingo_store_flush(0);
}

void Store::Flush(std::function<void(bool stored)> done) {
    int ticket = ++g_ticket;
    g_waiting[ticket] = std::move(done);
    bingo_store_flush(ticket);
}

int Store::flushes() {
    return bingo_store_flushes();
}

bool Store::flushing() {
    return bingo_store_busy() != 0;
}

}  // namespace engine::web
