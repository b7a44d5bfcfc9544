/*
 * Answers which of a model's sequences plays an animation in a stance, through sets shared by the
 * models of one file name. AnimSetAcquire finds or builds a set, AnimSetLookup turns a stance and
 * animation into a sequence id and index and remembers the entry, and AnimSetRelease gives the set
 * back. One static cache holds the sets, the idle list, the clock and the animation table, which
 * must be installed before the first lookup. A set nobody holds stays for reuse until a later
 * acquire or release finds it idle too long, or the cache is cleared.
 */
#include "qm/agentview/avcharanim.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "base/rtl/time.h"
#include "qm/agentview/avcharanimtest.h"
#include "qm/agentview/avseq.h"
#include "qm/agentview/avutil.h"

namespace {

const unsigned PATH_CHARS = 260;
const unsigned PREFERENCES = 8;
const unsigned CACHE_ENTRIES = CHAR_STANCES * CHAR_ANIMATIONS;
static_assert(CACHE_ENTRIES == 756);
// A resolved entry is its table position plus 1; none is a value no position
// takes, so every entry of a table below ENTRIES_MAX can be answered.
const uint16_t UNRESOLVED = 0, NO_SEQUENCE = 0xFFFF;
const unsigned ENTRIES_MAX = NO_SEQUENCE - 1;
const uint32_t SEQ_ID_BIAS = 0x20000000;
const unsigned SEQ_ID_LETTERS = 23;
const unsigned VARIANT_LETTER_INDEX = 19;

// The preferences are positions in STANCES, best first, and each row starts with its own stance.
// Reordering the rows would therefore break every preference list.
struct Stance {
    char letter;
    uint8_t preferences[PREFERENCES];
};
const Stance STANCES[CHAR_STANCES] = {
    {'u', {0, 1, 9, 5, 3, 4, 8, 7}}, {'s', {1, 9, 5, 0, 3, 4, 8, 7}}, {'w', {2, 1, 9, 5, 0, 3, 4, 7}},
    {'h', {3, 4, 2, 1, 9, 0, 8, 7}}, {'b', {4, 1, 2, 9, 0, 3, 8, 7}}, {'t', {5, 1, 7, 8, 0, 4, 3, 9}},
    {'p', {6, 3, 4, 0, 1, 8, 7, 9}}, {'r', {7, 1, 2, 8, 9, 0, 4, 3}}, {'c', {8, 7, 1, 2, 9, 0, 3, 4}},
    {'d', {9, 1, 2, 5, 0, 3, 8, 4}}, {'y', {10, 3, 8, 2, 1, 0, 7, 9}}, {'a', {11, 5, 1, 8, 2, 7, 3, 9}},
};

// Special idles: ids of the model with (id - 0x30000000) mod 23 = 4 that are
// one of these, ascending.
const uint32_t SPECIAL_IDLES[] = {0x3036f616, 0x313ac9d1, 0x358f8a7b, 0x48a1b171, 0x5e4178ff, 0xbec590c6};
// The remainder test spares most ids the search in SPECIAL_IDLES, so an id added to that list must
// leave remainder 4 as well as keep the order.
const uint32_t SPECIAL_IDLE_BIAS = 0x30000000;
const unsigned SPECIAL_IDLE_RESIDUE = 4;

// The position of a letter among the 23 of sequence ids: a to z without k, v and z twice.
unsigned LetterValue(char c) {
    // The subtractions close the gaps of the skipped letters: s is 18 - 1 = 17, w is 22 - 1 - 1 =
    // 20. The twelve stance letters get distinct values below 23, so the ids of one base never
    // collide between stances.
    return (unsigned)(c - 'a') - (c >= 'k') - (c >= 'v') - 4 * (c == 'v') - (c >= 'z') - (c == 'z');
}

unsigned DefaultClock() {
    return TimeGetMs();
}

}  // namespace

