// The fireworks' particles, events and object, for their file and tests.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmodel.h"
#include "engine/sound/sndmain.h"

const unsigned ENV_FIREWORKS_ROWS = 4;   // flashes and rings, spheres, trails, and one left empty
const unsigned ENV_FIREWORKS_KINDS = 3;  // flash, ring rocket, sphere rocket

struct EnvParticle {
    float position[3];
    float velocity[3];
    float acceleration[3];
    float age;
    float lifetime;
    float startSize;
    float endSize;
    uint32_t color;  // 0xAARRGGBB
    uint32_t light;  // 1 while it carries the fireworks light
    float fadeIn;
    float hold;
};

struct EnvFireworks;

// A flash or a rocket; each counts itself among the live events.
class CEnvEvent {
public:
    explicit CEnvEvent(EnvFireworks* fireworks);
    virtual ~CEnvEvent();
    // False when the event is over (the list's probe needs a concrete base).
    virtual bool Update(float) { return false; }

    TLink m_link;

protected:
    EnvFireworks* m_fireworks;
};

struct EnvFireworks {
    HGrDynaset buffers[ENV_FIREWORKS_ROWS];
    LIST_DECLARE(CEnvEvent, m_link) events;
    HGrLight light;
    uint32_t lightInUse;
    HGrModel model;
    float timers[ENV_FIREWORKS_KINDS];  // seconds to each kind's next event
    TArray<EnvParticle> rows[ENV_FIREWORKS_ROWS];
    HSound sound;
    unsigned mode;
    unsigned liveEvents;
};
