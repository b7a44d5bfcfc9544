// Sound content from outside that tries to break the sound system: streams
// that loop without ever giving sound, files that decode to more than memory
// holds, and sound scripts cut and mutated with a fixed seed, which compile
// to what is there and stop in bounded time.
#include <functional>
#include <random>

#include "base/rtl/endian.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/sound/sndcategoryint.h"
#include "engine/sound/mp3/tests/mp3writer.h"
#include "engine/sound/snddecodetaskint.h"
#include "engine/sound/sndscriptint.h"
#include "engine/sound/tests/capturedevice.h"
#include "engine/sound/tests/sndasm.h"
#include "engine/sound/tests/sndtest.h"
#include "engine/sound/snddecodetest.h"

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

// A file that decodes to more than memory holds (a loop with trims is
// decoded whole, whatever its size) is cut at the one-shot limit, with a log
// line; its trims then apply to what was kept.
TEST_F(SndHostileStream, AOneShotStopsAtItsLimit) {
    const unsigned FRAMES = 3;
    SndDecodeTestSetOneShotLimit(FRAMES * MP3_FRAME_PCM_BYTES);
    mp3test::FrameSpec sounding;
    for (auto& channels : sounding.granule)
        for (mp3test::GranuleSpec& granule : channels)
            granule.lines = {1, 0, -1, 0};
    const mp3test::Bytes frame = mp3test::WriteFrame(sounding);
    const struct {
        const char* name;
        mp3test::Bytes header;
        unsigned bytes;
    } cases[] = {
        {"plain", {}, FRAMES * MP3_FRAME_PCM_BYTES},
        {"trimmed", {'A', 'M', 'P', 100, 0, 0, 0, 20, 0, 0, 0}, FRAMES * MP3_FRAME_PCM_BYTES - 120 * 2},
    };
    for (const auto& c : cases) {
        mp3test::Bytes data = c.header;
        for (unsigned n = 0; n < 10; ++n)
            data.insert(data.end(), frame.begin(), frame.end());
        CLogCapture log;
        CDecodeTask* task = new CDecodeTaskMp3(data.data(), (unsigned)data.size(), SND_FLAG_LOOPING, nullptr);
        while (task->Step()) {
        }
        EXPECT_EQ(task->m_size, c.bytes) << c.name;
        EXPECT_TRUE(log.Saw(L"Sound: A one-shot decode is cut at 13824 bytes of PCM")) << c.name;
        delete task;
    }
    SndDecodeTestSetOneShotLimit(0);
}

class SndHostileScript : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        LoadCategories(L"[default]\r\nMinSounds=300\r\nMaxSounds=300\r\n"
                       L"[near]\r\nMinSounds=300\r\nMaxSounds=300\r\n3DMode=2\r\n");
        Start(SND_DEVICE_LIBRARY);
    }
};

// Scripts of every family of instructions: sounds with settings and
// envelopes, music, waits and loops, locals, globals and the environment.
std::vector<std::vector<uint8_t>> ValidScripts() {
    std::vector<std::vector<uint8_t>> scripts;
    CSndAsm plays;
    plays.Sound(L"hit").Sound(L"stereo-wind").Sound(L"near");
    plays.Call(SND_OP_SET_VOLUME, {50}).Call(SND_OP_SET_PAN, {-20}).Call(SND_OP_SET_PITCH, {120});
    plays.Call(SND_OP_VOLUME_KEY, {-500, 100}).Call(SND_OP_PAN_KEY, {30, 200}).Call(SND_OP_PITCH_KEY, {80, 300});
    plays.Call(SND_OP_SET_LOOP, {2000}).Call(SND_OP_PLAY, {1}).Call(SND_OP_SET_3D, {2}).Call(SND_OP_PLAY, {2});
    plays.Call(SND_OP_SET_CATEGORY, {(int)SndCategoryKey(L"near")}).Call(SND_OP_SET_DISTANCE, {40});
    plays.Call(SND_OP_PLAY, {0}).Op(SND_OP_WAIT_SOUNDS).Op(SND_OP_END);
    scripts.push_back(plays.Container());

    CSndAsm music;
    music.Sound(L"theme").Sound(L"battle");
    music.Call(SND_OP_PLAY_MUSIC, {0, 1, 2, 3}).Op(SND_OP_PUSH_MUSIC_ALIVE).Op(SND_OP_POP);
    music.Call(SND_OP_SET_MUSIC_STATE, {3}).Op(SND_OP_PUSH_MUSIC_STATE).Call(SND_OP_TEST_MUSIC_BIT, {5});
    music.Op(SND_OP_POP).Op(SND_OP_POP).Call(SND_OP_FADE_MUSIC, {500}).Call(SND_OP_WAIT, {100});
    music.Call(SND_OP_FADE_TYPE, {1, 50, 100}).Call(SND_OP_FADE_OCCLUSION, {30, 200}).Op(SND_OP_STOP_MUSIC);
    music.Call(SND_OP_SET_ENVIRONMENT, {2}).Call(SND_OP_CALLBACK, {0x77});
    scripts.push_back(music.Container());

    CSndAsm loop;
    loop.Sound(L"tick");
    loop.Label("top").Var(SND_OP_PUSH_VAR, 3).Push(1).Op(SND_OP_ADD).Var(SND_OP_STORE_VAR, 3);
    loop.Call(SND_OP_SET_LOCAL, {9, 4}).Call(SND_OP_GET_LOCAL, {9}).Op(SND_OP_POP);
    loop.Call(SND_OP_SET_GLOBAL, {0x4321, 7}).Call(SND_OP_GET_GLOBAL, {0x4321}).Op(SND_OP_POP);
    loop.Call(SND_OP_RANDOM, {1, 30}).Call(SND_OP_RANDOM_OTHER, {0, 3}).Op(SND_OP_POP).Op(SND_OP_WAIT);
    loop.Call(SND_OP_CHECK_RANGE, {2}).Call(SND_OP_PLAY, {0}).Push(5).Op(SND_OP_LESS);
    loop.Jump(SND_OP_JUMP_NOT_ZERO, "top").Push(0).Jump(SND_OP_JUMP_ZERO, "top");
    scripts.push_back(loop.Container());
    return scripts;
}

