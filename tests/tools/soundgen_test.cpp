#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// soundgen's exit code, its output silenced.
int RunSoundgen(std::vector<std::string> args) {
    args.insert(args.begin(), BINGO_SOUNDGEN);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A mono 16-bit WAV as soundgen writes it, samples scaled to -1..1.
struct Clip {
    int rate = 0, channels = 0, bits = 0;
    std::vector<float> samples;
    double seconds() const { return rate ? double(samples.size()) / rate : 0; }
    float Peak() const {
        float m = 0;
        for (float v : samples) m = std::max(m, std::fabs(v));
        return m;
    }
    // Where the sound is: from the first to the last sample above 1/50 of the peak.
    std::pair<size_t, size_t> Span() const {
        float floor = Peak() / 50;
        size_t a = 0, b = samples.size();
        while (a < b && std::fabs(samples[a]) < floor) ++a;
        while (b > a && std::fabs(samples[b - 1]) < floor) --b;
        return {a, b};
    }
    // The average level over that span.
    float Rms() const {
        auto [a, b] = Span();
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += double(samples[i]) * samples[i];
        return b > a ? float(std::sqrt(sum / double(b - a))) : 0.f;
    }
};

Clip ReadWav(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Clip c;
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return c;
    auto u16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    c.channels = u16(22), c.rate = int(u32(24)), c.bits = u16(34);
    size_t n = std::min<size_t>(u32(40), bytes.size() - 44) / 2;
    for (size_t i = 0; i < n; ++i) c.samples.push_back(float(int16_t(u16(44 + 2 * i))) / 32768.f);
    return c;
}

class SoundgenTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("bingo-soundgen-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(out());
        fs::create_directories(source());
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path out() const { return dir_ / "out"; }
    fs::path source() const { return dir_ / "recordings"; }
    static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path dir_;
};

// The spoken calls: "B, 1" ... "O, 75" from the speech synthesiser, cut close to the voice, about as
// loud as the effects (their middle level) without clipping, and well above the music.
TEST_F(SoundgenTest, CallsAreSpokenTrimmedAndAsLoudAsTheEffects) {
    const std::vector<std::string> calls = {"1", "12", "42", "60", "75"};
    const std::vector<std::string> effects = {
        "click",       "buff", "fly_doller", "fly_gold",  "get_bingo", "get_dollers",     "line",
        "reward_ball", "roll", "roll_stop",  "sw_bubble", "turntable", "turntable_reward"};
    std::string only = "bgm,game_bgm";
    for (auto& n : calls) only += "," + n;
    for (auto& n : effects) only += "," + n;
    ASSERT_EQ(RunSoundgen({out().string(), source().string(), "--only", only}), 0);
    ASSERT_FALSE(fs::exists(out() / "2.wav")) << "--only writes just what it names";

    std::vector<float> effectLevels;
    for (auto& n : effects) effectLevels.push_back(ReadWav(out() / (n + ".wav")).Rms());
    std::sort(effectLevels.begin(), effectLevels.end());
    float effectsMid = effectLevels[effectLevels.size() / 2];
    float music = std::max(ReadWav(out() / "bgm.wav").Rms(), ReadWav(out() / "game_bgm.wav").Rms());

    for (auto& n : calls) {
        SCOPED_TRACE("call " + n);
        Clip c = ReadWav(out() / (n + ".wav"));
        ASSERT_EQ(c.channels, 1);
        ASSERT_EQ(c.bits, 16);
        ASSERT_EQ(c.rate, 22050);
        // Letter, breath, number: more than a syllable, less than a slow sentence.
        EXPECT_GT(c.seconds(), 0.6);
        EXPECT_LT(c.seconds(), 2.2);
        auto [a, b] = c.Span();
        EXPECT_LE(double(a) / c.rate, 0.03) << "silence before the call";
        EXPECT_LE(double(c.samples.size() - b) / c.rate, 0.03) << "silence after the call";
        EXPECT_LT(c.Peak(), 0.99f) << "clipped";
        EXPECT_GT(c.Rms(), effectsMid * 0.7f);
        EXPECT_LT(c.Rms(), effectsMid * 1.4f);
        EXPECT_GT(c.Rms(), music * 1.8f) << "drowned by the music";
    }
    // Two-digit numbers take longer to say than one-digit ones of the same letter.
    EXPECT_GT(ReadWav(out() / "12.wav").seconds(), ReadWav(out() / "1.wav").seconds());
}

// A recording in the source folder wins over the generated clip: a recorded WAV (copied into the
// output by the build) is left as it is, a recording in another format removes an older generated
// WAV that would shadow it; numbers without a recording are still spoken.
TEST_F(SoundgenTest, ARecordingWinsOverTheGeneratedCall) {
    Write(source() / "7.wav", "recorded seven");
    Write(out() / "7.wav", "recorded seven");  // the build's copy
    Write(source() / "8.ogg", "recorded eight");
    Write(out() / "8.wav", "an older generated eight");
    ASSERT_EQ(RunSoundgen({out().string(), source().string(), "--only", "7,8,9,click"}), 0);
    EXPECT_EQ(Read(out() / "7.wav"), "recorded seven");
    EXPECT_FALSE(fs::exists(out() / "8.wav"));
    EXPECT_GT(ReadWav(out() / "9.wav").seconds(), 0.5);
    EXPECT_GT(ReadWav(out() / "click.wav").seconds(), 0.0);
}

TEST_F(SoundgenTest, BadCommandLinesAreRefused) {
    EXPECT_EQ(RunSoundgen({}), 2);
    EXPECT_EQ(RunSoundgen({out().string(), source().string(), "extra"}), 2);
}

}  // namespace
