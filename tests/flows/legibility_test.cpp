#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/draw/SceneDraw.h"
#include "engine/render/Fonts.h"
#include "engine/render/Image.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Viewport.h"
#include "game/bingo/EndPanel.h"
#include "game/bingo/GamePanel.h"
#include "game/home/HomePanel.h"
#include "support/BonusHost.h"
#include "support/TextInk.h"

// Every text a screen shows, on every skin, stands out from what is behind it. Each screen is
// painted twice in software as a screenshot is: as it is, and with its texts left out (what the
// letters sit on). For each label of the screen in front, the pixels at the heart of its letters
// (glyph coverage at least 3/4) are compared between the two pictures by the WCAG 2 contrast ratio of
// their luminances; the label passes when nine pixels in ten reach 4.5:1, or 3:1 for large text
// (at least 24 px, or 18.66 px bold, at 540 x 960: WCAG's large text). Greyed labels (a control that
// cannot be pressed now) are left out, as WCAG leaves out inactive controls, and so is a label no
// pixel of which shows (masked, or waiting under another control).
//
// BINGO_LEGIBILITY_SHOTS=DIR keeps the pictures (DIR/<skin>-<screen>.png) to look at.
namespace {

namespace render = engine::render;

struct Skin {
    const char* name;
    const char* scene;
    const char* card;
};
// Each scene skin with a card skin beside it: every skin of the shop's table is worn once.
const Skin kSkins[] = {
    {"classic", "Texture/bg/bj", "Texture/bg/zhudiban"},
    {"beach", "Texture/skins/scene_beach", "Texture/skins/card_ocean"},
    {"garden", "Texture/skins/scene_garden", "Texture/skins/card_candy"},
    {"carnival", "Texture/skins/scene_carnival", "Texture/skins/card_starry"},
};

double Luminance(const uint8_t* p) {
    auto lin = [](uint8_t v) {
        double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}

double Contrast(const uint8_t* a, const uint8_t* b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool Under(engine::GameObject* go, engine::GameObject* root) {
    for (; go; go = go->transform().parent() ? go->transform().parent()->gameObject() : nullptr)
        if (go == root) return true;
    return false;
}

class LegibilityTest : public BonusHost {
protected:
    struct Finding {
        std::string label, text;
        double ratio, needed;
    };

    // The labels under `root` on the current frame that fall short, at one window size.
    std::vector<Finding> Check(const std::string& rootPath, const std::string& shot, int w, int h) {
        std::vector<Finding> found;
        engine::GameObject* root = UI(rootPath);
        EXPECT_NE(root, nullptr) << rootPath;
        if (!root) return found;
        std::vector<engine::DrawItem> items;
        engine::UiScene::Collect(items);
        render::DrawList all, bare;
        engine::BuildDrawList(items, all);
        for (const auto& c : all.commands())
            if (!std::holds_alternative<render::Text>(c)) {
                if (auto* q = std::get_if<render::Quad>(&c)) bare.Add(*q);
                if (auto* p = std::get_if<render::PushClip>(&c)) bare.PushClipRect(p->rect);
                if (std::holds_alternative<render::PopClip>(c)) bare.PopClipRect();
            }
        render::Image full(w, h), back(w, h);
        render::SoftwareRenderer().Render(all, full);
        render::SoftwareRenderer().Render(bare, back);
        if (const char* dir = std::getenv("BINGO_LEGIBILITY_SHOTS")) {
            std::filesystem::create_directories(dir);
            render::WritePng(full, std::string(dir) + "/" + shot + "-" + std::to_string(w) + "x" +
                                       std::to_string(h) + ".png");
        }
        render::Viewport vp = render::Viewport::Fit(w, h);
        auto& fonts = render::Fonts::Shared();
        EXPECT_TRUE(fonts.available());
        // The letters' boxes in drawing order: a label that a later one lies over is covered, which
        // is the layout's business, not a matter of contrast.
        std::vector<std::pair<const engine::DrawItem*, InkBox>> inks;
        for (const engine::DrawItem& it : items)
            if (it.graphic->tags() & engine::kTagText)
                if (auto ink = TextInk(*static_cast<engine::Text*>(it.graphic), vp.scale))
                    inks.push_back({&it, *ink});
        auto covered = [&](const engine::DrawItem& it) {
            auto self = std::find_if(inks.begin(), inks.end(), [&](const auto& p) { return p.first == &it; });
            if (self == inks.end()) return false;
            return std::any_of(self + 1, inks.end(), [&](const auto& p) {
                const InkBox &a = self->second, &b = p.second;
                return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
            });
        };
        for (const engine::DrawItem& it : items) {
            if (!(it.graphic->tags() & engine::kTagText) || covered(it)) continue;
            auto* label = static_cast<engine::Text*>(it.graphic);
            if (!Under(label->gameObject(), root) || label->material()) continue;
            render::DrawList one;
            engine::BuildDrawList(std::vector<engine::DrawItem>{it}, one);
            const render::Text* t = nullptr;
            for (const auto& c : one.commands())
                if (auto* p = std::get_if<render::Text>(&c)) t = p;
            if (!t) continue;
            // A label turned with its parents (the wheel's) turns its upright letters about the
            // middle of its box, as the renderer does: on screen (y down) an offset (x, y) goes to
            // (c x + s y, -s x + c y).
            float turn = std::remainder(t->rotation, 360.f) * 3.14159265f / 180.f;
            float tc = std::cos(turn), ts = std::sin(turn);
            Vector2Px mid = ToPx(vp, t->rect.x + t->rect.w * 0.5f, t->rect.y + t->rect.h * 0.5f);
            fonts.Trim();
            render::TextBlock block = render::LayoutText(fonts, *t, vp.scale);
            Vector2Px topLeft = ToPx(vp, t->rect.x, t->rect.y + t->rect.h);
            float wpx = t->rect.w * vp.scale, hpx = t->rect.h * vp.scale;
            int col = int(t->alignment) % 3, row = int(t->alignment) / 3;
            float voff = row == 0 ? 0 : row == 1 ? (hpx - block.height) * 0.5f : hpx - block.height;
            // Where the label may show: its clips, the picture.
            float cx0 = 0, cy0 = 0, cx1 = float(w), cy1 = float(h);
            if (it.clipped) {
                Vector2Px a = ToPx(vp, it.clip.x, it.clip.y + it.clip.height),
                          b = ToPx(vp, it.clip.x + it.clip.width, it.clip.y);
                cx0 = std::max(cx0, a.x), cy0 = std::max(cy0, a.y), cx1 = std::min(cx1, b.x),
                cy1 = std::min(cy1, b.y);
            }
            std::vector<double> ratios;
            for (const auto& pg : block.glyphs) {
                const render::Glyph& g = fonts.GetGlyph(pg.px, pg.bold, pg.c);
                float lw = block.lineWidths[size_t(pg.line)];
                float hoff = col == 0 ? 0 : col == 1 ? (wpx - lw) * 0.5f : wpx - lw;
                int gx = int(std::lround(topLeft.x + hoff + pg.x)) + g.left;
                int gy = int(std::lround(topLeft.y + voff + pg.baseline)) - g.top;
                for (int y = 0; y < g.height; ++y)
                    for (int x = 0; x < g.width; ++x) {
                        if (g.alpha[size_t(y * g.width + x)] < 192) continue;
                        float ux = float(gx + x) + 0.5f - mid.x, uy = float(gy + y) + 0.5f - mid.y;
                        int px = int(std::floor(mid.x + tc * ux + ts * uy)),
                            py = int(std::floor(mid.y - ts * ux + tc * uy));
                        if (px < cx0 || py < cy0 || px >= cx1 || py >= cy1) continue;
                        ratios.push_back(Contrast(full.at(px, py), back.at(px, py)));
                    }
            }
            // Mostly out of sight (masked, or a ball waiting under the call button): what covers a
            // label is the layout test's business.
            if (ratios.empty() ||
                std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > 1.05; }) * 4 <
                    long(ratios.size()))
                continue;
            std::nth_element(ratios.begin(), ratios.begin() + long(ratios.size() / 10), ratios.end());
            double worst = ratios[ratios.size() / 10];
            // Pixel size at 540 x 960, whatever the window.
            float px540 = t->fontSize * 0.5f;
            bool large = px540 >= 24.f || (t->bold && px540 >= 18.66f);
            double needed = large ? 3.0 : 4.5;
            if (worst < needed) found.push_back({Path(label->gameObject(), root), t->text, worst, needed});
        }
        return found;
    }

    // Every window size, every label: one failure line each.
    void Expect(const std::string& rootPath, const std::string& screen, const Skin& skin) {
        for (auto [w, h] : {std::pair{540, 960}, std::pair{1366, 768}}) {
            for (const Finding& f : Check(rootPath, std::string(skin.name) + "-" + screen, w, h))
                ADD_FAILURE() << skin.name << " / " << screen << " at " << w << "x" << h << ": " << f.label
                              << " \"" << f.text << "\" " << f.ratio << ":1, needs " << f.needed << ":1";
        }
    }

private:
    struct Vector2Px {
        float x, y;
    };
    static Vector2Px ToPx(const render::Viewport& vp, float x, float y) {
        auto p = vp.ToPixel({x, y});
        return {p.x, p.y};
    }
    static std::string Path(engine::GameObject* go, engine::GameObject* root) {
        std::string path;
        for (; go && go != root;
             go = go->transform().parent() ? go->transform().parent()->gameObject() : nullptr)
            path = path.empty() ? go->name() : go->name() + "/" + path;
        return path;
    }
};

TEST_F(LegibilityTest, EveryTextOfEveryScreenStandsOutOnEverySkin) {
    for (const Skin& skin : kSkins) {
        SCOPED_TRACE(skin.name);
        if (ActiveAt("layer:1/HomePanel") || UI("layer:2/GamePanel")) {
            // The next skin on the same game: the shop's own way of putting one on.
            if (auto* game = UI("layer:2/GamePanel"))
                UIManager::Instance()->ClosePanel(game->GetComponent<GamePanel>());
            UIManager::Instance()->ShowByName("HomePanel", 1);
            driver.Step();
        } else {
            PlainAwardsAndNoTutorials();
            GameData::Gold(250000);
            GameData::DL(12.5f);
            GameData::SetData<int>("Hp", 10);
            Boot();
            ASSERT_TRUE(driver.RunUntil([this] { return ActiveAt("layer:1/HomePanel"); }, 10));
        }
        GameData::SetSkin(101, skin.card);
        GameData::SetSkin(102, skin.scene);
        driver.RunFor(1.5);
        Expect("layer:1/HomePanel", "home", skin);

        ASSERT_TRUE(Click("layer:1/HomePanel/Bottom/ShopBtn"));
        driver.RunFor(1.5);
        Expect("layer:5/ShopPanel", "shop", skin);
        ASSERT_TRUE(Click("layer:5/ShopPanel/Box/Tabs/BagBtn"));
        driver.RunFor(1.5);
        Expect("layer:5/ShopPanel", "bag", skin);
        ASSERT_TRUE(Click("layer:5/ShopPanel/Box/CloseBtn"));
        driver.RunFor(1.5);

        // The dialogs the home screen opens.
        struct Dialog {
            const char *button, *panel, *name;
        };
        for (Dialog d : {Dialog{"Bottom/HelpBtn", "layer:5/HelpPanel", "help"},
                         Dialog{"Bottom/PrizeBtn", "layer:5/PrizePanel", "prizes"},
                         Dialog{"Bottom/ScratchBtn", "layer:5/ScratchPanel", "scratch"}}) {
            ASSERT_TRUE(Click(std::string("layer:1/HomePanel/") + d.button)) << d.name;
            driver.RunFor(1.5);
            Expect(d.panel, d.name, skin);
            if (auto* ui = UI(d.panel)->GetComponent<BaseUI>()) UIManager::Instance()->ClosePanel(ui);
            driver.RunFor(1.0);
            ASSERT_FALSE(ActiveAt(d.panel)) << d.name;
        }

        ASSERT_TRUE(Click("layer:1/HomePanel/Top/SetBtn"));
        driver.RunFor(1.5);
        Expect("layer:5/SettingPanel", "settings", skin);
        ASSERT_TRUE(Click("layer:5/SettingPanel/Box/CloseBtn"));
        driver.RunFor(1.5);

        for (int cards : {1, 2, 4}) {
            if (auto* game = UI("layer:2/GamePanel"))
                UIManager::Instance()->ClosePanel(game->GetComponent<GamePanel>());
            UIManager::Instance()->ClosePanel(HomePanel::Instance());
            auto* game =
                dynamic_cast<GamePanel*>(UIManager::Instance()->ShowByName("GamePanel", 2, {Value(cards)}));
            ASSERT_NE(game, nullptr);
            driver.RunFor(1.5);
            Expect("layer:2/GamePanel", "game" + std::to_string(cards) + "-start", skin);
            for (int i = 0; i < 6; ++i) {
                game->CallBallClick();
                driver.RunFor(0.4);
            }
            Expect("layer:2/GamePanel", "game" + std::to_string(cards), skin);
        }
        auto* game = UI("layer:2/GamePanel")->GetComponent<GamePanel>();
        // The wheel, once it has slid in and stopped turning (its award panel put away first).
        game->OpenTurnTable(1);
        driver.RunFor(1.5);
        Expect("layer:2/GamePanel/Turntable", "wheel", skin);
        PlayOut(*game);
        game->OpenSlotGame(1, false);
        driver.RunFor(1.0);
        Expect("layer:2/GamePanel/SlotGame", "slots", skin);
        // Its last spin rolling: no spin left, the button greyed.
        ASSERT_TRUE(Click(kSpinBtn));
        driver.RunFor(0.5);
        Expect("layer:2/GamePanel/SlotGame", "slots-rolling", skin);
        for (int i = 0; i < 120 && game->spinLock; ++i) {
            driver.RunFor(0.1);
            if (AwardSource() == "TurnTable") CollectAward();
        }
        PlayOut(*game);

        GameData::lastDL = 0.5f;
        GameData::lastGold = 12500;
        GameData::lastKey = 20;
        UIManager::Instance()->Show<EndPanel>(5, {Value(4)});
        driver.RunFor(1.5);
        Expect("layer:5/EndPanel", "end", skin);
        UIManager::Instance()->ClosePanel(
            UIManager::Instance()->FindUI<EndPanel>()->GetComponent<EndPanel>());
        driver.Step();
    }
}

}  // namespace
