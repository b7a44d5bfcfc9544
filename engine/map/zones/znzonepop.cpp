// Population of one cell of one level. The result depends on the map data,
// the cell and the level alone: each zone's layers are drawn from a random
// stream seeded from the cell and the zone, so a cell that comes back into
// its window is filled exactly as before. Five slots a cell; the zones and
// layers touching it compete for them in order, each candidate passing a
// density test shaped by the layer's pattern, the zone's outline, the
// larger instances already placed and the terrain under it.
#include <algorithm>
#include <cmath>
#include <new>

#include "base/rtl/random.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/map/zones/znint.h"
#include "engine/model/model.h"

namespace {

// Slot positions as fractions of the cell, in slot order.
const float SLOTS[SLOTS_PER_CHUNK][2] = {{0.6f, 0.8f}, {0.8f, 0.2f}, {0.4f, 0.4f}, {0.0f, 0.6f}, {0.2f, 0.0f}};
// Jitter adds up to 0.4 of a cell: slot 0 starts at height 0.8 and can reach 1.2, slot 1 starts at
// 0.8 across and can reach 1.2. The other slots end at or before 1.0, so OverlapsHigherLevels
// looks at no other neighbour slots.
const unsigned SLOT_REACHING_UP = 0;     // its jitter reaches into the cell above
const unsigned SLOT_REACHING_RIGHT = 1;  // and this one into the cell to the right

// The value noise of the patterns: periodic over 16 x 16 lattice points.
const float NOISE[16][16] = {
    {0.061f, 0.504f, 0.029f, 0.645f, 0.937f, 0.645f, 0.623f, 0.255f, 0.415f, 0.02f, 0.283f, 0.015f, 0.83f, 0.497f,
     0.9f, 0.386f},
    {0.202f, 0.893f, 0.072f, 0.604f, 0.592f, 0.335f, 0.827f, 0.067f, 0.098f, 0.728f, 0.976f, 0.577f, 0.960f, 0.481f,
     0.937f, 0.734f},
    {0.636f, 0.483f, 0.918f, 0.818f, 0.773f, 0.600f, 0.798f, 0.926f, 0.218f, 0.658f, 0.755f, 0.296f, 0.603f, 0.890f,
     0.572f, 0.144f},
    {0.288f, 0.152f, 0.139f, 0.172f, 0.986f, 0.204f, 0.707f, 0.851f, 0.497f, 0.227f, 0.300f, 0.331f, 0.039f, 0.778f,
     0.037f, 0.217f},
    {0.408f, 0.414f, 0.215f, 0.139f, 0.344f, 0.056f, 0.808f, 0.330f, 0.564f, 0.216f, 0.573f, 0.643f, 0.310f, 0.825f,
     0.659f, 0.812f},
    {0.576f, 0.654f, 0.280f, 0.424f, 0.364f, 0.772f, 0.392f, 0.520f, 0.470f, 0.513f, 0.166f, 0.408f, 0.586f, 0.682f,
     0.081f, 0.141f},
    {0.575f, 0.093f, 0.924f, 0.420f, 0.841f, 0.643f, 0.067f, 0.179f, 0.049f, 0.847f, 0.757f, 0.719f, 0.424f, 0.368f,
     0.814f, 0.353f},
    {0.813f, 0.099f, 0.825f, 0.027f, 0.533f, 0.553f, 0.726f, 0.701f, 0.457f, 0.192f, 0.086f, 0.817f, 0.781f, 0.016f,
     0.346f, 0.357f},
    {0.692f, 0.237f, 0.134f, 0.364f, 0.136f, 0.592f, 0.429f, 0.138f, 0.585f, 0.866f, 0.653f, 0.327f, 0.988f, 0.175f,
     0.212f, 0.220f},
    {0.848f, 0.902f, 0.801f, 0.786f, 0.892f, 0.593f, 0.313f, 0.049f, 0.058f, 0.454f, 0.027f, 0.047f, 0.360f, 0.097f,
     0.878f, 0.083f},
    {0.235f, 0.284f, 0.777f, 0.691f, 0.329f, 0.639f, 0.306f, 0.040f, 0.317f, 0.784f, 0.531f, 0.777f, 0.089f, 0.916f,
     0.120f, 0.324f},
    {0.932f, 0.026f, 0.170f, 0.614f, 0.556f, 0.371f, 0.484f, 0.717f, 0.128f, 0.603f, 0.199f, 0.693f, 0.583f, 0.689f,
     0.351f, 0.132f},
    {0.787f, 0.476f, 0.282f, 0.127f, 0.014f, 0.917f, 0.881f, 0.804f, 0.650f, 0.759f, 0.594f, 0.007f, 0.748f, 0.956f,
     0.640f, 0.866f},
    {0.315f, 0.778f, 0.735f, 0.119f, 0.495f, 0.697f, 0.673f, 0.297f, 0.732f, 0.794f, 0.817f, 0.445f, 0.641f, 0.744f,
     0.794f, 0.194f},
    {0.606f, 0.033f, 0.058f, 0.006f, 0.501f, 0.954f, 0.521f, 0.453f, 0.017f, 0.575f, 0.950f, 0.625f, 0.821f, 0.094f,
     0.201f, 0.951f},
    {0.498f, 0.019f, 0.296f, 0.739f, 0.979f, 0.606f, 0.964f, 0.836f, 0.052f, 0.479f, 0.302f, 0.439f, 0.923f, 0.071f,
     0.068f, 0.252f},
};

enum EPattern : uint32_t {
    PATTERN_RANDOM = 0,
    PATTERN_NOISE_TWO_OCTAVES = 1,
    PATTERN_NOISE_DOUBLE = 2,
    PATTERN_NOISE_TWO_AND_HALF = 3,
    PATTERN_GRID = 4,  // every slot at the far end of its jitter
};

const float JITTER_PER_CELL = 0.4f;
const float HEIGHT_CLEARANCE = 16;  // default: the ground at least this far above the surface
const float DEEP_CLEARANCE = 120;
const float GENTLE_SLOPE = 2.9929f;   // nz^2 / (nx^2 + ny^2) of about 30 degrees
const float STEEP_SLOPE = 0.332929f;  // and of about 60 degrees
const float LIT_SPACING = 76.8f;      // wider layers are never lit by the light map
const float PARTLY_NORMAL = 0.35f;
const float SCALE_STEPS = 250;
const float SCALE_STEP = 0.004f;
const float TWO_PI = 6.2831855f;
const float FADE_TIMER_START = 1.5f;
const uint32_t MODEL_FLAG_LIT = 0x40;
const unsigned RENDER_PASS_GROUND_COVER = 8;

enum ETerrainTest { TERRAIN_ACCEPT = 0, TERRAIN_LIT = 1, TERRAIN_REJECT = 2 };

// The value is multiplied into the density by PlaceSlots. Only the random pattern draws from the
// stream; the noise patterns depend on x and y alone, so the five slots of a cell share one value.
// The noise sums can exceed 1, and PlaceSlots then leaves the slot empty: noise 0.6 doubled is
// 1.2.
float Pattern(uint32_t pattern, CRandomStream* random, int32_t x, int32_t y) {
    switch (pattern) {
        case PATTERN_RANDOM:
            return random->Float();
        case PATTERN_NOISE_TWO_OCTAVES:
            return ZnNoise(x, y, 0.5f) + ZnNoise(x, y, 0.125f);
        case PATTERN_NOISE_DOUBLE:
            return 2 * ZnNoise(x, y, 0.5f);
        case PATTERN_NOISE_TWO_AND_HALF:
            return 2.5f * ZnNoise(x, y, 0.5f);
        case PATTERN_GRID:
            return 1;
        default:
            ASSERT_TEXT(false, "No valid case for switch variable 'pattern'");
            return 0;
    }
}

// The cell's props of the given slot, or null.
const ZoneProp* SlotProp(Zones* zones, unsigned l, int32_t x, int32_t y, unsigned slot) {
    ZoneLevel& level = zones->levels[l];
    if (!ZnCellInWindow(level, x, y))
        return nullptr;
    const uint32_t word = *ZnCellSlot(&level, x, y);
    // With flags 10110 in binary, slot 2 has one lower bit set, so its prop is the second in the
    // group.
    const unsigned flags = ZnSlotFlags(word);
    if (!(flags & (1u << slot)))
        return nullptr;
    // Props are stored in slot order.
    return ZnCellProps(zones, word) + MathBitCount(flags & ((1u << slot) - 1));
}

bool TooNear(const ZoneProp& prop, const float p[2], float g) {
    // The existing instance counts with its layer's radius, the candidate with its spacing.
    // Squares are compared, and exactly touching circles pass.
    const float reach = g + prop.layer->radius;
    const float dx = p[0] - prop.position[0], dy = p[1] - prop.position[1];
    return reach * reach > dx * dx + dy * dy;
}

// Whether the candidate overlaps an instance of a larger level: of the cell
// above it at each level, and of the neighbours' slots whose jitter reaches in.
bool OverlapsHigherLevels(Zones* zones, const float p[2], float g, unsigned l, int32_t x, int32_t y) {
    // Each pass steps to the cell above, so x and y are halved at each level; the shift rounds
    // down for negative cells too, -3 to -2. The larger levels must already be populated, and
    // cells outside their windows are passed over without a test.
    for (unsigned m = l + 1; m < ZONE_LEVEL_COUNT; ++m) {
        // Taken before the shift, it says which quarter of the larger cell holds the candidate's
        // cell: 0 lower left, 1 lower right, 2 and 3 the upper ones.
        const unsigned quadrant = (unsigned)(x & 1) + 2 * (unsigned)(y & 1);
        x >>= 1;
        y >>= 1;
        ZoneLevel& level = zones->levels[m];
        if (ZnCellInWindow(level, x, y)) {
            const uint32_t word = *ZnCellSlot(&level, x, y);
            if (ZnSlotCount(word)) {
                const ZoneProp* props = ZnCellProps(zones, word);
                for (unsigned i = 0; i < ZnSlotCount(word); ++i) {
                    if (TooNear(props[i], p, g))
                        return true;
                }
            }
        }
        const ZoneProp* neighbour = nullptr;
        // Slot 0 of the cell below spans 0.6 to 1.0 across, so it can only reach into the lower
        // right quarter; slot 1 of the left neighbour comes in at the lower left. For cell (5, 2)
        // the quadrant is 1 and the larger cell (2, 1), so (2, 0) is asked.
        if (quadrant == 1 && y > level.bounds.y0)
            neighbour = SlotProp(zones, m, x, y - 1, SLOT_REACHING_UP);
        else if (quadrant == 0 && x > level.bounds.x0)
            neighbour = SlotProp(zones, m, x - 1, y, SLOT_REACHING_RIGHT);
        if (neighbour && TooNear(*neighbour, p, g))
            return true;
    }
    return false;
}

int TerrainTest(Zones* zones, const float p[2], float g, float surface, uint32_t flags, float normal[3],
                bool* hasNormal) {
    Terrain* terrain = zones->terrain;
    const float* m = zones->mapRect;
    if (!terrain || !(p[0] >= m[0] && p[0] < m[2] && p[1] >= m[1] && p[1] < m[3]))
        return TERRAIN_REJECT;
    // The box is widened by one tile to the right and at the bottom, so that the exclusive ends
    // below still include the grid point at or past each far edge. From 2.3 to 2.8 tiles, c0 is 2
    // and c1 is ceil(3.8) = 4, giving columns 2 and 3.
    const float left = MathMax(p[0] - g, m[0]), right = MathMin(p[0] + g + ZONE_TILE, m[2]);
    const float bottom = MathMax(p[1] - g - ZONE_TILE, m[1]), top = MathMin(p[1] + g, m[3]);
    const TrnCoord dims = TrnGetDims(terrain);
    const int64_t c0 = (int64_t)std::floor((left - m[0]) / ZONE_TILE);
    const int64_t c1 = std::min<int64_t>((int64_t)std::ceil((right - m[0]) / ZONE_TILE), dims.x + 1);
    const int64_t r0 = (int64_t)std::floor((m[3] - top) / ZONE_TILE);
    const int64_t r1 = std::min<int64_t>((int64_t)std::ceil((m[3] - bottom) / ZONE_TILE), dims.y + 1);
    if (c0 < 0 || r0 < 0 || c0 >= c1 || r0 >= r1)
        return TERRAIN_ACCEPT;
    for (int64_t r = r0; r < r1; ++r) {
        for (int64_t c = c0; c < c1; ++c) {
            const unsigned type = TrnGetTileType(terrain, {(unsigned)c, (unsigned)r});
            if ((type & ZONE_TILE_NO_COVER) && !(flags & ZONE_MODEL_ANY_TILE))
                return TERRAIN_REJECT;
            if ((flags & ZONE_MODEL_MARKED_TILE) && !(type & ZONE_TILE_MARKED))
                return TERRAIN_REJECT;
        }
    }
    if (!(flags & ZONE_MODEL_NO_HEIGHT_TEST)) {
        for (int64_t r = r0; r < r1; ++r) {
            for (int64_t c = c0; c < c1; ++c) {
                const float h = TrnGetHeight(terrain, (unsigned)c, (unsigned)r);
                // Heights grow downwards, as up is (0, 0, -1) in Orient, so a smaller h is higher
                // ground. With the surface at 0, a deep model needs every h at 120 or more, one at
                // or below the surface needs 0 or more, and the default needs -16 or less. The
                // deep flag wins over the other two.
                if (flags & ZONE_MODEL_DEEP) {
                    if (h < surface + DEEP_CLEARANCE)
                        return TERRAIN_REJECT;
                } else if (flags & (ZONE_MODEL_AT_SURFACE | ZONE_MODEL_BELOW_SURFACE)) {
                    if (h < surface)
                        return TERRAIN_REJECT;
                } else if (h > surface - HEIGHT_CLEARANCE) {
                    return TERRAIN_REJECT;
                }
            }
        }
    }
    if (flags & (ZONE_MODEL_GENTLE_ONLY | ZONE_MODEL_STEEP_ONLY)) {
        TrnQueryNormal(terrain, p, normal);
        *hasNormal = true;
        // The ratio is tested without dividing, so level ground, where xy2 is 0, passes as gentle
        // and fails as steep. The normal's length cancels out. With both flags set, only the
        // gentle test is made.
        const float z2 = normal[2] * normal[2], xy2 = normal[0] * normal[0] + normal[1] * normal[1];
        if ((flags & ZONE_MODEL_GENTLE_ONLY) ? z2 < GENTLE_SLOPE * xy2 : z2 > STEEP_SLOPE * xy2)
            return TERRAIN_REJECT;
    }
    return g <= LIT_SPACING && TrnGetLightAt(terrain, p) ? TERRAIN_LIT : TERRAIN_ACCEPT;
}

Coord3f Normalised(Coord3f v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0 ? Coord3f{v.x / length, v.y / length, v.z / length} : v;
}

// Forward and up from the angle, or from the ground normal as the flags ask.
void Orient(Zones* zones, const float p[2], uint32_t flags, float angle, float normal[3], bool hasNormal,
            ZoneProp* prop) {
    const uint32_t fromNormal = ZONE_MODEL_STEEP_ONLY | ZONE_MODEL_ORIENT_NORMAL | ZONE_MODEL_ORIENT_PARTLY;
    if ((flags & fromNormal) && !hasNormal)
        TrnQueryNormal(zones->terrain, p, normal);
    Coord3f forward{std::cos(angle), std::sin(angle), 0}, up{0, 0, -1};
    // The terrain's normal is made unit only roughly: the axes need it exact.
    const Coord3f n0 = Normalised({normal[0], normal[1], normal[2]});
    // Steep models stay upright and face along the horizontal part of the normal. Level ground has
    // no such part, so there the angle stands unless another flag tilts the model.
    if ((flags & ZONE_MODEL_STEEP_ONLY) && (n0.x != 0 || n0.y != 0)) {
        forward = Normalised({n0.x, n0.y, 0});
    } else if (flags & (ZONE_MODEL_ORIENT_NORMAL | ZONE_MODEL_ORIENT_PARTLY)) {
        // The partial tilt mixes 0.35 of the normal with 0.65 of straight up. A normal of (0.6, 0,
        // -0.8) becomes (0.21, 0, -0.93) before scaling, a lean of about 13 degrees instead of 37.
        const Coord3f n = (flags & ZONE_MODEL_ORIENT_NORMAL)
                              ? n0
                              : Normalised({PARTLY_NORMAL * n0.x, PARTLY_NORMAL * n0.y,
                                            PARTLY_NORMAL * n0.z - (1 - PARTLY_NORMAL)});
        const Coord3f s = Cross(n, forward);
        // A zero product means the normal is missing or parallel to forward; the upright defaults
        // are then kept.
        if (s.x != 0 || s.y != 0 || s.z != 0) {
            // The side made unit keeps the three axes orthonormal.
            const Coord3f side = Normalised(s);
            const Coord3f c = Cross(side, n);
            forward = {c.y, side.y, n.y};
            up = {c.z, side.z, n.z};
        }
    }
    const float f[3] = {forward.x, forward.y, forward.z}, u[3] = {up.x, up.y, up.z};
    for (unsigned i = 0; i < 3; ++i) {
        prop->forward[i] = f[i];
        prop->up[i] = u[i];
    }
}

// What PlaceSlots has decided about one slot, handed to CreateProp. By then terrain is not
// TERRAIN_REJECT, and normal means something only when hasNormal is set.
struct Candidate {
    IZones::Zone* zone;
    const ZoneLayer* layer;
    unsigned model;
    uint32_t flags;
    float point[2];
    int terrain;
    float normal[3];
    bool hasNormal;
};

void RecordPlacement(Zones* zones, const Candidate& c, const ZoneProp& prop, float scale) {
    if (c.flags & ZONE_MODEL_NO_EXPORT)
        return;
    const ZoneModelInfo* info = ZnModelInfoGet(&zones->cache, c.layer->names[c.model]);
    const float radius = scale * info->radius;
    if (zones->pop.skipZeroRadius && radius == 0)
        return;
    ZonePlacement* out = zones->pop.exportArray->Add();
    out->modelName = c.layer->names[c.model];
    for (unsigned i = 0; i < 3; ++i) {
        out->position[i] = prop.position[i];
        out->forward[i] = prop.forward[i];
        out->up[i] = prop.up[i];
    }
    out->radius = radius;
    out->scale = scale;
}

void CreateProp(Zones* zones, unsigned l, const Candidate& c, CRandomStream* random, bool exported,
                ZoneProp* prop) {
    ASSERT_TEXT(c.model < ZONE_MAX_LAYER_MODELS, "modelIndex < 256");
    const ZoneLayer& layer = *c.layer;
    const bool exporting = zones->pop.exportArray != nullptr;
    float z = c.zone->surfaceHeight;
    if (!(c.flags & ZONE_MODEL_AT_SURFACE))
        TrnQueryAltitude(zones->terrain, TrnCircle{c.point[0], c.point[1], 0}, &z, nullptr);
    new (prop) ZoneProp{};
    prop->position[0] = c.point[0];
    prop->position[1] = c.point[1];
    prop->position[2] = z;
    prop->fadeTimer = FADE_TIMER_START;
    prop->opacity = 1;
    prop->level = (uint8_t)l;
    prop->modelIndex = (uint8_t)c.model;
    prop->layer = c.layer;
    prop->animStamp = -1;
    float normal[3] = {c.normal[0], c.normal[1], c.normal[2]};
    // The angle is drawn even when the flags leave it unused. The draws of a layer's later slots
    // follow in the same stream, so dropping or moving one would change the placements after it.
    Orient(zones, c.point, c.flags, random->Float() * TWO_PI, normal, c.hasNormal, prop);
    float scale = 1;
    if (l) {
        if (layer.scale != 0) {
            const float r = random->Float();
            // The spread runs from -1 to 0 for models that only shrink and from -1 to 1 otherwise.
            // With layer.scale 0.2 and r 0.75 the scale is 0.2 * 0.5 + 1 = 1.1.
            const float spread = (c.flags & ZONE_MODEL_SCALE_DOWN) ? r - 1 : 2 * r - 1;
            scale = MathRound((layer.scale * spread + 1) * SCALE_STEPS) * SCALE_STEP;
        }
        prop->opacity = ZnDistanceOpacity(zones, *prop);
        // An export fills the cells with props that have no model, so ZnGetPlacements has to
        // repopulate the windows afterwards.
        if (!exporting) {
            const Coord3f at{prop->position[0], prop->position[1], prop->position[2]};
            prop->model = ModelCreate(layer.names[c.model], at, c.terrain == TERRAIN_LIT ? MODEL_FLAG_LIT : 0, nullptr);
            ModelSetRenderPass(prop->model, RENDER_PASS_GROUND_COVER);
            ModelSetPosition(prop->model, at, {prop->forward[0], prop->forward[1], prop->forward[2]},
                             {prop->up[0], prop->up[1], prop->up[2]});
            ModelSetScale(prop->model, scale);
            ModelSetImpostorDistance(prop->model, layer.distances[c.model]);
            ModelSetOpacity(prop->model, (unsigned)MathRoundToInt(prop->opacity * 255));
        }
    } else {
        const ZoneTexture* texture = layer.textures[c.model];
        prop->texture = texture ? texture->number : 0;
    }
    if (exporting && !exported)
        RecordPlacement(zones, c, *prop, scale);
}

// The model information or texture entry a layer's model is drawn with, fetched on first use.
void FetchModel(Zones* zones, unsigned l, const ZoneLayer& layer, unsigned model) {
    // The entries are filled in through a const layer and serve its later cells too. CreateProp
    // reads them, so PlaceSlots calls this first. A texture that is not found stays null and is
    // looked up again next time.
    if (l) {
        if (!layer.infos[model]) {
            const ZoneModelInfo* info = ZnModelInfoGet(&zones->cache, layer.names[model]);
            layer.infos[model] = info;
            layer.distances[model] = MathMin(info->viewDistance, layer.fadeStart);
        }
    } else if (!layer.textures[model]) {
        layer.textures[model] = ZnTextureFind(&zones->cache, layer.names[model]);
    }
}

// Level 1, cell (2, 3) gives 0x10203. From 256 on, x runs into the level's bits: level 1 with x
// 256 gives the same key as level 0 with x 0.
IZones::CPlacementChunk* FindExported(Zones* zones, unsigned l, int32_t x, int32_t y, uint32_t* key) {
    *key = ((((uint32_t)l << 8) ^ (uint32_t)x) << 8) ^ (uint32_t)y;
    // Keys of distant cells can be equal: the cell itself is compared.
    return zones->pop.exported.FindIf(*key, [=](const IZones::CPlacementChunk* chunk) {
        return chunk->level == l && chunk->x == x && chunk->y == y;
    });
}

void PlaceSlots(Zones* zones, unsigned l, int32_t x, int32_t y) {
    ZonePopulation& pop = zones->pop;
    const float cs = ZnCellSize(l);
    ZoneProp made[SLOTS_PER_CHUNK];
    unsigned used = 0, count = 0;
    uint32_t key = 0;
    // Neighbouring blocks of ZnGetPlacements share cells of the larger levels. A cell met again is
    // still filled, for the overlap test, but not recorded twice.
    const bool exported = pop.exportArray && FindExported(zones, l, x, y, &key);
    for (const ZonePopEntry& entry : pop.reusableLayers) {
        const ZoneLayer& layer = *entry.layer;
        const uint32_t seed = ((((((uint32_t)x << 4) ^ (uint32_t)y) << 8) ^ l) << 12) ^ entry.zone->seed;
        CRandomStream random(seed);
        const float g = layer.spacing;
        // With g added on at the start, positions keep g clear of both sides of the slot's 0.4
        // square: for cs 100 and g 5 the jitter is 30 and offsets run from 5 to 35 of 40.
        const float jitter = JITTER_PER_CELL * cs - 2 * g;
        for (unsigned k = 0; k < SLOTS_PER_CHUNK; ++k) {
            if (used & (1u << k))
                continue;
            const int32_t noiseX = x ^ entry.zone->seed, noiseY = y ^ entry.zone->seed;
            const float u = Pattern(layer.pattern, &random, noiseX, noiseY);
            if (layer.pattern != PATTERN_GRID && u > 1)
                continue;
            if (random.Float() > layer.density * u)
                continue;
            float jx = jitter, jy = jitter;
            if (layer.pattern != PATTERN_GRID) {
                // Two statements fix the order of the draws, x before y.
                jx = random.Float() * jitter;
                jy = random.Float() * jitter;
            }
            Candidate c{};
            c.zone = entry.zone;
            c.layer = &layer;
            c.point[0] = cs * (float)x + cs * SLOTS[k][0] + g + jx;
            c.point[1] = cs * (float)y + cs * SLOTS[k][1] + g + jy;
            // In a cell wholly inside, the outline is not tested; elsewhere the point must be g
            // clear of it.
            if (entry.kind != ZONE_MASK_INSIDE && !ZnZoneContainsWithMargin(&zones->table, entry.zone, c.point, g))
                continue;
            if (l + 1 < ZONE_LEVEL_COUNT && OverlapsHigherLevels(zones, c.point, g, l, x, y))
                continue;
            const float r = random.Float();
            // The weights are read as running totals: with 0.5, 0.8 and 1.0, an r of 0.6 picks
            // model 1. The last model stands in when rounding leaves r above them all.
            // ZnPopulateCell drops layers with no models, so the subtraction cannot wrap.
            c.model = layer.modelCount - 1;
            for (unsigned i = 0; i < layer.modelCount; ++i) {
                if (r <= layer.weights[i]) {
                    c.model = i;
                    break;
                }
            }
            c.flags = layer.flags[c.model];
            // The flags belong to the model, so the ground can be tested only after the model is
            // picked. A refusal leaves the slot open to later layers.
            c.terrain = TerrainTest(zones, c.point, g, entry.zone->surfaceHeight, c.flags, c.normal, &c.hasNormal);
            if (c.terrain == TERRAIN_REJECT)
                continue;
            FetchModel(zones, l, layer, c.model);
            CreateProp(zones, l, c, &random, exported, &made[k]);
            used |= 1u << k;
            ++count;
        }
    }
    if (pop.exportArray && !exported) {
        IZones::CPlacementChunk* chunk = new (pop.chunkPool.Alloc(sizeof(IZones::CPlacementChunk),
                                                                  "IZones::CPlacementChunk")) IZones::CPlacementChunk;
        chunk->key = THashKeyIdent(key);
        chunk->level = l;
        chunk->x = x;
        chunk->y = y;
        pop.exported.Insert(chunk, key);
    }
    if (!count)
        return;
    // groups[count - 1] holds groups of exactly count props, so the size must be known first; made
    // keeps them apart until then.
    const uint32_t index = ZnGroupAlloc(zones, count);
    ZoneProp* group = &zones->groups[count - 1][index];
    // Closing the gaps in slot order is what SlotProp relies on: slots 1, 2 and 4 become props 0,
    // 1 and 2.
    for (unsigned k = 0, n = 0; k < SLOTS_PER_CHUNK; ++k) {
        if (used & (1u << k))
            group[n++] = made[k];
    }
    *ZnCellSlot(&zones->levels[l], x, y) =
        index | used << ZONE_SLOT_FLAGS_SHIFT | (uint32_t)count << ZONE_SLOT_COUNT_SHIFT;
}

}  // namespace

