#include "ui/AudioManager.h"

#include "core/EvtCenter.h"
#include "engine/app/Resources.h"
#include "state/GameData.h"

BINGO_REGISTER_COMPONENT(AudioManager);

namespace {
std::shared_ptr<engine::AudioClip> LoadClip(const std::string& name) {
    return engine::Resources::Load<engine::AudioClip>("Music/" + name);
}
}  // namespace

// Creates the source on a child object only if the scene left the slot empty, so a source set up
// in the scene is kept. The result is null when there is neither a source nor a game object.
engine::AudioSource* AudioManager::Channel(engine::Ref<engine::AudioSource>& slot, const char* name) {
    if (!slot && gameObject())
        slot = engine::GameObject::Create(name, gameObject())->AddComponent<engine::AudioSource>();
    return slot.get();
}

void AudioManager::Awake() {
    MonoSingleton<AudioManager>::Awake();
    // A scene that sets up no channels gets one of each.
    Channel(effPlyers, "EffectChannel");
    Channel(musicPlyer, "MusicChannel");
    if (!_btn) _btn = engine::Resources::Load<engine::AudioClip>(kDefaultClick);
}

void AudioManager::Start() {
    EvtCenter::On(Evt::music_change, this, [this](const Payload& p) { SetVolume(p); });
}

void AudioManager::PlayEffect(const std::shared_ptr<engine::AudioClip>& clip) {
    if (effPlyers && clip) effPlyers->PlayOneShot(clip);
}

void AudioManager::PlayEffect(const std::string& clipName) {
    std::shared_ptr<engine::AudioClip> clip;
    if (auto it = _clips.find(clipName); it != _clips.end())
        clip = it->second;
    else
        clip = LoadClip(clipName);
    // A null cached by PlayMusic ends here too, without another load.
    if (clip) PlayEffect(clip);
}

void AudioManager::PlayEffect(const std::shared_ptr<engine::AudioClip>& clip, bool bol) {
    if (!effPlyers) return;
    // Uses the source's own clip rather than a one-shot, so StopEffect can end a loop started
    // here.
    effPlyers->clip(clip);
    effPlyers->loop(bol);
    effPlyers->Play();
}

void AudioManager::PlayMusic(const std::string& clipName) {
    if (clipName == curPlayMusic) return;
    std::shared_ptr<engine::AudioClip> clip;
    if (auto it = _clips.find(clipName); it != _clips.end()) {
        clip = it->second;
    } else {
        clip = LoadClip(clipName);
        // Stored before the null check, so that a failed load is remembered too.
        _clips[clipName] = clip;
    }
    if (!clip || !musicPlyer) return;
    musicPlyer->loop(true);
    musicPlyer->clip(clip);
    musicPlyer->Play();
    // Set only once the track has started; after a failed request the old track plays on and its
    // name stays valid.
    curPlayMusic = clipName;
}

void AudioManager::StopEffect() {
    if (effPlyers) effPlyers->Stop();
}

void AudioManager::StopMusic() {
    if (musicPlyer) musicPlyer->Stop();
    // Nothing plays now, so the same track may start again.
    curPlayMusic.clear();
}

void AudioManager::SetVolume(const Payload&) {
    if (effPlyers) effPlyers->volume(static_cast<float>(GameData::Get(keys::SoundVolume)));
    if (musicPlyer) musicPlyer->volume(static_cast<float>(GameData::Get(keys::MusicVolume)));
}

void AudioManager::ClickButton() {
    PlayEffect(_btn);
}

void AudioManager::PlayGameGg() {
    PlayMusic("bgm");
}
