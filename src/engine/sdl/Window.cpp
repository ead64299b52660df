#include "engine/sdl/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/app/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FrameStats.h"
#include "engine/render/Frame.h"
#include "engine/render/Sprites.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/EventSystem.h"

namespace engine::sdl {

namespace {
// The ways to run without a window.
// Longest wait of a paused window for an event; nothing in the game needs it to wake sooner.
constexpr int kPausedWaitMs = 5000;
constexpr const char* kWithoutDisplay =
    "without one, run --headless, --script FILE or --headless --screenshot FILE";
}  // namespace

Window::~Window() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool Window::Open(const Options& o, std::string& error) {
    // Touch and mouse each report once: no synthesised copies of the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Without a display server SDL would fall through to drivers that show nothing (or print their
    // own complaints); say it plainly instead. SDL_VIDEODRIVER still picks any driver on purpose.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        error = std::string("no display for the game window (neither DISPLAY nor WAYLAND_DISPLAY is set); ") +
                kWithoutDisplay;
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display for the game window (") + SDL_GetError() + "); " + kWithoutDisplay;
        return false;
    }
    placeFile_ = o.placeFile;
    std::optional<SavedPlace> saved;
    if (!placeFile_.empty()) saved = LoadPlace(placeFile_);
    const bool placed = o.fitToDisplay || saved;
    // A window to be placed opens hidden, so it never shows where it will not stay.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (placed ? SDL_WINDOW_HIDDEN : 0);
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                               o.height, flags);
    if (window_ && placed) {
        if (saved) settle_.remembered = saved->rect;
        settle_.width = o.width;
        settle_.height = o.height;
        windowed_ = PlaceNow();
        SDL_ShowWindow(window_);
        // The window manager's frame is known only once it has framed the shown window. The first
        // frame does not wait for it: the window is placed again when its events bring the frame.
        settle_.pending = true;
        settle_.until = std::chrono::steady_clock::now() + kSettle;
    }
    if (!window_) {
        error = std::string("the game window cannot open (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    const char* pick = std::getenv("BINGO_PRESENT");
    std::string path = pick ? pick : "";
    if (path == "texture")
        path_ = PresentPath::Texture;
    else if (path == "software")
        path_ = PresentPath::SoftwareTexture;
    else
        path_ = PresentPath::Surface;
    // The window's own surface, never one SDL keeps on a GL texture behind it: that would bring a
    // GL renderer (and on machines without a graphics card, a CPU rasteriser's threads) back in.
    if (path_ == PresentPath::Surface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (path_ == PresentPath::Surface && !SDL_GetWindowSurface(window_)) path_ = PresentPath::SoftwareTexture;
    if (path_ != PresentPath::Surface && !OpenRenderer(path_ == PresentPath::SoftwareTexture, error)) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 180, 320);
    SDL_StartTextInput();
    Resize();
    if (!placed) NoteWindowedPlace();
    // Only now: the window's surface must not be made before the way of presenting is chosen.
    if (saved && saved->fullscreen) ToggleFullscreen();
    return true;
}

ScreenRect Window::PlaceNow() {
    ScreenRect r = PlaceWindow(settle_.remembered, UsableAreas(), borders(), settle_.width, settle_.height);
    SDL_SetWindowSize(window_, r.w, r.h);
    SDL_SetWindowPosition(window_, r.x, r.y);
    return r;
}

void Window::SettlePlace() {
    if (!settle_.pending) return;
    if (fullscreen_ || std::chrono::steady_clock::now() > settle_.until) {
        settle_.pending = false;  // no frame came (no window manager), or the player took over
        return;
    }
    FrameBorders b = borders();
    if (!(b.top || b.left || b.bottom || b.right)) return;
    settle_.pending = false;
    windowed_ = PlaceNow();
}

std::vector<ScreenRect> Window::UsableAreas() {
    std::vector<ScreenRect> areas;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
        if (r.w > 0 && r.h > 0) areas.push_back({r.x, r.y, r.w, r.h});
    }
    return areas;
}

FrameBorders Window::borders() const {
    FrameBorders b;
    // Not every video driver knows its frame; without one the window is placed as if it had none.
    if (!window_ || SDL_GetWindowBordersSize(window_, &b.top, &b.left, &b.bottom, &b.right) != 0) return {};
    return b;
}

void Window::NoteWindowedPlace() {
    if (!window_ || fullscreen_ || minimised_) return;
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN))
        return;
    ScreenRect r;
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.w, &r.h);
    if (r.w > 0 && r.h > 0) windowed_ = r;
}

