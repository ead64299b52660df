#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Props.h"

namespace engine {

GameObject* ScrollRect::viewport() const {
    if (GameObject* v = viewport_.get()) return v;
    return gameObject();
}

Rect ScrollRect::viewBounds() const {
    GameObject* v = viewport();
    return v ? v->transform().rect() : Rect{};
}

// Takes the content's corners through world space into the viewport's local space and spans the
// smallest upright rectangle around them, so rotated or scaled content is still measured
// correctly. The result is an empty rectangle when there is no content.
Rect ScrollRect::contentBounds() const {
    GameObject* c = content_.get();
    GameObject* v = viewport();
    if (!c || !v) return {};
    auto corners = c->transform().GetWorldCorners();
    Matrix2D inv = v->transform().ComputeFrame().world.Inverse();
    Vector2 p0 = inv.Apply(corners[0].xy());
    float x0 = p0.x, x1 = p0.x, y0 = p0.y, y1 = p0.y;
    for (auto& w : corners) {
        Vector2 p = inv.Apply(w.xy());
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

Vector2 ScrollRect::ViewLocal(Vector2 p) const {
    GameObject* v = viewport();
    return v ? v->transform().InverseTransformPoint(p) : p;
}

// How far the content must move (after moving by delta) to stay inside the view. Content smaller than
// the view is kept where its pivot puts it in the view.
Vector2 ScrollRect::ClampOffset(Vector2 delta) const {
    Vector2 off{};
    if (movementType_ == MovementType::Unrestricted || !content_) return off;
    Rect view = viewBounds();
    Rect cb = contentBounds();
    Vector2 pivot = content_->transform().pivot();
    float mins[2] = {cb.xMin() + delta.x, cb.yMin() + delta.y};
    float maxs[2] = {cb.xMax() + delta.x, cb.yMax() + delta.y};
    float vmin[2] = {view.xMin(), view.yMin()}, vmax[2] = {view.xMax(), view.yMax()};
    float piv[2] = {pivot.x, pivot.y};
    bool axes[2] = {horizontal_, vertical_};
    float out[2] = {0, 0};
    for (int a = 0; a < 2; ++a) {
        // A switched-off axis gets no correction, even if the content lies outside the view there.
        if (!axes[a]) continue;
        float size = maxs[a] - mins[a], vsize = vmax[a] - vmin[a];
        float lo = mins[a], hi = maxs[a];
        // Small content is widened to the view's size, split by the pivot, so the edge tests below
        // settle it in one place. With a view of 0..100, content at 0..60 and pivot 1, lo is -40
        // and hi is 60, so the correction is 40 and the content ends at 40..100.
        if (size < vsize) {
            float extra = vsize - size;
            lo -= extra * piv[a];
            hi += extra * (1 - piv[a]);
        }
        // A gap can open at only one end, since the span is now at least as long as the view.
        // Content at -150..50 in a view of 0..100 leaves a gap above 50 and is moved by 50.
        if (lo > vmin[a])
            out[a] = vmin[a] - lo;
        else if (hi < vmax[a])
            out[a] = vmax[a] - hi;
    }
    off = {out[0], out[1]};
    return off;
}

void ScrollRect::SetContentPosition(Vector2 pos, bool clamp) {
    GameObject* c = content_.get();
    if (!c) return;
    auto& rt = c->transform();
    Vector2 cur = rt.anchoredPosition();
    // Keeping the current coordinate on a switched-off axis also makes its delta zero for
    // ClampOffset.
    if (!horizontal_) pos.x = cur.x;
    if (!vertical_) pos.y = cur.y;
    if (clamp) {
        Vector2 off = ClampOffset(pos - cur);
        pos = pos + off;
    }
    // No event is raised when the content stays put, for example when a drag pushes against an
    // edge.
    if (pos == cur) return;
    rt.anchoredPosition(pos);
    onValueChanged.Invoke(normalizedPosition());
}

Vector2 ScrollRect::normalizedPosition() const {
    if (!content_) return {};
    Rect view = viewBounds(), cb = contentBounds();
    float out[2];
    float vmin[2] = {view.xMin(), view.yMin()}, cmin[2] = {cb.xMin(), cb.yMin()};
    float hidden[2] = {cb.width - view.width, cb.height - view.height};
    for (int a = 0; a < 2; ++a) {
        // With nothing hidden the division would be by zero or by a negative size, so the answer
        // is just 0 or 1. Otherwise it is the share of the hidden length below the view: a view of
        // 0..100 over content at -50..250 gives 50 / 200 = 0.25.
        if (hidden[a] <= 0.001f)
            out[a] = vmin[a] > cmin[a] + 0.001f ? 1.0f : 0.0f;
        else
            out[a] = (vmin[a] - cmin[a]) / hidden[a];
    }
    return {out[0], out[1]};
}

void ScrollRect::SetNormalized(int axis, float v) {
    GameObject* c = content_.get();
    if (!c) return;
    LayoutRebuilder::Rebuild(*c);
    // NaN or infinity would end up in the anchored position and spoil every later calculation.
    if (!std::isfinite(v)) return;
    if (movementType_ == MovementType::Clamped || movementType_ == MovementType::Elastic) v = Clamp01(v);
    Rect view = viewBounds(), cb = contentBounds();
    float hidden = axis == 0 ? cb.width - view.width : cb.height - view.height;
    float vmin = axis == 0 ? view.xMin() : view.yMin();
    float cmin = axis == 0 ? cb.xMin() : cb.yMin();
    // This is where the content's lower edge has to be. With a view of 0..100, content 300 long
    // and v = 1, it is 0 - 200 = -200, so the content's upper edge meets the view's at 100.
    float target = vmin - v * hidden;
    Vector2 pos = c->transform().anchoredPosition();
    if (axis == 0)
        pos.x += target - cmin;
    else
        pos.y += target - cmin;
    if (pos == c->transform().anchoredPosition()) return;
    c->transform().anchoredPosition(pos);
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::normalizedPosition(Vector2 p) {
    // Each axis is applied by itself, so one call can raise onValueChanged twice, the first time
    // with only x moved.
    SetNormalized(0, p.x);
    SetNormalized(1, p.y);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content_) return;
    LayoutRebuilder::Rebuild(*content_);
    velocity_ = {};
    dragging_ = true;
    // Measured from the press and not from the current position, so the distance covered before
    // the drag began is made up by the OnDrag call below.
    dragStartPointer_ = ViewLocal(e.pressPosition);
    dragStartContent_ = content_->transform().anchoredPosition();
    OnDrag(e);
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !isActiveAndEnabled() || !content_) return;
    // The offset is taken from the drag's start and not from the last event. A pointer that went
    // 30 units past the limit must therefore come back 30 units before the content moves again.
    Vector2 delta = ViewLocal(e.position) - dragStartPointer_;
    SetContentPosition(dragStartContent_ + delta, true);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // The velocity is left alone here, because LateUpdate uses it for the glide.
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content_) return;
    LayoutRebuilder::Rebuild(*content_);
    Vector2 d = e.scrollDelta;
    // A plain wheel moves a one-axis view along its axis.
    if (vertical_ && !horizontal_ && std::fabs(d.x) > std::fabs(d.y)) d = {0, d.x};
    // A vertical wheel step of (0, 1) becomes (1, 0) here, which moves the content 50 units along
    // x at the default sensitivity.
    if (horizontal_ && !vertical_ && std::fabs(d.y) > std::fabs(d.x)) d = {d.y, 0};
    Vector2 pos = content_->transform().anchoredPosition();
    // Content follows the wheel: pushed away (y > 0) shows what is further up, so the content drops.
    pos = {pos.x + d.x * scrollSensitivity_, pos.y - d.y * scrollSensitivity_};
    // Ends a running glide, which would otherwise go on moving the content after the wheel step.
    velocity_ = {};
    SetContentPosition(pos, movementType_ != MovementType::Unrestricted);
}

void ScrollRect::LateUpdate() {
    GameObject* c = content_.get();
    if (!c) return;
    float dt = Time::unscaledDeltaTime();
    Vector2 pos = c->transform().anchoredPosition();
    if (dragging_) {
        // Velocity follows the drag, smoothed over a few frames.
        if (hasPrev_ && dt > 0) {
            Vector2 v = (pos - prevPosition_) / dt;
            float k = std::min(1.0f, dt * 10);
            velocity_ = velocity_ + (v - velocity_) * k;
        }
    } else if (inertia_ && dt > 0 && (velocity_.x != 0 || velocity_.y != 0)) {
        velocity_ = velocity_ * std::pow(decelerationRate_, dt);
        if (std::fabs(velocity_.x) < 1) velocity_.x = 0;
        if (std::fabs(velocity_.y) < 1) velocity_.y = 0;
        Vector2 target = pos + velocity_ * dt;
        Vector2 off = movementType_ == MovementType::Unrestricted ? Vector2{} : ClampOffset(target - pos);
        if (off.x != 0) velocity_.x = 0;
        if (off.y != 0) velocity_.y = 0;
        SetContentPosition(target + off, false);
    } else if (!inertia_) {
        velocity_ = {};
    }
    prevPosition_ = c->transform().anchoredPosition();
    hasPrev_ = true;
    if (dragging_ || velocity_.x != 0 || velocity_.y != 0) Runtime::WakeIn(0);
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
    // Without this, the first velocity after enabling could be measured from a position that dates
    // from before the disable.
    hasPrev_ = false;
}

void ScrollRect::ReadProps(const Props& p) {
    if (p.Has("content")) content_ = Ref<GameObject>(p.GetObject("content"));
    if (p.Has("viewport")) viewport_ = Ref<GameObject>(p.GetObject("viewport"));
    horizontal_ = p.GetBool("horizontal", horizontal_);
    vertical_ = p.GetBool("vertical", vertical_);
    movementType_ = p.GetEnum("movementType", movementType_,
                              {{"Unrestricted", MovementType::Unrestricted},
                               {"Elastic", MovementType::Elastic},
                               {"Clamped", MovementType::Clamped}});
    inertia_ = p.GetBool("inertia", inertia_);
    decelerationRate_ = p.GetFloat("decelerationRate", decelerationRate_);
    scrollSensitivity_ = p.GetFloat("scrollSensitivity", scrollSensitivity_);
}

void ScrollRect::RemapReferences(const ObjectRemap& m) {
    m.Apply(content_);
    m.Apply(viewport_);
}

BINGO_REGISTER_COMPONENT(ScrollRect);

}  // namespace engine
