#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/sdl/Window.h"
#include "engine/ui/ScratchMask.h"
#include "support/UiFixture.h"

using namespace engine;

class WindowRunTest : public UiFixture {};

// The real loop on SDL's off-screen driver: a mouse click on the window reaches the button under it
// in the next frame, the frame shows the scene, and a limited run ends with its closing step.
TEST_F(WindowRunTest, DeliversClicksAndShowsTheScene) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    int clicks = 0;
    auto* button = MakeButton("Play", MakeCanvas(), {0, 0}, {300, 150}, &clicks);
    button->GetComponent<Image>()->color(Color{1, 0, 0, 1});
    {
        sdl::Window window;
        std::string error;
        ASSERT_TRUE(window.Open({}, error)) << error;
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = 270, e.button.y = 480;  // the window's centre is the canvas centre
            SDL_PushEvent(&e);
        }
        int ends = 0;
        sdl::RunOptions run;
        run.maxFrames = 2;
        run.atEnd = [&] { ++ends; };
        EXPECT_EQ(sdl::Run(window, run), 0);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(ends, 1);
        const uint8_t* centre = window.frame().at(270, 480);
        EXPECT_GT(centre[0], 200);  // red, as lit by the pointer resting on it
        EXPECT_EQ(centre[1], 0);
        EXPECT_EQ(centre[2], 0);
    }
    ::unsetenv("SDL_VIDEODRIVER");
}

// A mouse drag in the window scratches a cover as a finger does, and the window shows the card
// behind where it went.
TEST_F(WindowRunTest, AMouseDragScratchesACover) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto* canvas = MakeCanvas();
    MakeBox("Card", canvas, {0, 0}, {800, 600})->GetComponent<Image>()->color(Color{0, 0, 1, 1});
    auto* go = GameObject::Create("Cover", canvas);
    go->transform().sizeDelta({800, 600});
    auto* mask = go->AddComponent<ScratchMask>();
    mask->color(Color{1, 0, 0, 1});
    mask->brushRadius(40);
    {
        sdl::Window window;
        std::string error;
        ASSERT_TRUE(window.Open({}, error)) << error;
        // Window coordinates: the cover spans x 70 ... 470 and y 330 ... 630 of the 540 x 960 window.
        auto mouse = [](Uint32 type, int x, int y) {
            SDL_Event e{};
            e.type = type;
            if (type == SDL_MOUSEMOTION) {
                e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
            } else {
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = x, e.button.y = y;
            }
            SDL_PushEvent(&e);
        };
        mouse(SDL_MOUSEBUTTONDOWN, 100, 480);
        for (int x = 150; x <= 440; x += 145) mouse(SDL_MOUSEMOTION, x, 480);
        mouse(SDL_MOUSEBUTTONUP, 440, 480);
        sdl::RunOptions run;
        run.maxFrames = 2;
        EXPECT_EQ(sdl::Run(window, run), 0);
        EXPECT_GT(mask->progress(), 0.08f);
        EXPECT_LT(mask->progress(), 0.2f);
        const uint8_t* scratched = window.frame().at(300, 480);
        EXPECT_LT(scratched[0], 40);
        EXPECT_GT(scratched[2], 200);
        const uint8_t* covered = window.frame().at(300, 360);
        EXPECT_GT(covered[0], 200);
        EXPECT_LT(covered[2], 40);
    }
    ::unsetenv("SDL_VIDEODRIVER");
}

// The window paints a label on a turned parent turned, as screenshots do: standing on end to the left
// of the centre after a quarter turn, nothing of it left above the centre where it stood upright.
TEST_F(WindowRunTest, ShowsTurnedLabelsTurned) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!render::Fonts::Shared().available()) GTEST_SKIP() << "no font";
    auto* wheel = GameObject::Create("Wheel", MakeCanvas());
    wheel->transform().sizeDelta({800, 800});
    wheel->transform().localRotationZ(90);
    auto* cell = GameObject::Create("Cell", wheel);
    cell->transform().anchoredPosition({0, 300});
    cell->transform().sizeDelta({500, 140});
    auto* text = cell->AddComponent<Text>();
    text->text("WWWW");
    text->fontSize(110);
    text->color(Color::white());
    {
        sdl::Window window;
        std::string error;
        ASSERT_TRUE(window.Open({}, error)) << error;
        sdl::RunOptions run;
        run.maxFrames = 1;
        EXPECT_EQ(sdl::Run(window, run), 0);
        // Half-scale pixels: the label's centre went from (270, 330) to (120, 480).
        auto lit = [&](int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) n += window.frame().at(x, y)[0] > 128;
            return n;
        };
        EXPECT_GT(lit(90, 380, 150, 580), 100);  // on end, left of the centre
        EXPECT_EQ(lit(150, 300, 390, 360), 0);   // not where it stood upright
    }
    ::unsetenv("SDL_VIDEODRIVER");
}

// A frame the same as the one shown is neither painted nor shown; a moved picture repaints its old
// and new places only; every way to the screen shows the same pixels.
TEST_F(WindowRunTest, ShowsOnlyWhatChanged) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (const char* path : {"surface", "software"}) {
        SCOPED_TRACE(path);
        ::setenv("BINGO_PRESENT", path, 1);
        sdl::Window window;
        std::string error;
        ASSERT_TRUE(window.Open({}, error)) << error;
        render::DrawList list;
        list.Add(render::Quad::Rect(0, 0, 1080, 1920, Color{0, 0, 1, 1}));
        list.Add(render::Quad::Rect(100, 100, 200, 200, Color{1, 0, 0, 1}));
        EXPECT_TRUE(window.Present(list));
        EXPECT_EQ(window.paintedPixels(), 540LL * 960);
        EXPECT_FALSE(window.Present(list));
        EXPECT_EQ(window.paintedPixels(), 0);

        render::DrawList moved;
        moved.Add(render::Quad::Rect(0, 0, 1080, 1920, Color{0, 0, 1, 1}));
        moved.Add(render::Quad::Rect(700, 100, 200, 200, Color{1, 0, 0, 1}));
        EXPECT_TRUE(window.Present(moved));
        EXPECT_GT(window.paintedPixels(), 0);
        EXPECT_LT(window.paintedPixels(), 540LL * 960 / 4);
        EXPECT_EQ(window.frame().at(100, 850)[2], 255);  // the old place shows the backdrop again
        EXPECT_EQ(window.frame().at(400, 850)[0], 255);  // the new place the picture
    }
    ::unsetenv("BINGO_PRESENT");
    ::unsetenv("SDL_VIDEODRIVER");
}
