/*
 * Builds materials from a binary image that is read from a file in the background or handed over
 * in memory. Materials with the same file name or the same bytes share one record holding the
 * image, and a shader keyed by record, transform list and flags turns the image's layers into
 * stage passes on request. Creation makes the material first and starts the load after it; each
 * poll advances what is still pending, and a reader that needs the image sooner forces the load to
 * finish. Finalizing then checks the image's parameters against what the material was given and
 * copies sort order, ranges and flags from them. Until that has happened, a material's shader
 * carries only the flags mapped from its own material flags.
 */
#include "engine/gr/grmatfile.h"

#include <climits>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/gr/grmatpriv.h"
#include "engine/gr/grstage.h"

namespace {

class CGrMatRecord;

// One per file name while its record lives; pending until its image is read.
struct FileEntry {
    // Made with StrDup, freed in DestroyEntry.
    wchar_t* name = nullptr;
    // Open only while a load is under way. Null on a pending entry means the file could not be
    // opened yet.
    HFile file = nullptr;
    CGrMatRecord* record = nullptr;  // the owner
    // Value of Files::frame at the last load attempt, from which the retry wait is counted.
    unsigned lastPoll = 0;
    THashLink link;
    // Being linked here is the pending state itself: LoadEntry unlinks the entry once the load has
    // succeeded or failed for good.
    TLink pendingLink;
};

// What the materials of one image share: the image and the detail masks.
class CGrMatRecord : public CHandleObject {
public:
    ~CGrMatRecord() override;

