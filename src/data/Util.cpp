#include "data/Util.h"

#include <array>
#include <bit>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/app/Application.h"
#include "engine/core/Guid.h"
#include "engine/core/Random.h"
#include "engine/core/Strings.h"
#include "engine/scene/GameObject.h"

namespace {

// std::bit_cast, which the browser build's library lacks: the same bits as another type of their size.
template <class To, class From>
requires(sizeof(To) == sizeof(From)) To BitCast(const From& from) {
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// --- Little-endian bytes ---

template <class U>
U LoadLE(const uint8_t* p) {
    U v;
    // Copied rather than cast, because p can sit at any offset and need not be aligned for U.
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof(U) == 4) v = __builtin_bswap32(v);
        if constexpr (sizeof(U) == 8) v = __builtin_bswap64(v);
    }
    return v;
}

// Shifting puts the lowest byte first whatever the host's byte order: StoreLE<4>(0x12345678) gives
// 78 56 34 12. N must be at most 8, since shifting a 64-bit value by 64 or more is undefined.
template <size_t N>
std::array<uint8_t, N> StoreLE(uint64_t v) {
    std::array<uint8_t, N> b{};
    for (size_t i = 0; i < N; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
}

int32_t ToInt32(const uint8_t* p) {
    return static_cast<int32_t>(LoadLE<uint32_t>(p));
}
int64_t ToInt64(const uint8_t* p) {
    return static_cast<int64_t>(LoadLE<uint64_t>(p));
}
float ToFloat(const uint8_t* p) {
    return BitCast<float>(LoadLE<uint32_t>(p));
}
double ToDouble(const uint8_t* p) {
    return BitCast<double>(LoadLE<uint64_t>(p));
}

// --- UTF-8 ---

// Length of the well-formed UTF-8 sequence at p (1..4), or 0 when the bytes there are malformed;
// bad is then set to the length of the malformed part that one U+FFFD stands for.
inline size_t SequenceLength(const uint8_t* p, size_t n, size_t& bad) {
    // n must be at least 1. The first byte fixes the length and may narrow the range of the
    // second; later bytes take the full 80..BF.
    uint8_t b = p[0];
    if (b < 0x80) return 1;
    size_t len = 0;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0) lo = 0xA0;  // no overlong forms
        if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        // A stray continuation byte (80..BF), C0, C1 or anything from F5 up cannot start a
        // sequence, so it is replaced on its own.
        bad = 1;
        return 0;
    }
    for (size_t i = 1; i < len; ++i) {
        uint8_t c = i < n ? p[i] : 0;
        bool ok = i < n && (i == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF));
        if (!ok) {
            // The i bytes before this one fitted and form one malformed part; the byte at i is
            // examined again as a possible start. E2 82 41 gives bad = 2, so the repaired text is
            // one U+FFFD followed by "A".
            bad = i;
            return 0;
        }
    }
    return len;
}

// Bytes from the start that are well-formed UTF-8.
size_t ValidPrefix(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        // Plain ASCII eight bytes at a time, then byte by byte: the usual text of the game's tables.
        if (i + 8 <= n && (LoadLE<uint64_t>(p + i) & 0x8080808080808080ull) == 0) {
            // The mask tests the top bit of all eight bytes at once; a block holding a single
            // non-ASCII byte goes through the slower branches until that byte is passed.
            i += 8;
        } else if (p[i] < 0x80) {
            ++i;
        } else {
            size_t bad = 0;
            size_t len = SequenceLength(p + i, n - i, bad);
            if (len == 0) return i;
            i += len;
        }
    }
    return n;
}

// Puts U+FFFD in place of each malformed part, so the text is always valid UTF-8.
void RepairUtf8(std::string& text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    size_t i = ValidPrefix(p, n);
    // Well-formed text is left as it is, without a copy.
    if (i == n) return;
    std::string out(text, 0, i);
    while (i < n) {
        size_t bad = 0;
        size_t len = SequenceLength(p + i, n - i, bad);
        if (len == 0) {
            // Three bytes replace a part of one to three, so the repaired text can be longer than
            // its stored count.
            out += "\xEF\xBF\xBD";
            i += bad;
        } else {
            out.append(text, i, len);
            i += len;
        }
    }
    // Assigned last, because p points into text for as long as the loop runs.
    text = std::move(out);
}

