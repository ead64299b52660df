#include "ui/UiUtils.h"

#include "core/Utils.h"
#include "engine/core/Debug.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "services/ADS.h"
#include "state/GameData.h"
#include "ui/SmallPanels.h"
#include "ui/UIManager.h"

std::shared_ptr<engine::Material> Utils::gray;

namespace {
constexpr int kTipsLayer = 10;
constexpr int kGuideLayer = 10;

// An ad's loading tip is the floating tip.
[[maybe_unused]] const bool kAdTips = (ADS::SetTips(&Utils::ShowTips), true);
}  // namespace

void Utils::ShowTips(const std::string& str) {
    if (GameData::TipsBreak) return;
    // ShowInstance makes a fresh copy each time, so a new tip does not replace the text of one
    // still showing.
    if (auto* ui = UIManager::Instance()) ui->ShowInstance<TipsPanel>(kTipsLayer, {str});
}

void Utils::ToGray(engine::RectTransform& trans, bool vaule) {
    if (!gray) gray = engine::Resources::Load<engine::Material>("Material/Gray");
    engine::GameObject* go = trans.gameObject();
    if (!go) return;
    // Text wins over Image when an object has both. Ungraying sets null, so a material set before
    // the graying is not brought back.
    engine::Graphic* g = go->GetComponent<engine::Text>();
    if (!g) g = go->GetComponent<engine::Image>();
    if (g) g->material(vaule ? gray : nullptr);
}

void Utils::AllGameObjectToGray(engine::RectTransform& trans, bool vaule) {
    if (engine::GameObject* go = trans.gameObject())
        go->Walk([vaule](engine::GameObject& g) { ToGray(g.transform(), vaule); });
}

void Utils::CheckGuide(int id, engine::GameObject* target, Action ac) {
    auto key = keys::Guide(id);
    if (GameData::Get(key) != 0) return;
    GameData::Set(key, 1);
    if (auto* ui = UIManager::Instance())
        ui->Show<GuidePanel>(kGuideLayer, {engine::Ref<engine::GameObject>(target), std::move(ac)});
}

engine::GameObject* Utils::LoadResIns(const std::string& path, engine::GameObject* parent) {
    auto tpl = engine::Resources::Load<engine::GameObject>(path);
    if (!tpl) {
        engine::Debug::LogError("no object template at " + path);
        return nullptr;
    }
    return engine::Instantiate(*tpl, parent);
}

engine::GameObject* Utils::CreatGuide(engine::GameObject* parent) {
    return LoadResIns("Prefab/guide", parent);
}

engine::GameObject* Utils::CreatWinEffect(engine::GameObject* parent, int type) {
    return LoadResIns(type == 1 ? "Prefab/GetDLEffect" : "Prefab/GetGoldEffect", parent);
}

void Utils::DoPanelAnimi(engine::RectTransform& trans, float time, Action callBack) {
    // The tween starts from the current scale, so the caller sets a smaller one first; OutBack
    // overshoots 1 before settling.
    auto t = engine::DOScale(trans, engine::Vector3{1, 1, 1}, time).SetEase(engine::Ease::OutBack);
    if (callBack) t.OnComplete(std::move(callBack));
}
