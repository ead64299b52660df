#pragma once
#include <memory>
#include <string>

#include "core/EventMgr.h"
#include "core/LanguageWatch.h"
#include "engine/ui/Ui.h"
#include "ui/BaseUI.h"

class ShopConfig;

// The shop: every shop item with its price and a buy button, and the bag of skins owned with a
// button to use one. Skins (item type above 100) are bought once and kept; collectibles are paid
// through the award panel each time they are bought.
class ShopPanel : public MonoSingleton<ShopPanel> {
public:
    int UILayer() const override { return 3; }
    engine::Button* EscapeButton() const override { return _closeBtn.get(); }

    // Rebuilds both tabs from the shop table and the player's store.
    void CreatView();
    // Buys one item: refused with "Insufficient money" when the balance does not cover the price.
    void BuyItem(const ShopConfig& conf);
    // Puts the item's skin in its slot (card or scene) and rebuilds the view.
    void ChangeSkin(const ShopConfig& conf);
    void ShowShop(bool shop);

    // Whether a balance covers a price. Dollars are compared in whole cents, so a balance that float
    // sums left a hair under the price still buys it; coins compare the price as it stands.
    static bool CanAfford(int coastType, float coast, int gold, float dl);
    // A skin a new player starts with: the one its slot wears when nothing is saved. It is owned
    // from the start without a saved "Item_" key, so older saves read the same.
    static bool Starter(const ShopConfig& conf);
    // The skin is owned: a starter, or what the saved "Item_" + id says.
    static bool Owned(const ShopConfig& conf);

protected:
    void Awake() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    void CreatShopRow(const std::shared_ptr<const ShopConfig>& conf);
    void CreatBagView(const std::shared_ptr<const ShopConfig>& conf);
    void RefreshBalance();
    // Writes the rows' names and descriptions again in the current language.
    void RefreshTexts();

    engine::Ref<engine::GameObject> _item, _shop, _content, _item2, _bag, _content2;
    engine::Ref<engine::Button> _bagBtn, _shopBtn, _closeBtn;
    // Shown on the bag tab while it has no row.
    engine::Ref<engine::GameObject> _bagEmpty;
    // The balances prices are paid from.
    engine::Ref<engine::Text> _dlTxt, _goldTxt;
    LanguageWatch _language;
};