    // It stays empty when the file is missing or its image is rejected. The chunk readers then
    // fail on it, which is how a bad file ends as an invalid material.
    TArray<uint8_t> m_image;  // empty without an image
    // Null for images given in memory, and for a record whose file was found missing at creation.
    FileEntry* m_entry = nullptr;
    // Zeros until IGrMaterialFinalize copies the masks from the parameter chunk.
    uint32_t m_detail[4] = {};
    THashLink m_link;  // records of images given in memory
};

// The tables hold no references. Records live through their shaders and creators, and the record's
// destructor takes it, and its entry, out of these lists.
struct Files {
    THashTable<FileEntry, FileEntry> table{ListMemberOffset(&FileEntry::link)};
    TList<FileEntry> pending{&FileEntry::pendingLink};
    THashTable<CGrMatRecord, CGrMatRecord> dataRecords{&CGrMatRecord::m_link};
    // Advanced by one per IGrMatFilePoll.
    unsigned frame = 0;
};

Files& GetFiles() {
    static Files s_files;
    return s_files;
}

// An entry whose archive file is not here yet is tried again this often.
const unsigned RETRY_FRAMES = 10;

// Also closes a file whose load was cut short because the last user of the record went away. A
// caller other than the record's destructor must clear the record's m_entry first, or the entry
// would be destroyed a second time.
void DestroyEntry(FileEntry* entry) {
    entry->link.Unlink();
    entry->pendingLink.Unlink();
    if (entry->file)
        HandleClose(HandleToRec(entry->file));
    ExeHeapFree(entry->name);
    delete entry;
}

CGrMatRecord::~CGrMatRecord() {
    m_link.Unlink();
    if (m_entry)
        DestroyEntry(m_entry);
}

// How messages show a file name: an archive file by its id.
struct DisplayName {
    // The text lives in the object, so a temporary's text is good only until the end of the full
    // expression, such as the one log call it is passed to.
    explicit DisplayName(const wchar_t name[]) {
        if (const unsigned id = ExtractArchiveFileId(name, nullptr))
            StrPrintf(text, sizeof(text) / sizeof(text[0]), L"%#08x", id);
        else
            StrCopy(text, name, sizeof(text) / sizeof(text[0]));
    }
    wchar_t text[260];
};

void ReleaseShaders(CGrMatRecord* record);

// Loads an entry's image; false when its file does not exist.
bool LoadEntry(FileEntry* entry, bool forced) {
    // Four outcomes: file missing (false, no longer pending), archive file not here (true, still
    // pending, no file), data not loaded yet (true, still pending, file open), and done or
    // rejected (true, no longer pending). True therefore does not mean that there is an image.
    Files& files = GetFiles();
    if (!entry->pendingLink.IsLinked())
        return true;
    // Set before the open, so that a failed open also starts the retry wait.
    entry->lastPoll = files.frame;
    if (!entry->file) {
        unsigned error = 0;
        entry->file = FileOpenPath(entry->name, FILE_OPEN_READ, &error);
        if (!entry->file) {
            // An archive file not downloaded yet stays pending and is tried again.
            if (ExtractArchiveFileId(entry->name, nullptr))
                return true;
            entry->pendingLink.Unlink();
            LogPrintf(LOG_ERROR, "Material '%S' file not found", DisplayName(entry->name).text);
            return false;
        }
    }
    // Background path: the open file is kept and looked at again on each poll. A forced load skips
    // this test and reads right away.
    if (!forced && !FileIsLoaded(entry->file))
        return true;
    unsigned bytes = 0;
    const uint8_t* data = (const uint8_t*)FileRead(entry->file, &bytes);
    // A rejected image is logged but still ends the load below. The entry stays in the name table,
    // so later materials of the same name share the empty record instead of reading the file
    // again.
    if (const char* reason = GrMatFileCheckImage(data, bytes)) {
        LogPrintf(LOG_ERROR, "Failed to load material from '%S': %s", DisplayName(entry->name).text, reason);
    } else {
        entry->record->m_image.SetCountExact(bytes);
        memcpy(entry->record->m_image.Ptr(), data, bytes);
        // Must follow the copy: passes built again from here on have to see the new image.
        ReleaseShaders(entry->record);
    }
    if (data)
        FileFreeData(entry->file, data);
    HandleClose(HandleToRec(entry->file));
    entry->file = nullptr;
    entry->pendingLink.Unlink();
    return true;
}

// The record's image for a reader: a pending load is finished first. Empty
// when there is none (yet).
const TArray<uint8_t>& GetImage(CGrMatRecord* record) {
    // Forced, so only an archive file that cannot be opened is still pending afterwards. IsWaiting
    // relies on this when it is asked after GetImage.
    if (record->m_entry && record->m_entry->pendingLink.IsLinked() && !LoadEntry(record->m_entry, true))
        record->m_image.SetCount(0);
    return record->m_image;
}

// Whether the record's file is an archive file still to be downloaded.
bool IsWaiting(const CGrMatRecord* record) {
    return record->m_entry && record->m_entry->pendingLink.IsLinked() && !record->m_entry->file;
}

// The file kind: passes from the image's layer chunk.
class CGrFileShader : public CGrMaterialShader {
public:
    CGrFileShader() : CGrMaterialShader(GR_SHADER_KIND_FILE) {}
    ~CGrFileShader() override {
        m_link.Unlink();
        if (m_record)
            m_record->Release();
    }

    bool GetPass(unsigned pass, unsigned stageCount[], GrStageDef stages[], bool* isLast) override;
    // The level must be below 4. The masks sit in the record because they come from the image, so
    // shaders with different transforms or flags give the same ones.
    uint32_t GetDetailMask(unsigned level) override {
        ASSERT(level < 4);
        return m_record->m_detail[level];
    }
    // FileShaderOf and DdiProgramGetBinary test this before they cast a shader to this class.
    bool IsBinary() const override { return true; }

    // The record's address stands for the image, which works because equal names or equal bytes
    // lead to the same record. Flags are left out: shaders that differ only in flags share a hash
    // and are told apart by Equals.
    unsigned Hash() const {
        const uintptr_t record = (uintptr_t)m_record;
        TArray<uint8_t> key;
        key.SetCount(sizeof(record) + m_transforms.Bytes());
        memcpy(key.Ptr(), &record, sizeof(record));
        memcpy(key.Ptr() + sizeof(record), m_transforms.Ptr(), m_transforms.Bytes());
        return HashData(key.Ptr(), key.Count());
    }
    // Only creation flags count. None of the bits MapChunkFlags yields lies in the mask, so a new
    // candidate without them still matches a shader that finalizing has already extended.
    bool Equals(const CGrFileShader& other) const {
        return m_record == other.m_record && m_transforms.Count() == other.m_transforms.Count() &&
               !memcmp(m_transforms.Ptr(), other.m_transforms.Ptr(), m_transforms.Bytes()) &&
               !((m_flags ^ other.m_flags) & GR_SHADER_CREATION_MASK);
    }

