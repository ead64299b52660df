#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/net/SmtpClient.h"
#include "engine/storage/PlayerPrefs.h"
#include "redeem/Outbox.h"
#include "redeem/RedeemMail.h"
#include "support/StateFixture.h"

namespace {

// Gathers six bits a character and emits a byte whenever eight are waiting. For "YQ==", Y is 24
// and Q is 16, so acc is 1552; shifted right by 4 that gives 97, the letter a, and the four spare
// bits are dropped.
std::string Base64Decode(const std::string& in) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    int bits = 0, acc = 0;
    for (char c : in) {
        int v = val(c);
        // Skips the CRLF of wrapped lines as well as the "=" padding, so a whole mail body can be
        // passed in unprepared.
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

// ---- the address check ----

TEST(CheckEmail, AcceptsOrdinaryAddressesAndRefusesBrokenOnes) {
    struct Case {
        const char* address;
        bool ok;
    } cases[] = {
        {"name@example.com", true},
        {"first.last@example.com", true},  // a dotted user name
        {"name@example.co.uk", true},      // a two-level domain
        {"a.b.c@mail.example.org", true},
        {"x+tag@example.io", true},
        {"", false},
        {"name.example.com", false},   // no at sign
        {"name@example", false},       // no dot in the domain
        {"a@b@example.com", false},    // more than one
        {"@example.com", false},       // the at sign first
        {"name@", false},              // no domain
        {"name@.example.com", false},  // a dot straight after the at sign
        {"name@example..com", false},  // two dots in a row
        {"name@example.com.", false},  // a trailing dot
        {".name@example.com", false},  // an empty word in the user name
        {"first..last@example.com", false},
        {"name.@example.com", false},
        {"na me@example.com", false},  // spaces
        {" name@example.com", false},
        {"name@example.com ", false},
        {"name@exa\tmple.com", false},
        {"name@example.com\r\nBcc: x@y.z", false},
        {"<name@example.com>", false},
    };
    // The quotes around the address make a leading or trailing space visible in a failure message.
    for (const auto& c : cases) EXPECT_EQ(Utils::CheckEmail(c.address), c.ok) << '"' << c.address << '"';
}

// ---- the message on the wire ----

TEST(SmtpCompose, HeadersAreRfc5322AndTheBodyComesBackAsWritten) {
    engine::MailMessage m{
        "sender@example.org", "desk@example.org", "Q7兑换请求", "line one\nline 二\r\nend", {}, {}};
    auto date = std::chrono::system_clock::from_time_t(1798761600);  // 2027-01-01 00:00:00 UTC
    std::string wire = engine::SmtpClient::Compose(m, date, "<id-1@example.org>");
    auto split = wire.find("\r\n\r\n");
    ASSERT_NE(split, std::string::npos);
    std::string head = wire.substr(0, split + 2), body = wire.substr(split + 4);
    EXPECT_EQ(head,
              "From: sender@example.org\r\n"
              "To: desk@example.org\r\n"
              "Subject: =?UTF-8?B?UTflhZHmjaLor7fmsYI=?=\r\n"
              "Date: Fri, 01 Jan 2027 00:00:00 +0000\r\n"
              "Message-ID: <id-1@example.org>\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: text/plain; charset=UTF-8\r\n"
              "Content-Transfer-Encoding: base64\r\n");
    // Every line of the wire ends in CRLF and none is longer than the limit.
    for (size_t at = 0, nl; (nl = wire.find('\n', at)) != std::string::npos; at = nl + 1) {
        ASSERT_GT(nl, 0u);
        EXPECT_EQ(wire[nl - 1], '\r');
        EXPECT_LE(nl - at, 78u);
    }
    EXPECT_EQ(Base64Decode(body), "line one\r\nline 二\r\nend");
}

TEST(SmtpCompose, LongSubjectsSplitIntoEncodedWordsOnCharacterBoundaries) {
    std::string subject;
    // Ninety bytes become 120 Base64 characters, too many for one encoded word of at most 75, so
    // the encoder is forced to split.
    for (int i = 0; i < 30; ++i) subject += "兑";  // 90 bytes
    std::string h = engine::SmtpClient::EncodeHeader(subject);
    std::string joined;
    size_t words = 0;
    for (size_t at = 0; (at = h.find("=?UTF-8?B?", at)) != std::string::npos; ++words) {
        // The opening marker is 10 characters long, and Base64 contains no question mark, so the
        // next "?=" is the end of this word.
        size_t end = h.find("?=", at + 10);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end + 2 - at, 75u);
        std::string piece = Base64Decode(h.substr(at + 10, end - at - 10));
        // This character takes three bytes in UTF-8, so a length that is not a multiple of three
        // means a word ended inside one.
        EXPECT_EQ(piece.size() % 3, 0u) << "a character was cut";
        joined += piece;
        at = end;
    }
    EXPECT_GT(words, 1u);
    EXPECT_EQ(joined, subject);
    EXPECT_EQ(engine::SmtpClient::EncodeHeader("plain ascii"), "plain ascii");
}

TEST(SmtpClient, RefusesToSendWithoutAHostOrWithLineBreaksInAddresses) {
    engine::SmtpOptions o;
    o.password = "hunter2";
    std::string error;
    EXPECT_FALSE(engine::SmtpClient(o).Send({"a@b.c", "d@e.f", "s", "b", {}, {}}, error));
    EXPECT_EQ(error, "no mail host is set");
    o.host = "127.0.0.1";
    EXPECT_FALSE(engine::SmtpClient(o).Send({"a@b.c\r\nRCPT TO:<x@y.z>", "d@e.f", "s", "b", {}, {}}, error));
    EXPECT_EQ(error.find("hunter2"), std::string::npos);
}

TEST(SmtpClient, SecurityModesAreStarttlsOrImplicitTlsAndNothingElse) {
    EXPECT_EQ(engine::SmtpClient::ParseSecurity("STARTTLS"), engine::MailSecurity::StartTls);
    EXPECT_EQ(engine::SmtpClient::ParseSecurity("smtps"), engine::MailSecurity::ImplicitTls);
    // An unknown word must give no value at all, so the caller cannot slip into a default mode.
    for (const char* bad : {"", "none", "plain", "ssl3"})
        EXPECT_FALSE(engine::SmtpClient::ParseSecurity(bad)) << bad;
}

// ---- the stored deduction ----

TEST(Deduction, StoredFormReadsBackAndAnythingElseIsRefused) {
    redeem::Deduction d{2, 5, 7, {1, 2, 0, 3}};
    EXPECT_EQ(redeem::Deduction::Decode(d.Encode()), d);
    // An empty list must survive the round trip, although a record that lacks the list field
    // altogether is refused below.
    redeem::Deduction empty{3, 2, 0, {}};
    EXPECT_EQ(redeem::Deduction::Decode(empty.Encode()), empty);
    // The refused forms cover a first field other than 1, too few or too many fields, a
    // non-number, a number beyond 32 bits, and empty list items at the start, middle and end.
    for (const char* bad : {"", "1", "2|1|300|0|29999", "1|1|300|0", "1|1|300|0|29999|", "1|x|300|0|1",
                            "1|1|300|0|1,", "1|1|300|0|,1", "1|1|99999999999|0|1", "1|1|300|0|1,,2"})
        EXPECT_FALSE(redeem::Deduction::Decode(bad)) << bad;
}

// Balances for every request type, and what is left once each request below has taken its share.
class DeductionTest : public StateFixture {
protected:
    static void GiveBalances() {
        GameData::DL(300.0f);
        GameData::Gold(12000000);
        for (int k = 1; k <= 25; ++k) GameData::SetYmx(7, k, k == 3 ? 2 : 1);
        GameData::SetData<float>("YMX", 150.0f);
        GameData::SetData<int>("ZS", 6000000);
    }
    static void ExpectEachTaken() {
        EXPECT_EQ(redeem::DollarCents(), 0);
        EXPECT_EQ(GameData::Gold(), 2000000);
        EXPECT_EQ(GameData::GetYmx(7, 3), 1);  // held twice, left once
        EXPECT_EQ(GameData::GetYmx(7, 4), 0);
        EXPECT_FLOAT_EQ(GameData::GetData<float>("YMX", 0), 50.0f);
        EXPECT_EQ(GameData::GetData<int>("ZS", 0), 1000000);
    }
};

TEST_F(DeductionTest, EachTypeTakesWhatItChecked_AndApplyingTwiceTakesNothingMore) {
    GiveBalances();
    auto dollars = redeem::Deduction::Plan(1, 300, 0);
    auto coins = redeem::Deduction::Plan(4, 5, 10000000);
    auto card = redeem::Deduction::Plan(2, 5, 7);
    auto ymx = redeem::Deduction::Plan(2, 100, 0);
    auto zs = redeem::Deduction::Plan(3, 2, 5000000);
    auto zsNothing = redeem::Deduction::Plan(3, 2, 0);
    for (int round = 0; round < 2; ++round) {
        for (auto* d : {&dollars, &coins, &card, &ymx, &zs, &zsNothing}) d->Apply();
        ExpectEachTaken();
    }
}

TEST_F(DeductionTest, ThePlayerInformationBlockKeepsItsFullWidthCharacters) {
    GameData::SetData<std::string>("UserGuid", "u-1");
    GameData::SetData<int>("UserAdCount", 3);
    GameData::SetData<float>("UserCost", 0.25f);
    GameData::SetData<std::string>("FistLoginTime", "2026-01-02 03:04:05");
    GameData::SetData<std::string>("FistLoginAppVersion", "0.1.0");
    GameData::DL(12.5f);
    GameData::Gold(700);
    GameData::SetData<float>("YMX", 1.5f);
    GameData::SetData<int>("ZS", 9);
    // The labels mix full-width and ASCII colons, and the fractions carry no trailing zeros; the
    // text is compared whole, so either change shows up.
    EXPECT_EQ(Utils::CreatUserInfo(),
              "【UID：u-1 UserAdCount:3 PublisherRevenue:0.25 LV:" + std::to_string(GameData::Lv()) +
                  " FirstLoginTime:2026-01-02 03:04:05 FistLoginAppVersion：0.1.0 D:12.5 "
                  "G:700 YMX:1.5 ZS:9】");
}

TEST_F(DeductionTest, ThreeHundredDollarsStoredAsAHairLessStillReachThreshold) {
    GameData::DL(299.99998f);
    // In cents this is just under 30000, so it has to be rounded; cutting off the fraction would
    // give 29999 and miss the threshold.
    EXPECT_EQ(redeem::DollarCents(), 30000);
    redeem::Deduction::Plan(1, 300, 0).Apply();
    EXPECT_EQ(GameData::DL(), 0.0f);  // not a negative crumb
}

TEST(OutboxEntry, StoredFormReadsBackAndAnythingElseIsRefused) {
    redeem::OutboxEntry e{std::string(32, 'a'), 1, 300, 0, 30000, 1767225600, "Q7兑换请求",
                          "body | with 7| bars"};
    EXPECT_EQ(redeem::OutboxEntry::Decode(e.Encode()), e);
    const std::string id(32, 'f');
    for (std::string bad :
         {std::string(), "R1|" + id + "|1|300|0|30000|0|2", "R2|" + id + "|1|300|0|30000|0|0|",
          "R1|" + id.substr(1) + "|1|300|0|30000|0|0|", "R1|" + std::string(32, 'F') + "|1|3|0|3|0|0|",
          "R1|" + id + "|1|300|0|-1|0|0|", "R1|" + id + "|1|300|0|1|0|9|short",
          "R1|" + id + "|1|99999999999|0|1|0|0|", "R1|" + id + "|1|300|0|x|0|0|"})
        EXPECT_FALSE(redeem::OutboxEntry::Decode(bad)) << bad;
}

// Each request holds what it redeems, one step with its record; a release gives back exactly that
// (what was won meanwhile stays), a settle keeps it taken; a balance short of it holds nothing.
TEST_F(DeductionTest, EachRequestHoldsWhatItRedeemsAndAReleaseGivesExactlyThatBack) {
    GiveBalances();
    struct Case {
        int type, amount, extra;
        long long held;
    } cases[] = {{1, 300, 0, 30000}, {4, 5, 10000000, 10000000}, {2, 5, 7, 1},
                 {2, 100, 0, 10000}, {3, 2, 5000000, 5000000},   {3, 2, 0, 0}};
    std::vector<redeem::OutboxEntry> held;
    for (auto& c : cases) {
        std::string error;
        auto e = redeem::Hold(c.type, c.amount, c.extra, "line", "subject", error);
        ASSERT_TRUE(e) << c.type << " " << error;
        EXPECT_EQ(e->held, c.held);
        EXPECT_EQ(engine::PlayerPrefs::GetString(e->Key()), e->Encode());
        held.push_back(*e);
    }
    EXPECT_EQ(redeem::Pending().size(), held.size());
    ExpectEachTaken();
    std::string error;
    EXPECT_FALSE(redeem::Hold(1, 300, 0, "line", "subject", error));  // nothing left to cover it
    EXPECT_FALSE(redeem::Hold(2, 5, 7, "line", "subject", error));
    EXPECT_EQ(redeem::Pending().size(), held.size());
    for (auto& e : held) redeem::Settle(e);
    ExpectEachTaken();
    EXPECT_TRUE(redeem::Pending().empty());

    GameData::DL(300.0f);
    auto again = redeem::Hold(1, 300, 0, "line", "subject", error);
    ASSERT_TRUE(again);
    GameData::DL(GameData::DL() + 1.25f);  // won while it was on its way
    redeem::Release(*again);
    redeem::Release(*again);  // once only
    EXPECT_EQ(redeem::DollarCents(), 30125);
    EXPECT_TRUE(redeem::Pending().empty());
}

}  // namespace
