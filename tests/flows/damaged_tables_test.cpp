// Every panel opened and used with each config table it reads damaged: the damage is refused with an
// error naming the table, nothing escapes to the frame loop, and the player's store is left as it
// was (nothing paid, nothing taken, no piece drawn).
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "data/ConfigRecords.h"
#include "engine/core/Debug.h"
#include "engine/ui/ScratchMask.h"
#include "shop/ShopPanel.h"
#include "support/ConfigFixture.h"
#include "support/GameHost.h"

namespace {

// A count of five records and one byte of the first: every table runs out of bytes at once.
const std::vector<uint8_t> kDamaged = {5, 0, 0, 0, 1};

constexpr const char* kCover = "layer:5/ScratchPanel/Board/Card/Cover";

class DamagedTableTest : public GameHost {
protected:
    void SetUp() override {
        GameHost::SetUp();
        ASSERT_TRUE(BootToHome());
        GameData::Gold(100000);
        GameData::DL(5.0f);
        GameData::SetData<float>("Key", 30.0f);
        driver.RunFor(1);
        errors.clear();
        token_ = engine::Debug::messageReceived() +=
            [this](const std::string& m, const std::string&, engine::LogType t) {
                if (t == engine::LogType::Error || t == engine::LogType::Exception) errors.push_back(m);
            };
    }
    void TearDown() override {
        GameData::isOrganic = true;
        engine::Debug::messageReceived() -= token_;
        GameHost::TearDown();
        engine::Resources::ClearMemoryAssets();
    }

    // Wipes the scratch card's cover off row by row, as a finger would.
    void ScratchAll() {
        engine::GameObject* cover = UI(kCover);
        if (!cover || !cover->activeInHierarchy()) return;
        auto& rt = cover->transform();
        engine::Rect r = rt.rect();
        for (float fy = 0.05f; fy < 1; fy += 0.15f) {
            engine::EventSystem::PointerDown(rt.TransformPoint({r.x + 2, r.y + fy * r.height}));
            driver.Step();
            engine::Vector2 b = rt.TransformPoint({r.xMax() - 2, r.y + fy * r.height});
            engine::EventSystem::PointerMove(b);
            engine::EventSystem::PointerUp(b);
            driver.Step();
        }
    }
    static std::vector<std::pair<std::string, std::string>> Store() {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& e : engine::PlayerPrefs::Entries())
            out.emplace_back(e.key,
                             std::visit(
                                 [](auto& v) {
                                     if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                                         return v;
                                     else
                                         return std::to_string(v);
                                 },
                                 e.value));
        return out;
    }

    std::vector<std::string> errors;

private:
    engine::Event<const std::string&, const std::string&, engine::LogType>::Token token_;
};

struct Case {
    const char* panel;
    std::vector<const char*> tables;
    // Opens the panel, then does what a player does there.
    std::function<void()> use;
    // Before the damage: what makes the panel reach the tables (none: the shipped data does).
    std::function<void()> prepare = nullptr;
};

