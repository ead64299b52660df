// The painter's rows go four pixels at a time where it can and one at a time elsewhere: a pixel must
// come out the same whichever way its row was cut, so a part of a row painted alone (a clip or a
// damaged box starting at any column) matches the whole row.
#include <string>

#include "engine/render/RenderFixture.h"

using namespace engine;
using namespace engine::render;

namespace {

constexpr int kW = 1080, kH = 1920;  // one pixel a canvas unit: positions choose the texel blend

class SpanTest : public RenderFixture {
protected:
    void SetUp() override {
        sprites.LoadManifest(R"({"sprites": [
            {"path": "Texture/t/coin", "kind": "coin", "size": [120, 120]},
            {"path": "Texture/t/star", "kind": "star", "size": [90, 80], "color": "#ffcc00"}]})");
    }

    // Pictures at their own size (whole and part texels), shrunk, enlarged and faded, over a
    // picture and over plain colour; then a clip from column x0 on, when asked.
    static DrawList Scene(int clipX0) {
        DrawList list;
        list.Add(Quad::Rect(0, 0, kW, kH, Color{0.2f, 0.3f, 0.5f, 1}));
        if (clipX0 >= 0) list.PushClipRect({float(clipX0), 0, 500, float(kH)});
        list.Add(Quad::Rect(0, 1000, 700, 700, Color{1, 1, 1, 0.8f}, "Texture/t/star"));
        const float sizes[] = {120, 120, 84, 250, 61};
        const float xs[] = {10, 150.25f, 300.5f, 13.75f, 401.3f};
        for (int i = 0; i < 5; ++i) {
            float s = sizes[i], x = xs[i], y = 1100 + float(i) * 90.4f;
            list.Add(Quad::Rect(x, y, s, s, Color::white(), "Texture/t/coin"));
            list.Add(Quad::Rect(x + 20, y + 300, s, s, Color{1, 1, 1, 0.55f}, "Texture/t/coin"));
        }
        list.Add(Quad::Rect(5.5f, 200, 480, 300, Color{1, 1, 1, 0.4f}));
        if (clipX0 >= 0) list.PopClipRect();
        return list;
    }

    Image Paint(const DrawList& list) {
        SoftwareRenderer fresh(sprites);
        fresh.threads = 1;
        Image img(kW, kH);
        fresh.Render(list, img);
        return img;
    }
};

TEST_F(SpanTest, APartOfARowPaintedAloneMatchesTheWholeRow) {
    Image whole = Paint(Scene(-1));
    for (int x0 = 0; x0 < 9; ++x0) {
        Image part = Paint(Scene(x0));
        long long differing = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = x0 + 1; x < x0 + 499; ++x)  // the clip's own edge columns are smoothed
                differing += At(part, x, y) != At(whole, x, y);
        EXPECT_EQ(differing, 0) << "clip from column " << x0;
    }
}

}  // namespace
