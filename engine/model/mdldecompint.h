// Inside the expansion of stored model files: the stored chunks, the codecs
// of the key lists and the converters of the large chunks. Every converter
// appends to the bloated chunk's array and reports false on data it cannot
// take; its caller logs the chunk and leaves it empty.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/endian.h"
#include "base/rtl/exe/file.h"
#include "base/services/riff.h"
#include "engine/model/mdlread.h"

// Chunks of the stored form.
const uint32_t MDL_STORED_GEOMETRY = 3000;
const uint32_t MDL_STORED_SKELETON = 3001;
const uint32_t MDL_STORED_COLLISION_SHAPES = 3002;
const uint32_t MDL_STORED_TEXTURE_FILES = 3003;
const uint32_t MDL_STORED_SOUND_FILES = 3004;
const uint32_t MDL_STORED_LINEAGE = 3005;
const uint32_t MDL_STORED_3006 = 3006;
const uint32_t MDL_STORED_SIGHT_PLANES = 3007;
const uint32_t MDL_STORED_MATERIAL_NAMES = 3008;
const uint32_t MDL_STORED_SKELETON_NAMES = 3009;
const uint32_t MDL_CHUNK_4009 = 4009;
const uint32_t MDL_CHUNK_UI_IMAGE = 4003;
const uint32_t MDL_CHUNK_UI_IMAGE2 = 4010;
const unsigned MDL_STREAM_UI_IMAGE = 1;
const unsigned MDL_STREAM_UI_IMAGE2 = 12;

inline void MdlAppendU32(TArray<uint8_t>* out, uint32_t value) {
    uint8_t bytes[4];
    LePut32(bytes, value);
    out->Append(bytes, 4);
}
// A section of a leading count and records copied as they are; the count comes back.
bool MdlCopyCounted(CMdlCursor* cursor, unsigned headBytes, FMdlBodySize body, TArray<uint8_t>* out,
                    uint32_t* count);

// A chunk's stored header copied out and widened by extraBytes of zeros, which
// the expansion fills; the stored header, or null when the chunk is shorter.
const uint8_t* MdlCopyHeader(CMdlCursor* cursor, unsigned storedBytes, unsigned extraBytes, TArray<uint8_t>* out);

// One value of 6 to 16 bits applied as a signed difference to previous.
bool ExpandSignedDeltaVLEToWord(const uint8_t** in, const uint8_t* end, uint16_t* out, uint16_t previous);
// count non-decreasing key times, each the difference from the line through
// the two before it; appended as u32.
bool ExpandUnsignedDeltaDeltaVLEToDword(TArray<uint8_t>* out, const uint8_t** in, const uint8_t* end,
                                        unsigned count);
// count rotation keys: their times, then three angle differences per key;
// appended as the times (u32) and then the quaternions (four f32 each).
bool ExpandEulerVLEToQuaternion(TArray<uint8_t>* out, const uint8_t** in, const uint8_t* end, unsigned count);

// Every chunk of the stored container converted into the main and collision
// containers; false when one failed (it is logged and left empty).
bool MdlDecompChunks(const wchar_t name[], HRiff input, HRiff main, HRiff collision);

// The checksum the failure report gives of a stored chunk.
uint32_t MdlDecompChecksum(const void* data, unsigned bytes);
// Logs the chunk that failed and empties its bloated form.
void MdlDecompReportFailure(const wchar_t modelName[], uint32_t storedId, TArray<uint8_t>* bloated,
                            unsigned storedBytes, const void* stored, uint32_t flags);

// The geometry chunk; classFlags is 0 until its header is read.
bool MdlDecompGeometry(const uint8_t* data, const uint8_t* end, TArray<uint8_t>* out, uint32_t* classFlags);
// A geoset's head words 2 and 3 (at headAt) and its index lists: the full
// list, level 1 when its count differs, level 2 when its count or its
// triangles differ from level 1 (the head then says that it lists its own).
void MdlDecompAppendLevels(TArray<uint8_t>* out, unsigned headAt, const TArray<uint16_t>& full,
                           const TArray<uint16_t>& level1, unsigned count1, const TArray<uint16_t>& level2,
                           unsigned count2);
// count stored cloths filling data..end exactly, each appended as its full block.
bool MdlDecompCloth(unsigned count, const uint8_t* data, const uint8_t* end, TArray<uint8_t>* out);
// 1 when every edge of the simulation mesh is reached from a locked vertex.
int ClothValidate(unsigned vertexCount, unsigned indexCount, const uint16_t* index, unsigned lockCount);

// What the skeleton chunk hands back besides its bloated form.
struct MdlSkeletonOut {
    uint32_t classFlags = 0;
    unsigned boundCount = 0;
    TArray<uint8_t> boundingCylinders;  // the bound records, 16 bytes each
    unsigned lineageAdded = 0;
    TArray<uint8_t> lineageNames;  // zero-terminated UTF-16 names
};
// The skeleton chunk of the file whose stored container is input; its lineage
// files are read from the archive or beside a disk file named modelName.
bool MdlDecompSkeleton(const uint8_t* data, const uint8_t* end, TArray<uint8_t>* out, const wchar_t modelName[],
                       HRiff input, MdlSkeletonOut* result);

// One skeleton of a lineage while the skeleton chunk converts: entry 0 is the
// model's own, the others bloated animation files kept open until the merge
// is written. Actions are times (i32) then ids (u8); sequences 23-byte records.
struct MdlLineageEntry {
    TArray<wchar_t> name;
    unsigned fileId = 0;  // 0: not an archive file (the model's own, bloated from memory)
    HFile file = nullptr;
    HRiff riff = nullptr;
    const void* data = nullptr;
    const uint8_t* header = nullptr;  // of the bloated skeleton chunk, locked while set
    unsigned skelIndex = 0;
    uint32_t boneCount = 0;
    const uint8_t* actionTimes = nullptr;
    const uint8_t* actionIds = nullptr;
    unsigned actionCount = 0;
    const uint8_t* sequences = nullptr;
    unsigned seqCount = 0;
};
const unsigned MDL_MAX_LINEAGE = 256;
void MdlLineageEntryFree(MdlLineageEntry* entry);
// Adds the archive files named by the stored container's lineage list to the
// lineage, each followed by the files of its own list.
void MdlDecompCombineSkeletons(HRiff container, uint32_t modelSignature, uint32_t visSignature, uint32_t boneCount,
                               TArray<MdlLineageEntry*>* lineage, MdlSkeletonOut* result, unsigned depth);
// The sequences of the lineage merged by id, the earliest file's winning,
// with their actions renumbered: appended as the actions (times, then ids)
// and the 23-byte sequences. False for data the merge cannot take.
bool MdlDecompMergeSequences(const TArray<MdlLineageEntry*>& lineage, TArray<uint8_t>* actions, unsigned* actionCount, TArray<uint8_t>* sequences,
                             unsigned* seqCount);
// The stored sound records bound to the sequences (23-byte records ordered by
// id) and written as the bloated sound events; the counts come back.
void MdlDecompBindSoundEvents(const wchar_t modelName[], const TArray<uint8_t>& records, unsigned recordCount,
                              const uint8_t* mapRecords, unsigned mapCount, const uint8_t* sequences,
                              unsigned seqCount, TArray<uint8_t>* out, unsigned* eventCount);
