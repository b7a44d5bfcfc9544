// Software voices mixed into a stereo float block: each voice resamples its
// 16-bit mono sample (44100 Hz played at 48000 Hz, linear) straight into the
// mix through its connection's steady levels, as the mixer runs a voice whose
// levels hold; a line per count shows the two passes (a block resampled, then
// mixed) that a voice takes while its levels ramp. The floor is a
// plain scalar loop that only sums the same samples into both channels,
// without resampling or levels; the compiler is kept from vectorising it, and
// a last line per count compares with the loop it does vectorise. One line
// per figure: what, ours, floor, ratio, in voices mixed in real time on one
// core.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_pcm.h"
#include "external/src/tonal/src/tonal_pcm_test.h"
#include "external/src/tonal/src/tonal_plugin.h"
#include "external/src/tonal/src/tonal_systemi.h"

using namespace tonal;

namespace {

constexpr uint32_t BLOCK = 1024;
constexpr int32_t RATE = 48000;
constexpr uint32_t SOURCE_FRAMES = 1 << 16;
constexpr int ROUNDS = 5;

TonalResult SilentInit(OutputState*, int32_t, uint32_t, int32_t*, int32_t, int32_t*, int32_t, int32_t, void*) {
    return RESULT_OK;
}

struct Voice {
    std::vector<int16_t> sample;
    ResamplePosition position;
    DSPConnection* connection;
};

uint32_t s_seed = 12345;
int16_t Noise() {
    s_seed = s_seed * 1664525u + 1013904223u;
    return int16_t(s_seed >> 17);
}

struct FloorVoice {
    const int16_t* sample;
};

// out[2f] and out[2f + 1] += sample[f] / 32768 for every voice.
__attribute__((noinline, optimize("no-tree-vectorize"))) void FloorScalar(float* out, const FloorVoice* voices,
                                                                           int count, uint32_t offset) {
    for (int v = 0; v < count; ++v) {
        const int16_t* s = voices[v].sample + offset;
        for (uint32_t f = 0; f < BLOCK; ++f) {
            const float x = float(s[f]) * (1.0f / 32768.0f);
            out[2 * f] += x;
            out[2 * f + 1] += x;
        }
    }
}

__attribute__((noinline)) void FloorVectorised(float* out, const FloorVoice* voices, int count, uint32_t offset) {
    for (int v = 0; v < count; ++v) {
        const int16_t* s = voices[v].sample + offset;
        for (uint32_t f = 0; f < BLOCK; ++f) {
            const float x = float(s[f]) * (1.0f / 32768.0f);
            out[2 * f] += x;
            out[2 * f + 1] += x;
        }
    }
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Voices in real time: seconds of audio mixed per second of work, times voices.
template <typename Mix>
double Measure(int voices, int blocks, Mix mix) {
    double best = 1e30;
    for (int pass = 0; pass < 5; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b)
            mix(b);
        best = std::min(best, Seconds(start));
    }
    return double(voices) * (double(blocks) * BLOCK / RATE) / best;
}

}  // namespace

