#include "settings/SettingPanel.h"

#include "core/EvtCenter.h"
#include "core/I18NMgr.h"
#include "core/NumberFormat.h"
#include "core/Utils.h"
#include "engine/core/Debug.h"
#include "engine/render/Recipe.h"
#include "settings/Language.h"
#include "settings/Links.h"
#include "state/GameData.h"
#include "ui/UIManager.h"

BINGO_REGISTER_COMPONENT(SettingPanel);

void SettingPanel::BindFields(FieldBinder& b) {
    b("_closeBtn", _closeBtn);
    b("_cashoutDLBtn", _cashoutDLBtn);
    b("_cashoutGoldBtn", _cashoutGoldBtn);
    b("_privacyBtn", _privacyBtn);
    b("_rulesBtn", _rulesBtn);
    // Kept for templates that carry them; neither does anything.
    b.Optional("_rulesPlayBtn", _rulesPlayBtn);
    b.Optional("_rules", _rules);
    b("_misicBtn", _misicBtn);
    b("_soundBtn", _soundBtn);
    b("_dlTxt", _dlTxt);
    b("_goldTxt", _goldTxt);
    b("_musicImg", _musicImg);
    b("_soundImg", _soundImg);
    b.Optional("_autoDaubBtn", _autoDaubBtn);
    b.Optional("_autoDaubImg", _autoDaubImg);
    // Older templates have no language row.
    b.Optional("_langEnBtn", _languages[0].btn);
    b.Optional("_langCnBtn", _languages[1].btn);
    b.Optional("_langEnImg", _languages[0].img);
    b.Optional("_langCnImg", _languages[1].img);
    b.Optional("_langEnTxt", _languages[0].txt);
    b.Optional("_langCnTxt", _languages[1].txt);
}

void SettingPanel::ReadValues(const engine::Props& p) {
    auto paths = p.GetStrings("_select");
    for (size_t i = 0; i < 2 && i < paths.size(); ++i) _select[i] = Utils::LoadRes<engine::Sprite>(paths[i]);
    paths = p.GetStrings("_langSelect");
    for (size_t i = 0; i < 2 && i < paths.size(); ++i)
        _langSelect[i] = Utils::LoadRes<engine::Sprite>(paths[i]);
    auto colors = p.GetStrings("_langColors");
    for (size_t i = 0; i < 2 && i < colors.size(); ++i)
        if (auto c = engine::render::ParseHexColor(colors[i])) _langColors[i] = *c;
}

void SettingPanel::Awake() {
    MonoSingleton<SettingPanel>::Awake();
    if (_closeBtn) _closeBtn->onClick += [this] { DestorySelf(); };
    if (_cashoutDLBtn) _cashoutDLBtn->onClick += [this] { CashOut(); };
    if (_cashoutGoldBtn) _cashoutGoldBtn->onClick += [this] { CashOut(); };
    if (_privacyBtn) _privacyBtn->onClick += [] { OpenLink(Links::PrivacyUrl()); };
    if (_rulesBtn) _rulesBtn->onClick += [] { OpenLink(Links::RulesUrl()); };
    if (_misicBtn)
        _misicBtn->onClick += [this] {
            Flip(keys::MusicVolume);
            RefreshSwitch();
        };
    if (_soundBtn)
        _soundBtn->onClick += [this] {
            Flip(keys::SoundVolume);
            RefreshSwitch();
        };
    if (_autoDaubBtn)
        _autoDaubBtn->onClick += [this] {
            AutoDaub(!AutoDaub());
            RefreshSwitch();
        };
    for (const LanguageChoice& choice : _languages)
        if (choice.btn) choice.btn->onClick += [name = choice.name] { language::Choose(name); };
    // Whoever changes the language, the row shows the one in use.
    _language.Listen([this] { RefreshLanguage(); });
    // The balances may change under the panel (a flight from the top bar landing).
    EvtCenter::On(Evt::currency_change, this, [this](const Payload&) { RefreshBalance(); });
    RefreshBalance();
    RefreshSwitch();
    RefreshLanguage();
}

void SettingPanel::OnDestroy() {
    _language.Stop();
}

void SettingPanel::Flip(const keys::Key<int>& key) {
    GameData::Set(key, GameData::Get(key) <= 0 ? 1 : 0);
    EvtCenter::Emit(Evt::music_change, Args{});
}

bool SettingPanel::AutoDaub() {
    return GameData::AutoDaub();
}

void SettingPanel::AutoDaub(bool on) {
    GameData::AutoDaub(on);
}

void SettingPanel::RefreshBalance() {
    if (_dlTxt) _dlTxt->text(Utils::NumberFormat(GameData::DL(), true, false));
    if (_goldTxt) _goldTxt->text(Utils::NumberFormat(GameData::Gold(), true, false));
}

void SettingPanel::RefreshSwitch() {
    if (_musicImg) _musicImg->sprite(_select[GameData::Get(keys::MusicVolume) < 1 ? 1 : 0]);
    if (_soundImg) _soundImg->sprite(_select[GameData::Get(keys::SoundVolume) < 1 ? 1 : 0]);
    if (_autoDaubImg) _autoDaubImg->sprite(_select[AutoDaub() ? 0 : 1]);
}

void SettingPanel::RefreshLanguage() {
    const std::string& current = I18NMgr::CurrentLanguage().Name;
    for (const LanguageChoice& choice : _languages) {
        const int look = current == choice.name ? 0 : 1;
        if (choice.img && _langSelect[look]) choice.img->sprite(_langSelect[look]);
        if (choice.txt) choice.txt->color(_langColors[look]);
    }
}

void SettingPanel::CashOut() {
    // By name: the redeem screens sit beside the settings, not below them.
    UIManager::Instance()->ShowByName("RedeemPanel", 5, {});
    DestorySelf();
}

void SettingPanel::OpenLink(const std::string& url) {
    if (!Links::Open(url)) engine::Debug::LogWarning("the link could not be opened: " + url);
}
