// Model files: the shared geometry and skeleton records, their cache by kind
// and file name (any letter case), the holders and the deferred purge, and
// the reading of a file's bloated stream into them.
#include <algorithm>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/ospath.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/model/mdlpriv.h"

namespace {

// A released record waits at least this long before a purge may destroy it.
const unsigned UNUSED_EXPIRY_MS = 125;

// A record on the unused list is still in the table, so a search can return it and an acquire take
// it back until a purge destroys it.
struct Cache {
    THashTable<ModelFileRecord, THashKeyStr> records{&ModelFileRecord::m_cacheLink};
    LIST_DECLARE(ModelFileRecord, m_unusedLink) unused;
};

Cache& GetCache() {
    static Cache* s_cache = new Cache;  // lives to the end: records may be released by exit-time code
    return *s_cache;
}

// The hash ignores letter case just as the comparison does; otherwise two spellings of a name
// would land apart. One file's geometry and skeleton share a name and a hash, so only the kind
// tells them apart.
ModelFileRecord* CacheFind(uint32_t kind, const wchar_t name[]) {
    return GetCache().records.FindIf(StrHashI(name), [&](const ModelFileRecord* r) {
        return r->m_kind == kind && !StrCmpI(r->Name(), name);
    });
}

}  // namespace

// Only looks in the cache: it neither loads nor acquires, so a record found while unused can go
// with the next purge.
ModelGeometry* ModelFindGeometry(const wchar_t fileName[]) {
    return (ModelGeometry*)CacheFind(MODEL_RECORD_GEOMETRY, fileName);
}

ModelSkeleton* ModelFindSkeleton(const wchar_t fileName[]) {
    return (ModelSkeleton*)CacheFind(MODEL_RECORD_SKELETON, fileName);
}