int main() {
    TonalSystem system;
    TonalSystemCreate(&system);
    PluginFactory* factory;
    system->getPluginFactory(&factory);
    OutputDescription silent = {};
    silent.name = "Bench Output";
    silent.type = OUTPUT_NOSOUND;
    silent.init = SilentInit;
    PluginFactoryRegisterOutput(factory, &silent, nullptr, nullptr);
    system->setOutput(OUTPUT_NOSOUND);
    system->outputRate = RATE;
    system->setSoftwareChannels(256);
    if (system->init(8, INIT_STREAM_FROM_UPDATE, nullptr) != RESULT_OK) {
        printf("system init failed\n");
        return 1;
    }

    const ResampleStep step = {uint32_t(44100.0 / 48000.0 * 4294967296.0), 0};
    std::vector<float> scratch(BLOCK + 4);
    // Placed as the mixer places its blocks.
    alignas(PCM_BLOCK_SLACK) static float out[2 * BLOCK];
    printf("%-44s %12s %12s %8s\n", "what (voices in real time per core)", "ours", "floor", "ratio");
    for (int voices : {16, 64, 256}) {
        std::vector<Voice> all(static_cast<size_t>(voices));
        for (Voice& v : all) {
            v.sample.resize(SOURCE_FRAMES + 8);
            for (int16_t& s : v.sample)
                s = Noise();
            v.position = {0, 2};
            system->connectionPool.take(&v.connection, true);
            v.connection->reset();
            v.connection->inputUnit = nullptr;
            const float levels[2] = {0.7f, 0.5f};
            v.connection->setLevels(levels, 1);
            // The ramp to the levels runs out before the timing starts.
            v.connection->mix(out, scratch.data(), 2, 1, DSP_RAMP_SAMPLES);
        }
        const int blocks = std::max(8, 4096 / voices);
        // Positions wrap inside the sample so every block reads fresh data.
        auto wrap = [](Voice& v) {
            if (v.position.hi > SOURCE_FRAMES - BLOCK - 4)
                v.position.hi = 2;
        };
        auto ours = [&](int) {
            std::fill(out, out + 2 * BLOCK, 0.0f);
            for (Voice& v : all) {
                wrap(v);
                v.connection->mixLinear16Mono(out, 2, v.sample.data(), &v.position, &step, BLOCK);
            }
        };
        auto twoPasses = [&](int) {
            std::fill(out, out + 2 * BLOCK, 0.0f);
            for (Voice& v : all) {
                wrap(v);
                ResampleLinear(scratch.data(), BLOCK, v.sample.data(), SOUND_FORMAT_PCM16, &v.position, &step, 1);
                v.connection->mix(out, scratch.data(), 2, 1, BLOCK);
            }
        };
        std::vector<FloorVoice> plain;
        for (Voice& v : all)
            plain.push_back({v.sample.data()});
        uint32_t offset = 0;
        auto floor = [&](int) {
            std::fill(out, out + 2 * BLOCK, 0.0f);
            offset = (offset + BLOCK) % (SOURCE_FRAMES - BLOCK);
            FloorScalar(out, plain.data(), voices, offset);
        };
        auto floorVectorised = [&](int) {
            std::fill(out, out + 2 * BLOCK, 0.0f);
            offset = (offset + BLOCK) % (SOURCE_FRAMES - BLOCK);
            FloorVectorised(out, plain.data(), voices, offset);
        };
        // The machine is shared: every figure is measured in alternating
        // rounds and its best round counts.
        double base = 0, vectorBase = 0, vector = 0, split = 0, scalar = 0;
        for (int round = 0; round < ROUNDS; ++round) {
            base = std::max(base, Measure(voices, blocks, floor));
            vectorBase = std::max(vectorBase, Measure(voices, blocks, floorVectorised));
            vector = std::max(vector, Measure(voices, blocks, ours));
            split = std::max(split, Measure(voices, blocks, twoPasses));
            PcmForceScalar(true);
            scalar = std::max(scalar, Measure(voices, blocks, twoPasses));
            PcmForceScalar(false);
        }
        char what[64];
        snprintf(what, sizeof(what), "%d voices, resampled and mixed, vector", voices);
        printf("%-44s %12.0f %12.0f %8.2f\n", what, vector, base, vector / base);
        snprintf(what, sizeof(what), "%d voices, resampled and mixed, scalar", voices);
        printf("%-44s %12.0f %12.0f %8.2f\n", what, scalar, base, scalar / base);
        snprintf(what, sizeof(what), "%d voices, vector against a vectorised floor", voices);
        printf("%-44s %12.0f %12.0f %8.2f\n", what, vector, vectorBase, vector / vectorBase);
        snprintf(what, sizeof(what), "%d voices, two passes against that floor", voices);
        printf("%-44s %12.0f %12.0f %8.2f\n", what, split, vectorBase, split / vectorBase);
        for (Voice& v : all)
            system->connectionPool.giveBack(v.connection, true);
    }
    TonalSystemRelease(system);
    return 0;
}
