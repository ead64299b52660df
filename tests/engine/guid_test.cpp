#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "engine/core/Guid.h"

namespace {

TEST(Guid, Version4Variant1InBytesAndText) {
    for (int i = 0; i < 200; ++i) {
        auto g = engine::Guid::NewGuid();
        auto& b = g.ToByteArray();
        std::string s = g.ToString();
        ASSERT_EQ(s.size(), 36u) << s;
        for (size_t k = 0; k < s.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23)
                ASSERT_EQ(s[k], '-') << s;
            else
                ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(s[k])) && !std::isupper(s[k])) << s;
        }
        // Character 14 opens the third group and holds the version. Character 19 opens the fourth,
        // whose top two bits are 10, leaving 8, 9, a or b.
        EXPECT_EQ(s[14], '4') << s;
        EXPECT_NE(std::string("89ab").find(s[19]), std::string::npos) << s;
        // The third group is little-endian too, so its high byte is b[7], not b[6].
        EXPECT_EQ(b[7] >> 4, 4);
        EXPECT_EQ(b[8] >> 6, 2);
        // The first three groups are stored little-endian.
        char first[9];
        std::snprintf(first, sizeof first, "%02x%02x%02x%02x", b[3], b[2], b[1], b[0]);
        EXPECT_EQ(s.substr(0, 8), first);
        std::string n = g.ToString("N");
        EXPECT_EQ(n.size(), 32u);
        std::string dashless = s;
        std::erase(dashless, '-');
        EXPECT_EQ(n, dashless);
    }
}

TEST(Guid, EveryGuidIsNew) {
    std::set<std::string> seen;
    for (int i = 0; i < 5000; ++i) seen.insert(engine::Guid::NewGuid().ToString());
    EXPECT_EQ(seen.size(), 5000u);
}

TEST(Guid, SecureRandomBytesFillsLargeBuffers) {
    std::string buf(100000, '\0');
    engine::SecureRandomBytes(buf.data(), buf.size());
    // So many random bytes hit nearly all 256 values, while an untouched buffer would hold one.
    EXPECT_GT(std::set<char>(buf.begin(), buf.end()).size(), 250u);
    // A null pointer with length zero must be accepted.
    engine::SecureRandomBytes(nullptr, 0);
}

}  // namespace