namespace {

unsigned s_lineageDepth;  // lineage loads nested inside the one being read

// The flag tells ModelFileRecordRelease that the record can be found by name again and may wait on
// the unused list.
void CacheInsert(ModelFileRecord* record) {
    GetCache().records.Insert(record, StrHashI(record->Name()));
    record->m_cached = true;
}

// Reads the skeleton; on failure rebuilds an archive file's bloated stream
// from its stored form once and reads that.
void LoadSkeleton(ModelSkeleton* skeleton, const wchar_t fileName[], HFile file, HRiff* riff, const void** data) {
    if (!ModelLoadSkeleton(skeleton, fileName, *riff))
        return;
    wchar_t key[PATH_MAX_CHARS];
    ModelFileNameKey(fileName, key, PATH_MAX_CHARS);
    LogPrintf(LOG_WARNING, L"Model: rebloating '%s'", key);
    ModelFileRecordClearSkeleton(skeleton);
    // Riff first, then the data under it. Both go before the stream is rebuilt, since what they
    // show is about to be replaced.
    RiffClose(*riff);
    *riff = nullptr;
    FileFreeData(file, *data);
    *data = nullptr;
    unsigned stream;
    // A disk file has no stored form to rebuild from; it is simply read a second time.
    if (const unsigned fileId = ExtractArchiveFileId(fileName, &stream))
        ModelRebloat(fileId);
    unsigned bytes = 0;
    *data = FileRead(file, &bytes);
    // The riff stays null on this way out, which ModelLoadFile checks before it reads geometry or
    // closes it. The new data is left for ModelLoadFile to free.
    if (RiffGetType(bytes, *data) == RIFF_TYPE_INVALID)
        return;
    *riff = RiffOpen(RIFF_OPEN_NOCOPY, bytes, *data);
    // The second result needs no check: a failed load has logged itself and cleared the skeleton.
    if (*riff)
        ModelLoadSkeleton(skeleton, fileName, *riff);
}

// A string-list chunk; a missing one is the empty list.
void ReadNameChunk(HRiff riff, uint32_t id, CMdlStringList* list) {
    unsigned bytes;
    const void* chunk = RiffGetChunk(riff, id, &bytes);
    list->Read((const uint8_t*)chunk, bytes);
    if (chunk)
        RiffReleaseChunk(riff, id);
}

// The geometry or skeleton chunk through its parser, when present: 0 for none.
template <class RECORD>
unsigned ParseChunk(HRiff riff, uint32_t id, RECORD* record,
                    unsigned (*parse)(RECORD*, const uint8_t*, const uint8_t*)) {
    // An absent chunk is no error and leaves the record as it was; one too short to hold the
    // version word counts as a wrong version.
    unsigned bytes;
    const uint8_t* p = (const uint8_t*)RiffGetChunk(riff, id, &bytes);
    if (!p)
        return MODEL_ERR_NONE;
    const unsigned result =
        bytes >= 4 && LeGet32(p) == MODEL_FILE_VERSION ? parse(record, p, p + bytes) : MODEL_ERR_VERSION;
    RiffReleaseChunk(riff, id);
    return result;
}

// A failed parse also drops the names read just before it, so a geometry is never left half
// filled.
void LoadGeometry(ModelGeometry* geometry, const wchar_t fileName[], HRiff riff) {
    ReadNameChunk(riff, MODEL_CHUNK_TEXTURE_FILES, &geometry->m_texturePaths);
    ReadNameChunk(riff, MODEL_CHUNK_MATERIAL_NAMES, &geometry->m_materialNames);
    if (const unsigned result = ParseChunk(riff, MODEL_CHUNK_GEOMETRY, geometry, ModelParseGeometry)) {
        ModelLogLoadFailed(fileName, result);
        ModelFileRecordClearGeometry(geometry);
    }
    // Comes after the parse because clearing the geometry sets all its flags to zero.
    unsigned stream;
    if (!ExtractArchiveFileId(fileName, &stream))
        geometry->m_geometryFlags |= MODEL_GEOMETRY_FLAG_DISK_FILE;
}

// Small models (few triangles, few parts) and flat ones are not worth a picture.
void DecideImpostor(ModelGeometry* geometry, ModelSkeleton* skeleton) {
    // Only ever takes the flag away. A model without geosets is left as it is.
    if (!(skeleton->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR) || !geometry->m_geosets.Count())
        return;
    const unsigned parts = geometry->m_streaks.Count() + geometry->m_lightning.Count() + geometry->m_cloths.Count() +
                           geometry->m_clouds.Count() + geometry->m_geosets.Count();
    // Summed in 64 bits, so many large geosets cannot wrap round to a small total.
    uint64_t triangles = 0;
    for (const MdlGeoset& g : geometry->m_geosets)
        triangles += g.head[3];
    // A model of 299 triangles and one part loses its impostor, while the same with two parts
    // keeps it. When y and z of the first bounds entry are less than 2 apart it goes whatever the
    // triangle count.
    const Coord3f b = skeleton->m_bounds[0];
    const float flat = b.y > b.z ? b.y - b.z : b.z - b.y;
    if ((triangles < 300 && parts < 2) || flat < 2.0f)
        skeleton->m_skeletonFlags &= ~MODEL_SKELETON_FLAG_IMPOSTOR;
}

// Whether the skeleton is the lineage or stands in its lineage at any depth:
// a lineage that leads back would hold its holder, and neither would go.
// The lineages resolved so far hold no loop, so the walk ends.
bool LeadsTo(const ModelSkeleton* lineage, const ModelSkeleton* skeleton) {
    // Walks with its own stack rather than by recursion; the seen list makes a skeleton reached by
    // several ways count once.
    TArray<const ModelSkeleton*> pending, seen;
    pending.Add(lineage);
    while (pending.Count()) {
        const ModelSkeleton* s = pending.Pop();
        if (s == skeleton)
            return true;
        if (std::find(seen.begin(), seen.end(), s) != seen.end())
            continue;
        seen.Add(s);
        // Slots are null until their lineage is accepted, as in a skeleton still being loaded
        // further up.
        for (const ModelSkeleton* next : s->m_lineage) {
            if (next)
                pending.Add(next);
        }
    }
    return false;
}

}  // namespace

