#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_link.h"
#include "external/src/tonal/win32/src/tonal_result.h"
#include "external/src/tonal/win32/src/tonal_net.h"
#include "external/src/tonal/win32/src/tonal_os.h"

// The profiling server: a small TCP server on the loopback address through
// which a profiling tool subscribes to the mixer's CPU use and the shape of
// the DSP network. One per process, served from the system update; sockets
// never block, so a slow client only loses packets.

namespace tonal {

class SystemI;
class DSPI;

constexpr uint16_t PROFILE_DEFAULT_PORT = 9264;
constexpr uint32_t PROFILE_HEADER_BYTES = 12;
constexpr uint32_t PROFILE_SUBSCRIBE_BYTES = 18;
constexpr uint32_t PROFILE_BLOCK = 16384;        // send pieces, buffer growth, the largest command
constexpr uint32_t PROFILE_PASS_MS = 50;
constexpr int32_t PROFILE_SUBSCRIPTIONS = 32;
constexpr int32_t PROFILE_MAX_CLIENTS = 16;
constexpr uint32_t PROFILE_DSP_ITEM_BYTES = 45;
constexpr uint32_t PROFILE_CPU_BYTES = 24;

enum ProfileDataType : uint8_t {
    PROFILE_TYPE_COMMAND = 0,
    PROFILE_TYPE_DSP = 1,
    PROFILE_TYPE_CPU = 3,
    PROFILE_TYPE_FREE = 255,  // an unused subscription slot
};

enum ProfileClientFlags : uint32_t { PROFILE_CLIENT_BROKEN = 0x1 };

// Little-endian fields of the wire format.
inline void ProfilePut32(uint8_t* p, uint32_t v) {
    for (int b = 0; b < 4; ++b)
        p[b] = uint8_t(v >> (8 * b));
}
inline uint32_t ProfileGet32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Writes a message header: size, timestamp (set again by the broadcast), type and subtype.
void ProfileWriteHeader(uint8_t* message, uint32_t size, uint8_t type, uint8_t subtype);

struct ProfileSubscription {
    uint8_t type;
    uint8_t subtype;
    uint32_t intervalMs;
    uint32_t lastSent;
};

struct ProfileClient {
    TonalLink link;
    uint32_t flags;
    TonalSocket socket;
    uint8_t* buffer;
    uint32_t writeEnd;
    uint32_t sendPos;
    uint32_t capacity;
    ProfileSubscription subscriptions[PROFILE_SUBSCRIPTIONS];
    // Commands arrive in pieces; what came so far waits for the next pass.
    uint8_t* command;
    uint32_t commandBytes;
};

// A source of profile data, updated from the server's pass.
class ProfileModule {
public:
    ProfileModule() { link.init(), link.owner = this; }
    virtual ~ProfileModule() = default;
    virtual TonalResult init() { return RESULT_OK; }
    virtual TonalResult release();
    virtual TonalResult update(SystemI* system, uint32_t elapsedMs) = 0;

    TonalLink link;
    uint32_t intervalMs = 0;
    uint32_t accumulatedMs = 0;
};

class ProfileCpuModule : public ProfileModule {
public:
    TonalResult update(SystemI* system, uint32_t elapsedMs) override;
};

// Lists the units reachable from the system's DSP head, depth first. A unit is
// named by an id the module gives it the first time it is seen and keeps while
// the unit stays in the network: its address is nobody's business.
class ProfileDspModule : public ProfileModule {
public:
    TonalResult init() override;
    TonalResult release() override;
    TonalResult update(SystemI* system, uint32_t elapsedMs) override;

    struct Known {
        uintptr_t unit;
        uint32_t id;
    };
    DSPI** stack = nullptr;
    int32_t stackCapacity = 32;
    uint8_t* packet = nullptr;
    uint8_t* header = nullptr;
    uint8_t* item = nullptr;
    int32_t itemCount = 0;
    int32_t itemCapacity = 300;
    DSPI** itemUnits = nullptr;  // which unit each item is
    Known* known = nullptr;      // last pass's ids, sorted by unit
    int32_t knownCount = 0;
    uint32_t nextId = 1;

private:
    TonalResult grow();
    uint32_t idOf(DSPI* unit);
    void remember();
};

struct ProfileServer {
    TonalSocket listener;
    TonalLink clients;
    TonalLink modules;
    TonalCritSection* lock;
    uint32_t accumulatedMs;
    uint32_t startTime;
    ProfileCpuModule* cpu;
    ProfileDspModule* dsp;
};

TonalResult ProfileStart(uint16_t port);
TonalResult ProfileRegisterCpu();
TonalResult ProfileRegisterDsp();
// Each takes effect only while the closing system is the last one listed.
TonalResult ProfileRemoveCpu();
TonalResult ProfileRemoveDsp();
TonalResult ProfileStop();
TonalResult ProfileUpdate(SystemI* system, uint32_t elapsedMs);
// Queues the message (header included) for every client subscribed to its kind.
TonalResult ProfileBroadcast(uint8_t* message);
ProfileServer* ProfileGetServer();

// What the system calls: at init with flag 0x20, at close, and from its update.
TonalResult ProfileSystemInit(uint16_t port);
TonalResult ProfileSystemClose();

// Where the DSP module finds a system's DSP head (the soundcard unit). Until
// a source is set the module has no network to describe and sends nothing.
using ProfileDspHeadFn = TonalResult (*)(SystemI* system, DSPI** head);
void ProfileSetDspHeadSource(ProfileDspHeadFn source);

}  // namespace tonal
