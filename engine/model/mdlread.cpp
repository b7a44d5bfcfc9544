/*
 * Walks a model chunk with a cursor and copies what fits into arrays the caller owns. The cursor
 * moves only in Take, so its single length check covers the scalar reads, CopyTo and both section
 * readers. MdlReadRecords asks a callback for each body size, which the body functions work out in
 * 64 bits from the counts in the record's head, with UINT64_MAX as the refusal. The other helpers
 * check coordinates and id order, hold string lists and lay a view over a cloth block.
 */
#include "engine/model/mdlread.h"

#include <cstring>

const uint8_t* CMdlCursor::Take(uint64_t bytes) {
    // Compares sizes instead of forming m_at + bytes first, since a huge count from the file could
    // carry the pointer past the end.
    if (bytes > Left())
        return nullptr;
    const uint8_t* at = m_at;
    m_at += bytes;
    return at;
}

bool CMdlCursor::CopyTo(TArray<uint8_t>* array, uint64_t bytes) {
    const uint8_t* at = Take(bytes);
    if (!at)
        return false;
    array->Append(at, (unsigned)bytes);
    return true;
}

bool CMdlCursor::U8(uint32_t* value) {
    const uint8_t* at = Take(1);
    if (at)
        *value = *at;
    return at != nullptr;
}

bool CMdlCursor::U16(uint32_t* value) {
    const uint8_t* at = Take(2);
    if (at)
        *value = LeGet16(at);
    return at != nullptr;
}

bool CMdlCursor::U32(uint32_t* value) {
    const uint8_t* at = Take(4);
    if (at)
        *value = LeGet32(at);
    return at != nullptr;
}

bool MdlReadRecords(CMdlCursor* cursor, unsigned count, unsigned headBytes, FMdlBodySize bodySize,
                    CMdlRecords* out) {
    out->Clear();
    // Each record takes at least its head: a count beyond the bytes left fails before anything is sized by it.
    if ((uint64_t)count * headBytes > cursor->Left())
        return false;
    out->m_offsets.SetCountExact(count);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* head = cursor->At();
        // bodySize reads the head in place, and the subtraction below would wrap with less than a
        // head left, so this test has to come first.
        if (cursor->Left() < headBytes)
            break;
        const uint64_t body = bodySize(head);
        if (body == UINT64_MAX || body > cursor->Left() - headBytes)
            break;
        // Taken before the append, so it is where the record starts: records of 12 and 20 bytes
        // get offsets 0 and 12.
        out->m_offsets[i] = out->m_bytes.Count();
        cursor->CopyTo(&out->m_bytes, headBytes + body);
        if (i + 1 == count)
            return true;
    }
    if (!count)
        return true;
    out->Clear();
    return false;
}

uint64_t MdlLightAnimBody(const uint8_t* h) {
    // Counts of 10, 2, 1 and 0 give 70 + 24 = 94 bytes. The cast widens the sum before three large
    // 32-bit counts could wrap it.
    return 7ull * LeGet32(h + 8) + 8ull * ((uint64_t)LeGet32(h + 12) + LeGet32(h + 16) + LeGet32(h + 20));
}

// A word, then index and vertex counts (neither 0), the 16-bit indices and the positions.
uint64_t MdlVisTrackBody(const uint8_t* h) {
    return 4ull * LeGet32(h + 4);
}

uint64_t MdlDeformerBody(const uint8_t* h) {
    return 4ull * LeGet32(h + 12);
}

uint64_t MdlKeys8Body(const uint8_t* h) {
    return 8ull * LeGet32(h + 4);
}

uint64_t MdlKeys5Body(const uint8_t* h) {
    return 5ull * LeGet32(h + 4);
}

uint64_t MdlKeys20Body(const uint8_t* h) {
    return 20ull * LeGet32(h + 4);
}

bool MdlIdsAscend(const uint8_t* records, unsigned count, unsigned bytes, unsigned idOffset) {
    for (unsigned i = 1; i < count; ++i) {
        const uint8_t* id = records + (size_t)bytes * i + idOffset;
        // id - bytes is the same field one record back. Equal ids pass, and so do zero or one
        // records.
        if (LeGet32(id) < LeGet32(id - bytes))
            return false;
    }
    return true;
}