ModelFileRecord::ModelFileRecord(uint32_t kind, const wchar_t name[]) : m_kind(kind) {
    m_name.Append(name, StrLen(name) + 1);
}

ModelFileRecord::~ModelFileRecord() {
    ASSERT(!m_instanceCount);
    // Leaving both lists here is what moves the purge loops on: they delete the head and then ask
    // for the head again.
    m_unusedLink.Unlink();
    m_cacheLink.Unlink();
}

ModelSkeleton::~ModelSkeleton() {
    // Gives up the holds on the lineage and parent, which may put those records on the unused list
    // in turn.
    ModelFileRecordClearSkeleton(this);
}

ModelGeometry::~ModelGeometry() {
    ModelFileRecordClearGeometry(this);
}

// An archive file without a bloated stream gets it built from the stored one and is tried once
// more. MODEL_OPEN_QUIET turns off that rebuild as well as the log line.
HFile ModelOpenFile(const wchar_t fileName[], unsigned flags) {
    ASSERT(fileName);
    ASSERT(!(flags & ~MODEL_OPEN_QUIET));
    const bool quiet = flags & MODEL_OPEN_QUIET;
    unsigned stream;
    const unsigned fileId = ExtractArchiveFileId(fileName, &stream);
    unsigned error = 0;
    HFile file;
    if (fileId) {
        file = FileOpen(nullptr, fileId, MODEL_STREAM_BLOATED, FILE_OPEN_READ, &error);
        if (!file && !quiet) {
            ModelRebloat(fileId);
            file = FileOpen(nullptr, fileId, MODEL_STREAM_BLOATED, FILE_OPEN_READ, &error);
        }
    } else {
        file = FileOpenPath(fileName, FILE_OPEN_READ, &error);
    }
    if (!file && !quiet) {
        wchar_t key[PATH_MAX_CHARS];
        ModelFileNameKey(fileName, key, PATH_MAX_CHARS);
        LogPrintf(LOG_ERROR, L"Model: file '%s' could not be opened (%u)", key, error);
    }
    return file;
}

// Reports nothing back: callers find out whether it worked by opening or reading the bloated
// stream again.
void ModelRebloat(unsigned fileId) {
    unsigned storedError;
    HFile stored = FileOpen(nullptr, fileId, MODEL_STREAM_STORED, FILE_OPEN_READ, &storedError);
    if (!stored)
        return;
    unsigned bytes = 0;
    const void* data = FileRead(stored, &bytes);
    if (data && bytes)
        MdlDecompBloat(fileId, bytes, data);
    FileFreeData(stored, data);
    HandleClose(HandleToRec(stored));
}

void ModelFileNameKey(const wchar_t fileName[], wchar_t key[], unsigned chars) {
    unsigned stream;
    // Archive files are shown by id, padded to eight characters with the prefix: id 0x1234 gives
    // 0x001234.
    if (const unsigned fileId = ExtractArchiveFileId(fileName, &stream))
        StrPrintf(key, chars, L"%#08x", fileId);
    else
        StrCopy(key, fileName, chars);
}

void ModelLogLoadFailed(const wchar_t fileName[], unsigned result) {
    wchar_t key[PATH_MAX_CHARS];
    ModelFileNameKey(fileName, key, PATH_MAX_CHARS);
    LogPrintf(LOG_ERROR, L"Model: load failed on '%s' (%u)", key, result);
}

