#include "qm/agentview/avseq.h"
#include "qm/agentview/avseqtest.h"

#include <limits>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/hash.h"
#include "base/rtl/random.h"

namespace {

// Unused places in fallback hold SEQ_NONE and come last, since attempt n reads fallback[n - 1].
// SEQ_NONE in variants keeps the record out of the pairs given to the model system.
struct SeqFallback {
    uint32_t id;
    uint32_t fallback[SEQ_FALLBACKS];
    uint32_t variants;  // what the letter variants fall back to
};

const uint32_t N = SEQ_NONE;
const uint32_t IDLE_VARIANTS = 0x9f04883f;
// Records can name each other: 0x3712868a falls back to 0x33e46f23, which falls back to
// 0x3712868a. A walk from record to record might not end, so a lookup takes a single step from the
// id asked for.
const SeqFallback s_fallbacks[] = {
    {0x337c96c1, {0x3712868a, N}, IDLE_VARIANTS},       {0x34d2901f, {0x337c96c1, 0x3712868a}, IDLE_VARIANTS},
    {0x30213bc4, {0x3001eff5, N}, IDLE_VARIANTS},       {0x3001dcfe, {0x337c96c1, 0x3712868a}, IDLE_VARIANTS},
    {0x33e47bf0, {N, N}, N},                            {0x3001eff5, {0x338019b5, N}, IDLE_VARIANTS},
    {0x37128598, {0x3712868a, 0x33e46f23}, N},          {0x33e46e31, {0x33e46f23, N}, N},
    {0x370d234d, {0x33e48d3c, N}, N},                   {0x372f7bdc, {0x33e48df5, N}, N},
    {0x30022d0d, {0x3001ce8e, N}, N},                   {0x3001ce8e, {0x3001eff5, N}, IDLE_VARIANTS},
    {0x3011e7b1, {0x337c96c1, N}, IDLE_VARIANTS},       {0x35b1c59c, {0x33e46f23, N}, N},
    {0x365bd0e4, {0x365bea51, 0x365be353}, IDLE_VARIANTS}, {0x37136d6f, {0x371386dc, 0x365bea51}, IDLE_VARIANTS},
    {0x372d0c35, {0x372d25a2, 0x365bea51}, IDLE_VARIANTS}, {0x35a3bf31, {0x365be353, 0x365bea51}, IDLE_VARIANTS},
    {0x365bea51, {0x37316ac3, 0x365be353}, IDLE_VARIANTS}, {0x371386dc, {0x365bea51, 0x365be353}, IDLE_VARIANTS},
    {0x372d25a2, {0x365bea51, 0x365be353}, IDLE_VARIANTS}, {0x304ed229, {0x365bea51, 0x365be353}, IDLE_VARIANTS},
    {0x304fef53, {0x365bea51, 0x365be353}, IDLE_VARIANTS}, {0x37316ac3, {0x365bea51, 0x365be353}, IDLE_VARIANTS},
    {0x300025fb, {0x33e46f23, N}, N},                   {0x33e48d3c, {0x33e46f23, N}, N},
    {0x305ea15b, {0x30321b82, 0x3158bd67}, IDLE_VARIANTS}, {0x34249693, {0x35731eb7, 0x305009be}, IDLE_VARIANTS},
    {0x30398267, {0x305009be, 0x337c96c1}, IDLE_VARIANTS}, {0x3160244c, {0x30398267, 0x305009be}, IDLE_VARIANTS},
    {0x305009be, {0x3176aba3, 0x337c96c1}, IDLE_VARIANTS}, {0x3176aba3, {0x305009be, 0x337c96c1}, IDLE_VARIANTS},
    {0x3869a0d8, {0x3712868a, N}, N},                   {0x37306e37, {0x305009be, 0x337c96c1}, IDLE_VARIANTS},
    {0x30500ff1, {0x37306e37, 0x337c96c1}, IDLE_VARIANTS}, {0x35621277, {0x35731eb7, 0x305009be}, IDLE_VARIANTS},
    {0x30321b82, {0x3158bd67, 0x3712868a}, IDLE_VARIANTS}, {0x3158bd67, {0x30321b82, 0x3712868a}, IDLE_VARIANTS},
    {0x36557af2, {0x30321b82, 0x3158bd67}, IDLE_VARIANTS}, {0x3719e6e0, {0x30321b82, 0x33e46f23}, IDLE_VARIANTS},
    {0x300f0b66, {0x3712868a, N}, N},                   {0x3712868a, {0x33e46f23, N}, N},
    {0x33d7112b, {0x300f0b66, 0x3712868a}, N},          {0x33e46f23, {0x3712868a, N}, N},
    {0x370d243f, {0x33d7112b, N}, N},                   {0x372f7cce, {0x370d243f, N}, N},
    {0x338019b5, {N, N}, N},                            {0x36ff1a97, {0x304fef10, 0x33e46f23}, IDLE_VARIANTS},
    {0x304fef10, {0x36ff1a97, 0x33e46f23}, IDLE_VARIANTS}, {0x33e48df5, {0x33e48d3c, 0x33e46f23}, N},
    {0x36738a6d, {0x338019b5, N}, N},                   {0x31b7057b, {0x300025fb, 0x33e46f23}, N},
    {0x33bbd495, {0x300f0b66, 0x305009be}, IDLE_VARIANTS}, {0x337428c9, {0x365be353, N}, IDLE_VARIANTS},
    {0x3712c1c2, {0x365be353, N}, IDLE_VARIANTS},       {0x372c6088, {0x365be353, N}, IDLE_VARIANTS},
    {0x365be353, {0x365bea51, 0x337428c9}, IDLE_VARIANTS},
};
const unsigned FALLBACKS = sizeof(s_fallbacks) / sizeof(s_fallbacks[0]);
static_assert(FALLBACKS == 57);

// Finds the first power of two above the count and doubles it: 57 records give 64, then 128. The
// power of two lets SLOTS - 1 mask the hash, and a table less than half full leaves an empty slot
// to end every probe.
constexpr unsigned SlotCount(unsigned records) {
    unsigned above = 1;
    while (above <= records)
        above <<= 1;
    return above * 2;
}
const unsigned SLOTS = SlotCount(FALLBACKS);
static_assert(SLOTS == 128);

// Folds the alphabet into the indexes 0 to 22, which fit the factor 23 in SeqVariantId. Some
// letters share one: k has j's 9, v has q's 15 and z has x's 21. For 'w' the sum is 22 - 1 - 1 =
// 20. The eight variant letters all get different indexes.
constexpr unsigned LetterIndex(char c) {
    int i = c - 'a';
    i -= c >= 'k';
    i -= c >= 'v';
    i -= c == 'v' ? 4 : 0;
    i -= c == 'z';
    i -= c >= 'z';
    return (unsigned)i;
}
static_assert(LetterIndex('b') == 1 && LetterIndex('h') == 7 && LetterIndex('w') == 20 && LetterIndex('s') == 17 &&
              LetterIndex('u') == 19 && LetterIndex('t') == 18 && LetterIndex('p') == 14 && LetterIndex('d') == 3);

// The records in an open-addressing table keyed by sequence id.
struct FallbackMap {
    const SeqFallback* slots[SLOTS] = {};

