// The item tip: the item's name (child 1) over its description (child 0),
// made again when the item changes.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/gmitem.h"

namespace {

const unsigned CHILD_DESCRIPTION = 0, CHILD_NAME = 1;
const unsigned TEXT_NO_DESCRIPTION = 1;
const float GAP = 5, WIDTH_MAX = 400;

// Finds both children by their codes, so it may run only after they are created. A null name or
// description is replaced by the fallback text.
void Fill(FrameId tip, uint32_t item) {
    const wchar_t* name = ItemCliGetName(item);
    CtlTextMlSetCodedText(FrameGetChild(tip, CHILD_NAME), name ? name : TextEncodeId(TEXT_NO_DESCRIPTION));
    const wchar_t* full = ItemCliGetNameEx(item);
    CtlTextMlSetCodedText(FrameGetChild(tip, CHILD_DESCRIPTION), full ? full : TextEncodeId(TEXT_NO_DESCRIPTION));
}

// Measures the name above the description, returning the size of both and handing out the name's
// size for the layout. A height of 0 means no limit. A 120 x 20 name and a 300 x 60 description
// within width 400 give 300 x 85; with height 50 the result is cut to 300 x 50.
FrameVec2 Pair(FrameId tip, float width, float height, FrameVec2* nameSize) {
    *nameSize = FrameMeasure(FrameGetChild(tip, CHILD_NAME), {width, height});
    const FrameVec2 description = FrameMeasure(FrameGetChild(tip, CHILD_DESCRIPTION), {width, height});
    // The gap counts only if the description has any height, so a name of height 20 alone stays
    // 20.
    const float h = nameSize->y + (description.y > 0 ? GAP + description.y : 0);
    return {std::min(width, std::max(nameSize->x, description.x)), height > 0 ? std::min(h, height) : h};
}

}  // namespace

int GmTipItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId tip = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiCtlTipProc; return 0;
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const GmTipItemParam* param = (const GmTipItemParam*)*(const uintptr_t*)p1;
        // The item id is the only state the tip keeps between messages; the change broadcast is
        // matched against it.
        ASSERT_TEXT(param, "msg.createParam");
        *hdr->param = param->item;
        for (unsigned code : {CHILD_DESCRIPTION, CHILD_NAME})
            FrameSetMouseFlags(FrameCreate(tip, 768, code, CtlTextMlProc, 0), 0, ~0u);
        Fill(tip, param->item);
        FrameRegisterBroadcast(tip, UI_MSG_ITEM_CHANGED);
        return result;
    }
    case UI_MSG_ITEM_CHANGED:
        // The byte count is tested first, so a payload too short for an id is never read. Changes
        // of other items are ignored.
        if (FrameGetBroadcastBytes() >= 4 && *(const uint32_t*)p1 == (uint32_t)*hdr->param) {
            Fill(tip, (uint32_t)*hdr->param);
            // New text can need another size, so a new measure is asked for after the children are
            // filled.
            FrameContentSizeChanged(tip);
        }
        return 0;
    case FRAME_MSG_MEASURE: {
        // An inner width of 0 or less counts as unlimited and gives 400; 250 stays 250, and 600 is
        // cut to 400.
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        FrameVec2 name;
        *m.result = Pair(tip, m.innerWidth > 0 ? std::min(WIDTH_MAX, m.innerWidth) : WIDTH_MAX, m.innerHeight, &name);
        return 0;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameRect& c = m.client;
        FrameVec2 name;
        Pair(tip, c.x1 - c.x0, 0, &name);
        // Y grows upwards, so the name hangs from the top edge. In a client 85 high with a name of
        // 20, the name starts at 65 and the description takes 0 to 60, leaving the gap of 5. In a
        // client too short for both, the description's height stops at 0.
        FrameSetRect(FrameGetChild(tip, CHILD_NAME), {c.x0, c.y1 - name.y}, {c.x1 - c.x0, name.y});
        FrameSetRect(FrameGetChild(tip, CHILD_DESCRIPTION), {c.x0, c.y0}, {c.x1 - c.x0, std::max(0.0f, c.y1 - c.y0 - name.y - GAP)});
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