// A null out pointer means that half is not wanted. A requested record is returned even when the
// file cannot be read, then empty, so callers have to test it. It is not acquired here; that is
// left to the caller.
void ModelLoadFile(const wchar_t fileName[], ModelGeometry** geometryOut, ModelSkeleton** skeletonOut,
                   HFile* fileOut) {
    ASSERT(fileName);
    if (fileOut)
        *fileOut = nullptr;
    ModelGeometry* geometry = nullptr;
    ModelSkeleton* skeleton = nullptr;
    if (geometryOut) {
        geometry = (ModelGeometry*)CacheFind(MODEL_RECORD_GEOMETRY, fileName);
        *geometryOut = geometry;
        if (!geometry) {
            geometry = new ModelGeometry(fileName);
            // Inserted before the file is read, so a lineage that leads back to this file finds
            // the record instead of loading it again without end.
            CacheInsert(geometry);
            *geometryOut = geometry;
        } else {
            geometry = nullptr;  // found: nothing to read
        }
    }
    if (skeletonOut) {
        skeleton = (ModelSkeleton*)CacheFind(MODEL_RECORD_SKELETON, fileName);
        *skeletonOut = skeleton;
        if (!skeleton) {
            skeleton = new ModelSkeleton(fileName);
            CacheInsert(skeleton);
            *skeletonOut = skeleton;
        } else {
            skeleton = nullptr;
        }
    }
    if (!geometry && !skeleton)
        return;

    // If this fails the empty record stays cached, and later requests get it without another try
    // at the file.
    HFile file = ModelOpenFile(fileName, 0);
    if (!file)
        return;
    unsigned bytes = 0;
    const void* data = FileRead(file, &bytes);
    const unsigned type = RiffGetType(bytes, data);
    if (type != 2 && type != 5) {
        wchar_t key[PATH_MAX_CHARS];
        ModelFileNameKey(fileName, key, PATH_MAX_CHARS);
        LogPrintf(LOG_ERROR, L"Model: invalid model file '%s'", key);
    } else if (HRiff riff = RiffOpen(RIFF_OPEN_NOCOPY, bytes, data)) {
        // The skeleton comes first because reading it may rebuild the stream and replace both riff
        // and data; the geometry is then read from the new ones.
        if (skeleton)
            LoadSkeleton(skeleton, fileName, file, &riff, &data);
        if (geometry && riff) {
            LoadGeometry(geometry, fileName, riff);
            // The decision needs both halves, so it is made only when this call has read both.
            if (skeleton)
                DecideImpostor(geometry, skeleton);
        }
        if (riff)
            RiffClose(riff);
    }
    FileFreeData(file, data);
    // An opened file passes to the caller, who must close it; without fileOut it is closed here.
    // When both records were already cached no file was opened and *fileOut stays null.
    if (fileOut)
        *fileOut = file;
    else
        HandleClose(HandleToRec(file));
}

// Also takes the record off the unused list, which is how one that is waiting for a purge is
// saved.
void ModelFileRecordAcquire(ModelFileRecord* record) {
    ASSERT_TEXT(record, "node");
    record->m_unusedLink.Unlink();
    ++record->m_instanceCount;
}

void ModelFileRecordRelease(ModelFileRecord* record, bool destroyNow) {
    ASSERT(record->m_instanceCount > 0);
    if (--record->m_instanceCount)
        return;
    ASSERT_TEXT(!record->m_unusedLink.IsLinked(), "!s_unused.IsLinked(this)");
    // A record of no file (a skinned model's own) can never be asked for again.
    if (destroyNow || !record->m_cached) {
        delete record;
        return;
    }
    // Each record waits equally long and is linked at the end, so the list stays in order of
    // expiry.
    record->m_expiry = TimeGetMs() + UNUSED_EXPIRY_MS;
    GetCache().unused.Link(record, LIST_LINK_BEFORE, nullptr);
}