void Window::ToggleFullscreen() {
    if (!window_) return;
    bool on = !fullscreen_;
    if (on) NoteWindowedPlace();
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Debug::LogWarning(std::string("full screen: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
    if (!on && windowed_.w > 0 && windowed_.h > 0) {
        // Not every driver gives the window its size back by itself.
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    exposed_ = true;
    Resize();
}

SavedPlace Window::place() const {
    return {windowed_, fullscreen_};
}

bool Window::SavePlace() {
    if (placeFile_.empty() || !window_) return true;
    NoteWindowedPlace();
    if (windowed_.w < 1 || windowed_.h < 1) return false;
    return sdl::SavePlace(placeFile_, place());
}

bool Window::OpenRenderer(bool software, std::string& error) {
    // Off-screen and dummy windows have no graphics card behind them: the software presenter is all
    // they can use, and it keeps GL libraries out of headless runs.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    bool screenless = driver == "offscreen" || driver == "dummy";
    if (screenless || software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!screenless && !software) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error = std::string("the game window has no way to draw (") + SDL_GetError() + ")";
        return false;
    }
    return true;
}

void Window::Resize() {
    int w = 0, h = 0, ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (renderer_) {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    } else {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        w = surface ? surface->w : ww, h = surface ? surface->h : wh;
    }
    w = std::clamp(w, 1, render::kMaxImageSide), h = std::clamp(h, 1, render::kMaxImageSide);
    float ppp = ww > 0 ? float(w) / float(ww) : 1.f;
    if (frame_.width == w && frame_.height == h && (texture_ || !renderer_)) {
        input_.Place(viewport_, ppp);
        return;
    }
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
    frame_ = render::Image(w, h);
    exposed_ = true;
    viewport_ = render::Viewport::Fit(w, h);
    input_.Place(viewport_, ppp);
}

Vector2 InputMapper::ToCanvas(float x, float y) const {
    return viewport_.ToCanvas({x * pixelsPerPoint_, y * pixelsPerPoint_});
}

bool InputMapper::Translate(const SDL_Event& e, InputEvent& out) {
    out = InputEvent{};
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            mouseButtons_ = down ? 1 : 0;
            out.kind = down ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
            out.finger = 0;
            out.fingers = mouseButtons_;
            out.position = ToCanvas(float(e.button.x), float(e.button.y));
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            out.kind = InputEvent::Kind::PointerMove;
            out.fingers = mouseButtons_;
            out.position = ToCanvas(float(e.motion.x), float(e.motion.y));
            float k = pixelsPerPoint_ / viewport_.scale;
            out.delta = {float(e.motion.xrel) * k, -float(e.motion.yrel) * k};
            return true;
        }
        case SDL_MOUSEWHEEL: {
            out.kind = InputEvent::Kind::Wheel;
            out.fingers = mouseButtons_;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            out.position = ToCanvas(float(mx), float(my));
            float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            out.delta = {float(e.wheel.x) * dir, float(e.wheel.y) * dir};
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            long long id = (long long)e.tfinger.fingerId;
            int n = 0;
            if (e.type == SDL_FINGERDOWN) {
                // The lowest free number, so a second finger is 2 while the first stays down.
                auto taken = [&](int k) {
                    return std::any_of(fingers_.begin(), fingers_.end(),
                                       [k](auto& f) { return f.second == k; });
                };
                n = 1;
                while (taken(n)) ++n;
                fingers_[id] = n;
            } else {
                auto it = fingers_.find(id);
                if (it == fingers_.end()) return false;
                n = it->second;
                if (e.type == SDL_FINGERUP) fingers_.erase(it);
            }
            out.kind = e.type == SDL_FINGERDOWN ? InputEvent::Kind::PointerDown
                       : e.type == SDL_FINGERUP ? InputEvent::Kind::PointerUp
                                                : InputEvent::Kind::PointerMove;
            out.finger = n;
            out.fingers = int(fingers_.size());
            // Finger positions come as fractions of the window.
            out.position = viewport_.ToCanvas(
                {e.tfinger.x * float(viewport_.width), e.tfinger.y * float(viewport_.height)});
            out.delta = {e.tfinger.dx * float(viewport_.width) / viewport_.scale,
                         -e.tfinger.dy * float(viewport_.height) / viewport_.scale};
            return true;
        }
        case SDL_TEXTINPUT:
            out.kind = InputEvent::Kind::Text;
            out.text = e.text.text;
            return true;
        case SDL_KEYDOWN: {
            out.kind = InputEvent::Kind::Key;
            SDL_Keymod mod = SDL_Keymod(e.key.keysym.mod);
            out.shift = (mod & KMOD_SHIFT) != 0;
            out.ctrl = (mod & (KMOD_CTRL | KMOD_GUI)) != 0;
            using K = InputEvent::KeyCode;
            switch (e.key.keysym.sym) {
                case SDLK_BACKSPACE:
                    out.key = K::Backspace;
                    break;
                case SDLK_DELETE:
                    out.key = K::Delete;
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    out.key = K::Return;
                    break;
                case SDLK_ESCAPE:
                    out.key = K::Escape;
                    break;
                case SDLK_TAB:
                    out.key = K::Tab;
                    break;
                case SDLK_LEFT:
                    out.key = K::Left;
                    break;
                case SDLK_RIGHT:
                    out.key = K::Right;
                    break;
                case SDLK_UP:
                    out.key = K::Up;
                    break;
                case SDLK_DOWN:
                    out.key = K::Down;
                    break;
                case SDLK_HOME:
                    out.key = K::Home;
                    break;
                case SDLK_END:
                    out.key = K::End;
                    break;
                case SDLK_v:
                    if (out.ctrl) {
                        out.key = K::Paste;
                        if (char* clip = SDL_GetClipboardText()) {
                            out.text = clip;
                            SDL_free(clip);
                        }
                        break;
                    }
                    [[fallthrough]];
                default:
                    out.key = K::Other;
                    out.text = SDL_GetKeyName(e.key.keysym.sym);
            }
            return true;
        }
        default:
            return false;
    }
}

