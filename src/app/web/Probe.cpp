// What the browser test asks the page: where an object is on the canvas, whether it shows, what it
// reads, and how far the store has got. Only reads; the test taps and types as a player would.
#include <emscripten.h>

#include <string>

#include "app/Script.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Graphic.h"
#include "engine/web/Page.h"
#include "engine/web/Store.h"

extern "C" {

// The object's centre in the canvas's backing pixels; false when there is none showing at the path.
EMSCRIPTEN_KEEPALIVE int bingo_probe_locate(const char* path, float* xy) {
    engine::GameObject* go = script::Resolve(path);
    if (!go || !go->activeInHierarchy()) return 0;
    engine::Vector2 p = engine::web::Page::Main().viewport().ToPixel(go->transform().worldCenter());
    xy[0] = p.x;
    xy[1] = p.y;
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* bingo_probe_text(const char* path) {
    static std::string text;
    engine::GameObject* go = script::Resolve(path);
    auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
    text = t ? t->text() : "";
    return text.c_str();
}

// Commits of the store, and copies of it to IndexedDB finished and under way.
EMSCRIPTEN_KEEPALIVE int bingo_probe_commits() {
    return int(engine::PlayerPrefs::commitCount());
}
EMSCRIPTEN_KEEPALIVE int bingo_probe_flushes() {
    return engine::web::Store::flushes();
}
EMSCRIPTEN_KEEPALIVE double bingo_probe_frame_ms() {
    return engine::web::Page::Main().lastPaintedFrameMs();
}
EMSCRIPTEN_KEEPALIVE int bingo_probe_frames() {
    return int(engine::web::Page::Main().frames());
}
EMSCRIPTEN_KEEPALIVE int bingo_probe_flushing() {
    return engine::web::Store::flushing() ? 1 : 0;
}
}
