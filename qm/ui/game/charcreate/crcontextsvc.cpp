// The creation context's calls into the rest of the client, and the seam
// that lets its tests stand in for them.
#include "base/os/win32/core/exetime.h"
#include "base/rtl/random.h"
#include "engine/frame/frame.h"
#include "engine/sound/sndmain.h"
#include "engine/text/text.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/item/cli/itemcli.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crcontexttest.h"
#include "qm/ui/uiicon.h"

namespace {

void Broadcast(unsigned msg, uintptr_t param) {
    FrameBroadcast(msg, (void*)param, 0);
}

// Any slot at or past ITEM_EQUIP_SLOTS becomes CR_EQUIP_NONE, so callers have a single value to
// test for "not equipped".
unsigned EquipSlot(uint32_t item) {
    const unsigned slot = ItemCliGetEquipSlot(item);
    return slot < ITEM_EQUIP_SLOTS ? slot : CR_EQUIP_NONE;
}

void SetCharFlag(unsigned pref, bool value) {
    PrefSetFlag(pref, value);
}

// The initializers are positional and must follow the field order of CrContextServices. now and
// random share a signature, so swapping them would still compile.
const CrContextServices s_program = {
    ExeTimeGetMs,       RandomGetUnsigned, Broadcast,         CharCliRequestCreateOption, ItemCliRequestSlotColor,
    ItemCliGetEquippedItem, EquipSlot,     UiIconCacheRemove, SndSetMusicState,           SetCharFlag,
    TextSetPlayerGender,
};
const CrContextServices* s_services = &s_program;

}  // namespace

const CrContextServices& ICrServices() {
    return *s_services;
}

// The pointer is kept, not the table's contents, so a test's table must stay alive until another
// call replaces it.
void CrContextTestSetServices(const CrContextServices* services) {
    s_services = services ? services : &s_program;
}
