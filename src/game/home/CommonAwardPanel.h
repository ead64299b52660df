#pragma once
#include <string>
#include <vector>

#include "engine/ui/Ui.h"
#include "state/GameData.h"
#include "ui/BaseUI.h"

// The shared award panel: one row per award; collecting credits them and tells the source's flow
// that the payout is over.
class CommonAwardPanel : public MonoSingleton<CommonAwardPanel> {
public:
    int UILayer() const override { return 10; }
    // args[0]: std::vector<CommonAward> (in a std::any), args[1]: the source name.
    void Init(const Args& args) override;
    void GetAward();
    engine::GameObject* DefaultFocus() const override { return ObjectOf(_collectBtn); }

    // The scratch panel's view reset after its award is collected (set by the scratch panel).
    static inline Action ScratchResetView;

    std::vector<CommonAward> award;
    std::string fromPanel;

protected:
    void Awake() override;
    void BindFields(FieldBinder& b) override;

private:
    void InitView();

    engine::Ref<engine::Button> _collectBtn;
    engine::Ref<engine::GameObject> _item, _group;
};
