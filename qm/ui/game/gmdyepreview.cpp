// The dye window's preview: an equipment doll wearing the player's look and
// equipment, the item to dye in its slot in the mixed colour, the camera
// zoomed to that slot.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/game/gmdoll.h"
#include "qm/ui/game/gmdye.h"

namespace {

// Slots 7 and 8 show only with their visibility bits, which the character
// client does not keep yet: they stay empty.
bool SlotShown(unsigned slot) {
    return slot != 7 && slot != 8;
}

}  // namespace

unsigned GmDyePreviewZoomPreset(unsigned equipSlot) {
    static const unsigned PRESETS[DOLL_SLOTS] = {7, 8, 9, 10, 11, 12, 13, 9, 11};
    ASSERT_TEXT(equipSlot < DOLL_SLOTS, "equipSlot < DOLL_SLOTS");
    return PRESETS[equipSlot];
}

void GmDyePreviewCreate(FrameId doll, uint32_t appearance, ItemId item, uint32_t mix) {
    FrameSendMsg(doll, DOLL_MSG_APPEARANCE, (void*)(uintptr_t)appearance, nullptr);
    const unsigned itemSlot = item && ItemCliValidate(item) ? ItemCliTypeGetEquipSlot(ItemCliGetData(item).type)
                                                            : DOLL_SLOTS;
    for (unsigned slot = 0; slot < DOLL_SLOTS; ++slot) {
        if (slot == itemSlot)
            continue;
        const uint32_t words[3] = {SlotShown(slot) ? ItemCliGetEquippedItem(slot) : 0, slot, 0};
        FrameSendMsg(doll, DOLL_MSG_SLOT, (void*)words, nullptr);
    }
    GmDyePreviewShow(doll, item, mix);
}

void GmDyePreviewShow(FrameId doll, ItemId item, uint32_t mix) {
    if (!item || !ItemCliValidate(item))
        return;
    const unsigned slot = ItemCliTypeGetEquipSlot(ItemCliGetData(item).type);
    if (slot >= DOLL_SLOTS)
        return;
    const uint32_t words[3] = {item, slot, mix};
    FrameSendMsg(doll, DOLL_MSG_SLOT, (void*)words, nullptr);
    const uint32_t mouse[3] = {1, 1, GmDyePreviewZoomPreset(slot)};
    FrameSendMsg(doll, DOLL_MSG_MOUSE, (void*)mouse, nullptr);
    const uint32_t view[2] = {mouse[2], 0};
    FrameSendMsg(doll, DOLL_MSG_VIEW, (void*)view, nullptr);
    LogPrintf(LOG_INFO, "Dye preview: item %u in slot %u, mix %x, view %u", item, slot, mix, mouse[2]);
}
