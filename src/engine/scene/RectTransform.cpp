#include "engine/scene/RectTransform.h"

#include "engine/scene/GameObject.h"

namespace engine {

void RectTransform::Changed(Change c) {
    Scene::NoteMove();
    if (!owner_ || c == kLook) return;
    if (c == kSize)
        owner_->LayoutSizeChanged();
    else
        owner_->LayoutPlaceChanged();
}

void RectTransform::CopyFrom(const RectTransform& o) {
    anchorMin_ = o.anchorMin_;
    anchorMax_ = o.anchorMax_;
    pivot_ = o.pivot_;
    anchoredPosition_ = o.anchoredPosition_;
    sizeDelta_ = o.sizeDelta_;
    localZ_ = o.localZ_;
    localScale_ = o.localScale_;
    localEulerZ_ = o.localEulerZ_;
    Changed(kSize);
}

RectTransform* RectTransform::parent() const {
    GameObject* p = owner_ ? owner_->parent() : nullptr;
    return p ? &p->transform() : nullptr;
}

float RectTransform::NormalizeAngle(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r = 0;
    return r;
}

RectTransform::Frame RectTransform::ComputeFrame() const {
    RectTransform* p = parent();
    if (!p) return ComputeFrame(nullptr);
    Frame pf = p->ComputeFrame();
    return ComputeFrame(&pf);
}

Vector2 RectTransform::AnchorPoint(const Frame* parentFrame) const {
    // The parent's rectangle in its own local space; a root's parent is the canvas, origin lower left.
    Vector2 psize = parentFrame ? parentFrame->size : kCanvasSize;
    Vector2 pmin{};
    if (parentFrame) {
        Vector2 pp = parent()->pivot_;
        pmin = {-pp.x * psize.x, -pp.y * psize.y};
    }
    Vector2 a{Lerp(anchorMin_.x, anchorMax_.x, pivot_.x), Lerp(anchorMin_.y, anchorMax_.y, pivot_.y)};
    return {pmin.x + psize.x * a.x, pmin.y + psize.y * a.y};
}

RectTransform::Frame RectTransform::ComputeFrame(const Frame* parentFrame) const {
    Vector2 psize = parentFrame ? parentFrame->size : kCanvasSize;
    Frame f;
    f.size = {psize.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
              psize.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    Vector2 local = AnchorPoint(parentFrame) + anchoredPosition_;
    Matrix2D m = Matrix2D::TRS(local, localEulerZ_, {localScale_.x, localScale_.y});
    f.world = parentFrame ? parentFrame->world * m : m;
    f.worldZ = (parentFrame ? parentFrame->worldZ : 0) + localZ_;
    f.worldRotation = (parentFrame ? parentFrame->worldRotation : 0) + localEulerZ_;
    return f;
}

// offsetMin = anchoredPosition - sizeDelta * pivot, offsetMax = anchoredPosition + sizeDelta * (1 - pivot):
// the corners' distances from their anchors, which do not depend on the parent's size.
Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x),
            anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}

void RectTransform::offsetMin(Vector2 v) {
    Vector2 hi = offsetMax();
    sizeDelta(hi - v);
    anchoredPosition({v.x + sizeDelta_.x * pivot_.x, v.y + sizeDelta_.y * pivot_.y});
}

void RectTransform::offsetMax(Vector2 v) {
    Vector2 lo = offsetMin();
    sizeDelta(v - lo);
    anchoredPosition({lo.x + sizeDelta_.x * pivot_.x, lo.y + sizeDelta_.y * pivot_.y});
}

Vector2 RectTransform::AnchorInParent() const {
    if (RectTransform* p = parent()) {
        Frame pf = p->ComputeFrame();
        return AnchorPoint(&pf);
    }
    return AnchorPoint(nullptr);
}

Vector3 RectTransform::localPosition() const {
    Vector2 a = AnchorInParent();
    Vector2 l = a + anchoredPosition_;
    return {l.x, l.y, localZ_};
}

void RectTransform::localPosition(Vector3 pos) {
    Vector2 a = AnchorInParent();
    anchoredPosition(Vector2{pos.x, pos.y} - a);
    localZ_ = pos.z;
}

Rect RectTransform::rect() const {
    Vector2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void RectTransform::SetSize(Vector2 s) {
    Vector2 psize = parent() ? parent()->size() : kCanvasSize;
    sizeDelta({s.x - psize.x * (anchorMax_.x - anchorMin_.x), s.y - psize.y * (anchorMax_.y - anchorMin_.y)});
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float s) {
    Vector2 cur = size();
    if (axis == Axis::Horizontal)
        cur.x = s;
    else
        cur.y = s;
    SetSize(cur);
}

Vector3 RectTransform::position() const {
    Frame f = ComputeFrame();
    return {f.world.tx, f.world.ty, f.worldZ};
}

void RectTransform::position(Vector3 p) {
    RectTransform* par = parent();
    if (!par) {
        localPosition(p);
        return;
    }
    Frame pf = par->ComputeFrame();
    Vector2 local = pf.world.Inverse().Apply({p.x, p.y});
    localPosition({local.x, local.y, p.z - pf.worldZ});
}

Vector3 RectTransform::lossyScale() const {
    Vector3 s = localScale_;
    for (RectTransform* p = parent(); p; p = p->parent()) {
        s.x *= p->localScale_.x;
        s.y *= p->localScale_.y;
        s.z *= p->localScale_.z;
    }
    return s;
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {Vector3{r.xMin(), r.yMin()}, Vector3{r.xMin(), r.yMax()}, Vector3{r.xMax(), r.yMax()},
            Vector3{r.xMax(), r.yMin()}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    Frame f = ComputeFrame();
    Rect r{-pivot_.x * f.size.x, -pivot_.y * f.size.y, f.size.x, f.size.y};
    Vector2 pts[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    std::array<Vector3, 4> out;
    for (int i = 0; i < 4; ++i) {
        Vector2 w = f.world.Apply(pts[i]);
        out[i] = {w.x, w.y, f.worldZ};
    }
    return out;
}

Vector2 RectTransform::worldCenter() const {
    Frame f = ComputeFrame();
    return f.world.Apply({(0.5f - pivot_.x) * f.size.x, (0.5f - pivot_.y) * f.size.y});
}

}  // namespace engine
