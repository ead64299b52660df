#include "engine/core/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace engine {

namespace {

using Steady = std::chrono::steady_clock;

// As near the program's start as the engine gets: its static initialisers run before main.
const Steady::time_point kProgramStart = Steady::now();

struct Stats {
    bool on = false;
    std::vector<float> ms;
    double firstShownMs = -1;        // after the program started
    long long firstShownUnixMs = 0;  // wall clock, for timing a launch from outside
};

Stats& S() {
    static Stats s;
    return s;
}

// Upper edges of the histogram's rows, in milliseconds; the last row holds everything above.
constexpr double kEdges[] = {0.5, 1, 2, 3, 4, 6, 8, 12, 16.7, 25, 33.3, 50, 100};

std::string Format(const char* fmt, auto... args) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

}  // namespace

void FrameStats::Enable() {
    S().on = true;
}

bool FrameStats::enabled() {
    return S().on;
}

void FrameStats::Record(double ms) {
    if (S().on) S().ms.push_back(static_cast<float>(ms));
}

void FrameStats::FirstShown() {
    Stats& s = S();
    if (!s.on || s.firstShownMs >= 0) return;
    s.firstShownMs = std::chrono::duration<double, std::milli>(Steady::now() - kProgramStart).count();
    s.firstShownUnixMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
}

void FrameStats::Reset() {
    bool on = S().on;
    S() = Stats{};
    if (on) Enable();
}

void FrameStats::Disable() {
    S() = Stats{};
}

long FrameStats::frames() {
    return static_cast<long>(S().ms.size());
}

double FrameStats::Quantile(double q) {
    std::vector<float> v = S().ms;
    if (v.empty()) return 0;
    // The nearest-rank quantile: the smallest time at least a share q of the frames do not exceed.
    size_t rank = static_cast<size_t>(std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(v.size())));
    size_t k = rank == 0 ? 0 : rank - 1;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

std::string FrameStats::Report() {
    const Stats& s = S();
    std::string out;
    double max = s.ms.empty() ? 0 : *std::max_element(s.ms.begin(), s.ms.end());
    out += Format("frame stats: %ld frames; p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, max %.2f ms\n", frames(),
                  Quantile(0.5), Quantile(0.9), Quantile(0.99), max);
    if (s.firstShownMs >= 0)
        out +=
            Format("frame stats: first frame shown %.1f ms after the program started (unix time %lld ms)\n",
                   s.firstShownMs, s.firstShownUnixMs);
    constexpr size_t kRows = std::size(kEdges) + 1;
    long counts[kRows] = {};
    for (float m : s.ms) {
        size_t row = 0;
        while (row < std::size(kEdges) && m > kEdges[row]) ++row;
        ++counts[row];
    }
    long most = *std::max_element(std::begin(counts), std::end(counts));
    for (size_t row = 0; row < kRows; ++row) {
        if (counts[row] == 0) continue;
        std::string label = row < std::size(kEdges) ? Format("<= %5.1f ms", kEdges[row])
                                                    : Format(" > %5.1f ms", kEdges[std::size(kEdges) - 1]);
        int bar = most > 0 ? static_cast<int>(std::lround(40.0 * static_cast<double>(counts[row]) /
                                                          static_cast<double>(most)))
                           : 0;
        out += "frame stats: " + label + Format(" %7ld ", counts[row]) +
               std::string(static_cast<size_t>(bar), '#') + "\n";
    }
    return out;
}

}  // namespace engine
