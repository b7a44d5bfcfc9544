// Character animation sets: a model's sequences by abstract animation (the
// character animation table's rows) and weapon stance, falling back through
// related stances and the sequence fallbacks, every answer remembered. One
// set per model file name, shared by every character of that model; sets are
// counted and kept for a minute after their last user lets go. Game thread
// only.
#pragma once

#include <cstdint>

#include "engine/model/model.h"

struct CharAnimSet;

const unsigned CHAR_STANCES = 12;
const unsigned CHAR_ANIMATIONS = 63;
const unsigned ANIMSET_IDLE_MS = 60000;    // kept this long idle
const unsigned ANIMSET_EXPIRY_MS = 15000;  // between expiry passes

// A row of the character animation table as the sets read it: two base ids
// (SEQ_NONE or a placeholder that never resolves) and whether the first
// attempt keeps to the stance itself.
struct AnimSetAnimation {
    uint32_t baseIds[2];
    bool exactStance;
};
// The table's rows, CHAR_ANIMATIONS of them; installed once by the
// characters' animation playback before the first lookup.
void AnimSetInstallAnimations(const AnimSetAnimation rows[CHAR_ANIMATIONS]);

// The sequence id of a base id in a stance's letter.
uint32_t AnimSetSequenceId(uint32_t baseId, unsigned stance);
char AnimSetStanceLetter(unsigned stance);
// The stance's preference list: itself first, then the related ones.
const uint8_t* AnimSetStancePreferences(unsigned stance);

// The set of the model's file name with one more reference: a cached one, or
// one built from the model (with special idles when asked).
CharAnimSet* AnimSetAcquire(HModel model, bool specialIdles);
void AnimSetRelease(CharAnimSet* set);
// Every idle set goes (the agent views' shutdown); none may be in use.
void AnimSetClearCache();

// 1 and the sequence (one of its variants at random), else 0 with seqId
// SEQ_NONE and seqIndex 0. A stance or animation the table lacks (from the
// servers' codes) answers none with a log line.
int AnimSetLookup(CharAnimSet* set, unsigned stance, unsigned animation, uint32_t* seqId, int* seqIndex);
// The first of the base id in the stance's letter, its second and third
// preferences' letters and letter 19 that the model has: 1 and its first index.
int AnimSetFindVariant(CharAnimSet* set, unsigned stance, uint32_t baseId, int* seqIndex);
bool AnimSetHasAttachKey(const CharAnimSet* set, uint32_t key);
// A special idle of the model at random, or SEQ_NONE.
uint32_t AnimSetRandomIdle(const CharAnimSet* set);
