#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/Stream.h"
#include "data/Util.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"

// The values are neither consecutive nor in order, and one is negative, so a codec that confused a
// value with its position in the list would be caught.
enum class Fruit { apple = 0, pear = 5, plum = -3 };
BINGO_ENUM_NAMES(Fruit, {"apple", Fruit::apple}, {"pear", Fruit::pear}, {"plum", Fruit::plum});

// Classes the registry tests make by name. Named namespaces, so their full names are predictable.
namespace engine::codec_probe {
// Belongs to the "engine" module once registered below, which makes it readable by ReadType but
// out of reach for CreateInstance.
struct EngineProbe {};
}  // namespace engine::codec_probe

namespace codec_probe {
// ScanFirst and ScanSecond carry no data; the scan test looks for their names and for their
// relative order, which follows the registrations below.
struct ScanFirst {};
struct ScanSecond {};
// Built by a custom create function; start stays 0 when no argument is passed, and that is how the
// tests tell the two creation paths apart.
struct Counter {
    int start = 0;
};

// A record that writes itself; it sits second among its bases so the T part is not at offset 0.
struct Padding {
    // The virtual destructor makes Padding polymorphic. Under the common Itanium C++ ABI a
    // plain-data first base would be placed after the first polymorphic one, which would move
    // IStreamData back to offset 0 and defeat the purpose of Record.
    virtual ~Padding() = default;
    // The values are checked after creation through the registry: reading 3 from the last slot
    // shows that the constructor ran and that the pointer was adjusted to the right address.
    int64_t pad[3] = {1, 2, 3};
};
struct Record : Padding, IStreamData {
    int32_t id = 0;
    std::string name;
    // Writes the number before the text. ReadStreamData has to take them in the same order, since
    // nothing in the bytes marks which field comes next.
    void WriteStreamData(Stream& s) override {
        Util::WriteInt(s, id);
        Util::WriteString(s, name);
    }
    void ReadStreamData(Stream& s) override {
        id = Util::ReadInt(s);
        name = Util::ReadString(s);
    }
};
// Implements the interface but has no registration below, so creating another one through the
// registry has to fail.
struct Unregistered : IStreamData {
    void WriteStreamData(Stream&) override {}
    void ReadStreamData(Stream&) override {}
};
}  // namespace codec_probe

// Keep ScanFirst ahead of ScanSecond: the scan test expects them to be visited in this order.
BINGO_REGISTER_TYPE(codec_probe::ScanFirst);
BINGO_REGISTER_TYPE(codec_probe::ScanSecond);
BINGO_REGISTER_TYPE(codec_probe::Record);

// A class whose constructor takes the arguments CreateInstance passes on.
static const engine::TypeInfo& counterType = []() -> const engine::TypeInfo& {
    auto t = engine::MakeTypeInfo<codec_probe::Counter>();
    // The argument must hold exactly an int: std::any_cast<int> throws std::bad_any_cast for a
    // long or a string. Extra arguments are ignored, and an empty list leaves the default.
    t.create = [](const std::vector<std::any>& args) -> std::shared_ptr<void> {
        auto c = std::make_shared<codec_probe::Counter>();
        if (!args.empty()) c->start = std::any_cast<int>(args[0]);
        return c;
    };
    return engine::TypeRegistry::Add(std::move(t));
}();

// Spelled out rather than left to MakeTypeInfo, whose derived full name differs between compilers for
// classes inside namespace engine.
static const engine::TypeInfo& engineProbeType = []() -> const engine::TypeInfo& {
    auto t = engine::MakeTypeInfo<engine::codec_probe::EngineProbe>();
    t.fullName = "engine::codec_probe::EngineProbe";
    // The module decides who can find the type: the ReadType test resolves it because it is in
    // "engine", and the CreateInstance test is refused for the same reason.
    t.module = "engine";
    return engine::TypeRegistry::Add(std::move(t));
}();

