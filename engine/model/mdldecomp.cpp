// The expansion of a model file's stored form (archive stream 0) into its
// bloated stream (2), its collision container (11) and, for container type 5,
// its UI images (streams 1 and 12): the chunk map, the small chunks moved
// here, and the report of a chunk that failed.
#include <cstring>

#include "base/rtl/endian.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/ospath.h"
#include "engine/model/mdldecompint.h"
#include "engine/model/mdlpriv.h"

// Converts a stored model into a bloated container and a collision container, and copies the UI
// images of a type 5 model into streams of their own. MdlDecompBloat drives it: OpenState sets up
// the files and containers, MdlDecompChunks fills both outputs one CRow at a time, the results are
// serialized and written, and CloseState frees everything. This state carries the handles and
// buffers between calls, so a caller that keeps it can leave a type 5 model's images to a second
// call. A chunk that fails is emptied and reported, while the rows after it still run.
struct MdlBloatState {
    unsigned type = 0;
    HRiff input = nullptr;
    HFile mainFile = nullptr;
    HRiff main = nullptr;
    // A count above zero also marks the conversion as done: MdlDecompBloat tests it to choose
    // between converting and extracting images.
    TArray<uint8_t> mainBytes{256};
    HFile collisionFile = nullptr;
    HRiff collision = nullptr;
    TArray<uint8_t> collisionBytes{256};
    wchar_t name[FILE_PSEUDO_PATH_CHARS] = {};
    // Kept in the state so that the call which only extracts images still returns the outcome of
    // the earlier conversion.
    bool failed = false;
};

namespace {

// Used twice: as a stored type that OpenState accepts, and as the type of the collision container
// it creates.
const unsigned COLLISION_TYPE = 2;
const unsigned UI_TYPE = 5;
const unsigned SHAPE_BYTES = 16;
const unsigned SIGHT_ITEM_BYTES = 16;
const unsigned CYLINDER_BYTES = 16;

// A stored chunk that begins with the version word 1; the rest is copied.
// keepVersion: the bloated chunk keeps the word.
bool CopyVersion1(const uint8_t* data, unsigned bytes, TArray<uint8_t>* out, bool keepVersion) {
    // An absent or empty chunk counts as success and yields an empty bloated chunk.
    if (!bytes)
        return true;
    if (bytes < 4 || LeGet32(data) != 1)
        return false;
    out->Append(keepVersion ? data : data + 4, keepVersion ? bytes : bytes - 4);
    return true;
}

// Collision shapes: version 2, a count and 16-byte records; what follows them is dropped.
bool CopyShapes(const uint8_t* data, unsigned bytes, TArray<uint8_t>* out) {
    // Too short to hold a count: accepted with nothing copied, and the version is not looked at.
    if (bytes < 8)
        return true;
    const uint32_t count = LeGet32(data + 4);
    // The product is taken in 64 bits because a count of 0x10000000 times 16 would wrap to 0 in 32
    // bits and pass. The subtraction cannot wrap, since bytes is at least 8 here.
    if (LeGet32(data) != 2 || (uint64_t)count * SHAPE_BYTES > bytes - 8)
        return false;
    // With a count of 3, 8 + 48 = 56 bytes are kept, so a 60-byte chunk loses its last 4.
    out->Append(data, 8 + count * SHAPE_BYTES);
    return true;
}

// Sight planes: version 1, a count not 0 and records of a kind, an item count
// and 16-byte items; what follows them is dropped.
bool CopySightPlanes(const uint8_t* data, unsigned bytes, TArray<uint8_t>* out) {
    // Up to 4 bytes pass as an empty chunk; 5 to 7 bytes are refused below, as they cannot hold
    // both version and count.
    if (bytes <= 4)
        return true;
    if (bytes < 8 || LeGet32(data) != 1 || !LeGet32(data + 4))
        return false;
    const uint32_t count = LeGet32(data + 4);
    CMdlCursor cursor(data + 8, data + bytes);
    for (uint32_t i = 0; i < count; ++i) {
        // The count has no check of its own up front; a count too large fails here once the bytes
        // run out.
        const uint8_t* head = cursor.Take(8);
        if (!head || !cursor.Take((uint64_t)LeGet32(head + 4) * SIGHT_ITEM_BYTES))
            return false;
    }
    // The cursor stands just past the last record: one record of 2 items gives 8 + 8 + 32 = 48
    // bytes.
    out->Append(data, (unsigned)(cursor.At() - data));
    return true;
}

// One row of the chunk map: the stored chunk read, the bloated one begun.
class CRow {
public:
    // A storedId of 0 means the row has no stored source: m_data is null, m_bytes stays 0 and the
    // caller builds the output itself.
    CRow(HRiff input, uint32_t storedId, HRiff output, uint32_t bloatedId)
        : m_input(input), m_storedId(storedId), m_output(output), m_bloatedId(bloatedId) {
        m_data = storedId ? (const uint8_t*)RiffGetChunk(input, storedId, &m_bytes) : nullptr;
        m_out = RiffBeginChunk(output, bloatedId);
    }
    // The output chunk ends when the row leaves its scope, so everything must be appended to m_out
    // before then. The blocks in MdlDecompChunks end one chunk before the next begins.
    ~CRow() {
        RiffEndChunk(m_output, m_bloatedId);
        if (m_data)
            RiffReleaseChunk(m_input, m_storedId);
    }
    // A copy would end the output chunk and release the stored one a second time.
    CRow(const CRow&) = delete;
    CRow& operator=(const CRow&) = delete;

