// The map loader: runs each part's routines in the client map's order.
#include <cwchar>

#include "base/rtl/log.h"
#include "base/services/riff.h"
#include "engine/map/mapint.h"
#include "engine/map/mapkey.h"
#include "engine/map/mapstartup.h"
#include "engine/map/services/msprogress.h"
#include "engine/model/model.h"

namespace {

// The client map's parts in the order of loading, creation and bloating.
const unsigned CLIENT_PARTS[] = {
    MAP_PART_HEADER,  MAP_PART_PARAMS,     MAP_PART_PROPS,     MAP_PART_ZONES,  MAP_PART_COLLISION,
    MAP_PART_CUBEMAP, MAP_PART_TERRAIN,    MAP_PART_MISSION,   MAP_PART_WATER,  MAP_PART_PATH,
    MAP_PART_ENVIRONMENT, MAP_PART_LOCATIONS, MAP_PART_LIGHT, MAP_PART_SHORE, MAP_PART_SIGHT,
    MAP_PART_SOUND,   MAP_PART_VISDATA,    MAP_PART_OCCLUDERS, MAP_PART_PATHENGINE,
};
// 19 parts, so each gets 1/19 of the progress. MapDataLoad compares the parts done with this count
// to tell a complete walk from a failed one.
const unsigned CLIENT_PART_COUNT = sizeof(CLIENT_PARTS) / sizeof(CLIENT_PARTS[0]);
const EMapStage CLIENT_STAGE = MAP_STAGE_BLOAT;
// Must stay one of the types ValidRiffType accepts, or the loader would refuse what MapDataBloat
// writes.
const unsigned CLIENT_RIFF_TYPE = 3;

// Indexed by EMapStage, so the order must follow its values; KIND_TEXT follows EKind in the same
// way.
const char* const STAGE_TEXT[] = {"Raw", "Stripped", "Bloated"};
const char* const KIND_TEXT[] = {"Data", "Dependencies"};

enum EFailure { FAIL_NONE, FAIL_MISSING, FAIL_CORRUPT };
enum EKind { KIND_DATA, KIND_DEPENDENCIES };

bool ValidRiffType(unsigned type) {
    return type == 1 || type == 3;
}

void LogPart(const wchar_t filename[], EFailure failure, unsigned part, EMapStage stage, EKind kind) {
    const MapFileKey key(filename);
    LogPrintf(LOG_ERROR, L"Map '%s' %S chunk '%S %S %S'", key.Text(),
              failure == FAIL_MISSING ? "missing" : "corrupt", MapGetChunkInfo(part).name, STAGE_TEXT[stage],
              KIND_TEXT[kind]);
}

void LogNotRiff(const wchar_t filename[]) {
    const MapFileKey key(filename);
    LogPrintf(LOG_ERROR, L"Map '%s' is not a valid riff type", key.Text());
}

// Reads a part's Dependencies chunk into names, closed by an empty name.
// Absent: names stays empty and *present is false.
bool ReadNames(HRiff riff, unsigned part, EMapStage stage, TArray<wchar_t>* names, bool* present) {
    // The names' chunk has the id of the part's data chunk with the dependencies bits added, and
    // WriteNames' caller builds it the same way.
    const uint32_t id = MapChunkId(part, stage) | MAP_CHUNK_DEPENDENCIES;
    unsigned bytes;
    const void* data = RiffGetChunk(riff, id, &bytes);
    names->Clear();
    *present = data != nullptr;
    if (!data)
        return true;
    const bool ok = MapPathRead(bytes, data, names);
    RiffReleaseChunk(riff, id);
    // Each name carries its own terminator, so one more 0 makes the closing empty name: "a" and
    // "b" become a 0 b 0 0. Loops that step by wcslen + 1 stop there.
    if (ok)
        names->Add(0);
    return ok;
}

Map* NewMap(EMapType type) {
    ASSERT_TEXT(type == MAP_TYPE_CLIENT, "Client cannot create server maps");
    MapStartup();  // filled while statics initialise; this links them in
    Map* map = new Map{};
    map->type = type;
    // Every draw flag starts set; the fields not assigned here start from the value initialisation
    // above.
    map->drawFlags = ~0u;
    MapOverlayManagerInit(&map->overlays);
    return map;
}

// Unloads in reverse order, so a part goes before those it was built on: done = 3 unloads entries
// 2, 1, 0. The part that failed is not among them and gets no unload call.
void UnloadParts(Map* map, unsigned done) {
    while (done--) {
        const MapChunkInfo& info = MapGetChunkInfo(CLIENT_PARTS[done]);
        if (info.unload)
            info.unload(map);
    }
}

// Shuts down the overlays NewMap set up. The parts must be unloaded first, since their unload
// routines still take the map.
void FreeMap(Map* map) {
    MapOverlayManagerShutdown(&map->overlays);
    delete map;
}

// An empty list for routines that walk names without testing for null.
const wchar_t EMPTY_NAMES[] = {0, 0};

// What a part's step is given: its data chunk (null when absent) and its
// names (null without a Dependencies chunk).
struct PartInput {
    unsigned part;
    const MapChunkInfo& info;
    // Valid only during the step: the chunk is released when it returns, and the names array is
    // refilled for the next part.
    const void* data;
    unsigned bytes;
    const wchar_t* names;
};

// Runs step on each part of the client map, with its share of the progress
// and its chunks of the stage, up to the first failure, which is logged.
// Returns the count of parts done.
template <class FStep>
unsigned WalkParts(HRiff riff, EMapStage stage, const wchar_t filename[], MsProgress* progress, FStep step) {
    TArray<wchar_t> names(4096);
    const float fraction = 1.0f / (float)CLIENT_PART_COUNT;
    for (unsigned done = 0; done < CLIENT_PART_COUNT; ++done) {
        const unsigned part = CLIENT_PARTS[done];
        MsProgressBegin(progress, fraction);
        bool haveNames;
        // Preset for the case where ReadNames fails: the step is then skipped and the log blames a
        // corrupt Dependencies chunk. Once the names are read, the kind turns to data and the step
        // decides the result.
        EFailure failure = FAIL_CORRUPT;
        EKind kind = KIND_DEPENDENCIES;
        if (ReadNames(riff, part, stage, &names, &haveNames)) {
            kind = KIND_DATA;
            const uint32_t id = MapChunkId(part, stage);
            unsigned bytes;
            const void* chunk = RiffGetChunk(riff, id, &bytes);
            failure = step(PartInput{part, MapGetChunkInfo(part), chunk, chunk ? bytes : 0,
                                     haveNames ? names.Ptr() : nullptr});
            if (chunk)
                RiffReleaseChunk(riff, id);
        }
        if (failure != FAIL_NONE) {
            MsProgressCancel(progress);
            LogPart(filename, failure, part, stage, kind);
            return done;
        }
        MsProgressEnd(progress);
    }
    return CLIENT_PART_COUNT;
}

// The names as the mapper gives them, in a Dependencies chunk.
void WriteNames(HRiff out, uint32_t id, const wchar_t* names, FMapNameMapper mapper, void* user) {
    TArray<wchar_t> mapped(128);
    for (const wchar_t* name = names; *name; name += wcslen(name) + 1) {
        wchar_t dst[MAP_PATH_MAX_CHARS + 1];
        // The mapper may answer with dst or with another string, but not with null. dst lasts for
        // one turn of the loop, so the result is appended at once.
        const wchar_t* stored = mapper ? mapper(name, MAP_PATH_MAX_CHARS + 1, dst, user) : name;
        ASSERT_TEXT(stored, "dst");
        mapped.Append(stored, (unsigned)wcslen(stored) + 1);
    }
    mapped.Add(0);
    MapPathWrite(mapped.Ptr(), RiffBeginChunk(out, id));
    RiffEndChunk(out, id);
}

}  // namespace

