#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <tuple>

#include "engine/render/RenderFixture.h"
#include "engine/render/TextLayout.h"

using namespace engine;
using namespace engine::render;

namespace {

// The box of pixels that differ from black.
struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool any() const { return x1 >= 0; }
};
Ink InkOf(const Image& img) {
    Ink k;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.at(x, y);
            if (p[0] + p[1] + p[2] > 60)
                k.x0 = std::min(k.x0, x), k.x1 = std::max(k.x1, x), k.y0 = std::min(k.y0, y),
                k.y1 = std::max(k.y1, y);
        }
    return k;
}

Text Label(const std::string& s, TextAnchor a) {
    Text t;
    t.text = s;
    t.rect = {100, 800, 880, 320};
    t.fontSize = 80;
    t.color = Color::white();
    t.alignment = a;
    return t;
}

}  // namespace

class TextRender : public RenderFixture {
protected:
    void SetUp() override {
        if (!Fonts::Shared().available()) GTEST_SKIP() << "no font at " << Fonts::FontFile(false);
    }
};

// Canvas box 100..980 x 800..1120 is pixels 50..490 x 400..560 at half scale.
TEST_F(TextRender, AlignmentPlacesTheInkInsideTheBox) {
    struct Case {
        TextAnchor a;
        int col, row;  // expected thirds of the box (0 left/top, 1 middle, 2 right/bottom)
    } cases[] = {{TextAnchor::UpperLeft, 0, 0},  {TextAnchor::MiddleCenter, 1, 1},
                 {TextAnchor::LowerRight, 2, 2}, {TextAnchor::MiddleLeft, 0, 1},
                 {TextAnchor::UpperRight, 2, 0}, {TextAnchor::LowerCenter, 1, 2}};
    for (auto& c : cases) {
        SCOPED_TRACE(int(c.a));
        DrawList list;
        list.Add(Label("Bingo", c.a));
        Ink k = InkOf(Draw(list, 540, 960));
        ASSERT_TRUE(k.any());
        EXPECT_GE(k.x0, 50);
        EXPECT_LE(k.x1, 490);
        EXPECT_GE(k.y0, 400);
        EXPECT_LE(k.y1, 560);
        int cx = (k.x0 + k.x1) / 2, cy = (k.y0 + k.y1) / 2;
        EXPECT_EQ((cx - 50) * 3 / 440, c.col);
        EXPECT_EQ((cy - 400) * 3 / 160, c.row);
    }
}

TEST_F(TextRender, MarkupColoursAndUnknownTagsShowAsWritten) {
    DrawList list;
    Text t = Label("<color=#ff0000>RED</color>", TextAnchor::MiddleCenter);
    t.color = {0, 0, 1, 1};
    list.Add(t);
    Image img = Draw(list, 540, 960);
    int red = 0, blue = 0;
    for (size_t i = 0; i < img.pixels.size(); i += 4)
        red += img.pixels[i] > 200, blue += img.pixels[i + 2] > 200;
    EXPECT_GT(red, 50);
    EXPECT_EQ(blue, 0);

    auto chars = ParseMarkup("<b>a</b><x>b<size=20>c</size><sprite=13>", Color::white(), false, 10);
    std::u32string seen;
    for (auto& c : chars) seen += c.c;
    EXPECT_EQ(seen, U"a<x>bc.");
    EXPECT_TRUE(chars[0].bold);
    EXPECT_FALSE(chars[1].bold);
    EXPECT_EQ(chars[5].size, 20);
    EXPECT_EQ(chars[6].size, 10);
    // Broken utf-8 becomes replacement characters, one per bad byte, and the rest survives.
    auto bad = ParseMarkup("a\xff\xc3(z", Color::white(), false, 10);
    ASSERT_EQ(bad.size(), 5u);
    EXPECT_EQ(bad[1].c, U'\xFFFD');
    EXPECT_EQ(bad[4].c, U'z');
}

