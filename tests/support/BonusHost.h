#pragma once
#include <string>

#include "game/bingo/GamePanel.h"
#include "game/home/CommonAwardPanel.h"
#include "game/home/HomePanel.h"
#include "support/ConfigFixture.h"
#include "support/GameHost.h"

// The whole game with the steps a player takes through the bonus flow: pressing spin on the slot
// machine, collecting award panels, waiting out the wheel.
class BonusHost : public GameHost {
protected:
    static constexpr const char* kSlotView = "layer:2/GamePanel/SlotGame";
    static constexpr const char* kSpinBtn = "layer:2/GamePanel/SlotGame/Machine/SpinBtn";
    static constexpr const char* kWheel = "layer:2/GamePanel/Turntable";
    static constexpr const char* kAwardPanel = "layer:10/CommonAwardPanel";

    // Line awards that are always coins and no start-up cell awards, so that what a daub pays is
    // known; the tutorials done.
    static void PlainAwardsAndNoTutorials() {
        TableBuilder awards;
        awards.Rec().I(1).S("cells").IA({2}).FA({0}).IA({0});
        awards.Rec().I(3).S("lines").IA({2}).FA({0}).IA({10000});
        awards.Install("AwardConfig");
        for (int id : {1, 2, 3}) GameData::SetData<int>("Guide_" + std::to_string(id), 1);
        GameData::SetData<int>("CallBallGuide", 1);
        GameData::SetData<int>("CardBingo", 1);
    }
    // Boots to the home screen, then opens a game of `cards` straight from the panel manager, as the
    // home screen's play button does (closing the home screen first).
    GamePanel* BootAndOpenGame(int cards) {
        Boot();
        if (!driver.RunUntil([this] { return ActiveAt("layer:1/HomePanel"); }, 10)) return nullptr;
        UIManager::Instance()->ClosePanel(HomePanel::Instance());
        auto* game =
            dynamic_cast<GamePanel*>(UIManager::Instance()->ShowByName("GamePanel", 2, {Value(cards)}));
        driver.Step();
        return game;
    }

    // The award panel's source when one is open, else "".
    std::string AwardSource() {
        auto* go = UIManager::Instance()->FindUI<CommonAwardPanel>();
        auto* panel = go && go->activeInHierarchy() ? go->GetComponent<CommonAwardPanel>() : nullptr;
        return panel ? panel->fromPanel : "";
    }
    bool CollectAward() {
        return !AwardSource().empty() && Click(std::string(kAwardPanel) + "/Box/CollectBtn");
    }

    // One slot spin: the machine's spin button (the game's spin when the machine shows none), then
    // up to 12 s of game time in which the machine's own award panels are collected, until the spin
    // is over. A machine that answers at once and one that rolls its reels both pass.
    bool SpinOnce(GamePanel& game) {
        if (ActiveAt(kSpinBtn))
            Click(kSpinBtn);
        else
            game.DoSpin();
        for (int i = 0; i < 120 && game.spinLock; ++i) {
            driver.RunFor(0.1);
            if (AwardSource() == "TurnTable") CollectAward();
        }
        // A collected award panel takes a moment to go.
        for (int i = 0; i < 30 && UI(kAwardPanel); ++i) driver.RunFor(0.1);
        return !game.spinLock;
    }

    // Plays the flow out as a player would: every spin, every wheel turn and every award panel, until
    // nothing is pending (at most two minutes of game time).
    void PlayOut(GamePanel& game) {
        for (int i = 0; i < 1200; ++i) {
            if (!AwardSource().empty()) {
                CollectAward();
            } else if (ActiveAt(kSlotView) && game.slotTimes > 0) {
                if (!SpinOnce(game)) return;
            } else if (!ActiveAt(kWheel)) {
                driver.RunFor(0.1);
                if (AwardSource().empty() && !ActiveAt(kWheel)) return;
                continue;
            }
            driver.RunFor(0.1);
        }
    }
};
