#include "engine/audio/Audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/app/Resources.h"
#include "engine/core/Debug.h"

namespace engine::audio {

namespace {

// Shared by reserved voices and one-shots. ReserveVoice stops at 20, so at least four remain for
// one-shots.
constexpr int kVoices = 24;

// Maps 0..1 to SDL_mixer's 0..128, so 0.5 gives 64. The clamp matters below zero too, where
// Mix_Volume would only query the volume and not set it.
int ToMixVolume(float v) {
    return int(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME));
}

class MixerBackend : public Backend {
public:
    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    const char* name() const override { return "SDL_mixer"; }

    bool Open(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        // The rate and channels of the game's own sounds: the mixer keeps every clip converted to
        // its output format, so a 44.1 kHz stereo output held each call and tune four times over (and
        // mixed four times the samples) for nothing. 512 frames keep the latency of before.
#if defined(__EMSCRIPTEN__)
        // A page mixes on its main thread, one task per buffer of the browser's audio (at its own
        // rate, 44.1 or 48 kHz): 512 frames were 86 tasks a second, most of an idle tab's CPU with
        // the tune playing; 2048 are a quarter of that, for 46 ms more latency.
        constexpr int kFrames = 2048;
#else
        constexpr int kFrames = 512;
#endif
        if (Mix_OpenAudio(22050, AUDIO_S16SYS, 1, kFrames) != 0) {
            error = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(kVoices);
        return true;
    }

    // The mixer decodes the whole sound into memory of its own, so the bytes are needed only
    // during this call.
    std::shared_ptr<void> Decode(const std::vector<uint8_t>& bytes, std::string& error) override {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        // Closed here: the mixer leaves the stream open on some failures even when asked to close it.
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!chunk) {
            error = Mix_GetError();
            return nullptr;
        }
        // The deleter travels with the pointer, so the rest of the engine can hold a sample as
        // void without knowing about SDL.
        return std::shared_ptr<void>(chunk, [](void* c) {
            // A chunk may still be sounding: stop the voices that use it first.
            for (int i = 0; i < Mix_AllocateChannels(-1); ++i)
                if (Mix_GetChunk(i) == c && Mix_Playing(i)) Mix_HaltChannel(i);
            Mix_FreeChunk(static_cast<Mix_Chunk*>(c));
        });
    }

    int Play(const std::shared_ptr<void>& sample, bool loop, float volume, int voice) override {
        if (!sample) return -1;
        // Voice -1 takes the first free unreserved channel and yields -1 when there is none. A
        // given voice drops what it was playing. The loop count -1 repeats forever, 0 plays once.
        int ch = Mix_PlayChannel(voice, static_cast<Mix_Chunk*>(sample.get()), loop ? -1 : 0);
        // Set on every play, since a channel keeps the volume of its previous sound.
        if (ch >= 0) Mix_Volume(ch, ToMixVolume(volume));
        return ch;
    }
    void Stop(int voice) override {
        // The check is essential: SDL_mixer takes channel -1 to mean all channels, so an unset
        // voice would silence everything. The same holds for the volume and the playing query
        // below.
        if (voice >= 0) Mix_HaltChannel(voice);
    }
    void SetVolume(int voice, float volume) override {
        if (voice >= 0) Mix_Volume(voice, ToMixVolume(volume));
    }
    bool IsPlaying(int voice) const override { return voice >= 0 && Mix_Playing(voice); }
    int ReserveVoice() override {
        // Reserved voices are the lowest numbers; one-shots pick from the rest.
        if (reserved_ >= kVoices - 4) return -1;
        // SDL_mixer reserves the first n channels, so the new voice is the count minus one: the
        // first call reserves one channel and returns 0.
        Mix_ReserveChannels(++reserved_);
        return reserved_ - 1;
    }

private:
    int reserved_ = 0;
};

std::unique_ptr<Backend>& Current() {
    static std::unique_ptr<Backend> b;
    return b;
}
// Counts backend exchanges. A source whose stored number differs holds voices of an earlier
// backend.
int& Generation() {
    static int g = 0;
    return g;
}

[[maybe_unused]] bool g_loaderRegistered = [] {
    Resources::RegisterLoader<AudioClip>([](const std::string& p) { return Audio::LoadClip(p); });
    return true;
}();

}  // namespace

std::shared_ptr<void> NullBackend::Decode(const std::vector<uint8_t>& bytes, std::string& error) {
    if (bytes.empty()) {
        error = "empty sound file";
        return nullptr;
    }
    // The sample is just the file's size; what counts is a non-null pointer that is distinct for
    // each clip.
    return std::make_shared<size_t>(bytes.size());
}

int NullBackend::Play(const std::shared_ptr<void>& sample, bool loop, float volume, int voice) {
    if (!sample) return -1;
    if (voice < 0) {
        ++oneShots_;
        if (oneShotVoice_ < 0) {
            oneShotVoice_ = int(voices_.size());
            voices_.push_back({});
        }
        Voice& v = voices_[size_t(oneShotVoice_)];
        v = {false, false, volume, sample.get(), v.starts + 1};
        return oneShotVoice_;
    }
    if (size_t(voice) >= voices_.size()) return -1;
    Voice& v = voices_[size_t(voice)];
    v.playing = true, v.loop = loop, v.volume = volume, v.sample = sample.get();
    ++v.starts;
    return voice;
}

