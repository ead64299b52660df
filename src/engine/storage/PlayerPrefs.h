#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// The three kinds of value a preference holds; the numbers are also what the database stores.
enum class PrefType { Int = 0, Float = 1, String = 2 };

// "int", "float" or "string".
const char* PrefTypeName(PrefType type);

struct PrefEntry {
    std::string key;
    std::variant<int, float, std::string> value;  // index matches PrefType
    PrefType type() const { return static_cast<PrefType>(value.index()); }
};

// The player's preference store: ints, floats and strings by key. A key holds one value of one
// type; setting it with another type replaces it. Reading an absent key gives the caller's default;
// reading a key of another type gives 0, 0.0f or the empty text.
//
// Backed by an SQLite database in a folder (Open). Reads come from a copy in memory loaded at open,
// so they see every change at once. Outside a frame a change is written and durable when the call
// returns; inside a frame (BeginFrame ... EndFrame, which the frame loop brackets every frame with)
// the frame's changes go into one transaction that is committed, durably, at the frame's end: one
// disk sync a frame instead of one a change, and a kill keeps a frame's changes all or none. A change
// the database refused is not applied, logged as an error and reported by the false return; a frame
// whose commit fails is rolled back with an error and the copy in memory reloaded from the file.
// Close (and a clean exit) commits what is pending. A damaged database (an empty file too), or one that opens
// but cannot be written, is moved aside and replaced by a fresh one, with an error on the console naming the
// kept file. A new store is made whole under another name and then put in place, so it is never empty. The
// folder it makes and the files it writes are private to their owner (0700 and 0600).
//
// Before Open (and after Close or an Open that failed) the store lives in memory only, so tests that
// never open it never touch a player's data. Call it from the main thread only.
class PlayerPrefs {
public:
    static constexpr const char* kFileName = "prefs.sqlite3";

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    static bool SetInt(const std::string& key, int value);
    // A NaN or an infinity is refused (false, with an error): no balance or counter can hold one.
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);

    static bool HasKey(const std::string& key);
    static bool DeleteKey(const std::string& key);
    static bool DeleteAll();

    // Opens (creating when missing) the store in dir, closing any open one. False when no database
    // could be used there: the reason is logged and the store runs in memory only.
    static bool Open(const std::string& dir);
    static void Close();
    static bool IsOpen();
    static std::string FilePath();  // the database file, empty when not open

    // Changes made while a Batch lives reach the database together when the last one ends, or none of
    // them do (a kill in between keeps none). Reads see them at once. Without an open store it does
    // nothing. A batch whose commit fails is rolled back and the copy in memory reloaded.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    // The frame loop's brackets; they nest.
    static void BeginFrame();
    static void EndFrame();
    // Makes every change so far durable now, inside a frame or a batch too, for a record that must be
    // on disk before something leaves the program (the frame and its batches go on in a new
    // transaction). False when they could not be saved: they are rolled back and reloaded. True with
    // nothing pending, and when no store is open (there is nothing more durable to reach).
    static bool Save();
    // Durable commits of batches and frames so far (tests and benchmarks).
    static long commitCount();

    // How far a commit has gone when it returns. Disk (the default): onto the disk, so a power cut
    // keeps it. System: handed to the operating system, so a killed program keeps it, but a power
    // cut may lose the last ones; the disk is synced only when the journal is folded into the file,
    // not every frame. For the bot, whose games are not worth a disk sync a frame. Save() reaches
    // the disk either way (with System by folding the journal in). Holds for the open store and
    // those opened later; the sync level of an open store changes only outside a frame or batch.
    enum class Durability { Disk, System };
    static void SetDurability(Durability durability);

    static std::optional<PrefEntry> Find(const std::string& key);
    static std::vector<PrefEntry> Entries();  // sorted by key (byte order)
};

}  // namespace engine
