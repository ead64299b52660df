#include "app/Script.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "app/ObjectPath.h"
#include "app/PrefsCommand.h"
#include "engine/app/Application.h"
#include "engine/core/Warnings.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/render/Frame.h"
#include "engine/render/Image.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

using engine::GameObject;

namespace script {

namespace {

// Longest single wait and frame run: enough for a day of game time, short of running forever.
constexpr double kMaxWait = 24 * 60 * 60;
constexpr double kMaxRealWait = 600;
constexpr long kMaxFrames = 10'000'000;
// A drag: its default length, its longest, and the finger it moves (apart from the mouse, touches
// and the finger `click` taps with).
constexpr double kDragSeconds = 0.5;
constexpr double kMaxDrag = 60;
constexpr int kDragFinger = 1001;

// Line feeds are gone before this is asked, since Parse splits on them, and it drops a carriage
// return at the end of a line.
bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && IsSpace(s[a])) ++a;
    while (b > a && IsSpace(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// A text as the messages show it: in quotes, with quotes, backslashes and line breaks escaped.
std::string Quote(const std::string& s) {
    // Escaping keeps a message on one line and makes stray characters visible: a text of A, line
    // feed, B is shown as "A\nB" with the backslash and n spelled out.
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Reads a path at pos (a word, or a double-quoted run) and moves pos past it.
bool ReadPath(const std::string& s, size_t& pos, std::string& path) {
    while (pos < s.size() && IsSpace(s[pos])) ++pos;
    if (pos < s.size() && s[pos] == '"') {
        // There is no escape inside the quotes: the next quote ends the path, so a quoted path
        // cannot contain one.
        size_t end = s.find('"', pos + 1);
        if (end == std::string::npos) return false;
        path = s.substr(pos + 1, end - pos - 1);
        pos = end + 1;
        // The closing quote must end the word, so "A B"C is refused rather than read as a path
        // followed by C. On success pos rests on the separator or at the end of the line, which
        // expect-text relies on.
        if (pos < s.size() && !IsSpace(s[pos])) return false;
    } else {
        size_t start = pos;
        while (pos < s.size() && !IsSpace(s[pos])) ++pos;
        path = s.substr(start, pos - start);
    }
    return !path.empty();
}

// Takes what strtod takes, exponents included, but only if it uses up the whole text: "1.5" passes
// and "1.5s" does not. The finite check turns away "inf", "nan" and numbers too large for a
// double. out may be overwritten even when the result is false.
bool ParseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out) && out >= 0;
}

// A point of a drag: a fraction of the object's rectangle, 0 to 1.
bool ParseFraction(const std::string& text, float& out) {
    double v = 0;
    // Reuses the seconds parser for its rule of a finite number not below zero, leaving only the
    // upper bound to test; 0 and 1 themselves are allowed, so a drag can reach the edges.
    if (!ParseSeconds(text, v) || v > 1) return false;
    out = float(v);
    return true;
}

// The words of a text separated by spaces.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < s.size()) {
        while (pos < s.size() && IsSpace(s[pos])) ++pos;
        size_t start = pos;
        while (pos < s.size() && !IsSpace(s[pos])) ++pos;
        // A run of spaces at the end of the text yields an empty word, which is dropped here.
        if (pos > start) out.push_back(s.substr(start, pos - start));
    }
    return out;
}

// from_chars skips no blanks and takes no plus sign, and a number too large for long comes back as
// an error. "-3" parses and is then refused by the sign test.
bool ParseFrames(const std::string& text, long& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size() && !text.empty() && out >= 0;
}

// A part of a path: a name, or "name[N]" for the Nth (from 1) of the children so named, so that
// siblings sharing a name (the cards of a game) can each be named.
struct PathPart {
    std::string name;
    long index = 0;  // 0: every child of that name
};
PathPart ParsePart(const std::string& part) {
    size_t open = part.rfind('[');
    long n = 0;
    if (open != std::string::npos && open > 0 && part.size() > open + 2 && part.back() == ']') {
        std::string digits = part.substr(open + 1, part.size() - open - 2);
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec == std::errc() && p == digits.data() + digits.size() && n > 0)
            return {part.substr(0, open), n};
    }
    return {part, 0};
}