void NullBackend::Stop(int voice) {
    if (voice >= 0 && size_t(voice) < voices_.size()) voices_[size_t(voice)].playing = false;
}

void NullBackend::SetVolume(int voice, float volume) {
    if (voice >= 0 && size_t(voice) < voices_.size()) voices_[size_t(voice)].volume = volume;
}

bool NullBackend::IsPlaying(int voice) const {
    return voice >= 0 && size_t(voice) < voices_.size() && voices_[size_t(voice)].playing;
}

int NullBackend::ReserveVoice() {
    voices_.push_back({});
    return int(voices_.size()) - 1;
}

// Whether a sound device can be there at all: a sound server's socket or ALSA's devices. Asking SDL
// on a machine with neither only makes the sound libraries print their failures.
static bool DeviceLikely() {
#if defined(__EMSCRIPTEN__)
    return true;  // a page's sound goes to the browser's audio context, always there
#endif
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && *driver) return true;
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return true;
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    if (run && *run) {
        std::filesystem::path r(run);
        if (std::filesystem::exists(r / "pulse" / "native", ec) ||
            std::filesystem::exists(r / "pipewire-0", ec))
            return true;
    }
    return false;
}

void Audio::Init(bool withDevice) {
    (void)g_loaderRegistered;
    if (withDevice && !DeviceLikely()) {
        Debug::Log("No sound device: playing without sound");
        withDevice = false;
    }
    if (withDevice) {
        auto mixer = std::make_unique<MixerBackend>();
        std::string error;
        if (mixer->Open(error)) {
            Use(std::move(mixer));
            return;
        }
        Debug::LogWarning("No sound device (" + error + "): playing without sound");
    }
    Use(std::make_unique<NullBackend>());
}

void Audio::Shutdown() {
    Use(nullptr);
}

Backend& Audio::backend() {
    // Covers use before Init and after Shutdown. The generation can stay as it is, because no
    // voice has been given out while there was no backend.
    if (!Current()) Current() = std::make_unique<NullBackend>();
    return *Current();
}

void Audio::Use(std::unique_ptr<Backend> b) {
    // The old backend is destroyed here, which in the mixer's case halts all its channels.
    Current() = std::move(b);
    ++Generation();
}

// Returns null for a missing file without logging and for an undecodable one with an error. The
// sample belongs to the backend current at this moment, and bytes is the size of the encoded file.
std::shared_ptr<AudioClip> Audio::LoadClip(const std::string& path) {
    auto bytes = Resources::LoadBytes(path, {".wav", ".ogg", ".mp3"});
    if (!bytes) return nullptr;
    std::string error;
    auto sample = backend().Decode(*bytes, error);
    if (!sample) {
        Debug::LogError("Sound " + path + " cannot be read: " + error);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = path;
    clip->sample = std::move(sample);
    clip->bytes = bytes->size();
    return clip;
}

AudioSource::~AudioSource() {
    // Without the generation check this could stop another source's sound on a new backend.
    // One-shots are left to play out.
    if (voice_ >= 0 && gen_ == Generation()) Audio::backend().Stop(voice_);
}

// Forgets voice numbers from an earlier backend. Methods that use a stored voice call it first;
// the const isPlaying and the destructor compare the generation themselves.
void AudioSource::Refresh() {
    if (gen_ != Generation()) {
        gen_ = Generation();
        voice_ = -1;
        shots_.clear();
    }
}

void AudioSource::Play() {
    Refresh();
    if (!clip || !clip->sample) return;
    Backend& b = Audio::backend();
    // Reserved on the first Play and kept for later ones. If none is left the source stays silent
    // and asks again next time.
    if (voice_ < 0) voice_ = b.ReserveVoice();
    if (voice_ < 0) return;
    b.Play(clip->sample, loop, volume_, voice_);
}

void AudioSource::Stop() {
    Refresh();
    if (voice_ >= 0) Audio::backend().Stop(voice_);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float scale) {
    Refresh();
    if (!c || !c->sample) return;
    Backend& b = Audio::backend();
    // Finished shots go first, so a voice number that the mixer hands out again is not listed
    // twice with different scales.
    std::erase_if(shots_, [&](const std::pair<int, float>& s) { return !b.IsPlaying(s.first); });
    int v = b.Play(c->sample, false, volume_ * scale, -1);
    if (v >= 0) shots_.push_back({v, scale});
}

bool AudioSource::isPlaying() const {
    return voice_ >= 0 && gen_ == Generation() && Audio::backend().IsPlaying(voice_);
}

void AudioSource::volume(float v) {
    Refresh();
    volume_ = std::clamp(v, 0.f, 1.f);
    Backend& b = Audio::backend();
    if (voice_ >= 0) b.SetVolume(voice_, volume_);
    // The stored scale keeps the proportion: a shot with scale 0.4 goes from 0.2 to 0.4 when the
    // source's volume rises from 0.5 to 1.
    for (auto& [voice, scale] : shots_)
        if (b.IsPlaying(voice)) b.SetVolume(voice, volume_ * scale);
}

}  // namespace engine::audio
