/*
 * Fills a table of sound categories from a profile and works out how many sounds each may play at
 * once. SndLoadCategories comes first, because whether a file was read decides the defaults of
 * categories made later. SndCategoryUpdateLimits then moves the limits with the voice
 * availability, while a solo category holds those of all others at 0. SndCategoryFind answers
 * unknown keys with one shared default category. The table owns its categories until
 * SndCategoryDestroyAll deletes them.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/profile.h"
#include "engine/sound/sndcategoryint.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sndmain.h"

namespace {

// The values of a key the file leaves out.
const int DEFAULT_VOLUME = 0;
const int DEFAULT_EFFECTS = -10000;
const int DEFAULT_MIN_SOUNDS = 4;
const int DEFAULT_MAX_SOUNDS = 8;
// Without a category file every category may play a little more.
const int NO_FILE_MIN_SOUNDS = 4;
const int NO_FILE_LIMIT = 8;
const int NO_FILE_MAX_SOUNDS = 12;

HASHTABLE_DECLARE(CSndCategory, THashKeyIdent, m_link) s_categories;
// Set by any solo section and cleared only in SndCategoryDestroyAll.
bool s_anySolo;
bool s_noCategoryFile;

void UpdateLimit(CSndCategory* category, float availability) {
    // Silencing sets the limit directly, so the rule against single steps below cannot leave it at
    // 1.
    if ((s_anySolo && !category->m_solo) || category->m_mute) {
        category->m_limit = 0;
        return;
    }
    // The file's counts may be any 32-bit values: the range and the steps
    // are reckoned in 64 bits, the limit kept within 32.
    const float range = (float)((int64_t)category->m_maxSounds - category->m_minSounds) * availability;
    // With 4 to 8 sounds, an availability of 0.5 gives 6, and a limit of 8 drops to it. At 0.75
    // the count is 7, one step from 8, so the limit stays.
    const int64_t count = std::clamp<int64_t>(category->m_minSounds + std::llround(range), INT32_MIN, INT32_MAX);
    // A step of one is ignored so that the limit does not flutter.
    if (count - category->m_limit > 1 || category->m_limit - count > 1)
        category->m_limit = (int)count;
}

CSndCategory* FindOrMake(unsigned key) {
    const THashKeyIdent hashKey(key);
    if (CSndCategory* category = s_categories.Find(hashKey))
        return category;
    CSndCategory* category = new CSndCategory;
    category->m_key = hashKey;
    // A category nobody described plays like one the file left at its defaults.
    if (s_noCategoryFile) {
        // Volume and effects keep the zeros of the class here. The limit starts below the maximum
        // and can rise to 12 once UpdateLimit runs with full availability.
        category->m_minSounds = NO_FILE_MIN_SOUNDS;
        category->m_limit = NO_FILE_LIMIT;
        category->m_maxSounds = NO_FILE_MAX_SOUNDS;
    } else {
        category->m_volume = DEFAULT_VOLUME;
        category->m_effects = DEFAULT_EFFECTS;
        category->m_minSounds = DEFAULT_MIN_SOUNDS;
        category->m_maxSounds = category->m_limit = DEFAULT_MAX_SOUNDS;
    }
    if (s_anySolo)
        category->m_limit = 0;  // someone else plays solo
    s_categories.Insert(category);
    return category;
}

void LoadSection(HProfile profile, const wchar_t section[]) {
    // The key covers seven characters, so longer names with the same beginning would fall
    // together.
    if (StrLen(section) > SND_CATEGORY_NAME_CHARS) {
        LogPrintf(LOG_ERROR, L"Sound: Category name '%s' is longer than seven characters", section);
        return;
    }
    // Names with equal keys, such as "j" and "k", share one category, and the later section
    // overwrites the earlier.
    CSndCategory* category = FindOrMake(SndCategoryKey(section));
    category->m_volume = ProfileGetInt(profile, section, L"Volume", DEFAULT_VOLUME);
    category->m_effects = ProfileGetInt(profile, section, L"Effects", DEFAULT_EFFECTS);
    category->m_minSounds = ProfileGetInt(profile, section, L"MinSounds", DEFAULT_MIN_SOUNDS);
    category->m_maxSounds = category->m_limit = ProfileGetInt(profile, section, L"MaxSounds", DEFAULT_MAX_SOUNDS);
    category->m_soundType = ProfileGetInt(profile, section, L"SoundType", 0);
    // The cast turns negative values into huge ones, so one comparison catches both ends of the
    // range.
    if ((unsigned)category->m_soundType >= SND_NUM_TYPES) {
        LogPrintf(LOG_ERROR, L"Sound: Category '%s' has no sound type %d", section, category->m_soundType);
        category->m_soundType = SND_TYPE_BACKGROUND;
    }
    category->m_mode3d = ProfileGetInt(profile, section, L"3DMode", 0);
    category->m_solo = ProfileGetInt(profile, section, L"Solo", 0);
    category->m_mute = ProfileGetInt(profile, section, L"Mute", 0);
    // Sections read before this one drop to 0 at the next SndCategoryUpdateLimits.
    if (category->m_solo)
        s_anySolo = true;
    for (unsigned i = 0; i < SND_CATEGORY_NAME_CHARS; ++i)
        category->m_name[i] = (char)section[i];  // the length is checked above; the rest is zeros
    UpdateLimit(category, SndGetVoiceAvailability());
}

}  // namespace

unsigned SndCategoryKey(const wchar_t name[]) {
    unsigned key = 0, scale = 1;
    bool ended = false;
    for (unsigned i = 0; i < SND_CATEGORY_NAME_CHARS; ++i) {
        // Once the terminator is seen, ended stays set and the characters behind it are not read.
        ended = ended || !name[i];
        const unsigned c = ended || name[i] > 0xff ? 0 : (unsigned)name[i];
        // The scale does not advance either, so "a1b" has the key of "ab". Capitals are skipped in
        // the same way.
        if (c < 'a' || c > 'z')
            continue;  // radix 1, digit 0
        // Closes the gaps left by k, v and z, so digits run from 0 to 22. For "music" they are 11,
        // 19, 17, 8 and 2, lowest first, which add up to 0xa2b5b and give SND_CATEGORY_MUSIC.
        // Seven digits plus the base still fit in 32 bits.
        const unsigned digit = c - 'a' - (c >= 'k') - (c >= 'v') - 4 * (c == 'v') - (c >= 'z') - (c == 'z');
        key += scale * digit;
        scale *= 23;
    }
    return 0x30000000 + key;
}

// Pairs with AddPlaying; one call too many would make the count negative.
void CSndCategory::RemovePlaying() {
    ASSERT_TEXT(m_playing, "m_category->GetNumPlaying()");
    --m_playing;
}

void SndLoadCategories(const wchar_t path[]) {
    s_noCategoryFile = false;
    if (!path || !path[0]) {
        s_noCategoryFile = true;
        return;
    }
    HProfile profile = ProfileCreate();
    if (!ProfileLoad(profile, path)) {
        unsigned fileId = ExtractArchiveFileId(path, nullptr);
        if (fileId)
            LogPrintf(LOG_ERROR, "Sound: Failed to load category init file %#08x", fileId);
        else
            LogPrintf(LOG_ERROR, L"Sound: Failed to load category init file %s", path);
        // A file that cannot be loaded is treated like no file at all, with the wider defaults.
        s_noCategoryFile = true;
    } else {
        HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
        while (const wchar_t* section = ProfileSectionEnumNext(sections))
            LoadSection(profile, section);
        HandleClose(HandleToRec(sections));
    }
    HandleClose(HandleToRec(profile));
}

// Does not return null: the default category is made at the first miss.
CSndCategory* SndCategoryFind(unsigned key) {
    if (CSndCategory* category = s_categories.Find(THashKeyIdent(key)))
        return category;
    return FindOrMake(SND_CATEGORY_DEFAULT);
}

void SndCategoryUpdateLimits(float availability) {
    for (CSndCategory* category = s_categories.Head(); category; category = s_categories.Next(category))
        UpdateLimit(category, availability);
}

// Pointers handed out by SndCategoryFind dangle after this, so no sound may still hold one.
void SndCategoryDestroyAll() {
    while (CSndCategory* category = s_categories.Head()) {
        s_categories.Unlink(category);
        delete category;
    }
    s_anySolo = false;
}
