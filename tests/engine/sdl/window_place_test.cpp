#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Debug.h"
#include "engine/sdl/WindowPlace.h"

using namespace engine::sdl;

namespace {

constexpr int kW = 540, kH = 960;  // the game's window

// The first window on each kind of display: as big as the game asks when that fits with the frame,
// else the largest of the same aspect that fits; centred in the usable area, never off it.
TEST(WindowFit, FitsTheUsableAreaAtTheGamesAspect) {
    struct Case {
        const char* what;
        ScreenRect usable;
        FrameBorders borders;
        ScreenRect expected;
    };
    // The rectangles describe the window without its frame, and the borders start with the top
    // one. In the second row 741 less 37 and 1 leaves a height of 703, and 703 * 540 / 960 = 395.4
    // is cut to 395. Then x is 1 + (1364 - 395) / 2 = 485, rounded down, and y is 27 + 37 = 64.
    for (const Case& c : std::vector<Case>{
             {"1366x768 laptop, no frame", {0, 0, 1366, 768}, {}, {467, 0, 432, 768}},
             {"1366x768 with a top panel and a title bar", {0, 27, 1366, 741}, {37, 1, 1, 1}, {485, 64, 395, 703}},
             {"1920x1080: the game's own size", {0, 0, 1920, 1053}, {30, 0, 0, 0}, {690, 61, 540, 960}},
             {"800x600", {0, 0, 800, 600}, {}, {231, 0, 337, 600}},
             {"4K: the game's own size, centred", {0, 0, 3840, 2160}, {}, {1650, 600, 540, 960}},
             {"portrait 1080x1920", {0, 0, 1080, 1920}, {}, {270, 480, 540, 960}},
             {"second display right of the first", {1920, 0, 1366, 768}, {}, {2387, 0, 432, 768}},
             {"display above the primary one", {0, -768, 1366, 768}, {}, {467, -768, 432, 768}},
             {"narrow and short: the width limits", {0, 0, 300, 500}, {}, {9, 0, 281, 500}},
             {"narrow and tall: the width limits", {0, 0, 300, 1000}, {}, {0, 233, 300, 533}},
         }) {
        SCOPED_TRACE(c.what);
        ScreenRect r = FitWindow(c.usable, c.borders, kW, kH);
        EXPECT_EQ(r, c.expected);
        // With its frame the window lies inside the usable area.
        EXPECT_GE(r.x - c.borders.left, c.usable.x);
        EXPECT_GE(r.y - c.borders.top, c.usable.y);
        EXPECT_LE(r.x + r.w + c.borders.right, c.usable.x + c.usable.w);
        EXPECT_LE(r.y + r.h + c.borders.bottom, c.usable.y + c.usable.h);
        // At the game's aspect, to the pixel.
        EXPECT_NEAR(double(r.w) / r.h, double(kW) / kH, 1.0 / r.h);
    }
}

TEST(WindowFit, ADegenerateAreaStillGivesAWindow) {
    // The frame alone takes 100 from an area of 0, so the room left is negative, and the size has
    // to be held at 1 or more.
    ScreenRect r = FitWindow({0, 0, 0, 0}, {50, 50, 50, 50}, kW, kH);
    EXPECT_GE(r.w, 1);
    EXPECT_GE(r.h, 1);
}

// The place the last run left, against the displays of today: a primary 1920x1080 (its usable area
// under a 27 px panel) and a 1366x768 one on its right.
TEST(WindowPlaceRefit, KeepsMovesOrRefitsTheRememberedPlace) {
    const std::vector<ScreenRect> two{{0, 27, 1920, 1053}, {1920, 0, 1366, 768}};
    const std::vector<ScreenRect> laptop{{0, 0, 1366, 768}};
    struct Case {
        const char* what;
        std::optional<ScreenRect> remembered;
        std::vector<ScreenRect> displays;
        FrameBorders borders;
        ScreenRect expected;
    };
    // A place that fits is kept to the pixel, and one that only sticks out is moved without a
    // change of size: 1700 + 300 passes the right edge at 1920, so x becomes 1620, and 600 + 600
    // passes the bottom at 27 + 1053 = 1080, so y becomes 480. A window too big for its display,
    // or on none, is fitted afresh.
    for (const Case& c : std::vector<Case>{
             {"nothing remembered: the first window on the primary display", std::nullopt, two, {},
              FitWindow(two[0], {}, kW, kH)},
             {"on the primary display: kept", ScreenRect{100, 60, 600, 900}, two, {}, {100, 60, 600, 900}},
             {"on the second display: kept", ScreenRect{2000, 10, 400, 700}, two, {}, {2000, 10, 400, 700}},
             {"its display is gone: refitted on the primary one", ScreenRect{2000, 10, 400, 700}, laptop, {},
              {467, 0, 432, 768}},
             {"off every display: the first window", ScreenRect{9000, 9000, 540, 960}, two, {},
              FitWindow(two[0], {}, kW, kH)},
             {"today's y = -56 window on a laptop: refitted", ScreenRect{413, -56, 540, 960}, laptop, {},
              {467, 0, 432, 768}},
             {"bigger than the second display: refitted there", ScreenRect{1950, 0, 540, 960}, two, {},
              FitWindow(two[1], {}, kW, kH)},
             {"sticking out under the primary's panel: moved down", ScreenRect{100, 0, 540, 960}, two, {},
              {100, 27, 540, 960}},
             {"sticking out past the primary's bottom right: moved in", ScreenRect{1700, 600, 300, 600}, two, {},
              {1620, 480, 300, 600}},
             {"its title bar above the screen: moved down by the frame", ScreenRect{10, 5, 400, 600}, laptop,
              {30, 2, 2, 2}, {10, 30, 400, 600}},
             {"a zero size: the first window", ScreenRect{10, 10, 0, 0}, laptop, {}, {467, 0, 432, 768}},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaceWindow(c.remembered, c.displays, c.borders, kW, kH), c.expected);
    }
}

TEST(WindowPlaceFile, ReadsWhatItWritesAndRefusesAnythingElse) {
    // A negative x is ordinary for a display left of the primary one, so it must survive the round
    // trip.
    SavedPlace p{{-1200, 40, 432, 768}, true};
    std::string error;
    auto back = ParsePlace(PlaceText(p), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, p);
    // The fullscreen flag may be left out and then reads as false; the four numbers are required.
    auto noFlag = ParsePlace(R"({"x":1,"y":2,"w":3,"h":4})", error);
    ASSERT_TRUE(noFlag) << error;
    EXPECT_FALSE(noFlag->fullscreen);
    // These cover broken JSON, values that are no object, missing and unknown keys, wrong types,
    // sizes below 1 and numbers out of range. The last two are the largest unsigned and the
    // smallest signed 64-bit values: cut down to a 32-bit int they would pass as -1 and 0, so the
    // range must be checked before narrowing.
    for (const char* bad : {"", "{", "[1,2]", "42", R"({"x":1,"y":2,"w":3})", R"({"x":1,"y":2,"w":0,"h":4})",
                            R"({"x":1,"y":2,"w":3,"h":-4})", R"({"x":1.5,"y":2,"w":3,"h":4})",
                            R"({"x":"1","y":2,"w":3,"h":4})", R"({"x":1,"y":2,"w":3,"h":4,"z":0})",
                            R"({"x":1,"y":2,"w":3,"h":4,"fullscreen":1})", R"({"x":1,"y":2,"w":100001,"h":4})",
                            R"({"x":18446744073709551615,"y":2,"w":3,"h":4})",
                            R"({"x":-9223372036854775808,"y":2,"w":3,"h":4})"}) {
        SCOPED_TRACE(bad);
        // Emptied in each round so that an earlier message cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(ParsePlace(bad, error));
        EXPECT_FALSE(error.empty());
    }
}

class WindowPlaceFileIo : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::vector<std::string> warnings;
    // The type is taken from the subscribing expression itself; decltype does not evaluate it, so
    // nothing is subscribed here.
    decltype(engine::Debug::messageReceived() += nullptr) token_{};
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/bingo-window-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        engine::Debug::SetEcho(false);
        token_ = engine::Debug::messageReceived() +=
            [this](const std::string& m, const std::string&, engine::LogType t) {
                if (t == engine::LogType::Warning) warnings.push_back(m);
            };
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to go before the fixture does; a later
        // message would otherwise write to a destroyed list.
        engine::Debug::messageReceived() -= token_;
        engine::Debug::SetEcho(true);
        std::filesystem::remove_all(dir);
    }
};

TEST_F(WindowPlaceFileIo, SavesIntoANewFolderAndLoadsItBack) {
    std::string path = (dir / "config" / "window.json").string();
    EXPECT_FALSE(LoadPlace(path));  // none yet: no warning either
    EXPECT_TRUE(warnings.empty());
    SavedPlace p{{30, 40, 500, 900}, false};
    // The config folder does not exist yet, so saving has to create it.
    ASSERT_TRUE(SavePlace(path, p));
    EXPECT_EQ(LoadPlace(path), p);
    // Nothing but the file is left beside it.
    int files = 0;
    for ([[maybe_unused]] auto& f : std::filesystem::directory_iterator(dir / "config")) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(WindowPlaceFileIo, ADamagedFileIsIgnoredWithAWarning) {
    std::string path = (dir / "window.json").string();
    // The unnamed stream is closed at the end of this statement, so the cut-off text is in the
    // file before LoadPlace reads it.
    std::ofstream(path) << "{\"x\":30,\"y\":";
    EXPECT_FALSE(LoadPlace(path));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("window.json"), std::string::npos);
}

}  // namespace
