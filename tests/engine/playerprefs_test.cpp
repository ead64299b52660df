#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/storage/PlayerPrefs.h"

using engine::PlayerPrefs;
using engine::PrefType;
namespace fs = std::filesystem;

namespace {

// Binary, so the bytes compare exactly. A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the store opens it.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Waits for the forked child's word on the pipe that it stands where it should be killed, then kills
// it (SIGKILL) and reaps it; both ends of the pipe are closed.
void KillWhenReady(pid_t pid, int fds[2]) {
    close(fds[1]);
    char c = 0;
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(fds[0]);
}

bool SameBits(float a, float b) {
    // The == operator would take 0.0f and -0.0f for equal; comparing memory tells them apart.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A fresh folder for the store and a captured console for every test.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "bingo_prefs_test_XXXXXX").string();
        // mkdtemp replaces the X characters in place, so tmpl holds the real folder name
        // afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        file = dir / PlayerPrefs::kFileName;
        engine::Debug::SetEcho(false);
        token_ = engine::Debug::messageReceived() +=
            [this](const std::string& m, const std::string&, engine::LogType t) {
                // Only errors are gathered. A test that cares about warnings adds its own handler.
                if (t == engine::LogType::Error) errors.push_back(m);
            };
    }
    void TearDown() override {
        // Comes first, while the folder still exists, because the store may have files open in it.
        PlayerPrefs::Close();
        // The handler captures this fixture, which is about to be destroyed.
        engine::Debug::messageReceived() -= token_;
        engine::Debug::SetEcho(true);
        // With an error code, a failed removal does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void Reopen() {
        // Closing first makes the following reads come from the file and not from memory.
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    }

    std::vector<fs::path> Kept() const {
        std::vector<fs::path> out;
        // Finds whatever was set aside, a journal kept beside its database included.
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".broken-") != std::string::npos) out.push_back(e.path());
        return out;
    }

    // The kept database files themselves, without their journals.
    std::vector<fs::path> KeptMain() const {
        std::vector<fs::path> out;
        // No name ends with both suffixes, so the two sides are equal only when neither matches.
        for (auto& p : Kept())
            if (p.string().ends_with("-wal") == p.string().ends_with("-shm")) out.push_back(p);
        return out;
    }

    fs::path dir, file;
    std::vector<std::string> errors;

private:
    engine::Event<const std::string&, const std::string&, engine::LogType>::Token token_;
};

