#pragma once
#include <string>

#include "game/bingo/GamePanel.h"
#include "game/home/CommonAwardPanel.h"
#include "support/GameHost.h"

// The whole game with the steps a player takes through the bonus flow: pressing spin on the slot
// machine, collecting award panels, waiting out the wheel.
class BonusHost : public GameHost {
protected:
    static constexpr const char* kSlotView = "layer:2/GamePanel/SlotGame";
    static constexpr const char* kSpinBtn = "layer:2/GamePanel/SlotGame/Machine/SpinBtn";
    static constexpr const char* kWheel = "layer:2/GamePanel/Turntable";
    static constexpr const char* kAwardPanel = "layer:10/CommonAwardPanel";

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
