// Random numbers: the context generator, one per property context so that
// each game context draws its own sequence, and CRandomStream for sequences
// repeated from a stored seed.
#pragma once

// Two 16-bit multiply-with-carry streams combined into 32 bits.
struct RandomContext {
    unsigned seed1;
    unsigned seed2;
    unsigned z;  // stepped with multiplier 18000
    unsigned w;  // stepped with multiplier 36969
};

const unsigned RANDOM_SEED1_DEFAULT = 0x1F123BB5;
const unsigned RANDOM_SEED2_DEFAULT = 0x159A55E5;

// The generator of the current property context (PROP_SLOT_RANDOM; the
// default context has one of its own, which threads without a context share
// under a lock). A seed of 0 takes its default.
void RandomSeed(unsigned seed1, unsigned seed2);
unsigned RandomGetUnsigned();
unsigned RandomGetRange(unsigned min, unsigned max);  // [min, max), max > min
float RandomGetFloat();                               // [0, 1]
float RandomGetFloatRange(float a, float b);          // a + [0, 1] * (b - a)

// The program's shared integer source, 0 to RANDOM_SHARED_MAX, for effects
// that only need a repeatable spread: one linear congruential sequence for
// the whole program (multiplier 214013, increment 2531011, bits 16 to 30).
const unsigned RANDOM_SHARED_MAX = 32767;
const unsigned RANDOM_SHARED_SEED_DEFAULT = 1;
void RandomSharedSeed(unsigned seed);
unsigned RandomShared();

unsigned RandomMwcNext(RandomContext* gen);
float RandomMwcFloat(RandomContext* gen);

// The minimal standard generator (multiplier 48271, Schrage's method), except
// that a negative intermediate is corrected by 2^31 rather than 2^31 - 1:
// stored seeds depend on this exact sequence.
class CRandomStream {
public:
    explicit CRandomStream(unsigned seed);  // 0 takes a fixed default

    unsigned Next();                             // 1 to 0x7FFFFFFF
    unsigned Range(unsigned min, unsigned max);  // [min, max], narrower than 32 bits
    float Float();                               // [0, 1]
    unsigned Seed() const { return m_seed; }

private:
    unsigned m_seed;
    unsigned m_state;
};
