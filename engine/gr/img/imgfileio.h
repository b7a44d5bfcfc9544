// Field-by-field access to image files: bounded little- and big-endian reads
// (bytes past the end read as 0) and stores into file data being written.
#pragma once

#include <cstdint>

#include "base/rtl/endian.h"
#include "engine/gr/img/imgfile.h"

class CImgFileBytes {
public:
    CImgFileBytes(const void* data, unsigned bytes) : m_data((const uint8_t*)data), m_bytes(data ? bytes : 0) {}

    unsigned Bytes() const { return m_bytes; }
    const uint8_t* Ptr() const { return m_data; }
    // Whether [offset, offset + count) lies inside the data.
    bool Holds(uint64_t offset, uint64_t count) const { return offset <= m_bytes && count <= m_bytes - offset; }

    unsigned U8(uint64_t offset) const { return offset < m_bytes ? m_data[offset] : 0u; }
    unsigned U16(uint64_t offset) const { return U8(offset) | U8(offset + 1) << 8; }
    uint32_t U32(uint64_t offset) const { return U16(offset) | (uint32_t)U16(offset + 2) << 16; }
    unsigned U16Be(uint64_t offset) const { return U8(offset) << 8 | U8(offset + 1); }
    uint32_t U32Be(uint64_t offset) const { return (uint32_t)U16Be(offset) << 16 | U16Be(offset + 2); }
    // Copies count bytes from offset; the part outside the data becomes 0.
    void Copy(void* dest, uint64_t offset, unsigned count) const;

private:
    const uint8_t* m_data;
    unsigned m_bytes;
};

// The most units (pixels, or bytes of a plane) `bytes` bytes of run-length
// data can stand for, when every code takes at least `codeBytes` bytes and
// stands for at most `perCode` units. A header may name any size; the data
// must be able to describe it before an image of that size is allocated.
inline uint64_t ImgFileMostDescribed(uint64_t bytes, unsigned codeBytes, unsigned perCode) {
    return (bytes + codeBytes - 1) / codeBytes * perCode;
}

// A writer's output: grows the file data and keeps a cursor. The caller
// sizes the data for the worst case first, or appends.
class CImgFileWriter {
public:
    explicit CImgFileWriter(CImgFileData* fileData) : m_data(fileData) {}

    unsigned Offset() const { return m_data->Count(); }
    // Appends count bytes (uninitialised) and returns them.
    uint8_t* Append(unsigned count) {
        unsigned offset = m_data->Count();
        m_data->SetSize(offset + count);
        return m_data->Ptr() + offset;
    }
    uint8_t* AppendZero(unsigned count) {
        uint8_t* p = Append(count);
        for (unsigned i = 0; i < count; ++i)
            p[i] = 0;
        return p;
    }
    void AppendBytes(const void* source, unsigned count);
    void U8(unsigned value) { *Append(1) = (uint8_t)value; }
    void U16(unsigned value) { LePut16(Append(2), value); }
    void U32(uint32_t value) { LePut32(Append(4), value); }
    void U16Be(unsigned value) { BePut16(Append(2), value); }
    void U32Be(uint32_t value) { BePut32(Append(4), value); }

private:
    CImgFileData* m_data;
};
