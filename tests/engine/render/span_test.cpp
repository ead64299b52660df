// The painter's rows go four pixels at a time where it can and one at a time elsewhere (edge pixels
// two at a time, the odd one out alone): a pixel must come out the same whichever way its row was
// cut, so a part of a row painted alone (a clip or a damaged box starting at any column) matches the
// whole row.
#include <cmath>
#include <memory>
#include <string>

#include "engine/render/RenderFixture.h"
#include "engine/render/Texture.h"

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
        // Edges and pieces painted pixel by pixel (greyed, filled round, tinted in colour) and turned
        // ones, all across the clip's first columns: their pixels go in vector lanes or one at a time
        // depending on where the row starts.
        auto turned = [](float cx, float cy, float size, float degrees, Color c, const char* sprite) {
            Quad q = Quad::Rect(cx - size / 2, cy - size / 2, size, size, c, sprite);
            const float a = degrees * 3.14159265f / 180, h = size / 2;
            const float co = std::cos(a) * h, si = std::sin(a) * h;
            q.corners = {Vector2{cx - co + si, cy - si - co}, Vector2{cx - co - si, cy - si + co},
                         Vector2{cx + co - si, cy + si + co}, Vector2{cx + co + si, cy + si - co}};
            return q;
        };
        // A picture whose every texel differs from its neighbours, up to its edges, some of it see-through.
        static const auto busy = [] {
            Image img(64, 48);
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) {
                    uint8_t* p = img.at(x, y);
                    const int a = y < 16 ? 255 : 96 + (x * 7 + y * 3) % 160;
                    p[0] = uint8_t((x * 37 + y * 11) % 256 * a / 255);
                    p[1] = uint8_t((x * 5 + y * 53) % 256 * a / 255);
                    p[2] = uint8_t((x * 91 + y * 29) % 256 * a / 255);
                    p[3] = uint8_t(a);
                }
            return std::make_shared<const Texture>(MakeTexture(std::move(img), {64, 48}));
        }();
        auto busyQuad = [&](Quad q) {
            q.sprite.clear();
            q.texture = busy;
            return q;
        };
        list.Add(busyQuad(turned(2, 140, 170, 23, Color::white(), "")));
        list.Add(busyQuad(turned(6, 330, 120, 115, Color{1, 1, 1, 0.6f}, "")));
        Quad busyGrey = busyQuad(Quad::Rect(-50.2f, 400, 110, 90, Color::white(), ""));
        busyGrey.grey = true;
        list.Add(busyGrey);
        Quad busyRound = busyQuad(Quad::Rect(-60.6f, 520, 130, 130, Color{0.8f, 0.9f, 1, 1}, ""));
        busyRound.fillAmount = 0.7f, busyRound.fillMethod = FillMethod::Radial360;
        list.Add(busyRound);
        list.Add(turned(4, 600, 200, 30, Color::white(), "Texture/t/coin"));
        list.Add(turned(7, 830, 150, 70, Color{1, 1, 1, 0.7f}, "Texture/t/star"));
        list.Add(turned(3, 960, 90, 200, Color{0.9f, 0.6f, 0.3f, 1}, ""));
        Quad grey = Quad::Rect(-71.3f, 20, 150, 150, Color::white(), "Texture/t/coin");
        grey.grey = true;
        list.Add(grey);
        for (float fill : {0.35f, 0.8f}) {
            Quad round = Quad::Rect(fill < 0.5f ? -66.4f : -70, fill < 0.5f ? 180 : 330, 140, 140,
                                    Color{1, 1, 1, 0.9f}, "Texture/t/coin");
            round.fillAmount = fill, round.fillMethod = FillMethod::Radial360;
            list.Add(round);
        }
        list.Add(Quad::Rect(-40.7f, 1750, 97, 61, Color{1, 0.5f, 0.25f, 0.85f}, "Texture/t/star"));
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

// An upright picture's rows share their picture columns, and a row of pixels mostly reads the
// picture rows the one above it read: each row painted alone (its own clip) must match the picture
// painted whole, at every kind of step down and across.
TEST_F(SpanTest, EachRowOfAnUprightPicturePaintedAloneMatchesThePicturePaintedWhole) {
    static const auto busy = [] {
        Image img(64, 48);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                uint8_t* p = img.at(x, y);
                const int a = x < 20 ? 255 : (x * 13 + y * 7) % 256;
                p[0] = uint8_t((x * 37 + y * 11) % 256 * a / 255);
                p[1] = uint8_t((x * 5 + y * 53) % 256 * a / 255);
                p[2] = uint8_t((x * 91 + y * 29) % 256 * a / 255);
                p[3] = uint8_t(a);
            }
        return std::make_shared<const Texture>(MakeTexture(std::move(img), {64, 48}));
    }();
    struct Case {
        float x, w, h, alpha;
        const char* what;
    };
    const Case cases[] = {
        {10.25f, 53, 41, 1, "shrunk a little both ways"},
        {80.5f, 101, 70.5f, 1, "enlarged both ways"},
        {200.75f, 37, 29, 1, "shrunk by more than half"},
        {250, 150, 48, 1, "stretched across only"},
        {420, 128, 96, 1, "twice its size"},
        {560.5f, 64, 107, 1, "stretched down only"},
        {640.3f, 90, 66, 0.6f, "enlarged and faded"},
        {750, 173, 131, 1, "enlarged to a part texel"},
    };
    constexpr float kTop = 600, kRows = 140;  // every case lies inside these canvas rows
    auto scene = [&](bool rowByRow) {
        DrawList list;
        list.Add(Quad::Rect(0, 0, kW, kH, Color{0.2f, 0.3f, 0.5f, 1}));
        for (float y = kTop - 2; y < kTop + kRows + 2; ++y) {
            if (rowByRow) list.PushClipRect({0, y, float(kW), 1});
            for (const Case& c : cases) {
                Quad q = Quad::Rect(c.x, kTop + 0.4f, c.w, c.h, Color{1, 1, 1, c.alpha}, "");
                q.texture = busy;
                list.Add(q);
            }
            if (rowByRow) list.PopClipRect();
            if (!rowByRow) break;
        }
        return list;
    };
    const Image whole = Paint(scene(false)), rows = Paint(scene(true));
    for (const Case& c : cases) {
        long long differing = 0, painted = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = int(c.x) - 2; x < int(c.x + c.w) + 2; ++x) {
                differing += At(rows, x, y) != At(whole, x, y);
                painted += At(whole, x, y) != At(whole, 1070, y);
            }
        EXPECT_EQ(differing, 0) << c.what;
        EXPECT_GT(painted, c.w * c.h / 2) << c.what;
    }
}

}  // namespace
