// Writes the game's sounds as small WAV files: effects and two looping tunes, synthesised, and the
// caller's voice for every ball ("1" ... "75", spoken "B, 1" ... "O, 75" by espeak-ng). A recording of
// the same name in the source folder wins: its clip is not generated.
//
//   soundgen OUT_DIR [SOURCE_DIR] [--only NAME,...]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <espeak-ng/speak_lib.h>

namespace {

// Samples a second, for every clip.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// A small deterministic noise source, so every build writes the same bytes.
struct Noise {
    uint32_t s = 0x9E3779B9u;
    float operator()() {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        return float(s & 0xFFFFFF) / float(0x800000) - 1.f;
    }
};

size_t At(double seconds) {
    return size_t(std::max(0.0, seconds) * kRate);
}

void Ensure(Buffer& b, size_t n) {
    if (b.size() < n) b.resize(n, 0.f);
}

double Midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

enum class Wave { Sine, Triangle, Square, Saw };

double Osc(Wave w, double phase) {
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return std::sin(2 * kPi * p);
        case Wave::Triangle:
            return 4 * std::fabs(p - 0.5) - 1;
        case Wave::Square:
            return p < 0.5 ? 0.8 : -0.8;
        case Wave::Saw:
            return 2 * p - 1;
    }
    return 0;
}

// A note with a quick attack and an exponential fall; the pitch may glide to another.
void Tone(Buffer& b, double start, double dur, double f0, double f1, double vol, Wave w = Wave::Sine,
          double decay = 6, double attack = 0.005) {
    size_t s = At(start), n = At(dur);
    Ensure(b, s + n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate, u = double(i) / double(std::max<size_t>(1, n));
        double f = f0 + (f1 - f0) * u;
        phase += f / kRate;
        double env = std::min(1.0, t / attack) * std::exp(-decay * t) * std::min(1.0, (1 - u) * 40);
        b[s + i] += float(vol * env * Osc(w, phase));
    }
}

// Filtered noise with a fall; the filter moves from one brightness to another.
void Hiss(Buffer& b, double start, double dur, double vol, double bright0, double bright1, double decay,
          Noise& rnd) {
    size_t s = At(start), n = At(dur);
    Ensure(b, s + n);
    double lp = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate, u = double(i) / double(std::max<size_t>(1, n));
        double k = bright0 + (bright1 - bright0) * u;
        lp += k * (rnd() - lp);
        double env = std::min(1.0, t / 0.01) * std::exp(-decay * t) * std::min(1.0, (1 - u) * 30);
        b[s + i] += float(vol * env * lp);
    }
}

// The caller's voice: espeak-ng reads the ball as players say it ("B, 12"; the comma is the caller's
// breath between letter and number) into samples at the tool's rate.
class Caller {
public:
    Caller() {
        // Synchronous: no audio device, samples come back through the callback.
        int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        ok_ = rate > 0 && espeak_SetVoiceByName("en-us") == EE_OK;
        if (!ok_) return;
        rate_ = rate;
        espeak_SetSynthCallback(&Caller::Collect);
        espeak_SetParameter(espeakRATE, 150, 0);  // words a minute: a clear, unhurried call
        espeak_SetParameter(espeakPITCH, 45, 0);
        espeak_SetParameter(espeakVOLUME, 100, 0);
    }
    ~Caller() {
        if (ok_) espeak_Terminate();
    }
    Caller(const Caller&) = delete;
    Caller& operator=(const Caller&) = delete;

    bool ok() const { return ok_; }

    // The spoken text, resampled to kRate; empty when the synthesiser failed.
    Buffer Say(const std::string& text) {
        heard_.clear();
        if (!ok_) return {};
        if (espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                         this) != EE_OK ||
            espeak_Synchronize() != EE_OK)
            return {};
        return Resample(heard_, rate_);
    }