void Descend(GameObject& g, const std::vector<std::string>& parts, size_t i, std::vector<GameObject*>& out) {
    if (i == parts.size()) {
        out.push_back(&g);
        return;
    }
    PathPart part = ParsePart(parts[i]);
    long seen = 0;
    for (size_t c = 0; c < g.childCount(); ++c)
        if (GameObject* ch = g.GetChild(c);
            ch->name() == part.name && (part.index == 0 || ++seen == part.index))
            Descend(*ch, parts, i + 1, out);
}

void Describe(const GameObject& g, int depth, std::string& out) {
    out.append(size_t(depth) * 2, ' ');
    out += g.name();
    // The mark follows the object's own switch, so a child of an inactive parent carries no mark
    // of its own. expect-active asks about the whole chain of parents instead.
    if (!g.activeSelf()) out += " (inactive)";
    if (auto* t = g.GetComponent<engine::Text>()) out += " text=" + Quote(t->text());
    out += '\n';
    for (size_t c = 0; c < g.childCount(); ++c) Describe(*g.GetChild(c), depth + 1, out);
}

// Holds the store's frame transaction open from a tap to the end of the frame run after it.
struct FrameOfTap {
    FrameOfTap() { engine::PlayerPrefs::BeginFrame(); }
    ~FrameOfTap() { engine::PlayerPrefs::EndFrame(); }
    FrameOfTap(const FrameOfTap&) = delete;
    FrameOfTap& operator=(const FrameOfTap&) = delete;
};

// One script run: the driver, where output goes and how it stands.
class Runner {
public:
    // The driver and both streams are borrowed and must outlive the runner.
    Runner(engine::headless::HeadlessDriver& driver, std::FILE* out, std::FILE* err)
        : driver_(driver), out_(out), err_(err) {}

    // False when the script must stop here.
    bool Do(const Command& c) {
        if (c.verb == "wait") return Frames(long(std::ceil(c.seconds / driver_.frameTime() - 1e-6)));
        if (c.verb == "frames") return Frames(c.frames);
        if (c.verb == "wait-real") return RealFrames(c.seconds);
        if (c.verb == "click") return Click(c);
        if (c.verb == "drag") return Drag(c);
        if (c.verb == "expect-text") return ExpectText(c);
        if (c.verb == "expect-active") return ExpectActive(c);
        if (c.verb == "expect-sprite") return ExpectSprite(c);
        if (c.verb == "expect-focus") return ExpectFocus(c);
        if (c.verb == "key-to") return KeyTo(c);
        if (c.verb == "tree") return Print(DescribeTree());
        if (c.verb == "prefs") {
            if (engine::PlayerPrefs::IsOpen())
                PrintPrefsList(out_);
            else
                std::fprintf(err_, "line %d: prefs: no preference store is open\n", c.line);
            return true;
        }
        if (c.verb == "screenshot") return Screenshot(c);
        if (c.verb == "key") return Key(c.key, c.text);
        return false;  // quit
    }
    int status() const { return failed_ ? kFailed : kPassed; }

private:
    bool Key(engine::KeyCode key, const std::string& name) {
        engine::InputEvent e;
        e.kind = engine::InputEvent::Kind::Key;
        e.key = key;
        e.shift = name == "Shift+Tab";
        if (key == engine::KeyCode::Other) e.text = name;
        // Queued like the window's keys: handled in the next frame, inside its store transaction.
        engine::EventSystem::Inject(std::move(e));
        return Frames(1);
    }
    // Moves the shown ring to the object with the arrow keys alone, as a player would: each press
    // goes the way the object lies (the longer way first, the other when that one does not move
    // the ring). Stops the script when the ring is hidden or cannot get there, since what follows
    // was written for a press on that object.
    bool KeyTo(const Command& c) {
        constexpr int kMaxPresses = 40;
        std::string what = "key-to " + c.path;
        GameObject* go = Resolve(c.path);
        if (!go) {
            Fail(c, what, "the focus ring on it", "no object at that path");
            return false;
        }
        auto centre = [](GameObject& g) {
            engine::LayoutRebuilder::RebuildAll();
            return g.transform().worldCenter();
        };
        for (int presses = 0; presses <= kMaxPresses; ++presses) {
            GameObject* at = engine::Focus::RingShown() ? engine::Focus::Current() : nullptr;
            if (at == go) return true;
            if (!at) {
                Fail(c, what, "the focus ring on it", "no focus ring to move");
                return false;
            }
            engine::Vector2 d = centre(*go) - centre(*at);
            bool across = std::fabs(d.x) > std::fabs(d.y);
            bool moved = false;
            for (int tries = 0; tries < 2 && !moved; ++tries, across = !across) {
                if (across ? std::fabs(d.x) < 1 : std::fabs(d.y) < 1) continue;
                engine::KeyCode k = across ? (d.x > 0 ? engine::KeyCode::Right : engine::KeyCode::Left)
                                           : (d.y > 0 ? engine::KeyCode::Up : engine::KeyCode::Down);
                if (!Key(k, {})) return false;
                moved = engine::Focus::Current() != at;
            }
            if (!moved) {
                BINGO_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
                Fail(c, what, "the focus ring on it", "it stuck on '" + at->Path() + "'");
                BINGO_STRING_RESTRICT_FALSE_POSITIVE_END
                return false;
            }
        }
        Fail(c, what, "the focus ring on it",
             "it not there after " + std::to_string(kMaxPresses) + " arrow keys");
        return false;
    }