TEST_F(PlayerPrefsTest, ValuesComeBackExactlyAfterReopen) {
    const std::vector<int> ints = {0, 1, -1, INT_MAX, INT_MIN};
    // Values at the edges: negative zero, which only its sign bit sets apart, the largest floats,
    // and the smallest normal and subnormal ones.
    const std::vector<float> floats = {0.0f,    -0.0f,   0.1f,         1.0f / 3.0f,
                                       FLT_MAX, FLT_MIN, FLT_TRUE_MIN, -FLT_MAX};
    // Quotes, SQL, characters of several bytes, a zero byte and placeholders must pass through as
    // plain data. The text with the zero byte states its length of 10, since a plain literal would
    // end after "nul".
    const std::vector<std::string> texts = {"",
                                            "plain",
                                            "it's \"quoted\"",
                                            "'; DROP TABLE prefs; --",
                                            "Grüße, 日本語, 🎱",
                                            "tab\there\nnew line",
                                            std::string("nul\0inside", 10),
                                            "%s %n ?1 :name @x $y"};
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    for (size_t i = 0; i < ints.size(); ++i)
        ASSERT_TRUE(PlayerPrefs::SetInt("i" + std::to_string(i), ints[i]));
    for (size_t i = 0; i < floats.size(); ++i)
        ASSERT_TRUE(PlayerPrefs::SetFloat("f" + std::to_string(i), floats[i]));
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_TRUE(PlayerPrefs::SetString("s" + std::to_string(i), texts[i]));
        ASSERT_TRUE(PlayerPrefs::SetString(texts[i], "key " + std::to_string(i)));  // the text as a key
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "as set" : "after reopen");
        // The defaults passed to the getters differ from the stored values, so a missing key
        // cannot pass as a match.
        for (size_t i = 0; i < ints.size(); ++i)
            EXPECT_EQ(PlayerPrefs::GetInt("i" + std::to_string(i), 7), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i) {
            float got = PlayerPrefs::GetFloat("f" + std::to_string(i), 7.0f);
            EXPECT_TRUE(SameBits(got, floats[i])) << i << ": " << got << " for " << floats[i];
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(PlayerPrefs::GetString("s" + std::to_string(i), "x"), texts[i]);
            EXPECT_EQ(PlayerPrefs::GetString(texts[i], "x"), "key " + std::to_string(i));
        }
        // 5 ints, 8 floats and 8 texts, each text stored once as a value and once as a key: 29
        // entries.
        EXPECT_EQ(PlayerPrefs::Entries().size(), ints.size() + floats.size() + 2 * texts.size());
        Reopen();
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(PlayerPrefsTest, AKeyHoldsOneTypeAndOtherReadsGiveZeroOrEmpty) {
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    ASSERT_TRUE(PlayerPrefs::SetInt("n", 5));
    ASSERT_TRUE(PlayerPrefs::SetFloat("x", 2.5f));
    ASSERT_TRUE(PlayerPrefs::SetString("s", "text"));
    ASSERT_TRUE(PlayerPrefs::SetInt("changed", 9));
    ASSERT_TRUE(PlayerPrefs::SetString("changed", "now text"));  // another type replaces the value
    // The middle fields are what the three getters must return for the key, whatever type it
    // holds.
    struct Case {
        const char* key;
        int i;
        float f;
        const char* s;
        bool has;
    };
    for (int round = 0; round < 2; ++round) {
        for (auto c : std::vector<Case>{
                 {"n", 5, 0.0f, "", true},
                 {"x", 0, 2.5f, "", true},
                 {"s", 0, 0.0f, "text", true},
                 {"changed", 0, 0.0f, "now text", true},
                 {"absent", -3, -3.5f, "fallback", false},  // the caller's defaults
             }) {
            SCOPED_TRACE(c.key);
            // A key of another type gives zero, not the default. "x" holds 2.5f, so GetInt gives
            // 0, neither 2 nor -3. The default is for absent keys only.
            EXPECT_EQ(PlayerPrefs::GetInt(c.key, -3), c.i);
            EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -3.5f), c.f);
            EXPECT_EQ(PlayerPrefs::GetString(c.key, "fallback"), c.s);
            EXPECT_EQ(PlayerPrefs::HasKey(c.key), c.has);
        }
        // The later set changed the type as well as the value, and a reopen must not bring the old
        // type back.
        EXPECT_EQ(PlayerPrefs::Find("changed")->type(), PrefType::String);
        Reopen();
    }
    EXPECT_EQ(PlayerPrefs::GetInt("absent"), 0);
    EXPECT_EQ(PlayerPrefs::GetString("absent"), "");
}

TEST_F(PlayerPrefsTest, DeletesLastAcrossReopen) {
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    for (const char* k : {"a", "b", "c"}) ASSERT_TRUE(PlayerPrefs::SetInt(k, 1));
    ASSERT_TRUE(PlayerPrefs::DeleteKey("b"));
    // Deleting a key that does not exist counts as success.
    ASSERT_TRUE(PlayerPrefs::DeleteKey("never there"));
    Reopen();
    EXPECT_TRUE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_EQ(PlayerPrefs::GetInt("b", 4), 4);
    ASSERT_TRUE(PlayerPrefs::DeleteAll());
    EXPECT_TRUE(PlayerPrefs::Entries().empty());
    Reopen();
    EXPECT_TRUE(PlayerPrefs::Entries().empty());
    ASSERT_TRUE(PlayerPrefs::SetInt("b", 2));  // the store is still usable
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
}

TEST_F(PlayerPrefsTest, WithoutOpenNothingReachesTheDisk) {
    // Starts from a closed store, whatever ran before in this process.
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    ASSERT_TRUE(PlayerPrefs::SetInt("k", 3));
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 3);
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    // Values set while the store was closed are not carried into the file when it opens.
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    EXPECT_EQ(PlayerPrefs::FilePath(), file.string());
}

TEST_F(PlayerPrefsTest, EntriesAreSortedByKey) {
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    for (const char* k : {"b", "a2", "B", "a10", "a"}) ASSERT_TRUE(PlayerPrefs::SetInt(k, 0));
    std::vector<std::string> keys;
    for (auto& e : PlayerPrefs::Entries()) keys.push_back(e.key);
    // The order is by bytes: capitals come before small letters, and "a10" comes before "a2"
    // because '1' is less than '2'.
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "a10", "a2", "b"}));
}