// --- Stream side ---

constexpr size_t kMaxPadding = 64 * 1024;
// Limits how far Block extends its buffer ahead of the bytes that have arrived.
constexpr size_t kChunk = 64 * 1024;

// Reads until count bytes arrived or the stream ended; returns how many arrived.
size_t ReadFully(Stream& s, uint8_t* dst, size_t count) {
    size_t have = 0;
    while (have < count) {
        size_t got = s.Read(std::span<uint8_t>(dst + have, count - have), 0, count - have);
        // Zero means the end of the stream; a short but non-zero read goes round again for the
        // rest.
        if (got == 0) break;
        have += got;
    }
    return have;
}

// One top-level read: counts the bytes the stream did not deliver, which read as zero.
class StreamIn {
public:
    // Make one per stored value or array, because the shortfall adds up over the object's
    // lifetime. The pointer what is kept, not its text, so the text must outlive the object.
    StreamIn(Stream& s, const char* what) : s_(s), what_(what) {}

    template <size_t N>
    std::array<uint8_t, N> Fixed() {
        std::array<uint8_t, N> b{};
        // The array starts as zeros, so a stream that ends after 05 00 still gives the int 5, with
        // two bytes counted as missing.
        Missing(N - ReadFully(s_, b.data(), N));
        return b;
    }
    int32_t Int() { return ToInt32(Fixed<4>().data()); }
    int32_t Count() {
        int32_t n = Int();
        if (n < 0) throw DataError(std::string(what_) + ": negative count " + std::to_string(n));
        return n;
    }
    bool Bool() {
        int b = s_.ReadByte();
        if (b < 0) Missing(1);
        // Exactly 1 is true here, and the end of the stream reads as false; ReadBoolU takes any
        // non-zero byte as true.
        return b == 1;
    }
    // count bytes, in chunks as they arrive, zero-padded when the stream ends first.
    template <class Bytes>
    Bytes Block(size_t count) {
        Bytes out;
        size_t have = 0;
        while (have < count) {
            size_t chunk = std::min(count - have, kChunk);
            out.resize(have + chunk);
            size_t got = ReadFully(s_, reinterpret_cast<uint8_t*>(out.data()) + have, chunk);
            have += got;
            if (got < chunk) {
                // Counted before the resize, so a huge damaged count throws before the full size
                // is allocated. With a count of 100 and 40 bytes delivered, 60 are counted as
                // missing and then padded with zeros.
                Missing(count - have);
                out.resize(count);
                break;
            }
        }
        return out;
    }
    std::string String() {
        int32_t n = Count();
        if (n == 0) return {};
        // The count is in bytes, so the whole block is fetched before the repair, which may change
        // the length. Padding after an early end stays in the text as NUL characters.
        auto text = Block<std::string>(static_cast<size_t>(n));
        RepairUtf8(text);
        return text;
    }

private:
    void Missing(size_t n) {
        // The limit applies to the running total: 65536 missing bytes pass and one more throws. An
        // int array cut off after its count can therefore come back with up to 16384 zero elements
        // that the stream did not hold.
        missing_ += n;
        if (missing_ > kMaxPadding)
            throw DataError(std::string(what_) + ": the stream ended more than " +
                            std::to_string(kMaxPadding) + " bytes short of the stored count");
    }
    Stream& s_;
    const char* what_;
    size_t missing_ = 0;
};

// Writes the low N bytes of v. Signed callers convert to the unsigned type of the same width
// first, so the sign survives as two's complement: the int32 -2 goes out as FE FF FF FF.
template <size_t N>
void Put(Stream& s, uint64_t v) {
    auto b = StoreLE<N>(v);
    s.Write(b, 0, N);
}

// Readers take a count as a signed int32 and reject negatives, so a size above 2147483647 is
// refused here instead of wrapping into one.
int32_t CheckedCount(size_t n, const char* what) {
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw DataError(std::string(what) + ": " + std::to_string(n) + " elements cannot be encoded");
    return static_cast<int32_t>(n);
}

