/*
 * Reads three CPU usage figures from the system and broadcasts them as one message, each float
 * sent as its 32 bits in little-endian order.
 */
#include <cstring>

#include "external/src/tonal/src/tonal_profile.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {

TonalResult ProfileCpuModule::update(SystemI* system, uint32_t) {
    float usage[3] = {};
    TonalResult result = system->getCpuUsage(&usage[0], &usage[1], &usage[2], nullptr);
    if (result != RESULT_OK)
        return result;
    uint8_t message[PROFILE_CPU_BYTES];
    ProfileWriteHeader(message, PROFILE_CPU_BYTES, PROFILE_TYPE_CPU, 0);
    for (int i = 0; i < 3; ++i) {
        uint32_t bits;
        memcpy(&bits, &usage[i], 4);
        ProfilePut32(message + PROFILE_HEADER_BYTES + 4 * i, bits);
    }
    result = ProfileBroadcast(message);
    // A slow client's dropped message is no reason to fail the system's update.
    return result == RESULT_NET_WOULD_BLOCK ? RESULT_OK : result;
}

}  // namespace tonal
