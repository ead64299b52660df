/*
 * Drives the redeem form from click to settled balances against local mail servers that either
 * accept the message or fail in a chosen way. Environment variables select the server and security
 * mode; the form then sends while the frame loop runs, and the tests compare the delivered mail,
 * the balances, the saved address and the pending record. That record is stored before the mail
 * leaves, the goods are taken once the server accepts, and the record is then cleared. The last
 * tests leave a record behind and check that settling it takes the goods once.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/PlayerPrefs.h"
#include "redeem/EmailPanel.h"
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
    // Messages are numbered from zero, so the count before sending is also the index of the next
    // one to arrive.
    int before = peer_->Received();
    ASSERT_TRUE(Request({Value(1), Value(300), Value(0)}, "first.last@example.co.uk"));
    ASSERT_EQ(peer_->Received(), before + 1);
    auto [head, body] = Received(before);
    EXPECT_EQ(body,
              "兑换请求 【美金兑换PayPal $300】 【ID: 】 【邮箱地址: first.last@example.co.uk】 Version: " +
                  engine::Application::version() + expectedInfo);
    EXPECT_NE(head.find("From: bingo-redeem@example.org\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("To: bingo-redeem-desk@example.org\r\n"), std::string::npos);
    EXPECT_NE(head.find("Subject: =?UTF-8?B?UTflhZHmjaLor7fmsYI=?=\r\n"), std::string::npos);  // Q7兑换请求
    EXPECT_NE(head.find("\r\nMessage-ID: <"), std::string::npos);
    EXPECT_NE(head.find("\r\nDate: "), std::string::npos);
    // The envelope is recorded separately from the headers, so this checks the addresses given to
    // the server and the account that logged in.
    EXPECT_EQ(
        peer_->Message(before, "env"),
        "from=bingo-redeem@example.org\nto=bingo-redeem-desk@example.org\nlogin=bingo-redeem@example.org\n");

    EXPECT_EQ(GameData::DL(), 0.0f);
    EXPECT_EQ(GameData::GetData<std::string>("ADDRESS_SAVE_2", ""), "first.last@example.co.uk");
    // The record has to be gone once the dollars are taken, or the next start would settle the
    // request again.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(redeem::kPendingKey));
    EXPECT_FALSE(ActiveAt("layer:10/EmailPanel/Reward"));
    EXPECT_TRUE(ActiveAt("layer:10/EmailPanel/Fourth"));
    EXPECT_FALSE(ActiveAt("layer:1000/LockPanel/Lock"));
    EXPECT_GT(framesWhileSending, 0);  // the frame loop ran while the server answered
    // The text after << is evaluated only on failure, so errors[0] is not touched while the list
    // is empty.
    EXPECT_TRUE(errors.empty()) << errors[0];
    Shot("email_confirmation");
    int finished = 0;
    // Subscribed after the confirmation is already showing, so the single event counted below
    // comes from closing the form and not from the mail being accepted.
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

TEST_F(RedeemMailTest, EveryFailureSaysRequestFailedAndChangesNothing) {
    struct Case {
        const char* name;
        const char* server;
        const char* reason;              // in the logged error
        const char* ca = nullptr;        // another authority file
        const char* password = nullptr;  // another password
    } cases[] = {
        {"not listening", "closed", "Couldn't connect"},
        {"no STARTTLS", "nostarttls", "STARTTLS not supported"},
        {"certificate for another host", "wronghost", "no alternative certificate subject name matches"},
        {"unknown authority", "good", "unable to get local issuer certificate", "other_ca"},
        {"wrong password", "good", "Login denied", nullptr, "not-the-password"},
        {"silent server", "silent", "Timeout was reached"},
        {"dropped after the data", "drop", "Failure when receiving data"},
        {"dropped in the middle of the data", "cut", "Failure when receiving data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Point(c.server);
        if (c.ca) setenv("BINGO_MAIL_CA_FILE", peer_->Value(c.ca).c_str(), 1);
        if (c.password) setenv("BINGO_MAIL_PASSWORD", c.password, 1);
        // Balances and the saved address are set again for each case, so a change made by one
        // failure cannot hide in the next.
        GameData::DL(300.0f);
        GameData::Gold(12345678);
        // Written by its raw key, and read back below through GetYmx(7, 1).
        GameData::SetData<int>("YMX_7_1", 1);
        GameData::SetData<std::string>("ADDRESS_SAVE_2", "old@example.com");
        errors.clear();
        int before = peer_->Received();

        ASSERT_TRUE(Request({Value(1), Value(300), Value(0)}, "new@example.com"));
        EXPECT_EQ(Tips(), std::vector<std::string>{"Request failed !"});
        // Also holds when the connection drops after the data: the client saw no acceptance, so
        // nothing is taken and the peer counts no mail.
        EXPECT_EQ(peer_->Received(), before);
        EXPECT_FLOAT_EQ(GameData::DL(), 300.0f);
        EXPECT_EQ(GameData::Gold(), 12345678);
        EXPECT_EQ(GameData::GetYmx(7, 1), 1);
        EXPECT_EQ(GameData::GetData<std::string>("ADDRESS_SAVE_2", ""), "old@example.com");
        EXPECT_FALSE(engine::PlayerPrefs::HasKey(redeem::kPendingKey));
        EXPECT_TRUE(ActiveAt(kForm.substr(0, kForm.size() - 1)));  // the form stays open
        EXPECT_FALSE(ActiveAt("layer:1000/LockPanel/Lock"));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(
            errors[0].rfind("[邮件发送失败：[From:bingo-redeem@example.org To: bingo-redeem-desk@example.org "
                            "smtp:127.0.0.1] Error:",
                            0),
            0u)
            << errors[0];
        EXPECT_EQ(errors[0].find(SmtpPeer::kPassword), std::string::npos);
        // Ties each case to its own cause. Without this, a broken setup that failed every case in
        // the same way would still pass.
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];  // failed for this reason
        if (std::string(c.server) == "drop") Shot("email_failed");
        // Undoes the authority file and password a case may have replaced, since the following
        // case relies on the good ones.
        setenv("BINGO_MAIL_CA_FILE", peer_->Value("ca").c_str(), 1);
        setenv("BINGO_MAIL_PASSWORD", SmtpPeer::kPassword, 1);
        Escape();
        // Tips() is compared with exactly one entry, so a tip still on screen would spoil the
        // following case.
        driver.RunFor(3);  // the tip goes
    }
}

TEST_F(RedeemMailTest, WhileTheServerTakesItsTimeTheWindowDrawsAndThePlayerIsLockedOut) {
    Point("silent");
    GameData::DL(300.0f);
    Show("EmailPanel", 10, {Value(1), Value(300), Value(0)});
    UI(kForm + "Input")->GetComponent<engine::InputField>()->text("name@example.com");
    ASSERT_TRUE(Click(kForm + "GoBtn"));
    // One frame is enough to show the locked state, well before the silent server runs into the
    // time limit.
    driver.Step();
    ASSERT_TRUE(Form() && Form()->sending());
    EXPECT_TRUE(ActiveAt("layer:1000/LockPanel/Lock"));
    // Recorded before the mail left: had the program ended here, the next start would take it.
    std::string pending = engine::PlayerPrefs::GetString(redeem::kPendingKey, "");
    // The parts are the leading 1 that Decode insists on, type 1, amount 300, third value 0, and
    // 30000, which is 300 dollars in cents.
    EXPECT_EQ(pending, "1|1|300|0|30000");
    Escape();  // the lock covers the way out
    EXPECT_TRUE(Open("EmailPanel"));
    EXPECT_FALSE(Click(kForm + "GoBtn"));
    ASSERT_TRUE(WaitSent());
    // The wait for the timeout has to span many frames; a send that blocked the loop would leave
    // this count near zero.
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
