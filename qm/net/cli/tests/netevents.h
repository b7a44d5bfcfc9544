// The client's context for tests: posted network events wait in a queue
// that the test thread runs, as the event system's context would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cwchar>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "qm/net/cli/netcli.h"

namespace {

const unsigned GENEROUS_MS = 10000;

struct Event {
    unsigned source;
    unsigned code;
    std::vector<uint8_t> data;
};
std::mutex s_lock;
std::condition_variable s_changed;
std::deque<Event> s_events;
std::vector<unsigned> s_posted;
std::vector<Event> s_results;  // codes from 10: for the user interface, not the client

inline bool Post(uintptr_t, unsigned source, unsigned code, const void* data, unsigned bytes) {
    std::lock_guard<std::mutex> lock(s_lock);
    Event event = {source, code, std::vector<uint8_t>((const uint8_t*)data, (const uint8_t*)data + bytes)};
    if (code >= NETCLI_EVENT_FIRST_RESULT)
        s_results.push_back(std::move(event));
    else
        s_events.push_back(std::move(event));
    s_posted.push_back(code);
    s_changed.notify_all();
    return true;
}

inline std::vector<unsigned> Posted() {
    std::lock_guard<std::mutex> lock(s_lock);
    return s_posted;
}

// Waits until the code was posted, without running any event.
inline bool WaitPosted(unsigned code) {
    std::unique_lock<std::mutex> lock(s_lock);
    return s_changed.wait_for(lock, std::chrono::milliseconds(GENEROUS_MS), [code] {
        return std::find(s_posted.begin(), s_posted.end(), code) != s_posted.end();
    });
}

// Runs network events (and ticks) until done() holds; false on time-out.
template <class F>
inline bool RunUntil(F done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(GENEROUS_MS);
    while (!done()) {
        std::unique_lock<std::mutex> lock(s_lock);
        if (s_events.empty() && !s_changed.wait_until(lock, std::min(limit, std::chrono::steady_clock::now() +
                                                                                  std::chrono::milliseconds(16)),
                                                       [] { return !s_events.empty(); })) {
            lock.unlock();
            NetCliTick(16);
            if (std::chrono::steady_clock::now() > limit)
                return false;
            continue;
        }
        Event event = std::move(s_events.front());
        s_events.pop_front();
        lock.unlock();
        EXPECT_TRUE(NetCliOnNetEvent(event.code, event.source, event.data.data(), (unsigned)event.data.size()));
    }
    return true;
}

// Takes the queued log lines; how many of them hold the text.
inline unsigned LogLinesWith(LogQueue* log, const char* text) {
    std::wstring wide(text, text + strlen(text));
    unsigned count = 0;
    int severity;
    while (const wchar_t* line = LogQueueGet(log, &severity))
        count += wcsstr(line, wide.c_str()) != nullptr;
    return count;
}

}  // namespace
