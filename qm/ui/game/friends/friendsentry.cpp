// An entry of the friends list: its menu of the actions its group allows,
// its name (the alias, with the character's name where they differ) and its
// status. Names are shown as literal text.
#include <algorithm>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldropmenu.h"
#include "qm/ui/game/friends/friendsint.h"

namespace {

enum : unsigned { CHILD_MENU = 0, CHILD_NAME = 1, CHILD_STATUS = 2 };
const unsigned TEXT_NAME_AND_CHARACTER = 489, TEXT_AWAY = 496, TEXT_BUSY = 495;
// The menu's item texts by action.
const unsigned ACTION_TEXTS[] = {443, 439, 440, 441, 442, 445};
const uint32_t STATUS_COLOR = 0xfff0f0f0;
const float MENU_WIDTH = 32, MENU_HEIGHT = 16, GAP = 4;

// One row of the list. It carries out no action itself: a double click or a menu choice is passed
// on as FRIENDS_NOTIFY_ACTION with the action's number. Name, status and group are settled in
// OnCreate, with no method to change them afterwards.
class CFriendsEntry : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        // Copied, because the menu is filled much later, when it is opened, and needs the alias
        // then.
        m_entry = *(const FriendEntry*)*(const uintptr_t*)createParam;
        m_group = FriendsGroupFor(m_entry.category, m_entry.status);
        // The group is used for FriendsGroupOf and FriendsGroupActions from here on, so it is
        // checked once at the start.
        ASSERT_TEXT(m_group < FRIENDS_GROUPS, "group < FRIENDS_GROUPS");
        // Static because its address is handed to the menu control as the create parameter.
        static const UiDropMenuCreate menu = {UiCtlDropMenuButtonProc, 0};
        FrameCreate(m_frameId, 0x300, CHILD_MENU, UiCtlDropMenuProc, (uintptr_t)&menu, L"Menu");
        const FrameId name = FrameCreate(m_frameId, 0x80300, CHILD_NAME, CtlTextProc, 0, L"Name");
        FrameSendMsg(name, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)16, nullptr);
        const uint32_t color = FriendsGroupOf(m_group).nameColor;
        FrameSendMsg(name, CTLTEXT_MSG_SET_COLOR, (void*)&color, nullptr);
        CtlTextSetCodedText(name, NameText());
        // Only status 2 and 3 have a text. For any other value no status child is made, and
        // OnLayout gives its room to the name.
        const unsigned statusText = m_entry.status == 2 ? TEXT_AWAY : m_entry.status == 3 ? TEXT_BUSY : 0;
        if (statusText) {
            const FrameId status = FrameCreate(m_frameId, 0x80300, CHILD_STATUS, CtlTextProc, 0, L"Status");
            FrameSendMsg(status, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)16, nullptr);
            FrameSendMsg(status, CTLTEXT_MSG_SET_COLOR, (void*)&STATUS_COLOR, nullptr);
            CtlTextSetCodedText(status, TextEncodeId(statusText));
        }
    }
    void OnGetMargins(void* margins) override {
        if (FrameRect* m = (FrameRect*)margins)
            *m = {0, 1, 0, 1};
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        // Sends action 0, the same number the menu's first action would send, and only in groups
        // that carry the whisper flag.
        if (mouse.button == 0 && mouse.doubleClick && (FriendsGroupOf(m_group).flags & FRIENDS_GROUP_WHISPER))
            FrameNotify(m_frameId, FRIENDS_NOTIFY_ACTION, 0, nullptr);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != CHILD_MENU)
            return;
        // The items are added each time the menu reports that it has opened, to the menu frame
        // named in the notification. A chosen code is passed on only if it is a valid action,
        // below 6.
        if (n->notifyId == UI_DROPMENU_NOTIFY_OPENED)
            FillMenu(n->frameId);
        else if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN && n->notifyParam < std::size(ACTION_TEXTS))
            FrameNotify(m_frameId, FRIENDS_NOTIFY_ACTION, n->notifyParam, nullptr);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float h = l.clientHeight;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_MENU), {0, (h - MENU_HEIGHT) / 2}, {MENU_WIDTH, MENU_HEIGHT});
        // The status is set against the right edge and the name gets the rest. In a client 200
        // wide with a status of 40, the name runs from 36 to 156; without a status it runs to 200.
        float right = l.clientWidth;
        if (const FrameId status = FrameGetChild(m_frameId, CHILD_STATUS)) {
            const FrameVec2 s = FrameMeasure(status, {l.clientWidth, 0});
            FrameSetRect(status, {right - s.x, 0}, {s.x, h});
            right -= s.x + GAP;
        }
        const float left = MENU_WIDTH + GAP;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_NAME), {left, 0}, {std::max(1.f, right - left), h});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const FrameVec2 name = FrameMeasure(FrameGetChild(m_frameId, CHILD_NAME), {m.innerWidth, 0});
        *m.result = {m.innerWidth, std::max(name.y, MENU_HEIGHT)};
    }

private:
    const wchar_t* NameText() const {
        // The character's name is added only in groups 0, 3 and 4, and only when it is neither
        // empty nor equal to the alias. An alias "Ann" with the character "Ann Vale" shows both;
        // with the character "Ann" it shows the alias once.
        const bool both = (m_group == 0 || m_group == 3 || m_group == 4) && m_entry.characterName[0] &&
                          StrCmp(m_entry.characterName, m_entry.alias);
        if (!both)
            return TextEncodeLiteral(m_entry.alias);
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, m_entry.alias}, {TEXT_PARAM_STR1 + 1, 0, m_entry.characterName}, {}};
        return TextEncodeParams(TEXT_NAME_AND_CHARACTER, params);
    }
    void FillMenu(FrameId menu) {
        const uint32_t actions = FriendsGroupActions(m_group);
        unsigned items = 0;
        for (unsigned action = 0; action < std::size(ACTION_TEXTS); ++action) {
            // The shift binds before the mask, so this tests the action's own bit. A mask with
            // bits 0, 2 and 5 set gives three items, with the texts 443, 440 and 445.
            if (!(actions & 1u << action))
                continue;
            const TextParam params[] = {{TEXT_PARAM_STR1, 0, m_entry.alias}, {}};
            // The item's code is the action number, which comes back as notifyParam when the item
            // is chosen.
            const UiDropMenuItem item = {action, UiCtlDropMenuLineEntryProc, nullptr, 0, TextEncodeParams(ACTION_TEXTS[action], params)};
            FrameSendMsg(menu, UI_DROPMENU_MSG_ADD, (void*)&item, nullptr);
            ++items;
        }
        LogPrintf(LOG_INFO, "Friends: the menu of an entry of group %u, %u items", m_group, items);
    }
    FriendEntry m_entry = {};
    unsigned m_group = 0;
};

}  // namespace

int GmFriendsEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CFriendsEntry>(hdr, p1, p2);
}