// The stored text: backslash + 'n' becomes a line feed, then "%1" becomes ",". The two patterns share
// no character, so one pass gives the same result as two.
bool NeedsRewrite(std::string_view t) {
    return t.find_first_of("\\%") != std::string_view::npos;
}
// Two characters become one at each replacement, so the output never outgrows the reserved size.
// The bounds tests let a backslash or percent sign at the very end be copied as it is, and "%10"
// becomes ",0".
std::string Rewrite(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (i + 1 < t.size() && t[i] == '\\' && t[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else if (i + 1 < t.size() && t[i] == '%' && t[i + 1] == '1') {
            out += ',';
            ++i;
        } else {
            out += t[i];
        }
    }
    return out;
}

// The rewrite goes one way: readers return the rewritten text and do not restore the patterns.
void PutString(Stream& s, std::string_view text) {
    if (text.empty()) {
        Put<4>(s, 0);
        return;
    }
    // Declared outside the branch because text may view it until the write at the end.
    std::string rewritten;
    if (NeedsRewrite(text)) {
        rewritten = Rewrite(text);
        text = rewritten;
    }
    // Measured after the rewrite: a backslash, "n" and "x" are three characters but store a count
    // of 2.
    Put<4>(s, static_cast<uint32_t>(CheckedCount(text.size(), "string")));
    s.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0,
            text.size());
}

// --- Array side ---

[[noreturn, gnu::noinline]] void FailRange(std::span<const uint8_t> bytes, int index, uint64_t n,
                                           const char* what) {
    throw DataError(std::string(what) + ": " + std::to_string(n) + " bytes at index " +
                    std::to_string(index) + " run past the end of a buffer of " +
                    std::to_string(bytes.size()));
}

// The n bytes at index must lie inside the buffer, and the index after them must still be an int.
inline void Need(std::span<const uint8_t> bytes, int index, uint64_t n, const char* what) {
    // The order matters: index is known to be inside the buffer before it is subtracted, so
    // nothing wraps. With 10 bytes, index 8 and n = 4 fail as 4 > 2, while index 10 with n = 0
    // passes.
    if (index < 0 || static_cast<uint64_t>(index) > bytes.size() ||
        n > bytes.size() - static_cast<size_t>(index) ||
        static_cast<uint64_t>(index) + n > static_cast<uint64_t>(std::numeric_limits<int>::max()))
        FailRange(bytes, index, n, what);
}

// The index moves after the check, so a failed read leaves it where it was. N must equal the
// number of bytes that Convert reads.
template <class T, T (*Convert)(const uint8_t*), size_t N>
T FixedU(std::span<const uint8_t> bytes, int& index, const char* what) {
    Need(bytes, index, N, what);
    T v = Convert(bytes.data() + index);
    index += static_cast<int>(N);
    return v;
}

int32_t CountU(std::span<const uint8_t> bytes, int& i, const char* what) {
    int32_t n = FixedU<int32_t, ToInt32, 4>(bytes, i, what);
    if (n < 0) throw DataError(std::string(what) + ": negative count " + std::to_string(n));
    return n;
}

// count, then count fixed-width elements: all of them are checked to lie inside the buffer at once,
// before anything is allocated.
template <class T, size_t N, class Convert>
std::vector<T> FixedArrayU(std::span<const uint8_t> bytes, int& index, const char* what, Convert convert) {
    // A local cursor, so a bad count or a short buffer leaves the caller's index on the count.
    int i = index;
    int32_t n = CountU(bytes, i, what);
    // Widened before multiplying: 2000000000 elements of 8 bytes need 16000000000 bytes, which a
    // 32-bit product would wrap into a wrong size.
    Need(bytes, i, static_cast<uint64_t>(n) * N, what);
    std::vector<T> out(static_cast<size_t>(n));
    const uint8_t* p = bytes.data() + i;
    for (size_t k = 0; k < out.size(); ++k) out[k] = convert(p + k * N);
    // This int product cannot overflow, because Need has already checked that i + n * N fits in an
    // int.
    index = i + n * static_cast<int>(N);
    return out;
}

// Bounds the length of error messages when a name is very long: 81 bytes become the first 80 and
// "...".
std::string Shorten(std::string_view text) {
    constexpr size_t kMax = 80;
    return text.size() <= kMax ? std::string(text) : std::string(text.substr(0, kMax)) + "...";
}

