// The stored geometry chunk expanded into the bloated one: the header grows
// by the counts the stored sections carry in front of themselves, cloths are
// unpacked, and each geoset is rebuilt from its packed streams into full
// vertices with the reduced index lists of two lower levels of detail.
#include <cstring>

#include "base/rtl/endian.h"
#include "engine/gr/grfvf.h"
#include "engine/model/mdldecompint.h"
#include "engine/model/mdlpriv.h"
#include "engine/services/meshreduce/meshreduce.h"

namespace {

// The bloated header is the 48 stored bytes followed by 36 zeroed ones, 84 in all. The counts
// found in front of the sections land from offset 48 up, the last in the 16-bit field at 82, so a
// new field needs a larger extra part.
const unsigned STORED_HEADER_BYTES = 48;
const unsigned BLOATED_EXTRA_BYTES = 36;
const unsigned MAX_LIGHTS = 4;
const unsigned MAX_STREAKS = 32;
const unsigned MAX_STREAK_SYSTEMS = 255;
const unsigned MAX_TEX_SETS = 8;
// Reduced index lists hold 16-bit counts of their own.
const unsigned MAX_REDUCED_INDICES = 65535;
const float WELD_TOLERANCE = 0.1f;
const float REDUCE_WEIGHT = 100;

// Bits of the header word at offset 8. The sections carry no tags, so these bits alone tell which
// ones are present. Bit order is not stream order: 0x40 is read before 0x8. BUILD_GROUP_INDEX has
// no section of its own and is handed to the geosets, where it affects their vertex format.
enum : uint32_t {
    BUILD_GROUP_INDEX = 0x1,
    BUILD_LIGHTS = 0x2,
    BUILD_PARTICLES = 0x4,
    BUILD_GEOSETS = 0x8,
    BUILD_COLLISION = 0x10,
    BUILD_CLOTHS = 0x20,
    BUILD_LIGHT_ANIMS = 0x40,
    BUILD_LIGHTNING = 0x80,
    BUILD_VIS_LISTS = 0x100,
    BUILD_STREAKS = 0x200,
    BUILD_0x400 = 0x400,
};

// Flags of a stored geoset. The two NO_LEVEL bits zero the matching error threshold, which skips
// that reduction; the two tangent bits say that a packed stream of four bytes per vertex is
// present.
enum : uint32_t {
    GEOSET_NO_LEVEL1 = 0x2,
    GEOSET_NO_LEVEL2 = 0x4,
    GEOSET_TANGENTS = 0x8,
    GEOSET_BITANGENTS = 0x10,
    GEOSET_FLAG_0x20 = 0x20,
};

// Collision layers: index and vertex counts, both non-zero.
uint64_t CollisionBody(const uint8_t* h) {
    // The size is that of the 16-bit indices plus three floats per vertex: 36 indices and 8
    // vertices give 72 + 96 = 168 bytes. The 64-bit factors keep large counts from wrapping to a
    // small size.
    const uint32_t indices = LeGet32(h), vertices = LeGet32(h + 4);
    return indices && vertices ? 2ull * indices + 12ull * vertices : UINT64_MAX;
}

// Unpacks four bytes into three floats. The first word maps 0..65535 to x in -1..1, the low 15
// bits of the second map 0..32767 to y, and z follows from unit length, with its sign in the top
// bit. The caller provides room for 3 * count floats.
void DecodeUnitVectors(unsigned count, const uint8_t* packed, float* out) {
    const float xScale = 2.0f / 65535, yScale = 2.0f / 32767;
    for (unsigned i = 0; i < count; ++i, packed += 4, out += 3) {
        const uint32_t a = LeGet16(packed), b = LeGet16(packed + 2);
        const float x = (float)a * xScale - 1;
        const float y = (float)(b & 0x7FFF) * yScale - 1;
        float q = x * x + y * y;
        // Rounding, or a packed pair outside the unit circle such as x = y = 1, gives a sum above
        // 1. Clamping makes z zero there instead of taking the root of a negative number; x and y
        // stay as they were.
        if (q > 1)
            q = 1;
        float z = __builtin_sqrtf(1 - q);
        if (b & 0x8000)
            z = -z;
        out[0] = x;
        out[1] = y;
        out[2] = z;
    }
}

// Texture coordinates of S sets of V pairs: integer parts from runs, one run
// list per coordinate, and 16-bit fractions. Runs must be non-empty and cover
// every pair.
bool DecodeTexCoords(unsigned pairs, const uint8_t* runs, unsigned runsU, unsigned runsV, const uint8_t* fractions,
                     float* out) {
    // The run block holds four lists of 16-bit words in this order: U lengths, V lengths, U
    // integers, V integers. That is four bytes per run, the amount the caller takes from the
    // cursor.
    const uint8_t* lengths[2] = {runs, runs + 2 * runsU};
    const uint8_t* integers[2] = {runs + 2 * (runsU + runsV), runs + 2 * (runsU + runsV) + 2 * runsU};
    const unsigned runCount[2] = {runsU, runsV};
    const double scale = (double)(1.0f / 65535);
    for (unsigned c = 0; c < 2; ++c) {
        unsigned run = 0, used = 0;
        for (unsigned i = 0; i < pairs; ++i) {
            // The runs ended before the pairs did. Testing this before the read keeps the lookups
            // inside the run block; zero pairs read no run at all.
            if (run >= runCount[c])
                return false;
            const uint32_t length = LeGet16(lengths[c] + 2 * run);
            if (!length)
                return false;
            const int16_t integer = (int16_t)LeGet16(integers[c] + 2 * run);
            // The integer part is signed and the fraction is added upwards, so -1 with fraction
            // 65535 comes out near 0, and 2 with fraction 32768 near 2.5. Fractions interleave U
            // and V, four bytes per pair.
            out[2 * i + c] = (float)((double)integer + LeGet16(fractions + 4 * i + 2 * c) * scale);
            if (++used == length) {
                ++run;
                used = 0;
            }
        }
    }
    return true;
}

// Results of the reduction. The counts, not the array sizes, decide what is drawn: an array may
// hold a list that was rejected for saving too little, while its count still names a coarser
// fallback or the full list.
struct Lods {
    TArray<uint16_t> level1, level2;
    unsigned count1 = 0, count2 = 0;
};

// Builds up to two reduced index lists over the unchanged vertices; an error of 0 skips that
// level. Both reductions start from the full mesh, so level 2 does not inherit the errors of level
// 1. The kept vertices are passed to the reducer with each run.
void MdlDecompBuildLods(float error1, float error2, unsigned vertexCount, uint32_t grFvf, unsigned vertexSize,
                        const uint8_t* vertices, const TArray<uint16_t>& indices, const TArray<uint16_t>& kept,
                        Lods* lods) {
    // Every early return below leaves both counts at the full count, which the writer takes as
    // having no reduced lists.
    const unsigned full = indices.Count();
    lods->count1 = lods->count2 = full;
    // Whole triangles only, and counts the reduced lists can hold.
    if ((error1 == 0 && error2 == 0) || full % 3 || full >= MAX_REDUCED_INDICES)
        return;
    // What repeats a vertex draws nothing and is no mesh to reduce.
    TArray<uint16_t> proper;
    const unsigned reduced = MeshReduceKeepProper(full, indices.Ptr(), &proper);
    if (!reduced)
        return;
    MeshReduceAdjacency adjacency;
    MeshReduceBuildAdjacency(vertexSize, vertexCount, vertices, reduced, proper.Ptr(), WELD_TOLERANCE, &adjacency);
    // A level must drop more than a tenth of the full list to be worth its own indices. With 300
    // indices a result of 240 is taken and one of 285 is not. The limit counts from the full list,
    // so degenerate triangles removed above add to the saving.
    const float limit = 0.9f * (float)full;
    if (error1 != 0) {
        MeshReduceToError(grFvf, vertexCount, vertices, reduced, proper.Ptr(), kept.Count(), kept.Ptr(), adjacency,
                          error1, REDUCE_WEIGHT, REDUCE_WEIGHT, &lods->level1);
        if ((float)lods->level1.Count() < limit)
            lods->count1 = lods->level1.Count();
    }
    // Level 2 falls back to level 1, which may itself be the full list. This must come after level
    // 1 is settled and before level 2 is tried.
    lods->count2 = lods->count1;
    if (error2 != 0) {
        MeshReduceToError(grFvf, vertexCount, vertices, reduced, proper.Ptr(), kept.Count(), kept.Ptr(), adjacency,
                          error2, REDUCE_WEIGHT, REDUCE_WEIGHT, &lods->level2);
        if ((float)lods->level2.Count() < limit)
            lods->count2 = lods->level2.Count();
    }
}

struct GeosetHead {
    uint32_t flags, material, indices, vertices, texSets, groups, boneRefs, items;
};

// Reads one stored geoset and appends its bloated form. The stored pieces are taken and the index,
// kept vertex and texture run data checked before anything is appended, so a rejected geoset adds
// nothing to out.
bool MdlDecompGeoset(CMdlCursor* cursor, TArray<uint8_t>* out, bool groupIndex, float error1, float error2) {
    const uint8_t* head = cursor->Take(32);
    if (!head)
        return false;
    const GeosetHead h = {LeGet32(head),      LeGet32(head + 4),  LeGet32(head + 8),  LeGet32(head + 12),
                          LeGet32(head + 16), LeGet32(head + 20), LeGet32(head + 24), LeGet32(head + 28)};
    // A geoset draws triangles of its vertices, blended by at least one bone.
    if (!h.indices || !h.vertices || !h.groups || !h.boneRefs || h.texSets > MAX_TEX_SETS ||
        h.vertices > 0x10000)
        return false;
    const uint64_t v = h.vertices;
    // Two bytes per index, then 12 bytes of position and 4 of packed normal per vertex. The takes
    // here must follow the stream order, since the position of a later block depends on the flags
    // and counts of the earlier ones.
    const uint8_t* block = cursor->Take(2ull * h.indices + 16 * v);
    const uint8_t* tangents = h.flags & GEOSET_TANGENTS ? cursor->Take(4 * v) : nullptr;
    const uint8_t* bitangents = h.flags & GEOSET_BITANGENTS ? cursor->Take(4 * v) : nullptr;
    const uint8_t* runHead = cursor->Take(4);
    if (!block || (h.flags & GEOSET_TANGENTS && !tangents) || (h.flags & GEOSET_BITANGENTS && !bitangents) ||
        !runHead)
        return false;
    const unsigned runsU = LeGet16(runHead), runsV = LeGet16(runHead + 2);
    const uint8_t* runs = cursor->Take(4ull * (runsU + runsV));
    // Texture fractions, a 16-bit count and an 8-bit value per group, one byte per bone reference,
    // then the 12-byte items. With 1 set, 100 vertices, 2 groups, 3 references and no items that
    // is 400 + 6 + 3 = 409 bytes.
    const uint8_t* rest = cursor->Take(4ull * h.texSets * v + 3ull * h.groups + h.boneRefs + 12ull * h.items);
    if (!runs || !rest)
        return false;

    uint32_t modelFvf;
    unsigned vertexSize;
    // Two format words are in use: modelFvf is written to the geoset head, while grFvf, converted
    // from it, describes the same vertices to the interleaver and the reducer.
    MdlFvfBuild(true, tangents, bitangents, groupIndex, h.texSets, h.groups, &modelFvf, &vertexSize);
    const uint32_t grFvf = MdlFvfToGr(modelFvf);

    TArray<uint16_t> indices;
    indices.SetCountExact(h.indices);
    for (unsigned i = 0; i < h.indices; ++i) {
        indices[i] = (uint16_t)LeGet16(block + 2 * i);
        // The reducer looks vertices up by these values, so an index past the last vertex must
        // fail here, before the level lists are built.
        if (indices[i] >= h.vertices)
            return false;
    }
    // The first 16 bits of an item are a vertex index. Those vertices form the kept list of the
    // reduction, and the items themselves are copied unchanged at the end.
    const uint8_t* items = rest + 4ull * h.texSets * v + 3ull * h.groups + h.boneRefs;
    TArray<uint16_t> kept;
    kept.SetCountExact(h.items);
    for (unsigned i = 0; i < h.items; ++i) {
        kept[i] = (uint16_t)LeGet16(items + 12 * i);
        if (kept[i] >= h.vertices)
            return false;
    }

    // The streams, then the vertices interleaved from them.
    TArray<float> positions, normals, tangentVectors, bitangentVectors, texCoords;
    positions.SetCountExact(3 * h.vertices);
    memcpy(positions.Ptr(), block + 2ull * h.indices, 12 * v);
    normals.SetCountExact(3 * h.vertices);
    DecodeUnitVectors(h.vertices, block + 2ull * h.indices + 12 * v, normals.Ptr());
    MdlFvfStreams streams = {};
    streams.positions = positions.Ptr();
    streams.normals = normals.Ptr();
    if (tangents) {
        tangentVectors.SetCountExact(3 * h.vertices);
        DecodeUnitVectors(h.vertices, tangents, tangentVectors.Ptr());
        streams.tangents = tangentVectors.Ptr();
    }
    if (bitangents) {
        bitangentVectors.SetCountExact(3 * h.vertices);
        DecodeUnitVectors(h.vertices, bitangents, bitangentVectors.Ptr());
        streams.bitangents = bitangentVectors.Ptr();
    }
    texCoords.SetCountExact(2 * h.texSets * h.vertices);
    if (!DecodeTexCoords(h.texSets * h.vertices, runs, runsU, runsV, rest, texCoords.Ptr()))
        return false;
    for (unsigned set = 0; set < h.texSets; ++set)
        streams.texCoords[set] = texCoords.Ptr() + 2ull * set * h.vertices;
    const uint8_t* groupCounts = rest + 4ull * h.texSets * v;
    TArray<uint32_t> groupVertices;
    groupVertices.SetCountExact(h.groups);
    for (unsigned g = 0; g < h.groups; ++g)
        groupVertices[g] = LeGet16(groupCounts + 2 * g);
    streams.groupCount = h.groups;
    streams.groupVertices = groupVertices.Ptr();
    TArray<uint8_t> vertices;
    // Cleared first so that bytes the interleaver does not write have a fixed value in the output.
    vertices.SetCountExact(vertexSize * h.vertices);
    memset(vertices.Ptr(), 0, vertices.Count());
    MdlFvfInterleave(vertices.Ptr(), grFvf, vertexSize, h.vertices, streams);

    Lods lods;
    MdlDecompBuildLods(h.flags & GEOSET_NO_LEVEL1 ? 0 : error1, h.flags & GEOSET_NO_LEVEL2 ? 0 : error2, h.vertices,
                       grFvf, vertexSize, vertices.Ptr(), indices, kept, &lods);

    // An offset rather than a pointer, because the appends below can move the array.
    const unsigned headAt = out->Count();
    // The first head word packs the low 16 bits of the material with flag 0x20 moved to bit 16:
    // material 5 with the flag gives 0x10005. MdlDecompAppendLevels may still set its own bit in
    // this word.
    MdlAppendU32(out, (h.material & 0xFFFF) | (h.flags & GEOSET_FLAG_0x20 ? 1u << 16 : 0));
    // The two zeros are head words 2 and 3, the reduced index counts. They hold the place until
    // MdlDecompAppendLevels fills them at headAt + 8 and headAt + 12.
    for (uint32_t word : {h.indices, 0u, 0u, h.vertices, modelFvf, h.groups, h.boneRefs, h.items})
        MdlAppendU32(out, word);
    MdlDecompAppendLevels(out, headAt, indices, lods.level1, lods.count1, lods.level2, lods.count2);
    out->AppendArray(vertices);
    // Group values and bone references are single bytes in the stored form and become 32-bit words
    // here. The references follow the group values directly, hence the offset by h.groups.
    const uint8_t* groupValues = groupCounts + 2ull * h.groups;
    for (unsigned g = 0; g < h.groups; ++g)
        MdlAppendU32(out, groupValues[g]);
    for (unsigned b = 0; b < h.boneRefs; ++b)
        MdlAppendU32(out, groupValues[h.groups + b]);
    out->Append(items, 12 * h.items);
    return true;
}

// Walks the sections in stream order. A section's data is appended, then its count is patched into
// the header at headerAt. The header argument points into the stored chunk, so it stays valid
// while out grows.
bool DecompSections(CMdlCursor* cursor, const uint8_t* header, TArray<uint8_t>* out, unsigned headerAt) {
    const uint32_t build = LeGet32(header + 8);
    uint8_t* bloated;  // re-taken after each append: the array moves as it grows
    auto put32 = [&](unsigned offset, uint32_t value) {
        bloated = out->Ptr() + headerAt;
        LePut32(bloated + offset, value);
    };
    // A count the bloated field cannot hold fails the chunk rather than wrap.
    auto put16 = [&](unsigned offset, uint32_t value) {
        bloated = out->Ptr() + headerAt;
        LePut16(bloated + offset, value);
        return value <= 0xFFFF;
    };
    auto put8 = [&](unsigned offset, uint32_t value) {
        bloated = out->Ptr() + headerAt;
        bloated[offset] = (uint8_t)value;
        return value <= 0xFF;
    };
    uint32_t count;
    if (build & BUILD_LIGHTS) {
        if (!cursor->U32(&count) || count > MAX_LIGHTS || !cursor->CopyTo(out, 28ull * count))
            return false;
        if (!put8(48, count))
            return false;
    }
    if (build & BUILD_LIGHT_ANIMS) {
        if (!MdlCopyCounted(cursor, 24, MdlLightAnimBody, out, &count))
            return false;
        if (!put16(80, count))
            return false;
    }
    // The counts of the layered and binary materials sit in the stored header, not in front of
    // their sections, so nothing is patched for them. Their ranges are tested even when the
    // section is empty.
    const uint32_t layered = header[24], binary = header[25], consts = LeGet16(header + 26);
    const uint32_t layeredLayers = header[28], binaryLayers = header[29], transforms = LeGet16(header + 30);
    const uint32_t texSource = LeGet32(header + 32);
    if (layered == 255 || layeredLayers >= 128 || texSource >= 8)
        return false;
    if (layered && !cursor->CopyTo(out, (texSource ? layeredLayers : 0) + 8ull * layered + 9ull * layeredLayers))
        return false;
    if (binary == 255 || consts >= 256 || transforms >= 256)
        return false;
    // The section has no stored length, as it contains strings. The cursor walks it piece by piece
    // to find its end, and the whole span from start is then copied in one go.
    if (binary) {
        const uint8_t* start = cursor->At();
        if (!cursor->Take(9ull * binary + (texSource ? 4ull : 3ull) * binaryLayers + 8ull * consts))
            return false;
        // One zero-terminated string per const, stepped over a byte at a time; a null from Take
        // means the chunk ended inside a string.
        for (uint32_t c = 0; c < consts; ++c) {
            const uint8_t* name;
            do {
                name = cursor->Take(1);
            } while (name && *name);
            if (!name)
                return false;
        }
        if (!cursor->Take(8ull * transforms))
            return false;
        out->Append(start, (unsigned)(cursor->At() - start));
    }
    if (build & BUILD_CLOTHS) {
        uint32_t size, cloths;
        if (!cursor->U32(&size) || !cursor->U32(&cloths) || !cloths)
            return false;
        const uint8_t* stored = cursor->Take(size);
        if (!stored)
            return false;
        // The cloth block starts with its unpacked byte size and its cloth count. The size is
        // known only after unpacking, so a zero is appended and patched later; the offset is
        // relative to headerAt because put32 adds that again.
        const unsigned prefixAt = out->Count() - headerAt;
        MdlAppendU32(out, 0);
        MdlAppendU32(out, cloths);
        const unsigned before = out->Count();
        if (!MdlDecompCloth(cloths, stored, stored + size, out))
            return false;
        put32(prefixAt, out->Count() - before);
    }
    // Only the system count has a header field. The source and target counts are used here for the
    // size of the copy and for the test against zero.
    if (build & BUILD_LIGHTNING) {
        uint32_t systems, sources, targets;
        if (!cursor->U32(&systems) || !cursor->U32(&sources) || !cursor->U32(&targets) || !systems || !sources ||
            !targets || !cursor->CopyTo(out, 48ull * systems + 24ull * sources + 16ull * targets))
            return false;
        if (!put16(82, systems))
            return false;
    }
    if (build & BUILD_GEOSETS) {
        if (!cursor->U32(&count) || count > MODEL_MAX_GEOSETS)
            return false;
        // The error thresholds of the two reduced levels, shared by the geosets of the model; a
        // geoset can switch either off with its flags.
        const float error1 = MdlF32(header + 40), error2 = MdlF32(header + 44);
        for (uint32_t i = 0; i < count; ++i) {
            if (!MdlDecompGeoset(cursor, out, build & BUILD_GROUP_INDEX, error1, error2))
                return false;
        }
        put32(68, count);
    }
    if (build & BUILD_COLLISION) {
        if (!MdlCopyCounted(cursor, 8, CollisionBody, out, &count))
            return false;
        if (!put16(76, count))
            return false;
    }
    if (build & BUILD_0x400) {
        if (!MdlCopyCounted(cursor, 12, MdlMeshBody, out, &count))
            return false;
        if (!put16(78, count))
            return false;
    }
    if (build & BUILD_STREAKS) {
        uint32_t streaks, systems;
        if (!cursor->U32(&streaks) || !cursor->U32(&systems) || !streaks || streaks > MAX_STREAKS || !systems ||
            systems > MAX_STREAK_SYSTEMS || !cursor->CopyTo(out, 16ull * streaks + 84ull * systems))
            return false;
        if (!put8(49, streaks))
            return false;
        if (!put8(50, systems))
            return false;
    }
    if (build & BUILD_VIS_LISTS) {
        if (!MdlCopyCounted(cursor, 4, MdlVisListBody, out, &count))
            return false;
        put32(72, count);
    }
    if (build & BUILD_PARTICLES) {
        // The first head word is the byte size of the data that follows. The four words go into
        // header fields 52 to 64 and only the data is appended.
        const uint8_t* head = cursor->Take(16);
        if (!head || !LeGet32(head + 4) || !LeGet32(head + 8) || !cursor->CopyTo(out, LeGet32(head)))
            return false;
        for (unsigned i = 0; i < 4; ++i)
            put32(52 + 4 * i, LeGet32(head + 4 * i));
    }
    // Bytes left over mean that a count or bit was misread, so they fail the chunk.
    return cursor->AtEnd();
}

}  // namespace