bool Window::PumpEvents(InputQueue& queue) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
            closed_ = true;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            SettlePlace();
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    Resize();
                    NoteWindowedPlace();
                    continue;
                case SDL_WINDOWEVENT_MOVED:
                    NoteWindowedPlace();
                    continue;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    continue;
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    continue;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimised_ = false;
                    exposed_ = true;
                    continue;
                case SDL_WINDOWEVENT_SHOWN:
                    hidden_ = false;
                    exposed_ = true;
                    mapped_ = true;
                    continue;
                case SDL_WINDOWEVENT_EXPOSED:
                    exposed_ = true;
                    mapped_ = true;
                    continue;
                default:
                    break;
            }
        }
        // Full screen is the window's business, never a key of the game.
        if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.keysym.sym == SDLK_F11) {
            if (e.type == SDL_KEYDOWN && !e.key.repeat) ToggleFullscreen();
            continue;
        }
        InputEvent ev;
        if (input_.Translate(e, ev)) queue.Push(std::move(ev));
    }
    return !closed_;
}

namespace {

// The frame's bytes are red, green, blue, alpha; an X server's usual 32-bit surface holds blue, green,
// red and a spare byte (SDL's RGB888, or ARGB8888 with alpha). SDL's general converter does that swap
// one pixel at a time through its blitters; this does the same four pixels at a time.
void SwapRedBlue(int w, int h, const uint8_t* src, int srcPitch, uint8_t* dst, int dstPitch) {
    for (int y = 0; y < h; ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(src + size_t(y) * size_t(srcPitch));
        uint32_t* d = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(dstPitch));
        int x = 0;
#if defined(__SSE2__)
        const __m128i ag = _mm_set1_epi32(int(0xFF00FF00u)), lo = _mm_set1_epi32(0xFF);
        for (; x + 4 <= w; x += 4) {
            __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            __m128i q =
                _mm_or_si128(_mm_and_si128(p, ag), _mm_or_si128(_mm_slli_epi32(_mm_and_si128(p, lo), 16),
                                                                _mm_and_si128(_mm_srli_epi32(p, 16), lo)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), q);
        }
#endif
        for (; x < w; ++x) {
            uint32_t p = s[x];
            d[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
        }
    }
}

}  // namespace