void ModelFilePurgeUnused() {
    Cache& cache = GetCache();
    while (ModelFileRecord* record = cache.unused.Head()) {
        // The signed difference stays right when the millisecond counter wraps: expiry 0xfffffff0
        // and now 0x10 differ by 32, so the record is due. The first one not yet due ends the
        // purge, as those behind it expire no earlier.
        if ((int)(TimeGetMs() - record->m_expiry) <= 0)
            break;
        delete record;
    }
}

// Ignores the expiry. Destroying a skeleton can add its lineage to the list, and the loop runs on
// until those are gone too; records still held are not touched.
void ModelFileDestroyUnused() {
    Cache& cache = GetCache();
    while (ModelFileRecord* record = cache.unused.Head())
        delete record;
}

unsigned ModelLoadSkeleton(ModelSkeleton* skeleton, const wchar_t fileName[], HRiff riff) {
    ReadNameChunk(riff, MODEL_CHUNK_SOUND_FILES, &skeleton->m_soundPaths);
    ReadNameChunk(riff, MODEL_CHUNK_LINEAGE, &skeleton->m_lineageNames);
    // One slot a name, all null until resolved, so that a clear or LeadsTo can run while the
    // lineage is only partly loaded.
    skeleton->m_lineage.SetCountExact(skeleton->m_lineageNames.Count());
    skeleton->m_lineage.ClearRange(0, skeleton->m_lineage.Count());
    ReadNameChunk(riff, MODEL_CHUNK_SKELETON_NAMES, &skeleton->m_skeletonNames);
    if (const unsigned result = ParseChunk(riff, MODEL_CHUNK_SKELETON, skeleton, ModelParseSkeleton)) {
        ModelLogLoadFailed(fileName, result);
        ModelFileRecordClearSkeleton(skeleton);
        // Set after the clear, so that it cannot undo them.
        for (Coord3f& b : skeleton->m_bounds)
            b = {36, 72, 0};
        return result;
    }

    for (unsigned i = 0; i < skeleton->m_lineageNames.Count(); ++i) {
        const wchar_t* name = skeleton->m_lineageNames.Get(i);
        wchar_t path[PATH_MAX_CHARS];
        unsigned stream;
        if (ExtractArchiveFileId(name, &stream)) {
            StrCopy(path, name, PATH_MAX_CHARS);
        } else if (!PathIsRelative(name)) {
            // A file names its lineage relative to itself: anything else reaches outside it.
            ModelLogLoadFailed(fileName, MODEL_ERR_LINEAGE_LOG);
            // Releases the lineages already acquired for earlier names too, so a failed skeleton
            // keeps no holds.
            ModelFileRecordClearSkeleton(skeleton);
            return MODEL_ERR_TRAILING;
        } else {
            // A file units\a.mdl that names b.mdl gets units\b.mdl; without a folder the name is
            // used as it stands.
            wchar_t dir[PATH_MAX_CHARS];
            PathGetDirectory(dir, fileName, PATH_MAX_CHARS);
            if (dir[0])
                PathCombine(path, dir, name, PATH_MAX_CHARS);
            else
                StrCopy(path, name, PATH_MAX_CHARS);
        }
        // The counter is 0 while the outermost file is read and rises by one for each load nested
        // in it, which bounds the recursion through ModelLoadFile.
        if (s_lineageDepth == MODEL_MAX_LINEAGE_DEPTH) {
            wchar_t key[PATH_MAX_CHARS];
            ModelFileNameKey(fileName, key, PATH_MAX_CHARS);
            LogPrintf(LOG_ERROR, L"Model: the lineage of '%s' lies deeper than %u files", key, MODEL_MAX_LINEAGE_DEPTH);
            ModelLogLoadFailed(fileName, MODEL_ERR_LINEAGE_LOG);
            ModelFileRecordClearSkeleton(skeleton);
            return MODEL_ERR_TRAILING;
        }
        ModelSkeleton* lineage = nullptr;
        ++s_lineageDepth;
        ModelLoadFile(path, nullptr, &lineage, nullptr);
        --s_lineageDepth;
        // Say A names B and B names A. While B loads, it finds A in the cache with the slot for B
        // still null, so no loop shows and B may take A. Back in A, B now leads to A and is
        // refused.
        const bool loops = LeadsTo(lineage, skeleton);
        if (loops) {
            wchar_t key[PATH_MAX_CHARS];
            ModelFileNameKey(fileName, key, PATH_MAX_CHARS);
            LogPrintf(LOG_ERROR, L"Model: the lineage of '%s' leads back to it", key);
        }
        // The pose walks the bones of this skeleton through the lineage's tracks.
        if (!lineage->IsValid() || loops || lineage->m_bones.Count() != skeleton->m_bones.Count()) {
            ModelLogLoadFailed(fileName, MODEL_ERR_LINEAGE_LOG);
            // A refused lineage no one holds goes with the unused records:
            // this file's second attempt and the files above it find it
            // refused, where reading it again doubled the work at every
            // level of a chain.
            if (!lineage->m_instanceCount && lineage != skeleton) {
                // Taking and dropping a hold puts the record on the unused list with an expiry;
                // without it a record nobody ever held would never be purged. A file that names
                // itself is left out, as it is still being loaded.
                ModelFileRecordAcquire(lineage);
                ModelFileRecordRelease(lineage, false);
            }
            ModelFileRecordClearSkeleton(skeleton);
            return MODEL_ERR_TRAILING;
        }
        // The hold is taken before the slot is filled, because ModelFileRecordClearSkeleton
        // releases every slot that is not null.
        ModelFileRecordAcquire(lineage);
        skeleton->m_lineage[i] = lineage;
    }
    return MODEL_ERR_NONE;
}

