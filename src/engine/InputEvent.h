#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// One input happening, in plain data, as a driver hands it to the interface. Positions are on the
// reference canvas (1080 x 1920, y up, origin bottom-left).
struct InputEvent {
    enum class Kind { PointerDown, PointerUp, PointerMove, Wheel, Text, Key };
    // Keys the interface acts on; any other key arrives as Other with its name in `text`.
    enum class KeyCode {
        Other,
        Backspace,
        Delete,
        Enter,
        Escape,
        Tab,
        Left,
        Right,
        Up,
        Down,
        Home,
        End,
        Paste
    };

    Kind kind = Kind::PointerMove;
    int finger = 0;   // 0 for the mouse; touch fingers count from 1
    int fingers = 0;  // fingers (or mouse buttons) down after this event
    Vector2 position;
    Vector2 delta;     // movement since the last event of this finger; wheel steps (y up)
    std::string text;  // typed or pasted text (utf-8)
    KeyCode key = KeyCode::Other;
    bool shift = false, ctrl = false;
};

}  // namespace engine

namespace engine {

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
