// Cost of one cloud attempt (1024 x 1024 and 512 x 512) and of the dust lanes, beside their
// floor measured in the same run: one plain pass that writes every grid element and every image
// byte, the least any attempt must do.
#include "saver/camera/random.h"
#include "saver/imagery/cloud_generator.h"
#include "saver/imagery/cloud_handover.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

std::vector<float> floorGrid((kLargestCloud + 1) * (kLargestCloud + 1));

void floorGridAndImage(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    std::vector<unsigned char> image(static_cast<size_t>(side) * side * 4);
    float value = 0;
    for (auto _ : state) {
        const size_t cells = static_cast<size_t>(side + 1) * (side + 1);
        for (size_t i = 0; i < cells; ++i) {
            floorGrid[i] = value;
        }
        std::memset(image.data(), 255, image.size());
        benchmark::DoNotOptimize(floorGrid.data());
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
        value += 1;
    }
}

void generateCloudAttempt(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    std::vector<unsigned char> image(static_cast<size_t>(side) * side * 4);
    cloudImageSize = side;
    seedRand15(12345);
    for (auto _ : state) {
        benchmark::DoNotOptimize(generateCloud(image.data(), side, side, 4, 0.4, 0.55));
        benchmark::ClobberMemory();
    }
}

void darkLanes(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    std::vector<unsigned char> image(static_cast<size_t>(side) * side * 4, 200);
    seedRand15(54321);
    for (auto _ : state) {
        carveDarkLanes(image.data(), side);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(floorGridAndImage)->Arg(1024)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(generateCloudAttempt)->Arg(1024)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(darkLanes)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
