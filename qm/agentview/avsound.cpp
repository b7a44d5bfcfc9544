/*
 * Turns footsteps, gear, hits, launches and model events into 3D sounds at a world position. A
 * sound's file comes either from the number tables here, through ArchiveFileIdToPath, or from a
 * model's own sound events, through AvSoundPickFile. Plain sounds are started without a handle;
 * those with script values go through PlayWithValues, which sets the values and then closes the
 * handle. Hits share a sliding count in s_crowd, which ages only when a new hit arrives, and a
 * high count can add a crowd sound. AvSoundInit empties that count, and AvSoundDestroy clears the
 * array the file picks reuse.
 */
#include "qm/agentview/avsound.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "base/rtl/rtlmath.h"
#include "engine/sound/sndmain.h"
#include "qm/agentview/avtrigger.h"
#include "qm/agentview/avutil.h"

namespace {

const uint32_t PLAY_NO_HANDLE = SND_FLAG_NO_HANDLE | SND_TYPE_EFFECT;
const uint32_t PLAY_HANDLE = SND_TYPE_EFFECT;

// The model files' sound events. The impact's key is the content's own; the
// others are the test content's, one key a row counted from a base.
const uint32_t EVENT_FOOTSTEP_BASE = 0x5F000000;
const uint32_t EVENT_MODEL[AV_SOUND_MODEL_EVENTS] = {0x300F0AA8, 0x5E000001, 0x5E000002,
                                                     0x5E000003, 0x5E000004, 0x5E000005};
const uint32_t EVENT_HIT_BASE = 0x5D000000;
const uint32_t EVENT_HIT_ANY = 0x371374D6;
const unsigned GROUND_REPEATED = 12, GROUND_REPEATS = 2;  // its row is that ground's

// Gear rustles in the order they are tested, by foot 1 and foot 0.
struct GearFiles {
    uint32_t bit;
    unsigned file[2];  // foot 0, foot 1
};
// AvSoundPlayGear stops at the first row whose bit is set, so the order is a priority: gear bits
// 0x22 play the file of 0x20 and leave that of 0x2 silent.
const GearFiles GEAR[] = {
    {0x20, {230139, 230128}},
    {0x2, {230040, 230029}},
    {0x200, {230106, 230095}},
    {0x40, {230073, 230062}},
};

// Hit files by weapon kind 1-7 and the struck armour bit 0x1 .. 0x200.
const unsigned WEAPON_KINDS = 7;
const unsigned HIT_FILES[WEAPON_KINDS][AV_SOUND_ARMOUR_BITS] = {
    {79815, 87269, 79822, 79828, 175198, 89729, 79839, 79840, 175204, 79839},
    {78310, 111855, 78332, 78343, 175210, 111855, 78354, 78522, 175214, 78354},
    {78959, 78970, 78981, 78986, 175220, 111856, 79008, 79019, 175221, 79008},
    {175238, 175249, 175260, 175271, 175272, 175283, 175294, 175300, 175311, 175294},
    {205556, 205567, 205578, 205589, 205590, 205601, 205612, 205623, 205634, 205612},
    {205645, 205656, 205667, 205678, 205679, 205690, 205701, 205712, 205723, 205701},
    {80405, 79041, 79050, 79504, 175316, 111857, 79085, 79096, 175320, 79085},
};
// Checks the table's declared shape, 7 kinds by 10 armour bits. A row left short would be filled
// up with zeros, and a zero plays nothing.
static_assert(sizeof(HIT_FILES) / sizeof(HIT_FILES[0][0]) == 70);
// The hit file of a kind the pair table lacks, and the crowd's (0 none).
const unsigned DEFAULT_HIT_FILES[AV_SOUND_HIT_KINDS] = {0,      0,      0,      0,      0,      0,
                                                        0,      0,      111858, 107746, 111859, 107738,
                                                        111861, 107742, 111860, 230194};
// Eight numbers for sixteen kinds: the damage kinds 8-15 are zero by default and have no crowd
// sound, like kinds 0, 1 and 6.
const unsigned CROWD_FILES[AV_SOUND_HIT_KINDS] = {0, 0, 78952, 78953, 175227, 205545, 0, 35027};
const unsigned HIT_KIND_OWN = 0, HIT_KIND_OWN_FALLBACK = 3;

const unsigned EFFECT_FILES[SOUND_EFFECTS] = {230194};
const unsigned FILE_LAUNCH = 301114;
const unsigned FILE_SCRIPTED_HIT = 276806;
const unsigned VAR_LAUNCH_MS = 0xF604410C;
const unsigned VAR_HIT_A = 0xD2064289, VAR_HIT_B = 0xD204D98E;
const unsigned VAR_SCRIPTED_KIND = 0x590BA63D, VAR_SCRIPTED_FLAG = 0x590BC47E, VAR_SCRIPTED_ARMOUR = 0x590BC668;
const float LAUNCH_AT = 0.9f;          // of the way to the target
const float LAUNCH_LEAD = 0.22f;       // seconds
const int LAUNCH_MS_MIN = 100;

// The crowd window: four buckets of 1.5 s on the agent views' clock.
const unsigned BUCKETS = 4;
const float BUCKET_SECONDS = 1.5f;
const float BUCKET_RATE = 1 / 1.5f;
// 2 * 4 * 1.5 = 12 s from the start of the oldest bucket. From then on CountHit starts afresh
// rather than retiring buckets one at a time.
const float WINDOW_RESET = 2 * BUCKETS * BUCKET_SECONDS;
const unsigned CROWD_HITS = 16;
const unsigned CROWD_CHANCE = 6;

// A ring of hit counts: head is the oldest bucket, start the clock time at which that bucket
// began, and total the sum of counts. The three must move together when a bucket is retired.
struct Crowd {
    unsigned counts[BUCKETS];
    unsigned head;
    float start;
    unsigned total;
};
Crowd s_crowd;

TArray<const wchar_t*> s_reusableFileArray;  // empty between calls

SndVec3 Vec(Coord3f p) {
    return {p.x, p.y, p.z};
}

uint32_t PlayFlags(uint32_t flags, bool focus) {
    return focus ? flags | SND_FLAG_IMPORTANT : flags;
}

// The result of SndPlay3d is dropped here, so the sound is started with the flag that asks for no
// handle.
void PlayArchiveFile(unsigned fileId, Coord3f position, float distance, bool focus) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
    SndPlay3d(path, PlayFlags(PLAY_NO_HANDLE, focus), Vec(position), distance);
}

