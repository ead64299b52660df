// SDL2 and its font, picture and sound libraries are loaded the first time the game calls them, not
// when the program starts: together they bring some eighty shared objects (X11, Wayland, PulseAudio,
// FluidSynth, GLib...), whose mapping and relocation were most of a headless start-up, and a headless
// run that takes no screenshot never calls them at all.
//
// The program is not linked against them. These are the SDL, TTF, IMG and Mix entry points the
// engine calls, under the libraries' own names and declarations, each handing on to the function of
// the same name in the library opened on first use (dlsym on that library's own handle, so a test
// program that links SDL as well still reaches the real function). When a library cannot be opened
// (they are package dependencies, so only on a broken system) its calls fail the way the library
// reports a failure: null handles, negative codes, nothing initialised; SDL_GetError (which
// TTF_GetError, IMG_GetError and Mix_GetError are) then says which library could not be loaded, and
// the callers' own error paths take over. A headless game needs none of them.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <dlfcn.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Each library's functions the engine calls. The members take their types from the headers'
// declarations, so a wrong one cannot compile.
#define BINGO_SDL_FUNCTIONS(X)                                                                           \
    X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_GetError) X(SDL_SetError) X(SDL_SetHint) X(SDL_free) \
    X(SDL_Delay) X(SDL_RWFromConstMem) X(SDL_RWclose) X(SDL_CreateRGBSurfaceWithFormat)                \
    X(SDL_ConvertSurfaceFormat) X(SDL_FreeSurface) X(SDL_LockSurface) X(SDL_UnlockSurface)              \
    X(SDL_ConvertPixels) X(SDL_GetCurrentVideoDriver) X(SDL_GetNumVideoDisplays) X(SDL_GetDisplayBounds) \
    X(SDL_GetDisplayUsableBounds) X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_ShowWindow)            \
    X(SDL_GetWindowFlags) X(SDL_GetWindowPosition) X(SDL_SetWindowPosition) X(SDL_GetWindowSize)        \
    X(SDL_SetWindowSize) X(SDL_SetWindowMinimumSize) X(SDL_GetWindowBordersSize)                        \
    X(SDL_SetWindowFullscreen) X(SDL_GetWindowSurface) X(SDL_UpdateWindowSurfaceRects)                  \
    X(SDL_CreateRenderer) X(SDL_DestroyRenderer) X(SDL_GetRendererOutputSize) X(SDL_CreateTexture)      \
    X(SDL_DestroyTexture) X(SDL_UpdateTexture) X(SDL_RenderClear) X(SDL_RenderCopy)                     \
    X(SDL_RenderPresent) X(SDL_PumpEvents) X(SDL_PollEvent) X(SDL_WaitEventTimeout)                     \
    X(SDL_GetMouseState) X(SDL_GetKeyName) X(SDL_StartTextInput) X(SDL_StopTextInput)                   \
    X(SDL_GetClipboardText)

#define BINGO_TTF_FUNCTIONS(X)                                                                  \
    X(TTF_Init) X(TTF_WasInit) X(TTF_Quit) X(TTF_OpenFontRW) X(TTF_CloseFont) X(TTF_SetFontHinting) \
    X(TTF_FontAscent) X(TTF_FontDescent) X(TTF_FontLineSkip) X(TTF_GetFontKerningSizeGlyphs32)      \
    X(TTF_GlyphMetrics32) X(TTF_RenderGlyph32_Blended) X(TTF_GlyphIsProvided32) X(TTF_SetFontStyle)

#define BINGO_IMG_FUNCTIONS(X) X(IMG_Init) X(IMG_LoadTyped_RW) X(IMG_SavePNG)

#define BINGO_MIX_FUNCTIONS(X)                                                                      \
    X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_Quit) X(Mix_AllocateChannels) X(Mix_ReserveChannels)   \
    X(Mix_LoadWAV_RW) X(Mix_FreeChunk) X(Mix_PlayChannel) X(Mix_HaltChannel) X(Mix_Playing)         \
    X(Mix_GetChunk) X(Mix_Volume)

#define BINGO_MEMBER(name) decltype(&::name) name = nullptr;
struct SdlApi {
    BINGO_SDL_FUNCTIONS(BINGO_MEMBER)
};
struct TtfApi {
    BINGO_TTF_FUNCTIONS(BINGO_MEMBER)
};
struct ImgApi {
    BINGO_IMG_FUNCTIONS(BINGO_MEMBER)
};
struct MixApi {
    BINGO_MIX_FUNCTIONS(BINGO_MEMBER)
};
#undef BINGO_MEMBER

