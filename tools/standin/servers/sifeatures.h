// The stand-in game server's account features (the project's own 0x350
// {feature, slot, value}; see qm/char/cli/charclifeaturemsg.cpp for the
// client's side): before a stylist serves the player, the account has two
// stylist visits of which one is spent, and one sex-change visit.
#pragma once

#include <cstdint>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const uint32_t FEATURE_STYLIST = 101, FEATURE_STYLIST_SEX = 102;
const uint32_t FEATURE_SLOT_COUNT = 0, FEATURE_SLOT_USED = 1;

void FeaturesServerDefs(Defs* defs);
MsgBuilder FeatureMsg(uint32_t feature, uint32_t slot, uint32_t value);
// The stylist's features: 101 counts 2 with 1 used, 102 counts 1.
void FeaturesSendStylist(Conn* conn);

}  // namespace standin
