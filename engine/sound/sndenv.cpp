/*
 * Blends the environments of linked ambient sounds into one listener preset, and works out the
 * room levels and occlusion of single 3D sounds. Profile sections fill s_envList, and a sound
 * script's environment code is an index into it. SndEnvUpdate starts from the defaults, adds each
 * source's weighted difference from them, and passes the result on only when it changed. Both
 * record types are handled as flat arrays of 4-byte words, described by tables in member order.
 * SndEnvFrame has to run before a frame's SndEnvOcclusion calls, since it moves the occlusion cap
 * and clears the count of sight tests.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "base/services/profile.h"
#include "engine/sound/sndenvint.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sndscriptint.h"
#include "engine/sound/sndsight.h"
#include "engine/sound/sndsoundint.h"
#include "engine/sound/sndutility.h"

namespace {

// One 4-byte value of a record: its range and the value it starts from.
struct Field {
    bool isInt;
    // Integer limits are kept as floats too; values up to 10000 convert back exactly.
    float min, max;
    float def;
    // False makes Clamp pass the value by, whatever min and max say: a default of 1.5 can then
    // stand beside a range of 0 to 0.
    bool clamped;
};

struct PresetKey {
    const wchar_t* name;
    unsigned index;  // of the key's values: the pans hold three
};

// Entry n describes word n of SndEnvPreset, so the order has to follow the struct's members. The
// static_assert on the record checks its size only: a swapped pair or a wrong isInt would compile
// and read a float's bits as an integer.
const Field PRESET_FIELDS[SND_ENV_PRESET_VALUES] = {
    {true, -10000, 0, -1000, true},       // RoomEffect
    {true, -10000, 0, -100, true},        // RoomEffectHF
    {true, -10000, 0, 0, true},           // RoomEffectLF
    {false, 0.0f, 10.0f, 0.0f, true},     // RoomRolloffFactor
    {false, 0.1f, 20.1f, 1.49f, true},    // DecayTime
    {false, 0.1f, 2.0f, 0.83f, true},     // DecayHFRatio
    {false, 0.1f, 2.0f, 1.0f, true},      // DecayLFRatio
    {true, -10000, 1000, -2602, true},    // Reflections
    {false, 0.0f, 0.3f, 0.007f, true},    // ReflectionsDelay
    {false, -1.0f, 1.0f, 0.0f, true},     // ReflectionsPan x
    {false, -1.0f, 1.0f, 0.0f, true},     // y
    {false, -1.0f, 1.0f, 0.0f, true},     // z
    {false, 0.075f, 0.25f, 0.25f, true},  // EchoTime
    {false, 0.0f, 1.0f, 0.0f, true},      // EchoDepth
    {false, 0.04f, 4.0f, 0.25f, true},    // ModulationTime
    {false, 0.0f, 1.0f, 0.0f, true},      // ModulationDepth
    {true, -10000, 2000, 200, true},      // Reverb
    {false, 0.0f, 1.0f, 0.011f, true},    // ReverbDelay
    {false, -1.0f, 1.0f, 1.0f, true},     // ReverbPan x
    {false, -1.0f, 1.0f, 0.0f, true},     // y
    {false, -1.0f, 1.0f, 0.0f, true},     // z
    {false, 0.0f, 1.0f, 0.0f, true},      // EnvironmentDiffusion
    {false, -100.0f, 0.0f, -5.0f, true},  // AirAbsorptionHF
};

// Runs parallel to PRESET_FIELDS. A pan takes three consecutive entries with one key name, so
// words 9, 10 and 11 read values 0, 1 and 2 of ReflectionsPan.
const PresetKey PRESET_KEYS[SND_ENV_PRESET_VALUES] = {
    {L"RoomEffect", 0},      {L"RoomEffectHF", 0},     {L"RoomEffectLF", 0},    {L"RoomRolloffFactor", 0},
    {L"DecayTime", 0},       {L"DecayHFRatio", 0},     {L"DecayLFRatio", 0},    {L"Reflections", 0},
    {L"ReflectionsDelay", 0}, {L"ReflectionsPan", 0},  {L"ReflectionsPan", 1},  {L"ReflectionsPan", 2},
    {L"EchoTime", 0},        {L"EchoDepth", 0},        {L"ModulationTime", 0},  {L"ModulationDepth", 0},
    {L"Reverb", 0},          {L"ReverbDelay", 0},      {L"ReverbPan", 0},       {L"ReverbPan", 1},
    {L"ReverbPan", 2},       {L"EnvironmentDiffusion", 0}, {L"AirAbsorptionHF", 0},
};

// Same rule as for the presets: entry n belongs to word n of SndSourceEnv.
const Field SOURCE_FIELDS[SND_SOURCE_ENV_VALUES] = {
    {true, -10000, 1000, 0, true},      // Direct
    {true, -10000, 0, 0, true},         // DirectHF
    {true, -10000, 1000, 0, true},      // Room
    {true, -10000, 0, 0, true},         // RoomHF
    {false, 0.0f, 10.0f, 0.0f, true},   // RoomRolloffFactor
    {true, -10000, 0, 0, true},         // Obstruction
    {false, 0.0f, 0.0f, 1.5f, false},   // OcclusionRoomRatio: the device uses a fixed one
    {false, 0.0f, 1.0f, 0.25f, true},   // ObstructionLFRatio
    {true, -10000, 0, 0, true},         // Occlusion
    {false, 0.0f, 1.0f, 0.25f, true},   // OcclusionLFRatio
    {true, -10000, 0, 0, true},         // Exclusion
    {false, 0.0f, 1.0f, 1.0f, true},    // ExclusionLFRatio
};

// Occlusion: sight lines start a little below the listener and are tested
// only beyond 240 units, three a frame at most, each sound every 1.5 to 2 s.
const float LISTENER_DROP = 120.0f;
// Distances are compared squared, which spares a square root for each sound.
const float NEAR_SQ = 240.0f * 240.0f;
const float FAR_SQ = 35942400.0f;  // 5995 units: the deepest occlusion
// The count is compared with <= before it is raised, so periodic checks pass at 0, 1 and 2.
const unsigned TESTS_PER_FRAME = 2;   // more than this defers the periodic checks
const unsigned CHECK_MS = 1500;
const unsigned CHECK_SPREAD_MS = 500;
const float BLOCKED_BELOW = 0.75f;
const float OCCLUDED_NEAR = 0.4f;
const float OCCLUDED_DEPTH = 0.2f;
const float OCCLUSION_RATE = 0.5f;  // per second
const unsigned LOW_QUALITY = 2;     // presets at or below it test no sight lines
const unsigned BLEND_SOURCES = 4;

// One word of a record seen as either type; isInt in the matching table entry tells which member
// holds the value.
union Word {
    int32_t i;
    float f;
};

template <class R>
Word* Words(R* record) {
    return reinterpret_cast<Word*>(record);
}
template <class R>
const Word* Words(const R* record) {
    return reinterpret_cast<const Word*>(record);
}

template <class R>
void SetDefaults(R* record, const Field* fields, unsigned count) {
    for (unsigned n = 0; n < count; ++n) {
        if (fields[n].isInt)
            Words(record)[n].i = (int32_t)fields[n].def;
        else
            Words(record)[n].f = fields[n].def;
    }
}

// Bounds every word whose entry asks for it, integers in integer arithmetic and floats as they
// are.
template <class R>
void Clamp(R* record, const Field* fields, unsigned count) {
    for (unsigned n = 0; n < count; ++n) {
        const Field& field = fields[n];
        if (!field.clamped)
            continue;
        Word& word = Words(record)[n];
        const int32_t lo = (int32_t)field.min, hi = (int32_t)field.max;
        if (field.isInt)
            word.i = word.i < lo ? lo : word.i > hi ? hi : word.i;
        else
            word.f = word.f < field.min ? field.min : word.f > field.max ? field.max : word.f;
    }
}

TArray<SndEnvPreset> s_envList;
SndEnvPreset s_current;
// Linked through a member of the sound itself, so the list allocates nothing and owns no sound.
TList<CSoundImp> s_sources(&CSoundImp::m_envLink);
// Upper bound for the occlusion level of every 3D sound, in millibels; SndEnvFadeOcclusion moves
// it.
CSndFader s_occlusionCap;
unsigned s_frameTests;
ISndSight* s_sight;

// Fills s_current during static initialisation, so SndEnvGetCurrent returns the defaults even
// before the first update.
const struct CurrentInit {
    CurrentInit() { SetDefaults(&s_current, PRESET_FIELDS, SND_ENV_PRESET_VALUES); }
} s_currentInit;

// Appends one preset and fills it word by word. Values are stored as read, without clamping:
// SndEnvUpdate bounds the blend, not its inputs.
void LoadSection(HProfile profile, const wchar_t section[]) {
    SndEnvPreset* preset = s_envList.Add();
    for (unsigned n = 0; n < SND_ENV_PRESET_VALUES; ++n) {
        const Field& field = PRESET_FIELDS[n];
        const PresetKey& key = PRESET_KEYS[n];
        if (field.isInt)
            Words(preset)[n].i = ProfileGetInt(profile, section, key.name, (int)field.def, key.index);
        else
            Words(preset)[n].f = ProfileGetFloat(profile, section, key.name, field.def, key.index);
    }
}

// Toward zero, within what 32 bits hold (NaN gives 0).
int64_t Truncate(float v) {
    // 2^31 is exact as a float while INT32_MAX is not, hence the comparison with >=. So 3e9 gives
    // 2147483647, -2.7 gives -2, and a NaN fails v == v and gives 0.
    const float LIMIT = 2147483648.0f;
    return v >= LIMIT ? INT32_MAX : v <= -LIMIT ? INT32_MIN : v == v ? (int64_t)v : 0;
}

float DistanceSq(const SndVec3& a, const SndVec3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

}  // namespace

unsigned SndEnvLoad(const wchar_t path[]) {
    // A fade of zero length, passed at once, puts the cap at full scale. It stands before the null
    // check so that a call without a file resets the cap too.
    s_occlusionCap.StartFade(1.0f, 0, SndGetNowMs());
    s_occlusionCap.Pass(SndGetNowMs());
    if (!path)
        return 0;
    HProfile profile = ProfileCreate();
    if (!ProfileLoad(profile, path)) {
        unsigned stream;
        // A file named by an archive id is logged by that id, other files by their path. The
        // profile handle is closed on this way out as well.
        if (const unsigned id = ExtractArchiveFileId(path, &stream))
            LogPrintf(LOG_ERROR, "Sound: Failed to load eax init file %#08x", id);
        else
            LogPrintf(LOG_ERROR, L"Sound: Failed to load eax init file %s", path);
        HandleClose(HandleToRec(profile));
        return 0;
    }
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    // The order of sections matters: scripts pick environments by position in the list.
    while (const wchar_t* section = ProfileSectionEnumNext(sections))
        LoadSection(profile, section);
    HandleClose(HandleToRec(sections));
    HandleClose(HandleToRec(profile));
    // Counts the whole list, so environments from an earlier load make this 1 even if the present
    // file has no section.
    return s_envList.Count() != 0;
}

void SndEnvFree() {
    s_envList.Clear();
}

unsigned SndEnvCount() {
    return s_envList.Count();
}

const SndEnvPreset& SndEnvGetCurrent() {
    return s_current;
}

// The default preset still has a room effect of -1000, which is audible, so the level is lowered
// to silence on top of it. The device is told whatever the EAX setting is, because
// SndSetEaxEnabled calls this after it has turned EAX off.
void SndEnvReset() {
    SetDefaults(&s_current, PRESET_FIELDS, SND_ENV_PRESET_VALUES);
    s_current.roomEffect = SND_MILLIBELS_SILENT;
    s_current.roomEffectHF = 0;
    s_current.roomEffectLF = 0;
    SndGetDevice()->SetEnvironment(&s_current);
}

void SndEnvAddSource(CSoundImp* sound) {
    s_sources.Link(sound);
}

// Returns early without environments or sources, which leaves the last blend in force.
void SndEnvUpdate() {
    if (!s_envList.Count() || !s_sources.Head())
        return;
    SndEnvPreset result = {};
    SetDefaults(&result, PRESET_FIELDS, SND_ENV_PRESET_VALUES);
    // The file's integers may lie anywhere in 32 bits: their sums are kept in
    // 64 and each term is bounded before it is truncated.
    int64_t sums[SND_ENV_PRESET_VALUES] = {};
    // Float words are copied along, but only the integer sums are read back below.
    for (unsigned n = 0; n < SND_ENV_PRESET_VALUES; ++n)
        sums[n] = Words(&result)[n].i;
    unsigned taken = 0;
    // A source is counted even when its environment is skipped, so it still takes one of the four
    // places.
    for (CSoundImp* sound = s_sources.Head(); sound && taken < BLEND_SOURCES; sound = s_sources.Next(sound), ++taken) {
        // A script may name an environment the file lacks: it adds nothing.
        const int code = SndScriptGetEnvCode(sound->GetScriptContext());
        if (code < 0 || (unsigned)code >= s_envList.Count())
            continue;
        // The weight is the sound's linear base volume. With weight 0.5, a RoomEffect of -600
        // against the default -1000 adds 200 and gives -800. Weights are not normalised: two
        // sources at weight 1 add 400 each and give -200, and Clamp catches what runs out of
        // range.
        const float weight = MillibelsToVolume(sound->GetBaseVolume());
        const SndEnvPreset& env = s_envList[(unsigned)code];
        for (unsigned n = 0; n < SND_ENV_PRESET_VALUES; ++n) {
            const Field& field = PRESET_FIELDS[n];
            if (field.isInt)
                sums[n] += Truncate(weight * (float)((int64_t)Words(&env)[n].i - (int64_t)field.def));
            else
                Words(&result)[n].f += weight * (Words(&env)[n].f - field.def);
        }
    }
    // The sums are narrowed to 32 bits first, because Clamp works on the record's own words.
    for (unsigned n = 0; n < SND_ENV_PRESET_VALUES; ++n)
        if (PRESET_FIELDS[n].isInt)
            Words(&result)[n].i = (int32_t)std::clamp<int64_t>(sums[n], INT32_MIN, INT32_MAX);
    Clamp(&result, PRESET_FIELDS, SND_ENV_PRESET_VALUES);
    // A bytewise comparison is enough, as the record is exactly 23 words and has no padding. An
    // unchanged blend costs no device call.
    if (!memcmp(&result, &s_current, sizeof(result)))
        return;
    s_current = result;
    if (SndGetEaxEnabled())
        SndGetDevice()->SetEnvironment(&s_current);
}

void SndEnvFrame() {
    if (s_occlusionCap.Fading())
        s_occlusionCap.Pass(SndGetNowMs());
    s_frameTests = 0;
}

void SndEnvFadeOcclusion(float level, unsigned ms) {
    s_occlusionCap.StartFade(level, ms, SndGetNowMs());
}

void SndEnvGetSourceDefaults(SndSourceEnv* env) {
    SetDefaults(env, SOURCE_FIELDS, SND_SOURCE_ENV_VALUES);
}

// Moves one sound's occlusion toward its target. The level of the previous call is read back from
// env->occlusion as the starting point, so the caller has to keep both env and occlusion between
// calls and fill env with SndEnvGetSourceDefaults first.
void SndEnvOcclusion(const SndVec3& position, int effects, SndSourceEnv* env, SndOcclusion* occlusion) {
    const bool eax = SndGetEaxEnabled() != 0;
    env->room = env->roomHF = eax ? effects : SND_MILLIBELS_SILENT;
    const float previous = MillibelsToVolume(env->occlusion);
    const bool first = !occlusion->checked;
    const unsigned now = SndGetNowMs();
    // The signed difference survives the clock's wrap: a check due at 0xFFFFFFFB is 10 ms overdue
    // when now is 5.
    if (first || (int)(now - occlusion->nextCheckMs) > 0) {
        SndVec3 listener = SndGetListenerPosition();
        listener.z -= LISTENER_DROP;
        const float d2 = DistanceSq(position, listener);
        float target = 1.0f;
        // A sound's first test ignores the frame's budget but counts toward it. Without EAX,
        // within 240 units or at quality 0 to 2 no line is tested and the sound goes unoccluded.
        if (s_sight && s_sight->IsMapCreated() && eax && d2 > NEAR_SQ && SndGetQuality() > LOW_QUALITY &&
            (first || s_frameTests <= TESTS_PER_FRAME)) {
            // Only a hit below 0.75 blocks; starting at 1 means a query that leaves hit untouched
            // blocks nothing.
            float hit = 1.0f;
            const bool blocked = s_sight->QueryLineOfSight(listener, position, SND_SIGHT_QUERY_FLAGS, &hit) &&
                                 hit < BLOCKED_BELOW;
            // The random part keeps sounds that started together from testing in the same frames
            // for ever.
            occlusion->nextCheckMs = now + CHECK_MS + RandomGetRange(0, CHECK_SPREAD_MS);
            occlusion->checked = true;
            ++s_frameTests;
            if (blocked) {
                // The target falls from 0.4 toward 0.2 with the squared distance. At half of
                // FAR_SQ, about 4240 units, it is 0.3; past 5995 units it stays at 0.2.
                const float depth = d2 / FAR_SQ;
                target = OCCLUDED_NEAR - OCCLUDED_DEPTH * (depth > 1.0f ? 1.0f : depth);
            }
        }
        occlusion->factor = target;
    }
    float value = occlusion->factor;
    // A sound without an earlier test takes its target at once; later changes move by at most 0.5
    // a second. From 1.0 toward 0.4, a frame of 100 ms reaches 0.95 and the whole way takes 1.2 s.
    if (!first) {
        const float step = OCCLUSION_RATE * SndGetElapsedSec();
        value = previous < value ? (previous + step < value ? previous + step : value)
                                 : (previous - step > value ? previous - step : value);
    }
    const int level = VolumeToMillibels(value > 1.0f ? 1.0f : value);
    // The lower level wins, so the cap can deepen a sound's occlusion but not lift it.
    env->occlusion = level < s_occlusionCap.Level() ? level : s_occlusionCap.Level();
    Clamp(env, SOURCE_FIELDS, SND_SOURCE_ENV_VALUES);
}

// The pointer is kept, not owned: pass null before the object goes away. With null, sounds go
// unoccluded.
void SndSetSight(ISndSight* sight) {
    s_sight = sight;
}
