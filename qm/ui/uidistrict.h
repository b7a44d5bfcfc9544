// Account features by unlock type, and the population counts of a mission's
// districts by language, asked of the authentication service at most once
// every 31 seconds and kept until 301 seconds after their last answer.
#pragma once

#include <cstdint>

const unsigned UI_UNLOCK_TYPES = 5;  // doubles as none
unsigned UiUnlockTypeGetNameId(unsigned unlockType);
unsigned UiAccountFeatureGetCount(unsigned unlockType);
unsigned UiUnlockTypeFromAccountFeature(unsigned feature);

const unsigned DISTRICT_COUNT_LANGUAGES = 11;
enum : unsigned {
    DISTRICT_COUNTS_NONE = 0,
    DISTRICT_COUNTS_FRESH = 1,  // or not answered yet
    DISTRICT_COUNTS_STALE = 2,
};

// The payload of UI_MSG_DISTRICT_COUNTS.
struct DistrictCountsMsg {
    uint32_t mission;
    int32_t territory;
};

void DistrictCountsReset();
void DistrictCountsExpire();
void DistrictCountsRequest(unsigned mission, int territory);
unsigned DistrictCountsGetState(unsigned mission, int territory);
unsigned DistrictCountsQuery(unsigned mission, int territory, unsigned language);

// The request goes to the network client (logging in without an account
// first when needed); tests put a sender of their own in its place (null
// restores it).
using DistrictCountsSender = void (*)(unsigned gameType, unsigned mission, int territory);
void DistrictCountsSetSender(DistrictCountsSender sender);

// The handler of the network client's posted results (event 35).
struct EventHdr;
void DistrictCountsOnNetEvent(const EventHdr* hdr, const void* data);
