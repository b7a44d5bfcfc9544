// Streaks: a dynaset kind drawing the ribbons moving emitters leave behind.
// Each emitter is driven by two edge points; it drops segments on a smooth
// curve through its recent positions, which drift on and fade out.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/gr/grdyn.h"

HANDLE_DECLARE(HGrStreak);

const uint32_t STREAK_FLAG_NO_FADE = 0x1;
const uint32_t STREAK_FLAG_FIXED_TEXTURE = 0x2;
const uint32_t STREAK_FLAG_BY_DISTANCE = 0x4;

struct StreakSegment {
    Coord3f a, b;
    Coord3f va, vb;
    float life;  // remaining fraction of the lifetime
    float texturePosition;
};

struct StreakEmitter {
    uint32_t color = 0xFFFFFFFF;
    float accumulator = 0;
    float dropPeriod;
    uint32_t firstUpdate = 1;
    uint32_t flags;
    Coord3f history[4];  // A and B two updates ago, then at the last update
    float lifetime;
    Coord3f boundsMax, boundsMin;
    unsigned capacity;
    unsigned liveCount = 0;
    StreakSegment* ring;
    unsigned ringStart = 0;
    float textureScale;
    float emittedTotal = 0;

    StreakSegment& At(unsigned i) { return ring[(ringStart + i) % capacity]; }
    void Update(float t, Coord3f a, Coord3f va, Coord3f b, Coord3f vb);

private:
    StreakSegment& Append();
    void Enter(Coord3f p);
};

struct StreakVertex {
    Coord3f position;
    uint32_t diffuse;
    float u, v;

    static const uint32_t Fvf = 0x109;
};

class CGrStreak : public CGrDynaset {
public:
    ~CGrStreak() override;

    uint32_t GetVertexFvf() const override { return StreakVertex::Fvf; }
    void OutputVertices(unsigned vertexCount, void* vertices, uint32_t vertexFvf, unsigned indexCount,
                        uint16_t* indices, const GrMatrix matrices[], const CGrCameraSnapshot* camera,
                        uint32_t* preTransformed, uint32_t drawFlags) override;
    unsigned GetIndexCount() const override;
    unsigned GetVertexCount() const override { return 2 * m_totalSegments; }

    TArray<StreakEmitter*> m_emitters{64};
    unsigned m_totalSegments = 0;
};

Coord3f StreakCurve(float s, Coord3f p0, Coord3f p1, Coord3f p2);

HGrStreak GrStreakCreate(int transformIndex);
// -1 when the lifetime or the period is not positive.
int GrStreakAddEmitter(HGrStreak streak, float lifeTime, float period, float textureScale, uint32_t flags);
void GrStreakUpdateEmitter(HGrStreak streak, unsigned emitter, float elapsed, Coord3f a, Coord3f va, Coord3f b,
                           Coord3f vb);
void GrStreakSetEmitterColor(HGrStreak streak, unsigned emitter, const uint32_t* color);
void GrStreakReset(HGrStreak streak);
void GrStreakClose(HGrStreak streak);
CGrStreak* IGrStreakFromHandle(HGrStreak streak);