    // Set by GetFileShader right after construction; GetDetailMask and GetPass use it without a
    // null test.
    CGrMatRecord* m_record = nullptr;  // referenced
    // The caller's transform indices. The image's layers name slots in this list, not the indices
    // themselves.
    TArray<int> m_transforms;
};

THashTable<CGrFileShader, CGrFileShader>& FileShaders() {
    static THashTable<CGrFileShader, CGrFileShader> s_table(&CGrFileShader::m_link);
    return s_table;
}

// A new image: back-ends that built passes from the old one build them again.
void ReleaseShaders(CGrMatRecord* record) {
    THashTable<CGrFileShader, CGrFileShader>& table = FileShaders();
    for (CGrFileShader* shader = table.Head(); shader; shader = table.Next(shader))
        if (shader->m_record == record)
            IGrIdRelease(DDI_MATERIAL_SHADER, shader->GetId());
}

// The candidate takes its own reference on the record and copies the transforms, so the caller may
// pass another shader's list and drop its own reference afterwards.
CGrFileShader* GetFileShader(CGrMatRecord* record, unsigned transformCount, const int transforms[], uint32_t flags) {
    CGrFileShader* candidate = new CGrFileShader;
    record->AddRef();
    candidate->m_record = record;
    for (unsigned i = 0; i < transformCount; ++i)
        candidate->m_transforms.Add(transforms[i]);
    candidate->m_flags = flags;
    return IGrShaderShare(FileShaders(), candidate,
                          [](CGrFileShader* shader) { shader->Register(DDI_MATERIAL_SHADER); });
}

// The shader flags of a file material's own flags.
uint32_t MapFileFlags(uint32_t materialFlags) {
    uint32_t flags = 0;
    if (materialFlags & 0x1)
        flags |= 0x2;
    if (materialFlags & 0x20)
        flags |= 0x80;
    if (materialFlags & 0x40)
        flags |= 0x100;
    if (materialFlags & 0x80)
        flags |= GR_SHADER_CULL_NONE;
    if (materialFlags & 0x4000)
        flags |= 0x1000;
    return flags;
}

// The shader flags of the parameter chunk's flags.
uint32_t MapChunkFlags(uint32_t chunkFlags) {
    // Indexed by bit number. Bits 1 and 2 both give GR_SHADER_LIT, and bits from 9 up are ignored.
    // For example 0x9 has bits 0 and 3 and gives 0x4000 | 0x300000 = 0x304000.
    static const uint32_t MAP[9] = {0x4000, 0x80000, 0x80000, 0x300000, 0x40000000,
                                    0x20000, 0x100000, 0x4000000, 0x400000};
    uint32_t flags = 0;
    for (unsigned bit = 0; bit < 9; ++bit)
        if (chunkFlags >> bit & 1)
            flags |= MAP[bit];
    return flags;
}

// File operation code to EGrTexOp. Codes 0 to 5 agree, 6 to 14 are one lower than the engine's
// value, and 15 is GR_TEXOP_ADD_SMOOTH. Every result is a layer operation, below
// GR_TEXOP_FIRST_EFFECT.
const int OP_CODES[16] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 6};

