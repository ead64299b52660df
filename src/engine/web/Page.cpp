#include "engine/web/Page.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/render/Frame.h"
#include "engine/render/Sprites.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"

// The page's side. Positions are in the canvas's backing pixels (CSS pixels times the device's pixel
// ratio), which is what the frame is painted in.
// clang-format off
EM_JS(void, bingo_page_listen, (const char* selector), {
    const canvas = document.querySelector(UTF8ToString(selector));
    Module.bingoCanvas = canvas;
    Module.bingoContext = canvas.getContext("2d", {alpha: false});
    canvas.style.touchAction = "none";
    const at = (e) => {
        const r = canvas.getBoundingClientRect();
        return [(e.clientX - r.left) * canvas.width / Math.max(1, r.width),
                (e.clientY - r.top) * canvas.height / Math.max(1, r.height)];
    };
    // Browsers let sound start only from a tap or a key: the first one wakes SDL's audio.
    const sound = () => {
        const ctx = Module.SDL2 && Module.SDL2.audioContext;
        if (ctx && ctx.state === "suspended") ctx.resume();
    };
    const typeIn = (code, text) => {
        const n = lengthBytesUTF8(text) + 1, p = _malloc(n);
        stringToUTF8(text, p, n);
        _bingo_page_key(code, p, 0, 0);
        _free(p);
    };
    // A phone shows its keyboard only for a text box of the page, focused by the tap itself: this
    // one, out of sight, takes the keys while one of the game's fields is edited. What changes in it
    // goes to the field as backspaces and characters from where the two part.
    const box = document.createElement("input");
    box.type = "text";
    box.id = "bingo-keys";
    box.autocomplete = "off";
    box.spellcheck = false;
    box.setAttribute("autocapitalize", "off");
    box.setAttribute("autocorrect", "off");
    box.setAttribute("aria-hidden", "true");
    box.tabIndex = -1;
    // 16 px: a smaller box makes some phones zoom the page to it.
    box.style.cssText = "position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;padding:0;font-size:16px";
    document.body.appendChild(box);
    Module.bingoKeys = box;
    Module.bingoKeysText = "";
    box.addEventListener("input", () => {
        const now = Array.from(box.value), was = Array.from(Module.bingoKeysText);
        let same = 0;
        while (same < now.length && same < was.length && now[same] === was[same]) same++;
        for (let i = same; i < was.length; i++) typeIn(1, "");
        for (let i = same; i < now.length; i++) typeIn(0, now[i]);
        Module.bingoKeysText = box.value;
    });
    const pointer = (phase) => (e) => {
        if (phase === 0) {
            sound();
            canvas.setPointerCapture && canvas.setPointerCapture(e.pointerId);
            if (e.pointerType === "mouse" && e.button !== 0) return;
        }
        if (phase === 2 && e.pointerType === "mouse" && e.button !== 0) return;
        const p = at(e);
        _bingo_page_pointer(phase, e.pointerId, e.pointerType === "mouse" ? 1 : 0, p[0], p[1]);
        e.preventDefault();
        if (phase !== 2) return;
        const kind = _bingo_page_field_at(p[0], p[1]);
        if (kind) {
            box.inputMode = kind === 2 ? "email" : kind === 3 ? "decimal" : "text";
            box.value = Module.bingoKeysText = UTF8ToString(_bingo_page_field_text());
            box.focus({preventScroll: true});
        } else if (document.activeElement === box) {
            box.blur();
        }
    };
    canvas.addEventListener("pointerdown", pointer(0));
    canvas.addEventListener("pointermove", pointer(1));
    canvas.addEventListener("pointerup", pointer(2));
    canvas.addEventListener("pointercancel", pointer(3));
    canvas.addEventListener("contextmenu", (e) => e.preventDefault());
    canvas.addEventListener("wheel", (e) => {
        const p = at(e);
        // One notch of a wheel is about 100 pixels of scrolling in a page.
        const k = e.deltaMode === 1 ? 1 / 3 : e.deltaMode === 2 ? 10 : 1 / 100;
        _bingo_page_wheel(p[0], p[1], e.deltaX * k, -e.deltaY * k);
        e.preventDefault();
    }, {passive: false});
    const keys = {Backspace: 1, Delete: 2, Enter: 3, Escape: 4, Tab: 5, ArrowLeft: 6, ArrowRight: 7,
                  ArrowUp: 8, ArrowDown: 9, Home: 10, End: 11};
    document.addEventListener("keydown", (e) => {
        sound();
        const ctrl = e.ctrlKey || e.metaKey;
        // In the keyboard box, characters and deletions edit the box (its input event tells the
        // field); Return, Escape and Tab go to the game and put the keyboard away.
        if (e.target === box) {
            if (e.key !== "Enter" && e.key !== "Escape" && e.key !== "Tab") return;
            box.blur();
        }
        if (ctrl && (e.key === "v" || e.key === "V")) return;  // the paste event brings the text
        const code = keys[e.key] || 0;
        if (code || (!ctrl && e.key.length === 1) || e.key === " ") {
            const text = code ? "" : e.key;
            const n = lengthBytesUTF8(text) + 1, p = _malloc(n);
            stringToUTF8(text, p, n);
            _bingo_page_key(code, p, e.shiftKey ? 1 : 0, ctrl ? 1 : 0);
            _free(p);
            e.preventDefault();
        }
    });
    document.addEventListener("paste", (e) => {
        if (e.target === box) return;  // the box takes it, and its input event tells the field
        const text = (e.clipboardData && e.clipboardData.getData("text")) || "";
        const n = lengthBytesUTF8(text) + 1, p = _malloc(n);
        stringToUTF8(text, p, n);
        _bingo_page_key(12, p, 0, 1);
        _free(p);
        e.preventDefault();
    });
    document.addEventListener("visibilitychange", () => _bingo_page_visibility(document.hidden ? 1 : 0));
    window.addEventListener("resize", () => _bingo_page_wake());
});