// Blends the four lattice values around the point. The mask with 15 wraps both ways, so -1 reads
// row or column 15. With f 0.5, x 3 lies halfway between columns 1 and 2, and the noise repeats
// every 32 cells.
float ZnNoise(int32_t x, int32_t y, float f) {
    const float fx = (float)x * f, fy = (float)y * f;
    const float ix = std::floor(fx), iy = std::floor(fy);
    const float tx = fx - ix, ty = fy - iy;
    const unsigned i = (unsigned)(int64_t)ix & 15, j = (unsigned)(int64_t)iy & 15;
    const unsigned i1 = (i + 1) & 15, j1 = (j + 1) & 15;
    const float top = NOISE[j][i] + (NOISE[j][i1] - NOISE[j][i]) * tx;
    const float bottom = NOISE[j1][i] + (NOISE[j1][i1] - NOISE[j1][i]) * tx;
    return top + (bottom - top) * ty;
}

unsigned ZnZoneCoverage(const Zones* zones, const IZones::Zone* zone, unsigned l, int32_t x, int32_t y) {
    int64_t x0, y0, x1, y1;
    // A mask cell is as large as a level 1 cell. Level 3, x 5 covers mask columns 20 to 23; at
    // level 0 two cells share one, so x 5 looks at column 2.
    if (l) {
        const int64_t n = (int64_t)1 << (l - 1);
        x0 = x * n, y0 = y * n, x1 = x0 + n, y1 = y0 + n;
    } else {
        x0 = x >> 1, y0 = y >> 1, x1 = x0 + 1, y1 = y0 + 1;
    }
    const int32_t* m = zone->maskRect;
    const int64_t cx0 = x0 > m[0] ? x0 : m[0], cy0 = y0 > m[1] ? y0 : m[1];
    const int64_t cx1 = x1 < m[2] ? x1 : m[2], cy1 = y1 < m[3] ? y1 : m[3];
    if (cx0 >= cx1 || cy0 >= cy1)
        return ZONE_MASK_OUTSIDE;
    bool inside = false;
    for (int64_t my = cy0; my < cy1; ++my) {
        for (int64_t mx = cx0; mx < cx1; ++mx) {
            const unsigned value = ZnZoneMaskValue(&zones->table, zone, (int32_t)mx, (int32_t)my);
            if (value == ZONE_MASK_BOUNDARY)
                return ZONE_MASK_BOUNDARY;
            inside = inside || value == ZONE_MASK_INSIDE;
        }
    }
    if (!inside)
        return ZONE_MASK_OUTSIDE;
    // Part of the cell lies beyond the mask, which is outside the zone, so the cell cannot count
    // as wholly inside.
    const bool clipped = cx0 != x0 || cy0 != y0 || cx1 != x1 || cy1 != y1;
    return clipped ? ZONE_MASK_BOUNDARY : ZONE_MASK_INSIDE;
}

