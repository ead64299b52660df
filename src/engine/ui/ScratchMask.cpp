#include "engine/ui/ScratchMask.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Props.h"

namespace engine {

namespace {

// The largest alpha mask each way: a cover larger than the canvas gains nothing from more.
constexpr int kMaxMaskSide = 4096;

float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}

// Squared distance from p to the segment a-b.
float DistanceSq(Vector2 p, Vector2 a, Vector2 b) {
    // Clamping t to the ends gives a stroke round caps: for a segment (0,0)-(10,0), point (13,4)
    // is measured from (10,0) and yields 25. A segment without length is a dot, and the zero test
    // avoids dividing by it.
    Vector2 d = b - a;
    float len2 = Dot(d, d);
    float t = len2 > 0 ? std::clamp(Dot(p - a, d) / len2, 0.f, 1.f) : 0.f;
    Vector2 q = p - (a + d * t);
    return Dot(q, q);
}

bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Cuts the segment a-b to the box (x0, y0)-(x1, y1); false when none of it lies inside. In double,
// so that segments running far off (or across all of float's range) cut cleanly.
bool ClipSegment(Vector2& a, Vector2& b, float x0, float y0, float x1, float y1) {
    double ax = a.x, ay = a.y, dx = double(b.x) - ax, dy = double(b.y) - ay;
    double t0 = 0, t1 = 1;
    // t0 and t1 bound the part still kept, as fractions of a-b. Cutting (-10,5)-(30,5) to x from 0
    // to 20 raises t0 to 0.25 and lowers t1 to 0.75, leaving (0,5)-(20,5).
    auto edge = [&](double p, double q) {  // keeps the part where p * t <= q
        // The segment runs parallel to this edge (a dot does to all four), so it is wholly on one
        // side of it.
        if (p == 0) return q >= 0;
        double t = q / p;
        if (p < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, ax - x0) || !edge(dx, x1 - ax) || !edge(-dy, ay - y0) || !edge(dy, y1 - ay)) return false;
    a = {float(ax + dx * t0), float(ay + dy * t0)};
    b = {float(ax + dx * t1), float(ay + dy * t1)};
    return true;
}

// A texel or cell index from a coordinate in their units, kept within [lo, hi] before it becomes a
// whole number (a stroke may reach far off the cover).
int Index(float v, int lo, int hi) {
    // Converting a float beyond int's range is undefined, hence the clamp comes first.
    return int(std::clamp(v, float(lo), float(hi)));
}

}  // namespace

void ScratchMask::resolution(float texelsPerUnit) {
    if (!std::isfinite(texelsPerUnit)) return;
    float r = std::clamp(texelsPerUnit, 0.05f, 2.f);
    if (r == resolution_) return;
    resolution_ = r;
    size_ = {};  // remade at the next Sync
}

void ScratchMask::inputEnabled(bool on) {
    inputEnabled_ = on;
    // Forgetting the positions keeps a finger still held from cutting a line from its old spot
    // once input is on again.
    if (!on) fingers_.clear();
}

float ScratchMask::progress() const {
    int total = cols_ * rows_;
    if (total <= 0) return revealed_ ? 1.f : 0.f;
    return float(erased_) / float(total);
}

bool ScratchMask::CellErased(int column, int row) const {
    if (column < 0 || row < 0 || column >= cols_ || row >= rows_) return false;
    return cells_[size_t(row) * size_t(cols_) + size_t(column)] != 0;
}

void ScratchMask::Sync() {
    if (!gameObject()) return;
    Vector2 s = transform().rect().size();
    if (!(s == size_)) Rebuild(s);
}

void ScratchMask::Rebuild(Vector2 size) {
    size_ = size;
    // The upper bound also keeps the products below within int's range before they are converted.
    bool usable = Finite(size) && size.x > 0 && size.y > 0 && size.x < 1e5f && size.y < 1e5f;
    maskW_ = usable ? std::clamp(int(std::ceil(size.x * resolution_)), 1, kMaxMaskSide) : 0;
    maskH_ = usable ? std::clamp(int(std::ceil(size.y * resolution_)), 1, kMaxMaskSide) : 0;
    // Cells stretch to fill the rectangle exactly: a width of 310 gives 15.5, rounded to 16
    // columns of 19.375 units.
    cols_ = usable ? std::clamp(int(std::lround(size.x / kGridCell)), 1, 1024) : 0;
    rows_ = usable ? std::clamp(int(std::lround(size.y / kGridCell)), 1, 1024) : 0;
    alpha_.assign(size_t(maskW_) * size_t(maskH_), revealed_ ? 0 : 255);
    cells_.assign(size_t(cols_) * size_t(rows_), revealed_ ? 1 : 0);
    erased_ = revealed_ ? cols_ * rows_ : 0;
    // Assigned rather than grown, since the old area was counted in texels of the previous mask.
    dirty_ = {0, 0, maskW_, maskH_};
    // Strokes keep their distance from the lower-left corner and are not scaled with the
    // rectangle.
    if (!revealed_)
        for (const Stroke& s : strokes_) {
            StampAlpha(s);
            erased_ += StampGrid(s);
        }
}

