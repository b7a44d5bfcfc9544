// Animation sequences as the agent views ask for them: which sequence
// stands in for one a model lacks, the letter variants of a sequence, and a
// model's sequences found by id with their durations and event times.
#pragma once

#include <cstdint>

#include "engine/model/model.h"

const uint32_t SEQ_NONE = 0xFFFFFFFF;
const unsigned SEQ_FALLBACKS = 2;

// Attempt 0 gives the id itself; attempts 1 and 2 its stand-ins, SEQ_NONE
// when it has none (or no such one).
uint32_t SeqGetFallback(uint32_t seqId, unsigned attempt);

// The letters of the variants, in their order, and a variant's sequence id.
extern const char SEQ_VARIANT_LETTERS[9];  // "bhwsutpd"
unsigned SeqLetterIndex(char letter);     // a lower-case letter
uint32_t SeqVariantId(uint32_t seqId, char letter);

// The model's sequence index for the id: -1 when it has none; the one when
// it has one; variant n > 0 picks the (n - 1) mod count-th of several, 0 one
// at random.
int SeqFindIndex(HModel model, uint32_t seqId, unsigned variant);
// Seconds; 1 for index -1.
float SeqGetDuration(HModel model, int seqIndex);
// Seconds into the sequence of its first event with the key; +infinity when
// none (or for index -1).
float SeqGetEventTime(HModel model, int seqIndex, uint32_t eventKey);
