// The small pictures of the help pages: each shows what its paragraph tells (a card with a line, the
// slot machine, keys and the box, ...), built from the game's own pieces of art so that the help
// looks like the game. Each works in a 200 x 160 box that the sprite's size scales.
#include "game/art/HelpArt.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "core/I18NMgr.h"
#include "engine/render/Shapes.h"
#include "game/art/Pen.h"
#include "game/art/PrizeArt.h"

namespace {

using namespace engine::render;
using namespace engine::render::shapes;
using engine::Color;
using engine::Vector2;

using art::Pen;

SpriteSpec Kind(const char* kind, unsigned colour, const std::string& label = {},
                const std::string& glyph = {}) {
    SpriteSpec s;
    s.kind = kind;
    s.color = Rgb(colour);
    s.label = label;
    s.glyph = glyph;
    return s;
}

// A word drawn into a picture, in the current language; the English it stands for where no language
// is loaded (pictures are made when first drawn, and again after a change of language).
std::string TextKey(const char* key, const char* english) {
    return I18NMgr::GetStrOr(key, english);
}

const Color kInk = Rgb(0x4A3A2A);

// A bingo card seen small: a frame, the B I N G O band and 5 x 5 cells. `daubed` marks cells (row-major
// 0..24) with a pink daub; the free centre carries a star.
void MiniCard(const Pen& p, float x, float y, float w, std::initializer_list<int> daubed, int glow = -1) {
    float h = w * 1.18f, cell = (w - 8) / 5;
    p.Inked(p.Rect(x, y, w, h, 7, Paint::Vertical(Rgb(0xFFC061), Rgb(0xFF8A45))), 1.6f, Rgb(0xB84A12));
    float gx = x + 4, gy = y + h - 4 - cell * 5;
    static const char* kLetters[] = {"B", "I", "N", "G", "O"};
    for (int i = 0; i < 5; ++i)
        p.Text(kLetters[i], gx + cell * float(i), y + 1, cell, gy - y - 1, cell * 0.62f, Rgb(0xB84A12));
    for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 5; ++col) {
            int i = r * 5 + col;
            float cx = gx + cell * float(col), cy = gy + cell * float(r);
            p.Add(p.Rect(cx + 0.8f, cy + 0.8f, cell - 1.6f, cell - 1.6f, cell * 0.18f,
                         Paint::Solid(i == 12 ? Rgb(0xFFE7A3) : Rgb(0xFFFFFF))));
            if (i == glow) {
                Layer g = p.Rect(cx + 0.3f, cy + 0.3f, cell - 0.6f, cell - 0.6f, cell * 0.2f,
                                 Paint::Solid(Rgb(0xFFF0A8)));
                p.Inked(g, cell * 0.14f, Rgb(0xF59F00));
            }
            bool marked = std::find(daubed.begin(), daubed.end(), i) != daubed.end();
            if (marked)
                p.Add(p.Disc(cx + cell / 2, cy + cell / 2, cell * 0.4f,
                             Paint::Radial(Rgb(0xFF8FB8), Rgb(0xF03E7E), {0.4f, 0.35f})));
            else if (i == 12)
                p.Add(Star(p.U(cx + cell / 2), p.U(cy + cell / 2), p.U(cell * 0.36f), 0.45f, 5,
                           Paint::Solid(Rgb(0xF59F00))));
        }
}
// The centre of a mini card's cell, for drawing a line through cells.
Vector2 CellAt(float x, float y, float w, int row, int col) {
    float h = w * 1.18f, cell = (w - 8) / 5, gx = x + 4, gy = y + h - 4 - cell * 5;
    return {gx + cell * (float(col) + 0.5f), gy + cell * (float(row) + 0.5f)};
}
void WinLine(const Pen& p, Vector2 a, Vector2 b) {
    p.Add(p.Line(a.x, a.y, b.x, b.y, 3.2f, Paint::Solid(Rgb(0x2B8A3E, 0.85f))));
}

// A right-pointing arrow between two parts of a picture.
void Arrow(const Pen& p, float x, float y, float len = 22) {
    p.Add(p.Line(x, y, x + len - 8, y, 3, Paint::Solid(Rgb(0xFF922B))));
    p.Add(p.Shape({{x + len - 10, y - 8}, {x + len, y}, {x + len - 10, y + 8}}, Paint::Solid(Rgb(0xFF922B))));
}