ScratchMask::Dirty ScratchMask::TakeDirty() {
    Dirty d = dirty_;
    dirty_ = {};
    return d;
}

void ScratchMask::Grow(int x0, int y0, int x1, int y1) {
    if (x1 <= x0 || y1 <= y0) return;
    // An empty area is replaced, not joined, or its zero corner would stretch the union to the
    // mask's origin.
    if (dirty_.empty()) {
        dirty_ = {x0, y0, x1, y1};
        return;
    }
    dirty_.x0 = std::min(dirty_.x0, x0), dirty_.y0 = std::min(dirty_.y0, y0);
    dirty_.x1 = std::max(dirty_.x1, x1), dirty_.y1 = std::max(dirty_.y1, y1);
}

void ScratchMask::Report(int before) {
    if (erased_ != before) onProgress.Invoke(progress());
}

void ScratchMask::Clear() {
    // Syncing while the strokes still stand makes the old count one for the current size, so
    // Report compares like with like.
    Sync();
    int before = erased_;
    revealed_ = false;
    keyStrokes_ = 0;
    strokes_.clear();
    std::fill(alpha_.begin(), alpha_.end(), uint8_t(255));
    std::fill(cells_.begin(), cells_.end(), uint8_t(0));
    erased_ = 0;
    Grow(0, 0, maskW_, maskH_);
    Report(before);
}

void ScratchMask::RevealAll() {
    Sync();
    int before = erased_;
    revealed_ = true;
    strokes_.clear();
    fingers_.clear();
    std::fill(alpha_.begin(), alpha_.end(), uint8_t(0));
    std::fill(cells_.begin(), cells_.end(), uint8_t(1));
    erased_ = cols_ * rows_;
    Grow(0, 0, maskW_, maskH_);
    Report(before);
}

void ScratchMask::Erase(Vector2 a, Vector2 b) {
    if (!gameObject()) return;
    Sync();
    Vector2 origin = transform().rect().min();
    Apply({a - origin, b - origin, brushRadius_});
}

void ScratchMask::Apply(const Stroke& stroke) {
    if (revealed_ || maskW_ == 0 || !Finite(stroke.a) || !Finite(stroke.b)) return;
    // Only the part of a stroke the brush can take onto the cover is kept (with room for the cover
    // to grow); strokes wholly off it change nothing and are dropped.
    Stroke s = stroke;
    // With a 300 by 200 cover and radius 50 the pad is 350, so x is kept from -350 to 650.
    float pad = s.radius + std::max(size_.x, size_.y);
    if (!ClipSegment(s.a, s.b, -pad, -pad, size_.x + pad, size_.y + pad)) return;
    float r = s.radius;
    if (std::max(s.a.x, s.b.x) + r < 0 || std::min(s.a.x, s.b.x) - r > size_.x ||
        std::max(s.a.y, s.b.y) + r < 0 || std::min(s.a.y, s.b.y) - r > size_.y)
        return;
    strokes_.push_back(s);
    int before = erased_;
    StampAlpha(s);
    erased_ += StampGrid(s);
    // Reported last, when both records and the stroke list already agree.
    Report(before);
}

void ScratchMask::StampAlpha(const Stroke& s) {
    const float tx = size_.x / float(maskW_), ty = size_.y / float(maskH_);
    const float r = s.radius;
    // Coverage ramps over about one texel at the brush's edge, so the erased edge is smooth.
    const float texel = std::max(tx, ty);
    // With 2-unit texels and radius 50 the ramp runs from 49 to 51; a texel centre at distance 50
    // gets c = 0.5 and keeps 128.
    const float inner = std::max(0.f, r - texel * 0.5f), outer = r + texel * 0.5f;
    const float inner2 = inner * inner, outer2 = outer * outer;
    float minx = std::min(s.a.x, s.b.x) - outer, maxx = std::max(s.a.x, s.b.x) + outer;
    float miny = std::min(s.a.y, s.b.y) - outer, maxy = std::max(s.a.y, s.b.y) + outer;
    int x0 = Index(std::floor(minx / tx), 0, maskW_), x1 = Index(std::ceil(maxx / tx) + 1, 0, maskW_);
    // Rows run from the top.
    int y0 = Index(std::floor((size_.y - maxy) / ty), 0, maskH_);
    int y1 = Index(std::ceil((size_.y - miny) / ty) + 1, 0, maskH_);
    if (x0 >= x1 || y0 >= y1) return;
    for (int j = y0; j < y1; ++j) {
        // Row 0 is the top while y grows upward: with height 200 and 2-unit texels its centre is
        // at y = 199.
        float y = size_.y - (float(j) + 0.5f) * ty;
        uint8_t* row = alpha_.data() + size_t(j) * size_t(maskW_);
        for (int i = x0; i < x1; ++i) {
            if (row[i] == 0) continue;
            float d2 = DistanceSq({(float(i) + 0.5f) * tx, y}, s.a, s.b);
            if (d2 >= outer2) continue;
            if (d2 <= inner2) {
                row[i] = 0;
                continue;
            }
            float c = std::clamp((outer - std::sqrt(d2)) / texel, 0.f, 1.f);
            auto keep = uint8_t(std::lround(255.f * (1.f - c)));
            // Taking the minimum means overlapping soft edges never bring cover back.
            row[i] = std::min(row[i], keep);
        }
    }
    Grow(x0, y0, x1, y1);
}

