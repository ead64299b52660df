#pragma once
#include <string>

#include "core/EventMgr.h"
#include "core/LanguageWatch.h"
#include "engine/ui/Ui.h"
#include "ui/BaseUI.h"

// The small print under the redeem variants, with the product's name.
std::string PlatformTips();

// A two-option redeem screen: dollars or coins to PayPal, with a rules overlay.
class Redeem6Panel : public MonoSingleton<Redeem6Panel> {
public:
    bool HasMask() const override { return true; }
    int UILayer() const override { return 5; }
    // The rules' close button while they show, else the screen's.
    engine::Button* EscapeButton() const override;

    void Trans1();
    void Trans2();

    int clickCoat = 0;

protected:
    void Awake() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    engine::Ref<engine::Button> _closeBtn, _rulesBtn, _rulesCloseBtn, _trans1Btn, _trans2Btn;
    engine::Ref<engine::Text> _myDL;
    engine::Ref<engine::GameObject> _rules;
    engine::Ref<engine::Text> _platforTips;
    LanguageWatch _language;  // writes the small print again in another language
};

// A redeem screen for the gift-card balance "YMX" and the diamond balance "ZS".
class ExchangePanel : public MonoSingleton<ExchangePanel> {
public:
    engine::Button* EscapeButton() const override { return _closeBtn.get(); }

    void Refresh();
    void Ymx();
    void Zs();

    std::string base64;

protected:
    void Awake() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    engine::Ref<engine::Button> _closeBtn, _ymxBtn, _zsBtn;
    engine::Ref<engine::Text> _platforTips, _selfYmx, _selfZs;
    LanguageWatch _language;  // writes the small print again in another language
};