// Sizes the canvas's backing store to its box on the page at the device's pixel ratio.
EM_JS(void, bingo_page_size, (int* w, int* h), {
    const c = Module.bingoCanvas, dpr = window.devicePixelRatio || 1;
    const r = c.getBoundingClientRect();
    const bw = Math.max(1, Math.round(r.width * dpr)), bh = Math.max(1, Math.round(r.height * dpr));
    if (c.width !== bw || c.height !== bh) { c.width = bw; c.height = bh; }
    HEAP32[w >> 2] = bw;
    HEAP32[h >> 2] = bh;
});

// Copies one changed box of the frame (RGBA bytes, row after row) into the canvas.
EM_JS(void, bingo_page_put, (const uint8_t* pixels, int w, int h, int x, int y, int bw, int bh), {
    if (!Module.bingoImage || Module.bingoImage.data.buffer !== HEAPU8.buffer ||
        Module.bingoImage.data.byteOffset !== pixels || Module.bingoImage.width !== w ||
        Module.bingoImage.height !== h)
        Module.bingoImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4), w, h);
    Module.bingoContext.putImageData(Module.bingoImage, 0, 0, x, y, bw, bh);
});

EM_JS(void, bingo_page_first_frame, (), {
    if (!Module.bingoFirstFrame) Module.bingoFirstFrame = performance.now();
});

EM_JS(int, bingo_page_is_hidden, (), { return document.hidden ? 1 : 0; });

// The field's text changed in the game (a character it refused, a text set): the box follows.
EM_JS(void, bingo_page_keys_follow, (const char* text), {
    const box = Module.bingoKeys, t = UTF8ToString(text);
    if (box && box.value !== t) box.value = Module.bingoKeysText = t;
});
EM_JS(void, bingo_page_keys_away, (), {
    const box = Module.bingoKeys;
    if (box && document.activeElement === box) box.blur();
});
// clang-format on