int ScratchMask::StampGrid(const Stroke& s) {
    const float cw = size_.x / float(cols_), ch = size_.y / float(rows_);
    const float r = s.radius, r2 = r * r;
    float minx = std::min(s.a.x, s.b.x) - r, maxx = std::max(s.a.x, s.b.x) + r;
    float miny = std::min(s.a.y, s.b.y) - r, maxy = std::max(s.a.y, s.b.y) + r;
    int c0 = Index(std::floor(minx / cw), 0, cols_), c1 = Index(std::ceil(maxx / cw) + 1, 0, cols_);
    int r0 = Index(std::floor((size_.y - maxy) / ch), 0, rows_);
    int r1 = Index(std::ceil((size_.y - miny) / ch) + 1, 0, rows_);
    int gained = 0;
    for (int row = r0; row < r1; ++row) {
        float y = size_.y - (float(row) + 0.5f) * ch;
        uint8_t* cells = cells_.data() + size_t(row) * size_t(cols_);
        for (int c = c0; c < c1; ++c) {
            // Only newly erased cells are counted, so erased_ stays equal to the number of set
            // cells when strokes overlap.
            if (cells[c]) continue;
            if (DistanceSq({(float(c) + 0.5f) * cw, y}, s.a, s.b) <= r2) {
                cells[c] = 1;
                ++gained;
            }
        }
    }
    return gained;
}

Vector2 ScratchMask::ToRect(Vector2 canvasPoint) const {
    return transform().InverseTransformPoint(canvasPoint) - transform().rect().min();
}

void ScratchMask::OnPointerDown(PointerEventData& e) {
    if (!inputEnabled_) return;
    Sync();
    Vector2 p = ToRect(e.position);
    fingers_[e.pointerId] = p;
    Apply({p, p, brushRadius_});
}

void ScratchMask::OnFocusPress() {
    if (!inputEnabled_ || !gameObject()) return;
    Sync();
    // Bands a little less than the brush's width apart, so that every cell centre is passed over.
    float step = brushRadius_ * 1.8f;
    // Height 300 and radius 50 give step 90 and 4 bands, at y = 250, 160, 70 and 50; the last
    // would be -20 but is raised by the line after. A fifth press starts again at the top. A cover
    // lower than the brush gets one band, through its middle.
    int bands = std::max(1, int(std::ceil((size_.y - 2 * brushRadius_) / step)) + 1);
    float y = size_.y - brushRadius_ - step * float(keyStrokes_ % bands);
    y = std::max(y, std::min(brushRadius_, size_.y / 2));
    ++keyStrokes_;
    Apply({{0, y}, {size_.x, y}, brushRadius_});
}

void ScratchMask::OnDrag(PointerEventData& e) {
    if (!inputEnabled_) return;
    Sync();
    Vector2 p = ToRect(e.position);
    auto it = fingers_.find(e.pointerId);
    // A finger that came down while input was off starts erasing where it is now.
    Vector2 from = it == fingers_.end() ? p : it->second;
    // Inserting into a map leaves its iterators valid, end() included, so the test below still
    // tells a new finger from a known one. A new one erases a dot even though from equals p.
    fingers_[e.pointerId] = p;
    if (it != fingers_.end() && from == p) return;
    Apply({from, p, brushRadius_});
}

void ScratchMask::OnPointerUp(PointerEventData& e) {
    auto it = fingers_.find(e.pointerId);
    if (it == fingers_.end()) return;
    Vector2 from = it->second;
    // Forgotten even when input is off, so that a later touch with the same id starts afresh.
    fingers_.erase(it);
    if (!inputEnabled_) return;
    Sync();
    Vector2 p = ToRect(e.position);
    if (!(from == p)) Apply({from, p, brushRadius_});
}

void ScratchMask::ReadProps(const Props& p) {
    Graphic::ReadProps(p);
    if (p.Has("cover")) {
        std::string path = p.GetString("cover");
        if (!path.empty() && !Resources::Load<Sprite>(path)) p.Error("cover", "not a usable resource path");
        cover_ = path;
    }
    if (p.Has("brushRadius")) {
        float r = p.GetFloat("brushRadius");
        // Written as a negated test so that NaN, which fails every comparison, is reported too.
        if (!(r > 0) || !std::isfinite(r)) p.Error("brushRadius", "must be a radius above 0");
        brushRadius(r);
    }
    if (p.Has("resolution")) {
        float r = p.GetFloat("resolution");
        if (!(r >= 0.05f && r <= 2.f)) p.Error("resolution", "must be 0.05 to 2 texels a unit");
        resolution(r);
    }
    inputEnabled_ = p.GetBool("inputEnabled", inputEnabled_);
}

BINGO_REGISTER_COMPONENT(ScratchMask);

}  // namespace engine
