#include "game/bonus/ReelStrip.h"

#include <string>

#include "core/NumberFormat.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Runtime.h"

BINGO_REGISTER_COMPONENT(reelstrip::Cell);
BINGO_REGISTER_COMPONENT(reelstrip::RollCell);
BINGO_REGISTER_COMPONENT(reelstrip::SlotGame);

namespace reelstrip {

namespace {
// Bingo numbers, 1 to 75 inclusive.
constexpr int kFirstNumber = 1, kLastNumber = 75;
}  // namespace

// ---- one cell ----

void Cell::BindFields(FieldBinder& b) {
    b("_cellNumberTxt", _cellNumberTxt);
}

void Cell::Awake() {
    sizeDelta = rec().sizeDelta();
    curY = rec().anchoredPosition().y;
}

void Cell::Init(float border) {
    ColumnBorder = border + 0.5f * sizeDelta.y;
}

bool Cell::Move(float Y) {
    // From where the cell stands now: the grid places it after it was created.
    curY = rec().anchoredPosition().y - Y;
    rec().anchoredPosition({0, curY});
    if (curY > -ColumnBorder) return false;
    curY = StartY();
    rec().anchoredPosition({0, curY});
    CellNumber = engine::Random::Range(kFirstNumber, kLastNumber + 1);
    if (_cellNumberTxt) _cellNumberTxt->text(std::to_string(CellNumber));
    return true;
}

bool Cell::IsRollToStart() {
    if (rec().anchoredPosition().y < StartY()) return false;
    curY = StartY();
    rec().anchoredPosition({0, curY});
    return true;
}

// ---- one column ----

void RollCell::BindFields(FieldBinder& b) {
    // Not read from the template: the cells are added at run time. A copy of a built column points
    // at its own copied cells, not at the original's.
    if (!b.reading())
        for (auto& c : cells) b.Optional("cells", c);
}

void RollCell::ReadValues(const engine::Props& p) {
    _winCellId = p.GetInt("_winCellId", _winCellId);
    _RollAmount = p.GetInt("_RollAmount", _RollAmount);
    _speed = p.GetFloat("_speed", _speed);
    // A column that does not move never wraps, so it would never stop.
    if (_speed <= 0) p.Error("_speed", "must be above 0");
}

void RollCell::AddCells(Cell* cl, float border) {
    if (!cl) return;
    cl->Init(border);
    cells.emplace_back(cl);
    cellAmout = static_cast<int>(cells.size());
}

void RollCell::StartRolling() {
    curRollCount = 0;
    isRolling = true;
}

void RollCell::StopRolling() {
    curRollCount = 0;
    isRolling = false;
}

int RollCell::GetWinNumber() const {
    if (_winCellId < 0 || _winCellId >= static_cast<int>(cells.size()) || !cells[_winCellId]) return -1;
    return cells[_winCellId]->CellNumber;
}

void RollCell::Update() {
    if (!isRolling || cells.empty()) return;
    engine::Runtime::WakeIn(0);
    const float step = engine::Time::deltaTime() * _speed;
    // Every cell moves each frame, the stopping one included, so the stack keeps its spacing.
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i]) continue;
        if (cells[i]->Move(step) && i == 0) ++curRollCount;
    }
    if (curRollCount >= _RollAmount && cells[0] && cells[0]->IsRollToStart()) isRolling = false;
}

// ---- the grid ----

void SlotGame::BindFields(FieldBinder& b) {
    b("_main", _main);
    b("_columnItem", _columnItem);
    b("_lineItem", _lineItem);
    if (!b.reading())
        for (auto& c : rollCells) b.Optional("rollCells", c);
}

void SlotGame::ReadValues(const engine::Props& p) {
    _comumnAmout = p.GetInt("_comumnAmout", _comumnAmout);
    _lineAmout = p.GetInt("_lineAmout", _lineAmout);
    _columnIntervil = p.GetFloat("_columnIntervil", _columnIntervil);
    if (_comumnAmout < 0) p.Error("_comumnAmout", "must not be negative");
    if (_lineAmout < 0) p.Error("_lineAmout", "must not be negative");
}

void SlotGame::Awake() {
    // A copy of a built grid brings its columns along; this one keeps only those it builds.
    rollCells.clear();
    starting_ = {};
    if (!_main || !_columnItem || !_lineItem) {
        engine::Debug::LogError("SlotGame: no column parent or template");
        return;
    }
    _columnItemSizeDelta = _columnItem->transform().sizeDelta();
    _lineItemSizeDelta = _lineItem->transform().sizeDelta();
    const float w = _columnItemSizeDelta.x, h = _lineItemSizeDelta.y;
    engine::Debug::Log("==============" + Utils::FloatText(w * 0.5f));
    for (int i = 0; i < _comumnAmout; ++i) {
        RollCell* column = engine::Instantiate(*_columnItem, _main.get());
        if (!column) continue;
        column->gameObject()->SetActive(true);
        column->transform().anchoredPosition({w * static_cast<float>(i) + 0.5f * w, 0});
        rollCells.emplace_back(column);
        for (int j = 0; j <= _lineAmout; ++j) {
            Cell* cell = engine::Instantiate(*_lineItem, column->gameObject());
            if (!cell) continue;
            cell->gameObject()->SetActive(true);
            cell->transform().anchoredPosition({0, -0.5f * h - h * static_cast<float>(j)});
            column->AddCells(cell, h * static_cast<float>(_lineAmout + 1));
        }
    }
}

void SlotGame::StartAll() {
    StopCoroutine(starting_);
    starting_ = StartCoroutine(IEStartAll());
}

void SlotGame::StopAll() {
    StopCoroutine(starting_);
    for (auto& column : rollCells)
        if (column) column->StopRolling();
}

engine::Routine SlotGame::IEStartAll() {
    for (size_t i = 0; i < rollCells.size(); ++i) {
        if (rollCells[i]) rollCells[i]->StartRolling();
        co_await engine::WaitForSeconds{_columnIntervil};
    }
}

}  // namespace reelstrip
