// The boundary between the graphics layer and a back-end: command records in
// byte queues, the back-end entry, its result codes, DDI object kinds and the
// table of services the back-end calls back through.
//
// A record is {u32 size of the whole record, u32 type, body}, little-endian,
// packed back to back. Pointer fields are pointer-sized: 4 bytes on the
// 32-bit product, 8 on the 64-bit build (the queues never leave the process),
// so every record with pointers is 4 bytes longer per pointer there.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"

const unsigned GR_QUEUES = 3;
const unsigned GR_QUEUE_RELEASE = 0;  // releases of back-end resources
const unsigned GR_QUEUE_UPDATE = 1;   // preloads, texture regions, performance display
const unsigned GR_QUEUE_FRAME = 2;    // everything else

// Back-end interface ids. GR_INTERFACE_NONE is what a query without a device reports.
const unsigned GR_INTERFACE_DX9 = 1;
const unsigned GR_INTERFACE_NULL = 2;
const unsigned GR_INTERFACE_NONE = 3;

// Results of the entry and of each record.
enum EDdiResult : int {
    DDI_OK = 0,
    DDI_CHANGES_NOT_APPLIED = 1,
    DDI_DEVICE_LOST = 2,         // counts as success
    DDI_RECOVERY_REQUESTED = 3,  // counts as success
    DDI_NO_DEVICE = 4,
    DDI_NO_D3D9 = 5,
    DDI_BAD_MODE = 6,
    DDI_FAILED = 7,
    DDI_OUT_OF_VIDEO_MEMORY = 8,
    DDI_UNKNOWN_COMMAND = 9,
};

enum EDdiCommand : unsigned {
    DDI_CMD_CLEAR = 0,
    DDI_CMD_SET_CLIP_PLANES = 1,
    DDI_CMD_DESTROY_WINDOW = 2,
    DDI_CMD_COPY_BACK_BUFFER = 3,
    DDI_CMD_SET_CURSOR = 4,
    DDI_CMD_DESTROY_DEVICE = 5,
    DDI_CMD_DISABLE_CAPS = 6,
    DDI_CMD_GET_DESCRIPTION = 7,
    DDI_CMD_GET_WINDOW = 8,
    DDI_CMD_SET_FOG = 9,
    DDI_CMD_SET_HAZE = 10,
    DDI_CMD_IME = 11,
    DDI_CMD_CREATE_DEVICE = 12,
    DDI_CMD_RESET = 13,
    DDI_CMD_PERF_HUD = 14,
    DDI_CMD_END_FRAME = 15,
    DDI_CMD_CAPTURE = 16,
    DDI_CMD_APPLY_CHANGES = 17,
    DDI_CMD_SET_RENDER_TARGET = 18,
    DDI_CMD_SET_VIEWPORT = 20,
    DDI_CMD_DRAW_BATCH = 21,
    DDI_CMD_BATCH_MATERIAL = 22,
    DDI_CMD_BATCH_DRAW_DYNASET = 23,
    DDI_CMD_BATCH_DRAW_GEOSET = 24,
    DDI_CMD_BATCH_SHADER = 25,
    DDI_CMD_ADAPTER_INFO = 26,
    DDI_CMD_DISPLAY_MODE = 27,
    DDI_CMD_RELEASE = 28,
    DDI_CMD_SET_LIGHTS = 29,
    DDI_CMD_PERF_GRAPH = 30,
    DDI_CMD_VALIDATE_PROGRAM = 32,
    DDI_CMD_PRELOAD = 33,
    DDI_CMD_TEXTURE_CHANGED = 34,
    DDI_CMDS = 35,
};

const unsigned DDI_HEADER_BYTES = 8;
const unsigned DDI_PTR_BYTES = sizeof(void*);

// The size of a record on this build: its 32-bit size plus the extra width of its pointers.
constexpr unsigned DdiRecordSize(unsigned size32, unsigned pointers) {
    return size32 + pointers * (DDI_PTR_BYTES - 4);
}