// Played with a handle for its script values, which are set before the
// sound is let go.
struct ScriptValue {
    unsigned key;
    int value;
};
void PlayWithValues(const wchar_t file[], Coord3f position, float distance, bool focus, const ScriptValue values[],
                    unsigned count) {
    HSound sound = SndPlay3d(file, PlayFlags(PLAY_HANDLE, focus), Vec(position), distance);
    // No sound was started, so there is nothing to set values on or to close.
    if (!sound)
        return;
    for (unsigned i = 0; i < count; ++i)
        SndSetScriptVariable(sound, values[i].key, values[i].value);
    // Detaching needs the handle, so it comes before the close.
    SndDetach(sound);
    HandleClose(HandleToRec(sound));
}

void PlayArchiveWithValues(unsigned fileId, Coord3f position, float distance, bool focus, const ScriptValue values[],
                           unsigned count) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
    PlayWithValues(path, position, distance, focus, values, count);
}

// Counts a hit into its bucket of the window; the window's total.
unsigned CountHit() {
    Crowd& c = s_crowd;
    const float now = (float)AvTriggerGetClock();
    unsigned bucket;
    if (now - c.start >= WINDOW_RESET) {
        c = {{}, c.head, now, 0};
        bucket = c.head;
    } else {
        // Whole buckets since the start of the oldest one: 4 s gives n = 2, the third bucket from
        // head.
        const unsigned n = (unsigned)((now - c.start) * BUCKET_RATE);
        if (n < BUCKETS) {
            bucket = c.head + n;
        } else {
            // The window has moved on. Retiring n - 3 buckets makes the present one the last of
            // the four: at 7 s n is 4, so one bucket is dropped, start moves on by 1.5 s and the
            // hit falls in the bucket at head + 3.
            for (unsigned k = 0; k < n - (BUCKETS - 1); ++k) {
                c.start += BUCKET_SECONDS;
                // The count leaves the total before it is zeroed; the other way round the total
                // would never come down.
                c.total -= c.counts[c.head];
                c.counts[c.head] = 0;
                c.head = (c.head + 1) % BUCKETS;
            }
            bucket = c.head + BUCKETS - 1;
        }
    }
    // The bucket may run past the end of the ring, so it wraps here: head 3 with n = 2 gives 5,
    // which is bucket 1.
    ++c.counts[bucket % BUCKETS];
    return ++c.total;
}

// One set bit of several, each as likely.
uint32_t PickBit(uint32_t bits) {
    const unsigned n = MathBitCount(bits);
    if (n > 1) {
        // Each pass clears the lowest set bit, so the bit kept is the one after skip others. For
        // 0x15 n is 3; a skip of 2 goes 0x15, 0x14, 0x10 and the answer is 0x10.
        for (unsigned skip = RandomGetUnsigned() % n; skip; --skip)
            bits &= bits - 1;
    }
    return MathLowBitValue(bits);
}

}  // namespace

