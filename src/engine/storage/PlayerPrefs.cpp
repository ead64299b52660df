#include "engine/storage/PlayerPrefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "engine/core/Debug.h"
#include "engine/storage/FolderLock.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
using Value = std::variant<int, float, std::string>;

// Compared with what the file says, so a table of the same name that is not ours is never used.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";

struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    std::string path;
    std::unordered_map<std::string, Value> values;
    int batchDepth = 0;  // open Batch objects
    int frameDepth = 0;  // inside a frame: changes wait in one transaction for the frame's end
    bool txnOpen = false;
    long commits = 0;
    PlayerPrefs::Durability durability = PlayerPrefs::Durability::Disk;

    // Ends the open transaction; false (with the reason logged) when it could not be saved, in
    // which case it is rolled back and the copy in memory reloaded from the file.
    bool Commit();

    void Disconnect() {
        if (db && txnOpen) Commit();  // a clean close keeps what the frame set
        for (sqlite3_stmt** st : {&upsert, &remove, &removeAll}) {
            sqlite3_finalize(*st);
            *st = nullptr;
        }
        sqlite3_close_v2(db);
        db = nullptr;
        txnOpen = false;
        path.clear();
        values.clear();
    }
};

// Never destroyed, so static objects may still use the store while the program ends; it is closed at
// exit, which folds the journal back into the database file.
Store& TheStore() {
    static Store& store = []() -> Store& {
        std::atexit([] { TheStore().Disconnect(); });
        return *new Store;
    }();
    return store;
}

enum class Outcome { Ok, Damaged, Unavailable };

// Errors that say nothing about the file itself: it may well be sound, so it is never moved aside.
// (Out of memory is not among them: SQLite reports some malformed files so, and a store this small
// never really runs out.)
Outcome Classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_FULL:
        case SQLITE_INTERRUPT:
        case SQLITE_PERM:
        case SQLITE_IOERR:
        case SQLITE_AUTH:
            return Outcome::Unavailable;
        case SQLITE_READONLY:
            // Plain "read-only" comes from the file itself (a header claiming a newer format, a file
            // we may not write): a store that would lose every change is as good as damaged. The
            // extended codes are passing states of another connection.
            return rc == SQLITE_READONLY ? Outcome::Damaged : Outcome::Unavailable;
        default:
            return Outcome::Damaged;
    }
}

// One statement stepped to its end; false with the reason on failure.
bool Run(sqlite3* db, const char* sql, int& rc, std::string& why) {
    rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    why = sqlite3_errmsg(db);
    return false;
}

// The first column of the first row of a statement, or nothing when it gives no row.
bool FirstText(sqlite3* db, const char* sql, std::optional<std::string>& out, int& rc, std::string& why) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            out = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            out.reset();
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK) why = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

// A row as this store writes it; anything else (hand edits, a tampered file) is not read.
std::optional<Value> DecodeRow(sqlite3_stmt* st) {
    if (sqlite3_column_type(st, 0) == SQLITE_NULL || sqlite3_column_type(st, 1) != SQLITE_INTEGER)
        return std::nullopt;
    const int kind = sqlite3_column_type(st, 2);
    switch (sqlite3_column_int64(st, 1)) {
        case static_cast<int>(PrefType::Int): {
            if (kind != SQLITE_INTEGER) return std::nullopt;
            sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v < INT_MIN || v > INT_MAX) return std::nullopt;
            return Value(static_cast<int>(v));
        }
        case static_cast<int>(PrefType::Float): {
            // The database keeps a NaN as NULL; older builds let one in. It is not a value.
            if (kind != SQLITE_FLOAT && kind != SQLITE_INTEGER) return std::nullopt;
            double d = sqlite3_column_double(st, 2);
            // No value of ours is infinite (SetFloat refuses one), nor beyond the float range.
            if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return std::nullopt;
            return Value(static_cast<float>(d));
        }
        case static_cast<int>(PrefType::String): {
            if (kind != SQLITE_TEXT) return std::nullopt;
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            return Value(std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, 2))));
        }
        default:
            return std::nullopt;
    }
}

