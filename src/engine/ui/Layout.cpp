#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Props.h"

namespace engine {

namespace {

// Every class derived from LayoutGroup shares one tag, so a search for the base finds a grid or a
// row alike. Any other type lands on the size fitter's tag, so T must be one of these three kinds.
template <class T>
constexpr uint32_t TagOf() {
    if constexpr (std::is_base_of_v<LayoutGroup, T>)
        return kTagLayoutGroup;
    else if constexpr (std::is_same_v<T, LayoutElement>)
        return kTagLayoutElement;
    else
        return kTagSizeFitter;
}

// The first enabled component of a layout class, found by its tag (no cast over every component).
template <class T>
T* EnabledComponent(const GameObject& g) {
    constexpr uint32_t tag = TagOf<T>();
    // The object's combined tags rule out most searches before the component list is touched.
    if (!(g.componentTags() & tag)) return nullptr;
    for (auto& c : g.components())
        if (c->tags() & tag) {
            // The cast is unchecked: it holds as long as a tag is carried just by the class TagOf
            // pairs it with and that class's descendants.
            auto* t = static_cast<T*>(c.get());
            if (t->enabled()) return t;
        }
    return nullptr;
}

// Counts nodes that ran a layout, not components: a fitter and a group on one object add 1
// together.
long g_layoutsRun = 0;

// Puts a child at (x, y) from its parent's upper-left corner (y downwards), with the given size.
void PlaceChild(GameObject& child, float x, float y, float w, float h) {
    auto& rt = child.transform();
    Vector2 pivot = rt.pivot();
    // Both anchors go to the parent's upper-left corner, so sizeDelta is the size itself and the
    // position no longer depends on the parent's size.
    rt.anchorMin({0, 1});
    rt.anchorMax({0, 1});
    rt.sizeDelta({w, h});
    // The position is that of the pivot, with y upwards. A 100 x 40 child at (10, 20) with a
    // centred pivot goes to (10 + 50, -(20 + 20)) = (60, -40).
    rt.anchoredPosition({x + w * pivot.x, -(y + h * (1 - pivot.y))});
}

RectOffset ReadPadding(const Props& p, RectOffset def) {
    if (!p.Has("padding")) return def;
    auto v = p.GetInts("padding");
    // A list of the wrong length is reported and the present padding stays whole; it is never
    // applied in part.
    if (v.size() != 4) {
        p.Error("padding", "expected [left, right, top, bottom]");
        return def;
    }
    return {v[0], v[1], v[2], v[3]};
}

// The constant exists for its initialiser, which adds the layout pass to the frame's PostLate
// phase at program start.
const bool g_hook = [] {
    Runtime::AddHook(Runtime::Phase::PostLate, [] { LayoutRebuilder::RebuildAll(); });
    return true;
}();

}  // namespace

void LayoutInputChanged(Component& c) {
    GameObject* g = c.gameObject();
    if (!g) return;
    // Two marks are needed: the object's own layout must run again, and whatever places this
    // object may have to make different room for it.
    g->MarkLayoutDirty();
    g->LayoutPlaceChanged();
}

void LayoutElement::ReadProps(const Props& p) {
    ignoreLayout_ = p.GetBool("ignoreLayout", ignoreLayout_);
    minWidth_ = p.GetFloat("minWidth", minWidth_);
    minHeight_ = p.GetFloat("minHeight", minHeight_);
    preferredWidth_ = p.GetFloat("preferredWidth", preferredWidth_);
    preferredHeight_ = p.GetFloat("preferredHeight", preferredHeight_);
    flexibleWidth_ = p.GetFloat("flexibleWidth", flexibleWidth_);
    flexibleHeight_ = p.GetFloat("flexibleHeight", flexibleHeight_);
}

std::vector<GameObject*> LayoutGroup::LayoutChildren() const {
    std::vector<GameObject*> out;
    GameObject* g = gameObject();
    if (!g) return out;
    for (size_t i = 0; i < g->childCount(); ++i) {
        GameObject* c = g->GetChild(i);
        if (!c->activeSelf()) continue;
        // A disabled LayoutElement is not found here, so its ignoreLayout has no effect and the
        // child is placed like the others.
        if (auto* le = EnabledComponent<LayoutElement>(*c); le && le->ignoreLayout()) continue;
        out.push_back(c);
    }
    return out;
}

void LayoutGroup::ReadProps(const Props& p) {
    padding_ = ReadPadding(p, padding_);
    childAlignment_ = ReadAnchor(p, "childAlignment", childAlignment_);
}

// ---- horizontal / vertical ----

Vector2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
    auto kids = LayoutChildren();
    float along = 0, across = 0;
    for (auto* c : kids) {
        Vector2 cur = c->transform().size();
        // An axis the group doesn't control counts with the child's current size, as SetLayout
        // leaves it alone. Children are measured just when at least one axis is controlled,
        // because that can descend through nested groups.
        Vector2 pref = (controlW_ || controlH_) ? LayoutRebuilder::PreferredSize(*c) : cur;
        float w = controlW_ ? pref.x : cur.x, h = controlH_ ? pref.y : cur.y;
        along += vertical_ ? h : w;
        across = std::max(across, vertical_ ? w : h);
    }
    // Gaps lie between children, so there is one fewer than children. Three 50 wide with spacing
    // 10 and padding 5 + 5 ask for 150 + 20 + 10 = 180. The check keeps the unsigned size() - 1
    // from wrapping when there are none.
    if (!kids.empty()) along += spacing_ * static_cast<float>(kids.size() - 1);
    if (vertical_) return {across + padding_.horizontal(), along + padding_.vertical()};
    return {along + padding_.horizontal(), across + padding_.vertical()};
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
    auto kids = LayoutChildren();
    if (kids.empty()) return;
    // Reversed before measuring, so sizes[i] and kids[i] keep belonging together.
    if (reverse_) std::reverse(kids.begin(), kids.end());
    Vector2 size = transform().size();
    Vector2 avail{size.x - padding_.horizontal(), size.y - padding_.vertical()};
    Vector2 frac = AnchorFraction(childAlignment_);
    size_t n = kids.size();