    // The rule's result; a failure is reported and leaves the chunk empty.
    bool Check(bool ok, const wchar_t name[], uint32_t flags) {
        if (!ok)
            MdlDecompReportFailure(name, m_storedId, m_out, m_bytes, m_data, flags);
        return ok;
    }

    const uint8_t* m_data;
    unsigned m_bytes = 0;
    TArray<uint8_t>* m_out;

private:
    HRiff m_input;
    uint32_t m_storedId;
    HRiff m_output;
    uint32_t m_bloatedId;
};

// A stream that cannot be opened is skipped without a report, so callers learn nothing about the
// write.
void WriteStream(unsigned fileId, unsigned stream, const void* data, unsigned bytes) {
    unsigned error = 0;
    HFile file = FileOpen(nullptr, fileId, stream, FILE_OPEN_WRITE, &error);
    if (!file)
        return;
    FileWrite(file, data, bytes);
    HandleClose(HandleToRec(file));
}

// The result tells only whether the first image chunk exists. The second is optional, and is not
// looked for when the first is missing.
bool MdlDecompExtractUiImages(unsigned fileId, HRiff input) {
    unsigned bytes;
    const void* image = RiffGetChunk(input, MDL_CHUNK_UI_IMAGE, &bytes);
    if (!image)
        return false;
    WriteStream(fileId, MDL_STREAM_UI_IMAGE, image, bytes);
    RiffReleaseChunk(input, MDL_CHUNK_UI_IMAGE);
    if (const void* second = RiffGetChunk(input, MDL_CHUNK_UI_IMAGE2, &bytes)) {
        WriteStream(fileId, MDL_STREAM_UI_IMAGE2, second, bytes);
        RiffReleaseChunk(input, MDL_CHUNK_UI_IMAGE2);
    }
    return true;
}

// Accepts a state that OpenState left half filled, hence the test before each close. The state
// itself is deleted, so the caller must drop its pointer.
void CloseState(MdlBloatState* s) {
    if (s->main)
        RiffClose(s->main);
    if (s->collision)
        RiffClose(s->collision);
    if (s->mainFile)
        HandleClose(HandleToRec(s->mainFile));
    if (s->collisionFile)
        HandleClose(HandleToRec(s->collisionFile));
    if (s->input)
        RiffClose(s->input);
    delete s;
}

// Opens the input and the outputs; false leaves the file alone.
bool OpenState(MdlBloatState* s, unsigned fileId, unsigned bytes, const void* data) {
    s->type = RiffGetType(bytes, data);
    if (s->type != COLLISION_TYPE && s->type != UI_TYPE)
        return false;
    unsigned error = 0;
    // An open mainFile is how MdlDecompBloat recognizes a state that is already set up.
    s->mainFile = FileOpen(nullptr, fileId, MODEL_STREAM_BLOATED, FILE_OPEN_WRITE, &error);
    if (!s->mainFile)
        return false;
    ArchiveFileIdToPath(fileId, s->name, FILE_PSEUDO_PATH_CHARS);
    // The container is opened with the no-copy flag, so the caller's bytes must stay valid until
    // CloseState, across both calls when the state is kept.
    s->input = RiffOpen(RIFF_OPEN_NOCOPY, bytes, data);
    s->main = RiffCreate(s->type);
    s->collisionFile = FileOpen(nullptr, fileId, MODEL_STREAM_COLLISION, FILE_OPEN_WRITE, &error);
    if (!s->input || !s->collisionFile)
        return false;
    s->collision = RiffCreate(COLLISION_TYPE);
    return true;
}

}  // namespace