// Runs the script's context as its sound would, a bounded number of times:
// each run comes back, with a wait no longer than a script may ask.
void RunBounded(const std::vector<uint8_t>& container, const std::string& why) {
    // What the cache takes for a script; anything else goes to the decoder.
    if (container.empty() || RiffGetType((unsigned)container.size(), container.data()) != SND_SCRIPT_RIFF_TYPE)
        return;
    HSndScriptCode code = SndAsmCompile(container);
    HSndScriptContext context = SndScriptCreateContext(code, {1, 2, 3}, 100, 0);
    for (unsigned run = 0; run < 6; ++run) {
        const unsigned wait = SndScriptRun(context);
        ASSERT_LE(wait, 300000u) << why;
        if (!wait)
            break;
    }
    HandleClose(HandleToRec(context));
    HandleClose(HandleToRec(code));
}

TEST_F(SndHostileScript, MutatedScriptsCompileToWhatIsThereAndStopInBoundedTime) {
    const uint8_t boundary[] = {0, 1, 2, 0x7f, 0x80, 0xff, SND_OPS - 1, SND_OPS};
    const uint32_t words[] = {0x7fffffff, 0xffffffff, 0x80000000, 300001, 0x10000};
    std::vector<std::pair<std::string, std::vector<uint8_t>>> variants;
    const std::vector<std::vector<uint8_t>> scripts = ValidScripts();
    for (size_t s = 0; s < scripts.size(); ++s) {
        const std::vector<uint8_t>& valid = scripts[s];
        const std::string name = "script " + std::to_string(s);
        for (size_t cut = 0; cut < valid.size(); cut += 1 + cut / 16)
            variants.push_back({name + " cut at " + std::to_string(cut), {valid.begin(), valid.begin() + (long)cut}});
        for (size_t at = 0; at < valid.size(); at += 3) {
            for (uint8_t value : boundary) {
                std::vector<uint8_t> container = valid;
                container[at] = value;
                variants.push_back({name + " byte " + std::to_string(at) + " = " + std::to_string(value), container});
            }
        }
        for (size_t at = 0; at + 4 <= valid.size(); at += 7) {
            for (uint32_t word : words) {
                std::vector<uint8_t> container = valid;
                LePut32(container.data() + at, word);
                variants.push_back({name + " word " + std::to_string(at) + " = " + std::to_string(word), container});
            }
        }
    }
    std::mt19937 rng(16119);
    for (unsigned n = 0; n < 800; ++n) {
        std::vector<uint8_t> container = scripts[rng() % scripts.size()];
        for (unsigned k = 1 + rng() % 4; k--;) {
            const size_t at = rng() % container.size();
            const unsigned draw = rng();
            container[at] = draw % 2 ? boundary[(draw >> 1) % sizeof(boundary)] : (uint8_t)(draw >> 8);
        }
        variants.push_back({"random " + std::to_string(n), container});
    }
    // No update runs between them: the sounds they start stay, up to their
    // categories' limits, and the voices the system counts free stay as they were.
    for (const auto& [why, container] : variants) {
        CLogCapture log;
        RunBounded(container, why);
    }
}

}  // namespace
