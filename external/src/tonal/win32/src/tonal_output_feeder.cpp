#include "external/src/tonal/win32/src/tonal_output_feeder.h"

#include <windows.h>
#include <mmsystem.h>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {
namespace {

constexpr DWORD kLeaveWaitMs = 5000;

OutputAvSetFn s_avSet;
OutputAvRevertFn s_avRevert;

void JoinProAudio(OutputFeeder* feeder) {
    OutputAvSetFn join = s_avSet;
    void* library = nullptr;
    if (!join && TonalLibraryLoad("avrt.dll", &library) == RESULT_OK &&
        TonalLibraryGetProc(library, "AvSetMmThreadCharacteristicsA", reinterpret_cast<void**>(&join)) != RESULT_OK)
        join = nullptr;
    unsigned long index = 0;
    feeder->avrtTask = join ? join("Pro Audio", &index) : nullptr;
    // The library stays loaded while the thread is in the task: stop needs its revert.
    if (feeder->avrtTask)
        feeder->avrt = library;
    else if (library)
        TonalLibraryFree(library);
    feeder->realtime = 1;
}

// The task belongs to the thread that joined it, so the timer's own next tick
// takes it out again; stop waits for that before it kills the timer.
void LeaveProAudio(OutputFeeder* feeder) {
    OutputAvRevertFn leave = s_avRevert;
    if (!leave && feeder->avrt)
        TonalLibraryGetProc(feeder->avrt, "AvRevertMmThreadCharacteristics", reinterpret_cast<void**>(&leave));
    if (leave && feeder->avrtTask)
        leave(feeder->avrtTask);
    feeder->avrtTask = nullptr;
}

void CALLBACK Tick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    OutputFeederTick(reinterpret_cast<OutputFeeder*>(user));
}

TonalResult Fill(OutputFeeder* feeder) {
    Output* output = feeder->output;
    OutputState* state = &output->state;
    const OutputDescription& d = output->description;
    SystemI* system = output->system;
    uint32_t blockLength = 0;
    int32_t blockCount = 0, format = 0, channels = 0;
    system->getDspBufferSize(&blockLength, &blockCount);
    system->getSoftwareFormat(nullptr, &format, &channels, nullptr, nullptr, nullptr);
    if (blockLength == 0 || blockCount <= 0)
        return RESULT_INVALID_PARAM;
    uint32_t position = 0;
    if (d.getPosition) {
        TonalResult result = d.getPosition(state, &position);
        if (result != RESULT_OK)
            return result;
    }
    uint32_t current = position / blockLength % uint32_t(blockCount);
    while (feeder->nextBlock != current) {
        uint32_t offset = 0, length = 0;
        TonalResult result = TonalSamplesToBytes(feeder->nextBlock * blockLength, &offset, uint32_t(channels), format);
        if (result == RESULT_OK)
            result = TonalSamplesToBytes(blockLength, &length, uint32_t(channels), format);
        void *first = nullptr, *second = nullptr;
        uint32_t firstLength = 0, secondLength = 0;
        if (result == RESULT_OK && d.lock)
            result = d.lock(state, offset, length, &first, &second, &firstLength, &secondLength);
        uint32_t samples = 0;
        if (result == RESULT_OK)
            result = TonalBytesToSamples(firstLength, &samples, uint32_t(channels), format);
        if (result == RESULT_OK && first && samples && state->readFromMixer)
            result = state->readFromMixer(state, first, samples);
        if (result == RESULT_OK && d.unlock)
            result = d.unlock(state, first, second, firstLength, secondLength);
        if (result != RESULT_OK)
            return result;
        feeder->nextBlock = (feeder->nextBlock + 1) % uint32_t(blockCount);
    }
    return RESULT_OK;
}

}  // namespace

float OutputFeederPeriod(uint32_t blockLength, int32_t rate) {
    float blockMs = float(blockLength) * 1000.0f / float(rate);
    if (blockMs >= 20.0f)
        return 10.0f;
    float period = blockMs / 3.0f;
    return period < 1.0f ? 1.0f : period;
}

void OutputFeederOverrideAvrt(OutputAvSetFn set, OutputAvRevertFn revert) {
    s_avSet = set;
    s_avRevert = revert;
}

TonalResult OutputFeederStart(OutputFeeder* feeder, Output* output) {
    uint32_t blockLength = 0;
    int32_t rate = 0;
    output->system->getDspBufferSize(&blockLength, nullptr);
    output->system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (rate <= 0)
        return RESULT_INVALID_PARAM;
    feeder->output = output;
    feeder->periodMs = OutputFeederPeriod(blockLength, rate);
    feeder->running = 1;
    TonalResult result = TonalCritSectionCreate(&feeder->section, false);
    if (result != RESULT_OK) {
        feeder->running = 0;
        return result;
    }
    feeder->realtime = 0;
    feeder->timerId = timeSetEvent(UINT(feeder->periodMs), 0, Tick, reinterpret_cast<DWORD_PTR>(feeder),
                                   TIME_PERIODIC);
    return feeder->timerId ? RESULT_OK : RESULT_OUTPUT_INIT;
}

TonalResult OutputFeederTick(OutputFeeder* feeder) {
    TonalCritSectionEnter(feeder->section);
    TonalResult result = RESULT_OK;
    if (!feeder->running && feeder->leaving) {
        LeaveProAudio(feeder);
        SetEvent(feeder->leaving);
    } else if (feeder->running) {
        if (!feeder->realtime)
            JoinProAudio(feeder);
        CpuMeter& meter = feeder->output->system->dspCpu;
        meter.start();
        result = Fill(feeder);
        meter.stop(95.0f);
    }
    TonalCritSectionLeave(feeder->section);
    return result;
}

TonalResult OutputFeederStop(OutputFeeder* feeder) {
    if (feeder->section) {
        TonalCritSectionEnter(feeder->section);
        feeder->running = 0;
        if (feeder->timerId && feeder->avrtTask)
            feeder->leaving = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        TonalCritSectionLeave(feeder->section);
    }
    if (feeder->leaving) {
        WaitForSingleObject(feeder->leaving, kLeaveWaitMs);
        TonalCritSectionEnter(feeder->section);
        CloseHandle(feeder->leaving);
        feeder->leaving = nullptr;
        TonalCritSectionLeave(feeder->section);
    }
    if (feeder->timerId)
        timeKillEvent(feeder->timerId);
    feeder->running = 0;
    feeder->timerId = 0;
    if (feeder->section) {
        TonalCritSectionEnter(feeder->section);  // a tick in progress has finished
        TonalCritSectionLeave(feeder->section);
        TonalCritSectionFree(feeder->section);
        feeder->section = nullptr;
    }
    // A task the timer thread could not leave keeps its library loaded.
    if (feeder->avrt && !feeder->avrtTask)
        TonalLibraryFree(feeder->avrt);
    if (!feeder->avrtTask)
        feeder->avrt = nullptr;
    feeder->realtime = 0;
    return RESULT_OK;
}

}  // namespace tonal
