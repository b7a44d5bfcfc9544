// The world map's model builders: grids of textured tiles and the edge mask
// that hides what lies beyond the bounds.
#include <algorithm>
#include <cmath>

#include "base/rtl/handle.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmaterial.h"
#include "qm/ui/game/map/gmmapview.h"

namespace {

// Must match GmMapGridVertex as it is filled here: a position of three floats, then one pair of
// texture coordinates.
const uint32_t FVF = GR_FVF_POSITION | GR_FVF_TEXCOORDS(1);
// Two triangles sharing the diagonal from corner 1 to corner 2, for corners in the order
// GmMapTileGrid pushes them: top left, bottom left, top right, bottom right.
const uint16_t QUAD[6] = {0, 1, 2, 2, 1, 3};
const unsigned RAMP = 32;  // texels of the edge mask's ramp a side
// The first line draws the four bands inside the inner rectangle, which overlap at its corners.
// The second fills the frame between the inner and the outer rectangle. The numbers depend on the
// order of the points in GmMapEdgeMaskGeometry.
const uint16_t EDGE_INDICES[GM_MAP_EDGE_INDICES] = {
    0, 1, 3,  0, 3, 2,  4, 5, 7,  4, 7, 6,  0, 5, 9,  0, 9, 8,  10, 11, 7,  10, 7, 2,
    12, 0, 2,  12, 2, 14,  13, 15, 5,  5, 15, 7,  12, 13, 5,  12, 5, 0,  14, 2, 15,  2, 7, 15};

HGrGeoset EdgeGeoset(const float inner[4], float band, const float outer[4]) {
    GmMapGridVertex vertices[GM_MAP_EDGE_VERTICES];
    uint16_t indices[GM_MAP_EDGE_INDICES];
    GmMapEdgeMaskGeometry(inner, band, outer, vertices, indices);
    return GrGeosetCreate(GM_MAP_EDGE_VERTICES, FVF, vertices, GM_MAP_EDGE_INDICES, indices, 0);
}

}  // namespace

std::vector<GmMapGridVertex> GmMapTileGrid(const float rect[4], unsigned cx, unsigned cy, unsigned tx, unsigned ty,
                                           bool overlap) {
    std::vector<GmMapGridVertex> quads;
    if (!cx || !cy || !tx || !ty)
        return quads;
    // The size of one texel comes from the width alone, so tiles keep square texels and the grid's
    // height follows from ty, not from rect[1].
    const float u = (rect[2] - rect[0]) / ((float)cx * (float)tx);
    // Overlapping tiles advance one texel less than their size, so neighbours share a row or
    // column of texels. For tiles of 256 at one unit a texel the step is 255.
    const float w = (float)(overlap ? tx - 1 : tx) * u, h = (float)(overlap ? ty - 1 : ty) * u;
    // Half a texel in from each edge puts the coordinates on the centres of the outermost texels,
    // so filtering does not reach past the tile's border.
    const float u0 = 0.5f / (float)tx, v0 = 0.5f / (float)ty;
    for (unsigned i = 0; i < cy; ++i)
        for (unsigned j = 0; j < cx; ++j) {
            // Rows run downwards from the top edge, rect[3].
            const float x = rect[0] + (float)j * w, y = rect[3] - (float)i * h;
            quads.push_back({x, y, 0, u0, v0});
            quads.push_back({x, y - h, 0, u0, 1 - v0});
            quads.push_back({x + w, y, 0, 1 - u0, v0});
            quads.push_back({x + w, y - h, 0, 1 - u0, 1 - v0});
        }
    return quads;
}

// Each tile gets a geoset of its own so that it can carry its own material. The materials must
// therefore number cx * cy, row by row from the top left.
HGrModel MapBuildTileGridModel(const float rect[4], unsigned cx, unsigned cy, unsigned tx, unsigned ty, bool overlap,
                               const HGrMaterial materials[]) {
    const std::vector<GmMapGridVertex> quads = GmMapTileGrid(rect, cx, cy, tx, ty, overlap);
    const unsigned tiles = (unsigned)quads.size() / 4;
    if (!tiles)
        return nullptr;
    std::vector<HGrGeoset> geosets(tiles);
    std::vector<HGrGeometry> geometry(tiles);
    for (unsigned t = 0; t < tiles; ++t) {
        geosets[t] = GrGeosetCreate(4, FVF, &quads[4 * t], 6, QUAD, 0);
        geometry[t] = GrGeometry(geosets[t]);
    }
    HGrModel model = GrModelCreate(tiles, geometry.data(), materials, nullptr, nullptr);
    // The geosets are closed only after GrModelCreate has used the geometry taken from them.
    for (HGrGeoset g : geosets)
        if (g)
            GrGeosetClose(g);
    return model;
}

