// The game view's start-menu icons: the shortcuts the player drags out of
// the start menu onto the HUD, its children 114 + item. Their places are in
// the window preferences, so a HUD built again (another map) has them back.
#include "qm/ui/game/gmstartmenu.h"
#include "qm/ui/game/gmview.h"
#include "qm/ui/game/gmviewkeysint.h"

namespace {

const unsigned START_MENU_BAR_CHILD = 110;
const unsigned NOTIFY_CLICKED = 6;

unsigned Code(unsigned item) {
    return GM_START_MENU_ICON_CHILD_FIRST + item;
}

// A new icon hides with the rest of the HUD (a cinematic, the world map).
void Shown(FrameId icon, unsigned code) {
    if (icon)
        FrameShow(icon, GmViewIsControlShown(code));
}

}  // namespace

bool GmViewStartMenuIconNotify(FrameId view, const FrameMsgNotify& n) {
    if (n.childId == START_MENU_BAR_CHILD) {
        if (n.notifyId != GM_START_MENU_NOTIFY_DRAGGED_OUT || !n.notifyData)
            return false;
        const GmStartMenuDrop& drop = *(const GmStartMenuDrop*)n.notifyData;
        if (drop.item < START_MENU_ITEMS)
            Shown(GmStartMenuIconPlace(drop.item, view, Code(drop.item), drop.point), Code(drop.item));
        return true;
    }
    if (n.childId < Code(0) || n.childId >= Code(START_MENU_ITEMS))
        return false;
    const unsigned item = n.childId - Code(0);
    switch (n.notifyId) {
    case NOTIFY_CLICKED: GmViewStartMenuCarryOut(view, item); return true;
    case GM_START_MENU_ICON_NOTIFY_REMOVED: GmStartMenuIconRemove(item, view, n.childId); return true;
    case GM_START_MENU_ICON_NOTIFY_MOVED:
        if (n.notifyData)
            Shown(GmStartMenuIconPlace(item, view, n.childId, *(const FrameVec2*)n.notifyData), n.childId);
        return true;
    default: return false;
    }
}

void GmViewStartMenuIconsCreate(FrameId view) {
    const GmStartMenuState state = GmStartMenuCurrentState();
    for (unsigned item = START_MENU_ITEMS; item-- > 0;)
        if (GmStartMenuIsItemShown(item, state) && GmStartMenuIsIconPlaced(item) && !FrameGetChild(view, Code(item)))
            Shown(GmStartMenuIconCreate(item, view, Code(item)), Code(item));
}
