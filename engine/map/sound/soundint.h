// The placed sounds' objects: the interned names, the two lists of playing
// sounds and the sources.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/map/sound/soundapi.h"
#include "engine/sound/sndmain.h"

// Names are interned once for the process, case ignored, so that sources and
// list items carry pointers. Null stands for no name.
const wchar_t* SoundNameAddRef(const wchar_t name[]);
void SoundNameRelease(const wchar_t* name);
// The references the table holds for a name's text; 0 when not interned.
unsigned SoundNameRefs(const wchar_t name[]);

// The request key of the map-wide default sound.
const int SOUND_MIX_DEFAULT_KEY = -1;
const unsigned SOUND_MIX_PLAYING = 4;  // sounds a list plays at most

struct SoundMixItem {
    uint32_t failed;  // starting it gave no handle: not tried again while listed
    uint32_t stamp;   // the list's stamp when last requested
    int key;          // the source's index, or SOUND_MIX_DEFAULT_KEY
    const wchar_t* name;  // held by the source or the map's defaults
    HSound sound;
    float weight;
};

class SoundMix {
public:
    SoundMix() : m_items(10) {}
    SoundMix(const SoundMix&) = delete;
    SoundMix& operator=(const SoundMix&) = delete;
    // Closes the handles; MapDestroy stops every sound itself.
    ~SoundMix();

    void NextFrame() { ++m_stamp; }
    // Adds to the key's weight of this frame.
    void Add(int key, const wchar_t* name, float weight);
    // Drops what was not requested this frame and all but the strongest four,
    // starts the new ones and sets every volume to its share.
    void Update(unsigned soundType);
    void Enable(bool on);
    bool Enabled() const { return m_enabled; }
    const TArray<SoundMixItem>& Items() const { return m_items; }

private:
    void StopAll(unsigned fadeMs);

    bool m_enabled = true;
    uint32_t m_stamp = 0;
    TArray<SoundMixItem> m_items;
};

struct MapSoundSource {
    const wchar_t* blendedName;
    const wchar_t* selectedName;
    float x, y;
    float innerSq, middleSq, outerSq;
};

struct MapSound {
    const wchar_t* defaultBlended = nullptr;
    const wchar_t* defaultSelected = nullptr;
    TArray<MapSoundSource> sources{9};
    SoundMix blended;
    SoundMix selected;
};
