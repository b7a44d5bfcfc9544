// The output plug-in interface and the output base: what every output back-end
// describes of itself (OutputDescription and its type numbers), the state the core
// hands it, and the base that owns the mix ring, runs the mixer thread or the
// polled pass and records into a sound. The platform outputs (win32/src/outputs)
// and the core's own (no sound, WAV writer, software, emulated) are built on it.
#pragma once

#include <cstdint>
#include <cstring>

#include "external/src/tonal/win32/src/tonal_result.h"
#include "external/src/tonal/src/tonal_thread.h"

namespace tonal {

class DSPResampler;
class Sample;
class SoundI;
struct CodecWaveFormat;
class SystemI;
struct OutputState;

// The output type numbers.
enum OutputType : int32_t {
    OUTPUT_AUTODETECT = 0,
    OUTPUT_NOSOUND = 2,
    OUTPUT_NOSOUND_NRT = 4,
    OUTPUT_WAVWRITER_NRT = 5,
    OUTPUT_DSOUND = 6,
    OUTPUT_WINMM = 7,
    OUTPUT_OPENAL = 8,
    OUTPUT_WASAPI = 9,
    OUTPUT_ASIO = 10,
    OUTPUT_SOFTWARE = -2,
};

// What a back-end offers: 39 words, unset operations null.
struct OutputDescription {
    const char* name;
    uint32_t version;
    int32_t polling;
    TonalResult (*getNumDrivers)(OutputState* state, int32_t* count);
    TonalResult (*getDriverName)(OutputState* state, int32_t driver, char* name, int32_t length);
    TonalResult (*getDriverCaps)(OutputState* state, int32_t driver, uint32_t* caps);
    TonalResult (*init)(OutputState* state, int32_t driver, uint32_t flags, int32_t* rate, int32_t channels,
                        int32_t* format, int32_t blockLength, int32_t blockCount, void* extra);
    TonalResult (*close)(OutputState* state);
    TonalResult (*update)(OutputState* state);
    TonalResult (*getHandle)(OutputState* state, void** handle);
    TonalResult (*getPosition)(OutputState* state, uint32_t* position);
    TonalResult (*lock)(OutputState* state, uint32_t offset, uint32_t length, void** first, void** second,
                        uint32_t* firstLength, uint32_t* secondLength);
    TonalResult (*unlock)(OutputState* state, void* first, void* second, uint32_t firstLength,
                          uint32_t secondLength);
    OutputDescription* next;  // registry links (reserved words in a description)
    OutputDescription* prev;
    uint32_t reserved15;
    int32_t type;
    uint32_t instanceSize;
    uint32_t reserved18;
    int32_t (*sampleMaxChannels)(OutputState* state, uint32_t mode, int32_t format);
    TonalResult (*getDriverInfo)(OutputState* state, int32_t driver, char* name, int32_t length, void* guid);
    TonalResult (*getDriverCapsEx)(OutputState* state, int32_t driver, uint32_t* caps, int32_t* minFrequency,
                                   int32_t* maxFrequency, int32_t* speakerMode);
    TonalResult (*getDriverCapsEx2)(OutputState* state, int32_t driver, uint32_t* caps, int32_t* minFrequency,
                                    int32_t* maxFrequency, int32_t* speakerMode, int32_t* channels2D,
                                    int32_t* channels3D, int32_t* channelsTotal);
    TonalResult (*initEx)(OutputState* state, int32_t driver, uint32_t flags, int32_t* rate, int32_t channels,
                          int32_t* format, int32_t* speakerMode, int32_t blockLength, int32_t blockCount,
                          void* reserved1, void* reserved2, void* extra);
    TonalResult (*start)(OutputState* state);
    TonalResult (*stop)(OutputState* state);
    uint32_t reserved26;
    // A sample in the back-end's memory; a null wave format makes only the object.
    TonalResult (*createSample)(OutputState* state, uint32_t mode, const CodecWaveFormat* wave, Sample** sample);
    void* getHardwareMemory;
    TonalResult (*postMix)(OutputState* state);
    TonalResult (*recordGetNumDrivers)(OutputState* state, int32_t* count);
    TonalResult (*recordGetDriverInfo)(OutputState* state, int32_t driver, char* name, int32_t length, void* guid);
    TonalResult (*recordGetDriverCaps)(OutputState* state, int32_t driver, uint32_t* caps, int32_t* minFrequency,
                                       int32_t* maxFrequency);
    TonalResult (*recordStart)(OutputState* state, int32_t driver, void* sound, int32_t loop);
    TonalResult (*recordStop)(OutputState* state);
    TonalResult (*recordGetPosition)(OutputState* state, uint32_t* position);
    TonalResult (*recordLock)(OutputState* state, uint32_t offset, uint32_t length, void** first, void** second,
                              uint32_t* firstLength, uint32_t* secondLength);
    TonalResult (*recordUnlock)(OutputState* state, void* first, void* second, uint32_t firstLength,
                                uint32_t secondLength);
    void* setReverbProperties;
    void* module;  // owning module (freed when unregistered)
};

constexpr uint32_t OUTPUT_VERSION = 0x00010100;

struct OutputState {
    void* pluginData;
    TonalResult (*readFromMixer)(OutputState* state, void* buffer, uint32_t length);
};

// The core's side of one back-end. Channel pools arrive with their own
// parts. Plain layout: a back-end finds its object from the state
// at a fixed distance, and its own fields follow the base.
class Output {
public:
    Output() { TonalThreadInit(&mixerThread); }
    TonalResult release();

