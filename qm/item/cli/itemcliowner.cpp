// The items' owner names: the rule of a simple item, and the server's
// message naming an item's owner (this project's own number, 0x410), raised
// as the item's change.
#include <cstring>
#include <iterator>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "qm/item/cli/itemcliint.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;
const uint32_t sOwner[] = {ITEM_S_OWNER_NAME, V, MsgField(MSG_FIELD_WSTRING, 1, ITEM_OWNER_NAME_CHARS)};

int OnOwner(const void* msg, uintptr_t) {
    uint32_t item;
    memcpy(&item, (const uint8_t*)msg + 4, sizeof(item));
    const wchar_t* name = (const wchar_t*)((const uint8_t*)msg + 8);
    if (ItemCliSetOwnerName(item, name))
        FrameBroadcast(UI_MSG_ITEM_CHANGED, &item, sizeof(item));
    return 1;
}

const MsgRecvDef s_ownerRecvs[] = {{sOwner, (unsigned)std::size(sOwner), OnOwner}};

}  // namespace

bool ItemCliIsSimple(ItemId item) {
    return ItemCliValidate(item) && ItemCliGetQuantity(item) <= 1 && !ItemCliHasOwnerName(item) &&
           !(ItemCliGetData(item).flags & 0x80000000u);
}

const MsgRecvDef* ItemCliOwnerChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_ownerRecvs);
    return s_ownerRecvs;
}

void ItemCliOwnerChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_ownerRecvs, (unsigned)std::size(s_ownerRecvs));
}
