// The agent views' sounds on a recording device: every play the views ask of
// the sound system is recorded (file, flags, position, distance); with
// playing sounds, each also starts as a loaded test sound on the device,
// playing until the test ends it.
#pragma once

#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "engine/sound/snddevice.h"
#include "engine/sound/sndsoundint.h"
#include "engine/sound/tests/recorddevice.h"
#include "engine/sound/tests/sndtest.h"

namespace avtest {

struct Played {
    std::wstring file;
    uint32_t flags;
    SndVec3 position;
    float distance;
};
inline std::vector<Played> s_played;
inline bool s_playing = false;

inline void RecordPlay(const wchar_t filename[], CSoundHandle* handle, SndInfo&& info) {
    s_played.push_back({filename, info.flags, info.position, info.distance});
    if (s_playing)
        TestDataPath(filename, handle, static_cast<SndInfo&&>(info));
}

inline std::wstring ArchivePath(unsigned id) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(id, path, FILE_PSEUDO_PATH_CHARS);
    return path;
}

inline std::wstring Tail(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

class CSoundWorld {
public:
    void Start(bool playing) {
        s_playing = playing;
        SndSetDataPath(RecordPlay);
        SndInstallDevice(SND_DEVICE_LIBRARY, &m_device);
        SndSetDevicePref(SND_DEVICE_LIBRARY);
        SndInit(1);
        s_played.clear();
    }
    void Stop() {
        SndDestroy();
        TestEntriesClear();
        SndSetDevicePref(SND_DEVICE_AUTO);
        SndInstallDevice(SND_DEVICE_LIBRARY, nullptr);
        SndSetDataPath(nullptr);
        SndResetOptions();
        s_playing = false;
    }
    // The files played since the last call.
    std::vector<std::wstring> Files() {
        std::vector<std::wstring> files;
        for (const Played& p : s_played)
            files.push_back(p.file);
        s_played.clear();
        return files;
    }
    // Every sound of the device ends, and the sound system hears of it.
    void EndAll() {
        for (CRecordDevice::Sound* sound : m_device.m_sounds)
            if (sound)
                sound->playing = false;
        SndUpdate();
    }
    CRecordDevice m_device;
};

}  // namespace avtest
