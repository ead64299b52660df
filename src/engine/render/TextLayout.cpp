#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace engine::render {

namespace {

// Decodes one utf-8 sequence at s[i], advancing i; malformed input gives U+FFFD and moves on by one.
char32_t NextCodepoint(std::string_view s, size_t& i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    // The lead byte's high bits give the length; a stray continuation byte or one from 0xF8 up
    // gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        // Only the lead byte is skipped here, so the byte that broke the sequence is read afresh:
        // C3 41 gives U+FFFD and then 'A'.
        if ((b(i + size_t(k)) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + size_t(k)) & 0x3F);
    }
    // The smallest code point each length may carry. C0 80 decodes to 0, below 0x80, so this
    // overlong form is refused; its two bytes are already consumed and give a single U+FFFD.
    static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    i += size_t(len);
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Quotes around the value are optional. An empty result makes ParseMarkup show the tag as text.
std::optional<Color> ParseColor(std::string_view v) {
    if (!v.empty() && v.front() == '"' && v.size() >= 2 && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#' && (v.size() == 7 || v.size() == 9)) {
        float ch[4] = {1, 1, 1, 1};
        // k steps over digit pairs behind the '#': "#ff8000" fills 1, 128/255 and 0, and alpha
        // keeps its 1 unless a fourth pair is there.
        for (size_t k = 0; k + 1 < v.size(); k += 2) {
            int hi = HexDigit(v[k + 1]), lo = HexDigit(v[k + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            ch[k / 2] = float(hi * 16 + lo) / 255.f;
        }
        return Color{ch[0], ch[1], ch[2], ch[3]};
    }
    struct Named {
        const char* name;
        Color c;
    };
    static const Named kNames[] = {{"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},
                                   {"red", {1, 0, 0, 1}},        {"green", {0, 0.5f, 0, 1}},
                                   {"blue", {0, 0, 1, 1}},       {"yellow", {1, 0.92f, 0.016f, 1}},
                                   {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}};
    for (auto& n : kNames)
        if (v == n.name) return n.c;
    return std::nullopt;
}

// A sprite's number is its position here: 10 is '+', 14 is '*'.
constexpr std::string_view kSpriteChars = "0123456789+-,.*";

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Scripts written without spaces between words: CJK symbols and punctuation, kana, ideographs,
// Hangul, compatibility ideographs and the fullwidth forms.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Never at the start of a line.
bool IsClosing(char32_t c) {
    static constexpr std::u32string_view kClosing =
        U")]},.!?;:%\u2019\u201D\u2026\u2025\u3001\u3002\u3009\u300B\u300D\u300F\u3011\u3015\u3017"
        U"\u3019\u301B\u30FB\u30FC\uFF01\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF5E";
    return kClosing.find(c) != std::u32string_view::npos;
}

// Never at the end of a line.
bool IsOpening(char32_t c) {
    static constexpr std::u32string_view kOpening =
        U"([{\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u301A\uFF08\uFF3B\uFF5B";
    return kOpening.find(c) != std::u32string_view::npos;
}

}  // namespace

bool CanBreakBetween(char32_t a, char32_t b) {
    if (IsSpace(a)) return true;
    if (IsSpace(b) || IsClosing(b) || IsOpening(a)) return false;
    return IsCjk(a) || IsCjk(b);
}

std::vector<StyledChar> ParseMarkup(std::string_view text, Color color, bool bold, float size) {
    std::vector<StyledChar> out;
    // The label's own colour and size sit at the bottom of the stacks and are never popped, so
    // back() is valid even after stray closing tags.
    std::vector<Color> colors{color};
    std::vector<float> sizes{size};
    int boldDepth = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t end = text.find('>', i);
            if (end != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, end - i - 1);
                bool handled = true;
                if (tag == "b") {
                    ++boldDepth;
                } else if (tag == "/b") {
                    if (boldDepth > 0) --boldDepth;
                } else if (tag.rfind("color=", 0) == 0) {
                    if (auto c = ParseColor(tag.substr(6)))
                        colors.push_back(*c);
                    else
                        handled = false;
                } else if (tag == "/color") {
                    if (colors.size() > 1) colors.pop_back();
                } else if (tag.rfind("size=", 0) == 0) {
                    // strtod needs a terminated string, which a view into the text is not. It must
                    // also stop at the very end, so "20px" is refused.
                    std::string v(tag.substr(5));
                    char* stop = nullptr;
                    double n = std::strtod(v.c_str(), &stop);
                    if (!v.empty() && stop && *stop == 0 && n > 0 && n < 1000)
                        sizes.push_back(float(n));
                    else
                        handled = false;
                } else if (tag == "/size") {
                    if (sizes.size() > 1) sizes.pop_back();
                } else if (tag.rfind("sprite=", 0) == 0) {
                    std::string_view v = tag.substr(7);
                    if (v.size() == 1 || v.size() == 2) {
                        int n = 0;
                        // A non-digit jumps to 1000, out of range whatever digit follows.
                        for (char ch : v) n = (ch >= '0' && ch <= '9') ? n * 10 + (ch - '0') : 1000;
                        if (n < int(kSpriteChars.size()))
                            out.push_back(
                                {char32_t(kSpriteChars[size_t(n)]), colors.back(), true, sizes.back()});
                        else
                            handled = false;
                    } else {
                        handled = false;
                    }
                } else {
                    handled = false;
                }
                if (handled) {
                    i = end + 1;
                    continue;
                }
            }
        }
        // For a tag not handled, only its '<' is taken as text and reading goes on right behind
        // it, so in "<x<b>" the inner <b> still works.
        char32_t c = NextCodepoint(text, i);
        out.push_back({c, colors.back(), bold || boldDepth > 0, sizes.back()});
    }
    return out;
}

