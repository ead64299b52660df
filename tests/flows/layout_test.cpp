#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/bingo/BaseBingoGame.h"
#include "game/bingo/GamePanel.h"
#include "support/BonusHost.h"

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

// In every card layout, after enough calls to fill the rack: the four daubable calls stand clear of
// the call button, the rack's end cap and the cat; the count and its caption do not touch; the key
// tip, up at the start of a game, covers no card's B-I-N-G-O letters.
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

        ASSERT_TRUE(ActiveAt(g + "/Bonus/Tips"));
        Box tip = BoxAt(g + "/Bonus/Tips");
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
        }
        UI(g + "/CatBtn")->SetActive(true);  // as it shows 30 s into a game
        std::vector<Box> keepOff{BoxAt(g + "/Rack/CallBallBtn"), BoxAt(g + "/Rack/End"),
                                 BoxAt(g + "/CatBtn")};
        int shown = 0;
        for (auto& ball : game_->ballItems()) {
            auto* num = ball->gameObject()->Find("Num")->GetComponent<engine::Text>();
            const auto& calls = GamePanel::CurCallBigon;
            if (std::find(calls.begin(), calls.end(), std::stoi(num->text())) == calls.end()) continue;
            ++shown;
            auto c = ball->transform().GetWorldCorners();
            Box b{c[0].x, c[0].y, c[2].x, c[2].y};
            for (const Box& k : keepOff)
                EXPECT_FALSE(b.Overlaps(k)) << num->text() << ": " << b << " and " << k;
        }
        EXPECT_EQ(shown, 4);
        Box cat = BoxAt(g + "/CatBtn");
        for (const char* other :
             {"Bottom/HelpBtn", "Bottom/PrizeBtn", "Bottom/Buff1", "Bottom/Buff2", "Bottom/Buff3"})
            EXPECT_FALSE(cat.Overlaps(BoxAt(g + "/" + other))) << other;
        EXPECT_LT(BoxAt(g + "/Rack/CallBallBtn/BallLeft").right, BoxAt(g + "/Rack/CallBallBtn/Caption").left);
    }
}

}  // namespace
