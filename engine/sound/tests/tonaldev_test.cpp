// The audio-library device heard through the library's WAV writer: what the
// mix holds is the decoded sound, scaled by its volume.
#include <cmath>
#include <algorithm>
#include <cstring>

#include "base/rtl/endian.h"
#include "engine/sound/sndmusic.h"
#include "engine/sound/sndmusicint.h"
#include "engine/sound/sndmusictest.h"
#include "engine/sound/tests/sndfixtures.h"
#include "engine/sound/tonaldevtest.h"

namespace {

const int OUTPUT_WAV_WRITER_NRT = 5;  // the library's output that writes one block per update

struct Wav {
    unsigned rate = 0, channels = 0, bits = 0, format = 0;
    std::vector<double> left;  // the first channel, full scale 1
};

// Reads the chunks field by field; an unknown layout gives an empty result.
Wav ReadWav(const std::vector<uint8_t>& file) {
    Wav wav;
    if (file.size() < 12 || memcmp(file.data(), "RIFF", 4) || memcmp(file.data() + 8, "WAVE", 4))
        return wav;
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint8_t* chunk = file.data() + at;
        const size_t bytes = LeGet32(chunk + 4);
        const size_t avail = file.size() - at - 8 < bytes ? file.size() - at - 8 : bytes;
        if (!memcmp(chunk, "fmt ", 4) && avail >= 16) {
            wav.format = LeGet16(chunk + 8);
            wav.channels = LeGet16(chunk + 10);
            wav.rate = LeGet32(chunk + 12);
            wav.bits = LeGet16(chunk + 22);
        } else if (!memcmp(chunk, "data", 4) && wav.channels) {
            const unsigned frameBytes = wav.channels * wav.bits / 8;
            for (size_t i = 0; frameBytes && i + frameBytes <= avail; i += frameBytes) {
                const uint8_t* p = chunk + 8 + i;
                if (wav.bits == 16) {
                    wav.left.push_back((int16_t)LeGet16(p) / 32768.0);
                } else if (wav.bits == 32 && wav.format == 3) {
                    const uint32_t word = LeGet32(p);
                    float value;
                    memcpy(&value, &word, 4);
                    wav.left.push_back(value);
                }
            }
        }
        at += 8 + bytes + (bytes & 1);
    }
    return wav;
}

template <class T>
size_t FirstSound(const std::vector<T>& samples) {
    size_t i = 0;
    while (i < samples.size() && samples[i] == 0)
        ++i;
    return i;
}

// The correlation of the mix with the reference at the offset where they agree
// best, near where both begin to sound.
double BestCorrelation(const std::vector<double>& mix, const mp3test::Pcm& ref, double* gain) {
    const long start = (long)FirstSound(mix) - (long)FirstSound(ref);
    double best = 0;
    for (long offset = start < 256 ? 0 : start - 256; offset <= start + 256; ++offset) {
        if ((size_t)offset + ref.size() > mix.size())
            break;
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i < ref.size(); ++i) {
            const double x = ref[i] / 32768.0, y = mix[offset + i];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        const double r = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
        if (r > best) {
            best = r;
            *gain = xy / xx;
        }
    }
    return best;
}

class TonalDev : public SndDataTest {
protected:
    ISndDevice* Device() override { return SndTonalDevice(); }
    void SetUp() override {
        m_mix = SndFixtures::Get()->folder.Win("mix.wav");
        SndTonalDeviceTestSetOutput(OUTPUT_WAV_WRITER_NRT, m_mix.c_str());
        SndSetWindow(this);  // the library opens no window of its own: any handle will do
        SndDataTest::SetUp();
    }
    void TearDown() override {
        SndDataTest::TearDown();
        SndTonalDeviceTestSetOutput(0, nullptr);
        SndSetWindow(nullptr);
    }
    std::string m_mix;
};

TEST_F(TonalDev, AOneShotIsHeardAsDecoded) {
    HSound sound = PlayAndWait("short48.mp3", SND_TYPE_DIALOG);
    ASSERT_TRUE(SndIsPlaying(sound));
    // Each update mixes one block of 1024 samples: 1.5 s takes 71.
    EXPECT_TRUE(WaitFor([&] { return !SndIsPlaying(sound); }));
    Run(200);
    Close(sound);
    SndDestroy();  // the writer completes its file
    const Wav wav = ReadWav(s_fixtures->folder.Read("mix.wav"));
    ASSERT_EQ(48000u, wav.rate);
    ASSERT_GE(wav.channels, 1u);
    double gain = 0;
    const double r = BestCorrelation(wav.left, s_fixtures->short48Ref, &gain);
    EXPECT_GT(r, 0.999) << gain;
    EXPECT_GT(gain, 0.3);  // the dialog type's 0.8, spread over the speakers
    EXPECT_LT(gain, 1.0);
}