uint64_t MdlMeshBody(const uint8_t* h) {
    const uint32_t indices = LeGet32(h + 4), vertices = LeGet32(h + 8);
    // Three indices and three vertices give 6 + 36 = 42 bytes; a zero in either count refuses the
    // record.
    return indices && vertices ? 2ull * indices + 12ull * vertices : UINT64_MAX;
}

uint64_t MdlVisListBody(const uint8_t* h) {
    return 8ull * LeGet32(h);
}

bool MdlReadFixed(CMdlCursor* cursor, uint64_t count, unsigned bytes, CMdlRecords* out) {
    out->Clear();
    if (count * bytes > cursor->Left())
        return false;
    cursor->CopyTo(&out->m_bytes, count * bytes);
    out->m_offsets.SetCountExact((unsigned)count);
    for (unsigned i = 0; i < count; ++i)
        out->m_offsets[i] = i * bytes;
    return true;
}

unsigned CMdlStringList::Add(const wchar_t text[]) {
    m_offsets.Add(m_chars.Count());
    // The terminator is copied too, so an empty string still takes one element and Get can return
    // a plain pointer.
    do
        m_chars.Add(*text);
    while (*text++);
    return m_offsets.Count() - 1;
}

void CMdlStringList::Read(const uint8_t* data, unsigned bytes) {
    Clear();
    if (!data || bytes < 4)
        return;
    const uint32_t count = LeGet32(data);
    const uint8_t* at = data + 4;
    const uint8_t* end = data + bytes;
    // A string takes at least its terminator.
    if (count > (unsigned)(end - at) / 2)
        return;
    m_offsets.SetCountExact(count);
    for (unsigned i = 0; i < count; ++i) {
        m_offsets[i] = m_chars.Count();
        for (;;) {
            // The count check above allows for terminators only, so longer strings can still run
            // out here; the strings already read are then dropped as well.
            if (end - at < 2) {
                Clear();
                return;
            }
            const wchar_t c = (wchar_t)LeGet16(at);
            at += 2;
            m_chars.Add(c);
            if (!c)
                break;
        }
    }
}

bool MdlPositionOk(const uint8_t* p) {
    for (unsigned i = 0; i < 3; ++i) {
        const float v = MdlF32(p + 4 * i);
        // Written as a negated range test so that a NaN, which fails both comparisons, is refused.
        if (!(v >= -MDL_MAX_COORDINATE && v <= MDL_MAX_COORDINATE))
            return false;
    }
    return true;
}

// Keeps the head pointer without copying, so the block must outlive the view, and all 46 head
// bytes must be readable.
CMdlClothBlock::CMdlClothBlock(const uint8_t* h)
    : groupCount(LeGet32(h)), refCount(LeGet32(h + 4)), flags(h[12]), sets(h[19]), vertexCount(LeGet16(h + 20)),
      indexCount(LeGet32(h + 22)), lockedCount(LeGet32(h + 26)), attachmentCount(LeGet32(h + 30)),
      softCount(LeGet16(h + 34)), renderEdgeCount(LeGet16(h + 36)), simEdgeCount(LeGet16(h + 38)),
      simVertexCount(LeGet16(h + 40)), simIndexCount(LeGet32(h + 42)), m_head(h) {}

uint64_t MdlClothBody(const uint8_t* head) {
    const CMdlClothBlock c(head);
    // BoundCount subtracts these two counts, so this must be refused before the sum below uses it.
    // A bound vertex takes 18 bytes: 12 of weights and 6 of indices.
    if (!(c.flags & CMdlClothBlock::FLAG_STATIC) && c.simVertexCount > c.vertexCount)
        return UINT64_MAX;
    // The arrays the view walks, in 64 bits: the counts are the file's.
    return 4ull * ((uint64_t)c.groupCount + c.refCount + c.ValueCount()) + (uint64_t)c.VertexBytes() * c.vertexCount +
           2ull * c.indexCount + (uint64_t)CMdlClothBlock::ATTACHMENT_BYTES * c.attachmentCount + 4ull * c.softCount +
           8ull * ((uint64_t)c.renderEdgeCount + c.simEdgeCount) + 2ull * c.simIndexCount + 18ull * c.BoundCount();
}
