// The friends list's header: the player's own name and the online status
// the player shows to friends.
#include <algorithm>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/friends/friendsint.h"

namespace {

enum : unsigned { CHILD_NAME = 0, CHILD_LABEL = 1, CHILD_LIST = 2 };
const unsigned TEXT_LABEL = 490;
const uint32_t NAME_COLOR = 0xffffeab8;
// The list's items: status and text.
struct StatusItem {
    unsigned status;
    unsigned text;
};
// The list is filled in this order, so a position in the list is also an index into this table;
// OnChildNotify turns a selection back into a status through it.
const StatusItem ITEMS[] = {{1, 494}, {3, 491}, {2, 492}, {0, 493}};
// The inverse of ITEMS, indexed by status: status 3 gives 1, and ITEMS[1] has status 3. Reordering
// ITEMS means changing this table too.
const unsigned ITEM_OF_STATUS[FRIEND_STATUSES] = {3, 0, 2, 1};
const float GAP = 4, LIST_WIDTH = 110, ROW = 20;

class CFriendsStatus : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId name = FrameCreate(m_frameId, 0x80300, CHILD_NAME, CtlTextProc, 0, L"CharName");
        FrameSetTextStyle(name, 8);
        // The colour is passed by address, unlike the effect on the next line, which travels in
        // the pointer value itself.
        FrameSendMsg(name, CTLTEXT_MSG_SET_COLOR, (void*)&NAME_COLOR, nullptr);
        FrameSendMsg(name, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)16, nullptr);
        // The character client names the player once the world has said so;
        // until then the character the login chose.
        wchar_t chosen[NETCLI_NAME_CHARS] = {};
        uint8_t guid[NETCLI_GUID_BYTES];
        const wchar_t* own = CharCliPlayerGetName(MissionCliGetPlayerId());
        // A null name and an empty one both fall back to the login's character.
        if (!own || !own[0]) {
            NetCliGetCurrentCharacter(chosen, guid);
            // Ends the string whatever the call wrote, so the encoding below can't run past the
            // array.
            chosen[NETCLI_NAME_CHARS - 1] = 0;
            own = chosen;
        }
        CtlTextSetCodedText(name, TextEncodeLiteral(own));
        const FrameId label = FrameCreate(m_frameId, 0x80300, CHILD_LABEL, CtlTextProc, 0, L"StatusLabel");
        FrameSendMsg(label, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)16, nullptr);
        CtlTextSetCodedText(label, TextEncodeId(TEXT_LABEL));
        const FrameId list = FrameCreate(m_frameId, 0x2300, CHILD_LIST, UiCtlDropListProc, 0, L"StatusList");
        for (const StatusItem& item : ITEMS)
            CtlDropListAddItem(list, TextEncodeId(item.text), item.status);
        const unsigned status = FriendGetMyStatus();
        // The status indexes ITEM_OF_STATUS, so one outside the table selects nothing here.
        if (status < FRIEND_STATUSES)
            CtlDropListSetSelection(list, ITEM_OF_STATUS[status]);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != CHILD_LIST || n->notifyId != CTL_DROPLIST_NOTIFY_SELECTION)
            return;
        const unsigned item = CtlDropListGetSelection(n->frameId);
        // Keeps an index beyond the table's four items from reading past ITEMS.
        if (item < std::size(ITEMS)) {
            LogPrintf(LOG_INFO, "Friends: own status %u", ITEMS[item].status);
            FriendSetMyStatus(ITEMS[item].status);
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float w = l.clientWidth;
        // The name lies at y 24, above the row of label and list at y 0. The width stays at least
        // 1 even when the client area is narrower than the two gaps.
        FrameSetRect(FrameGetChild(m_frameId, CHILD_NAME), {GAP, ROW + GAP}, {std::max(1.f, w - 2 * GAP), ROW});
        const FrameId label = FrameGetChild(m_frameId, CHILD_LABEL);
        // The label's width depends on its text, so it is measured at each layout and the list
        // follows it: a label 50 wide puts the list at x 58.
        const float lw = FrameMeasure(label, {w, 0}).x;
        FrameSetRect(label, {GAP, 0}, {lw, ROW});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_LIST), {2 * GAP + lw, 0}, {LIST_WIDTH, ROW});
    }
    // Takes the whole width offered and a fixed height of 48: two rows of 20 and two gaps of 4.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, 2 * ROW + 2 * GAP};
    }
};

}  // namespace

// The class question is answered here without an instance; all other messages go through the
// instance procedure to CFriendsStatus.
int GmFriendsStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CFriendsStatus>(hdr, p1, p2);
}
