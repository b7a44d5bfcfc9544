// The collision container of a model file: class flags, collision shapes,
// bounding cylinders and line-of-sight plane groups.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/ospath.h"
#include "engine/model/mdlpriv.h"

namespace {

const unsigned COLLISION_TYPE = 2;
// The flag byte of each sight-plane group kind.
const uint8_t SIGHT_FLAGS[] = {12, 13, 14, 4, 8};

// The container over the file's data, or null; *data is handed back by the caller.
HRiff Open(HFile file, const void** data) {
    // The container is opened without a copy, so it reads from *data for as long as it is open.
    // *data is set even when null is returned, so the caller frees it in both cases, after closing
    // the container.
    unsigned bytes = 0;
    *data = FileRead(file, &bytes);
    if (RiffGetType(bytes, *data) != COLLISION_TYPE)
        return nullptr;
    return RiffOpen(RIFF_OPEN_NOCOPY, bytes, *data);
}

// A chunk's data after its version word when the version matches.
CMdlCursor Chunk(HRiff riff, uint32_t id, uint32_t version, bool* found) {
    // The size is tested before the version is read, so a chunk shorter than four bytes counts as
    // not found. A matching chunk of 20 bytes gives a cursor over the last 16.
    unsigned bytes = 0;
    const uint8_t* p = (const uint8_t*)RiffGetChunk(riff, id, &bytes);
    *found = p && bytes >= 4 && LeGet32(p) == version;
    if (p)
        RiffReleaseChunk(riff, id);  // the data stays valid while the container is open
    return *found ? CMdlCursor(p + 4, p + bytes) : CMdlCursor(nullptr, nullptr);
}

}  // namespace

HFile ModelLoadCollisionFile(const wchar_t fileName[], unsigned* errorOut) {
    unsigned stream, error = 0;
    HFile file;
    // A name that holds an archive file id opens that file's collision stream, with one more try
    // after ModelRebloat. Other names are opened as paths.
    if (const unsigned fileId = ExtractArchiveFileId(fileName, &stream)) {
        file = FileOpen(nullptr, fileId, MODEL_STREAM_COLLISION, FILE_OPEN_READ, &error);
        if (!file) {
            ModelRebloat(fileId);
            file = FileOpen(nullptr, fileId, MODEL_STREAM_COLLISION, FILE_OPEN_READ, &error);
        }
    } else {
        file = FileOpenPath(fileName, FILE_OPEN_READ, &error);
    }
    if (!file) {
        wchar_t key[PATH_MAX_CHARS];
        ModelFileNameKey(fileName, key, PATH_MAX_CHARS);
        LogPrintf(LOG_ERROR, L"Model: collision data for model file '%s' could not be opened (%u)", key, error);
    }
    if (errorOut)
        *errorOut = error;
    return file;
}

// A null file leaves the outputs untouched, and each output pointer may be null. The class flags
// are zeroed once the container opens, so a missing or short flags chunk reads as 0. Shapes and
// cylinders are appended to what the arrays hold.
void ModelLoadCollision(HFile file, uint32_t* skeletonClassFlags, uint32_t* geometryClassFlags,
                        TArray<ModelCollisionShape>* shapes, TArray<ModelCylinder>* cylinders) {
    if (!file)
        return;
    const void* data;
    HRiff riff = Open(file, &data);
    if (riff) {
        if (skeletonClassFlags)
            *skeletonClassFlags = 0;
        if (geometryClassFlags)
            *geometryClassFlags = 0;
        bool found;
        CMdlCursor flags = Chunk(riff, MODEL_CHUNK_CLASS_FLAGS, 1, &found);
        uint32_t geometryFlags, skeletonFlags;
        // The geometry word comes first in the chunk, the reverse of the parameter order.
        if (found && flags.U32(&geometryFlags) && flags.U32(&skeletonFlags)) {
            if (skeletonClassFlags)
                *skeletonClassFlags = skeletonFlags;
            if (geometryClassFlags)
                *geometryClassFlags = geometryFlags;
        }
        CMdlCursor c = Chunk(riff, MODEL_CHUNK_COLLISION_SHAPES, 2, &found);
        uint32_t n;
        // The product is taken in 64 bits: a count of 0x10000000 times 16 would wrap to 0 in 32
        // bits and pass the test.
        if (shapes && found && c.U32(&n) && (uint64_t)n * 16 <= c.Left()) {
            for (uint32_t i = 0; i < n; ++i)
                memcpy(shapes->Add()->bytes, c.Take(16), 16);
        }
        c = Chunk(riff, MODEL_CHUNK_CYLINDERS, 1, &found);
        if (cylinders && found && c.U32(&n) && n && (uint64_t)n * 16 <= c.Left()) {
            for (uint32_t i = 0; i < n; ++i) {
                const uint8_t* p = c.Take(16);
                cylinders->Add(ModelCylinder{LeGet32(p), MdlF32(p + 4), MdlF32(p + 8), MdlF32(p + 12)});
            }
        }
        // The container still points into data, so it is closed before the data is freed.
        RiffClose(riff);
    }
    FileFreeData(file, data);
}

// Appends one flag byte and one plane count per group, and four floats per plane. A group's planes
// start after those of the groups before it: with counts 2 and 3 the second begins at float 8.
// Groups read before a bad one are kept.
void ModelLoadSightPlanes(HFile file, TArray<uint8_t>* flags, TArray<uint32_t>* planeCounts, TArray<float>* planes) {
    ASSERT_TEXT(flags, "flags");
    ASSERT_TEXT(planeCounts, "planeCounts");
    ASSERT_TEXT(planes, "planes");
    if (!file)
        return;
    const void* data;
    HRiff riff = Open(file, &data);
    if (riff) {
        bool found;
        CMdlCursor c = Chunk(riff, MODEL_CHUNK_SIGHT_PLANES, 1, &found);
        uint32_t groups;
        if (found && c.U32(&groups)) {
            for (uint32_t g = 0; g < groups; ++g) {
                uint32_t kind, n;
                // Reading stops at the first group that does not fit or names no known kind.
                if (!c.U32(&kind) || !c.U32(&n) || kind >= sizeof(SIGHT_FLAGS) || (uint64_t)n * 16 > c.Left())
                    break;
                // The kind was checked against the table size above, so it is a valid index here:
                // kind 3 gives flag 4.
                flags->Add(SIGHT_FLAGS[kind]);
                planeCounts->Add(n);
                const uint8_t* p = c.Take(16ull * n);
                for (uint32_t i = 0; i < 4 * n; ++i)
                    planes->Add(MdlF32(p + 4 * i));
            }
        }
        RiffClose(riff);
    }
    FileFreeData(file, data);
}
