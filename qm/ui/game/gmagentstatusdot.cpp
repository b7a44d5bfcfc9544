// The status dot: an agent's condition icons and combo mark, right-aligned.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlimagelist.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmimglist.h"
#include "engine/gr/grmaterial.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avmsg.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmagentart.h"
#include "qm/ui/game/gmagentstatus.h"

namespace {

// Shows up to four condition icons and one combo mark for a single agent, driven by character
// flags and tag broadcasts. Class init loads the two image lists that the dots share, so it has to
// run before a dot is created; creation then makes the five children hidden. Message 70 picks the
// agent, after which the broadcasts switch children on and off through ShowIcons and ShowCombo.
// Both invalidate the layout, and EachShown walks the visible children for measuring as well as
// placing, so the two agree on the size.
const unsigned CHILD_COMBO = 0;  // then the icons 1..4
const unsigned ICON_STYLE = 0x100;
// Index i ties a flag to child i + 1 and to image i of the dot list, so reordering the entries
// changes which picture a flag gets.
const uint32_t ICON_FLAGS[GM_AGENT_DOT_ICONS] = {0x80, 0x2, 0x800, 0x8000};
// The icon flags joined: 0x80 + 0x2 + 0x800 + 0x8000 = 0x8882. A flag added to ICON_FLAGS belongs
// here too, or a status broadcast carrying only that flag is passed over.
const uint32_t WATCHED_FLAGS = 0x8882;
const float ICON_MOST = 16;

// Made at class init and closed at class exit. Both stay null when init runs without the device,
// so users test them.
HFrameImageList s_dotImageList, s_comboImageList;

struct DotRecord {
    FrameId frameId;
    AgentId agent;
};

// Null until creation has stored the record and again once destruction has cleared it, so the
// handlers test the result.
DotRecord* Rec(const FrameMsgHdr* hdr) {
    return hdr->param ? (DotRecord*)*hdr->param : nullptr;
}

FrameId MakeIcon(FrameId dot, unsigned code, HFrameImageList list, unsigned image) {
    // Without the device there is no art: the icons stay empty.
    const CtlImageListImage create = {list, image};
    // The create parameter points at a local and is valid only until MakeIcon returns.
    const FrameId icon = FrameCreate(dot, ICON_STYLE, code, CtlImageListProc, list ? (uintptr_t)&create : 0);
    if (icon)
        FrameShow(icon, false);
    return icon;
}

void ShowIcons(const DotRecord& r) {
    // Agent 0 gives mask 0, which hides the icons without asking for any flags.
    const unsigned shown = r.agent ? GmAgentStatusDotIcons(AvCharGetFlags(r.agent)) : 0;
    for (unsigned i = 0; i < GM_AGENT_DOT_ICONS; ++i)
        if (const FrameId icon = FrameGetChild(r.frameId, 1 + i))
            FrameShow(icon, (shown >> i & 1) != 0);
    // Hiding an icon closes its gap and moves the ones after it, so the places must be worked out
    // again.
    FrameInvalidateLayout(r.frameId);
}

void ShowCombo(const DotRecord& r, unsigned state) {
    const FrameId mark = FrameGetChild(r.frameId, CHILD_COMBO);
    if (!mark)
        return;
    // State 0 is no mark and has no image, so states 1 to 3 use images 0 to 2.
    if (state && s_comboImageList)
        CtlImageListSetImage(mark, s_comboImageList, state - 1);
    FrameShow(mark, state != 0);
    FrameInvalidateLayout(r.frameId);
}

// The children that show, in child order, each at most 16 and the height square.
template <class Each>
float EachShown(FrameId dot, float height, Each each) {
    const float size = std::min(height, ICON_MOST);
    float width = 0;
    for (unsigned code = 0; code <= GM_AGENT_DOT_ICONS; ++code) {
        const FrameId child = FrameGetChild(dot, code);
        if (!child || !FrameIsShown(child))
            continue;
        // The width grows before the call, so the callback gets the distance from the right edge
        // to the child's left edge. At height 20 with two children shown, size is 16 and the
        // callback sees 16, then 32.
        width += size;
        each(child, width, size);
    }
    return width;
}

}  // namespace

bool GmAgentIdOk(uint32_t agent, const char* widget) {
    if (agent < GM_AGENT_ID_TERM)
        return true;
    LogPrintf(LOG_WARNING, "%s: agent id %u refused", widget, (unsigned)agent);
    return false;
}

