#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"
#include "engine/storage/PlayerPrefs.h"
#include "state/GameData.h"
#include "state/SaveKeys.h"

namespace {

namespace fs = std::filesystem;

// A wrong type or a narrowing value is refused at compile time, not stored under a second type.
template <class K, class V>
concept Settable = requires(const K& k, const V& v) {
    GameData::Set(k, v);
};
static_assert(Settable<keys::Key<int>, int> && Settable<keys::Key<float>, float>);
static_assert(Settable<keys::Key<std::string>, const char*> && Settable<keys::FamilyKey<int>, int>);
static_assert(!Settable<keys::Key<int>, double> && !Settable<keys::Key<int>, float>);
static_assert(!Settable<keys::Key<float>, double> && !Settable<keys::Key<float>, int>);
static_assert(!Settable<keys::Key<int>, std::string> && !Settable<keys::Key<std::string>, int>);
static_assert(std::is_same_v<decltype(GameData::Get(keys::Ymx)), float>);
static_assert(std::is_same_v<decltype(GameData::Get(keys::LastPlayDate)), std::string>);

// rest matches form: '#' a decimal number, '*' a run of letters and digits, anything else itself.
bool MatchesForm(std::string_view rest, std::string_view form) {
    size_t i = 0;
    for (char f : form) {
        if (f == '#' || f == '*') {
            size_t start = i;
            while (i < rest.size() && (f == '#' ? std::isdigit(static_cast<unsigned char>(rest[i]))
                                                : std::isalnum(static_cast<unsigned char>(rest[i]))))
                ++i;
            if (i == start) return false;
        } else if (i >= rest.size() || rest[i++] != f) {
            return false;
        }
    }
    return i == rest.size();
}

bool Listed(const std::string& key, const std::set<std::string>& adKeys) {
    for (const char* name : keys::kFixed)
        if (key == name) return true;
    for (const auto& family : keys::kFamilies)
        if (key.starts_with(family.prefix) &&
            MatchesForm(key.substr(std::strlen(family.prefix)), family.form))
            return true;
    for (const auto& ad : adKeys)
        if (key == ad || key == ad + keys::kAdLimitSuffix) return true;
    return false;
}

TEST(SaveKeysTest, TheListsNameEachKeyOnceAndTellFamiliesApart) {
    std::set<std::string> seen;
    for (const char* name : keys::kFixed) EXPECT_TRUE(seen.insert(name).second) << name;
    for (const auto& family : keys::kFamilies)
        EXPECT_TRUE(seen.insert(family.prefix).second) << family.prefix;
    const std::set<std::string> ads{"AdViews_Balloon"};
    struct Case {
        std::string key;
        bool listed;
    };
    for (const Case& c : std::vector<Case>{{keys::Item(12).name, true},
                                           {keys::YmxPiece(6, 25).name, true},
                                           {keys::YmxLimit(7).name, true},
                                           {keys::AddressSave(2).name, true},
                                           {keys::RedeemOutbox("0f3a9c"), true},
                                           {keys::AdLimit("AdViews_Balloon").name, true},
                                           {"AdViews_Balloon", true},
                                           {"gold", true},
                                           {"Gold", false},  // a typo is a new key
                                           {"Item_", false},
                                           {"Item_x", false},
                                           {"YMX_6", false},
                                           {"YMX_6_", false},
                                           {"AdViews_Other", false},
                                           {"REDEEM_OUTBOX_", false}}) {
        EXPECT_EQ(Listed(c.key, ads), c.listed) << c.key;
    }
}

// ---- every key a played game leaves in its store is listed ----

struct PlayedRun {
    const char* name;
    const char* args;    // after the data folder
    const char* preset;  // `bingo prefs set` arguments run first, one set a line
};

const PlayedRun kRuns[] = {
    {"autoplay_1_card", "--seed 5 --autoplay 3 --cards 1", ""},
    {"autoplay_4_cards", "--seed 9 --autoplay 3 --cards 4 --auto-daub", ""},
    {"home_flow", "--headless --seed 3 --now '2026-03-04 10:00:00' --script tests/app/home_flow.script", ""},
    {"one_card_game",
     "--headless --seed 5 --now '2026-03-04 10:00:00' --script tests/scripts/one_card_game.script", ""},
    {"prize_center",
     "--headless --seed 5 --now '2026-03-04 21:35:00' --script tests/scripts/prize_center.script", ""},
    {"scratch_card",
     "--headless --seed 5 --now '2026-03-04 10:00:00' --script tests/scripts/scratch_card.script", ""},
    {"keyboard_scratch_prizes",
     "--headless --seed 5 --now '2026-03-04 10:00:00' --script tests/scripts/keyboard_scratch_prizes.script",
     ""},
    {"keys_only_4_cards",
     "--headless --seed 5 --now '2026-03-04 10:00:00' --script tests/scripts/keys_only_4_cards.script",
     "Guide_1 int 1\nGuide_2 int 1\nGuide_3 int 1\nKey float 30"},
    {"shop_settings",
     "--headless --seed 5 --now '2026-03-04 10:00:00' --script tests/scripts/shop_settings.script",
     "Guide_1 int 1\nGuide_2 int 1\nGuide_3 int 1\ngold int 100000"},
    {"language_switch",
     "--headless --seed 5 --now '2026-03-04 10:00:00' --script tests/scripts/language_switch.script",
     "Guide_1 int 1\nGuide_2 int 1\nGuide_3 int 1"},
};

void PrintTo(const PlayedRun& run, std::ostream* os) {
    *os << run.name;
}

class PlayedKeysTest : public ::testing::TestWithParam<PlayedRun> {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("bingo-save-keys-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "shots");
    }
    void TearDown() override {
        engine::PlayerPrefs::Close();
        fs::remove_all(dir_);
    }
    // Runs the game in the test's own folders (screenshots land in shots/).
    int Bingo(const std::string& args) {
        std::string cmd = "cd '" + (dir_ / "shots").string() + "' && '" BINGO_BINARY_DIR "/bingo' " + args +
                          " --data-dir '" + (dir_ / "data").string() + "' >'" + (dir_ / "out.txt").string() +
                          "' 2>&1";
        return std::system(cmd.c_str());
    }
    fs::path dir_;
};

TEST_P(PlayedKeysTest, EveryStoredKeyIsListed) {
    const PlayedRun& run = GetParam();
    std::istringstream preset(run.preset);
    for (std::string line; std::getline(preset, line);) ASSERT_EQ(Bingo("prefs set " + line), 0) << line;
    std::string args = std::regex_replace(run.args, std::regex("tests/"), BINGO_SOURCE_DIR "/tests/");
    ASSERT_EQ(Bingo(args), 0) << std::ifstream(dir_ / "out.txt").rdbuf();

    std::set<std::string> adKeys;
    for (auto& ad : ConfigMgr::Instance()->GetAllConfig<ADRestriction>())
        if (ad->key()) adKeys.insert(*ad->key());
    ASSERT_FALSE(adKeys.empty());
    ASSERT_TRUE(engine::PlayerPrefs::Open((dir_ / "data").string()));
    auto entries = engine::PlayerPrefs::Entries();
    EXPECT_GT(entries.size(), 20u);  // the run did write its state
    for (auto& e : entries) EXPECT_TRUE(Listed(e.key, adKeys)) << "not in state/SaveKeys.h: " << e.key;
}

INSTANTIATE_TEST_SUITE_P(Runs, PlayedKeysTest, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- no key is spelled out at a call site ----

// A second line behind the runs above: a store call in src/ that names its key with a string literal
// (or builds one from a literal prefix) bypasses the list. The store's own command line (`bingo prefs`)
// takes the key from the user.
TEST(SaveKeysTest, NoSourceFileNamesAKeyByALiteral) {
    const std::regex call(
        R"((GetData|SetData)\s*(<[^>]*>)?\s*\(\s*"|GetRanged\s*\(\s*"|)"
        R"(PlayerPrefs::(Get|Set)(Int|Float|String)\s*\(\s*"|PlayerPrefs::(HasKey|DeleteKey|Find)\s*\(\s*")");
    const fs::path src = fs::path(BINGO_SOURCE_DIR) / "src";
    int files = 0;
    for (auto& f : fs::recursive_directory_iterator(src)) {
        if (!f.is_regular_file()) continue;
        auto rel = fs::relative(f.path(), src).generic_string();
        if (rel.starts_with("engine/") || rel == "state/SaveKeys.h") continue;
        if (f.path().extension() != ".cpp" && f.path().extension() != ".h") continue;
        ++files;
        std::ifstream in(f.path());
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            ++n;
            EXPECT_FALSE(std::regex_search(line, call)) << rel << ":" << n << ": " << line;
        }
    }
    EXPECT_GT(files, 50);
}

}  // namespace
