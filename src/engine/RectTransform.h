#pragma once
#include "engine/Math.h"

namespace engine {

class GameObject;

// Placement of a scene object inside its parent's rectangle. Every scene object has exactly one.
// Positions are in reference-canvas units (1080 x 1920), y up.
class RectTransform {
public:
    explicit RectTransform(GameObject* owner) : owner_(owner) {}
    RectTransform(const RectTransform&) = delete;
    RectTransform& operator=(const RectTransform&) = delete;
    // Copies the placement only, never the owner.
    void CopyFrom(const RectTransform& o) {
        anchorMin = o.anchorMin;
        anchorMax = o.anchorMax;
        pivot = o.pivot;
        anchoredPosition = o.anchoredPosition;
        sizeDelta = o.sizeDelta;
        localPosition = o.localPosition;
        localScale = o.localScale;
        localEulerZ = o.localEulerZ;
    }

    GameObject* gameObject() const { return owner_; }

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100, 100};
    Vector3 localPosition{};
    Vector3 localScale{1, 1, 1};
    float localEulerZ = 0;  // degrees

private:
    GameObject* owner_;
};

}  // namespace engine