    std::vector<Vector2> sizes(n);
    float total = 0;
    for (size_t i = 0; i < n; ++i) {
        Vector2 cur = kids[i]->transform().size();
        Vector2 pref = (controlW_ || controlH_) ? LayoutRebuilder::PreferredSize(*kids[i]) : cur;
        float w = cur.x, h = cur.y;
        if (vertical_) {
            if (controlH_) h = pref.y;
            // Across the main axis an expanded child fills the available space but never drops
            // below its preferred size, so it may stick out of a narrow parent.
            if (controlW_) w = expandW_ ? std::max(pref.x, avail.x) : pref.x;
            total += h;
        } else {
            if (controlW_) w = pref.x;
            if (controlH_) h = expandH_ ? std::max(pref.y, avail.y) : pref.y;
            total += w;
        }
        sizes[i] = {w, h};
    }
    total += spacing_ * static_cast<float>(n - 1);
    float room = vertical_ ? avail.y : avail.x;
    bool expandAlong = vertical_ ? (controlH_ && expandH_) : (controlW_ && expandW_);
    if (expandAlong && total < room) {
        // The free space is shared equally, not in proportion. With room 300, children of 60 and
        // 100 and spacing 10 the total is 170, so each gains 65: 125 + 10 + 165 = 300.
        float extra = (room - total) / static_cast<float>(n);
        for (auto& s : sizes) (vertical_ ? s.y : s.x) += extra;
        total = room;
    }
    // Negative when the children don't fit. The alignment then decides where they overflow: at the
    // end for a left alignment, equally on both sides for a centred one.
    float surplus = room - total;
    // Positions run downwards while the anchor fraction runs upwards, hence 1 - frac.y: an upper
    // anchor has 1 and adds nothing to the top padding.
    float pos = vertical_ ? padding_.top + surplus * (1 - frac.y) : padding_.left + surplus * frac.x;
    for (size_t i = 0; i < n; ++i) {
        Vector2 s = sizes[i];
        if (vertical_) {
            float x = padding_.left + (avail.x - s.x) * frac.x;
            PlaceChild(*kids[i], x, pos, s.x, s.y);
            pos += s.y + spacing_;
        } else {
            float y = padding_.top + (avail.y - s.y) * (1 - frac.y);
            PlaceChild(*kids[i], pos, y, s.x, s.y);
            pos += s.x + spacing_;
        }
    }
}

