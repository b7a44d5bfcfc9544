// The visibility debug display: a picture of the window's ground, one pixel
// a cell, dimmed where nothing is seen (once at the finest level, again at
// the coarsest), drawn in a corner of the screen; and the boxes of the cells
// near the camera, green where the rays saw them, red where not, blue the
// camera's own.
#include <algorithm>
#include <cstring>

#include "base/rtl/array.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grxform.h"
#include "engine/map/map.h"
#include "engine/map/mapint.h"
#include "engine/map/mapvisint.h"
#include "engine/map/terrain/terrain.h"

namespace {

const unsigned DEBUG_CX = 512, DEBUG_CY = 512;  // tiles
const unsigned IMAGE_SIDE = DEBUG_CX / MAP_VIS_TILES_PER_BIT_XY;
const uint16_t BACKGROUND = 0x5555;
const uint16_t WATER = 0x3391;
const unsigned BOX_REACH = 16;
const uint32_t SEEN = 0xFF00FF00, HIDDEN = 0xFFFF0000, CAMERA = 0xFF0000FF;
const float BOUNDS = 90000.0f;
const float TILE_UNITS = 96.0f, CELL_UNITS = 192.0f;
// Where the picture sits on the screen, in the unit square of an
// orthographic view, halfway into its depth.
const float IMAGE_RECT[4] = {0.45f, 0.45f, 0.95f, 0.95f};
// The picture lies just beyond the near plane of its view: drawn with the
// map's opaque models, it keeps what comes later (the sky, the water) out.
const float IMAGE_DEPTH = 1.0f, IMAGE_VIEW_DEPTH = 4096.0f;

// Tile types have no colours of their own: a fixed spread of hues stands for them.
uint16_t TileColor(unsigned type) {
    const uint32_t h = type * 2654435761u;
    return (uint16_t)(((h >> 27) << 11) | (((h >> 10) & 0x3F) << 5) | ((h >> 3) & 0x1F) | 0x0821);
}

// Greyer and darker, on the fields as they stand in the word.
uint16_t Dim(uint16_t c) {
    const unsigned r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return (uint16_t)(((4 * r + g + 2 * b) >> 4) << 11 | ((2 * (r + g + b)) >> 3) << 5 | ((2 * r + g + 4 * b) >> 4));
}

struct Debug {
    uint16_t image[IMAGE_SIDE * IMAGE_SIDE];
    TArray<uint16_t> dimTable;
    HGrModel imageModel = nullptr;
    HGrDynaset lines = nullptr, triangles = nullptr;
    HGrMaterial lineMaterial = nullptr, triangleMaterial = nullptr;
    HGrModel boxModel = nullptr;
};

Debug& GetDebug() {
    static Debug* s_debug = new Debug;
    return *s_debug;
}

struct LineVertex {
    float x, y, z;
    uint32_t colour;
};

void AddLine(TArray<LineVertex>* lines, const float a[3], const float b[3], uint32_t colour) {
    lines->Add({a[0], a[1], a[2], colour});
    lines->Add({b[0], b[1], b[2], colour});
    lines->Add({b[0], b[1], b[2], colour});  // a degenerate triangle draws as its edge
}

void AddBox(TArray<LineVertex>* lines, const float lo[3], const float hi[3], uint32_t colour) {
    for (unsigned i = 0; i < 4; ++i) {
        const float x0 = i & 1 ? hi[0] : lo[0], y0 = i & 2 ? hi[1] : lo[1];
        const float bottom[3] = {x0, y0, lo[2]}, top[3] = {x0, y0, hi[2]};
        AddLine(lines, bottom, top, colour);
    }
    for (float z : {lo[2], hi[2]}) {
        const float c[4][3] = {{lo[0], lo[1], z}, {hi[0], lo[1], z}, {hi[0], hi[1], z}, {lo[0], hi[1], z}};
        for (unsigned i = 0; i < 4; ++i)
            AddLine(lines, c[i], c[(i + 1) % 4], colour);
    }
}

HGrMaterial WireMaterial(bool wire) {
    HGrTexture white = GrTextureCreateSolid(0xFFFFFFFF);
    const int op = GR_TEXOP_MODULATE;
    const uint32_t flags = GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE | GR_TEXFLAG_ARG_ALPHA_DIFFUSE |
                           (wire ? GR_TEXFLAG_WIREFRAME : 0);
    HGrMaterial material = GrMaterialCreate(1, &white, &op, &flags, nullptr, nullptr, GR_MATERIAL_DISABLE_CULLING, 0);
    HandleClose(HandleToRec(white));
    return material;
}

}  // namespace