void ZnPopulateCell(Zones* zones, unsigned l, int32_t x, int32_t y) {
    ZonePopulation& pop = zones->pop;
    ASSERT_TEXT(!pop.reusableZones.Count(), "!m_reusableZoneArray.Count()");
    ASSERT_TEXT(!pop.reusableLayers.Count(), "!m_reusableLayerArray.Count()");
    if (!zones->table.partitioned)
        return;
    const ZoneLevel& level = zones->levels[l];
    // A partition tile spans one cell of the top level, so each level below adds one to the shift.
    // Rows count from the top of the map.
    const unsigned shift = ZONE_LEVEL_COUNT - 1 - l;
    const int32_t column = (x - level.bounds.x0) >> shift, row = (level.bounds.y1 - 1 - y) >> shift;
    CPartition& partition = zones->table.partition;
    if (column < 0 || row < 0 || (unsigned)column >= partition.m_dims.x || (unsigned)row >= partition.m_dims.y)
        return;
    // A new number makes the marks of earlier visits stale without a reset. A zone with several
    // tags in the tile is thus added once.
    ++pop.collection;
    const CPartition::Cell& cell = partition.GetCell((unsigned)column, (unsigned)row);
    for (IPartition::Tag* tag = cell.tags.Head(); tag; tag = cell.tags.Next(tag)) {
        IZones::Zone* zone = (IZones::Zone*)tag->item;
        if (zone->collection != pop.collection) {
            zone->collection = pop.collection;
            pop.reusableZones.Add(zone);
        }
    }
    for (IZones::Zone* zone : pop.reusableZones) {
        if (!zone->def)
            continue;
        const unsigned kind = ZnZoneCoverage(zones, zone, l, x, y);
        if (!kind)
            continue;
        for (unsigned i = 0; i < zone->def->layerCount; ++i) {
            const ZoneLayer& layer = zone->def->layers[i];
            // A layer without models has nothing to place.
            if (layer.level == l && layer.modelCount)
                pop.reusableLayers.Add(ZonePopEntry{zone, &layer, kind});
        }
    }
    if (pop.reusableLayers.Count())
        PlaceSlots(zones, l, x, y);
    // The arrays are scratch space kept between calls; the asserts at the top rely on their being
    // empty again. The early returns come before anything is added.
    pop.reusableZones.Trunc(0);
    pop.reusableLayers.Trunc(0);
}

