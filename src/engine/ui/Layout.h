#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A layout component's settings changed: its object's layout (and the groups above it) run again.
void LayoutInputChanged(Component& c);

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

// What a child asks of the layout group it is in. Sizes below 0 mean "not set".
class LayoutElement : public Behaviour {
public:
    LayoutElement() { AddTags(kTagLayoutElement); }
    bool ignoreLayout() const { return ignoreLayout_; }
    void ignoreLayout(bool on) { Set(ignoreLayout_, on); }
    float minWidth() const { return minWidth_; }
    void minWidth(float v) { Set(minWidth_, v); }
    float minHeight() const { return minHeight_; }
    void minHeight(float v) { Set(minHeight_, v); }
    float preferredWidth() const { return preferredWidth_; }
    void preferredWidth(float v) { Set(preferredWidth_, v); }
    float preferredHeight() const { return preferredHeight_; }
    void preferredHeight(float v) { Set(preferredHeight_, v); }
    float flexibleWidth() const { return flexibleWidth_; }
    void flexibleWidth(float v) { Set(flexibleWidth_, v); }
    float flexibleHeight() const { return flexibleHeight_; }
    void flexibleHeight(float v) { Set(flexibleHeight_, v); }
    void ReadProps(const Props& p) override;

private:
    template <class T>
    void Set(T& field, T v) {
        if (field == v) return;
        field = v;
        LayoutInputChanged(*this);
    }

    bool ignoreLayout_ = false;
    float minWidth_ = -1, minHeight_ = -1, preferredWidth_ = -1, preferredHeight_ = -1;
    float flexibleWidth_ = -1, flexibleHeight_ = -1;
};

// Places its active children (those not ignoring layout) inside its rectangle less the padding. A
// child's anchors become its parent's upper-left corner.
class LayoutGroup : public Behaviour {
public:
    LayoutGroup() { AddTags(kTagLayoutGroup); }
    const RectOffset& padding() const { return padding_; }
    void padding(const RectOffset& p) { Set(padding_, p); }
    TextAnchor childAlignment() const { return childAlignment_; }
    void childAlignment(TextAnchor a) { Set(childAlignment_, a); }

    // Places the children now.
    virtual void SetLayout() = 0;
    // The size the group needs for its children: padding, children and spacing.
    virtual Vector2 PreferredSize() const = 0;
    std::vector<GameObject*> LayoutChildren() const;

    void ReadProps(const Props& p) override;

protected:
    template <class T>
    void Set(T& field, T v) {
        if (field == v) return;
        field = v;
        LayoutInputChanged(*this);
    }
    RectOffset padding_;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
};

// Children in one row or column, each sized by itself unless the group controls that size.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing() const { return spacing_; }
    void spacing(float s) { Set(spacing_, s); }
    bool childControlWidth() const { return controlW_; }
    void childControlWidth(bool on) { Set(controlW_, on); }
    bool childControlHeight() const { return controlH_; }
    void childControlHeight(bool on) { Set(controlH_, on); }
    // With size control: children share out the spare room along the axis, or fill it across.
    bool childForceExpandWidth() const { return expandW_; }
    void childForceExpandWidth(bool on) { Set(expandW_, on); }
    bool childForceExpandHeight() const { return expandH_; }
    void childForceExpandHeight(bool on) { Set(expandH_, on); }
    bool reverseArrangement() const { return reverse_; }
    void reverseArrangement(bool on) { Set(reverse_, on); }

    void SetLayout() override;
    Vector2 PreferredSize() const override;
    void ReadProps(const Props& p) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    bool vertical_;
    float spacing_ = 0;
    bool controlW_ = false, controlH_ = false, expandW_ = false, expandH_ = false, reverse_ = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Children in cells of one size, row by row (or column by column).
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize() const { return cellSize_; }
    void cellSize(Vector2 s) { Set(cellSize_, s); }
    Vector2 spacing() const { return spacing_; }
    void spacing(Vector2 s) { Set(spacing_, s); }
    Corner startCorner() const { return startCorner_; }
    void startCorner(Corner c) { Set(startCorner_, c); }
    Axis startAxis() const { return startAxis_; }
    void startAxis(Axis a) { Set(startAxis_, a); }
    Constraint constraint() const { return constraint_; }
    void constraint(Constraint c) { Set(constraint_, c); }
    int constraintCount() const { return constraintCount_; }
    void constraintCount(int n) { Set(constraintCount_, n < 1 ? 1 : n); }

    // Columns and rows for n children in the current width.
    Vector2Int GridSize(int n) const;

    void SetLayout() override;
    Vector2 PreferredSize() const override;
    void ReadProps(const Props& p) override;

private:
    Vector2 cellSize_{100, 100};
    Vector2 spacing_{};
    Corner startCorner_ = Corner::UpperLeft;
    Axis startAxis_ = Axis::Horizontal;
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
};

// Sizes its own rectangle to what its layout group (or its own layout element) prefers.
class ContentSizeFitter : public Behaviour {
public:
    ContentSizeFitter() { AddTags(kTagSizeFitter); }
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit() const { return horizontal_; }
    void horizontalFit(FitMode m) { Set(horizontal_, m); }
    FitMode verticalFit() const { return vertical_; }
    void verticalFit(FitMode m) { Set(vertical_, m); }
    void Fit();
    void ReadProps(const Props& p) override;

private:
    template <class T>
    void Set(T& field, T v) {
        if (field == v) return;
        field = v;
        LayoutInputChanged(*this);
    }
    FitMode horizontal_ = FitMode::Unconstrained;
    FitMode vertical_ = FitMode::Unconstrained;
};

// The layout pass: fitters and groups, parents before children. It runs before pointer events are
// delivered and at the end of every frame (before drawing), and does only what was marked dirty: a
// rectangle, an active flag, a child, a text or a layout setting changed (GameObject's layout
// bookkeeping). Its walk goes only down the branches that hold layout components.
class LayoutRebuilder {
public:
    static void RebuildAll();
    // Layouts the last RebuildAll calls ran (fitters and groups), for tests and benchmarks.
    static long layoutsRun();
    // One subtree now.
    static void Rebuild(GameObject& root);
    static void ForceRebuildLayoutImmediate(GameObject& root) { Rebuild(root); }
    // The size an object asks of its parent's layout group.
    static Vector2 PreferredSize(const GameObject& g);
    static Vector2 MinSize(const GameObject& g);
};

}  // namespace engine