namespace engine::web {

bool PointerMapper::Translate(Phase phase, int id, bool mouse, float x, float y, InputEvent& out) {
    out = InputEvent{};
    const Vector2 at = viewport_.ToCanvas({x, y});
    auto kind = phase == Phase::Down   ? InputEvent::Kind::PointerDown
                : phase == Phase::Move ? InputEvent::Kind::PointerMove
                                       : InputEvent::Kind::PointerUp;
    if (mouse) {
        if (phase == Phase::Down) mouseButtons_ = 1;
        if (phase == Phase::Up || phase == Phase::Cancel) mouseButtons_ = 0;
        out.kind = kind;
        out.finger = 0;
        out.fingers = mouseButtons_;
        out.position = at;
        out.delta = phase == Phase::Move ? Vector2{at.x - mouseLast_.x, at.y - mouseLast_.y} : Vector2{};
        mouseLast_ = at;
        return true;
    }
    if (phase == Phase::Down) {
        // The lowest free number, so a second finger is 2 while the first stays down.
        int n = 1;
        auto taken = [&](int k) {
            return std::any_of(fingers_.begin(), fingers_.end(),
                               [k](auto& f) { return f.second.number == k; });
        };
        while (taken(n)) ++n;
        fingers_[id] = {n, at};
        out.finger = n;
    } else {
        auto it = fingers_.find(id);
        if (it == fingers_.end()) return false;
        out.finger = it->second.number;
        out.delta = {at.x - it->second.last.x, at.y - it->second.last.y};
        it->second.last = at;
        if (phase == Phase::Up || phase == Phase::Cancel) fingers_.erase(it);
    }
    out.kind = kind;
    out.fingers = int(fingers_.size());
    out.position = at;
    return true;
}

Page& Page::Main() {
    static Page page;
    return page;
}

namespace {

EM_BOOL OnAnimationFrame(double now, void*) {
    return Page::Main().Frame(now) ? EM_TRUE : EM_FALSE;
}

void OnWakeTimer(void*) {
    Page::Main().Wake(true);
}

}  // namespace

void Page::Start(const std::string& canvas) {
    canvas_ = canvas;
    bingo_page_listen(canvas.c_str());
    hidden_ = bingo_page_is_hidden() != 0;
    if (hidden_) Runtime::Pause();
    Wake();
}

void Page::Wake(bool byTimer) {
    sleepRanOut_ = byTimer;
    if (wakeTimer_) {
        emscripten_clear_timeout(wakeTimer_);
        wakeTimer_ = 0;
    }
    if (looping_ || hidden_) return;
    looping_ = true;
    emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
}

void Page::Pointer(PointerMapper::Phase phase, int id, bool mouse, float x, float y) {
    Resize();  // where the canvas lies now, before mapping the finger onto it
    InputEvent e;
    if (pointers_.Translate(phase, id, mouse, x, y, e)) InputQueue::Main().Push(std::move(e));
    Wake();
}

void Page::Wheel(float x, float y, float dx, float dy) {
    InputEvent e;
    e.kind = InputEvent::Kind::Wheel;
    e.position = viewport_.ToCanvas({x, y});
    e.delta = {dx, dy};
    e.fingers = pointers_.fingersDown();
    InputQueue::Main().Push(std::move(e));
    Wake();
}

void Page::Key(InputEvent e) {
    InputQueue::Main().Push(std::move(e));
    Wake();
}

void Page::Visibility(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden) {
        // As a minimised window: no frames, the play clock stands still.
        Runtime::Pause();
        if (onHidden_) onHidden_();
        return;
    }
    Runtime::Resume();
    exposed_ = true;
    clock_.Restart();  // the time away is no game time
    Wake();
}

void Page::Resize() {
    int w = 0, h = 0;
    bingo_page_size(&w, &h);
    w = std::clamp(w, 1, render::kMaxImageSide), h = std::clamp(h, 1, render::kMaxImageSide);
    if (frame_.width == w && frame_.height == h) return;
    frame_ = render::Image(w, h);
    viewport_ = render::Viewport::Fit(w, h);
    pointers_.Place(viewport_);
    exposed_ = true;
}

bool Page::Present() {
    Resize();
    render::SpriteLibrary::Shared().FitRecipesTo(viewport_.scale);
    painter_.Render(list_, frame_);
    const std::vector<render::PixelRect> whole{{0, 0, frame_.width, frame_.height}};
    const std::vector<render::PixelRect>& rects = exposed_ ? whole : painter_.damage();
    if (rects.empty()) return false;
    exposed_ = false;
    bingo_page_first_frame();  // when the loading panel first showed (the page's own clock)
    for (const render::PixelRect& r : rects)
        bingo_page_put(frame_.pixels.data(), frame_.width, frame_.height, r.x0, r.y0, r.x1 - r.x0,
                       r.y1 - r.y0);
    return true;
}

