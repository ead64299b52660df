// The game itself is killed (SIGKILL) at random moments: 30 times within the first 100 ms of a new
// player's first launch, and 25 times while the bot plays on one player. After every kill the store
// must open with its invariants whole: the first start's keys all there or none, balances within
// their ranges, and the player's identity, once made, never changed. A script run that buys a skin
// in the shop is killed after each of its writes to the store in turn: the skin is owned exactly
// when its price was taken.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/storage/PlayerPrefs.h"

using engine::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

// The keys a first start writes, besides the ad limits (every "*_Ad_Limit").
const std::vector<std::string> kFirstStartKeys = {"FirstLoging",
                                                  "YMX_Limit_6",
                                                  "YMX_Limit_7",
                                                  "YMX_Limit_8",
                                                  "DailyFreeBuff_1",
                                                  "DailyFreeBuff_2",
                                                  "DailyFreeBuff_3",
                                                  "UserGuid",
                                                  "FistLoginTime",
                                                  "SpinIntersTime",
                                                  "SCRATCH_FREE_PLAY_TIMES"};

// Starts the game on dir, with its console silenced: the bot for that many games, or with 0 games
// ten headless frames (a start-up and no more). Returns its pid.
pid_t Start(const fs::path& dir, int games, int seed) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(120);
    std::string g = std::to_string(games), s = std::to_string(seed), d = dir.string();
    const std::string bin = std::string(BINGO_BINARY_DIR) + "/bingo";
    if (games == 0)
        execl(bin.c_str(), bin.c_str(), "--headless", "--frames", "10", "--seed", s.c_str(), "--now",
              "2026-03-04 10:00:00", "--data-dir", d.c_str(), static_cast<char*>(nullptr));
    else
        execl(bin.c_str(), bin.c_str(), "--headless", "--autoplay", g.c_str(), "--seed", s.c_str(), "--now",
              "2026-03-04 10:00:00", "--data-dir", d.c_str(), static_cast<char*>(nullptr));
    _exit(121);
}

// A player done with the guides holding 100,000 coins, set as `bingo prefs set` does, then the game
// run on the purchase script with the write counter preloaded: killed right after its killAt-th
// write to the store's log (0: never). Returns its wait status.
int RunPurchase(const fs::path& dir, long killAt) {
    fs::remove_all(dir);
    if (!PlayerPrefs::Open(dir.string())) return -1;
    for (const char* guide : {"Guide_1", "Guide_2", "Guide_3"}) PlayerPrefs::SetInt(guide, 1);
    PlayerPrefs::SetInt("gold", 100000);
    PlayerPrefs::Close();
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(120);
        setenv("LD_PRELOAD", BINGO_KILL_AT_WRITE, 1);
        setenv("BINGO_KILL_AT_WAL_WRITE", std::to_string(killAt).c_str(), 1);
        const std::string bin = std::string(BINGO_BINARY_DIR) + "/bingo";
        const std::string script = std::string(BINGO_SOURCE_DIR) + "/tests/app/buy_skin.script";
        const std::string d = dir.string();
        execl(bin.c_str(), bin.c_str(), "--headless", "--seed", "5", "--now", "2026-03-04 10:00:00",
              "--data-dir", d.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
        _exit(121);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return status;
}

// Kills pid after delay; true when it was still running (so the kill really cut it short).
bool KillAfter(pid_t pid, std::chrono::microseconds delay) {
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return WIFSIGNALED(status);
}

class GameKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "bingo_kill_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        engine::Debug::SetEcho(false);
        token_ = engine::Debug::messageReceived() +=
            [this](const std::string& m, const std::string&, engine::LogType t) {
                if (t == engine::LogType::Error || t == engine::LogType::Warning) problems.push_back(m);
            };
    }
    void TearDown() override {
        PlayerPrefs::Close();
        engine::Debug::messageReceived() -= token_;
        engine::Debug::SetEcho(true);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Opens what the killed game left and checks the invariants; the first start counts as done when
    // its keys are there. Returns the player's id ("" before the first start).
    std::string Check(const fs::path& dir, size_t adLimits) {
        problems.clear();
        EXPECT_TRUE(PlayerPrefs::Open(dir.string()));
        std::string id = CheckOpen(adLimits);
        PlayerPrefs::Close();
        EXPECT_TRUE(problems.empty()) << problems.front();
        return id;
    }
    // The same on the open store.
    std::string CheckOpen(size_t adLimits) {
        size_t present = 0;
        for (auto& k : kFirstStartKeys) present += PlayerPrefs::HasKey(k);
        size_t limits = 0;
        for (auto& e : PlayerPrefs::Entries()) limits += e.key.ends_with("_Ad_Limit");
        const bool done = present == kFirstStartKeys.size() && limits == adLimits;
        EXPECT_TRUE(done || (present == 0 && limits == 0))
            << present << " of " << kFirstStartKeys.size() << " first-start keys and " << limits << " of "
            << adLimits << " ad limits";
        EXPECT_GE(PlayerPrefs::GetInt("gold"), 0);
        float dl = PlayerPrefs::GetFloat("dl");
        EXPECT_TRUE(std::isfinite(dl) && dl >= 0 && dl <= 100000) << dl;
        int hp = PlayerPrefs::GetInt("Hp", 10);
        EXPECT_TRUE(hp >= 0 && hp <= 10) << hp;
        int cutDown = PlayerPrefs::GetInt("HpCutDown", 90);
        EXPECT_TRUE(cutDown >= 1 && cutDown <= 90) << cutDown;
        EXPECT_GE(PlayerPrefs::GetFloat("Key"), 0.0f);
        return PlayerPrefs::GetString("UserGuid");
    }

    fs::path root;
    std::vector<std::string> problems;

private:
    engine::Event<const std::string&, const std::string&, engine::LogType>::Token token_;
};

