// The CUBE chunk, read as stripped tagged sections whatever the map's stage:
// "CUBE", version 2; section 0: a u16 count, then per probe the byte length
// of its image, the position (x, y, z f32), flags and the image, a DDS file
// of a cube texture; section 255 ends it.
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/gr/grimage.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/map/cubemap/cubemapint.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msput.h"

namespace {

const uint32_t MAGIC = 0x45425543;  // "CUBE"
const uint32_t VERSION = 2;
const unsigned PROBE_HEAD_BYTES = 20;

// The image as a cube texture, or null when it is none the graphics layer takes.
HGrTextureCube CubeFromImage(unsigned bytes, const uint8_t* image) {
    void*** faces = nullptr;
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    if (!GrImageLoadCubeFromMemory(bytes, image, &faces, &format, &dims, &levels))
        return nullptr;
    // What a cube texture must be: square faces of a power-of-two side of 4 or more.
    const bool pow2 = dims.x >= 4 && !(dims.x & (dims.x - 1));
    if (!pow2 || dims.y != dims.x || !levels || (ImgFmtClassify(format) & IMG_FMT_PALETTED)) {
        GrImageFree((void**)faces);
        return nullptr;
    }
    return GrTextureCubeCreate(faces, format, dims, levels, GR_TEXTURE_TRANSFER_OWNERSHIP);
}

}  // namespace

MapCubeMaps* MapCubeMapsLoad(unsigned dataLength, const void* data, const wchar_t*) {
    MapCubeMaps* part = MapCubeMapsCreateDefault();
    auto reserve = [&](unsigned kept) { part->probes.ReserveExtra(kept); };
    auto record = [&](bool keep, const uint8_t** cursor, const uint8_t* end) {
        const uint8_t* p = *cursor;
        if ((size_t)(end - p) < PROBE_HEAD_BYTES)
            return false;
        const unsigned bytes = LeGet32(p);
        MapCubeMapProbe probe = {{MsGetF32(p + 4), MsGetF32(p + 8), MsGetF32(p + 12)}, nullptr, LeGet32(p + 16)};
        p += PROBE_HEAD_BYTES;
        if ((size_t)(end - p) < bytes)
            return false;
        *cursor = p + bytes;
        if (!keep)
            return true;
        probe.texture = CubeFromImage(bytes, p);
        if (!probe.texture) {
            LogPrintf(LOG_ERROR, "Failed to load cubeMap sample cube texture data.");
            probe.texture = GrTextureCubeCreateSolid(MAP_CUBEMAP_BAD_IMAGE_COLOR, 0);
        }
        part->probes.Add(probe);
        return true;
    };
    if (!MsChunkReadRecords(dataLength, data, MAGIC, VERSION, MAP_CUBEMAP_PROBES_MAX, "Cube maps", reserve, record)) {
        MapCubeMapsDestroy(part);
        return nullptr;
    }
    return part;
}