// A sound store of many pages, written by the store itself and closed.
std::string SoundStoreBytes(const fs::path& dir) {
    EXPECT_TRUE(PlayerPrefs::Open(dir.string()));
    // 300 values of 200 bytes make at least 60,000 bytes, enough pages for the tests to damage
    // some and leave others.
    for (int i = 0; i < 300; ++i) PlayerPrefs::SetString("key" + std::to_string(i), std::string(200, 'v'));
    PlayerPrefs::Close();
    // Close must have folded the journal into the main file, or the bytes returned here would be
    // incomplete.
    EXPECT_FALSE(fs::exists(dir / (std::string(PlayerPrefs::kFileName) + "-wal")));
    return ReadFile(dir / PlayerPrefs::kFileName);
}

// The journal of a store that is still open, holding changes not yet folded into the file, as a
// kill would leave it.
std::string LiveJournalBytes(const fs::path& dir) {
    EXPECT_TRUE(PlayerPrefs::Open(dir.string()));
    for (int i = 0; i < 20; ++i) PlayerPrefs::SetInt("gold" + std::to_string(i), i);
    std::string wal = ReadFile(dir / (std::string(PlayerPrefs::kFileName) + "-wal"));
    PlayerPrefs::Close();
    EXPECT_GT(wal.size(), 4096u);
    return wal;
}

TEST_F(PlayerPrefsTest, ADamagedFileIsKeptAsideAndAFreshStoreStarts) {
    std::string sound = SoundStoreBytes(dir);
    ASSERT_GT(sound.size(), 5u * 4096u);
    std::string journal = LiveJournalBytes(dir);
    std::string badPages = sound;
    std::fill(badPages.begin() + 4096, badPages.begin() + 4 * 4096, '\x5a');
    std::string foreign = sound;  // a table called prefs, but not laid out as ours
    auto at = foreign.find("type INTEGER NOT NULL");
    ASSERT_NE(at, std::string::npos);
    foreign.replace(at, 4, "kind");
    std::string garbage;
    std::mt19937 rng(7);
    for (int i = 0; i < 10000; ++i) garbage += static_cast<char>(rng());

    struct Case {
        const char* name;
        std::string bytes;
        std::string wal;  // a journal beside it, "" for none
    };
    for (auto& c : std::vector<Case>{
             // Opens, but its header claims a newer write format: every change would be lost.
             {"read-only format",
              ReadFile(fs::path(BINGO_SOURCE_DIR) / "tests/fixtures/prefs-unwritable.sqlite3"), ""},
             {"garbage", garbage, "not a journal either"},
             {"text file", "gold=100\n", ""},
             {"damaged pages", badPages, ""},
             {"foreign table", foreign, ""},
             {"truncated", sound.substr(0, 3 * 4096 + 100), ""},
             {"cut to nothing", "", ""},
             // SQLite would delete this journal unread: an empty file holds no pages to play it into.
             {"cut to nothing beside its journal", "", journal},
         }) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        errors.clear();
        WriteFile(file, c.bytes);
        if (!c.wal.empty()) WriteFile(dir / "prefs.sqlite3-wal", c.wal);

        ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
        auto kept = Kept();
        ASSERT_EQ(KeptMain().size(), 1u);
        fs::path main = KeptMain()[0];
        for (auto& p : kept)  // the journals go with it
            EXPECT_TRUE(p == main || p.string() == main.string() + "-wal" ||
                        p.string() == main.string() + "-shm");
        EXPECT_EQ(ReadFile(main), c.bytes);
        if (!c.wal.empty()) {
            EXPECT_EQ(ReadFile(main.string() + "-wal"), c.wal);
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("kept it as " + main.string()), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find('\n'), std::string::npos);

        EXPECT_TRUE(PlayerPrefs::Entries().empty());
        ASSERT_TRUE(PlayerPrefs::SetInt("gold", 100));
        Reopen();
        EXPECT_EQ(PlayerPrefs::GetInt("gold"), 100);
        EXPECT_EQ(Kept().size(), kept.size());
        PlayerPrefs::Close();
    }
}

