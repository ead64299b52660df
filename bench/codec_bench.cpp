/*
 * Measures how fast Util decodes integers, an integer array and strings from bytes that Util
 * itself encoded beforehand. IntBuffer and StringBuffer write through a MemoryStream and hand back
 * its bytes, so encoding stays outside the timed loops. Each pass then decodes the whole buffer
 * from its start, and throughput is reported in encoded bytes.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/Stream.h"
#include "data/Util.h"

// Decoding as the config tables do: values back to back in one buffer, read at a running index.

static std::vector<uint8_t> IntBuffer(int n) {
    MemoryStream s;
    // The unsigned product wraps modulo 2^32, which spreads the values over the whole 32-bit
    // range, negatives included: 0 gives 0 and 1 gives -1640531535.
    for (int i = 0; i < n; ++i)
        Util::WriteInt(s, static_cast<int32_t>(static_cast<uint32_t>(i) * 2654435761u));
    return s.ToArray();
}

// Short texts like the tables' names and descriptions: mostly ASCII, some multi-byte.
static std::vector<uint8_t> StringBuffer(int n) {
    MemoryStream s;
    const std::string words[] = {"Gold", "Daily bonus", "中文奖励", "Ball 75", "Free spin x2", "Café"};
    // The appended index makes the texts differ: i = 8 picks words[2] and yields 中文奖励8.
    for (int i = 0; i < n; ++i) Util::WriteString(s, words[i % 6] + std::to_string(i));
    return s.ToArray();
}

static void BM_ReadIntU(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto bytes = IntBuffer(n);
    for (auto _ : state) {
        int index = 0;
        int32_t sum = 0;
        // XOR folds the values into one result without the signed overflow that adding them could
        // cause.
        for (int i = 0; i < n; ++i) sum ^= Util::ReadIntU(bytes, index);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadIntU)->Arg(100000);

static void BM_ReadIntArrayU(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    MemoryStream s;
    // The element count goes in front of the elements, so the reader knows how many follow.
    Util::WriteInt(s, n);
    for (int i = 0; i < n; ++i) Util::WriteInt(s, i);
    const auto bytes = s.ToArray();
    for (auto _ : state) {
        int index = 0;
        auto values = Util::ReadIntArrayU(bytes, index);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadIntArrayU)->Arg(100000);

static void BM_ReadStringU(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto bytes = StringBuffer(n);
    for (auto _ : state) {
        int index = 0;
        size_t total = 0;
        for (int i = 0; i < n; ++i) total += Util::ReadStringU(bytes, index)->size();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadStringU)->Arg(10000);

// The stream side, for comparison: the same strings through a MemoryStream.
static void BM_ReadStringStream(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto bytes = StringBuffer(n);
    MemoryStream s(bytes);
    for (auto _ : state) {
        // The stream is built once and shared by the passes, so each must rewind it; otherwise the
        // second would start at the end of the data.
        s.Position(0);
        size_t total = 0;
        for (int i = 0; i < n; ++i) total += Util::ReadString(s).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadStringStream)->Arg(10000);