void Ball(const Pen& p, float cx, float cy, float r, unsigned colour, const std::string& label) {
    SpriteSpec s = Kind("ball", colour, label);
    p.Place(s, cx - r, cy - r, 2 * r, 2 * r);
}

// A key of the keyboard.
void KeyCap(const Pen& p, float x, float y, float w, float h, const std::string& label) {
    p.Inked(p.Rect(x, y + 4, w, h, 7, Paint::Solid(Rgb(0x8C93A8))), 1.4f, Rgb(0x495057));
    p.Inked(p.Rect(x, y, w, h, 7, Paint::Vertical(Rgb(0xFFFFFF), Rgb(0xDDE1EA))), 1.4f, Rgb(0x495057));
    p.Add(Label(label, p.U(x), p.U(y), p.U(w), p.U(h), p.U(h * 0.42f), Rgb(0x343A40)));
}

// A tapping fingertip: the guide's hand, small.
void Tap(const Pen& p, float tipX, float tipY, float size = 56) {
    p.Add(p.Disc(tipX, tipY, size * 0.2f, Paint::Radial(Rgb(0xFFE066, 0.9f), Rgb(0xFFE066, 0))));
    p.Place(Kind("hand", 0xFFFFFF), tipX - size * 0.3f, tipY - size * 0.08f, size, size);
}

// ---- the home screen's help ----

void HomePlay(const Pen& p) {
    p.Place(Kind("button", 0x3CCB6B, TextKey("play", "PLAY")), 4, 54, 100, 50);
    // One, two or four cards.
    MiniCard(p, 112, 20, 30, {});
    for (int i = 0; i < 2; ++i) MiniCard(p, 150 + float(i) * 24, 20, 22, {});
    for (int i = 0; i < 4; ++i) MiniCard(p, 126 + float(i % 2) * 24, 84 + float(i / 2) * 28, 22, {});
    p.Text("1", 112, 58, 30, 18, 18, kInk);
    p.Text("2", 150, 48, 46, 18, 18, kInk);
    p.Text("4", 174, 98, 26, 28, 18, kInk);
}

void HomeDaub(const Pen& p) {
    Ball(p, 32, 72, 26, 0x2F80ED, "B7");
    Arrow(p, 62, 72);
    MiniCard(p, 96, 18, 100, {}, 0);
    Tap(p, CellAt(96, 18, 100, 0, 0).x, CellAt(96, 18, 100, 0, 0).y + 6, 60);
}

void HomeLine(const Pen& p) {
    MiniCard(p, 4, 14, 96, {10, 11, 13, 14});
    WinLine(p, CellAt(4, 14, 96, 2, 0), CellAt(4, 14, 96, 2, 4));
    Arrow(p, 104, 80, 18);
    // The slot machine: a golden frame with three sevens.
    p.Inked(p.Rect(124, 42, 74, 76, 10, Paint::Vertical(Rgb(0xFFE99A), Rgb(0xC77D0A))), 1.6f, Rgb(0x7A4A00));
    p.Add(p.Rect(130, 56, 62, 40, 5, Paint::Solid(Rgb(0xC2183A))));
    for (int i = 0; i < 3; ++i) {
        p.Add(p.Rect(133 + float(i) * 19.5f, 59, 17, 34, 3, Paint::Vertical(Rgb(0xFFFDF3), Rgb(0xEFE3C2))));
        Layer seven =
            Label("7", p.U(133 + float(i) * 19.5f), p.U(59), p.U(17), p.U(34), p.U(26), Rgb(0xF03E3E));
        Outline(seven, p.U(1.2f), Rgb(0xFFD43B));
        p.Add(seven);
    }
    p.Place(Kind("button", 0xF03E3E, TextKey("game.spin", "SPIN")), 136, 98, 50, 18);
    p.Text("BINGO!", 2, 0, 100, 18, 15, Rgb(0x2B8A3E));
}

void HomeBox(const Pen& p) {
    // A daubed cell fills the treasure bar; keys open the chest.
    p.Inked(p.Rect(4, 58, 32, 32, 6, Paint::Solid(Rgb(0xFFFFFF))), 1.6f, Rgb(0xC9A227));
    p.Add(p.Disc(20, 74, 12, Paint::Radial(Rgb(0xFF8FB8), Rgb(0xF03E7E), {0.4f, 0.35f})));
    Arrow(p, 40, 74, 16);
    p.Place(Kind("bar", 0x1E2038), 58, 63, 66, 22);
    p.Place(Kind("bar", 0xFFB020), 58, 63, 46, 22);
    p.Place(Kind("key", 0xFFC531), 66, 16, 44, 44);
    p.Place(Kind("key", 0xFFC531), 84, 96, 44, 44);
    Arrow(p, 128, 74, 16);
    p.Place(Kind("chest", 0xB86B2E, {}, {}), 146, 48, 52, 50);
}