// (int)(v * 255) with every input defined: NaN is 0, out-of-range values saturate.
uint32_t ToChannel(float c) {
    float v = c * 255.0f;
    if (std::isnan(v)) return 0;
    // Both limits are tested before the cast, because converting a float outside int32 is
    // undefined. 2147483648.0f is exactly 2^31, the first value too large. The cast drops the
    // fraction: 0.5 gives 127.5, then 127.
    if (v >= 2147483648.0f) return static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    if (v <= -2147483648.0f) return static_cast<uint32_t>(std::numeric_limits<int32_t>::min());
    return static_cast<uint32_t>(static_cast<int32_t>(v));
}

// Dividing by 255 rather than 256 maps FF to exactly 1.
float Channel(uint32_t hex, int shift) {
    return static_cast<float>((hex >> shift) & 0xFFu) / 255.0f;
}

struct Stopwatch {
    using Clock = std::chrono::steady_clock;
    bool running = false;
    Clock::time_point started;
    Clock::duration elapsed{};
};
// BeginWatch and EndWatch share this one instance, so timings cannot be nested.
std::optional<Stopwatch>& Watch() {
    static std::optional<Stopwatch> watch;
    return watch;
}

// A function-local static is built on the first call, so code that runs during static
// initialisation can already queue callbacks.
std::vector<Util::ScanCallback>& ScanQueue() {
    static std::vector<Util::ScanCallback> queue;
    return queue;
}

}  // namespace

// --- Stream writers ---

void Util::WriteInt(Stream& stream, int32_t value) {
    Put<4>(stream, static_cast<uint32_t>(value));
}
void Util::WriteLong(Stream& stream, int64_t value) {
    Put<8>(stream, static_cast<uint64_t>(value));
}
void Util::WriteFloat(Stream& stream, float value) {
    Put<4>(stream, BitCast<uint32_t>(value));
}
void Util::WriteDouble(Stream& stream, double value) {
    Put<8>(stream, BitCast<uint64_t>(value));
}
void Util::WriteBool(Stream& stream, bool value) {
    stream.WriteByte(value ? 1 : 0);
}
void Util::WriteByte(Stream& stream, uint8_t value) {
    stream.WriteByte(value);
}
void Util::WriteString(Stream& stream, std::string_view text) {
    PutString(stream, text);
}

void Util::WriteVector2(Stream& stream, engine::Vector2 value) {
    WriteFloat(stream, value.x);
    WriteFloat(stream, value.y);
}

void Util::WriteVector3(Stream& stream, engine::Vector3 value) {
    WriteFloat(stream, value.x);
    WriteFloat(stream, value.y);
    WriteFloat(stream, value.z);
}

void Util::WriteVector2Int(Stream& stream, engine::Vector2Int value) {
    WriteInt(stream, value.x);
    WriteInt(stream, value.y);
}

// An empty array is stored as the count 0 alone. The size is checked before the count is written,
// so an oversized array leaves the stream untouched; the other array writers follow the same
// order.
void Util::WriteByteArray(Stream& stream, std::span<const uint8_t> bytes) {
    WriteInt(stream, CheckedCount(bytes.size(), "byte array"));
    stream.Write(bytes, 0, bytes.size());
}

void Util::WriteIntArray(Stream& stream, const std::vector<int32_t>& values) {
    WriteInt(stream, CheckedCount(values.size(), "int array"));
    for (int32_t v : values) WriteInt(stream, v);
}

void Util::WriteLongArray(Stream& stream, const std::vector<int64_t>& values) {
    WriteInt(stream, CheckedCount(values.size(), "long array"));
    for (int64_t v : values) WriteLong(stream, v);
}

void Util::WriteFloatArray(Stream& stream, const std::vector<float>& values) {
    WriteInt(stream, CheckedCount(values.size(), "float array"));
    for (float v : values) WriteFloat(stream, v);
}

void Util::WriteDoubleArray(Stream& stream, const std::vector<double>& values) {
    WriteInt(stream, CheckedCount(values.size(), "double array"));
    for (double v : values) WriteDouble(stream, v);
}

