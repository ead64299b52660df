// Reads arbitrary bytes as a key-value stream. DataError is the only acceptable failure; a crash, a
// sanitizer report or a broken invariant (abort) is a bug.
//
// Invariants: whatever was read (even a part, before a failure) can be written; the stream written
// from it reads back whole and to its last byte, and writing that again gives the same bytes (the
// text rewriting, bools and malformed UTF-8 all settle in one pass). The text dump never fails.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/DataError.h"
#include "data/SerializedData.h"
#include "data/Stream.h"
#include "data/Util.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::vector<uint8_t> Write(SerializedData& data) {
    MemoryStream out;
    data.WriteStreamData(out);
    return out.ToArray();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy on the heap, so a read one byte past the end shows.
    MemoryStream stream(std::vector<uint8_t>(data, data + size));
    SerializedData read;
    try {
        read.ReadStreamData(stream);
    } catch (const DataError&) {
        // The entries before the failure stay and are checked like a whole read.
    }
    (void)read.ToString();

    std::vector<uint8_t> first;
    try {
        first = Write(read);
    } catch (const DataError&) {
        // Only names that the rewriting makes one may refuse to be written.
        return 0;
    }
    MemoryStream again(first);
    SerializedData second;
    second.ReadStreamData(again);  // must not fail: it came from our own writer
    Check(again.Position() == first.size());
    Check(Write(second) == first);
    return 0;
}
