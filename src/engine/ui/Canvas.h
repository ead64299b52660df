#pragma once
#include <array>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/scene/Component.h"
#include "engine/scene/RectTransform.h"

namespace engine {

class Graphic;

// Sets a field that hit testing reads from the scene's list of targets, and tells the scene when it
// changed, so the list is built again.
template <class T>
void SetTargetField(T& field, T v) {
    if (field == v) return;
    field = v;
    NoteSceneChange();
}

// A surface the interface is drawn on. Canvases draw in ascending sortingOrder; a nested canvas draws
// with its parent's order unless it overrides sorting, in which case it is sorted on its own. A root
// object without a canvas counts as a canvas of order 0. A disabled canvas hides what it holds.
class Canvas : public Behaviour {
public:
    Canvas() { AddTags(kTagCanvas); }
    int sortingOrder() const { return sortingOrder_; }
    void sortingOrder(int o) { Set(sortingOrder_, o); }
    bool overrideSorting() const { return overrideSorting_; }
    void overrideSorting(bool on) { Set(overrideSorting_, on); }
    // No canvas above this one.
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // Runs the layout pass now (layout groups, content size fitters) over the whole scene.
    static void ForceUpdateCanvases();

    void ReadProps(const Props& p) override;

private:
    template <class T>
    static void Set(T& f, T v) {
        SetTargetField(f, v);
    }
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
};

// Fades and blocks a whole subtree: its alpha multiplies the graphics' alpha, interactable off makes
// its controls inert, blocksRaycasts off lets pointer events through its graphics.
class CanvasGroup : public Behaviour {
public:
    CanvasGroup() { AddTags(kTagCanvasGroup); }
    float alpha() const { return alpha_; }
    void alpha(float a) { alpha_ = Clamp01(a); }
    bool interactable() const { return interactable_; }
    void interactable(bool on) { interactable_ = on; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void blocksRaycasts(bool on) { Set(blocksRaycasts_, on); }
    void ReadProps(const Props& p) override;

private:
    template <class T>
    static void Set(T& f, T v) {
        SetTargetField(f, v);
    }
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

// Clips what its subtree draws (and where it can be touched) to its rectangle: scroll view ports.
class RectMask2D : public Behaviour {
public:
    RectMask2D() { AddTags(kTagRectMask); }
};
// The same clip, with the object's own graphic shown or not.
class Mask : public RectMask2D {
public:
    Mask() { AddTags(kTagMask); }
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void showMaskGraphic(bool on) { Set(showMaskGraphic_, on); }
    void ReadProps(const Props& p) override;

private:
    template <class T>
    static void Set(T& f, T v) {
        SetTargetField(f, v);
    }
    bool showMaskGraphic_ = true;
};

// Marks a canvas that receives pointer events. Every canvas here does; the class is for templates and
// code that add one.
class GraphicRaycaster : public Behaviour {};

// One graphic as drawn this frame, in painter's order.
struct DrawItem {
    Graphic* graphic = nullptr;
    Matrix2D world;                  // the graphic's local space -> canvas space
    Rect local;                      // its rectangle in local space
    std::array<Vector2, 4> corners;  // canvas space: lower left, upper left, upper right, lower right
    bool clipped = false;
    Rect clip;        // canvas space, when clipped
    float alpha = 1;  // product of canvas groups
    bool blocksRaycasts = true;
    int sortingOrder = 0;
};

// The interface as a whole: the graphics in drawing order and the top-most one under a point.
class UiScene {
public:
    // Every active, enabled graphic of the scene in drawing order: canvases by sortingOrder (ties in
    // hierarchy order), inside a canvas parents before children, later siblings on top.
    static void Collect(std::vector<DrawItem>& out);
    // The object of the top-most raycast target under a canvas-space point, or null.
    static GameObject* Raycast(Vector2 point);
    static GameObject* Raycast(Vector2 point, const std::vector<DrawItem>& items);
    static bool HitsItem(const DrawItem& item, Vector2 point);
};

}  // namespace engine