private:
    static int Collect(short* samples, int count, espeak_EVENT* events) {
        auto* self = events ? static_cast<Caller*>(events->user_data) : nullptr;
        if (self && samples)
            for (int i = 0; i < count; ++i) self->heard_.push_back(float(samples[i]) / 32768.f);
        return 0;  // go on
    }
    // Linear resampling: speech has nothing near either rate's top.
    static Buffer Resample(const Buffer& in, int from) {
        if (from == kRate || in.empty()) return in;
        size_t n = size_t(double(in.size()) * kRate / from);
        Buffer out(n);
        for (size_t i = 0; i < n; ++i) {
            double x = double(i) * from / kRate;
            size_t k = size_t(x);
            double f = x - double(k);
            float a = in[std::min(k, in.size() - 1)], b = in[std::min(k + 1, in.size() - 1)];
            out[i] = float(a + (b - a) * f);
        }
        return out;
    }

    bool ok_ = false;
    int rate_ = 22050;
    Buffer heard_;
};

// How a ball is called: its column's letter, then its number.
std::string CallText(int number) {
    return std::string(1, "BINGO"[(number - 1) / 15]) + ", " + std::to_string(number);
}

// Cuts the silence before and after the voice (below 1/50 of its peak), keeping a few milliseconds and
// a short fade at each end so that the cut does not click.
void TrimSilence(Buffer& b) {
    float peak = 0;
    for (float v : b) peak = std::max(peak, std::fabs(v));
    if (peak <= 0) {
        b.clear();
        return;
    }
    float floor = peak / 50;
    size_t first = 0, last = b.size();
    while (first < b.size() && std::fabs(b[first]) < floor) ++first;
    while (last > first && std::fabs(b[last - 1]) < floor) --last;
    size_t keep = At(0.01);
    first = first > keep ? first - keep : 0;
    last = std::min(b.size(), last + keep);
    b = Buffer(b.begin() + std::ptrdiff_t(first), b.begin() + std::ptrdiff_t(last));
    size_t fade = std::min(At(0.005), b.size() / 2);
    for (size_t i = 0; i < fade; ++i) {
        float g = float(i) / float(fade);
        b[i] *= g, b[b.size() - 1 - i] *= g;
    }
}

float Rms(const Buffer& b) {
    double sum = 0;
    for (float v : b) sum += double(v) * v;
    return b.empty() ? 0.f : float(std::sqrt(sum / double(b.size())));
}

// Speech peaks far above its average, so a peak level alone leaves it quieter than the effects beside
// it: the call is brought to an average level near theirs, and its few loudest peaks are rounded off
// softly instead of clipped.
void LevelVoice(Buffer& b, float rms, float ceiling) {
    float now = Rms(b);
    if (now <= 0) return;
    float gain = rms / now;
    for (float& v : b) {
        float x = v * gain;
        float m = std::fabs(x);
        if (m > ceiling * 0.8f) {
            // Above 80 % of the ceiling, approach it smoothly.
            float knee = ceiling * 0.8f, room = ceiling - knee;
            m = knee + room * std::tanh((m - knee) / room);
        }
        v = std::copysign(m, x);
    }
}

// A loop of bars: melody, bass, chords and a light beat. Tails are folded back into the start, so
// the loop has no seam.
Buffer Tune(const std::vector<int>& chords, const std::vector<int>& melody, double bpm, double brightness,
            Wave lead) {
    Buffer b;
    Noise rnd;
    double beat = 60.0 / bpm;
    double bar = beat * 4;
    double length = bar * double(chords.size());
    for (size_t c = 0; c < chords.size(); ++c) {
        double t0 = bar * double(c);
        int root = chords[c];
        // Bass on each beat, chord stabs on the off-beats.
        for (int k = 0; k < 4; ++k) {
            Tone(b, t0 + k * beat, beat * 0.9, Midi(root - 12), Midi(root - 12), 0.22, Wave::Triangle, 5);
            bool minor = (root % 12) == 9 || (root % 12) == 4;
            for (int iv : {0, minor ? 3 : 4, 7})
                Tone(b, t0 + k * beat + beat / 2, beat * 0.4, Midi(root + iv), Midi(root + iv), 0.05,
                     Wave::Sine, 9);
            Hiss(b, t0 + k * beat + beat / 2, 0.05, 0.05 * brightness, 0.9, 0.9, 60, rnd);
            if (k % 2 == 0) Tone(b, t0 + k * beat, 0.12, 120, 50, 0.3, Wave::Sine, 25);
        }
    }
    double step = beat / 2;
    for (size_t i = 0; i < melody.size(); ++i)
        if (melody[i] > 0)
            Tone(b, double(i) * step, step * 0.95, Midi(melody[i]), Midi(melody[i]), 0.13, lead, 4);
    size_t n = At(length);
    for (size_t i = n; i < b.size(); ++i) b[i - n] += b[i];
    b.resize(n);
    return b;
}