// The set is its own hash key through its base class, so its name must stay unchanged while it is
// in the table.
struct CharAnimSet : THashKeyStr {
    struct Entry {
        uint32_t id;
        int32_t first;
        int32_t count;
    };
    // One reference belongs to the cache and one to each acquire; a set with a single holder
    // counts 2.
    int refCount = 0;
    TArray<Entry> m_dataArray;  // runs of one id, in the model's order
    // Indexed by stance + CHAR_STANCES * animation, so stance 2 of animation 3 is at 38. Zero
    // filling makes every slot start as UNRESOLVED.
    uint16_t cache[CACHE_ENTRIES] = {};
    TArray<uint32_t> attachKeys;  // ascending
    TArray<uint32_t> specialIdles;
    THashLink hashLink;
    TLink idleLink;
    // Clock value at the last release; it means something only while the set is on the idle list.
    unsigned idleSince = 0;

    // The entry of the id (binary search over ids taken as ascending), or -1.
    int Find(uint32_t id) const {
        unsigned lo = 0, hi = m_dataArray.Count();
        while (lo < hi) {
            const unsigned mid = lo + (hi - lo) / 2;
            if (m_dataArray[mid].id < id)
                lo = mid + 1;
            else
                hi = mid;
        }
        // Here lo is the first entry not below the id, or the count when all are below it.
        return lo < m_dataArray.Count() && m_dataArray[lo].id == id ? (int)lo : -1;
    }
};

namespace {

struct Cache {
    HASHTABLE_DECLARE(CharAnimSet, THashKeyStr, hashLink) sets;
    LIST_DECLARE(CharAnimSet, idleLink) idle;  // oldest first; only the cache's reference
    unsigned lastExpiry = 0;
    bool expiryStarted = false;
    unsigned (*clock)() = DefaultClock;
    const AnimSetAnimation* animations = nullptr;
};
Cache s_cache;

void Destroy(CharAnimSet* set) {
    s_cache.sets.Unlink(set);
    set->idleLink.Unlink();
    delete set;
}

void Drop(CharAnimSet* set) {
    ASSERT(set->refCount > 0);
    if (--set->refCount == 0)
        Destroy(set);
}

void Expire() {
    const unsigned now = s_cache.clock();
    // Unsigned differences stay right when the clock wraps. The separate started flag lets the
    // first sweep run whatever the clock reads.
    if (s_cache.expiryStarted && now - s_cache.lastExpiry < ANIMSET_EXPIRY_MS)
        return;
    s_cache.expiryStarted = true;
    s_cache.lastExpiry = now;
    for (CharAnimSet *set = s_cache.idle.Head(), *next; set; set = next) {
        // The successor is read first, because Drop can delete the set.
        next = s_cache.idle.Next(set);
        if (now - set->idleSince > ANIMSET_IDLE_MS)
            Drop(set);
    }
}

CharAnimSet* Build(HModel model, const wchar_t name[], bool specialIdles) {
    CharAnimSet* set = new CharAnimSet;
    set->SetStringCopy(name);
    TArray<uint32_t> ids;
    ModelGetSequences(model, &ids);
    for (unsigned i = 0; i < ids.Count(); ++i) {
        // Fetched anew on each pass, since Add may move the array. Adjacent equal ids merge into
        // one run: ids A, A, B give {A, 0, 2} and {B, 2, 1}.
        CharAnimSet::Entry* last = set->m_dataArray.Count() ? &set->m_dataArray[set->m_dataArray.Count() - 1] : nullptr;
        if (last && last->id == ids[i]) {
            ++last->count;
            continue;
        }
        set->m_dataArray.Add({ids[i], (int32_t)i, 1});
        if (specialIdles && (ids[i] - SPECIAL_IDLE_BIAS) % SEQ_ID_LETTERS == SPECIAL_IDLE_RESIDUE &&
            std::binary_search(std::begin(SPECIAL_IDLES), std::end(SPECIAL_IDLES), ids[i]))
            set->specialIdles.Add(ids[i]);
    }
    // Model files come from outside: the entries beyond what an answer holds are left out.
    if (set->m_dataArray.Count() > ENTRIES_MAX) {
        AvLogPrintf(LOG_ERROR, L"AgentView: %u sequence ids of %s, the first %u kept", set->m_dataArray.Count(), name,
                    ENTRIES_MAX);
        set->m_dataArray.Trunc(ENTRIES_MAX);
    }
    ModelGetAttachKeys(model, &set->attachKeys);
    // AnimSetHasAttachKey searches this array by halves and needs it sorted.
    std::sort(set->attachKeys.begin(), set->attachKeys.end());
    return set;
}

// The answer of a resolved entry (1-based).
int Answer(const CharAnimSet* set, uint16_t resolved, uint32_t* seqId, int* seqIndex) {
    // The cache keeps the run and not the index, so repeated lookups still vary: a run with first
    // 4 and count 3 gives 4, 5 or 6.
    const CharAnimSet::Entry& e = set->m_dataArray[resolved - 1];
    *seqId = e.id;
    *seqIndex = e.first + (e.count >= 2 ? (int)(RandomGetUnsigned() % (unsigned)e.count) : 0);
    return 1;
}

int None(uint32_t* seqId, int* seqIndex) {
    *seqId = SEQ_NONE;
    *seqIndex = 0;
    return 0;
}

}  // namespace

