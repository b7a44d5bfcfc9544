// The card body of the carousel: one grouped mesh under two layers, the
// card face art and a glow generated here.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtexture.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/uicardint.h"

namespace {

const unsigned FACE_ART = 164307;
const uint32_t ART_FLAGS = 0x20;
// The front is the negative z side, where the carousel's camera stands. The carousel's picture and
// edge light lie at depths between these two values, so moving either face can bury or expose
// them.
const float FRONT_Z = -0.0192f, BACK_Z = 0.0160f;
const float UV_MIN = 0.0005f, UV_MAX = 0.9995f;
// The grid's columns and rows: the outer edge, the border's inner edge and
// the corner groups' inner bounds on each side.
const unsigned LINES = 6;
// Coordinates are relative to the vertex's corner group, not to the card's centre. Placing a card
// moves the left groups to the picture's left edge plus the inset, so a vertex at x =
// -UI_CARD_BODY_INSET lands on that edge. Only the strips from -0.0913 to 0.0913 span two groups
// and stretch with the card; the border keeps its width.
const float XS[LINES] = {-0.1946f, -UI_CARD_BODY_INSET, -0.0913f, 0.0913f, UI_CARD_BODY_INSET, 0.1946f};
const float YS[LINES] = {-0.1933f, -UI_CARD_BODY_INSET, -0.0913f, 0.0912f, UI_CARD_BODY_INSET, 0.1942f};

// Top left is 0, top right 1, bottom left 2, bottom right 3. CUiCardSelect::Place lists its corner
// offsets in the same order, so the two must change together.
uint32_t Group(float x, float y) {
    return (y > 0 ? 0u : 2u) + (x > 0 ? 1u : 0u);
}

// Texture coordinates come from the unstretched grid, with v counted from the top: the left edge
// gives u = 0.0005, the right edge 0.9995.
UiCardBodyVertex Vertex(float x, float y, float z, Coord3f normal) {
    const float u = (x - XS[0]) / (XS[LINES - 1] - XS[0]), v = (YS[LINES - 1] - y) / (YS[LINES - 1] - YS[0]);
    return {x, y, z, Group(x, y), normal.x, normal.y, normal.z, UV_MIN + u * (UV_MAX - UV_MIN),
            UV_MIN + v * (UV_MAX - UV_MIN)};
}

// The two triangles share the edge b-c and are wound the same way, provided a to b runs in the
// same direction as c to d.
void Quad(TArray<uint16_t>* indices, unsigned a, unsigned b, unsigned c, unsigned d) {
    for (unsigned i : {a, b, c, c, b, d})
        indices->Add((uint16_t)i);
}

}  // namespace

void UiCardBodyMesh(TArray<UiCardBodyVertex>* vertices, TArray<uint16_t>* indices) {
    ASSERT(vertices && indices);
    vertices->SetCount(0);
    indices->SetCount(0);
    // The front grid and the back grid, row by row from the bottom.
    for (float z : {FRONT_Z, BACK_Z}) {
        const Coord3f normal = {0, 0, z < 0 ? -1.0f : 1.0f};
        for (float y : YS)
            for (float x : XS)
                vertices->Add(Vertex(x, y, z, normal));
    }
    const unsigned back = LINES * LINES;
    for (unsigned r = 0; r + 1 < LINES; ++r) {
        for (unsigned c = 0; c + 1 < LINES; ++c) {
            const unsigned at = r * LINES + c;
            // The front is a border: the picture stands inside it.
            if (r == 0 || c == 0 || r + 2 == LINES || c + 2 == LINES)
                Quad(indices, at, at + 1, at + LINES, at + LINES + 1);
            // The back swaps left and right, which turns its winding opposite to the front's.
            Quad(indices, back + at + 1, back + at, back + at + LINES + 1, back + at + LINES);
        }
    }
    // The sides: the outer edge's segments, each with its own outward normal.
    struct Side {
        unsigned first, step;
        Coord3f normal;
    };
    // Walks the front grid's outline: 0 to 5, 5 to 35, 35 down to 30, 30 down to 0. The downward
    // steps rely on unsigned wrap-around: 35 + 2 * ~0u is 33.
    const Side sides[4] = {{0, 1, {0, -1, 0}},
                           {LINES - 1, LINES, {1, 0, 0}},
                           {LINES * LINES - 1, ~0u, {0, 1, 0}},  // backwards along the top
                           {LINES * (LINES - 1), (unsigned)-(int)LINES, {-1, 0, 0}}};
    for (const Side& side : sides) {
        for (unsigned s = 0; s + 1 < LINES; ++s) {
            const UiCardBodyVertex& p0 = (*vertices)[side.first + s * side.step];
            const UiCardBodyVertex& p1 = (*vertices)[side.first + (s + 1) * side.step];
            const unsigned at = vertices->Count();
            // Built before anything is added, since p0 and p1 refer into the array and growing it
            // may move its storage.
            const UiCardBodyVertex corners[4] = {
                Vertex(p0.x, p0.y, FRONT_Z, side.normal), Vertex(p1.x, p1.y, FRONT_Z, side.normal),
                Vertex(p0.x, p0.y, BACK_Z, side.normal), Vertex(p1.x, p1.y, BACK_Z, side.normal)};
            for (const UiCardBodyVertex& corner : corners)
                vertices->Add(corner);
            Quad(indices, at, at + 1, at + 2, at + 3);
        }
    }
}