void MapVisDebugBuild() {
    const Map* map = MapGet();
    ASSERT_TEXT(map, "map");
    const MapVisState& s = MapVisGetState();
    Debug& d = GetDebug();
    std::fill(std::begin(d.image), std::end(d.image), BACKGROUND);
    const MapVisTileRect& in = s.intersection;
    const int x1 = std::min(in.x1, s.origin[0] + (int)DEBUG_CX), y1 = std::min(in.y1, s.origin[1] + (int)DEBUG_CY);
    for (int ty = in.y0; ty < y1; ++ty) {
        for (int tx = in.x0; tx < x1; ++tx) {
            const unsigned xImage = (unsigned)(tx - s.origin[0]), yImage = (unsigned)(ty - s.origin[1]);
            ASSERT_TEXT(xImage < DEBUG_CX, "xImage < DEBUG_CX");
            ASSERT_TEXT(yImage < DEBUG_CY, "yImage < DEBUG_CY");
            const float height = TrnGetHeight(map->terrain, (unsigned)tx, (unsigned)ty);
            const unsigned type = TrnGetTileType(map->terrain, {(unsigned)tx, (unsigned)ty});
            d.image[yImage / 2 * IMAGE_SIDE + xImage / 2] = height >= s.waterLevel ? WATER : TileColor(type);
        }
    }
    if (!d.dimTable.Count()) {
        d.dimTable.SetCountExact(65536);
        for (unsigned c = 0; c < 65536; ++c)
            d.dimTable[c] = Dim((uint16_t)c);
    }
    for (unsigned level : {0u, MAP_VIS_MIP_LEVELS - 1}) {
        ASSERT_TEXT(!(DEBUG_CY & ((1u << (level + 1)) - 1)), "!(DEBUG_CY & levelMask)");
        const uint32_t* bits = s.level[MAP_VIS_TYPE_NORMAL][level].Ptr();
        const unsigned rowWords = ((MAP_CX >> level) + 31) / 32;
        for (unsigned y = 0; y < IMAGE_SIDE; ++y) {
            for (unsigned x = 0; x < IMAGE_SIDE; ++x) {
                const unsigned bx = x >> level, by = y >> level;
                if (!((bits[by * rowWords + bx / 32] >> (bx % 32)) & 1))
                    d.image[y * IMAGE_SIDE + x] = d.dimTable[d.image[y * IMAGE_SIDE + x]];
            }
        }
    }
    const void* bits[1] = {d.image};
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_RGB565, Coord2u(IMAGE_SIDE, IMAGE_SIDE), 1, 0);
    const int op = GR_TEXOP_LOAD;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, GR_MATERIAL_DISABLE_CULLING, 0);
    HandleClose(HandleToRec(texture));
    if (!d.imageModel)
        d.imageModel = GrBuildQuadModel(IMAGE_RECT, IMAGE_DEPTH, GR_BUILD_TEX_UNIT, material);
    else
        GrModelSetMaterial(d.imageModel, material);
    GrMaterialClose(material);
}