int Page::FieldAt(float x, float y) {
    for (GameObject* g = UiScene::Raycast(viewport_.ToCanvas({x, y})); g; g = g->parent()) {
        auto* field = g->GetComponent<InputField>();
        if (!field) {
            if (g->GetComponent<Selectable>()) return 0;  // a button over the field takes the tap
            continue;
        }
        if (!field->isActiveAndEnabled() || !field->IsInteractable()) return 0;
        field_ = field;
        fieldText_ = field->text();
        typing_ = true;
        using C = InputField::ContentType;
        switch (field->contentType()) {
            case C::EmailAddress:
                return 2;
            case C::IntegerNumber:
            case C::DecimalNumber:
                return 3;
            default:
                return 1;
        }
    }
    return 0;
}

void Page::FollowField() {
    if (!typing_) return;
    if (!field_ || !field_->isFocused() || !field_->isActiveAndEnabled()) {
        // The field was left (Return, another tap, its panel closed): the keyboard goes.
        typing_ = false;
        field_ = nullptr;
        bingo_page_keys_away();
        return;
    }
    if (field_->text() == fieldText_) return;
    fieldText_ = field_->text();
    bingo_page_keys_follow(fieldText_.c_str());
}

bool Page::Frame(double now) {
    if (hidden_ || Application::isQuitting()) {
        looping_ = false;
        return false;
    }
    // The runtime cuts a long stall short, but not a sleep it asked for.
    double dt = clock_.Next(now, slept_, sleepRanOut_);
    sleepRanOut_ = false;
    const double start = emscripten_get_now();
    Runtime::Frame(dt, slept_);
    render::DrawScene(list_);
    bool shown = Present();
    ++frames_;
    if (shown) paintedMs_ = emscripten_get_now() - start;
    FollowField();
    if (afterFrame_) afterFrame_();
    // An idle game asks for no more frames until input comes or its next change is due (a
    // countdown's next second, an animation's next sample); with nothing due, until input.
    double wake = Runtime::NextChangeIn();
    slept_ = 0;
    if (wake == 0 || !InputQueue::Main().empty()) return true;
    looping_ = false;  // the time asleep counts as game time, as a sleeping window's does
    if (wake > 0) {
        slept_ = wake;
        wakeTimer_ = int(emscripten_set_timeout(OnWakeTimer, std::max(1.0, std::ceil(wake * 1000)), nullptr));
    }
    return false;
}

}  // namespace engine::web

using engine::web::Page;

extern "C" {

EMSCRIPTEN_KEEPALIVE void bingo_page_pointer(int phase, int id, int mouse, float x, float y) {
    Page::Main().Pointer(static_cast<engine::web::PointerMapper::Phase>(phase), id, mouse != 0, x, y);
}

EMSCRIPTEN_KEEPALIVE void bingo_page_wheel(float x, float y, float dx, float dy) {
    Page::Main().Wheel(x, y, dx, dy);
}

EMSCRIPTEN_KEEPALIVE void bingo_page_key(int code, const char* text, int shift, int ctrl) {
    using K = engine::KeyCode;
    static const K kCodes[] = {K::Other, K::Backspace, K::Delete, K::Return, K::Escape, K::Tab,  K::Left,
                               K::Right, K::Up,        K::Down,   K::Home,   K::End,    K::Paste};
    engine::InputEvent e;
    e.shift = shift != 0;
    e.ctrl = ctrl != 0;
    if (code == 0) {
        // A character typed: the field takes it as text; the game's keys (Space) see it as a key too.
        engine::InputEvent typed;
        typed.kind = engine::InputEvent::Kind::Text;
        typed.text = text;
        if (!e.ctrl) Page::Main().Key(std::move(typed));
        e.kind = engine::InputEvent::Kind::Key;
        e.key = K::Other;
        e.text = std::string(text) == " " ? "Space" : text;
    } else {
        e.kind = engine::InputEvent::Kind::Key;
        e.key = code > 0 && code < int(std::size(kCodes)) ? kCodes[code] : K::Other;
        e.text = text;
    }
    Page::Main().Key(std::move(e));
}

EMSCRIPTEN_KEEPALIVE int bingo_page_field_at(float x, float y) {
    return Page::Main().FieldAt(x, y);
}

EMSCRIPTEN_KEEPALIVE const char* bingo_page_field_text() {
    return Page::Main().fieldText().c_str();
}

EMSCRIPTEN_KEEPALIVE void bingo_page_visibility(int hidden) {
    Page::Main().Visibility(hidden != 0);
}

EMSCRIPTEN_KEEPALIVE void bingo_page_wake() {
    Page::Main().Wake();
}
}