void Util::WriteBoolArray(Stream& stream, const std::vector<bool>& values) {
    WriteInt(stream, CheckedCount(values.size(), "bool array"));
    for (bool v : values) WriteBool(stream, v);
}

// Every element carries its own byte count and passes through the text rewrite. An element too
// long to encode raises DataError after the array's count and the earlier elements have been
// written.
void Util::WriteStringArray(Stream& stream, const std::vector<std::string>& values) {
    WriteInt(stream, CheckedCount(values.size(), "string array"));
    for (auto& v : values) WriteString(stream, v);
}

void Util::WriteStringArray(Stream& stream, const std::vector<std::optional<std::string>>& values) {
    WriteInt(stream, CheckedCount(values.size(), "string array"));
    for (auto& v : values) WriteString(stream, v);
}

// --- Stream readers ---

int32_t Util::ReadInt(Stream& stream) {
    return StreamIn(stream, "int").Int();
}
int64_t Util::ReadLong(Stream& stream) {
    // The array returned by Fixed lives until the end of the full expression, so the pointer is
    // still valid while ToInt64 reads it.
    return ToInt64(StreamIn(stream, "long").Fixed<8>().data());
}
float Util::ReadFloat(Stream& stream) {
    return ToFloat(StreamIn(stream, "float").Fixed<4>().data());
}
double Util::ReadDouble(Stream& stream) {
    return ToDouble(StreamIn(stream, "double").Fixed<8>().data());
}
// The end of the stream gives -1 and so reads as false, without the missing-byte count that the
// wider readers keep.
bool Util::ReadBool(Stream& stream) {
    return stream.ReadByte() == 1;
}
// Returned as an int so that -1 for the end of the stream stays distinct from the byte 255.
int32_t Util::ReadByte(Stream& stream) {
    return stream.ReadByte();
}
std::string Util::ReadString(Stream& stream) {
    return StreamIn(stream, "string").String();
}

// All eight bytes are requested together; if the stream ends after x, y reads as zero.
engine::Vector2 Util::ReadVector2(Stream& stream) {
    auto b = StreamIn(stream, "Vector2").Fixed<8>();
    return {ToFloat(b.data()), ToFloat(b.data() + 4)};
}

engine::Vector3 Util::ReadVector3(Stream& stream) {
    auto b = StreamIn(stream, "Vector3").Fixed<12>();
    return {ToFloat(b.data()), ToFloat(b.data() + 4), ToFloat(b.data() + 8)};
}

engine::Vector2Int Util::ReadVector2Int(Stream& stream) {
    auto b = StreamIn(stream, "Vector2Int").Fixed<8>();
    return {ToInt32(b.data()), ToInt32(b.data() + 4)};
}

std::vector<uint8_t> Util::ReadByteArray(Stream& stream) {
    StreamIn in(stream, "byte array");
    return in.Block<std::vector<uint8_t>>(static_cast<size_t>(in.Count()));
}

// The element arrays grow as elements arrive rather than allocating the stored count up front, so a
// damaged count fails at the stream's end instead of allocating for it.
std::vector<int32_t> Util::ReadIntArray(Stream& stream) {
    StreamIn in(stream, "int array");
    int32_t n = in.Count();
    std::vector<int32_t> out;
    for (int32_t i = 0; i < n; ++i) out.push_back(in.Int());
    return out;
}

std::vector<float> Util::ReadFloatArray(Stream& stream) {
    StreamIn in(stream, "float array");
    int32_t n = in.Count();
    std::vector<float> out;
    for (int32_t i = 0; i < n; ++i) out.push_back(ToFloat(in.Fixed<4>().data()));
    return out;
}

std::vector<bool> Util::ReadBoolArray(Stream& stream) {
    StreamIn in(stream, "bool array");
    int32_t n = in.Count();
    std::vector<bool> out;
    for (int32_t i = 0; i < n; ++i) out.push_back(in.Bool());
    return out;
}

// One StreamIn serves all the elements, so their shortfalls add up. Past the end of the stream a
// string's count reads as zero and the element comes back empty, until the limit is passed.
std::vector<std::string> Util::ReadStringArray(Stream& stream) {
    StreamIn in(stream, "string array");
    int32_t n = in.Count();
    std::vector<std::string> out;
    for (int32_t i = 0; i < n; ++i) out.push_back(in.String());
    return out;
}

