#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine::audio {

// Where sounds go: the sound card through SDL_mixer, or nowhere (headless runs, tests, machines
// without a sound device). Voices are numbers the backend hands out.
class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    // A playable sample from a sound file's bytes (WAV, OGG, MP3); null with a reason when unreadable.
    virtual std::shared_ptr<void> Decode(const std::vector<uint8_t>& bytes, std::string& error) = 0;
    // Starts a sample on a fresh voice (channel < 0) or on the given voice, replacing what it played.
    // Returns the voice, or -1 when nothing could be started.
    virtual int Play(const std::shared_ptr<void>& sample, bool loop, float volume, int voice) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual bool IsPlaying(int voice) const = 0;
    // A voice kept for one source's own sound, never taken by one-shots.
    virtual int ReserveVoice() = 0;
};

// A loaded sound.
struct AudioClip {
    std::string name;  // the resource path it came from
    std::shared_ptr<void> sample;
    size_t bytes = 0;
};

// Plays into nothing, and keeps what it was asked, for tests: looping and plain plays on a voice
// last until stopped, one-shots end at once. As the sound card's voices are, its voices are few and
// reused: the one-shots share one voice, which never reads as playing, so a bot's thousands of games
// keep no record of every sound they made.
class NullBackend : public Backend {
public:
    const char* name() const override { return "none"; }
    std::shared_ptr<void> Decode(const std::vector<uint8_t>& bytes, std::string& error) override;
    int Play(const std::shared_ptr<void>& sample, bool loop, float volume, int voice) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;
    int ReserveVoice() override;

    struct Voice {
        bool playing = false;
        bool loop = false;
        float volume = 1;
        const void* sample = nullptr;
        int starts = 0;
    };
    const Voice* voice(int id) const {
        return id >= 0 && size_t(id) < voices_.size() ? &voices_[size_t(id)] : nullptr;
    }
    int oneShots() const { return oneShots_; }

private:
    std::vector<Voice> voices_;  // the reserved voices, and the one-shots' voice once there was one
    int oneShotVoice_ = -1;
    int oneShots_ = 0;
};

// The sound system: one backend for the run.
class Audio {
public:
    // Opens the sound card when `withDevice`, else (or when that fails, with one warning) no sound.
    static void Init(bool withDevice);
    static void Shutdown();
    static Backend& backend();
    // Puts a backend in place (tests).
    static void Use(std::unique_ptr<Backend> backend);

    // A clip by resource path ("Music/bgm": Music/bgm.wav, .ogg or .mp3); null when there is none or
    // it cannot be read. Registered as the loader of AudioClip for Resources::Load.
    static std::shared_ptr<AudioClip> LoadClip(const std::string& path);
};

// A player of clips, as a scene's sound object holds: its own voice for `Play` (looped or not,
// replacing what it played) and any number of overlapping one-shots, all at its volume.
class AudioSource {
public:
    AudioSource() = default;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;
    ~AudioSource();

    std::shared_ptr<AudioClip> clip;
    bool loop = false;

    void Play();
    void Stop();  // stops its own voice; one-shots run out
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
    bool isPlaying() const;

    float volume() const { return volume_; }
    // Takes effect at once, also on the one-shots still sounding.
    void volume(float v);

private:
    void Refresh();  // forgets voices of a backend that has been replaced

    float volume_ = 1;
    int voice_ = -1;
    int gen_ = -1;
    std::vector<std::pair<int, float>> shots_;  // voices of one-shots with their scale
};

}  // namespace engine::audio