uint32_t MapLayerFlags(uint32_t fileFlags) {
    struct Mapping {
        uint32_t file;
        uint32_t layer;
    };
    // File bits without a row are dropped. Both sides are single bits, so the order of the rows
    // does not matter.
    static const Mapping MAP[] = {
        {0x1, GR_TEXFLAG_ADD_ARG},
        {0x2, GR_TEXFLAG_MODULATE_ARG},
        {0x200000, GR_TEXFLAG_MODULATE_2X_ARG},
        {0x4, GR_TEXFLAG_ARG_COLOR_CONSTANT},
        {0x8, GR_TEXFLAG_ARG_ALPHA_CONSTANT},
        {0x10, GR_TEXFLAG_ARG_COLOR_DIFFUSE},
        {0x20, GR_TEXFLAG_ARG_ALPHA_DIFFUSE},
        {0x40, GR_TEXFLAG_CLAMP_U},
        {0x80, GR_TEXFLAG_CLAMP_V},
        {0x100, 0x200},
        {0x200, 0x400},
        {0x400, GR_TEXFLAG_TRANSFORM},
        {0x800, GR_TEXFLAG_PROJECTED},
        {0x1000, GR_TEXFLAG_ANISOTROPIC},
        {0x2000, GR_TEXFLAG_LOD_BIAS_UP},
        {0x4000, GR_TEXFLAG_LOD_BIAS_DOWN},
        {0x10000, GR_TEXFLAG_MIP_LINEAR},
        {0x20000, GR_TEXFLAG_ALPHA_CUTOUT},
        {0x100000, GR_TEXFLAG_TEXTURE_IDENTITY},
    };
    uint32_t flags = 0;
    for (const Mapping& m : MAP)
        if (fileFlags & m.file)
            flags |= m.layer;
    // The clean-up runs in this order because each step can empty what the next one tests. File
    // flags 0x7 map to add, modulate and constant colour: two argument operations cancel each
    // other, which then removes the colour argument too, leaving 0. File flags 0x5 keep add with
    // constant colour, 0x9.
    const uint32_t opArg = flags & GR_TEXFLAG_OP_ARG_MASK;
    // Nonzero when more than one bit is set: 0x3 & 0x2 is 0x2, while 0x4 & 0x3 is 0.
    if (opArg & (opArg - 1))
        flags &= ~GR_TEXFLAG_OP_ARG_MASK;
    // Constant and diffuse are exclusive as the source of the colour argument; with both set,
    // neither is used. Alpha is treated the same way on its own.
    if ((flags & GR_TEXFLAG_ARG_COLOR_MASK) == GR_TEXFLAG_ARG_COLOR_MASK)
        flags &= ~GR_TEXFLAG_ARG_COLOR_MASK;
    if ((flags & GR_TEXFLAG_ARG_ALPHA_MASK) == GR_TEXFLAG_ARG_ALPHA_MASK)
        flags &= ~GR_TEXFLAG_ARG_ALPHA_MASK;
    const uint32_t args = GR_TEXFLAG_ARG_COLOR_MASK | GR_TEXFLAG_ARG_ALPHA_MASK;
    // An argument source without an operation, or an operation without a source, has no meaning,
    // so either one alone is removed.
    if (!(flags & GR_TEXFLAG_OP_ARG_MASK))
        flags &= ~args;
    if (!(flags & args))
        flags &= ~GR_TEXFLAG_OP_ARG_MASK;
    // A layer that samples nothing must have an argument to apply.
    if (!(flags & GR_TEXFLAG_OP_ARG_MASK))
        flags &= ~GR_TEXFLAG_TEXTURE_IDENTITY;
    return flags;
}

bool CGrFileShader::GetPass(unsigned pass, unsigned stageCount[], GrStageDef stages[], bool* isLast) {
    // This may block on a load that is still pending. If there is still no image, the layer count
    // is 0 and the pass fails.
    const TArray<uint8_t>& image = GetImage(m_record);
    GrMatFileLayer layers[GR_MATFILE_MAX_LAYERS];
    const unsigned count = GrMatFileReadLayers(image.Ptr(), image.Count(), layers);
    GrMatFileParams params;
    // Compiling needs room for a stage and the terminator.
    if (!count || !GrMatFileReadParams(image.Ptr(), image.Count(), &params) || stageCount[pass] < 2)
        return false;
    // GrStageCompile takes operations and flags as separate arrays, in layer order.
    int ops[GR_MATFILE_MAX_LAYERS];
    uint32_t flags[GR_MATFILE_MAX_LAYERS];
    for (unsigned layer = 0; layer < count; ++layer) {
        ops[layer] = layers[layer].op;
        flags[layer] = layers[layer].flags;
    }
    *isLast = GrStageCompile(count, ops, flags, pass, stageCount, stages);
    // The count now includes the terminator, which the loop below leaves out.
    GrStageFillArgs(stages, stageCount[pass]);
    for (unsigned i = 0; i + 1 < stageCount[pass]; ++i) {
        GrStageDef& def = stages[i];
        if (def.texLayer < 0)
            continue;
        // Up to here texLayer is the index of a layer in the image. It is replaced by that layer's
        // texture index, so the layer must be looked up first.
        ASSERT_TEXT((unsigned)def.texLayer < count, "layer < data->layerCount");
        const GrMatFileLayer& layer = layers[def.texLayer];
        // What the back-end indexes with these must lie inside what the material has.
        if (layer.texture >= params.textureCount || (layer.texArray >= 0 && (unsigned)layer.texArray >= GR_MATFILE_MAX_RANGE) ||
            (layer.transformSlot >= 0 && (unsigned)layer.transformSlot >= m_transforms.Count()))
            return false;
        def.texLayer = (int)layer.texture;
        def.texArray = layer.texArray;
        // Slot to real index: with transforms {7, 9}, a layer with slot 1 gets transform 9.
        def.texTransform = layer.transformSlot < 0 ? -1 : m_transforms[(unsigned)layer.transformSlot];
    }
    return true;
}