// A sound store, and a new folder's first store: neither is moved aside, and the new one leaves
// nothing of its making beside it.
TEST_F(PlayerPrefsTest, SoundAndNewStoresAreNotMovedAside) {
    std::string sound = SoundStoreBytes(dir);
    WriteFile(file, sound);
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(PlayerPrefs::Entries().size(), 300u);
    PlayerPrefs::Close();

    const fs::path fresh = dir / "fresh";
    ASSERT_TRUE(PlayerPrefs::Open(fresh.string()));
    EXPECT_TRUE(PlayerPrefs::Entries().empty());
    PlayerPrefs::Close();
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(fresh)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{PlayerPrefs::kFileName});
    EXPECT_GT(fs::file_size(fresh / PlayerPrefs::kFileName), 0u) << "a new store is never an empty file";
    EXPECT_TRUE(Kept().empty());
    EXPECT_TRUE(errors.empty());
}

// No balance may become NaN or infinite: such a float is refused, and one an older build stored (NaN
// as NULL, infinity as a real) is not read but named in a warning.
TEST_F(PlayerPrefsTest, NonFiniteFloatsAreNeitherStoredNorRead) {
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    ASSERT_TRUE(PlayerPrefs::SetFloat("dl", 1.5f));
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        EXPECT_FALSE(PlayerPrefs::SetFloat("dl", bad));
        // A refused value leaves the previous one in place, and for a new key it creates no entry.
        EXPECT_EQ(PlayerPrefs::GetFloat("dl"), 1.5f);
        EXPECT_FALSE(PlayerPrefs::SetFloat("new", bad));
        EXPECT_FALSE(PlayerPrefs::HasKey("new"));
    }
    // Three values, each tried on two keys, with one error per refusal.
    EXPECT_EQ(errors.size(), 6u);
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetFloat("dl"), 1.5f);
    PlayerPrefs::Close();

    std::vector<std::string> warnings;
    // The fixture ignores warnings, so this handler collects them. It is removed right after Open
    // because it refers to a local.
    auto token = engine::Debug::messageReceived() +=
        [&](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Warning) warnings.push_back(m);
        };
    // The store is closed at this point, so its file can be replaced underneath it.
    fs::copy_file(fs::path(BINGO_SOURCE_DIR) / "tests/fixtures/prefs-nonfinite.sqlite3", file,
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    engine::Debug::messageReceived() -= token;
    EXPECT_FALSE(PlayerPrefs::HasKey("dl"));
    EXPECT_FALSE(PlayerPrefs::HasKey("big"));
    // The unreadable entries are left out one by one; a good one in the same file is still read.
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 5);
    // One warning names both keys.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"dl\""), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("\"big\""), std::string::npos) << warnings[0];
    EXPECT_TRUE(Kept().empty());
}

// The player's data is the owner's alone: a folder the store makes is 0700, its files 0600, and an
// older store left readable by others is tightened when opened.
TEST_F(PlayerPrefsTest, TheFolderAndItsFilesArePrivate) {
    auto mode = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        // Keeps the permission bits and drops the file type.
        return st.st_mode & 0777;
    };
    // Neither level exists yet, so Open has to create both.
    const fs::path fresh = dir / "new" / "Bingo";
    ASSERT_TRUE(PlayerPrefs::Open(fresh.string()));
    // Written before the modes are read, so there has been a change for the journal files to hold.
    ASSERT_TRUE(PlayerPrefs::SetInt("gold", 1));
    EXPECT_EQ(mode(fresh), 0700u);
    for (const char* name : {"prefs.sqlite3", "prefs.sqlite3-wal", "prefs.sqlite3-shm"})
        EXPECT_EQ(mode(fresh / name), 0600u) << name;
    PlayerPrefs::Close();

    ::chmod(fresh.c_str(), 0755);
    ::chmod((fresh / "prefs.sqlite3").c_str(), 0644);
    // The modes were loosened while the store was closed, so only Open can have tightened them.
    ASSERT_TRUE(PlayerPrefs::Open(fresh.string()));
    EXPECT_EQ(mode(fresh), 0700u);
    EXPECT_EQ(mode(fresh / "prefs.sqlite3"), 0600u);
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 1);
}

