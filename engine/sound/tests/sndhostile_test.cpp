// Sound content from outside that tries to break the sound system: streams
// that loop without ever giving sound, and sound scripts cut and mutated with
// a fixed seed, which compile to what is there and stop in bounded time.
#include <random>

#include "base/rtl/tests/logcapture.h"
#include "engine/sound/mp3/tests/mp3writer.h"
#include "engine/sound/snddecodetaskint.h"
#include "engine/sound/sndscriptint.h"
#include "engine/sound/tests/capturedevice.h"
#include "engine/sound/tests/sndasm.h"
#include "engine/sound/tests/sndtest.h"

namespace {

class SndHostileStream : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        SndInstallDevice(SND_DEVICE_LIBRARY, &m_capture);
        Start(SND_DEVICE_LIBRARY);
    }
    CCaptureDevice m_capture;
};

// A stream whose data gives no sound from its start to its end: each loop
// would open it again and decode nothing, for ever. Stepped here on the
// test's thread, the task must come back: it ends like a stream that ran
// out, its ring silent.
TEST_F(SndHostileStream, ALoopingStreamThatGivesNoSoundEnds) {
    mp3test::FrameSpec borrowing;
    borrowing.mainDataBegin = 200;  // all of its main data lies before the stream
    const mp3test::Bytes frame = mp3test::WriteFrame(borrowing);
    const struct {
        const char* name;
        mp3test::Bytes data;
    } cases[] = {
        {"one frame", frame},
        {"one frame in a long file", [&] {
             mp3test::Bytes data = frame;
             data.resize(SND_STREAM_ABOVE_BYTES + 1);
             return data;
         }()},
    };
    for (const auto& c : cases) {
        for (uint32_t loop : {SND_FLAG_LOOPING, SND_FLAG_LOOP_COUNT}) {
            CDecodeTask* task = new CDecodeTaskMp3Stream(c.data.data(), (unsigned)c.data.size(),
                                                         loop | SND_FLAG_STREAMING, nullptr);
            EXPECT_FALSE(task->Step()) << c.name;  // no handle: it does not ask to run again
            ASSERT_TRUE(task->m_buffer) << c.name;
            const std::vector<uint8_t> ring = m_capture.CreatedData(m_capture.Created() - 1);
            EXPECT_EQ(ring, std::vector<uint8_t>(ring.size(), 0)) << c.name;
            delete task;
        }
    }

    // With a frame of sound after it the loop goes round: the ring of 152
    // frames fills from two, to its end.
    mp3test::FrameSpec sounding;
    for (auto& channels : sounding.granule)
        for (mp3test::GranuleSpec& granule : channels)
            granule.lines = {1, 0, -1, 0};
    mp3test::Bytes data = frame;
    const mp3test::Bytes second = mp3test::WriteFrame(sounding);
    data.insert(data.end(), second.begin(), second.end());
    CDecodeTask* task = new CDecodeTaskMp3Stream(data.data(), (unsigned)data.size(),
                                                 SND_FLAG_LOOPING | SND_FLAG_STREAMING, nullptr);
    EXPECT_FALSE(task->Step());
    const std::vector<uint8_t> ring = m_capture.CreatedData(m_capture.Created() - 1);
    ASSERT_EQ(ring.size(), SND_STREAM_RING_FRAMES * MP3_FRAME_PCM_BYTES);
    EXPECT_NE(std::vector<uint8_t>(ring.end() - MP3_FRAME_PCM_BYTES, ring.end()),
              std::vector<uint8_t>(MP3_FRAME_PCM_BYTES, 0));
    delete task;
}

}  // namespace
