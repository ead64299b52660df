// The game is killed (SIGKILL) while a $300 redeem request is on its way to a real mail server: at
// random moments against a server slow to answer (before the amount is held, before the data, just
// after it, after the answer), and once the server has stored the data but not answered it. Then the
// player starts again against a working server. Whatever the moment, no money is made or lost, the
// request is never settled without a server's acceptance, and every copy the desk gets is the same
// message.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/storage/PlayerPrefs.h"
#include "redeem/Outbox.h"
#include "support/SmtpPeer.h"

using engine::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

const char* kRequestScript =
    "wait 3\n"
    "click layer:1/HomePanel/Top/SetBtn\n"
    "wait 0.5\n"
    "click layer:5/SettingPanel/Box/Dollars/CashoutDLBtn\n"
    "wait 0.5\n"
    "click layer:5/RedeemPanel/Box/Dollars/RedeemBtn\n"
    "wait 0.5\n"
    "click layer:10/EmailPanel/Reward/GoBtn\n"
    "wait-real 30\n";
// A later start: the outbox is sent again as the game starts.
const char* kStartScript = "wait-real 3\n";

class RedeemKillTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        peer_ = new SmtpPeer;
        startError_ =
            peer_->Start(fs::temp_directory_path() / ("bingo-kill-smtp-" + std::to_string(::getpid())));
    }
    static void TearDownTestSuite() {
        delete peer_;
        peer_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(startError_, "");
        std::string tmpl = (fs::temp_directory_path() / "bingo_redeem_kill_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        std::ofstream(root / "request.script") << kRequestScript;
        std::ofstream(root / "start.script") << kStartScript;
        engine::Debug::SetEcho(false);
    }
    void TearDown() override {
        PlayerPrefs::Close();
        engine::Debug::SetEcho(true);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // A player past the tutorials with $300 and an address on file.
    void NewPlayer(const fs::path& dir) {
        ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
        for (int g = 1; g <= 3; ++g) PlayerPrefs::SetInt("Guide_" + std::to_string(g), 1);
        PlayerPrefs::SetFloat("dl", 300.0f);
        PlayerPrefs::SetString("ADDRESS_SAVE_2", "player@example.com");
        PlayerPrefs::Close();
    }

    // The game on dir running a script, mailing to desk (its own mailbox, to tell the rounds apart)
    // through the server named. Returns its pid.
    pid_t Start(const fs::path& dir, const std::string& script, const std::string& server,
                const std::string& desk) {
        const std::string port = std::to_string(peer_->Port(server)), ca = peer_->Value("ca");
        const std::string d = dir.string(), s = (root / script).string();
        pid_t pid = fork();
        if (pid != 0) return pid;
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(120);
        setenv("BINGO_MAIL_HOST", "127.0.0.1", 1);
        setenv("BINGO_MAIL_PORT", port.c_str(), 1);
        setenv("BINGO_MAIL_SECURITY", "starttls", 1);
        setenv("BINGO_MAIL_CA_FILE", ca.c_str(), 1);
        setenv("BINGO_MAIL_PASSWORD", SmtpPeer::kPassword, 1);
        setenv("BINGO_MAIL_RECEIVER", desk.c_str(), 1);
        setenv("BINGO_MAIL_TIMEOUT", "20", 1);
        const std::string bin = std::string(BINGO_BINARY_DIR) + "/bingo";
        execl(bin.c_str(), bin.c_str(), "--headless", "--seed", "1", "--now", "2026-03-04 10:00:00",
              "--data-dir", d.c_str(), "--script", s.c_str(), static_cast<char*>(nullptr));
        _exit(121);
    }

    // The copies the server holds for a mailbox: their Message-ID lines.
    std::vector<std::string> Copies(const std::string& desk) const {
        std::vector<std::string> ids;
        for (int n = 0; fs::exists(peer_->dir() / ("msg-" + std::to_string(n) + ".env")); ++n) {
            if (peer_->Message(n, "env").find("\nto=" + desk + "\n") == std::string::npos) continue;
            std::string eml = peer_->Message(n);
            auto at = eml.find("\r\nMessage-ID: ");
            ids.push_back(at == std::string::npos ? ""
                                                  : eml.substr(at + 2, eml.find("\r\n", at + 2) - at - 2));
        }
        return ids;
    }

    struct Store {
        long long cents = 0, held = 0;
        size_t requests = 0;
    };
    Store Read(const fs::path& dir) {
        Store s;
        EXPECT_TRUE(PlayerPrefs::Open(dir.string()));
        s.cents = std::llround(double(PlayerPrefs::GetFloat("dl")) * 100.0);
        for (auto& e : redeem::Pending()) s.held += e.held, ++s.requests;
        EXPECT_FALSE(PlayerPrefs::HasKey("REDEEM_PENDING"));
        PlayerPrefs::Close();
        return s;
    }

    fs::path root;
    static inline SmtpPeer* peer_ = nullptr;
    static inline std::string startError_;
};

TEST_F(RedeemKillTest, AKillDuringARedeemSendNeitherLosesNorDoublesThePayout) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayMs(300, 6000);

    struct Round {
        std::string server;
        int delayMs = -1;  // -1: when the server has stored the data
        fs::path dir;
        std::string desk;
        pid_t pid = -1;
        bool killed = false;
    };
    std::vector<Round> rounds;
    for (int i = 0; i < 7; ++i) rounds.push_back({"slow", delayMs(rng), {}, {}});
    rounds.push_back({"hold", -1, {}, {}});
    for (size_t i = 0; i < rounds.size(); ++i) {
        rounds[i].dir = root / ("player" + std::to_string(i));
        rounds[i].desk = "desk-" + std::to_string(i) + "@example.org";
        NewPlayer(rounds[i].dir);
    }

    // Every round at once: each its own player and mailbox.
    for (auto& r : rounds) r.pid = Start(r.dir, "request.script", r.server, r.desk);
    std::vector<std::thread> killers;
    for (auto& r : rounds)
        killers.emplace_back([this, &r] {
            auto start = std::chrono::steady_clock::now();
            auto limit = start + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < limit) {
                if (r.delayMs >= 0
                        ? std::chrono::steady_clock::now() >= start + std::chrono::milliseconds(r.delayMs)
                        : !Copies(r.desk).empty())
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            kill(r.pid, SIGKILL);
            int status = 0;
            waitpid(r.pid, &status, 0);
            r.killed = WIFSIGNALED(status);
        });
    for (auto& t : killers) t.join();

    int heldAtKill = 0;
    for (auto& r : rounds) {
        SCOPED_TRACE(r.server + " round, killed after " + std::to_string(r.delayMs) + " ms");
        EXPECT_TRUE(r.killed);
        // Killed: whatever is not in the balance is held by the one request in the outbox.
        Store s = Read(r.dir);
        EXPECT_EQ(s.cents + s.held, 30000);
        EXPECT_LE(s.requests, 1u);
        if (s.requests == 0 && s.cents == 0) {
            EXPECT_FALSE(Copies(r.desk).empty()) << "settled with no mail";
        }
        heldAtKill += s.requests;
        if (r.delayMs < 0) {
            EXPECT_EQ(s.requests, 1u) << "the data was out and unanswered";
        }
    }
    EXPECT_GE(heldAtKill, 2);  // kills that caught a request on its way

    // Started again against a working server: what is held goes again and is settled.
    for (auto& r : rounds) r.pid = Start(r.dir, "start.script", "good", r.desk);
    for (auto& r : rounds) {
        int status = 0;
        ASSERT_EQ(waitpid(r.pid, &status, 0), r.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (auto& r : rounds) {
        SCOPED_TRACE(r.server + " round, killed after " + std::to_string(r.delayMs) + " ms");
        Store s = Read(r.dir);
        EXPECT_EQ(s.requests, 0u);
        auto copies = Copies(r.desk);
        // Taken once with at least one copy at the desk, or never asked for and nothing mailed.
        if (s.cents == 0) {
            ASSERT_FALSE(copies.empty());
            EXPECT_EQ(std::set<std::string>(copies.begin(), copies.end()).size(), 1u)
                << "one request, one Message-ID";
        } else {
            EXPECT_EQ(s.cents, 30000);
            EXPECT_TRUE(copies.empty());
        }
    }
}

}  // namespace
