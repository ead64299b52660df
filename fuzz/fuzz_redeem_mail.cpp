// The redeem form's outside input: the address a player types, and the request records (the outbox's,
// and the older pending one) read back from the preference store. Any bytes must be judged or refused
// without a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Utils.h"
#include "redeem/Outbox.h"
#include "redeem/RedeemMail.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (Utils::CheckEmail(text)) {
        // An accepted address has one at sign, not first, and no spaces or line breaks.
        if (std::count(text.begin(), text.end(), '@') != 1 || text.front() == '@') std::abort();
        if (text.find_first_of(" \t\r\n") != std::string::npos) std::abort();
    }
    if (auto d = redeem::Deduction::Decode(text)) {
        // What is read back writes out as a record that reads back the same.
        if (redeem::Deduction::Decode(d->Encode()) != d) std::abort();
    }
    if (auto e = redeem::OutboxEntry::Decode(text)) {
        if (redeem::OutboxEntry::Decode(e->Encode()) != e || e->held < 0 || e->id.size() != 32) std::abort();
    }
    return 0;
}
