#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/core/Random.h"
#include "engine/render/Frame.h"
#include "game/bonus/ReelStrip.h"
#include "support/UiFixture.h"

using reelstrip::Cell;
using reelstrip::RollCell;
using reelstrip::SlotGame;

namespace {

// Gives the full path of a picture under the build directory's shots folder, creating the folder
// first so that a save into a fresh build tree has somewhere to go. Calling it again with the
// folder present changes nothing.
std::string Shot(const std::string& name) {
    auto dir = std::filesystem::path(BINGO_BINARY_DIR) / "shots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

class ReelStripTest : public UiFixture {
protected:
    // A grid built from two templates made here: columns w wide, cells h high.
    SlotGame* Build(int columns, int lines, float w, float h, int rollAmount = 3, float speed = 600) {
        // The order matters. The templates hang under an inactive parent, so they never run
        // themselves, and the grid object stays inactive until its fields are set, because the
        // grid reads them when it is activated. The final SetActive(true) is what builds the
        // columns, so callers get a finished grid.
        auto* canvas = MakeCanvas();
        auto* tpl = engine::GameObject::Create("Templates", canvas);
        tpl->SetActive(false);
        auto* col = engine::GameObject::Create("Column", tpl);
        col->transform().sizeDelta({w, h * static_cast<float>(lines)});
        auto* rc = col->AddComponent<RollCell>();
        rc->_RollAmount = rollAmount;
        rc->_speed = speed;
        // GetWinNumber reads the cell with this index, so in the grids made here it answers for
        // cells[1] unless a test changes it.
        rc->_winCellId = 1;
        auto* cell = engine::GameObject::Create("Cell", tpl);
        cell->transform().sizeDelta({w, h});
        auto* num = engine::GameObject::Create("Num", cell);
        auto* c = cell->AddComponent<Cell>();
        c->_cellNumberTxt = num->AddComponent<engine::Text>();

        auto* go = engine::GameObject::Create("Grid", canvas);
        go->SetActive(false);
        auto* main = engine::GameObject::Create("Main", go);
        auto* grid = go->AddComponent<SlotGame>();
        grid->_main = main;
        grid->_columnItem = rc;
        grid->_lineItem = c;
        grid->_comumnAmout = columns;
        grid->_lineAmout = lines;
        grid->_columnIntervil = 0.5f;
        go->SetActive(true);
        return grid;
    }
};

// ---- building ----

TEST_F(ReelStripTest, TheGridIsBuiltFromItsTemplates) {
    // The expected log line ends in half the cell width, 160 giving 80 and 135 giving 67.5. It is
    // expected even for the grid of no columns.
    struct Case {
        int columns, lines;
        float w, h;
        const char* log;
    } cases[] = {
        {5, 3, 160, 160, "==============80"},
        {3, 1, 135, 90, "==============67.5"},
        {1, 0, 100, 50, "==============50"},
        {0, 2, 120, 60, "==============60"},
    };
    // The framework has already called SetUp for the first case, so only the later ones tear down
    // and set up again. Without that, a log line from an earlier case could satisfy a later one.
    bool first = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.log);
        if (!first) TearDown(), SetUp();  // a clean scene and console for each case
        first = false;
        SlotGame* grid = Build(k.columns, k.lines, k.w, k.h);
        EXPECT_TRUE(Logged(engine::LogType::Log, k.log));
        EXPECT_EQ(grid->_columnItemSizeDelta.x, k.w);
        EXPECT_EQ(grid->_lineItemSizeDelta.y, k.h);
        ASSERT_EQ(static_cast<int>(grid->rollCells.size()), k.columns);
        EXPECT_EQ(static_cast<int>(grid->_main->childCount()), k.columns);
        for (int i = 0; i < k.columns; ++i) {
            SCOPED_TRACE(i);
            RollCell* col = grid->rollCells[i].get();
            ASSERT_NE(col, nullptr);
            EXPECT_EQ(col->gameObject()->parent(), grid->_main.get());
            EXPECT_TRUE(col->gameObject()->activeInHierarchy());
            // Columns are placed by their centres: at a width of 160 they stand at 80, 240, 400
            // and so on.
            EXPECT_EQ(col->transform().anchoredPosition().x, k.w * i + 0.5f * k.w);
            EXPECT_EQ(col->transform().anchoredPosition().y, 0);
            EXPECT_FALSE(col->isRolling);
            // Each column holds one cell more than its visible lines, so a row is still filled
            // while another cell is on its way round. A grid of 0 lines therefore still has one
            // cell per column.
            ASSERT_EQ(col->cellAmout, k.lines + 1);
            ASSERT_EQ(col->cells.size(), static_cast<size_t>(k.lines + 1));
            for (int j = 0; j <= k.lines; ++j) {
                Cell* c = col->cells[j].get();
                ASSERT_NE(c, nullptr);
                EXPECT_EQ(c->gameObject()->parent(), col->gameObject());
                // For 3 lines of height 160 the cells start at -80, -240, -400 and -560, and the
                // border is 160 * 4 + 80 = 720 below the top.
                EXPECT_EQ(c->transform().anchoredPosition().y, -0.5f * k.h - k.h * j);
                EXPECT_EQ(c->ColumnBorder, k.h * (k.lines + 1) + 0.5f * k.h);
                // A new cell has no number yet.
                EXPECT_EQ(c->CellNumber, -1);
                EXPECT_EQ(c->_cellNumberTxt->text(), "");
            }
        }
    }
}

