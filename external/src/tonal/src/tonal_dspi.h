// DSP units and the network they form: a unit reads its inputs through
// connections and is read by its outputs, one block at a time from the soundcard
// unit at the root. Structural changes from other threads are queued as commands
// under the command-queue lock and carried out by the mixer between blocks.
#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_dsp_connection.h"
#include "external/src/tonal/src/tonal_dsp_desc.h"
#include "external/src/tonal/src/tonal_link.h"

namespace tonal {

class SystemI;
struct DspEffectHost;

enum DspFlags : uint32_t {
    DSP_FLAG_READ = 0x1,      // read in this block; later readers take the cached result
    DSP_FLAG_ACTIVE = 0x2,
    DSP_FLAG_BYPASS = 0x4,
    DSP_FLAG_FINISHED = 0x8,  // silent, skipped by its readers
    DSP_FLAG_READING = 0x10,
    DSP_FLAG_IN_CHAIN = 0x20,  // below a channel's head unit
    DSP_FLAG_DISCONNECT_PENDING = 0x100,
};

constexpr int32_t DSP_TREE_LEVELS = 128;

// Kinds of the deferred structural commands.
enum DspCommandKind : int32_t {
    DSP_COMMAND_CONNECT = 0,         // from inside the library: no loop check
    DSP_COMMAND_CONNECT_CHECKED = 1,  // from the public add input
    DSP_COMMAND_DISCONNECT = 2,
    DSP_COMMAND_DISCONNECT_INPUTS = 3,
    DSP_COMMAND_DISCONNECT_OUTPUTS = 4,
    DSP_COMMAND_DISCONNECT_ALL = 5,
};

struct DspCommand {
    TonalLink node;
    class DSPI* unit;
    class DSPI* other;
    DSPConnection* connection;
    int32_t kind;
    int32_t reserved;
};

constexpr int32_t DSP_COMMANDS = 1024;

// One node of the DSP network: what every unit of sound processing is.
class DSPI {
public:
    DSPI();
    virtual ~DSPI() = default;

    static DSPI* FromState(DspState* state) { return static_cast<DSPI*>(state->instance); }

    // Slot 1: the base class has no way of reading.
    virtual TonalResult read(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                             int32_t speakerMode);
    TonalResult execute(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                        int32_t speakerMode) {
        return read(in, out, length, channels, outChannels, speakerMode);
    }
    virtual TonalResult setup(const DspDescription* description);
    virtual TonalResult setPosition(uint32_t position, bool recurse);
    virtual TonalResult release(bool freeMemory);
    // Adds this block of the unit into `target` through `via` as a read and
    // the connection's mix would, without a block of its own between them
    // (clearing `target` first when asked), and leaves in lastOutputChannels
    // the channels the read would have given; answers false, having done
    // nothing, where it cannot.
    virtual bool mixInto(float* target, DSPConnection* via, int32_t channels, uint32_t length, bool clear);
    TonalResult getSystem(SystemI** out) const;
    TonalResult addInput(DSPI* input, DSPConnection** connection);
    TonalResult remove(bool protect);
    TonalResult reset();
    TonalResult setParameter(int32_t index, float value);
    TonalResult getParameter(int32_t index, float* value, char* text, int32_t textLength);
    TonalResult getNumParameters(int32_t* count) const;
    TonalResult getParameterInfo(int32_t index, char* name, char* label, char* description, int32_t descriptionLength,
                                 float* minimum, float* maximum) const;
    TonalResult showConfigDialog(void* window, bool show);
    TonalResult getInfo(char* name, uint32_t* version, int32_t* channels, int32_t* dialogWidth,
                        int32_t* dialogHeight) const;
    TonalResult getType(int32_t* type) const;
    TonalResult setDefaults(float frequency, float volume, float pan, int32_t priority);
    TonalResult getDefaults(float* frequency, float* volume, float* pan, int32_t* priority) const;
    TonalResult setUserData(void* data);
    TonalResult getUserData(void** data) const;

    void setDescriptionUserData(void* data) { description.userData = data; }

