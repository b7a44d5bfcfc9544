// Particle clouds: a dynaset kind of camera-facing sprites. Emitters spawn
// particles at a fixed period along the path their transform took since the
// last update; the particles fly under a constant force and acceleration with
// linear drag, meet obstacle planes, and take colour and size from ramps over
// their age.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grfxrand.h"
#include "engine/gr/grmodel.h"

class CGrModel;

HANDLE_DECLARE(HGrCloud);

const uint32_t GR_CLOUD_QUAD_GEOMETRY = 0x1;
const uint32_t GR_CLOUD_FLAT_QUADS = 0x2;

enum : uint32_t {
    CLOUD_SHAPE_RING,
    CLOUD_SHAPE_LINE,
    CLOUD_SHAPE_MODEL,
    CLOUD_SHAPE_RECTANGLE,
    CLOUD_SHAPE_SPHERE,
};

enum : uint32_t {
    CLOUD_OBSTACLE_BOUNCE,
    CLOUD_OBSTACLE_DAMP,
    CLOUD_OBSTACLE_STICK,
    CLOUD_OBSTACLE_KILL,
};

struct CloudEmitter {
    uint32_t shape;
    float accumulator;
    float period;
    GrFxRange radius;
    Coord3f velocity;
    GrFxRange inherit;
    GrFxRange outward;
    GrFxRange randomSpeed;
    GrFxRange mass;
    Coord3f prevPosition;
    Coord3f prevVelocity;
    // A model-shape emitter spawns on the vertices of one of these submodels.
    CGrModel* model = nullptr;  // referenced
    TArray<uint32_t> submodels;
    GrMatrix transform;
};

struct CloudParticle {
    Coord3f position;
    Coord3f velocity;
    Coord3f acceleration;
    float inverseMass;
    float age;
    float lifetime;
    uint32_t rotation;  // 0..15
};

struct CloudObstacle {
    Coord3f normal;
    float d;  // free side: dot(normal, x) + d > 0
    uint32_t type;
    float damping;
};

struct CloudFlipbook {
    uint32_t across, down, first, frames;
    float rate;
    TArray<float> uv{8};  // four (u, v) pairs per frame
};

struct CloudVertex {
    Coord3f position;
    uint32_t diffuse;
    float u, v;

    static const uint32_t Fvf = 0x109;
};
static_assert(sizeof(CloudVertex) == 24);

// The cubic Hermite curve from p0 (tangent t0) to p1 (tangent t1).
struct CloudHermitePath {
    Coord3f c0, c1, c2, c3;

    CloudHermitePath(Coord3f p0, Coord3f t0, Coord3f p1, Coord3f t1);
    Coord3f Position(float s) const;
    Coord3f Derivative(float s) const;
};

class CGrCloud : public CGrDynaset {
public:
    ~CGrCloud() override;

    uint32_t GetVertexFvf() const override { return CloudVertex::Fvf; }
    void OutputVertices(unsigned vertexCount, void* vertices, uint32_t vertexFvf, unsigned indexCount,
                        uint16_t* indices, const GrMatrix matrices[], const CGrCameraSnapshot* camera,
                        uint32_t* preTransformed, uint32_t drawFlags) override;
    unsigned GetIndexCount() const override;
    unsigned GetVertexCount() const override;

    bool Update(float dt, unsigned emitterCount, const int enable[]);
    void Integrate(unsigned first, float t, Coord3f* min, Coord3f* max);
    void RunEmitter(CloudEmitter* emitter, float dt, Coord3f* min, Coord3f* max);
    bool HitObstacles(CloudParticle* particle, float t, Coord3f q, Coord3f w) const;
    void ReserveParticles();
    unsigned SampleCount();
    unsigned TableIndex(const CloudParticle& particle) const;

    uint32_t m_updated = 0;
    Coord3f m_force;
    Coord3f m_acceleration;
    float m_drag;
    GrFxRange m_lifetime;
    uint32_t m_rebirthThreshold;
    CGrDynaset* m_rebirthCloud;
    uint32_t m_flags;
    CloudFlipbook* m_flipbook = nullptr;
    TArray<CloudEmitter> m_emitters{1};
    TArray<CloudParticle> m_particleArray{4};
    TArray<CloudObstacle> m_obstacles;
    TArray<uint32_t> m_colors;
    TArray<float> m_scales;
    float m_scale;
    float m_tableRate = 0;
};

HGrCloud GrCloudCreate(int transformIndex, float scale, Coord3f force, Coord3f acceleration, float drag,
                       const float lifetime[2], float rebirthProbability, HGrDynaset rebirthCloud, uint32_t flags);
// -1 when the period or the smallest mass is not positive.
int GrCloudAddEmitter(HGrCloud cloud, uint32_t shape, float period, const float radius[2], Coord3f velocity,
                      const float inherit[2], const float outward[2], const float randomSpeed[2],
                      const float mass[2]);
void GrCloudSetColorRamp(HGrCloud cloud, unsigned keyCount, const float time[], const uint32_t color[]);
void GrCloudSetScaleRamp(HGrCloud cloud, unsigned keyCount, const float time[], const float scale[]);
void GrCloudSetFlipbook(HGrCloud cloud, uint32_t across, uint32_t down, uint32_t first, uint32_t frames,
                        float rate);
// planes: count x (normal, d).
void GrCloudSetObstacles(HGrCloud cloud, unsigned count, const float planes[][4], const uint32_t types[],
                         const float damping[]);
// Takes the world matrix of the transform stack.
void GrCloudSetEmitterTransform(HGrCloud cloud, unsigned emitter);
// Nonzero while particles exist; the reference point is not read.
int GrCloudUpdate(HGrCloud cloud, float elapsed, const void* reference, unsigned emitterCount, const int enable[]);
// Binds a model-shape emitter to submodels of a model (null detaches); an
// emitter index past the emitters is ignored. Returns 0.
int GrCloudAttachEmitter(HGrCloud cloud, unsigned emitter, HGrModel model, unsigned submodelCount,
                         const uint32_t submodels[]);
// The longest remaining life of the particles, which live on.
float GrCloudRemoveEmitters(HGrCloud cloud);
void GrCloudClose(HGrCloud cloud);
CGrCloud* IGrCloudFromHandle(HGrCloud cloud);
