#include "engine/sdl/WindowPlace.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Debug.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FolderLock.h"

namespace engine::sdl {

namespace {
// With these bounds the sums of a parsed place, such as x + w, stay far inside int.
constexpr long long kMaxSide = 100000;
constexpr long long kMaxCoordinate = 1000000;

// Shared area in pixels, multiplied as long long; rectangles that only touch at an edge give 0.
long long Overlap(const ScreenRect& a, const ScreenRect& b) {
    long long w = std::min<long long>(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    long long h = std::min<long long>(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}
}  // namespace

ScreenRect FitWindow(const ScreenRect& usable, const FrameBorders& b, int width, int height) {
    width = std::max(width, 1), height = std::max(height, 1);
    int availW = std::max(usable.w - b.left - b.right, 1);
    int availH = std::max(usable.h - b.top - b.bottom, 1);
    long long w = width, h = height;
    // With 1366x728 usable and a 30 pixel top border, 698 rows are left: a 540x960 game becomes
    // 698 * 540 / 960 = 392 wide, and x is (1366 - 392) / 2 = 487.
    if (w > availW || h > availH) {
        // The largest size of the game's aspect inside the area: limited by the height or the width.
        h = availH;
        w = h * width / height;
        if (w > availW) {
            w = availW;
            h = w * height / width;
        }
    }
    // Division rounds down, so a very thin aspect could reach 0 here.
    w = std::max<long long>(w, 1), h = std::max<long long>(h, 1);
    ScreenRect r;
    r.w = int(w), r.h = int(h);
    r.x = usable.x + b.left + (availW - r.w) / 2;
    r.y = usable.y + b.top + (availH - r.h) / 2;
    return r;
}

ScreenRect PlaceWindow(const std::optional<ScreenRect>& remembered, const std::vector<ScreenRect>& usable,
                       const FrameBorders& b, int width, int height) {
    if (usable.empty()) return remembered ? *remembered : ScreenRect{0, 0, width, height};
    if (!remembered || remembered->w < 1 || remembered->h < 1) return FitWindow(usable[0], b, width, height);
    // The window with its frame, as it covers the desktop.
    const ScreenRect& r = *remembered;
    ScreenRect outer{r.x - b.left, r.y - b.top, r.w + b.left + b.right, r.h + b.top + b.bottom};
    size_t best = 0;
    long long most = 0;
    for (size_t i = 0; i < usable.size(); ++i) {
        long long o = Overlap(outer, usable[i]);
        // Strictly greater, so on a tie the display listed first wins.
        if (o > most) most = o, best = i;
    }
    if (most == 0) return FitWindow(usable[0], b, width, height);  // that display is gone
    const ScreenRect& u = usable[best];
    // This also guarantees that the upper bounds given to std::clamp below are not under the lower
    // ones, which would be undefined.
    if (outer.w > u.w || outer.h > u.h) return FitWindow(u, b, width, height);
    ScreenRect placed = r;
    // Clamped with the frame, then turned back to the inner area. On a 1920 wide display with 8
    // pixel side borders, x 1500 and w 540 give an outer x of 1492, clamped to 1920 - 556 = 1364,
    // so x becomes 1372.
    placed.x = std::clamp(outer.x, u.x, u.x + u.w - outer.w) + b.left;
    placed.y = std::clamp(outer.y, u.y, u.y + u.h - outer.h) + b.top;
    return placed;
}

std::optional<SavedPlace> ParsePlace(std::string_view text, std::string& error) {
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "not JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    SavedPlace place;
    int seen = 0;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        if (key == "fullscreen") {
            if (!v.is_boolean()) {
                error = "\"fullscreen\" is not true or false";
                return std::nullopt;
            }
            place.fullscreen = v.get<bool>();
            continue;
        }
        int* field = key == "x"   ? &place.rect.x
                     : key == "y" ? &place.rect.y
                     : key == "w" ? &place.rect.w
                     : key == "h" ? &place.rect.h
                                  : nullptr;
        if (!field) {
            error = "unknown key \"" + key + "\"";
            return std::nullopt;
        }
        bool side = key == "w" || key == "h";
        long long lo = side ? 1 : -kMaxCoordinate, hi = side ? kMaxSide : kMaxCoordinate;
        if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi ||
            (v.is_number_unsigned() && v.get<unsigned long long>() > (unsigned long long)hi)) {
            error = "\"" + key + "\" is not a whole number from " + std::to_string(lo) + " to " +
                    std::to_string(hi);
            return std::nullopt;
        }
        *field = int(v.get<long long>());
        ++seen;
    }
    if (seen != 4) {
        error = "x, y, w and h are not all there";
        return std::nullopt;
    }
    return place;
}

std::string PlaceText(const SavedPlace& p) {
    nlohmann::ordered_json doc;
    doc["x"] = p.rect.x, doc["y"] = p.rect.y, doc["w"] = p.rect.w, doc["h"] = p.rect.h;
    doc["fullscreen"] = p.fullscreen;
    return doc.dump() + "\n";
}

std::optional<SavedPlace> LoadPlace(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto place = ParsePlace(text.str(), error);
    if (!place) Debug::LogWarning("window place " + path + " ignored: " + error);
    return place;
}

bool SavePlace(const std::string& path, const SavedPlace& place) {
    // The settings folder: the game's alone, as it may hold the mail password too.
    if (auto dir = std::filesystem::path(path).parent_path(); !dir.empty()) MakeOwnFolder(dir.string());
    std::string text = PlaceText(place), why;
    if (AtomicFile::Replace(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, why))
        return true;
    Debug::LogWarning("window place not saved to " + path + ": " + why);
    return false;
}

}  // namespace engine::sdl
