#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace engine::render {

// One rasterised character: an alpha mask placed relative to the pen on the baseline.
struct Glyph {
    int width = 0, height = 0;
    int left = 0;  // mask's left edge right of the pen
    int top = 0;   // mask's top edge above the baseline
    int advance = 0;
    std::vector<uint8_t> alpha;  // width * height
};

struct FontMetrics {
    int ascent = 0;   // pixels above the baseline
    int descent = 0;  // pixels below it (positive)
    int lineSkip = 0;
};

// The game's two faces (regular and bold DejaVu Sans) at any pixel size, with every rasterised
// character kept. A character the Latin face lacks (Chinese) comes from the fallback face, bold
// made by thickening its outlines, on the Latin face's lines, so a text in Latin letters is drawn
// as if there were no fallback. Fonts are read once into memory; a face opens per pixel size on
// first use. Without the font files text draws as nothing and one warning says why.
class Fonts {
public:
    static Fonts& Shared();
    Fonts();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    bool available();
    // Valid until the next Trim or Clear.
    const Glyph& GetGlyph(int px, bool bold, char32_t c);
    FontMetrics Metrics(int px, bool bold);
    int Kerning(int px, bool bold, char32_t left, char32_t right);

    // Regular and bold font files: BINGO_FONT / BINGO_FONT_BOLD, else the system's DejaVu Sans.
    static std::string FontFile(bool bold);
    // The fallback: BINGO_FONT_FALLBACK, else the Chinese face the build cut to the game's texts,
    // in the assets (Fonts/DroidSansFallback.ttf). Without it such characters show as boxes.
    static std::string FallbackFontFile();

    size_t cachedGlyphs() const { return glyphs_.size(); }
    void Clear();  // drops faces and characters (memory pressure, tests)
    // Starts the caches anew when they have grown past their bounds. Glyphs handed out stay valid
    // until the next Trim or Clear, so a frame calls this once, before it asks for any.
    void Trim();
    // Goes up with every Clear (and every Trim that clears): glyphs handed out before are gone.
    unsigned generation() const { return generation_; }

private:
    struct Face;
    Face* GetFace(int px, bool bold);
    bool Load();

    bool tried_ = false;
    bool ok_ = false;
    std::vector<uint8_t> fileData_[2];
    std::vector<uint8_t> fallbackData_;
    bool warnedFallback_ = false;
    std::map<std::pair<int, bool>, std::unique_ptr<Face>> faces_;
    std::map<std::tuple<int, bool, char32_t>, Glyph> glyphs_;
    unsigned generation_ = 0;
};

}  // namespace engine::render
