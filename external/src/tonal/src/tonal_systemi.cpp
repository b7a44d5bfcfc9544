/*
 * Runs the life of a sound system: creates and lists systems, picks an output plug-in, builds the
 * mixer and the stream thread, does the periodic update and takes it all down again. Systems hang
 * in a ring around a static head. init begins with a partial close and then builds output, mixer,
 * groups, channels, reverbs and locks in that order; a failure on the way ends in a full close,
 * which copes with parts that were not made. The output type, the buffer sizes and the number of
 * software channels are fixed once a system is initialised.
 */
#include "external/src/tonal/src/tonal_systemi.h"

#include <initializer_list>
#include <new>

#include "external/src/tonal/src/tonal_async.h"
#include "external/src/tonal/src/tonal_codec_raw.h"
#include "external/src/tonal/src/tonal_codec_tag.h"
#include "external/src/tonal/src/tonal_codec_wav.h"
#include "external/src/tonal/src/tonal_dsp_effect.h"
#include "external/src/tonal/src/tonal_dsp_oscillator.h"
#include "external/src/tonal/src/tonal_dsp_sfxreverb.h"
#include "external/src/tonal/src/tonal_channel_software.h"
#include "external/src/tonal/src/tonal_dsp_soundcard.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_globals.h"
#include "external/src/tonal/src/tonal_handle.h"
#include "external/src/tonal/src/tonal_output_emulated.h"
#include "external/src/tonal/src/tonal_output_nosound.h"
#include "external/src/tonal/src/tonal_output_select.h"
#include "external/src/tonal/src/tonal_output_software.h"
#include "external/src/tonal/src/tonal_output_wavwriter.h"
#include "external/src/tonal/src/tonal_pcm.h"
#include "external/src/tonal/src/tonal_plugin.h"
#include "external/src/tonal/src/tonal_profile.h"
#include "external/src/tonal/src/tonal_section_lock.h"
#include "external/src/tonal/src/tonal_soundgroupi.h"
#include "external/src/tonal/src/tonal_stream.h"
#include "external/src/tonal/src/tonal_string.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_systemi"