Map* MapDataLoad(EMapType type, const wchar_t filename[], unsigned dataLength, const void* data,
                 MsProgress* progress) {
    ASSERT(type < MAP_TYPES);
    ASSERT(filename);
    ASSERT_TEXT(dataLength, "dataBytes");
    ASSERT(data);
    if (!ValidRiffType(RiffGetType(dataLength, data))) {
        LogNotRiff(filename);
        return nullptr;
    }
    // The riff works on the caller's buffer, which must outlive RiffClose. LoadOnce frees it right
    // after the load, so a part's load routine must not keep pointers into its chunk.
    const HRiff riff = RiffOpen(RIFF_OPEN_NOCOPY, dataLength, data);
    if (!riff) {
        LogNotRiff(filename);
        return nullptr;
    }
    Map* map = NewMap(type);
    const unsigned done = WalkParts(riff, CLIENT_STAGE, filename, progress, [&](const PartInput& in) {
        // Either chunk is enough to call load, so a routine may get null data with 0 bytes, but
        // its names are never null.
        if (in.data || in.names) {
            ASSERT_TEXT(in.info.load, "info.load");
            return in.info.load(map, filename, in.bytes, in.data, in.names ? in.names : EMPTY_NAMES, progress)
                       ? FAIL_NONE
                       : FAIL_CORRUPT;
        }
        // An absent part is created at the size the params give, which is why the params come so
        // early in CLIENT_PARTS. With x0 = -3072 and x1 = 3072 the width is 6144. A part without a
        // create routine is required, and its absence fails the load.
        const float size[2] = {map->params.x1 - map->params.x0, map->params.y1 - map->params.y0};
        return in.info.create && in.info.create(map, size, progress) ? FAIL_NONE : FAIL_MISSING;
    });
    RiffClose(riff);
    if (done < CLIENT_PART_COUNT) {
        // Only the parts before the failed one are undone, then the map itself, so the caller gets
        // a whole map or null.
        UnloadParts(map, done);
        FreeMap(map);
        return nullptr;
    }
    MapDataApplyOverbright(map);
    return map;
}

