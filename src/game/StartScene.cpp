#include "game/StartScene.h"

#include <cstdlib>

#include "core/EvtCenter.h"
#include "core/TimerManager.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/art/SpriteArt.h"
#include "game/home/MainGame.h"
#include "settings/Language.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"

void BuildStartScene(const std::string& forcedLanguage) {
    using engine::GameObject;
    RegisterSpriteArt();  // before the first panel asks for a picture
    // Before the first panel, so nothing is ever drawn in another language than the start's.
    language::Start(forcedLanguage, [](const char* v) -> const char* { return std::getenv(v); });
    auto* events = GameObject::Create("EvtCenter");
    events->AddComponent<EvtCenter>();
    EvtCenter::Instance();  // records the center so the first emits reach their listeners
    // Before every other behaviour: timers fire ahead of the Updates that read what they set, in the
    // same frame (a sleeping window runs no frame after a firing).
    GameObject::Create("TimerManager")->AddComponent<TimerManager>();
    GameObject::Create("CommonManager");

    auto stretch = [](GameObject* go) {
        go->transform().anchorMin({0, 0});
        go->transform().anchorMax({1, 1});
        go->transform().sizeDelta({0, 0});
    };
    auto* canvas = GameObject::Create("Canvas");
    stretch(canvas);
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::GraphicRaycaster>();
    auto* root = GameObject::Create("UIManager", canvas);
    stretch(root);
    root->AddComponent<UIManager>();

    auto* audio = GameObject::Create("AudioManager");
    auto* music = GameObject::Create("Music", audio)->AddComponent<engine::AudioSource>();
    auto* effect = GameObject::Create("Effect", audio)->AddComponent<engine::AudioSource>();
    auto* manager = audio->AddComponent<AudioManager>();
    manager->musicPlyer = music;
    manager->effPlyers = effect;

    GameObject::Create("MainGame")->AddComponent<MainGame>();
}
