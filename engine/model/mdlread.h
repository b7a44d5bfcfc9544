// Reading model-file chunks: a cursor that never passes its chunk's end, and
// sections of variable records copied into one block behind a table of
// offsets. Every step is checked before it is taken; a step that does not fit
// fails and leaves the cursor where it was.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/endian.h"

class CMdlCursor {
public:
    CMdlCursor(const uint8_t* at, const uint8_t* end) : m_at(at), m_end(end) {}

    const uint8_t* At() const { return m_at; }
    uint64_t Left() const { return (uint64_t)(m_end - m_at); }
    bool AtEnd() const { return m_at == m_end; }
    // The next bytes, or null when fewer are left; the cursor moves past them.
    const uint8_t* Take(uint64_t bytes);
    // Copies the next bytes to the end of the array; false when they do not fit.
    bool CopyTo(TArray<uint8_t>* array, uint64_t bytes);
    bool U8(uint32_t* value);
    bool U16(uint32_t* value);
    bool U32(uint32_t* value);

private:
    const uint8_t* m_at;
    const uint8_t* m_end;
};

// Records of one section copied as they are: record i starts at Rec(i).
class CMdlRecords {
public:
    unsigned Count() const { return m_offsets.Count(); }
    const uint8_t* Rec(unsigned i) const { return m_bytes.Ptr() + m_offsets[i]; }
    uint8_t* Rec(unsigned i) { return m_bytes.Ptr() + m_offsets[i]; }
    uint32_t Word(unsigned i, unsigned offset) const { return LeGet32(Rec(i) + offset); }
    // Record i's bytes: to the next record, or to the end of the section.
    unsigned Bytes(unsigned i) const { return (i + 1 < Count() ? m_offsets[i + 1] : m_bytes.Count()) - m_offsets[i]; }
    void Append(const uint8_t* data, unsigned bytes) {
        m_offsets.Add(m_bytes.Count());
        m_bytes.Append(data, bytes);
    }
    void Clear() {
        m_bytes.Clear();
        m_offsets.Clear();
    }

    TArray<uint8_t> m_bytes;
    TArray<uint32_t> m_offsets;
};

// The body size of a record from its head, or UINT64_MAX to refuse it.
using FMdlBodySize = uint64_t (*)(const uint8_t* head);

// count records of a fixed head and a body; false when one does not fit or
// is refused (the records read so far are dropped).
bool MdlReadRecords(CMdlCursor* cursor, unsigned count, unsigned headBytes, FMdlBodySize bodySize,
                    CMdlRecords* out);
// Body sizes of the geometry records that both the loader and the
// expansion of stored files walk: light animations, the records after the
// collision layers, visibility object lists.
uint64_t MdlLightAnimBody(const uint8_t* head);
uint64_t MdlMeshBody(const uint8_t* head);
uint64_t MdlVisListBody(const uint8_t* head);
// And of the skeleton records both walk: visibility tracks, deformer sets, and
// tracks whose head holds a key count at byte 4 with keys of 8, 5 or 20 bytes.
uint64_t MdlVisTrackBody(const uint8_t* head);
uint64_t MdlDeformerBody(const uint8_t* head);
uint64_t MdlKeys8Body(const uint8_t* head);
uint64_t MdlKeys5Body(const uint8_t* head);
uint64_t MdlKeys20Body(const uint8_t* head);

// A full cloth block of a geometry: its 46-byte head (the group and bone
// reference counts, the material, flags, weight, rigidness, texture sets and
// the counts below), then its arrays in their order. The loader keeps the
// arrays within the block (MdlClothBody); the view only finds them.
class CMdlClothBlock {
public:
    static const unsigned HEAD_BYTES = 46, ATTACHMENT_BYTES = 36;
    static const uint32_t FLAG_STATIC = 0x02;            // no reduced simulation level
    static const uint32_t FLAG_VALUE_PER_VERTEX = 0x40;  // else one value a locked vertex

    explicit CMdlClothBlock(const uint8_t* head);

    uint32_t groupCount, refCount, flags, sets, vertexCount, indexCount, lockedCount, attachmentCount;
    uint32_t softCount, renderEdgeCount, simEdgeCount, simVertexCount, simIndexCount;
    uint32_t ValueCount() const { return flags & FLAG_VALUE_PER_VERTEX ? vertexCount : lockedCount; }
    // The vertices the reduced level places from its own (none for a static cloth).
    uint32_t BoundCount() const { return flags & FLAG_STATIC ? 0 : vertexCount - simVertexCount; }
    unsigned VertexBytes() const { return 12 + 8 * sets; }

    const uint8_t* Groups() const { return m_head + HEAD_BYTES; }  // u32 sizes
    const uint8_t* Refs() const { return Groups() + 4ull * groupCount; }  // u32 bones
    const uint8_t* Values() const { return Refs() + 4ull * refCount; }  // u32 groups
    const uint8_t* Vertices() const { return Values() + 4ull * ValueCount(); }
    const uint8_t* Indices() const { return Vertices() + (uint64_t)VertexBytes() * vertexCount; }  // u16
    const uint8_t* Attachments() const { return Indices() + 2ull * indexCount; }
    const uint8_t* Weights() const { return Attachments() + (uint64_t)ATTACHMENT_BYTES * attachmentCount; }  // f32
    // Edges: u16 index pairs, then their f32 rest lengths.
    const uint8_t* RenderEdges() const { return Weights() + 4ull * softCount; }
    const uint8_t* SimEdges() const { return RenderEdges() + 8ull * renderEdgeCount; }
    const uint8_t* SimIndices() const { return SimEdges() + 8ull * simEdgeCount; }  // u16
    // Per bound vertex: three f32 weights, then (after them all) three u16 vertices.
    const uint8_t* Bary() const { return SimIndices() + 2ull * simIndexCount; }
    const uint8_t* BaryIndices() const { return Bary() + 12ull * BoundCount(); }

private:
    const uint8_t* m_head;
};
// A cloth block's body size from its head; refused when the reduced level
// claims more vertices than the cloth has.
uint64_t MdlClothBody(const uint8_t* head);

// Whether the 32-bit ids at idOffset of count records of the given size never
// fall: sequence lookups search them by halves.
bool MdlIdsAscend(const uint8_t* records, unsigned count, unsigned bytes, unsigned idOffset);

// Three f32 at p that are numbers within 1e6 of the model's origin.
const float MDL_MAX_COORDINATE = 1e6f;
bool MdlPositionOk(const uint8_t* p);

// count fixed-size records.
bool MdlReadFixed(CMdlCursor* cursor, uint64_t count, unsigned bytes, CMdlRecords* out);

// A string-list chunk: a u32 count, then that many zero-terminated UTF-16
// strings. Anything malformed gives the empty list.
class CMdlStringList {
public:
    unsigned Count() const { return m_offsets.Count(); }
    const wchar_t* Get(unsigned i) const { return m_chars.Ptr() + m_offsets[i]; }
    void Read(const uint8_t* data, unsigned bytes);
    // Appends a string; its index.
    unsigned Add(const wchar_t text[]);
    void Clear() {
        m_chars.Clear();
        m_offsets.Clear();
    }

private:
    TArray<wchar_t> m_chars;
    TArray<uint32_t> m_offsets;
};

inline float MdlF32(const uint8_t* p) {
    const uint32_t bits = LeGet32(p);
    float f;
    __builtin_memcpy(&f, &bits, 4);
    return f;
}