// ---- the game's help ----

void GameCall(const Pen& p) {
    p.Place(Kind("button", 0xFF9F1A, TextKey("game.call", "CALL")), 4, 46, 92, 46);
    p.Text(TextKey("game.art.or", "or"), 94, 54, 28, 30, 15, kInk);
    KeyCap(p, 122, 52, 72, 30, TextKey("game.art.space", "Space"));
    p.Text("30", 4, 104, 60, 30, 22, Rgb(0xB35C00));
    static const unsigned kBalls[] = {0x2F80ED, 0xEB3B4A, 0x27AE60, 0xFF9F1A};
    for (int i = 0; i < 4; ++i) Ball(p, 76 + float(i) * 30, 120, 13, kBalls[i], "");
}

void GameGlow(const Pen& p) {
    static const unsigned kBalls[] = {0x2F80ED, 0xEB3B4A, 0x27AE60, 0xFF9F1A};
    for (int i = 0; i < 4; ++i) {
        float cx = 22 + float(i) * 28, r = 13 - float(i) * 1.2f;
        p.Add(p.Disc(cx, 32, r + 5, Paint::Radial(Rgb(0xFFE066, 0.8f - 0.15f * float(i)), Rgb(0xFFE066, 0))));
        Ball(p, cx, 32, r, kBalls[i], "");
    }
    // An older call, faded.
    p.Add(p.Disc(134, 32, 9, Paint::Solid(Rgb(0xC9D1DC, 0.6f))));
    MiniCard(p, 40, 56, 84, {6}, 8);
    Vector2 g = CellAt(40, 56, 84, 1, 3);
    Tap(p, g.x, g.y + 4, 54);
}

void GameLines(const Pen& p) {
    float w = 44;
    MiniCard(p, 4, 30, w, {5, 6, 7, 8, 9});
    WinLine(p, CellAt(4, 30, w, 1, 0), CellAt(4, 30, w, 1, 4));
    MiniCard(p, 52, 30, w, {2, 7, 17, 22});
    WinLine(p, CellAt(52, 30, w, 0, 2), CellAt(52, 30, w, 4, 2));
    MiniCard(p, 100, 30, w, {0, 6, 18, 24});
    WinLine(p, CellAt(100, 30, w, 0, 0), CellAt(100, 30, w, 4, 4));
    MiniCard(p, 148, 30, w, {0, 4, 20, 24});
    for (auto [r, c] : {std::pair{0, 0}, std::pair{0, 4}, std::pair{4, 0}, std::pair{4, 4}}) {
        Vector2 q = CellAt(148, 30, w, r, c);
        p.Add(Ring(p.U(q.x), p.U(q.y), p.U(5.5f), p.U(1.8f), Paint::Solid(Rgb(0x2B8A3E))));
    }
    p.Text("x4", 60, 100, 80, 36, 26, Rgb(0xB35C00));
}

// ---- the scratch card's help ----

void ScratchRub(const Pen& p) {
    p.Inked(p.Rect(20, 24, 160, 112, 12, Paint::Vertical(Rgb(0xFFE8A3), Rgb(0xF6B93B))), 2, Rgb(0xB7791F));
    p.Inked(p.Rect(30, 34, 140, 92, 8, Paint::Vertical(Rgb(0xEEF1F4), Rgb(0x9AA4B0))), 1.4f, Rgb(0x7D8794));
    // The rubbed-off streak with a coin showing under it.
    p.Add(p.Line(50, 104, 130, 58, 15, Paint::Solid(Rgb(0xFFF8E1))));
    p.Place(Kind("coin", 0xFFC531), 74, 62, 34, 34);
    for (float t : {0.2f, 0.5f, 0.8f})
        p.Add(p.Disc(50 + 80 * t + 6, 104 - 46 * t + 18, 2, Paint::Solid(Rgb(0xADB5BD))));
    Tap(p, 132, 56, 60);
}

