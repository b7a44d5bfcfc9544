// Events posted from several threads and dispatched on the game thread:
// through one context and through several, against a plain locked queue of
// the same records with one consuming thread, in the same run.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "engine/event/evtint.h"
#include "engine/event/evttest.h"

namespace {

const unsigned POSTERS = 4;
const unsigned POSTS = 250000;  // per poster
// The run ends when exactly this many events have been handled: 4 * 250000 = 1000000. One post
// that never arrives would leave both waits in RunOurs hanging.
const unsigned TOTAL = POSTERS * POSTS;
const unsigned DATA_BYTES = 16;  // a small network notification

// Seconds on the performance counter. Its zero point is arbitrary, so only the difference of two
// calls means anything.
double Now() {
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return (double)counter.QuadPart / (double)frequency.QuadPart;
}

struct Payload {
    uint32_t words[DATA_BYTES / 4];
};

// --- ours

std::atomic<unsigned> s_received;
// 64 bits because one poster's codes, 0 to 249999, already add up to 31249875000.
std::atomic<uint64_t> s_checksum;
// Not atomic: Count writes it before it signals s_done, and RunOurs reads it after waiting for
// s_done.
double s_end;
HANDLE s_done;
HANDLE s_ready;
std::atomic<unsigned> s_readyCount;
std::vector<EventContext*> s_contexts;
// Guards the appends in Start. The posters read the vector without it, because every append is
// done before s_ready is signalled.
std::mutex s_contextsLock;
unsigned s_contextCount;

void Count(const EventHdr*, const void* data) {
    EventPostedData posted;
    memcpy(&posted, data, sizeof(posted));
    s_checksum.fetch_add(posted.code, std::memory_order_relaxed);
    // fetch_add returns the old value, so exactly one call sees 999999 and ends the run, whichever
    // thread it is on. Relaxed order is enough for that.
    if (s_received.fetch_add(1, std::memory_order_relaxed) + 1 == TOTAL) {
        s_end = Now();
        SetEvent(s_done);
        // Closes all contexts, which lets ExeRun return and the run thread end.
        EventQuit();
    }
}

void Start(const EventHdr*, const void*) {
    EventSetRate(0);
    // Must come before the ready count below: posting begins as soon as the last context has
    // counted itself.
    EventRegisterHandler(EVENT_POSTED, Count, 0);
    {
        std::lock_guard<std::mutex> lock(s_contextsLock);
        s_contexts.push_back(EventContextGetActive());
    }
    if (s_readyCount.fetch_add(1) + 1 == s_contextCount)
        SetEvent(s_ready);
}

DWORD WINAPI RunProc(void*) {
    ExeRun();
    return 0;
}

// Needs at least one context, since posters pick theirs by a modulo. Handlers get no pointer of
// their own, so the run's state lives in globals that are reset here before any context exists.
double RunOurs(unsigned contexts) {
    s_received = 0;
    s_checksum = 0;
    s_readyCount = 0;
    s_contexts.clear();
    s_contextCount = contexts;
    s_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // One context is the interactive one; several are idle contexts woken by their posts.
    if (contexts == 1)
        EventContextCreate(Start, 0, nullptr);
    else
        for (unsigned i = 0; i < contexts; ++i) {
            EventContextParams params = {};
            params.startHandler = Start;
            EventContextInit(params);
        }
    HANDLE run = CreateThread(nullptr, 0, RunProc, nullptr, 0, nullptr);
    WaitForSingleObject(s_ready, INFINITE);
    // Taken after every context has started, so their creation is not measured. Starting the
    // posters is, as in RunPeer.
    double start = Now();
    std::vector<std::thread> posters;
    for (unsigned t = 0; t < POSTERS; ++t) {
        posters.emplace_back([t] {
            // With one context all four posters share it; with four, each has its own.
            EventContext* context = s_contexts[t % s_contexts.size()];
            Payload payload = {};
            for (unsigned i = 0; i < POSTS; ++i) {
                payload.words[0] = i;
                // The source is t + 1 because 0 stands for local modules.
                EventPost(context, t + 1, i, &payload, sizeof(payload));
            }
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    WaitForSingleObject(s_done, INFINITE);
    // s_done is signalled from inside a handler, so the contexts are still closing then. The
    // handles and the event state may go only after the run thread has ended.
    WaitForSingleObject(run, INFINITE);
    CloseHandle(run);
    CloseHandle(s_done);
    CloseHandle(s_ready);
    EventTestReset();
    return TOTAL / (s_end - start);
}

// --- the peer: a locked queue of heap records per context, one consumer thread

struct PeerRecord {
    uint32_t code;
    uint32_t source;
    std::vector<uint8_t> data;
};

struct PeerQueue {
    std::mutex lock;
    std::vector<PeerRecord> records;
};

double RunPeer(unsigned queues) {
    // Sized once: a PeerQueue holds a mutex and cannot be moved, so the vector must not grow.
    std::vector<PeerQueue> peer(queues);
    std::atomic<uint64_t> checksum{0};
    double end = 0;
    std::thread consumer([&] {
        unsigned received = 0;
        std::vector<PeerRecord> taken;
        while (received < TOTAL) {
            for (PeerQueue& queue : peer) {
                {
                    std::lock_guard<std::mutex> lock(queue.lock);
                    // Only the vectors' pointers change hands under the lock. The queue receives
                    // an empty vector, since taken is cleared after each pass, and the posters can
                    // reuse its capacity.
                    taken.swap(queue.records);
                }
                for (const PeerRecord& record : taken)
                    checksum.fetch_add(record.code, std::memory_order_relaxed);
                received += (unsigned)taken.size();
                taken.clear();
            }
            if (received < TOTAL)
                std::this_thread::yield();
        }
        // Read by the calling thread only after it has joined this one.
        end = Now();
    });
    double start = Now();
    std::vector<std::thread> posters;
    for (unsigned t = 0; t < POSTERS; ++t) {
        posters.emplace_back([&, t] {
            PeerQueue& queue = peer[t % queues];
            Payload payload = {};
            for (unsigned i = 0; i < POSTS; ++i) {
                payload.words[0] = i;
                // Built before the lock is taken, so the heap allocation for the data does not
                // hold up the other posters or the consumer.
                PeerRecord record = {i, t + 1,
                                     std::vector<uint8_t>((const uint8_t*)&payload, (const uint8_t*)(&payload + 1))};
                std::lock_guard<std::mutex> lock(queue.lock);
                queue.records.push_back(std::move(record));
            }
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    consumer.join();
    return TOTAL / (end - start);
}

}  // namespace

int main() {
    W9xInstall();
    printf("what, ours, peer, ratio\n");
    for (unsigned contexts : {1u, 4u}) {
        // The best of a few alternating runs of each: on a loaded machine
        // one run measures the neighbours' load as much as the queue.
        double ours = 0;
        double peer = 0;
        for (int run = 0; run < 3; ++run) {
            // These are rates, so the larger value is the better run.
            ours = std::max(ours, RunOurs(contexts));
            peer = std::max(peer, RunPeer(contexts));
        }
        printf("events/s posted by %u threads into %u context%s, %.0f, %.0f, %.2f\n", POSTERS, contexts,
               contexts == 1 ? "" : "s", ours, peer, ours / peer);
    }
    return 0;
}
