#pragma once
#include <memory>
#include <vector>

#include "data/ConfigRecords.h"
#include "engine/scene/Routine.h"
#include "engine/ui/ScratchMask.h"
#include "engine/ui/Ui.h"
#include "state/GameData.h"
#include "ui/BaseUI.h"

class CommonAwardPanel;

// A scratch card with nine hidden symbols. The prize is drawn when the card is laid out; once the
// player has wiped 80 % of the cover away the card shows itself, greys every symbol that did not
// win and pays through the award panel. Two cards a visit: the first is free, the second is offered
// for a video. Its end lets a waiting bonus flow go on.
//
// The close button leaves at any time before the card shows itself. Nothing is lost by it: a card is
// paid for by nothing (the first of each visit is free, the second waits for a video), its prize is
// only drawn, not credited, until it is revealed, and the next visit deals a fresh free card. Once
// the card shows itself the close button is inert until its award is collected, so a prize won is
// always paid.
class ScratchPanel : public MonoSingleton<ScratchPanel> {
public:
    // The share of the cover that must be gone before the card shows itself.
    static constexpr float kRevealAt = 0.8f;

    int UILayer() const override { return 5; }
    // Escape closes the help page, leaves from the offer of the second card, or leaves the card.
    engine::Button* EscapeButton() const override;
    // The cover to rub while it takes touches; the help page's or the offer's way out over it.
    engine::GameObject* DefaultFocus() const override;

    // Lays out a new card: its prize drawn, nine symbols placed, the cover taking touches.
    void InitView();
    // After a card: the cover whole again, then the offer of the second card, or the end of the visit.
    void ResetView();
    // One draw of the prize table: a copy of the record won, or null for a card without a prize.
    static std::shared_ptr<ScratchCardConfig> GetAward();
    // The picture of a symbol: a collectible's first picture up to 10, a prize's piece from 11.
    static std::string SymbolSprite(int id);

    int scratchTimes = 2;
    std::vector<engine::Ref<engine::Image>> img;
    bool startCor = false;
    std::vector<int> ids{1, 2, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17};
    std::shared_ptr<ScratchCardConfig> win;
    int winList = -1;
    std::vector<int> iconIds;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    void OnProgress(float erased);
    engine::Routine Reveal();
    // The award panel of this card was collected.
    void AwardCollected();
    void CloseClick();

    engine::Ref<engine::GameObject> _group;
    engine::Ref<engine::Button> _closeBtn, _helpBtn, _helpCloseBtn, _adBtn, _nothanksBtn;
    engine::Ref<engine::GameObject> _helpPanel, _guide, _lockPanel;
    engine::Ref<engine::GameObject> _noAdBtn;  // covers the free card's video offer while none is ready
    engine::Ref<engine::ScratchMask> _erase, _card;
    engine::Ref<engine::GameObject> _scratchItem;
    std::vector<engine::Ref<engine::GameObject>> cells_;

    // The award panel this card opened, until it is collected (or goes some other way).
    bool awardPending_ = false;
    CommonAward pendingAward_;
    engine::Ref<CommonAwardPanel> awardPanel_;
};
