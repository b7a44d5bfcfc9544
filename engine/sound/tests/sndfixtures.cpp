#include "engine/sound/tests/sndfixtures.h"

#include <windows.h>

#include "engine/sound/artistry/artistry.h"
#include "engine/sound/sndcacheint.h"
#include "engine/sound/sndcachetest.h"
#include "engine/sound/snddecodeint.h"

const SndFixtures* SndFixtures::Get() {
    static const SndFixtures* s_fixtures = new SndFixtures;  // its folder stays for the program's life
    return s_fixtures;
}

SndFixtures::SndFixtures() {
    // Returning early leaves the references empty.
    if (!HostFolder::HaveTool("/usr/bin/lame") || !HostFolder::HaveTool("/usr/bin/mpg123") ||
        !HostFolder::HaveTool("/usr/bin/sox"))
        return;
    // The short files cover two sample rates, and a, b and c are the same sound under different
    // paths. Eight seconds at 320 kbit/s make long.mp3 about 320000 bytes, against about 12000 for
    // a short one. The --no-gapless option keeps the encoder's padding in the reference samples.
    const std::string script =
        "cd '" + folder.Unix("") + "'\n"
        "sox -n -r 44100 -c 1 -b 16 short.wav synth 1.5 sine 300:3000 vol 0.5\n"
        "sox -n -r 48000 -c 1 -b 16 short48.wav synth 1.5 sine 300:3000 vol 0.5\n"
        "sox -n -r 44100 -c 1 -b 16 long.wav synth 8 sine 200:2000 vol 0.5\n"
        "lame --quiet -t -m m -b 64 short.wav short.mp3\n"
        "lame --quiet -t -m m -b 64 short48.wav short48.mp3\n"
        "lame --quiet -t -m m -b 320 long.wav long.mp3\n"
        "for f in a b c; do cp short.mp3 $f.mp3; done\n"
        "for f in short short48 long; do mpg123 -q --no-gapless -e s16 -s $f.mp3 > $f.raw 2>/dev/null; done\n";
    if (!folder.Run(script))
        return;
    shortRef = mp3test::PcmFromBytes(folder.Read("short.raw"));
    short48Ref = mp3test::PcmFromBytes(folder.Read("short48.raw"));
    longRef = mp3test::PcmFromBytes(folder.Read("long.raw"));
    shortMp3 = folder.Read("short.mp3");
    // The long file must exceed the streaming threshold, or tests of streamed playback would not
    // reach that path.
    ready = !shortRef.empty() && !short48Ref.empty() && !longRef.empty() &&
            folder.Read("long.mp3").size() > SND_STREAM_ABOVE_BYTES;
}

std::wstring SndFixtures::Path(const std::string& file) const {
    // Each char is widened by itself, which is correct only for ASCII paths.
    const std::string win = folder.Win(file);
    return std::wstring(win.begin(), win.end());
}

void SndDataTest::SetUp() {
    SoundTest::SetUp();
    // The skip leaves SetUp before any device starts, but TearDown still runs.
    if (!s_fixtures->ready)
        GTEST_SKIP() << "lame, mpg123 or sox missing";
    SndSetDataPath(nullptr);  // the cache
    SndInstallDevice(SND_DEVICE_LIBRARY, Device());
    SndInstallDevice(SND_DEVICE_DSOUND, Device());  // where an option change re-creates the device
    Start(SND_DEVICE_LIBRARY);
}

void SndDataTest::TearDown() {
    SndCacheTestSetBudget(0);
    SoundTest::TearDown();
}

HSound SndDataTest::PlayAndWait(const std::string& file, uint32_t flags) {
    HSound sound = SndPlay(s_fixtures->Path(file).c_str(), flags);
    // The wait also ends when the sound is gone, so a file that fails to play does not hold it up.
    EXPECT_TRUE(WaitFor([&] { return !SoundOf(sound) || SoundOf(sound)->GetBuffer(); }));
    return sound;
}

namespace {
const wchar_t ADDON_KEY[] = L"Software\\Quillmoor\\DirectSong";
}  // namespace

bool SndInstallStandInAddon() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    *wcsrchr(exe, L'\\') = 0;
    HKEY written = nullptr;
    // Registry calls return zero on success, so a nonzero result means the key could not be opened
    // for writing.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, ADDON_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &written, nullptr))
        return false;
    // The size is in bytes and includes the terminating null, as REG_SZ requires.
    RegSetValueExW(written, L"MusicPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(exe),
                   (DWORD)((wcslen(exe) + 1) * sizeof(wchar_t)));
    RegCloseKey(written);
    // Unloading comes first so that the load below starts afresh with the new path.
    ArtistryUnload();
    return ArtistryLoad() == 1;
}

void SndRemoveStandInAddon() {
    ArtistryUnload();
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, ADDON_KEY);
}