// Keeps the pointer, not a copy, so the rows must outlive their use. Slots already resolved are
// not looked up again when another table is installed.
void AnimSetInstallAnimations(const AnimSetAnimation rows[CHAR_ANIMATIONS]) {
    s_cache.animations = rows;
}

char AnimSetStanceLetter(unsigned stance) {
    ASSERT(stance < CHAR_STANCES);
    return STANCES[stance].letter;
}

const uint8_t* AnimSetStancePreferences(unsigned stance) {
    ASSERT(stance < CHAR_STANCES);
    return STANCES[stance].preferences;
}

uint32_t AnimSetSequenceId(uint32_t baseId, unsigned stance) {
    // Computed modulo 2^32. Base 100 in stance 0 (letter u, 19) gives 2300 + 19 - 0x20000000 =
    // 0xE000090F.
    return baseId * SEQ_ID_LETTERS + LetterValue(AnimSetStanceLetter(stance)) - SEQ_ID_BIAS;
}

CharAnimSet* AnimSetAcquire(HModel model, bool specialIdles) {
    ASSERT(model);
    // Sweeping before the search means that the set found below cannot be deleted by this call's
    // sweep.
    Expire();
    wchar_t name[PATH_CHARS];
    ModelGetFileName(model, PATH_CHARS, name);
    const THashKeyStr key(name);
    CharAnimSet* set = s_cache.sets.Find(key);
    if (set) {
        // Off the idle list before it is handed out, or a later sweep would drop the cache's
        // reference to a set in use.
        set->idleLink.Unlink();
    } else {
        // A long name is cut to the cache key's length, as the model system keeps it.
        set = Build(model, name, specialIdles);
        s_cache.sets.Insert(set);
        set->refCount = 1;  // the cache's
    }
    ++set->refCount;
    return set;
}

void AnimSetRelease(CharAnimSet* set) {
    ASSERT(set);
    Expire();
    // The caller must own a reference from AnimSetAcquire. The cache's own then keeps the set
    // alive through this drop, so its count can still be read below.
    Drop(set);
    if (set->refCount == 1) {
        set->idleSince = s_cache.clock();
        s_cache.idle.Link(set);
    }
}

// Sets still held are not on the idle list and stay. The next acquire or release sweeps at once,
// whatever the time since the last sweep.
void AnimSetClearCache() {
    while (CharAnimSet* set = s_cache.idle.Head()) {
        ASSERT_TEXT(set->refCount == 1, "ptr->GetRefCount() == 1");
        Drop(set);
    }
    s_cache.expiryStarted = false;
}