void MdlDecompAppendLevels(TArray<uint8_t>* out, unsigned headAt, const TArray<uint16_t>& full,
                           const TArray<uint16_t>& level1, unsigned count1, const TArray<uint16_t>& level2,
                           unsigned count2) {
    auto appendIndices = [out](const uint16_t* list, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            uint8_t bytes[2];
            LePut16(bytes, list[i]);
            out->Append(bytes, 2);
        }
    };
    // The list appended last for a level is shared by the next one when their counts agree. That
    // is why equal counts with different triangles need the extra bit in the head.
    const unsigned fullCount = full.Count();
    // Level 2 reduced to as many indices as level 1 may still hold other triangles.
    const bool ownLevel2 = count2 == count1 && count2 != fullCount && level2.Count() == count2 &&
                           memcmp(level1.Ptr(), level2.Ptr(), 2 * count2) != 0;
    // Valid only until the first append, so the head is patched before the index lists are
    // written.
    uint8_t* head = out->Ptr() + headAt;
    if (ownLevel2)
        LePut32(head, LeGet32(head) | MdlGeoset::MDL_GEOSET_OWN_LEVEL2);
    LePut32(head + 8, count1);
    LePut32(head + 12, count2);
    appendIndices(full.Ptr(), fullCount);
    // With a full count of 300 and counts of 240 and 120, three lists follow each other. With 240
    // and 240 and the same triangles, level 2 adds none.
    if (count1 != fullCount)
        appendIndices(level1.Ptr(), count1);
    if (count2 != count1 || ownLevel2)
        appendIndices(level2.Ptr(), count2);
}

