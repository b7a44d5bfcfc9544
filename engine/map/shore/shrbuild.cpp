// A chunk's strips: for each chain that reaches into the chunk, the quads
// of its segments that start there, the line's side at full strength and the
// outer side faded out, and their materials; one model of them all for each
// wave layer.
#include <cmath>

#include "base/rtl/log.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grxform.h"
#include "engine/map/shore/shrint.h"

namespace {

const float TILE_UNITS = 96.0f, TEXELS_PER_TILE = 112.0f;
const uint32_t WHITE = 0xFFFFFF;
const uint32_t STRIP_FVF = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1);
const unsigned MAX_VERTICES = 0xFFFF;  // 16-bit indices
const uint32_t MATERIAL_FLAGS = GR_MATERIAL_NO_DEPTH_WRITES;
const unsigned SORT = 6;
// The one-layer material after the two-stage one was refused: the texture
// in the vertex colour, blended by alpha.
const int FALLBACK_OP = GR_TEXOP_BLEND_ALPHA;
const uint32_t FALLBACK_FLAGS = 0x2962;

struct Vertex {
    float position[3];
    uint32_t colour;
    float uv[2];
};
// The vertices are handed over as raw memory, so the members must match STRIP_FVF in order and
// leave no padding: 12 + 4 + 8 bytes.
static_assert(sizeof(Vertex) == 24);

// The upper edges are left out, so a point on the border of two chunks belongs to one of them and
// its segment is not drawn twice.
bool Inside(const float rect[4], const float* p) {
    return p[0] >= rect[0] && p[0] < rect[2] && p[1] >= rect[1] && p[1] < rect[3];
}

void Distance(const float* p, const float* q, float* d) {
    *d = std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]));
}

// The texture in the vertex colour, then in the layer's colour (the shore
// colour and the wave's alpha), on texture transform `index`.
HGrMaterial TwoStages(HGrTexture texture, unsigned index) {
    const int bufferOp = GR_TEXOP_BLEND_ALPHA;
    const unsigned stageCount = 2;
    const int args[2] = {GR_STAGEARG_COLOR1_TEXTURE | GR_STAGEARG_ALPHA1_TEXTURE | GR_STAGEARG_COLOR2_DIFFUSE |
                             GR_STAGEARG_ALPHA2_DIFFUSE,
                         GR_STAGEARG_COLOR1_CONSTANT | GR_STAGEARG_ALPHA1_CONSTANT};
    const HGrTexture textures[2] = {texture, nullptr};
    const int colorOp[2] = {GR_TEXOP_MODULATE, GR_TEXOP_MODULATE}, alphaOp[2] = {GR_TEXOP_MODULATE, GR_TEXOP_MODULATE};
    // v is clamped because it runs once across the strip, from 0 at the line to 1 outside; u
    // repeats along the line.
    const uint32_t flags[2] = {GR_TEXFLAG_TRANSFORM | GR_TEXFLAG_CLAMP_V | GR_TEXFLAG_ANISOTROPIC, 0};
    const int arrays[2] = {0, 0}, transforms[2] = {(int)index, -1};
    return GrMaterialCreateStaged(1, &bufferOp, &stageCount, 2, args, textures, colorOp, alphaOp, flags, arrays,
                                  transforms, MATERIAL_FLAGS, SORT);
}

HGrMaterial OneLayer(HGrTexture texture, unsigned index) {
    const int transform = (int)index;
    return GrMaterialCreate(1, &texture, &FALLBACK_OP, &FALLBACK_FLAGS, nullptr, &transform, MATERIAL_FLAGS, SORT);
}

// The two-stage material while it works; the device is asked once a map.
HGrMaterial StripMaterial(MapShore* part, HGrTexture texture, unsigned index) {
    if (part->materialFlags) {
        HGrMaterial material = TwoStages(texture, index);
        // Once a material has passed the device's check, the validate bit is gone and later ones
        // are returned unchecked.
        if (!(part->materialFlags & SHORE_MATERIAL_VALIDATE))
            return material;
        if (material && GrDeviceValidateMaterial(nullptr, material)) {
            part->materialFlags = SHORE_MATERIAL_TWO_STAGES;
            return material;
        }
        if (material)
            GrMaterialClose(material);
        // Zero sends the later chains of this map straight to the one-layer material.
        part->materialFlags = 0;
    }
    return OneLayer(texture, index);
}

}  // namespace