TEST_F(TextRender, WrappingBreaksAtSpacesToFitTheWidth) {
    Vector2 one = MeasureText("several words on one line", 40);
    Vector2 wrapped = MeasureText("several words on one line", 40, false, one.x * 0.6f);
    EXPECT_LE(wrapped.x, one.x * 0.6f);
    EXPECT_NEAR(wrapped.y, one.y * 2, one.y * 0.3f);
    Vector2 broken = MeasureText("line\nbreak", 40);
    EXPECT_NEAR(broken.y, one.y * 2, one.y * 0.3f);
    // A word longer than the width breaks inside itself rather than overflowing.
    Vector2 word = MeasureText("Supercalifragilistic", 40, false, 100);
    EXPECT_LE(word.x, 100);
    EXPECT_GT(word.y, one.y * 2);
    EXPECT_GT(MeasureText("ab", 40, true).x, MeasureText("ab", 40).x) << "bold is wider";
}

// Where a wrapped line may end: Latin at spaces only, Chinese between characters, closing
// punctuation kept off a line's start and opening punctuation off its end.
TEST(TextBreaks, LinesEndOnlyWhereTheScriptAllows) {
    struct Case {
        char32_t a, b;
        bool breaks;
        const char* why;
    };
    const Case cases[] = {
        {U'a', U'b', false, "inside a Latin word"},
        {U' ', U'b', true, "after a space"},
        {U'a', U' ', false, "before a space (the space stays on the line)"},
        {U'a', U',', false, "before a comma"},
        {U'\u4F60', U'\u597D', true, "between two ideographs"},
        {U'\u4F60', U'a', true, "from Chinese to Latin"},
        {U'a', U'\u4F60', true, "from Latin to Chinese"},
        {U'\u4F60', U'\uFF0C', false, "before a fullwidth comma"},
        {U'\u4F60', U'\u3002', false, "before a full stop"},
        {U'\u4F60', U'\uFF01', false, "before an exclamation mark"},
        {U'\u4F60', U'\u300D', false, "before a closing corner bracket"},
        {U'\uFF0C', U'\u4F60', true, "after a comma"},
        {U'\u300C', U'\u4F60', false, "after an opening corner bracket"},
        {U'\uFF08', U'\u4F60', false, "after a fullwidth opening parenthesis"},
        {U'\u4F60', U'\uFF08', true, "before an opening parenthesis"},
        {U'1', U'\u4E2A', true, "from a digit to a measure word"},
    };
    for (const Case& c : cases) EXPECT_EQ(CanBreakBetween(c.a, c.b), c.breaks) << c.why;
}

TEST_F(TextRender, AChineseRunWrapsBetweenCharactersAndNoLineStartsWithClosingPunctuation) {
    // "Collect all pieces, then redeem the card. Good luck!" as a player reads it in Chinese.
    const std::string text =
        "\u96C6\u9F50\u6240\u6709\u788E\u7247\uFF0C\u5373\u53EF\u5151\u6362"
        "\u8FD9\u5F20\u5361\u3002\u795D\u4F60\u597D\u8FD0\uFF01";
    Text t;
    t.text = text;
    t.fontSize = 40;
    t.wrap = true;
    for (float width : {90.f, 130.f, 170.f, 250.f}) {
        t.rect = {0, 0, width, 800};
        TextBlock b = LayoutText(Fonts::Shared(), t, 1);
        ASSERT_GT(b.lineWidths.size(), 1u) << "width " << width;
        int line = -1;
        for (const auto& g : b.glyphs) {
            if (g.line != line) {
                line = g.line;
                EXPECT_TRUE(g.c != U'\uFF0C' && g.c != U'\u3002' && g.c != U'\uFF01')
                    << "line " << line << " starts with closing punctuation at width " << width;
            }
        }
        EXPECT_LE(b.width, width) << "every line fits, width " << width;
    }
}

