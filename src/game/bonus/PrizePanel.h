#pragma once
#include <string>
#include <vector>

#include "core/EventMgr.h"
#include "core/LanguageWatch.h"
#include "core/Value.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Ui.h"
#include "ui/BaseUI.h"

// The prize center: the real-world prizes with the pieces held of each, the exchange of a full prize,
// the piece-won dialog and its draw animation, the shipping-address form, the rules and the countdown
// to the next day. The prize data answers through prize_response; the panel only shows it.
class PrizePanel : public MonoSingleton<PrizePanel> {
public:
    // How often the countdown is written again, in seconds.
    static constexpr float kCountdownRefresh = 60;
    // The draw animation: four fast laps over the eight positions, then slower steps to the cell.
    static constexpr int kDrawLaps = 4;
    static constexpr float kDrawFastStep = 0.1f;
    static constexpr float kDrawSlowStep = 0.2f;
    static constexpr float kDrawHold = 1;

    // Escape closes the top-most open dialog, else the panel.
    engine::Button* EscapeButton() const override;

    // The answer of the prize data: [type text, prize id, amount text, cell, ok].
    void HttptResponse(const Payload& p);
    void RefreshList();
    void RefreshTime();
    void OpenExchange(int prizeId);
    void Exchange();
    void ShowFinish(int prizeId, const std::string& count);
    // A piece from puzzle slot id for a video; no control leads here yet.
    void PuzzleAdBtnClick(int id);

    // The countdown's day figure for the stored days played: 7 down to 0 over the first eight days and
    // 1 on the ninth, the same again in every later nine-day round.
    static int LeftDays(int gameDays);
    // "7d0h0m" in English (prize.countdown): the day figure, then the hours and minutes left of the
    // day of the clock time.
    static std::string CountdownText(int gameDays, int hour, int minute);

    // The draw position the marker is on (-1 before a draw), and whether a draw is running.
    int drawIndex() const { return _drawIndex; }
    bool drawing() const { return _drawing; }

    int exchangeClickId = 0;
    bool isCanExchange = false;
    int adTimes = 0;
    float cuttime = 0;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;

private:
    engine::Routine Draw(int prizeId, std::string count, int cell);
    void MoveMarker(int index);
    void ShowAddress();
    void SaveAddress();
    void FillDrawItems();
    // The texts this panel composes, written again in the current language.
    void RefreshTexts();
    void WriteExchangeTexts();
    void WriteFinishTexts();
    // Held pieces over the pieces needed, for one entry of the prize list.
    static float Fill(int prizeId, const std::string& count);

    engine::Ref<engine::Button> _closeBtn, _rulesBtn, _rulesCloseBtn;
    engine::Ref<engine::GameObject> _rulesPanl;
    engine::Ref<engine::GameObject> _myprizeItem, _myprizeParent;
    engine::Ref<engine::GameObject> _exchangePanel, _exchangeSuccese;
    engine::Ref<engine::Text> _tips, _exchangeDes;
    engine::Ref<engine::Image> _exchangeIcon, _exchangeSucceseIcon;
    engine::Ref<engine::Button> _exchangeClose, _exchangeBtn, _exchangeSucessClose;
    std::vector<engine::Ref<engine::GameObject>> _drawItems;
    engine::Ref<engine::GameObject> _drawSelect;
    engine::Ref<engine::GameObject> _finishPanel;
    engine::Ref<engine::Button> _finishBtn, _finishCloseBtn;
    engine::Ref<engine::Image> _finishIcon;
    engine::Ref<engine::Text> _finishName, _finishDes;
    engine::Ref<engine::GameObject> _address;
    engine::Ref<engine::Button> _addressBtn, _addressCloseBtn, _addressSaveBtn;
    std::vector<engine::Ref<engine::GameObject>> _inputFiles;
    engine::Ref<engine::Text> _leftDay;

    // The prize each row of the list shows, by row; a row's one click handler reads it.
    std::vector<int> _rowPrize;
    // What the piece-won dialog shows, to write it again in another language.
    int _finishPrize = 0;
    std::string _finishCount;
    LanguageWatch _language;
    int _drawIndex = -1;
    bool _drawing = false;
};

// Cycles an image through the nine prize pictures, one step per ChangeImg; with an interval set in
// its template it steps by itself.
class PrizeCenterAnimation : public BaseUI {
public:
    void ChangeImg();

    int index = 1;

protected:
    void Update() override;
    void BindFields(FieldBinder& b) override;
    void ReadValues(const engine::Props& p) override;

private:
    engine::Ref<engine::Image> _img;
    float interval_ = 0;
    float elapsed_ = 0;
};