// One library: opened once, by the first thread that needs it, and kept open for the rest of the
// process (surfaces, fonts, chunks and SDL's own threads outlive any one caller). After the first
// call `api` is either complete or null, and `failure` says why it is null.
template <class Api>
struct Library {
    explicit Library(const char* name) : soname(name) {}
    const char* soname;
    std::once_flag once;
    const Api* api = nullptr;
    std::string failure;
    Api table;
};

template <class F>
bool Bind(void* handle, const char* name, F& fn, std::string& missing) {
    fn = reinterpret_cast<F>(dlsym(handle, name));
    if (!fn && missing.empty()) missing = name;
    return fn != nullptr;
}

template <class Api, class BindAll>
const Api* Open(Library<Api>& lib, BindAll bindAll) {
    std::call_once(lib.once, [&] {
        // Lazy binding, as the linker would have done: only the functions a run calls get resolved.
        void* handle = dlopen(lib.soname, RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            lib.failure = std::string(lib.soname) + " could not be loaded: " + (why ? why : "not found");
            return;
        }
        std::string missing;
        if (!bindAll(handle, lib.table, missing)) {
            lib.failure = std::string(lib.soname) + " could not be loaded: it has no " + missing;
            return;
        }
        lib.api = &lib.table;
    });
    return lib.api;
}

#define BINGO_BIND(name) ok = Bind(handle, #name, api.name, missing) && ok;

// Sonames of the ABIs the headers describe (Debian's libsdl2-2.0-0, libsdl2-ttf-2.0-0,
// libsdl2-image-2.0-0 and libsdl2-mixer-2.0-0).
Library<SdlApi>& SdlLibrary() {
    static Library<SdlApi> lib("libSDL2-2.0.so.0");
    return lib;
}
Library<TtfApi>& TtfLibrary() {
    static Library<TtfApi> lib("libSDL2_ttf-2.0.so.0");
    return lib;
}
Library<ImgApi>& ImgLibrary() {
    static Library<ImgApi> lib("libSDL2_image-2.0.so.0");
    return lib;
}
Library<MixApi>& MixLibrary() {
    static Library<MixApi> lib("libSDL2_mixer-2.0.so.0");
    return lib;
}

const SdlApi* Sdl() {
    return Open(SdlLibrary(), [](void* handle, SdlApi& api, std::string& missing) {
        bool ok = true;
        BINGO_SDL_FUNCTIONS(BINGO_BIND)
        return ok;
    });
}
const TtfApi* Ttf() {
    return Open(TtfLibrary(), [](void* handle, TtfApi& api, std::string& missing) {
        bool ok = true;
        BINGO_TTF_FUNCTIONS(BINGO_BIND)
        return ok;
    });
}
const ImgApi* Img() {
    return Open(ImgLibrary(), [](void* handle, ImgApi& api, std::string& missing) {
        bool ok = true;
        BINGO_IMG_FUNCTIONS(BINGO_BIND)
        return ok;
    });
}
const MixApi* Mix() {
    return Open(MixLibrary(), [](void* handle, MixApi& api, std::string& missing) {
        bool ok = true;
        BINGO_MIX_FUNCTIONS(BINGO_BIND)
        return ok;
    });
}
#undef BINGO_BIND

// While libSDL2 itself is missing, SDL_GetError answers with the failure of the library whose call
// failed last on this thread.
thread_local const char* tLastFailure = nullptr;

// A call into a library that could not be loaded: its failure becomes the thread's SDL error, as the
// library would have set one, and `result` is what the library returns on failure.
template <class Api, class T>
T Unavailable(const Library<Api>& lib, T result) {
    if (const SdlApi* sdl = Sdl())
        sdl->SDL_SetError("%s", lib.failure.c_str());
    else
        tLastFailure = lib.failure.c_str();
    return result;
}

// A stream handed over to a library that is missing is still the caller's to have closed.
void CloseIfOwned(SDL_RWops* src, int freesrc) {
    if (freesrc && src) SDL_RWclose(src);
}

}  // namespace

extern "C" {

// ---- SDL2 ----

int SDL_InitSubSystem(Uint32 flags) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_InitSubSystem(flags) : Unavailable(SdlLibrary(), -1);
}

void SDL_QuitSubSystem(Uint32 flags) {
    if (const SdlApi* a = Sdl()) a->SDL_QuitSubSystem(flags);
}

const char* SDL_GetError(void) {
    if (const SdlApi* a = Sdl()) return a->SDL_GetError();
    return tLastFailure ? tLastFailure : SdlLibrary().failure.c_str();
}

