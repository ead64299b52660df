// window.json sits in the player's config folder and may be anything: it parses or is refused with a
// reason, and what parses writes back to the same place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/sdl/WindowPlace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto place = engine::sdl::ParsePlace(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!place) {
        if (error.empty()) std::abort();
        return 0;
    }
    auto again = engine::sdl::ParsePlace(engine::sdl::PlaceText(*place), error);
    if (!again || !(*again == *place)) std::abort();
    // Whatever it says, the window it gives lies on the display.
    engine::sdl::ScreenRect r = engine::sdl::PlaceWindow(place->rect, {{0, 0, 1366, 768}}, {}, 540, 960);
    if (r.w < 1 || r.h < 1 || r.x < 0 || r.y < 0 || r.x + r.w > 1366 || r.y + r.h > 768) std::abort();
    return 0;
}
