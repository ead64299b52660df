#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "ui/BaseUI.h"

// The bar at the top of the home and game screens: dollars, coins and the best gift-card progress,
// the settings and close-game buttons, and the flying-reward effect that credits dollars and coins
// when the pictures land.
class Top : public MonoSingleton<Top> {
public:
    // The bar that won rewards fly to: the one shown last and still alive (null when none).
    static Top* Current();

    void PlayGetEffect(int type, double count, Action func, engine::GameObject* parent, bool isFlyKey);
    void DoSingleMove(const engine::GameObject& tpl, int type, Action callback, engine::GameObject* parent);
    void DoMove(const engine::GameObject& tpl, int type, Action callback, engine::GameObject* parent);
    void SetKeyPos(engine::GameObject* trans);
    static engine::Vector3 RandomPos();
    void RefreshLv() {}
    void ShowIntersAd() {}
    void OnChanged(const Payload& args);
    // Makes the balance pills pressable or inert, as the redeem screen is open to the player or not.
    void RefreshPills();

    bool isEnableSetting = false;
    bool isEnableClose = false;

    engine::Ref<engine::Text> _dlTxt, _goldTxt, _amazonTxt;
    // How long a growing balance takes to count up to its new value.
    static constexpr float kCountSeconds = 0.8f;
    // Credits whose flights have not landed yet (paid at once should the flights be cut short).
    size_t pendingCredits() const { return pending_.size(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;
    void ReadValues(const engine::Props& p) override;

private:
    struct Pending {
        Action credit;
        std::vector<engine::Ref<engine::GameObject>> flights;
        int landed = 0;
        bool paid = false;
    };
    engine::GameObject* EffectPos(int type) const;
    engine::GameObject* FlightParent(engine::GameObject* parent) const;
    void SixFlights(const char* tplPath, int type, Action credit, engine::GameObject* parent);
    void OpenRedeemPanel();
    void PayPending(bool all);

    engine::Ref<engine::Button> _dlBtn, _goldBtn, _gold2Btn, _dl2Btn, _setBtn, _closeGameBtn, _zmazonBtn,
        _zmazon2Btn;
    engine::Ref<engine::GameObject> effectPos1, effectPos2, effectPos3, effectPos6, effectPos10, _keyPos;
    engine::Ref<engine::Animation> _dlTxtAnim;
    // Shows a growing balance counting from `from` up to `to`, eased, in kCountSeconds.
    engine::Tween CountUp(engine::Text& txt, double from, double to,
                          std::function<std::string(double)> format);

    engine::Tween dlCount_, goldCount_;
    float dlTarget_ = 0;
    int shownGold_ = 0;
    bool goldSeen_ = false;
    std::vector<std::shared_ptr<Pending>> pending_;
    bool pillsOpen_ = false;
};