    bool Frames(long n) {
        for (; n > 0 && !engine::Application::isQuitting(); --n) driver_.Step();
        return !engine::Application::isQuitting();
    }
    // Frames paced to the wall clock, game time moving with it: for what comes from outside the game,
    // such as a mail server's answer.
    bool RealFrames(double seconds) {
        const auto start = std::chrono::steady_clock::now();
        const long n = long(std::ceil(seconds / driver_.frameTime() - 1e-6));
        for (long i = 1; i <= n && !engine::Application::isQuitting(); ++i) {
            driver_.Step();
            std::this_thread::sleep_until(start + std::chrono::duration<double>(i * driver_.frameTime()));
        }
        return !engine::Application::isQuitting();
    }
    bool Print(const std::string& s) {
        std::fwrite(s.data(), 1, s.size(), out_);
        return true;
    }
    void Fail(const Command& c, const std::string& what, const std::string& expected,
              const std::string& found) {
        std::fprintf(err_, "line %d: %s: expected %s, found %s\n", c.line, what.c_str(), expected.c_str(),
                     found.c_str());
        failed_ = true;
    }

    bool Click(const Command& c) {
        std::string what = "click " + c.path;
        GameObject* go = Resolve(c.path);
        if (!go) {
            Fail(c, what, "an object to tap", "no object at that path");
            return false;
        }
        // In the window a tap is handled inside a frame, and what it sets in the store is committed
        // with that frame, all or none. This tap lands between frames, so it joins the next one.
        FrameOfTap frame;
        auto r = engine::EventSystem::ClickObject(*go);
        if (!r) {
            // What follows was written for the screen the tap would have led to.
            Fail(c, what, "the tap to reach it", r.reason);
            return false;
        }
        return Frames(1);
    }
    bool Drag(const Command& c) {
        std::string what = "drag " + c.path;
        GameObject* go = Resolve(c.path);
        if (!go) {
            Fail(c, what, "an object to drag on", "no object at that path");
            return false;
        }
        if (!go->activeInHierarchy()) {
            Fail(c, what, "the press to reach it", "'" + go->name() + "' is not active in the scene");
            return false;
        }
        engine::LayoutRebuilder::RebuildAll();
        auto& rt = go->transform();
        engine::Rect r = rt.rect();
        auto at = [&](const float f[2]) {
            return rt.TransformPoint({r.x + f[0] * r.width, r.yMax() - f[1] * r.height});
        };
        engine::Vector2 a = at(c.from), b = at(c.to);
        // The press goes where hit testing sends it, as a finger's would.
        GameObject* hit = engine::UiScene::Raycast(a);
        if (!hit) {
            Fail(c, what, "the press to reach it", "nothing that takes pointer events is there");
            return false;
        }
        if (hit != go && !hit->IsChildOf(go) && !go->IsChildOf(hit)) {
            BINGO_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
            Fail(c, what, "the press to reach it",
                 "'" + go->Path() + "' is covered by '" + hit->Path() + "'");
            BINGO_STRING_RESTRICT_FALSE_POSITIVE_END
            return false;
        }
        long steps = std::max(1L, long(std::lround(c.seconds / driver_.frameTime())));
        // Queued like the window's pointer events: each is handled inside a frame and its store
        // transaction, so what a release pays is committed with that frame, all or none.
        engine::EventSystem::PointerDown(a, kDragFinger);
        if (!Frames(1)) return false;
        for (long k = 1; k <= steps; ++k) {
            float t = float(k) / float(steps);
            engine::EventSystem::PointerMove(a + (b - a) * t, kDragFinger);
            if (!Frames(1)) return false;
        }
        engine::EventSystem::PointerUp(b, kDragFinger);
        return Frames(1);
    }
    bool ExpectText(const Command& c) {
        std::string what = "expect-text " + c.path;
        GameObject* go = Resolve(c.path);
        auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
        if (!go)
            Fail(c, what, Quote(c.text), "no object at that path");
        else if (!t)
            Fail(c, what, Quote(c.text), "no Text on it");
        else if (t->text() != c.text)
            Fail(c, what, Quote(c.text), Quote(t->text()));
        return true;
    }
    bool ExpectSprite(const Command& c) {
        std::string what = "expect-sprite " + c.path;
        GameObject* go = Resolve(c.path);
        auto* img = go ? go->GetComponent<engine::Image>() : nullptr;
        if (!go)
            Fail(c, what, Quote(c.text), "no object at that path");
        else if (!img)
            Fail(c, what, Quote(c.text), "no Image on it");
        else if (img->spritePath() != c.text)
            Fail(c, what, Quote(c.text), Quote(img->spritePath()));
        return true;
    }
    // The focus ring is shown on the object.
    bool ExpectFocus(const Command& c) {
        std::string what = "expect-focus " + c.path;
        GameObject* go = Resolve(c.path);
        GameObject* focused = engine::Focus::RingShown() ? engine::Focus::Current() : nullptr;
        if (!go)
            Fail(c, what, "the focus ring on it", "no object at that path");
        else if (focused != go) {
            BINGO_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
            Fail(c, what, "the focus ring on it",
                 focused ? "it on '" + focused->Path() + "'" : "no focus ring");
            BINGO_STRING_RESTRICT_FALSE_POSITIVE_END
        }
        return true;
    }
    bool ExpectActive(const Command& c) {
        std::string what = "expect-active " + c.path;
        const char* want = c.active ? "true" : "false";
        GameObject* go = Resolve(c.path);
        if (!go)
            Fail(c, what, want, "no object at that path");
        else if (go->activeInHierarchy() != c.active)
            Fail(c, what, want, go->activeInHierarchy() ? "true" : "false");
        return true;
    }
    bool Screenshot(const Command& c) {
        try {
            engine::render::SaveScreenshot(c.text);
        } catch (const engine::render::ImageError& e) {
            Fail(c, "screenshot " + c.text, "a written picture", e.what());
        }
        return true;
    }