// Walks the chain's points and emits, for each one inside rect, a pair of vertices (outer, then
// inner) and a quad to the next pair. Neighbouring segments share a pair, so a run of n segments
// needs n + 1 pairs. Returns null when no segment starts in rect, which can happen although the
// chain's bounds overlap it.
HGrGeoset ShoreBuildStrip(const float rect[4], const ShoreChain& chain, const unsigned textureSize[2]) {
    const unsigned n = chain.PointCount();
    ASSERT_TEXT(n, "points");
    ASSERT_TEXT(n >= 2, "pointCount >= 2");
    // The strip is as wide as the texture is high: 128 texels give 128 * 96 / 112, about 109.7
    // units.
    const float width = (float)textureSize[1] * TILE_UNITS / TEXELS_PER_TILE;
    const float z0 = chain.heightOffset - 1, z1 = z0 / 2;
    // Alpha sits in the top byte, so an innerAlpha of 0.5 gives 127 there. The outer colour has
    // alpha 0 but stays white, so only the opacity fades across the strip.
    const uint32_t inner = WHITE | (uint32_t)std::floor(chain.innerAlpha * 255) << 24, outer = WHITE;
    TArray<Vertex> vertices(64);
    TArray<uint16_t> indices(96);
    auto pair = [&](const float* p, unsigned index, float u, uint32_t innerColour) {
        float normal[2];
        ShoreChainNormal(chain, index, normal);
        vertices.Add({{p[0] + width * normal[0], p[1] + width * normal[1], z1}, outer, {u, 1}});
        vertices.Add({{p[0], p[1], z0}, innerColour, {u, 0}});
    };
    float u = 0;
    // A loop has one segment more, from the last point back to the first.
    const unsigned segments = chain.loop ? n : n - 1;
    for (unsigned i = 0; i < segments; ++i) {
        const float* p = chain.Point(i);
        if (!Inside(rect, p))
            continue;  // begun in another chunk: drawn there
        const unsigned next = i + 1 < n ? i + 1 : 0;
        ASSERT_TEXT(i + 1 < n || chain.loop, "(i + 1 < pointCount) || loop");
        const float* q = chain.Point(next);
        // Room for this point's pair and the one closing the strip.
        if (vertices.Count() + 4 > MAX_VERTICES) {
            LogPrintf(LOG_WARNING, "Shore: a chain has more points in a chunk than a strip holds; cut short");
            // The previous quad may already index a pair that was left for this point to add;
            // without it those indices would lie past the vertices.
            if (indices.Count() && indices[indices.Count() - 1] >= vertices.Count())
                pair(p, i, u, inner);  // the last quad ends here
            break;
        }
        const unsigned b = vertices.Count();
        // An open chain's first point is transparent on the inner side too, so the strip fades in
        // along its length; its last point is treated the same way below.
        pair(p, i, u, i == 0 && !chain.loop ? outer : inner);
        // b + 2 and b + 3 do not exist yet: they are the next point's pair, added by the next turn
        // of the loop or by the closing pair below.
        for (unsigned k : {b, b + 3, b + 1, b, b + 2, b + 3})
            indices.Add((uint16_t)k);
        float d;
        Distance(p, q, &d);
        // u counts texture widths along the line, so the pattern keeps its scale whatever the
        // spacing of the points: 96 units on a texture 256 texels wide add 112 / 256 = 0.4375.
        u += d / TILE_UNITS * TEXELS_PER_TILE / (float)textureSize[0];
        // No later turn will add the pair of q here, so it is added now. A closed loop gets a
        // second pair at point 0 this way, because u has run on and cannot be 0 again.
        if (i + 1 == segments || !Inside(rect, q))
            pair(q, next, u, next == n - 1 && !chain.loop ? outer : inner);
    }
    if (!vertices.Count())
        return nullptr;
    // Each quad's second triangle must face up; where it does not, the
    // outer vertices of its two pairs change places.
    for (unsigned t = 0; t + 5 < indices.Count(); t += 6) {
        const Vertex& v0 = vertices[indices[t + 3]];
        const Vertex& v1 = vertices[indices[t + 4]];
        const Vertex& v2 = vertices[indices[t + 5]];
        auto at = [](const Vertex& v) { return Coord3f{v.position[0], v.position[1], v.position[2]}; };
        const Coord3f normal = Cross(at(v2) - at(v1), at(v0) - at(v1));
        const float length = std::sqrt(Dot(normal, normal));
        // Up is towards negative z, so a z of zero or more means the triangle is turned over. A
        // triangle without area has no direction and is left alone. Pairs are shared, so a swap
        // also reaches the neighbouring quads, and later ones are tested with the vertices as
        // swapped.
        if (length > 0 && normal.z / length >= 0)
            std::swap(vertices[indices[t + 3]], vertices[indices[t + 4]]);
    }
    return GrGeosetCreate(vertices.Count(), STRIP_FVF, vertices.Ptr(), indices.Count(), indices.Ptr(), 0);
}

