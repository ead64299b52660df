#pragma once
#include <string>

#include "engine/Math.h"

namespace engine {

// Keys the interface cares about. Drivers map their own key codes onto these, and ctrl+V (or the
// platform's paste shortcut) onto Paste.
enum class KeyCode {
    None = 0,
    Backspace,
    Delete,
    Return,
    Escape,
    Tab,
    Left,
    Right,
    Home,
    End,
    Paste,
};

// One input event from a driver (or a test), in reference-canvas space (1080 x 1920, y up). The mouse
// is finger 0; touches carry their own finger ids.
struct InputEvent {
    enum class Kind { PointerDown, PointerUp, PointerMove, Wheel, Text, Key };
    Kind kind = Kind::PointerMove;
    int finger = 0;
    Vector2 position{};
    Vector2 delta{};   // wheel: scroll amount (y > 0 scrolls the content down, like a wheel pushed away)
    std::string text;  // Text: UTF-8 characters typed
    KeyCode key = KeyCode::None;
};

}  // namespace engine