void GmMapEdgeMaskGeometry(const float inner[4], float band, const float outer[4],
                           GmMapGridVertex vertices[GM_MAP_EDGE_VERTICES], uint16_t indices[GM_MAP_EDGE_INDICES]) {
    const float x0 = inner[0], y0 = inner[1], x1 = inner[2], y1 = inner[3], W = band;
    // The centres of the ramp's first and last texel, 0.015625 and 0.984375. Points on the inner
    // rectangle's rim and on the outer one take the first, so the frame is opaque throughout;
    // points a band's width inside take the last, which is clear.
    const float o = 0.5f / RAMP, c = 31.5f / RAMP;
    const float points[GM_MAP_EDGE_VERTICES][3] = {
        {x0, y1, o},     {x0 + W, y1, c}, {x0, y0, o},     {x0 + W, y0, c},         {x1 - W, y1, c},
        {x1, y1, o},     {x1 - W, y0, c}, {x1, y0, o},     {x0, y1 - W, c},         {x1, y1 - W, c},
        {x0, y0 + W, c}, {x1, y0 + W, c}, {outer[0], outer[3], o}, {outer[2], outer[3], o}, {outer[0], outer[1], o},
        {outer[2], outer[1], o}};
    for (unsigned i = 0; i < GM_MAP_EDGE_VERTICES; ++i)
        vertices[i] = {points[i][0], points[i][1], 0, points[i][2], points[i][2]};
    std::copy(EDGE_INDICES, EDGE_INDICES + GM_MAP_EDGE_INDICES, indices);
}

HGrModel MapCreateEdgeMaskModel(const float inner[4], float band, const float outer[4]) {
    // The ramp: opaque at row 0, clear at the last.
    const Coord2u dims = {RAMP, RAMP};
    void** image = GrImageAlloc(GR_FORMAT_L8, dims, 1, nullptr);
    uint8_t* texels = (uint8_t*)image[0];
    for (unsigned i = 0; i < RAMP; ++i)
        for (unsigned j = 0; j < RAMP; ++j)
            texels[i * RAMP + j] = (uint8_t)(255 - i * 255 / (RAMP - 1));
    // The ramp varies by row only: 255 in row 0, 124 in row 16 and 0 in row 31.
    HGrTexture ramp = GrTextureCreate(image, GR_FORMAT_L8, dims, 1, GR_TEXTURE_NO_MIPMAPS);
    GrImageFree(image);
    const int op = 15;
    const uint32_t layer = 154;
    HGrMaterial material = GrMaterialCreate(1, &ramp, &op, &layer, nullptr, nullptr, 0x3E0, 15);
    if (ramp)
        HandleClose(HandleToRec(ramp));
    HGrGeoset geoset = EdgeGeoset(inner, band, outer);
    const HGrGeometry geometry = GrGeometry(geoset);
    HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    if (geoset)
        GrGeosetClose(geoset);
    if (material)
        GrMaterialClose(material);
    return model;
}

// Replaces only the geometry of submodel 0, so the ramp and material made by
// MapCreateEdgeMaskModel stay in use when the rectangles change.
void MapUpdateEdgeMaskModel(HGrModel model, const float inner[4], float band, const float outer[4]) {
    HGrGeoset geoset = EdgeGeoset(inner, band, outer);
    GrModelSetSubmodelGeometry(model, 0, GrGeometry(geoset));
    if (geoset)
        GrGeosetClose(geoset);
}

float GmMapEdgeBand(const float bounds[4], const float data[4]) {
    // Rectangles that merely touch do not overlap: bounds ending at x = 100 and data starting
    // there give the narrow band of 16.
    const bool overlap = std::min(bounds[2], data[2]) > std::max(bounds[0], data[0]) &&
                         std::min(bounds[3], data[3]) > std::max(bounds[1], data[1]);
    return overlap ? 85.0f : 16.0f;
}

unsigned GmMapVisibleChunks(float extent) {
    // The extra chunk covers a window that does not start on a chunk's edge. An extent of 2.5
    // chunks gives 4, as one starting at 0.75 reaches 3.25 and touches four.
    return (unsigned)std::ceil(std::max(extent, 0.0f) / GM_MAP_CHUNK_UNITS) + 1;
}

uint32_t GmMapLevel(float value) {
    // Keeps the low eight bits of the whole part, so larger values wrap instead of stopping at
    // 255: 300.7 gives 44.
    return value <= 0 ? 0 : (uint32_t)(uint64_t)std::floor(value) & 255;
}