// The result is known to be non-negative, not to match what follows in the stream, so callers
// should not allocate by it; ReadTypeArray grows its vector instead.
int32_t Util::ReadCount(Stream& stream, const char* what) {
    return StreamIn(stream, what).Count();
}

void Util::FailEnum(std::string_view text, std::string_view enumName) {
    throw DataError("\"" + Shorten(text) + "\" is not a member of " + std::string(enumName));
}

// Compares full names exactly, case included, whereas CreateInstance ignores case and looks in the
// game module.
const engine::TypeInfo* Util::ReadType(Stream& stream) {
    std::string name = ReadString(stream);
    for (const engine::TypeInfo* t : engine::TypeRegistry::InModule("engine"))
        if (t->fullName == name) return t;
    throw DataError("no engine type is named \"" + Shorten(name) + "\"");
}

// One unknown name raises DataError and drops the entries collected so far; the stream is then
// positioned after that name.
std::vector<const engine::TypeInfo*> Util::ReadTypeArray(Stream& stream) {
    int32_t n = ReadCount(stream, "type array");
    std::vector<const engine::TypeInfo*> out;
    for (int32_t i = 0; i < n; ++i) out.push_back(ReadType(stream));
    return out;
}

// An unregistered class, a class without a creator and a creator that returned null each raise
// their own DataError, so the result is never null. The caller must cast it back to the type it
// asked for.
std::shared_ptr<void> Util::CreateOfClass(const std::type_info& type) {
    const engine::TypeInfo* t = engine::TypeRegistry::Find(type);
    if (!t) throw DataError(std::string("class ") + type.name() + " is not registered");
    if (!t->create) throw DataError("class " + t->fullName + " cannot be made without arguments");
    std::shared_ptr<void> made = t->create({});
    if (!made) throw DataError("class " + t->fullName + " could not be made");
    return made;
}

// --- Array readers ---

int32_t Util::ReadIntU(std::span<const uint8_t> bytes, int& index) {
    return FixedU<int32_t, ToInt32, 4>(bytes, index, "int");
}
int64_t Util::ReadLongU(std::span<const uint8_t> bytes, int& index) {
    return FixedU<int64_t, ToInt64, 8>(bytes, index, "long");
}
float Util::ReadFloatU(std::span<const uint8_t> bytes, int& index) {
    return FixedU<float, ToFloat, 4>(bytes, index, "float");
}
double Util::ReadDoubleU(std::span<const uint8_t> bytes, int& index) {
    return FixedU<double, ToDouble, 8>(bytes, index, "double");
}

bool Util::ReadBoolU(std::span<const uint8_t> bytes, int& index) {
    Need(bytes, index, 1, "bool");
    return bytes[static_cast<size_t>(index++)] != 0;
}

// A count of zero returns nothing, so missing text and empty text read back alike from an array;
// ReadString returns an empty string for the same bytes.
std::optional<std::string> Util::ReadStringU(std::span<const uint8_t> bytes, int& index) {
    int i = index;
    int32_t n = CountU(bytes, i, "string");
    if (n == 0) {
        index = i;
        return std::nullopt;
    }
    Need(bytes, i, static_cast<uint64_t>(n), "string");
    std::string text(reinterpret_cast<const char*>(bytes.data()) + i, static_cast<size_t>(n));
    RepairUtf8(text);
    // Advances by the stored length, not by text.size(), which the repair may have changed.
    index = i + n;
    return text;
}

// Both floats are checked together, so either the whole vector is read or the index stays where it
// was.
engine::Vector2 Util::ReadVector2U(std::span<const uint8_t> bytes, int& index) {
    Need(bytes, index, 8, "Vector2");
    const uint8_t* p = bytes.data() + index;
    index += 8;
    return {ToFloat(p), ToFloat(p + 4)};
}

engine::Vector3 Util::ReadVector3U(std::span<const uint8_t> bytes, int& index) {
    Need(bytes, index, 12, "Vector3");
    const uint8_t* p = bytes.data() + index;
    index += 12;
    return {ToFloat(p), ToFloat(p + 4), ToFloat(p + 8)};
}