void Normalise(Buffer& b, float peak) {
    float m = 0;
    for (float v : b) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : b) v *= peak / m;
}

bool WriteWav(const std::filesystem::path& file, const Buffer& b) {
    std::ofstream out(file, std::ios::binary);
    if (!out) return false;
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = uint32_t(b.size() * 2);
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVE", 4);
    out.write("fmt ", 4), u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
    out.write("data", 4), u32(bytes);
    for (float v : b) {
        int s = int(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
        u16(uint16_t(int16_t(s)));
    }
    return bool(out);
}

Buffer Effect(const std::string& name) {
    Buffer b;
    Noise rnd;
    if (name == "click") {
        Tone(b, 0, 0.06, 1800, 900, 0.5, Wave::Sine, 50);
        Hiss(b, 0, 0.02, 0.2, 0.8, 0.5, 80, rnd);
    } else if (name == "buff") {
        for (int i = 0; i < 6; ++i)
            Tone(b, i * 0.05, 0.3, Midi(72 + i * 4), Midi(72 + i * 4), 0.25, Wave::Triangle, 8);
        Hiss(b, 0, 0.4, 0.08, 0.2, 0.9, 6, rnd);
    } else if (name == "fly_doller") {
        Hiss(b, 0, 0.35, 0.35, 0.05, 0.6, 4, rnd);
        Tone(b, 0.25, 0.3, Midi(88), Midi(88), 0.25, Wave::Sine, 10);
        Tone(b, 0.3, 0.35, Midi(93), Midi(93), 0.25, Wave::Sine, 8);
    } else if (name == "fly_gold") {
        Tone(b, 0, 0.25, Midi(91), Midi(91), 0.3, Wave::Sine, 14);
        Tone(b, 0.07, 0.35, Midi(96), Midi(96), 0.3, Wave::Sine, 10);
    } else if (name == "get_bingo") {
        int notes[] = {60, 64, 67, 72, 76, 79, 84};
        for (int i = 0; i < 7; ++i)
            Tone(b, i * 0.08, 0.5, Midi(notes[i]), Midi(notes[i]), 0.2, Wave::Square, 5);
        for (int iv : {0, 4, 7, 12})
            Tone(b, 0.6, 0.9, Midi(72 + iv), Midi(72 + iv), 0.15, Wave::Triangle, 2.5);
    } else if (name == "get_dollers") {
        Hiss(b, 0, 0.08, 0.3, 0.9, 0.6, 30, rnd);
        for (int i = 0; i < 3; ++i)
            Tone(b, 0.06 + i * 0.07, 0.5, Midi(86 + i * 3), Midi(86 + i * 3), 0.22, Wave::Sine, 7);
    } else if (name == "line") {
        Tone(b, 0, 0.3, Midi(79), Midi(79), 0.3, Wave::Triangle, 7);
        Tone(b, 0.1, 0.45, Midi(84), Midi(84), 0.3, Wave::Triangle, 5);
    } else if (name == "cell_miss") {
        // A soft, low knock: a number that cannot be daubed yet.
        Tone(b, 0, 0.09, 260, 180, 0.4, Wave::Sine, 40);
        Tone(b, 0.05, 0.08, 200, 150, 0.2, Wave::Sine, 45);
    } else if (name == "reward_ball") {
        Tone(b, 0, 0.18, 300, 900, 0.35, Wave::Sine, 10);
        Tone(b, 0.12, 0.25, Midi(84), Midi(84), 0.2, Wave::Triangle, 10);
    } else if (name == "roll") {
        for (int i = 0; i < 16; ++i) {
            Tone(b, i * 0.0625, 0.03, 1400, 700, 0.3, Wave::Square, 60);
            Hiss(b, i * 0.0625, 0.02, 0.1, 0.7, 0.5, 100, rnd);
        }
    } else if (name == "roll_stop") {
        Tone(b, 0, 0.2, 180, 70, 0.5, Wave::Sine, 14);
        Hiss(b, 0, 0.05, 0.3, 0.5, 0.2, 40, rnd);
        Tone(b, 0.02, 0.15, Midi(76), Midi(76), 0.15, Wave::Triangle, 14);
    } else if (name == "sw_bubble") {
        Tone(b, 0, 0.12, 400, 1500, 0.4, Wave::Sine, 14);
        Tone(b, 0.09, 0.1, 600, 1900, 0.25, Wave::Sine, 18);
    } else if (name == "turntable") {
        double t = 0, gap = 0.05;
        while (t < 2.4) {
            Tone(b, t, 0.03, 2000, 1200, 0.3, Wave::Square, 70);
            t += gap;
            gap *= 1.07;
        }
    } else if (name == "fanfare") {
        // A full card: a rising brass-like call, then a held chord with a shimmer.
        int call[] = {67, 67, 72, 76};
        double at[] = {0, 0.12, 0.24, 0.42};
        for (int i = 0; i < 4; ++i) {
            Tone(b, at[i], 0.3, Midi(call[i]), Midi(call[i]), 0.2, Wave::Saw, 6);
            Tone(b, at[i], 0.3, Midi(call[i] - 12), Midi(call[i] - 12), 0.1, Wave::Square, 6);
        }
        for (int iv : {0, 4, 7, 12})
            Tone(b, 0.6, 1.1, Midi(72 + iv), Midi(72 + iv), 0.14, Wave::Saw, 2.2, 0.02);
        Tone(b, 0.6, 1.1, Midi(48), Midi(48), 0.2, Wave::Triangle, 2.5);
        Hiss(b, 0.6, 0.9, 0.06, 0.95, 0.7, 3, rnd);
    } else if (name == "coins_land") {
        // Coins dropping into the purse: a few quick bright clinks.
        double at[] = {0, 0.045, 0.1, 0.16};
        int notes[] = {96, 100, 98, 103};
        for (int i = 0; i < 4; ++i) {
            Tone(b, at[i], 0.12, Midi(notes[i]), Midi(notes[i]), 0.25, Wave::Sine, 30);
            Tone(b, at[i], 0.08, Midi(notes[i] + 7), Midi(notes[i] + 7), 0.1, Wave::Triangle, 40);
        }
    } else if (name == "turntable_reward") {
        int notes[] = {67, 72, 76, 79};
        for (int i = 0; i < 4; ++i)
            Tone(b, i * 0.1, 0.4, Midi(notes[i]), Midi(notes[i]), 0.22, Wave::Triangle, 5);
        Tone(b, 0.45, 0.8, Midi(84), Midi(84), 0.25, Wave::Square, 3);
        Hiss(b, 0.45, 0.6, 0.08, 0.9, 0.6, 5, rnd);
    }
    return b;
}

}  // namespace

