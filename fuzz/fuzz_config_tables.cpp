// Reads arbitrary bytes as a config table, the way the game's loader does. DataError is the only
// acceptable failure; a crash, a sanitizer report or a broken invariant (abort) is a bug.
//
// Input: byte 0 picks the record class (mod the number of classes), the rest is the table's bytes.
#include <cstdint>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "data/ConfigRecords.h"
#include "data/DataError.h"
#include "engine/core/Debug.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const bool quiet = (engine::Debug::SetEcho(false), true);  // duplicate reports are expected
    (void)quiet;
    const auto classes = ConfigClasses();
    const ConfigClass& cls = classes[data[0] % classes.size()];
    // An exact-size copy on the heap, so a read one byte past the end shows.
    const std::vector<uint8_t> table(data + 1, data + size);

    std::vector<std::shared_ptr<const BaseConfig>> records;
    int end = -1;
    try {
        end = cls.parse(table, records);
    } catch (const DataError&) {
    }
    if (end >= 0) Check(static_cast<size_t>(end) <= table.size());
    // What was read stays usable: distinct ids, each record dumps.
    std::unordered_set<int32_t> ids;
    for (const auto& r : records) {
        Check(ids.insert(r->id()).second);
        Check(r->ToString().rfind("id:", 0) == 0);
    }
    return 0;
}
