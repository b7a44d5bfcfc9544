/*
 * Keeps a sound output's ring of blocks filled from a periodic multimedia timer. Start creates the
 * critical section and then the timer; each callback takes the section, lets its thread join the
 * Pro Audio task and mixes blocks until it reaches the one being played. The section guards the
 * running flag and the task state, which the timer thread shares with the caller of stop. Stop
 * needs the timer alive at first, because only a tick can take its own thread out of the task; it
 * kills the timer after that and frees the section last.
 */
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

void CALLBACK Tick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    OutputFeederTick(reinterpret_cast<OutputFeeder*>(user));
}

// Works from nextBlock up to, but not into, the block being played. On an error nextBlock stays
// put, so the next tick tries the same block again.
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
    // With blocks of 1024 samples, 4 in the ring and a position of 2500, current is 2; from
    // nextBlock 3 the loop fills 3, 0 and 1, then stops. Equal indexes mean nothing to fill.
    // Without a getPosition routine current is 0.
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

// Must run on the timer's thread, since the scheduler's calls act on the calling thread.
void OutputProAudioTick(OutputProAudio* member, bool running) {
    if (running && !member->joined) {
        OutputAvSetFn join = s_avSet;
        void* library = nullptr;
        if (!join && TonalLibraryLoad("avrt.dll", &library) == RESULT_OK &&
            TonalLibraryGetProc(library, "AvSetMmThreadCharacteristicsA", reinterpret_cast<void**>(&join)) !=
                RESULT_OK)
            join = nullptr;
        unsigned long index = 0;
        member->task = join ? join("Pro Audio", &index) : nullptr;
        if (member->task)
            member->avrt = library;
        else if (library)
            TonalLibraryFree(library);
        // Set even when joining failed, so that the library is not loaded again on every tick.
        member->joined = 1;
    } else if (!running && member->leaving) {
        OutputAvRevertFn leave = s_avRevert;
        if (!leave && member->avrt)
            TonalLibraryGetProc(member->avrt, "AvRevertMmThreadCharacteristics", reinterpret_cast<void**>(&leave));
        if (leave && member->task)
            leave(member->task);
        // Cleared before the signal, because OutputProAudioLeave reads it after waking to decide
        // whether the library can be freed.
        member->task = nullptr;
        SetEvent(member->leaving);
    }
}

void OutputProAudioLeave(OutputProAudio* member, TonalCritSection* section) {
    TonalCritSectionEnter(section);
    // Without a task there is no event, and so no wait below.
    if (member->task)
        member->leaving = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    TonalCritSectionLeave(section);
    if (member->leaving) {
        // The wait is outside the section, which the tick must enter before it can signal.
        WaitForSingleObject(member->leaving, kLeaveWaitMs);
        TonalCritSectionEnter(section);
        // Closed under the section, so a tick sees either a live handle or null.
        CloseHandle(member->leaving);
        member->leaving = nullptr;
        TonalCritSectionLeave(section);
    }
    // A task the thread could not leave keeps its library loaded.
    if (!member->task) {
        if (member->avrt)
            TonalLibraryFree(member->avrt);
        member->avrt = nullptr;
    }
    member->joined = 0;
}

float OutputFeederPeriod(uint32_t blockLength, int32_t rate) {
    float blockMs = float(blockLength) * 1000.0f / float(rate);
    if (blockMs >= 20.0f)
        return 10.0f;
    // 512 samples at 48000 Hz last about 10.7 ms and give about 3.6, which the timer gets as 3. 64
    // samples give about 0.44, raised to 1 because the conversion to whole milliseconds would make
    // it 0.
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
    // Must exist before the timer does, since the first callback enters it.
    TonalResult result = TonalCritSectionCreate(&feeder->section, false);
    if (result != RESULT_OK) {
        feeder->running = 0;
        return result;
    }
    feeder->proAudio.joined = 0;
    feeder->timerId = timeSetEvent(UINT(feeder->periodMs), 0, Tick, reinterpret_cast<DWORD_PTR>(feeder),
                                   TIME_PERIODIC);
    return feeder->timerId ? RESULT_OK : RESULT_OUTPUT_INIT;
}

TonalResult OutputFeederTick(OutputFeeder* feeder) {
    TonalCritSectionEnter(feeder->section);
    TonalResult result = RESULT_OK;
    OutputProAudioTick(&feeder->proAudio, feeder->running);
    if (feeder->running) {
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
        // From here ticks no longer fill; they only serve the request to leave the task.
        feeder->running = 0;
        TonalCritSectionLeave(feeder->section);
        if (feeder->timerId)
            OutputProAudioLeave(&feeder->proAudio, feeder->section);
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
    return RESULT_OK;
}

}  // namespace tonal
