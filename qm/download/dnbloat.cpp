// Arrived files by kind: textures have their mip chains completed, maps and
// terrain textures go to the map core, stored models to the model system. A
// server map or an unknown container is refused, so that the file is fetched
// again rather than trusted.
#include "qm/download/dnbloat.h"

#include <cstring>

#include "base/rtl/log.h"
#include "base/services/riff.h"
#include "engine/gr/grimage.h"
#include "engine/gr/img/imgatex.h"
#include "engine/map/mapbloat.h"
#include "engine/model/model.h"

namespace {

// Chunk container type -> file type; 0 and 4, 6, 7 are not ours.
const EDnFileType CONTAINER_TYPES[RIFF_TYPES] = {
    DN_FILE_PLAIN,   DN_FILE_SERVER_MAP, DN_FILE_MODEL,   DN_FILE_MAP,         DN_FILE_INVALID,
    DN_FILE_MODEL_2, DN_FILE_INVALID,    DN_FILE_INVALID, DN_FILE_CONTAINER_8,
};

const unsigned MISMATCH_COMPARE_BYTES = 4;

// Returns whether the expansion is complete; *failed when it is and failed.
bool ExpandTexture(unsigned bytes, const void* data, TArray<uint8_t>* newData, void** state, bool* failed) {
    CImgFileData out;
    ImgAtexJob* job = state ? (ImgAtexJob*)*state : nullptr;
    unsigned result = GrImageDecodeAtex(bytes, data, &out, state ? &job : nullptr);
    if (state)
        *state = job;
    if (job)
        return false;
    *failed = !result;
    if (result)
        newData->Swap(out);
    return true;
}

// The model system writes the bloated streams itself; a file of container
// type 5 takes a second call for its UI images when a state is kept.
bool ExpandModel(unsigned fileId, unsigned bytes, const void* data, void** state, bool* failed) {
    MdlBloatState* bloat = state ? (MdlBloatState*)*state : nullptr;
    const bool result = MdlDecompBloat(fileId, bytes, data, state ? &bloat : nullptr);
    if (state)
        *state = bloat;
    if (bloat)
        return false;
    *failed = !result;
    return true;
}

}  // namespace

EDnFileType DnBloatGetType(unsigned bytes, const void* data) {
    if (bytes < 4 || !data)
        return DN_FILE_PLAIN;
    if (!memcmp(data, "ATEX", 4))
        return DN_FILE_TEXTURE;
    if (!memcmp(data, "ATTX", 4))
        return DN_FILE_TERRAIN_TEXTURE;
    return CONTAINER_TYPES[RiffGetType(bytes, data)];
}

unsigned DnBloatClassify(unsigned bytes, const void* data) {
    return DnBloatGetType(bytes, data) == DN_FILE_MAP ? FILECLI_BLOAT_CLIENT | FILECLI_BLOAT_DEFERRABLE : 0;
}

void DnBloatExpand(unsigned fileId, unsigned bytes, const void* data, bool* error, TArray<uint8_t>* newData,
                   void** state) {
    ASSERT(error && newData);
    EDnFileType type = DnBloatGetType(bytes, data);
    bool failed = false;
    switch (type) {
        case DN_FILE_PLAIN:
        case DN_FILE_CONTAINER_8:
            return;
        case DN_FILE_MODEL:
        case DN_FILE_MODEL_2:
            if (!ExpandModel(fileId, bytes, data, state, &failed))
                return;
            break;
        case DN_FILE_TEXTURE:
            if (!ExpandTexture(bytes, data, newData, state, &failed))
                return;
            break;
        case DN_FILE_MAP:
            failed = !MapBloat(fileId, bytes, data);
            break;
        case DN_FILE_TERRAIN_TEXTURE:
            failed = !MapBloatTerrainTexture(bytes, data, newData);
            break;
        case DN_FILE_SERVER_MAP:
            LogPrintf(LOG_ERROR, "Server map: file %#x refused", fileId);
            failed = true;
            break;
        case DN_FILE_INVALID:
            LogPrintf(LOG_ERROR, "Invalid riff type: file %#x refused", fileId);
            failed = true;
            break;
    }
    if (state)
        *state = nullptr;
    if (failed) {
        *error = true;
        return;
    }
    if (newData->Count() &&
        (newData->Count() < bytes || memcmp(newData->Ptr(), data, MISMATCH_COMPARE_BYTES)))
        LogPrintf(LOG_ERROR, "Bloating mismatch %#x type %u", fileId, (unsigned)type);
}

const FileCliBloatProcs* DnBloatProcs() {
    static const FileCliBloatProcs s_procs = {DnBloatClassify, DnBloatExpand};
    return &s_procs;
}
