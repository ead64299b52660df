#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "core/I18NMgr.h"
#include "engine/draw/SceneDraw.h"
#include "engine/render/Fonts.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Viewport.h"
#include "support/PanelFixture.h"

using namespace engine;

namespace {

// Every label of the shipped templates in English, and every one that names a language key in
// Chinese (the others show their English there too): its letters stay inside its box (the box's width, and
// its height), as the renderer lays them out at the 540 x 960 window's scale and at the 1366 x 768 screen's,
// with best fit and wrapping as the label asks. Measured in the label's own units, so a scaled or turned
// parent changes nothing.
class LabelFit : public PanelFixture {
protected:
    void TearDown() override {
        I18NMgr::ResetForTests();
        PanelFixture::TearDown();
    }

    struct Overflow {
        float left, right, top, bottom;  // canvas units past each edge (0: inside)
    };

    // How far the label's letters run past its box at a pixel scale; none when it draws nothing.
    static std::optional<Overflow> Overflows(Text& label, float scale) {
        Rect r = label.gameObject()->transform().rect();
        DrawItem it;
        it.graphic = &label;
        it.local = r;
        it.corners = {Vector2{r.xMin(), r.yMin()}, Vector2{r.xMin(), r.yMax()}, Vector2{r.xMax(), r.yMax()},
                      Vector2{r.xMax(), r.yMin()}};
        render::DrawList list;
        BuildDrawList(std::vector<DrawItem>{it}, list);
        const render::Text* t = nullptr;
        for (const auto& c : list.commands())
            if (auto* p = std::get_if<render::Text>(&c)) t = p;
        auto& fonts = render::Fonts::Shared();
        if (!t) return std::nullopt;
        fonts.Trim();
        render::TextBlock block = render::LayoutText(fonts, *t, scale);
        float wpx = t->rect.w * scale, hpx = t->rect.h * scale;
        int col = int(t->alignment) % 3, row = int(t->alignment) / 3;
        float voff = row == 0 ? 0 : row == 1 ? (hpx - block.height) * 0.5f : hpx - block.height;
        std::optional<Overflow> out;
        for (const auto& pg : block.glyphs) {
            const render::Glyph& g = fonts.GetGlyph(pg.px, pg.bold, pg.c);
            if (g.alpha.empty()) continue;
            float lw = block.lineWidths[size_t(pg.line)];
            float hoff = col == 0 ? 0 : col == 1 ? (wpx - lw) * 0.5f : wpx - lw;
            // Pixels from the box's top-left corner, as the renderer rounds the pen.
            float x0 = std::round(hoff + pg.x) + float(g.left),
                  y0 = std::round(voff + pg.baseline) - float(g.top);
            Overflow o{std::max(0.f, -x0), std::max(0.f, x0 + float(g.width) - wpx), std::max(0.f, -y0),
                       std::max(0.f, y0 + float(g.height) - hpx)};
            if (!out) out = Overflow{0, 0, 0, 0};
            out->left = std::max(out->left, o.left / scale),
            out->right = std::max(out->right, o.right / scale);
            out->top = std::max(out->top, o.top / scale),
            out->bottom = std::max(out->bottom, o.bottom / scale);
        }
        return out;
    }

    void Use(const std::string& language) {
        I18NMgr::ResetForTests();
        I18NMgr::RefreshLanguageListInfo();
        // As the game starts: English first, the other language over it.
        I18NMgr::ChangeLanguage(*I18NMgr::FindLanguage("en"));
        if (language != "en") I18NMgr::ChangeLanguage(*I18NMgr::FindLanguage(language));
    }
};

TEST_F(LabelFit, EveryKeyedLabelOfTheShippedTemplatesFitsItsBoxInEachLanguage) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(render::Fonts::Shared().available());
    // A pixel's rounding either way at the smaller scale.
    const float slack = 1 / render::Viewport::Fit(1366, 768).scale;
    std::map<std::string, int> checked;
    for (const char* language : {"en", "cn"}) {
        Use(language);
        for (const char* folder : {"UI", "Prefab"}) {
            const fs::path top = fs::path(BINGO_SOURCE_DIR) / "assets" / folder;
            std::vector<fs::path> files;
            for (auto& e : fs::recursive_directory_iterator(top))
                if (e.path().extension() == ".json") files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (const fs::path& path : files) {
                std::ifstream in(path, std::ios::binary);
                std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                auto tpl = TemplateLoader::Parse(json, path.string());
                ASSERT_NE(tpl, nullptr) << path;
                GameObject* copy = Instantiate(*tpl, ui->FindLayer(10));
                driver.Step();
                std::string name = fs::relative(path, top.parent_path()).replace_extension().string();
                for (Text* label : copy->GetComponentsInChildren<Text>(true)) {
                    if (label->text().empty() || (label->key().empty() && language != std::string("en")))
                        continue;
                    ++checked[language];
                    if (!label->key().empty() && language == std::string("en")) ++checked["keyed"];
                    // A label that fades in keeps its layout: measured as if shown.
                    Color c = label->color();
                    if (c.a <= 0) label->color({c.r, c.g, c.b, 1});
                    for (auto [w, h] : {std::pair{540, 960}, std::pair{1366, 768}}) {
                        auto o = Overflows(*label, render::Viewport::Fit(w, h).scale);
                        if (!o) continue;
                        if (o->left > slack || o->right > slack || o->top > slack || o->bottom > slack) {
                            std::ostringstream past;
                            past << "left " << o->left << ", right " << o->right << ", top " << o->top
                                 << ", bottom " << o->bottom;
                            ADD_FAILURE()
                                << name << ": " << label->gameObject()->Path() << " in " << language
                                << " (key " << label->key() << ") \"" << label->text() << "\" at " << w << "x"
                                << h << " runs past its box by " << past.str() << " canvas units";
                        }
                    }
                }
                DestroyImmediate(copy);
            }
        }
    }
    EXPECT_GE(checked["en"], 100);
    EXPECT_EQ(checked["cn"], checked["keyed"]);
}

}  // namespace