void MdlDecompReportFailure(const wchar_t modelName[], uint32_t storedId, TArray<uint8_t>* bloated,
                            unsigned storedBytes, const void* stored, uint32_t flags) {
    wchar_t key[PATH_MAX_CHARS];
    ModelFileNameKey(modelName, key, PATH_MAX_CHARS);
    LogPrintf(LOG_ERROR, L"Model Decomp failed on '%s' chunk %u size %u flags %x", key, storedId, storedBytes,
              flags);
    LogPrintf(LOG_ERROR, L"checksum %x", MdlDecompChecksum(stored, storedBytes));
    // Drops whatever the converter appended before it failed.
    bloated->Clear();
}

// The order matters: the geometry and skeleton rows produce the class flags, lineage names and
// bounds that later rows write out. Results are gathered with &=, so a failure does not stop the
// remaining rows and each failing one is logged.
bool MdlDecompChunks(const wchar_t name[], HRiff input, HRiff main, HRiff collision) {
    bool ok = true;
    uint32_t geometryClass = 0;
    {
        CRow row(input, MDL_STORED_GEOMETRY, main, MODEL_CHUNK_GEOMETRY);
        const bool converted = MdlDecompGeometry(row.m_data, row.m_data + row.m_bytes, row.m_out, &geometryClass);
        ok &= row.Check(converted, name, geometryClass);
    }
    const uint32_t copies[][2] = {{MDL_STORED_TEXTURE_FILES, MODEL_CHUNK_TEXTURE_FILES},
                                  {MDL_STORED_SOUND_FILES, MODEL_CHUNK_SOUND_FILES},
                                  {MDL_STORED_MATERIAL_NAMES, MODEL_CHUNK_MATERIAL_NAMES},
                                  {MDL_STORED_SKELETON_NAMES, MODEL_CHUNK_SKELETON_NAMES},
                                  {MDL_STORED_3006, MDL_CHUNK_4009}};
    for (const auto& ids : copies) {
        CRow row(input, ids[0], main, ids[1]);
        // Only the MDL_STORED_3006 chunk keeps its version word; the other four start directly
        // with their content.
        ok &= row.Check(CopyVersion1(row.m_data, row.m_bytes, row.m_out, ids[0] == MDL_STORED_3006), name, 0);
    }
    MdlSkeletonOut skeleton;
    {
        CRow row(input, MDL_STORED_SKELETON, main, MODEL_CHUNK_SKELETON);
        const bool converted =
            MdlDecompSkeleton(row.m_data, row.m_data + row.m_bytes, row.m_out, name, input, &skeleton);
        ok &= row.Check(converted, name, skeleton.classFlags);
    }
    if (skeleton.lineageAdded) {
        CRow row(input, 0, main, MODEL_CHUNK_LINEAGE);
        MdlAppendU32(row.m_out, skeleton.lineageAdded);
        row.m_out->AppendArray(skeleton.lineageNames);
    }
    {
        CRow row(input, 0, collision, MODEL_CHUNK_CLASS_FLAGS);
        MdlAppendU32(row.m_out, 1);
        MdlAppendU32(row.m_out, geometryClass);
        MdlAppendU32(row.m_out, skeleton.classFlags);
    }
    {
        CRow row(input, MDL_STORED_COLLISION_SHAPES, collision, MODEL_CHUNK_COLLISION_SHAPES);
        ok &= row.Check(CopyShapes(row.m_data, row.m_bytes, row.m_out), name, 0);
    }
    // Without bounds the chunk is left out altogether. Three bounds give two words and 48 bytes of
    // records, 56 in all.
    if (skeleton.boundCount) {
        CRow row(input, 0, collision, MODEL_CHUNK_CYLINDERS);
        MdlAppendU32(row.m_out, 1);
        MdlAppendU32(row.m_out, skeleton.boundCount);
        ASSERT(skeleton.boundingCylinders.Count() == skeleton.boundCount * CYLINDER_BYTES);
        row.m_out->AppendArray(skeleton.boundingCylinders);
    }
    {
        CRow row(input, MDL_STORED_SIGHT_PLANES, collision, MODEL_CHUNK_SIGHT_PLANES);
        ok &= row.Check(CopySightPlanes(row.m_data, row.m_bytes, row.m_out), name, 0);
    }
    return ok;
}