void ScratchThree(const Pen& p) {
    p.Inked(p.Rect(40, 8, 120, 144, 10, Paint::Vertical(Rgb(0xFFE8A3), Rgb(0xF6B93B))), 2, Rgb(0xB7791F));
    static const char* kCells[] = {"coin", "key", "coin", "note", "coin", "key", "note", "key", "note"};
    for (int i = 0; i < 9; ++i) {
        float x = 48 + float(i % 3) * 36, y = 16 + float(i / 3) * 44;
        bool win = std::string(kCells[i]) == "coin";
        Layer cell = p.Rect(x, y, 32, 40, 6, Paint::Solid(win ? Rgb(0xFFF3BF) : Rgb(0xFFF8E1)));
        if (win) Outline(cell, p.U(2.2f), Rgb(0x2B8A3E));
        p.Add(cell);
        unsigned col = std::string(kCells[i]) == "coin"  ? 0xFFC531
                       : std::string(kCells[i]) == "key" ? 0xFFC531
                                                         : 0x34B36B;
        p.Place(Kind(kCells[i], col), x + 3, y + 7, 26, 26);
    }
}

void ScratchPays(const Pen& p) {
    p.Inked(p.Rect(8, 30, 84, 100, 10, Paint::Vertical(Rgb(0xFFE8A3), Rgb(0xF6B93B))), 2, Rgb(0xB7791F));
    for (int i = 0; i < 9; ++i)
        p.Add(p.Rect(14 + float(i % 3) * 25, 36 + float(i / 3) * 30, 22, 27, 4, Paint::Solid(Rgb(0xFFF8E1))));
    for (int i : {0, 4, 8})
        p.Place(Kind("coin", 0xFFC531), 16 + float(i % 3) * 25, 40 + float(i / 3) * 30, 18, 18);
    Arrow(p, 98, 80, 22);
    SpriteSpec pile = Kind("coin", 0xFFC531);
    pile.count = 4;
    p.Place(pile, 124, 64, 72, 60);
    p.Text("+", 150, 26, 30, 30, 26, Rgb(0xB35C00));
}

void ScratchFree(const Pen& p) {
    SpriteSpec card = Kind("card", 0x4DABF7, TextKey("game.art.scratch_card", "SCRATCH"), "?");
    card.color2 = Rgb(0xC0C6D0), card.hasColor2 = true;
    p.Place(card, 30, 22, 140, 112);
    p.Add(p.Shape({{120, 14}, {190, 14}, {190, 44}, {120, 44}, {128, 29}},
                  Paint::Vertical(Rgb(0x69DB7C), Rgb(0x2F9E44))));
    p.Text(TextKey("game.art.free", "FREE"), 124, 14, 66, 30, 20, kWhite);
}

// ---- the prize center's rules ----

void PrizeWin(const Pen& p) {
    SpriteSpec piece = Kind("piece", 0xB197FC);
    piece.decor = "bear";
    p.Place(piece, 60, 36, 82, 82);
    MiniCard(p, 6, 14, 42, {6, 12});
    SpriteSpec card = Kind("card", 0x4DABF7, {}, "?");
    card.color2 = Rgb(0xC0C6D0), card.hasColor2 = true;
    p.Place(card, 4, 96, 52, 44);
    p.Place(Kind("chest", 0xB86B2E), 150, 60, 48, 44);
    p.Add(p.Line(48, 52, 64, 62, 2.5f, Paint::Solid(Rgb(0xFF922B))));
    p.Add(p.Line(56, 112, 66, 100, 2.5f, Paint::Solid(Rgb(0xFF922B))));
    p.Add(p.Line(152, 80, 140, 78, 2.5f, Paint::Solid(Rgb(0xFF922B))));
}

void PrizeClaim(const Pen& p) {
    SpriteSpec tile = Kind("prize", 0xB07A52);
    tile.decor = "bear";
    p.Place(tile, 4, 28, 80, 80);
    p.Place(Kind("bar", 0x3B3F6B), 92, 36, 104, 24);
    p.Place(Kind("bar", 0x3CCB6B), 92, 36, 104, 24);
    p.Text("20/20", 92, 36, 104, 24, 14, kWhite);
    p.Place(Kind("button", 0xFF9F1A, TextKey("prize.claim", "CLAIM")), 100, 76, 90, 40);
    Tap(p, 150, 104, 48);
}

