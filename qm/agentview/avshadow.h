// Agent shadows: a ground overlay under each character near the camera,
// either a blob (a soft disc) or a projected shadow (the character's animated
// model rendered from the sun into a texture the overlay lays on the ground).
// There are few shadow textures, divided into groups by the shadow quality;
// the characters nearest the focus agent get them, and a shadow that gains or
// loses one fades out and in again. Shadows fade with distance and on
// request. Game thread only; the module lives between AvShadowInit and
// AvShadowDestroy (a map's world), the quality for the whole run.
#pragma once

#include <cstdint>

#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "engine/gr/grmatrix.h"
#include "engine/model/model.h"

HANDLE_DECLARE(HShadow);

const unsigned AV_SHADOW_QUALITIES = 5;  // 0 and 1 blobs only, 2-4 projected shadows too
const unsigned AV_SHADOW_QUALITY_DEFAULT = 3;
const float AV_SHADOW_FADE_START = 1000;  // from the camera
const float SHADOW_DISTANCE_MAX = 1500;   // where they are gone
const float AV_SHADOW_DISTANCE_HIGH = 2500;  // the same at the highest shadow preference
const float AV_SHADOW_SWAP_SECONDS = 0.25f;

// Where shadows end, by the shadow preference.
float AvShadowDistanceLimit();

void AvShadowInit();
void AvShadowDestroy();
// An invalid quality is fatal.
unsigned AvShadowGetQuality();
void AvShadowSetQuality(unsigned quality);

// The character's shadow; priority: the focus agent's, always first for a
// texture. Closing the handle ends it.
HShadow AvShadowCreate(HModel model, Coord3f position, bool priority);
// Every frame: placed at the character's position on its plane, faded by
// the distance from the camera; a projected shadow animates the model itself
// (by seconds x speed) and renders it (*animated). Whether it shows.
bool AvShadowUpdate(HShadow shadow, HModel model, Coord3f position, uint32_t plane, float seconds, float speed,
                    float distance, bool* animated);
// Fades out over the seconds (0: only shown whole again).
void AvShadowFade(HShadow shadow, float seconds);

// Every visual pass, before the shadows update: the sun's light they take
// from the ground.
void AvShadowReadLight();
// Every visual pass: the shadows nearest the agent's view get the textures.
void AvShadowUpdateProximity(AgentId agent);
// Every update: a swap of textures whose fade-out has ended takes place.
void AvShadowFinishTransition();
