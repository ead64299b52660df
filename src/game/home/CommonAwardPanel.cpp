#include "game/home/CommonAwardPanel.h"

#include <charconv>

#include "core/Analytics.h"
#include "core/EvtCenter.h"
#include "core/NumberFormat.h"
#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"
#include "engine/storage/PlayerPrefs.h"
#include "ui/UIManager.h"

BINGO_REGISTER_COMPONENT(CommonAwardPanel);

namespace {
// The result stays 0 when the text does not start with a number or the number overflows an int;
// trailing characters are ignored, so "12x" gives 12.
int ToInt(const std::string& s) {
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}
}  // namespace

void CommonAwardPanel::BindFields(FieldBinder& b) {
    b("_collectBtn", _collectBtn);
    b("_item", _item);
    b("_group", _group);
}

void CommonAwardPanel::Awake() {
    MonoSingleton<CommonAwardPanel>::Awake();
    if (_collectBtn) _collectBtn->onClick += [this] { GetAward(); };
}

void CommonAwardPanel::Init(const Args& args) {
    award = ArgAs<std::vector<CommonAward>>(args, 0);
    fromPanel = ArgAs<std::string>(args, 1);
    InitView();
}

void CommonAwardPanel::InitView() {
    if (!_item || !_group) return;
    // Shown again with a new list: the rows show that list only, not the one it replaced.
    for (size_t i = 0; i < _group->childCount(); ++i) {
        engine::GameObject* row = _group->GetChild(i);
        if (row == _item.get()) continue;
        row->SetActive(false);
        engine::Destroy(row);
    }
    for (auto& a : award) {
        auto conf = ConfigMgr::Instance()->GetConfig<CollectConfig>(a.collectId);
        engine::GameObject* row = engine::Instantiate(*_item, _group.get());
        row->SetActive(true);
        auto* icon = row->Find("icon") ? row->Find("icon")->GetComponent<engine::Image>() : nullptr;
        auto* num = row->Find("num") ? row->Find("num")->GetComponent<engine::Text>() : nullptr;
        if (conf && icon && !conf->path().empty() && conf->path()[0]) icon->spritePath(*conf->path()[0]);
        std::string prefix = conf && conf->type() == 1 ? "+ $" : "+ ";
        std::string text =
            prefix + (a.collectId >= 6 && a.collectId <= 8 ? std::string("1") : Utils::FloatText(a.count));
        if (conf && conf->type() == 4) {
            int prize = 0;
            std::shared_ptr<const PrizeConfig> pc;
            if (fromPanel == "ScratchPanel") {
                prize = a.other;
                pc = ConfigMgr::Instance()->GetConfig<PrizeConfig>(prize);  // read before the piece is kept
                auto key = keys::Prize(prize);
                GameData::Set(key, GameData::Get(key) + a.count);
            } else {
                auto answer = GameData::RequestPrizeData(3, 0);
                prize = ToInt(answer[1]);
                text = prefix + answer[2];
                pc = ConfigMgr::Instance()->GetConfig<PrizeConfig>(prize);
            }
            if (pc && icon && pc->puzzlePath()) icon->spritePath(*pc->puzzlePath());
            Utils::AppFlyerEvent("get_chip", "");
        }
        if (icon) icon->SetNativeSize();
        if (num) num->text(text);
    }
}

void CommonAwardPanel::GetAward() {
    // Every award of the list is saved in one go: a kill never pays half of it.
    engine::PlayerPrefs::Batch batch;
    for (auto& a : award) {
        if (a.collectId != 4 || fromPanel == "ScratchPanel") {
            GameData::CollectAward(a.collectId, a.count, nullptr, fromPanel != "ShopPanel");
        } else if (!GameData::isOrganic) {
            UIManager::Instance()->ShowByName("PrizePanel", 10);
        }
    }
    if (fromPanel == "TurnTable")
        EvtCenter::Emit(Evt::finish_roll, Args{});
    else if (fromPanel == "BingoGame")
        EvtCenter::Emit(Evt::finish_turntable, Args{});
    else if (fromPanel == "ScratchPanel")
        if (ScratchResetView) ScratchResetView();
    DestorySelf();
}