bool Window::Present(const render::DrawList& list) {
    if (!window_) return false;
    Resize();
    // Every frame, not only on a resize: a screenshot at another size may have changed the scale.
    render::SpriteLibrary::Shared().FitRecipesTo(viewport_.scale);
    painter_.Render(list, frame_);
    const std::vector<render::PixelRect> whole{{0, 0, frame_.width, frame_.height}};
    const std::vector<render::PixelRect>& rects = exposed_ ? whole : painter_.damage();
    if (rects.empty()) return false;
    exposed_ = false;
    if (!renderer_) {
        // The window's own surface: only the changed boxes are converted and sent.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return true;
        if (surface->w != frame_.width || surface->h != frame_.height) {
            exposed_ = true;  // resized under us: the next frame shows everything at the new size
            return true;
        }
        std::vector<SDL_Rect> sent;
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        const int bpp = surface->format->BytesPerPixel;
        for (const render::PixelRect& r : rects) {
            const uint8_t* src =
                frame_.pixels.data() + (size_t(r.y0) * size_t(frame_.width) + size_t(r.x0)) * 4;
            uint8_t* dst = static_cast<uint8_t*>(surface->pixels) + size_t(r.y0) * size_t(surface->pitch) +
                           size_t(r.x0) * size_t(bpp);
            if (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                surface->format->format == SDL_PIXELFORMAT_ARGB8888)
                SwapRedBlue(r.x1 - r.x0, r.y1 - r.y0, src, frame_.width * 4, dst, surface->pitch);
            else
                SDL_ConvertPixels(r.x1 - r.x0, r.y1 - r.y0, SDL_PIXELFORMAT_RGBA32, src, frame_.width * 4,
                                  surface->format->format, dst, surface->pitch);
            sent.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurfaceRects(window_, sent.data(), int(sent.size()));
        return true;
    }
    for (const render::PixelRect& r : rects) {
        SDL_Rect box{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
        SDL_UpdateTexture(texture_, &box, frame_.at(r.x0, r.y0), frame_.width * 4);
    }
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    return true;
}

int Run(Window& window, const RunOptions& run) {
    Clipboard::SetSource([] {
        std::string text;
        if (char* clip = SDL_GetClipboardText()) {
            text = clip;
            SDL_free(clip);
        }
        return text;
    });
    using clock = std::chrono::steady_clock;
    auto last = clock::now(), next = last;
    render::DrawList list;
    double played = 0, slept = 0;
    bool limited = run.maxFrames > 0 || run.maxSeconds > 0, reached = false;
    for (long frame = 0;; ++frame) {
        if (run.maxFrames > 0 && frame >= run.maxFrames) reached = true;
        if (run.maxSeconds > 0 && played + 1e-9 >= run.maxSeconds) reached = true;
        if (reached) break;
        if (!window.PumpEvents(InputQueue::Main()) || Application::isQuitting()) break;
        if (window.paused()) {
            // Minimised or hidden: no frame, no painting, and the loop sleeps until an event comes.
            Runtime::Pause();
            if (run.waitWhilePaused)
                run.waitWhilePaused(kPausedWaitMs);
            else
                SDL_WaitEventTimeout(nullptr, kPausedWaitMs);
            last = next = clock::now();  // the pause is no game time
            --frame;                     // nor a frame of a limited run
            continue;
        }
        Runtime::Resume();
        auto now = clock::now();
        const bool stats = FrameStats::enabled();
        // The runtime cuts a long stall short, but not a sleep it asked for.
        double dt = frame == 0 ? 0.0 : std::chrono::duration<double>(now - last).count();
        last = now;
        Runtime::Frame(dt, slept);
        played += dt;
        render::DrawScene(list);
        bool shown = window.Present(list);
        if (stats) {
            FrameStats::Record(std::chrono::duration<double, std::milli>(clock::now() - now).count());
            // Only a frame sent after the window is on screen counts as shown: pixels sent before
            // the window manager maps it are never seen.
            if (shown && window.mapped()) FrameStats::FirstShown();
        }
        // An idle window sleeps: until the game's next change is due (a countdown's next second, an
        // animation's next sample), or until input when nothing is; a frame that changes something
        // every frame (a tween, a routine waiting a frame) keeps the frame rate.
        double wake = Runtime::NextChangeIn();
        slept = 0;
        if (wake != 0 && InputQueue::Main().empty() && !limited) {
            if (wake < 0) {
                SDL_WaitEventTimeout(nullptr, -1);  // as long as it takes
            } else {
                SDL_WaitEventTimeout(nullptr, std::max(1, int(std::ceil(wake * 1000))));
                slept = wake;  // game time, however soon input ended it (the frame counts what passed)
            }
            next = clock::now();
            continue;
        }
        int fps = Application::targetFrameRate();
        if (fps > 0) {
            next += std::chrono::nanoseconds(1000000000LL / fps);
            auto t = clock::now();
            if (next < t - std::chrono::milliseconds(250)) next = t;  // fell far behind: start afresh
            std::this_thread::sleep_until(next);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (limited && reached && run.atEnd) run.atEnd();
    Runtime::Resume();  // closed while minimised: the wall clock's catch-up still runs before saving
    window.SavePlace();
    Clipboard::SetSource(nullptr);
    return 0;
}

int RunWindowed(const Window::Options& options, long maxFrames) {
    Window window;
    std::string error;
    if (!window.Open(options, error)) {
        std::fprintf(stderr, "%s: %s\n", Application::productName().c_str(), error.c_str());
        return 1;
    }
    RunOptions run;
    run.maxFrames = maxFrames;
    return Run(window, run);
}

}  // namespace engine::sdl
