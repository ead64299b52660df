#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Fonts.h"
#include "engine/render/Image.h"
#include "engine/render/Viewport.h"

namespace engine::render {

class SpriteLibrary;
struct Texture;

// A box of output pixels, x0 <= x < x1, y0 <= y < y1.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    bool operator==(const PixelRect&) const = default;
};

// Draws a draw list into a picture on the CPU: the reference canvas scaled to fit the picture,
// centred, bars around it. Edges are smoothed, pictures filtered, and a clip cuts everything drawn
// while it is pushed. Needs no display.
//
// Frames cost what changed: the renderer keeps the list it drew last into the same picture, and the
// next Render repaints only the boxes where the two lists differ (the old and the new place of what
// moved, changed colour, picture or text). Every pixel is worked out from its own position alone, so
// a box repainted by itself comes out exactly as in a whole repaint.
class SoftwareRenderer {
public:
    explicit SoftwareRenderer(SpriteLibrary& sprites, Fonts& fonts = Fonts::Shared());
    SoftwareRenderer();  // the shared sprite library and fonts
    ~SoftwareRenderer();
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    // Brings target to the list: clears to the bar colour, the canvas area to the canvas colour,
    // and draws the list, where it differs from what was drawn last into this same picture (all of
    // it the first time, or after Invalidate, a resize, or new colours).
    void Render(const DrawList& list, Image& target);
    // The next Render repaints the whole picture (someone else drew into it).
    void Invalidate() { valid_ = false; }
    // What the last Render repainted: empty when the frame was the same as the one before.
    const std::vector<PixelRect>& damage() const { return damage_; }
    long long damagedPixels() const;

    Color barColor = {0, 0, 0, 1};
    Color canvasColor = {0, 0, 0, 1};
    // Bands of rows painted side by side; 0: one per core, up to four.
    int threads = 0;
    // Pieces of pictures drawn at the same place two frames running are kept as finished pixels
    // (picture, tint, fill and edges worked out) and laid over the target from then on, until they
    // go unused for a few frames; labels likewise keep their ink while they stay the same. At most
    // this many bytes of pictures are kept; below 0: eight pictures the size of the target; 0: none,
    // and no labels either.
    long long keptBytes = -1;
    // What is kept now, in bytes.
    long long keptNow() const;
    // Whole repainted boxes are kept too, by what is drawn in them: a box that comes back with the
    // same commands (a looping animation's few frames) is copied instead of painted. Up to this many
    // bytes; below 0: two pictures the size of the target; 0: none.
    long long keptBoxBytes = -1;
    // Boxes of the last Render copied from what was kept.
    int boxesCopied() const { return boxesCopied_; }
    // What lies under an upright opaque piece (or an opaque stretch of a picture) is not painted: it
    // could not show. Off paints everything, for comparison; the pixels are the same either way.
    bool cull = true;

private:
    using Clip = PixelRect;
    struct PreparedGlyph {
        const Glyph* glyph;
        int x, y;             // mask's top-left pixel
        unsigned r, g, b, a;  // premultiplied colour, 256 = one
    };
    struct PreparedText {
        std::vector<PreparedGlyph> glyphs;  // placed as if upright
        // A turned label: its glyphs turn about this pixel (the box's centre), y down.
        bool turned = false;
        float cos = 1, sin = 0, cx = 0, cy = 0;
        // The label's finished pixels, made the second frame it is painted (a label lives as long as
        // its command stays the same; a new text, colour or place makes a new one).
        struct Pixels;
        std::shared_ptr<Pixels> kept;
    };
    struct Prepared {
        const Texture* tex = nullptr;
        std::shared_ptr<PreparedText> text;
        Clip clip;    // what the clips pushed around it leave of the canvas
        Clip bounds;  // pixels it may touch, inside its clip
        Clip opaque;  // pixels it paints opaque, whatever lies beneath (not yet cut to its clip)
    };
    class Pool;
    class Kept;
    class Boxes;
    std::vector<PixelRect> Diff(const DrawList& list, const Viewport& vp, const Clip& canvas, bool reuse);
    void Paint(const DrawList& list, Image& target, const Viewport& vp, const Clip& canvas,
               const std::vector<PixelRect>& rects);
    Clip Bounds(const Command& cmd, const Prepared& p, const Viewport& vp) const;
    std::shared_ptr<PreparedText> PrepareText(const Text& t, const Viewport& vp);
    // clip: what may be painted now; within: the clips pushed around the quad (what is kept of it
    // is cut to that alone, so that it serves whatever part a later frame repaints).
    void DrawQuad(const Quad& q, const Texture* tex, Image& target, const Viewport& vp, const Clip& clip,
                  const Clip& within, bool keep);
    // within: the label's own box in its clips, what is kept of it.
    void DrawText(const PreparedText& text, Image& target, const Clip& clip, const Clip& within);
    // Blends the label's glyphs where clip allows into the picture at(x, y) points into; overlap (when
    // given) is set when two glyphs put ink on one pixel.
    template <class At>
    static void PaintText(const PreparedText& text, const At& at, const Clip& clip, bool* overlap);
    template <class At>
    static void PaintTurnedGlyph(const PreparedText& text, const PreparedGlyph& pg, const At& at,
                                 const Clip& clip, bool* overlap);

    SpriteLibrary& sprites_;
    Fonts& fonts_;
    std::unique_ptr<Pool> pool_;
    std::unique_ptr<Kept> kept_;
    std::unique_ptr<Boxes> boxes_;
    int boxesCopied_ = 0;

    // The last frame: its commands, what was worked out for them, and the picture it went into.
    std::vector<Command> last_;
    std::vector<Prepared> lastPrep_;
    std::vector<Prepared> prep_;
    std::vector<PixelRect> damage_;
    std::vector<int> cover_;  // each cull tile: the last command opaque over all of it, or -1
    bool valid_ = false;
    unsigned long long stamp_ = 0;  // what this renderer put into the picture last
    int lastWidth_ = 0, lastHeight_ = 0;
    Color lastBar_, lastCanvas_;
    unsigned spriteGeneration_ = 0, fontGeneration_ = 0;
    float recipeScale_ = 0;
    unsigned keptGeneration_ = 0;
    unsigned long long frame_ = 0;  // frames painted
    float keptScale_ = -1;
};

// Renders a draw list headless into a w x h PNG file. Throws ImageError when the file cannot be
// written.
void SavePng(const DrawList& list, int w, int h, const std::string& file);

}  // namespace engine::render