    static Output* FromState(OutputState* state);

    OutputState state = {};
    void* pool2D = nullptr;
    uint8_t playbackDriversEnumerated = 0;
    uint8_t flag2 = 0;
    SystemI* system = nullptr;
    void* pool3D = nullptr;
    int32_t extraBlocks = 0;
    void* musicGroup = nullptr;
    int32_t hardware2D = 0;
    int32_t hardware3D = 0;
    int32_t hardwareTotal = 0;
    uint8_t recordDriversEnumerated = 0;
    volatile uint8_t recordActive = 0;
    // Recording: the back-end's ring holds `recordFormat` samples of the target
    // sound's channels at `recordRate`; its record start may change all three
    // from the sound's own values when the device records otherwise.
    uint32_t recordWrite = 0;  // samples into the target sound
    uint8_t recordLoop = 0;
    int32_t recordFormat = 0;
    uint32_t recordRead = 0;  // samples into the record ring
    uint32_t recordRingLength = 0;
    SoundI* recordSound = nullptr;
    int32_t recordRate = 0;
    uint8_t recordResample = 0;
    DSPResampler* recordResampler = nullptr;  // reads the ring when the rates differ
    float* recordBuffer = nullptr;            // float work buffer
    uint32_t recordBufferLength = 0;          // its capacity in samples
    // A polled back-end's mixer thread. Kept in every output so that a
    // back-end's own fields always start after the description.
    TonalThread mixerThread;
    uint32_t nextFill = 0;               // the next ring block to fill
    TonalSemaphore mixed = nullptr;      // signalled after every pass when the update drives the thread
    uint8_t signalDriven = 0;
    OutputDescription description = {};
};

// Pulls `length` samples of the mix into `buffer` in the mixer's format: the
// only way mixed sound leaves the DSP network. Every back-end reaches it
// through its state.
TonalResult OutputReadFromMixer(OutputState* state, void* buffer, uint32_t length);

// Recording into a sound through the output's record ring. Start keeps the
// target and starts the back-end; the pump, run by every read from the mixer
// while recording, moves what the ring gained into the sound; when a sound
// without the loop flag is full it clears `recordActive` and the system's
// update stops the back-end.
TonalResult OutputRecordStart(Output* output, int32_t driver, SoundI* sound, bool loop);
TonalResult OutputRecordPump(Output* output);
// Ring samples the pump waits for before it reads a ring at `ringRate` into
// `sound`: none at the sound's own rate, else three resampler blocks. A record
// ring holds more than this plus what arrives between two reads from the mixer.
uint32_t OutputRecordDemand(const Output* output, int32_t ringRate, const SoundI* sound);
// Frees what start made; the back-end has stopped.
void OutputRecordRelease(Output* output);

// Polled back-ends: one pass fills every ring block from the last one filled
// up to the one playing; the mixer thread runs it.
TonalResult OutputPolledMix(Output* output);
TonalResult OutputStartMixerThread(Output* output);
TonalResult OutputStopMixerThread(Output* output);
// How long the mixer thread sleeps between passes, in milliseconds.
uint32_t OutputMixerInterval(int32_t blockLength, int32_t rate);

// Outputs with one software driver that takes every sample format share these.
constexpr uint32_t OUTPUT_CAPS_ALL_FORMATS = 0xFC;  // PCM 8/16/24/32-bit, float, multichannel

inline TonalResult OutputOneDriver(OutputState*, int32_t* count) {
    *count = 1;
    return RESULT_OK;
}

inline TonalResult OutputAllFormatsCaps(OutputState*, int32_t, uint32_t* caps) {
    *caps |= OUTPUT_CAPS_ALL_FORMATS;
    return RESULT_OK;
}

// The driver's name, cut to the caller's length (not terminated when cut).
template <size_t N>
TonalResult OutputCopyDriverName(const char (&text)[N], char* name, int32_t length) {
    if (name && length > 0)
        std::memcpy(name, text, size_t(length) < N ? size_t(length) : N);
    return RESULT_OK;
}

}  // namespace tonal