SDL_bool SDL_SetHint(const char* name, const char* value) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_SetHint(name, value) : Unavailable(SdlLibrary(), SDL_FALSE);
}

void SDL_free(void* mem) {
    // Nothing can have come from SDL's allocator without SDL.
    if (const SdlApi* a = Sdl()) a->SDL_free(mem);
}

void SDL_Delay(Uint32 ms) {
    if (const SdlApi* a = Sdl())
        a->SDL_Delay(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

SDL_RWops* SDL_RWFromConstMem(const void* mem, int size) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_RWFromConstMem(mem, size) : Unavailable(SdlLibrary(), static_cast<SDL_RWops*>(nullptr));
}

int SDL_RWclose(SDL_RWops* context) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_RWclose(context) : Unavailable(SdlLibrary(), -1);
}

SDL_Surface* SDL_CreateRGBSurfaceWithFormat(Uint32 flags, int width, int height, int depth, Uint32 format) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_CreateRGBSurfaceWithFormat(flags, width, height, depth, format)
             : Unavailable(SdlLibrary(), static_cast<SDL_Surface*>(nullptr));
}

SDL_Surface* SDL_ConvertSurfaceFormat(SDL_Surface* src, Uint32 pixel_format, Uint32 flags) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_ConvertSurfaceFormat(src, pixel_format, flags)
             : Unavailable(SdlLibrary(), static_cast<SDL_Surface*>(nullptr));
}

void SDL_FreeSurface(SDL_Surface* surface) {
    if (const SdlApi* a = Sdl()) a->SDL_FreeSurface(surface);
}

int SDL_LockSurface(SDL_Surface* surface) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_LockSurface(surface) : Unavailable(SdlLibrary(), -1);
}

void SDL_UnlockSurface(SDL_Surface* surface) {
    if (const SdlApi* a = Sdl()) a->SDL_UnlockSurface(surface);
}

int SDL_ConvertPixels(int width, int height, Uint32 src_format, const void* src, int src_pitch, Uint32 dst_format,
                      void* dst, int dst_pitch) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_ConvertPixels(width, height, src_format, src, src_pitch, dst_format, dst, dst_pitch)
             : Unavailable(SdlLibrary(), -1);
}

const char* SDL_GetCurrentVideoDriver(void) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_GetCurrentVideoDriver() : Unavailable(SdlLibrary(), static_cast<const char*>(nullptr));
}

int SDL_GetNumVideoDisplays(void) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_GetNumVideoDisplays() : Unavailable(SdlLibrary(), -1);
}

int SDL_GetDisplayBounds(int displayIndex, SDL_Rect* rect) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_GetDisplayBounds(displayIndex, rect) : Unavailable(SdlLibrary(), -1);
}

int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_GetDisplayUsableBounds(displayIndex, rect) : Unavailable(SdlLibrary(), -1);
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_CreateWindow(title, x, y, w, h, flags)
             : Unavailable(SdlLibrary(), static_cast<SDL_Window*>(nullptr));
}

void SDL_DestroyWindow(SDL_Window* window) {
    if (const SdlApi* a = Sdl()) a->SDL_DestroyWindow(window);
}

void SDL_ShowWindow(SDL_Window* window) {
    if (const SdlApi* a = Sdl()) a->SDL_ShowWindow(window);
}

Uint32 SDL_GetWindowFlags(SDL_Window* window) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_GetWindowFlags(window) : Unavailable(SdlLibrary(), Uint32(0));
}

void SDL_GetWindowPosition(SDL_Window* window, int* x, int* y) {
    if (const SdlApi* a = Sdl()) return a->SDL_GetWindowPosition(window, x, y);
    if (x) *x = 0;
    if (y) *y = 0;
}

void SDL_SetWindowPosition(SDL_Window* window, int x, int y) {
    if (const SdlApi* a = Sdl()) a->SDL_SetWindowPosition(window, x, y);
}

void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    if (const SdlApi* a = Sdl()) return a->SDL_GetWindowSize(window, w, h);
    if (w) *w = 0;
    if (h) *h = 0;
}

void SDL_SetWindowSize(SDL_Window* window, int w, int h) {
    if (const SdlApi* a = Sdl()) a->SDL_SetWindowSize(window, w, h);
}

void SDL_SetWindowMinimumSize(SDL_Window* window, int min_w, int min_h) {
    if (const SdlApi* a = Sdl()) a->SDL_SetWindowMinimumSize(window, min_w, min_h);
}

