#include <benchmark/benchmark.h>
// Benchmarks live beside this file, one file per area; benchmark_main provides main().
