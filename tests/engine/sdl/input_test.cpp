/*
 * Checks how SDL events become engine input and how a window shows a frame. Small helpers fill in
 * raw SDL events, and InputMapper turns them into InputEvents with positions on a 1080 by 1920
 * canvas whose y grows upwards. Place tells the mapper where that canvas lies, so it comes before
 * any event with a position. The last test takes the whole way, from SDL's queue through
 * PumpEvents into an InputQueue, and from a DrawList to pixels.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/render/Viewport.h"
#include "engine/sdl/Window.h"

using namespace engine;
using namespace engine::render;
using Kind = InputEvent::Kind;

namespace {

SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x, e.button.y = y;
    e.button.which = 0;
    return e;
}
// SDL gives touch positions as fractions of the window, from 0 to 1 with y downwards, not as
// pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    return e;
}

}  // namespace

TEST(SdlInput, MouseMapsOntoTheLetterboxedCanvas) {
    sdl::InputMapper m;
    m.Place(Viewport::Fit(1080, 960), 1);  // wide window: canvas 540 wide, from x = 270
    InputEvent ev;
    // The canvas is shown at half size, so x is (540 - 270) / 0.5 = 540 and y, counted from the
    // bottom, is (960 - 480) / 0.5 = 960.
    ASSERT_TRUE(m.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 540, 480), ev));
    EXPECT_EQ(ev.kind, Kind::PointerDown);
    EXPECT_EQ(ev.finger, 0);
    EXPECT_EQ(ev.fingers, 1);
    EXPECT_EQ(ev.position, (Vector2{540, 960}));
    ASSERT_TRUE(m.Translate(Mouse(SDL_MOUSEBUTTONUP, 270, 0), ev));
    EXPECT_EQ(ev.kind, Kind::PointerUp);
    EXPECT_EQ(ev.fingers, 0);
    EXPECT_EQ(ev.position, (Vector2{0, 1920}));
    SDL_Event right = Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    right.button.button = SDL_BUTTON_RIGHT;
    EXPECT_FALSE(m.Translate(right, ev));
    SDL_Event fromTouch = Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(m.Translate(fromTouch, ev)) << "touch reports itself, not through the mouse";
    // On a high-density screen window coordinates are points: two pixels each here.
    m.Place(Viewport::Fit(1080, 1920), 2);
    // The point (270, 480) is pixel (540, 960); at scale 1 that leaves x at 540 and makes y 1920 -
    // 960 = 960.
    ASSERT_TRUE(m.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 270, 480), ev));
    EXPECT_EQ(ev.position, (Vector2{540, 960}));
}

TEST(SdlInput, FingersAreNumberedAndCounted) {
    sdl::InputMapper m;
    m.Place(Viewport::Fit(540, 960), 1);
    InputEvent ev;
    // SDL's finger ids can be any number, so the mapper gives out its own from 1 up; 0 is the
    // mouse.
    ASSERT_TRUE(m.Translate(Finger(SDL_FINGERDOWN, 901, 0.5f, 0.5f), ev));
    EXPECT_EQ(ev.finger, 1);
    EXPECT_EQ(ev.fingers, 1);
    EXPECT_NEAR(ev.position.x, 540, 1e-3);
    EXPECT_NEAR(ev.position.y, 960, 1e-3);
    ASSERT_TRUE(m.Translate(Finger(SDL_FINGERDOWN, 77, 0.f, 1.f), ev));
    EXPECT_EQ(ev.finger, 2);
    EXPECT_EQ(ev.fingers, 2);
    EXPECT_EQ(ev.position, (Vector2{0, 0}));
    // The event keeps the lifted finger's number, while the count already leaves it out.
    ASSERT_TRUE(m.Translate(Finger(SDL_FINGERUP, 901, 0.5f, 0.5f), ev));
    EXPECT_EQ(ev.kind, Kind::PointerUp);
    EXPECT_EQ(ev.finger, 1);
    EXPECT_EQ(ev.fingers, 1);
    ASSERT_TRUE(m.Translate(Finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f), ev));
    EXPECT_EQ(ev.finger, 1) << "the lowest free number";
    EXPECT_FALSE(m.Translate(Finger(SDL_FINGERMOTION, 12345, 0.1f, 0.1f), ev)) << "a finger never seen down";
}

TEST(SdlInput, KeysAndText) {
    sdl::InputMapper m;
    InputEvent ev;
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    // SDL delivers text as UTF-8; this one character takes two bytes, and both must come through
    // unchanged.
    std::strcpy(t.text.text, "\xc3\xa9");
    ASSERT_TRUE(m.Translate(t, ev));
    EXPECT_EQ(ev.kind, Kind::Text);
    EXPECT_EQ(ev.text, "\xc3\xa9");
    struct Case {
        SDL_Keycode sym;
        InputEvent::KeyCode key;
    } cases[] = {{SDLK_BACKSPACE, InputEvent::KeyCode::Backspace},
                 {SDLK_RETURN, InputEvent::KeyCode::Return},
                 {SDLK_ESCAPE, InputEvent::KeyCode::Escape},
                 {SDLK_LEFT, InputEvent::KeyCode::Left},
                 {SDLK_a, InputEvent::KeyCode::Other}};
    for (auto& c : cases) {
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.keysym.sym = c.sym;
        ASSERT_TRUE(m.Translate(k, ev));
        EXPECT_EQ(ev.kind, Kind::Key);
        EXPECT_EQ(ev.key, c.key) << c.sym;
    }
}

// The window on SDL's off-screen video driver: opens, takes events, shows a frame, closes.
TEST(SdlWindow, OpensOffscreenAndFailsPlainlyWithoutDisplay) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    {
        // The inner block closes this window before the driver variable changes for the next one.
        sdl::Window w;
        std::string error;
        ASSERT_TRUE(w.Open({}, error)) << error;
        EXPECT_FLOAT_EQ(w.viewport().scale, 0.5f);
        DrawList list;
        list.Add(Quad::Rect(0, 0, 1080, 1920, Color{1, 0, 0, 1}));
        InputQueue q;
        SDL_Event e = Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
        SDL_PushEvent(&e);
        EXPECT_TRUE(w.PumpEvents(q));
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q.Drain()[0].position, (Vector2{540, 960}));
        w.Present(list);
        EXPECT_EQ(w.frame().at(270, 480)[0], 255);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        // False tells the caller that quitting was asked for.
        EXPECT_FALSE(w.PumpEvents(q));
    }
    ::setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
    {
        sdl::Window w;
        std::string error;
        EXPECT_FALSE(w.Open({}, error));
        // The message must name the option that works without a display, and stay on one line.
        EXPECT_NE(error.find("--headless"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    ::unsetenv("SDL_VIDEODRIVER");
}
