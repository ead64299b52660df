#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "configc/ConfigJson.h"
#include "data/ConfigRecords.h"
#include "engine/core/Debug.h"

// The program has to declare this itself; it is handed to posix_spawn so that the child inherits
// the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// JSON -> table bytes -> the game's reader -> dump. Float values that are not whole numbers show that a
// float field is read as a float; the order of the dump lines is the layout's.
TEST(ConfigcTest, EveryRecordClassRoundTrips) {
    struct Case {
        const char* cls;
        const char* json;
        const char* dump;
    };
    const Case cases[] = {
        {"ADRestriction", R"({"id":7,"name":"x","key":"k","max":3,"free":0})",
         "id:7\n name:x\n key:k\n max:3\n free:0"},
        {"AwardConfig", R"({"id":1,"name":"Cells","collect_ids":[2,1],"cout":[0.5,0],"odds":[4500,2500]})",
         "id:1\n name:Cells\n collect_ids:int32[2]\n cout:float[2]\n odds:int32[2]"},
        {"BingoGameConfig", R"({"id":6,"collect_id":0,"odds":2000,"odds_ball":1500,"ball_numbers":[1,2,3]})",
         "id:6\n collect_id:0\n odds:2000\n odds_ball:1500\n ball_numbers:int32[3]"},
        {"BoxConfig",
         R"({"id":1,"name":"Wood","per_score":1.25,"total_score":300.5,"collect_ids":[1],"cout":[0],"odds":[10000]})",
         "id:1\n name:Wood\n per_score:1.25\n total_score:300.5\n collect_ids:int32[1]\n cout:float[1]\n "
         "odds:int32[1]"},
        {"CardCountConfig", R"({"id":4,"name":"four","cell_coins":500,"cell_dollars":[0.1]})",
         "id:4\n name:four\n cell_coins:500\n cell_dollars:float[1]"},
        {"CollectConfig",
         R"({"id":2,"name":"金币","type":2,"describe":null,"path":["a",null,"c"],"spine_ani_name":"coin"})",
         "id:2\n name:金币\n type:2\n describe:\n path:string[3]\n spine_ani_name:coin"},
        {"DLConfig", R"({"id":3,"range":0.1,"range_award":[1,51],"is_specil_range":true})",
         "id:3\n range:0.1\n range_award:int32[2]\n is_specil_range:True"},
        {"EmailConfig", R"({"id":0,"user_name":"a@b.c","user_pwd":"","receive_email_adress":"d@e.f"})",
         "id:0\n user_name:a@b.c\n user_pwd:\n receive_email_adress:d@e.f"},
        {"ExchangeConditionsConfig", R"({"id":4,"name":"n","condition":-5,"exchange":2147483647})",
         "id:4\n name:n\n condition:-5\n exchange:2147483647"},
        {"GoldConfig", R"({"id":1,"range":1000.5,"range_award":[100,200]})",
         "id:1\n range:1000.5\n range_award:int32[2]"},
        {"LevelConfig",
         R"({"id":0,"exp":100,"unlock":2,"once_exp":10,"upgrade_awards_id":[],"upgrade_award_count":[1.5,2.5]})",
         "id:0\n exp:100\n unlock:2\n once_exp:10\n upgrade_awards_id:int32[0]\n "
         "upgrade_award_count:float[2]"},
        {"PrizeConfig",
         R"({"id":1,"name":"Teapot","chips":20,"path":"p","description":"%1 left\\n","puzzlePath":"q","puzzleName":"r"})",
         "id:1\n name:Teapot\n chips:20\n path:p\n description:%1 left\\n\n puzzlePath:q\n puzzleName:r"},
        {"PrizeServerConfig",
         R"({"id":1,"name":"n","range":[5,8.5],"award_rang":[50,101,20,51],"cell":1,"max":10.5})",
         "id:1\n name:n\n range:float[2]\n award_rang:int32[4]\n cell:1\n max:10.5"},
        {"ScratchCardConfig",
         R"({"id":10,"collect_id":4,"prize_id":1,"prize_max":5,"iconCount":3,"awardCount":0.25,"odds":250})",
         "id:10\n collect_id:4\n prize_id:1\n prize_max:5\n iconCount:3\n awardCount:0.25\n odds:250"},
        {"ShopConfig",
         R"({"id":9,"name":"Cards","coast":4.99,"coast_type":1,"item_type":9,"count":5,"path":"i","replacePath":null,"des":"d"})",
         "id:9\n name:Cards\n coast:4.99\n coast_type:1\n item_type:9\n count:5\n path:i\n replacePath:\n "
         "des:d"},
        {"SlotsGame1Config", R"({"id":1,"name":"Coins","odds":4000,"collect_id":2,"award":300.75})",
         "id:1\n name:Coins\n odds:4000\n collect_id:2\n award:300.75"},
        {"TurntableConfig",
         R"({"id":12,"collect_id":0,"cout":0,"angle":330,"probability":4200,"icon_path":"t","localScale":[1.2,1.2,1]})",
         "id:12\n collect_id:0\n cout:0\n angle:330\n probability:4200\n icon_path:t\n localScale:float[3]"},
        {"YmxConfig", R"({"id":6,"range":-1.5,"range_award":[1,2]})",
         "id:6\n range:-1.5\n range_award:int32[2]"},
    };
    ASSERT_EQ(std::size(cases), ConfigClasses().size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        const ConfigClass* cls = FindConfigClass(c.cls);
        ASSERT_TRUE(cls);
        std::vector<std::string> errors;
        auto records = ReadJsonTable(*cls, std::string("[") + c.json + "]", "t.json", errors);
        ASSERT_THAT(errors, ::testing::IsEmpty());
        auto bytes = EncodeTable(records);
        std::vector<std::shared_ptr<const BaseConfig>> back;
        EXPECT_EQ(cls->parse(bytes, back), static_cast<int>(bytes.size()));
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0]->ToString(), c.dump);
    }
}

