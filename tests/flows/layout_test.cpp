#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"
#include "engine/render/Viewport.h"
#include "game/bingo/BaseBingoGame.h"
#include "game/bingo/EndPanel.h"
#include "game/bingo/GamePanel.h"
#include "support/BonusHost.h"
#include "support/TextInk.h"

// What a player sees must not sit on what a player reads or taps: checked on the laid-out screens,
// in canvas space.
namespace {

struct Box {
    float left, bottom, right, top;
    bool Overlaps(const Box& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
    bool Inside(const Box& o) const {
        return left >= o.left && right <= o.right && bottom >= o.bottom && top <= o.top;
    }
};

// Letters rasterise differently at each pixel size: the 540 x 960 window and the 1366 x 768 screen
// (the window fitted to its height).
const float kScales[] = {engine::render::Viewport::Fit(540, 960).scale,
                         engine::render::Viewport::Fit(1366, 768).scale};
const Box kCanvas{0, 0, 1080, 1920};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.left << ", " << b.bottom << " .. " << b.right << ", " << b.top << "]";
}

class LayoutTest : public BonusHost {
protected:
    Box BoxAt(const std::string& path) {
        engine::GameObject* go = UI(path);
        EXPECT_NE(go, nullptr) << path;
        if (!go) return {};
        auto c = go->transform().GetWorldCorners();
        return {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                std::max(c[0].y, c[2].y)};
    }
    // The box a label's letters cover at a pixel scale; an empty box for one that draws nothing.
    Box InkAt(engine::GameObject& go, float scale) {
        auto* text = go.GetComponent<engine::Text>();
        auto ink = text ? TextInk(*text, scale) : std::nullopt;
        return ink ? Box{ink->left, ink->bottom, ink->right, ink->top} : Box{};
    }
    // Each counter's "+" inside its pill and clear of its number; the pills apart from one another
    // and from the bar's round buttons.
    void CheckTopBar(const std::string& top, const std::string& roundButton) {
        struct Pill {
            const char *pill, *text, *plus;
        };
        std::vector<Box> taken{BoxAt(top + "/" + roundButton)};
        for (Pill p : {Pill{"DlBtn", "DlTxt", "Dl2Btn"}, Pill{"GoldBtn", "GoldTxt", "Gold2Btn"},
                       Pill{"ZmazonBtn", "AmazonTxt", "Zmazon2Btn"}}) {
            SCOPED_TRACE(p.pill);
            std::string base = top + "/" + p.pill;
            Box pill = BoxAt(base), text = BoxAt(base + "/" + p.text), plus = BoxAt(base + "/" + p.plus);
            EXPECT_TRUE(plus.Inside(pill)) << plus << " in " << pill;
            EXPECT_TRUE(text.Inside(pill)) << text << " in " << pill;
            EXPECT_FALSE(text.Overlaps(plus)) << text << " and " << plus;
            EXPECT_FALSE(text.Overlaps(BoxAt(base + "/Icon"))) << text;
            for (const Box& other : taken) EXPECT_FALSE(pill.Overlaps(other)) << pill << " and " << other;
            taken.push_back(pill);
        }
    }