// The level of each block of 1024 samples.
std::vector<double> BlockLevels(const std::vector<double>& samples) {
    std::vector<double> levels;
    for (size_t at = 0; at + 1024 <= samples.size(); at += 1024) {
        double sum = 0;
        for (size_t i = at; i < at + 1024; ++i)
            sum += samples[i] * samples[i];
        levels.push_back(std::sqrt(sum / 1024));
    }
    return levels;
}

// A new piece of music starts while the old one still fades: the mix never
// falls silent between them, and the old piece's level sinks as it fades.
TEST_F(TonalDev, MusicCrossFadesInTheMix) {
    SndInfo info;
    info.flags = SND_TYPE_MUSIC | SND_FLAG_FILE_MUSIC;
    HMusic first = SndMusicCreate(s_fixtures->Path("long.mp3").c_str(), info);
    ASSERT_TRUE(WaitFor([] { return SndMusicTestState() == 2; }));
    Run(40 * 20);  // one block a frame
    HMusic second = SndMusicCreate(s_fixtures->Path("short.mp3").c_str(), info);
    ASSERT_TRUE(WaitFor([] { return SndMusicTestCount() == 1 && SndMusicTestState() == 2; }));
    EXPECT_TRUE(WaitFor([] { return SndMusicTestCount() == 0; }));  // the second piece ends
    Run(100);
    HandleClose(HandleToRec(first));
    HandleClose(HandleToRec(second));
    SndDestroy();  // the writer completes its file

    const std::vector<double> levels = BlockLevels(ReadWav(s_fixtures->folder.Read("mix.wav")).left);
    size_t start = 0;
    while (start < levels.size() && levels[start] < 0.01)
        ++start;
    ASSERT_LT(start + 40, levels.size());
    double steady = 0;
    for (size_t i = start + 5; i < start + 35; ++i)
        steady += levels[i] / 30;
    EXPECT_GT(steady, 0.1);  // a sweep at half scale at the music volume, spread over the speakers
    // Over 8 blocks (two sweeps crossing in frequency may cancel for one):
    // for a while both pieces sound together, louder than either alone, and
    // until then the level never nears silence.
    std::vector<double> means;
    for (size_t i = start; i + 8 <= levels.size(); ++i) {
        double mean = 0;
        for (size_t j = i; j < i + 8; ++j)
            mean += levels[j] / 8;
        means.push_back(mean);
    }
    const size_t peak = (size_t)(std::max_element(means.begin(), means.end()) - means.begin());
    EXPECT_GT(means[peak], 1.08 * steady);
    EXPECT_GT(*std::min_element(means.begin(), means.begin() + (long)peak), 0.4 * steady);
}

// A sound that never played has no channel: the channel operations do nothing.
TEST_F(TonalDev, SoundsWithoutAChannel) {
    ISndDevice* device = SndTonalDevice();
    const SndWaveFormat format = {1, 2, 44100, 176400, 4, 16, 0};
    SndDeviceSound* sound = device->CreateSound(SND_FLAG_STREAMING, format, 1411200, nullptr);
    ASSERT_TRUE(sound);
    unsigned position = 1;
    EXPECT_EQ(0u, device->IsPlaying(sound));
    EXPECT_EQ(0u, device->GetPlayPosition(sound, &position));
    EXPECT_EQ(0u, position);
    device->SetVolume(sound, -500);
    device->SetPan(sound, 0.5f);
    device->SetFrequency(sound, 22050);
    device->EndLoop(sound);
    device->SetSoundPosition(sound, {1, 2, 3});

    // A copy shares the data: it stays lockable after the first is released.
    SndDeviceSound* copy = device->DuplicateSound(sound);
    device->ReleaseSound(sound);
    void *first = nullptr, *second = nullptr;
    unsigned firstBytes = 0, secondBytes = 0;
    ASSERT_TRUE(device->LockSound(copy, 1411200 - 100, 200, &first, &firstBytes, &second, &secondBytes));
    EXPECT_EQ(100u, firstBytes);
    EXPECT_EQ(100u, secondBytes);
    device->UnlockSound(copy, first, firstBytes, second, secondBytes);
    device->ReleaseSound(copy);
}

}  // namespace
