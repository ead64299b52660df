/*
 * Checks a container of named, typed values against streams written out by hand as hex text. A
 * stream is a count followed by kind, name and value for each entry, numbers lowest byte first,
 * and entries keep the order they were added in. The helpers turn hex into bytes, an object into
 * its bytes and bytes back into an object, so most tests go round that loop and compare bytes,
 * names or getters. The rest covers refusals: a getter of the wrong kind throws, a refused write
 * leaves the stream untouched, and a read that fails keeps the entries it had already taken.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/SerializedData.h"
#include "data/Stream.h"
#include "data/Util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// "01 00 | ff" -> bytes; anything but hex digits separates.
Bytes Hex(const std::string& text) {
    // The letters a to f count as digits wherever they stand, so the tests separate with spaces
    // and bars.
    Bytes out;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    // Takes whole pairs only; an odd last digit is dropped and empty text gives no bytes.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Starts from a new stream each time, so the result holds this object's bytes and nothing else.
Bytes Written(SerializedData& data) {
    MemoryStream s;
    data.WriteStreamData(s);
    return s.ToArray();
}

// Reads into a new object, which is lost if the read throws. Tests that look at what a failed read
// leaves call ReadStreamData on their own object instead.
SerializedData Read(const Bytes& bytes) {
    MemoryStream s(bytes);
    return Util::ReadStreamData<SerializedData>(s);
}

// Follows the container's own order, so comparing two results checks order as well as names.
std::vector<std::string> Names(const SerializedData& data) {
    std::vector<std::string> names;
    for (const auto& [name, value] : data.Datas()) names.push_back(name);
    return names;
}

// One entry of each kind: how it is set, its kind code and its value's bytes after the name "v".
struct KindCase {
    const char* label;
    // Signed because a temporary object has the kind -1, which travels as FF FF FF FF.
    int32_t kind;
    std::function<void(SerializedData&)> set;
    // Hex text for Hex; empty for a temporary object, whose entry ends after its name.
    const char* valueBytes;
};

const std::vector<KindCase>& KindCases() {
    // Built on the first call and kept, so the returned reference stays good. Numbers are lowest
    // byte first: -2 is FFFFFFFE and is stored as FE FF FF FF.
    static const std::vector<KindCase> cases = {
        {"int", 1, [](SerializedData& d) { d.SetInt("v", -2); }, "FE FF FF FF"},
        {"float", 2, [](SerializedData& d) { d.SetFloat("v", 2.5f); }, "00 00 20 40"},
        {"vector2", 3,
         [](SerializedData& d) {
             // x comes before y, each a four-byte float: 1.5 is 3FC00000 and -2 is C0000000.
             d.SetVector2("v", {1.5f, -2.0f});
         },
         "00 00 C0 3F 00 00 00 C0"},
        {"vector2int", 4,
         [](SerializedData& d) {
             d.SetVector2Int("v", {1, -1});
         },
         "01 00 00 00 FF FF FF FF"},
        {"bool", 5, [](SerializedData& d) { d.SetBool("v", true); }, "01"},
        {"string", 6, [](SerializedData& d) { d.SetString("v", "hi"); }, "02 00 00 00 68 69"},
        {"long", 7, [](SerializedData& d) { d.SetLong("v", 0x0102030405060708LL); },
         "08 07 06 05 04 03 02 01"},
        {"vector3", 8,
         [](SerializedData& d) {
             d.SetVector3("v", {1, 2, 3});
         },
         "00 00 80 3F 00 00 00 40 00 00 40 40"},
        {"int array", 9,
         [](SerializedData& d) {
             // Arrays start with a four-byte count, so two ints take 4 + 2 * 4 = 12 bytes.
             d.SetIntArray("v", {1, 2});
         },
         "02 00 00 00 01 00 00 00 02 00 00 00"},
        {"string array", 10,
         [](SerializedData& d) {
             // Each element has its own length after the array's count, so the empty second string
             // still takes four zero bytes.
             d.SetStringArray("v", {"a", ""});
         },
         "02 00 00 00 01 00 00 00 61 00 00 00 00"},
        {"float array", 11, [](SerializedData& d) { d.SetFloatArray("v", {1.5f}); },
         "01 00 00 00 00 00 C0 3F"},
        {"bool array", 12,
         [](SerializedData& d) {
             // A bool is one byte in an array too, so the count and two values take 6 bytes.
             d.SetBoolArray("v", {true, false});
         },
         "02 00 00 00 01 00"},
        {"byte array", 13,
         [](SerializedData& d) {
             d.SetByteArray("v", {0xAB, 0x00});
         },
         "02 00 00 00 AB 00"},
        {"double", 14, [](SerializedData& d) { d.SetDouble("v", 1.5); }, "00 00 00 00 00 00 F8 3F"},
        {"temporary object", -1, [](SerializedData& d) { d.SaveTempObj("v", std::make_shared<int>(7)); }, ""},
        {"empty string array", 10, [](SerializedData& d) { d.SetStringArray("v", {}); }, "00 00 00 00"},
        {"missing string", 6, [](SerializedData& d) { d.SetString("v", std::nullopt); }, "00 00 00 00"},
    };
    return cases;
}

// Builds the expected stream apart from the code under test: a count of 1, the kind, the name "v",
// then the value's bytes.
Bytes OneEntryStream(int32_t kind, const std::string& valueBytes) {
    Bytes out = Hex("01 00 00 00");
    // Shifting the unsigned form gives the lowest byte first and also works for -1: kind 14
    // becomes 0E 00 00 00 and -1 becomes four FF bytes.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(kind) >> (8 * i)));
    Bytes name = Hex("01 00 00 00 76");  // "v"
    Bytes value = Hex(valueBytes);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

}  // namespace

TEST(SerializedData, ExampleStreams) {
    SerializedData empty;
    EXPECT_EQ(Written(empty), Hex("00 00 00 00"));

    SerializedData one;
    one.SetInt("a", 5);
    // The groups are count, kind, name with its length, and value.
    EXPECT_EQ(Written(one), Hex("01 00 00 00 | 01 00 00 00 | 01 00 00 00 61 | 05 00 00 00"));
}

// Every kind's bytes, and what reads back from them: the same kind, and a stream written again that
// is the same byte for byte. A temporary object's value never travels.
TEST(SerializedData, EveryKindWritesAndReadsBack) {
    for (const auto& c : KindCases()) {
        SCOPED_TRACE(c.label);
        SerializedData data;
        c.set(data);
        const Bytes expected = OneEntryStream(c.kind, c.valueBytes);
        // Stops here on a mismatch, since the read below starts from the expected bytes and would
        // say nothing about what was written.
        ASSERT_EQ(Written(data), expected);

        SerializedData back = Read(expected);
        ASSERT_EQ(back.Datas().size(), 1u);
        const SerializedData::Value* v = back.Datas().find("v");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->type, c.kind);
        // Every kind but the temporary one comes back with a value. That includes the string set
        // as missing: its zero length reads back as an empty string.
        EXPECT_EQ(v->data.has_value(), c.kind != -1);
        EXPECT_EQ(Written(back), expected);
    }
}

TEST(SerializedData, ValuesReadBackThroughTheirGetters) {
    SerializedData data;
    data.SetInt("i", 7);
    data.SetFloat("f", -0.25f);
    // Too large for a float, so a value narrowed on the way would not compare equal.
    data.SetDouble("d", 1e300);
    // Outside the 32-bit range, so both halves of the long have to survive.
    data.SetLong("l", -5000000000LL);
    data.SetBool("b", true);
    // Text beyond ASCII shows that the length counts bytes and not characters.
    data.SetString("s", "两个");
    data.SetVector2("v2", {1, 2});
    data.SetVector3("v3", {1, 2, 3});
    data.SetVector2Int("vi", {-3, 4});
    data.SetIntArray("ia", {3, 2, 1});
    data.SetFloatArray("fa", {0.5f});
    data.SetBoolArray("ba", {false, true});
    data.SetStringArray("sa", {"x", "y"});
    data.SetByteArray("by", {1, 2, 255});

    SerializedData back = Read(Written(data));
    EXPECT_EQ(Names(back), Names(data));
    EXPECT_EQ(back.GetInt("i"), 7);
    // Exact comparison is fine for floats here, because the stream carries their bits unchanged.
    EXPECT_EQ(back.GetFloat("f"), -0.25f);
    EXPECT_EQ(back.GetDouble("d"), 1e300);
    EXPECT_EQ(back.GetLong("l"), -5000000000LL);
    EXPECT_TRUE(back.GetBool("b"));
    EXPECT_EQ(back.GetString("s"), "两个");
    EXPECT_EQ(back.GetVector2("v2"), engine::Vector2(1, 2));
    EXPECT_EQ(back.GetVector3("v3"), engine::Vector3(1, 2, 3));
    EXPECT_EQ(back.GetVector2Int("vi"), (engine::Vector2Int{-3, 4}));
    EXPECT_EQ(back.GetIntArray("ia"), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(back.GetFloatArray("fa"), (std::vector<float>{0.5f}));
    EXPECT_EQ(back.GetBoolArray("ba"), (std::vector<bool>{false, true}));
    EXPECT_EQ(back.GetStringArray("sa"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(back.GetByteArray("by"), (Bytes{1, 2, 255}));
}

TEST(SerializedData, AbsentNamesGiveTheDefaultOrNothing) {
    SerializedData data;
    EXPECT_EQ(data.GetInt("x", 3), 3);
    EXPECT_EQ(data.GetFloat("x", 1.5f), 1.5f);
    EXPECT_EQ(data.GetDouble("x", 2.5), 2.5);
    EXPECT_EQ(data.GetLong("x", 9), 9);
    EXPECT_TRUE(data.GetBool("x", true));
    EXPECT_EQ(data.GetString("x", "dflt"), "dflt");
    // Without a default, a missing string is reported as no value rather than as an empty string.
    EXPECT_EQ(data.GetString("x"), std::nullopt);
    EXPECT_EQ(data.GetVector2Int("x", {1, 2}), (engine::Vector2Int{1, 2}));
    EXPECT_EQ(data.GetByteArray("x", Bytes{4}), Bytes{4});
    EXPECT_EQ(data.GetIntArray("x"), std::nullopt);
    EXPECT_EQ(data.GetStringArray("x"), std::nullopt);
    // An absent temporary object gives null, whereas one of another type throws.
    EXPECT_EQ(data.GetTempObj<int>("x"), nullptr);
    EXPECT_FALSE(data.HasData("x"));
    EXPECT_TRUE(data.Datas().empty());  // a getter adds nothing
}

// A present entry that holds nothing gives nothing for strings and arrays, not the default.
TEST(SerializedData, PresentEntryHoldingNothing) {
    SerializedData data;
    data.SetString("s", std::nullopt);
    // Put straight into the map, past the setters, to get an array entry that has a kind but no
    // value.
    data.Datas()["a"] = SerializedData::Value{SerializedData::kIntArray, {}};
    EXPECT_TRUE(data.HasData("s"));
    // The default is for absent names alone; "s" is present, so its missing value is what comes
    // back.
    EXPECT_EQ(data.GetString("s", "dflt"), std::nullopt);
    EXPECT_EQ(data.GetIntArray("a"), std::nullopt);
    // An array that is not there cannot be encoded; nothing of the stream is written.
    MemoryStream s;
    EXPECT_THROW(data.WriteStreamData(s), DataError);
    // Still empty although "s" comes first and could be encoded, so a refused write leaves no
    // partial stream.
    EXPECT_EQ(s.Length(), 0u);
}

TEST(SerializedData, KindChangeInPlace) {
    SerializedData data;
    data.SetInt("a", 5);
    data.SetInt("b", 6);
    // Replaces kind and value together while "a" keeps its place before "b".
    data.SetFloat("a", 2.5f);
    EXPECT_EQ(Names(data), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(data.Datas().find("a")->type, 2);
    // The old int is gone, and asking for it throws instead of converting 2.5.
    EXPECT_THROW(data.GetInt("a"), DataError);
    EXPECT_EQ(data.GetFloat("a"), 2.5f);
    EXPECT_EQ(Written(data), Hex("02 00 00 00 | 02 00 00 00 01 00 00 00 61 00 00 20 40 |"
                                 " 01 00 00 00 01 00 00 00 62 06 00 00 00"));
}

// Each getter reads only its own kind: no conversion between ints, floats, longs or bools.
TEST(SerializedData, KindMismatchesFail) {
    SerializedData data;
    data.SetInt("i", 1);
    data.SetFloat("f", 1);
    data.SetLong("l", 1);
    data.SetString("s", "1");
    data.SetIntArray("ia", {1});
    data.SaveTempObj("t", std::make_shared<int>(1));
    // Each read is wrapped in a lambda so that it runs later, under its own label and its own
    // EXPECT_THROW.
    const std::vector<std::pair<const char*, std::function<void()>>> reads = {
        {"GetFloat(int)", [&] { data.GetFloat("i"); }},
        {"GetLong(int)", [&] { data.GetLong("i"); }},
        {"GetBool(int)", [&] { data.GetBool("i"); }},
        {"GetDouble(float)", [&] { data.GetDouble("f"); }},
        {"GetInt(float)", [&] { data.GetInt("f"); }},
        {"GetInt(long)", [&] { data.GetInt("l"); }},
        {"GetIntArray(string)", [&] { data.GetIntArray("s"); }},
        {"GetString(int array)", [&] { data.GetString("ia"); }},
        {"GetFloatArray(int array)", [&] { data.GetFloatArray("ia"); }},
        {"GetByteArray(int array)", [&] { data.GetByteArray("ia"); }},
        {"GetInt(temporary)", [&] { data.GetInt("t"); }},
        {"GetTempObj<float>(int object)", [&] { data.GetTempObj<float>("t"); }},
        {"GetTempObj<int>(int value)", [&] { data.GetTempObj<int>("i"); }},
    };
    // Labels name the getter and, in brackets, what the entry really holds.
    for (const auto& [label, read] : reads) {
        SCOPED_TRACE(label);
        EXPECT_THROW(read(), DataError);
    }
}

TEST(SerializedData, InsertionOrderThroughReplacementAndRemoval) {
    SerializedData data;
    for (const char* n : {"a", "b", "c", "d"}) data.SetInt(n, 1);
    data.SetString("b", "two");  // replaced: keeps its place
    data.Remove("a");
    // Removing a name that is not there changes nothing and does not throw.
    data.Remove("missing");
    // Removal gave up the place of "a", so setting it again appends it; a plain replacement, as
    // with "b", does not move an entry.
    data.SetBool("a", true);  // back, at the end
    EXPECT_EQ(Names(data), (std::vector<std::string>{"b", "c", "d", "a"}));
    // The stream carries the same order, and so does what reads back from it.
    EXPECT_EQ(Names(Read(Written(data))), Names(data));
    // The text opens with a newline and every entry ends with one; bools show as True or False.
    EXPECT_EQ(data.ToString(), "\nkey:b\tvalue:two\nkey:c\tvalue:1\nkey:d\tvalue:1\nkey:a\tvalue:True\n");

    SerializedData copy = data;  // a copy keeps the order and is independent
    copy.Remove("c");
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"b", "d", "a"}));
    // Removing "c" from the copy leaves all four names in the original.
    EXPECT_EQ(Names(data).size(), 4u);

    data.Clear();
    EXPECT_TRUE(data.Datas().empty());
    // A cleared container writes the same bytes as a new one, a count of zero.
    EXPECT_EQ(Written(data), Hex("00 00 00 00"));
}

struct Token {
    int id = 0;
};
// Exists to be a type other than Token, so the type check on a held object can be seen to fail.
struct OtherToken {};

TEST(SerializedData, TemporaryObjects) {
    SerializedData data;
    auto token = std::make_shared<Token>(Token{4});
    data.SetInt("keep", 1);
    data.SaveTempObj("tok", token);
    // A null pointer still makes an entry, which counts in the stream and gives null when asked
    // for.
    data.SaveTempObj("none", std::shared_ptr<Token>());
    data.SetInt("last", 2);
    // The getter returns the same object that was saved, not a copy of it.
    EXPECT_EQ(data.GetTempObj<Token>("tok"), token);
    EXPECT_EQ(data.GetTempObj<Token>("none"), nullptr);
    EXPECT_THROW(data.GetTempObj<OtherToken>("tok"), DataError);

    // Kind and name travel; the object does not.
    const Bytes bytes = Written(data);
    // The count of 4 includes both temporary entries. Each ends after its name, so "last" follows
    // "none" directly and still reads correctly.
    EXPECT_EQ(bytes, Hex("04 00 00 00 | 01 00 00 00 04 00 00 00 6B 65 65 70 01 00 00 00 |"
                         " FF FF FF FF 03 00 00 00 74 6F 6B | FF FF FF FF 04 00 00 00 6E 6F 6E 65 |"
                         " 01 00 00 00 04 00 00 00 6C 61 73 74 02 00 00 00"));
    SerializedData back = Read(bytes);
    EXPECT_EQ(back.Datas().find("tok")->type, -1);
    EXPECT_FALSE(back.Datas().find("tok")->data.has_value());
    // The entry exists after reading but holds nothing, so the getter gives null instead of
    // throwing.
    EXPECT_EQ(back.GetTempObj<Token>("tok"), nullptr);

    // Removal goes by kind and not by whether an object is held, so it also works on the entries
    // that came back empty.
    back.ClearTempObj();
    EXPECT_EQ(Names(back), (std::vector<std::string>{"keep", "last"}));
    data.ClearTempObj();
    EXPECT_EQ(Names(data), (std::vector<std::string>{"keep", "last"}));
}

TEST(SerializedData, EmptyNamesStayInMemoryOnly) {
    SerializedData data;
    data.SetInt("", 9);
    data.SetInt("a", 5);
    // An empty name acts like any other in memory: this replaces the 9, kind included.
    data.SetString("", "replaced");
    EXPECT_TRUE(data.HasData(""));
    EXPECT_EQ(data.GetString(""), "replaced");
    // The entry with the empty name is left out of the count too, which is 1 here and not 2.
    EXPECT_EQ(Written(data), Hex("01 00 00 00 | 01 00 00 00 | 01 00 00 00 61 | 05 00 00 00"));
}

TEST(SerializedData, TextRewritingOfValuesAndNames) {
    SerializedData data;
    // The pair %1 turns into a comma, so "50%1 off" comes back as "50, off".
    data.SetString("pct", "50%1 off");
    // The C++ escapes give a backslash followed by the letter n, and that pair turns into one
    // newline, in the name as well as in the value.
    data.SetString("a\\nb", "x\\ny");
    // Just the two characters %1 are replaced and the 2 after them stays, giving "1,2".
    data.SetStringArray("arr", {"1%12"});
    SerializedData back = Read(Written(data));
    EXPECT_EQ(back.GetString("pct"), "50, off");
    EXPECT_EQ(back.GetString("a\nb"), "x\ny");
    // After the round trip the entry answers to the rewritten name alone.
    EXPECT_FALSE(back.HasData("a\\nb"));
    EXPECT_EQ(back.GetStringArray("arr"), (std::vector<std::string>{"1,2"}));
}

// Two names that the rewriting makes one would give a stream that cannot be read back; the write
// refuses, and the caller's stream keeps what it had.
TEST(SerializedData, NamesThatRewriteAlikeAreRefused) {
    SerializedData data;
    // This name is rewritten to "a,", which is exactly the next one.
    data.SetInt("a%1", 1);
    data.SetInt("a,", 2);
    MemoryStream s(Hex("AA"));
    // Places the stream after its one byte, where anything written would show as an addition to
    // AA.
    s.Position(1);
    EXPECT_THROW(data.WriteStreamData(s), DataError);
    EXPECT_EQ(s.ToArray(), Hex("AA"));
}

TEST(SerializedData, ValueOfTheWrongTypeIsNotWritten) {
    SerializedData data;
    data.SetInt("ok", 1);
    // The kind says int but the value is a string; the setters keep the two in step, so this too
    // goes in through the map.
    data.Datas()["bad"] = SerializedData::Value{SerializedData::kInt, std::string("five")};
    MemoryStream s;
    EXPECT_THROW(data.WriteStreamData(s), DataError);
    // "ok" comes first and is valid, yet it was not written either.
    EXPECT_EQ(s.Length(), 0u);
    // The getter checks the held value as well as the kind, so a matching kind code is not enough.
    EXPECT_THROW(data.GetInt("bad"), DataError);
}

// Streams from outside: what is read, and where reading stops.
TEST(SerializedData, ReadingEdgeCases) {
    // Nothing at all, or a count of zero or below: no entries.
    for (const char* bytes : {"", "00 00 00 00", "FF FF FF FF | 01 00 00 00 01 00 00 00 61 05 00 00 00"}) {
        SCOPED_TRACE(bytes);
        // The third stream has a complete entry after its count of -1, and that entry is ignored.
        EXPECT_TRUE(Read(Hex(bytes)).Datas().empty());
    }
    // A bool is true only for the byte 1; an unknown kind holds nothing and stores no value, so the
    // next entry reads right.
    SerializedData odd =
        Read(Hex("03 00 00 00 | 05 00 00 00 01 00 00 00 61 02 | 63 00 00 00 01 00 00 00 62 |"
                 " 01 00 00 00 01 00 00 00 63 07 00 00 00"));
    // The stored byte is 02, which reads as false.
    EXPECT_FALSE(odd.GetBool("a"));
    // 0x63 is 99; the code is kept although nothing is known about its value.
    EXPECT_EQ(odd.Datas().find("b")->type, 99);
    EXPECT_FALSE(odd.Datas().find("b")->data.has_value());
    // The bytes right after the name "b" were taken as the next entry, which is why "c" comes out
    // right.
    EXPECT_EQ(odd.GetInt("c"), 7);
    EXPECT_EQ(odd.ToString(), "\nkey:a\tvalue:False\nkey:b\tvalue:\nkey:c\tvalue:7\n");
}

TEST(SerializedData, DuplicateNamesAbortTheRead) {
    // A duplicate inside the stream: the entries before it stay, nothing after it is read.
    MemoryStream dup(
        Hex("03 00 00 00 | 01 00 00 00 01 00 00 00 61 01 00 00 00 |"
            " 01 00 00 00 01 00 00 00 61 02 00 00 00 | 01 00 00 00 01 00 00 00 62 03 00 00 00"));
    // Read into a named object so that its state can be checked after the throw.
    SerializedData data;
    EXPECT_THROW(data.ReadStreamData(dup), DataError);
    // The third entry, "b", is complete in the stream but comes after the duplicate and is not
    // reached.
    EXPECT_EQ(Names(data), std::vector<std::string>{"a"});
    EXPECT_EQ(data.GetInt("a"), 1);

    // Reading adds to what is there; a name already held fails the same way.
    SerializedData held;
    held.SetString("z", "mine");
    MemoryStream more(Hex("01 00 00 00 | 01 00 00 00 01 00 00 00 62 03 00 00 00"));
    // Reading does not clear first: "z" stays and "b" is added after it.
    held.ReadStreamData(more);
    EXPECT_EQ(Names(held), (std::vector<std::string>{"z", "b"}));
    // 7A is "z". The held entry is a string and this one an int, so the clash is by name whatever
    // the kind.
    MemoryStream again(Hex("01 00 00 00 | 01 00 00 00 01 00 00 00 7A 03 00 00 00"));
    EXPECT_THROW(held.ReadStreamData(again), DataError);
    EXPECT_EQ(held.GetString("z"), "mine");
}

// A damaged count on a short stream stops at once instead of looping or allocating for it.
TEST(SerializedData, HugeCountOnAShortStreamFails) {
    // The count is 7FFFFFFF, or 2147483647, with a single entry behind it; the read fails when it
    // looks for the second.
    MemoryStream s(Hex("FF FF FF 7F | 01 00 00 00 01 00 00 00 61 05 00 00 00"));
    SerializedData data;
    EXPECT_THROW(data.ReadStreamData(s), DataError);
    // The one complete entry was already stored before the failure and stays.
    EXPECT_EQ(data.GetInt("a"), 5);
}

TEST(SerializedData, TextDumpOfEveryKind) {
    SerializedData data;
    data.SetInt("i", -3);
    data.SetFloat("f", 2.5f);
    data.SetDouble("d", 0.1);
    data.SetLong("l", 5000000000LL);
    data.SetBool("b", false);
    data.SetString("s", "text");
    data.SetString("n", std::nullopt);
    data.SetVector2("v2", {1.5f, -2});
    data.SetVector3("v3", {1, 2, 3});
    data.SetVector2Int("vi", {4, 5});
    data.SetIntArray("ia", {1, 2});
    data.SetFloatArray("fa", {0.5f});
    data.SetBoolArray("ba", {true});
    data.SetStringArray("sa", {"p", "q"});
    data.SetByteArray("by", {0, 255});
    data.SaveTempObj("t", std::shared_ptr<Token>());
    // Entries with nothing to show, the missing string and the null object, end right after
    // "value:". Vectors use round brackets and arrays square ones.
    EXPECT_EQ(data.ToString(),
              "\nkey:i\tvalue:-3\nkey:f\tvalue:2.5\nkey:d\tvalue:0.1\nkey:l\tvalue:5000000000\n"
              "key:b\tvalue:False\nkey:s\tvalue:text\nkey:n\tvalue:\nkey:v2\tvalue:(1.5, -2)\n"
              "key:v3\tvalue:(1, 2, 3)\nkey:vi\tvalue:(4, 5)\nkey:ia\tvalue:[1, 2]\nkey:fa\tvalue:[0.5]\n"
              "key:ba\tvalue:[True]\nkey:sa\tvalue:[p, q]\nkey:by\tvalue:[0, 255]\nkey:t\tvalue:\n");
    // A held object shows its class.
    SerializedData obj;
    obj.SaveTempObj("t", std::make_shared<Token>());
    // Looks for the class name anywhere in the text and leaves the rest of its form open.
    EXPECT_NE(obj.ToString().find("Token"), std::string::npos);
    // With no entries the opening newline is all that is left.
    EXPECT_EQ(SerializedData().ToString(), "\n");
}