    FallbackMap() {
        for (const SeqFallback& f : s_fallbacks) {
            unsigned slot = HashDword(f.id) & (SLOTS - 1);
            // A taken slot passes the record on to the next, wrapping from 127 to 0. Find walks
            // the same path, so if an id were listed twice the earlier record would win.
            while (slots[slot])
                slot = (slot + 1) & (SLOTS - 1);
            slots[slot] = &f;
        }
    }
    const SeqFallback* Find(uint32_t id) const {
        // Nothing is removed from the table, so the first empty slot on the path proves the id
        // absent.
        for (unsigned slot = HashDword(id) & (SLOTS - 1); slots[slot]; slot = (slot + 1) & (SLOTS - 1)) {
            if (slots[slot]->id == id)
                return slots[slot];
        }
        return nullptr;
    }
};

const FallbackMap& Map() {
    // Built at the first call, so a lookup made while other globals are still being initialised
    // finds the table filled.
    static const FallbackMap s_map;
    return s_map;
}

const unsigned LETTERS = 8;

// Every letter variant of a record with a stand-in for its variants goes to
// the model system once, while globals are initialised: the model plays a
// variant it lacks as that stand-in.
struct VariantPairs {
    uint32_t pairs[FALLBACKS * LETTERS][2];
    unsigned count = 0;

