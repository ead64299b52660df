#include "engine/draw/SceneDraw.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/draw/ScratchMaskDraw.h"
#include "engine/render/Frame.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Particles.h"
#include "engine/ui/ScratchMask.h"

namespace engine {

namespace {

using Corners = std::array<Vector2, 4>;

Corners CornersOf(const Matrix2D& m, const Rect& r) {
    return {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
            m.Apply({r.xMax(), r.yMin()})};
}

render::Box BoundsOf(const Corners& c) {
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool AxisAligned(const Matrix2D& m) {
    return std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f;
}

// The part of the rectangle a picture keeps when it must not be stretched out of shape: as large as
// fits, placed by the pivot like the rectangle itself.
Rect FitAspect(const Rect& r, Vector2 picture, Vector2 pivot) {
    if (picture.x <= 0 || picture.y <= 0 || r.width <= 0 || r.height <= 0) return r;
    float want = picture.x / picture.y;
    Rect out = r;
    if (r.width / r.height > want) {
        out.width = r.height * want;
        out.x += (r.width - out.width) * pivot.x;
    } else {
        out.height = r.width / want;
        out.y += (r.height - out.height) * pivot.y;
    }
    return out;
}

// The drawing side fills from the left, from the bottom, or clockwise from twelve o'clock; other
// origins are cut with a clip where the picture sits straight.
struct FillPlan {
    std::optional<render::Box> cut;
};

FillPlan PlanFill(const Image& img, const Matrix2D& world, const Rect& r, render::Quad& q) {
    FillPlan plan;
    float f = img.fillAmount();
    if (f >= 1) return plan;
    switch (img.fillMethod()) {
        case Image::FillMethod::Horizontal:
        case Image::FillMethod::Vertical: {
            bool horizontal = img.fillMethod() == Image::FillMethod::Horizontal;
            q.fillMethod = horizontal ? render::FillMethod::Horizontal : render::FillMethod::Vertical;
            q.fillAmount = f;
            if (img.fillOrigin() == 1 && AxisAligned(world)) {
                // From the right (or the top): the whole picture, with all but its far end cut off.
                Rect keep = horizontal ? Rect{r.xMax() - r.width * f, r.y, r.width * f, r.height}
                                       : Rect{r.x, r.yMax() - r.height * f, r.width, r.height * f};
                plan.cut = BoundsOf(CornersOf(world, keep));
                q.fillAmount = 1;
            }
            break;
        }
        default:
            // Quarter and half sweeps show as a full sweep of the same amount.
            q.fillMethod = render::FillMethod::Radial360;
            q.fillAmount = f;
            // Anticlockwise: the same sweep seen in a mirror. Timers and rings look the same so.
            if (!img.fillClockwise()) {
                std::swap(q.corners[0], q.corners[3]);
                std::swap(q.corners[1], q.corners[2]);
            }
            break;
    }
    return plan;
}

// Keeps the list's clip in step with the items: one push for a run of items under the same mask.
class ClipState {
public:
    explicit ClipState(render::DrawList& list) : list_(list) {}
    void Want(const DrawItem& it) {
        render::Box want{it.clip.x, it.clip.y, it.clip.width, it.clip.height};
        if (it.clipped == open_ && (!open_ || want == current_)) return;
        if (open_) list_.PopClipRect();
        if (it.clipped) list_.PushClipRect(want);
        open_ = it.clipped;
        current_ = want;
    }
    void Close() {
        if (open_) list_.PopClipRect();
        open_ = false;
    }

private:
    render::DrawList& list_;
    bool open_ = false;
    render::Box current_;
};

void AddImage(const DrawItem& it, const Image& img, render::DrawList& list) {
    render::Quad q;
    q.color = img.drawColor(it.alpha);
    if (q.color.a <= 0) return;
    q.sprite = img.spritePath();
    if (img.sprite()) q.texture = img.sprite()->texture;
    q.grey = img.grey();
    Rect r = it.local;
    bool keepsShape = img.type() == Image::Type::Simple || img.type() == Image::Type::Filled;
    if (img.preserveAspect() && keepsShape && img.sprite())
        r = FitAspect(r, img.sprite()->size, img.gameObject()->transform().pivot());
    q.corners = CornersOf(it.world, r);
    FillPlan plan;
    if (img.type() == Image::Type::Filled) {
        if (img.fillAmount() <= 0) return;
        plan = PlanFill(img, it.world, r, q);
    }
    if (plan.cut) list.PushClipRect(*plan.cut);
    list.Add(std::move(q));
    if (plan.cut) list.PopClipRect();
}

void AddText(const DrawItem& it, const Text& txt, render::DrawList& list) {
    if (txt.text().empty()) return;
    render::Text t;
    t.color = txt.drawColor(it.alpha);
    if (t.color.a <= 0) return;
    t.text = txt.text();
    const Matrix2D& m = it.world;
    float scale = std::sqrt(m.c * m.c + m.d * m.d);
    if (AxisAligned(m) && m.d > 0) {
        // Upright: the box its rectangle covers; a scaled label scales its letters.
        t.rect = BoundsOf(it.corners);
    } else {
        // Turned with its parents: its own box, centred where the rectangle is and turned by the
        // angle of the label's up direction.
        Vector2 mid = (it.corners[0] + it.corners[2]) * 0.5f;
        float w = it.local.width * std::sqrt(m.a * m.a + m.b * m.b), h = it.local.height * scale;
        t.rect = {mid.x - w * 0.5f, mid.y - h * 0.5f, w, h};
        t.rotation = std::atan2(-m.c, m.d) * 180.f / 3.14159265358979f;
    }
    t.fontSize = float(txt.fontSize()) * scale;
    if (t.fontSize <= 0) return;
    t.alignment = txt.alignment();
    t.wrap = txt.wrap();
    t.bold = txt.fontStyle() == Text::FontStyle::Bold || txt.fontStyle() == Text::FontStyle::BoldAndItalic;
    if (txt.bestFit()) {
        // Measured in the label's own units, so a scaled or turned label fits its own box. Letter
        // widths do not scale exactly with the size (pixel rounding), hence a few rounds.
        float box = it.local.width, size = float(txt.fontSize()), least = float(txt.minFontSize());
        auto measure = [&](float s) { return render::MeasureText(t.text, s, t.bold, t.wrap ? box : 0).x; };
        float wide = box > 0 ? measure(size) : 0;
        for (int round = 0; round < 4 && wide > box && size > least; ++round) {
            size = std::max(size * box / wide * 0.99f, least);
            wide = measure(size);
        }
        t.fontSize = size * scale;
    }
    list.Add(std::move(t));
}

// One quad a particle, each turned by its own angle about its centre, in the system's local space.
void AddParticles(const DrawItem& it, const ParticleSystem& ps, render::DrawList& list) {
    const Color tint = ps.drawColor(it.alpha);
    if (tint.a <= 0) return;
    const auto& sprites = ps.sprites();
    constexpr float kRad = 3.14159265358979f / 180.f;
    Rect area{0, 0, render::kCanvasWidth, render::kCanvasHeight};
    if (it.clipped) area = area.Intersect(it.clip);
    for (const auto& p : ps.particles()) {
        if (!p.started()) continue;
        float a = p.alpha() * tint.a, half = p.drawnSize() * 0.5f;
        if (a <= 0 || half <= 0) continue;
        float c = std::cos(p.rotation * kRad) * half, s = std::sin(p.rotation * kRad) * half;
        // Bottom-left, top-left, top-right, bottom-right of the turned square.
        Vector2 u{c, s}, v{-s, c};
        render::Quad q;
        q.corners = {it.world.Apply(p.pos - u - v), it.world.Apply(p.pos - u + v),
                     it.world.Apply(p.pos + u + v), it.world.Apply(p.pos + u - v)};
        render::Box b = BoundsOf(q.corners);
        if (b.x >= area.xMax() || b.x + b.w <= area.x || b.y >= area.yMax() || b.y + b.h <= area.y) continue;
        q.color = {p.color.r * tint.r, p.color.g * tint.g, p.color.b * tint.b, a};
        if (p.sprite < sprites.size()) q.sprite = sprites[p.sprite];
        q.grey = ps.grey();
        list.Add(std::move(q));
    }
}

// Whether any of the item can show: inside the canvas and inside its mask. Scroll lists keep most of
// their rows out of sight. A picture stays inside its corners; letters may run past their box, so a
// text is only left out when its mask shows nothing at all.
bool Visible(const DrawItem& it, bool picture) {
    Rect area{0, 0, render::kCanvasWidth, render::kCanvasHeight};
    if (it.clipped) area = area.Intersect(it.clip);
    if (area.width <= 0 || area.height <= 0) return false;
    if (!picture) return true;
    render::Box b = BoundsOf(it.corners);
    return b.x < area.xMax() && b.x + b.w > area.x && b.y < area.yMax() && b.y + b.h > area.y;
}

const bool g_installed = [] {
    render::SetSceneDrawer([](render::DrawList& list) { BuildDrawList(list); });
    return true;
}();

}  // namespace

void BuildDrawList(const std::vector<DrawItem>& items, render::DrawList& list) {
    list.Clear();
    ClipState clip(list);
    for (const DrawItem& it : items) {
        if (!it.graphic) continue;
        const Graphic& g = *it.graphic;
        const uint32_t tags = g.tags();
        const Image* img = tags & kTagImage ? static_cast<const Image*>(&g) : nullptr;
        const Text* txt = !img && (tags & kTagText) ? static_cast<const Text*>(&g) : nullptr;
        auto* mask =
            !img && !txt && (tags & kTagScratchMask) ? static_cast<ScratchMask*>(it.graphic) : nullptr;
        const auto* fx = !img && !txt && !mask && (tags & kTagParticles)
                             ? static_cast<const ParticleSystem*>(it.graphic)
                             : nullptr;
        // Particles fly past their rectangle: each is culled by itself.
        if ((!img && !txt && !mask && !fx) || !Visible(it, txt == nullptr && fx == nullptr)) continue;
        if (fx && fx->particles().empty()) continue;
        clip.Want(it);
        if (img)
            AddImage(it, *img, list);
        else if (txt)
            AddText(it, *txt, list);
        else if (mask)
            AddScratchMask(it, *mask, list);
        else
            AddParticles(it, *fx, list);
    }
    clip.Close();
}

void BuildDrawList(render::DrawList& list) {
    thread_local std::vector<DrawItem> items;  // its storage serves the next frame
    UiScene::Collect(items);
    BuildDrawList(items, list);
}

}  // namespace engine
