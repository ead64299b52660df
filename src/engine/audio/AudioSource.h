#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

// A sound asset by resource path ("Music/bgm"): Resources::Load<AudioClip> gives one when a sound
// file (.wav or .ogg) exists at the path, null otherwise. Only the description lives here; the mixer
// decodes the sound when it first plays it.
struct AudioClip {
    std::string name;  // the last part of the path ("bgm")
    std::string path;  // the resource path
    std::string file;  // the file on disk; empty for an asset put in memory
    float length = 0;  // seconds; 0 while unknown (the mixer may fill it in)
};

class AudioSource;

// Where sources send their sound. The default mixer plays nothing; the real driver installs one.
class AudioMixer {
public:
    virtual ~AudioMixer() = default;
    // The source's clip starts from its beginning (looping or not, at the source's volume).
    virtual void Play(AudioSource& source) = 0;
    // The clip plays once over whatever the source plays, at volume x volumeScale.
    virtual void PlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale) = 0;
    // The source's clip and its one-shots stop.
    virtual void Stop(AudioSource& source) = 0;
    // Applies to what the source is playing now, one-shots included.
    virtual void VolumeChanged(AudioSource& source) = 0;
    // The source is going away; forget it.
    virtual void Forget(AudioSource& source) { Stop(source); }
};

class Audio {
public:
    // Null puts back the silent default.
    static void SetMixer(std::shared_ptr<AudioMixer> mixer);
    static AudioMixer& mixer();
    // File extensions a clip is looked up with, in order.
    static const std::vector<std::string>& clipExtensions();
};

// A channel of sound on a scene object: one clip (looping or not) plus overlapping one-shots.
class AudioSource : public Behaviour {
public:
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void clip(std::shared_ptr<AudioClip> c) { clip_ = std::move(c); }
    bool loop() const { return loop_; }
    void loop(bool on) { loop_ = on; }
    // 0..1
    float volume() const { return volume_; }
    void volume(float v);
    bool playOnAwake() const { return playOnAwake_; }
    void playOnAwake(bool on) { playOnAwake_ = on; }

    // Starts the clip from its beginning (nothing without a clip).
    void Play();
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
    void Stop();
    // The clip (not the one-shots) is playing.
    bool isPlaying() const { return playing_; }
    // Seconds into the clip.
    float time() const { return time_; }
    // The mixer says the clip ran out.
    void Ended();

    // "clip" (resource path), "loop", "volume", "playOnAwake".
    void ReadProps(const Props& p) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1;
    bool playOnAwake_ = false;
    bool playing_ = false;
    float time_ = 0;
};

}  // namespace engine