Map* MapDataCreateDefault(EMapType type, const float size[2], MsProgress* progress) {
    ASSERT(type < MAP_TYPES);
    Map* map = NewMap(type);
    const float fraction = 1.0f / (float)CLIENT_PART_COUNT;
    for (unsigned i = 0; i < CLIENT_PART_COUNT; ++i) {
        const MapChunkInfo& info = MapGetChunkInfo(CLIENT_PARTS[i]);
        MsProgressBegin(progress, fraction);
        // Unlike in MapDataLoad, a part without a create routine is skipped here and does not fail
        // the map.
        if (info.create && !info.create(map, size, progress)) {
            MsProgressCancel(progress);
            UnloadParts(map, i);
            FreeMap(map);
            return nullptr;
        }
        MsProgressEnd(progress);
    }
    MapDataApplyOverbright(map);
    return map;
}

void MapDataApplyOverbright(const Map* map) {
    ASSERT(map);
    // The setting belongs to the model code and not to the map, so it is applied only once all
    // parts have succeeded, and MapDataDestroy turns it off again.
    ModelSetOverbright(MapParamsLevel(map->params) > 2);
}

void MapDataDestroy(Map* map) {
    ASSERT(map);
    ModelSetOverbright(false);
    UnloadParts(map, CLIENT_PART_COUNT);
    FreeMap(map);
}

bool MapDataBloat(const wchar_t filename[], unsigned dataLength, const void* data, EMapType mapType,
                  EMapStage stage, MsProgress* progress, TArray<uint8_t>* buffer, FMapNameMapper nameMapper,
                  void* nameMapperUser) {
    ASSERT(mapType < MAP_TYPES);
    ASSERT(stage <= MAP_STAGE_BLOAT);
    ASSERT_TEXT(mapType != MAP_TYPE_EDIT || stage == MAP_STAGE_RAW, "mapType != MAP_TYPE_EDIT || mapStage == MAP_STAGE_RAW");
    ASSERT_TEXT(mapType != MAP_TYPE_SERVER, "Clients cannot bloat server maps");
    ASSERT(buffer);
    ASSERT(filename);
    // Each stage is made from the one before it: bloated (2) reads the stripped chunks (1). Raw
    // has no stage below it and reads its own.
    const EMapStage source = stage == MAP_STAGE_RAW ? MAP_STAGE_RAW : (EMapStage)(stage - 1);
    if (!data || !ValidRiffType(RiffGetType(dataLength, data))) {
        LogNotRiff(filename);
        return false;
    }
    const HRiff in = RiffOpen(RIFF_OPEN_NOCOPY, dataLength, data);
    if (!in) {
        LogNotRiff(filename);
        return false;
    }
    const HRiff out = RiffCreate(CLIENT_RIFF_TYPE);
    MapBloatState state{};
    state.filename = filename;
    const unsigned done = WalkParts(in, source, filename, progress, [&](const PartInput& part) {
        // An absent part that can be created is left out of the output, and the loader creates it
        // later; one that cannot makes the source unusable.
        if (!part.data && !part.names)
            return part.info.create ? FAIL_NONE : FAIL_MISSING;
        const uint32_t outId = MapChunkId(part.part, stage);
        TArray<uint8_t>* written = RiffBeginChunk(out, outId);
        bool ok = !part.info.bloat || part.info.bloat(&state, stage, part.bytes, part.data,
                                                      part.names ? part.names : EMPTY_NAMES, progress, written);
        // A part with no bloat routine, or whose routine writes nothing, passes through unchanged:
        // 40 bytes in give the same 40 bytes out. A routine therefore cannot empty a chunk by
        // writing nothing.
        if (ok && !written->Count() && part.data)
            written->Append((const uint8_t*)part.data, part.bytes);
        RiffEndChunk(out, outId);
        if (ok && part.names)
            WriteNames(out, outId | MAP_CHUNK_DEPENDENCIES, part.names, nameMapper, nameMapperUser);
        return ok ? FAIL_NONE : FAIL_CORRUPT;
    });
    const bool ok = done == CLIENT_PART_COUNT;
    MapBloatStateRelease(&state, ok);
    // The buffer is filled only after every part has succeeded, so a failed bloat gives the caller
    // no partial map.
    if (ok)
        RiffSerialize(out, buffer);
    RiffClose(out);
    RiffClose(in);
    return ok;
}
