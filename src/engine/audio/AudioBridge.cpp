#include "engine/audio/AudioBridge.h"

#include <memory>
#include <unordered_map>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"

namespace engine {

namespace {

// One sound-system player per scene source; clips are decoded once per path.
class SoundMixer : public AudioMixer {
public:
    void Play(AudioSource& source) override {
        auto& p = Player(source);
        p.clip = Decoded(source.clip().get());
        p.loop = source.loop();
        p.volume(source.volume());
        if (p.clip) p.Play();
    }
    void PlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale) override {
        auto& p = Player(source);
        p.volume(source.volume());
        if (auto decoded = Decoded(&clip)) p.PlayOneShot(decoded, volumeScale);
    }
    void Stop(AudioSource& source) override {
        if (auto it = players_.find(&source); it != players_.end()) it->second->Stop();
    }
    void VolumeChanged(AudioSource& source) override {
        if (auto it = players_.find(&source); it != players_.end()) it->second->volume(source.volume());
    }
    void Forget(AudioSource& source) override { players_.erase(&source); }

private:
    audio::AudioSource& Player(AudioSource& source) {
        auto& slot = players_[&source];
        if (!slot) slot = std::make_unique<audio::AudioSource>();
        return *slot;
    }
    std::shared_ptr<audio::AudioClip> Decoded(const AudioClip* clip) {
        if (!clip) return nullptr;
        auto it = clips_.find(clip->path);
        if (it != clips_.end()) return it->second;
        auto decoded = audio::Audio::LoadClip(clip->path);
        clips_[clip->path] = decoded;
        return decoded;
    }

    std::unordered_map<const AudioSource*, std::unique_ptr<audio::AudioSource>> players_;
    std::unordered_map<std::string, std::shared_ptr<audio::AudioClip>> clips_;
};

}  // namespace

void InstallSoundMixer() {
    Audio::SetMixer(std::make_shared<SoundMixer>());
}

}  // namespace engine