uint32_t AvSoundFootstepEvent(unsigned index) {
    ASSERT(index < AV_SOUND_FOOTSTEPS);
    // Twenty events a ground, two feet for each of ten footwears. Ground 12 has no events of its
    // own: index 225 is in row 11, loses 200 and becomes 25, the same step on ground 2.
    const unsigned row = index / (2 * AV_SOUND_FOOTWEARS);
    if (row + 1 == GROUND_REPEATED)
        index -= (GROUND_REPEATED - GROUND_REPEATS) * 2 * AV_SOUND_FOOTWEARS;
    return EVENT_FOOTSTEP_BASE + index;
}

uint32_t AvSoundModelEvent(unsigned index) {
    ASSERT(index < AV_SOUND_MODEL_EVENTS);
    return EVENT_MODEL[index];
}

// Two events for each armour bit, side by side: bit position 3 with which 1 is the base plus 7.
uint32_t AvSoundHitEvent(unsigned bitPosition, unsigned which) {
    ASSERT(bitPosition < AV_SOUND_ARMOUR_BITS && which < 2);
    return EVENT_HIT_BASE + 2 * bitPosition + which;
}

void AvSoundInit() {
    s_crowd = {{}, 0, 0, 0};
}

void AvSoundDestroy() {
    s_reusableFileArray.Clear();
}

const wchar_t* AvSoundPickFile(HModel model, uint32_t event) {
    // The array is shared by every pick, so it has to be handed back empty; leftovers would join
    // the next event's choice.
    ASSERT_TEXT(!s_reusableFileArray.Count(), "!s_reusableFileArray.Count()");
    if (!model)
        return nullptr;
    ModelGetSoundPaths(model, event, &s_reusableFileArray);
    const unsigned count = s_reusableFileArray.Count();
    const wchar_t* file = nullptr;
    if (count == 1)
        file = s_reusableFileArray[0];
    else if (count > 1)
        file = s_reusableFileArray[RandomGetUnsigned() % count];
    // This empties an array of pointers, so the picked string itself is not touched and file can
    // still be returned.
    s_reusableFileArray.Trunc(0);
    return file;
}

void AvSoundPlayFootstep(HModel model, unsigned foot, unsigned footwear, unsigned groundType, Coord3f position,
                         bool focus) {
    // Off the terrain the ground is unknown (0): no step is heard there.
    if (!groundType)
        return;
    // Unknown footwear sounds like footwear 2.
    if (!footwear)
        footwear = 2;
    // Ground and footwear count from 1 here. Ground 3, footwear 4, foot 1 gives 40 + 6 + 1 = 47;
    // ground 13 starts at 240 and is dropped by the check below.
    const unsigned index = 2 * AV_SOUND_FOOTWEARS * (groundType - 1) + 2 * (footwear - 1) + foot;
    if (index >= AV_SOUND_FOOTSTEPS)
        return;
    if (const wchar_t* file = AvSoundPickFile(model, AvSoundFootstepEvent(index)))
        AvSoundPlayFile(file, position, focus);
}

void AvSoundPlayGear(unsigned foot, uint32_t gearBits, Coord3f position, bool focus) {
    // The focus character's gear is heard from sound quality 1, everyone else's from 2. The foot
    // is checked because it indexes a pair of files.
    if (SndGetQuality() < (focus ? 1u : 2u) || foot > 1)
        return;
    for (const GearFiles& gear : GEAR) {
        if (gearBits & gear.bit) {
            PlayArchiveFile(gear.file[foot], position, 0, focus);
            return;
        }
    }
}

