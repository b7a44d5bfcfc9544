// Shared by the tests: a handler that keeps what it saw, and a fixture whose
// contexts the test steps itself, with times of its own choosing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/prop.h"
#include "base/rtl/time.h"
#include "engine/event/evtint.h"
#include "engine/event/evttest.h"

struct SeenEvent {
    unsigned id;
    unsigned flags;
    std::string data;
    unsigned clock;  // TimeGetMs as the handler saw it
    unsigned tag;    // which handler
};

inline std::vector<SeenEvent> g_seen;
inline std::function<void()> g_onStart;

inline void KeepEvent(const EventHdr* hdr, const void* data, unsigned tag) {
    // The context's time is readable once the start event set it.
    EventContext* context = EventContextGetActive();
    unsigned clock = context && (context->flags & EVENT_CONTEXT_STARTED) ? TimeGetMs() : 0;
    g_seen.push_back({hdr->id, hdr->flags, std::string((const char*)data, data ? hdr->bytes : 0), clock, tag});
}

inline void Keep(const EventHdr* hdr, const void* data) {
    KeepEvent(hdr, data, 0);
}

// Keeps the start event, then runs the test's start code in the context.
inline void TestStart(const EventHdr* hdr, const void* data) {
    Keep(hdr, data);
    if (g_onStart)
        g_onStart();
}

template <class T>
T SeenAs(const SeenEvent& seen) {
    T value{};
    EXPECT_GE(seen.data.size(), sizeof(T));
    memcpy(&value, seen.data.data(), std::min(sizeof(T), seen.data.size()));
    return value;
}

inline std::vector<unsigned> SeenIds() {
    std::vector<unsigned> ids;
    for (const SeenEvent& seen : g_seen)
        ids.push_back(seen.id);
    return ids;
}

class EventManual : public testing::Test {
protected:
    void SetUp() override {
        W9xInstall();
        EventTestSetManualScheduler(true);
        EventTestReset();
        g_seen.clear();
        g_onStart = nullptr;
    }
    void TearDown() override {
        PropContextSet(nullptr);
        for (EventContext* context : m_live)
            EventContextDestroy(context);
        m_live.clear();
        EventTestReset();
        EventTestSetManualScheduler(false);
        g_onStart = nullptr;
    }

    EventContext* Create(const std::string& startData = "", unsigned flags = EVENT_CONTEXT_INTERACTIVE) {
        EventContextParams params = {};
        params.flags = flags;
        params.startHandler = TestStart;
        params.startBytes = (unsigned)startData.size();
        params.startData = startData.data();
        return Adopt(EventContextInit(params));
    }
    EventContext* Adopt(EventContext* context) {
        if (context)
            m_live.push_back(context);
        return context;
    }
    // One step at the context's last time plus ms; false when it ended.
    bool Step(EventContext* context, int ms = 0) { return StepAt(context, context->curTime + ms); }
    bool StepAt(EventContext* context, unsigned now) {
        bool alive = EventContextRun(context, now) != 0;
        PropContextSet(nullptr);
        if (!alive)
            std::erase(m_live, context);
        return alive;
    }
    bool Started(EventContext* context) {
        g_seen.clear();
        bool alive = Step(context);
        g_seen.clear();
        return alive && (context->flags & EVENT_CONTEXT_STARTED);
    }
    // Runs code with the context active, as its handlers would.
    void In(EventContext* context, const std::function<void()>& code) {
        PropContextSet(context->property);
        code();
        PropContextSet(nullptr);
    }
    // Whether the context still lives.
    bool Alive(EventContext* context) const { return std::find(m_live.begin(), m_live.end(), context) != m_live.end(); }

    std::vector<EventContext*> m_live;
};
