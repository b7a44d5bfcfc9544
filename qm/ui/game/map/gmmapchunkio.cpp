// Chunk images read from the archive and made into models on the device: the
// image in texture set 0, its alpha combined with the mask texture sampled at
// each corner's explored share through set 1.
#include <cstring>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grtexture.h"
#include "qm/const/constworld.h"
#include "qm/ui/game/map/gmmapchunkio.h"

namespace {

// Supplies the chunk cache with files and models: Open starts a chunk's file, and once IsLoaded
// says so, Build decodes it and joins texture, mask and grid into chunk->model. Reshape later
// swaps the grid alone when the explored field has changed, and CloseModel ends the model. The
// mask texture is opened once per CMapChunkArchiveIo and goes into each chunk's material.
// GmMapWriteSatellitePatch stands apart and updates the alpha of an existing tile.
const unsigned MASK_FILE = 52024;

HGrTexture OpenMask() {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(MASK_FILE, 0, path, FILE_PSEUDO_PATH_CHARS);
    return GrTextureCreateFromFile(path, GR_TEXTURE_NO_LOD_REDUCTION);
}

// The arrays run in step: entry 0 is the chunk's image with coordinate set 0, entry 1 the mask
// with set 1.
HGrMaterial ChunkMaterial(HGrTexture image, HGrTexture mask) {
    const int bufferOp[1] = {7};
    const unsigned stageCount[1] = {2};
    const int args[2] = {9, 514};
    const HGrTexture textures[2] = {image, mask};
    const int colourOps[2] = {0, 0}, alphaOps[2] = {16, 13};
    const uint32_t flags[2] = {0x180, 0x180};
    const int sets[2] = {0, 1}, transforms[2] = {0, 0};
    return GrMaterialCreateStaged(1, bufferOp, stageCount, 2, args, textures, colourOps, alphaOps, flags, sets,
                                  transforms, 0x3E0, 0);
}

}  // namespace

HGrGeoset GmMapChunkGeoset(const GmMapExplored& field, uint32_t column, uint32_t row) {
    std::vector<GmMapChunkVertex> vertices(GM_MAP_CHUNK_VERTICES);
    std::vector<uint16_t> indices(GM_MAP_CHUNK_INDICES);
    GmMapChunkVertices(field, column, row, vertices.data(), indices.data());
    // The vertex format has to match the layout of GmMapChunkVertex: a position and two coordinate
    // pairs.
    return GrGeosetCreate(GM_MAP_CHUNK_VERTICES, GR_FVF_POSITION | GR_FVF_TEXCOORDS(2), vertices.data(),
                          GM_MAP_CHUNK_INDICES, indices.data(), 0);
}

CMapChunkArchiveIo::CMapChunkArchiveIo() : m_mask(OpenMask()) {}

CMapChunkArchiveIo::~CMapChunkArchiveIo() {
    if (m_mask)
        HandleClose(HandleToRec(m_mask));
}

HFile CMapChunkArchiveIo::Open(unsigned world, uint32_t column, uint32_t row) {
    const uint32_t file = ConstWorldMapGetChunkFile(world, (int32_t)column, (int32_t)row);
    // File id 0 means that the world has no image for this chunk; the caller gets null and there
    // is nothing to close.
    if (!file)
        return nullptr;
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(file, 0, path, FILE_PSEUDO_PATH_CHARS);
    unsigned error = 0;
    return FileOpenPath(path, FILE_OPEN_READ, &error);
}

bool CMapChunkArchiveIo::IsLoaded(HFile file) {
    return FileIsLoaded(file);
}

void CMapChunkArchiveIo::CloseFile(HFile file) {
    HandleClose(HandleToRec(file));
}

// False means the image did not decode. True means either a finished model or, with *refused set,
// no model at all; *refused is written just in that case, so the caller has to clear it
// beforehand.
bool CMapChunkArchiveIo::Build(MapChunk* chunk, bool validate, bool* refused) {
    unsigned bytes = 0;
    const void* data = FileRead(chunk->file, &bytes);
    void** bits = nullptr;
    EGrFormat format;
    Coord2u dims;
    unsigned levels = 0;
    const bool decoded = data && bytes &&
                         GrImageLoadFromMemory(bytes, data, &bits, nullptr, &format, &dims, &levels) && bits &&
                         GrTextureDimsValid(dims);
    // The raw file data is done with once decoded, so it is released here for both outcomes.
    FileFreeData(chunk->file, data);
    if (!decoded) {
        LogPrintf(LOG_ERROR, "World map: chunk (%u, %u)'s image does not decode; shown without detail",
                  chunk->column, chunk->row);
        // Bits can be there even on failure, when the image decoded but its dimensions were
        // refused.
        if (bits)
            GrImageFree(bits);
        return false;
    }
    // The texture takes the image's bits over.
    const uint32_t flags = GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_NO_MIPMAPS;
    HGrTexture texture = GrTextureCreate(bits, format, dims, levels, flags);
    HGrMaterial material = ChunkMaterial(texture, m_mask);
    // The material goes on using the texture, so the local handle can be closed as soon as the
    // material is made; the geoset and material are let go the same way after the model.
    if (texture)
        HandleClose(HandleToRec(texture));
    if (validate && !GrDeviceValidateMaterial(nullptr, material)) {
        LogPrintf(LOG_ERROR, "World map: the device cannot draw the chunk material; chunks are off");
        *refused = true;
        GrMaterialClose(material);
        return true;
    }
    HGrGeoset geoset = GmMapChunkGeoset(GmMapExploredCurrent(), chunk->column, chunk->row);
    const HGrGeometry geometry = GrGeometry(geoset);
    chunk->model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    GrGeosetClose(geoset);
    GrMaterialClose(material);
    return true;
}

void CMapChunkArchiveIo::CloseModel(HGrModel model) {
    GrModelClose(model);
}

void CMapChunkArchiveIo::Reshape(MapChunk* chunk) {
    // Needs a model that Build has made. Geometry 0 is replaced while the material stays, so the
    // image is not read or decoded again.
    HGrGeoset geoset = GmMapChunkGeoset(GmMapExploredCurrent(), chunk->column, chunk->row);
    GrModelSetSubmodelGeometry(chunk->model, 0, GrGeometry(geoset));
    GrGeosetClose(geoset);
}

// The position must not be negative, as it is cast to unsigned, and the size should be whole
// blocks, as the division drops a remainder.
void GmMapWriteSatellitePatch(HGrTexture tile, const int64_t at[2], const unsigned size[2], const uint8_t* blocks) {
    const Coord2u dims = {size[0], size[1]};
    void** image = GrImageAlloc(GR_FORMAT_DXT3, dims, 1, nullptr);
    // A DXT3 block takes 16 bytes, so a patch of 8 by 4 blocks copies 512.
    memcpy(image[0], blocks, (size_t)size[0] / GM_MAP_BLOCK * (size[1] / GM_MAP_BLOCK) * 16);
    const uint32_t flags = GR_TEXTURE_BLIT_SOURCE | GR_TEXTURE_NO_LOD_REDUCTION | GR_TEXTURE_NO_MIPMAPS;
    HGrTexture patch = GrTextureCreate(image, GR_FORMAT_DXT3, dims, 1, flags);
    // Freed here because the flags do not hand the image over, unlike those in Build.
    GrImageFree(image);
    if (!patch)
        return;
    // The destination's colour is kept: only the alpha half of the blocks is written.
    GrTextureCopy(tile, {(unsigned)at[0], (unsigned)at[1]}, patch, 4);
    HandleClose(HandleToRec(patch));
}
