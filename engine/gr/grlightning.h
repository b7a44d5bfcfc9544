// Lightning: a dynaset kind drawing short-lived bolts from source points to
// target points, each a camera-facing strip bent by a random midpoint
// displacement that is drawn anew at the flicker rate.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grfxrand.h"

HANDLE_DECLARE(HGrLightning);

enum {
    LIGHTNING_SHAPE_CIRCLE = 0,
    LIGHTNING_SHAPE_HEMISPHERE = 1,
    LIGHTNING_SHAPE_SPHERE = 2,
};

// Equal to the bit width of the uint32_t target masks, so raising it means widening every
// targetMask as well.
const unsigned LIGHTNING_MAX_TARGETS = 32;
const uint32_t LIGHTNING_FLAG_PHASE = 0x1;  // add each bolt's texture phase

struct LightningEndpoint {
    Coord3f position;
    uint32_t shape;
    GrFxRange range;
};

struct LightningSource {
    LightningEndpoint ep;
    float timer;
    float period;
    uint32_t targetMask;
};

struct LightningTarget {
    LightningEndpoint ep;
};

struct LightningBolt {
    Coord3f start;
    Coord3f end;
    float age;
    float lifetime;
    // One pair more than the numSegments + 1 rows of vertices the strip has: 8 segments mean 10
    // pairs, or 20 floats, for 9 rows. Copying a bolt copies the pointer, not the array.
    float* profile;  // numSegments + 2 (x, y) pairs
    float phase;
    // Source and target are kept as indices, not pointers, so they survive m_sources or m_targets
    // moving as it grows.
    uint32_t source;
    uint32_t target;
};

struct LightningParams {
    float lifetimeMin;
    float lifetimeMax;
    uint32_t flags;
    float flickerRate;
    uint32_t numSegments;
    float scrollSpeed;
    float textureLength;
    float halfWidth;
    float jitter;
};

// Position, diffuse, one texture coordinate pair.
struct LightningVertex {
    Coord3f position;
    uint32_t diffuse;
    float u, v;

    // Stands for the field layout above, so the two must change together.
    static const uint32_t Fvf = 0x109;
};

class CGrLightning : public CGrDynaset {
public:
    explicit CGrLightning(const LightningParams& params);
    ~CGrLightning() override;

    uint32_t GetVertexFvf() const override { return LightningVertex::Fvf; }
    void OutputVertices(unsigned vertexCount, void* vertices, uint32_t vertexFvf, unsigned indexCount,
                        uint16_t* indices, const GrMatrix matrices[], const CGrCameraSnapshot* camera,
                        uint32_t* preTransformed, uint32_t drawFlags) override;
    // Each segment is a quad of two triangles, hence six indices: 8 segments and 3 bolts give 144.
    unsigned GetIndexCount() const override { return m_params.numSegments * m_bolts.Count() * 6; }
    // Segments share their end rows, so 8 segments need 9 rows of two vertices, 54 for 3 bolts.
    // The count follows the live bolts, so they must not change between asking for it and filling
    // the buffers. Indices are 16 bits wide, which limits one draw to 65536 vertices.
    unsigned GetVertexCount() const override { return (m_params.numSegments + 1) * m_bolts.Count() * 2; }

    unsigned AddSource(uint32_t shape, float period, GrFxRange range, Coord3f position, uint32_t targetMask);
    // Returns nothing, unlike AddSource, so a caller that wants SetTarget later has to keep track
    // of the index itself.
    void AddTarget(uint32_t shape, GrFxRange range, Coord3f position);
    void SetSource(unsigned index, uint32_t shape, float period, GrFxRange range, Coord3f position,
                   uint32_t targetMask);
    void SetTarget(unsigned index, uint32_t shape, GrFxRange range, Coord3f position);
    void SetColorRamp(unsigned keyCount, const float keyTimes[], const uint32_t keyColors[]);
    bool Update(float dt, uint32_t sourceMask, uint32_t targetMask);

    TArray<LightningBolt> m_bolts;
    TArray<uint32_t> m_colors;
    // One timer for the whole object; bolts carry no flicker time of their own.
    float m_flickerTimer;
    // Holds bare pointers, so destroying the array alone frees none of the profiles.
    TArray<float*> m_freeProfiles;
    // Profile arrays are sized by numSegments, so that field must stay fixed while any of them
    // exists.
    LightningParams m_params;
    float m_colorRate;
    TArray<LightningSource> m_sources;
    TArray<LightningTarget> m_targets;
    // A single scroll offset serves all bolts; the per-bolt difference is the phase that
    // LIGHTNING_FLAG_PHASE adds.
    float m_textureOffset;

private:
    void Age(float dt);
    void StartBolt(unsigned source, uint32_t targetMask);
    void Reshape(LightningBolt* bolt);
};

// lifetime is (min, max).
HGrLightning GrLightningCreate(int transformIndex, const float lifetime[2], float flickerRate, uint32_t numSegments,
                               float scrollSpeed, float textureLength, float halfWidth, float jitter, uint32_t flags);
unsigned GrLightningAddSource(HGrLightning lightning, uint32_t shape, float period, const float radius[2],
                              Coord3f position, uint32_t targetMask);
void GrLightningAddTarget(HGrLightning lightning, uint32_t shape, const float radius[2], Coord3f position);
void GrLightningSetSource(HGrLightning lightning, unsigned index, uint32_t shape, float period,
                          const float radius[2], Coord3f position, uint32_t targetMask);
void GrLightningSetTarget(HGrLightning lightning, unsigned index, uint32_t shape, const float radius[2],
                          Coord3f position);
void GrLightningSetColorRamp(HGrLightning lightning, unsigned keyCount, const float keyTimes[],
                             const uint32_t keyColors[]);
// Nonzero while bolts exist.
int GrLightningUpdate(HGrLightning lightning, float elapsed, uint32_t sourceMask, uint32_t targetMask);
void GrLightningClose(HGrLightning lightning);
CGrLightning* IGrLightningFromHandle(HGrLightning lightning);
