#pragma once
#include <array>
#include <vector>

#include "engine/scene/Routine.h"
#include "engine/ui/Ui.h"
#include "ui/BaseUI.h"

// The dollar-multiplier wheel: opened with a dollar amount, it offers one spin of an eight-cell wheel
// for a rewarded video, multiplies the amount by the cell it stops on, and pays the amount in dollars
// when it closes (by the close button, or by itself after the spin).
class DLTurntablePanel : public MonoSingleton<DLTurntablePanel> {
public:
    int UILayer() const override { return 5; }
    bool HasMask() const override { return true; }
    // Escape takes the amount and leaves, as the close button does.
    engine::Button* EscapeButton() const override { return _closeBtn.get(); }

    // args[0]: the dollar amount.
    void Init(const Args& args) override;
    // What the spin button does: asks for a video whose completion starts the spin.
    void AskVideo();
    // The spin: the video's completion starts it.
    engine::Routine DORotate();
    // Pays the amount through the top bar's dollar flight and closes.
    void ClosePanel();

    // The stop cell of the next spin (the first spin ever lands on x3 and is marked as done).
    int DrawStopCell();

    float totalDL = 0;
    static constexpr std::array<float, 8> rate{4.0f, 0.0f, 2.0f, 1.5f, 3.0f, 1.2f, 2.5f, 1.8f};
    static constexpr std::array<int, 5> key{1, 2, 3, 5, 7};
    // The first spin's cell (keys::FistDlTable says it was had).
    static constexpr int kFirstCell = 4;

    static constexpr float kSpinSeconds = 5, kCountSeconds = 1.2f, kShowSeconds = 2.2f;
    bool spinning() const { return spinning_; }
    size_t CellCount() const { return _cells.size(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    void ShowAmount(float v);
    void SetLock(bool on);

    engine::Ref<engine::GameObject> _table, _noadgoBtn, _adPanel;
    engine::Ref<engine::Button> _adgoBtn, _closeBtn;
    engine::Ref<engine::Text> _dl;
    std::vector<engine::Ref<engine::GameObject>> _cells;
    float curValue = 0;
    bool spinning_ = false, locked_ = false, closing_ = false;
};
