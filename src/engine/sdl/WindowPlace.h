#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::sdl {

// A rectangle in the desktop's coordinates (the window's inner area, without its frame).
struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The window manager's frame around the window's inner area.
struct FrameBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// The first window on a display: the game's size (width x height) when it fits the display's usable
// area with its frame, else the largest size of the same aspect that does; centred in that area.
ScreenRect FitWindow(const ScreenRect& usable, const FrameBorders& borders, int width, int height);

// Where a window opens given the place the last run left (if any) and the usable areas of the
// displays today (the first is the primary one):
//  - nothing remembered, or a place that overlaps no display: the first window on the primary one;
//  - a place bigger than the usable area of the display holding most of it: the first window there;
//  - a place sticking out of that area: moved inside it, its size kept;
//  - otherwise the remembered place as it is.
ScreenRect PlaceWindow(const std::optional<ScreenRect>& remembered, const std::vector<ScreenRect>& usable,
                       const FrameBorders& borders, int width, int height);

// What is remembered between runs: the windowed place (also while full screen) and full screen.
struct SavedPlace {
    ScreenRect rect;
    bool fullscreen = false;
    bool operator==(const SavedPlace&) const = default;
};

// window.json: {"x":..,"y":..,"w":..,"h":..,"fullscreen":false}. Parse refuses anything else (other
// keys, sizes below 1 or beyond 100000, places beyond +-1000000) with the reason in `error`.
std::optional<SavedPlace> ParsePlace(std::string_view text, std::string& error);
std::string PlaceText(const SavedPlace& place);

// Reads the file; nothing when it is missing, and nothing with a warning on the console when it is
// damaged (the window then opens as on a first run).
std::optional<SavedPlace> LoadPlace(const std::string& path);
// Writes the file in one step (a crash leaves the old one whole); false with a warning on failure.
bool SavePlace(const std::string& path, const SavedPlace& place);

}  // namespace engine::sdl