TEST_F(GameKillTest, AKillDuringTheFirstLaunchOrPlayLeavesASoundStore) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    // A first launch left to finish tells how many ad limits a whole one writes.
    const fs::path whole = root / "whole";
    {
        pid_t pid = Start(whole, 1, 1);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_TRUE(PlayerPrefs::Open(whole.string()));
    size_t adLimits = 0;
    for (auto& e : PlayerPrefs::Entries()) adLimits += e.key.ends_with("_Ad_Limit");
    PlayerPrefs::Close();
    ASSERT_GT(adLimits, 0u);

    int kills = 0, cutShort = 0;
    std::uniform_int_distribution<int> firstLaunchUs(0, 100000);
    for (int round = 0; round < 30; ++round, ++kills) {
        SCOPED_TRACE("first launch, round " + std::to_string(round));
        const fs::path dir = root / ("first" + std::to_string(round));
        cutShort += KillAfter(Start(dir, 100, round), std::chrono::microseconds(firstLaunchUs(rng)));
        Check(dir, adLimits);
        // The next start finishes what the first one began.
        pid_t pid = Start(dir, 0, round);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_FALSE(Check(dir, adLimits).empty());
    }

    const fs::path player = root / "player";
    std::string id;
    std::uniform_int_distribution<int> playUs(20000, 500000);
    for (int round = 0; round < 25; ++round, ++kills) {
        SCOPED_TRACE("play, round " + std::to_string(round));
        cutShort += KillAfter(Start(player, 1000, 100 + round), std::chrono::microseconds(playUs(rng)));
        std::string now = Check(player, adLimits);
        if (id.empty())
            id = now;
        else
            EXPECT_EQ(now, id) << "the player's identity changed";
    }
    EXPECT_GE(kills, 50);
    EXPECT_GE(cutShort, 45);  // nearly every kill caught the game running
    EXPECT_FALSE(id.empty());
}

TEST_F(GameKillTest, AKillDuringAPurchaseLeavesTheSkinAndItsPriceTogether) {
    // Left to finish, the run buys the skin and tells how many writes it makes and how many ad
    // limits its first start writes.
    const fs::path dir = root / "shop";
    int status = RunPurchase(dir, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(PlayerPrefs::GetInt("Item_2"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 40000);
    size_t adLimits = 0;
    for (auto& e : PlayerPrefs::Entries()) adLimits += e.key.ends_with("_Ad_Limit");
    PlayerPrefs::Close();

    int bought = 0;
    long killAt = 1;
    for (; killAt < 200; ++killAt) {
        SCOPED_TRACE("killed after write " + std::to_string(killAt));
        status = RunPurchase(dir, killAt);
        if (WIFEXITED(status)) break;  // fewer writes than that: the run finished
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        problems.clear();
        ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
        CheckOpen(adLimits);
        const bool owned = PlayerPrefs::GetInt("Item_2") == 1;
        const int gold = PlayerPrefs::GetInt("gold");
        const std::string skin = PlayerPrefs::GetString("CardSkin");
        PlayerPrefs::Close();
        EXPECT_TRUE(problems.empty()) << problems.front();
        EXPECT_EQ(gold, owned ? 40000 : 100000) << (owned ? "owned" : "not owned");
        EXPECT_TRUE(skin.empty() || owned) << "wears " << skin << " without owning it";
        bought += owned;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GE(killAt, 3);           // the run writes its first start and the purchase apart
    EXPECT_GT(bought, 0);           // the last kills came after the purchase was saved
    EXPECT_LT(bought, killAt - 1);  // and the first ones before it
}

}  // namespace
