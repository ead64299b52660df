#pragma once
#include <memory>
#include <string>

#include "engine/ui/Ui.h"
#include "state/SaveKeys.h"
#include "ui/BaseUI.h"

// The settings screen: the dollar and coin balances with their way to the redeem screen, the music
// and sound switches, the auto-daub switch, and the privacy-policy and rules links.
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

protected:
    void Awake() override;
    void BindFields(FieldBinder& b) override;
    void ReadValues(const engine::Props& p) override;

private:
    void CashOut();
    static void OpenLink(const std::string& url);

    engine::Ref<engine::Button> _closeBtn, _cashoutDLBtn, _cashoutGoldBtn, _privacyBtn, _rulesBtn,
        _rulesPlayBtn;
    engine::Ref<engine::GameObject> _rules;
    engine::Ref<engine::Button> _misicBtn, _soundBtn, _autoDaubBtn;
    engine::Ref<engine::Text> _dlTxt, _goldTxt;
    engine::Ref<engine::Image> _musicImg, _soundImg, _autoDaubImg;
    // [0] the "on" picture, [1] the "off" picture.
    std::shared_ptr<engine::Sprite> _select[2];
};
