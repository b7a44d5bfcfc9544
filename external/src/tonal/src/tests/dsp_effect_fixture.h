/*
 * Runs an effect description without a real system: the state pointer given to the effect is
 * really a FakeState, and the host functions cast it back to supply format, plugin data and locks.
 * SetUp installs the host, Create must come before Set, Get or Run, and TearDown releases the
 * effect while the host is still in place. Effect state carries over from one Run to the next.
 */
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "external/src/tonal/src/tests/guard_page.h"
#include "external/src/tonal/src/tonal_dsp_effect.h"

// Drives an effect's description on plain buffers: a stand-in for the unit
// that would hold the state, the system format and the DSP lock.
class EffectFixture : public testing::Test {
protected:
    struct FakeState {
        void* pluginData = nullptr;
        uint16_t speakerMask = 0xFFFF;
        int32_t rate = 48000;
        int32_t outputChannels = 2;
        int32_t maxInputChannels = 6;
        TonalResult formatResult = RESULT_OK;
        // Counts acquisitions over the whole test, while lockDepth counts those still held and
        // must return to 0.
        int locks = 0;
        int lockDepth = 0;
    };

    static FakeState* Fake(tonal::DspState* s) { return reinterpret_cast<FakeState*>(s); }

    void SetUp() override {
        // Static because the host is handed over by address and is needed after SetUp returns.
        static const tonal::DspEffectHost host = {
            [](tonal::DspState* s) { return &Fake(s)->pluginData; },
            [](tonal::DspState* s) { return Fake(s)->speakerMask; },
            [](tonal::DspState* s, int32_t* rate, int32_t* out, int32_t* maxIn) {
                *rate = Fake(s)->rate;
                *out = Fake(s)->outputChannels;
                *maxIn = Fake(s)->maxInputChannels;
                return Fake(s)->formatResult;
            },
            [](tonal::DspState* s) { ++Fake(s)->locks, ++Fake(s)->lockDepth; },
            [](tonal::DspState* s) { --Fake(s)->lockDepth; },
        };
        tonal::DspEffectSetHost(&host);
    }

    void TearDown() override {
        // A test that releases the effect itself must clear created_ or create again, or the
        // effect is released twice.
        if (created_ && desc_->release) {
            EXPECT_EQ(desc_->release(state()), RESULT_OK);
        }
        EXPECT_EQ(fake_.lockDepth, 0);
        tonal::DspEffectSetHost(nullptr);  // the next system's units take the node's
    }

    tonal::DspState* state() { return reinterpret_cast<tonal::DspState*>(&fake_); }

    void Create(tonal::DspDescription* desc) {
        desc_ = desc;
        // On failure created_ keeps its value, so a first failed create is not released in
        // TearDown. An effect made earlier is not released here.
        ASSERT_EQ(desc_->create(state()), RESULT_OK);
        created_ = true;
    }

    void Set(int index, float value) { ASSERT_EQ(desc_->setParameter(state(), index, value), RESULT_OK); }

    float Get(int index, std::string* text = nullptr) {
        // Marker values that show up in the comparison if the getter writes nothing.
        float v = -12345.0f;
        char t[32] = "untouched";
        EXPECT_EQ(desc_->getParameter(state(), index, &v, t), RESULT_OK);
        if (text) *text = t;
        return v;
    }

    std::vector<float> Run(const std::vector<float>& in, int channels) {
        // Samples the effect leaves unwritten stay at -999. The input should hold whole frames,
        // since the division below drops a partial one.
        std::vector<float> out(in.size(), -999.0f);
        uint32_t frames = uint32_t(in.size() / size_t(channels));
        EXPECT_EQ(desc_->read(state(), const_cast<float*>(in.data()), out.data(), frames, channels, channels),
                  RESULT_OK);
        return out;
    }

    FakeState fake_;
    tonal::DspDescription* desc_ = nullptr;
    bool created_ = false;
};

// A float buffer whose end touches an inaccessible page, so a read or write
// one sample past it faults.
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t count) : bytes_(count * sizeof(float)), count_(count) {}

    float* data() { return reinterpret_cast<float*>(bytes_.data()); }
    size_t size() const { return count_; }

private:
    guardpage::Bytes bytes_;
    size_t count_;
};

// Runs a block of noise-like samples through guarded buffers, in place and apart.
inline void ReadGuarded(tonal::DspDescription* desc, tonal::DspState* state, int channels, uint32_t frames) {
    GuardedBuffer in(size_t(frames) * channels), out(size_t(frames) * channels);
    uint32_t seed = 12345;
    for (size_t i = 0; i < in.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Takes the top 24 bits of the seed and centres them: 0 gives -1 and 0xFFFFFF gives just
        // under 1.
        in.data()[i] = float(int32_t(seed >> 8) - 0x800000) / float(0x800000);
    }
    ASSERT_EQ(desc->read(state, in.data(), out.data(), frames, channels, channels), RESULT_OK);
    // In place comes last because it overwrites the input.
    ASSERT_EQ(desc->read(state, in.data(), in.data(), frames, channels, channels), RESULT_OK);
}

inline std::vector<float> Impulse(size_t frames, int channels = 1, float level = 1.0f) {
    std::vector<float> v(frames * channels, 0.0f);
    // Samples are interleaved, so these are the values of frame 0; at least one frame is needed.
    for (int c = 0; c < channels; ++c) v[c] = level;
    return v;
}