// The size of each record type that has one size: 0 for types sized by their
// contents (clip planes, preload) and for types that do not exist. A draw
// batch's header is 16 bytes; the records inside follow it.
constexpr unsigned DdiFixedSize(unsigned type) {
    struct Layout {
        uint8_t size32;
        uint8_t pointers;
    };
    constexpr Layout LAYOUTS[DDI_CMDS] = {
        {16, 0}, {0, 0},  {8, 0},  {12, 0}, {20, 0}, {8, 0},  {12, 0}, {20, 2}, {12, 1}, {24, 0}, {20, 0}, {20, 0},
        {16, 1}, {8, 0},  {12, 0}, {12, 0}, {28, 2}, {12, 0}, {16, 0}, {0, 0},  {28, 0}, {16, 0}, {16, 0}, {48, 1},
        {48, 1}, {16, 0}, {28, 3}, {32, 4}, {16, 0}, {60, 0}, {16, 1}, {0, 0},  {12, 0}, {0, 0},  {28, 0},
    };
    return type < DDI_CMDS && LAYOUTS[type].size32 ? DdiRecordSize(LAYOUTS[type].size32, LAYOUTS[type].pointers)
                                                   : 0;
}

// DDI object kinds.
enum EDdiKind : unsigned {
    DDI_TEXTURE_SET = 0,
    DDI_DEVICE = 1,
    DDI_DYNASET = 2,
    DDI_CAMERA_SNAPSHOT = 3,
    DDI_GEOSET = 4,
    DDI_MODEL = 5,
    DDI_PERF_GRAPH = 6,
    DDI_MATERIAL_SHADER = 7,
    DDI_STAGE_PROGRAM = 8,
    DDI_PIXEL_PROGRAM = 9,
    DDI_TEXTURE = 10,
    DDI_IDS = 11,
};
const int DDI_INVALID_ID = -1;

// The entry of a back-end: runs the records of one queue for a device (index
// 0 for requests that need none) and answers an EDdiResult.
using FDdiExecute = int (*)(int deviceIndex, unsigned bytes, const uint8_t* data);

// Writes a record's fields in order after the header; the size field is the allocator's.
class CDdiWriter {
public:
    CDdiWriter(uint8_t* record, unsigned type) : m_record(record), m_at(DDI_HEADER_BYTES) {
        LePut32(record + 4, type);
    }
    ~CDdiWriter() { ASSERT(m_at == LeGet32(m_record)); }
    CDdiWriter(const CDdiWriter&) = delete;
    CDdiWriter& operator=(const CDdiWriter&) = delete;

    CDdiWriter& U32(uint32_t value) {
        LePut32(m_record + m_at, value);
        m_at += 4;
        return *this;
    }
    CDdiWriter& I32(int32_t value) { return U32((uint32_t)value); }
    CDdiWriter& F32(float value) {
        uint32_t bits;
        memcpy(&bits, &value, 4);
        return U32(bits);
    }
    CDdiWriter& Ptr(const void* pointer) {
        const uint64_t value = (uintptr_t)pointer;
        for (unsigned i = 0; i < DDI_PTR_BYTES; ++i)
            m_record[m_at + i] = (uint8_t)(value >> (8 * i));
        m_at += DDI_PTR_BYTES;
        return *this;
    }
    unsigned Offset() const { return m_at; }

private:
    uint8_t* m_record;
    unsigned m_at;
};

// Reads a record's fields in order after the header; reading past the record is fatal.
class CDdiReader {
public:
    explicit CDdiReader(const uint8_t* record) : m_record(record), m_size(LeGet32(record)), m_at(DDI_HEADER_BYTES) {}

    unsigned Size() const { return m_size; }
    unsigned Type() const { return LeGet32(m_record + 4); }
    uint32_t U32() {
        ASSERT(m_at + 4 <= m_size);
        m_at += 4;
        return LeGet32(m_record + m_at - 4);
    }
    int32_t I32() { return (int32_t)U32(); }
    float F32() {
        const uint32_t bits = U32();
        float value;
        memcpy(&value, &bits, 4);
        return value;
    }
    template <class T = void>
    T* Ptr() {
        ASSERT(m_at + DDI_PTR_BYTES <= m_size);
        uint64_t value = 0;
        for (unsigned i = 0; i < DDI_PTR_BYTES; ++i)
            value |= (uint64_t)m_record[m_at + i] << (8 * i);
        m_at += DDI_PTR_BYTES;
        return (T*)(uintptr_t)value;
    }
    unsigned Offset() const { return m_at; }

private:
    const uint8_t* m_record;
    unsigned m_size;
    unsigned m_at;
};
