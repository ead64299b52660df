#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/InputEvent.h"

namespace engine {
class GameObject;
namespace headless {
class HeadlessDriver;
}
}  // namespace engine

// Test scripts: text commands, one a line, that drive the running game on simulated time and check
// what it shows. Blank lines and lines starting with '#' are skipped.
//
//   wait SECONDS              run the game for this much game time
//   frames N                  run N frames
//   click PATH                tap the object's centre through hit testing, then run one frame; a
//                             covered, inactive or inert control does not take it and the script stops
//   drag PATH X1 Y1 X2 Y2 [SECONDS]
//                             press a finger on the object at (X1, Y1), move it in a straight line to
//                             (X2, Y2) over SECONDS (default 0.5, one move a frame) and lift it, then
//                             run one frame. Points are fractions of the object's rectangle, 0 0 its
//                             top-left corner and 1 1 its bottom-right; a press that hit testing gives
//                             to something else stops the script, as a click does
//   expect-text PATH TEXT     the Text on the object reads TEXT (the rest of the line)
//   expect-active PATH true|false   whether the object is active in the scene
//   expect-sprite PATH SPRITE the Image on the object shows the picture at resource path SPRITE
//   tree                      print the scene: names, inactive marks, texts
//   prefs                     print the preference store (as `bingo prefs list`)
//   screenshot FILE           write the current frame as a PNG
//   quit                      stop here
//
// PATH names objects from a root by name, "Canvas/HomePanel/PlayBtn1"; when no root carries the
// first name, the first object of that name anywhere in the scene starts the path, so
// "layer:1/HomePanel/PlayBtn1" finds the panel inside its layer. A PATH with spaces is put in
// double quotes.
namespace script {

struct Command {
    int line = 0;
    std::string verb;
    std::string path;  // click, expect-*
    std::string text;  // expect-text, expect-sprite: what is expected; screenshot: the file
    double seconds = 0;
    long frames = 0;
    bool active = false;
    engine::KeyCode key = engine::KeyCode::None;  // key
    float from[2] = {0, 0}, to[2] = {0, 0};       // drag: fractions of the object's rectangle
};

// Exit codes of a run.
inline constexpr int kPassed = 0, kFailed = 1, kMalformed = 2;

// Reads a whole script; false with "line N: what is wrong" on the first malformed line.
bool Parse(const std::string& text, std::vector<Command>& out, std::string& error);

// Runs a script against the current scene: output of tree and prefs goes to out, failures (with
// their line, what was expected and what was found) to err. A malformed script runs nothing.
// Returns kPassed, kFailed or kMalformed.
int Run(const std::string& text, engine::headless::HeadlessDriver& driver, std::FILE* out, std::FILE* err);

// The object a script path names, or null.
engine::GameObject* Resolve(const std::string& path);

// The scene as `tree` prints it.
std::string DescribeTree();

}  // namespace script