// Each error starts with the file, then the record by its id, or by its zero-based position when
// no id can be read, then the field and the problem.
TEST(ConfigcTest, SourceProblemsNameFileRecordAndField) {
    struct Case {
        const char* json;
        // Expected errors in the order reported. Each is matched as a prefix, so the reader may
        // add detail after it.
        std::vector<std::string> errors;
    };
    // The first text is 48 characters long and stops after a comma, so the error is placed at
    // column 49, just past the end. 2147483648 is one more than the largest int32. The record
    // without an id shows that reading goes on after a problem: it reports both the missing id and
    // the unknown field.
    const Case cases[] = {
        {R"([{"id":7,"name":"x","key":"k","max":3,"free":0},)", {"t.json: line 1, column 49: syntax error"}},
        {R"({"id":7})", {"t.json: the table must be a JSON array of records, found an object"}},
        {R"([{"id":7,"name":"x","key":"k","max":"3","free":0}])",
         {"t.json: record id 7: max: expected an int32, found a string"}},
        {R"([{"id":7,"name":"x","key":"k","max":3.5,"free":0}])",
         {"t.json: record id 7: max: expected an int32, found the number 3.5"}},
        {R"([{"id":7,"name":"x","key":"k","max":2147483648,"free":0}])",
         {"t.json: record id 7: max: 2147483648 does not fit in int32"}},
        {R"([{"id":7,"name":"x","max":3,"free":0}])", {"t.json: record id 7: key: missing (string)"}},
        {R"([{"name":"x","key":"k","max":3,"free":0,"fre":1}])",
         {"t.json: record at position 0: id: missing (int32)",
          "t.json: record at position 0: fre: unknown field"}},
        {R"([{"id":7,"name":"x","key":"k","max":3,"free":0}, 5])",
         {"t.json: record at position 1: expected an object with the record's fields, found the whole number "
          "5"}},
    };
    const ConfigClass* ad = FindConfigClass("ADRestriction");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<std::string> errors;
        auto records = ReadJsonTable(*ad, c.json, "t.json", errors);
        // The counts must match before the loop, which indexes both lists with the same i.
        ASSERT_EQ(errors.size(), c.errors.size()) << ::testing::PrintToString(errors);
        for (size_t i = 0; i < errors.size(); ++i) EXPECT_THAT(errors[i], ::testing::StartsWith(c.errors[i]));
        // The bound is 1 because the last case holds one good record before the stray 5; the other
        // cases have no good record.
        EXPECT_LE(records.size(), 1u);  // only a record without problems is kept
    }

    // Arrays name the element; floats must fit.
    const ConfigClass* award = FindConfigClass("AwardConfig");
    std::vector<std::string> errors;
    // One record with three bad fields gives three errors, in field order. Element numbers count
    // from zero, so true in [1,true] is element 1. 1e39 is a valid double but exceeds the largest
    // float, about 3.4e38. The null name is accepted and adds no error.
    ReadJsonTable(*award, R"([{"id":1,"name":null,"collect_ids":[1,true],"cout":[1e39],"odds":{}}])",
                  "a.json", errors);
    EXPECT_THAT(errors, ::testing::ElementsAre(
                            "a.json: record id 1: collect_ids: element 1: expected an int32, found a bool",
                            "a.json: record id 1: cout: element 0: 1e+39 is outside float's range",
                            "a.json: record id 1: odds: expected an array of int32, found an object"));
}