void AvSoundPlayHit(HModel attacker, unsigned hitKind, uint32_t armourBits, Coord3f position, float distance,
                    bool flagA, bool flagB, bool focus) {
    // Counted before the armour is checked, so a hit refused below still adds to the crowd and may
    // set off its sound. The total includes this hit: the sixteenth in the window is the first
    // that can, at one chance in six.
    const unsigned total = CountHit();
    if (hitKind < AV_SOUND_HIT_KINDS && total >= CROWD_HITS && CROWD_FILES[hitKind] &&
        RandomGetUnsigned() % CROWD_CHANCE == 0)
        PlayArchiveFile(CROWD_FILES[hitKind], position, distance, focus);
    // The struck armour comes from the servers.
    const uint32_t bits = armourBits & ((1u << AV_SOUND_ARMOUR_BITS) - 1);
    if (!bits) {
        AvLogPrintf(LOG_ERROR, "AgentView: hit on armour 0x%x refused", armourBits);
        return;
    }
    // A hit may name several armour pieces; one is picked and used for both the model's events and
    // the file table.
    const uint32_t bit = PickBit(bits);
    const unsigned bitPosition = MathLowBitPos(bit);
    ScriptValue values[2];
    unsigned count = 0;
    if (flagA)
        values[count++] = {VAR_HIT_A, 1};
    if (flagB)
        values[count++] = {VAR_HIT_B, 1};
    if (hitKind == HIT_KIND_OWN) {
        // The attacker's own sound is sought from the particular to the general: the two events of
        // the struck piece, then the one for any piece. If the model has none of them, the hit
        // sounds like weapon kind 3.
        const wchar_t* file = AvSoundPickFile(attacker, AvSoundHitEvent(bitPosition, 0));
        if (!file)
            file = AvSoundPickFile(attacker, AvSoundHitEvent(bitPosition, 1));
        if (!file)
            file = AvSoundPickFile(attacker, EVENT_HIT_ANY);
        if (file) {
            PlayWithValues(file, position, distance, focus, values, count);
            return;
        }
        hitKind = HIT_KIND_OWN_FALLBACK;
    }
    // Weapon kinds choose by armour: kind 3 on bit 0x4 is row 2, position 2, file 78981. Damage
    // kinds have one file whatever was struck, and a kind of 16 or more leaves 0 and is silent.
    unsigned fileId = 0;
    if (hitKind >= 1 && hitKind <= WEAPON_KINDS)
        fileId = HIT_FILES[hitKind - 1][bitPosition];
    else if (hitKind < AV_SOUND_HIT_KINDS)
        fileId = DEFAULT_HIT_FILES[hitKind];
    if (fileId)
        PlayArchiveWithValues(fileId, position, distance, focus, values, count);
}

void AvSoundPlayLaunch(float flightSeconds, Coord3f from, Coord3f to, bool focus) {
    // The script value is the flight time less the lead, in milliseconds: 1.5 s gives about 1280,
    // while 0.3 s would give 80 and is raised to 100.
    const float ms = (flightSeconds - LAUNCH_LEAD) * 1000;
    // A flight time of the servers' beyond what a script value holds counts as the longest.
    const int value = ms > (float)INT32_MAX ? INT32_MAX : ms > LAUNCH_MS_MIN ? (int)ms : LAUNCH_MS_MIN;
    const ScriptValue values[] = {{VAR_LAUNCH_MS, value}};
    PlayArchiveWithValues(FILE_LAUNCH, from + (to - from) * LAUNCH_AT, 0, focus, values, 1);
}

void AvSoundPlayModelEvent(HModel model, unsigned index, Coord3f position, bool focus) {
    if (!model || index >= AV_SOUND_MODEL_EVENTS)
        return;
    if (const wchar_t* file = AvSoundPickFile(model, EVENT_MODEL[index]))
        AvSoundPlayFile(file, position, focus);
}

void AvSoundPlayEffect(unsigned effect, Coord3f position, bool focus) {
    ASSERT_TEXT(effect < SOUND_EFFECTS, "effect < SOUND_EFFECTS");
    PlayArchiveFile(EFFECT_FILES[effect], position, 0, focus);
}

void AvSoundPlayFile(const wchar_t fileName[], Coord3f position, bool focus) {
    SndPlay3d(fileName, PlayFlags(PLAY_NO_HANDLE, focus), Vec(position), 0);
}

void AvSoundPlayScriptedHit(unsigned hitKind, uint32_t armourBits, bool flag, Coord3f position, bool focus) {
    // The three values are sent even when zero, unlike the flags of AvSoundPlayHit. Of several
    // armour bits the highest counts: 0x14 gives 4.
    const ScriptValue values[] = {{VAR_SCRIPTED_KIND, (int)hitKind},
                                  {VAR_SCRIPTED_FLAG, flag ? 1 : 0},
                                  {VAR_SCRIPTED_ARMOUR, (int)MathHighBitPos(armourBits)}};
    PlayArchiveWithValues(FILE_SCRIPTED_HIT, position, 0, focus, values, 3);
}

// Listed damage types map to kinds 8-14, whose file does not depend on the armour; types 7 and 13
// share kind 10. The rest sound like weapon kind 3, which does depend on it.
unsigned AvSoundHitKind(unsigned damageType) {
    switch (damageType) {
        case 3: return 9;
        case 4: return 12;
        case 5: return 13;
        case 6: return 8;
        case 7: return 10;
        case 8: return 14;
        case 11: return 11;
        case 13: return 10;
        default: return 3;
    }
}

// The total as of the last hit. Buckets are retired only in CountHit, so it stays up through a
// quiet spell.
unsigned AvSoundCrowdTotal() {
    return s_crowd.total;
}