int SDL_GetWindowBordersSize(SDL_Window* window, int* top, int* left, int* bottom, int* right) {
    if (const SdlApi* a = Sdl()) return a->SDL_GetWindowBordersSize(window, top, left, bottom, right);
    for (int* side : {top, left, bottom, right})
        if (side) *side = 0;
    return Unavailable(SdlLibrary(), -1);
}

int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_SetWindowFullscreen(window, flags) : Unavailable(SdlLibrary(), -1);
}

SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_GetWindowSurface(window) : Unavailable(SdlLibrary(), static_cast<SDL_Surface*>(nullptr));
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int numrects) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_UpdateWindowSurfaceRects(window, rects, numrects) : Unavailable(SdlLibrary(), -1);
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_CreateRenderer(window, index, flags)
             : Unavailable(SdlLibrary(), static_cast<SDL_Renderer*>(nullptr));
}

void SDL_DestroyRenderer(SDL_Renderer* renderer) {
    if (const SdlApi* a = Sdl()) a->SDL_DestroyRenderer(renderer);
}

int SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h) {
    if (const SdlApi* a = Sdl()) return a->SDL_GetRendererOutputSize(renderer, w, h);
    if (w) *w = 0;
    if (h) *h = 0;
    return Unavailable(SdlLibrary(), -1);
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_CreateTexture(renderer, format, access, w, h)
             : Unavailable(SdlLibrary(), static_cast<SDL_Texture*>(nullptr));
}

void SDL_DestroyTexture(SDL_Texture* texture) {
    if (const SdlApi* a = Sdl()) a->SDL_DestroyTexture(texture);
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_UpdateTexture(texture, rect, pixels, pitch) : Unavailable(SdlLibrary(), -1);
}

int SDL_RenderClear(SDL_Renderer* renderer) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_RenderClear(renderer) : Unavailable(SdlLibrary(), -1);
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_RenderCopy(renderer, texture, srcrect, dstrect) : Unavailable(SdlLibrary(), -1);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    if (const SdlApi* a = Sdl()) a->SDL_RenderPresent(renderer);
}

void SDL_PumpEvents(void) {
    if (const SdlApi* a = Sdl()) a->SDL_PumpEvents();
}

int SDL_PollEvent(SDL_Event* event) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_PollEvent(event) : 0;  // no events pending
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_WaitEventTimeout(event, timeout) : Unavailable(SdlLibrary(), 0);
}

Uint32 SDL_GetMouseState(int* x, int* y) {
    if (const SdlApi* a = Sdl()) return a->SDL_GetMouseState(x, y);
    if (x) *x = 0;
    if (y) *y = 0;
    return 0;
}

const char* SDL_GetKeyName(SDL_Keycode key) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_GetKeyName(key) : "";  // SDL's answer for a key without a name
}

void SDL_StartTextInput(void) {
    if (const SdlApi* a = Sdl()) a->SDL_StartTextInput();
}

void SDL_StopTextInput(void) {
    if (const SdlApi* a = Sdl()) a->SDL_StopTextInput();
}

char* SDL_GetClipboardText(void) {
    const SdlApi* a = Sdl();
    return a ? a->SDL_GetClipboardText() : Unavailable(SdlLibrary(), static_cast<char*>(nullptr));
}

// ---- SDL2_ttf ----

int TTF_Init(void) {
    const TtfApi* a = Ttf();
    return a ? a->TTF_Init() : Unavailable(TtfLibrary(), -1);
}

int TTF_WasInit(void) {
    const TtfApi* a = Ttf();
    return a ? a->TTF_WasInit() : 0;
}

void TTF_Quit(void) {
    if (const TtfApi* a = Ttf()) a->TTF_Quit();
}

TTF_Font* TTF_OpenFontRW(SDL_RWops* src, int freesrc, int ptsize) {
    if (const TtfApi* a = Ttf()) return a->TTF_OpenFontRW(src, freesrc, ptsize);
    CloseIfOwned(src, freesrc);
    return Unavailable(TtfLibrary(), static_cast<TTF_Font*>(nullptr));
}

void TTF_CloseFont(TTF_Font* font) {
    if (const TtfApi* a = Ttf()) a->TTF_CloseFont(font);
}

void TTF_SetFontHinting(TTF_Font* font, int hinting) {
    if (const TtfApi* a = Ttf()) a->TTF_SetFontHinting(font, hinting);
}

int TTF_FontAscent(const TTF_Font* font) {
    const TtfApi* a = Ttf();
    return a ? a->TTF_FontAscent(font) : 0;
}

int TTF_FontDescent(const TTF_Font* font) {
    const TtfApi* a = Ttf();
    return a ? a->TTF_FontDescent(font) : 0;
}

