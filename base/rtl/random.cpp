/*
 * Produces pseudo-random numbers from three separate sources. The RandomGet functions go through
 * WithGenerator, which finds the current context's generator in its property slot and takes a lock
 * only for the default one. RandomShared steps a single program-wide state under that same lock.
 * CRandomStream keeps its state in the object and takes no lock, so its sequence depends on
 * nothing but its seed and its calls.
 */
#include "base/rtl/random.h"

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/prop.h"

const unsigned RANDOM_STREAM_SEED_DEFAULT = 0x075BD924;

// Constant-initialised, so it already holds its seeds when RegisterSlot puts it in the default
// context's slot.
static RandomContext s_defaultGenerator = {
    RANDOM_SEED1_DEFAULT,
    RANDOM_SEED2_DEFAULT,
    RANDOM_SEED1_DEFAULT,
    RANDOM_SEED2_DEFAULT,
};

static void* RandomContextCreate() {
    RandomContext* gen = (RandomContext*)ExeHeapAlloc(sizeof(RandomContext), 0, __FILE__, __LINE__);
    *gen = {RANDOM_SEED1_DEFAULT, RANDOM_SEED2_DEFAULT, RANDOM_SEED1_DEFAULT, RANDOM_SEED2_DEFAULT};
    return gen;
}

static void RandomContextDestroy(void* gen) {
    // The default context's slot points at static storage, which must not be passed to the heap.
    if (gen != &s_defaultGenerator)
        ExeHeapFree(gen);
}

static unsigned RegisterSlot() {
    PropRegisterCreate(PROP_SLOT_RANDOM, RandomContextCreate);
    PropRegisterDestroy(PROP_SLOT_RANDOM, RandomContextDestroy);
    // Globals are initialised on the main thread, which uses the default context.
    ASSERT(PropIsDefault());
    PropSet(PROP_SLOT_RANDOM, &s_defaultGenerator);
    return PROP_SLOT_RANDOM;
}

[[maybe_unused]] static const unsigned s_slot = RegisterSlot();

// Every thread without a context of its own draws from the default context's
// generator, so that one is used under a lock; a context's own generator
// belongs to the one thread that runs the context.
static CritSect* DefaultLock() {
    // Function-local statics are initialised on first use, once even when threads race, so the
    // lock works for a caller that runs during global initialisation.
    static CritSect s_lock;
    static CritSect* s_init = CritSectInit(&s_lock, CRITSECT_RANK_RANDOM);
    return s_init;
}

template <class F>
static auto WithGenerator(F use) {
    RandomContext* gen = (RandomContext*)PropGet(PROP_SLOT_RANDOM);
    ASSERT_TEXT(gen, "context");
    if (gen != &s_defaultGenerator)
        return use(gen);
    CCritSectLock lock(DefaultLock());
    return use(gen);
}

void RandomSeed(unsigned seed1, unsigned seed2) {
    WithGenerator([=](RandomContext* gen) {
        gen->seed1 = gen->z = seed1 ? seed1 : RANDOM_SEED1_DEFAULT;
        gen->seed2 = gen->w = seed2 ? seed2 : RANDOM_SEED2_DEFAULT;
    });
}

unsigned RandomMwcNext(RandomContext* gen) {
    // The low 16 bits are the value and the high 16 the carry: 0x00010002 steps to 36969 * 2 + 1 =
    // 73939. The largest result, 36970 * 65535, still fits in 32 bits.
    unsigned w = 36969 * (gen->w & 0xFFFF) + (gen->w >> 16);
    unsigned z = 18000 * (gen->z & 0xFFFF) + (gen->z >> 16);
    // A stream that reaches 0 would stay there.
    gen->w = w ? w : RANDOM_SEED2_DEFAULT;
    gen->z = z ? z : RANDOM_SEED1_DEFAULT;
    return (gen->w << 16) + gen->z;
}

float RandomMwcFloat(RandomContext* gen) {
    // Draws from 0xFFFFFF80 up round to 2^32 as floats, which is why 1 itself can be returned.
    return (float)RandomMwcNext(gen) * (1.0f / 4294967296.0f);
}

unsigned RandomGetUnsigned() {
    return WithGenerator(RandomMwcNext);
}

unsigned RandomGetRange(unsigned min, unsigned max) {
    ASSERT(max > min);
    // With min 5 and max 10, a draw of 13 gives 5 + 13 % 5 = 8. Equal bounds would divide by zero.
    return min + RandomGetUnsigned() % (max - min);
}

float RandomGetFloat() {
    return WithGenerator(RandomMwcFloat);
}

float RandomGetFloatRange(float a, float b) {
    return a + RandomGetFloat() * (b - a);
}

static unsigned s_sharedState = RANDOM_SHARED_SEED_DEFAULT;

void RandomSharedSeed(unsigned seed) {
    CCritSectLock lock(DefaultLock());
    s_sharedState = seed;
}

unsigned RandomShared() {
    CCritSectLock lock(DefaultLock());
    // From the default seed 1 the state becomes 2745024, and the first result is 2745024 >> 16 =
    // 41.
    s_sharedState = s_sharedState * 214013 + 2531011;
    return (s_sharedState >> 16) & RANDOM_SHARED_MAX;
}

CRandomStream::CRandomStream(unsigned seed) {
    m_seed = m_state = seed ? seed : RANDOM_STREAM_SEED_DEFAULT;
}

unsigned CRandomStream::Next() {
    // 48271 * s mod (2^31 - 1) without 64-bit arithmetic:
    // 48271 * (s mod 44488) - 3399 * (s / 44488).
    const unsigned s = m_state;
    // The products may wrap, but their difference is right modulo 2^32 and fits a signed int. A
    // state of 44488 gives -3399, corrected below to 2147480249.
    unsigned t = 48271 * s - (s / 44488) * 0x7FFFFFFF;
    if ((int)t < 0)
        t += 0x80000000;
    // A state of 0x7FFFFFFF steps to exactly 0, which would then repeat for ever, so the sequence
    // restarts from the default.
    m_state = t ? t : RANDOM_STREAM_SEED_DEFAULT;
    return m_state;
}

unsigned CRandomStream::Range(unsigned min, unsigned max) {
    ASSERT(max >= min);
    ASSERT(max - min < 0xFFFFFFFF);
    // The + 1 makes max reachable, and equal bounds return min. The full 32-bit range would make
    // the divisor wrap to 0, hence the second assert.
    return min + Next() % (max - min + 1);
}

float CRandomStream::Float() {
    return (float)Next() * (1.0f / 2147483648.0f);
}
