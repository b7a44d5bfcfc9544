// The sound tests' world: a clock the test moves, sound data that is always
// loaded (mono and stereo 16-bit files at 44.1 kHz, named by the test), the
// recording device installed as both real devices, and a category file the
// test writes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/sound/sndint.h"
#include "engine/sound/sndsoundint.h"
#include "engine/sound/tests/recorddevice.h"

// A loaded sound: "stereo..." names have two channels, the rest one.
class CTestEntry : public CSndEntry {
public:
    CTestEntry(const std::wstring& name, unsigned bytes);
    ~CTestEntry();
    const SndWaveFormat& GetFormat() const override { return m_format; }
    unsigned GetBytes() const override { return m_bytes; }
    SndDeviceSound* CopyBuffer() override;
    void AdvanceFilter(unsigned ms) override { m_filterMs += ms; }
    float GetLevel() const override { return m_level; }
    HDecodeTask NewDecodeTask() override;
    bool PollDecodeTask(HDecodeTask* task, SndDeviceSound** sound) override;
    void MarkInvalid() override { m_invalid = true; }
    void AddStreamBuffers(int count) override { m_streamBuffers += count; }
    bool GetStreamPlace(HDecodeTask, uint64_t* played, uint64_t* length) const override {
        *played = m_streamPlayed;
        *length = m_streamLength;
        return m_streamPlaced;
    }

    SndWaveFormat m_format;
    unsigned m_bytes;
    ISndDevice* m_device;
    SndDeviceSound* m_master;
    unsigned m_filterMs = 0;
    float m_level = 0;
    // Streams: whether tasks can be made, are ready and deliver a sound.
    bool m_tasksFail = false;
    bool m_streamReady = false;
    bool m_streamFails = false;
    bool m_invalid = false;
    int m_streamBuffers = 0;
    // A stream's place as its decode would report it.
    bool m_streamPlaced = false;
    uint64_t m_streamPlayed = 0;
    uint64_t m_streamLength = 0;
    HSndScriptCode m_script = nullptr;  // a sound script instead of sound
};

class SoundTest : public testing::Test {
public:
    static unsigned s_now;  // the test clock

protected:
    // Just before the clock's wrap, so that every test crosses it.
    static const unsigned START_MS = 0xFFFFFF00u;

    void SetUp() override;
    void TearDown() override;

    // Moves the clock by ms and runs one update.
    void Advance(unsigned ms);
    // Runs updates of frameMs until ms have passed.
    void Run(unsigned ms, unsigned frameMs = 20);

    // Writes the category file and loads it.
    void LoadCategories(const std::wstring& text);
    void Start(unsigned pref = SND_DEVICE_LIBRARY);

    CSoundImp* SoundOf(HSound handle);
    CRecordDevice m_library;
    CRecordDevice m_dsound;
    std::wstring m_categoryPath;
};

// The loaded sound of a name (one second long), made on first use.
CTestEntry* TestEntry(const std::wstring& name);
// The world's data path: every file is a test entry, loaded, so its instance
// starts at once on the device in use. Tests of the sound system's callers
// install it themselves and let the entries go before their device does.
void TestDataPath(const wchar_t filename[], CSoundHandle* handle, SndInfo&& info);
void TestEntriesClear();
// Makes the name a sound script: its instances run the container's code.
void TestScript(const std::wstring& name, const std::vector<uint8_t>& container);