// With a null statePtr all the work happens in one call. Otherwise a type 5 model takes two: the
// first converts and leaves the state in *statePtr, the second writes the images, and *statePtr is
// null once the work is finished.
bool MdlDecompBloat(unsigned fileId, unsigned bytes, const void* data, MdlBloatState** statePtr) {
    MdlBloatState* s = statePtr && *statePtr ? *statePtr : new MdlBloatState;
    if (statePtr)
        *statePtr = s;
    bool done = true;
    if (!s->mainFile && !OpenState(s, fileId, bytes, data)) {
        s->failed = false;  // not a model file, or no stream to write: nothing was converted
    } else if (!s->mainBytes.Count()) {
        if (!MdlDecompChunks(s->name, s->input, s->main, s->collision))
            s->failed = true;
        // Both containers are written even after a failed chunk, which is then empty in them; the
        // failure shows only in the log and the result.
        RiffSerialize(s->main, &s->mainBytes);
        FileWrite(s->mainFile, s->mainBytes.Ptr(), s->mainBytes.Count());
        if (!s->collisionBytes.Count()) {
            RiffSerialize(s->collision, &s->collisionBytes);
            FileWrite(s->collisionFile, s->collisionBytes.Ptr(), s->collisionBytes.Count());
        }
        // Only a type 5 model with a caller-held state stays open for another call.
        done = !statePtr || s->type != UI_TYPE;
        if (!statePtr && s->type == UI_TYPE)
            MdlDecompExtractUiImages(fileId, s->input);
    } else if (s->type == UI_TYPE) {
        MdlDecompExtractUiImages(fileId, s->input);
    }
    // Read before CloseState deletes the state.
    const bool result = !s->failed;
    if (done) {
        CloseState(s);
        if (statePtr)
            *statePtr = nullptr;
    }
    return result;
}

// Takes the images straight from the stored stream, without converting any chunks; false also
// covers a file that cannot be opened or read.
bool IMdlDecompUnpackUiImpostor(unsigned fileId) {
    unsigned error = 0;
    HFile file = FileOpen(nullptr, fileId, MODEL_STREAM_STORED, FILE_OPEN_READ, &error);
    if (!file)
        return false;
    unsigned bytes = 0;
    const void* data = FileRead(file, &bytes);
    bool found = false;
    if (!data || !bytes) {
        LogPrintf(LOG_ERROR, L"IMdlDecompUnpackUiImpostor: unable to lock file %x", fileId);
    } else if (HRiff input = RiffGetType(bytes, data) != RIFF_TYPE_INVALID ? RiffOpen(RIFF_OPEN_NOCOPY, bytes, data)
                                                                           : nullptr) {
        found = MdlDecompExtractUiImages(fileId, input);
        RiffClose(input);
    }
    // The bytes are given back only after the container opened over them is closed.
    FileFreeData(file, data);
    HandleClose(HandleToRec(file));
    return found;
}