// A character DejaVu Sans lacks comes from the Chinese face the build cut: a real glyph about an em
// wide, not the box, on the Latin face's lines; bold thickens it. Latin letters come out the same,
// to the pixel, with the Chinese face or without it.
TEST_F(TextRender, ChineseDrawsFromTheFallbackFaceAndLatinLettersStayAsTheyWere) {
    auto inkOf = [](const Glyph& g) { return std::accumulate(g.alpha.begin(), g.alpha.end(), 0L); };
    Fonts& fonts = Fonts::Shared();
    const int px = 40;
    // U+5F00 and U+59CB: "start", in the game's texts; U+9F98 in none of them, nor in either face.
    const Glyph& box = fonts.GetGlyph(px, false, U'\u9F98');
    for (char32_t c : {U'\u5F00', U'\u59CB'}) {
        const Glyph& g = fonts.GetGlyph(px, false, c);
        EXPECT_NE(g.alpha, box.alpha) << "U+" << std::hex << unsigned(c) << " draws as the box";
        EXPECT_NEAR(g.advance, px, 2);
        // Its ink inside the Latin face's line: above the descent, below the ascent.
        FontMetrics m = fonts.Metrics(px, false);
        EXPECT_LE(g.top, m.ascent);
        EXPECT_LE(g.height - g.top, m.descent);
        const Glyph& bold = fonts.GetGlyph(px, true, c);
        EXPECT_GT(inkOf(bold), inkOf(g) * 11 / 10) << "bold is no heavier";
        EXPECT_EQ(fonts.Kerning(px, false, U'A', c), 0);
    }

    const char* had = std::getenv("BINGO_FONT_FALLBACK");
    std::string saved = had ? had : "";
    setenv("BINGO_FONT_FALLBACK", "/nonexistent/font.ttf", 1);
    {
        Fonts latinOnly;
        for (bool bold : {false, true})
            for (char32_t c : std::u32string(U"AVWa,.$0189 !\u00E9\u00F1")) {
                const Glyph &a = fonts.GetGlyph(px, bold, c), &b = latinOnly.GetGlyph(px, bold, c);
                EXPECT_EQ(a.alpha, b.alpha);
                EXPECT_EQ(a.advance, b.advance);
                EXPECT_EQ(std::tie(a.left, a.top, a.width, a.height),
                          std::tie(b.left, b.top, b.width, b.height));
            }
        EXPECT_EQ(fonts.Kerning(px, false, U'A', U'V'), latinOnly.Kerning(px, false, U'A', U'V'));
        // Without the Chinese face: the box.
        EXPECT_EQ(latinOnly.GetGlyph(px, false, U'\u5F00').alpha, box.alpha);
    }
    if (had)
        setenv("BINGO_FONT_FALLBACK", saved.c_str(), 1);
    else
        unsetenv("BINGO_FONT_FALLBACK");
}

// A turned label turns about its box's centre, anticlockwise as canvas angles go: a line set at the
// left end of a wide box lies below the centre after a quarter turn, right of it after a half turn.
// A whole turn draws what upright draws, pixel for pixel.
TEST_F(TextRender, ATurnedLabelsInkLandsWhereTheTurnPutsIt) {
    auto draw = [&](float degrees) {
        DrawList list;
        Text t = Label("WWW", TextAnchor::MiddleLeft);
        t.rect = {140, 560, 800, 800};  // centred on the canvas: pixel (270, 480) at half scale
        t.rotation = degrees;
        list.Add(t);
        return Draw(list, 540, 960);
    };
    struct Case {
        float degrees;
        int dx, dy;  // where the ink's middle lies from the centre, in pixel directions (y down)
    } cases[] = {{0, -1, 0}, {90, 0, 1}, {180, 1, 0}, {-90, 0, -1}, {270, 0, -1}, {45, -1, 1}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        Ink k = InkOf(draw(c.degrees));
        ASSERT_TRUE(k.any());
        float mx = float(k.x0 + k.x1) / 2 - 270, my = float(k.y0 + k.y1) / 2 - 480;
        auto side = [](float v) { return v > 60 ? 1 : v < -60 ? -1 : 0; };
        EXPECT_EQ(side(mx), c.dx) << mx;
        EXPECT_EQ(side(my), c.dy) << my;
        // A line of text is wide and low; turned a quarter it is narrow and tall.
        int w = k.x1 - k.x0, h = k.y1 - k.y0;
        if (c.dy == 0) {
            EXPECT_GT(w, h * 2);
        }
        if (c.dx == 0) {
            EXPECT_GT(h, w * 2);
        }
    }
    EXPECT_EQ(draw(360).pixels, draw(0).pixels);
}