void PrizeAgain(const Pen& p) {
    SpriteSpec tile = Kind("prize", 0xF06595);
    tile.decor = "mystery";
    p.Place(tile, 56, 26, 88, 88);
    // A circle of arrows round it: again and again.
    for (int i = 0; i < 2; ++i) {
        float a0 = float(i) * kPi + 0.35f, a1 = a0 + kPi - 0.7f;
        std::vector<Vector2> arc;
        for (int s = 0; s <= 14; ++s) {
            float a = a0 + (a1 - a0) * float(s) / 14;
            arc.push_back({100 + std::cos(a) * 70, 72 + std::sin(a) * 60});
        }
        for (size_t s = 0; s + 1 < arc.size(); ++s)
            p.Add(p.Line(arc[s].x, arc[s].y, arc[s + 1].x, arc[s + 1].y, 3, Paint::Solid(Rgb(0xFF922B))));
        Vector2 end = arc.back(), dir = (arc.back() - arc[arc.size() - 2]);
        dir = dir / std::max(dir.magnitude(), 1e-3f);
        Vector2 n{-dir.y, dir.x};
        p.Add(p.Shape({end + n * 8, end + dir * 12, end - n * 8}, Paint::Solid(Rgb(0xFF922B))));
    }
}

void PrizeAddress(const Pen& p) {
    // A parcel on its way to a house.
    p.Inked(p.Rect(10, 64, 64, 52, 5, Paint::Vertical(Rgb(0xE0B07A), Rgb(0xB8834A))), 1.8f, Rgb(0x6E4A22));
    p.Add(p.Rect(36, 64, 12, 52, 0, Paint::Solid(Rgb(0xF2D8A7))));
    p.Inked(p.Rect(18, 92, 24, 16, 2, Paint::Solid(Rgb(0xFFFFFF))), 1, Rgb(0x6E4A22));
    for (float y : {97.f, 102.f}) p.Add(p.Line(21, y, 38, y, 0.8f, Paint::Solid(Rgb(0x868E96))));
    Arrow(p, 84, 92, 26);
    p.Inked(p.Shape({{118, 76}, {156, 40}, {194, 76}}, Paint::Vertical(Rgb(0xFF8787), Rgb(0xE03131))), 1.8f,
            Rgb(0x8C1D1D));
    p.Inked(p.Rect(126, 74, 60, 48, 3, Paint::Vertical(Rgb(0xFFF4D6), Rgb(0xF2D8A7))), 1.8f, Rgb(0x6E4A22));
    p.Inked(p.Rect(148, 94, 16, 28, 2, Paint::Solid(Rgb(0x5C7CFA))), 1.2f, Rgb(0x364FC7));
    p.Inked(p.Rect(132, 84, 12, 12, 2, Paint::Solid(Rgb(0xA5D8FF))), 1.2f, Rgb(0x364FC7));
    p.Inked(p.Rect(168, 84, 12, 12, 2, Paint::Solid(Rgb(0xA5D8FF))), 1.2f, Rgb(0x364FC7));
}

using Drawing = void (*)(const Pen&);

const std::unordered_map<std::string, Drawing>& Drawings() {
    static const std::unordered_map<std::string, Drawing> kDrawings = {
        {"home_play", HomePlay},       {"home_daub", HomeDaub},       {"home_line", HomeLine},
        {"home_box", HomeBox},         {"game_call", GameCall},       {"game_glow", GameGlow},
        {"game_lines", GameLines},     {"scratch_rub", ScratchRub},   {"scratch_three", ScratchThree},
        {"scratch_pays", ScratchPays}, {"scratch_free", ScratchFree}, {"prize_win", PrizeWin},
        {"prize_claim", PrizeClaim},   {"prize_again", PrizeAgain},   {"prize_address", PrizeAddress},
    };
    return kDrawings;
}

}  // namespace

bool DrawHelpPicture(SpriteCanvas& c, const std::string& name) {
    auto it = Drawings().find(name);
    if (it == Drawings().end()) return false;
    it->second(Pen{c, 0, 0, std::min(c.W / 200.f, c.H / 160.f)});
    return true;
}

void HelpPicture(SpriteCanvas& c) {
    // A picture nobody drew: a plain question mark, so that the gap shows.
    if (!DrawHelpPicture(c, c.spec.decor)) c.Add(OutlinedLabel("?", 0, 0, c.W, c.H, c.S * 0.6f, kInk));
}
