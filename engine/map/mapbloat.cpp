// Maps: reading from the archive with the one re-bloat, and writing the
// bloated form of a downloaded map.
#include "engine/map/mapbloat.h"

#include <cstring>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapkey.h"
#include "engine/map/mapparams.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/terrain/trntexfile.h"

namespace {

// An archive file keeps a map in two streams: Rebloat reads stream 0 as its source, LoadOnce reads
// stream 1, and MapWriteBloated writes stream 1. Stream 0 is never written here, so a failed
// re-bloat leaves the source as it was.
const unsigned MAP_STREAM_STORED = 0;
const unsigned MAP_STREAM_BLOATED = 1;
const float DEFAULT_MAP_SIZE = 6144.0f;
const unsigned BLOAT_BUFFER_STEP = 256;

// The whole file: stream 1 of an archive file, or a disk file.
Map* LoadOnce(const wchar_t filename[], unsigned fileId, EMapType type, MsProgress* progress) {
    unsigned error;
    // An id of 0 stands for a file outside the archive, which has no streams and is opened by its
    // path.
    const HFile file = fileId ? FileOpen(nullptr, fileId, MAP_STREAM_BLOATED, FILE_OPEN_READ, &error)
                              : FileOpenPath(filename, FILE_OPEN_READ, &error);
    if (!file)
        return nullptr;
    unsigned bytes = 0;
    const void* data = FileRead(file, &bytes);
    // An unreadable or empty file gives null just as corrupt content does, so the caller has one
    // failure to test. The data is freed only after the load, because MapDataLoad opens it without
    // copying.
    Map* map = data && bytes ? MapDataLoad(type, filename, bytes, data, progress) : nullptr;
    FileFreeData(file, data);
    HandleClose(HandleToRec(file));
    return map;
}

// Bloats stream 0 of the file into stream 1.
bool Rebloat(unsigned fileId, EMapType type) {
    unsigned error;
    const HFile stored = FileOpen(nullptr, fileId, MAP_STREAM_STORED, FILE_OPEN_READ, &error);
    if (!stored)
        return false;
    unsigned bytes = 0;
    const void* data = FileRead(stored, &bytes);
    bool ok = false;
    if (data && bytes) {
        MsProgress progress;
        // A progress of its own without a callback keeps the re-bloat's steps out of the load's
        // progress.
        MsProgressInit(&progress, nullptr, nullptr);
        TArray<uint8_t> buffer(BLOAT_BUFFER_STEP);
        ok = MapWriteBloated(fileId, type, bytes, data, &buffer, &progress);
    }
    FileFreeData(stored, data);
    HandleClose(HandleToRec(stored));
    return ok;
}

}  // namespace

Map* MapLoadFile(const wchar_t filename[], EMapType type, MsProgress* progress) {
    ASSERT(filename);
    if (!wcscmp(filename, L"(null)")) {
        const float size[2] = {DEFAULT_MAP_SIZE, DEFAULT_MAP_SIZE};
        Map* map = MapDataCreateDefault(type, size, progress);
        ASSERT(map);
        return map;
    }
    unsigned stream;
    const unsigned fileId = ExtractArchiveFileId(filename, &stream);
    const MapFileKey key(filename);
    // At most two attempts: when attempt 0 fails on an archive file, stream 1 is rebuilt and
    // attempt 1 reads it again. A disk file has no stream 0 to rebuild from, so its first failure
    // is final.
    for (unsigned attempt = 0;; ++attempt) {
        if (Map* map = LoadOnce(filename, fileId, type, progress))
            return map;
        if (!fileId || attempt)
            break;
        LogPrintf(LOG_WARNING, L"Map file '%s' failed to load.  Attempting to re-bloat.", key.Text());
        if (!Rebloat(fileId, type))
            break;
        // The failed attempt may have moved the progress through several parts; without the rewind
        // the second one would count on top of them.
        MsProgressRewind(progress);
    }
    if (!EventContextIsPlayback())
        LogPrintf(LOG_ERROR, L"Map '%s' failed to load", key.Text());
    return nullptr;
}

bool MapWriteBloated(unsigned fileId, EMapType mapType, unsigned dataLength, const void* data,
                     TArray<uint8_t>* buffer, MsProgress* progress) {
    wchar_t name[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(fileId, name, FILE_PSEUDO_PATH_CHARS);
    buffer->Clear();
    // The bloated form is built in memory before stream 1 is opened for writing, so a failed bloat
    // leaves the old stream alone. The null mapper keeps the dependency names unchanged.
    if (!MapDataBloat(name, dataLength, data, mapType, MAP_STAGE_BLOAT, progress, buffer, nullptr, nullptr))
        return false;
    unsigned error;
    const HFile file = FileOpen(nullptr, fileId, MAP_STREAM_BLOATED, FILE_OPEN_WRITE, &error);
    if (!file) {
        if (!EventContextIsPlayback()) {
            const MapFileKey key(name);
            LogPrintf(LOG_ERROR, L"Map '%s' could not be opened for writing", key.Text());
        }
        return false;
    }
    const bool written = FileWrite(file, buffer->Ptr(), buffer->Count());
    HandleClose(HandleToRec(file));
    return written;
}

// Takes the same path as Rebloat, but with the source bytes from the caller instead of stream 0.
bool MapBloat(unsigned fileId, unsigned bytes, const void* data) {
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    TArray<uint8_t> buffer(BLOAT_BUFFER_STEP);
    return MapWriteBloated(fileId, MAP_TYPE_CLIENT, bytes, data, &buffer, &progress);
}

bool MapBloatTerrainTexture(unsigned bytes, const void* data, TArray<uint8_t>* newData) {
    return TrnBloatTextureFile(data, bytes, newData);
}