// Gives 200 at the centre, 50 halfway to an edge and 0 on the rim. Without the clamp the corners,
// farther than 1 from the centre, would square a negative value and light up again.
uint8_t UiCardGlowValue(unsigned i, unsigned j) {
    const float x = ((float)i / UI_CARD_GLOW_SIDE - 0.5f) * 2, y = ((float)j / UI_CARD_GLOW_SIDE - 0.5f) * 2;
    const float fall = std::fmax(0.0f, 1 - std::sqrt(x * x + y * y));
    return (uint8_t)std::floor(200 * fall * fall);
}

HGrModel UiCardBodyModelCreate() {
    TArray<UiCardBodyVertex> vertices;
    TArray<uint16_t> indices;
    UiCardBodyMesh(&vertices, &indices);
    // Each group uses the transform slot of its own number, which Place fills group by group.
    const uint32_t transforms[UI_CARD_BODY_GROUPS] = {0, 1, 2, 3};
    const HGrGeometry geometry = GrGeometry(
        GrGeosetCreateGrouped(vertices.Count(), UI_CARD_BODY_FVF, vertices.Ptr(), indices.Count(), indices.Ptr(),
                              GrGeosetGroups{UI_CARD_BODY_GROUPS, nullptr, UI_CARD_BODY_GROUPS, transforms}, 0));

    const Coord2u dims = {UI_CARD_GLOW_SIDE, UI_CARD_GLOW_SIDE};
    void** bits = GrImageAlloc(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    uint32_t* texels = (uint32_t*)bits[0];
    for (unsigned j = 0; j < UI_CARD_GLOW_SIDE; ++j) {
        for (unsigned i = 0; i < UI_CARD_GLOW_SIDE; ++i) {
            const uint32_t v = UiCardGlowValue(i, j);
            texels[j * UI_CARD_GLOW_SIDE + i] = 0xFF000000 | v << 16 | v << 8 | v;
        }
    }
    const HGrTexture textures[2] = {GrTextureCreateFromFile(UiArtPath(FACE_ART).path, ART_FLAGS),
                                    GrTextureCreate(bits, GR_FORMAT_ARGB8888, dims, 1, 0)};
    // The texels are released only after the texture has been created from them.
    GrImageFree(bits);
    const int ops[2] = {GR_TEXOP_LOAD, GR_TEXOP_ADD};
    const HGrMaterial material =
        GrMaterialCreate(2, textures, ops, nullptr, nullptr, nullptr, GR_MATERIAL_DISABLE_CULLING, 0);
    for (HGrTexture texture : textures)
        HandleCloseSafe(HandleToRec(texture));
    const HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    GrMaterialClose(material);
    HandleClose(HandleToRec(geometry));
    return model;
}
