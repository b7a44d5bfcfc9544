/*
 * Stands in for a graphics back-end: static initialisation registers Execute as the entry of the
 * Direct3D 9 interface. Execute stores the bytes of a call, then walks its records through Answer,
 * which writes scripted replies to the addresses the records carry. A result queued in s_results
 * replaces the one from the walk. The state is static and shared by all devices, so tests call
 * Reset between steps and use Sent to pick out one device.
 */
#include "engine/gr/tests/grrecorder.h"

#include <gtest/gtest.h>

#include "engine/gr/grcmd.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grperf.h"

std::vector<RecordedCall> Recorder::s_calls;
std::deque<int> Recorder::s_results;
std::function<void(int, unsigned)> Recorder::s_onRecord;
void* Recorder::s_window = (void*)(uintptr_t)0x1234;
std::vector<std::vector<float>> Recorder::s_graphValues;
const void* Recorder::s_captureBits;
uint32_t Recorder::s_adapterCaps;
unsigned Recorder::s_captureSize[2];

// The comma expression runs the registration while statics are initialised, before a test can
// create a device; the true merely gives the variable its value.
static const bool s_registered = (GrDdiSetEntry(GR_INTERFACE_DX9, Recorder::Execute), true);

static int Answer(void*, int device, const uint8_t* record) {
    CDdiReader reader(record);
    switch (reader.Type()) {
        case DDI_CMD_ADAPTER_INFO: {
            // Fields are read strictly in record order, so the unused ones must be read as well to
            // reach the address after them.
            reader.U32();
            reader.U32();
            reader.Ptr();
            if (uint32_t* caps = reader.Ptr<uint32_t>())
                *caps = Recorder::s_adapterCaps;
            break;
        }
        case DDI_CMD_GET_WINDOW:
            *reader.Ptr<void*>() = Recorder::s_window;
            break;
        case DDI_CMD_PERF_GRAPH: {
            const int id = reader.I32();
            // Looks the values up by id instead of trusting the address in the record; null means
            // the graph is gone.
            const float* values = DdiPerfGraphGetValues(id, reader.Ptr<const float>());
            DdiPerfGraphInfo info;
            DdiPerfGraphGetInfo(id, &info);
            Recorder::s_graphValues.push_back(values ? std::vector<float>(values, values + info.seriesCount)
                                                     : std::vector<float>());
            break;
        }
        case DDI_CMD_DISPLAY_MODE: {
            reader.U32();
            // Modes 0 and 1 exist and get the same answer; from 2 on the refusal ends an
            // enumeration. This return also bypasses s_onRecord.
            if (reader.U32() >= 2)
                return DDI_BAD_MODE;
            *reader.Ptr<unsigned>() = 800;
            *reader.Ptr<unsigned>() = 600;
            *reader.Ptr<unsigned>() = 32;
            *reader.Ptr<unsigned>() = 60;
            break;
        }
        case DDI_CMD_CAPTURE: {
            const FDdiCaptureDone done = (FDdiCaptureDone)reader.Ptr();
            const EGrFormat format = (EGrFormat)reader.U32();
            // Braces guarantee evaluation from left to right, so the two reads arrive in record
            // order.
            const unsigned size[2] = {reader.U32(), reader.U32()};
            void* bits = reader.Ptr();
            // Four bytes per pixel, as the captured buffer is ARGB 8888; without bits the pitch is
            // 0 too.
            const unsigned pitch = Recorder::s_captureBits ? Recorder::s_captureSize[0] * 4 : 0;
            done(bits, format, size, pitch, GR_FORMAT_ARGB8888, Recorder::s_captureSize, Recorder::s_captureBits);
            break;
        }
    }
    // The hook runs after the record has been answered.
    if (Recorder::s_onRecord)
        Recorder::s_onRecord(device, reader.Type());
    return DDI_OK;
}

int Recorder::Execute(int device, unsigned bytes, const uint8_t* data) {
    // Stored before the walk, so a hook can find the call being handled at the end of s_calls.
    s_calls.push_back({device, std::vector<uint8_t>(data, data + bytes)});
    static FDdiRecord s_handlers[DDI_CMDS];
    // Types 19 and 31 get no handler, so Answer does not see them.
    for (unsigned type = 0; type < DDI_CMDS; ++type)
        s_handlers[type] = type == 19 || type == 31 ? nullptr : Answer;
    const int walked = DdiWalk(device, bytes, data, s_handlers, nullptr);
    if (s_results.empty())
        return walked;
    // The walk has already happened, so a scripted result changes what the caller is told and not
    // what was recorded or answered.
    const int result = s_results.front();
    s_results.pop_front();
    return result;
}

// The window, the adapter caps and the capture size keep their values; a test that changes them
// has to restore them itself.
void Recorder::Reset() {
    s_calls.clear();
    s_results.clear();
    s_onRecord = nullptr;
    s_graphValues.clear();
    s_captureBits = nullptr;
}

std::vector<uint8_t> Recorder::Sent(int device) {
    std::vector<uint8_t> all;
    for (const RecordedCall& call : s_calls)
        if (call.device == device)
            all.insert(all.end(), call.bytes.begin(), call.bytes.end());
    return all;
}

HGrDevice CreateQuietDevice() {
    HGrDevice dev = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
    EXPECT_TRUE(dev);
    EXPECT_EQ(GrDeviceValidate(dev), 1u);
    // Creating and validating the device sends records of its own; they are dropped so that a test
    // sees its own alone.
    Recorder::Reset();
    return dev;
}

int DeviceIndex(HGrDevice dev) {
    return IGrDeviceFromHandle(dev)->GetId();
}
