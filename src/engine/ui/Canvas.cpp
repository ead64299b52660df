#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Props.h"

namespace engine {

// Counts canvases on ancestors whether or not they are enabled.
bool Canvas::isRootCanvas() const {
    for (GameObject* g = gameObject() ? gameObject()->parent() : nullptr; g; g = g->parent())
        if (g->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* top = this;
    // Walks to the very top without stopping at the first find, so the outermost canvas wins; with
    // none above, the result is this canvas.
    for (GameObject* g = gameObject() ? gameObject()->parent() : nullptr; g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) top = c;
    return top;
}

void Canvas::ForceUpdateCanvases() {
    LayoutRebuilder::RebuildAll();
}

void Canvas::ReadProps(const Props& p) {
    sortingOrder_ = p.GetInt("sortingOrder", sortingOrder_);
    overrideSorting_ = p.GetBool("overrideSorting", overrideSorting_);
}

void CanvasGroup::ReadProps(const Props& p) {
    // Goes through the setter so that a template value is limited to 0..1.
    alpha(p.GetFloat("alpha", alpha_));
    interactable_ = p.GetBool("interactable", interactable_);
    blocksRaycasts_ = p.GetBool("blocksRaycasts", blocksRaycasts_);
}

void Mask::ReadProps(const Props& p) {
    showMaskGraphic_ = p.GetBool("showMaskGraphic", showMaskGraphic_);
}

namespace {

struct Batch {
    int order = 0;
    std::vector<DrawItem> items;
};

// What a parent hands down. Each call of Walk gets its own copy, so changes reach the object's
// children but not its siblings.
struct WalkState {
    const RectTransform::Frame* parentFrame = nullptr;
    bool clipped = false;
    Rect clip;
    float alpha = 1;
    bool blocks = true;
    // An index rather than a pointer, because opening another batch can move the vector's storage.
    size_t batch = 0;
};

// Components that are not behaviours have no switch and count as enabled.
bool Enabled(const Component* c) {
    if (!c) return false;
    if (c->IsBehaviour()) return static_cast<const Behaviour*>(c)->enabled();
    return true;
}

// The axis-aligned box around four corners. For a rotated mask it is larger than the mask: a 2 x 2
// square turned by 45 degrees gives a box about 2.83 wide.
Rect WorldBounds(const std::array<Vector2, 4>& pts) {
    float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (auto& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

// What a component is to the walk: the tags its class set (a lookup by type was the walk's main cost).
enum Kind : uint32_t {
    kCanvas = kTagCanvas,
    kGraphic = kTagGraphic,
    kGroup = kTagCanvasGroup,
    kMask = kTagRectMask,
    kMaskGraphic = kTagMask,
    // kMaskGraphic can stay out of this set: a Mask is also a RectMask2D and carries that tag from
    // its base constructor.
    kAnyKind = kCanvas | kGraphic | kGroup | kMask,
};

// What the walks read of one object: its first canvas and graphic and whether it masks (and shows
// its mask graphic); its enabled canvas groups fold their alpha and raycast blocking into st.
struct Parts {
    Canvas* canvas = nullptr;
    Graphic* graphic = nullptr;
    bool mask = false, maskShows = true;
};

Parts ReadParts(GameObject& g, WalkState& st) {
    Parts p;
    const std::vector<uint32_t>& kinds = g.componentTagList();
    if (!(g.componentTags() & kAnyKind)) return p;  // nothing here the walks read
    for (size_t i = 0; i < kinds.size(); ++i) {
        uint32_t kind = kinds[i] & (kAnyKind | kMaskGraphic);
        if (!kind) continue;
        Component* comp = g.components()[i].get();
        if ((kind & kCanvas) && !p.canvas) p.canvas = static_cast<Canvas*>(comp);
        if ((kind & kGraphic) && !p.graphic) p.graphic = static_cast<Graphic*>(comp);
        if (kind & kGroup) {
            auto* cg = static_cast<CanvasGroup*>(comp);
            if (cg->enabled()) {
                st.alpha *= cg->alpha();
                if (!cg->blocksRaycasts()) st.blocks = false;
            }
        }
        if (kind & kMask) {
            auto* m = static_cast<RectMask2D*>(comp);
            if (m->enabled()) {
                p.mask = true;
                if (kind & kMaskGraphic) p.maskShows = static_cast<Mask*>(comp)->showMaskGraphic();
            }
        }
    }
    return p;
}

template <class Open>
void Walk(GameObject& g, WalkState st, std::vector<Batch>& batches, const Open& open) {
    if (!g.activeSelf()) return;
    RectTransform::Frame frame = g.transform().ComputeFrame(st.parentFrame);

    const Parts parts = ReadParts(g, st);
    Canvas* canvas = parts.canvas;
    Graphic* graphic = parts.graphic;
    const bool mask = parts.mask, maskShows = parts.maskShows;
    if (canvas) {
        if (!canvas->enabled()) return;
        if (!st.parentFrame || canvas->overrideSorting() || canvas->isRootCanvas()) {
            // A root canvas replaces the implicit one its root object started.
            if (!st.parentFrame) {
                batches[st.batch].order = canvas->sortingOrder();
            } else {
                st.batch = open(canvas->sortingOrder());
            }
        }
    }

    Rect local{-g.transform().pivot().x * frame.size.x, -g.transform().pivot().y * frame.size.y, frame.size.x,
               frame.size.y};
    std::array<Vector2, 4> corners = {
        frame.world.Apply({local.xMin(), local.yMin()}), frame.world.Apply({local.xMin(), local.yMax()}),
        frame.world.Apply({local.xMax(), local.yMax()}), frame.world.Apply({local.xMax(), local.yMin()})};
    if (graphic && Enabled(graphic) && !(mask && !maskShows)) {
        DrawItem it;
        it.graphic = graphic;
        it.world = frame.world;
        it.local = local;
        it.corners = corners;
        it.clipped = st.clipped;
        it.clip = st.clip;
        it.alpha = st.alpha;
        it.blocksRaycasts = st.blocks;
        it.sortingOrder = batches[st.batch].order;
        batches[st.batch].items.push_back(it);
    }
    if (mask) {
        Rect r = WorldBounds(corners);
        st.clip = st.clipped ? st.clip.Intersect(r) : r;
        st.clipped = true;
    }
    st.parentFrame = &frame;
    for (size_t i = 0; i < g.childCount(); ++i) Walk(*g.GetChild(i), st, batches, open);
}

}  // namespace

void UiScene::Collect(std::vector<DrawItem>& out) {
    out.clear();
    // The batches of the last walk on this thread serve the next one with their storage: a frame
    // walks the scene once for drawing, and its items would otherwise grow from nothing every time.
    // The first `used` are this walk's.
    thread_local std::vector<Batch> batches;
    size_t used = 0;
    auto open = [&](int order) {
        if (used == batches.size()) batches.emplace_back();
        Batch& b = batches[used];
        b.order = order;
        // Clearing keeps the capacity, which is what makes reusing the batches worthwhile.
        b.items.clear();
        return used++;
    };
    for (auto& root : Scene::Active().roots()) {
        WalkState st;
        st.batch = open(0);
        Walk(*root, st, batches, open);
    }
    // Taken after the walks, since open can grow the vector and invalidate iterators. Batches
    // beyond it are leftovers of earlier walks and must stay out of the sort and the copy.
    const auto end = batches.begin() + std::ptrdiff_t(used);
    // Stability keeps equal orders in hierarchy order: orders 0, 5, 0 become first, third, second.
    std::stable_sort(batches.begin(), end, [](const Batch& a, const Batch& b) { return a.order < b.order; });
    size_t n = 0;
    for (auto it = batches.begin(); it != end; ++it) n += it->items.size();
    out.reserve(n);
    for (auto it = batches.begin(); it != end; ++it)
        out.insert(out.end(), it->items.begin(), it->items.end());
}

bool UiScene::HitsItem(const DrawItem& it, Vector2 p) {
    if (!it.graphic || !it.graphic->raycastTarget() || !it.blocksRaycasts) return false;
    if (it.clipped && !it.clip.Contains(p)) return false;
    // An object scaled to zero has no inverse transform and cannot be hit.
    if (std::fabs(it.world.Determinant()) < 1e-12f) return false;
    // Testing in local space makes the hit exact for rotated and scaled graphics, unlike a test
    // against their bounding box.
    return it.local.Contains(it.world.Inverse().Apply(p));
}

GameObject* UiScene::Raycast(Vector2 p, const std::vector<DrawItem>& items) {
    // The last item drawn is on top, so the search runs backwards and stops at the first hit.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (HitsItem(*it, p)) return it->graphic->gameObject();
    return nullptr;
}

namespace {

// A tap asks for one point, mostly at a scene that moved since the last: instead of listing every
// target it looks from the top down and stops at the first target under the point. Drawing order is
// batch order (stable in the order the walk opens batches), then walk order inside a batch; so the
// batches are looked at from the last drawn, each from its last drawn object back (later children,
// then their parent). Which canvases open batches, and their order, is kept while the scene's order
// stamp holds: rectangles animating do not change it.
struct PlannedBatch {
    Ref<GameObject> root;  // a scene root, or the object of a canvas drawn on its own
    int order = 0;
};

struct Plan {
    const Scene* scene = nullptr;
    uint64_t stamp = 0;
    bool valid = false;
    std::vector<PlannedBatch> batches;  // in drawing order
};

// The object's first canvas, as ReadParts finds it.
Canvas* FirstCanvas(GameObject& g) {
    if (!(g.componentTags() & kCanvas)) return nullptr;
    const std::vector<uint32_t>& kinds = g.componentTagList();
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] & kCanvas) return static_cast<Canvas*>(g.components()[i].get());
    return nullptr;
}

// Opens batches as Walk does: the same objects, the same canvases, without the rectangles.
void PlanWalk(GameObject& g, std::vector<PlannedBatch>& out) {
    if (!g.activeSelf()) return;
    if (Canvas* canvas = FirstCanvas(g)) {
        if (!canvas->enabled()) return;
        if (canvas->overrideSorting() || canvas->isRootCanvas()) out.push_back({&g, canvas->sortingOrder()});
    }
    for (size_t i = 0; i < g.childCount(); ++i) PlanWalk(*g.GetChild(i), out);
}

const Plan& CurrentPlan() {
    thread_local Plan plan;
    Scene& scene = Scene::Active();
    bool fresh = plan.valid && plan.scene == &scene && plan.stamp == Scene::orderStamp();
    for (size_t i = 0; fresh && i < plan.batches.size(); ++i) fresh = static_cast<bool>(plan.batches[i].root);
    if (fresh) return plan;
    plan.batches.clear();
    for (auto& root : scene.roots()) {
        GameObject& g = *root;
        if (!g.activeSelf()) continue;
        Canvas* canvas = FirstCanvas(g);
        if (canvas && !canvas->enabled()) continue;
        // A root canvas gives the batch its root object started its order.
        plan.batches.push_back({&g, canvas ? canvas->sortingOrder() : 0});
        for (size_t i = 0; i < g.childCount(); ++i) PlanWalk(*g.GetChild(i), plan.batches);
    }
    std::stable_sort(plan.batches.begin(), plan.batches.end(),
                     [](const PlannedBatch& a, const PlannedBatch& b) { return a.order < b.order; });
    plan.scene = &scene;
    plan.stamp = Scene::orderStamp();
    plan.valid = true;
    return plan;
}

Rect LocalRect(const GameObject& g, const RectTransform::Frame& frame) {
    return {-g.transform().pivot().x * frame.size.x, -g.transform().pivot().y * frame.size.y, frame.size.x,
            frame.size.y};
}

void NarrowClip(WalkState& st, const RectTransform::Frame& frame, const Rect& local) {
    std::array<Vector2, 4> corners = {
        frame.world.Apply({local.xMin(), local.yMin()}), frame.world.Apply({local.xMin(), local.yMax()}),
        frame.world.Apply({local.xMax(), local.yMax()}), frame.world.Apply({local.xMax(), local.yMin()})};
    Rect r = WorldBounds(corners);
    st.clip = st.clipped ? st.clip.Intersect(r) : r;
    st.clipped = true;
}

// Nothing under a group that lets rays through takes one; and a clip only narrows, so a point left of
// or below it stays outside every clip beneath.
bool Closed(const WalkState& st, Vector2 p) {
    return !st.blocks || (st.clipped && (p.x < st.clip.x || p.y < st.clip.y));
}

// The top-most target under p in g's batch at or below g, or null. A canvas below g that is drawn on
// its own is left to its own batch.
GameObject* TopIn(GameObject& g, WalkState st, Vector2 p, bool batchRoot) {
    if (!g.activeSelf()) return nullptr;
    const Parts parts = ReadParts(g, st);
    if (Canvas* canvas = parts.canvas) {
        if (!canvas->enabled()) return nullptr;
        if (!batchRoot && (canvas->overrideSorting() || canvas->isRootCanvas())) return nullptr;
    }
    if (Closed(st, p)) return nullptr;
    Graphic* graphic = parts.graphic;
    const bool target =
        graphic && Enabled(graphic) && !(parts.mask && !parts.maskShows) && graphic->raycastTarget();
    if (!target && g.childCount() == 0) return nullptr;  // nothing here to hit: no frame to work out
    RectTransform::Frame frame = g.transform().ComputeFrame(st.parentFrame);
    const Rect local = LocalRect(g, frame);
    const bool clipped = st.clipped;
    const Rect clip = st.clip;
    if (parts.mask) NarrowClip(st, frame, local);
    st.parentFrame = &frame;
    for (size_t i = g.childCount(); i-- > 0;)
        if (GameObject* hit = TopIn(*g.GetChild(i), st, p, false)) return hit;
    if (target) {
        DrawItem it;
        it.graphic = graphic;
        it.world = frame.world;
        it.local = local;
        it.clipped = clipped;
        it.clip = clip;
        if (UiScene::HitsItem(it, p)) return &g;
    }
    return nullptr;
}

// The top-most target under p in the batch that root opens, its ancestors' frames, groups and clips
// applied first.
GameObject* TopInBatch(GameObject& root, Vector2 p) {
    thread_local std::vector<GameObject*> chain;
    thread_local std::vector<RectTransform::Frame> frames;
    chain.clear();
    for (GameObject* a = root.parent(); a; a = a->parent()) chain.push_back(a);
    frames.resize(chain.size());  // sized before the walk: the frames are pointed at
    WalkState st;
    for (size_t k = chain.size(); k-- > 0;) {
        GameObject& a = *chain[k];
        if (!a.activeSelf()) return nullptr;
        RectTransform::Frame& frame = frames[k];
        frame = a.transform().ComputeFrame(st.parentFrame);
        const Parts parts = ReadParts(a, st);
        if (parts.canvas && !parts.canvas->enabled()) return nullptr;
        if (Closed(st, p)) return nullptr;
        if (parts.mask) NarrowClip(st, frame, LocalRect(a, frame));
        st.parentFrame = &frame;
    }
    return TopIn(root, st, p, true);
}

}  // namespace

GameObject* UiScene::Raycast(Vector2 p) {
    const Plan& plan = CurrentPlan();
    for (auto it = plan.batches.rbegin(); it != plan.batches.rend(); ++it)
        if (GameObject* hit = TopInBatch(*it->root.get(), p)) return hit;
    return nullptr;
}

BINGO_REGISTER_COMPONENT(Canvas);
BINGO_REGISTER_COMPONENT(CanvasGroup);
BINGO_REGISTER_COMPONENT(RectMask2D);
BINGO_REGISTER_COMPONENT(Mask);
BINGO_REGISTER_COMPONENT(GraphicRaycaster);

}  // namespace engine