// The store and its journals are the owner's alone. SQLite gives the journals the database file's
// permissions, so a new store made 0600 (CreateFresh) is enough; older ones are tightened.
void MakePrivateFiles(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string file = path + suffix;
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
            ::chmod(file.c_str(), st.st_mode & 0600);
    }
}

// A new store appears whole: it is made under a name of its own (0600), then linked into place, so
// that nobody ever finds an empty prefs file, which reads as a store cut short (a `bingo prefs list`
// beside a game that is starting, the next start after a kill). Another process's store that got
// there first is kept. False with the reason when none could be made.
bool CreateFresh(const std::string& path, std::string& why) {
    std::string temp = path + ".new-XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = std::string("cannot create a file beside it: ") + std::strerror(errno);
        return false;
    }
    ::close(fd);
    auto cleanup = [&] {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((temp + suffix).c_str());
    };
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // Closing folds everything into the file itself (synced), leaving no journal beside it.
    if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) {
        rc = SQLITE_ERROR;
        why = "cannot close the new store";
    }
    if (rc != SQLITE_OK) {
        cleanup();
        return false;
    }
    // link() never replaces: a store another process linked first wins. A file system without
    // hard links (a browser page's says EMLINK) gets a rename, unless a store turned up meanwhile.
    bool placed = ::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST;
    if (!placed && (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK)) {
        struct stat st {};
        placed = ::stat(path.c_str(), &st) == 0 || ::rename(temp.c_str(), path.c_str()) == 0;
    }
    if (!placed) why = std::string("cannot put the new store in place: ") + std::strerror(errno);
    cleanup();
    if (placed) {
        int dir = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return placed;
}

// In WAL mode FULL syncs the journal at every commit; NORMAL only when it is folded into the file.
const char* SyncPragma(PlayerPrefs::Durability d) {
    return d == PlayerPrefs::Durability::Disk ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL";
}