    // The network (deferred and direct structural changes, levels, blocks).
    TonalResult addInputQueued(DSPI* input, DSPConnection** connection, const DSPConnection* levels, int32_t kind);
    TonalResult connect(DSPI* input, bool loopCheck, DSPConnection* connection, bool protect);
    TonalResult disconnect(DSPI* input, DSPConnection* connection, bool protect);
    TonalResult queueDisconnect(DSPI* other);
    TonalResult queueDisconnectAll(bool inputs, bool outputs);
    TonalResult disconnectAll(bool inputs, bool outputs, bool protect);
    TonalResult getInput(int32_t index, DSPI** unit, DSPConnection** connection, bool protect);
    TonalResult getOutput(int32_t index, DSPI** unit, DSPConnection** connection, bool protect);
    TonalResult getNumInputs(int32_t* count, bool protect);
    TonalResult getNumOutputs(int32_t* count, bool protect);
    TonalResult setFinished(bool finished, bool immediate);
    void endOfBlock();
    TonalResult updateLevel(int32_t level);

    TonalLink link;  // in the system's list of units
    SystemI* system = nullptr;
    DspState state = {};
    TonalLink inputs;
    TonalLink outputs;
    int32_t inputCount = 0;
    int32_t outputCount = 0;
    void* ownBuffer = nullptr;
    void* userData = nullptr;
    int32_t treeLevel = -1;
    int32_t lastOutputChannels = 0;
    DspDescription description = {};
    float defaultVolume = 1.0f;
    float defaultFrequency = 44100.0f;
    float defaultPan = 0.0f;
    int32_t defaultPriority = 128;
    float* mixBuffer = nullptr;
    uint32_t flags = 0;
    uint8_t* finishedRequest;
    uint8_t finishedByte = 0;
    void* vstPlugin = nullptr;
    TonalLink* vstEntry = nullptr;  // in the system's list of VST units
    void* winampPlugin = nullptr;

protected:
    TonalResult callbackPrelude();
    bool reaches(const DSPI* unit) const;
    int32_t height(int32_t limit) const;
    float* levelBuffer(int32_t level) const;
    TonalResult takeCommand(DspCommand** command);
    TonalResult queue(int32_t kind, DSPI* other, DSPConnection* connection);
};

// A plain unit driven by its description's callbacks, with a capture ring.
class DSPFilter : public DSPI {
public:
    TonalResult read(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                     int32_t speakerMode) override;
    TonalResult release(bool freeMemory) override;
    // A unit that only passes its one input on lets the input mix itself.
    bool mixInto(float* target, DSPConnection* via, int32_t channels, uint32_t length, bool clear) override;

    TonalResult setCaptureLength(uint32_t length);
    TonalResult getCapture(float** buffer, uint32_t* writePosition, uint32_t* length) const;
    TonalResult freeCapture();

    float* captureBuffer = nullptr;
    uint32_t captureWrite = 0;
    uint32_t captureLength = 0;
    int32_t cachedOutputChannels = 0;

private:
    void capture(const float* data, uint32_t length, int32_t channels);
};

// An effect's own fields follow the unit at a 16-byte boundary.
constexpr uint32_t DspEffectOffset() {
    return (uint32_t(sizeof(DSPFilter)) + 15u) & ~15u;
}
template <typename T>
constexpr uint32_t DspEffectInstanceSize() {
    return DspEffectOffset() + uint32_t(sizeof(T));
}
template <typename T>
T* DspEffect(DspState* state) {
    return reinterpret_cast<T*>(static_cast<char*>(state->instance) + DspEffectOffset());
}

// What the built-in effects reach through their state: the unit's plug-in
// data and speaker mask, its system's format and DSP lock.
const DspEffectHost* DspNodeEffectHost();

// Builds a unit of the description's class; an object passed in is used
// instead of a new allocation.
TonalResult DspCreate(SystemI* system, const DspDescription* description, DSPI** dsp);

// Runs the deferred structural commands, oldest first.
TonalResult DspExecutePending(SystemI* system, bool networkLock);
void DspCommandQueueInit(SystemI* system);

}  // namespace tonal
