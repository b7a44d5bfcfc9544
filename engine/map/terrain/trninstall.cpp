// Installation: what the build, the texturing and the modelling left pending
// goes into the chunk's render model in one step, so that a frame never
// draws a geoset with a texture of the other detail.
#include "engine/gr/grgeo.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grxform.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trntexture.h"

namespace ITerrain {

namespace {

const unsigned TERRAIN_RENDER_PASS = 5;

// The texturing hands each chunk its material in the texture slots.
HGrMaterial MaterialOf(HandleRec* material) {
    return HandleFromRec<HGrMaterial>(material);
}

void MakeCurrent(Chunk* chunk, unsigned pending, unsigned current) {
    HandleCloseSafe(chunk->handles[current]);
    chunk->handles[current] = chunk->handles[pending];
    chunk->handles[pending] = nullptr;
}

void SetHiresInstalled(Chunk* chunk, bool hires) {
    if (hires)
        chunk->FlagSet(CHUNK_FLAG_HIRES_INSTALLED);
    else
        chunk->FlagClear(CHUNK_FLAG_HIRES_INSTALLED);
}

void CreateModel(Chunk* chunk) {
    HandleRec** handles = chunk->handles;
    HandleCloseSafe(handles[HANDLE_MODEL]);
    handles[HANDLE_MODEL] = nullptr;
    const HGrGeometry geometry = GrGeometry(HandleFromRec<HGrGeoset>(handles[HANDLE_GEOSET]));
    const HGrMaterial material = MaterialOf(handles[HANDLE_TEXTURE]);
    const HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    if (!model)
        return;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrModelSetRenderPass(model, TERRAIN_RENDER_PASS);
    handles[HANDLE_MODEL] = HandleToRec(model);
}

// The chunk's coordinates (0 to 1 over it) to the terrain's, a little inset.
void SetOverlayTransform(const Chunk* chunk, const Terrain* terrain) {
    const float cx = (float)terrain->chunkDims.x, cy = (float)terrain->chunkDims.y;
    const float inset = 0.015625f;
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE,
                         {(float)chunk->coord.x / cx - inset / cx, (float)chunk->coord.y / cy - inset / cy, 0});
    GrTransformScale(GR_TRANSFORM_TEXTURE, {1 / cx, 1 / cy, 0});
    GrModelSetTextureTransform(HandleFromRec<HGrModel>(chunk->handles[HANDLE_MODEL]), 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

}  // namespace

void InstallModel(Chunk* chunk, const Terrain* terrain) {
    HandleRec** handles = chunk->handles;
    const bool installedHires = chunk->FlagTest(CHUNK_FLAG_HIRES_INSTALLED);
    const bool geoHires = chunk->FlagTest(CHUNK_FLAG_PENDING_GEO_HIRES);
    const bool texHires = chunk->FlagTest(CHUNK_FLAG_PENDING_TEX_HIRES);
    if (handles[HANDLE_MODEL]) {
        const HGrModel model = HandleFromRec<HGrModel>(handles[HANDLE_MODEL]);
        if (handles[HANDLE_PENDING_GEOSET] && geoHires == installedHires) {
            GrModelSetSubmodelGeometry(model, 0, GrGeometry(HandleFromRec<HGrGeoset>(handles[HANDLE_PENDING_GEOSET])));
            MakeCurrent(chunk, HANDLE_PENDING_GEOSET, HANDLE_GEOSET);
        }
        if (handles[HANDLE_PENDING_TEXTURE] && texHires == installedHires) {
            GrModelSetSubmodelMaterial(model, 0, MaterialOf(handles[HANDLE_PENDING_TEXTURE]));
            MakeCurrent(chunk, HANDLE_PENDING_TEXTURE, HANDLE_TEXTURE);
        }
        // A change of detail waits until geoset and texture both have it.
        if (handles[HANDLE_PENDING_GEOSET] && handles[HANDLE_PENDING_TEXTURE] && geoHires == texHires) {
            MakeCurrent(chunk, HANDLE_PENDING_GEOSET, HANDLE_GEOSET);
            MakeCurrent(chunk, HANDLE_PENDING_TEXTURE, HANDLE_TEXTURE);
            SetHiresInstalled(chunk, geoHires);
            CreateModel(chunk);
        }
    } else {
        // Without a model nothing is drawn yet, so each piece is taken as it
        // comes; the model follows once both are there.
        if (handles[HANDLE_PENDING_GEOSET]) {
            MakeCurrent(chunk, HANDLE_PENDING_GEOSET, HANDLE_GEOSET);
            SetHiresInstalled(chunk, geoHires);
        }
        if (handles[HANDLE_PENDING_TEXTURE])
            MakeCurrent(chunk, HANDLE_PENDING_TEXTURE, HANDLE_TEXTURE);
        if (handles[HANDLE_GEOSET] && handles[HANDLE_TEXTURE])
            CreateModel(chunk);
    }
    // A high-detail geoset keeps its own list.
    if (chunk->indices) {
        HandleRec* geoset = handles[HANDLE_GEOSET];
        if (geoset && !chunk->FlagTest(CHUNK_FLAG_HIRES | CHUNK_FLAG_HIRES_INSTALLED)) {
            GrGeosetClone(HandleFromRec<HGrGeoset>(geoset), chunk->indexCount, chunk->indices, chunk->vertexCount, 0);
            chunk->triangleCount = chunk->indexCount / 3;
        }
        FREE(chunk->indices);
        chunk->indices = nullptr;
    }
    if (chunk->FlagTest(CHUNK_FLAG_HIRES_INSTALLED) && handles[HANDLE_GEOSET])
        chunk->triangleCount = HIRES_INDICES / 3;
    chunk->FlagClear(CHUNK_FLAG_WANTS_HIRES | CHUNK_FLAG_AWAITING_INSTALL);
    if (handles[HANDLE_MODEL] && terrain->textures.work.displayMode == TERRAIN_DISPLAY_OVERLAY)
        SetOverlayTransform(chunk, terrain);
}

}  // namespace ITerrain