// The average level of a clip where it sounds: over the span between its first and last sample above
// 1/50 of its peak, as the trimmed voice is measured.
float ActiveRms(const Buffer& b) {
    Buffer t = b;
    TrimSilence(t);
    return Rms(t);
}

int main(int argc, char** argv) {
    // OUT_DIR [SOURCE_DIR] [--only NAME,NAME...]: --only writes just those clips (the tests use it).
    std::vector<std::string> args(argv + 1, argv + argc);
    std::set<std::string> only;
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == "--only" && i + 1 < args.size()) {
            std::stringstream list(args[i + 1]);
            for (std::string n; std::getline(list, n, ',');) only.insert(n);
            args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
            break;
        }
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: soundgen OUT_DIR [SOURCE_DIR] [--only NAME,...]\n");
        return 2;
    }
    std::filesystem::path out = args[0];
    std::filesystem::path source = args.size() > 1 ? args[1] : "";
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    auto recorded = [&](const std::string& name) {
        if (source.empty()) return false;
        for (const char* ext : {".wav", ".ogg", ".mp3"})
            if (std::filesystem::exists(source / (name + ext), ec)) return true;
        return false;
    };
    int written = 0, failed = 0;
    // peak > 0: brought to that peak; else written as it is.
    auto emit = [&](const std::string& name, const std::function<Buffer()>& make, float peak = 0.7f) {
        if (!only.empty() && !only.count(name)) return;
        if (recorded(name)) {
            // A recording in another format must not be shadowed by an older generated file; a
            // recorded WAV is the copied recording itself.
            if (!std::filesystem::exists(source / (name + ".wav"), ec))
                std::filesystem::remove(out / (name + ".wav"), ec);
            return;
        }
        Buffer b = make();
        if (b.empty()) {
            ++failed, std::fprintf(stderr, "soundgen: no sound made for %s\n", name.c_str());
            return;
        }
        if (peak > 0) Normalise(b, peak);
        if (WriteWav(out / (name + ".wav"), b))
            ++written;
        else
            ++failed, std::fprintf(stderr, "soundgen: cannot write %s\n", (out / (name + ".wav")).c_str());
    };
    const char* effects[] = {"click",       "buff",      "fly_doller",      "fly_gold", "get_bingo",
                             "get_dollers", "line",      "reward_ball",     "roll",     "roll_stop",
                             "sw_bubble",   "turntable", "turntable_reward"};
    // The calls are levelled to the middle of the effects' levels, so a call is heard as clearly as a
    // daub or a line beside the music.
    std::vector<float> levels;
    for (const char* e : effects) {
        Buffer b = Effect(e);
        Normalise(b, 0.7f);
        levels.push_back(ActiveRms(b));
        emit(
            e, [b] { return b; }, 0);
    }
    // Kept quiet and out of the levels the calls follow: it answers a tap that did nothing.
    emit(
        "cell_miss", [] { return Effect("cell_miss"); }, 0.3f);
    std::nth_element(levels.begin(), levels.begin() + std::ptrdiff_t(levels.size() / 2), levels.end());
    const float callLevel = levels[levels.size() / 2];
    // The celebrations' sounds, outside the calls' reference level so the calls stay as they were.
    for (const char* e : {"fanfare", "coins_land"}) emit(e, [e] { return Effect(e); });
    // Home: easy going in C; game: quicker, brighter in F.
    emit(
        "bgm",
        [] {
            return Tune({60, 67, 69, 65}, {72, 0, 76, 79, 76, 0, 74, 72, 74, 0,  71, 67, 71, 74, 0, 0,
                                           72, 0, 76, 81, 79, 0, 76, 72, 77, 76, 74, 72, 74, 0,  0, 0},
                        104, 0.6, Wave::Triangle);
        },
        0.5f);
    emit(
        "game_bgm",
        [] {
            return Tune({65, 70, 72, 65}, {77, 81, 84, 81, 77, 0, 79, 77, 82, 0,  81, 79, 77, 0, 74, 0,
                                           79, 77, 76, 79, 84, 0, 81, 0,  77, 81, 79, 76, 77, 0, 0,  0},
                        128, 1.0, Wave::Square);
        },
        0.5f);
    bool needCaller = false;
    for (int n = 1; n <= 75; ++n)
        needCaller |= (only.empty() || only.count(std::to_string(n))) && !recorded(std::to_string(n));
    if (needCaller) {
        Caller caller;
        if (!caller.ok()) {
            std::fprintf(stderr, "soundgen: espeak-ng cannot start (is espeak-ng-data installed?)\n");
            return 1;
        }
        for (int n = 1; n <= 75; ++n)
            emit(
                std::to_string(n),
                [&caller, n, callLevel] {
                    Buffer b = caller.Say(CallText(n));
                    TrimSilence(b);
                    LevelVoice(b, callLevel, 0.95f);
                    return b;
                },
                0);
    }
    std::printf("soundgen: %d clips in %s (calls at RMS %.3f)\n", written, out.c_str(), double(callLevel));
    return failed ? 1 : 0;
}
