#pragma once
#include <string>
#include <vector>

#include "engine/ui/Ui.h"
#include "ui/BaseUI.h"

// The redeem screen: dollars or coins for a PayPal payment, or a full set of 25 gift-card pieces for
// a gift card. It checks the threshold and opens the request form; the form takes the balance.
class RedeemPanel : public MonoSingleton<RedeemPanel> {
public:
    int UILayer() const override { return 10; }
    // The gift-card detail's close button while it shows, else the screen's.
    engine::Button* EscapeButton() const override;

    void RefreshView();
    void Pay200();
    void Pay5();
    // The gift-card detail of card 8 ($2), 7 ($5) or 6 ($10).
    void ShowAmazon(int card);
    void AmazonRedeem();
    void RedeemFinish();

    int pay200 = 300;
    int pay5 = 10000000;
    int amazon2 = 0, amazon5 = 0, amazon10 = 0;
    int curAmazon = 0;

    // Distinct pieces (1 to 25) held of a gift card.
    static int DistinctPieces(int card);

protected:
    void Awake() override;
    void BindFields(FieldBinder& b) override;

private:
    engine::Ref<engine::Text> _pay200Txt;
    engine::Ref<engine::Button> _pay200Btn;
    engine::Ref<engine::Text> _pay5Txt;
    engine::Ref<engine::Button> _pay5Btn;
    engine::Ref<engine::Text> _amazon2Txt;
    engine::Ref<engine::Button> _amazon2Btn;
    engine::Ref<engine::Text> _amazon5Txt;
    engine::Ref<engine::Button> _amazon5Btn;
    engine::Ref<engine::Text> _amazon10Txt;
    engine::Ref<engine::Button> _amazon10Btn;
    engine::Ref<engine::Button> _amazonPanelCloseBtn, _amazonRedeemBtn;
    engine::Ref<engine::GameObject> _amazonPanel, _chip;
    engine::Ref<engine::Button> _closeBtn;
    std::vector<engine::Ref<engine::GameObject>> amazonTypes;
    std::vector<engine::Ref<engine::GameObject>> amazonProgress;  // texts
    engine::Ref<engine::Text> amazonLeftDay;
};