// ---- one cell ----

TEST_F(ReelStripTest, ACellWrapsPastItsBorderAndSnapsOntoItsStart) {
    engine::Random::InitState(7);
    auto* go = engine::GameObject::Create("Cell");
    go->SetActive(false);
    go->transform().sizeDelta({100, 40});
    auto* c = go->AddComponent<Cell>();
    go->SetActive(true);
    c->Init(200);  // travel ends at -220; the start is +20
    struct Case {
        float from, by;
        bool wraps;
        float at;
    } cases[] = {
        {-20, 10, false, -30},
        {-200, 19.5f, false, -219.5f},
        {-200, 20, true, 20},   // exactly on the border
        {-210, 100, true, 20},  // past it: the overshoot is dropped
        {20, 0, false, 20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.from);
        // The x of 15 is there to show that Move puts the cell back on the column's centre line,
        // whether it wraps or not.
        c->transform().anchoredPosition({15, k.from});
        int before = c->CellNumber;
        // Move takes a distance downwards and returns whether the cell wrapped. From -210 a step
        // of 100 would end at -310, beyond -220, so the cell lands on 20 and the other 90 units
        // are lost.
        EXPECT_EQ(c->Move(k.by), k.wraps);
        EXPECT_EQ(c->transform().anchoredPosition().x, 0);
        EXPECT_FLOAT_EQ(c->transform().anchoredPosition().y, k.at);
        EXPECT_FLOAT_EQ(c->curY, k.at);
        if (k.wraps) {
            EXPECT_GE(c->CellNumber, 1);
            EXPECT_LE(c->CellNumber, 75);
            EXPECT_EQ(c->_cellNumberTxt, nullptr);  // no label: the number is kept all the same
        } else {
            EXPECT_EQ(c->CellNumber, before);
        }
    }
    // IsRollToStart also changes the position: a cell at or above its start is pulled onto it, so
    // 35 becomes 20, while one just below, at 19.9, stays where it is.
    for (auto [y, start] : {std::pair{19.9f, false}, {20.f, true}, {35.f, true}, {-100.f, false}}) {
        SCOPED_TRACE(y);
        c->transform().anchoredPosition({0, y});
        EXPECT_EQ(c->IsRollToStart(), start);
        EXPECT_FLOAT_EQ(c->transform().anchoredPosition().y, start ? 20.f : y);
    }
}

// ---- rolling ----

