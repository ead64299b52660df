// The benchmark program's start: the game's sprite drawings are registered first, as the game does,
// so the render benchmarks paint the game's own pictures.
#include <benchmark/benchmark.h>

#include "game/art/SpriteArt.h"

int main(int argc, char** argv) {
    RegisterSpriteArt();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
