#include "shop/ShopPanel.h"

#include <any>
#include <cmath>
#include <vector>

#include "core/EventMgr.h"
#include "core/EvtCenter.h"
#include "core/I18NMgr.h"
#include "core/NumberFormat.h"
#include "core/Utils.h"
#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"
#include "data/TableTexts.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "state/GameData.h"
#include "ui/UIManager.h"
#include "ui/UiUtils.h"

BINGO_REGISTER_COMPONENT(ShopPanel);

namespace {
// Item types above this are skin slots; 101 is the card slot, the rest the scene slot.
constexpr int kSkinTypes = 100;
constexpr int kCardSkin = 101;
constexpr int kDollars = 1;
// The award panel of collectibles: a dialog over the shop.
constexpr int kAwardLayer = 5;

// The tab buttons show which tab is open.
constexpr const char* kTabOn = "Texture/ui/button_orange";
constexpr const char* kTabOff = "Texture/ui/button_purple";

template <class T>
T* Part(engine::GameObject& row, const char* path) {
    engine::GameObject* go = row.Find(path);
    return go ? go->GetComponent<T>() : nullptr;
}

void SetActive(engine::GameObject& row, const char* path, bool on) {
    if (engine::GameObject* go = row.Find(path)) go->SetActive(on);
}

void SetText(engine::GameObject& row, const char* path, std::string text) {
    if (auto* t = Part<engine::Text>(row, path)) t->text(std::move(text));
}

// A control that can or cannot be pressed, in colour or greyed with everything on it.
void Enable(engine::Button* btn, bool on) {
    if (!btn) return;
    btn->interactable(on);
    Utils::AllGameObjectToGray(btn->transform(), !on);
}

void ClearRows(engine::GameObject* content) {
    if (!content) return;
    // Hidden at once so this frame's layout and taps no longer see them; gone at the end of it.
    for (size_t i = 0; i < content->childCount(); ++i) {
        engine::GameObject* row = content->GetChild(i);
        row->SetActive(false);
        engine::Destroy(row);
    }
}

int64_t Cents(float dollars) {
    return std::llround(static_cast<double>(dollars) * 100.0);
}
// A shop or bag row of the item's template under content, named after the item, with its icon and
// name.
engine::GameObject* NewRow(engine::GameObject& item, engine::GameObject* content, const ShopConfig& conf) {
    engine::GameObject* row = engine::Instantiate(item, content);
    row->name("item" + std::to_string(conf.id()));
    row->SetActive(true);
    if (auto* icon = Part<engine::Image>(*row, "icon"))
        icon->sprite(Utils::LoadRes<engine::Sprite>(conf.path().value_or("")));
    SetText(*row, "name", TableTexts::Name(conf));
    return row;
}

}  // namespace

void ShopPanel::BindFields(FieldBinder& b) {
    b("_item", _item);
    b("_shop", _shop);
    b("_content", _content);
    b("_item2", _item2);
    b("_bag", _bag);
    b("_content2", _content2);
    b("_bagBtn", _bagBtn);
    b("_shopBtn", _shopBtn);
    b("_closeBtn", _closeBtn);
    b.Optional("_bagEmpty", _bagEmpty);
    b.Optional("_dlTxt", _dlTxt);
    b.Optional("_goldTxt", _goldTxt);
}

void ShopPanel::Awake() {
    MonoSingleton<ShopPanel>::Awake();
    try {
        CreatView();
    } catch (const DataError& e) {
        UIManager::Instance()->Refuse(this, e);  // no shop rather than a shop of half its goods
        return;
    }
    ShowShop(true);
    if (_bagBtn) _bagBtn->onClick += [this] { ShowShop(false); };
    if (_shopBtn) _shopBtn->onClick += [this] { ShowShop(true); };
    if (_closeBtn) _closeBtn->onClick += [this] { DestorySelf(); };
    EvtCenter::On(Evt::currency_change, this, [this](const Payload&) { RefreshBalance(); });
    RefreshBalance();
    engine::Ref<ShopPanel> self(this);
    _language.Listen([self] {
        if (self) self->RefreshTexts();
    });
}

void ShopPanel::OnDestroy() {
    _language.Stop();
}

void ShopPanel::RefreshTexts() {
    // The rows stay where they are (and the focus on them); only the table texts are read again.
    for (engine::GameObject* content : {_content.get(), _content2.get()})
        for (size_t i = 0; content && i < content->childCount(); ++i) {
            engine::GameObject* row = content->GetChild(i);
            if (row->destroyPending()) continue;
            for (const auto& conf : ConfigMgr::Instance()->GetAllConfig<ShopConfig>())
                if (row->name() == "item" + std::to_string(conf->id())) {
                    SetText(*row, "name", TableTexts::Name(*conf));
                    if (content == _content.get()) SetText(*row, "des", TableTexts::Des(*conf));
                }
        }
}

void ShopPanel::RefreshBalance() {
    if (_dlTxt) _dlTxt->text(Utils::NumberFormat(GameData::DL(), false, true));
    if (_goldTxt) _goldTxt->text(Utils::NumberFormat(GameData::Gold(), false, true));
}

void ShopPanel::ShowShop(bool shop) {
    if (_shop) _shop->SetActive(shop);
    if (_bag) _bag->SetActive(!shop);
    if (auto* img = _shopBtn ? _shopBtn->GetComponent<engine::Image>() : nullptr)
        img->spritePath(shop ? kTabOn : kTabOff);
    if (auto* img = _bagBtn ? _bagBtn->GetComponent<engine::Image>() : nullptr)
        img->spritePath(shop ? kTabOff : kTabOn);
}