void MapVisDebugRenderImage(TArray<HGrModel>* models) {
    Debug& d = GetDebug();
    if (!d.imageModel)
        return;
    for (unsigned t : {GR_TRANSFORM_PROJECTION, GR_TRANSFORM_VIEW, GR_TRANSFORM_WORLD}) {
        GrTransformPush(t);
        GrTransformIdentity(t);
    }
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{-1, -1, 1, 1}, IMAGE_VIEW_DEPTH);
    GrModelSetWorldTransform(d.imageModel, 0);
    GrModelSetCamera(d.imageModel);
    for (unsigned t : {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION})
        GrTransformPop(t, 1);
    models->Add(d.imageModel);
}

void MapVisDebugRenderBoxes(TArray<HGrModel>* models) {
    const MapVisState& s = MapVisGetState();
    Debug& d = GetDebug();
    TArray<LineVertex> lines(256);
    const int cx = (int)s.cameraBlock[0], cy = (int)s.cameraBlock[1];
    for (int y = std::max(cy - (int)BOX_REACH, 0); y < std::min(cy + (int)BOX_REACH, (int)MAP_CY); ++y) {
        for (int x = std::max(cx - (int)BOX_REACH, 0); x < std::min(cx + (int)BOX_REACH, (int)MAP_CX); ++x) {
            const MapVisHeight& h = s.heightGrid[y][x];
            if (h.min == MAP_VIS_WALL || !(h.min > -BOUNDS))
                continue;
            const float lo[3] = {s.originWorld[0] + x * CELL_UNITS, s.originWorld[1] - (y + 1) * CELL_UNITS, h.min};
            const float hi[3] = {lo[0] + CELL_UNITS, lo[1] + CELL_UNITS, h.max};
            const bool seen = (s.visBits[MAP_VIS_TYPE_NORMAL][y][x >> 5] >> (x & 31)) & 1;
            AddBox(&lines, lo, hi, x == cx && y == cy ? CAMERA : seen ? SEEN : HIDDEN);
        }
    }
    const uint32_t fvf = GR_FVF_POSITION | GR_FVF_DIFFUSE;
    if (!d.lines) {
        d.lines = GrDynasetCreate(fvf, 0);
        d.triangles = GrDynasetCreate(fvf, 0);
        d.lineMaterial = WireMaterial(true);
        d.triangleMaterial = WireMaterial(false);
        const HGrGeometry geometry[2] = {GrGeometry(d.lines), GrGeometry(d.triangles)};
        const HGrMaterial materials[2] = {d.lineMaterial, d.triangleMaterial};
        d.boxModel = GrModelCreate(2, geometry, materials, nullptr, nullptr);
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrModelSetWorldTransform(d.boxModel, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
    const unsigned count = std::min(lines.Count(), 0xFFFFu / 3 * 3);
    if (void* dest = GrDynasetLockVertices(d.lines, count)) {
        memcpy(dest, lines.Ptr(), count * sizeof(LineVertex));
        GrDynasetUnlockVertices(d.lines, Coord3f(-BOUNDS, -BOUNDS, -BOUNDS), Coord3f(BOUNDS, BOUNDS, BOUNDS));
    }
    GrDynasetLockVertices(d.triangles, 0);
    GrDynasetUnlockVertices(d.triangles, Coord3f(-BOUNDS, -BOUNDS, -BOUNDS), Coord3f(BOUNDS, BOUNDS, BOUNDS));
    models->Add(d.boxModel);
}

void MapVisDebugRelease() {
    Debug& d = GetDebug();
    if (d.boxModel)
        GrModelClose(d.boxModel);
    for (HGrDynaset* set : {&d.lines, &d.triangles})
        if (*set)
            GrDynasetClose(*set);
    for (HGrMaterial* material : {&d.lineMaterial, &d.triangleMaterial})
        if (*material)
            GrMaterialClose(*material);
    if (d.imageModel)
        GrModelClose(d.imageModel);
    d.boxModel = d.imageModel = nullptr;
    d.lines = d.triangles = nullptr;
    d.lineMaterial = d.triangleMaterial = nullptr;
}
