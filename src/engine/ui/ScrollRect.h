#pragma once
#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

namespace engine {

// A scroll view: its content (a child of the viewport) moves under drags and the mouse wheel along
// the enabled axes. Clamped content never leaves the viewport's edges; Elastic is treated as
// Clamped (no rubber band). After a drag the content glides on and slows by decelerationRate per
// second.
class ScrollRect : public Behaviour,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    // Announces the normalised position whenever the content moves.
    Event<Vector2> onValueChanged;

    GameObject* content() const { return content_.get(); }
    void content(GameObject* g) { content_ = Ref<GameObject>(g); }
    // The clipping area; the scroll view's own object when none is set.
    GameObject* viewport() const;
    void viewport(GameObject* g) { viewport_ = Ref<GameObject>(g); }
    bool horizontal() const { return horizontal_; }
    void horizontal(bool on) { horizontal_ = on; }
    bool vertical() const { return vertical_; }
    void vertical(bool on) { vertical_ = on; }
    MovementType movementType() const { return movementType_; }
    void movementType(MovementType t) { movementType_ = t; }
    bool inertia() const { return inertia_; }
    void inertia(bool on) { inertia_ = on; }
    float decelerationRate() const { return decelerationRate_; }
    void decelerationRate(float r) { decelerationRate_ = r; }
    // Canvas units per wheel step.
    float scrollSensitivity() const { return scrollSensitivity_; }
    void scrollSensitivity(float s) { scrollSensitivity_ = s; }
    Vector2 velocity() const { return velocity_; }
    void velocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    // 0 = left / bottom edge shown, 1 = right / top edge shown.
    Vector2 normalizedPosition() const;
    void normalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void horizontalNormalizedPosition(float v) { SetNormalized(0, v); }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void verticalNormalizedPosition(float v) { SetNormalized(1, v); }

    // The content's and the viewport's rectangles in the viewport's local space.
    Rect contentBounds() const;
    Rect viewBounds() const;

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

    void ReadProps(const Props& p) override;
    void RemapReferences(const ObjectRemap& m) override;

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    void SetNormalized(int axis, float v);
    // Moves the content to an anchored position, kept inside the bounds when clamped.
    void SetContentPosition(Vector2 pos, bool clamp);
    Vector2 ClampOffset(Vector2 delta) const;
    Vector2 ViewLocal(Vector2 canvasPoint) const;

    Ref<GameObject> content_, viewport_;
    bool horizontal_ = true, vertical_ = true;
    MovementType movementType_ = MovementType::Clamped;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float scrollSensitivity_ = 50;
    Vector2 velocity_{};
    bool dragging_ = false;
    Vector2 dragStartPointer_{}, dragStartContent_{}, prevPosition_{};
    bool hasPrev_ = false;
};

}  // namespace engine