// Sort code of the parameter chunk to sort group; code 4 gives group 7, for example. All values
// are below GR_SORTS, and a code of 12 or more gets group 2 in GrMatFileReadParams.
const unsigned SORT_CODES[12] = {1, 2, 3, 4, 7, 5, 6, 10, 11, 15, 16, 9};

CGrFileShader* FileShaderOf(CGrMaterial* material) {
    ASSERT_TEXT(material->m_shader->IsBinary(), "m_shader->IsBinary()");
    return static_cast<CGrFileShader*>(material->m_shader);
}

HGrMaterial CreateForRecord(CGrMatRecord* record, CGrTextureSet* set, unsigned texTransformCount,
                            const int texTransforms[], uint32_t materialFlags) {
    CGrFileShader* shader = GetFileShader(record, texTransformCount, texTransforms, MapFileFlags(materialFlags));
    return IGrMaterialMakeFile(set, shader, materialFlags);
}

CGrTextureSet* GetSet(unsigned textureCount, const HGrTexture textures[]) {
    TArray<CGrIdObject*> objects;
    IGrMaterialGetTextures(textureCount, textures, &objects, "texturePtr[index]");
    return IGrTextureSetGet(objects.Count(), objects.Ptr());
}

}  // namespace

// Returns the reason for a rejection, or null for an acceptable header. The 8 bytes are the
// signature and the version; chunks are checked only when they are searched.
const char* GrMatFileCheckImage(const uint8_t* image, unsigned bytes) {
    if (!image || bytes < 8)
        return "No or insufficient data";
    if (memcmp(image, "AMAT", 4))
        return "Incorrect signature";
    if (LeGet32(image + 4) != GR_MATFILE_VERSION)
        return "Incorrect version";
    return nullptr;
}

bool GrMatFileReadParams(const uint8_t* image, unsigned bytes, GrMatFileParams* params) {
    const uint8_t* chunk;
    unsigned chunkBytes;
    // The fields read below end at byte 24: four single bytes, two 16-bit values, then four 32-bit
    // masks from byte 8. On false, params is left untouched.
    if (!GrMatFileFindChunk(image, bytes, "GRMT", &chunk, &chunkBytes) || chunkBytes < 24)
        return false;
    params->texArrayRange = chunk[0];
    params->textureCount = chunk[1];
    params->texTransformRange = chunk[2];
    params->sortOrder = chunk[3] < 12 ? SORT_CODES[chunk[3]] : 2;
    params->shaderFlags = MapChunkFlags(LeGet16(chunk + 4));
    params->textureTypes = LeGet16(chunk + 6);
    for (unsigned level = 0; level < 4; ++level)
        params->detail[level] = LeGet32(chunk + 8 + 4 * level);
    return true;
}

