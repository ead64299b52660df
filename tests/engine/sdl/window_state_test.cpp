#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Time.h"
#include "engine/scene/Runtime.h"
#include "engine/sdl/Window.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

void PushKey(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
}

// The real window on SDL's off-screen driver.
class WindowStateTest : public UiFixture {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        UiFixture::SetUp();
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        char pattern[] = "/tmp/bingo-window-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        ::unsetenv("SDL_VIDEODRIVER");
        UiFixture::TearDown();
    }
};

// Minimised or hidden, the loop runs no frame, paints nothing and blocks on events with a long
// timeout; the engine hears the pause, and game time does not count it.
TEST_F(WindowStateTest, APausedWindowRunsNoFramesAndWaitsForEvents) {
    struct Case {
        const char* what;
        Uint8 away, back;
    };
    for (const Case& c : std::vector<Case>{{"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                                           {"hidden", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}}) {
        SCOPED_TRACE(c.what);
        Runtime::ResetTime();
        std::vector<bool> heard;
        int listener = Runtime::AddPauseListener([&](bool p) { heard.push_back(p); });
        int frames = 0;
        // Away after the first frame, so the frame after the pause is one that could count it.
        Runtime::AddHook(Runtime::Phase::PostLate, [&] {
            if (++frames == 1) PushWindowEvent(c.away);
        });
        sdl::Window window;
        std::string error;
        ASSERT_TRUE(window.Open({}, error)) << error;
        std::vector<int> waits;
        int framesWhilePaused = -1;
        sdl::RunOptions run;
        run.maxFrames = 3;
        run.waitWhilePaused = [&](int ms) {
            waits.push_back(ms);
            EXPECT_TRUE(window.paused());
            EXPECT_TRUE(Runtime::paused());
            framesWhilePaused = frames;
            // Away for longer than a frame may ever count.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (waits.size() == 2) PushWindowEvent(c.back);
        };
        EXPECT_EQ(sdl::Run(window, run), 0);
        EXPECT_EQ(waits, (std::vector<int>{5000, 5000}));  // blocked, no busy loop
        EXPECT_EQ(framesWhilePaused, 1);
        EXPECT_EQ(frames, 3);  // the limit counts frames run, not the waits
        EXPECT_EQ(heard, (std::vector<bool>{true, false}));
        EXPECT_FALSE(window.paused());
        EXPECT_LT(Time::timeAsDouble(), 0.3);  // 0.4 s away is no game time
        Runtime::RemovePauseListener(listener);
        Runtime::ClearHooks();
    }
}

// Closed while minimised: the pause ends (so the wall clock's catch-up runs) before the run ends.
TEST_F(WindowStateTest, ClosingAMinimisedWindowEndsThePause) {
    std::vector<bool> heard;
    Runtime::AddPauseListener([&](bool p) { heard.push_back(p); });
    sdl::Window window;
    std::string error;
    ASSERT_TRUE(window.Open({}, error)) << error;
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    sdl::RunOptions run;
    run.waitWhilePaused = [&](int) { PushWindowEvent(SDL_WINDOWEVENT_CLOSE); };
    EXPECT_EQ(sdl::Run(window, run), 0);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Runtime::paused());
    Runtime::ClearHooks();
}

// F11 toggles full screen on the whole desktop and back to the window's own size; the canvas stays
// letterboxed at its aspect, and the key never reaches the game (nor does a held key's repeat toggle).
TEST_F(WindowStateTest, F11TogglesFullScreenAndIsNotAGameKey) {
    sdl::Window window;
    std::string error;
    ASSERT_TRUE(window.Open({}, error)) << error;
    SDL_Window* sdlWindow = window.handle();
    InputQueue queue;
    auto press = [&](bool repeat = false) {
        PushKey(SDL_KEYDOWN, SDLK_F11, repeat);
        PushKey(SDL_KEYUP, SDLK_F11);
        ASSERT_TRUE(window.PumpEvents(queue));
    };
    press();
    EXPECT_TRUE(window.fullscreen());
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    press(true);  // auto-repeat of a held key
    EXPECT_TRUE(window.fullscreen());
    const render::Viewport& vp = window.viewport();
    EXPECT_NEAR(vp.scale * 1080, vp.width - 2 * vp.offsetX, 1.5);  // letterboxed, not stretched
    EXPECT_NEAR(vp.scale * 1920, vp.height - 2 * vp.offsetY, 1.5);
    EXPECT_EQ(window.place().rect.w, 540);  // the windowed place is kept for the way back
    EXPECT_TRUE(window.place().fullscreen);
    press();
    EXPECT_FALSE(window.fullscreen());
    EXPECT_FALSE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_EQ(window.frame().width, 540);
    EXPECT_EQ(window.frame().height, 960);
    EXPECT_TRUE(queue.empty());
    // Other keys still reach the game.
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    ASSERT_TRUE(window.PumpEvents(queue));
    EXPECT_FALSE(queue.empty());
}

// The off-screen driver's display is shorter than the game's window: the first window fits it.
TEST_F(WindowStateTest, TheFirstWindowFitsAShortDisplay) {
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    auto areas = sdl::Window::UsableAreas();
    ASSERT_FALSE(areas.empty());
    sdl::Window window;
    std::string error;
    sdl::Window::Options options;
    options.fitToDisplay = true;
    ASSERT_TRUE(window.Open(options, error)) << error;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdl::ScreenRect expected = sdl::FitWindow(areas[0], window.borders(), 540, 960);
    EXPECT_EQ(window.place().rect, expected);
    EXPECT_EQ(window.frame().width, expected.w);
    EXPECT_EQ(window.frame().height, expected.h);
    if (areas[0].h < 960) {
        EXPECT_LT(expected.h, 960);
    }
}

// The place is saved when the window manager closes the window, and the next window opens there; a
// damaged file opens the window as a first one.
TEST_F(WindowStateTest, TheWindowsPlaceIsRememberedBetweenRuns) {
    std::string file = (dir / "window.json").string();
    sdl::Window::Options options;
    options.fitToDisplay = true;
    options.placeFile = file;
    sdl::ScreenRect moved{20, 10, 360, 640};
    {
        sdl::Window window;
        std::string error;
        ASSERT_TRUE(window.Open(options, error)) << error;
        SDL_Window* w = window.handle();
        ASSERT_NE(w, nullptr);
        SDL_SetWindowSize(w, moved.w, moved.h);
        SDL_SetWindowPosition(w, moved.x, moved.y);
        PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        EXPECT_EQ(sdl::Run(window, {}), 0);
    }
    auto saved = sdl::LoadPlace(file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->rect, moved);
    {
        sdl::Window window;
        std::string error;
        ASSERT_TRUE(window.Open(options, error)) << error;
        EXPECT_EQ(window.place().rect, moved);
    }
    // Closed in full screen: the next run opens in full screen, the windowed place kept for F11.
    ASSERT_TRUE(sdl::SavePlace(file, {moved, true}));
    {
        sdl::Window window;
        std::string error;
        ASSERT_TRUE(window.Open(options, error)) << error;
        EXPECT_TRUE(window.fullscreen());
        EXPECT_TRUE(SDL_GetWindowFlags(window.handle()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
        EXPECT_EQ(window.place(), (sdl::SavedPlace{moved, true}));
    }
    std::ofstream(file) << "{\"x\":";
    {
        sdl::Window window;
        std::string error;
        ASSERT_TRUE(window.Open(options, error)) << error;
        auto areas = sdl::Window::UsableAreas();
        ASSERT_FALSE(areas.empty());
        EXPECT_EQ(window.place().rect, sdl::FitWindow(areas[0], window.borders(), 540, 960));
    }
}

}  // namespace
