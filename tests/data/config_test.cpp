#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/ConfigChecks.h"
#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"
#include "data/SerializeData.h"
#include "data/Stream.h"
#include "data/Util.h"
#include "engine/app/Application.h"
#include "engine/app/Resources.h"
#include "engine/core/Debug.h"

namespace config_probe {
// A record class that names no table.
#define BINGO_NOPATH_FIELDS(F) F(int32_t, value)
// Sits in a named namespace because the expected error message quotes the qualified type name,
// config_probe::NoPathConfig.
class NoPathConfig final : public ConfigRecord<NoPathConfig> {
    BINGO_CONFIG_FIELDS(NoPathConfig, BINGO_NOPATH_FIELDS)
};
}  // namespace config_probe

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Table bytes written with the codec's own writers, independent of the records' encoder.
class Bytes {
public:
    // The comma operator does the write first and then yields *this, so that calls can be chained
    // in the order of the bytes.
    Bytes& Int(int32_t v) { return Util::WriteInt(s_, v), *this; }
    Bytes& Float(float v) { return Util::WriteFloat(s_, v), *this; }
    Bytes& Bool(bool v) { return Util::WriteBool(s_, v), *this; }
    // Accepts a null pointer for a missing string. Null and "" both load back as nullopt.
    Bytes& Str(const char* v) { return Util::WriteString(s_, v), *this; }
    Bytes& Ints(const std::vector<int32_t>& v) { return Util::WriteIntArray(s_, v), *this; }
    Bytes& Strs(const std::vector<std::optional<std::string>>& v) {
        return Util::WriteStringArray(s_, v), *this;
    }
    // Takes the bytes as they are given, which lets the damage cases stop in the middle of a
    // value.
    Bytes& Raw(std::vector<uint8_t> v) {
        s_.Write(v, 0, v.size());
        return *this;
    }
    std::vector<uint8_t> Get() const { return s_.ToArray(); }

private:
    MemoryStream s_;
};

// ADRestriction: id, name, key, max, free.
Bytes& AdRecord(Bytes& b, int32_t id, const char* name, const char* key, int32_t max, int32_t free) {
    // The chain writes from left to right, and this order is the layout: the reader goes by
    // position, so it must match the order of the class's fields.
    return b.Int(id).Str(name).Str(key).Int(max).Int(free);
}

// ConfigMgr, the log event and the memory assets are shared by the whole process. What a test
// changes in them must therefore be undone here, or it would reach the next test.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        // The handler holds this, so the token has to be removed in TearDown; otherwise a later
        // message would write into a fixture that no longer exists.
        token_ = engine::Debug::messageReceived() +=
            [this](const std::string& m, const std::string&, engine::LogType t) {
                // Only errors are kept, so a warning does not upset the tests that expect this
                // list to be empty.
                if (t == engine::LogType::Error) errors.push_back(m);
            };
        ConfigMgr::Instance()->ClearConfig();
    }
    void TearDown() override {
        engine::Debug::messageReceived() -= token_;
        engine::Debug::SetEcho(true);
        // A memory asset left behind would still be registered when a later test wants the shipped
        // table of the same path.
        engine::Resources::ClearMemoryAssets();
        ConfigMgr::Instance()->ClearConfig();
    }
    static void Asset(const std::string& path, std::vector<uint8_t> bytes) {
        engine::Resources::AddMemoryAsset(path, std::move(bytes));
    }
    static ConfigMgr& Mgr() { return *ConfigMgr::Instance(); }

    std::vector<std::string> errors;

private:
    engine::Event<const std::string&, const std::string&, engine::LogType>::Token token_;
};