// Closes the geoset handles while the arrays still hold them, then empties the contents. The name,
// the holder count and the cache links stay, so the record is still found under its name.
void ModelFileRecordClearGeometry(ModelGeometry* g) {
    for (HGrGeoset geoset : g->m_grGeosets)
        HandleCloseSafe(HandleToRec(geoset));
    ModelMtlSetsClear(g);
    for (MdlCollisionLayer& layer : g->m_collision)
        HandleCloseSafe(HandleToRec(layer.geoset));
    g->m_grGeosets.Clear();
    g->m_built = false;
    g->m_geometryFlags = g->m_skelSignature = g->m_visSignature = g->m_classFlags = 0;
    g->m_boneCount = 0;
    g->m_lights.Clear();
    g->m_lightAnims.Clear();
    g->m_clouds.Clear();
    g->m_emitters.Clear();
    g->m_emitterCloud.Clear();
    g->m_emitterIndex.Clear();
    g->m_extraCount = 0;
    g->m_extras16.Clear();
    g->m_extras4.Clear();
    g->m_extraKinds.Clear();
    g->m_cloths.Clear();
    g->m_lightning.Clear();
    g->m_lightningSources.Clear();
    g->m_lightningTargets.Clear();
    g->m_texturePaths.Clear();
    g->m_materialNames.Clear();
    g->m_geosets.Clear();
    g->m_collision.Clear();
    g->m_streaks.Clear();
    g->m_streakSystems.Clear();
    g->m_visLists.Clear();
    g->m_layeredMtls = MdlLayeredMtls();
    g->m_binaryMtls = MdlBinaryMtls();
}

void ModelFileRecordClearSkeleton(ModelSkeleton* s) {
    for (ModelSkeleton* lineage : s->m_lineage) {
        if (lineage)
            ModelFileRecordRelease(lineage, false);
    }
    // Assigning through the content base resets only that part; the record's name, holders and
    // cache links are untouched.
    static_cast<MdlSkeletonContent&>(*s) = MdlSkeletonContent();
    if (s->m_parent)
        ModelFileRecordRelease(s->m_parent, false);
    // Set to null so that a second clear, such as the destructor's after a failed load, does not
    // release the parent twice.
    s->m_parent = nullptr;
}
