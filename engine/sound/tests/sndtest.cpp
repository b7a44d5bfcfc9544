/*
 * Gives a sound test a world where time moves only when the test advances it and sound data comes
 * from a table of named entries. SetUp installs the clock, the data path and the devices; the test
 * then calls Start and drives updates with Advance or Run. TestDataPath finds or makes the entry
 * for a file and starts an instance on it. TearDown destroys the sound system before the entries.
 */
#include "engine/sound/tests/sndtest.h"

#include <windows.h>

#include <memory>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/handle.h"
#include "engine/sound/sndmaintest.h"
#include "engine/sound/tests/sndasm.h"

unsigned SoundTest::s_now;

namespace {

const unsigned SAMPLE_RATE = 44100;
// 88200 bytes: one second of mono, but half a second of stereo.
const unsigned SECOND_BYTES = SAMPLE_RATE * 2;

std::map<std::wstring, std::unique_ptr<CTestEntry>> s_entries;

unsigned TestClock() {
    return SoundTest::s_now;
}

}  // namespace

// The cache's part: the entry is always loaded, so the instance starts at once.
void TestDataPath(const wchar_t filename[], CSoundHandle* handle, SndInfo&& info) {
    CTestEntry* entry = TestEntry(filename);
    // Read before the call, which hands info over: the order in which arguments are evaluated is
    // not fixed.
    const uint32_t flags = info.flags;
    CSoundImp* sound = CSoundImp::Create(entry, handle, static_cast<SndInfo&&>(info), flags);
    if (!(entry->m_script ? sound->StartScript(entry->m_script) : sound->Start()))
        sound->Delete();
}

void TestEntriesClear() {
    // An entry releases its master through the device that made it, so that device must still
    // exist. Pointers from TestEntry dangle afterwards.
    s_entries.clear();
}

CTestEntry::CTestEntry(const std::wstring& name, unsigned bytes) : m_bytes(bytes), m_device(SndGetDevice()) {
    const uint16_t channels = name.compare(0, 6, L"stereo") == 0 ? 2 : 1;
    m_format = {1, channels, SAMPLE_RATE, SAMPLE_RATE * 2 * channels, (uint16_t)(2 * channels), 16, 0};
    m_master = m_device->CreateSound(0, m_format, bytes, nullptr);
}

CTestEntry::~CTestEntry() {
    if (m_master)
        m_device->ReleaseSound(m_master);
    HandleCloseSafe(HandleToRec(m_script));
}

SndDeviceSound* CTestEntry::CopyBuffer() {
    return m_master ? SndGetDevice()->DuplicateSound(m_master) : nullptr;
}

HDecodeTask CTestEntry::NewDecodeTask() {
    if (m_tasksFail)
        return nullptr;
    return HandleFromRec<HDecodeTask>(
        HandleCreate(new CHandleObject, "HDecodeTask", HANDLE_KEY_DECODETASK, nullptr, nullptr));
}

// Until the stream is ready, returns false and leaves *sound alone. A failed stream counts as
// finished: true, with a null sound.
bool CTestEntry::PollDecodeTask(HDecodeTask* task, SndDeviceSound** sound) {
    EXPECT_TRUE(HandleGetObject(HandleToRec(*task), HANDLE_KEY_DECODETASK));
    if (!m_streamReady)
        return false;
    *sound = m_streamFails ? nullptr : SndGetDevice()->CreateSound(SND_FLAG_STREAMING, m_format, m_bytes, nullptr);
    return true;
}

CTestEntry* TestEntry(const std::wstring& name) {
    std::unique_ptr<CTestEntry>& entry = s_entries[name];
    if (!entry)
        entry = std::make_unique<CTestEntry>(name, SECOND_BYTES);
    return entry.get();
}

void TestScript(const std::wstring& name, const std::vector<uint8_t>& container) {
    CTestEntry* entry = TestEntry(name);
    HandleCloseSafe(HandleToRec(entry->m_script));
    entry->m_script = SndAsmCompile(container, name.c_str());
}

void SoundTest::SetUp() {
    W9xInstall();
    // With 20 ms frames the 13th update crosses the wrap, 256 ms away, and s_now becomes 4.
    s_now = START_MS;
    SndTestSetClock(TestClock);
    SndSetDataPath(TestDataPath);
    SndInstallDevice(SND_DEVICE_LIBRARY, &m_library);
    SndInstallDevice(SND_DEVICE_DSOUND, &m_dsound);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test processes running at the same time off each other's file.
    m_categoryPath = std::wstring(temp) + L"qm-sndcat-" + std::to_wstring(GetCurrentProcessId()) + L".ini";
    LoadCategories(L"");  // a file without categories
}

void SoundTest::TearDown() {
    SndDestroy();
    TestEntriesClear();
    // Options and volumes outlive a teardown: put them back for the next test.
    SndResetOptions();
    SndSetAppActive(1);
    SndSetMasterVolume(1.0f);
    SndSetDevicePref(SND_DEVICE_AUTO);
    // The devices are members of the fixture and die with it, so they are uninstalled here.
    SndInstallDevice(SND_DEVICE_LIBRARY, nullptr);
    SndInstallDevice(SND_DEVICE_DSOUND, nullptr);
    SndSetDataPath(nullptr);
    SndTestSetClock(nullptr);
    DeleteFileW(m_categoryPath.c_str());
}

void SoundTest::Advance(unsigned ms) {
    s_now += ms;
    SndUpdate();
}

// Rounds up to whole frames: Run(50, 20) makes three updates and moves the clock 60 ms. A frameMs
// of 0 would never end.
void SoundTest::Run(unsigned ms, unsigned frameMs) {
    for (unsigned done = 0; done < ms; done += frameMs)
        Advance(frameMs);
}

void SoundTest::LoadCategories(const std::wstring& text) {
    const std::wstring content = L"\xFEFF" + text;
    HANDLE file = CreateFileW(m_categoryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    WriteFile(file, content.data(), (DWORD)(content.size() * sizeof(wchar_t)), &done, nullptr);
    CloseHandle(file);
    SndLoadCategories(m_categoryPath.c_str());
}

void SoundTest::Start(unsigned pref) {
    SndSetDevicePref(pref);
    SndInit(1);
    // The first update measures the frame from the last one of an earlier test.
    SndUpdate();
}

CSoundImp* SoundTest::SoundOf(HSound handle) {
    return static_cast<CSoundHandle*>(HandleGetObject(HandleToRec(handle), HANDLE_KEY_SOUND))->m_sound;
}
