#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "data/ConfigRecords.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Ui.h"
#include "state/GameData.h"
#include "ui/BaseUI.h"

class BaseBingoGame;
class SlotGame1;

// One ball of the rack: its picture, number and letter.
class BallItem : public BaseUI {
public:
    void SetNumber(int type, int num);
    std::vector<std::string> ballWords{"", "B", "I", "N", "G", "O"};

protected:
    void BindFields(FieldBinder& b) override;

private:
    engine::Ref<engine::Image> _img;
    engine::Ref<engine::Text> _num, _word;
};

// The bingo round: the cards, the call button with its ball rack, the per-game totals and the end
// of the game; between calls the bonus flow: slot spins for paid lines, keys and the treasure box,
// the box bar and the in-game wheel.
class GamePanel : public MonoSingleton<GamePanel> {
public:
    // The panel of the game being played, or null; never makes one.
    static GamePanel* Running() { return m_Instance.get(); }
    // The letter-picture type of a number: 11 for B (1-15) ... 15 for O (61-75).
    static int BallType(int n);
    // The wheel slides in quickly and starts turning once it has been seen a moment.
    static constexpr float kWheelSlideSeconds = 0.25f;
    static constexpr float kWheelArriveSeconds = 1.2f;

    void Init(const Args& args) override;
    void CallBall();
    void CallBallClick();
    void AddBallEvt(const Payload& p);
    void CurrencyRecord(const Payload& p);
    void EndGame();
    void CloseGame(const Payload& p);
    // Refills the uncalled numbers with 1 ... 75, with its log line. Nothing in the game restarts a
    // round's calls; a new game is a new panel.
    void RestartGame();
    void InitBaseGame(BaseBingoGame& scr, int index, int max);
    void AddTask(Action ac) { gameTask.push_back(std::move(ac)); }
    void NextTask();
    // Hand-off of the paid lines of a daub to the bonus flow: one slot spin per line, a scratch game
    // first when a line won one.
    void OpenSlotGame(int times, bool _isScratch);
    // The next step of the bonus flow, in this order: nothing once the game has ended, the treasure
    // box, the scratch game, the slot spins, the wheel spin, the end check.
    void CheckNextState();
    void CheckFinish();
    // The slot machine's spin button: one of the spins the paid lines gave.
    void DoSpin();
    // A bonus step is over (finish_turntable): the flow goes on and the line highlights go.
    void FinishTurnTable();
    // Queues wheel spins; slides the wheel in first when it is not up yet.
    void OpenTurnTable(int times);
    // A box award of the box level id; one card or one key piece when the draw gives nothing.
    CommonAward GetBoxAward(int id);
    // The wheel record a spin lands on.
    std::shared_ptr<const TurntableConfig> GetTurntableAward();
    // What a wheel segment says it pays: its amount, or for a dollar segment drawn when it wins, the
    // most that draw can give.
    static std::string TurntableLabel(const TurntableConfig& rec);
    // add_key: payload [float key pieces] or none.
    void AddKey(const Payload& p);
    // add_score: every daub moves the box bar.
    void AddScore();
    void RefreshKey();
    void RefreshBoxProgress();
    // Starts the treasure box when 30 key pieces are held and nothing is in the way.
    bool OpenBox();
    // The treasure box's opening wait is running (it holds the input lock until it is over).
    bool OpeningBox() const { return openingBox_; }
    // Space calls a ball.
    void OnKey(engine::KeyCode key, const std::string& name);
    // Escape closes the in-game help page while it is open.
    engine::Button* EscapeButton() const override;
    // SPIN while the slot machine is up, the way out of the help page or the wheel's offer, else the
    // call button: after every box and dialog over the game the player calls the next ball.
    engine::GameObject* DefaultFocus() const override;

    static inline std::vector<int> CurCallBigon;
    int cardNum = 1;
    std::vector<int> maxBingoTime{4, 4, 4, 4, 4};
    // The fixed amounts of this game's cells and lines, from its card count's record
    // (CardCountConfig).
    float cellFixedDlAward = 0.1f;
    float cellFixedGoldAward = 500;
    float keyAmount = 0;
    int ballCount = 30;
    bool callInteval = false;
    int ballIndex = 0;
    int slotTimes = 0;         // slot spins still to be played
    bool isScratch = false;    // a scratch game is due before the spins
    bool spinLock = false;     // a slot spin is running
    int TurntableTimes = 0;    // wheel spins pending
    bool isTurntabel = false;  // the box bar has earned a wheel spin
    std::map<int, int> leftCallBalls;
    std::vector<std::function<void()>> gameTask;

    const std::vector<engine::Ref<BaseBingoGame>>& cards() const { return _baseGame; }
    const std::vector<engine::Ref<BallItem>>& ballItems() const { return _ballItems; }
    engine::RectTransform* ballGroup() const { return _ballGroup ? &_ballGroup->transform() : nullptr; }

