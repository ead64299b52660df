// Arbitrary bytes as an interface template: the loader must reject what is malformed with a console
// error, and whatever it accepts must survive being copied into the scene, laid out, hit-tested and
// run for a frame.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/art/SpriteArt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Quiet, and with the game's sprite kinds, as pictures a template names come from its manifest.
    static const bool quiet = (engine::Debug::SetEcho(false), RegisterSpriteArt(), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto root = engine::TemplateLoader::Parse(text, "fuzz");
    if (!root) return 0;
    engine::Instantiate(*root);
    engine::LayoutRebuilder::RebuildAll();
    engine::UiScene::Raycast({540, 960});
    engine::EventSystem::PointerDown({540, 960}, 1);
    engine::EventSystem::PointerMove({560, 700}, 1);
    engine::EventSystem::PointerUp({560, 700}, 1);
    engine::Runtime::Frame(1.0 / 60);
    engine::Scene::Active().Clear();
    engine::DOTween::Clear();
    engine::EventSystem::Reset();
    return 0;
}
