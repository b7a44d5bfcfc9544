#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "external/src/tonal/src/tests/dsp_fixture.h"
#include "external/src/tonal/src/tonal_dsp_effect.h"
#include "external/src/tonal/src/tonal_memory.h"

using namespace dsptest;

namespace {

constexpr double PI = 3.14159265358979;

struct Builtin {
    const char* name;
    int32_t typeId;
};

// The registry's order of the built-in units.
constexpr Builtin BUILTINS[] = {
    {"Tonal Oscillator", 2},      {"Tonal Lowpass", 3},    {"Tonal IT Lowpass", 4}, {"Tonal Lowpass Simple", 19},
    {"Tonal Highpass", 5},        {"Tonal Echo", 6},       {"Tonal Flange", 7},     {"Tonal Distortion", 8},
    {"Tonal Normalize", 9},       {"Tonal ParamEQ", 10},   {"Tonal Pitch Shifter", 11}, {"Tonal Chorus", 12},
    {"Tonal Reverb", 13},         {"Tonal IT Echo", 16},   {"Tonal Compressor", 17}, {"SFX Reverb", 18},
};

class Builtins : public DspSystem {
protected:
    DspDescription* Registered(const char* name) {
        PluginFactory* factory = nullptr;
        EXPECT_EQ(system_->getPluginFactory(&factory), RESULT_OK);
        int32_t count = 0;
        PluginFactoryGetNumDsps(factory, &count);
        for (int32_t i = 0; i < count; ++i) {
            DspDescription* d = nullptr;
            PluginFactoryGetDsp(factory, i, &d);
            if (strcmp(d->name, name) == 0)
                return d;
        }
        return nullptr;
    }

    DSPI* ByType(int32_t type) {
        DSPI* unit = nullptr;
        EXPECT_EQ(system_->createDspByType(type, &unit), RESULT_OK) << type;
        if (unit)
            unit->flags |= DSP_FLAG_ACTIVE;
        return unit;
    }

    // Mono source -> effect -> stereo reader; the left channel of every block.
    std::vector<float> ThroughEffect(DSPI* source, DSPI* effect, uint32_t frames, uint32_t block = 1024) {
        DSPI* reader = Make(Description("Stereo reader", 2, CopyRead));
        Root(reader);
        Link(reader, effect);
        Link(effect, source);
        std::vector<float> left;
        std::vector<float> buffer(2 * block);
        while (left.size() < frames) {
            int32_t channels = 0;
            const float* out = Pull(reader, buffer.data(), block, 2, &channels);
            EXPECT_EQ(channels, 2);
            for (uint32_t f = 0; f < block; ++f) {
                EXPECT_EQ(out[2 * f], out[2 * f + 1]);
                left.push_back(out[2 * f]);
            }
        }
        EXPECT_EQ(reader->release(true), RESULT_OK);
        left.resize(frames);
        return left;
    }
};

// The oscillator's sine at `hz`, stepped in float as it steps its phase.
std::vector<float> Sine(float hz, int32_t rate, size_t frames) {
    std::vector<float> v(frames);
    float phase = 0.0f;
    const float step = hz / float(rate), twoPi = 2.0f * 3.14159265358979323846f;
    for (float& s : v) {
        s = std::sin(phase);
        phase += twoPi * step;
        if (phase >= twoPi)
            phase -= twoPi;
    }
    return v;
}

// The reader's mono-to-stereo level: sqrt(0.5), ramped in over the first 64 samples.
std::vector<float> Panned(const std::vector<float>& mono) {
    std::vector<float> v(mono.size());
    float level = 0.0f;
    for (size_t s = 0; s < mono.size(); ++s) {
        v[s] = (s < 64 ? level : std::sqrt(0.5f)) * mono[s];
        level += std::sqrt(0.5f) / 64.0f;
    }
    return v;
}

int s_allocationsLeft = -1;

void* FailingAlloc(uint32_t size, uint32_t) {
    if (s_allocationsLeft == 0)
        return nullptr;
    if (s_allocationsLeft > 0)
        --s_allocationsLeft;
    return malloc(size);
}

}  // namespace

TEST_F(Builtins, RegistryHoldsEveryUnitInOrder) {
    PluginFactory* factory = nullptr;
    ASSERT_EQ(system_->getPluginFactory(&factory), RESULT_OK);
    int32_t count = 0;
    ASSERT_EQ(PluginFactoryGetNumDsps(factory, &count), RESULT_OK);
    ASSERT_EQ(count, int32_t(std::size(BUILTINS)));
    for (int32_t i = 0; i < count; ++i) {
        DspDescription* d = nullptr;
        ASSERT_EQ(PluginFactoryGetDsp(factory, i, &d), RESULT_OK);
        EXPECT_STREQ(d->name, BUILTINS[i].name);
        EXPECT_EQ(d->typeId, BUILTINS[i].typeId);
    }
}