// --- The command line ---

struct Outcome {
    // Stays at -1 if the program could not be started or did not exit normally, so it can't be
    // mistaken for one of the exit codes tested here.
    int exit = -1;
    std::string out, err;
};

// Reads the file byte for byte, which the binary tables need. A file that cannot be opened gives
// an empty string.
std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test works in its own folder: src holds the JSON sources, out is left for the program to
// create, and the captured streams lie beside them.
class ConfigcCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time apart. A second
        // SetUp within one test gets the same path and so starts that folder afresh.
        dir = fs::temp_directory_path() / ("bingo_configc_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "src");
        // A complete set is copied because a missing table is itself an error; a test can then
        // spoil one file and know that the failure comes from that file.
        for (const auto& e : fs::directory_iterator(fs::path(BINGO_SOURCE_DIR) / "assets" / "config"))
            if (e.path().extension() == ".json") fs::copy_file(e.path(), dir / "src" / e.path().filename());
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program with these arguments, waits for it to end and returns its exit code and
    // output. Each call overwrites the stdout and stderr files of the one before.
    Outcome Configc(std::vector<std::string> args) {
        args.insert(args.begin(), BINGO_CONFIGC);
        std::vector<char*> argv;
        // The pointers refer to the strings in args, so args must not change after this loop. That
        // is why the program path is inserted first.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Output goes to files and not pipes: the parent reads only after the child has ended, and
        // a full pipe would block both.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        Outcome run;
        // posix_spawn returns 0 on success and takes argv[0] as a path, without searching PATH.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            // A signal (a crash) leaves exit at -1.
            if (WIFEXITED(status)) run.exit = WEXITSTATUS(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        run.out = Slurp(out);
        run.err = Slurp(err);
        return run;
    }
    // Replaces or adds a source file. The temporary stream closes at the end of the statement, so
    // the text is on file before the program is run.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / "src" / name, std::ios::binary) << text;
    }
    void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path dir;
};