namespace {

using Bytes = std::vector<uint8_t>;

// "02 00 0a" -> {2, 0, 10}
Bytes Hex(std::string_view text) {
    // Each byte needs two digits, because after a non-space character the loop consumes two
    // positions. For "02 0a" it parses "02" at 0, skips the space at 2 and parses "0a" at 3. Text
    // that is not hexadecimal makes std::stoi throw, which fails the test that used it.
    Bytes out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

// Gives each call its own empty stream, so the result holds just what the callback wrote, starting
// at byte 0.
Bytes Written(const std::function<void(Stream&)>& write) {
    MemoryStream s;
    write(s);
    return s.ToArray();
}

// Joins the parts without separators, which lets a test put a hand-made count in front of a body
// that the writers would not produce.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Used as a count prefix: Le32(3) gives 03 00 00 00. It goes through WriteInt, whose exact bytes
// are pinned by the encoding table below.
Bytes Le32(int32_t v) {
    return Written([&](Stream& s) { Util::WriteInt(s, v); });
}

// --- Encoding ---

struct EncodingCase {
    // The label is streamed into the failure message, since one loop runs the whole table and a
    // bare mismatch would not tell which row failed.
    const char* what;
    std::function<void(Stream&)> write;
    // Expected output as text for Hex, with the spaces there for readability.
    const char* bytes;
};

// Pins the stored format itself, which round trips alone cannot do, as a writer and reader could
// change together. Numbers are little-endian, and strings and arrays start with a four-byte count.
// String text is rewritten before it is counted: "50%1" has four characters but stores a count of
// 3. Rewriting is a single pass over pairs, so in two backslashes followed by n the first
// backslash stays and the second joins the n to become a line feed.
TEST(UtilEncoding, EachWriterProducesItsExactBytes) {
    const std::vector<EncodingCase> cases = {
        {"int 1", [](Stream& s) { Util::WriteInt(s, 1); }, "01 00 00 00"},
        {"int -2", [](Stream& s) { Util::WriteInt(s, -2); }, "fe ff ff ff"},
        {"long", [](Stream& s) { Util::WriteLong(s, 0x0102030405060708LL); }, "08 07 06 05 04 03 02 01"},
        {"long -1", [](Stream& s) { Util::WriteLong(s, -1); }, "ff ff ff ff ff ff ff ff"},
        {"float 1.5", [](Stream& s) { Util::WriteFloat(s, 1.5f); }, "00 00 c0 3f"},
        {"double 1.5", [](Stream& s) { Util::WriteDouble(s, 1.5); }, "00 00 00 00 00 00 f8 3f"},
        {"bool true", [](Stream& s) { Util::WriteBool(s, true); }, "01"},
        {"bool false", [](Stream& s) { Util::WriteBool(s, false); }, "00"},
        {"byte", [](Stream& s) { Util::WriteByte(s, 0xAB); }, "ab"},
        {"empty string", [](Stream& s) { Util::WriteString(s, ""); }, "00 00 00 00"},
        {"missing string", [](Stream& s) { Util::WriteString(s, std::optional<std::string>()); },
         "00 00 00 00"},
        {"null char pointer", [](Stream& s) { Util::WriteString(s, static_cast<const char*>(nullptr)); },
         "00 00 00 00"},
        {"plain string", [](Stream& s) { Util::WriteString(s, std::string("ab")); }, "02 00 00 00 61 62"},
        {"backslash n becomes a line feed", [](Stream& s) { Util::WriteString(s, "a\\nb"); },
         "03 00 00 00 61 0a 62"},
        {"%1 becomes a comma", [](Stream& s) { Util::WriteString(s, "50%1"); }, "03 00 00 00 35 30 2c"},
        {"both rewrites, repeated", [](Stream& s) { Util::WriteString(s, "\\n%1\\n%1"); },
         "04 00 00 00 0a 2c 0a 2c"},
        {"double backslash keeps the first", [](Stream& s) { Util::WriteString(s, "\\\\n"); },
         "02 00 00 00 5c 0a"},
        {"%%11 rewrites the inner pair", [](Stream& s) { Util::WriteString(s, "%%11"); },
         "03 00 00 00 25 2c 31"},
        {"lone backslash and percent stay", [](Stream& s) { Util::WriteString(s, "\\%"); },
         "02 00 00 00 5c 25"},
        {"a real line feed stays", [](Stream& s) { Util::WriteString(s, "\n"); }, "01 00 00 00 0a"},
        {"count is of bytes", [](Stream& s) { Util::WriteString(s, "\xe4\xb8\xad\xe6\x96\x87"); },
         "06 00 00 00 e4 b8 ad e6 96 87"},
        {"optional string", [](Stream& s) { Util::WriteString(s, std::optional<std::string>("x")); },
         "01 00 00 00 78"},
        {"enum by name", [](Stream& s) { Util::WriteEnum(s, Fruit::pear); }, "04 00 00 00 70 65 61 72"},
        {"Vector2",
         [](Stream& s) {
             // Components are stored x first with no count in front: 1.5f has the bits 0x3FC00000
             // and -2.0f has 0xC0000000, each written lowest byte first.
             Util::WriteVector2(s, {1.5f, -2.0f});
         },
         "00 00 c0 3f 00 00 00 c0"},
        {"Vector3",
         [](Stream& s) {
             Util::WriteVector3(s, {0.0f, 1.5f, 1.0f});
         },
         "00 00 00 00 00 00 c0 3f 00 00 80 3f"},
        {"Vector2Int",
         [](Stream& s) {
             // Stored as two plain ints, so -1 appears in two's complement as ff ff ff ff.
             Util::WriteVector2Int(s, {1, -1});
         },
         "01 00 00 00 ff ff ff ff"},
        {"byte array",
         [](Stream& s) {
             Util::WriteByteArray(s, Bytes{1, 2, 3});
         },
         "03 00 00 00 01 02 03"},
        {"empty byte array", [](Stream& s) { Util::WriteByteArray(s, Bytes{}); }, "00 00 00 00"},
        {"int array",
         [](Stream& s) {
             // The count is of elements, not bytes: two ints give a count of 2 followed by eight
             // bytes.
             Util::WriteIntArray(s, {1, 2});
         },
         "02 00 00 00 01 00 00 00 02 00 00 00"},
        {"empty int array", [](Stream& s) { Util::WriteIntArray(s, {}); }, "00 00 00 00"},
        {"long array", [](Stream& s) { Util::WriteLongArray(s, {-2}); },
         "01 00 00 00 fe ff ff ff ff ff ff ff"},
        {"float array", [](Stream& s) { Util::WriteFloatArray(s, {1.5f}); }, "01 00 00 00 00 00 c0 3f"},
        {"double array", [](Stream& s) { Util::WriteDoubleArray(s, {1.5}); },
         "01 00 00 00 00 00 00 00 00 00 f8 3f"},
        {"bool array",
         [](Stream& s) {
             // One whole byte per element, even though std::vector<bool> commonly packs its
             // elements into bits in memory.
             Util::WriteBoolArray(s, {true, false, true});
         },
         "03 00 00 00 01 00 01"},
        {"string array rewrites its elements",
         [](Stream& s) {
             // Each element is a complete counted string and gets the same rewriting as a lone
             // one. The first element goes in as three characters and is stored as two bytes, 61
             // 0a, so the total is 4 + 6 + 4 = 14 bytes.
             Util::WriteStringArray(s, std::vector<std::string>{"a\\n", ""});
         },
         "02 00 00 00 02 00 00 00 61 0a 00 00 00 00"},
        {"string array with a missing element",
         [](Stream& s) {
             // A missing element still takes up four bytes for its zero count. Dropping it would
             // shift the later elements and make the outer count wrong.
             Util::WriteStringArray(s, std::vector<std::optional<std::string>>{std::nullopt, "b"});
         },
         "02 00 00 00 00 00 00 00 01 00 00 00 62"},
        {"values follow back to back",
         [](Stream& s) {
             // There is no alignment or padding between values of different widths: 4 + 1 + 5 + 1
             // gives 11 bytes. Inserting padding would break the index arithmetic of the
             // array-side readers.
             Util::WriteInt(s, 7);
             Util::WriteBool(s, true);
             Util::WriteString(s, "x");
             Util::WriteByte(s, 9);
         },
         "07 00 00 00 01 01 00 00 00 78 09"},
    };
    for (auto& c : cases) EXPECT_EQ(Written(c.write), Hex(c.bytes)) << c.what;
}

// --- Where the two reader families differ ---

struct BoolCase {
    uint8_t byte;
    // Expected from ReadBool and ReadBoolArray, which compare the byte with 1.
    bool fromStream;
    // Expected from ReadBoolU and ReadBoolArrayU, which test for nonzero.
    bool fromArray;
};

// The same stored byte can decode differently in the two families. For 0x02 the stream readers
// give false and the array readers give true. The writers emit just 00 and 01, so the difference
// shows only with bytes from elsewhere. Swapping one family for the other is therefore not a
// neutral change.
TEST(UtilReaderDifferences, BoolIsExactlyOneFromAStreamAnyNonzeroFromAnArray) {
    const std::vector<BoolCase> cases = {{0x00, false, false},
                                         {0x01, true, true},
                                         {0x02, false, true},
                                         {0x80, false, true},
                                         {0xFF, false, true}};
    for (auto& c : cases) {
        MemoryStream s(Bytes{c.byte});
        EXPECT_EQ(Util::ReadBool(s), c.fromStream) << int(c.byte);
        int index = 0;
        EXPECT_EQ(Util::ReadBoolU(Bytes{c.byte}, index), c.fromArray) << int(c.byte);
        EXPECT_EQ(index, 1);

        // Repeats the check on a one-element array, so the single and array readers of a family
        // must agree. Four count bytes plus one element explain the final index of 5.
        Bytes array = Concat({Le32(1), Bytes{c.byte}});
        MemoryStream as(array);
        EXPECT_EQ(Util::ReadBoolArray(as), std::vector<bool>{c.fromStream}) << int(c.byte);
        index = 0;
        EXPECT_EQ(Util::ReadBoolArrayU(array, index), std::vector<bool>{c.fromArray}) << int(c.byte);
        EXPECT_EQ(index, 5);
    }
}

// An empty string and a missing one are stored identically, so the distinction is lost on writing.
// Each reader family then makes its own choice: the stream side returns an empty string and the
// array side returns std::nullopt.
TEST(UtilReaderDifferences, CountZeroIsEmptyFromAStreamAndNoStringFromAnArray) {
    for (const Bytes& stored : {Written([](Stream& s) { Util::WriteString(s, ""); }), Written([](Stream& s) {
                                    Util::WriteString(s, std::optional<std::string>());
                                })}) {
        ASSERT_EQ(stored, Hex("00 00 00 00"));
        MemoryStream s(stored);
        std::string fromStream = Util::ReadString(s);
        EXPECT_EQ(fromStream, "");
        int index = 0;
        EXPECT_EQ(Util::ReadStringU(stored, index), std::nullopt);
        EXPECT_EQ(index, 4);
    }
    // Two elements, the first with count zero and the second "z": 4 + 4 + 5 bytes, hence the final
    // index of 13.
    Bytes array = Hex("02 00 00 00 00 00 00 00 01 00 00 00 7a");
    MemoryStream s(array);
    EXPECT_EQ(Util::ReadStringArray(s), (std::vector<std::string>{"", "z"}));
    int index = 0;
    EXPECT_EQ(Util::ReadStringArrayU(array, index),
              (std::vector<std::optional<std::string>>{std::nullopt, "z"}));
    EXPECT_EQ(index, 13);
}

// The rewriting happens on the writing side and is not undone by the readers. The nine characters
// written here become seven stored bytes, with a line feed and a comma in place of the two pairs,
// and both families return those seven.
TEST(UtilReaderDifferences, RewrittenTextReadsBackAsStoredNotAsWritten) {
    Bytes stored = Written([](Stream& s) { Util::WriteString(s, "a\\nb 50%1"); });
    MemoryStream s(stored);
    EXPECT_EQ(Util::ReadString(s), "a\nb 50,");
    int index = 0;
    EXPECT_EQ(Util::ReadStringU(stored, index), "a\nb 50,");
}

TEST(UtilArrayReaders, EachReaderDecodesAtTheIndexAndAdvancesPastIt) {
    // Bytes 0..7 are filler; a double starts at 8.
    Bytes bytes =
        Concat({Hex("aa aa aa aa aa aa aa aa"), Written([](Stream& s) { Util::WriteDouble(s, -0.25); })});
    // Starting at 8 proves that the reader honours the index it is given; it must then add the
    // eight bytes it consumed and leave 16.
    int index = 8;
    EXPECT_EQ(Util::ReadDoubleU(bytes, index), -0.25);
    EXPECT_EQ(index, 16);

    // Pairs a writer with the matching array reader, so that one loop can fill a buffer and a
    // second one can decode it.
    struct Step {
        const char* what;
        std::function<void(Stream&)> write;
        std::function<void(std::span<const uint8_t>, int&)> readAndCheck;
        // Bytes the reader must consume, count prefixes included.
        int width;
    };
    // The values sit at awkward spots: the smallest int and long, and -1e-40f, which is below the
    // smallest normal float and would become zero if subnormals were flushed. The string "hé" has
    // two characters but three UTF-8 bytes, so its width is 4 + 3 = 7.
    const std::vector<Step> steps = {
        {"int", [](Stream& s) { Util::WriteInt(s, INT_MIN); },
         [](auto b, int& i) { EXPECT_EQ(Util::ReadIntU(b, i), INT_MIN); }, 4},
        {"long", [](Stream& s) { Util::WriteLong(s, LLONG_MIN); },
         [](auto b, int& i) { EXPECT_EQ(Util::ReadLongU(b, i), LLONG_MIN); }, 8},
        {"float", [](Stream& s) { Util::WriteFloat(s, -1e-40f); },
         [](auto b, int& i) { EXPECT_EQ(Util::ReadFloatU(b, i), -1e-40f); }, 4},
        {"double", [](Stream& s) { Util::WriteDouble(s, 1e300); },
         [](auto b, int& i) { EXPECT_EQ(Util::ReadDoubleU(b, i), 1e300); }, 8},
        {"bool", [](Stream& s) { Util::WriteBool(s, true); },
         [](auto b, int& i) { EXPECT_TRUE(Util::ReadBoolU(b, i)); }, 1},
        {"string", [](Stream& s) { Util::WriteString(s, "hé"); },
         [](auto b, int& i) { EXPECT_EQ(Util::ReadStringU(b, i), "hé"); }, 7},
        {"Vector2",
         [](Stream& s) {
             Util::WriteVector2(s, {1, 2});
         },
         [](auto b, int& i) { EXPECT_EQ(Util::ReadVector2U(b, i), engine::Vector2(1, 2)); }, 8},
        {"Vector3",
         [](Stream& s) {
             Util::WriteVector3(s, {1, 2, 3});
         },
         [](auto b, int& i) { EXPECT_EQ(Util::ReadVector3U(b, i), engine::Vector3(1, 2, 3)); }, 12},
        {"int array",
         [](Stream& s) {
             // Width is the count plus three ints: 4 + 3 * 4 = 16.
             Util::WriteIntArray(s, {1, -1, INT_MAX});
         },
         [](auto b, int& i) {
             EXPECT_EQ(Util::ReadIntArrayU(b, i), (std::vector<int32_t>{1, -1, INT_MAX}));
         },
         16},
        {"long array",
         [](Stream& s) {
             Util::WriteLongArray(s, {LLONG_MAX, 0});
         },
         [](auto b, int& i) {
             EXPECT_EQ(Util::ReadLongArrayU(b, i), (std::vector<int64_t>{LLONG_MAX, 0}));
         },
         20},
        {"float array", [](Stream& s) { Util::WriteFloatArray(s, {0.5f}); },
         [](auto b, int& i) { EXPECT_EQ(Util::ReadFloatArrayU(b, i), std::vector<float>{0.5f}); }, 8},
        {"double array",
         [](Stream& s) {
             // Neither 0.1 nor 0.2 is exact in binary, yet plain equality is right here, because
             // the codec must preserve the bits and not just a near value.
             Util::WriteDoubleArray(s, {0.1, 0.2});
         },
         [](auto b, int& i) {
             EXPECT_EQ(Util::ReadDoubleArrayU(b, i), (std::vector<double>{0.1, 0.2}));
         },
         20},
        {"bool array",
         [](Stream& s) {
             Util::WriteBoolArray(s, {false, true});
         },
         [](auto b, int& i) {
             EXPECT_EQ(Util::ReadBoolArrayU(b, i), (std::vector<bool>{false, true}));
         },
         6},
        {"string array",
         [](Stream& s) {
             // The empty middle element comes back as std::nullopt, in line with the array side's
             // treatment of a zero count.
             Util::WriteStringArray(s, std::vector<std::string>{"ab", "", "c"});
         },
         [](auto b, int& i) {
             EXPECT_EQ(Util::ReadStringArrayU(b, i),
                       (std::vector<std::optional<std::string>>{"ab", std::nullopt, "c"}));
         },
         4 + 6 + 4 + 5},
        {"empty array", [](Stream& s) { Util::WriteIntArray(s, {}); },
         [](auto b, int& i) { EXPECT_TRUE(Util::ReadIntArrayU(b, i).empty()); }, 4},
    };
    // All of them back to back in one buffer, then each decoded in turn from its running index.
    MemoryStream all;
    for (auto& st : steps) st.write(all);
    Bytes buffer = all.ToArray();
    // The index still holds 16 from the first check and has to restart at the beginning of the new
    // buffer.
    index = 0;
    for (auto& st : steps) {
        // Remembering the starting index lets the width check name the reader that moved too far
        // or too little. Without it, one bad step would show up merely as garbage in the next
        // value.
        int before = index;
        st.readAndCheck(buffer, index);
        EXPECT_EQ(index - before, st.width) << st.what;
    }
    // The widths add up to 145 bytes, so the last reader must stop exactly at the end of the
    // buffer.
    EXPECT_EQ(index, static_cast<int>(buffer.size()));
}

// --- Round trips through a stream ---

TEST(UtilStreamRoundTrip, EveryKindReadsBackAndConsumesExactlyWhatWasWritten) {
    // NaN compares unequal to itself, so its read-back is checked with std::isnan instead of
    // EXPECT_EQ.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::string longText(200000, 'x');  // longer than one read chunk
    // One different character deep inside the run makes a lost, repeated or shifted chunk visible;
    // in a uniform string only the length could reveal a mistake.
    longText[123456] = 'y';
    Bytes longBytes(150000);
    // The cast keeps the low eight bits, so the pattern wraps: index 37 gives 259, stored as 3.
    // Neighbouring bytes differ, which exposes an offset slip of one.
    for (size_t i = 0; i < longBytes.size(); ++i) longBytes[i] = static_cast<uint8_t>(i * 7);
    // The explicit length is needed because construction from a C string would stop at the
    // embedded NUL and keep just "a".
    std::string withNul("a\0b", 3);

    MemoryStream s;
    // The stream carries no type tags, so the reads further down must follow this exact sequence.
    // Adding or moving a write here means making the same change there.
    Util::WriteInt(s, INT_MIN);
    Util::WriteInt(s, INT_MAX);
    Util::WriteLong(s, LLONG_MIN);
    Util::WriteFloat(s, nan);
    Util::WriteFloat(s, -0.0f);
    Util::WriteFloat(s, std::numeric_limits<float>::infinity());
    Util::WriteDouble(s, std::numeric_limits<double>::denorm_min());
    Util::WriteBool(s, true);
    Util::WriteBool(s, false);
    Util::WriteByte(s, 0xFF);
    Util::WriteString(s, "中文 ✓ 😀");
    Util::WriteString(s, withNul);
    Util::WriteString(s, longText);
    // Stored as the counted text "plum" and not as the number -3, so what is on record depends on
    // the registered name.
    Util::WriteEnum(s, Fruit::plum);
    Util::WriteVector2(s, {-1.25f, 3.5f});
    Util::WriteVector3(s, {1, 2, 3});
    Util::WriteVector2Int(s, {INT_MIN, INT_MAX});
    Util::WriteByteArray(s, longBytes);
    Util::WriteIntArray(s, {3, -4, 0});
    Util::WriteFloatArray(s, {0.1f, -7.0f});
    Util::WriteBoolArray(s, {true, true, false});
    Util::WriteStringArray(s, std::vector<std::string>{"one", "", "three"});

    // Reads from a second stream built on the bytes, since the first one is positioned at its end
    // after the writes.
    MemoryStream in(s.ToArray());
    EXPECT_EQ(Util::ReadInt(in), INT_MIN);
    EXPECT_EQ(Util::ReadInt(in), INT_MAX);
    EXPECT_EQ(Util::ReadLong(in), LLONG_MIN);
    EXPECT_TRUE(std::isnan(Util::ReadFloat(in)));
    // -0.0f == 0.0f is true, so the sign bit needs its own check to prove that the negative zero
    // survived.
    float negZero = Util::ReadFloat(in);
    EXPECT_TRUE(negZero == 0.0f && std::signbit(negZero));
    EXPECT_EQ(Util::ReadFloat(in), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Util::ReadDouble(in), std::numeric_limits<double>::denorm_min());
    EXPECT_TRUE(Util::ReadBool(in));
    EXPECT_FALSE(Util::ReadBool(in));
    EXPECT_EQ(Util::ReadByte(in), 0xFF);
    EXPECT_EQ(Util::ReadString(in), "中文 ✓ 😀");
    EXPECT_EQ(Util::ReadString(in), withNul);
    EXPECT_EQ(Util::ReadString(in), longText);
    EXPECT_EQ(Util::ReadEnum<Fruit>(in), Fruit::plum);
    EXPECT_EQ(Util::ReadVector2(in), engine::Vector2(-1.25f, 3.5f));
    EXPECT_EQ(Util::ReadVector3(in), engine::Vector3(1, 2, 3));
    EXPECT_EQ(Util::ReadVector2Int(in), (engine::Vector2Int{INT_MIN, INT_MAX}));
    EXPECT_EQ(Util::ReadByteArray(in), longBytes);
    EXPECT_EQ(Util::ReadIntArray(in), (std::vector<int32_t>{3, -4, 0}));
    EXPECT_EQ(Util::ReadFloatArray(in), (std::vector<float>{0.1f, -7.0f}));
    EXPECT_EQ(Util::ReadBoolArray(in), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Util::ReadStringArray(in), (std::vector<std::string>{"one", "", "three"}));
    // ReadByte reports the end with -1, outside the range 0 to 255. The other readers pad with
    // zeros there, so they could not show that the input was used up.
    EXPECT_EQ(Util::ReadByte(in), -1);  // nothing left over
}

// Crosses the two families on purpose, writing to a stream and decoding from the array, for kinds
// that the stream round trip above leaves out. It also covers an empty bool array, which is four
// count bytes and nothing else.
TEST(UtilStreamRoundTrip, ArraysWrittenToAStreamDecodeFromTheBytes) {
    MemoryStream s;
    Util::WriteLongArray(s, {1, LLONG_MAX, LLONG_MIN});
    Util::WriteDoubleArray(s, {-0.5, 1e-300});
    // The first element takes three UTF-8 bytes; the second shrinks to a single comma when
    // written.
    Util::WriteStringArray(s, std::vector<std::string>{"中", "%1"});
    Util::WriteBoolArray(s, {});
    Bytes bytes = s.ToArray();
    int index = 0;
    EXPECT_EQ(Util::ReadLongArrayU(bytes, index), (std::vector<int64_t>{1, LLONG_MAX, LLONG_MIN}));
    EXPECT_EQ(Util::ReadDoubleArrayU(bytes, index), (std::vector<double>{-0.5, 1e-300}));
    EXPECT_EQ(Util::ReadStringArrayU(bytes, index), (std::vector<std::optional<std::string>>{"中", ","}));
    EXPECT_TRUE(Util::ReadBoolArrayU(bytes, index).empty());
    EXPECT_EQ(index, static_cast<int>(bytes.size()));
}

TEST(UtilStreamRoundTrip, FileStreamWritesAndReadsTheSameBytes) {
    // The process id in the name keeps test processes running at the same time from sharing one
    // file.
    auto path = std::filesystem::temp_directory_path() / ("util_test_" + std::to_string(::getpid()) + ".bin");
    {
        // The enclosing block ends the writer's lifetime before the same path is opened for
        // reading.
        FileStream out(path.string(), FileStream::Mode::Create);
        Util::WriteString(out, "saved");
        Util::WriteIntArray(out, {5, 6});
        EXPECT_THROW(Util::ReadInt(out), DataError);  // created for writing only
        out.Close();
    }
    {
        FileStream in(path.string(), FileStream::Mode::Open);
        EXPECT_EQ(Util::ReadString(in), "saved");
        EXPECT_EQ(Util::ReadIntArray(in), (std::vector<int32_t>{5, 6}));
        EXPECT_EQ(Util::ReadByte(in), -1);
        // The refused write must surface as DataError, the same type as the refused read above, so
        // callers need to catch just one kind of failure.
        EXPECT_THROW(Util::WriteInt(in, 1), DataError);  // opened for reading only
    }
    // Removing the file cleans up and also sets up the next check, which needs a path that is
    // known not to exist.
    std::filesystem::remove(path);
    // A try block is used instead of EXPECT_THROW because the message itself is inspected: it has
    // to contain the path that could not be opened.
    try {
        FileStream missing(path.string(), FileStream::Mode::Open);
        FAIL() << "opened a missing file";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
}

// Write and Read take a buffer, an offset into that buffer and a count; the stream's own position
// is separate. With four bytes, offset 2 plus count 3 is out of range, and offset 5 is refused
// even for zero bytes. Offset 1 plus SIZE_MAX would wrap to 0, so a check that merely adds the two
// would let it through.
TEST(UtilStreams, MemoryStreamChecksBufferRangesAndGrowsOnWrite) {
    MemoryStream s;
    uint8_t buffer[4] = {};
    EXPECT_THROW(s.Write(buffer, 2, 3), DataError);
    EXPECT_THROW(s.Read(buffer, 5, 0), DataError);
    EXPECT_THROW(s.Read(buffer, 1, SIZE_MAX), DataError);
    // A refused write must not leave part of its data behind.
    EXPECT_EQ(s.Length(), 0u);

    // Moving past the end is allowed and adds nothing by itself; the gap comes into being with the
    // next write.
    s.Position(3);
    s.WriteByte(9);  // a gap before the position fills with zeros
    EXPECT_EQ(s.ToArray(), Hex("00 00 00 09"));
    s.Position(1);
    // Offset 1 and count 2 select 08 07 from the source, which land on stream positions 1 and 2.
    // The 09 at position 3 stays, and the position ends at 3.
    s.Write(Hex("07 08 07"), 1, 2);  // overwrites and extends
    EXPECT_EQ(s.ToArray(), Hex("00 08 07 09"));
    EXPECT_EQ(s.Position(), 3u);
    // Four bytes are requested but one is left, so the call returns 1. A short read is an ordinary
    // result here, not an error.
    EXPECT_EQ(s.Read(buffer, 0, 4), 1u);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(s.ReadByte(), -1);
}

// --- Bad input on the array side ---

struct BadArrayCase {
    const char* what;
    Bytes bytes;
    // Serves twice: as the starting index and as the value the index must still have after the
    // failure.
    int index;
    std::function<void(std::span<const uint8_t>, int&)> read;
};

// A failed read must leave the caller's index alone, so the caller can report or retry from a
// known place. Readers that work in steps, such as the string array one, may therefore not publish
// their progress until the whole value has been decoded.
TEST(UtilArrayReaders, BadInputRaisesDataErrorAndLeavesTheIndex) {
    auto readInt = [](auto b, int& i) { Util::ReadIntU(b, i); };
    auto readString = [](auto b, int& i) { Util::ReadStringU(b, i); };
    // Beyond plain short buffers, the rows aim at arithmetic that can go wrong. An index of
    // INT_MAX plus 4 overflows an int, as does a count of INT_MAX plus its prefix, and 0x40000000
    // doubles need 2^33 bytes. Three string elements need at least twelve bytes for their counts,
    // but just eight follow the outer one. The row with a bad inner string fails after the outer
    // count has been read successfully.
    const std::vector<BadArrayCase> cases = {
        {"int in 3 bytes", Hex("01 02 03"), 0, readInt},
        {"int at a negative index", Hex("01 02 03 04"), -1, readInt},
        {"int at the end", Hex("01 02 03 04"), 4, readInt},
        {"int past the end", Hex("01 02 03 04"), 5, readInt},
        {"int at INT_MAX", Hex("01 02 03 04"), INT_MAX, readInt},
        {"int at INT_MIN", Hex("01 02 03 04"), INT_MIN, readInt},
        {"int in an empty buffer", Bytes{}, 0, readInt},
        {"long in 7 bytes", Hex("01 02 03 04 05 06 07"), 0, [](auto b, int& i) { Util::ReadLongU(b, i); }},
        {"float straddling the end", Hex("00 00 00 00 00"), 2,
         [](auto b, int& i) { Util::ReadFloatU(b, i); }},
        {"double straddling the end", Bytes(15), 8, [](auto b, int& i) { Util::ReadDoubleU(b, i); }},
        {"bool at the end", Hex("01"), 1, [](auto b, int& i) { Util::ReadBoolU(b, i); }},
        {"bool at a negative index", Hex("01"), -1, [](auto b, int& i) { Util::ReadBoolU(b, i); }},
        {"Vector2 in 7 bytes", Bytes(7), 0, [](auto b, int& i) { Util::ReadVector2U(b, i); }},
        {"Vector3 in 11 bytes", Bytes(11), 0, [](auto b, int& i) { Util::ReadVector3U(b, i); }},
        {"string with a negative count", Hex("ff ff ff ff 61"), 0, readString},
        {"string longer than the buffer", Hex("03 00 00 00 61 62"), 0, readString},
        {"string of count INT_MAX", Hex("ff ff ff 7f 61 62"), 0, readString},
        {"string count cut short", Hex("03 00 00"), 0, readString},
        {"string starting past the end", Hex("00 00 00 00"), 5, readString},
        {"int array with a negative count", Hex("ff ff ff ff"), 0,
         [](auto b, int& i) { Util::ReadIntArrayU(b, i); }},
        {"int array one element short", Hex("02 00 00 00 01 00 00 00 02 00 00"), 0,
         [](auto b, int& i) { Util::ReadIntArrayU(b, i); }},
        {"int array of count INT_MAX", Hex("ff ff ff 7f 01 00 00 00"), 0,
         [](auto b, int& i) { Util::ReadIntArrayU(b, i); }},
        // 0x20000000 * 8 is 2^32: would wrap to 0 in 32-bit arithmetic.
        {"long array whose byte size wraps", Hex("00 00 00 20"), 0,
         [](auto b, int& i) { Util::ReadLongArrayU(b, i); }},
        {"float array one byte short", Hex("01 00 00 00 00 00 00"), 0,
         [](auto b, int& i) { Util::ReadFloatArrayU(b, i); }},
        {"double array of count 0x40000000", Hex("00 00 00 40"), 0,
         [](auto b, int& i) { Util::ReadDoubleArrayU(b, i); }},
        {"bool array one short", Hex("03 00 00 00 01 01"), 0,
         [](auto b, int& i) { Util::ReadBoolArrayU(b, i); }},
        {"bool array with a negative count", Hex("00 00 00 80"), 0,
         [](auto b, int& i) { Util::ReadBoolArrayU(b, i); }},
        {"string array whose element runs past the end", Hex("01 00 00 00 05 00 00 00 61"), 0,
         [](auto b, int& i) { Util::ReadStringArrayU(b, i); }},
        {"string array with more elements than room for counts", Hex("03 00 00 00 00 00 00 00 00 00 00 00"),
         0, [](auto b, int& i) { Util::ReadStringArrayU(b, i); }},
        {"string array with a negative element count", Hex("01 00 00 00 fe ff ff ff"), 0,
         [](auto b, int& i) { Util::ReadStringArrayU(b, i); }},
        {"array at a negative index", Hex("00 00 00 00"), -4,
         [](auto b, int& i) { Util::ReadIntArrayU(b, i); }},
    };
    for (auto& c : cases) {
        // Its own exact-size heap copy, so a read one byte too far shows under the address sanitizer.
        Bytes exact(c.bytes);
        // A copy, because the reader takes the index by reference and the table is const.
        int index = c.index;
        EXPECT_THROW(c.read(exact, index), DataError) << c.what;
        EXPECT_EQ(index, c.index) << c.what;
    }
}

// Both families must turn invalid UTF-8 into U+FFFD, stored as EF BF BD, rather than fail or pass
// the raw bytes on. Strings from damaged input are therefore valid text, but can be longer than
// what was stored.
TEST(UtilArrayReaders, MalformedUtf8BecomesReplacementCharacters) {
    struct Case {
        const char* stored;
        std::string text;
    };
    // A sequence that starts well and is cut short, like e4 b8, gives one replacement. Bytes that
    // cannot begin or continue a valid sequence give one each, so ed a0 80 gives three. Some
    // literals are split in two because a hex escape takes as many hex digits as follow: a "b"
    // straight after \xBD would be read as part of the number.
    const std::vector<Case> cases = {
        {"61 ff 62",
         "a\xEF\xBF\xBD"
         "b"},
        {"c3", "\xEF\xBF\xBD"},                                // cut short
        {"e4 b8", "\xEF\xBF\xBD"},                             // one replacement for the partial sequence
        {"c0 af", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong
        {"ed a0 80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"f4 90 80 80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
        {"ef bb bf 41",
         "\xEF\xBB\xBF"
         "A"},  // a byte-order mark is kept as text
        {"f0 9f 98 80", "\xF0\x9F\x98\x80"},
    };
    for (auto& c : cases) {
        Bytes body = Hex(c.stored);
        // The count describes the stored bytes, not the decoded text. For 61 ff 62 it is 3
        // although the text grows to five bytes, and the index must move by 4 + 3 = 7.
        Bytes bytes = Concat({Le32(static_cast<int32_t>(body.size())), body});
        int index = 0;
        EXPECT_EQ(Util::ReadStringU(bytes, index), c.text) << c.stored;
        EXPECT_EQ(index, static_cast<int>(bytes.size()));
        MemoryStream s(bytes);
        EXPECT_EQ(Util::ReadString(s), c.text) << c.stored;
    }
}

// --- Bad and short input on the stream side ---

TEST(UtilStreamReaders, NegativeCountsRaiseDataError) {
    // Both readers tables cover the counted kinds on the stream side, the enum and type arrays
    // included. A new counted reader belongs in both.
    const std::vector<std::pair<const char*, std::function<void(Stream&)>>> readers = {
        {"string", [](Stream& s) { Util::ReadString(s); }},
        {"byte array", [](Stream& s) { Util::ReadByteArray(s); }},
        {"int array", [](Stream& s) { Util::ReadIntArray(s); }},
        {"float array", [](Stream& s) { Util::ReadFloatArray(s); }},
        {"bool array", [](Stream& s) { Util::ReadBoolArray(s); }},
        {"string array", [](Stream& s) { Util::ReadStringArray(s); }},
        {"enum array", [](Stream& s) { Util::ReadEnumArray<Fruit>(s); }},
        {"type array", [](Stream& s) { Util::ReadTypeArray(s); }},
    };
    for (auto& [what, read] : readers) {
        // ff ff ff ff is -1. The four bytes after it mean that the stream is not empty when the
        // count is judged.
        MemoryStream s(Hex("ff ff ff ff 00 00 00 00"));
        EXPECT_THROW(read(s), DataError) << what;
    }
    // The outer count of 1 is valid and the element's own count is -16, so the check has to be
    // made for each string as well.
    MemoryStream inArray(Hex("01 00 00 00 f0 ff ff ff"));
    EXPECT_THROW(Util::ReadStringArray(inArray), DataError);
}

// A count of INT_MAX followed by three bytes must end in DataError. EXPECT_THROW accepts that type
// alone, so a std::bad_alloc from reserving room for the claimed size would fail the test.
TEST(UtilStreamReaders, HugeCountsFromAShortStreamFailWithoutAllocatingForThem) {
    const std::vector<std::pair<const char*, std::function<void(Stream&)>>> readers = {
        {"string", [](Stream& s) { Util::ReadString(s); }},
        {"byte array", [](Stream& s) { Util::ReadByteArray(s); }},
        {"int array", [](Stream& s) { Util::ReadIntArray(s); }},
        {"float array", [](Stream& s) { Util::ReadFloatArray(s); }},
        {"bool array", [](Stream& s) { Util::ReadBoolArray(s); }},
        {"string array", [](Stream& s) { Util::ReadStringArray(s); }},
        {"enum array", [](Stream& s) { Util::ReadEnumArray<Fruit>(s); }},
        {"type array", [](Stream& s) { Util::ReadTypeArray(s); }},
    };
    for (auto& [what, read] : readers) {
        MemoryStream s(Hex("ff ff ff 7f 61 62 63"));
        EXPECT_THROW(read(s), DataError) << what;
    }
}

// On the stream side, missing bytes count as zeros up to a limit, whereas the array readers raise
// DataError for a short buffer. Code that must notice truncation cannot rely on an exception from
// these readers.
TEST(UtilStreamReaders, ShortInputIsZeroPadded) {
    auto stream = [](const char* hex) { return MemoryStream(Hex(hex)); };
    {
        auto s = stream("01 02");
        // 01 02 is completed to 01 02 00 00, which is 0x0201 in little-endian order.
        EXPECT_EQ(Util::ReadInt(s), 0x0201);
    }
    {
        auto s = stream("ff ff ff");
        // Padding is with zeros and not by sign extension, so three ff bytes give 16777215 and not
        // -1.
        EXPECT_EQ(Util::ReadLong(s), 0xFFFFFF);
    }
    {
        auto s = stream("");
        // Reading at the end can be repeated: each typed read yields its zero value, and ReadByte
        // alone answers -1.
        EXPECT_EQ(Util::ReadDouble(s), 0.0);
        EXPECT_EQ(Util::ReadFloat(s), 0.0f);
        EXPECT_FALSE(Util::ReadBool(s));
        EXPECT_EQ(Util::ReadByte(s), -1);
        EXPECT_EQ(Util::ReadString(s), "");
        EXPECT_EQ(Util::ReadVector2Int(s), (engine::Vector2Int{0, 0}));
    }
    {
        auto s = stream("05 00 00 00 61 62");
        // The announced length is kept, so the string has five characters, the last three being
        // NUL. The explicit 5 stops the expected value from ending at the first of them.
        EXPECT_EQ(Util::ReadString(s), std::string("ab\0\0\0", 5));
    }
    {
        auto s = stream("04 00 00 00 09");
        EXPECT_EQ(Util::ReadByteArray(s), Hex("09 00 00 00"));
    }
    {
        auto s = stream("03 00 00 00 07 00 00 00 08");
        // The second int has one real byte and three padded ones, and the third is padded
        // entirely. The partly present element keeps its value of 8.
        EXPECT_EQ(Util::ReadIntArray(s), (std::vector<int32_t>{7, 8, 0}));
    }
    {
        auto s = stream("03 00 00 00 01");
        EXPECT_EQ(Util::ReadBoolArray(s), (std::vector<bool>{true, false, false}));
    }
    {
        auto s = stream("02 00 00 00 01 00 00 00 61");
        // The second element's count is itself missing, so it reads as zero and gives an empty
        // string.
        EXPECT_EQ(Util::ReadStringArray(s), (std::vector<std::string>{"a", ""}));
    }
}

// Each stream here holds just a count, so the whole body is missing. Padding 65536 bytes is
// accepted and 65537 is refused, which keeps a small damaged input from expanding without bound.
TEST(UtilStreamReaders, PaddingStopsAt64KiBPerRead) {
    MemoryStream atLimit(Le32(64 * 1024));
    EXPECT_EQ(Util::ReadByteArray(atLimit), Bytes(64 * 1024));
    MemoryStream overLimit(Le32(64 * 1024 + 1));
    EXPECT_THROW(Util::ReadByteArray(overLimit), DataError);
    // The limit covers a whole array, not each element: 16385 missing ints are 65540 missing bytes.
    MemoryStream ints(Le32(16385));
    EXPECT_THROW(Util::ReadIntArray(ints), DataError);
    MemoryStream fewerInts(Le32(16384));
    // 16384 ints are exactly 65536 missing bytes, the largest int array that padding alone can
    // supply.
    EXPECT_EQ(Util::ReadIntArray(fewerInts).size(), 16384u);
}

// --- Enums and types ---

TEST(UtilEnums, NamesAndNumbersReadBackOtherTextFails) {
    struct Case {
        const char* text;
        // No value means that the text must be refused with DataError.
        std::optional<Fruit> value;
    };
    // Text is matched against the registered names with case respected, and failing that it is
    // read as a whole number. The number need not belong to a named member: "7" yields a Fruit of
    // value 7, so callers can receive values outside the list. "5x" is refused because the number
    // does not use up the text.
    const std::vector<Case> cases = {{"apple", Fruit::apple}, {"pear", Fruit::pear},
                                     {"plum", Fruit::plum},   {"5", Fruit::pear},
                                     {"-3", Fruit::plum},     {"7", static_cast<Fruit>(7)},
                                     {"Pear", std::nullopt},  {"banana", std::nullopt},
                                     {"", std::nullopt},      {"5x", std::nullopt}};
    for (auto& c : cases) {
        // Written with WriteString because WriteEnum starts from a Fruit and could not produce
        // text such as "banana".
        MemoryStream s(Written([&](Stream& w) { Util::WriteString(w, c.text); }));
        if (c.value)
            EXPECT_EQ(Util::ReadEnum<Fruit>(s), *c.value) << c.text;
        else
            EXPECT_THROW(Util::ReadEnum<Fruit>(s), DataError) << c.text;
    }
    // An enum array is a count followed by one counted string per element. Names and numbers may
    // be mixed, so the stored "5" comes back as pear.
    MemoryStream array(Concat({Le32(3), Written([](Stream& s) {
                                   Util::WriteEnum(s, Fruit::plum);
                                   Util::WriteEnum(s, Fruit::apple);
                                   Util::WriteString(s, "5");
                               })}));
    EXPECT_EQ(Util::ReadEnumArray<Fruit>(array),
              (std::vector<Fruit>{Fruit::plum, Fruit::apple, Fruit::pear}));
}

// Lookup needs the full name in its exact case and considers the engine module. ScanFirst is
// registered, but with the game types, and is therefore refused like an unknown name.
TEST(UtilTypes, TypeNamesResolveAmongEngineTypesOnly) {
    const engine::TypeInfo* probe = &engineProbeType;
    // The result is compared by address: the reader hands back the registry's own entry, the same
    // one that Add returned during static initialisation.
    MemoryStream s(Written([](Stream& w) { Util::WriteString(w, "engine::codec_probe::EngineProbe"); }));
    EXPECT_EQ(Util::ReadType(s), probe);

    for (const char* name :
         {"codec_probe::ScanFirst", "engine::codec_probe::engineprobe", "EngineProbe", "", "x"}) {
        MemoryStream bad(Written([&](Stream& w) { Util::WriteString(w, name); }));
        EXPECT_THROW(Util::ReadType(bad), DataError) << name;
    }
    MemoryStream array(Written([](Stream& w) {
        Util::WriteStringArray(w, std::vector<std::string>(2, "engine::codec_probe::EngineProbe"));
    }));
    // A type array is stored just like a string array of full names, and repeated names resolve to
    // the same entry twice.
    EXPECT_EQ(Util::ReadTypeArray(array), (std::vector<const engine::TypeInfo*>{probe, probe}));
}

// --- Objects that read themselves ---

TEST(UtilStreamData, ReadStreamDataMakesAndFillsAnObject) {
    codec_probe::Record original;
    original.id = 42;
    original.name = "card";
    MemoryStream s;
    // Written twice because the test reads twice: once as a known class, and once through the
    // interface.
    Util::WriteStreamData(s, original);
    Util::WriteStreamData(s, original);

    MemoryStream in(s.ToArray());
    // With the concrete class as template argument the object is returned by value, and the
    // registry lookup tested below is not needed.
    codec_probe::Record plain = Util::ReadStreamData<codec_probe::Record>(in);
    EXPECT_EQ(plain.id, 42);
    EXPECT_EQ(plain.name, "card");

    // Made through the registry from the target's own class, returned through its interface.
    const IStreamData& target = original;
    // The target is there to tell which class to create; the new object's fields come from the
    // stream, and the target itself is not the one returned.
    std::shared_ptr<IStreamData> made = Util::ReadStreamData<IStreamData>(in, target);
    // The interface part does not sit at the start of Record, so the cast has to move the pointer
    // back past Padding. This goes wrong if the registry's untyped pointer is treated as an
    // IStreamData pointer without adjustment.
    auto* record = dynamic_cast<codec_probe::Record*>(made.get());
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record, &original);
    EXPECT_EQ(record->id, 42);
    EXPECT_EQ(record->name, "card");
    EXPECT_EQ(record->pad[2], 3);
    EXPECT_EQ(Util::ReadByte(in), -1);

    codec_probe::Unregistered stranger;
    // There is data to read, and this class would not read any of it, so the error has to come
    // from the failed class lookup.
    MemoryStream any(Hex("00 00 00 00"));
    EXPECT_THROW(Util::ReadStreamData<IStreamData>(any, stranger), DataError);
}

// --- Seeded randoms ---

TEST(UtilRandom, RangeIncludesMaxAndRepeatsForASeed) {
    // Collects the results to show that the whole closed range is reached, 6 included. The seeds
    // are fixed, so the outcome does not vary from run to run.
    std::set<int32_t> seen;
    for (int32_t seed = 0; seed < 500; ++seed) {
        int32_t v = Util::Range(seed, 1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        seen.insert(v);
        EXPECT_EQ(Util::Range(seed, 1, 6), v);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
    // With equal bounds there is one possible result, and the span must not turn into zero and
    // cause a division by it.
    EXPECT_EQ(Util::Range(3, 5, 5), 5);
}

// An inclusive range is easily computed as max + 1 - min, which overflows when max is INT_MAX. The
// range from INT_MIN to INT_MAX holds 2^32 values, one more than a 32-bit unsigned count can
// express.
TEST(UtilRandom, RangeUpToIntMaxNeitherOverflowsNorLeavesTheRange) {
    std::set<int32_t> seen;
    for (int32_t seed = 0; seed < 200; ++seed) {
        int32_t v = Util::Range(seed, INT_MAX - 1, INT_MAX);
        ASSERT_TRUE(v == INT_MAX - 1 || v == INT_MAX) << v;
        seen.insert(v);
        EXPECT_EQ(Util::Range(seed, INT_MAX, INT_MAX), INT_MAX);
        int32_t wide = Util::Range(seed, INT_MIN, INT_MAX);
        // Any int is in range here, so what is left to check is that the seed repeats the result.
        EXPECT_EQ(Util::Range(seed, INT_MIN, INT_MAX), wide);
    }
    EXPECT_EQ(seen.size(), 2u);
}

// The seeded helpers work on the shared generator, so a call to one also fixes what unseeded code
// draws next. Both Range and RandomInt must consume exactly one draw after seeding; taking two
// would shift the sequence that follows.
TEST(UtilRandom, SeededDrawsReseedTheGameWideGenerator) {
    // What the game draws next after a seeded call is the same as after seeding and drawing once.
    Util::Range(77, 0, 100);
    uint32_t afterRange = engine::Random::NextUInt();
    Util::RandomInt(77);
    uint32_t afterInt = engine::Random::NextUInt();
    engine::Random::InitState(77);
    // Discards the first draw, which stands for the one that the helper used up.
    engine::Random::NextUInt();
    uint32_t expected = engine::Random::NextUInt();
    EXPECT_EQ(afterRange, expected);
    EXPECT_EQ(afterInt, expected);

    // Both signs must turn up among the hundred seeds, which rules out a RandomInt limited to
    // non-negative results.
    bool negative = false, positive = false;
    for (int32_t seed = 0; seed < 100; ++seed) {
        int32_t v = Util::RandomInt(seed);
        EXPECT_NE(v, INT_MAX);
        EXPECT_EQ(Util::RandomInt(seed), v);
        (v < 0 ? negative : positive) = true;

        float f = Util::RandomFloat(seed);
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_EQ(Util::RandomFloat(seed), f);

        // The float arguments select the floating-point overload of Range, whose bounds are
        // checked as inclusive at both ends.
        float r = Util::Range(seed, -2.5f, 4.0f);
        EXPECT_GE(r, -2.5f);
        EXPECT_LE(r, 4.0f);
        EXPECT_EQ(Util::Range(seed, -2.5f, 4.0f), r);
    }
    EXPECT_TRUE(negative && positive);
}

// The set drops duplicates, so a size of 100 after 100 insertions means that no id was repeated.
TEST(UtilIds, GenerateIdGivesDifferentIds) {
    std::set<int64_t> ids;
    for (int i = 0; i < 100; ++i) ids.insert(Util::GenerateId());
    EXPECT_EQ(ids.size(), 100u);
}

// --- Colours ---

TEST(UtilColour, PackingFollowsTheByteLayout) {
    struct Case {
        // Red is in the highest byte, then green, blue and alpha in the lowest: in 0x336699CC the
        // alpha is CC.
        uint32_t rgba;
        engine::Color colour;
    };
    const std::vector<Case> cases = {
        {0xFF8000FFu, {1.0f, 128 / 255.0f, 0.0f, 1.0f}},
        {0x00000000u, {0, 0, 0, 0}},
        {0x80000000u, {128 / 255.0f, 0, 0, 0}},  // the top bit is taken unsigned
        {0x336699CCu, {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 0xCC / 255.0f}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Util::HexToRGBA(static_cast<int32_t>(c.rgba)), c.colour) << std::hex << c.rgba;
        EXPECT_EQ(static_cast<uint32_t>(Util::RGBAToHex(c.colour)), c.rgba) << std::hex << c.rgba;
        // The three-channel form has no alpha to read, so HexToRGB is expected to return an opaque
        // colour whatever the original alpha was. Shifting the packed value right by 8 drops that
        // byte: 0x336699CC becomes 0x336699.
        engine::Color rgb = c.colour;
        rgb.a = 1.0f;
        EXPECT_EQ(Util::HexToRGB(static_cast<int32_t>(c.rgba >> 8)), rgb) << std::hex << c.rgba;
        EXPECT_EQ(static_cast<uint32_t>(Util::RGBToHex(c.colour)), c.rgba >> 8) << std::hex << c.rgba;
    }
    // Every channel value survives the trip through float.
    for (uint32_t v = 0; v < 256; ++v) {
        // Varies the four channels differently so that a swap shows up: v = 1 gives 0x01FE015B.
        // Over the loop each channel takes all 256 values. Because packing truncates, a value that
        // came back from float slightly too small would lose one step here.
        uint32_t hex = v << 24 | (255 - v) << 16 | v << 8 | (v ^ 0x5A);
        ASSERT_EQ(static_cast<uint32_t>(Util::RGBAToHex(Util::HexToRGBA(static_cast<int32_t>(hex)))), hex)
            << v;
    }
    // Channels are truncated, not rounded.
    EXPECT_EQ(Util::RGBToHex({0.999f, 0.5f, 0.0f, 1.0f}), 0xFE7F00);
    // Out-of-range channels go into the formula as they are; NaN is defined as 0.
    EXPECT_EQ(Util::RGBToHex({0.0f, 2.0f, 0.0f, 1.0f}), 510 << 8);
    // NaN in red must not disturb the other channels, so blue alone remains. Compare the line
    // above, where 2.0 * 255 = 510 needs nine bits and spills from green into red.
    EXPECT_EQ(Util::RGBToHex({std::nanf(""), 0.0f, 1.0f, 1.0f}), 0xFF);
    // The scaled value is far beyond the range of an int, where a plain C++ cast is undefined, so
    // the conversion has to handle it explicitly. The expected outcome is FF in the red byte.
    EXPECT_EQ(Util::RGBAToHex({1e30f, 0, 0, 0}), static_cast<int32_t>(0xFF000000u));
}

// --- Stopwatch ---

TEST(UtilWatch, EndWatchResetsTheWatch) {
    // The watch is shared between calls, which is why these four steps depend on their order. The
    // first check allows any non-negative time, since earlier use in the process is not ruled out.
    EXPECT_GE(Util::EndWatch(), 0.0);  // made on demand, never started or just stopped
    Util::BeginWatch();
    EXPECT_GE(Util::EndWatch(), 0.0);
    // Exactly zero, not just small: without the reset, the previous measurement would be reported
    // again.
    EXPECT_EQ(Util::EndWatch(), 0.0);  // stopped and reset by the previous call
}

// --- Scene walk ---

TEST(UtilScene, GetAllGameObjectInChildListsParentsBeforeChildrenInOrder) {
    // Builds Root with children A and B, and A with A1 and A2. Detached objects keep the test
    // independent of a loaded scene.
    auto root = engine::GameObject::CreateDetached("Root");
    auto a = engine::GameObject::CreateDetached("A");
    a->AdoptChild(engine::GameObject::CreateDetached("A1"));
    // AdoptChild hands back the adopted object, which allows A2 to be switched off here. It must
    // still be listed, so the walk does not filter on the active state.
    a->AdoptChild(engine::GameObject::CreateDetached("A2"))->SetActive(false);
    root->AdoptChild(std::move(a));
    root->AdoptChild(engine::GameObject::CreateDetached("B"));

    auto other = engine::GameObject::CreateDetached("Other");
    // The list starts with an unrelated entry to show that the walk appends instead of clearing.
    // It holds raw pointers, so root and other must stay alive while it is used.
    std::vector<engine::GameObject*> list{other.get()};
    Util::GetAllGameObjectInChild(list, root.get());
    // A null root adds nothing and does not fail.
    Util::GetAllGameObjectInChild(list, nullptr);
    std::vector<std::string> names;
    for (auto* g : list) names.push_back(g->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Other", "Root", "A", "A1", "A2", "B"}));
}

// --- Type scan and creation by name ---

TEST(UtilScan, StartScanVisitsGameTypesInOrderWithEveryCallbackOnce) {
    std::vector<std::string> calls;
    std::vector<const engine::TypeInfo*> visited;
    // Gathers the visited types for comparison with the registry, but records calls for the two
    // probes alone, so registering other game types does not break the expected list.
    Util::AddScan([&](const engine::TypeInfo& t, const std::string& module) {
        visited.push_back(&t);
        EXPECT_EQ(module, "game");
        if (t.name == "ScanFirst" || t.name == "ScanSecond") calls.push_back("1:" + t.name);
    });
    Util::AddScan(nullptr);  // skipped
    Util::AddScan([&](const engine::TypeInfo& t, const std::string&) {
        if (t.name == "ScanFirst" || t.name == "ScanSecond") calls.push_back("2:" + t.name);
        // Queues another callback in the middle of a scan. It must not run in the current pass,
        // nor upset the iteration over the callbacks already running.
        if (t.name == "ScanSecond")
            Util::AddScan([&](const engine::TypeInfo&, const std::string&) { calls.push_back("late"); });
    });
    Util::StartScan();
    // The order shows the nesting: both callbacks see one type before the scan moves on to the
    // next.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"1:ScanFirst", "2:ScanFirst", "1:ScanSecond", "2:ScanSecond"}));
    EXPECT_EQ(visited, engine::TypeRegistry::InModule("game"));

    // The queue was emptied; what was queued during the scan runs in the next one.
    calls.clear();
    // Runs the callback queued during the first scan, once per game type. It also empties the
    // queue, which matters because that callback refers to this test's local vector.
    Util::StartScan();
    EXPECT_EQ(calls.size(), engine::TypeRegistry::InModule("game").size());
    EXPECT_TRUE(std::all_of(calls.begin(), calls.end(), [](auto& c) { return c == "late"; }));
    calls.clear();
    Util::StartScan();
    // A third scan finds nothing to run, so callbacks are used for one pass and have to be added
    // again for another.
    EXPECT_TRUE(calls.empty());
}

// Calls the scan directly with a module and a list, without going through the queue. Passing the
// same callback twice runs it twice per type, so the list is not reduced to distinct entries.
TEST(UtilScan, LoadAssemblyWithoutModuleOrCallbacksDoesNothing) {
    int calls = 0;
    Util::ScanCallback count = [&](const engine::TypeInfo&, const std::string&) { ++calls; };
    Util::LoadAssembly("", {count});
    Util::LoadAssembly("game", {});
    EXPECT_EQ(calls, 0);
    Util::LoadAssembly("engine", {count, count});
    EXPECT_EQ(calls, 2 * static_cast<int>(engine::TypeRegistry::InModule("engine").size()));
}

// In contrast to ReadType, this lookup ignores case and covers the game module. The namespace is
// still required: plain "Counter" is refused, and so is the engine probe under its full name.
TEST(UtilScan, CreateInstanceFindsGameClassesIgnoringCaseAndPassesArguments) {
    // std::any(12) holds an int, which is the type that Counter's create function extracts.
    auto made = Util::CreateInstance("CODEC_PROBE::counter", {std::any(12)});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<codec_probe::Counter*>(made.get())->start, 12);
    // The returned pointer is a temporary that lives until the end of the full expression, so
    // reading start inside this one statement is valid; keeping the raw pointer for later would
    // not be.
    EXPECT_EQ(static_cast<codec_probe::Counter*>(Util::CreateInstance("codec_probe::Counter").get())->start,
              0);
    EXPECT_NE(Util::CreateInstance("codec_probe::scanfirst"), nullptr);

    for (const char* name : {"engine::codec_probe::EngineProbe", "Counter", "codec_probe::Nothing", ""})
        EXPECT_THROW(Util::CreateInstance(name), DataError) << name;
}

// --- External programs ---

TEST(UtilCommand, ArgumentsSplitOnWhitespaceWithQuotesAndNothingElse) {
    struct Case {
        const char* argument;
        std::vector<std::string> words;
    };
    // A double quote toggles quoting and can occur inside a word, so a"b c"d becomes the single
    // word ab cd. An empty pair of quotes still makes a word, and an unclosed quote runs to the
    // end. Single quotes, backslashes and shell symbols are ordinary characters.
    const std::vector<Case> cases = {
        {"", {}},
        {"   ", {}},
        {"a b", {"a", "b"}},
        {"  a \t\n b  ", {"a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\" x", {"", "x"}},
        {"\"open to the end", {"open to the end"}},
        {"'a b'", {"'a", "b'"}},
        {"a\\ b", {"a\\", "b"}},
        {"$HOME * ~ `id` $(id) a;b c|d >e &", {"$HOME", "*", "~", "`id`", "$(id)", "a;b", "c|d", ">e", "&"}},
    };
    for (auto& c : cases) EXPECT_EQ(Util::SplitArguments(c.argument), c.words) << c.argument;
}

TEST(UtilCommand, ProcessCommandStartsTheProgramWithoutAShell) {
    auto dir = std::filesystem::temp_directory_path() / ("util_cmd_" + std::to_string(::getpid()));
    // Process ids are reused, so a directory left by an earlier run could already contain the
    // files and make the test pass without the program having run.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string d = dir.string();
    // A shell would expand the variable and the glob, end the command at ";" and split the quoted name;
    // here both words reach touch as they are.
    ASSERT_TRUE(Util::ProcessCommand("touch", "\"" + d + "/a b\" " + d + "/$HOME;*"));
    // The second name is meant literally, with the dollar sign, semicolon and asterisk as part of
    // the file name.
    auto spaced = dir / "a b", literal = dir / "$HOME;*";
    // The program runs on its own; wait for it to finish its work.
    for (int i = 0; i < 500 && !(std::filesystem::exists(spaced) && std::filesystem::exists(literal)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above ends after 500 rounds of 10 ms, about five seconds, so a program that did not
    // do its work shows up here as a failed check and not as a hang.
    EXPECT_TRUE(std::filesystem::exists(spaced));
    EXPECT_TRUE(std::filesystem::exists(literal));
    std::filesystem::remove_all(dir);

    // A program that cannot be found must be reported through the return value of the call itself,
    // although a started program is not waited for.
    EXPECT_FALSE(Util::ProcessCommand("no-such-program-for-util-test", "x"));
}

}  // namespace