bool ShopPanel::Starter(const ShopConfig& conf) {
    if (conf.item_type() <= kSkinTypes) return false;
    const auto& slot = conf.item_type() == kCardSkin ? keys::CardSkin : keys::SceneSkin;
    return conf.replacePath().value_or("") == std::string(slot.def);
}

bool ShopPanel::Owned(const ShopConfig& conf) {
    return Starter(conf) || GameData::Get(keys::Item(conf.id())) == 1;
}

bool ShopPanel::CanAfford(int coastType, float coast, int gold, float dl) {
    if (coastType == kDollars) return Cents(dl) >= Cents(coast);
    return !(static_cast<double>(coast) > static_cast<double>(gold));
}

void ShopPanel::CreatView() {
    ClearRows(_content.get());
    ClearRows(_content2.get());
    bool anySkin = false;
    for (const auto& conf : ConfigMgr::Instance()->GetAllConfig<ShopConfig>()) {
        CreatShopRow(conf);
        if (conf->item_type() > kSkinTypes && Owned(*conf)) {
            CreatBagView(conf);
            anySkin = true;
        }
    }
    if (_bagEmpty) _bagEmpty->SetActive(!anySkin);
}

void ShopPanel::CreatShopRow(const std::shared_ptr<const ShopConfig>& conf) {
    if (!_item || !_content) return;
    engine::GameObject* row = NewRow(*_item, _content.get(), *conf);
    SetText(*row, "des", TableTexts::Des(*conf));
    bool dollars = conf->coast_type() == kDollars;
    SetActive(*row, "buyBtn/doller", dollars);
    SetActive(*row, "buyBtn/gold", !dollars);
    if (auto* coast = Part<engine::Text>(*row, "buyBtn/coast"))
        coast->text(Utils::NumberFormat(conf->coast(), true, false));
    auto* buy = Part<engine::Button>(*row, "buyBtn");
    bool owned = conf->item_type() > kSkinTypes && Owned(*conf);
    SetActive(*row, "owned", owned);
    // A skin the player starts with was never for sale: no price, its mark where the button was.
    if (Starter(*conf))
        if (engine::GameObject* btn = row->Find("buyBtn"), *mark = row->Find("owned"); btn && mark) {
            btn->SetActive(false);
            mark->transform().anchoredPosition(btn->transform().anchoredPosition());
        }
    Enable(buy, !owned);
    if (buy && !owned) {
        engine::Ref<ShopPanel> self(this);
        buy->onClick += [self, conf] {
            if (self) self->BuyItem(*conf);
        };
    }
}

void ShopPanel::CreatBagView(const std::shared_ptr<const ShopConfig>& conf) {
    if (!_item2 || !_content2) return;
    engine::GameObject* row = NewRow(*_item2, _content2.get(), *conf);
    bool inUse = GameData::GetSkin(conf->item_type()) == conf->replacePath().value_or("");
    auto* change = Part<engine::Button>(*row, "changeBtn");
    // The skin in use shows its "select" mark where the button would be: nothing to press there.
    Enable(change, !inUse);
    SetActive(*row, "changeBtn", !inUse);
    SetActive(*row, "select", inUse);
    if (change && !inUse) {
        engine::Ref<ShopPanel> self(this);
        change->onClick += [self, conf] {
            if (self) self->ChangeSkin(*conf);
        };
    }
}

void ShopPanel::ChangeSkin(const ShopConfig& conf) {
    GameData::SetSkin(conf.item_type(), conf.replacePath().value_or(""));
    CreatView();
}

void ShopPanel::BuyItem(const ShopConfig& conf) {
    bool skin = conf.item_type() > kSkinTypes;
    // A skin is bought once; its button is greyed, and a second call changes nothing.
    if (skin && Owned(conf)) return;
    // The award panel pays one list at a time: while one is open (it covers the shop) nothing is sold,
    // so a purchase can never replace an award that is still to be collected.
    if (!skin && UIManager::Instance()->FindUIByName("CommonAwardPanel")) return;
    bool dollars = conf.coast_type() == kDollars;
    float dl = GameData::DL();
    int gold = GameData::Gold();
    if (!CanAfford(conf.coast_type(), conf.coast(), gold, dl)) {
        Utils::ShowTips(I18NMgr::GetStr("insufficient_money"));
        return;
    }
    // The goods and the price are saved together or not at all, whoever calls (a kill in between
    // must never leave a skin owned and unpaid, or paid and not owned).
    engine::PlayerPrefs::Batch batch;
    if (skin) {
        GameData::Set(keys::Item(conf.id()), 1);
        if (dollars)
            GameData::DL(dl - conf.coast());
        else
            GameData::Gold(gold - static_cast<int>(conf.coast()));
        ChangeSkin(conf);
        // The rows were made anew: the tip answers beside the row bought, as beside its button.
        if (_content)
            for (size_t i = 0; i < _content->childCount(); ++i)
                if (engine::GameObject* row = _content->GetChild(i);
                    row->activeSelf() && row->name() == "item" + std::to_string(conf.id()))
                    if (engine::GameObject* btn = row->Find("buyBtn"))
                        engine::EventSystem::SetSelectedGameObject(btn);
        Utils::ShowTips(I18NMgr::GetStr("shop.success"));
        return;
    }
    std::vector<CommonAward> list{CommonAward(conf.item_type(), static_cast<float>(conf.count()), 0)};
    if (!UIManager::Instance()->ShowByName("CommonAwardPanel", kAwardLayer,
                                           {Value(std::any(list)), Value(std::string("ShopPanel"))}))
        return;  // nothing to pay it with: nothing is charged
    if (dollars)
        GameData::DL(dl - conf.coast());
    else
        GameData::Gold(gold - static_cast<int>(conf.coast()));
    CreatView();
}
