// Drives the codec's readers over arbitrary bytes: every array ("U") reader, and the stream readers
// over the same bytes. DataError is the only acceptable failure; a crash, a sanitizer report or a
// broken invariant (abort) is a bug.
//
// Input: byte 0 gives the program length L (mod 32), the next L bytes are the program, the rest is the
// buffer. Each program byte picks one read; the program repeats for up to 64 steps.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "data/DataError.h"
#include "data/Stream.h"
#include "data/Util.h"

namespace {

enum class Shade { light = 0, dark = 1 };

}  // namespace

BINGO_ENUM_NAMES(Shade, {"light", Shade::light}, {"dark", Shade::dark});

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// One array read at index; checks that a success advanced the index by a plausible amount.
void ArrayStep(uint8_t op, std::span<const uint8_t> b, int& index) {
    const int before = index;
    auto advanced = [&](int width) { Check(index == before + width); };
    auto within = [&]() { Check(index > before && static_cast<size_t>(index) <= b.size()); };
    switch (op % 16) {
        case 0:
            Util::ReadIntU(b, index), advanced(4);
            break;
        case 1:
            Util::ReadLongU(b, index), advanced(8);
            break;
        case 2:
            Util::ReadFloatU(b, index), advanced(4);
            break;
        case 3:
            Util::ReadDoubleU(b, index), advanced(8);
            break;
        case 4:
            Util::ReadBoolU(b, index), advanced(1);
            break;
        case 5: {
            auto s = Util::ReadStringU(b, index);
            within();
            // A malformed byte becomes one 3-byte replacement at most.
            Check(!s || s->size() <= 3 * static_cast<size_t>(index - before - 4));
            break;
        }
        case 6:
            Util::ReadVector2U(b, index), advanced(8);
            break;
        case 7:
            Util::ReadVector3U(b, index), advanced(12);
            break;
        case 8:
            advanced(4 + 4 * static_cast<int>(Util::ReadIntArrayU(b, index).size()));
            break;
        case 9:
            advanced(4 + 8 * static_cast<int>(Util::ReadLongArrayU(b, index).size()));
            break;
        case 10:
            advanced(4 + 4 * static_cast<int>(Util::ReadFloatArrayU(b, index).size()));
            break;
        case 11:
            advanced(4 + 8 * static_cast<int>(Util::ReadDoubleArrayU(b, index).size()));
            break;
        case 12:
            advanced(4 + static_cast<int>(Util::ReadBoolArrayU(b, index).size()));
            break;
        case 13: {
            auto v = Util::ReadStringArrayU(b, index);
            within();
            Check(4 + 4 * v.size() <= static_cast<size_t>(index - before));
            break;
        }
        default:
            // Jump anywhere near the buffer, negative indexes included.
            index = static_cast<int8_t>(op);
            break;
    }
}

void StreamStep(uint8_t op, Stream& s) {
    switch (op % 16) {
        case 0:
            Util::ReadInt(s);
            break;
        case 1:
            Util::ReadLong(s);
            break;
        case 2:
            Util::ReadFloat(s);
            break;
        case 3:
            Util::ReadDouble(s);
            break;
        case 4:
            Util::ReadBool(s);
            break;
        case 5:
            Util::ReadString(s);
            break;
        case 6:
            Util::ReadVector2(s);
            break;
        case 7:
            Util::ReadVector3(s);
            break;
        case 8:
            Util::ReadIntArray(s);
            break;
        case 9:
            Util::ReadByteArray(s);
            break;
        case 10:
            Util::ReadFloatArray(s);
            break;
        case 11:
            Util::ReadVector2Int(s);
            break;
        case 12:
            Util::ReadBoolArray(s);
            break;
        case 13:
            Util::ReadStringArray(s);
            break;
        case 14:
            Util::ReadEnumArray<Shade>(s);
            break;
        default:
            Util::ReadTypeArray(s);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t len = std::min<size_t>(data[0] % 32, size - 1);
    std::vector<uint8_t> program(data + 1, data + 1 + len);
    if (program.empty())
        for (uint8_t op = 0; op < 14; ++op) program.push_back(op);
    // An exact-size copy on the heap, so a read one byte past the end shows.
    const std::vector<uint8_t> buffer(data + 1 + len, data + size);

    int index = 0;
    for (size_t step = 0; step < 64; ++step) {
        uint8_t op = program[step % program.size()];
        const int before = index;
        try {
            ArrayStep(op, buffer, index);
        } catch (const DataError&) {
            Check(index == before);  // a failed read leaves the index alone
            index = 0;
        }
    }

    MemoryStream stream(buffer);
    for (size_t step = 0; step < program.size() && stream.Position() < buffer.size(); ++step) {
        try {
            StreamStep(program[step], stream);
        } catch (const DataError&) {
        }
    }
    return 0;
}
