#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioSource.h"
#include "ui/BaseUI.h"

// The sound player: an effect channel (one-shots, or one clip looping) and a music channel with one
// looping track. Sounds are the resources "Music/<name>".
class AudioManager : public MonoSingleton<AudioManager> {
public:
    engine::Ref<engine::AudioSource> effPlyers;
    engine::Ref<engine::AudioSource> musicPlyer;
    std::shared_ptr<engine::AudioClip> _btn;
    std::shared_ptr<engine::AudioClip> _gameBg;
    // Clips by name; music that was not found stays here as null, so it is not looked up again.
    std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>> _clips;
    std::string curPlayMusic;

    // Once on the effect channel; effects may overlap.
    void PlayEffect(const std::shared_ptr<engine::AudioClip>& clip);
    // The named effect once (from the cache, else loaded without caching); nothing when missing.
    void PlayEffect(const std::string& clipName);
    void PlayEffect(const char* clipName) { PlayEffect(std::string(clipName)); }
    // Puts the clip on the effect channel, looping or not, replacing what it played.
    void PlayEffect(const std::shared_ptr<engine::AudioClip>& clip, bool bol);
    // Nothing when that music already plays; otherwise the named track, looping.
    void PlayMusic(const std::string& clipName);
    void StopEffect();
    void StopMusic();
    // Channel volumes from the stored switches "SoundVolume" and "MusicVolume" (1 on, 0 off).
    void SetVolume(const Payload& obj = std::nullopt);
    void ClickButton();
    void PlayGameGg();

    // The click sound a scene gives, when it gives none.
    static constexpr const char* kDefaultClick = "Music/click";

protected:
    void Awake() override;
    void Start() override;

private:
    engine::AudioSource* Channel(engine::Ref<engine::AudioSource>& slot, const char* name);
};