std::vector<int32_t> Util::ReadIntArrayU(std::span<const uint8_t> bytes, int& index) {
    return FixedArrayU<int32_t, 4>(bytes, index, "int array", ToInt32);
}
std::vector<int64_t> Util::ReadLongArrayU(std::span<const uint8_t> bytes, int& index) {
    return FixedArrayU<int64_t, 8>(bytes, index, "long array", ToInt64);
}
std::vector<float> Util::ReadFloatArrayU(std::span<const uint8_t> bytes, int& index) {
    return FixedArrayU<float, 4>(bytes, index, "float array", ToFloat);
}
std::vector<double> Util::ReadDoubleArrayU(std::span<const uint8_t> bytes, int& index) {
    return FixedArrayU<double, 8>(bytes, index, "double array", ToDouble);
}
std::vector<bool> Util::ReadBoolArrayU(std::span<const uint8_t> bytes, int& index) {
    return FixedArrayU<bool, 1>(bytes, index, "bool array", [](const uint8_t* p) { return *p != 0; });
}

std::vector<std::optional<std::string>> Util::ReadStringArrayU(std::span<const uint8_t> bytes, int& index) {
    int i = index;
    int32_t n = CountU(bytes, i, "string array");
    // Each element takes at least its 4-byte count, so a count that cannot fit fails before allocating.
    Need(bytes, i, static_cast<uint64_t>(n) * 4, "string array");
    std::vector<std::optional<std::string>> out;
    out.reserve(static_cast<size_t>(n));
    // The check above covers the counts but not the text, so ReadStringU still checks each
    // element. A failure there leaves the caller's index unmoved, as i is local.
    for (int32_t k = 0; k < n; ++k) out.push_back(ReadStringU(bytes, i));
    index = i;
    return out;
}

// --- Other utilities ---

int64_t Util::GenerateId() {
    // Takes the first 8 of the GUID's 16 bytes as a little-endian integer and drops the rest, so
    // an id is less unique than a full GUID.
    return ToInt64(engine::Guid::NewGuid().ToByteArray().data());
}

int32_t Util::Range(int32_t seed, int32_t min, int32_t max) {
    // Seeding first makes the draw repeatable: the same seed and bounds give the same number. The
    // seed goes to engine::Random itself, so later draws from it follow on from this one.
    engine::Random::InitState(seed);
    // Here max is inclusive, so the bound passed on is one further: Range(seed, 1, 6) asks the
    // generator for 1 to 7.
    if (max < std::numeric_limits<int32_t>::max()) return engine::Random::Range(min, max + 1);
    // max + 1 does not fit in an int: draw as the generator does, with the bound one further.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
    // With min 2147483646 and max 2147483647 the span is 2, so the offset is 0 or 1. The 64-bit
    // arithmetic is needed for the full int range, whose span of 4294967296 does not fit in 32
    // bits.
    return static_cast<int32_t>(min + static_cast<int64_t>(engine::Random::NextUInt() % span));
}

