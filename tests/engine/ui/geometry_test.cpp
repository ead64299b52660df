/*
 * Checks how anchors, pivot, anchored position and size delta combine into a rectangle, reading
 * the results back as world corners, local positions and sizes. Root objects are measured against
 * the 1080 x 1920 canvas, children against their parent's rectangle. Later tests go the other way,
 * setting a world position, offsets or a final size and checking the values derived from them.
 * Expected numbers are worked out by hand and mostly compared with a small tolerance.
 */
#include <gtest/gtest.h>

#include "support/UiFixture.h"

using namespace engine;

namespace {

class GeometryTest : public UiFixture {};

void ExpectNear(Vector2 a, Vector2 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
}

// A root object sits in the whole 1080 x 1920 canvas, origin lower left, y up.
TEST_F(GeometryTest, AnchorsPivotAndOffsetsPlaceARootRectangle) {
    // The first five vectors are inputs; the last three are the expected lower left corner, upper
    // right corner and local position of the pivot.
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, pos, size;
        Vector2 worldMin, worldMax, localPos;
    };
    // The size is the anchors' span plus sizeDelta: the stretched case gives 1080 - 100 by 1920 -
    // 200, or 980 x 1720, centred on (540, 960). With both anchors in one point the span is zero.
    // For the lower right corner the pivot lands at (1080 - 10, 0 + 10) = (1070, 10), and the 50 x
    // 50 box extends left and up from it.
    const Case cases[] = {
        {"centred",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {100, 100},
         {490, 910},
         {590, 1010},
         {540, 960}},
        {"lower left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {110, 70}, {10, 20}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-100, -200},
         {50, 100},
         {1030, 1820},
         {540, 960}},
        {"hung from the top",
         {.5f, 1},
         {.5f, 1},
         {.5f, 1},
         {0, -100},
         {200, 80},
         {440, 1740},
         {640, 1820},
         {540, 1820}},
        {"lower right corner",
         {1, 0},
         {1, 0},
         {1, 0},
         {-10, 10},
         {50, 50},
         {1020, 10},
         {1070, 60},
         {1070, 10}},
        {"a band across",
         {0, .5f},
         {1, .5f},
         {.5f, .5f},
         {0, 200},
         {0, 100},
         {0, 1110},
         {1080, 1210},
         {540, 1160}},
    };
    for (const auto& c : cases) {
        auto* go = GameObject::Create(c.what);
        auto& rt = go->transform();
        rt.anchorMin(c.anchorMin);
        rt.anchorMax(c.anchorMax);
        rt.pivot(c.pivot);
        rt.anchoredPosition(c.pos);
        rt.sizeDelta(c.size);
        // Corner 0 is the lower left and corner 2 the upper right, so these two fix an unturned
        // rectangle.
        auto corners = rt.GetWorldCorners();
        ExpectNear(corners[0].xy(), c.worldMin, c.what);
        ExpectNear(corners[2].xy(), c.worldMax, c.what);
        ExpectNear(rt.localPosition().xy(), c.localPos, c.what);
        ExpectNear(rt.size(), c.worldMax - c.worldMin, c.what);
        // rect() is measured from the pivot: hung from the top, with pivot (.5, 1) and size 200 x
        // 80, its minimum is (-100, -80).
        ExpectNear(rt.rect().min(), {-c.pivot.x * rt.size().x, -c.pivot.y * rt.size().y}, c.what);
        ExpectNear(rt.worldCenter(), (c.worldMin + c.worldMax) / 2, c.what);
    }
}