unsigned GrMatFileReadLayers(const uint8_t* image, unsigned bytes, GrMatFileLayer layers[GR_MATFILE_MAX_LAYERS]) {
    const uint8_t* chunk;
    unsigned chunkBytes;
    // 24 bytes hold the layer count and the five array offsets.
    if (!GrMatFileFindChunk(image, bytes, "GRSN", &chunk, &chunkBytes) || chunkBytes < 24)
        return 0;
    const unsigned count = LeGet32(chunk);
    if (!count || count > GR_MATFILE_MAX_LAYERS)
        return 0;
    const uint8_t* arrays[5];  // operations, coordinate sources, transform slots, flags, texture indices
    for (unsigned i = 0; i < 5; ++i) {
        // Counted from the offset field's own position.
        const uint64_t at = 4 + 4 * (uint64_t)i + LeGet32(chunk + 4 + 4 * i);
        if (at + 4 * (uint64_t)count > chunkBytes)
            return 0;
        arrays[i] = chunk + at;
    }
    for (unsigned i = 0; i < count; ++i) {
        GrMatFileLayer& layer = layers[i];
        const uint32_t code = LeGet32(arrays[0] + 4 * i);
        // An unknown operation code falls back to a plain load instead of failing the image.
        layer.op = code < 16 ? OP_CODES[code] : GR_TEXOP_LOAD;
        layer.texArray = (int32_t)LeGet32(arrays[1] + 4 * i);
        // -1 to -3 select generated coordinates; anything lower is taken as -2.
        if (layer.texArray < -3)
            layer.texArray = -2;
        layer.transformSlot = (int32_t)LeGet32(arrays[2] + 4 * i);
        if (layer.transformSlot < 0)
            layer.transformSlot = -1;
        layer.flags = MapLayerFlags(LeGet32(arrays[3] + 4 * i));
        // Generated coordinates are marked for the stage code, and a projected layer is possible
        // only with them: with a vertex coordinate set the flag is removed.
        if (layer.texArray < 0)
            layer.flags |= DDI_TEXFLAG_PROCEDURAL_3D;
        else
            layer.flags &= ~GR_TEXFLAG_PROJECTED;
        // Not range-checked here. GetPass compares it with the texture count of the parameter
        // chunk.
        layer.texture = LeGet32(arrays[4] + 4 * i);
    }
    return count;
}

// Returns the first chunk with this id as a pointer into the image, valid only while the image is
// unchanged. The smallest image with a chunk is 16 bytes: the file header and one chunk header.
bool GrMatFileFindChunk(const uint8_t* image, unsigned bytes, const char id[4], const uint8_t** data,
                        unsigned* dataBytes) {
    if (!image || bytes < 16)
        return false;
    // The size test keeps at from passing the end, so the unsigned bytes - at cannot wrap. In a
    // 40-byte image a first chunk of size 12 moves at from 8 to 28; 12 bytes remain, so the next
    // chunk may hold at most 4.
    for (unsigned at = 8; bytes - at >= 8;) {
        const unsigned size = LeGet32(image + at + 4);
        if (size > bytes - at - 8)
            return false;
        if (!memcmp(image + at, id, 4)) {
            *data = image + at + 8;
            *dataBytes = size;
            return true;
        }
        // A chunk's size does not count its own id and size fields.
        at += 8 + size;
    }
    return false;
}

HGrMaterial GrMaterialCreateFromFile(const wchar_t fileName[], unsigned textureCount, const HGrTexture textures[],
                                     unsigned texTransformCount, const int texTransforms[], uint32_t materialFlags) {
    ASSERT_TEXT(fileName, "filename");
    ASSERT_TEXT(!textureCount || textures, "!textureCount || texture");
    ASSERT_TEXT(!texTransformCount || texTransforms, "!texTransformCount || texTransform");
    ASSERT_TEXT(!(materialFlags & GR_MATERIAL_FILE_INVALID_FLAGS), "!(materialFlags & invalidFlags)");
    if (!fileName)
        return nullptr;
    CGrTextureSet* set = GetSet(textureCount, textures);
    Files& files = GetFiles();
    const unsigned hash = StrHash(fileName);
    // Names are compared as given, so two spellings of one path make two records.
    FileEntry* entry = files.table.FindIf(hash, [fileName](const FileEntry* e) { return !StrCmp(e->name, fileName); });
    CGrMatRecord* record;
    bool isNew = false;
    if (entry) {
        record = entry->record;
        record->AddRef();
    } else {
        record = new CGrMatRecord;
        record->AddRef();
        entry = new FileEntry;
        entry->name = StrDup(fileName);
        entry->record = record;
        record->m_entry = entry;
        files.table.Insert(entry, hash);
        files.pending.Link(entry);
        isNew = true;
    }
    // The shader made here takes its own reference, so the record outlives the Release below.
    HGrMaterial material = CreateForRecord(record, set, texTransformCount, texTransforms, materialFlags);
    // A missing file's entry is dropped so that a later creation with this name tries again. This
    // material keeps the record, now without an entry or an image, and finalizing makes it
    // invalid.
    if (isNew && !LoadEntry(entry, false)) {
        record->m_entry = nullptr;
        DestroyEntry(entry);
    }
    record->Release();
    return material;
}

