#pragma once
#include <vector>

#include "engine/scene/Routine.h"
#include "engine/ui/Graphic.h"
#include "ui/BaseUI.h"

// The reel strip: a grid of bingo-number reels that roll and stop. It shares nothing with the slot
// machine (game/slots/, BaseSlotGame<T> and SlotGame1), which already owns the "SlotGame" object
// name, the UI/GameItems/SlotGame template and the game/slots/SlotGame.h file; the strip's classes
// live in their own namespace so that its SlotGame and the generic Cell clash with nothing there.
// Templates name them in full ("reelstrip::SlotGame").
namespace reelstrip {

// One number of a column. It travels down the column and, past the bottom, re-enters at the top with
// a new number.
class Cell : public BaseUI {
public:
    using BaseUI::Init;  // the panel form stays reachable beside the border one
    // Its travel ends half a cell below the column's border.
    void Init(float border);
    // Moves down by Y. True when the cell passed the bottom and came back in at the top with a new
    // number from 1 to 75.
    bool Move(float Y);
    // True (and snapped onto the start) when the cell stands at or above its start position.
    bool IsRollToStart();

    engine::RectTransform& rec() const { return transform(); }

    engine::Ref<engine::Text> _cellNumberTxt;
    int CellNumber = -1;  // no number until the first wrap
    float ColumnBorder = 0;
    engine::Vector2 sizeDelta{};
    float curY = 0;

protected:
    void Awake() override;
    void BindFields(FieldBinder& b) override;

private:
    float StartY() const { return 0.5f * sizeDelta.y; }
};

// One column: a stack of cells rolled together, stopping once its first cell has wrapped
// _RollAmount times.
class RollCell : public BaseUI {
public:
    void AddCells(Cell* cl, float border);
    void StartRolling();
    void StopRolling();
    // The number of cell _winCellId, or -1 when the column has no such cell.
    int GetWinNumber() const;

    int _winCellId = 0;
    int _RollAmount = 3;
    float _speed = 1000;
    bool isRolling = false;
    std::vector<engine::Ref<Cell>> cells;
    int cellAmout = 0;
    int curRollCount = 0;

protected:
    void Update() override;
    void BindFields(FieldBinder& b) override;
    void ReadValues(const engine::Props& p) override;
};

// The grid: builds its columns and their cells from the two templates when created.
class SlotGame : public BaseUI {
public:
    // Starts the columns one after another, _columnIntervil seconds apart.
    void StartAll();
    void StopAll();

    engine::Ref<engine::GameObject> _main;
    int _comumnAmout = 5;
    engine::Ref<RollCell> _columnItem;
    int _lineAmout = 3;
    engine::Ref<Cell> _lineItem;
    float _columnIntervil = 0.1f;
    engine::Vector2 _columnItemSizeDelta{};
    engine::Vector2 _lineItemSizeDelta{};
    std::vector<engine::Ref<RollCell>> rollCells;

protected:
    void Awake() override;
    void BindFields(FieldBinder& b) override;
    void ReadValues(const engine::Props& p) override;

private:
    engine::Routine IEStartAll();
    engine::Coroutine starting_;
};

}  // namespace reelstrip
