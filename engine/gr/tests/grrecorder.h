// A back-end for the tests: registered as the Direct3D 9 interface, it
// records every call of its entry and answers from a script.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "engine/gr/grddi.h"
#include "engine/gr/grdevice.h"

struct RecordedCall {
    int device;
    std::vector<uint8_t> bytes;
};

// Expected record bytes, little-endian, pointers at the build's width.
class Bytes {
public:
    Bytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back((uint8_t)(v >> (8 * i)));
        return *this;
    }
    Bytes& F32(float f) {
        uint32_t v;
        memcpy(&v, &f, 4);
        return U32(v);
    }
    Bytes& Ptr(const void* p) {
        const uint64_t v = (uintptr_t)p;
        for (unsigned i = 0; i < DDI_PTR_BYTES; ++i)
            m_bytes.push_back((uint8_t)(v >> (8 * i)));
        return *this;
    }
    Bytes& Append(const std::vector<uint8_t>& more) {
        m_bytes.insert(m_bytes.end(), more.begin(), more.end());
        return *this;
    }
    operator std::vector<uint8_t>() const { return m_bytes; }
    const std::vector<uint8_t>& Get() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

struct Recorder {
    static std::vector<RecordedCall> s_calls;
    static std::deque<int> s_results;  // answers of the next calls; DDI_OK when empty
    static std::function<void(int device, unsigned type)> s_onRecord;  // runs inside the entry
    static void* s_window;
    static std::vector<std::vector<float>> s_graphValues;  // values read by graph records
    // The back buffer a capture reads (ARGB 8888); no bits mean it cannot be read.
    static const void* s_captureBits;
    static uint32_t s_adapterCaps;  // what adapter queries answer
    static unsigned s_captureSize[2];

    static int Execute(int device, unsigned bytes, const uint8_t* data);
    static void Reset();
    // The bytes of every call made for the device, in order.
    static std::vector<uint8_t> Sent(int device);
};

// Creates a device on the recorder, in no frame, with nothing pending and nothing recorded.
HGrDevice CreateQuietDevice();
int DeviceIndex(HGrDevice dev);
