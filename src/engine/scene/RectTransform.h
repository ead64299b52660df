#pragma once
#include <array>

#include "engine/core/Geometry.h"
#include "engine/core/Math.h"

namespace engine {

class GameObject;

// Placement of a scene object inside its parent's rectangle. Every scene object has exactly one.
//
// Canvas space is the reference canvas, 1080 x 1920 units, origin at the lower-left corner, y up. A
// root object is placed inside the whole canvas; a child inside its parent's rectangle:
//   size              = parent size * (anchorMax - anchorMin) + sizeDelta
//   anchor point      = parent rect min + parent size * lerp(anchorMin, anchorMax, pivot)
//   localPosition.xy  = anchor point + anchoredPosition   (the pivot, in the parent's local space)
// A local space has its origin at the object's pivot and is turned by localEulerAngles.z (degrees,
// counter-clockwise) and scaled by localScale before it sits in the parent's. "World" positions are
// canvas-space positions.
class RectTransform {
public:
    static constexpr Vector2 kCanvasSize{1080, 1920};

    // How an object sits and measures after its parent's rectangle is known.
    struct Frame {
        Matrix2D world;  // local space (origin at the pivot) -> canvas space
        Vector2 size;
        float worldZ = 0;
        float worldRotation = 0;
    };

    explicit RectTransform(GameObject* owner) : owner_(owner) {}
    RectTransform(const RectTransform&) = delete;
    RectTransform& operator=(const RectTransform&) = delete;
    // Copies the placement only, never the owner.
    void CopyFrom(const RectTransform& o);

    GameObject* gameObject() const { return owner_; }
    RectTransform* parent() const;

    // Every setter tells the scene when the value really changed: hit testing and layout only
    // redo what a change may have moved.
    Vector2 anchorMin() const { return anchorMin_; }
    void anchorMin(Vector2 v) { Set(anchorMin_, v, kSize); }
    Vector2 anchorMax() const { return anchorMax_; }
    void anchorMax(Vector2 v) { Set(anchorMax_, v, kSize); }
    Vector2 pivot() const { return pivot_; }
    void pivot(Vector2 v) { Set(pivot_, v, kPlace); }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void anchoredPosition(Vector2 v) { Set(anchoredPosition_, v, kPlace); }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void sizeDelta(Vector2 v) { Set(sizeDelta_, v, kSize); }
    // The offsets of the rectangle's lower-left and upper-right corners from their anchors.
    Vector2 offsetMin() const;
    void offsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void offsetMax(Vector2 v);

    Vector3 localPosition() const;
    void localPosition(Vector3 p);
    // Depth: kept so that positions read back as written; it does not change the drawing order.
    float localZ() const { return localZ_; }
    void localZ(float z) { localZ_ = z; }
    Vector3 localScale() const { return localScale_; }
    void localScale(Vector3 s) { Set(localScale_, s, kLook); }
    // Only z turns an interface object; x and y are kept 0. Angles read back in [0, 360).
    Vector3 localEulerAngles() const { return {0, 0, localEulerZ_}; }
    void localEulerAngles(Vector3 e) { Set(localEulerZ_, NormalizeAngle(e.z), kLook); }
    float localRotationZ() const { return localEulerZ_; }
    void localRotationZ(float degrees) { Set(localEulerZ_, NormalizeAngle(degrees), kLook); }

    // The rectangle in local space (relative to the pivot) and its size.
    Rect rect() const;
    Vector2 size() const { return ComputeFrame().size; }
    // Sets sizeDelta so that the rectangle gets this size under the current anchors.
    void SetSize(Vector2 size);
    enum class Axis { Horizontal = 0, Vertical = 1 };
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Canvas-space placement.
    Vector3 position() const;
    void position(Vector3 p);
    Vector3 eulerAngles() const { return {0, 0, NormalizeAngle(ComputeFrame().worldRotation)}; }
    Vector3 lossyScale() const;
    // Corners in canvas space: lower left, upper left, upper right, lower right.
    std::array<Vector3, 4> GetWorldCorners() const;
    std::array<Vector3, 4> GetLocalCorners() const;
    Vector2 TransformPoint(Vector2 local) const { return ComputeFrame().world.Apply(local); }
    Vector2 InverseTransformPoint(Vector2 world) const { return ComputeFrame().world.Inverse().Apply(world); }
    // The world rectangle's centre (where a tap on it lands).
    Vector2 worldCenter() const;

    Frame ComputeFrame() const;
    // The same from a known parent frame (null: a root inside the canvas), for walks over a tree.
    Frame ComputeFrame(const Frame* parentFrame) const;

    static float NormalizeAngle(float degrees);

private:
    Vector2 AnchorPoint(const Frame* parentFrame) const;
    // The anchor point inside the parent's frame as it is now (none: the canvas origin).
    Vector2 AnchorInParent() const;
    // What a change touches: where it is drawn and touched only, its place in a layout, or its size.
    enum Change { kLook, kPlace, kSize };
    template <class T>
    void Set(T& field, const T& v, Change c) {
        if (field == v) return;
        field = v;
        Changed(c);
    }
    void Changed(Change c);

    GameObject* owner_;
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{};
    Vector2 sizeDelta_{100, 100};
    float localZ_ = 0;
    Vector3 localScale_{1, 1, 1};
    float localEulerZ_ = 0;  // degrees in [0, 360)
};

}  // namespace engine
