// Streaks: a fading ribbon drawn behind a moving part of a model (a weapon's
// swing, a missile's flight). Each frame a streak samples two action points of
// its source model (the ribbon's edges), adds segments at a fixed rate for
// its duration and lets every segment fade at a fixed rate; once all have
// faded it is removed. The module's list keeps every streak until then,
// whatever handles to it are closed. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/gr/grmatrix.h"
#include "engine/model/model.h"
#include "qm/const/conststreak.h"

HANDLE_DECLARE(HStreak);

const uint32_t AV_STREAK_NO_HANDLE = 0x1;  // the list keeps the streak alone
const uint32_t AV_STREAK_TRAIL_KEY = 0x5D820664;  // the two action points of the edges
const float AV_STREAK_DURATION_MAX = 59.9f;  // seconds; longer ones are cut to it

// None without a source model, for no positive duration, a class of none or
// of the servers' that has no row, or a model without the two trail points
// (or with them hidden). The caller closes the handle with HandleClose.
HStreak AvStreakCreate(unsigned streakClass, HModel source, float duration, uint32_t flags);
// Every frame: each streak moves on, the finished ones go and the others'
// models are appended to the list; whether any were.
bool AvStreakUpdateAll(float seconds, TArray<HGrModel>* models);
void AvStreakDestroyAll();

// What the tests read of a streak.
struct AvStreakVertex {
    float x, y, z;
    uint32_t diffuse;  // only the alpha byte is written
    float u, v;
};
static_assert(sizeof(AvStreakVertex) == 24);
struct AvStreakState {
    unsigned created;  // segments made
    unsigned slots;
    int lastSegment;   // -1 none
    float age, createRate, fadeRate;
    uint8_t alpha;
    HGrModel model;
};
bool AvStreakGetState(HStreak streak, AvStreakState* state);
// The vertices of every slot (6 each), read from the geometry.
void AvStreakGetVertices(HStreak streak, TArray<AvStreakVertex>* vertices);
unsigned AvStreakCount();