namespace tonal {

void SystemIPlaceDefaultSpeakers(SystemI* system);
void SystemIResetListeners(SystemI* system);

namespace {

// Head of the list of systems: constructed like any system, never initialised.
SystemI* Head() {
    // Built on first use, so the ring exists before anything walks it. The constructor points next
    // and prev at the system itself, which makes an empty ring; walks start at head->next and so
    // do not visit the head.
    static SystemI* head = [] {
        static SystemI system;
        TonalGetGlobals()->systemHead = &system;
        return &system;
    }();
    return head;
}

// One lock for the sound lists of every system. The first init creates it and the full close of
// the last initialised system frees it.
TonalCritSection* s_soundListLock;

// Takes the pointer by reference to clear it, so that a second call finds null and does nothing.
// close relies on this, since it also runs over systems whose init stopped halfway.
void FreeSection(TonalCritSection*& section) {
    if (section)
        TonalCritSectionFree(section);
    section = nullptr;
}

// One pass of the stream thread.
void StreamPass(void* data) {
    // Runs on the stream thread, or straight from update when the system was initialised with
    // INIT_STREAM_FROM_UPDATE.
    auto* system = static_cast<SystemI*>(data);
    system->streamCpu.start();
    StreamSystemPass(system);
    system->streamCpu.stop(95);
}

}  // namespace

// Null before the first init and again once the last initialised system has closed, so fetch it
// anew instead of keeping the pointer.
TonalCritSection* TonalSoundListLock() {
    return s_soundListLock;
}

// Leaves each list empty by pointing it at itself, so that walks and close work on a system that
// was never initialised. The thread record is set up here as well, because close passes it to
// TonalThreadClose even if no thread was started.
SystemI::SystemI() : next(this), prev(this) {
    dspUnits.init();
    dspUnits.owner = nullptr;
    vstUnits.init();
    vstUnits.owner = nullptr;
    DspCommandQueueInit(this);
    channelsInUse.next = channelsInUse.prev = &channelsInUse;
    freeChannels.next = freeChannels.prev = &freeChannels;
    TonalThreadInit(&streamThread);
    SystemIPlaceDefaultSpeakers(this);
    SystemIResetListeners(this);
    setSpeakerMode(SPEAKERMODE_STEREO);
}

SystemI::~SystemI() = default;

bool SystemI::IsListed(const SystemI* system) {
    // Compares addresses and does not look into the candidate, so a pointer to a system already
    // released can be asked about.
    const SystemI* head = Head();
    for (const SystemI* s = head->next; s != head; s = s->next)
        if (s == system)
            return true;
    return false;
}

TonalResult SystemI::Create(SystemI** out) {
    if (!out)
        return RESULT_INVALID_PARAM;
    *out = nullptr;
    void* memory = TONAL_CALLOC(sizeof(SystemI));
    if (!memory)
        return RESULT_MEMORY;
    auto* system = new (memory) SystemI;
    SystemI* head = Head();
    // Finds the lowest free id, counting from 1, with 0 meaning none yet. With ids 1 and 3 in use,
    // used[1] is false and the new system gets id 2.
    bool used[SYSTEM_MAX] = {};
    for (SystemI* s = head->next; s != head; s = s->next)
        if (s->id >= 1 && s->id <= SYSTEM_MAX)
            used[s->id - 1] = true;
    for (int32_t i = 0; i < SYSTEM_MAX && !system->id; ++i)
        if (!used[i])
            system->id = i + 1;
    // Every id is taken. The system is not in the ring yet, so there is nothing to unlink; it was
    // placed into raw memory and needs its destructor and the free as two steps.
    if (!system->id) {
        system->~SystemI();
        TONAL_FREE(system);
        return RESULT_MEMORY;
    }
    // Goes in directly behind the head, so walks meet the newest system first.
    system->next = head->next;
    system->prev = head;
    head->next->prev = system;
    head->next = system;
    *out = system;
    return RESULT_OK;
}

// Writes the result only when the id is found; on failure the caller's pointer keeps its old
// value.
TonalResult SystemI::FindById(int32_t systemId, SystemI** out) {
    SystemI* head = Head();
    for (SystemI* s = head->next; s != head; s = s->next) {
        if (s->id == systemId) {
            *out = s;
            return RESULT_OK;
        }
    }
    return RESULT_INVALID_PARAM;
}

TonalResult SystemI::release() {
    // If close fails the system stays listed and intact as an object, and the caller may try the
    // release again.
    if (initialised) {
        TonalResult result = close(false);
        if (result != RESULT_OK)
            return result;
    }
    // A full close has already dropped the output. This catches one made without init, by
    // setOutput or by a driver query.
    if (output) {
        output->release();
        output = nullptr;
    }
    PluginFactoryRelease(plugins);
    plugins = nullptr;
    geometry.release();  // geometry may be made before init
    // Unlinked while its own links can still be read; after the free below no member may be
    // touched.
    prev->next = next;
    next->prev = prev;
    this->~SystemI();
    TONAL_FREE(this);
    return RESULT_OK;
}

// The registry with the library's own plug-ins, in the order they are tried:
// outputs, codecs, effects, and last the codec that takes whatever it is given.
TonalResult SystemI::registerBuiltins() {
    if (pluginsRegistered)
        return RESULT_OK;
    if (!plugins) {
        TonalResult result = PluginFactoryCreate(&plugins);
        if (result != RESULT_OK)
            return result;
        PluginFactorySetSystem(plugins, this);
        PluginFactorySetPath(plugins, pluginPath);
    }
    // From here each step runs only if the ones before it succeeded, so the first failure is the
    // one returned and the steps after it are skipped.
    TonalResult result = OutputRegisterPlatform(plugins);
    for (OutputGetDescriptionFn get : {OutputWavWriterGetDescription, OutputNoSoundGetDescription,
                                       OutputNoSoundNrtGetDescription})
        if (result == RESULT_OK)
            result = PluginFactoryRegisterOutput(plugins, get(), nullptr, nullptr);
    if (result == RESULT_OK)
        result = PluginFactoryRegisterCodec(plugins, CodecTagGetDescription(), nullptr, nullptr);
    if (result == RESULT_OK)
        result = PluginFactoryRegisterCodec(plugins, CodecWavGetDescription(), nullptr, &wavCodecIndex);
    if (result == RESULT_OK)
        result = PluginFactoryRegisterCodec(plugins, CodecRawGetDescription(), nullptr, nullptr);
    // The effects: the oscillator, the effects in their list's order, the SFX reverb.
    if (result == RESULT_OK)
        result = PluginFactoryRegisterDsp(plugins, TonalDspOscillatorGetDescription(), nullptr, nullptr);
    // The list of effects ends with a null entry; a failed registration ends the loop as well.
    for (const DspGetDescription* effect = DspEffectDescriptions(); result == RESULT_OK && *effect; ++effect)
        result = PluginFactoryRegisterDsp(plugins, (*effect)(), nullptr, nullptr);
    if (result == RESULT_OK)
        result = PluginFactoryRegisterDsp(plugins, TonalDspSfxReverbGetDescription(), nullptr, nullptr);
    if (result == RESULT_OK)
        result = PluginFactoryRegisterCodec(plugins, CodecUserGetDescription(), nullptr, nullptr);
    if (result != RESULT_OK)
        return result;
    // Set only after the whole list went in, so later calls return at the top and do not register
    // anything twice.
    pluginsRegistered = 1;
    return RESULT_OK;
}

TonalResult SystemI::getPluginFactory(PluginFactory** factory) {
    if (!factory)
        return RESULT_INVALID_PARAM;
    TonalResult result = registerBuiltins();
    *factory = result == RESULT_OK ? plugins : nullptr;
    return result;
}

TonalResult SystemI::setOutput(int32_t type) {
    if (initialised)
        return RESULT_INITIALIZED;
    // init and the driver queries pass outputType itself, so an output that is already there is
    // kept. Another type releases the current one first.
    if (output) {
        if (outputType == type)
            return RESULT_OK;
        output->release();
        // Until a match is created below there is no output. If that fails, output stays null
        // while outputType keeps its former value, so the next driver query or init tries that
        // type again.
        output = nullptr;
    }
    TonalResult result = registerBuiltins();
    // Replaces the request by a real type. On success outputType holds that one, not
    // OUTPUT_AUTODETECT.
    if (result == RESULT_OK && type == OUTPUT_AUTODETECT)
        result = OutputDefaultType(&type);
    if (result != RESULT_OK)
        return result;
    int32_t count = 0;
    PluginFactoryGetNumOutputs(plugins, &count);
    for (int32_t i = 0; i < count; ++i) {
        OutputDescription* description;
        PluginFactoryGetOutput(plugins, i, &description);
        if (description->type != type)
            continue;
        result = PluginFactoryCreateOutput(plugins, description, &output);
        if (result != RESULT_OK)
            return result;
        outputPluginIndex = i;
        outputType = description->type;
        return RESULT_OK;
    }
    return RESULT_PLUGIN_MISSING;
}

TonalResult SystemI::getNumDrivers(int32_t* count) {
    if (!count)
        return RESULT_INVALID_PARAM;
    *count = 0;
    // A query before init creates the output on the spot, and the later init then reuses it.
    if (!initialised) {
        TonalResult result = setOutput(outputType);
        if (result != RESULT_OK)
            return result;
    }
    if (!output)
        return RESULT_OK;
    bool changed = false;
    TonalOsDevicesChanged(&changed);
    // Devices came or went, so the marks that say the lists have been made are cleared before the
    // plug-in is asked.
    if (changed) {
        output->playbackDriversEnumerated = 0;
        output->recordDriversEnumerated = 0;
    }
    if (!output->description.getNumDrivers)
        return RESULT_OK;
    // The plug-in is handed nothing but its state, so the function that pulls mixed data has to be
    // in there before the call. The other calls into a plug-in set it for the same reason.
    output->state.readFromMixer = OutputReadFromMixer;
    TonalResult result = output->description.getNumDrivers(&output->state, count);
    if (result != RESULT_OK)
        *count = 0;
    return result;
}

TonalResult SystemI::getDriverInfo(int32_t index, char* name, int32_t length, void* guid) {
    int32_t count = 0;
    TonalResult result = getNumDrivers(&count);
    if (result != RESULT_OK)
        return result;
    // Also covers a missing output: getNumDrivers then reports 0 drivers, each index fails here
    // and output is not followed below.
    if (index < 0 || index >= count)
        return RESULT_INVALID_PARAM;
    output->state.readFromMixer = OutputReadFromMixer;
    if (output->description.getDriverInfo)
        return output->description.getDriverInfo(&output->state, index, name, length, guid);
    // The plainer call knows no identifier, so guid stays as the caller left it.
    if (output->description.getDriverName)
        return output->description.getDriverName(&output->state, index, name, length);
    return RESULT_OK;
}

TonalResult SystemI::getDriverCaps(int32_t index, uint32_t* caps, int32_t* minFrequency, int32_t* maxFrequency,
                                   int32_t* mode) {
    if (initialised)
        return RESULT_INITIALIZED;
    int32_t count = 0;
    TonalResult result = getNumDrivers(&count);
    if (result != RESULT_OK)
        return result;
    if (index < 0 || index >= count)
        return RESULT_INVALID_PARAM;
    uint32_t c = 0;
    int32_t low = 0, high = 0, speaker = SPEAKERMODE_STEREO;
    const OutputDescription& d = output->description;
    output->state.readFromMixer = OutputReadFromMixer;
    // Takes the richest call the plug-in offers. The simpler ones fill in less, and the starting
    // values stand for the rest: with getDriverCaps alone both frequencies come back as 0 and the
    // mode as stereo. getDriverCapsEx2 also writes the hardware channel counts into the output.
    if (d.getDriverCapsEx2)
        result = d.getDriverCapsEx2(&output->state, index, &c, &low, &high, &speaker, &output->hardware2D,
                                    &output->hardware3D, &output->hardwareTotal);
    else if (d.getDriverCapsEx)
        result = d.getDriverCapsEx(&output->state, index, &c, &low, &high, &speaker);
    else if (d.getDriverCaps)
        result = d.getDriverCaps(&output->state, index, &c);
    // The values are handed out even when the plug-in reported an error, so callers must look at
    // the result first.
    if (caps)
        *caps = c;
    if (minFrequency)
        *minFrequency = low;
    if (maxFrequency)
        *maxFrequency = high;
    if (mode)
        *mode = speaker;
    return result;
}

TonalResult SystemI::getOutputInfo(int32_t* driverIndex) {
    if (!driverIndex)
        return RESULT_INVALID_PARAM;
    *driverIndex = driver;
    return RESULT_OK;
}

TonalResult SystemI::getHardwareChannels(int32_t* channels2D, int32_t* channels3D, int32_t* total) {
    int32_t two = 0, three = 0, all = 0;
    if (initialised) {
        // The output's channel pools arrive with the outputs' own parts.
    } else {
        TonalResult result = setOutput(outputType);
        if (result != RESULT_OK)
            return result;
        // getDriverCaps has these three filled through getDriverCapsEx2. Before that they hold
        // what the output was created with.
        two = output->hardware2D;
        three = output->hardware3D;
        all = output->hardwareTotal;
    }
    if (channels2D)
        *channels2D = two;
    if (channels3D)
        *channels3D = three;
    if (total)
        *total = all;
    return RESULT_OK;
}

TonalResult SystemI::setSoftwareChannels(int32_t count) {
    if (count < 0)
        return RESULT_INVALID_PARAM;
    if (initialised)
        return RESULT_INITIALIZED;
    softwareChannels = count;
    return RESULT_OK;
}

TonalResult SystemI::setDspBufferSize(uint32_t length, int32_t count) {
    if (initialised)
        return RESULT_INITIALIZED;
    if (length == 0 || count < 2)
        return RESULT_INVALID_PARAM;
    // The ring is kept in samples, not in blocks: a length of 1024 with a count of 4 gives a
    // blockLength of 1024 and a ringLength of 4096. init divides the two to get the count back,
    // which is why a length of 0 is refused.
    blockLength = int32_t(length);
    ringLength = int32_t(length) * count;
    return RESULT_OK;
}

TonalResult SystemI::getDspBufferSize(uint32_t* length, int32_t* count) {
    if (length)
        *length = uint32_t(blockLength);
    // Guards the division for a block length that is still 0.
    if (count)
        *count = blockLength ? ringLength / blockLength : 0;
    return RESULT_OK;
}

TonalResult SystemI::getSoftwareFormat(int32_t* rate, int32_t* format, int32_t* channelsOut,
                                       int32_t* maxInput, int32_t* resamplerKind, uint32_t* bits) {
    // After init these are the values the output settled on, because init passes the rate and the
    // format by address and the plug-in may change them.
    if (rate)
        *rate = outputRate;
    if (format)
        *format = softwareFormat;
    if (channelsOut)
        *channelsOut = outputChannels;
    if (maxInput)
        *maxInput = maxInputChannels;
    if (resamplerKind)
        *resamplerKind = resampler;
    if (bits)
        return TonalFormatGetBits(softwareFormat, bits);
    return RESULT_OK;
}

TonalResult SystemI::getListenerCount(int32_t* count) {
    if (!count)
        return RESULT_INVALID_PARAM;
    *count = listenerCount;
    return RESULT_OK;
}

TonalResult SystemI::getCpuUsage(float* dsp, float* stream, float* updateUsage, float* total) {
    // The total covers only the parts the caller asks for. With 3 for dsp and 2 for stream, and
    // null for the update part, it is 5 whatever the update costs.
    float sum = 0.0f;
    if (dsp)
        sum += (*dsp = dspCpu.usage);
    if (stream)
        sum += (*stream = streamCpu.usage);
    if (updateUsage)
        sum += (*updateUsage = updateCpu.usage);
    if (total)
        *total = sum;
    return RESULT_OK;
}

TonalResult SystemI::startStreamThread() {
    // The three locks come before the thread, whose first pass may begin as soon as it is created.
    // If a step fails, the locks already made stay until stopStreamThread frees them.
    TonalResult result = TonalCritSectionCreate(&streamLock, TONAL_LOCK_STREAM);
    if (result == RESULT_OK)
        result = TonalCritSectionCreate(&streamUpdateLock, TONAL_LOCK_STREAM_UPDATE);
    if (result == RESULT_OK)
        result = TonalCritSectionCreate(&streamListLock, TONAL_LOCK_STREAM_LIST);
    if (result == RESULT_OK)
        result = TonalThreadCreate(&streamThread, "Tonal stream thread", StreamPass, this, 2, nullptr, 16384,
                                   false, 10);
    // init tests this flag so that a thread which lived through a partial close is not started a
    // second time.
    if (result == RESULT_OK)
        streamThreadRunning = 1;
    return result;
}

void SystemI::stopStreamThread() {
    // The thread must be gone before its locks are freed.
    TonalThreadClose(&streamThread);
    streamThreadRunning = 0;
    FreeSection(streamLock);
    FreeSection(streamUpdateLock);
    FreeSection(streamListLock);
}

TonalResult SystemI::init(int32_t maxChannels, uint32_t flags, void* extraDriverData) {
    // A system initialised again is counted once among the initialised systems.
    bool counted = initialised;
    // Partial close: the output object, the sounds, the stream thread and the geometry survive,
    // while the mixer, the groups and the channels are built anew below. It also clears
    // initialised, without which setOutput would refuse.
    TonalResult result = close(true);
    if (result != RESULT_OK)
        return result;
    initFlags = flags;
    TonalThreadGetId(&initThread);
    result = setOutput(outputType);

    if (result == RESULT_OK) {
        const OutputDescription& d = output->description;
        output->state.readFromMixer = OutputReadFromMixer;
        if (d.initEx) {
            // The output comes before the mixer because it may change the rate, the format and the
            // speaker mode, and the units built afterwards take the rate and the format over. The
            // mode goes in as a copy, so setSpeakerMode runs only for a real change.
            int32_t mode = speakerMode;
            result = d.initEx(&output->state, driver, flags, &outputRate, outputChannels, &softwareFormat, &mode,
                              blockLength, ringLength / blockLength, nullptr, nullptr, extraDriverData);
            if (result == RESULT_OK && mode != speakerMode)
                setSpeakerMode(mode);
        } else if (d.init) {
            result = d.init(&output->state, driver, flags, &outputRate, outputChannels, &softwareFormat,
                            blockLength, ringLength / blockLength, extraDriverData);
        }
    }
    // Ahead of the master groups: createChannelGroupHead makes no unit until softwareOutput and
    // targetUnit exist.
    if (result == RESULT_OK && !(flags & INIT_SOFTWARE_DISABLE))
        result = initSoftwareMixer();
    if (result == RESULT_OK)
        result = createMasterGroups();
    if (result == RESULT_OK)
        result = startOutput();

    if (result == RESULT_OK && maxChannels > 0) {
        // The array is raw zeroed memory; each slot is constructed in place and then told its
        // index and its system.
        channels = static_cast<ChannelI*>(TONAL_CALLOC(uint32_t(maxChannels) * uint32_t(sizeof(ChannelI))));
        if (!channels) {
            result = RESULT_MEMORY;
        } else {
            numChannels = maxChannels;
            for (int32_t i = 0; i < maxChannels; ++i) {
                ChannelI* slot = new (&channels[i]) ChannelI;
                slot->construct(i, this);
                slot->group = masterChannelGroup;
                // Appended at the tail, so the free list starts out in index order: 0, 1, 2 and so
                // on.
                slot->next = &freeChannels;
                slot->prev = freeChannels.prev;
                freeChannels.prev->next = slot;
                freeChannels.prev = slot;
            }
        }
    }
    if (result == RESULT_OK && maxChannels > 0)
        result = OutputEmulated::Create(this, maxChannels, &emulated);
    if (result == RESULT_OK && !(flags & INIT_SOFTWARE_DISABLE))
        result = globalReverb.init(this, false, 0);
    if (result == RESULT_OK && !(flags & INIT_SOFTWARE_DISABLE))
        result = ambientReverb.init(this, false, 0);
    // The lock is shared between systems, so a second system finds it made and must not replace
    // it.
    if (result == RESULT_OK)
        result = TonalCritSectionCreateOnce(&s_soundListLock, TONAL_LOCK_ALONE);
    if (result == RESULT_OK)
        result = TonalCritSectionCreate(&dataReadLock, TONAL_LOCK_ALONE);
    if (result == RESULT_OK)
        result = TonalCritSectionCreate(&stagingLock, TONAL_LOCK_ALONE);
    // No thread if update does the streaming, nor if the one from before a partial close still
    // runs.
    if (result == RESULT_OK && !(flags & INIT_STREAM_FROM_UPDATE) && !streamThreadRunning)
        result = startStreamThread();
    if (result == RESULT_OK && !TonalFileLock())
        result = TonalFileLockCreate();
    if (result == RESULT_OK)
        speakerLevels.tie(this);
    if (result == RESULT_OK && (flags & INIT_ENABLE_PROFILE)) {
        ProfileSetDspHeadSource([](SystemI* system, DSPI** head) { return system->getDspHead(head); });
        result = ProfileSystemInit(profilePort);
    }
    // Counted even if a step above failed, since the full close below subtracts one for an
    // initialised system. From 1 other system the count goes to 2 and back to 1.
    if (!counted)
        ++TonalGetGlobals()->initialisedSystems;
    // Has to be set before the close below, which would otherwise skip stopping the output,
    // closing the plug-in and lowering the count.
    initialised = 1;
    if (result != RESULT_OK)
        close(false);
    return result;
}

// The sounds go with their system: a sound released after it would reach into
// a system that is no more, so its handle answers invalid from here on.
void SystemI::releaseSounds() {
    TonalCritSection* lock = TonalSoundListLock();
    for (;;) {
        // The lock is held only to look at the first entry and is let go before the release. The
        // list is read afresh each round, so the loop ends only if a successful release takes the
        // sound off the list.
        Enter(lock);
        SoundI* sound = sounds.empty() ? nullptr : static_cast<SoundI*>(sounds.next->owner);
        Leave(lock);
        if (!sound)
            return;
        if (sound->release(true) == RESULT_OK)
            continue;
        // One that cannot be released is forgotten: nothing will follow its handle.
        Enter(lock);
        sound->listLink.unlink();
        Leave(lock);
        TonalHandleRemove(sound);
        sound->live = false;
    }
}

// With keepRunning this is the partial close that init starts with; without it everything goes. An
// early return leaves initialised set and the remaining parts in place, so close can be called
// again.
TonalResult SystemI::close(bool keepRunning) {
    TonalGlobals* globals = TonalGetGlobals();
    if (initialised) {
        // stopRecording answers RESULT_UNINITIALIZED on a system that is not initialised, and that
        // would end the close here, hence the check around it.
        TonalResult result = stopRecording();
        if (result != RESULT_OK)
            return result;
    }
    if (!keepRunning) {
        for (int32_t i = 0; i < numChannels; ++i)
            channels[i].stop();
        // One more update runs after the channels were stopped. It too refuses a system that is
        // not initialised.
        if (initialised) {
            TonalResult result = update();
            if (result != RESULT_OK)
                return result;
        }
        // Read now because the count drops only at the end. The loader, the sound list lock and
        // the file layer are shared and go with the last system.
        const bool last = initialised && globals->initialisedSystems == 1;
        // The loader goes with the last system first: what it still had queued
        // fails, so that no sound released below waits for it.
        if (last)
            AsyncShutdown();
        releaseSounds();
        stopStreamThread();
        // The server stays while another system is listed; the last one takes it down.
        if (initialised && (initFlags & INIT_ENABLE_PROFILE)) {
            TonalResult result = ProfileSystemClose();
            if (result != RESULT_OK)
                return result;
        }
        if (last) {
            // releaseSounds takes this lock, so it can only go after the sounds.
            FreeSection(s_soundListLock);
            TonalResult result = TonalFileShutdown();
            if (result != RESULT_OK)
                return result;
        }
    }
    // A partial close stops and closes the output too, so that the next init
    // starts it from the beginning instead of under a running mixer.
    if (output && initialised) {
        TonalResult result = stopOutput();
        if (result != RESULT_OK)
            return result;
    }
    // Comes after stopOutput, since a mix still running would read these units.
    releaseFixedUnits();
    if (output && initialised && output->description.close)
        output->description.close(&output->state);
    if (output && !keepRunning) {
        output->release();
        output = nullptr;
    }
    releaseGroups();
    if (!keepRunning)
        geometry.release();
    reverb3DActive = 0;
    // Ends only because each release takes its zone off the list.
    while (!userReverbs.link.empty())
        static_cast<ReverbI*>(userReverbs.link.next->owner)->release(true);
    globalReverb.release(false);
    ambientReverb.release(false);
    if (emulated)
        emulated->release();
    emulated = nullptr;
    // The lists through the channels are reset around the freeing of the array, so that no head is
    // left pointing into it.
    playingChannels.init();
    // The software channels go while their output still exists.
    if (softwareOutput) {
        SoftwareChannelsRelease(softwareOutput);
        softwareOutput->release();
    }
    softwareOutput = nullptr;
    closeSoftwareMixer();
    if (channels)
        TONAL_FREE(channels);
    channels = nullptr;
    numChannels = 0;
    // Both lists ran through the array just freed; pointing the heads at themselves makes them
    // empty again.
    freeChannels.next = freeChannels.prev = &freeChannels;
    channelsInUse.next = channelsInUse.prev = &channelsInUse;
    FreeSection(stagingLock);
    FreeSection(dataReadLock);
    speakerLevels.release();
    // A partial close leaves the count alone, and init matches that by not counting such a system
    // a second time.
    if (!keepRunning && initialised)
        --globals->initialisedSystems;
    initialised = 0;
    return RESULT_OK;
}

uint32_t SystemI::mixBufferBytes() const {
    // Room for one block of the wider side at 4 bytes a sample. For 6 output channels, 2 input
    // channels and a block of 1024 that is 6 * 1024 * 4 = 24576 bytes, plus the slack that
    // PcmBlockStart may use up.
    const int32_t widest = outputChannels > maxInputChannels ? outputChannels : maxInputChannels;
    return uint32_t(widest) * uint32_t(blockLength) * 4u + PCM_BLOCK_SLACK;
}

// The software mixer's locks and buffers; its units, channels and output
// arrive with the DSP network's own parts.
TonalResult SystemI::initSoftwareMixer() {
    TonalResult result = TonalCritSectionCreate(&dspNetworkLock, TONAL_LOCK_MIX);
    if (result == RESULT_OK)
        result = TonalCritSectionCreate(&dspLock, TONAL_LOCK_DSP);
    if (result == RESULT_OK)
        result = TonalCritSectionCreate(&commandQueueLock, TONAL_LOCK_COMMAND_QUEUE);
    if (result != RESULT_OK)
        return result;
    DspCommandQueueInit(this);
    mixBufferIndex = 0;
    // An input may be no narrower than the output. This must come before the connection pool,
    // which is sized by the value.
    if (maxInputChannels < outputChannels)
        maxInputChannels = outputChannels;
    for (int i = 0; i < 2; ++i) {
        // Two pointers are kept for each buffer: the block as allocated, which is the one to free,
        // and the start inside it, which is the one to mix into. These must exist before
        // buildFixedUnits, because createDsp refuses to work without them.
        mixBufferBlocks[i] = TONAL_CALLOC(mixBufferBytes());
        if (!mixBufferBlocks[i])
            return RESULT_MEMORY;
        mixBuffers[i] = PcmBlockStart(mixBufferBlocks[i]);
    }
    // Two connections for each software channel and one more: 64 channels give 129. The levels
    // have room for two output channels even if the output is mono.
    result = connectionPool.create(this, 2 * softwareChannels + 1, outputChannels > 2 ? outputChannels : 2,
                                   maxInputChannels);
    if (result == RESULT_OK)
        result = OutputSoftware::Create(this, &softwareOutput);
    if (result == RESULT_OK)
        result = buildFixedUnits();
    if (result == RESULT_OK)
        result = SoftwareChannelsCreate(this, softwareOutput, softwareChannels);
    return result;
}

// The root of the network and the unit every channel group feeds, joined.
TonalResult SystemI::buildFixedUnits() {
    DspDescription card = {};
    TonalStrCopy(card.name, "Tonal SoundCard Unit");
    card.version = DSP_VERSION;
    card.channels = outputChannels;
    card.format = softwareFormat;
    card.category = DSP_CATEGORY_SOUNDCARD;
    DSPI* unit = nullptr;
    TonalResult result = createDsp(&card, &unit);
    if (result != RESULT_OK)
        return result;
    // The cast rests on the soundcard category in the description above.
    soundCard = static_cast<DSPSoundCard*>(unit);
    soundCard->flags |= DSP_FLAG_ACTIVE;

    result = createMixingUnit("Tonal ChannelGroup Target Unit", &targetUnit);
    if (result != RESULT_OK)
        return result;
    // The target unit becomes an input of the sound card. If this or an earlier step fails, close
    // releases whatever was made through releaseFixedUnits.
    return soundCard->connect(targetUnit, false, nullptr, true);
}

// A unit of the system's own that only mixes its inputs, active.
TonalResult SystemI::createMixingUnit(const char* name, DSPI** unit) {
    DspDescription d = {};
    // One character less than the field holds, so the zeroed description keeps its terminator
    // however long the name is.
    TonalStrCopyN(d.name, name, int(sizeof(d.name)) - 1);
    d.version = DSP_VERSION;
    d.format = SOUND_FORMAT_PCMFLOAT;
    *unit = nullptr;  // a unit passed in would be built in place
    TonalResult result = createDsp(&d, unit);
    if (result != RESULT_OK)
        return result;
    (*unit)->setDefaults(float(outputRate), -1.0f, -1.0f, -1);
    (*unit)->flags |= DSP_FLAG_ACTIVE;
    return RESULT_OK;
}

void SystemI::releaseFixedUnits() {
    // The input goes before the root it feeds. Each may be missing after a failed init, and the
    // cleared pointers tell createChannelGroupHead and getDspHead that there is no network.
    if (targetUnit)
        targetUnit->release(true);
    targetUnit = nullptr;
    if (soundCard)
        soundCard->release(true);
    soundCard = nullptr;
}

// The output's own start, else the mixer thread for a ring the core fills.
TonalResult SystemI::startOutput() {
    // An output with neither a start of its own nor polling needs nothing here and counts as
    // started.
    output->state.readFromMixer = OutputReadFromMixer;
    if (output->description.start)
        return output->description.start(&output->state);
    return output->description.polling ? OutputStartMixerThread(output) : RESULT_OK;
}

// A back-end that fails to stop is closed all the same; only a mixer thread
// that may still run keeps the network from being taken down.
TonalResult SystemI::stopOutput() {
    if (output->description.stop) {
        output->description.stop(&output->state);
        return RESULT_OK;
    }
    return output->description.polling ? OutputStopMixerThread(output) : RESULT_OK;
}

void SystemI::closeSoftwareMixer() {
    // Also runs when the mixer was never built or only in part, so each pointer is tested and then
    // cleared. With mixBuffers[0] null, createDsp refuses again, and with dspLock null, lockDsp
    // and unlockDsp do nothing.
    connectionPool.destroy();
    for (int i = 0; i < 2; ++i) {
        if (mixBufferBlocks[i])
            TONAL_FREE(mixBufferBlocks[i]);
        mixBufferBlocks[i] = nullptr;
        mixBuffers[i] = nullptr;
    }
    for (float*& buffer : levelBuffers) {
        if (buffer)
            TONAL_FREE(buffer);
        buffer = nullptr;
    }
    FreeSection(dspNetworkLock);
    FreeSection(dspLock);
    FreeSection(commandQueueLock);
}

TonalResult SystemI::createDsp(const DspDescription* description, DSPI** dsp) {
    if (!description || !dsp)
        return RESULT_INVALID_PARAM;
    // The first mix buffer stands for the whole mixer: without it, before init or with
    // INIT_SOFTWARE_DISABLE, there is no network for a unit to live in.
    if (!mixBuffers[0])
        return RESULT_NEEDS_SOFTWARE;
    return DspCreate(this, description, dsp);
}

TonalResult SystemI::createDspByType(int32_t type, DSPI** dsp) {
    if (!dsp)
        return RESULT_INVALID_PARAM;
    *dsp = nullptr;
    // Answered before the registry is searched, with a description that carries no callbacks.
    if (type == DSP_TYPE_MIXER) {
        DspDescription mixer = {};
        TonalStrCopy(mixer.name, "Tonal Mixer unit");
        mixer.version = DSP_VERSION;
        mixer.typeId = DSP_TYPE_MIXER;
        return createDsp(&mixer, dsp);
    }
    TonalResult result = registerBuiltins();
    if (result != RESULT_OK)
        return result;
    int32_t count = 0;
    PluginFactoryGetNumDsps(plugins, &count);
    for (int32_t i = 0; i < count; ++i) {
        DspDescription* description;
        PluginFactoryGetDsp(plugins, i, &description);
        // The first match wins, so of two plug-ins with the same type the one registered earlier
        // is used.
        if (description->typeId == type)
            return createDsp(description, dsp);
    }
    return RESULT_PLUGIN_MISSING;
}

int32_t SystemI::countUserReverbs(int32_t mode) const {
    int32_t count = 0;
    // Adds the comparison itself, 1 for a zone of the given kind and 0 for another.
    for (const TonalLink* l = userReverbs.link.next; l != &userReverbs.link; l = l->next)
        count += static_cast<const ReverbI*>(l->owner)->kind == mode;
    return count;
}

void SystemI::reevaluateReverbs() {
    // The ambient reverb has no system until init has set it up, so the call is skipped before
    // that.
    if (countUserReverbs(1) == 0 && ambientReverb.system)
        ambientReverb.setAutomaticOff(true);
    // With no kind 2 zone left there is nothing to blend; reverbPass then returns before it writes
    // to the ambient unit.
    if (countUserReverbs(2) == 0)
        reverb3DActive = 0;
}

TonalResult SystemI::stopRecording() {
    if (!initialised)
        return RESULT_UNINITIALIZED;
    if (!output)
        return RESULT_OK;
    // The flag changes under the DSP lock, and the device is stopped only after the lock is
    // released. Without a software mixer there is no lock to take.
    if (dspLock)
        TonalCritSectionEnter(dspLock);
    output->recordActive = 0;  // no mix pumps the ring after this
    if (dspLock)
        TonalCritSectionLeave(dspLock);
    // The record data is released even if the device failed to stop; the caller still gets that
    // failure.
    TonalResult result =
        output->description.recordStop ? output->description.recordStop(&output->state) : RESULT_OK;
    OutputRecordRelease(output);
    return result;
}

TonalResult SystemI::startRecording(int32_t recordDriver, SoundI* sound, bool loop) {
    if (!initialised)
        return RESULT_UNINITIALIZED;
    if (!sound)
        return RESULT_INVALID_PARAM;
    if (!output || !dspLock)
        return RESULT_UNSUPPORTED;
    // A recording already under way is ended first, so there is one at a time.
    TonalResult result = stopRecording();
    if (result == RESULT_OK)
        result = OutputRecordStart(output, recordDriver, sound, loop);
    if (result != RESULT_OK)
        return result;
    // Set last and under the lock, so that a mix does not see an active recording before
    // OutputRecordStart has finished setting it up.
    TonalCritSectionEnter(dspLock);
    output->recordActive = 1;
    TonalCritSectionLeave(dspLock);
    return RESULT_OK;
}

TonalResult SystemI::createMasterGroups() {
    TonalResult result = createChannelGroup("Tonal master group", &masterChannelGroup);
    if (result == RESULT_OK)
        result = createSoundGroup("Tonal master group", &masterSoundGroup);
    return result;
}

void SystemI::releaseGroups() {
    // The master group refuses its release while it is the master.
    ChannelGroupI* master = masterChannelGroup;
    masterChannelGroup = nullptr;
    if (master)
        master->release();
    // Relies on each release taking its group off the list; otherwise the loop would not end.
    while (!channelGroups.link.empty())
        static_cast<ChannelGroupI*>(channelGroups.link.next->owner)->release();
    // Every sound group goes, the master last, so none outlives its system.
    for (TonalLink* list : {&soundGroupsActive, &soundGroupsIdle}) {
        // The link moves on before the release, since the group that holds it may be gone
        // afterwards.
        for (TonalLink* l = list->next; l != list;) {
            auto* group = static_cast<SoundGroupI*>(l->owner);
            l = l->next;
            if (group != masterSoundGroup)
                group->release();
        }
    }
    if (masterSoundGroup)
        masterSoundGroup->release();
}

TonalResult SystemI::createChannelGroupHead(const char* name, DSPI** head) {
    if (!head)
        return RESULT_INVALID_PARAM;
    *head = nullptr;
    // Without a mixer a group has no unit, and that is no error: the head stays null and the
    // result is RESULT_OK.
    if (!softwareOutput || !targetUnit)
        return RESULT_OK;
    // The buffer fits exactly: 12 characters of prefix, the colon, at most 18 of the name and the
    // terminator make 32.
    char unitName[32] = "ChannelGroup";
    if (name) {
        TonalStrCat(unitName, ":");
        TonalStrCatN(unitName, name, 18);
    }
    DSPI* unit = nullptr;
    TonalResult result = createMixingUnit(unitName, &unit);
    if (result != RESULT_OK)
        return result;
    // The connection goes through the command queue. If it cannot be queued, the unit is released
    // here, as nobody else holds it yet.
    result = targetUnit->addInputQueued(unit, nullptr, nullptr, DSP_COMMAND_CONNECT);
    if (result != RESULT_OK) {
        unit->release(true);
        return result;
    }
    *head = unit;
    return RESULT_OK;
}

TonalResult SystemI::getDspHead(DSPI** unit) {
    // When there is no sound card, the caller's pointer is set to null along with the error.
    if (!unit)
        return RESULT_INVALID_PARAM;
    *unit = soundCard;
    return soundCard ? RESULT_OK : RESULT_INTERNAL;
}

TonalResult SystemI::lockDsp() {
    // No lock means no mixer to keep out, so locking and unlocking then simply succeed.
    return dspLock ? TonalCritSectionEnter(dspLock) : RESULT_OK;
}

TonalResult SystemI::unlockDsp() {
    return dspLock ? TonalCritSectionLeave(dspLock) : RESULT_OK;
}

TonalResult SystemI::update() {
    if (!initialised)
        return RESULT_UNINITIALIZED;
    updateCpu.start();
    uint32_t now = 0;
    TonalTimeGetMs(&now);
    // A last time of 0 means no update has run yet; the first one then sees an elapsed time of 0.
    if (!lastUpdateTime)
        lastUpdateTime = now;
    // When the millisecond clock wraps, now falls below the last time and just the part since the
    // wrap counts: from 4294967000 to 200 gives 200.
    const uint32_t elapsed = now >= lastUpdateTime ? now - lastUpdateTime : now;
    lastUpdateTime = now;
    AsyncReap();
    TonalResult result = reverbPass();
    if (result == RESULT_OK)
        result = channelPass(elapsed);
    if (result == RESULT_OK)
        result = soundGroupFadePass(elapsed);
    // The early way out has to stop the CPU counter itself. It also leaves the moved and turned
    // marks set, so the next update still sees the change.
    if (result != RESULT_OK) {
        updateCpu.stop(95);
        return result;
    }
    // With no software mixer the sample clock is moved on here from elapsed time: 20 ms at 48000
    // Hz add 960 samples. The product is taken in 64 bits, as at that rate 32 bits would overflow
    // from 89479 ms on.
    if (!softwareOutput) {
        TonalGlobals* globals = TonalGetGlobals();
        globals->updateAccumulatedMs += elapsed;
        globals->updateStampMs = now;
        mixedSamples += uint64_t(outputRate) * elapsed / 1000;
    }
    if (output && output->description.update)
        result = output->description.update(&output->state);
    // Device changes are looked for once a second, and only for a listener.
    if (result == RESULT_OK && output && TonalGetGlobals()->debugCallback) {
        // Tested before this update's time is added. With updates of 20 ms, 50 of them bring the
        // sum to 1000 and the 51st does the check.
        if (deviceCheckMs >= 1000) {
            deviceCheckMs = 0;
            bool changed = false;
            TonalOsDevicesChanged(&changed);
            if (changed) {
                output->playbackDriversEnumerated = 0;
                output->recordDriversEnumerated = 0;
                TonalGetGlobals()->debugCallback(this, 0, nullptr, 0);
            }
        }
        deviceCheckMs += elapsed;
    }
    // A recording that filled its sound ended in the mix; its device stops here.
    if (result == RESULT_OK && output && output->recordSound && !output->recordActive)
        result = stopRecording();
    // A mixer thread driven by the update makes one pass, done before the update returns.
    if (result == RESULT_OK && output && output->signalDriven && output->mixed) {
        TonalThreadWake(&output->mixerThread);
        TonalSemaphoreWait(output->mixed);
    }
    // Cleared only after the passes above have run, so a change made between two updates is there
    // for one whole update.
    for (Listener& listener : listeners)
        listener.moved = listener.turned = 0;
    geometry.changed = 0;
    // Stopped before the stream pass, which keeps its own counter; otherwise its time would show
    // up in both figures.
    updateCpu.stop(95);
    if (result == RESULT_OK && (initFlags & INIT_STREAM_FROM_UPDATE))
        StreamPass(this);
    if (result == RESULT_OK && (initFlags & INIT_ENABLE_PROFILE))
        result = ProfileUpdate(this, elapsed);
    return result;
}

// A handle made from the index alone, with the low 16 bits 0: the index sits in bits 16 to 27 and
// the system id above it. System 1 and index 5 give 0x10050000. An id has four bits here, so
// SYSTEM_MAX must not go past 15.
TonalResult SystemI::getChannel(int32_t index, TonalChannel* handle) {
    if (!handle || index < 0 || index >= numChannels)
        return RESULT_INVALID_PARAM;
    *handle = (uint32_t(id) << 12 | (uint32_t(index) & 0xfff)) << 16;
    return RESULT_OK;
}

}  // namespace tonal
