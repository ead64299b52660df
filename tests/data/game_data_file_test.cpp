#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/ManagerCNTR.h"
#include "core/ScriptManager.h"
#include "data/BaseGameData.h"
#include "data/DataError.h"
#include "data/GameDataManager.h"
#include "data/Util.h"
#include "engine/app/Application.h"
#include "engine/core/DateTime.h"
#include "engine/storage/AtomicFile.h"
#include "support/SceneFixture.h"

namespace fs = std::filesystem;

namespace game_data_test {

// Coins stream as one int; a new profile starts with 100.
struct Profile : BaseGameData<Profile> {
    // Zero means neither creation nor a load has run, as creation gives 100 and the tests load 5.
    int coins = 0;
    // Counts creations so a test can tell creating from loading. It is neither streamed nor reset
    // by ClearData, so it keeps adding up within a test.
    int created = 0;
    void ClearData() override { coins = 0; }

protected:
    void OnCreateData() override {
        coins = 100;
        ++created;
    }
    // Four bytes, lowest first: 100 coins become 64 00 00 00.
    void OnSaveStreamProgress(Stream& s) override { Util::WriteInt(s, coins); }
    void OnLoadStreamProgress(Stream& s) override { coins = Util::ReadInt(s); }
};
struct Level : BaseGameData<Level> {
    // Three start values keep the states apart: "none" is untouched, "" is cleared or loaded as
    // empty, "1-1" is created.
    std::string reached = "none";
    void ClearData() override { reached.clear(); }

protected:
    void OnCreateData() override { reached = "1-1"; }
    void OnSaveStreamProgress(Stream& s) override { Util::WriteString(s, reached); }
    void OnLoadStreamProgress(Stream& s) override { reached = Util::ReadString(s); }
};

}  // namespace game_data_test

using namespace game_data_test;

// The kind given here is what ExistData, CreateOrLoad, Save and Clear select by. The manager knows
// the class by its bare name, "Profile", without the namespace.
BINGO_REGISTER_GAME_DATA(game_data_test::Profile, GameDataType::ProfileData);
BINGO_REGISTER_GAME_DATA(game_data_test::Level, GameDataType::LevelData);

