#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/render/DrawList.h"
#include "engine/render/Image.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Viewport.h"
#include "engine/scene/InputEvent.h"
#include "engine/sdl/WindowPlace.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace engine::sdl {

// Turns SDL's input events into InputEvents on the canvas: mouse as finger 0, touch fingers numbered
// from 1 (the lowest free number), keys, typed text and pasting.
class InputMapper {
public:
    // Where the canvas lies in the drawable's pixels, and drawable pixels per window coordinate.
    void Place(const render::Viewport& vp, float pixelsPerPoint) {
        viewport_ = vp;
        pixelsPerPoint_ = pixelsPerPoint;
    }
    // false when the event is not input.
    bool Translate(const SDL_Event& e, InputEvent& out);
    int fingersDown() const { return int(fingers_.size()); }

private:
    Vector2 ToCanvas(float windowX, float windowY) const;

    render::Viewport viewport_ = render::Viewport::Fit(540, 960);
    float pixelsPerPoint_ = 1;
    std::map<long long, int> fingers_;  // touch ids to our finger numbers
    int mouseButtons_ = 0;
};

// The game's window: portrait, resizable, the reference canvas letterboxed inside it. Mouse, touch
// and keyboard become InputEvents on a queue; each frame a draw list is painted in software and
// shown. F11 toggles full screen (on the whole desktop, letterboxed as ever) and never reaches the
// game. Minimised or hidden, the window is paused: Run then runs no frames until it comes back.
class Window {
public:
    struct Options {
        int width = 540;
        int height = 960;
        std::string title = "Bingo";
        // Fit the first window to the display's usable area (a laptop screen shorter than the game).
        bool fitToDisplay = false;
        // Where the window's place is remembered between runs; empty: not remembered.
        std::string placeFile;
    };

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window; false with a one-line reason (no display, no video driver, ...).
    bool Open(const Options& options, std::string& error);
    bool isOpen() const { return window_ != nullptr; }

    // Moves pending window events onto the queue; false once the window has been closed.
    bool PumpEvents(InputQueue& queue);
    // Paints the list and shows what changed; false when the frame was the same as the one shown, and
    // then nothing was painted or shown.
    bool Present(const render::DrawList& list);

    // How painted frames reach the screen: straight into the window's own surface (the default: no
    // second copy of the frame), or through a streaming texture on an SDL renderer (SDL's own choice
    // of renderer, or its software one). BINGO_PRESENT=surface|texture|software picks one.
    enum class PresentPath { Surface, Texture, SoftwareTexture };
    PresentPath presentPath() const { return path_; }
    // Pixels painted by the last Present.
    long long paintedPixels() const { return painter_.damagedPixels(); }
    const std::vector<render::PixelRect>& damage() const { return painter_.damage(); }

    // Minimised or hidden: nothing to paint, and the game's clock stands still.
    bool paused() const { return minimised_ || hidden_; }
    bool fullscreen() const { return fullscreen_; }
    // The window has been on screen (shown or exposed) since it opened.
    bool mapped() const { return mapped_; }
    void ToggleFullscreen();
    // The place to remember: the windowed place (kept from before full screen) and full screen.
    SavedPlace place() const;
    // Writes place() to the place file (when there is one); false when it could not be written.
    bool SavePlace();
    // The usable areas of the displays (the primary one first) and the window manager's frame.
    static std::vector<ScreenRect> UsableAreas();
    FrameBorders borders() const;
    SDL_Window* handle() const { return window_; }

    // Where the canvas lies in the window's pixels now.
    const render::Viewport& viewport() const { return viewport_; }
    const render::Image& frame() const { return frame_; }

private:
    void Resize();
    void NoteWindowedPlace();
    // Puts the window where PlaceWindow says, with the frame known now.
    ScreenRect PlaceNow();
    // Places the window again once the window manager's frame is known (see Open).
    void SettlePlace();
    bool OpenRenderer(bool software, std::string& error);

    PresentPath path_ = PresentPath::Surface;
    bool exposed_ = true;  // the screen lost what was shown: show the whole frame again
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    render::Image frame_;
    render::Viewport viewport_;
    render::SoftwareRenderer painter_;
    InputMapper input_;
    bool closed_ = false;
    bool mapped_ = false;
    bool minimised_ = false, hidden_ = false, fullscreen_ = false;
    ScreenRect windowed_;  // the place as a window, kept while full screen
    // A placed window waits for its frame this long (after that, none is coming).
    static constexpr std::chrono::milliseconds kSettle{2000};
    struct Settle {
        bool pending = false;
        std::chrono::steady_clock::time_point until;
        std::optional<ScreenRect> remembered;
        int width = 0, height = 0;
    } settle_;
    std::string placeFile_;
};

// How long a windowed run lasts and what happens after its last frame.
struct RunOptions {
    long maxFrames = 0;           // > 0: stop after this many frames
    double maxSeconds = 0;        // > 0: stop once this much game time has passed
    std::function<void()> atEnd;  // after the last frame of a limited run, window still open
    // How a paused window waits for events, at most this many milliseconds (tests replace it; by
    // default SDL_WaitEventTimeout).
    std::function<void(int ms)> waitWhilePaused;
};

// Runs the frame loop in an open window until it is closed, the game quits or a limit is reached:
// input, one frame of the engine with real elapsed time, then the scene's draw list; paced to
// Application::targetFrameRate. The system clipboard is what the interface pastes meanwhile.
// While the window is paused no frame runs and nothing is painted: the loop blocks on events, and the
// engine hears the pause (Runtime::Pause / Resume); game time does not count it. At the end the
// window's place is saved. Returns the process exit code.
int Run(Window& window, const RunOptions& run = {});

// Opens a window and runs it; without a display it prints one line and returns 1.
int RunWindowed(const Window::Options& options, long maxFrames = 0);

}  // namespace engine::sdl