TEST_F(DamagedTableTest, APanelRefusesADamagedTableAndLeavesTheStoreAsItWas) {
    auto award = [this](int collectId, float count) {
        return [this, collectId, count] {
            std::vector<CommonAward> list{CommonAward(collectId, count, 0)};
            UIManager::Instance()->ShowByName("CommonAwardPanel", 10,
                                              {Value(std::any(list)), Value(std::string("BingoGame"))});
            driver.Step();
            Click("layer:10/CommonAwardPanel/Box/CollectBtn");
            driver.RunFor(1);
        };
    };
    auto boxes = [this] {
        UIManager::Instance()->ShowByName("TreasureBoxPanel", 10);
        driver.Step();
        for (int i = 0; i < 3; ++i)
            Click("layer:10/TreasureBoxPanel/Boxes/Box" + std::to_string(i) + "/TreasureBox");
        driver.RunFor(1);
    };
    const std::vector<Case> cases = {
        {"ShopPanel: a skin",
         {"ShopConfig"},
         [this] {
             Click("layer:1/HomePanel/Bottom/ShopBtn");
             driver.RunFor(0.5);
             Click("layer:5/ShopPanel/Box/Shop/Content/item2/buyBtn");
             driver.RunFor(0.5);
         }},
        {"ShopPanel: a collectible",
         {"CollectConfig"},
         [this] {
             Click("layer:1/HomePanel/Bottom/ShopBtn");
             driver.RunFor(0.5);
             // Below the fold of the list: bought as its button would.
             if (auto* shop = ShopPanel::Instance())
                 shop->BuyItem(*ConfigMgr::Instance()->GetConfig<ShopConfig>(9));
             driver.RunFor(0.5);
             Click("layer:5/CommonAwardPanel/Box/CollectBtn");
             driver.RunFor(1);
         }},
        {"CommonAwardPanel: coins", {"CollectConfig"}, award(2, 500)},
        {"CommonAwardPanel: a prize piece",
         {"CollectConfig", "PrizeServerConfig", "PrizeConfig"},
         award(4, 1)},
        {"ScratchPanel",
         {"ScratchCardConfig", "CollectConfig", "PrizeConfig", "GoldConfig"},
         [this] {
             Click("layer:1/HomePanel/Bottom/ScratchBtn");
             driver.Step();
             ScratchAll();
             driver.RunFor(1.1);
             Click("layer:10/CommonAwardPanel/Box/CollectBtn");
             driver.RunFor(1);
         }},
        {"PrizePanel",
         {"PrizeServerConfig", "PrizeConfig"},
         [this] {
             Click("layer:1/HomePanel/Bottom/PrizeBtn");
             driver.RunFor(0.5);
             Click("layer:5/PrizePanel/Box/List/Content/item0/Btn");
             driver.RunFor(0.5);
         }},
        {"TreasureBoxPanel", {"AwardConfig", "CollectConfig", "GoldConfig"}, boxes},
        {"TreasureBoxPanel: a prize piece",
         {"PrizeServerConfig", "PrizeConfig"},
         boxes,
         [] {
             GameData::isOrganic = false;  // pieces go to paying players only
             TableBuilder t;
             t.Rec().I(2).S("box").IA({4}).FA({1}).IA({10000});
             t.Install("AwardConfig");
         }},
        {"GamePanel: a one-card game from home",
         {"BingoGameConfig", "AwardConfig", "CollectConfig", "GoldConfig", "DLConfig", "LevelConfig",
          "BoxConfig", "TurntableConfig", "SlotsGame1Config", "PrizeConfig", "PrizeServerConfig",
          "ADRestriction"},
         [this] {
             Click("layer:1/HomePanel/PlayBtn1");
             driver.RunFor(2);
             EXPECT_TRUE(ActiveAt("layer:1/HomePanel"));  // home stays, no card spent
             EXPECT_FALSE(UIManager::Instance()->FindUIByName("GamePanel"));
             Click("layer:1/HomePanel/PlayBtn1");  // and again: still refused, not half a game
             driver.RunFor(2);
             EXPECT_FALSE(UIManager::Instance()->FindUIByName("GamePanel"));
         }},
        {"EmailPanel: SEND REQUEST",
         {"EmailConfig"},
         [this] {
             UIManager::Instance()->ShowByName("EmailPanel", 10, {Value(1), Value(300), Value(0)});
             driver.Step();
             Click("layer:10/EmailPanel/Reward/GoBtn");
             driver.RunFor(1);
         },
         [] {
             GameData::DL(300.0f);
             GameData::SetData<std::string>("ADDRESS_SAVE_2", "player@example.com");
         }},
    };
    for (const Case& c : cases) {
        for (const char* table : c.tables) {
            SCOPED_TRACE(std::string(c.panel) + " with " + table + " damaged");
            TearDown();
            SetUp();
            if (c.prepare) c.prepare();
            auto before = Store();
            engine::Resources::AddMemoryAsset(std::string("Configs/") + table, kDamaged);
            ConfigMgr::Instance()->ClearConfig();
            try {
                c.use();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "escaped: " << e.what();
            }
            const std::string file = std::string("Configs/") + table + ".bytes";
            bool named = false;
            for (auto& m : errors) named = named || m.find(file) != std::string::npos;
            EXPECT_TRUE(named) << "no error names " << file
                               << (errors.empty() ? "" : "; first: " + errors[0]);
            auto after = Store();
            EXPECT_EQ(after, before);
        }
    }
}

}  // namespace