// Covers the good path: the project's own tables build and pass the check, then a small table with
// known contents is rebuilt into the same folder and dumped.
TEST_F(ConfigcCliTest, BuildsEveryTableAndDumpsOne) {
    Outcome build = Configc({"build", (dir / "src").string(), (dir / "out").string()});
    ASSERT_EQ(build.exit, 0) << build.err;
    for (const auto& c : ConfigClasses())
        EXPECT_TRUE(fs::is_regular_file(dir / "out" / (std::string(c.name) + ".bytes"))) << c.name;
    EXPECT_EQ(Configc({"check", (dir / "src").string()}).exit, 0);

    // The ids 7, 50, 1 are deliberately unsorted: the dump must keep the order of the source. The
    // null name must come out as an empty value.
    Write(
        "ADRestriction.json",
        R"([{"id":7,"name":"x","key":"k","max":3,"free":0},{"id":50,"name":"cat","key":"c","max":1,"free":1},
              {"id":1,"name":null,"key":"b","max":2,"free":0}])");
    ASSERT_EQ(Configc({"build", (dir / "src").string(), (dir / "out").string()}).exit, 0);
    Outcome dump = Configc({"dump", "ADRestriction", (dir / "out" / "ADRestriction.bytes").string()});
    EXPECT_EQ(dump.exit, 0) << dump.err;
    // Compared in full: a blank line stands between records, and the last one ends with a single
    // line break.
    EXPECT_EQ(dump.out,
              "id:7\n name:x\n key:k\n max:3\n free:0\n\n"
              "id:50\n name:cat\n key:c\n max:1\n free:1\n\n"
              "id:1\n name:\n key:b\n max:2\n free:0\n");
}