// A non-null array starts an export; null ends it and forgets which cells were recorded, so that
// the next one begins afresh.
void ZnSetPlacementExport(Zones* zones, TArray<ZonePlacement>* placements, bool skipZeroRadius) {
    ZonePopulation& pop = zones->pop;
    pop.exportArray = placements;
    pop.skipZeroRadius = skipZeroRadius;
    if (placements)
        return;
    while (IZones::CPlacementChunk* chunk = pop.exported.Head()) {
        pop.exported.Unlink(chunk);
        chunk->~CPlacementChunk();
        pop.chunkPool.Free(chunk);
    }
    pop.chunkPool.Destroy();
}

void ZnGetPlacements(Zones* zones, unsigned minLevel, bool skipZeroRadius, TArray<ZonePlacement>* placements) {
    ASSERT_TEXT(zones, "zones");
    ASSERT_TEXT(minLevel < ZONE_LEVEL_COUNT, "minMipLevel < ZONE_LEVEL_COUNT");
    ASSERT_TEXT(placements, "placementArray");
    ASSERT(zones->rendering);
    ZnSetPlacementExport(zones, placements, skipZeroRadius);
    ZoneCellRect saved[ZONE_LEVEL_COUNT];
    // The windows are given up first, since the export moves them over the whole map. Levels below
    // minLevel are left alone.
    for (unsigned l = ZONE_LEVEL_COUNT; l-- > minLevel;) {
        saved[l] = zones->levels[l].window;
        ZnReleaseRect(zones, l, saved[l]);
        zones->levels[l].window = {};
    }
    const ZoneLevel& base = zones->levels[minLevel];
    const int32_t side = (int32_t)base.side;
    for (int32_t by = base.bounds.y0; by < base.bounds.y1; by += side) {
        for (int32_t bx = base.bounds.x0; bx < base.bounds.x1; bx += side) {
            ZoneCellRect rects[ZONE_LEVEL_COUNT];
            rects[minLevel] = {bx, by, std::min(bx + side, base.bounds.x1), std::min(by + side, base.bounds.y1)};
            for (unsigned l = minLevel + 1; l < ZONE_LEVEL_COUNT; ++l) {
                const ZoneCellRect& below = rects[l - 1];
                const ZoneCellRect& b = zones->levels[l].bounds;
                // The lower ends take in one cell more, whose slots can reach right or up into the
                // block; the upper ends round up. Columns 4 to 8, held as 4 and 9, need 2 to 4 and
                // get 1 to 4.
                rects[l] = {std::max(b.x0, (below.x0 >> 1) - 1), std::max(b.y0, (below.y0 >> 1) - 1),
                            std::min(b.x1, (below.x1 + 1) >> 1), std::min(b.y1, (below.y1 + 1) >> 1)};
            }
            // Larger levels first: the overlap test reads them.
            for (unsigned l = ZONE_LEVEL_COUNT; l-- > minLevel;) {
                ZnSetWindow(zones, l, rects[l]);
                ZnPopulateRect(zones, l, rects[l]);
            }
            for (unsigned l = minLevel; l < ZONE_LEVEL_COUNT; ++l) {
                ZnReleaseRect(zones, l, rects[l]);
                zones->levels[l].window = {};
            }
        }
    }
    // The export must end before the refill; otherwise the windows would be filled again with
    // props that have no models.
    ZnSetPlacementExport(zones, nullptr, false);
    for (unsigned l = ZONE_LEVEL_COUNT; l-- > minLevel;) {
        ZnSetWindow(zones, l, saved[l]);
        ZnPopulateRect(zones, l, saved[l]);
    }
    zones->propsInvalid = true;
}