// Each unit by its type id and by its registered name; every parameter through
// the unit: the default reads back, values outside the table clamp to its ends.
TEST_F(Builtins, EachEffectBuildsByTypeAndNameAndTakesItsParameters) {
    const int32_t before = TonalMemGetPool()->bytesInUse;
    for (const Builtin& b : BUILTINS) {
        SCOPED_TRACE(b.name);
        DSPI* unit = ByType(b.typeId);
        ASSERT_NE(unit, nullptr);
        char name[32] = {};
        int32_t type = 0;
        ASSERT_EQ(unit->getInfo(name, nullptr, nullptr, nullptr, nullptr), RESULT_OK);
        ASSERT_EQ(unit->getType(&type), RESULT_OK);
        EXPECT_STREQ(name, b.name);
        EXPECT_EQ(type, b.typeId);

        DspDescription* registered = Registered(b.name);
        ASSERT_NE(registered, nullptr);
        DSPI* named = nullptr;
        ASSERT_EQ(system_->createDsp(registered, &named), RESULT_OK);
        ASSERT_EQ(named->getType(&type), RESULT_OK);
        EXPECT_EQ(type, b.typeId);
        EXPECT_EQ(named->release(true), RESULT_OK);

        int32_t count = 0;
        ASSERT_EQ(unit->getNumParameters(&count), RESULT_OK);
        for (int32_t i = 0; i < count; ++i) {
            const DspParameterDesc& p = unit->description.parameters[i];
            SCOPED_TRACE(p.name);
            float value = NAN;
            char text[16] = "untouched";
            ASSERT_EQ(unit->getParameter(i, &value, text, sizeof(text)), RESULT_OK);
            EXPECT_FLOAT_EQ(value, p.defaultValue);
            EXPECT_STRNE(text, "untouched");
            // Beyond an end reads back as that end does (some values snap or apply later).
            for (auto [end, beyond] : {std::pair(p.maximum, p.maximum + 1000.0f), std::pair(p.minimum, NAN),
                                       std::pair(p.minimum, p.minimum - 1000.0f)}) {
                float atEnd = NAN, clamped = NAN;
                ASSERT_EQ(unit->setParameter(i, end), RESULT_OK);
                ASSERT_EQ(unit->getParameter(i, &atEnd, nullptr, 0), RESULT_OK);
                ASSERT_EQ(unit->setParameter(i, beyond), RESULT_OK);
                ASSERT_EQ(unit->getParameter(i, &clamped, nullptr, 0), RESULT_OK);
                EXPECT_EQ(clamped, atEnd) << beyond;
            }
            ASSERT_EQ(unit->setParameter(i, p.defaultValue), RESULT_OK);
        }
        EXPECT_EQ(unit->setParameter(count, 0.0f), RESULT_INVALID_PARAM);
        EXPECT_EQ(unit->release(true), RESULT_OK);
    }
    EXPECT_EQ(TonalMemGetPool()->bytesInUse, before);  // the effects' own fields went with their units
}

// Every allocation a create makes fails in turn: the create answers out of
// memory and leaves nothing behind.
TEST_F(Builtins, AFailedCreateLeavesNoMemoryBehind) {
    for (const Builtin& b : BUILTINS) {
        SCOPED_TRACE(b.name);
        for (int k = 0;; ++k) {
            const int32_t before = TonalMemGetPool()->bytesInUse;
            DSPI* unit = nullptr;
            s_allocationsLeft = k;
            TonalMemSetRoutines(FailingAlloc, nullptr, nullptr);
            TonalResult result = system_->createDspByType(b.typeId, &unit);
            TonalMemSetRoutines(nullptr, nullptr, nullptr);
            const bool failed = s_allocationsLeft == 0;
            s_allocationsLeft = -1;
            if (!failed) {
                ASSERT_EQ(result, RESULT_OK);
                EXPECT_EQ(unit->release(true), RESULT_OK);
                EXPECT_EQ(TonalMemGetPool()->bytesInUse, before);
                break;
            }
            if (result == RESULT_OK) {  // an effect may build its line on a later write instead
                EXPECT_EQ(unit->release(true), RESULT_OK);
            } else {
                EXPECT_EQ(result, RESULT_MEMORY) << k;
                EXPECT_EQ(unit, nullptr);
            }
            EXPECT_EQ(TonalMemGetPool()->bytesInUse, before) << k;
        }
    }
}

// The speaker mask and the software format the effects see are the unit's and its system's.
TEST_F(Builtins, EffectsSeeTheirUnitsMaskAndFormat) {
    DSPI* unit = ByType(6);  // echo: 100 ms is 4800 frames at 48000 Hz for the output's two channels
    ASSERT_EQ(unit->setParameter(0, 100.0f), RESULT_OK);
    ASSERT_EQ(unit->setParameter(1, 0.0f), RESULT_OK);
    std::vector<float> buffer(2 * 4801, 0.0f), out(buffer.size());
    buffer[0] = buffer[1] = 0.5f;
    unit->state.speakerMask = 0x2;  // the left channel passes dry
    ASSERT_EQ(unit->description.read(&unit->state, buffer.data(), out.data(), 4801, 2, 2), RESULT_OK);
    EXPECT_EQ(out[2 * 4800], 0.0f);
    EXPECT_NEAR(out[2 * 4800 + 1], 0.5f, 1e-4);
    EXPECT_EQ(unit->release(true), RESULT_OK);
}

