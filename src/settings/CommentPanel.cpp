#include "settings/CommentPanel.h"

#include <cmath>

#include "engine/core/DateTime.h"
#include "engine/core/Debug.h"
#include "settings/Links.h"
#include "state/GameData.h"
#include "ui/UIManager.h"

BINGO_REGISTER_COMPONENT(CommentPanel);

namespace {
constexpr int kLayer = 10;
constexpr float kStoreStars = 5;
}  // namespace

void CommentPanel::BindFields(FieldBinder& b) {
    b("_btn", _btn);
    b("_slider", _slider);
    b.List("_stars", _stars);
    b.Optional("_closeBtn", _closeBtn);
}

void CommentPanel::Awake() {
    MonoSingleton<CommentPanel>::Awake();
    if (_slider) {
        _slider->onValueChanged += [this](float x) { OnSliderChange(x); };
        OnSliderChange(_slider->value());
    }
    if (_btn) _btn->onClick += [this] { OnBtnClick(); };
    // Not now: asked again another time, as the rule allows.
    if (_closeBtn) _closeBtn->onClick += [this] { DestorySelf(); };
}

void CommentPanel::OnSliderChange(float x) {
    int n = static_cast<int>(std::trunc(x));
    for (size_t i = 1; i < _stars.size(); ++i)
        if (_stars[i]) _stars[i]->SetActive(static_cast<int>(i) <= n);
}

void CommentPanel::OnBtnClick() {
    float value = _slider ? _slider->value() : 0;
    if (value >= 1) GameData::Set(keys::CommentRated, 1);
    if (value >= kStoreStars && !Links::Open(Links::StoreUrl()))
        engine::Debug::LogWarning("the store page could not be opened");
    DestorySelf();
}

bool CommentPanel::ShouldPrompt(const History& h) {
    if (h.rated || h.timesAsked >= kMaxAsks || h.gamesPlayed < kMinGames) return false;
    if (h.lastGameCoins < kGoodGameCoins && h.lastGameDollars < kGoodGameDollars) return false;
    return h.timesAsked == 0 || h.daysSinceAsked >= kDaysBetweenAsks;
}

CommentPanel::History CommentPanel::Load() {
    History h;
    h.gamesPlayed = GameData::Get(keys::GameTime);
    h.lastGameCoins = GameData::lastGold;
    h.lastGameDollars = GameData::lastDL;
    h.rated = GameData::Get(keys::CommentRated) == 1;
    h.timesAsked = GameData::Get(keys::CommentTimes);
    if (auto at = engine::DateTime::Parse(GameData::Get(keys::CommentDate)))
        h.daysSinceAsked = engine::Clock::Now().SecondsSince(*at) / 86400.0;
    return h;
}

bool CommentPanel::PromptIfDue() {
    if (!ShouldPrompt(Load())) return false;
    if (!UIManager::Instance()->Show<CommentPanel>(kLayer, {})) return false;
    GameData::Set(keys::CommentTimes, GameData::Get(keys::CommentTimes) + 1);
    GameData::Set(keys::CommentDate, engine::Clock::Now().ToString());
    return true;
}