TEST_F(ConfigTest, DumpsEveryFieldKind) {
    ADRestriction ad;
    // The id is set by index; it is field 0 in the config classes.
    ad.SetField(0, 7);
    ad.name("x");
    ad.key("k");
    ad.max(3);
    ad.free(0);
    EXPECT_EQ(ad.ToString(), "id:7\n name:x\n key:k\n max:3\n free:0");

    DLConfig dl;
    dl.SetField(0, -2);
    dl.range(0.1f);
    dl.range_award({1, 51, 7});
    dl.is_specil_range(true);
    // A float prints in short form, 0.1 and not its full binary expansion. An array shows only its
    // element type and length, and a bool is written True.
    EXPECT_EQ(dl.ToString(), "id:-2\n range:0.1\n range_award:int32[3]\n is_specil_range:True");

    CollectConfig c;  // everything zero or missing
    EXPECT_EQ(c.ToString(), "id:0\n name:\n type:0\n describe:\n path:string[0]\n spine_ani_name:");
    c.path({"a", std::nullopt});
    // An empty name has to print just like the missing one above.
    c.name("");
    EXPECT_THAT(c.ToString(), ::testing::HasSubstr("\n name:\n type:0\n describe:\n path:string[2]\n"));

    // A dump reaches the console (the duplicate report): the mail password never shows.
    EmailConfig mail;
    mail.user_name("a");
    mail.receive_email_adress("b");
    EXPECT_EQ(mail.ToString(), "id:0\n user_name:a\n user_pwd:\n receive_email_adress:b");
    mail.user_pwd("hunter2");
    // A password that is set shows as a fixed marker, while an unset one shows nothing, so the
    // dump still tells the two apart without giving the text away.
    EXPECT_EQ(mail.ToString(), "id:0\n user_name:a\n user_pwd:(hidden)\n receive_email_adress:b");

    TurntableConfig t;
    t.cout(1e7f);
    t.localScale({1.2f, 1.2f, 1.0f});
    EXPECT_THAT(
        t.ToString(),
        ::testing::HasSubstr("\n cout:1e+07\n angle:0\n probability:0\n icon_path:\n localScale:float[3]"));
}

TEST_F(ConfigTest, SetFieldRefusesAnotherKind) {
    ADRestriction ad;
    EXPECT_THROW(ad.SetField(3, ConfigValue(1.5f)), DataError);  // max is an int32
    EXPECT_THROW(ad.SetField(5, ConfigValue(1)), DataError);     // there are five fields
    // A refused value must leave the field as it was, not store 1.5 cut down to 1.
    EXPECT_EQ(ad.max(), 0);
}

TEST_F(ConfigTest, LoadsTheLayoutInTableOrder) {
    Bytes b;
    // A table opens with its record count. The ids that follow, 50, 1 and 7, are out of order on
    // purpose: the list has to keep the order of the file and not sort by id.
    b.Int(3);
    AdRecord(b, 50, "cat", "AdViews_Cat", 10, 0);
    AdRecord(b, 1, nullptr, "AdViews_Balloon", 5, 1);  // a missing string is the count 0
    AdRecord(b, 7, "x", "k", 3, 0);
    Asset("Configs/ADRestriction", b.Get());

    auto all = Mgr().GetAllConfig<ADRestriction>();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->id(), 50);
    EXPECT_EQ(all[1]->id(), 1);
    EXPECT_EQ(all[2]->id(), 7);
    auto seven = Mgr().GetConfig<ADRestriction>(7);
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven, all[2]);  // shared, not copied
    EXPECT_EQ(seven->ToString(), "id:7\n name:x\n key:k\n max:3\n free:0");
    EXPECT_EQ(all[1]->name(), std::nullopt);
    EXPECT_EQ(all[0]->sub_id(), 0);
    EXPECT_EQ(Mgr().GetConfigSize<ADRestriction>(), 3);

    // The secondary key is 0 everywhere.
    EXPECT_EQ(Mgr().FindConfig<ADRestriction>(0), all[0]);
    // FindConfig returns the first record with the secondary key, FindConfigArray returns all of
    // them in table order.
    EXPECT_EQ(Mgr().FindConfigArray<ADRestriction>(0), all);
    // 7 is an id here and not a secondary key, so this lookup finds nothing although GetConfig(7)
    // does.
    EXPECT_EQ(Mgr().FindConfig<ADRestriction>(7), nullptr);
    EXPECT_TRUE(Mgr().FindConfigArray<ADRestriction>(1).empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(ConfigTest, EmptyStringsLoadAsNone) {
    Bytes b;
    // In order: one record, id 4, name, type 4, a missing describe, three paths with a gap in the
    // middle, and spine_ani_name.
    b.Int(1).Int(4).Str("piece").Int(4).Str(nullptr).Strs({"a", std::nullopt, "c"}).Str("skin");
    Asset("Configs/CollectConfig", b.Get());
    Bytes empty;
    empty.Int(1).Int(5).Str("").Int(0).Str("").Strs({}).Str("");

    auto c = Mgr().GetConfig<CollectConfig>(4);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->describe(), std::nullopt);
    // The missing entry keeps its place in the array, so the index of "c" stays 2.
    EXPECT_THAT(c->path(), ElementsAre("a", std::nullopt, "c"));
    EXPECT_EQ(c->spine_ani_name(), "skin");

    Asset("Configs/CollectConfig", empty.Get());
    // Without this the cached table would still answer, and it has no record 5.
    Mgr().ClearConfig();
    auto e = Mgr().GetConfig<CollectConfig>(5);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name(), std::nullopt);
    EXPECT_TRUE(e->path().empty());
}

