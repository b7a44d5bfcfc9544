#include "net/msg/msgprop.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/prop.h"
#include "net/msg/msgconnint.h"

namespace {

const unsigned CONNS_STEP = 64;

struct MsgProp {
    TArray<MsgConn*> msgConns{CONNS_STEP};
};

void* Create() {
    return new MsgProp;
}

void Destroy(void* value) {
    delete (MsgProp*)value;
}

const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_MSGPROP, Create);
const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_MSGPROP, Destroy);

MsgProp* GetProp() {
    return (MsgProp*)PropGetOrCreate(PROP_SLOT_MSGPROP, Create);
}

}  // namespace

TArray<MsgConn*>* MsgPropGetConns() {
    return &GetProp()->msgConns;
}

void MsgPropClearConn(MsgConn* msgConn, unsigned playerId) {
    MsgProp* prop = GetProp();
    ASSERT(playerId < prop->msgConns.Count());
    ASSERT(prop->msgConns[playerId] == msgConn);
    prop->msgConns[playerId] = nullptr;
}