    VariantPairs() {
        for (const SeqFallback& f : s_fallbacks) {
            if (f.variants == SEQ_NONE)
                continue;
            for (unsigned i = 0; i < LETTERS; ++i) {
                // SEQ_VARIANT_LETTERS is defined further down, but a constant array is filled
                // before any global's constructor runs.
                pairs[count][0] = SeqVariantId(f.id, SEQ_VARIANT_LETTERS[i]);
                pairs[count][1] = f.variants;
                ++count;
            }
        }
        ModelSeqSetFallbacks(count, pairs);
    }
};
const VariantPairs s_variantPairs;

}  // namespace

const char SEQ_VARIANT_LETTERS[9] = "bhwsutpd";

uint32_t SeqGetFallback(uint32_t seqId, unsigned attempt) {
    ASSERT_TEXT(attempt <= SEQ_FALLBACKS, "attempt <= SEQ_FALLBACKS");
    if (!attempt)
        return seqId;
    const SeqFallback* f = Map().Find(seqId);
    // For 0x337c96c1 attempt 1 gives 0x3712868a and attempt 2 gives SEQ_NONE. An id without a
    // record gives SEQ_NONE for both.
    return f ? f->fallback[attempt - 1] : SEQ_NONE;
}

unsigned SeqLetterIndex(char letter) {
    ASSERT(letter >= 'a' && letter <= 'z');
    return LetterIndex(letter);
}

uint32_t SeqVariantId(uint32_t seqId, char letter) {
    // Each sequence id gets a run of 23 numbers, one per letter index: id 1 with 'w' gives
    // 0xE0000000 + 23 + 20 = 0xE000002B. Real ids overflow 32 bits here, and the unsigned sum
    // simply wraps.
    return 0xE0000000u + seqId * 23u + SeqLetterIndex(letter);
}

int SeqFindIndex(HModel model, uint32_t seqId, unsigned variant) {
    unsigned count = 0, first = 0;
    ModelSeqFind(model, seqId, &count, &first);
    if (!count)
        return -1;
    if (count == 1)
        return (int)first;
    // Relies on sequences with the same id lying side by side from first on. With first 10, count
    // 3 and variant 5 the pick is 4 % 3 = 1, so index 11.
    const unsigned pick = variant ? (variant - 1) % count : RandomGetUnsigned() % count;
    return (int)(first + pick);
}

float SeqGetDuration(HModel model, int seqIndex) {
    // The -1 of SeqFindIndex must be caught before the cast, which would make it a huge index.
    if (seqIndex < 0)
        return 1.0f;
    ModelSeqInfo info;
    ModelSeqGetInfo(model, (unsigned)seqIndex, &info);
    return info.duration;
}

float SeqGetEventTime(HModel model, int seqIndex, uint32_t eventKey) {
    // Infinity lies after every finite time, so a test whether playback has reached the event
    // stays false.
    const float never = std::numeric_limits<float>::infinity();
    if (seqIndex < 0)
        return never;
    unsigned count = 0;
    const ModelSeqAction* events = ModelSeqGetActions(model, (unsigned)seqIndex, &count);
    for (unsigned i = 0; i < count; ++i) {
        if (events[i].id == eventKey)
            return events[i].time;
    }
    return never;
}

unsigned SeqGetVariantPairs(const uint32_t (**pairs)[2]) {
    *pairs = s_variantPairs.pairs;
    // Rows past the count hold no pairs. The array is a global's, so the pointer holds for the
    // whole run.
    return s_variantPairs.count;
}