// The returned pointer refers to the stored bytes, not to the copy, so callers can read it after
// out has moved.
const uint8_t* MdlCopyHeader(CMdlCursor* cursor, unsigned storedBytes, unsigned extraBytes, TArray<uint8_t>* out) {
    const uint8_t* header = cursor->Take(storedBytes);
    if (!header)
        return nullptr;
    out->Append(header, storedBytes);
    for (unsigned i = 0; i < extraBytes; ++i)
        out->Add(0);
    return header;
}

// The records are gathered apart and appended once they have been read whole, so a failure leaves
// out as it was. The count may have been set by then.
bool MdlCopyCounted(CMdlCursor* cursor, unsigned headBytes, FMdlBodySize body, TArray<uint8_t>* out,
                    uint32_t* count) {
    CMdlRecords records;
    if (!cursor->U32(count) || !MdlReadRecords(cursor, *count, headBytes, body, &records))
        return false;
    out->AppendArray(records.m_bytes);
    return true;
}

// A chunk under five bytes counts as empty: it succeeds, appends nothing and leaves the class
// flags at 0. After a failure out may hold a partial chunk, which the caller has to discard.
bool MdlDecompGeometry(const uint8_t* data, const uint8_t* end, TArray<uint8_t>* out, uint32_t* classFlags) {
    *classFlags = 0;
    if (end - data < 5)
        return true;
    CMdlCursor cursor(data, end);
    const unsigned headerAt = out->Count();
    const uint8_t* header = MdlCopyHeader(&cursor, STORED_HEADER_BYTES, BLOATED_EXTRA_BYTES, out);
    if (!header)
        return false;
    *classFlags = LeGet32(header + 36);
    return DecompSections(&cursor, header, out, headerAt);
}
