// The select screen's "Sort" control: the three slot orders in a drop list
// beside its label; the choice goes on to the screen.
#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/char/uichselect.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/uimargins.h"

namespace {

const unsigned LIST_STYLE = 0x300, LABEL_STYLE = 0x8300;
const unsigned TEXT_LABEL = 36213, LABEL_TEXT_STYLE = 8;
const unsigned PLACE_LABEL = FRAME_PLACE_CONSUME_WIDTH | FRAME_PLACE_LEFT | FRAME_PLACE_CENTRE;
const unsigned PLACE_LIST = FRAME_PLACE_CONSUME_WIDTH | FRAME_PLACE_TOP | FRAME_PLACE_LEFT;
// A drop list measures as narrow as its field's art: placed, it takes the rest of the width.
const unsigned PLACE_LIST_FILL = FRAME_PLACE_CONSUME_WIDTH | FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH;

void Create(FrameId sort) {
    const FrameId list = FrameCreate(sort, LIST_STYLE, UI_CHAR_SORT_CHILD_LIST, UiCtlDropListProc, 0, L"SortList");
    // Each text is added with its own order number, counting up from 0, so place in the list and
    // order number agree; the selection set below relies on that.
    for (unsigned order = 0; order < UI_CHAR_SORT_ORDERS; ++order)
        CtlDropListAddItem(list, TextEncodeId(UI_CHAR_SORT_TEXTS[order]), order);
    CtlDropListSetSelection(list, UiCharSortStoredOrder());
    const FrameId label = FrameCreate(sort, LABEL_STYLE, UI_CHAR_SORT_CHILD_LABEL, CtlTextProc, 0, L"SortLabel");
    CtlTextSetCodedText(label, TextEncodeId(TEXT_LABEL));
    FrameSetTextStyle(label, LABEL_TEXT_STYLE);
}

// The label, half a font height, the list; returns the size taken.
FrameVec2 Arrange(FrameId sort, float width, float height, bool place) {
    CUiMargins margins(width, height, place);
    // Measuring puts both children at their natural width from the top left, so the size returned
    // is what label, gap and list need. Only the real placement centres the label and lets the
    // list take the remaining width.
    margins.Put(FrameGetChild(sort, UI_CHAR_SORT_CHILD_LABEL), place ? PLACE_LABEL : PLACE_LIST);
    margins.Gap(FrameGetFontHeight(sort) / 2, FRAME_PLACE_LEFT);
    margins.Put(FrameGetChild(sort, UI_CHAR_SORT_CHILD_LIST), place ? PLACE_LIST_FILL : PLACE_LIST);
    return margins.Occupied();
}

}  // namespace

// Indexed by sort order, so the entries must follow the UI_CHAR_SORT_ constants: custom, name,
// PvP.
const unsigned UI_CHAR_SORT_TEXTS[UI_CHAR_SORT_ORDERS] = {33901, 33903, 34767};

unsigned UiCharSortStoredOrder() {
    const int stored = PrefGetEnum(PREF_ENUM_CHAR_SORT_ORDER);
    // A preference outside the known orders, such as -1 or 3, falls back to 0, the custom order; a
    // 2 comes back as 2. The result can therefore index UI_CHAR_SORT_TEXTS unchecked.
    return stored >= 0 && (unsigned)stored < UI_CHAR_SORT_ORDERS ? (unsigned)stored : 0;
}

int UiCharSortProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId sort = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        // The base class handles the creation before the children are added, and its result is the
        // one returned.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Create(sort);
        return result;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        Arrange(sort, layout.clientWidth, layout.clientHeight, true);
        break;
    }
    // Measuring is answered here alone, without the base class, while a layout goes on to it after
    // the children are placed.
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& measure = *(const FrameMsgMeasure*)p1;
        *measure.result = Arrange(sort, measure.innerWidth, measure.innerHeight, false);
        return 0;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        // Only the list's notifications from FRAME_NOTIFY_EX upwards are repeated, and they are
        // sent from the sort frame, so the screen hears the sort control and not the list inside
        // it. Lower ones stay here; both kinds still reach the base class.
        if (n.childId == UI_CHAR_SORT_CHILD_LIST && n.notifyId >= FRAME_NOTIFY_EX)
            FrameNotify(sort, n.notifyId, n.notifyParam, n.notifyData);
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