// Changes in a batch reach the file together: a writer killed inside one leaves none of them, and
// one that ends it leaves all.
TEST_F(PlayerPrefsTest, ABatchIsSavedWholeOrNotAtAll) {
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "batch ended" : "killed inside the batch");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            if (!PlayerPrefs::Open(dir.string())) _exit(3);
            {
                PlayerPrefs::Batch batch;
                for (int i = 0; i < 50; ++i)
                    if (!PlayerPrefs::SetInt("k" + std::to_string(i), i) ||
                        PlayerPrefs::GetInt("k" + std::to_string(i)) != i)
                        _exit(4);
                if (!finish && write(fds[1], "x", 1) != 1) _exit(5);
                if (!finish) pause();
            }
            if (write(fds[1], "x", 1) != 1) _exit(5);
            pause();
        }
        KillWhenReady(pid, fds);
        ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
        EXPECT_EQ(PlayerPrefs::Entries().size(), finish ? 50u : 0u);
        PlayerPrefs::Close();
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(PlayerPrefsTest, AFolderThatCannotBeMadeLeavesTheStoreInMemory) {
    // A plain file stands where a folder is needed, so the path below it cannot be created.
    WriteFile(dir / "plain file", "x");
    EXPECT_FALSE(PlayerPrefs::Open((dir / "plain file" / "sub").string()));
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    EXPECT_EQ(errors.size(), 1u);
    // Setting and reading go on as with a store that was never opened.
    EXPECT_TRUE(PlayerPrefs::SetInt("k", 1));
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
}

// The value the writer below gives key_<i>, in one of the three types.
void SetIndexed(int i) {
    std::string key = "key_" + std::to_string(i);
    // The remainder picks the type: key_3 is the int 3, key_4 the float 4.5 and key_5 the text
    // "v5".
    bool ok = i % 3 == 0   ? PlayerPrefs::SetInt(key, i)
              : i % 3 == 1 ? PlayerPrefs::SetFloat(key, static_cast<float>(i) + 0.5f)
                           : PlayerPrefs::SetString(key, "v" + std::to_string(i));
    // Runs only in the writer process, where leaving at once is the way to report failure.
    if (!ok) _exit(4);
}

void ExpectIndexed(const engine::PrefEntry& e, int i) {
    using Value = decltype(e.value);
    // Mirrors SetIndexed, so the two must be changed together: key_7 is expected as 7.5f.
    Value want = i % 3 == 0   ? Value(i)
                 : i % 3 == 1 ? Value(static_cast<float>(i) + 0.5f)
                              : Value("v" + std::to_string(i));
    EXPECT_EQ(e.value, want) << e.key;
}

// A writer process is killed at random moments, also while it opens the store, 60 times. Every set it
// reported as returned must be there afterwards, with its type, and nothing else may appear.
TEST_F(PlayerPrefsTest, EverySetThatReturnedSurvivesAKill) {
    // Different on each run to reach other moments; the trace prints it when a check fails.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    int returned = 0;  // key_0 .. key_<returned - 1> were reported
    int killedWhileWriting = 0;
    for (int round = 0; round < 60; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The numbering goes on from round to round. If the last writer saved one set it could not
        // report, this one sets that key again to the same value.
        const int first = returned;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            if (!PlayerPrefs::Open(dir.string())) _exit(3);
            for (int i = first;; ++i) {
                SetIndexed(i);
                // Sent only after the set has returned, so a number in the pipe is a promise that
                // the key is saved. So small a pipe write arrives whole or not at all.
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(5);
            }
        }
        close(fds[1]);
        // -1 means that this round has reported nothing yet.
        int got = 0, last = -1;
        // Every other round the writer is first seen writing, so it is surely killed between sets.
        if (round % 2 == 1 && read(fds[0], &got, sizeof got) == sizeof got) {
            ASSERT_EQ(got, first);
            last = got;
        }
        // Up to 20 ms. In the even rounds this may end while the store is still being opened.
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A writer that left on its own hit a failure, and its exit code tells which.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
        // The dead writer's end is closed, so this drains what is left in the pipe and then stops.
        // The numbers must follow each other without a gap.
        while (read(fds[0], &got, sizeof got) == sizeof got) {
            ASSERT_EQ(got, last < 0 ? first : last + 1);
            last = got;
        }
        close(fds[0]);
        if (last >= 0) {
            returned = last + 1;
            ++killedWhileWriting;
        }

        ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
        for (int i = 0; i < returned; ++i) {
            auto e = PlayerPrefs::Find("key_" + std::to_string(i));
            ASSERT_TRUE(e) << "key_" << i << " lost in round " << round;
            ExpectIndexed(*e, i);
        }
        // At most the one set that returned after the last report may be there besides.
        auto all = PlayerPrefs::Entries();
        // With 12 reported, key_0 to key_11 must exist and key_12 may; a 13th entry is allowed, a
        // 14th is not.
        ASSERT_LE(all.size(), static_cast<size_t>(returned) + 1);
        if (all.size() > static_cast<size_t>(returned)) {
            auto extra = PlayerPrefs::Find("key_" + std::to_string(returned));
            ASSERT_TRUE(extra);
            ExpectIndexed(*extra, returned);
        }
        PlayerPrefs::Close();
    }
    // The 30 odd rounds wait for a first report, so they alone reach this number.
    EXPECT_GE(killedWhileWriting, 30);
    EXPECT_TRUE(Kept().empty());
    EXPECT_TRUE(errors.empty());
}

}  // namespace