TEST_F(ConfigcCliTest, BadSourcesStopTheBuildWithTheirPlace) {
    struct Case {
        const char* file;
        const char* text;
        // Starts at /src because the folder before it differs from run to run; it is looked for
        // anywhere in stderr.
        const char* message;
    };
    // The first text has 10 characters, so the syntax error is at column 11. The others cover a
    // wrong type, a missing field, a filled-in password, and a file whose name matches no record
    // class.
    const Case cases[] = {
        {"AwardConfig.json", "[{\"id\": 1,", "/src/AwardConfig.json: line 1, column 11: syntax error"},
        {"YmxConfig.json", R"([{"id":6,"range":"far","range_award":[1,2]}])",
         "/src/YmxConfig.json: record id 6: range: expected a float, found a string"},
        {"YmxConfig.json", R"([{"id":6,"range_award":[1,2]}])",
         "/src/YmxConfig.json: record id 6: range: missing"},
        {"EmailConfig.json", R"([{"id":0,"user_name":"a","user_pwd":"secret","receive_email_adress":"b"}])",
         "/src/EmailConfig.json: record id 0: user_pwd: a password must not ship in the table"},
        {"Unknown.json", "[]", "/src/Unknown.json: no record class is named Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Rebuilds the folder so that the file spoiled by the previous case does not add its own
        // error to this one.
        SetUp();
        Write(c.file, c.text);
        for (const char* cmd : {"check", "build"}) {
            // The std::string makes this a comparison of text; two char pointers would compare
            // addresses. Only build takes an output folder.
            Outcome run = cmd == std::string("check")
                              ? Configc({cmd, (dir / "src").string()})
                              : Configc({cmd, (dir / "src").string(), (dir / "out").string()});
            EXPECT_EQ(run.exit, 1) << cmd;
            EXPECT_THAT(run.err, HasSubstr(c.message)) << cmd;
        }
        // SetUp removed any earlier out folder, so its absence shows that the failed build did not
        // even create it.
        EXPECT_FALSE(fs::exists(dir / "out")) << "nothing is written when a check fails";
    }
    // Starts from a full set again, then takes one table away: leaving out a source is an error,
    // not an empty table.
    SetUp();
    fs::remove(dir / "src" / "GoldConfig.json");
    Outcome run = Configc({"check", (dir / "src").string()});
    EXPECT_EQ(run.exit, 1);
    EXPECT_THAT(run.err, HasSubstr("/src/GoldConfig.json: missing"));
}

// The dump command must answer broken input with exit code 1 and a message. A crash would leave
// exit at -1 and fail the comparison.
TEST_F(ConfigcCliTest, DamagedBinaryIsAnErrorNotACrash) {
    ASSERT_EQ(Configc({"build", (dir / "src").string(), (dir / "out").string()}).exit, 0);
    const fs::path good = dir / "out" / "TurntableConfig.bytes";
    std::string raw = Slurp(good);
    std::vector<uint8_t> bytes(raw.begin(), raw.end());
    // Makes sure that the cut at 37 bytes below stays inside the buffer and really shortens it.
    ASSERT_GT(bytes.size(), 40u);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<uint8_t> huge = bytes;
    // Six 4-byte values come first: the record count, then id, collect_id, cout, angle and
    // probability. The string's count therefore starts at byte 24.
    huge[4 + 4 + 4 + 4 + 4 + 4] = 0xff;  // the first icon_path's count: far past the end
    // Byte 27 is the highest byte of the little-endian count. With 0x7f there and 0xff in the
    // lowest byte, the count is at least 2130706687 and still positive as an int32.
    huge[4 + 4 + 4 + 4 + 4 + 4 + 3] = 0x7f;
    std::vector<uint8_t> trailing = bytes;
    // The records stay intact, so only a check for leftover bytes can notice this one.
    trailing.push_back(0);
    const Case cases[] = {
        {"cut short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 37), "damaged table after"},
        {"absurd string count", huge, "damaged table after 0 records"},
        {"bytes after the last record", trailing, "1 bytes after the last record"},
        {"empty file", {}, "damaged table after 0 records"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "bad.bytes";
        WriteBytes(file, c.bytes);
        Outcome run = Configc({"dump", "TurntableConfig", file.string()});
        EXPECT_EQ(run.exit, 1);
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }

    // Exit code 2 answers a bad request, such as an unknown class or command; a file that is
    // missing or damaged gives 1.
    EXPECT_EQ(Configc({"dump", "NoSuchConfig", good.string()}).exit, 2);
    EXPECT_EQ(Configc({"dump", "TurntableConfig", (dir / "missing.bytes").string()}).exit, 1);
    EXPECT_EQ(Configc({"frobnicate"}).exit, 2);
}

// Of two records with the same id the first is kept. The dropped one is reported on stderr, and
// the exit code stays 0.
TEST_F(ConfigcCliTest, DumpDropsDuplicatesLikeTheGame) {
    // The sources use different ids, and the duplicate is made in the built bytes afterwards, so
    // that what is tested is the reading of a table.
    Write("YmxConfig.json",
          R"([{"id":6,"range":1,"range_award":[1,2]},{"id":7,"range":2,"range_award":[]}])");
    ASSERT_EQ(Configc({"build", (dir / "src").string(), (dir / "out").string()}).exit, 0);
    // Two records with the id 6: change the second record's id in place.
    std::string raw = Slurp(dir / "out" / "YmxConfig.bytes");
    std::vector<uint8_t> bytes(raw.begin(), raw.end());
    // The sum is 24: 4 bytes each for the record count, id, range and the array's length, then 8
    // for its two int32 elements.
    const size_t second = 4 + 4 + 4 + 4 + 8;  // count, then id, range, range_award of the first record
    // Confirms that the offset really lands on the second id before it is overwritten; a changed
    // layout stops the test here. One byte is enough because the value is small and stored low
    // byte first.
    ASSERT_EQ(bytes[second], 7);
    bytes[second] = 6;
    WriteBytes(dir / "dup.bytes", bytes);
    Outcome run = Configc({"dump", "YmxConfig", (dir / "dup.bytes").string()});
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.out, "id:6\n range:1\n range_award:int32[2]\n");
    EXPECT_THAT(run.err, HasSubstr("存在重复配置:id:6\n range:2\n range_award:int32[0]"));
}

}  // namespace
