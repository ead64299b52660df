// Writes the game's sounds as small WAV files: effects, two looping tunes and the caller's voice for
// every ball ("1" ... "75"), all synthesised. A recording of the same name in the source folder
// wins: its clip is not generated.
//
//   soundgen OUT_DIR [SOURCE_DIR]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Samples a second: effects and tunes at 22050, the caller's voice at 11025 (it has nothing higher).
int kRate = 22050;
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

// Two-pole resonator, for the vowels of the caller.
struct Resonator {
    double a1 = 0, a2 = 0, g = 0, y1 = 0, y2 = 0;
    void Tune(double f, double bw) {
        double r = std::exp(-kPi * bw / kRate), c = std::cos(2 * kPi * f / kRate);
        a1 = 2 * r * c, a2 = -r * r, g = 1 - r;
    }
    double Step(double x) {
        double y = g * x + a1 * y1 + a2 * y2;
        y2 = y1, y1 = y;
        return y;
    }
};

struct Vowel {
    double f1a, f2a, f1b, f2b;  // formants at the start and end (a glide for diphthongs)
};

// A voiced syllable: a buzz at a falling pitch through two moving formants, with an optional burst of
// breath before it for the consonant.
void Syllable(Buffer& b, double start, double dur, double pitch, Vowel v, double vol, double burst,
              Noise& rnd) {
    if (burst > 0) Hiss(b, start, 0.05, vol * burst, 0.6, 0.3, 30, rnd);
    double s0 = start + (burst > 0 ? 0.035 : 0);
    size_t s = At(s0), n = At(dur);
    Ensure(b, s + n);
    Resonator r1, r2, r3;
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate, u = double(i) / double(n);
        double glide = u * u * (3 - 2 * u);
        r1.Tune(v.f1a + (v.f1b - v.f1a) * glide, 90);
        r2.Tune(v.f2a + (v.f2b - v.f2a) * glide, 120);
        r3.Tune(2600, 200);
        double f = pitch * (1.08 - 0.16 * u);
        phase += f / kRate;
        double src = (phase - std::floor(phase)) * 2 - 1 + 0.05 * rnd();
        double y = r1.Step(src) * 1.0 + r2.Step(src) * 0.6 + r3.Step(src) * 0.15;
        double env = std::min(1.0, t / 0.02) * std::min(1.0, (1 - u) * 8);
        b[s + i] += float(vol * env * y * 3.0);
    }
}

// Vowels of the letters and digits as spoken: B, I, N, G, O and zero to nine.
const Vowel kLetter[5] = {{270, 2290, 270, 2290},
                          {730, 1090, 300, 2200},
                          {530, 1840, 500, 1700},
                          {270, 2290, 270, 2290},
                          {570, 840, 320, 800}};
const double kLetterBurst[5] = {0.5, 0, 0.25, 0.6, 0};
const Vowel kDigit[10] = {{300, 2200, 450, 900},  {640, 1190, 600, 1100}, {300, 870, 300, 870},
                          {270, 2290, 270, 2290}, {570, 840, 500, 900},   {730, 1090, 300, 2200},
                          {390, 1990, 390, 1990}, {530, 1840, 500, 1600}, {530, 1840, 280, 2250},
                          {730, 1090, 300, 2200}};
const double kDigitBurst[10] = {0.6, 0.1, 0.5, 0.6, 0.6, 0.5, 0.7, 0.6, 0, 0.3};

Buffer BallCall(int number) {
    Buffer b;
    Noise rnd;
    int letter = (number - 1) / 15;
    Syllable(b, 0.0, 0.24, 190, kLetter[letter], 0.5, kLetterBurst[letter], rnd);
    std::string digits = std::to_string(number);
    double t = 0.32;
    for (size_t i = 0; i < digits.size(); ++i) {
        int d = digits[i] - '0';
        double pitch = i + 1 == digits.size() ? 165 : 180;
        Syllable(b, t, 0.2, pitch, kDigit[d], 0.5, kDigitBurst[d], rnd);
        t += 0.24;
    }
    return b;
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

bool WriteWav(const std::filesystem::path& file, Buffer b, float peak = 0.7f) {
    Normalise(b, peak);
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

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: soundgen OUT_DIR [SOURCE_DIR]\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    std::filesystem::path source = argc > 2 ? argv[2] : "";
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    auto recorded = [&](const std::string& name) {
        if (source.empty()) return false;
        for (const char* ext : {".wav", ".ogg", ".mp3"})
            if (std::filesystem::exists(source / (name + ext), ec)) return true;
        return false;
    };
    int written = 0, failed = 0;
    auto emit = [&](const std::string& name, const std::function<Buffer()>& make, float peak = 0.7f) {
        if (recorded(name)) {
            // A recording in another format must not be shadowed by an older generated file; a
            // recorded WAV is the copied recording itself.
            if (!std::filesystem::exists(source / (name + ".wav"), ec))
                std::filesystem::remove(out / (name + ".wav"), ec);
            return;
        }
        if (WriteWav(out / (name + ".wav"), make(), peak))
            ++written;
        else
            ++failed, std::fprintf(stderr, "soundgen: cannot write %s\n", (out / (name + ".wav")).c_str());
    };
    for (const char* e : {"click", "buff", "fly_doller", "fly_gold", "get_bingo", "get_dollers", "line",
                          "reward_ball", "roll", "roll_stop", "sw_bubble", "turntable", "turntable_reward"})
        emit(e, [e] { return Effect(e); });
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
    kRate = 11025;
    for (int n = 1; n <= 75; ++n) emit(std::to_string(n), [n] { return BallCall(n); });
    std::printf("soundgen: %d clips in %s\n", written, out.c_str());
    return failed ? 1 : 0;
}
