// The file client on a live interactive context, as the game runs it: the
// context's start handler starts the client (so that the context becomes its
// client context) and makes the requests; every tick steps the archive
// writer's client list, and the context closes once the run's condition
// holds, which parks whatever still waits for it.
#pragma once

#include <functional>

#include "engine/event/evtint.h"
#include "engine/event/evtrecord.h"
#include "engine/event/evttest.h"
#include "net/filecli/tests/fchelp.h"

const unsigned FC_LIVE_LIMIT_MS = 30000;
const unsigned FC_LIVE_RATE = 200;  // ticks a second

class CFcLiveRun {
public:
    // False when the context could not run or the limit passed first. With a
    // record file every delivered event is recorded there.
    bool Run(std::function<void()> start, std::function<bool()> done, const wchar_t recordFile[] = nullptr) {
        m_start = std::move(start);
        m_done = std::move(done);
        m_completed.clear();
        m_timedOut = false;
        m_quitting = false;
        m_started = GetTickCount();
        s_run = this;
        EventTestReset();
        bool ran = EventContextCreate(OnStart, 0, nullptr, recordFile) != nullptr;
        if (ran) {
            HANDLE thread = CreateThread(nullptr, 0, RunProc, nullptr, 0, nullptr);
            ran = WaitForSingleObject(thread, 2 * FC_LIVE_LIMIT_MS) == WAIT_OBJECT_0;
            CloseHandle(thread);
        }
        EventTestReset();
        s_run = nullptr;
        return ran && !m_timedOut;
    }

    // Sequences of the completion events posted to the context, in order.
    std::vector<uint32_t> m_completed;
    bool m_timedOut = false;

private:
    static void OnStart(const EventHdr*, const void*) {
        EventSetRate(FC_LIVE_RATE);
        EventRegisterHandler(EVENT_POSTED, OnPosted, 0);
        EventRegisterHandler(EVENT_TICK, OnTick, 0);
        s_run->m_start();
    }
    static void OnPosted(const EventHdr*, const void* data) {
        const EventPostedData* posted = (const EventPostedData*)data;
        if (!posted->code && posted->bytes == 4)
            s_run->m_completed.push_back(LeGet32((const uint8_t*)(posted + 1)));
    }
    static void OnTick(const EventHdr*, const void*) {
        FileCliArchiveStep();
        CFcLiveRun* run = s_run;
        if (run->m_quitting)
            return;
        const bool late = GetTickCount() - run->m_started > FC_LIVE_LIMIT_MS;
        if (run->m_done() || late) {
            run->m_timedOut = late;
            run->m_quitting = true;
            EventQuit();
        }
    }
    static DWORD WINAPI RunProc(void*) {
        ExeRun();
        return 0;
    }

    static inline CFcLiveRun* s_run = nullptr;
    std::function<void()> m_start;
    std::function<bool()> m_done;
    unsigned m_started = 0;
    bool m_quitting = false;
};

// The events of a record file, as (id, payload).
inline std::vector<std::pair<unsigned, Bytes>> FcRecordedEvents(const std::wstring& path) {
    std::vector<std::pair<unsigned, Bytes>> events;
    Bytes file;
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
        uint8_t buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
            file.insert(file.end(), buffer, buffer + n);
        fclose(f);
    }
    const uint8_t* at = file.data();
    const uint8_t* end = file.data() + file.size();
    unsigned build;
    if (file.empty() || !EventRecordCheckHeader(&at, end, &build))
        return events;
    unsigned id, bytes;
    bool source;
    while (const uint8_t* payload = EventRecordRead(&at, end, &id, &bytes, &source))
        events.push_back({id, Bytes(payload, payload + bytes)});
    return events;
}