HGrMaterial GrMaterialCreateFromData(unsigned bytes, const void* data, unsigned textureCount,
                                     const HGrTexture textures[], unsigned texTransformCount,
                                     const int texTransforms[], uint32_t materialFlags) {
    ASSERT_TEXT(bytes && data, "bytes && data");
    ASSERT_TEXT(!textureCount || textures, "!textureCount || texture");
    ASSERT_TEXT(!texTransformCount || texTransforms, "!texTransformCount || texTransform");
    ASSERT_TEXT(!(materialFlags & GR_MATERIAL_FILE_INVALID_FLAGS), "!(materialFlags & invalidFlags)");
    if (!bytes || !data)
        return nullptr;
    CGrTextureSet* set = GetSet(textureCount, textures);
    Files& files = GetFiles();
    const unsigned hash = HashData(data, bytes);
    // The hash only narrows the search; size and bytes decide.
    CGrMatRecord* record = files.dataRecords.FindIf(hash, [bytes, data](const CGrMatRecord* r) {
        return r->m_image.Count() == bytes && !memcmp(r->m_image.Ptr(), data, bytes);
    });
    if (!record) {
        record = new CGrMatRecord;
        record->m_image.SetCountExact(bytes);
        memcpy(record->m_image.Ptr(), data, bytes);
        files.dataRecords.Insert(record, hash);
    }
    record->AddRef();
    HGrMaterial material = CreateForRecord(record, set, texTransformCount, texTransforms, materialFlags);
    record->Release();
    // The image is already here and there is no file to wait for, so the material is finalized
    // before it is returned.
    IGrMaterialFinalize(IGrMaterialFromHandle(material));
    return material;
}

