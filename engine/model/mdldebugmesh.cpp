// Debug overlays that stand in for a model's geosets: short lines along each
// vertex's normal, tangent and bitangent (kind 5), or the vertices coloured by
// how many bones move them (kind 6). They keep the geosets' transform groups,
// so they follow the pose; the model's other parts come along as they are.
#include <cmath>

#include "engine/gr/grfvf.h"
#include "engine/gr/grtexture.h"
#include "engine/model/mdldebug.h"

namespace {

const unsigned DEBUG_NORMALS = 5;
const float LINE_LENGTH = 4;
const uint32_t LINE_LAYER_FLAGS = 0x400000, SKIN_LAYER_FLAGS = 0x400062;
const uint32_t OVERLAY_MTL_FLAGS = 0x80;
const uint32_t SKIN_FVF = GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_DIFFUSE;
// By the number of bones a vertex's group blends.
const uint32_t INFLUENCE_COLOURS[4] = {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

HGrMaterial White(uint32_t layerFlags) {
    HGrTexture white = GrTextureCreateSolid(0xFFFFFFFF);
    const int op = GR_TEXOP_LOAD;
    HGrMaterial material = GrMaterialCreate(1, &white, &op, &layerFlags, nullptr, nullptr, OVERLAY_MTL_FLAGS, 0);
    HandleClose(HandleToRec(white));
    return material;
}

unsigned OffsetOf(uint32_t fvf, uint32_t component) {
    return GrFvfGetVertexSize(fvf & (component - 1));
}

struct LineVertex {
    Coord3f position;
    uint32_t group;
};

// Lines from each vertex along its directions, as triangles that close on
// themselves (a, a + 1, a + 1); null when the geoset has too many to index.
HGrGeoset Lines(const MdlGeoset& s) {
    const uint32_t fvf = s.head[5];
    const unsigned size = GrFvfGetVertexSize(fvf);
    TArray<LineVertex> vertices;
    TArray<uint16_t> indices;
    for (unsigned v = 0; v < s.head[4]; ++v) {
        const uint8_t* p = s.vertices.Ptr() + (size_t)size * v;
        const Coord3f at = {MdlF32(p), MdlF32(p + 4), MdlF32(p + 8)};
        const uint32_t group = fvf & GR_FVF_GROUP ? LeGet32(p + 12) : 0;
        Coord3f directions[3];
        unsigned n = 0;
        if (fvf & GR_FVF_NORMAL) {
            const uint8_t* d = p + OffsetOf(fvf, GR_FVF_NORMAL);
            directions[n++] = {MdlF32(d), MdlF32(d + 4), MdlF32(d + 8)};
        } else {
            directions[n++] = {0, 0, -1};
        }
        for (uint32_t component : {GR_FVF_TANGENT, GR_FVF_BITANGENT}) {
            if (fvf & component) {
                const uint8_t* d = p + OffsetOf(fvf, component);
                directions[n++] = {MdlF32(d), MdlF32(d + 4), MdlF32(d + 8)};
            }
        }
        for (unsigned k = 0; k < n; ++k) {
            // The file's directions are drawn as they are, but only those within reach make a line.
            const Coord3f& d = directions[k];
            if (!(std::fabs(d.x) <= MDL_MAX_COORDINATE && std::fabs(d.y) <= MDL_MAX_COORDINATE &&
                  std::fabs(d.z) <= MDL_MAX_COORDINATE))
                continue;
            if (vertices.Count() + 2 > 0xFFFF)
                return nullptr;
            const uint16_t a = (uint16_t)vertices.Count();
            vertices.Add({at, group});
            vertices.Add({at + directions[k] * LINE_LENGTH, group});
            for (uint16_t i : {a, (uint16_t)(a + 1), (uint16_t)(a + 1)})
                indices.Add(i);
        }
    }
    const GrGeosetGroups groups = {s.head[6], s.groups.Ptr(), s.head[7], s.bones.Ptr()};
    return GrGeosetCreateGrouped(vertices.Count(), GR_FVF_POSITION | GR_FVF_GROUP, vertices.Ptr(), indices.Count(),
                                 indices.Ptr(), groups, 0);
}

struct SkinVertex {
    Coord3f position;
    uint32_t group;
    uint32_t colour;
};

HGrGeoset Skinning(const MdlGeoset& s) {
    const uint32_t fvf = s.head[5];
    const unsigned size = GrFvfGetVertexSize(fvf);
    TArray<SkinVertex> vertices;
    for (unsigned v = 0; v < s.head[4]; ++v) {
        const uint8_t* p = s.vertices.Ptr() + (size_t)size * v;
        const uint32_t group = fvf & GR_FVF_GROUP ? LeGet32(p + 12) : 0;
        const uint32_t bones = s.groups[group];  // 1..4: the loader keeps both in range
        vertices.Add({{MdlF32(p), MdlF32(p + 4), MdlF32(p + 8)}, group, INFLUENCE_COLOURS[bones - 1]});
    }
    const GrGeosetGroups groups = {s.head[6], s.groups.Ptr(), s.head[7], s.bones.Ptr()};
    return GrGeosetCreateGrouped(vertices.Count(), SKIN_FVF, vertices.Ptr(), s.head[1], s.indices[0].Ptr(), groups,
                                 0);
}

template <class HANDLE>
HGrGeometry Duplicate(HANDLE handle) {
    return HandleFromRec<HGrGeometry>(HandleDuplicate(HandleToRec(handle)));
}

}  // namespace

void MdlDebugMesh(const ModelInstance* inst, unsigned kind, CMdlOverlay* overlay) {
    const ModelGeometry* g = inst->m_geom;
    ModelForEachSubmodel(g, [&](unsigned submodel, EMdlPart part, uint32_t mtl, unsigned index) {
        HGrMaterial own = GrMaterialDuplicate(ModelMainMaterial(inst, mtl));
        switch (part) {
        case MDL_PART_GEOSET: {
            const MdlGeoset& s = g->m_geosets[index];
            HGrGeoset stand = kind == DEBUG_NORMALS ? Lines(s) : Skinning(s);
            if (stand) {
                GrMaterialClose(own);
                overlay->Add(GrGeometry(stand), White(kind == DEBUG_NORMALS ? LINE_LAYER_FLAGS : SKIN_LAYER_FLAGS));
            } else {
                overlay->Add(Duplicate(g->m_grGeosets[3 * submodel]), own);  // its own, as drawn
            }
            break;
        }
        case MDL_PART_CLOUD:
            overlay->Add(Duplicate(inst->m_clouds[index]), own);
            break;
        case MDL_PART_CLOTH:
            overlay->Add(Duplicate(inst->m_cloths[index]), own);
            break;
        case MDL_PART_LIGHTNING:
            overlay->Add(Duplicate(inst->m_lightnings[index]), own);
            break;
        case MDL_PART_STREAK:
            overlay->Add(Duplicate(inst->m_streaks[index]), own);
            break;
        }
    });
}