TEST_F(ConfigTest, DuplicateIdsKeepTheFirstAndReportTheRest) {
    Bytes b;
    b.Int(3);
    AdRecord(b, 3, "first", "a", 1, 0);
    AdRecord(b, 3, "second", "b", 2, 1);
    AdRecord(b, 4, "other", "c", 3, 0);
    Asset("Configs/ADRestriction", b.Get());

    // Counts the records that were kept: three are read, one is dropped.
    EXPECT_EQ(Mgr().GetConfigSize<ADRestriction>(), 2);
    EXPECT_EQ(Mgr().GetConfig<ADRestriction>(3)->name(), "first");
    // The Chinese text says that a duplicate config exists. The dump after it is of the dropped
    // record, "second", and not of the one that stays.
    EXPECT_THAT(errors, ElementsAre("存在重复配置:id:3\n name:second\n key:b\n max:2\n free:1"));
    auto all = Mgr().GetAllConfig<ADRestriction>();
    ASSERT_EQ(all.size(), 2u);
    // Reading goes on after a duplicate, so the record behind it moves up to index 1.
    EXPECT_EQ(all[1]->id(), 4);
}

TEST_F(ConfigTest, ZeroOrNegativeCountIsAnEmptyTable) {
    for (int32_t count : {0, -1}) {
        SCOPED_TRACE(count);
        // The empty table of the round before is cached like any other and has to go first.
        Mgr().ClearConfig();
        Asset("Configs/ADRestriction", Bytes().Int(count).Get());
        EXPECT_TRUE(Mgr().GetAllConfig<ADRestriction>().empty());
        EXPECT_EQ(Mgr().GetConfig<ADRestriction>(0), nullptr);
        EXPECT_TRUE(Mgr().LoadConfigNoCache<ADRestriction>().empty());
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ConfigTest, DamagedTableFailsOnceAndKeepsWhatWasRead) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    Bytes one;
    // Promises three records. The first two cases build on this one whole record and then break
    // off inside the second.
    one.Int(3);
    AdRecord(one, 1, "a", "k", 1, 0);
    Bytes cutInString = one;
    cutInString.Int(2).Int(10).Raw({'a', 'b'});  // the name promises ten bytes
    Bytes cutInInt = one;
    cutInInt.Int(2).Str("b").Str("k").Raw({1, 0});  // max is cut in half
    const Case cases[] = {
        {"cut inside a string", cutInString.Get()},
        {"cut inside an int", cutInInt.Get()},
        {"count without records", Bytes().Int(2).Get()},
        {"no count at all", {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mgr().ClearConfig();
        Asset("Configs/ADRestriction", c.bytes);
        // Throws even where record 1 was read whole before the damage: the first lookup reports
        // the failure, not the partial result.
        EXPECT_THROW(Mgr().GetConfig<ADRestriction>(1), DataError);
        // Registered before the read: later lookups answer from what was read and do not read again,
        // even once the asset is mended.
        Bytes good;
        good.Int(2);
        AdRecord(good, 1, "a", "k", 1, 0);
        AdRecord(good, 2, "b", "k", 1, 0);
        Asset("Configs/ADRestriction", good.Get());
        // The cases with a whole record are longer than 8 bytes. The bare count has 4 bytes and
        // the cut count 2, so nothing can have been read from those.
        const int partial = c.bytes.size() > 8 ? 1 : 0;
        EXPECT_EQ(Mgr().GetConfigSize<ADRestriction>(), partial);
        // Record 2 exists only in the mended asset, so finding it would mean that the table had
        // been read a second time.
        EXPECT_EQ(Mgr().GetConfig<ADRestriction>(2), nullptr);
        EXPECT_EQ(Mgr().GetConfig<ADRestriction>(1) != nullptr, partial == 1);
    }
}

TEST_F(ConfigTest, MissingAssetFailsOnce) {
    const std::string shipped = engine::Application::assetPath();
    engine::Application::assetPath(std::filesystem::temp_directory_path() / "bingo_no_assets_here");
    // Makes sure that a table loaded earlier from the real folder can't answer in place of the
    // missing file.
    engine::Resources::UnloadUnusedAssets();
    EXPECT_THROW(Mgr().GetConfig<YmxConfig>(6), DataError);
    // The empty table was registered before the read failed, so the second lookup finds no record
    // and does not throw.
    EXPECT_EQ(Mgr().GetConfig<YmxConfig>(6), nullptr);
    // The uncached load has no registered table to fall back on, so it tries the file again and
    // throws again.
    EXPECT_THROW(Mgr().LoadConfigNoCache<YmxConfig>(), DataError);
    engine::Application::assetPath(shipped);
}

// A shipped table that was damaged after the build (truncated, zeroed, a bit flipped) is told from a
// sound one by the checksum list configc wrote beside the tables, and every failure names the file.
TEST_F(ConfigTest, ADamagedShippedTableIsDetectedAndNamed) {
    namespace fs = std::filesystem;
    const std::string shipped = engine::Application::assetPath();
    // The process id keeps test runs that happen at the same time out of each other's folder.
    const fs::path assets =
        fs::temp_directory_path() / ("bingo_damaged_assets_" + std::to_string(::getpid()));
    const fs::path table = assets / "Configs" / "AwardConfig.bytes";
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string sound = read(fs::path(shipped) / "Configs" / "AwardConfig.bytes");
    // One case keeps the first 30 bytes, which damages the table only if it is longer than that.
    ASSERT_GT(sound.size(), 40u);
    std::string flipped = sound, zeroed(sound.size(), '\0'), grown = sound + "x";
    // Flips one bit in the middle byte. Like the zeroed copy, the result keeps its length, so a
    // comparison of sizes would not notice it.
    flipped[sound.size() / 2] ^= 0x04;
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;  // "" for none
    };
    for (auto& c : std::vector<Case>{
             {"sound", sound, ""},
             {"a bit flipped", flipped, "bytes that do not match the build's checksum list"},
             {"zeroed", zeroed, "bytes that do not match the build's checksum list"},
             {"truncated to nothing", "", "0 bytes that do not match"},
             {"cut short", sound.substr(0, 30), "30 bytes that do not match"},
             {"a byte more", grown, "bytes that do not match"},
         }) {
        SCOPED_TRACE(c.what);
        // Each round starts from a fresh copy of the shipped folder, checksum list included, and
        // then replaces this one table.
        fs::remove_all(assets);
        fs::create_directories(assets);
        fs::copy(fs::path(shipped) / "Configs", assets / "Configs");
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the load below.
        std::ofstream(table, std::ios::binary | std::ios::trunc) << c.bytes;
        engine::Application::assetPath(assets.string());
        // Two layers can hold the table of the round before, the resource cache and ConfigMgr, and
        // both must be emptied to make the new bytes count.
        engine::Resources::UnloadUnusedAssets();
        Mgr().ClearConfig();
        if (!*c.error) {
            EXPECT_GT(Mgr().GetConfigSize<AwardConfig>(), 0);
            continue;
        }
        // Caught by hand instead of with EXPECT_THROW, because the message has to be examined too.
        try {
            Mgr().GetAllConfig<AwardConfig>();
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            EXPECT_THAT(e.what(), HasSubstr(table.string() + ": damaged table: "));
            EXPECT_THAT(e.what(), HasSubstr(c.error));
        }
    }
    // Without the list (a hand-made asset folder) a table that still reads is taken, and one that does
    // not read names its file.
    fs::remove(assets / "Configs" / "checksums.txt");
    // The same cut as above, but with no list to compare against, so here the reader itself has to
    // notice that the bytes run out.
    std::ofstream(table, std::ios::binary | std::ios::trunc) << sound.substr(0, 30);
    engine::Resources::UnloadUnusedAssets();
    Mgr().ClearConfig();
    try {
        Mgr().GetAllConfig<AwardConfig>();
        ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
        EXPECT_THAT(e.what(), HasSubstr(table.string() + ": damaged table: "));
    }
    // The real path goes back before the folder is deleted, so that later tests load from the
    // shipped tables again.
    engine::Application::assetPath(shipped);
    engine::Resources::UnloadUnusedAssets();
    fs::remove_all(assets);
}

TEST_F(ConfigTest, ClassWithoutPathGivesAnEmptyTable) {
    EXPECT_EQ(Mgr().GetConfig<config_probe::NoPathConfig>(1), nullptr);
    // The second call is answered from the registered empty table, which is why the list below
    // holds one message and not two.
    EXPECT_EQ(Mgr().GetConfigSize<config_probe::NoPathConfig>(), 0);
    EXPECT_THAT(errors, ElementsAre("加载配置失败:config_probe::NoPathConfig"));  // reported once
    // Comes after the check of errors, so a message it might log would not be counted there.
    EXPECT_TRUE(Mgr().LoadConfigNoCache<config_probe::NoPathConfig>().empty());
}

TEST_F(ConfigTest, ClearAndNoCacheMakeNewRecords) {
    Bytes b;
    b.Int(1);
    AdRecord(b, 7, "x", "k", 3, 0);
    Asset("Configs/ADRestriction", b.Get());

    auto first = Mgr().GetConfig<ADRestriction>(7);
    ASSERT_TRUE(first);
    EXPECT_EQ(Mgr().GetConfig<ADRestriction>(99), nullptr);  // a miss does not reload
    EXPECT_EQ(Mgr().GetConfig<ADRestriction>(7), first);

    auto fresh = Mgr().LoadConfigNoCache<ADRestriction>();
    ASSERT_EQ(fresh.size(), 1u);
    // Compares pointers: the same id and content, but a separate object.
    EXPECT_NE(fresh.Get(7), first);
    EXPECT_EQ(Mgr().GetConfig<ADRestriction>(7), first);  // the cache is left alone

    Mgr().ClearConfig();
    auto again = Mgr().GetConfig<ADRestriction>(7);
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    // The shared pointer keeps the old record alive after ClearConfig, so its text can still be
    // compared with that of the new one.
    EXPECT_EQ(again->ToString(), first->ToString());
}

TEST_F(ConfigTest, EveryClassNamesItsTable) {
    ASSERT_EQ(ConfigClasses().size(), 18u);
    for (const auto& c : ConfigClasses()) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(c.path, "Configs/" + std::string(c.name));
        EXPECT_EQ(FindConfigClass(c.name), &c);
        ASSERT_FALSE(c.fields.empty());
        EXPECT_EQ(c.fields[0].name, "id");
        EXPECT_EQ(c.make()->FieldSpecs().data(), c.fields.data());
    }
}