namespace {

// A frame's sets: one commit at the frame's end, whole or not at all when the game is killed during
// the frame; reads see them at once; nothing to commit, no commit; a batch inside a frame joins it.
class FramePrefsTest : public PlayerPrefsTest {};

TEST_F(FramePrefsTest, AFramesSetsAreOneCommitAtItsEnd) {
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    // Later counts are compared with this one, since the counter need not start at zero here.
    long before = PlayerPrefs::commitCount();
    PlayerPrefs::BeginFrame();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(PlayerPrefs::SetInt("k" + std::to_string(i), i));
        EXPECT_EQ(PlayerPrefs::GetInt("k" + std::to_string(i)), i);  // read before the commit
    }
    {
        PlayerPrefs::Batch batch;  // joins the frame's transaction
        PlayerPrefs::SetString("s", "text");
        PlayerPrefs::DeleteKey("k0");
    }
    // The end of the inner batch must not commit; that is left to the frame.
    EXPECT_EQ(PlayerPrefs::commitCount(), before);
    PlayerPrefs::EndFrame();
    EXPECT_EQ(PlayerPrefs::commitCount(), before + 1);
    // A frame that sets nothing (or only what is already there) commits nothing.
    PlayerPrefs::BeginFrame();
    // k1 already holds 1, so nothing changes.
    PlayerPrefs::SetInt("k1", 1);
    PlayerPrefs::EndFrame();
    EXPECT_EQ(PlayerPrefs::commitCount(), before + 1);
    // Outside a frame a set is its own commit, as before.
    PlayerPrefs::SetInt("k1", 2);
    EXPECT_EQ(PlayerPrefs::commitCount(), before + 2);
    // Close commits a frame left open.
    PlayerPrefs::BeginFrame();
    PlayerPrefs::SetInt("late", 7);
    PlayerPrefs::Close();
    // Ending a frame that Close has already finished must do no harm.
    PlayerPrefs::EndFrame();
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("late"), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("k1"), 2);
    EXPECT_EQ(PlayerPrefs::GetString("s"), "text");
    EXPECT_FALSE(PlayerPrefs::HasKey("k0"));
    // k1 to k19 make 19 entries, "s" and "late" the other two.
    EXPECT_EQ(PlayerPrefs::Entries().size(), 21u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(FramePrefsTest, AKillDuringAFrameKeepsNoneOfItsSetsAndAfterItAll) {
    // Save inside the frame makes what the frame set so far durable at once (a record that must be on
    // disk before a request leaves); the frame's later sets wait for its end again.
    enum Mode { Inside, SavedInside, Ended };
    for (Mode mode : {Inside, SavedInside, Ended}) {
        SCOPED_TRACE(mode == Ended         ? "killed after the frame"
                     : mode == SavedInside ? "killed inside the frame after a save"
                                           : "killed inside the frame");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            if (!PlayerPrefs::Open(dir.string()) || !PlayerPrefs::SetInt("before", 1)) _exit(3);
            PlayerPrefs::BeginFrame();
            for (int i = 0; i < 50; ++i)
                if (!PlayerPrefs::SetInt("k" + std::to_string(i), i)) _exit(4);
            if (mode == SavedInside && (!PlayerPrefs::Save() || !PlayerPrefs::SetInt("after_save", 1)))
                _exit(6);
            if (mode == Ended) PlayerPrefs::EndFrame();
            if (write(fds[1], "x", 1) != 1) _exit(5);
            pause();
        }
        KillWhenReady(pid, fds);
        ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
        EXPECT_EQ(PlayerPrefs::GetInt("before"), 1);
        EXPECT_EQ(PlayerPrefs::Entries().size(), mode == Inside ? 1u : 51u);
        EXPECT_FALSE(PlayerPrefs::HasKey("after_save"));
        PlayerPrefs::DeleteAll();
        PlayerPrefs::Close();
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace

namespace {

// Counts the disk syncs SQLite asks of the files it opens while it lives: the default file system
// wrapped, every file keeping the real one's methods but xSync.
class CountedSyncs {
public:
    CountedSyncs() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "counted-syncs";
        vfs_.xOpen = Open;
        current_ = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~CountedSyncs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        current_ = nullptr;
    }
    long count() const { return syncs_; }

private:
    struct Kind {
        const sqlite3_io_methods* real;
        std::unique_ptr<sqlite3_io_methods> counted;
    };
    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        CountedSyncs& self = *current_;
        int rc = self.real_->xOpen(self.real_, name, file, flags, outFlags);
        if (rc != SQLITE_OK || !file->pMethods) return rc;
        auto it = std::find_if(self.kinds_.begin(), self.kinds_.end(),
                               [&](const Kind& k) { return k.real == file->pMethods; });
        if (it == self.kinds_.end()) {
            auto counted = std::make_unique<sqlite3_io_methods>(*file->pMethods);
            counted->xSync = Sync;
            it = self.kinds_.insert(self.kinds_.end(), Kind{file->pMethods, std::move(counted)});
        }
        file->pMethods = it->counted.get();
        return rc;
    }
    static int Sync(sqlite3_file* file, int flags) {
        CountedSyncs& self = *current_;
        ++self.syncs_;
        for (auto& k : self.kinds_)
            if (k.counted.get() == file->pMethods) return k.real->xSync(file, flags);
        return SQLITE_IOERR_FSYNC;
    }

    static inline CountedSyncs* current_ = nullptr;
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    std::vector<Kind> kinds_;
    long syncs_ = 0;
};

class DurabilityTest : public PlayerPrefsTest {
protected:
    void TearDown() override {
        PlayerPrefs::Close();
        PlayerPrefs::SetDurability(PlayerPrefs::Durability::Disk);
        PlayerPrefsTest::TearDown();
    }
};

// The bot's store (System) syncs the disk only when its journal is folded into the file, the game's
// (Disk) at every frame that changed something; Save reaches the disk in both. Either way a kill
// keeps every frame that ended.
TEST_F(DurabilityTest, TheDiskIsSyncedAtEveryFrameOrOnlyWhenTheJournalIsFolded) {
    for (auto durability : {PlayerPrefs::Durability::Disk, PlayerPrefs::Durability::System}) {
        const bool disk = durability == PlayerPrefs::Durability::Disk;
        SCOPED_TRACE(disk ? "disk" : "system");
        fs::remove_all(dir);
        CountedSyncs syncs;
        PlayerPrefs::SetDurability(durability);
        ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
        const long opened = syncs.count();
        for (int frame = 0; frame < 40; ++frame) {
            PlayerPrefs::BeginFrame();
            PlayerPrefs::SetInt("gold", frame);
            PlayerPrefs::EndFrame();
        }
        const long frames = syncs.count() - opened;
        // Without a sync a commit, the journal's header is still synced when it is begun anew.
        if (disk)
            EXPECT_GE(frames, 40);
        else
            EXPECT_LE(frames, 1);
        PlayerPrefs::BeginFrame();
        PlayerPrefs::SetInt("redeem", 1);
        EXPECT_TRUE(PlayerPrefs::Save());
        EXPECT_GT(syncs.count() - opened, frames) << "Save reaches the disk";
        PlayerPrefs::EndFrame();
        PlayerPrefs::Close();
    }

    // The bot killed between frames keeps every frame that ended.
    fs::remove_all(dir);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        PlayerPrefs::SetDurability(PlayerPrefs::Durability::System);
        if (!PlayerPrefs::Open(dir.string())) _exit(3);
        for (int frame = 0; frame < 200; ++frame) {
            PlayerPrefs::BeginFrame();
            PlayerPrefs::SetInt("k" + std::to_string(frame), frame);
            PlayerPrefs::EndFrame();
        }
        if (write(fds[1], "x", 1) != 1) _exit(5);
        pause();
    }
    KillWhenReady(pid, fds);
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(PlayerPrefs::Entries().size(), 200u);
    EXPECT_EQ(PlayerPrefs::GetInt("k199"), 199);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