    engine::headless::HeadlessDriver& driver_;
    std::FILE* out_;
    std::FILE* err_;
    // Never reset, so one failure decides the result of the whole run.
    bool failed_ = false;
};

}  // namespace

bool Parse(const std::string& text, std::vector<Command>& out, std::string& error) {
    out.clear();
    size_t start = 0;
    for (int number = 1; start <= text.size(); ++number) {
        size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        start = nl == std::string::npos ? text.size() + 1 : nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t pos = 0;
        while (pos < line.size() && IsSpace(line[pos])) ++pos;
        if (pos == line.size() || line[pos] == '#') continue;

        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        Command c;
        c.line = number;
        size_t verbEnd = pos;
        while (verbEnd < line.size() && !IsSpace(line[verbEnd])) ++verbEnd;
        c.verb = line.substr(pos, verbEnd - pos);
        pos = verbEnd;
        std::string rest = Trim(line.substr(pos));
        const std::string& v = c.verb;

        if (v == "wait") {
            if (!ParseSeconds(rest, c.seconds))
                return bad("wait needs a number of seconds, not '" + rest + "'");
            if (c.seconds > kMaxWait) return bad("wait takes at most 86400 seconds at a time");
        } else if (v == "wait-real") {
            if (!ParseSeconds(rest, c.seconds))
                return bad("wait-real needs a number of seconds, not '" + rest + "'");
            if (c.seconds > kMaxRealWait) return bad("wait-real takes at most 600 seconds at a time");
        } else if (v == "frames") {
            if (!ParseFrames(rest, c.frames))
                return bad("frames needs a number of frames, not '" + rest + "'");
            if (c.frames > kMaxFrames) return bad("frames takes at most 10000000 frames at a time");
        } else if (v == "click" || v == "expect-active" || v == "expect-text" || v == "expect-sprite" ||
                   v == "expect-focus" || v == "key-to") {
            if (!ReadPath(line, pos, c.path)) return bad(v + " needs an object path");
            if (v == "click" || v == "expect-focus" || v == "key-to") {
                if (!Trim(line.substr(pos)).empty()) return bad(v + " takes one object path");
            } else if (v == "expect-active") {
                std::string flag = Trim(line.substr(pos));
                if (flag != "true" && flag != "false")
                    return bad("expect-active needs true or false after the path, not '" + flag + "'");
                c.active = flag == "true";
            } else {
                // The text is the rest of the line after one separator, spaces and all.
                if (pos < line.size()) ++pos;
                c.text = line.substr(pos);
            }
        } else if (v == "drag") {
            if (!ReadPath(line, pos, c.path)) return bad("drag needs an object path");
            auto words = Words(line.substr(pos));
            if (words.size() != 4 && words.size() != 5)
                return bad("drag needs X1 Y1 X2 Y2 and, if wanted, SECONDS after the path");
            float* points[4] = {&c.from[0], &c.from[1], &c.to[0], &c.to[1]};
            for (size_t i = 0; i < 4; ++i)
                if (!ParseFraction(words[i], *points[i]))
                    return bad("drag points are fractions of the object from 0 to 1, not '" + words[i] + "'");
            c.seconds = kDragSeconds;
            if (words.size() == 5 && !ParseSeconds(words[4], c.seconds))
                return bad("drag needs a number of seconds, not '" + words[4] + "'");
            if (c.seconds > kMaxDrag) return bad("drag takes at most 60 seconds");
        } else if (v == "screenshot") {
            if (rest.empty()) return bad("screenshot needs a file name");
            c.text = rest;
        } else if (v == "key") {
            static const std::pair<const char*, engine::KeyCode> kKeys[] = {
                {"Escape", engine::KeyCode::Escape},
                {"Return", engine::KeyCode::Return},
                {"Tab", engine::KeyCode::Tab},
                {"Shift+Tab", engine::KeyCode::Tab},
                {"Backspace", engine::KeyCode::Backspace},
                {"Left", engine::KeyCode::Left},
                {"Right", engine::KeyCode::Right},
                {"Up", engine::KeyCode::Up},
                {"Down", engine::KeyCode::Down},
                {"Space", engine::KeyCode::Other}};
            bool known = false;
            for (auto& [name, code] : kKeys)
                if (rest == name) c.key = code, c.text = rest, known = true;
            if (!known)
                return bad(
                    "key needs Escape, Return, Tab, Shift+Tab, Backspace, Left, Right, Up, Down or Space, "
                    "not '" +
                    rest + "'");
        } else if (v == "tree" || v == "prefs" || v == "quit") {
            if (!rest.empty()) return bad(v + " takes nothing after it");
        } else {
            return bad("unknown command '" + v + "'");
        }
        out.push_back(std::move(c));
    }
    return true;
}