void ShoreCellFree(ShoreCell* cell) {
    for (HGrModel* model : {&cell->modelA, &cell->modelB}) {
        if (*model)
            GrModelClose(*model);
        *model = nullptr;
    }
    cell->periods.Clear();
    cell->chains = 0;
}

void ShoreCellBuild(MapShore* part, ShoreCell* cell, int chunkX, int chunkY) {
    ShoreCellFree(cell);
    const float rect[4] = {part->rect[0] + SHORE_CHUNK_UNITS * (float)chunkX,
                           part->rect[1] + SHORE_CHUNK_UNITS * (float)chunkY,
                           part->rect[0] + SHORE_CHUNK_UNITS * (float)(chunkX + 1),
                           part->rect[1] + SHORE_CHUNK_UNITS * (float)(chunkY + 1)};
    part->gathered.Trunc(0);
    for (ShoreChain* chain : part->chains) {
        const float* b = chain->bounds;
        // Only a coarse choice by bounding box; ShoreBuildStrip decides by the points themselves.
        if (b[0] < rect[2] && b[2] > rect[0] && b[1] < rect[3] && b[3] > rect[1])
            part->gathered.Add(chain);
    }
    TArray<HGrGeometry> geometry(8);
    TArray<HGrMaterial> materials(8);
    for (ShoreChain* chain : part->gathered) {
        unsigned size[2];
        ShoreChainGetTextureDims(chain, size);
        HGrGeoset strip = ShoreBuildStrip(rect, *chain, size);
        if (!strip)
            continue;
        HGrTexture texture = GrTextureCreateFromFile(chain->texture.Ptr(), 0);
        // The index is the place this chain takes in the model, counted without the chains skipped
        // so far. ShoreCellSetWave uses the same number for the texture transform and the
        // submodel, so the two must not drift apart.
        HGrMaterial material = StripMaterial(part, texture, geometry.Count());
        HandleClose(HandleToRec(texture));
        if (!material) {
            GrGeosetClose(strip);
            continue;
        }
        geometry.Add(GrGeometry(strip));
        materials.Add(material);
        // One period for each geometry, in the same order: a frequency of 0.25 gives 4, and a
        // frequency of 0 is stored as 0 to avoid the division.
        cell->periods.Add(chain->waveFrequency != 0 ? 1 / chain->waveFrequency : 0);
    }
    cell->chains = geometry.Count();
    if (cell->chains) {
        cell->modelA = GrModelCreate(cell->chains, geometry.Ptr(), materials.Ptr(), nullptr, nullptr);
        // The second wave layer needs a model of its own, as each layer sets its own texture
        // transforms and colours.
        cell->modelB = GrModelClone(cell->modelA);
        // The models take the transform on top of the stack, so identity is pushed for them and
        // the caller's world transform comes back afterwards.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrModelSetWorldTransform(cell->modelA, 0);
        GrModelSetWorldTransform(cell->modelB, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
    // The build's own handles are closed only after both models have been made from them.
    for (unsigned i = 0; i < geometry.Count(); ++i) {
        GrGeosetClose(HandleFromRec<HGrGeoset>(HandleToRec(geometry[i])));
        GrMaterialClose(materials[i]);
    }
}

// Sets one wave's place and strength from c, its phase in 0..1. In the first half the alpha climbs
// from 0.5 to 0.9, nearly all of it near the end because of the eighth power, while s goes from 0
// to 1. In the second half the alpha falls to 0 and s to about 0.71. Both halves give 0.9 and 1 at
// c = 0.5, so the wave does not jump there.
void ShoreCellSetWave(const MapShore* part, HGrModel model, unsigned index, float c, float u0) {
    float a, s;
    if (c < 0.5f) {
        const float k = std::pow(2 * c, 8.0f);
        a = 0.4f * k + 0.5f;
        s = std::sin(c * 3.14159265f);
    } else {
        const float t = (c - 0.5f) * 3.14159265f;
        a = 0.9f * std::cos(t);
        s = std::cos(t / 2);
    }
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    // The v offset runs from -1 at s = 0 to 0.0625 at s = 1, then back to about -0.25 as the wave
    // fades out.
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, {u0, 1.0625f * s - 1, 0});
    GrModelSetTextureTransform(model, index);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    const float alpha = 255 * a;
    // Cut to a byte before the shift, so that no value spills over or turns negative: 0.9 gives
    // 229.
    const uint32_t byte = alpha > 0 ? (alpha < 255 ? (uint32_t)alpha : 255) : 0;  // NaN gives 0
    const uint8_t* colour = part->colour;
    const uint32_t rgb = (uint32_t)colour[2] << 16 | (uint32_t)colour[1] << 8 | colour[0];
    GrModelSetSubmodelColor(model, index, byte << 24 | rgb);
}