int TTF_FontLineSkip(const TTF_Font* font) {
    const TtfApi* a = Ttf();
    return a ? a->TTF_FontLineSkip(font) : 0;
}

int TTF_GetFontKerningSizeGlyphs32(TTF_Font* font, Uint32 previous_ch, Uint32 ch) {
    const TtfApi* a = Ttf();
    return a ? a->TTF_GetFontKerningSizeGlyphs32(font, previous_ch, ch) : 0;
}

int TTF_GlyphMetrics32(TTF_Font* font, Uint32 ch, int* minx, int* maxx, int* miny, int* maxy, int* advance) {
    const TtfApi* a = Ttf();
    return a ? a->TTF_GlyphMetrics32(font, ch, minx, maxx, miny, maxy, advance) : Unavailable(TtfLibrary(), -1);
}

int TTF_GlyphIsProvided32(TTF_Font* font, Uint32 ch) {
    const TtfApi* a = Ttf();
    return a ? a->TTF_GlyphIsProvided32(font, ch) : 0;
}

void TTF_SetFontStyle(TTF_Font* font, int style) {
    if (const TtfApi* a = Ttf()) a->TTF_SetFontStyle(font, style);
}

SDL_Surface* TTF_RenderGlyph32_Blended(TTF_Font* font, Uint32 ch, SDL_Color fg) {
    const TtfApi* a = Ttf();
    return a ? a->TTF_RenderGlyph32_Blended(font, ch, fg)
             : Unavailable(TtfLibrary(), static_cast<SDL_Surface*>(nullptr));
}

// ---- SDL2_image ----

int IMG_Init(int flags) {
    const ImgApi* a = Img();
    return a ? a->IMG_Init(flags) : Unavailable(ImgLibrary(), 0);  // no format initialised
}

SDL_Surface* IMG_LoadTyped_RW(SDL_RWops* src, int freesrc, const char* type) {
    if (const ImgApi* a = Img()) return a->IMG_LoadTyped_RW(src, freesrc, type);
    CloseIfOwned(src, freesrc);
    return Unavailable(ImgLibrary(), static_cast<SDL_Surface*>(nullptr));
}

int IMG_SavePNG(SDL_Surface* surface, const char* file) {
    const ImgApi* a = Img();
    return a ? a->IMG_SavePNG(surface, file) : Unavailable(ImgLibrary(), -1);
}

// ---- SDL2_mixer ----

int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize) {
    const MixApi* a = Mix();
    return a ? a->Mix_OpenAudio(frequency, format, channels, chunksize) : Unavailable(MixLibrary(), -1);
}

void Mix_CloseAudio(void) {
    if (const MixApi* a = Mix()) a->Mix_CloseAudio();
}

void Mix_Quit(void) {
    if (const MixApi* a = Mix()) a->Mix_Quit();
}

int Mix_AllocateChannels(int numchans) {
    const MixApi* a = Mix();
    return a ? a->Mix_AllocateChannels(numchans) : 0;
}

int Mix_ReserveChannels(int num) {
    const MixApi* a = Mix();
    return a ? a->Mix_ReserveChannels(num) : 0;
}

Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* src, int freesrc) {
    if (const MixApi* a = Mix()) return a->Mix_LoadWAV_RW(src, freesrc);
    CloseIfOwned(src, freesrc);
    return Unavailable(MixLibrary(), static_cast<Mix_Chunk*>(nullptr));
}

void Mix_FreeChunk(Mix_Chunk* chunk) {
    if (const MixApi* a = Mix()) a->Mix_FreeChunk(chunk);
}

int Mix_PlayChannel(int channel, Mix_Chunk* chunk, int loops) {
    const MixApi* a = Mix();
    return a ? a->Mix_PlayChannel(channel, chunk, loops) : Unavailable(MixLibrary(), -1);
}

int Mix_HaltChannel(int channel) {
    const MixApi* a = Mix();
    return a ? a->Mix_HaltChannel(channel) : 0;
}

int Mix_Playing(int channel) {
    const MixApi* a = Mix();
    return a ? a->Mix_Playing(channel) : 0;
}

Mix_Chunk* Mix_GetChunk(int channel) {
    const MixApi* a = Mix();
    return a ? a->Mix_GetChunk(channel) : Unavailable(MixLibrary(), static_cast<Mix_Chunk*>(nullptr));
}

int Mix_Volume(int channel, int volume) {
    const MixApi* a = Mix();
    return a ? a->Mix_Volume(channel, volume) : 0;
}

}  // extern "C"