// A 220 Hz sine through a 10 ms echo without decay: the dry sine, and from
// frame 480 on the sine of 480 frames before as the line holds it in 16 bits.
TEST_F(Builtins, OscillatorThroughTheEchoIntoAStereoReader) {
    DSPI* osc = ByType(DSP_TYPE_OSCILLATOR);
    DSPI* echo = ByType(6);
    ASSERT_EQ(echo->setParameter(0, 10.0f), RESULT_OK);
    ASSERT_EQ(echo->setParameter(1, 0.0f), RESULT_OK);
    const size_t frames = 4096, delay = 480;
    const std::vector<float> out = ThroughEffect(osc, echo, frames);
    const std::vector<float> sine = Sine(220.0f, 48000, frames);
    std::vector<float> echoed(frames);
    for (size_t n = 0; n < frames; ++n) {
        const float held = n < delay ? 0.0f : float(int16_t(sine[n - delay] * 32767.0f)) / 32767.0f;
        echoed[n] = held + sine[n];  // wet and dry at 1
    }
    const std::vector<float> expected = Panned(echoed);
    for (size_t n = 0; n < frames; ++n)
        ASSERT_NEAR(out[n], expected[n], 1e-5) << n;
    for (DSPI* unit : {echo, osc})
        EXPECT_EQ(unit->release(true), RESULT_OK);
}

// An 8 kHz sine through the four-pole low-pass at 2 kHz settles at the
// Butterworth gain; a 200 Hz sine passes.
TEST_F(Builtins, OscillatorThroughTheLowPassIntoAStereoReader) {
    const double wc = std::tan(PI * 2000 / 48000);
    for (float hz : {8000.0f, 200.0f}) {
        SCOPED_TRACE(hz);
        DSPI* osc = ByType(DSP_TYPE_OSCILLATOR);
        DSPI* lowpass = ByType(3);
        ASSERT_EQ(osc->setParameter(1, hz), RESULT_OK);
        ASSERT_EQ(lowpass->setParameter(0, 2000.0f), RESULT_OK);
        ASSERT_EQ(lowpass->setParameter(1, 1.0f), RESULT_OK);
        const std::vector<float> out = ThroughEffect(osc, lowpass, 60000);
        double peak = 0;
        for (size_t n = 48000; n < out.size(); ++n)
            peak = std::max(peak, std::fabs(double(out[n])));
        const double w = std::tan(PI * hz / 48000);
        EXPECT_NEAR(peak, std::sqrt(0.5) / std::sqrt(1 + std::pow(w / wc, 8)), 0.002);
        for (DSPI* unit : {lowpass, osc})
            EXPECT_EQ(unit->release(true), RESULT_OK);
    }
}

// Every effect in the network gives what a second unit of it gives when its
// read is called on plain buffers with the same blocks of the same sine; the
// run outlasts the echo's default half second.
TEST_F(Builtins, EveryEffectInTheNetworkMatchesItsPlainRead) {
    const uint32_t block = 1024, frames = 32 * block;
    const std::vector<float> sine = Sine(440.0f, 48000, frames);
    for (const DspGetDescription* get = DspEffectDescriptions(); *get; ++get) {
        const int32_t type = (*get)()->typeId;
        SCOPED_TRACE((*get)()->name);
        DSPI* osc = ByType(DSP_TYPE_OSCILLATOR);
        ASSERT_EQ(osc->setParameter(1, 440.0f), RESULT_OK);
        DSPI* effect = ByType(type);
        DSPI* plain = ByType(type);
        const std::vector<float> out = ThroughEffect(osc, effect, frames, block);
        std::vector<float> direct(frames);
        for (uint32_t at = 0; at < frames; at += block) {
            std::vector<float> in(sine.begin() + at, sine.begin() + at + block);
            ASSERT_EQ(plain->description.read(&plain->state, in.data(), direct.data() + at, block, 1, 1), RESULT_OK);
        }
        const std::vector<float> expected = Panned(direct);
        // At their defaults only the EQ (unity gain) and the compressor (0 dB threshold) leave a full-scale sine alone.
        double change = 0.0;
        for (size_t n = 0; n < frames; ++n)
            change = std::max(change, std::fabs(double(direct[n]) - double(sine[n])));
        EXPECT_EQ(change < 1e-4, type == 10 || type == 17) << change;
        for (size_t n = 0; n < frames; ++n)
            ASSERT_NEAR(out[n], expected[n], 1e-5f * (1.0f + std::fabs(expected[n]))) << n;
        for (DSPI* unit : {effect, plain, osc})
            EXPECT_EQ(unit->release(true), RESULT_OK);
    }
}
