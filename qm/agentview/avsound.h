// The agent views' sounds: footsteps by ground and footwear, the rustle of
// worn gear, weapon hits by weapon kind and struck armour with a crowd sound
// when many come at once, a missile's launch, model event sounds (a
// projectile's impact), the effect sound and the scripted hit. Every sound is
// a 3D sound at a world position through the sound system; its files come
// from the archive or from the sound events of model files. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmatrix.h"
#include "engine/model/model.h"

const unsigned AV_SOUND_FOOTSTEPS = 240;
const unsigned AV_SOUND_GROUNDS = 12, AV_SOUND_FOOTWEARS = 10;
const unsigned AV_SOUND_MODEL_EVENTS = 6;
const unsigned AV_SOUND_EVENT_IMPACT = 0;  // of a projectile
const unsigned AV_SOUND_ARMOUR_BITS = 10;  // 0x1 .. 0x200
const unsigned SOUND_EFFECTS = 1;
const unsigned AV_SOUND_HIT_KINDS = 16;    // 0 the attacker's own, 1-7 weapons, 8-15 damage

// The sound events of model files the footsteps and model events name.
uint32_t AvSoundFootstepEvent(unsigned index);  // index below AV_SOUND_FOOTSTEPS
uint32_t AvSoundModelEvent(unsigned index);     // below AV_SOUND_MODEL_EVENTS
uint32_t AvSoundHitEvent(unsigned bitPosition, unsigned which);  // below AV_SOUND_ARMOUR_BITS, 0 or 1

void AvSoundInit();
void AvSoundDestroy();

// One of the model's files for the event (a new pick each time), or null.
const wchar_t* AvSoundPickFile(HModel model, uint32_t event);

// focus: the sound is the focus character's.
void AvSoundPlayFootstep(HModel model, unsigned foot, unsigned footwear, unsigned groundType, Coord3f position,
                         bool focus);
void AvSoundPlayGear(unsigned foot, uint32_t gearBits, Coord3f position, bool focus);
void AvSoundPlayHit(HModel attacker, unsigned hitKind, uint32_t armourBits, Coord3f position, float distance,
                    bool flagA, bool flagB, bool focus);
void AvSoundPlayLaunch(float flightSeconds, Coord3f from, Coord3f to, bool focus);
void AvSoundPlayModelEvent(HModel model, unsigned index, Coord3f position, bool focus);
void AvSoundPlayEffect(unsigned effect, Coord3f position, bool focus);
void AvSoundPlayFile(const wchar_t fileName[], Coord3f position, bool focus);
void AvSoundPlayScriptedHit(unsigned hitKind, uint32_t armourBits, bool flag, Coord3f position, bool focus);

// The hit kind of a damage type.
unsigned AvSoundHitKind(unsigned damageType);
// The crowd window's count of hits.
unsigned AvSoundCrowdTotal();
