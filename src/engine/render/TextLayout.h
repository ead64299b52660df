#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"
#include "engine/render/Fonts.h"

namespace engine::render {

// One character placed by the layout, in pixels from the top-left of the laid-out block.
struct PlacedGlyph {
    char32_t c = 0;
    int px = 0;  // pixel size of its face
    bool bold = false;
    Color color;
    float x = 0;         // pen position
    float baseline = 0;  // y of its line's baseline
    int line = 0;
};

struct TextBlock {
    std::vector<PlacedGlyph> glyphs;
    std::vector<float> lineWidths;  // pixels, trailing spaces left out
    float width = 0, height = 0;    // pixels
};

// A styled character of a label's text after its markup is read.
struct StyledChar {
    char32_t c;
    Color color;
    bool bold;
    float size;  // canvas units per em
};

// Reads a label's text with its markup: <color=#rrggbb[aa]> or a colour name, <b>, <size=N> with
// their closing tags, and <sprite=N> for the digit pictures 0-9 + - , . * (drawn as those
// characters). A tag that does not parse is shown as written. Invalid utf-8 shows as U+FFFD.
std::vector<StyledChar> ParseMarkup(std::string_view text, Color color, bool bold, float size);

// Whether a wrapped line may end between a and b: after a space; between two characters either of
// which is Chinese, Japanese or Korean (those scripts break between characters), except before
// closing punctuation (，。！？」）...) and after opening punctuation (「（“...), which stay with the
// character they belong to. Latin words break only at spaces.
bool CanBreakBetween(char32_t a, char32_t b);

// Lays a label out at a pixel scale (pixels per canvas unit): lines broken at '\n' and, with wrap,
// where CanBreakBetween allows (or anywhere in a run longer than the width) to fit maxWidth pixels.
TextBlock LayoutText(Fonts& fonts, const Text& text, float scale);

// The size a label's text takes on the canvas (width of its widest line, height of its lines), for
// layout and for fitting boxes to their text. maxWidth <= 0: no wrapping.
Vector2 MeasureText(const std::string& text, float fontSize, bool bold = false, float maxWidth = 0,
                    float lineSpacing = 1);

}  // namespace engine::render
