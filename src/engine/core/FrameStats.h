#pragma once
#include <cstdio>
#include <string>

namespace engine {

// How long frames take to make, when asked for (--frame-stats): every frame's work from the start
// of its step to its pixels being ready or shown (sleeping between frames is not work), and when
// the first frame was shown. Off by default: the drivers then measure nothing.
class FrameStats {
public:
    static void Enable();
    static bool enabled();
    // One frame's work, in milliseconds.
    static void Record(double ms);
    // The first frame reached the screen (later calls are ignored); timed from the program's start.
    static void FirstShown();
    // Forgets every figure; Disable also stops measuring.
    static void Reset();
    static void Disable();

    static long frames();
    // The q-th quantile (0..1) of the recorded frame times; 0 without frames.
    static double Quantile(double q);
    // The report: counts, percentiles, the first frame's time and a histogram, one "frame stats:"
    // line each.
    static std::string Report();
};

}  // namespace engine