// May be called repeatedly: it does nothing once finalized, and leaves the material open for
// another call while its archive file is awaited. Being finalized does not mean being valid.
void IGrMaterialFinalize(CGrMaterial* material) {
    if (material->m_finalized)
        return;
    CGrFileShader* shader = FileShaderOf(material);
    CGrMatRecord* record = shader->m_record;
    // Must come before the IsWaiting test, since this call finishes whatever load can be finished.
    const TArray<uint8_t>& image = GetImage(record);
    // An archive file on its way: finalized once it is here.
    if (IsWaiting(record))
        return;
    const wchar_t* name = record->m_entry ? record->m_entry->name : nullptr;
    GrMatFileParams params;
    if (!GrMatFileReadParams(image.Ptr(), image.Count(), &params)) {
        material->m_valid = false;
        material->m_finalized = true;
        return;
    }
    const unsigned texArrayRange = params.texArrayRange, textureCount = params.textureCount,
                   texTransformRange = params.texTransformRange;
    if (texArrayRange > GR_MATFILE_MAX_RANGE) {
        LogPrintf(LOG_INFO, "Material texArrayRange %u invalid.", texArrayRange);
        material->m_valid = false;
    }
    if (texTransformRange > GR_MATFILE_MAX_RANGE) {
        LogPrintf(LOG_INFO, "Material texTransformRange %u invalid.", texTransformRange);
        material->m_valid = false;
    }
    if (!material->m_valid) {
        material->m_finalized = true;
        return;
    }
    const uint32_t chunkFlags = params.shaderFlags;
    const uint32_t textureTypes = params.textureTypes;
    // The shader may be shared, and other materials using it get the same bits, as they come from
    // the same image.
    shader->m_flags |= chunkFlags;
    shader->m_texArrayRange = texArrayRange;
    shader->m_texTransformRange = texTransformRange;
    memcpy(record->m_detail, params.detail, sizeof(record->m_detail));

    const unsigned setCount = material->m_textureSet->m_textures.Count();
    if (setCount != textureCount) {
        LogPrintf(LOG_INFO, "Material expected %u textures but got %u.", textureCount, setCount);
        // Too few textures would let a layer index past the set, as GetPass checks only against
        // the image's own count. Surplus ones are only logged: 3 given for 2 expected stays valid,
        // 1 does not.
        if (setCount < textureCount)
            material->m_valid = false;
    }
    // A mismatch of texture types is logged but leaves the material valid.
    if (material->m_textureSet->m_cubeMask != textureTypes) {
        if (name)
            LogPrintf(LOG_ERROR, "Material '%S' texture types 0x%x don't match collage 0x%x!", DisplayName(name).text,
                      textureTypes, material->m_textureSet->m_cubeMask);
        else
            LogPrintf(LOG_ERROR, "Embedded material texture types 0x%x don't match collage 0x%x!", textureTypes,
                      material->m_textureSet->m_cubeMask);
    }
    const unsigned transformCount = shader->m_transforms.Count();
    if (transformCount != texTransformRange) {
        if (name)
            LogPrintf(LOG_INFO, "Material %S expected %u texture transform indices but got %u.",
                      DisplayName(name).text, texTransformRange, transformCount);
        // Applies to embedded images too, which get no message.
        if (transformCount < texTransformRange)
            material->m_valid = false;
    }
    material->m_sortOrder = params.sortOrder;
    ASSERT_TEXT(!(material->m_flags & GR_MATERIAL_FILE_INVALID_FLAGS), "!(materialFlags & invalidFlags)");
    // The shader already has the chunk flags, so a difference means its creation flags are not
    // those of this material. The material then moves to a shader that fits, which needs the same
    // values from the image.
    const uint32_t wanted = MapFileFlags(material->m_flags) | chunkFlags;
    if (wanted != shader->m_flags) {
        CGrFileShader* own = GetFileShader(record, transformCount, shader->m_transforms.Ptr(),
                                           MapFileFlags(material->m_flags));
        own->m_flags |= chunkFlags;
        own->m_texArrayRange = texArrayRange;
        own->m_texTransformRange = texTransformRange;
        IGrMaterialSetShader(material, own);
    }
    material->m_finalized = true;
}

// The pointers handed out belong to the shader and its record's image and are not copies. Without
// the chunk the result is null and bytes is not written.
const uint8_t* DdiProgramGetBinary(int shaderId, const char id[4], uint32_t* shaderFlags, unsigned* transformCount,
                                   const int** transforms, unsigned* textureCount, unsigned* bytes) {
    CGrMaterialShader* base = GrIdGet<CGrMaterialShader>(DDI_MATERIAL_SHADER, shaderId);
    ASSERT_TEXT(base->IsBinary(), "shader->IsBinary()");
    CGrFileShader* shader = static_cast<CGrFileShader*>(base);
    *shaderFlags = shader->m_flags;
    *transformCount = shader->m_transforms.Count();
    *transforms = shader->m_transforms.Ptr();
    const TArray<uint8_t>& image = GetImage(shader->m_record);
    // A material with fewer textures than its image names is not valid and not drawn.
    GrMatFileParams params;
    *textureCount = GrMatFileReadParams(image.Ptr(), image.Count(), &params) ? params.textureCount : 0;
    const uint8_t* data;
    unsigned dataBytes;
    if (!GrMatFileFindChunk(image.Ptr(), image.Count(), id, &data, &dataBytes))
        return nullptr;
    // The chunk's own offsets count from its id.
    *bytes = dataBytes + 8;
    // Steps back over the id and size fields, which is why the byte count above has 8 added.
    return data - 8;
}

void IGrMatFilePoll() {
    Files& files = GetFiles();
    ++files.frame;
    for (FileEntry* entry = files.pending.Head(); entry;) {
        // Taken first, because LoadEntry may unlink the entry from this list.
        FileEntry* next = files.pending.Next(entry);
        // Open files are checked on every poll; unopened ones wait. With lastPoll 5 the next try
        // is at frame 15. The unsigned difference stays right when the counter wraps.
        if (entry->file || files.frame - entry->lastPoll >= RETRY_FRAMES)
            LoadEntry(entry, false);
        entry = next;
    }
}
