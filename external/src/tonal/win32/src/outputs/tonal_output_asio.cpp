/*
 * Plays the mixer's float output through an ASIO driver and records the driver's inputs. Init
 * loads a driver, reads its rate and buffer size, and hands it buffers and callbacks; after Start
 * the driver calls back with the index of the buffer to serve. Serve then copies the inputs into
 * the record ring, pulls one buffer from the mixer and converts it into the output channels. The
 * callbacks carry no context, so they find their output through one static pointer, which Close
 * clears before it releases anything. The record ring is shared with the mixing side, and the ring
 * steps of a switch run under the DSP lock.
 */
#include "external/src/tonal/win32/src/outputs/tonal_output_asio.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_format_convert.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_asio_list.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_win32.h"

#define TONAL_SOURCE "external\\src\\tonal\\win32\\src\\tonal_output_asio"

namespace tonal {
namespace {

constexpr int32_t kNoSource = 8;  // an output channel map entry that sends nothing
// Negative, so that the format > 0 tests in the block converters turn it away from the core's
// conversion and into the sample-by-sample path.
constexpr int32_t kFloat64 = -1;  // a sample kind the core's conversions do not have
// The most the driver may report before it is refused: its numbers size the
// arrays and the mix buffer, and no card comes near them.
constexpr int32_t kMaxChannels = 1024;  // each way
constexpr int32_t kMaxBufferSamples = 1 << 16;
constexpr double kMaxRate = 1536000.0;

// The buffers and channels arrays run in parallel: entry i of one describes the same driver
// channel as entry i of the other. Every transfer handles exactly preferredSize samples per
// channel, the size the buffers were created with.
struct AsioOutput : Output {
    AsioDriverList* drivers;
    int32_t inputs;
    int32_t outputs;
    int32_t minimumSize;
    int32_t maximumSize;
    int32_t preferredSize;
    int32_t granularity;
    int32_t rate;  // the driver's
    // Interleaved frames, preferredSize of them with mixChannels floats each, overwritten at every
    // buffer switch.
    float* mix;
    int32_t mixChannels;
    float* ring;         // the record ring: float frames of the sound's channels
    // Counted per channel, so it is multiplied by the sound's channel count to index the ring. It
    // advances by whole driver buffers.
    uint32_t ringWrite;  // samples
    // Kept in the output rather than on the stack, because the driver is given a pointer to it and
    // calls through it as long as the buffers exist.
    AsioCallbacks callbacks;
    AsioBufferInfo* buffers;  // inputs first, then outputs
    AsioChannelInfo* channels;
    // Whether the driver accepted AsioOutputReady when asked once during initialisation; if so, it
    // is called after each filled buffer.
    uint8_t outputReady;
    uint8_t buffersCreated;
    // The output channels' names, pointing into the channel information.
    const char** channelNames;
    int32_t channelNameCount;
};

// ASIO callbacks have no user argument, so only one output can be served at a time: the one that
// last reached AsioCreateBuffers.
AsioOutput* s_served;  // the output the driver's callbacks reach

AsioOutput* AsioOf(OutputState* state) { return static_cast<AsioOutput*>(Output::FromState(state)); }

// Channel number of buffer entry i, from the output's own order: the entries
// pass through the driver, which may write anything into them.
int32_t ChannelOf(const AsioOutput* out, int32_t i) { return i < out->inputs ? i : i - out->inputs; }

// The format picks the conversion route: positive values go through the core, kFloat64 through a
// plain cast. A width of 0 marks an unknown type, for which the converters touch no memory.
struct SampleKind {
    int32_t format;  // SoundFormat, or kFloat64; 0 for none
    uint8_t width;   // bytes per sample
    uint8_t bigEndian;
    uint8_t aligned;  // a 32-bit word carrying fewer bits: silence only
};

// The little-endian types repeat the order of the big-endian ones from ASIO_INT16_LSB on, so one
// table serves both once the offset is taken off. For example, type 1 is big-endian 24-bit PCM, 3
// bytes wide, and ASIO_INT16_LSB + 1 is the same in little-endian.
SampleKind KindOf(int32_t type) {
    bool big = type < ASIO_INT16_LSB;
    switch (big ? type : type - ASIO_INT16_LSB) {
    case 0:
        return {SOUND_FORMAT_PCM16, 2, big, 0};
    case 1:
        return {SOUND_FORMAT_PCM24, 3, big, 0};
    case 2:
        return {SOUND_FORMAT_PCM32, 4, big, 0};
    case 3:
        return {SOUND_FORMAT_PCMFLOAT, 4, big, 0};
    case 4:
        return {kFloat64, 8, big, 0};
    case 8:
    case 9:
    case 10:
    case 11:
        return {0, 4, big, 1};
    default:
        return {0, 0, big, 0};
    }
}

void Swap(uint8_t* bytes, int width) { std::reverse(bytes, bytes + width); }

// One sample of any kind but the aligned ones.
float SampleToFloat(const SampleKind& kind, const uint8_t* at) {
    // Eight bytes hold the widest kind, the 64-bit float. Working on a copy leaves the driver's
    // buffer unchanged by the swap and needs no alignment of the source.
    uint8_t bytes[8];
    std::memcpy(bytes, at, kind.width);
    if (kind.bigEndian)
        Swap(bytes, kind.width);
    if (kind.format == kFloat64) {
        double value;
        std::memcpy(&value, bytes, sizeof(value));
        return float(value);
    }
    float value = 0.0f;
    TonalFormatConvert(&value, bytes, SOUND_FORMAT_PCMFLOAT, kind.format, 1, 1, 1, 1.0f);
    return value;
}

// The mirror of SampleToFloat: the value is first converted in the machine's own byte order, and
// the finished bytes are then reversed for big-endian types.
void FloatToSample(const SampleKind& kind, float value, uint8_t* at) {
    uint8_t bytes[8];
    if (kind.format == kFloat64) {
        double wide = value;
        std::memcpy(bytes, &wide, sizeof(wide));
    } else {
        TonalFormatConvert(bytes, &value, kind.format, SOUND_FORMAT_PCMFLOAT, 1, 1, 1, 1.0f);
    }
    if (kind.bigEndian)
        Swap(bytes, kind.width);
    std::memcpy(at, bytes, kind.width);
}

// Serve reads these arrays without checking them for null, so this must run only when no buffer
// switch can reach the output any more.
void FreeArrays(AsioOutput* out) {
    TONAL_FREE(out->buffers);
    TONAL_FREE(out->channels);
    out->buffers = nullptr;
    out->channels = nullptr;
    if (out->mix)
        TONAL_FREE(out->mix);
    out->mix = nullptr;
}

// Builds the driver list on first need, so the drivers can be counted and named before Init. Close
// drops the list, and the next query builds a new one.
TonalResult MakeDrivers(AsioOutput* out) {
    if (out->drivers)
        return RESULT_OK;
    return AsioDriverListCreate(&out->drivers) == RESULT_OK ? RESULT_OK : RESULT_MEMORY;
}

// The driver's thread ----------------------------------------------------------

// The input channels into the record ring. Runs under the DSP lock: a record
// start replaces the ring while no recording is active.
void Record(AsioOutput* out, int32_t index) {
    const SoundI* sound = out->recordSound;
    const uint32_t size = uint32_t(out->preferredSize);
    // A buffer is recorded whole or not at all. RecordStart makes the ring a multiple of the
    // buffer size, so the writes end exactly at its end: with 512-sample buffers and a ring of
    // 1024, they start at 0 and 512.
    if (!out->recordActive || !sound || !out->ring || out->ringWrite + size > out->recordRingLength)
        return;
    for (int32_t i = 0; i < out->inputs; i++) {
        const AsioBufferInfo& b = out->buffers[i];
        const int32_t channel = ChannelOf(out, i);
        if (channel >= sound->channels || !b.buffers[index])
            continue;
        // Each input goes to its own slot in the interleaved frames. With a stereo sound and
        // ringWrite at 512, input 1 starts at float 512 * 2 + 1 = 1025 and steps by 2. Inputs
        // beyond the sound's channels are dropped.
        float* at = out->ring + size_t(out->ringWrite) * uint32_t(sound->channels) + uint32_t(channel);
        OutputAsioToFloat(out->channels[i].type, b.buffers[index], at, size, sound->channels);
    }
    out->ringWrite += size;
    // Without the loop flag the position stays at the ring's length. That keeps further buffers
    // out and is the mark EndFilledRecording looks for.
    if (out->ringWrite >= out->recordRingLength && out->recordLoop)
        out->ringWrite = 0;
}

// A ring filled without the loop flag ends the recording, once the mix has
// pumped its last buffer into the sound; the system's update stops it then.
void EndFilledRecording(AsioOutput* out) {
    if (out->recordActive && !out->recordLoop && out->ringWrite >= out->recordRingLength)
        out->recordActive = 0;
}

// Serves one half of the driver's double buffer, on the driver's thread. The inputs are recorded
// before the mix, so that the pump inside the mixer read finds the new buffer already in the ring.
void Serve(AsioOutput* out, int32_t index) {
    SystemI* system = out->system;
    int32_t channels = 0;
    if (system->getSoftwareFormat(nullptr, nullptr, &channels, nullptr, nullptr, nullptr) != RESULT_OK)
        return;
    channels = std::min(channels, out->mixChannels);
    system->lockDsp();
    Record(out, index);
    system->unlockDsp();
    uint32_t size = uint32_t(out->preferredSize);
    TonalResult mixed = out->state.readFromMixer(&out->state, out->mix, size);
    system->lockDsp();
    EndFilledRecording(out);
    system->unlockDsp();
    // A failed mix leaves the mix buffer without a valid block, so nothing is converted from it.
    if (mixed != RESULT_OK)
        return;
    int32_t k = 0;
    for (int32_t i = out->inputs; i < out->inputs + out->outputs; i++) {
        const AsioBufferInfo& b = out->buffers[i];
        if (ChannelOf(out, i) >= channels || !b.buffers[index])
            continue;
        // The map is indexed by the outputs actually served, not by driver channel, and it covers
        // the first 16 of them.
        int32_t source = k < 16 ? out->system->reserved4[k] : kNoSource;
        k++;
        int32_t type = out->channels[i].type;
        // An entry outside the mixed channels means silence: with a stereo mix, entry 1 plays the
        // right-hand float of each frame, while kNoSource, 8, is not below 2 and the output is
        // zeroed.
        if (source >= 0 && source < channels)
            OutputAsioFromFloat(type, out->mix + source, channels, b.buffers[index], size);
        else
            OutputAsioSilence(type, b.buffers[index], size);
    }
    // Tells the driver that the output data is complete, so it has to come after the last channel
    // is written.
    if (out->outputReady)
        AsioOutputReady();
}

// Both buffer switch callbacks end up here. The index comes from the driver and selects one of two
// buffer pointers, so any other value is ignored, as is a switch that arrives while no output is
// being served.
AsioTime* BufferSwitchTimeInfo(AsioTime*, int32_t index, int32_t) {
    if (s_served && (index == 0 || index == 1))
        Serve(s_served, index);
    return nullptr;
}

// The callback for drivers that pass no time: it builds one and takes the same path as the other.
void BufferSwitch(int32_t index, int32_t directProcess) {
    AsioTime time = {};
    if (AsioGetSamplePosition(&time.samplePosition, &time.systemTime) == 0)
        time.flags = 3;
    BufferSwitchTimeInfo(&time, index, directProcess);
}

void SampleRateDidChange(double) {}

int32_t Message(int32_t selector, int32_t value, void*, double*) { return OutputAsioMessage(selector, value); }

// Operations -----------------------------------------------------------------

TonalResult GetNumDrivers(OutputState* state, int32_t* count) {
    AsioOutput* out = AsioOf(state);
    if (MakeDrivers(out) != RESULT_OK)
        return RESULT_MEMORY;
    *count = out->drivers->count;
    return RESULT_OK;
}

TonalResult GetDriverName(OutputState* state, int32_t driver, char* name, int32_t length) {
    AsioOutput* out = AsioOf(state);
    // With nowhere to write a name there is nothing to look up, so the list is not built for it.
    if (!name || length <= 0)
        return RESULT_OK;
    if (MakeDrivers(out) != RESULT_OK)
        return RESULT_MEMORY;
    AsioDriverListGetName(out->drivers, driver, name, length);
    return RESULT_OK;
}

// Only answers whether there is a driver at all: the driver number is ignored and the capability
// word is not written.
TonalResult GetDriverCaps(OutputState* state, int32_t, uint32_t*) {
    AsioOutput* out = AsioOf(state);
    if (MakeDrivers(out) != RESULT_OK)
        return RESULT_MEMORY;
    return out->drivers->count > 0 ? RESULT_OK : RESULT_PLUGIN_RESOURCE;
}

TonalResult Close(OutputState* state);

// Returns at the first failure and leaves what it has acquired so far; Init then calls Close to
// let go of it. The calls follow the order ASIO needs: load, initialise, query sizes and channels,
// then create the buffers.
TonalResult InitSteps(AsioOutput* out, int32_t driver, int32_t* rate, int32_t channels, int32_t* format,
                      void* extra) {
    if (MakeDrivers(out) != RESULT_OK)
        return RESULT_MEMORY;
    if (out->drivers->count == 0)
        return RESULT_OUTPUT_INIT;
    char name[256];
    // A negative driver number selects the first in the list.
    if (AsioDriverListGetName(out->drivers, driver < 0 ? 0 : driver, name, sizeof(name)) != 0 ||
        !AsioDriverListLoad(out->drivers, name))
        return RESULT_OUTPUT_INIT;
    *format = SOUND_FORMAT_PCMFLOAT;
    AsioDriverInfo info = {};
    // The driver takes this as its system reference, which on Windows is the application's window
    // handle.
    info.systemReference = extra;
    double sampleRate = 0.0;
    if (AsioInit(&info) != 0 ||
        AsioGetBufferSize(&out->minimumSize, &out->maximumSize, &out->preferredSize, &out->granularity) != 0 ||
        AsioGetSampleRate(&sampleRate) != 0)
        return RESULT_OUTPUT_INIT;
    // The range test is written as a negated "inside" check so that a NaN rate is refused too:
    // comparisons with NaN are false. It also keeps the conversion to an integer below within
    // range; a fraction is cut off, so 44100.5 becomes 44100.
    if (!(sampleRate >= 1.0 && sampleRate <= kMaxRate) || out->preferredSize <= 0 ||
        out->preferredSize > kMaxBufferSamples)
        return RESULT_OUTPUT_INIT;
    *rate = out->rate = int32_t(sampleRate);
    out->outputReady = AsioOutputReady() == 0;
    if (AsioGetChannels(&out->inputs, &out->outputs) != 0 || out->inputs < 0 || out->outputs < 0 ||
        out->inputs > kMaxChannels || out->outputs > kMaxChannels || channels <= 0 || channels > kMaxChannels)
        return RESULT_OUTPUT_INIT;
    int32_t total = out->inputs + out->outputs;
    out->buffers = static_cast<AsioBufferInfo*>(TONAL_CALLOC(sizeof(AsioBufferInfo) * uint32_t(total)));
    out->channels = static_cast<AsioChannelInfo*>(TONAL_CALLOC(sizeof(AsioChannelInfo) * uint32_t(total)));
    out->mixChannels = channels;
    // The limits checked above keep this product within 32 bits: at most 65536 samples * 1024
    // channels * 4 bytes = 268435456.
    out->mix = static_cast<float*>(TONAL_CALLOC(uint32_t(out->preferredSize) * uint32_t(channels) * sizeof(float)));
    if (!out->buffers || !out->channels || !out->mix) {
        FreeArrays(out);
        return RESULT_MEMORY;
    }
    for (int32_t i = 0; i < total; i++) {
        out->buffers[i].isInput = i < out->inputs;
        out->buffers[i].channel = ChannelOf(out, i);
    }
    out->callbacks = {BufferSwitch, SampleRateDidChange, Message, BufferSwitchTimeInfo};
    // Set before the next call gives the driver the callbacks, since they reach the output only
    // through this pointer.
    s_served = out;
    if (AsioCreateBuffers(out->buffers, total, out->preferredSize, &out->callbacks) != 0) {
        FreeArrays(out);
        return RESULT_OUTPUT_CREATE_BUFFER;
    }
    // Set only once creation has succeeded, so that Close never disposes of buffers that were not
    // made.
    out->buffersCreated = 1;
    out->channelNames = static_cast<const char**>(TONAL_CALLOC(sizeof(char*) * uint32_t(total)));
    if (!out->channelNames)
        return RESULT_MEMORY;
    out->channelNameCount = 0;
    for (int32_t i = 0; i < total; i++) {
        AsioChannelInfo& c = out->channels[i];
        // The channel number and direction are the question put to the driver; the sample type and
        // name are its answer.
        c.channel = ChannelOf(out, i);
        c.isInput = i < out->inputs;
        if (AsioGetChannelInfo(&c) != 0)
            break;
        // Forces an end onto the name, because the driver fills the field and the name list hands
        // it out as a C string.
        c.name[sizeof(c.name) - 1] = 0;
        if (!c.isInput)
            out->channelNames[out->channelNameCount++] = c.name;
    }
    return RESULT_OK;
}

TonalResult Init(OutputState* state, int32_t driver, uint32_t, int32_t* rate, int32_t channels, int32_t* format,
                 int32_t, int32_t, void* extra) {
    // The system closes only outputs that initialised: a failure lets go of the driver here.
    TonalResult result = InitSteps(AsioOf(state), driver, rate, channels, format, extra);
    if (result != RESULT_OK)
        Close(state);
    return result;
}

TonalResult Close(OutputState* state) {
    AsioOutput* out = AsioOf(state);
    // A driver may switch once more while it lets go of its buffers: nothing serves it then.
    if (s_served == out)
        s_served = nullptr;
    // The driver gives up its buffers before the arrays describing them are freed and before
    // AsioExit ends the session they belong to.
    if (out->buffersCreated)
        AsioDisposeBuffers();
    out->buffersCreated = 0;
    FreeArrays(out);
    AsioExit(out->drivers);
    AsioDriverListDestroy(out->drivers);
    out->drivers = nullptr;
    if (out->channelNames)
        TONAL_FREE(out->channelNames);
    out->channelNames = nullptr;
    out->channelNameCount = 0;
    if (out->ring)
        TONAL_FREE(out->ring);
    out->ring = nullptr;
    return RESULT_OK;
}

// The handle is the driver list itself, which is null until a query or Init has built it.
TonalResult GetHandle(OutputState* state, void** handle) {
    *handle = AsioOf(state)->drivers;
    return RESULT_OK;
}

TonalResult Start(OutputState*) { return AsioStart() == 0 ? RESULT_OK : RESULT_OUTPUT_DRIVER_CALL; }

TonalResult Stop(OutputState*) { return AsioStop() == 0 ? RESULT_OK : RESULT_OUTPUT_DRIVER_CALL; }

// Recording ------------------------------------------------------------------

TonalResult RecordGetNumDrivers(OutputState* state, int32_t* count) {
    if (!count)
        return RESULT_INVALID_PARAM;
    if (MakeDrivers(AsioOf(state)) != RESULT_OK)
        return RESULT_MEMORY;
    *count = 1;
    return RESULT_OK;
}

TonalResult RecordGetDriverInfo(OutputState* state, int32_t driver, char* name, int32_t length, void*) {
    AsioOutput* out = AsioOf(state);
    if (driver != 0)
        return RESULT_INVALID_PARAM;
    if (MakeDrivers(out) != RESULT_OK)
        return RESULT_MEMORY;
    if (name && length > 0) {
        // Emptied first, so the caller has a terminated string even if the lookup writes nothing.
        name[0] = 0;
        AsioDriverListGetName(out->drivers, 0, name, length);
    }
    return RESULT_OK;
}

// Allocates a fresh ring for the target's channel count. The channel count must be positive, since
// it scales the ring and every index into it.
TonalResult RecordStart(OutputState* state, int32_t, void* sound, int32_t loop) {
    AsioOutput* out = AsioOf(state);
    const SoundI* target = static_cast<const SoundI*>(sound);
    if (!target || target->channels <= 0)
        return RESULT_INVALID_PARAM;
    out->recordLoop = loop != 0;
    // The inputs arrive at the driver's rate in float; the pump converts them into the sound.
    out->recordFormat = SOUND_FORMAT_PCMFLOAT;
    out->recordRate = out->rate;
    // Two driver buffers, or when the pump resamples, whole buffers beyond what it
    // waits for: the buffer switch adds one before each read from the mixer.
    const uint32_t size = uint32_t(out->preferredSize);
    const uint32_t demand = OutputRecordDemand(out, out->rate, target);
    // The demand is rounded up to whole buffers and one is added. With 512-sample buffers, a
    // demand of 1500 gives 3 + 1 = 4 buffers, or 2048 samples; a demand of 0 gives 0 + 1, which
    // the minimum raises to 2, or 1024 samples.
    const uint64_t buffers = std::max<uint64_t>(2, (uint64_t(demand) + size - 1) / size + 1);
    const uint64_t bytes = buffers * size * uint32_t(target->channels) * sizeof(float);
    if (out->ring)
        TONAL_FREE(out->ring);
    // Pointer and length are cleared before the steps that can fail, so that after a failure
    // Record skips its work and RecordLock reports an error instead of using the old ring.
    out->ring = nullptr;
    out->recordRingLength = 0;
    // The size is computed in 64 bits so that an oversized ring is refused here rather than cut
    // short by the 32-bit casts below.
    if (bytes > UINT32_MAX)
        return RESULT_MEMORY;
    out->ring = static_cast<float*>(TONAL_CALLOC(uint32_t(bytes)));
    if (!out->ring)
        return RESULT_MEMORY;
    out->recordRingLength = uint32_t(buffers * size);
    out->ringWrite = 0;
    return RESULT_OK;
}

// The ring stays allocated after a stop; the next RecordStart or Close frees it.
TonalResult RecordStop(OutputState*) { return RESULT_OK; }

// The position is in samples per channel. In a looping recording it returns to 0 at the end of the
// ring; otherwise it rests at the ring's length once full.
TonalResult RecordGetPosition(OutputState* state, uint32_t* position) {
    if (!position)
        return RESULT_INVALID_PARAM;
    *position = AsioOf(state)->ringWrite;
    return RESULT_OK;
}

TonalResult RecordLock(OutputState* state, uint32_t offset, uint32_t length, void** first, void** second,
                       uint32_t* firstLength, uint32_t* secondLength) {
    AsioOutput* out = AsioOf(state);
    if (!out->recordSound || !out->ring) {
        *first = *second = nullptr;
        *firstLength = *secondLength = 0;
        return RESULT_INTERNAL;
    }
    // The helper takes the ring as bytes: 1024 stereo float samples make 1024 * 2 * 4 = 8192.
    uint32_t bytes = out->recordRingLength * uint32_t(out->recordSound->channels) * uint32_t(sizeof(float));
    return OutputRingRecordLock(reinterpret_cast<uint8_t*>(out->ring), bytes, offset, length, first, second,
                                firstLength, secondLength);
}

TonalResult RecordUnlock(OutputState*, void*, void*, uint32_t, uint32_t) { return RESULT_OK; }

}  // namespace

int32_t OutputAsioMessage(int32_t selector, int32_t value) {
    switch (selector) {
    case 1:  // is the selector supported
        // Here the value is itself a selector being asked about: 3 is answered with 1, 4 with 0.
        return value == 2 || value == 3 || (value >= 5 && value <= 9);
    case 2:  // engine version
        return 2;
    case 3:
    case 5:
    case 6:
    case 7:
        return 1;
    default:
        return 0;
    }
}

// Reads a tightly packed driver channel and writes every stride-th float, so stride 2 fills floats
// 0, 2, 4. Little-endian kinds known to the core are converted in one call; big-endian ones and
// 64-bit floats go sample by sample. Aligned kinds give zeros, and an unknown type writes nothing.
void OutputAsioToFloat(int32_t type, const void* in, float* out, uint32_t count, int32_t stride) {
    SampleKind kind = KindOf(type);
    const uint8_t* from = static_cast<const uint8_t*>(in);
    if (kind.aligned) {
        for (uint32_t i = 0; i < count; i++)
            out[size_t(i) * uint32_t(stride)] = 0.0f;
    } else if (kind.format > 0 && !kind.bigEndian) {
        TonalFormatConvert(out, in, SOUND_FORMAT_PCMFLOAT, kind.format, count, stride, 1, 1.0f);
    } else if (kind.width) {
        for (uint32_t i = 0; i < count; i++)
            out[size_t(i) * uint32_t(stride)] = SampleToFloat(kind, from + size_t(i) * kind.width);
    }
}

// The same routes in the other direction: here the stride steps through the interleaved input and
// the driver's channel is packed. Aligned kinds come out as silence.
void OutputAsioFromFloat(int32_t type, const float* in, int32_t stride, void* out, uint32_t count) {
    SampleKind kind = KindOf(type);
    uint8_t* to = static_cast<uint8_t*>(out);
    if (kind.aligned) {
        OutputAsioSilence(type, out, count);
    } else if (kind.format > 0 && !kind.bigEndian) {
        TonalFormatConvert(out, in, kind.format, SOUND_FORMAT_PCMFLOAT, count, 1, stride, 1.0f);
    } else if (kind.width) {
        for (uint32_t i = 0; i < count; i++)
            FloatToSample(kind, in[size_t(i) * uint32_t(stride)], to + size_t(i) * kind.width);
    }
}

// Zero bytes mean a zero sample in signed PCM and in floats alike, so only the width matters: 512
// samples of 24 bits clear 1536 bytes. An unknown type has width 0 and clears none.
void OutputAsioSilence(int32_t type, void* out, uint32_t count) {
    std::memset(out, 0, size_t(count) * KindOf(type).width);
}

OutputDescription* OutputAsioGetDescription() {
    // Filled in once, on the first call, and shared by later callers. Fields not set here stay
    // zero or null.
    static OutputDescription s_description = [] {
        OutputDescription d = {};
        d.name = "Tonal ASIO Output";
        d.version = OUTPUT_VERSION;
        // No polling: the driver's buffer switches pull from the mixer.
        d.polling = 0;
        d.getNumDrivers = GetNumDrivers;
        d.getDriverName = GetDriverName;
        d.getDriverCaps = GetDriverCaps;
        d.init = Init;
        d.close = Close;
        d.getHandle = GetHandle;
        d.type = OUTPUT_ASIO;
        // The instance has to be a whole AsioOutput, because AsioOf casts the state's Output down
        // to it.
        d.instanceSize = sizeof(AsioOutput);
        d.start = Start;
        d.stop = Stop;
        d.recordGetNumDrivers = RecordGetNumDrivers;
        d.recordGetDriverInfo = RecordGetDriverInfo;
        d.recordStart = RecordStart;
        d.recordStop = RecordStop;
        d.recordGetPosition = RecordGetPosition;
        d.recordLock = RecordLock;
        d.recordUnlock = RecordUnlock;
        return d;
    }();
    return &s_description;
}

}  // namespace tonal
