/*
 * Drives a polled output from a periodic multimedia timer and keeps the timer's thread in the "Pro
 * Audio" task meanwhile. Start computes the period, creates the lock and sets the timer; a tick
 * takes the lock, settles the task membership and then mixes. Stop clears the running flag under
 * the lock, lets a later tick leave the task, kills the timer and frees the lock last.
 */
#include "external/src/tonal/win32/src/outputs/tonal_output_feeder.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_feeder_test.h"

#include <windows.h>
#include <mmsystem.h>

#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {
namespace {

constexpr DWORD kLeaveWaitMs = 5000;

OutputAvSetFn s_avSet;
OutputAvRevertFn s_avRevert;

void CALLBACK Tick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    OutputFeederTick(reinterpret_cast<OutputFeeder*>(user));
}

}  // namespace

void OutputProAudioTick(OutputProAudio* member, bool running) {
    // The joined flag is set even when joining fails, so the library is not loaded again on every
    // tick; OutputFeederStart clears it for the next run.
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
        member->joined = 1;
    } else if (!running && member->leaving) {
        OutputAvRevertFn leave = s_avRevert;
        if (!leave && member->avrt)
            TonalLibraryGetProc(member->avrt, "AvRevertMmThreadCharacteristics", reinterpret_cast<void**>(&leave));
        if (leave && member->task)
            leave(member->task);
        // Cleared before the event is signalled, because OutputProAudioLeave reads it after its
        // wait to decide whether the library can go.
        member->task = nullptr;
        SetEvent(member->leaving);
    }
}

void OutputProAudioLeave(OutputProAudio* member, TonalCritSection* section) {
    TonalCritSectionEnter(section);
    // Without a task there is nothing to leave, so no event is made and the wait is skipped.
    if (member->task)
        member->leaving = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    TonalCritSectionLeave(section);
    if (member->leaving) {
        // Waits outside the lock, since the tick needs that lock to reach SetEvent.
        WaitForSingleObject(member->leaving, kLeaveWaitMs);
        // Taken again so that no tick can signal the handle while it is being closed.
        TonalCritSectionEnter(section);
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

// At 48000 Hz, 1024 samples last 21.3 ms and give 10 ms; 512 last 10.7 ms and give 3.56, which the
// timer call cuts to 3; 128 would give 0.89 and are raised to 1.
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
    TonalResult result = TonalCritSectionCreate(&feeder->section, TONAL_LOCK_FEEDER);
    if (result != RESULT_OK) {
        feeder->running = 0;
        return result;
    }
    feeder->proAudio.joined = 0;
    // Synchronous kill: the timer thread may already have picked a tick when stop kills
    // the timer, and that tick would run on a freed feeder and lock. A tick blocked on
    // a freed lock would also hold the process's one timer thread, and with it every
    // multimedia timer of the process.
    feeder->timerId = timeSetEvent(UINT(feeder->periodMs), 0, Tick, reinterpret_cast<DWORD_PTR>(feeder),
                                   TIME_PERIODIC | TIME_KILL_SYNCHRONOUS);
    // When the timer could not be set, the lock stays allocated until OutputFeederStop frees it.
    return feeder->timerId ? RESULT_OK : RESULT_OUTPUT_INIT;
}

TonalResult OutputFeederTick(OutputFeeder* feeder) {
    TonalCritSectionEnter(feeder->section);
    TonalResult result = RESULT_OK;
    OutputProAudioTick(&feeder->proAudio, feeder->running);
    if (feeder->running)
        result = OutputPolledMix(feeder->output);
    TonalCritSectionLeave(feeder->section);
    return result;
}

TonalResult OutputFeederStop(OutputFeeder* feeder) {
    if (feeder->section) {
        // Taking the lock waits for a mix in progress; ticks after this no longer touch the
        // output.
        TonalCritSectionEnter(feeder->section);
        feeder->running = 0;
        TonalCritSectionLeave(feeder->section);
        if (feeder->timerId)
            OutputProAudioLeave(&feeder->proAudio, feeder->section);
    }
    // Killed outside the lock: the call waits for a running tick, which may itself be waiting for
    // the lock.
    if (feeder->timerId)
        timeKillEvent(feeder->timerId);  // returns once a running tick has finished
    feeder->running = 0;
    feeder->timerId = 0;
    if (feeder->section) {
        TonalCritSectionFree(feeder->section);
        feeder->section = nullptr;
    }
    return RESULT_OK;
}

}  // namespace tonal