// Flags 0x802 match entries 1 (0x2) and 2 (0x800), so the result is 0x6: icons 2 and 3 show.
unsigned GmAgentStatusDotIcons(uint32_t charFlags) {
    unsigned shown = 0;
    for (unsigned i = 0; i < GM_AGENT_DOT_ICONS; ++i)
        if (charFlags & ICON_FLAGS[i])
            shown |= 1u << i;
    return shown;
}

int GmAgentStatusDotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
        ASSERT_TEXT(!s_dotImageList, "!s_dotImageList");
        ASSERT_TEXT(!s_comboImageList, "!s_comboImageList");
        if (FrameIsInitialized()) {  // art needs the device
            s_dotImageList = FrameImageListCreate({GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 18}, {16, 16}, {32, 32},
                                                  UiArtPath(GM_AGENT_ART_DOT).path, GM_AGENT_DOT_ICONS);
            s_comboImageList = FrameImageListCreate({GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 18}, {16, 16}, {32, 32},
                                                    UiArtPath(GM_AGENT_ART_COMBO).path, GM_AGENT_COMBO_STATES - 1);
        }
        return 0;
    case FRAME_MSG_CLASS_EXIT:
        HandleCloseSafe(HandleToRec(s_dotImageList));
        HandleCloseSafe(HandleToRec(s_comboImageList));
        // Nulled so that a later class init passes its asserts.
        s_dotImageList = s_comboImageList = nullptr;
        return 0;
    case FRAME_MSG_CREATE: {
        void* memory = ExeHeapAlloc(sizeof(DotRecord), 0, __FILE__, __LINE__);
        *hdr->param = (uintptr_t) new (memory) DotRecord{id, 0};
        MakeIcon(id, CHILD_COMBO, s_comboImageList, 0);
        for (unsigned i = 0; i < GM_AGENT_DOT_ICONS; ++i)
            MakeIcon(id, 1 + i, s_dotImageList, i);
        FrameRegisterBroadcast(id, AV_MSG_CHAR_STATUS);
        FrameRegisterBroadcast(id, AV_MSG_CHAR_TAG);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (DotRecord* r = Rec(hdr)) {
            r->~DotRecord();
            ExeHeapFree(r);
            *hdr->param = 0;
        }
        break;
    case GM_AGENT_STATUS_MSG_SET_AGENT:
        // A refused id leaves the former agent, its icons and its mark in place.
        if (DotRecord* r = Rec(hdr); r && GmAgentIdOk((AgentId)(uintptr_t)p1, "GmAgentStatusDot")) {
            r->agent = (AgentId)(uintptr_t)p1;
            ShowIcons(*r);
            // The combo state is known only from tag broadcasts, so the mark stays hidden until
            // the next one for this agent.
            ShowCombo(*r, 0);
        }
        return 0;
    case AV_MSG_CHAR_STATUS:
        if (DotRecord* r = Rec(hdr); r && p1) {
            const uint32_t* words = (const uint32_t*)p1;
            // The third word only decides whether to refresh; ShowIcons reads the flags anew from
            // the agent.
            if (r->agent && words[0] == r->agent && (words[2] & WATCHED_FLAGS))
                ShowIcons(*r);
        }
        return 0;
    case AV_MSG_CHAR_TAG:
        if (DotRecord* r = Rec(hdr); r && p1) {
            const uint32_t* words = (const uint32_t*)p1;
            if (words[0] != r->agent) {
                ShowCombo(*r, 0);
            } else if (words[1] >= GM_AGENT_COMBO_STATES) {
                // The combo list holds three images, so a state of 4 or more has none. The mark is
                // left as it was.
                LogPrintf(LOG_ERROR, "GmAgentStatusDot: combo state %u of agent %u refused", (unsigned)words[1],
                          (unsigned)words[0]);
            } else {
                ShowCombo(*r, words[1]);
            }
        }
        return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float right = l.clientWidth, height = l.clientHeight;
        // In a client 100 wide and 20 high the first shown child lands at x 84 and the next at x
        // 68, both at y 2.
        EachShown(id, height, [&](FrameId child, float used, float size) {
            FrameSetRect(child, {right - used, (height - size) / 2}, {size, size});
        });
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // A height of 0 or less counts as not given. The dot then measures 16 high and 16 wide for
        // each child that shows.
        const float height = m.innerHeight > 0 ? m.innerHeight : ICON_MOST;
        *m.result = {EachShown(id, height, [](FrameId, float, float) {}), std::min(height, ICON_MOST)};
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
