#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "external/src/tonal/src/tests/http_standin.h"
#include "external/src/tonal/src/tests/stream_fixture.h"
#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_file_thread.h"
#include "external/src/tonal/src/tonal_stream.h"
#include "external/src/tonal/src/tonal_systemi.h"

// A stream's file reads ahead on the file thread, in blocks sized by the
// system's stream file buffer setting.
namespace {

using namespace tonal;
using namespace streamtest;

constexpr uint32_t WAV_HEADER = 44;

File* FileOf(const Stream* stream) {
    return stream->codec->file;
}

class StreamReadAhead : public Streaming {
protected:
    StreamReadAhead() : Streaming("tonal-stream-file") {}
    void SetBuffer(int32_t size, int32_t unit) {
        static_cast<SystemI*>(system_)->streamFileBufferSize = size;
        static_cast<SystemI*>(system_)->streamFileBufferUnit = unit;
    }
};

// 30000 stereo 16-bit frames at 48000 Hz: 120044 bytes of file.
TEST_F(StreamReadAhead, TheReadAheadBlockComesFromTheSettingInItsUnit) {
    Start(INIT_STREAM_FROM_UPDATE);
    struct Case {
        int32_t size, unit;
        uint32_t bytes, block;
    } cases[] = {
        {16384, TIMEUNIT_RAWBYTES, 16384, 16384},  // the default: bytes as they are
        {5000, TIMEUNIT_RAWBYTES, 5000, 4096},     // whole blocks of the probing read
        {100, TIMEUNIT_MS, 19207, 18432},          // 4800 samples: 120044 × 4800 ÷ 30000
        {10000, TIMEUNIT_PCMBYTES, 10003, 8192},   // 2500 samples
        {3000, TIMEUNIT_PCM, 12004, 10240},        // any other unit counts samples
        {1, TIMEUNIT_RAWBYTES, 1, 2048},           // never below one probing block
    };
    for (const Case& c : cases) {
        SetBuffer(c.size, c.unit);
        Stream* stream = Open(Signal(30000), STREAM_2D | MODE_LOOP_OFF);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(StreamFileBufferBytes(static_cast<SystemI*>(system_), stream, FileOf(stream)), c.bytes)
            << c.size << " in unit " << c.unit;
        EXPECT_EQ(FileOf(stream)->blockSize, c.block) << c.size << " in unit " << c.unit;
        EXPECT_EQ(FileOf(stream)->bufferSize, 2 * c.block);
        ASSERT_EQ(TonalSoundRelease(sound_), RESULT_OK);
        sound_ = nullptr;
    }
}

// Without a known length or file size, samples become bytes through the format.
TEST_F(StreamReadAhead, AStreamOfUnknownLengthCountsItsBufferThroughTheFormat) {
    Start(INIT_STREAM_FROM_UPDATE);
    Stream* stream = Open(Signal(3000), STREAM_2D | MODE_LOOP_OFF);
    ASSERT_NE(stream, nullptr);
    const uint32_t length = stream->length;
    stream->length = 0;
    SetBuffer(100, TIMEUNIT_MS);
    EXPECT_EQ(StreamFileBufferBytes(static_cast<SystemI*>(system_), stream, FileOf(stream)), 4800u * 4);
    SetBuffer(10000, TIMEUNIT_PCMBYTES);
    EXPECT_EQ(StreamFileBufferBytes(static_cast<SystemI*>(system_), stream, FileOf(stream)), 10000u);
    stream->length = length;
}

// The smallest setting and the largest both play every frame: the file
// thread refills one half while the stream reads the other.
TEST_F(StreamReadAhead, AStreamPlaysFrameByFrameThroughItsReadAhead) {
    for (int32_t size : {1, 40000}) {
        Start(INIT_STREAM_FROM_UPDATE);
        SetBuffer(size, TIMEUNIT_RAWBYTES);
        const uint32_t frames = 40000;
        const std::vector<int16_t> pcm = Signal(frames);
        Stream* stream = Open(pcm, STREAM_2D | MODE_LOOP_OFF);
        ASSERT_NE(stream, nullptr);
        ASSERT_NE(FileOf(stream)->fileThread, nullptr);
        TonalChannel channel = Play();
        ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
        Mix(frames / BLOCK + 4);
        ExpectPlayedOnce(pcm, frames);
    }
}

// The stand-in sends the header, the first ring and the first read-ahead of a
// net stream, then stalls. The net file's own thread waits in the read while
// the stream plays from its buffer, and a file stream beside it keeps refilling.
TEST_F(StreamReadAhead, AStalledServerDoesNotHoldUpAnotherStreamsRefill) {
    Start(INIT_STREAM_FROM_UPDATE);
    const uint32_t frames = 60000;
    const std::vector<int16_t> pcm = Signal(frames);
    const std::vector<uint8_t> wav = WavFile(pcm, 2, 48000);
    const uint32_t ring = 4096 * 4;                      // two decode blocks of 2048 frames
    const uint32_t sent = WAV_HEADER + ring + 16384 - WAV_HEADER % 2048;  // up to the end of the read-ahead
    ASSERT_EQ(sent % 2048, 0u);
    HttpStandIn server({"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(wav.size()) + "\r\n\r\n" +
                            std::string(wav.begin(), wav.begin() + sent)},
                       true);
    TonalCreateSoundExInfo info = {};
    info.size = sizeof(info);
    info.decodeBufferSize = 2048;
    TonalSound net = nullptr;
    ASSERT_EQ(TonalSystemCreateSound(system_, server.url("/radio.wav").c_str(), STREAM_2D | MODE_LOOP_OFF, &info,
                                     &net),
              RESULT_OK);
    EXPECT_TRUE(folder_.Write("source.wav", wav.data(), wav.size()));
    ASSERT_EQ(TonalSystemCreateSound(system_, folder_.Win("source.wav").c_str(), STREAM_2D | MODE_LOOP_OFF, &info,
                                     &sound_),
              RESULT_OK);
    auto* netStream = static_cast<Stream*>(static_cast<SoundI*>(net));
    auto* fileStream = static_cast<Stream*>(static_cast<SoundI*>(sound_));
    EXPECT_EQ(FileOf(netStream)->nextFillPos, sent);
    EXPECT_NE(FileOf(netStream)->fileThread, nullptr);
    EXPECT_NE(FileOf(netStream)->fileThread, FileOf(fileStream)->fileThread);

    TonalChannel channels[2] = {};
    EXPECT_EQ(TonalSystemPlaySound(system_, -1, net, false, &channels[0]), RESULT_OK);
    EXPECT_EQ(TonalSystemPlaySound(system_, -1, sound_, false, &channels[1]), RESULT_OK);
    // Three updates refill each stream once, the net stream from its buffer.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread updates([&] {
        for (int i = 0; i < 3; ++i)
            TonalSystemUpdate(system_);
        SetEvent(done);
    });
    const bool finished = WaitForSingleObject(done, 5000) == WAIT_OBJECT_0;
    updates.join();
    CloseHandle(done);
    EXPECT_TRUE(finished) << "the stream pass waited for the stalled server";
    EXPECT_GE(fileStream->channel.passes, 3u);
    EXPECT_GE(fileStream->channel.decodedTotal, 2048u);
    EXPECT_GE(netStream->channel.decodedTotal, 2048u);
    // The net file's thread, not the stream pass, is the one waiting.
    EXPECT_TRUE(FileOf(netStream)->flags & FILE_FILLING);
    EXPECT_EQ(TonalSoundRelease(net), RESULT_OK);  // before the stand-in goes: it waits for us to hang up
}

}  // namespace