TEST_F(GeometryTest, ChildAnchorsCountFromTheParentsRectangleNotItsPivot) {
    auto* parent = GameObject::Create("Parent");
    parent->transform().pivot({0, 0});
    parent->transform().sizeDelta({400, 400});  // spans (540, 960) to (940, 1360)
    auto* child = GameObject::Create("Child", parent);
    child->transform().anchorMin({1, 1});
    child->transform().anchorMax({1, 1});
    child->transform().pivot({1, 1});
    child->transform().sizeDelta({50, 50});
    auto c = child->transform().GetWorldCorners();
    ExpectNear(c[0].xy(), {890, 1310}, "lower left");
    ExpectNear(c[2].xy(), {940, 1360}, "upper right");
    // The local position counts from the parent's pivot, here its lower left corner, so the far
    // corner reads as (400, 400).
    ExpectNear(child->transform().localPosition().xy(), {400, 400}, "local");

    // Offsets of a stretched child read and write as distances from the anchors.
    child->transform().anchorMin({0, 0});
    child->transform().offsetMin({10, 20});
    child->transform().offsetMax({-30, -40});
    // The anchors now span the parent's 400 x 400, so the margins leave 400 - 10 - 30 = 360 by 400
    // - 20 - 40 = 340, starting at (540 + 10, 960 + 20).
    ExpectNear(child->transform().size(), {360, 340}, "stretched size");
    ExpectNear(child->transform().GetWorldCorners()[0].xy(), {550, 980}, "stretched corner");
    ExpectNear(child->transform().offsetMin(), {10, 20}, "offsetMin");
    ExpectNear(child->transform().offsetMax(), {-30, -40}, "offsetMax");
}

TEST_F(GeometryTest, WorldPositionThroughATurnedAndScaledParent) {
    auto* parent = GameObject::Create("Parent");
    parent->transform().localRotationZ(90);
    parent->transform().localScale({2, 2, 1});
    auto* child = GameObject::Create("Child", parent);
    child->transform().anchoredPosition({10, 0});
    // (10, 0) doubled and turned a quarter counter-clockwise.
    ExpectNear(child->transform().position().xy(), {540, 980}, "child");
    // The child has no turn or scale of its own, so both values come from the parent.
    EXPECT_NEAR(child->transform().eulerAngles().z, 90, 1e-3);
    EXPECT_NEAR(child->transform().lossyScale().x, 2, 1e-6);

    // Setting a world position has to undo the parent's turn and scale. The offset from the parent
    // is (-440, -760); turned back a quarter and halved, it becomes (-380, 220) in the parent's
    // space.
    child->transform().position({100, 200, 0});
    ExpectNear(child->transform().position().xy(), {100, 200}, "set world");
    ExpectNear(child->transform().InverseTransformPoint(child->transform().TransformPoint({3, 4})), {3, 4},
               "round trip");

    // Moving under another parent keeps the anchored position, not the world one.
    Vector2 before = child->transform().anchoredPosition();
    child->SetParent(nullptr);
    ExpectNear(child->transform().anchoredPosition(), before, "reparented");
}

TEST_F(GeometryTest, AnglesReadBackInOneTurn) {
    auto& rt = GameObject::Create("Wheel")->transform();
    // Whole turns drop out and negative angles wrap upwards: 725 - 720 = 5, -90 + 360 = 270, and
    // -2520 is exactly seven turns back. A full turn reads as 0, not 360.
    const std::pair<float, float> cases[] = {{-90, 270}, {725, 5}, {360, 0}, {-2520 + 45, 45}};
    for (auto [set, read] : cases) {
        rt.localEulerAngles({0, 0, set});
        EXPECT_NEAR(rt.localEulerAngles().z, read, 1e-3) << set;
    }
}

TEST_F(GeometryTest, SetSizeKeepsTheAnchors) {
    auto* parent = GameObject::Create("Parent");
    parent->transform().sizeDelta({500, 300});
    auto* child = GameObject::Create("Child", parent);
    Stretch(*child);
    child->transform().SetSize({400, 100});
    // The stretched child spans the parent's 500 x 300, so a size of 400 x 100 is stored as the
    // difference (-100, -200).
    ExpectNear(child->transform().sizeDelta(), {-100, -200}, "delta");
    child->transform().SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 250);
    // Only the height was set, so the 400 width from SetSize must survive.
    ExpectNear(child->transform().size(), {400, 250}, "size");
    EXPECT_EQ(child->transform().anchorMax(), Vector2(1, 1));
}

}  // namespace
