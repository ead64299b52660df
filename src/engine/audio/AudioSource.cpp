#include "engine/audio/AudioSource.h"

#include <cmath>
#include <vector>

#include "engine/app/Resources.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Props.h"

namespace engine {

namespace {

class SilentMixer : public AudioMixer {
public:
    void Play(AudioSource&) override {}
    void PlayOneShot(AudioSource&, const AudioClip&, float) override {}
    void Stop(AudioSource&) override {}
    void VolumeChanged(AudioSource&) override {}
};

std::shared_ptr<AudioMixer>& Current() {
    static std::shared_ptr<AudioMixer> m = std::make_shared<SilentMixer>();
    return m;
}

const bool g_loader = [] {
    Resources::RegisterLoader<AudioClip>([](const std::string& path) -> std::shared_ptr<AudioClip> {
        std::string file = Resources::Locate(path, Audio::clipExtensions());
        // An asset put in memory has no file; it is there when its bytes are.
        if (file.empty() && !Resources::LoadBytes(path, Audio::clipExtensions())) return nullptr;
        auto c = std::make_shared<AudioClip>();
        auto slash = path.rfind('/');
        c->name = slash == std::string::npos ? path : path.substr(slash + 1);
        c->path = path;
        c->file = file;
        return c;
    });
    return true;
}();

}  // namespace

void Audio::SetMixer(std::shared_ptr<AudioMixer> mixer) {
    Current() = mixer ? std::move(mixer) : std::make_shared<SilentMixer>();
}

AudioMixer& Audio::mixer() {
    return *Current();
}

const std::vector<std::string>& Audio::clipExtensions() {
    static const std::vector<std::string> exts{".wav", ".ogg"};
    return exts;
}

void AudioSource::volume(float v) {
    if (!std::isfinite(v)) v = 0;
    volume_ = Clamp01(v);
    Audio::mixer().VolumeChanged(*this);
}

void AudioSource::Play() {
    if (!clip_) return;
    playing_ = true;
    time_ = 0;
    Audio::mixer().Play(*this);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) return;
    Audio::mixer().PlayOneShot(*this, *c, volumeScale);
}

void AudioSource::Stop() {
    playing_ = false;
    time_ = 0;
    Audio::mixer().Stop(*this);
}

void AudioSource::Ended() {
    playing_ = false;
    time_ = 0;
}

void AudioSource::ReadProps(const Props& p) {
    if (p.Has("clip")) {
        std::string path = p.GetString("clip");
        clip_ = path.empty() ? nullptr : Resources::Load<AudioClip>(path);
    }
    loop_ = p.GetBool("loop", loop_);
    volume_ = Clamp01(p.GetFloat("volume", volume_));
    playOnAwake_ = p.GetBool("playOnAwake", playOnAwake_);
}

void AudioSource::Awake() {
    if (playOnAwake_) Play();
}

void AudioSource::Update() {
    if (!playing_) return;
    time_ += Time::deltaTime();
    if (clip_ && clip_->length > 0 && time_ >= clip_->length) {
        if (loop_)
            time_ = std::fmod(time_, clip_->length);
        else
            Ended();
    }
    if (playing_ && !loop_ && clip_ && clip_->length > 0) Runtime::WakeInGameTime(clip_->length - time_);
}

void AudioSource::OnDisable() {
    if (playing_) Stop();
}

void AudioSource::OnDestroy() {
    Audio::mixer().Forget(*this);
}

BINGO_REGISTER_COMPONENT(AudioSource);

}  // namespace engine
