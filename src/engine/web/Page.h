#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/core/Object.h"
#include "engine/render/DrawList.h"
#include "engine/render/Image.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Viewport.h"
#include "engine/scene/InputEvent.h"
#include "engine/ui/InputField.h"
#include "engine/web/FrameClock.h"

namespace engine::web {

// Pointer events of the page, as the canvas's backing pixels see them, turned into InputEvents on
// the reference canvas: the mouse is finger 0, each touch finger (or pen) gets the lowest free number
// from 1, as the window's touch fingers do.
class PointerMapper {
public:
    enum class Phase { Down, Move, Up, Cancel };
    void Place(const render::Viewport& vp) { viewport_ = vp; }
    // false when the event means nothing to the game (a move of a finger it never saw go down).
    bool Translate(Phase phase, int pointerId, bool mouse, float x, float y, InputEvent& out);
    int fingersDown() const { return int(fingers_.size()) + mouseButtons_; }

private:
    struct Finger {
        int number = 0;
        Vector2 last;
    };
    render::Viewport viewport_ = render::Viewport::Fit(540, 960);
    std::map<int, Finger> fingers_;  // pointer ids of touches and pens
    int mouseButtons_ = 0;
    Vector2 mouseLast_;
};

// The game in a page: a canvas that fills the page's viewport, the reference canvas letterboxed in
// it at the device's pixel ratio, so it is sharp on a phone. The browser's animation frames drive the
// frame loop: each one runs one engine frame with the real time since the last and paints what
// changed into the canvas. An idle game asks for no frames (it wakes on input or when its next change
// is due, and a still screen only on input), and a hidden tab runs none: the game is paused as a minimised
// window is, and goes on when the tab shows again.
class Page {
public:
    static Page& Main();

    // Puts the listeners on the canvas (CSS selector) and starts the frames.
    void Start(const std::string& canvas);
    // Asks for a frame now (input came; byTimer: the sleep the game asked for ran out).
    void Wake(bool byTimer = false);

    bool hidden() const { return hidden_; }
    const render::Viewport& viewport() const { return viewport_; }
    // Called after every frame (the store's write-through).
    void AfterFrame(std::function<void()> fn) { afterFrame_ = std::move(fn); }
    // Called when the tab is hidden (the page may be closed next).
    void OnHidden(std::function<void()> fn) { onHidden_ = std::move(fn); }

    // From the page's listeners.
    void Pointer(PointerMapper::Phase phase, int id, bool mouse, float x, float y);
    void Wheel(float x, float y, float dx, float dy);
    void Key(InputEvent e);
    void Visibility(bool hidden);
    bool Frame(double now);
    // The game's text field under a finger lifted at (x, y), in backing pixels: the page's keyboard
    // box takes the keys while it is being edited (a phone shows its keyboard only for a box of the
    // page, focused by the tap itself). 0: none there; 1 text; 2 an e-mail address; 3 a number.
    int FieldAt(float x, float y);
    const std::string& fieldText() const { return fieldText_; }
    // How long the last frame that painted took (the engine's frame, its draw list and the painting),
    // in milliseconds; frames run so far.
    double lastPaintedFrameMs() const { return paintedMs_; }
    long frames() const { return frames_; }

private:
    void Resize();
    bool Present();
    void FollowField();

    std::string canvas_;
    render::Image frame_;
    render::Viewport viewport_;
    render::SoftwareRenderer painter_;
    render::DrawList list_;
    PointerMapper pointers_;
    bool exposed_ = true;
    bool hidden_ = false;
    bool looping_ = false;
    FrameClock clock_;
    double slept_ = 0;  // s, the sleep the last frame asked for
    bool sleepRanOut_ = false;
    int wakeTimer_ = 0;
    double paintedMs_ = 0;
    long frames_ = 0;
    std::function<void()> afterFrame_, onHidden_;
    Ref<InputField> field_;  // the field the keyboard box types into
    std::string fieldText_;  // its text as the box last had it
    bool typing_ = false;    // the box has (or is about to have) the focus
};

}  // namespace engine::web
