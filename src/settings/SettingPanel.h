#pragma once
#include <memory>
#include <string>

#include "core/EventMgr.h"
#include "core/LanguageWatch.h"
#include "engine/ui/Ui.h"
#include "state/SaveKeys.h"
#include "ui/BaseUI.h"

// The settings screen: the dollar and coin balances with their way to the redeem screen, the music
// and sound switches, the auto-daub switch, the language row (English / 中文, each named in its own
// language), and the privacy-policy and rules links.
class SettingPanel : public MonoSingleton<SettingPanel> {
public:
    int UILayer() const override { return 5; }
    bool HasMask() const override { return true; }
    engine::Button* EscapeButton() const override { return _closeBtn.get(); }

    // Flips a stored switch ("MusicVolume" or "SoundVolume"): on when it was off, else off; the
    // audio manager hears of it through music_change.
    static void Flip(const keys::Key<int>& key);
    // The auto-daub switch, off until the player turns it on: called numbers daub themselves.
    static constexpr const char* kAutoDaubKey = keys::AutoDaub.name;
    static bool AutoDaub();
    static void AutoDaub(bool on);
    void RefreshSwitch();
    void RefreshBalance();
    // Marks the current language's button of the language row as the chosen one.
    void RefreshLanguage();

protected:
    void Awake() override;
    void BindFields(FieldBinder& b) override;
    void ReadValues(const engine::Props& p) override;

private:
    void CashOut();
    void OnDestroy() override;
    static void OpenLink(const std::string& url);

    engine::Ref<engine::Button> _closeBtn, _cashoutDLBtn, _cashoutGoldBtn, _privacyBtn, _rulesBtn,
        _rulesPlayBtn;
    engine::Ref<engine::GameObject> _rules;
    engine::Ref<engine::Button> _misicBtn, _soundBtn, _autoDaubBtn;
    engine::Ref<engine::Text> _dlTxt, _goldTxt;
    engine::Ref<engine::Image> _musicImg, _soundImg, _autoDaubImg;
    // [0] the "on" picture, [1] the "off" picture.
    std::shared_ptr<engine::Sprite> _select[2];
    // The language row: a button a language, its picture and label; [0] the chosen look, [1] the other.
    struct LanguageChoice {
        const char* name;
        engine::Ref<engine::Button> btn;
        engine::Ref<engine::Image> img;
        engine::Ref<engine::Text> txt;
    };
    LanguageChoice _languages[2] = {{"en", {}, {}, {}}, {"cn", {}, {}, {}}};
    std::shared_ptr<engine::Sprite> _langSelect[2];
    engine::Color _langColors[2] = {engine::Color::white(), engine::Color::white()};
    LanguageWatch _language;  // relabels the row when the language changes, from here or elsewhere
};