void HorizontalOrVerticalLayoutGroup::ReadProps(const Props& p) {
    LayoutGroup::ReadProps(p);
    spacing_ = p.GetFloat("spacing", spacing_);
    controlW_ = p.GetBool("childControlWidth", controlW_);
    controlH_ = p.GetBool("childControlHeight", controlH_);
    expandW_ = p.GetBool("childForceExpandWidth", expandW_);
    expandH_ = p.GetBool("childForceExpandHeight", expandH_);
    reverse_ = p.GetBool("reverseArrangement", reverse_);
}

// ---- grid ----

Vector2Int GridLayoutGroup::GridSize(int n) const {
    // Below this point n is at least 1. The fixed constraints divide by constraintCount_, which
    // therefore must not be 0.
    if (n <= 0) return {0, 0};
    // Rounds up, so a partly filled last line still counts: 7 cells in 3 columns need 3 rows. The
    // sum is made in long long so that it can't overflow int.
    auto ceilDiv = [](int a, int b) { return static_cast<int>((static_cast<long long>(a) + b - 1) / b); };
    int cols = 1, rows = 1;
    switch (constraint_) {
        case Constraint::FixedColumnCount:
            cols = constraintCount_;
            rows = ceilDiv(n, cols);
            break;
        case Constraint::FixedRowCount:
            rows = constraintCount_;
            cols = ceilDiv(n, rows);
            break;
        case Constraint::Flexible: {
            // As many cells as fit across (at least one, at most all of them).
            Vector2 size = gameObject() ? transform().size() : Vector2{};
            // k cells take k * cell + (k - 1) * gap, so k is at most (room + gap) / (cell + gap).
            // Room 320, cells of 100 and gaps of 10 give 330 / 110 = 3; the small addend keeps
            // rounding errors from losing the last cell.
            auto fit = [n](float room, float cell, float gap) {
                double k =
                    std::floor((static_cast<double>(room) + gap + 0.001) / (static_cast<double>(cell) + gap));
                // A cell and gap that add up to 0 give infinity or NaN, which becomes one cell, as
                // does a room too small for any. The cap at n comes before the cast, so a huge
                // quotient never reaches int.
                if (!std::isfinite(k) || k < 1) return 1;
                return k > n ? n : static_cast<int>(k);
            };
            if (startAxis_ == Axis::Horizontal) {
                cols = fit(size.x - padding_.horizontal(), cellSize_.x, spacing_.x);
                rows = ceilDiv(n, cols);
            } else {
                rows = fit(size.y - padding_.vertical(), cellSize_.y, spacing_.y);
                cols = ceilDiv(n, rows);
            }
            break;
        }
    }
    return {cols, rows};
}

Vector2 GridLayoutGroup::PreferredSize() const {
    int n = static_cast<int>(LayoutChildren().size());
    // For a flexible horizontal grid the columns follow from the rectangle's present width, and
    // the height from them: 7 cells of 100 with gaps of 10 in a width of 320 make 3 columns and 3
    // rows, 320 high without padding.
    Vector2Int g = GridSize(n);
    auto span = [](int k, float cell, float sp) { return k <= 0 ? 0.0f : k * cell + (k - 1) * sp; };
    Vector2 size = gameObject() ? transform().size() : Vector2{};
    float w = span(g.x, cellSize_.x, spacing_.x) + padding_.horizontal();
    float h = span(g.y, cellSize_.y, spacing_.y) + padding_.vertical();
    if (constraint_ == Constraint::Flexible) {
        // A flexible grid takes the width (or height) it is given.
        if (startAxis_ == Axis::Horizontal)
            w = std::max(w, size.x);
        else
            h = std::max(h, size.y);
    }
    return {w, h};
}