// Cell 0 of a 3-line column wraps every (3 + 2) cells of travel after its first; with _RollAmount 3
// the column stops in the frame of the third wrap and not a frame earlier.
TEST_F(ReelStripTest, AColumnStopsInTheFrameOfItsThirdWrap) {
    SlotGame* grid = Build(1, 3, 100, 50, 3, 600);
    RollCell* col = grid->rollCells[0].get();
    col->StartRolling();
    int wraps = 0, frames = 0;
    // The frame limit ends the loop if the column never stops, so a broken stop shows up as a
    // failed count and not as a hang.
    while (col->isRolling && frames < 10000) {
        float before = col->cells[0]->transform().anchoredPosition().y;
        driver.Step();
        ++frames;
        float after = col->cells[0]->transform().anchoredPosition().y;
        // Travel only lowers y, so a rise between two frames can only be a wrap.
        if (after > before) ++wraps;
        EXPECT_EQ(col->curRollCount, wraps);
        EXPECT_EQ(col->isRolling, wraps < 3) << "frame " << frames;
    }
    EXPECT_EQ(wraps, 3);
    EXPECT_EQ(col->cells[0]->transform().anchoredPosition().y, 25);  // on its start
    // Cell 0 starts at -25 and wraps at -225, then every 250: 200 + 2 * 250 units at 10 a frame.
    EXPECT_EQ(frames, 70);

    // Nothing moves once it has stopped.
    float y1 = col->cells[1]->transform().anchoredPosition().y;
    driver.RunFrames(10);
    EXPECT_EQ(col->cells[1]->transform().anchoredPosition().y, y1);
    EXPECT_EQ(col->curRollCount, 3);

    // A new start clears the count left by the last roll; without that the column would already be
    // at its limit of 3.
    col->StartRolling();
    EXPECT_EQ(col->curRollCount, 0);
    driver.Step();
    EXPECT_TRUE(col->isRolling);
    col->StopRolling();
    EXPECT_FALSE(col->isRolling);
    EXPECT_EQ(col->curRollCount, 0);
}

// A copy of a rolling column rolls its own cells; the original's move one step a frame, not two.
TEST_F(ReelStripTest, ACopiedColumnRollsItsOwnCells) {
    SlotGame* grid = Build(1, 2, 100, 50, 3, 600);
    RollCell* col = grid->rollCells[0].get();
    // The roll starts before the copy is made, so the copy begins in the rolling state too.
    col->StartRolling();
    RollCell* copy = engine::Instantiate(*col, grid->_main.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->cells.size(), 3u);
    for (size_t j = 0; j < 3; ++j) {
        EXPECT_NE(copy->cells[j].get(), col->cells[j].get());
        EXPECT_EQ(copy->cells[j]->gameObject()->parent(), copy->gameObject());
    }
    driver.Step();
    // Both cells go from -25 to -35 in one frame. Were the copy still holding the original's
    // cells, the original would be at -45 and the copy's own cell still at -25.
    EXPECT_NEAR(col->cells[0]->transform().anchoredPosition().y, -35, 1e-3);
    EXPECT_NEAR(copy->cells[0]->transform().anchoredPosition().y, -35, 1e-3);
}

TEST_F(ReelStripTest, WrappedCellsShowNewNumbersFrom1To75) {
    engine::Random::InitState(11);
    // The huge roll amount keeps both columns going for the whole test. At 6000 a cell moves 100
    // units a frame and wraps every third frame from its start, so the 8 cells draw about 8,000
    // numbers, plenty to meet all 75.
    SlotGame* grid = Build(2, 3, 100, 50, 1000000, 6000);
    for (auto& col : grid->rollCells) col->StartRolling();
    std::set<int> seen;
    for (int f = 0; f < 3000; ++f) {
        driver.Step();
        for (auto& col : grid->rollCells)
            for (auto& c : col->cells) {
                // Until its first wrap a cell holds -1 and has nothing to show.
                if (c->CellNumber == -1) continue;
                ASSERT_GE(c->CellNumber, 1);
                ASSERT_LE(c->CellNumber, 75);
                ASSERT_EQ(c->_cellNumberTxt->text(), std::to_string(c->CellNumber));
                seen.insert(c->CellNumber);
            }
    }
    EXPECT_EQ(seen.size(), 75u);  // both ends drawn as well
    // Every cell has wrapped by now; the win number is cell 1's.
    for (auto& col : grid->rollCells) {
        EXPECT_NE(col->GetWinNumber(), -1);
        EXPECT_EQ(col->GetWinNumber(), col->cells[1]->CellNumber);
    }
}