    GamePanel* game_ = nullptr;
};

TEST_F(LayoutTest, TheHomeScreensTopBarKeepsEachPlusInItsPill) {
    for (int id : {1, 2, 3}) GameData::SetData<int>("Guide_" + std::to_string(id), 1);
    Boot();
    ASSERT_TRUE(driver.RunUntil([this] { return ActiveAt("layer:1/HomePanel"); }, 10));
    CheckTopBar("layer:1/HomePanel/Top", "SetBtn");
}

// In every card layout: the rack inside the screen's edges with the call button inside it; the key
// tip, up at the start of a game, inside the rack and clear of the keys, the box bar and every card's
// B-I-N-G-O letters, and gone with the first call; after enough calls to fill the rack the four
// daubable calls inside its window and clear of the call button and the cat; the count and its
// caption apart.
TEST_F(LayoutTest, TheGameScreenKeepsTheRackTheCatAndTheKeyTipClear) {
    for (int cards : {1, 2, 4}) {
        SCOPED_TRACE(std::to_string(cards) + " cards");
        if (!game_) {
            PlainAwardsAndNoTutorials();
            game_ = BootAndOpenGame(cards);
        } else {
            UIManager::Instance()->ClosePanel(game_);
            driver.Step();
            game_ =
                dynamic_cast<GamePanel*>(UIManager::Instance()->ShowByName("GamePanel", 2, {Value(cards)}));
            driver.Step();
        }
        ASSERT_NE(game_, nullptr);
        const std::string g = "layer:2/GamePanel";
        if (cards == 1) CheckTopBar(g + "/Top", "CloseGameBtn");

        Box rack = BoxAt(g + "/Rack"), call = BoxAt(g + "/Rack/CallBallBtn");
        EXPECT_TRUE(rack.Inside(kCanvas)) << rack;
        EXPECT_GT(rack.left, kCanvas.left) << "the rack stands off the screen's edge";
        EXPECT_LT(rack.right, kCanvas.right) << "the rack stands off the screen's edge";
        EXPECT_TRUE(call.Inside(rack)) << call << " in " << rack;

        ASSERT_TRUE(ActiveAt(g + "/Rack/Tips"));
        Box tip = BoxAt(g + "/Rack/Tips");
        EXPECT_TRUE(tip.Inside(rack)) << tip << " in " << rack;
        for (const char* other : {"Rack/CallBallBtn", "Bonus/Keys", "Bonus/Box", "Top"})
            EXPECT_FALSE(tip.Overlaps(BoxAt(g + "/" + other))) << tip << " and " << other;
        for (float scale : kScales)
            EXPECT_TRUE(InkAt(*UI(g + "/Rack/Tips/Text"), scale).Inside(tip)) << scale;
        for (size_t i = 0; i < game_->cards().size(); ++i) {
            auto* letters = game_->cards()[i]->gameObject()->Find("Letters");
            ASSERT_NE(letters, nullptr);
            auto c = letters->transform().GetWorldCorners();
            Box l{c[0].x, c[0].y, c[2].x, c[2].y};
            EXPECT_FALSE(tip.Overlaps(l)) << "card " << i << ": " << tip << " and " << l;
        }

        for (int i = 0; i < 7; ++i) {
            game_->CallBallClick();
            driver.RunFor(0.35);
            EXPECT_FALSE(ActiveAt(g + "/Rack/Tips")) << "the tip gives the rack's slots back";
        }
        UI(g + "/CatBtn")->SetActive(true);  // as it shows 30 s into a game
        Box window = BoxAt(g + "/Rack/Window");
        EXPECT_TRUE(window.Inside(rack)) << window;
        std::vector<Box> keepOff{BoxAt(g + "/Rack/CallBallBtn"), BoxAt(g + "/CatBtn")};
        int shown = 0;
        for (auto& ball : game_->ballItems()) {
            auto* num = ball->gameObject()->Find("Num")->GetComponent<engine::Text>();
            const auto& calls = GamePanel::CurCallBigon;
            if (std::find(calls.begin(), calls.end(), std::stoi(num->text())) == calls.end()) continue;
            ++shown;
            auto c = ball->transform().GetWorldCorners();
            Box b{c[0].x, c[0].y, c[2].x, c[2].y};
            EXPECT_TRUE(b.Inside(window)) << num->text() << ": " << b << " in " << window;
            for (const Box& k : keepOff)
                EXPECT_FALSE(b.Overlaps(k)) << num->text() << ": " << b << " and " << k;
        }
        EXPECT_EQ(shown, 4);
        Box cat = BoxAt(g + "/CatBtn");
        for (const char* other :
             {"Bottom/HelpBtn", "Bottom/PrizeBtn", "Bottom/Buff1", "Bottom/Buff2", "Bottom/Buff3"})
            EXPECT_FALSE(cat.Overlaps(BoxAt(g + "/" + other))) << other;
        for (float scale : kScales)
            EXPECT_LT(InkAt(*UI(g + "/Rack/CallBallBtn/BallLeft"), scale).right,
                      InkAt(*UI(g + "/Rack/CallBallBtn/Caption"), scale).left)
                << scale;
    }
}

// A cell's prize badge sits in its corner, clear of the letters of its number, in every card layout,
// for every picture a badge takes (dollars and coins, plain, doubled and doubled again) and at both
// window sizes.
TEST_F(LayoutTest, ThePrizeBadgesLeaveTheCellNumbersReadable) {
    PlainAwardsAndNoTutorials();
    for (int cards : {1, 2, 4}) {
        SCOPED_TRACE(std::to_string(cards) + " cards");
        if (!game_) {
            game_ = BootAndOpenGame(cards);
        } else {
            UIManager::Instance()->ClosePanel(game_);
            driver.Step();
            game_ =
                dynamic_cast<GamePanel*>(UIManager::Instance()->ShowByName("GamePanel", 2, {Value(cards)}));
            driver.Step();
        }
        ASSERT_NE(game_, nullptr);
        ASSERT_EQ(game_->cards().size(), size_t(cards));
        // Dollars and coins in turn: the two pictures a cell's badge shows, each in its three sizes.
        std::vector<TableCell*> cells;
        for (auto& card : game_->cards())
            for (int id = 1; id <= 25; ++id)
                if (TableCell* c = card->Cell(id); c && !c->AwardConfig()) {
                    c->AwardConfig(ConfigMgr::Instance()->GetConfig<CollectConfig>(1 + id % 2));
                    cells.push_back(c);
                }
        ASSERT_FALSE(cells.empty());
        for (int level : {1, 2, 3}) {
            for (TableCell* c : cells) c->Double(level);
            driver.Step();
            for (TableCell* c : cells) {
                engine::GameObject& cell = *c->gameObject();
                auto corners = cell.Find("Award")->transform().GetWorldCorners();
                Box badge{std::min(corners[0].x, corners[2].x), std::min(corners[0].y, corners[2].y),
                          std::max(corners[0].x, corners[2].x), std::max(corners[0].y, corners[2].y)};
                auto cc = cell.transform().GetWorldCorners();
                Box box{cc[0].x, cc[0].y, cc[2].x, cc[2].y};
                EXPECT_TRUE(badge.Inside(box)) << c->Number() << ": " << badge << " in " << box;
                for (float scale : kScales) {
                    Box digits = InkAt(*cell.Find("Num"), scale);
                    EXPECT_FALSE(badge.Overlaps(digits)) << c->Number() << " at " << scale << ", level "
                                                         << level << ": " << badge << " and " << digits;
                }
            }
        }
    }
}

// The end panel with a dollar win (its doubling offer up): one close button, every row, the offer and
// the two buttons inside the panel and apart, every label's letters inside what carries them.
TEST_F(LayoutTest, TheEndPanelShowsOneCloseButtonAndKeepsItsPartsApart) {
    PlainAwardsAndNoTutorials();
    ASSERT_NE(BootAndOpenGame(1), nullptr);
    GameData::lastDL = 0.5f;
    GameData::lastGold = 12500;
    GameData::lastKey = 20;
    UIManager::Instance()->Show<EndPanel>(5, {Value(4)});
    driver.Step();
    const std::string box = "layer:5/EndPanel/Box";
    ASSERT_TRUE(ActiveAt(box + "/Double"));
    int closers = 0;
    UI("layer:5/EndPanel")->Walk([&](engine::GameObject& go) {
        if (go.name() == "CloseBtn" && go.activeInHierarchy()) ++closers;
    });
    EXPECT_EQ(closers, 1);
    Box panel = BoxAt(box);
    std::vector<Box> taken;
    for (const char* part : {"Header", "Caption", "Gold", "Dl", "Key", "Double", "AgainBtn", "HomeBtn"}) {
        SCOPED_TRACE(part);
        Box b = BoxAt(box + "/" + part);
        EXPECT_TRUE(b.Inside(panel)) << b << " in " << panel;
        for (const Box& other : taken) EXPECT_FALSE(b.Overlaps(other)) << b << " and " << other;
        taken.push_back(b);
    }
    struct Label {
        const char *text, *carrier;
    };
    for (Label l :
         {Label{"Header/Title", "Header"}, Label{"Gold/GoldTxt", "Gold"}, Label{"Dl/DlTxt", "Dl"},
          Label{"Key/KeyTxt", "Key"}, Label{"Double/Title", "Double"}, Label{"Double/DlDouble", "Double"},
          Label{"AgainBtn/Label", "AgainBtn"}, Label{"HomeBtn/Label", "HomeBtn"}})
        for (float scale : kScales) {
            Box ink = InkAt(*UI(box + "/" + l.text), scale), carrier = BoxAt(box + "/" + l.carrier);
            EXPECT_TRUE(ink.Inside(carrier)) << l.text << " at " << scale << ": " << ink << " in " << carrier;
        }
    for (const char* row : {"Gold", "Dl", "Key"})
        EXPECT_FALSE(BoxAt(box + "/" + row + "/Icon")
                         .Overlaps(InkAt(*UI(box + "/" + row + "/" + row + "Txt"), kScales[0])))
            << row;
    Box offer = BoxAt(box + "/Double/DlDouble");
    for (const char* other : {"Double/DoubleBtn", "Double/NoAd", "Double/CloseBtn"})
        if (ActiveAt(box + "/" + other)) {
            EXPECT_FALSE(offer.Overlaps(BoxAt(box + "/" + other))) << other;
        }
}

}  // namespace
