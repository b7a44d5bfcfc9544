// Contexts on the executive's own worker threads, with ExeRun on a thread of
// the test that must come back once the contexts have quit.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>

#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/exetimer.h"
#include "engine/event/evttest.h"
#include "engine/event/tests/evtlive.h"

namespace {

std::atomic<unsigned> s_ticks;
std::atomic<DWORD> s_tickThread;
std::atomic<bool> s_otherThread;
std::atomic<unsigned> s_startBytes;
char s_startText[16];

void CountTick(const EventHdr*, const void*) {
    DWORD thread = GetCurrentThreadId();
    DWORD expected = 0;
    if (!s_tickThread.compare_exchange_strong(expected, thread) && expected != thread)
        s_otherThread = true;
    if (s_ticks.fetch_add(1) + 1 == 10)
        EventQuit();
}

void StartCounting(const EventHdr* hdr, const void* data) {
    s_startBytes = hdr->bytes;
    memcpy(s_startText, (const char*)data + sizeof(EventStartData), hdr->bytes - sizeof(EventStartData));
    EventSetRate(200);
    EventRegisterHandler(EVENT_TICK, CountTick, 0);
}

TEST_F(EventLive, ContextRunsOnOneWorkerUntilQuitEndsTheRun) {
    s_ticks = 0;
    s_tickThread = 0;
    s_otherThread = false;
    ASSERT_NE(EventContextCreate(StartCounting, 6, "world"), nullptr);
    ASSERT_TRUE(RunUntilQuit());
    EXPECT_EQ(s_startBytes.load(), 16u + 6u);
    EXPECT_STREQ(s_startText, "world");
    EXPECT_GE(s_ticks.load(), 10u);
    EXPECT_NE(s_tickThread.load(), GetCurrentThreadId());
    EXPECT_FALSE(s_otherThread.load());
    EXPECT_EQ(EventTestContextCount(), 0u);
}

TEST_F(EventLive, QuitWithoutContextsEndsTheRunAtOnce) {
    ExeInitialize();
    EventQuit();
    EXPECT_TRUE(RunUntilQuit());
}

// Paced at 50 steps a second, seven steps take at least seven periods (less
// the last 250 us of each that are spun and a millisecond of rounding). A
// step that comes late on a loaded machine may be followed by a shorter one,
// so the sum is what pacing guarantees, not each interval. The first tick
// follows a start that was not paced yet.
std::atomic<unsigned> s_pacedMs;

void SumPacedTicks(const EventHdr*, const void* data) {
    uint32_t elapsed;
    memcpy(&elapsed, data, 4);
    unsigned tick = s_ticks.fetch_add(1) + 1;
    if (tick > 1)
        s_pacedMs += elapsed;
    if (tick == 8)
        EventQuit();
}

void StartPaced(const EventHdr*, const void*) {
    EventSetRate(50);
    EventRegisterHandler(EVENT_TICK, SumPacedTicks, 0);
}

TEST_F(EventLive, PacedStepsKeepTheFramePeriod) {
    s_ticks = 0;
    s_pacedMs = 0;
    ASSERT_NE(EventContextCreate(StartPaced, 0, nullptr), nullptr);
    ASSERT_TRUE(RunUntilQuit());
    EXPECT_GE(s_ticks.load(), 8u);
    EXPECT_GE(s_pacedMs.load(), 7u * 18u);
}

// The system's quit message, taken by the game thread's message pump, closes the context.
std::atomic<unsigned> s_closes;

void QuitOnThirdTick(const EventHdr*, const void*) {
    if (s_ticks.fetch_add(1) + 1 == 3)
        PostQuitMessage(0);
}

void CountClose(const EventHdr* hdr, const void*) {
    EXPECT_EQ(hdr->flags, EVENT_HDR_SOURCE);
    s_closes.fetch_add(1);
}

void StartQuitting(const EventHdr*, const void*) {
    EventSetRate(0);
    EventRegisterHandler(EVENT_TICK, QuitOnThirdTick, 0);
    EventRegisterHandler(EVENT_CLOSE, CountClose, 0);
}

TEST_F(EventLive, QuitMessageBecomesTheCloseEvent) {
    s_ticks = 0;
    s_closes = 0;
    ASSERT_NE(EventContextCreate(StartQuitting, 0, nullptr), nullptr);
    ASSERT_TRUE(RunUntilQuit());
    // The step that pumps the quit message ticks first, then delivers the close from its queue.
    EXPECT_EQ(s_ticks.load(), 4u);
    EXPECT_EQ(s_closes.load(), 1u);
}

// Posts from several threads through the real scheduler.
const unsigned POSTERS = 6;
const unsigned POSTS = 3000;
std::atomic<EventContext*> s_context;
HANDLE s_ready;
unsigned s_next[POSTERS + 1];
std::atomic<unsigned> s_received;
std::atomic<bool> s_misordered;

void CountPost(const EventHdr*, const void* data) {
    EventPostedData posted;
    memcpy(&posted, data, sizeof(posted));
    if (posted.source > POSTERS || posted.code != s_next[posted.source]++)
        s_misordered = true;
    if (s_received.fetch_add(1) + 1 == POSTERS * POSTS)
        EventQuit();
}

void StartPosts(const EventHdr*, const void*) {
    EventSetRate(0);
    EventRegisterHandler(EVENT_POSTED, CountPost, 0);
    s_context = EventContextGetActive();
    SetEvent(s_ready);
}

TEST_F(EventLive, PostsFromManyThreadsReachTheGameThreadInOrder) {
    s_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    memset(s_next, 0, sizeof(s_next));
    s_received = 0;
    s_misordered = false;
    ASSERT_NE(EventContextCreate(StartPosts, 0, nullptr), nullptr);
    HANDLE run = StartRun();
    ASSERT_EQ(WaitForSingleObject(s_ready, LIVE_WAIT_MS), WAIT_OBJECT_0);
    std::vector<std::thread> posters;
    for (unsigned t = 1; t <= POSTERS; ++t) {
        posters.emplace_back([t] {
            for (unsigned i = 0; i < POSTS; ++i)
                EventPost(s_context, t, i, &i, sizeof(i));
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_TRUE(WaitRun(run));
    EXPECT_EQ(s_received.load(), POSTERS * POSTS);
    EXPECT_FALSE(s_misordered.load());
    CloseHandle(s_ready);
}

// A context that is not interactive is due every ten minutes: a post and the
// quit must reach it while its worker sleeps.
HANDLE s_posted;
HANDLE s_asleep;

// The scheduler told a worker to sleep.
void NoteSleep(unsigned, unsigned wish) {
    if (wish && wish != EXE_IDLE_NO_WISH)
        SetEvent(s_asleep);
}

void SignalPost(const EventHdr*, const void*) {
    SetEvent(s_posted);
}

void StartIdle(const EventHdr*, const void*) {
    EventRegisterHandler(EVENT_POSTED, SignalPost, 0);
    s_context = EventContextGetActive();
    SetEvent(s_ready);
}

TEST_F(EventLive, PostAndQuitWakeTheWorkerOfAnIdleContext) {
    s_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s_posted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s_asleep = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EventTestSetWishProc(NoteSleep);
    EventContextParams params = {};
    params.startHandler = StartIdle;
    ASSERT_NE(EventContextInit(params), nullptr);
    HANDLE run = StartRun();
    ASSERT_EQ(WaitForSingleObject(s_ready, LIVE_WAIT_MS), WAIT_OBJECT_0);
    // Idle now: the worker goes to sleep.
    ASSERT_EQ(WaitForSingleObject(s_asleep, LIVE_WAIT_MS), WAIT_OBJECT_0);
    EXPECT_EQ(EventPost(s_context, 0, 1, nullptr, 0), 1u);
    EXPECT_EQ(WaitForSingleObject(s_posted, LIVE_WAIT_MS), WAIT_OBJECT_0);
    ResetEvent(s_asleep);
    ASSERT_EQ(WaitForSingleObject(s_asleep, LIVE_WAIT_MS), WAIT_OBJECT_0);
    EventQuit();
    EXPECT_TRUE(WaitRun(run));
    EventTestSetWishProc(nullptr);
    CloseHandle(s_asleep);
    CloseHandle(s_posted);
    CloseHandle(s_ready);
}

}  // namespace
