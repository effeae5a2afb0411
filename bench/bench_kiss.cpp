// Benchmarks of the analyser: its per-frame calls, and an element-wise loop run on the calling
// thread against the same loop as an OpenMP parallel loop, to place the serial/parallel threshold.
#include "presentation/Kiss.h"

#include <benchmark/benchmark.h>

#include <omp.h>

#include <random>
#include <vector>

namespace {

std::vector<float> noise(int32_t n)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v) {
        x = dist(rng);
    }
    return v;
}

// The analyser's typical loop body: one multiply per element (window times block). Inputs stay
// fixed so repeated runs never drift into denormal numbers.
void scaleLoopSerial(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> a = noise(n), b = noise(n), out(a.size());
    for (auto _ : state) {
        const float* s = a.data();
        const float* w = b.data();
        float* o = out.data();
        for (int32_t i = 0; i < n; ++i) {
            o[i] = w[i] * s[i];
        }
        benchmark::ClobberMemory();
    }
}

void scaleLoopParallel(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> a = noise(n), b = noise(n), out(a.size());
    for (auto _ : state) {
        const float* s = a.data();
        const float* w = b.data();
        float* o = out.data();
#pragma omp parallel for schedule(static)
        for (int32_t i = 0; i < n; ++i) {
            o[i] = w[i] * s[i];
        }
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = omp_get_max_threads();
}

// What the show does every frame: copy a block in and read it back.
void kissSetGet(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    quelvane::KissRef kiss = quelvane::Kiss::create(n);
    kiss->setFilter(1, 0.2f);
    std::vector<float> in = noise(n);
    for (auto _ : state) {
        kiss->setData(in.data());
        benchmark::DoNotOptimize(kiss->getData());
    }
}

// The whole pipeline: window, forward transform, filter, inverse, rescale.
void kissFilterPass(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    quelvane::KissRef kiss = quelvane::Kiss::create(n);
    kiss->setFilter(1, 0.2f);
    std::vector<float> in = noise(n);
    for (auto _ : state) {
        kiss->setData(in.data());
        benchmark::DoNotOptimize(kiss->filterData());
    }
}

void kissCreate(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(quelvane::Kiss::create(n));
    }
}

} // namespace

BENCHMARK(scaleLoopSerial)->RangeMultiplier(2)->Range(256, 262144);
BENCHMARK(scaleLoopParallel)->RangeMultiplier(2)->Range(256, 262144);
BENCHMARK(kissSetGet)->Arg(2304)->Arg(2500);
BENCHMARK(kissFilterPass)->Arg(2304)->Arg(2500)->Arg(65536);
BENCHMARK(kissCreate)->Arg(2500);

BENCHMARK_MAIN();