int Run(const std::string& text, engine::headless::HeadlessDriver& driver, std::FILE* out, std::FILE* err) {
    std::vector<Command> commands;
    std::string error;
    if (!Parse(text, commands, error)) {
        std::fprintf(err, "%s\n", error.c_str());
        return kMalformed;
    }
    Runner runner(driver, out, err);
    for (const Command& c : commands) {
        if (runner.Do(c)) continue;
        // Do returns false for several reasons; this line is printed only when the game itself is
        // ending. It goes to out and leaves the status alone, so a script whose checks passed
        // still passes.
        if (engine::Application::isQuitting()) std::fprintf(out, "line %d: the game quit\n", c.line);
        break;
    }
    std::fflush(out);
    return runner.status();
}

GameObject* Resolve(const std::string& path) {
    std::vector<std::string> parts = SplitObjectPath(path);
    if (parts.empty()) return nullptr;
    std::vector<GameObject*> found;
    auto& scene = engine::Scene::Active();
    for (auto& root : scene.roots())
        if (root->name() == parts[0]) Descend(*root, parts, 1, found);
    if (found.empty())
        scene.ForEachObject(
            [&](GameObject& g) {
                if (g.parent() && g.name() == parts[0]) Descend(g, parts, 1, found);
            },
            true);
    // Of objects with the same path, the one showing counts.
    for (GameObject* g : found)
        if (g->activeInHierarchy()) return g;
    return found.empty() ? nullptr : found.front();
}

std::string DescribeTree() {
    std::string out;
    for (auto& root : engine::Scene::Active().roots()) Describe(*root, 0, out);
    return out;
}

}  // namespace script
