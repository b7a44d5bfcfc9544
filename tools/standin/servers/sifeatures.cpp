/*
 * Tells the client the stylist visit balance, a total or a used amount per message, in the layout
 * FeaturesServerDefs registers.
 */
#include "tools/standin/servers/sifeatures.h"

#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

const uint32_t S_ACCOUNT_FEATURE = 0x350;  // feature, slot (0 count, 1 used), value
const uint32_t v = MSG_FIELD_U32;

}  // namespace

void FeaturesServerDefs(Defs* defs) {
    const uint32_t feature[] = {S_ACCOUNT_FEATURE, v, v, v};
    defs->Add(feature, 4);
}

MsgBuilder FeatureMsg(uint32_t feature, uint32_t slot, uint32_t value) {
    return MsgBuilder(S_ACCOUNT_FEATURE).V(feature).V(slot).V(value);
}

void FeaturesSendStylist(Conn* conn) {
    Send(conn, FeatureMsg(FEATURE_STYLIST, 0, 2));
    // Slot 1 holds what is spent, not what remains: 2 counted less 1 used leaves one visit.
    Send(conn, FeatureMsg(FEATURE_STYLIST, 1, 1));
    Send(conn, FeatureMsg(FEATURE_STYLIST_SEX, 0, 1));
}

}  // namespace standin
