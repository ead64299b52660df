#pragma once
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "data/ConfigRecords.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Ui.h"
#include "ui/BaseUI.h"

class BaseBingoGame;

// One cell of a card: its number, daub state, the award it may carry, that award's doubling level
// and the line highlight laid over it.
class TableCell : public BaseUI {
public:
    int index = 0;      // 1 ... 25, row by row from the top left
    int baseIndex = 0;  // the owning card's place in the game
    double _awardCount = 0;
    bool isBuffBingo = false;
    engine::Ref<BaseBingoGame> _baseBingo;
    engine::Ref<engine::GameObject> line;
    engine::Ref<engine::GameObject> guide;

    engine::Color NumberColor() const { return _color; }
    void NumberColor(engine::Color c);
    int Number() const { return number; }
    void Number(int n);
    int Double() const { return _doubel; }
    void Double(int v);
    const std::shared_ptr<const CollectConfig>& AwardConfig() const { return _awardConfig; }
    void AwardConfig(std::shared_ptr<const CollectConfig> conf);
    bool IsBingo() const { return _isBingo; }
    void IsBingo(bool on);

    void RefreshAward();
    void CellBingo(bool isBuff);
    void SetBingoAward(int type);
    void ClearLine();
    void PlayAnim();
    void StopAnim();
    void CreatGuide();
    // The touch handler of the cell's button; auto-daub daubs through it too.
    void OnCellClick();
    // A tap on a number that cannot be daubed now: a soft sound and a short shake of the number.
    void Refuse();
    int Refusals() const { return refusals_; }
    static constexpr const char* kRefuseSound = "cell_miss";
    static constexpr float kRefuseSeconds = 0.24f;
    // Whether a tap at the cell's centre would land on it now: nothing covers it (the input lock,
    // a panel, the bonus round).
    bool TakesTapNow() const;

protected:
    void Awake() override;
    void BindFields(FieldBinder& b) override;

private:
    engine::Color _color = engine::Color::black();
    int number = 0;
    int _doubel = 1;
    std::shared_ptr<const CollectConfig> _awardConfig;
    bool _isBingo = false;

    engine::Ref<engine::Text> _numberTxt;
    engine::Ref<engine::Image> _img;
    engine::Ref<engine::GameObject> _overObj;
    engine::Ref<engine::Button> _cellBtn;
    engine::Ref<engine::Animation> _anim;
    // Shown while the number may be daubed, so callable cells differ by more than the number's colour.
    engine::Ref<engine::GameObject> _ready;
    int refusals_ = 0;
    std::optional<float> shakeRest_;  // where the number sits when it is not shaking
};

// One bingo card of 25 numbered cells: deals its numbers, lights the numbers that may be daubed now,
// finds new lines after each daub and pays the first maxBingoTime of them.
class BaseBingoGame : public MonoSingleton<BaseBingoGame> {
public:
    // Line routines running now on any card; while one runs it keeps the input lock.
    static int PayingLinesRunning();
    int maxBingoTime = 1;
    int bingoTimes = 0;  // lines counted on this card so far
    int BaseIndex = 0;
    bool IsFinish = false;
    // Lines paid whose spins are still on their way to the bonus flow (the pause after a line):
    // until they are handed over the card is not done, even once IsFinish is set.
    int spinsOwed = 0;

    void InitTable(int baseIndex, int max);
    engine::Routine CellClick();
    TableCell* SelectNoneCell(int id);
    TableCell* SelectCanDoubleCell(int id);
    TableCell* SelectCanBingoCell(int id);
    std::vector<int> SelectCanBingoColumn(int column) const;
    void ClearBingoLine(int id);
    // The new complete lines since the last check, in table order; each is reported once.
    std::vector<std::vector<int>> CheckBingo();

    TableCell* Cell(int id) const;
    engine::GameObject* bingoObj() const { return _bingoObj.get(); }

    // Daubs made by auto-daub in this process, for the bot's count.
    static long AutoDaubsMade();
    // The pause between a number's glow and its auto-daub, and between two auto-daubs.
    static constexpr float kAutoDaubDelay = 0.6f;
    static constexpr float kAutoDaubGap = 0.2f;

    // The 13 lines in checking order: five rows, five columns, two diagonals, the four corners.
    static const std::vector<std::vector<int>>& Lines();

protected:
    void Awake() override;
    void BindFields(FieldBinder& b) override;

private:
    void InitTableCells(int baseIndex);
    void EvtCallBall();
    void FinishTurnTable();
    void SkinChange();
    void PayLine(const std::vector<int>& line, bool& scratch, float& wait);
    // Where the celebrations of this card's lines are drawn.
    engine::GameObject* EffectsParent() const;
    void CelebrateFullCard();
    // With the auto-daub switch on: daubs the cells a call lit, one at a time, as the player's own
    // taps would once the glow has shown and the card takes taps again.
    engine::Routine AutoDaub(std::vector<engine::Ref<TableCell>> lit);

    engine::Ref<engine::GameObject> _group;
    engine::Ref<engine::GameObject> _bingoObj;
    engine::Ref<engine::Image> _cardSkin;

    std::map<int, engine::Ref<TableCell>> _cells;
    std::vector<std::shared_ptr<const BingoGameConfig>> _allConfig;
    std::vector<std::shared_ptr<const BingoGameConfig>> _bigonConfig;
    std::vector<std::vector<int>> cellNumList;
    std::map<int, std::vector<int>> haveBindoColumn;
    std::vector<std::vector<int>> _bigonCells;
};
