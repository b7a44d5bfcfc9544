// Sound categories: named classes of sounds from the category init file, each
// with a volume offset, a reverb send level, a default sound type and a range
// of how many of its sounds may play at once, which narrows as the system's
// voices fill up.
#pragma once

#include "base/rtl/hash.h"

const unsigned SND_CATEGORY_DEFAULT = 0xd2fa8d3f;
const unsigned SND_CATEGORY_MUSIC = 0x300a2b5b;
const unsigned SND_CATEGORY_NAME_CHARS = 7;

// The key of a name: its first 7 characters, where a-z count as digits of
// radix 23 (k shares a digit with j, v with q, z with x) and the rest as 0.
unsigned SndCategoryKey(const wchar_t name[]);

class CSndCategory {
public:
    int GetVolumeOffset() const { return m_volume; }
    int GetEffects() const { return m_effects; }
    int GetLimit() const { return m_limit; }
    int GetNumPlaying() const { return m_playing; }
    void AddPlaying() { ++m_playing; }
    void RemovePlaying();
    int GetSoundType() const { return m_soundType; }
    int Get3dMode() const { return m_mode3d; }
    int GetSolo() const { return m_solo; }
    int GetMute() const { return m_mute; }
    const char* GetName() const { return m_name; }

    // The hash table's key and link.
    THashKeyIdent m_key;
    THashLink m_link;

    int m_volume = 0;
    int m_effects = 0;
    int m_playing = 0;
    int m_maxSounds = 0;
    int m_limit = 0;
    int m_minSounds = 0;
    int m_soundType = 0;
    int m_mode3d = 0;
    int m_solo = 0;
    int m_mute = 0;
    char m_name[SND_CATEGORY_NAME_CHARS + 1] = {};
};

// The category of the key, or else the default category (made on demand).
CSndCategory* SndCategoryFind(unsigned key);
// Recomputes every category's limit from the voice availability (0..1).
void SndCategoryUpdateLimits(float availability);
void SndCategoryDestroyAll();
