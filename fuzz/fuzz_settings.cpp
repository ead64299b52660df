// The settings file is the player's own text: any bytes must parse or be refused with an error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/app/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto parsed = engine::Settings::Parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!parsed && error.empty()) std::abort();  // a refusal always says why
    return 0;
}
