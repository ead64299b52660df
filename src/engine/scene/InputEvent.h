#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Keys the interface cares about. Drivers map their own key codes onto these, and ctrl+V (or the
// platform's paste shortcut) onto Paste; any other key arrives as Other with its name in `text`.
enum class KeyCode {
    None = 0,
    Backspace,
    Delete,
    Return,
    Escape,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Paste,
    Other,
};

// One input event from a driver (or a test), in reference-canvas space (1080 x 1920, y up, origin
// bottom-left). The mouse is finger 0; touch fingers count from 1.
struct InputEvent {
    enum class Kind { PointerDown, PointerUp, PointerMove, Wheel, Text, Key };
    using KeyCode = engine::KeyCode;
    Kind kind = Kind::PointerMove;
    int finger = 0;
    Vector2 position{};
    Vector2 delta{};  // movement since the last event of this finger; wheel: scroll amount (y > 0 scrolls the
                      // content down, like a wheel pushed away)
    std::string text;  // Text: UTF-8 characters typed or pasted
    KeyCode key = KeyCode::None;
    int fingers = 0;  // fingers (or mouse buttons) down after this event
    bool shift = false, ctrl = false;
};

// Input waiting for the next frame: drivers (or tests) push, the interface drains once a frame.
class InputQueue {
public:
    static InputQueue& Main() {
        static InputQueue q;
        return q;
    }
    void Push(InputEvent e) { events_.push_back(std::move(e)); }
    std::vector<InputEvent> Drain() {
        std::vector<InputEvent> out(std::make_move_iterator(events_.begin()),
                                    std::make_move_iterator(events_.end()));
        events_.clear();
        return out;
    }
    size_t size() const { return events_.size(); }
    bool empty() const { return events_.empty(); }
    void Clear() { events_.clear(); }

private:
    std::deque<InputEvent> events_;
};

}  // namespace engine