void GridLayoutGroup::SetLayout() {
    auto kids = LayoutChildren();
    int n = static_cast<int>(kids.size());
    if (n == 0) return;
    Vector2Int g = GridSize(n);
    int cols = g.x, rows = g.y;
    // With fewer children than columns just the occupied ones count, so 3 cells in a 5-column grid
    // are aligned as a block of 3.
    int usedCols = std::min(cols, n), usedRows = std::min(rows, n);
    Vector2 size = transform().size();
    Vector2 avail{size.x - padding_.horizontal(), size.y - padding_.vertical()};
    Vector2 need{usedCols * cellSize_.x + (usedCols - 1) * spacing_.x,
                 usedRows * cellSize_.y + (usedRows - 1) * spacing_.y};
    Vector2 frac = AnchorFraction(childAlignment_);
    float startX = padding_.left + (avail.x - need.x) * frac.x;
    float startY = padding_.top + (avail.y - need.y) * (1 - frac.y);
    bool right = startCorner_ == Corner::UpperRight || startCorner_ == Corner::LowerRight;
    bool lower = startCorner_ == Corner::LowerLeft || startCorner_ == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        // The start axis is the one filled first. With 3 columns, child 4 goes to column 1, row 1
        // when filling horizontally.
        int col = startAxis_ == Axis::Horizontal ? i % cols : i / rows;
        int row = startAxis_ == Axis::Horizontal ? i / cols : i % rows;
        // Starting from the right or from below mirrors the index within the used block, so the
        // block itself stays where the alignment put it: column 0 of 3 becomes column 2.
        if (right) col = usedCols - 1 - col;
        if (lower) row = usedRows - 1 - row;
        PlaceChild(*kids[i], startX + col * (cellSize_.x + spacing_.x),
                   startY + row * (cellSize_.y + spacing_.y), cellSize_.x, cellSize_.y);
    }
}

void GridLayoutGroup::ReadProps(const Props& p) {
    LayoutGroup::ReadProps(p);
    cellSize_ = p.GetVector2("cellSize", cellSize_);
    spacing_ = p.GetVector2("spacing", spacing_);
    startCorner_ = p.GetEnum("startCorner", startCorner_,
                             {{"UpperLeft", Corner::UpperLeft},
                              {"UpperRight", Corner::UpperRight},
                              {"LowerLeft", Corner::LowerLeft},
                              {"LowerRight", Corner::LowerRight}});
    startAxis_ =
        p.GetEnum("startAxis", startAxis_, {{"Horizontal", Axis::Horizontal}, {"Vertical", Axis::Vertical}});
    constraint_ = p.GetEnum("constraint", constraint_,
                            {{"Flexible", Constraint::Flexible},
                             {"FixedColumnCount", Constraint::FixedColumnCount},
                             {"FixedRowCount", Constraint::FixedRowCount}});
    constraintCount(p.GetInt("constraintCount", constraintCount_));
}

// ---- fitter ----

void ContentSizeFitter::Fit() {
    GameObject* g = gameObject();
    if (!g) return;
    // Both sizes are measured before either axis is changed, so setting the width doesn't alter
    // the height applied in the same run.
    Vector2 pref = LayoutRebuilder::PreferredSize(*g);
    Vector2 min = LayoutRebuilder::MinSize(*g);
    auto& rt = g->transform();
    if (horizontal_ != FitMode::Unconstrained)
        rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal,
                                     horizontal_ == FitMode::MinSize ? min.x : pref.x);
    if (vertical_ != FitMode::Unconstrained)
        rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical,
                                     vertical_ == FitMode::MinSize ? min.y : pref.y);
}

void ContentSizeFitter::ReadProps(const Props& p) {
    std::initializer_list<std::pair<std::string_view, FitMode>> modes = {
        {"Unconstrained", FitMode::Unconstrained},
        {"MinSize", FitMode::MinSize},
        {"PreferredSize", FitMode::PreferredSize}};
    horizontal_ = p.GetEnum("horizontalFit", horizontal_, modes);
    vertical_ = p.GetEnum("verticalFit", vertical_, modes);
}