    // Where the key piece flight starts and the slots it flies to (for tests and effects).
    engine::GameObject* spImg() const { return _spImg ? _spImg->gameObject() : nullptr; }
    engine::GameObject* keySlot(size_t i) const {
        return i < _keys.size() && _keys[i] ? _keys[i]->gameObject() : nullptr;
    }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void BindFields(FieldBinder& b) override;
    void ReadValues(const engine::Props& p) override;

private:
    // leftCallBalls = 1 ... 75, the uncalled numbers of a new game.
    void FillCallBalls();
    void RandCellAward(int count);
    std::vector<int> SelectCanBingoCellNumber(int column);
    void SkinChange();
    void CreatGuide();
    void ShowBallLeft();
    void BindBonusFields(FieldBinder& b);
    void ClearLines();
    void HideSpTipsLater();
    void CloseAdPanel();
    engine::Routine OpenTreasure();
    engine::Routine DoTableRotate();

    std::vector<engine::Ref<engine::GameObject>> _group;
    engine::Ref<engine::Button> _callBallBtn;
    std::vector<engine::Ref<engine::GameObject>> _ballItemObjs;
    std::vector<engine::Ref<BallItem>> _ballItems;
    engine::Ref<engine::GameObject> _ballGroup;
    engine::Ref<engine::Button> _helpBtn, _helpCloseBtn, _prizeBtn;
    engine::Ref<engine::GameObject> _helpPanle;
    engine::Ref<engine::Text> _ballLeft;
    engine::Ref<engine::GameObject> _guide;
    engine::Ref<engine::Image> _bgSkin;
    engine::Ref<engine::GameObject> guide;
    std::vector<engine::Ref<BaseBingoGame>> _baseGame;
    std::vector<std::shared_ptr<const BingoGameConfig>> _allConfig;
    std::vector<std::shared_ptr<const BingoGameConfig>> _bigonConfig;
    uint64_t keyListener_ = 0;

    // Bonus flow: the wheel, its video offer, keys, the box bar and the slot machine's view.
    engine::Ref<engine::GameObject> _turntable, _wheel, _wheelPosition, _ef;
    std::vector<engine::Ref<engine::GameObject>> _turntableItems;
    engine::Ref<engine::GameObject> _adpanel, _noadBtn;
    engine::Ref<engine::Button> _adpanelCloseBtn, _adpanelBtn;
    std::vector<std::shared_ptr<const TurntableConfig>> _allTurntableConfig;
    std::vector<engine::Ref<engine::GameObject>> _keyObjs;
    std::vector<engine::Ref<engine::Image>> _keys;
    engine::Ref<engine::Text> _spKey;
    engine::Ref<engine::Button> _spImg;
    engine::Ref<engine::GameObject> _spTips;
    engine::Ref<engine::Image> _boxSlider;
    std::vector<engine::Ref<engine::GameObject>> _boxOn, _boxOff;
    engine::Ref<engine::GameObject> _slotGame;
    engine::Ref<SlotGame1> _slotGameSrc;
    bool openingBox_ = false;  // the box's opening wait is running
    std::vector<int64_t> tipsTimers_;
    // Where the cards of a 1-, 2- or 4-card game sit in their container, and their scale.
    std::map<int, std::vector<engine::Vector2>> cardPos_;
    std::vector<float> cardScale_;

    // ---- boosts and the cat timer (GameBuffs.cpp) ----
public:
    // The Buff event of the boost tip: [isFree, kind].
    void BuffCall(const Payload& p);
    // Runs boost 1, 2 or 3 on the cards, then empties the meter.
    void BuffClick(bool isFree, int type);
    // Offers the boost of a full meter, once until the next boost.
    void CheckBuff();
    // A daub's notice to the meter; nothing fills it yet.
    void ResfreshBuffs(int progress);
    // A countdown of `time` seconds that shows and hides the cat button in turn.
    void CatCutDown(int time);
    void CatClick();

    int curBuffProgress = 0;
    int curBuff = 1;
    int64_t lastBuff = 0;
    int randBuffType = 0;
    int64_t catCutDown = 0;

    engine::Image* buffMeter() const { return _slider.get(); }

private:
    void BindBuffFields(FieldBinder& b);
    void AwakeBuffs();
    void DestroyBuffs();
    void LayoutBuffs();
    void CreatBuffs(int type);
    void CreatBuffRandom();
    void CreatBuffDouble();
    void CreatBuffBingo();
    // Flies boost `type` from its icon to the target; the callback runs when it lands.
    void FlyBuffs(int type, engine::GameObject* target, Action callback);

    engine::Ref<engine::Image> _slider;
    std::vector<engine::Ref<engine::GameObject>> _buffIcons;  // element k: boost k; 0 unused
    engine::Ref<engine::Button> _buffBtn1, _buffBtn2, _buffBtn3;
    engine::Ref<engine::Text> _catCutDownTxt;
    engine::Ref<engine::Button> _catBtn;
};
