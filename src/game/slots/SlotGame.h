#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/LanguageWatch.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "ui/BaseUI.h"

class SlotsGame1Config;
class SlotsGame;
class SpinBtnControl;

// One outcome row of a slot machine. Rows with ids up to 10 are the main outcomes; rows from 11 on
// re-draw a coin outcome.
struct ComSlotsGameConfig {
    int id = 0;
    std::string name;
    int odds = 0;  // weight out of 10,000
    int collect_id = 0;
    float award = 0;  // for dollars, 0 or less: the amount is drawn at spin time
    int award_type = 0;

    ComSlotsGameConfig() = default;
    ComSlotsGameConfig(int _id, std::string _name, int _odds, int _collect_id, float _award)
        : id(_id), name(std::move(_name)), odds(_odds), collect_id(_collect_id), award(_award) {}
};

// What every slot machine shares: the outcome table, the spin (outcome first, then the reels) and
// the hand-back to the round once a spin is over. T is the concrete machine.
template <class T>
class BaseSlotGame : public BaseUI {
public:
    // The machine in the scene, or a new one under "CommonManager" when there is that object.
    static T* Instance();

    bool HasMask() const override { return true; }
    virtual void InitConfig(std::vector<ComSlotsGameConfig> configs) { _allConfig = std::move(configs); }
    // One spin: counts it, draws the outcome and rolls the reels to show it.
    void SpinBtnClick();
    // The outcome of one draw, or none (nothing won).
    std::optional<ComSlotsGameConfig> RandomAward();
    // The outcome for the drawn number r (1 to 9,999).
    std::optional<ComSlotsGameConfig> AwardAt(int r);

    const std::vector<ComSlotsGameConfig>& outcomes() const { return _allConfig; }
    SlotsGame* mainSlots() const { return _mainSlots.get(); }
    SpinBtnControl* spinBtn() const { return _spinBtn.get(); }

protected:
    BaseSlotGame() = default;
    // Registers the instance and joins finish_roll.
    void Awake() override;
    void BindFields(FieldBinder& b) override;

    engine::Ref<SpinBtnControl> _spinBtn;
    engine::Ref<SlotsGame> _mainSlots;
    std::vector<ComSlotsGameConfig> _allConfig;
    static inline engine::Ref<T> m_Instance;

private:
    void OnFinishRoll();
};

// The slot machine of the bingo round, filled from the SlotsGame1Config table.
class SlotGame1 : public BaseSlotGame<SlotGame1> {
public:
    // One row per record, in table order.
    static std::vector<ComSlotsGameConfig> ConvertData(
        const std::vector<std::shared_ptr<const SlotsGame1Config>>& configs);
    void InitConfig(std::vector<ComSlotsGameConfig> configs) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    // "n SPINS LEFT" for the count last shown, in the current language.
    void ShowSpins();

    engine::Ref<engine::Button> _testBtn;
    engine::Ref<engine::Text> _spinsTxt;  // spins still to play in this round; optional
    std::vector<std::shared_ptr<const SlotsGame1Config>> _allConfig;
    int shownSpins_ = -1;
    LanguageWatch language_;
};

extern template class BaseSlotGame<SlotGame1>;