TextBlock LayoutText(Fonts& fonts, const Text& text, float scale) {
    TextBlock block;
    auto chars = ParseMarkup(text.text, text.color, text.bold, text.fontSize);
    float maxWidth = text.wrap ? text.rect.w * scale : 0;
    auto pxOf = [&](const StyledChar& s) { return std::max(1, int(std::lround(s.size * scale))); };

    // Advances with kerning; a line break or a wrap starts the kerning anew.
    struct Item {
        const StyledChar* s;
        float advance;
    };
    std::vector<std::vector<Item>> lines(1);
    float lineWidth = 0;
    const StyledChar* prev = nullptr;
    for (size_t k = 0; k < chars.size(); ++k) {
        const StyledChar& sc = chars[k];
        if (sc.c == '\n') {
            lines.emplace_back();
            lineWidth = 0;
            prev = nullptr;
            continue;
        }
        if (sc.c == '\r') continue;
        int px = pxOf(sc);
        float adv = float(fonts.GetGlyph(px, sc.bold, sc.c).advance);
        if (prev && prev->bold == sc.bold && pxOf(*prev) == px)
            adv += float(fonts.Kerning(px, sc.bold, prev->c, sc.c));
        prev = &sc;
        auto& line = lines.back();
        if (maxWidth > 0 && !IsSpace(sc.c) && lineWidth + adv > maxWidth && !line.empty()) {
            // Move what follows the last place the line may end to a new line; a run with no such
            // place, wider than the line, breaks where it is.
            size_t wordStart = line.size();
            while (wordStart > 0 && !CanBreakBetween(line[wordStart - 1].s->c,
                                                     wordStart < line.size() ? line[wordStart].s->c : sc.c))
                --wordStart;
            std::vector<Item> carried;
            if (wordStart > 0) {
                carried.assign(line.begin() + long(wordStart), line.end());
                line.resize(wordStart);
            }
            lines.emplace_back(std::move(carried));
            lineWidth = 0;
            for (auto& it : lines.back()) lineWidth += it.advance;
        }
        lines.back().push_back({&sc, adv});
        lineWidth += adv;
    }

    float y = 0;
    for (auto& line : lines) {
        int ascent = 0, descent = 0, skip = 0;
        for (auto& it : line) {
            FontMetrics m = fonts.Metrics(pxOf(*it.s), it.s->bold);
            ascent = std::max(ascent, m.ascent);
            descent = std::max(descent, m.descent);
            skip = std::max(skip, m.lineSkip);
        }
        if (line.empty()) {
            FontMetrics m = fonts.Metrics(std::max(1, int(std::lround(text.fontSize * scale))), text.bold);
            ascent = m.ascent, descent = m.descent, skip = m.lineSkip;
        }
        float x = 0, inked = 0;
        for (auto& it : line) {
            block.glyphs.push_back({it.s->c, pxOf(*it.s), it.s->bold, it.s->color, x, y + float(ascent),
                                    int(block.lineWidths.size())});
            x += it.advance;
            if (!IsSpace(it.s->c)) inked = x;
        }
        block.lineWidths.push_back(inked);
        block.width = std::max(block.width, inked);
        float height = float(std::max(skip, ascent + descent));
        y += height * (&line == &lines.back() ? 1.f : text.lineSpacing);
    }
    block.height = y;
    return block;
}

Vector2 MeasureText(const std::string& s, float fontSize, bool bold, float maxWidth, float lineSpacing) {
    Text t;
    t.text = s;
    t.fontSize = fontSize;
    t.bold = bold;
    t.wrap = maxWidth > 0;
    t.rect.w = maxWidth;
    t.lineSpacing = lineSpacing;
    Fonts::Shared().Trim();
    // At scale 1 a pixel is a canvas unit, so the result needs no conversion.
    TextBlock b = LayoutText(Fonts::Shared(), t, 1);
    return {b.width, b.height};
}

}  // namespace engine::render