int AnimSetLookup(CharAnimSet* set, unsigned stance, unsigned animation, uint32_t* seqId, int* seqIndex) {
    ASSERT(set && s_cache.animations);
    if (stance >= CHAR_STANCES || animation >= CHAR_ANIMATIONS) {
        AvLogPrintf(LOG_ERROR, "AgentView: no animation %u in stance %u", animation, stance);
        return None(seqId, seqIndex);
    }
    // A reference into the cache, so the assignments below record the result, a failure included,
    // and the search runs once per slot.
    uint16_t& resolved = set->cache[stance + CHAR_STANCES * animation];
    if (resolved == NO_SEQUENCE)
        return None(seqId, seqIndex);
    if (resolved != UNRESOLVED)
        return Answer(set, resolved, seqId, seqIndex);
    const AnimSetAnimation& row = s_cache.animations[animation];
    // A later base id is tried only after all fallbacks of the earlier one have failed in every
    // stance allowed to them.
    for (uint32_t base : row.baseIds) {
        if (base == SEQ_NONE)
            continue;
        for (unsigned attempt = 0; attempt <= SEQ_FALLBACKS; ++attempt) {
            const uint32_t id = SeqGetFallback(base, attempt);
            if (id == SEQ_NONE)
                continue;
            bool tried[CHAR_STANCES] = {};
            // A row with exactStance accepts only the asked stance at attempt 0; from attempt 1 on
            // the other stances count too.
            const unsigned preferences = attempt == 0 && row.exactStance ? 1 : PREFERENCES;
            const uint8_t* order = STANCES[stance].preferences;
            for (unsigned i = 0; i < CHAR_STANCES; ++i) {
                unsigned s;
                if (i < preferences) {
                    s = order[i];
                } else if (preferences == 1) {
                    break;
                } else {
                    // Then every stance not tried yet, the lowest first.
                    s = 0;
                    // Ends because fewer than CHAR_STANCES stances are marked at this point. For
                    // stance 2 the eight preferences are followed by 6, 8, 10 and 11.
                    while (tried[s])
                        ++s;
                }
                tried[s] = true;
                const int entry = set->Find(AnimSetSequenceId(id, s));
                if (entry >= 0) {
                    resolved = (uint16_t)(entry + 1);
                    return Answer(set, resolved, seqId, seqIndex);
                }
            }
        }
    }
    resolved = NO_SEQUENCE;
    return None(seqId, seqIndex);
}

// Unlike AnimSetLookup this needs no animation table, remembers nothing and returns the first
// sequence of the run, not a random one. It tries the stance's three best preferences, then the id
// with letter value 19, which is that of stance 0.
int AnimSetFindVariant(CharAnimSet* set, unsigned stance, uint32_t baseId, int* seqIndex) {
    ASSERT(set);
    if (stance >= CHAR_STANCES) {
        AvLogPrintf(LOG_ERROR, "AgentView: no stance %u", stance);
        *seqIndex = 0;
        return 0;
    }
    const uint8_t* order = STANCES[stance].preferences;
    const uint32_t candidates[] = {
        AnimSetSequenceId(baseId, order[0]),
        AnimSetSequenceId(baseId, order[1]),
        AnimSetSequenceId(baseId, order[2]),
        baseId * SEQ_ID_LETTERS + VARIANT_LETTER_INDEX - SEQ_ID_BIAS,
    };
    for (uint32_t id : candidates) {
        const int entry = set->Find(id);
        if (entry >= 0) {
            *seqIndex = set->m_dataArray[entry].first;
            return 1;
        }
    }
    *seqIndex = 0;
    return 0;
}

bool AnimSetHasAttachKey(const CharAnimSet* set, uint32_t key) {
    return std::binary_search(set->attachKeys.begin(), set->attachKeys.end(), key);
}

uint32_t AnimSetRandomIdle(const CharAnimSet* set) {
    const unsigned count = set->specialIdles.Count();
    // SEQ_NONE also comes back for a set built without special idles.
    return count ? set->specialIdles[RandomGetUnsigned() % count] : SEQ_NONE;
}

int AnimSetGetRefCount(const CharAnimSet* set) {
    return set->refCount;
}

unsigned AnimSetCacheCount() {
    unsigned count = 0;
    for (CharAnimSet* set = s_cache.sets.Head(); set; set = s_cache.sets.Next(set))
        ++count;
    return count;
}

void AnimSetSetClock(unsigned (*clock)()) {
    // Null restores the default clock. Times already stored are not converted, so idle ages mix
    // two clocks if sets are idle during the change.
    s_cache.clock = clock ? clock : DefaultClock;
}
