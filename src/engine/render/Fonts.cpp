#include "engine/render/Fonts.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/app/Application.h"
#include "engine/core/Debug.h"

namespace engine::render {

namespace {

constexpr size_t kMaxFaces = 48;        // sizes open at once
constexpr size_t kMaxGlyphs = 1 << 14;  // characters kept before the cache starts anew
constexpr int kMaxPixelSize = 1024;

}  // namespace

struct Fonts::Face {
    TTF_Font* font = nullptr;
    TTF_Font* fallback = nullptr;  // opened on the first character the Latin face lacks
    bool triedFallback = false;
    int px = 0;
    bool bold = false;
    ~Face() {
        if (fallback) TTF_CloseFont(fallback);
        if (font) TTF_CloseFont(font);
    }

    // The face that draws c: the Latin one, else the fallback where it has c.
    TTF_Font* For(char32_t c, Fonts& fonts) {
        if (TTF_GlyphIsProvided32(font, c)) return font;
        const std::vector<uint8_t>& fallbackData = fonts.fallbackData_;
        if (fallbackData.empty()) {
            if (!fonts.warnedFallback_)
                Debug::LogWarning("No font at " + FallbackFontFile() +
                                  ": characters such as Chinese show as boxes");
            fonts.warnedFallback_ = true;
            return font;
        }
        if (!triedFallback) {
            triedFallback = true;
            SDL_RWops* rw = SDL_RWFromConstMem(fallbackData.data(), int(fallbackData.size()));
            fallback = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
            if (fallback) {
                TTF_SetFontHinting(fallback, TTF_HINTING_LIGHT);
                // The fallback has one weight: the font library thickens its outlines for bold.
                if (bold) TTF_SetFontStyle(fallback, TTF_STYLE_BOLD);
            }
        }
        // Neither has it: the Latin face's box says so.
        return fallback && TTF_GlyphIsProvided32(fallback, c) ? fallback : font;
    }
};

Fonts& Fonts::Shared() {
    static Fonts fonts;
    return fonts;
}

Fonts::Fonts() = default;

Fonts::~Fonts() {
    // Faces have to be closed while the library is still running; left to the member's own
    // destructor, they would be closed after TTF_Quit.
    faces_.clear();
    if (ok_) TTF_Quit();
}

std::string Fonts::FontFile(bool bold) {
    const char* env = std::getenv(bold ? "BINGO_FONT_BOLD" : "BINGO_FONT");
    if (env && *env) return env;
    return bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

std::string Fonts::FallbackFontFile() {
    const char* env = std::getenv("BINGO_FONT_FALLBACK");
    if (env && *env) return env;
    return Application::assetPath() + "/Fonts/DroidSansFallback.ttf";
}

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

bool Fonts::Load() {
    tried_ = true;
    for (int b = 0; b < 2; ++b) fileData_[b] = ReadFile(FontFile(b == 1));
    fallbackData_ = ReadFile(FallbackFontFile());
    if (fileData_[1].empty()) fileData_[1] = fileData_[0];
    if (fileData_[0].empty()) {
        Debug::LogWarning("No font at " + FontFile(false) + ": texts are not drawn");
        return false;
    }
    // Counted: each Fonts that opens the library closes it once (~Fonts), so a second one (tests)
    // leaves the first one's faces working.
    if (TTF_Init() != 0) {
        Debug::LogWarning(std::string("Font library failed: ") + TTF_GetError());
        return false;
    }
    return true;
}

bool Fonts::available() {
    if (!tried_) ok_ = Load();
    return ok_;
}

Fonts::Face* Fonts::GetFace(int px, bool bold) {
    if (!available()) return nullptr;
    px = std::clamp(px, 1, kMaxPixelSize);
    auto key = std::make_pair(px, bold);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    auto& data = fileData_[bold ? 1 : 0];
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), int(data.size()));
    auto face = std::make_unique<Face>();
    face->font = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
    if (!face->font) {
        Debug::LogWarning(std::string("Font failed to open: ") + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(face->font, TTF_HINTING_LIGHT);
    face->px = px, face->bold = bold;
    return faces_.emplace(key, std::move(face)).first->second.get();
}

void Fonts::Trim() {
    // The bounds are tested only here, so the caches may outgrow them between calls.
    if (faces_.size() > kMaxFaces || glyphs_.size() > kMaxGlyphs) Clear();
}

void Fonts::Clear() {
    ++generation_;
    faces_.clear();
    glyphs_.clear();
}

FontMetrics Fonts::Metrics(int px, bool bold) {
    Face* f = GetFace(px, bold);
    if (!f) return {};
    // SDL_ttf gives the descent as a negative number, hence the change of sign.
    return {TTF_FontAscent(f->font), -TTF_FontDescent(f->font), TTF_FontLineSkip(f->font)};
}

int Fonts::Kerning(int px, bool bold, char32_t left, char32_t right) {
    Face* f = GetFace(px, bold);
    if (!f) return 0;
    // Pairs within one face only: the two faces' units do not pair.
    TTF_Font* face = f->For(left, *this);
    if (face != f->For(right, *this)) return 0;
    return TTF_GetFontKerningSizeGlyphs32(face, left, right);
}

const Glyph& Fonts::GetGlyph(int px, bool bold, char32_t c) {
    static const Glyph kNone;
    px = std::clamp(px, 1, kMaxPixelSize);
    auto key = std::make_tuple(px, bold, c);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Face* f = GetFace(px, bold);
    if (!f) return kNone;

    TTF_Font* font = f->For(c, *this);
    Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &adv) == 0) g.advance = adv;
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255});
    if (s && s->format->BytesPerPixel == 4) {
        // The face draws a character on a line-high surface, pen at max(0, -minx), baseline at the
        // ascent; keep only the inked box.
        SDL_LockSurface(s);
        int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
        auto alphaAt = [&](int x, int y) {
            uint32_t p =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
            return uint8_t((p & s->format->Amask) >> s->format->Ashift);
        };
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (alphaAt(x, y))
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        if (x1 >= x0) {
            g.width = x1 - x0 + 1;
            g.height = y1 - y0 + 1;
            g.left = x0 - std::max(0, -minx);
            g.top = TTF_FontAscent(font) - y0;
            g.alpha.resize(size_t(g.width) * size_t(g.height));
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    g.alpha[size_t(y) * size_t(g.width) + size_t(x)] = alphaAt(x0 + x, y0 + y);
        }
        SDL_UnlockSurface(s);
    }
    if (s) SDL_FreeSurface(s);
    return glyphs_.emplace(key, std::move(g)).first->second;
}

}  // namespace engine::render
