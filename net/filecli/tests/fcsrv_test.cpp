// The server side's choices on records of its own, without sockets: the
// window adapted to turnaround samples and the server made current.
#include <gtest/gtest.h>

#include <vector>

#include "net/filecli/fcsrvint.h"

namespace {

struct WindowCase {
    const char* what;
    unsigned window;
    std::vector<unsigned> samples;  // ms, window index 0: fast up to 10000, slow from 20000
    unsigned expected;
};

TEST(FcSrvWindow, AdaptsToTurnaroundSamples) {
    const WindowCase cases[] = {
        {"four fast turns double", 0x4000, {10, 10, 10, 10000}, 0x8000},
        {"three fast turns do not", 0x4000, {10, 10, 10}, 0x4000},
        {"0x8000 is the most", 0x8000, {1, 1, 1, 1}, 0x8000},
        {"four slow turns halve", 0x4000, {20000, 20000, 25000, 60000}, 0x2000},
        {"1024 halves to 512", 1024, {20000, 20000, 20000, 20000}, 512},
        {"512 is the least", 512, {20000, 20000, 20000, 20000}, 512},
        {"a middling turn ends a streak", 0x4000, {10, 10, 10, 15000, 10, 10, 10}, 0x4000},
        {"a slow turn ends a fast streak", 0x4000, {10, 10, 20000, 10, 10, 10}, 0x4000},
        {"a fast turn ends a slow streak", 0x4000, {20000, 20000, 10, 20000, 20000, 20000}, 0x4000},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        FcServer srv = {};
        srv.windows[0] = c.window;
        srv.windowSent = c.window;
        CCritSectLock lock(&FcSrv().lock);  // what the receive path holds
        for (unsigned sample : c.samples)
            FcSrvAdaptWindow(&srv, sample);
        EXPECT_EQ(srv.windows[0], c.expected);
        EXPECT_EQ(srv.windowSent, c.expected);  // a change is sent at once
    }
}

// File data is acknowledged at half the window, earlier than the protocol's
// whole window, so that the server's next half is under way while this one
// is taken in; the last pending file is acknowledged at once.
TEST(FcSrvWindow, DataIsAcknowledgedAtHalfTheWindow) {
    const struct {
        unsigned unacked, window;
        bool last;
        bool due;
    } cases[] = {
        {0x3FFF, 0x8000, false, false},
        {0x4000, 0x8000, false, true},
        {0x7FFF, 0x8000, false, true},
        {255, 512, false, false},
        {256, 512, false, true},
        {1, 0x8000, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FcSrvAckDue(c.unacked, c.window, c.last), c.due) << c.unacked << " of " << c.window;
}

// Servers by group with their latency; -1 not measured.
struct ChoiceCase {
    const char* what;
    std::vector<int> groups[FCSRV_GROUPS];
    int current;  // index into all servers in group order, -1 none
    int expected;
    unsigned attemptAge = 20000;  // of the servers not measured
};

TEST(FcSrvChoice, FastestServerByLatencyAndSettledGroups) {
    const ChoiceCase cases[] = {
        {"199 ms is taken at once", {{199}, {-1}, {}}, -1, 0},
        {"200 ms waits for every group", {{200}, {-1}, {}}, -1, -1},
        {"200 ms once the other group is trying", {{200}, {-1}, {}}, -1, 0, 3001},
        {"an attempt 10000 ms old does not settle", {{200}, {-1}, {}}, -1, -1, 10000},
        {"two of two trying settle", {{200}, {-1, -1}, {}}, -1, 0, 5000},
        {"the fastest of all groups", {{90}, {30}, {60}}, -1, 1},
        {"equal latency: the earlier group", {{}, {40}, {40}}, -1, 0},
        {"120 ms current stays against 71 ms", {{120}, {71}, {}}, 0, -1},
        {"120 ms current gives way to 70 ms", {{120}, {70}, {}}, 0, 1},
        {"the current one is the fastest", {{20}, {70}, {}}, 0, -1},
        {"nothing measured", {{-1}, {}, {}}, -1, -1},
    };
    const unsigned now = 100000;
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FcServer> servers(6);
        TList<FcServer> groups[FCSRV_GROUPS];
        unsigned n = 0;
        for (unsigned g = 0; g < FCSRV_GROUPS; ++g) {
            groups[g].SetLinkOffset(ListMemberOffset(&FcServer::groupLink));
            for (int latency : c.groups[g]) {
                FcServer& srv = servers[n++];
                srv.group = g;
                if (latency >= 0) {
                    srv.flags = FCSRV_FLAG_MEASURED;
                    srv.latency = (unsigned)latency;
                }
                srv.lastAttempt = now - (latency >= 0 ? 20000 : c.attemptAge);
                groups[g].Link(&srv);
            }
        }
        const FcServer* current = c.current < 0 ? nullptr : &servers[(size_t)c.current];
        const FcServer* picked = FcSrvPickCandidate(groups, current, now);
        EXPECT_EQ(picked, c.expected < 0 ? nullptr : &servers[(size_t)c.expected]);
        for (TList<FcServer>& group : groups) {
            while (FcServer* srv = group.Head())
                group.Unlink(srv);
        }
    }
}

}  // namespace
