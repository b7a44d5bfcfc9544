// Sound files for the data path's tests, made once per program by this
// host's sox and lame, with mpg123's decoding of each as the reference:
// a 1.5 s mono sweep at 44.1 kHz (decoded whole), the same at 48 kHz, and an
// 8 s one at 320 kbit/s (above the streaming size). Without the encoder's
// information frame, which the reference would skip.
#pragma once

#include <string>

#include "engine/sound/mp3/tests/mp3testutil.h"
#include "engine/sound/tests/sndtest.h"
#include "tools/hostrun/hostfolder.h"

struct SndFixtures {
    // Built on first use; ready is false when the host tools are missing.
    static const SndFixtures* Get();

    std::wstring Path(const std::string& file) const;

    HostFolder folder{"qm-sndcache"};
    bool ready = false;
    mp3test::Pcm shortRef, short48Ref, longRef;
    mp3test::Bytes shortMp3;

private:
    SndFixtures();
};

// The stand-in music add-on, copied beside the tests, named in the registry
// and loaded (true when it loaded); the second call removes it again.
bool SndInstallStandInAddon();
void SndRemoveStandInAddon();

// The sound system with the cache as its data path, playing on the device a
// test gives as the audio-library device; skipped without the fixtures.
class SndDataTest : public SoundTest {
protected:
    static void SetUpTestSuite() { s_fixtures = SndFixtures::Get(); }
    static inline const SndFixtures* s_fixtures;
    virtual ISndDevice* Device() = 0;
    void SetUp() override;
    void TearDown() override;

    // Updates at 20 ms frames while the decode thread works, until done() or 10 s.
    template <class DONE>
    bool WaitFor(DONE done) {
        for (int i = 0; i < 2000; ++i) {
            if (done())
                return true;
            Advance(20);
            Sleep(5);
        }
        return done();
    }
    // Plays a file of the fixtures and waits until it sounds (or was refused).
    HSound PlayAndWait(const std::string& file, uint32_t flags);
    static void Close(HSound sound) { HandleClose(HandleToRec(sound)); }
};
