// What the file client's server side offers tests.
#pragma once

#include "net/filecli/fcint.h"

// What the server side holds.
struct FcTestServer {
    NetAddress address;
    unsigned group;
    unsigned flags;  // FCSRV_FLAG_*
    unsigned latency;
    bool connected;
    bool current;
    unsigned windows[2];
    unsigned windowSent;
};
void FcSrvTestGetServers(TArray<FcTestServer>* servers);
// Runs the 300 ms tick now, on the caller's thread.
void FcSrvTestTick();