// --- Shipped tables, as the build made them ---

template <class... T>
ConfigSet LoadThroughTheGame() {
    ConfigSet set;
    // The lambda has no parameter to deduce R from, so the fold below names the type through
    // operator(). It loads the tables in the order they are listed.
    auto add = [&]<class R>() {
        auto name = std::string(R::configInfo.Path).substr(8);
        // A table without records adds no key here. The caller's set[...] then creates an empty
        // list, which its check for empty tables catches.
        for (auto& r : ConfigMgr::Instance()->GetAllConfig<R>()) set[name].push_back(r);
    };
    (add.template operator()<T>(), ...);
    return set;
}

TEST_F(ConfigTest, ShippedTablesLoadAndPassTheChecks) {
    ConfigSet set =
        LoadThroughTheGame<ADRestriction, AwardConfig, BingoGameConfig, BoxConfig, CardCountConfig,
                           CollectConfig, DLConfig, EmailConfig, ExchangeConditionsConfig, GoldConfig,
                           LevelConfig, PrizeConfig, PrizeServerConfig, ScratchCardConfig, ShopConfig,
                           SlotsGame1Config, TurntableConfig, YmxConfig>();
    EXPECT_TRUE(errors.empty()) << errors.front();
    for (const auto& c : ConfigClasses()) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_FALSE(set[std::string(c.name)].empty());
        // Nothing after the last record.
        std::ifstream in(std::string(BINGO_BINARY_DIR) + "/assets/" + std::string(c.path) + ".bytes",
                         std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::shared_ptr<const BaseConfig>> records;
        EXPECT_EQ(c.parse(bytes, records), static_cast<int>(bytes.size()));
    }
    std::vector<std::string> problems;
    for (const auto& p : CheckConfigs(set)) problems.push_back(FormatConfigProblem(p, p.table));
    EXPECT_THAT(problems, ::testing::IsEmpty());

    auto mail = ConfigMgr::Instance()->GetConfig<EmailConfig>(0);
    ASSERT_TRUE(mail);
    EXPECT_TRUE(!mail->user_pwd() || mail->user_pwd()->empty()) << "the password is a setting";
}

}  // namespace