namespace {

using Bytes = std::vector<uint8_t>;

// Drops everything but hex digits, then turns each pair into a byte, so "05 00" gives 5 and 0. The
// cast matters because isxdigit is undefined for negative char values.
Bytes Hex(const std::string& text) {
    Bytes out;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    // Testing i + 1 keeps substr on whole pairs: an odd last digit is ignored and empty text gives
    // no bytes.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// A block of the file: name and bytes, in the codec's encoding.
Bytes Block(const std::string& name, const Bytes& data) {
    MemoryStream s;
    Util::WriteString(s, name);
    Util::WriteByteArray(s, data);
    return s.ToArray();
}
// Joins the parts in the order given; a whole file is a Count followed by its blocks.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// The number is not checked against the blocks that follow, which lets the damaged cases state a
// count that is negative or too high.
Bytes Count(int32_t n) {
    MemoryStream s;
    Util::WriteInt(s, n);
    return s.ToArray();
}

// A temporary data folder, the registry listing the manager and the two data classes, the log's
// info and warning lines collected, and a manual clock for the dated names.
class GameDataFileTest : public SceneFixture {
protected:
    // The order matters: folder, clock and log have to be in place before a test starts the
    // manager, which reads the file and logs as it starts.
    void SetUp() override {
        SceneFixture::SetUp();
        std::string tmpl = (fs::temp_directory_path() / "bingo_game_data_test_XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer it is given, so dir is taken from tmpl only
        // after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        engine::Application::persistentDataPath(dir.string());
        file = (dir / "GameData").string();
        // The clock stands still, so the name of a file kept aside is known beforehand:
        // 20260102-030405.
        engine::Clock::SetManual(engine::DateTime(2026, 1, 2, 3, 4, 5));
        Log::ResetForTests();
        Log::EnabledInfo(true);
        Log::EnabledWaring(true);
        Log::EnabledError(true);
        Log::LogCallback(true);
        Log::RegisterLogCallback([this](const std::string& line, const std::string&, engine::LogType) {
            // Cuts the line down to its tag and text: "[x] [Info] hello" is stored as "Info
            // hello". The search for the closing bracket starts at the tag, so it skips the
            // bracket before it.
            auto tag = line.find("] [") + 3;
            auto end = line.find("] ", tag);
            lines.push_back(line.substr(tag, end - tag) + " " + line.substr(end + 2));
        });
        ScriptManager::Instance()->ResetForTests();
        // Profile is listed before Level, and the tests expect registered names and log lines in
        // that order.
        ScriptManager::Instance()->Initialize({ScriptRegistry::Find(typeid(GameDataManager)),
                                               ScriptRegistry::Find(typeid(Profile)),
                                               ScriptRegistry::Find(typeid(Level))});
    }
    void TearDown() override {
        // The hook is global, so one left by a test would also act on writes made after it.
        engine::AtomicFile::WriteHookForTests({});
        // A test may end without a manager, so its existence is checked first. It is destroyed
        // before the data classes it has registered are forgotten.
        if (GameDataManager::HasExist()) GameDataManager::Get()->Destroy();
        GameDataFactory::ForgetForTests<Profile>();
        GameDataFactory::ForgetForTests<Level>();
        ScriptManager::Instance()->ResetForTests();
        Log::ResetForTests();
        engine::Clock::ClearManual();
        engine::Application::persistentDataPath("");
        std::error_code ec;
        // With the error code, a failed removal does not throw and the base tear-down still runs.
        fs::remove_all(dir, ec);
        SceneFixture::TearDown();
    }

    // The registry's start: creation, then initialisation (which reads the file).
    GameDataManager& Start() {
        auto* cntr = ManagerCNTR::Instance();
        cntr->Init();
        cntr->CallMgrsInitialize();
        cntr->CallMgrsInitialized();
        return *GameDataManager::Get();
    }
    // A second run of the game: the manager made again over the same folder.
    GameDataManager& Restart() {
        // The manager is destroyed first, then the container is reset so that Init in Start
        // creates it again. Tests go on with the reference returned here, since the earlier one
        // refers to the destroyed manager.
        ManagerCNTR::Instance()->DestroyManager<GameDataManager>();
        ManagerCNTR::Instance()->ResetForTests();
        // Leaves only the new run's lines for Logged to search.
        lines.clear();
        return Start();
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // bytes are written out before a following Start reads them.
    void Put(const Bytes& b) const {
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    // A file that cannot be opened gives no bytes, just like an empty one, so tests that care
    // about the difference also ask fs::exists.
    static Bytes Read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Matches a whole stored line, tag included, not a part of one.
    bool Logged(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Directory order is unspecified, hence the sort. Listing the whole folder also reveals a
    // temporary file left behind by a write.
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir;
    std::string file;
    // Filled by the log callback through this, so TearDown resets the log while the fixture still
    // exists.
    std::vector<std::string> lines;
};

const Bytes kCoins5 = Hex("05 00 00 00");

}  // namespace

TEST_F(GameDataFileTest, TheRegistryCreatesTheManagerWhichRegistersTheDataClasses) {
    GameDataManager& m = Start();
    EXPECT_TRUE(ManagerCNTR::Instance()->IsInit());
    EXPECT_EQ(lines, std::vector<std::string>{"Info 创建管理器:GameDataManager"});  // no file: nothing more
    EXPECT_EQ(m.RegisteredNames(), (std::vector<std::string>{"Profile", "Level"}));
    EXPECT_EQ(m.FindDataInstance("Profile"), Profile::Instance());
    EXPECT_EQ(Profile::Instance()->ClassName(), "Profile");
    // Looking up an unknown name gives null and does not register it.
    EXPECT_EQ(m.FindDataInstance("Nobody"), nullptr);
    EXPECT_EQ(m.DataPath(), dir.string() + "/GameData");
    EXPECT_FALSE(m.ExistDataFile());
    // Registration loads nothing.
    EXPECT_EQ(Profile::Instance()->coins, 0);
}

// Whatever a damaged file held stays on the disk beside a fresh start; a sound one loads.
TEST_F(GameDataFileTest, TheFileIsReadAtInitialisationAndADamagedOneIsKeptAside) {
    // The outcome is not all or nothing: blocks read before the damage stay in the cache even
    // though the file itself is set aside.
    struct Case {
        const char* what;
        Bytes file;
        bool damaged;
        std::vector<std::string> cached;  // afterwards, in order
    } cases[] = {
        {"empty count", Hex("00 00 00 00"), false, {}},
        {"two blocks",
         Cat({Count(2), Block("Profile", kCoins5), Block("Other", {})}),
         false,
         {"Profile", "Other"}},
        {"one name twice",
         Cat({Count(2), Block("Profile", kCoins5), Block("Profile", {})}),
         true,
         {"Profile"}},
        {"count beyond the blocks",
         Cat({Count(3), Block("Profile", kCoins5), Block("Level", {})}),
         true,
         {"Profile", "Level"}},
        {"block cut short", Cat({Count(1), Block("Profile", kCoins5)}), true, {}},
        {"negative length", Cat({Count(1), Hex("01 00 00 00 41 ff ff ff ff")}), true, {}},
        {"negative count", Hex("ff ff ff ff"), true, {}},
        {"empty file", {}, true, {}},
    };
    // Index 4 is "block cut short", so this depends on the table's order. Its data length still
    // says 4 while three bytes are left.
    cases[4].file.pop_back();
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put(c.file);
        // The first case has no manager yet; later ones have to replace the one from the case
        // before.
        GameDataManager& m = GameDataManager::HasExist() ? Restart() : Start();
        EXPECT_EQ(m.CachedNames(), c.cached);
        // The load line appears in every case, the empty file included, because it is logged
        // before the content is judged.
        EXPECT_TRUE(Logged("Info 加载数据文件:" + file));
        EXPECT_EQ(Logged("Warring 数据损坏,需要重新创建数据!"), c.damaged);
        const std::string kept = file + ".broken-20260102-030405";
        if (c.damaged) {
            // A damaged file is moved, not copied: it is gone from its own name and the kept one
            // holds the same bytes.
            EXPECT_FALSE(fs::exists(file));
            EXPECT_EQ(Read(kept), c.file);
            EXPECT_TRUE(Logged("Warring damaged GameData kept as " + kept));
            // The clock does not advance, so the next damaged case needs this same name free.
            fs::remove(kept);
        } else {
            EXPECT_EQ(Read(file), c.file);
            EXPECT_FALSE(fs::exists(kept));
        }
    }
}

TEST_F(GameDataFileTest, BlocksAreLoggedAsTheyReachTheCache) {
    // Level's four zero bytes are the length of an empty string, so they are real data and not a
    // missing block.
    Put(Cat({Count(2), Block("Profile", kCoins5), Block("Level", Hex("00 00 00 00"))}));
    GameDataManager& m = Start();
    // The logged size counts a block's data alone: 4 for Profile, not the 19 bytes of the whole
    // block.
    EXPECT_EQ(lines, (std::vector<std::string>{"Info 创建管理器:GameDataManager", "Info 加载数据文件:" + file,
                                               "Info 加载数据文件到缓存:Profile Size:4",
                                               "Info 加载数据文件到缓存:Level Size:4"}));
    ASSERT_NE(m.FindData("Profile"), nullptr);
    EXPECT_EQ(*m.FindData("Profile"), kCoins5);
    EXPECT_EQ(m.FindData("Nobody"), nullptr);

    // The bytes reach the objects only when loaded.
    m.Load();
    EXPECT_EQ(Profile::Instance()->coins, 5);
    // Empty instead of "none" proves that the stored empty string was loaded.
    EXPECT_EQ(Level::Instance()->reached, "");
}

TEST_F(GameDataFileTest, CreateSkipsCachedDataUnlessForced) {
    GameDataManager& m = Start();
    m.UpdateDataCache("Profile", kCoins5);
    // Object and cache now differ on purpose, 42 against 5, so the unforced Create can be seen to
    // touch neither.
    Profile::Instance()->coins = 42;

    m.Create("Profile", false);
    EXPECT_EQ(Profile::Instance()->created, 0);
    EXPECT_EQ(Profile::Instance()->coins, 42);
    EXPECT_EQ(*m.FindData("Profile"), kCoins5);

    lines.clear();
    m.Create("Profile", true);
    EXPECT_EQ(Profile::Instance()->created, 1);
    // Creating also saves to the cache: the new 100 coins, 0x64, replace the cached 5.
    EXPECT_EQ(*m.FindData("Profile"), Hex("64 00 00 00"));
    EXPECT_EQ(lines, (std::vector<std::string>{"Info 创建数据:Profile", "Info 保存缓存数据:Profile"}));

    // Over all of them: only what is not cached yet.
    m.Create(false);
    // Profile is cached by now and is skipped, while Level is not and gets created.
    EXPECT_EQ(Profile::Instance()->created, 1);
    EXPECT_EQ(Level::Instance()->reached, "1-1");
    EXPECT_EQ(m.CachedNames(), (std::vector<std::string>{"Profile", "Level"}));
    m.Create(true);
    EXPECT_EQ(Profile::Instance()->created, 2);
    // An unknown name is ignored even when forced, and no block is cached for it.
    m.Create("Nobody", true);
    EXPECT_EQ(m.FindData("Nobody"), nullptr);
}

TEST_F(GameDataFileTest, LoadWithoutCachedBytesLeavesTheObjectAsItIs) {
    GameDataManager& m = Start();
    lines.clear();
    m.Load();
    // One line for each registered name, and "none" shows that loading everything clears nothing
    // when no bytes are cached.
    EXPECT_EQ(lines, (std::vector<std::string>{"Info 加载空的数据:Profile", "Info 加载空的数据:Level"}));
    EXPECT_EQ(Level::Instance()->reached, "none");

    // Load by name clears the object first.
    m.Load("Level");
    EXPECT_EQ(Level::Instance()->reached, "");
    m.UpdateDataCache("Profile", kCoins5);
    lines.clear();
    m.Load("Profile");
    EXPECT_EQ(Profile::Instance()->coins, 5);
    EXPECT_EQ(lines, std::vector<std::string>{"Info 加载缓存数据:Profile"});
}

TEST_F(GameDataFileTest, KindsSelectTheirRegisteredNames) {
    GameDataManager& m = Start();
    EXPECT_FALSE(m.ExistData(GameDataType::ProfileData));
    EXPECT_FALSE(m.ExistData(GameDataType::ProfileData, true));
    // Having no names of a kind counts as not existing, rather than as trivially true.
    EXPECT_FALSE(m.ExistData(GameDataType::SettingData, true));  // a kind nobody has

    m.CreateOrLoad(GameDataType::ProfileData);  // nothing cached: created
    EXPECT_EQ(Profile::Instance()->created, 1);
    // Creation fills the cache, which is why the next CreateOrLoad takes the loading branch.
    EXPECT_EQ(m.CachedNames(), std::vector<std::string>{"Profile"});
    EXPECT_TRUE(m.ExistData(GameDataType::ProfileData, true));
    EXPECT_FALSE(m.ExistData(GameDataType::LevelData));

    m.UpdateDataCache("Profile", kCoins5);
    m.CreateOrLoad(GameDataType::ProfileData);  // cached: loaded
    EXPECT_EQ(Profile::Instance()->created, 1);
    EXPECT_EQ(Profile::Instance()->coins, 5);

    Profile::Instance()->coins = 7;
    m.Save(GameDataType::ProfileData);
    // Save streams the object into the cache, so the 7 set by hand replaces the 5 there.
    EXPECT_EQ(*m.FindData("Profile"), Hex("07 00 00 00"));
    // Level was not created, so its "none" is saved as it stands and lands after Profile.
    m.Save(GameDataType::LevelData);
    EXPECT_EQ(m.CachedNames(), (std::vector<std::string>{"Profile", "Level"}));

    lines.clear();
    m.Clear(GameDataType::ProfileData);
    EXPECT_EQ(lines, std::vector<std::string>{"Info 清除缓存数据:Profile"});
    // Clear drops the cached block and also clears the object, here from 7 to 0.
    EXPECT_EQ(Profile::Instance()->coins, 0);
    EXPECT_EQ(m.CachedNames(), std::vector<std::string>{"Level"});
    m.Clear("Profile");  // no longer cached: nothing
    // Still the one line from before, so the second Clear logged nothing.
    EXPECT_EQ(lines.size(), 1u);

    m.Clear();
    EXPECT_TRUE(m.CachedNames().empty());
    EXPECT_EQ(Level::Instance()->reached, "");
}

TEST_F(GameDataFileTest, WriteToFileStoresTheCacheInItsLayoutAndReadsBack) {
    GameDataManager& m = Start();
    m.UpdateDataCache("Profile", kCoins5);
    m.UpdateDataCache("Other", {});
    m.UpdateDataCache("Profile", Hex("06 00 00 00"));  // replaced in place
    lines.clear();
    m.WriteToFile();
    // Profile keeps first place with its new value. The file is 4 bytes of count, 19 for Profile
    // and 13 for Other, 36 in all.
    EXPECT_EQ(Read(file), Cat({Count(2), Block("Profile", Hex("06 00 00 00")), Block("Other", {})}));
    EXPECT_EQ(lines, (std::vector<std::string>{"Info 写入数据:Profile Size:4", "Info 写入数据:Other Size:0",
                                               "Info 写入数据完毕:" + file}));
    EXPECT_EQ(Files(), std::vector<std::string>{"GameData"});

    GameDataManager& again = Restart();
    // Other belongs to no registered class, yet its block survives the round trip.
    EXPECT_EQ(again.CachedNames(), (std::vector<std::string>{"Profile", "Other"}));
    EXPECT_EQ(*again.FindData("Profile"), Hex("06 00 00 00"));

    again.DeleteDataFile();
    EXPECT_FALSE(again.ExistDataFile());
    again.DeleteDataFile();  // nothing there: nothing to do
}

TEST_F(GameDataFileTest, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
    GameDataManager& m = Start();
    m.UpdateDataCache("Profile", kCoins5);
    m.WriteToFile();
    const Bytes before = Read(file);

    // A block three chunks long makes sure the write goes on past the point where the hook stops
    // it.
    m.UpdateDataCache("Level", Bytes(3 * engine::AtomicFile::kChunk, 0xab));
    // The hook gets the bytes written so far, and false makes the write fail, here as soon as a
    // full chunk is out.
    engine::AtomicFile::WriteHookForTests(
        [](size_t written) { return written < engine::AtomicFile::kChunk; });
    lines.clear();
    EXPECT_THROW(m.WriteToFile(), DataError);
    EXPECT_FALSE(Logged("Info 写入数据完毕:" + file));
    EXPECT_EQ(Read(file), before);
    // The failed write also removes its partly written file.
    EXPECT_EQ(Files(), std::vector<std::string>{"GameData"});

    // Level was only in the old manager's cache, so it is gone; the hook still set does not matter
    // to a start that just reads.
    GameDataManager& again = Restart();
    EXPECT_EQ(again.CachedNames(), std::vector<std::string>{"Profile"});
}

// The process dies between writing the new content and the rename: the next run finds the old file.
TEST_F(GameDataFileTest, AWriterKilledMidWriteLeavesTheOldFileWhole) {
    GameDataManager& m = Start();
    m.UpdateDataCache("Profile", kCoins5);
    m.WriteToFile();
    const Bytes before = Read(file);
    m.UpdateDataCache("Level", Bytes(4 * engine::AtomicFile::kChunk, 0xcd));

    // The pipe lets the child report that it is in the middle of the write, so the kill does not
    // depend on timing.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // Part of the new content is out: say so, and wait for the kill.
        engine::AtomicFile::WriteHookForTests([&](size_t written) {
            // From the first full chunk on, the child sends one byte and then stays inside the
            // write, before the rename.
            if (written >= engine::AtomicFile::kChunk) {
                char c = 1;
                (void)!::write(ready[1], &c, 1);
                // pause returns after a handled signal, so the loop keeps the child here until it
                // is killed.
                for (;;) ::pause();
            }
            return true;
        });
        // An exception must not carry the child into the test framework, and _exit leaves without
        // TearDown, which would delete the folder the parent still uses.
        try {
            m.WriteToFile();
        } catch (...) {
        }
        ::_exit(3);  // never reached when the kill comes in time
    }
    ::close(ready[1]);
    char c = 0;
    // Blocks until the child reports. With the parent's write end closed, a child that ends early
    // gives 0 here and fails the check instead of hanging it.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    // SIGKILL cannot be caught, so the child gets no chance to tidy up or finish.
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // After this the child is gone, so nothing else touches the folder while it is checked.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells the kill apart from a child that ran on to its own exit with 3.
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(Read(file), before);
    GameDataManager& again = Restart();
    EXPECT_FALSE(Logged("Warring 数据损坏,需要重新创建数据!"));
    EXPECT_EQ(again.CachedNames(), std::vector<std::string>{"Profile"});
    // The half-written file beside it is debris, not the save; a later write replaces the save.
    again.UpdateDataCache("Level", {});
    // The child's hook was set in its own copy of memory, so this write in the parent runs without
    // it.
    again.WriteToFile();
    GameDataManager& third = Restart();
    EXPECT_EQ(third.CachedNames(), (std::vector<std::string>{"Profile", "Level"}));
}