TEST_F(ReelStripTest, TheWinNumberOfACellTheColumnLacksIsMinusOne) {
    SlotGame* grid = Build(1, 2, 100, 50);
    RollCell* col = grid->rollCells[0].get();
    col->cells[2]->CellNumber = 42;
    // The column has cells 0 to 2. Ids 3 and -1 lie outside it, while cell 0 exists but has not
    // wrapped yet and still holds its own -1.
    for (auto [id, number] : {std::pair{2, 42}, {0, -1}, {3, -1}, {-1, -1}}) {
        SCOPED_TRACE(id);
        col->_winCellId = id;
        EXPECT_EQ(col->GetWinNumber(), number);
    }
}

TEST_F(ReelStripTest, ColumnsStartOneAfterAnotherAndStopTogether) {
    // A roll amount of 1000 keeps the columns from stopping by themselves, so each change seen
    // here comes from StartAll or StopAll.
    SlotGame* grid = Build(3, 2, 100, 50, 1000, 600);
    grid->StartAll();
    auto rolling = [&] {
        std::string s;
        for (auto& col : grid->rollCells) s += col->isRolling ? '1' : '0';
        return s;
    };
    driver.Step();
    EXPECT_EQ(rolling(), "100");
    driver.RunFor(0.5);
    EXPECT_EQ(rolling(), "110");
    driver.RunFor(0.5);
    EXPECT_EQ(rolling(), "111");
    grid->StopAll();
    EXPECT_EQ(rolling(), "000");

    // A stop before every column has started leaves the rest standing.
    grid->StartAll();
    // Only the first column has started at this point. The 2 s that follow outlast the two
    // remaining half-second delays, so a start left pending by StopAll would show.
    driver.Step();
    grid->StopAll();
    driver.RunFor(2);
    EXPECT_EQ(rolling(), "000");
}

// ---- the template ----

TEST_F(ReelStripTest, TheShippedTemplateBuildsAGridThatRollsAndStops) {
    engine::Random::InitState(3);
    auto tpl = engine::Resources::Load<engine::GameObject>("UI/GameItems/ReelStrip");
    ASSERT_NE(tpl, nullptr);
    auto* canvas = MakeCanvas();
    engine::GameObject* go = engine::Instantiate(*tpl, canvas);
    go->SetActive(true);
    auto* grid = go->GetComponent<SlotGame>();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rollCells.size(), 5u);
    // Four cells mean three visible lines, and the logged 80 means cells 160 wide.
    for (auto& col : grid->rollCells) EXPECT_EQ(col->cellAmout, 4);
    EXPECT_TRUE(Logged(engine::LogType::Log, "==============80"));
    driver.Step();
    engine::render::SaveScreenshot(Shot("reel_strip_rest.png"));

    grid->StartAll();
    driver.RunFor(0.5);
    engine::render::SaveScreenshot(Shot("reel_strip_rolling.png"));
    // RunUntil gives false if a column is still rolling after 30 s, so a template that never stops
    // fails here.
    EXPECT_TRUE(driver.RunUntil(
        [&] {
            for (auto& col : grid->rollCells)
                if (col->isRolling) return false;
            return true;
        },
        30));
    driver.Step();
    engine::render::SaveScreenshot(Shot("reel_strip_stopped.png"));
    for (auto& col : grid->rollCells) {
        int n = col->GetWinNumber();
        // A number of at least 1 also proves that the winning cell wrapped during the roll, since
        // it would otherwise still be -1.
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 75);
    }
}

}  // namespace