// --- The offline object store ---

namespace config_probe {
// Reading must follow the order of writing, the int first and then the string. The class sits in a
// named namespace because the store builds the file name from the qualified class name.
struct StoredProbe : IStreamData {
    int32_t value = 0;
    std::string text;
    void WriteStreamData(Stream& s) override {
        Util::WriteInt(s, value);
        Util::WriteString(s, text);
    }
    void ReadStreamData(Stream& s) override {
        value = Util::ReadInt(s);
        text = Util::ReadString(s);
    }
};
}  // namespace config_probe

namespace {

TEST_F(ConfigTest, SerializeDataStoresAnObjectPerClass) {
    auto dir = std::filesystem::temp_directory_path() / ("bingo_sd_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto& sd = SerializeData::InstanceSD();
    EXPECT_EQ(&sd, &SerializeData::InstanceSD());
    // Neither this folder nor its parent exists at this point, so the write below also shows that
    // the store creates them.
    sd.folder((dir / "Configs").string());
    std::vector<std::string> warnings;
    auto token = engine::Debug::messageReceived() +=
        [&](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Warning) warnings.push_back(m);
        };

    // A missing file gives null and no exception.
    EXPECT_EQ(sd.LoadStreamData<config_probe::StoredProbe>(), nullptr);  // no file yet
    config_probe::StoredProbe probe;
    probe.value = 42;
    probe.text = "hello";
    sd.WriteStreamData(probe);
    auto back = sd.LoadStreamData<config_probe::StoredProbe>();
    // Must come before the ASSERTs: they can leave the test early, and the handler refers to the
    // local warnings list.
    engine::Debug::messageReceived() -= token;

    ASSERT_TRUE(back);
    EXPECT_EQ(back->value, 42);
    EXPECT_EQ(back->text, "hello");
    // Three calls, three warnings: the load that found nothing, the write and the second load each
    // log the file's path.
    ASSERT_EQ(warnings.size(), 3u);
    // The "::" of the qualified name becomes "." in the file name, and there is no extension.
    const std::string file = (dir / "Configs" / "config_probe.StoredProbe").string();
    EXPECT_THAT(warnings, ::testing::Each(file));
    EXPECT_TRUE(sd.IsExistFile(file));
    std::filesystem::remove_all(dir);
}

}  // namespace