int32_t Util::RandomInt(int32_t seed) {
    engine::Random::InitState(seed);
    return engine::Random::Range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

float Util::RandomFloat(int32_t seed) {
    engine::Random::InitState(seed);
    return engine::Random::Range(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
}

// Unlike in the int version, max is passed on unchanged.
float Util::Range(int32_t seed, float min, float max) {
    engine::Random::InitState(seed);
    return engine::Random::Range(min, max);
}

// Appends without clearing, so several trees can be gathered into one list. The pointers do not
// own the objects and must not be used after those are gone; a null node adds nothing.
void Util::GetAllGameObjectInChild(std::vector<engine::GameObject*>& list, engine::GameObject* node) {
    if (!node) return;
    node->Walk([&list](engine::GameObject& g) { list.push_back(&g); });
}

void Util::AddScan(ScanCallback callback) {
    ScanQueue().push_back(std::move(callback));
}

// A callback is used for one scan: those added while this one runs wait for the next StartScan.
void Util::StartScan() {
    // Taken out first: a callback may queue another scan without disturbing this one.
    std::vector<ScanCallback> callbacks = std::move(ScanQueue());
    // A moved-from vector is valid but its content is unspecified, so the queue is emptied
    // explicitly.
    ScanQueue().clear();
    LoadAssembly("game", callbacks);
}

// Types form the outer loop, so all callbacks have seen one type before the next comes up. Empty
// callbacks are skipped.
void Util::LoadAssembly(const std::string& module, const std::vector<ScanCallback>& callbacks) {
    if (module.empty() || callbacks.empty()) return;
    for (const engine::TypeInfo* t : engine::TypeRegistry::InModule(module))
        for (auto& cb : callbacks)
            if (cb) cb(*t, module);
}

std::shared_ptr<void> Util::CreateInstance(std::string_view name, const std::vector<std::any>& args) {
    for (const engine::TypeInfo* t : engine::TypeRegistry::InModule("game")) {
        if (!engine::SameIgnoringCase(t->fullName, name)) continue;
        if (!t->create) throw DataError("class " + t->fullName + " cannot be made by name");
        std::shared_ptr<void> made = t->create(args);
        if (!made) throw DataError("class " + t->fullName + " could not be made");
        return made;
    }
    throw DataError("no game class is named \"" + Shorten(name) + "\"");
}

// Red sits in the top byte and alpha in the lowest: 0xFF8000FF gives red 1, green about 0.502,
// blue 0 and alpha 1.
engine::Color Util::HexToRGBA(int32_t hex) {
    auto h = static_cast<uint32_t>(hex);
    return {Channel(h, 24), Channel(h, 16), Channel(h, 8), Channel(h, 0)};
}

// Channels are expected in 0..1, since a larger value needs more than the 8 bits of its field. The
// colour (1, 0.5, 0, 1) packs to 0xFF7F00FF.
int32_t Util::RGBAToHex(const engine::Color& c) {
    return static_cast<int32_t>(ToChannel(c.r) << 24 | ToChannel(c.g) << 16 | ToChannel(c.b) << 8 |
                                ToChannel(c.a));
}

// Alpha is dropped and red moves down to bits 16..23, so the result belongs with HexToRGB, not
// HexToRGBA.
int32_t Util::RGBToHex(const engine::Color& c) {
    return static_cast<int32_t>(ToChannel(c.r) << 16 | ToChannel(c.g) << 8 | ToChannel(c.b));
}

// Whatever the top byte holds is ignored, and alpha is set to 1.
engine::Color Util::HexToRGB(int32_t hex) {
    auto h = static_cast<uint32_t>(hex);
    return {Channel(h, 16), Channel(h, 8), Channel(h, 0), 1.0f};
}

void Util::BeginWatch() {
    auto& w = Watch();
    if (!w) w.emplace();
    // A second call while the watch is running keeps the first start time.
    if (!w->running) {
        w->running = true;
        w->started = Stopwatch::Clock::now();
    }
}

// Gives the milliseconds since the watch was started and resets it. A second call without a new
// BeginWatch returns 0, as does a call before the first one.
double Util::EndWatch() {
    auto& w = Watch();
    if (!w) w.emplace();
    if (w->running) {
        w->elapsed += Stopwatch::Clock::now() - w->started;
        w->running = false;
    }
    double ms = std::chrono::duration<double, std::milli>(w->elapsed).count();
    w->elapsed = {};
    return ms;
}

// Quotes group text and are removed wherever they stand in a word: -n "a b" c"d e" gives the words
// -n, a b and cd e. A backslash is an ordinary character, so it cannot escape a quote, and an
// unclosed quote runs to the end of the string.
std::vector<std::string> Util::SplitArguments(std::string_view argument) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : argument) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;  // "" is an empty word
        } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            if (inWord) words.push_back(std::move(word));
            // Puts the moved-from string back into a known state before it is used again. With
            // several spaces in a row inWord is false, so no empty word is added.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // Picks up the last word, which has no space after it to end it.
    if (inWord) words.push_back(std::move(word));
    return words;
}

// The command is passed on whole and the argument alone is split, so a program path with spaces
// needs no quotes. The result is what SpawnDetached returns.
bool Util::ProcessCommand(const std::string& command, const std::string& argument) {
    // Never through a shell: the argument string is split into words and nothing in it is interpreted.
    return engine::SpawnDetached(command, SplitArguments(argument));
}