// Opens, checks and loads the database at path into s, making a fresh one when there is none. On
// failure s is left closed and empty.
Outcome Connect(Store& s, const std::string& path, std::string& why) {
    s.Disconnect();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        if (!CreateFresh(path, why)) return Outcome::Unavailable;
    } else if (S_ISREG(st.st_mode) && st.st_size == 0) {
        // What is left of a store cut to nothing. SQLite would take it for a new database, and
        // delete a journal beside it unread (its pages cannot be played into an empty file): the
        // player's progress would vanish without a word. Kept aside whole, journal included.
        why = "the file is empty";
        return Outcome::Damaged;
    }
    MakePrivateFiles(path);
    // No SQLITE_OPEN_CREATE: a store that vanished since is made anew, whole, on the next try.
    int rc = sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE, nullptr);
    auto fail = [&](int code) {
        if (why.empty()) why = s.db ? sqlite3_errmsg(s.db) : sqlite3_errstr(code);
        if (s.db) {
            // Leave the files as they are, to be kept aside: no checkpoint, and the journal stays.
            int on = 1;
            sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_file_control(s.db, "main", SQLITE_FCNTL_PERSIST_WAL, &on);
        }
        s.Disconnect();
        return Classify(code);
    };
    if (rc != SQLITE_OK) return fail(rc);
    if (sqlite3_db_readonly(s.db, "main") == 1) {
        why = "it opens read-only";
        return fail(SQLITE_READONLY);
    }
    sqlite3_extended_result_codes(s.db, 1);
    sqlite3_busy_timeout(s.db, 5000);
    // The file is outside input: nothing in it may run code or rewrite the schema behind our back.
    sqlite3_db_config(s.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(s.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(s.db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(s.db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);

    std::optional<std::string> text;
    if (!FirstText(s.db, "PRAGMA integrity_check", text, rc, why)) return fail(rc);
    if (text && *text != "ok") {
        std::string first = text->substr(0, 200);
        std::replace(first.begin(), first.end(), '\n', ' ');
        why = "integrity check: " + first;
        return fail(SQLITE_CORRUPT);
    }
    if (!FirstText(s.db, "PRAGMA journal_mode=WAL", text, rc, why)) return fail(rc);
    if (!Run(s.db, SyncPragma(s.durability), rc, why)) return fail(rc);

    // Another process may be creating the table at the same moment: check and create in one go.
    if (!Run(s.db, "BEGIN IMMEDIATE", rc, why)) return fail(rc);
    if (!FirstText(s.db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", text, rc,
                   why))
        return fail(rc);
    if (text && *text != kCreateTable) {
        why = "its prefs table is not a preference table";
        return fail(SQLITE_CORRUPT);
    }
    if (!text && !Run(s.db, kCreateTable, rc, why)) return fail(rc);
    if (!Run(s.db, "COMMIT", rc, why)) return fail(rc);

    for (auto [sql, st] : {std::pair{kUpsert, &s.upsert}, {kDelete, &s.remove}, {kDeleteAll, &s.removeAll}}) {
        rc = sqlite3_prepare_v3(s.db, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }

    sqlite3_stmt* select = nullptr;
    rc = sqlite3_prepare_v2(s.db, kSelectAll, -1, &select, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    size_t unreadable = 0;
    std::string unreadableKeys;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string k(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        auto value = DecodeRow(select);
        if (!value) {
            if (++unreadable <= 5)
                unreadableKeys += (unreadable > 1 ? ", \"" : " (\"") + k.substr(0, 60) + "\"";
            continue;
        }
        s.values.insert_or_assign(std::move(k), std::move(*value));
    }
    if (rc != SQLITE_DONE) why = sqlite3_errmsg(s.db);
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return fail(rc);

    s.path = path;
    if (unreadable)
        Debug::LogWarning("Preference store " + path + ": " + std::to_string(unreadable) +
                          " entries of an unknown form are ignored" + unreadableKeys +
                          (unreadable > 5 ? ", ...)" : ")"));
    return Outcome::Ok;
}

struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
};

FileId Identify(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino};
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

enum class Moved { Yes, Replaced, Failed };

// Renames the database and its journal files to <path>.broken-<time>, unless the file is no longer
// the one that failed (another process got there first).
Moved MoveAside(const std::string& path, const FileId& failed, std::string& kept, std::string& why) {
    if (!failed.exists || Identify(path) != failed) return Moved::Replaced;
    std::error_code ec;
    const std::string base = path + ".broken-" + Timestamp();
    kept = base;
    for (int n = 2; fs::exists(kept, ec) || fs::exists(kept + "-wal", ec); ++n)
        kept = base + "-" + std::to_string(n);
    fs::rename(path, kept, ec);
    if (ec) {
        why = ec.message();
        return Moved::Failed;
    }
    // A journal left beside a fresh database would be played into it, so it must go too.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string from = path + suffix;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, kept + suffix, ec);
        if (ec && !fs::remove(from, ec)) {
            why = "cannot move " + from + " aside";
            return Moved::Failed;
        }
    }
    return Moved::Yes;
}

bool SameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (auto* f = std::get_if<float>(&a)) {
        // Bitwise, so -0 replaces 0 and a NaN equals itself.
        float g = std::get<float>(b);
        return std::memcmp(f, &g, sizeof g) == 0;
    }
    return a == b;
}

bool BindText(sqlite3_stmt* st, int index, const std::string& text) {
    return sqlite3_bind_text64(st, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

// Steps a cached statement once and resets it; false with the reason logged.
bool Apply(Store& s, sqlite3_stmt* st, bool bound, const std::string& what) {
    int rc = bound ? sqlite3_step(st) : SQLITE_TOOBIG;
    std::string why = rc == SQLITE_DONE ? "" : bound ? sqlite3_errmsg(s.db) : sqlite3_errstr(rc);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc == SQLITE_DONE) {
        if (!s.txnOpen) ++s.commits;  // a change on its own is its own commit
        return true;
    }
    Debug::LogError("Preference store " + s.path + ": could not " + what + ": " + why);
    return false;
}

// Inside a frame (or a batch) a change joins the open transaction, opening it on the first change:
// one durable commit a frame instead of one a change. A transaction that cannot begin leaves the
// change to commit on its own.
void JoinTransaction(Store& s) {
    if (!s.db || s.txnOpen || (s.frameDepth == 0 && s.batchDepth == 0)) return;
    int rc = 0;
    std::string why;
    s.txnOpen = Run(s.db, "BEGIN IMMEDIATE", rc, why);
    if (!s.txnOpen) Debug::LogError("Preference store " + s.path + ": could not begin a transaction: " + why);
}

bool Write(const std::string& key, Value v) {
    Store& s = TheStore();
    if (auto* f = std::get_if<float>(&v); f && !std::isfinite(*f)) {
        Debug::LogError("Preference store: \"" + key + "\" cannot hold " +
                        (std::isnan(*f) ? "NaN" : "an infinity"));
        return false;
    }
    auto it = s.values.find(key);
    if (it != s.values.end() && SameValue(it->second, v)) return true;
    if (s.db) {
        JoinTransaction(s);
        sqlite3_stmt* st = s.upsert;
        bool bound =
            BindText(st, 1, key) && sqlite3_bind_int(st, 2, static_cast<int>(v.index())) == SQLITE_OK;
        if (bound) {
            if (auto* i = std::get_if<int>(&v)) {
                bound = sqlite3_bind_int64(st, 3, *i) == SQLITE_OK;
            } else if (auto* f = std::get_if<float>(&v)) {
                bound =
                    (std::isnan(*f) ? sqlite3_bind_null(st, 3) : sqlite3_bind_double(st, 3, *f)) == SQLITE_OK;
            } else {
                bound = BindText(st, 3, std::get<std::string>(v));
            }
        }
        if (!Apply(s, st, bound, "save \"" + key + "\"")) return false;
    }
    if (it != s.values.end())
        it->second = std::move(v);
    else
        s.values.emplace(key, std::move(v));
    return true;
}

const Value* Lookup(const std::string& key) {
    auto& values = TheStore().values;
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

}  // namespace

const char* PrefTypeName(PrefType type) {
    switch (type) {
        case PrefType::Int:
            return "int";
        case PrefType::Float:
            return "float";
        case PrefType::String:
            return "string";
    }
    return "int";
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    const Value* v = Lookup(key);
    if (!v) return defaultValue;
    auto* i = std::get_if<int>(v);
    return i ? *i : 0;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    const Value* v = Lookup(key);
    if (!v) return defaultValue;
    auto* f = std::get_if<float>(v);
    return f ? *f : 0.0f;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    const Value* v = Lookup(key);
    if (!v) return defaultValue;
    auto* s = std::get_if<std::string>(v);
    return s ? *s : std::string();
}

bool PlayerPrefs::SetInt(const std::string& key, int value) {
    return Write(key, value);
}
bool PlayerPrefs::SetFloat(const std::string& key, float value) {
    return Write(key, value);
}
bool PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    return Write(key, value);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    return Lookup(key) != nullptr;
}

bool PlayerPrefs::DeleteKey(const std::string& key) {
    Store& s = TheStore();
    auto it = s.values.find(key);
    if (it == s.values.end()) return true;
    JoinTransaction(s);
    if (s.db && !Apply(s, s.remove, BindText(s.remove, 1, key), "delete \"" + key + "\"")) return false;
    s.values.erase(key);
    return true;
}

bool PlayerPrefs::DeleteAll() {
    Store& s = TheStore();
    JoinTransaction(s);
    if (s.db && !Apply(s, s.removeAll, true, "delete all entries")) return false;
    s.values.clear();
    return true;
}

bool PlayerPrefs::Open(const std::string& dir) {
    Store& s = TheStore();
    s.Disconnect();
    if (!MakePrivateFolder(dir)) {
        Debug::LogError("Preference store: cannot use the folder " + dir +
                        "; values are kept in memory only");
        return false;
    }
    const std::string path = (fs::path(dir) / kFileName).string();
    std::string why;
    for (int attempt = 0; attempt < 2; ++attempt) {
        FileId before = Identify(path);
        why.clear();
        Outcome outcome = Connect(s, path, why);
        if (outcome == Outcome::Ok) return true;
        if (outcome == Outcome::Unavailable || attempt > 0) break;
        std::string kept, moveWhy;
        Moved moved = MoveAside(path, before, kept, moveWhy);
        if (moved == Moved::Failed) {
            why += "; it could not be moved aside: " + moveWhy;
            break;
        }
        if (moved == Moved::Yes)
            Debug::LogError("Preference store " + path + " was damaged (" + why + "); kept it as " + kept +
                            " and started a fresh store");
    }
    Debug::LogError("Preference store " + path + " cannot be used (" + why +
                    "); values are kept in memory only");
    return false;
}

bool Store::Commit() {
    txnOpen = false;
    int rc = 0;
    std::string why;
    if (Run(db, "COMMIT", rc, why)) {
        ++commits;
        return true;
    }
    Debug::LogError("Preference store " + path + ": could not save a batch of changes: " + why);
    Run(db, "ROLLBACK", rc, why);
    // The copy in memory must match the file again: reload it.
    const std::string file = path;
    if (Connect(*this, file, why) != Outcome::Ok)
        Debug::LogError("Preference store " + file + " cannot be read again (" + why + ")");
    return false;
}

PlayerPrefs::Batch::Batch() {
    Store& s = TheStore();
    ++s.batchDepth;
    JoinTransaction(s);
}

PlayerPrefs::Batch::~Batch() {
    Store& s = TheStore();
    // Inside a frame the frame's end commits it, with the rest of the frame's changes.
    if (--s.batchDepth > 0 || s.frameDepth > 0 || !s.db || !s.txnOpen) return;
    s.Commit();
}

void PlayerPrefs::BeginFrame() {
    ++TheStore().frameDepth;
}

void PlayerPrefs::EndFrame() {
    Store& s = TheStore();
    if (s.frameDepth > 0) --s.frameDepth;
    if (s.frameDepth > 0 || s.batchDepth > 0 || !s.db || !s.txnOpen) return;
    s.Commit();
}

bool PlayerPrefs::Save() {
    Store& s = TheStore();
    if (!s.db || !s.txnOpen) return true;
    bool saved = s.Commit();
    // Without a sync at each commit, folding the journal into the file (which syncs both) is what
    // takes it onto the disk. The sync level cannot change inside a transaction, where Save is.
    if (saved && s.durability != Durability::Disk &&
        sqlite3_wal_checkpoint_v2(s.db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK)
        Debug::LogWarning("Preference store " + s.path +
                          ": saved, but could not sync it: " + sqlite3_errmsg(s.db));
    JoinTransaction(s);  // the rest of the frame or batch stays together
    return saved;
}

void PlayerPrefs::SetDurability(Durability durability) {
    Store& s = TheStore();
    s.durability = durability;
    int rc = 0;
    std::string why;
    if (s.db && !Run(s.db, SyncPragma(durability), rc, why))
        Debug::LogError("Preference store " + s.path + ": could not change how commits are synced: " + why);
}

long PlayerPrefs::commitCount() {
    return TheStore().commits;
}

void PlayerPrefs::Close() {
    TheStore().Disconnect();
}

bool PlayerPrefs::IsOpen() {
    return TheStore().db != nullptr;
}

std::string PlayerPrefs::FilePath() {
    return TheStore().path;
}

std::optional<PrefEntry> PlayerPrefs::Find(const std::string& key) {
    const Value* v = Lookup(key);
    if (!v) return std::nullopt;
    return PrefEntry{key, *v};
}

std::vector<PrefEntry> PlayerPrefs::Entries() {
    std::vector<PrefEntry> out;
    out.reserve(TheStore().values.size());
    for (auto& [k, v] : TheStore().values) out.push_back({k, v});
    std::sort(out.begin(), out.end(), [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
    return out;
}

}  // namespace engine