// ---- the pass ----

Vector2 LayoutRebuilder::PreferredSize(const GameObject& g) {
    Vector2 s = g.transform().size();
    // Later sources win: the rectangle's own size, then an enabled group's wish, then the
    // LayoutElement. A negative value there means unset, and the minimum is applied last, so
    // preferred 80 with minimum 100 gives 100.
    if (auto* group = EnabledComponent<LayoutGroup>(g)) s = group->PreferredSize();
    if (auto* le = EnabledComponent<LayoutElement>(g)) {
        if (le->preferredWidth() >= 0) s.x = le->preferredWidth();
        if (le->preferredHeight() >= 0) s.y = le->preferredHeight();
        if (le->minWidth() >= 0) s.x = std::max(s.x, le->minWidth());
        if (le->minHeight() >= 0) s.y = std::max(s.y, le->minHeight());
    }
    return s;
}

Vector2 LayoutRebuilder::MinSize(const GameObject& g) {
    // An axis without an explicit minimum falls back to the preferred size. One that is set
    // replaces it even when smaller: preferred 200 with minimum 100 gives 100.
    Vector2 s = PreferredSize(g);
    if (auto* le = EnabledComponent<LayoutElement>(g)) {
        if (le->minWidth() >= 0) s.x = le->minWidth();
        if (le->minHeight() >= 0) s.y = le->minHeight();
    }
    return s;
}

namespace {
// Parents before children, as the layouts depend on each other. A node runs when it was marked, or
// when something above it changed size (forced); the walk only goes down branches that hold layout
// components. A layout that changes a child marks it, and the child comes later in the same walk; a
// mark made on a node already passed (a child's new preferred size) waits for the next pass.
void LayoutNode(GameObject& g, bool forced) {
    // An inactive branch returns before its marks are cleared, so it keeps them for a pass that
    // finds it active.
    if (!g.activeSelf() || g.layoutBelow() == 0) return;
    if (forced || (g.layoutDirt() & GameObject::kLayoutSelf)) {
        bool ran = false;
        // The fitter runs first because the group then arranges its children inside the new size.
        if (auto* f = EnabledComponent<ContentSizeFitter>(g)) {
            f->Fit();
            ran = true;
        }
        if (auto* group = EnabledComponent<LayoutGroup>(g)) {
            group->SetLayout();
            ran = true;
        }
        g_layoutsRun += ran;
    }
    // Read after running: its own fitter may have resized it.
    bool subtree = forced || (g.layoutDirt() & GameObject::kLayoutSubtree);
    // Cleared before going down, so a mark that a child's layout puts on this node survives for
    // the next pass.
    g.ClearLayoutDirt(GameObject::kLayoutSelf | GameObject::kLayoutSubtree);
    for (size_t i = 0; i < g.childCount(); ++i) LayoutNode(*g.GetChild(i), subtree);
}
}  // namespace

// Runs at once, without waiting for the frame's pass, and ignores the marks: forced is handed
// down, so all active layouts under the root run.
void LayoutRebuilder::Rebuild(GameObject& root) {
    LayoutNode(root, true);
}

long LayoutRebuilder::layoutsRun() {
    return g_layoutsRun;
}

void LayoutRebuilder::RebuildAll() {
    if (!Scene::layoutPending()) return;
    // Lowered before the walk, not after it, or marks made on nodes already passed would lose
    // their request for another pass.
    Scene::layoutPending(false);  // marks made during the pass set it again
    auto& roots = Scene::Active().roots();
    for (size_t i = 0; i < roots.size(); ++i) LayoutNode(*roots[i], false);
}

BINGO_REGISTER_COMPONENT(LayoutElement);
BINGO_REGISTER_COMPONENT(HorizontalLayoutGroup);
BINGO_REGISTER_COMPONENT(VerticalLayoutGroup);
BINGO_REGISTER_COMPONENT(GridLayoutGroup);
BINGO_REGISTER_COMPONENT(ContentSizeFitter);

}  // namespace engine
