#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>

#include "data/ConfigMgr.h"
#include "engine/app/Resources.h"
#include "engine/storage/PlayerPrefs.h"
#include "redeem/EmailPanel.h"
#include "redeem/Outbox.h"
#include "redeem/RedeemMail.h"
#include "support/RedeemHost.h"
#include "support/SmtpPeer.h"

namespace {

// The settings TearDown removes from the environment, which is shared by the whole process. A name
// used by a test but not listed here would carry over into the next one.
const char* const kSettings[] = {
    "BINGO_MAIL_HOST",     "BINGO_MAIL_PORT",     "BINGO_MAIL_SECURITY",        "BINGO_MAIL_CA_FILE",
    "BINGO_MAIL_PASSWORD", "BINGO_MAIL_RECEIVER", "BINGO_MAIL_CONNECT_TIMEOUT", "BINGO_MAIL_TIMEOUT"};
// Ends in a slash so child names can be appended directly; the check on the form itself strips it
// again.
const std::string kForm = "layer:10/EmailPanel/Reward/";

std::string Base64Decode(const std::string& in) {
    std::string out;
    int bits = 0, acc = 0;
    for (char c : in) {
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
        if (v < 0) continue;
        acc = (acc << 6) | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// The request form against a real mail server on loopback (STARTTLS, AUTH, a certificate made for
// the run), and against servers that fail in every way the network can.
class RedeemMailTest : public RedeemHost {
protected:
    // One peer serves the whole suite, so the certificates are made once. A start error is kept as
    // text and reported by SetUp, where a fatal assertion stops the test body. The process id in
    // the directory name keeps simultaneous runs apart.
    static void SetUpTestSuite() {
        peer_ = new SmtpPeer;
        startError_ = peer_->Start(std::filesystem::temp_directory_path() /
                                   ("bingo-smtp-" + std::to_string(::getpid())));
    }
    static void TearDownTestSuite() {
        delete peer_;
        peer_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(startError_, "");
        // The settings go in before the host starts, so nothing it sets up can see an incomplete
        // set.
        Point("good");
        setenv("BINGO_MAIL_SECURITY", "starttls", 1);
        setenv("BINGO_MAIL_CA_FILE", peer_->Value("ca").c_str(), 1);
        setenv("BINGO_MAIL_PASSWORD", SmtpPeer::kPassword, 1);
        // Short limits keep the cases with a silent server brief.
        setenv("BINGO_MAIL_CONNECT_TIMEOUT", "2", 1);
        setenv("BINGO_MAIL_TIMEOUT", "2", 1);
        RedeemHost::SetUp();
    }
    void TearDown() override {
        RedeemHost::TearDown();
        for (const char* s : kSettings) unsetenv(s);
    }
    // Selects one of the peer's servers by its port. Tests call this between sends as well, so the
    // mail settings have to be read afresh for each send.
    static void Point(const std::string& server) {
        setenv("BINGO_MAIL_HOST", "127.0.0.1", 1);
        setenv("BINGO_MAIL_PORT", std::to_string(peer_->Port(server)).c_str(), 1);
    }
    // Opens the form, enters the address and sends; true when an answer came.
    bool Request(const Args& args, const std::string& address) {
        // The arguments are type, amount and a third value, the same three that Deduction::Plan
        // takes. For type 4 the third is the number of coins, and for type 2 it is the card whose
        // pieces are used.
        Show("EmailPanel", 10, args);
        if (!Form()) return false;
        UI(kForm + "Input")->GetComponent<engine::InputField>()->text(address);
        // Must be read before the click, because an accepted request lowers the balances that this
        // text contains.
        expectedInfo = Utils::CreatUserInfo();  // the balances as the mail states them
        if (!Click(kForm + "GoBtn")) return false;
        return WaitSent();
    }
    // The decoded body of message n, and its headers.
    std::pair<std::string, std::string> Received(int n) const {
        std::string wire = peer_->Message(n);
        auto split = wire.find("\r\n\r\n");
        // Without a blank line the whole text is returned as headers with an empty body, so the
        // comparisons fail and show what arrived.
        if (split == std::string::npos) return {wire, ""};
        return {wire.substr(0, split + 2), Base64Decode(wire.substr(split + 4))};
    }

    // Static because the suite functions run without a test object; every test in the suite shares
    // this one peer.
    static inline SmtpPeer* peer_ = nullptr;
    static inline std::string startError_;
    std::string expectedInfo;
};

TEST_F(RedeemMailTest, AnAcceptedDollarRequestIsMailedAsWrittenThenTakenAndConfirmed) {
    GameData::DL(300.0f);
    int before = peer_->Received();
    ASSERT_TRUE(Request({Value(1), Value(300), Value(0)}, "first.last@example.co.uk"));
    ASSERT_EQ(peer_->Received(), before + 1);
    auto [head, body] = Received(before);
    // The request line, the player's block, and the request's identifier, which its Message-ID carries.
    std::string line =
        "兑换请求 【美金兑换PayPal $300】 【ID: 】 【邮箱地址: first.last@example.co.uk】 Version: " +
        engine::Application::version() + expectedInfo + " 【Request: ";
    ASSERT_EQ(body.rfind(line, 0), 0u) << body;
    std::string id = body.substr(line.size(), 32);
    EXPECT_EQ(body, line + id + "】");
    EXPECT_NE(head.find("\r\nMessage-ID: <" + id + "@example.org>\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("From: bingo-redeem@example.org\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("To: bingo-redeem-desk@example.org\r\n"), std::string::npos);
    EXPECT_NE(head.find("Subject: =?UTF-8?B?UTflhZHmjaLor7fmsYI=?=\r\n"), std::string::npos);  // Q7兑换请求
    EXPECT_NE(head.find("\r\nDate: "), std::string::npos);
    EXPECT_EQ(
        peer_->Message(before, "env"),
        "from=bingo-redeem@example.org\nto=bingo-redeem-desk@example.org\nlogin=bingo-redeem@example.org\n");

    EXPECT_EQ(GameData::DL(), 0.0f);
    EXPECT_EQ(GameData::GetData<std::string>("ADDRESS_SAVE_2", ""), "first.last@example.co.uk");
    EXPECT_TRUE(redeem::Pending().empty());
    EXPECT_FALSE(ActiveAt("layer:10/EmailPanel/Reward"));
    EXPECT_TRUE(ActiveAt("layer:10/EmailPanel/Fourth"));
    EXPECT_FALSE(ActiveAt("layer:1000/LockPanel/Lock"));
    EXPECT_GT(framesWhileSending, 0);  // the frame loop ran while the server answered
    EXPECT_TRUE(errors.empty()) << errors[0];
    Shot("email_confirmation");
    int finished = 0;
    EvtCenter::On(Evt::redeem_finish, [&finished](const Payload&) { ++finished; });
    Escape();
    EXPECT_FALSE(Open("EmailPanel"));
    EXPECT_EQ(finished, 1);
}

TEST_F(RedeemMailTest, CoinAndGiftCardRequestsTakeWhatTheyName_OverImplicitTlsToo) {
    Point("smtps");
    setenv("BINGO_MAIL_SECURITY", "smtps", 1);
    GameData::Gold(10000000);
    // Holds a full set of 25 pieces with the first two doubled, so the card request must leave one
    // copy of each of those two.
    for (int k = 1; k <= 25; ++k) GameData::SetYmx(7, k, k <= 2 ? 2 : 1);
    int before = peer_->Received();
    ASSERT_TRUE(Request({Value(4), Value(5), Value(10000000)}, "name@example.com"));
    ASSERT_EQ(peer_->Received(), before + 1);
    // Searching backwards from position 0 can match only there, which makes this a test for the
    // beginning of the body.
    EXPECT_EQ(Received(before).second.rfind(
                  "兑换请求 【金币兑换PayPal $5】 【ID: 】 【邮箱地址: name@example.com】", 0),
              0u);
    EXPECT_EQ(GameData::Gold(), 0);
    // Closes the first confirmation so that the next request starts with a newly opened form.
    Escape();

    ASSERT_TRUE(Request({Value(2), Value(5), Value(7)}, "name@example.com"));
    ASSERT_EQ(peer_->Received(), before + 2);
    EXPECT_EQ(Received(before + 1).second.rfind("兑换请求 【Amazon $5】", 0), 0u);
    for (int k = 1; k <= 25; ++k) EXPECT_EQ(GameData::GetYmx(7, k), k <= 2 ? 1 : 0) << k;  // twice: left once
}

// Every way a send can end, by what the server did: a refusal before any copy can have arrived gives
// the amount back; an answer that never came after the whole message went out keeps it held in the
// outbox (and the server may hold a copy); only the server's 250 takes it for good.
TEST_F(RedeemMailTest, EachOutcomeHoldsReleasesOrTakesTheAmount) {
    enum Outcome { Refused, Unknown, Accepted };
    struct Case {
        const char* name;
        const char* server;
        Outcome outcome;
        const char* reason;              // in the logged error (one of those between bars)
        bool copy = false;               // the server keeps a copy of the message
        const char* ca = nullptr;        // another authority file
        const char* password = nullptr;  // another password
    } cases[] = {
        {"not listening", "closed", Refused, "Couldn't connect"},
        {"no STARTTLS", "nostarttls", Refused, "STARTTLS not supported"},
        {"certificate for another host", "wronghost", Refused,
         "no alternative certificate subject name matches"},
        {"unknown authority", "good", Refused, "unable to get local issuer certificate", false, "other_ca"},
        {"wrong password", "good", Refused, "Login denied", false, nullptr, "not-the-password"},
        {"try again later", "busy", Refused, "MAIL failed: 451"},
        {"the data refused", "refuse", Refused, "554"},
        {"silent server", "silent", Refused, "Timeout was reached"},
        {"dropped after the data", "drop", Unknown, "Failure when receiving data"},
        {"stored, then dropped before its answer", "gone", Unknown, "Failure when receiving data", true},
        {"stored, answer later than the timeout", "hold", Unknown,
         "Timeout was reached|took longer than 2000 ms", true},
        // The whole message fits the socket's buffer: from this side a cut in it looks like a drop after it.
        {"dropped in the middle of the data", "cut", Unknown, "Failure when receiving data"},
        {"slow but working (every reply 0.4 s)", "slow", Accepted, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Point(c.server);
        if (c.ca) setenv("BINGO_MAIL_CA_FILE", peer_->Value(c.ca).c_str(), 1);
        if (c.password) setenv("BINGO_MAIL_PASSWORD", c.password, 1);
        if (c.outcome == Accepted) {
            // The connect timeout is for the TCP connection alone, not the greeting, EHLO and login.
            setenv("BINGO_MAIL_CONNECT_TIMEOUT", "1", 1);
            setenv("BINGO_MAIL_TIMEOUT", "20", 1);
        }
        for (const auto& e : redeem::Pending()) engine::PlayerPrefs::DeleteKey(e.Key());
        GameData::DL(312.5f);
        GameData::Gold(12345678);
        GameData::SetData<std::string>("ADDRESS_SAVE_2", "old@example.com");
        errors.clear();
        int before = peer_->Received();

        ASSERT_TRUE(Request({Value(1), Value(300), Value(0)}, "new@example.com"));
        EXPECT_EQ(peer_->Received(), before + (c.copy ? 1 : 0));
        EXPECT_EQ(GameData::Gold(), 12345678);
        auto pending = redeem::Pending();
        switch (c.outcome) {
            case Refused:
                EXPECT_EQ(Tips(), std::vector<std::string>{"Request failed !"});
                EXPECT_FLOAT_EQ(GameData::DL(), 312.5f);  // given back
                EXPECT_TRUE(pending.empty());
                EXPECT_EQ(GameData::GetData<std::string>("ADDRESS_SAVE_2", ""), "old@example.com");
                EXPECT_TRUE(ActiveAt(kForm.substr(0, kForm.size() - 1)));  // the form stays open
                break;
            case Unknown:
                EXPECT_EQ(Tips(),
                          std::vector<std::string>{
                              "Request sent, waiting for the answer: it is checked again at the next start"});
                EXPECT_FLOAT_EQ(GameData::DL(), 12.5f);  // held: neither spent nor redeemed again
                ASSERT_EQ(pending.size(), 1u);
                EXPECT_EQ(pending[0].held, 30000);
                EXPECT_FALSE(Open("EmailPanel"));  // not asked for twice
                break;
            case Accepted:
                EXPECT_FLOAT_EQ(GameData::DL(), 12.5f);
                EXPECT_TRUE(pending.empty());
                EXPECT_TRUE(ActiveAt("layer:10/EmailPanel/Fourth"));
                break;
        }
        EXPECT_FALSE(ActiveAt("layer:1000/LockPanel/Lock"));
        if (c.outcome == Accepted) {
            EXPECT_TRUE(errors.empty()) << errors[0];
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].rfind(
                          "[邮件发送失败：[From:bingo-redeem@example.org To: bingo-redeem-desk@example.org "
                          "smtp:127.0.0.1] Error:",
                          0),
                      0u)
                << errors[0];
            EXPECT_EQ(errors[0].find(SmtpPeer::kPassword), std::string::npos);
            bool named = false;  // failed for this reason
            std::string reasons = c.reason;
            for (size_t at = 0; at != std::string::npos;) {
                size_t bar = reasons.find('|', at);
                named |= errors[0].find(reasons.substr(at, bar - at)) != std::string::npos;
                at = bar == std::string::npos ? bar : bar + 1;
            }
            EXPECT_TRUE(named) << errors[0];
        }
        if (std::string(c.server) == "drop") Shot("email_pending");
        if (std::string(c.server) == "busy") Shot("email_failed");
        setenv("BINGO_MAIL_CA_FILE", peer_->Value("ca").c_str(), 1);
        setenv("BINGO_MAIL_PASSWORD", SmtpPeer::kPassword, 1);
        setenv("BINGO_MAIL_CONNECT_TIMEOUT", "2", 1);
        setenv("BINGO_MAIL_TIMEOUT", "2", 1);
        if (Open("EmailPanel")) Escape();
        driver.RunFor(3);  // the tip goes
    }
}

// A request whose fate is unknown is mailed again at each start, as the same message, until a server
// takes it; a refusal then changes nothing, since an earlier copy may have arrived.
TEST_F(RedeemMailTest, AHeldRequestIsMailedAgainAtEachStartAsTheSameRequestUntilAccepted) {
    GameData::DL(300.0f);
    int before = peer_->Received();
    Point("gone");
    ASSERT_TRUE(Request({Value(1), Value(300), Value(0)}, "name@example.com"));
    ASSERT_EQ(peer_->Received(), before + 1);
    ASSERT_EQ(redeem::Pending().size(), 1u);
    const auto entry = redeem::Pending()[0];
    EXPECT_EQ(GameData::DL(), 0.0f);

    auto start = [this] {
        Utils::SettleRedeem();
        driver.Step();
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (auto* o = engine::GameObject::FindObjectOfType<RedeemOutbox>()) {
            if (!o->busy() || std::chrono::steady_clock::now() > end) break;
            driver.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        driver.Step();
    };
    for (const char* refusing : {"refuse", "busy", "closed"}) {
        SCOPED_TRACE(refusing);
        Point(refusing);
        start();
        EXPECT_EQ(redeem::Pending(), std::vector<redeem::OutboxEntry>{entry});
        EXPECT_EQ(GameData::DL(), 0.0f);
    }
    EXPECT_EQ(peer_->Received(), before + 1);

    Point("good");
    GameData::DL(7.0f);  // won since: not touched
    start();
    ASSERT_EQ(peer_->Received(), before + 2);
    EXPECT_TRUE(redeem::Pending().empty());
    EXPECT_EQ(GameData::DL(), 7.0f);
    // Byte for byte the same message: the desk sees one request twice, by its identifier.
    EXPECT_EQ(peer_->Message(before + 1), peer_->Message(before));
    EXPECT_NE(peer_->Message(before).find("Message-ID: <" + entry.id + "@example.org>"), std::string::npos);
    start();  // nothing more to send
    EXPECT_EQ(peer_->Received(), before + 2);
}

TEST_F(RedeemMailTest, ARequestTheBalanceNoLongerCoversIsRefusedAndTakesNothing) {
    GameData::DL(299.99f);
    int before = peer_->Received();
    ASSERT_TRUE(Request({Value(1), Value(300), Value(0)}, "name@example.com"));
    EXPECT_EQ(Tips(), std::vector<std::string>{"Request failed !"});
    EXPECT_EQ(peer_->Received(), before);
    EXPECT_FLOAT_EQ(GameData::DL(), 299.99f);
    EXPECT_TRUE(redeem::Pending().empty());
}

TEST_F(RedeemMailTest, ADamagedMailAccountTableRefusesTheRequestNamingItsFile) {
    GameData::DL(300.0f);
    std::vector<uint8_t> junk(73);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 37 + 11);
    engine::Resources::AddMemoryAsset("Configs/EmailConfig", junk);
    ConfigMgr::Instance()->ClearConfig();
    int before = peer_->Received();
    ASSERT_TRUE(Request({Value(1), Value(300), Value(0)}, "name@example.com"));
    engine::Resources::RemoveMemoryAsset("Configs/EmailConfig");
    ConfigMgr::Instance()->ClearConfig();
    EXPECT_EQ(Tips(), std::vector<std::string>{"Request failed !"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("EmailConfig.bytes"), std::string::npos) << errors[0];
    EXPECT_EQ(peer_->Received(), before);
    EXPECT_FLOAT_EQ(GameData::DL(), 300.0f);
    EXPECT_TRUE(redeem::Pending().empty());
    EXPECT_TRUE(Open("EmailPanel"));  // the form stays, and can be closed
    Escape();
    EXPECT_FALSE(Open("EmailPanel"));
}

TEST_F(RedeemMailTest, WhileTheServerTakesItsTimeTheWindowDrawsAndThePlayerIsLockedOut) {
    Point("silent");
    GameData::DL(300.0f);
    Show("EmailPanel", 10, {Value(1), Value(300), Value(0)});
    UI(kForm + "Input")->GetComponent<engine::InputField>()->text("name@example.com");
    ASSERT_TRUE(Click(kForm + "GoBtn"));
    driver.Step();
    ASSERT_TRUE(Form() && Form()->sending());
    EXPECT_TRUE(ActiveAt("layer:1000/LockPanel/Lock"));
    // Held and recorded before the mail left: had the program ended here, the next start would mail
    // it again.
    EXPECT_EQ(GameData::DL(), 0.0f);
    auto pending = redeem::Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].held, 30000);
    EXPECT_EQ(engine::PlayerPrefs::GetString(pending[0].Key()), pending[0].Encode());
    Escape();  // the lock covers the way out
    EXPECT_TRUE(Open("EmailPanel"));
    EXPECT_FALSE(Click(kForm + "GoBtn"));
    ASSERT_TRUE(WaitSent());
    EXPECT_GT(framesWhileSending, 10);
    EXPECT_EQ(Tips(), std::vector<std::string>{"Request failed !"});
    EXPECT_FLOAT_EQ(GameData::DL(), 300.0f);
}

TEST_F(RedeemMailTest, TheWaitingSendAnswersWhetherTheServerTookTheMail) {
    int before = peer_->Received();
    // Sends without the form and returns the result directly. The player information is appended
    // to the body given here, which is why that body ends in a space.
    EXPECT_TRUE(Utils::SendEmail("body ", "subject"));
    ASSERT_EQ(peer_->Received(), before + 1);
    EXPECT_EQ(Received(before).second, "body " + Utils::CreatUserInfo());
    Point("closed");
    EXPECT_FALSE(Utils::SendEmail("body", "subject"));
    setenv("BINGO_MAIL_SECURITY", "none", 1);  // never a guess that could end in plain text
    Point("nostarttls");
    EXPECT_FALSE(Utils::SendEmail("body", "subject"));
    // The count has not moved since the first mail, so neither refused call delivered anything.
    EXPECT_EQ(peer_->Received(), before + 1);
}

TEST_F(RedeemMailTest, ARequestLeftUnsettledByAnEndedRunIsTakenOnceAtTheNextStart) {
    GameData::DL(300.0f);
    for (int k = 1; k <= 25; ++k) GameData::SetYmx(6, k, 2);
    // The program ended after the mail went out: nothing was taken yet.
    engine::PlayerPrefs::SetString(redeem::kPendingKey, redeem::Deduction::Plan(1, 300, 0).Encode());
    Utils::SettleRedeem();
    EXPECT_EQ(GameData::DL(), 0.0f);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(redeem::kPendingKey));
    // It ended after the pieces were taken but before the record was cleared: nothing more goes.
    auto plan = redeem::Deduction::Plan(2, 10, 6);
    engine::PlayerPrefs::SetString(redeem::kPendingKey, plan.Encode());
    plan.Apply();
    Utils::SettleRedeem();
    // The record is already cleared by now, so this call checks that settling with nothing pending
    // changes nothing.
    Utils::SettleRedeem();
    for (int k = 1; k <= 25; ++k) EXPECT_EQ(GameData::GetYmx(6, k), 1) << k;
    // An unreadable record is dropped with an error, and takes nothing.
    GameData::DL(300.0f);
    engine::PlayerPrefs::SetString(redeem::kPendingKey, "1|1|300|0|garbage");
    Utils::SettleRedeem();
    EXPECT_FLOAT_EQ(GameData::DL(), 300.0f);
    // The unreadable record must be removed too, or every later start would meet it again.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(redeem::kPendingKey));
}

// The boot settles what the last run left.
class RedeemBootTest : public GameHost {};

TEST_F(RedeemBootTest, TheStartTakesAPendingRequest) {
    GameData::Gold(10000000);
    // Has to follow the line that sets the coins, since the plan is made from the balance held at
    // that moment.
    engine::PlayerPrefs::SetString(redeem::kPendingKey, redeem::Deduction::Plan(4, 5, 10000000).Encode());
    Boot();
    driver.RunFor(1);
    EXPECT_EQ(GameData::Gold(), 0);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(redeem::kPendingKey));
}

}  // namespace
