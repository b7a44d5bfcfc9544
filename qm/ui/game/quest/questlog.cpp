// The quest log window: the list of quests over the selected entry's page,
// the abandon button between them, and the confirmation it opens. The
// selection lives in the list and the shown quest in the detail view's page;
// the window keeps neither.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliquest.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/game/quest/questint.h"

namespace {

// Runs the quest log window and keeps its list, detail page and abandon button in step with the
// character client. GmQuestProc hands the client's broadcasts to Notified, and the children's
// notifications reach OnChildNotify; changes of the shown quest from either side pass through
// SelectAndShow, which swaps the detail page, and UpdateAction then sets the button from the
// list's selection. Abandoning takes two steps: Confirm opens a dialog that holds the tag, and its
// OK sends the request. The entry itself leaves the list when the client reports the removal.
enum : unsigned {
    CHILD_ACTION = 0,
    CHILD_CONFIRM = 1,
    CHILD_LIST = 3,
    CHILD_LIST_CAPTION = 4,
    CHILD_DETAIL_CAPTION = 5,
    CHILD_DETAIL = 6,
};
// Private to the confirmation: the window stores the tag with SET and reads it back with GET.
const unsigned CONFIRM_MSG_GET = 80, CONFIRM_MSG_SET = 81;
const unsigned TEXT_ABANDON = 1117, TEXT_CONFIRM = 1118, TEXT_TIP_OUTPOST = 1119, TEXT_LIST = 1120,
               TEXT_DETAIL = 1128, TEXT_OK = 23, TEXT_CANCEL = 24, TEXT_TIP_NO_ABANDON = 73947;
const unsigned CAPTION_STYLE = 8;
const float GAP = 4, BUTTON_GAP = 5, SIDE = 2, LIST_SHARE = 0.4f, LIST_MIN = 80, BUTTON_MIN = 100;
// The window's place until the player moves it (remembered from then on): centred in the view.
const FrameVec2 DEFAULT_SIZE = {340, 480};
// GmQuestProc has a case for each of these; a message added here needs one there too, or it won't
// reach Notified.
const unsigned NOTIFICATIONS[] = {UI_MSG_CHALLENGE_ADDED, UI_MSG_CHALLENGE_REMOVED, UI_MSG_CHALLENGE_ACTIVE,
                                  UI_MSG_QUEST_ADDED};

// The confirmation keeps the tag it asks about.
int QuestLogConfirmProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiMsgDlgProc; return 0;
    // The tag is allocated here and freed on destroy. Both cases break rather than return, so the
    // message dialog beneath gets its create and destroy messages as well.
    case FRAME_MSG_CREATE: *hdr->param = (uintptr_t) new QuestTag(QUEST_TAG_NONE); break;
    case FRAME_MSG_DESTROY:
        delete (QuestTag*)*hdr->param;
        *hdr->param = 0;
        break;
    case CONFIRM_MSG_GET:
        // Copies the tag out; the confirmation keeps owning its own.
        ASSERT_TEXT(p2, "param");
        *(QuestTag*)p2 = *(const QuestTag*)*hdr->param;
        return 0;
    case CONFIRM_MSG_SET:
        ASSERT_TEXT(p1, "data");
        *(QuestTag*)*hdr->param = *(const QuestTag*)p1;
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

class CQuestLog : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameVec2 position, size, parentSize;
        // The parent's size is what the window is centred in. In a parent of 1024 by 768 the
        // corner is at ((1024 - 340) / 2, (768 - 480) / 2) = (342, 144); in one 300 wide the -20
        // is raised to 0, so the window starts at the edge.
        FrameGetGeometry(FrameGetParent(m_frameId), &position, &size, &parentSize, nullptr);
        FrameSetAnchoredRect(m_frameId,
                             {std::max(0.0f, (size.x - DEFAULT_SIZE.x) / 2), std::max(0.0f, (size.y - DEFAULT_SIZE.y) / 2)},
                             DEFAULT_SIZE, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
        const FrameId action =
            FrameCreate(m_frameId, 0x20100, CHILD_ACTION, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_ABANDON), L"Abandon");
        // The game button's least width keeps the row steady.
        FrameModifyClassFlags(action, UiCtlBtnProc, UI_BTN_MIN_WIDTH_100, 0);
        // The list is the page of a view, so List() returns the view's frame and not the list's.
        const CtlViewChild page = {0, QuestListProc, 0};
        FrameCreate(m_frameId, 0x20100, CHILD_LIST, UiCtlViewProc, (uintptr_t)&page, L"List");
        Caption(CHILD_LIST_CAPTION, TEXT_LIST);
        Caption(CHILD_DETAIL_CAPTION, TEXT_DETAIL);
        FrameCreate(m_frameId, 0x20100, CHILD_DETAIL, UiCtlViewProc, 0, L"Detail");
        // The cursor has to start at 0 for each walk, and -1 ends it; that is why it is reset
        // before the mission is looked for.
        unsigned cursor = 0;
        for (int32_t id; (id = CharCliChallengeEnum(&cursor)) != -1;)
            Add({QUEST_TYPE_CHALLENGE, id});
        cursor = 0;
        // One objective is enough to show that there is a mission. Its objectives share a single
        // entry with id -1, so the walk stops at the first.
        const bool mission = CharCliQuestEnum(&cursor) != -1;
        if (mission)
            Add({QUEST_TYPE_MISSION, -1});
        int32_t active = -1;
        AgentPoint at;
        QuestTag first = QUEST_TAG_NONE;
        // The current challenge is shown first if it has a position or there is no mission to show
        // instead. With both coordinates INFINITY and a mission present, the mission is chosen;
        // with neither a challenge nor a mission, first stays the none tag.
        if (CharCliChallengeGetCurrent(&active, &at, nullptr) && (at.x != INFINITY || at.y != INFINITY || !mission))
            first = {QUEST_TYPE_CHALLENGE, active};
        else if (mission)
            first = {QUEST_TYPE_MISSION, -1};
        SelectAndShow(first, true);
        // Needed for an empty log: SelectAndShow finds "none" already shown and returns before its
        // own update, which would leave the button as it was created.
        UpdateAction();
        // Registered last, when the children that Notified sends to exist and the list is filled.
        for (unsigned msg : NOTIFICATIONS)
            FrameRegisterBroadcast(m_frameId, msg);
        LogPrintf(LOG_INFO, "QuestLog: opened, %u quests%s", cursorCount(), mission ? " and the mission" : "");
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case CHILD_ACTION:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Confirm();
            break;
        case CHILD_CONFIRM:
            if (n->notifyId == DLG_MSG_NOTIFY_OK) {
                QuestTag tag = QUEST_TAG_NONE;
                // The tag comes from the confirmation and not from the list, whose selection may
                // have moved to another quest since the question was put.
                FrameSendMsg(FrameGetChild(m_frameId, CHILD_CONFIRM), CONFIRM_MSG_GET, nullptr, &tag);
                ASSERT_TEXT(tag.questType == QUEST_TYPE_CHALLENGE, "No valid case for switch variable 'questTag.questType'");
                // Just a request. The list is left alone until UI_MSG_CHALLENGE_REMOVED arrives.
                CharCliChallengeRequestAbandon(tag.id);
            }
            break;
        case CHILD_LIST:
            if (n->notifyId == QUEST_LIST_NOTIFY_DESELECTED) {
                // False, because the list has already changed its selection and must not be told
                // to do it again.
                SelectAndShow(QUEST_TAG_NONE, false);
            } else if (n->notifyId == QUEST_LIST_NOTIFY_SELECTED && n->notifyParam) {
                // Copied first, as the pointer is the sender's and the tag is still needed after
                // SelectAndShow has run.
                const QuestTag tag = *(const QuestTag*)n->notifyParam;
                SelectAndShow(tag, false);
                QuestAssertType(tag);
                if (tag.questType == QUEST_TYPE_MISSION) {
                    // The mission is not a challenge, so choosing it leaves no challenge active.
                    CharCliChallengeClearActive();
                } else if (tag.questType == QUEST_TYPE_CHALLENGE) {
                    int32_t active = -1;
                    // Asks the client just when the choice differs from the current challenge. A
                    // selection made in answer to UI_MSG_CHALLENGE_ACTIVE thus does not send the
                    // same choice back.
                    if (!CharCliChallengeGetCurrent(&active, nullptr, nullptr) || active != tag.id)
                        CharCliChallengeSelect(tag.id);
                }
            }
            break;
        default: break;
        }
    }
    // The natural size, which the window takes until the player sizes it.
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = DEFAULT_SIZE; }
    // Stacks the children from the top edge down; y grows upwards, so each is placed at top minus
    // its height. Take a client 340 by 480 with captions 20 high, a button 24 high and a long
    // list: the caption starts at 460 and top becomes 456, the list gets 40% of that, 182.4, and
    // top becomes 269.6, the button row takes 24 and top becomes 240.6, which is left for the
    // detail page.
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float width = c.x1 - c.x0;
        float top = c.y1;
        const FrameId listCaption = FrameGetChild(m_frameId, CHILD_LIST_CAPTION);
        const FrameVec2 caption = FrameMeasure(listCaption, {width, 0});
        FrameSetRect(listCaption, {c.x0, top - caption.y}, {width, caption.y});
        top -= caption.y + GAP;
        const float inner = std::max(1.f, width - 2 * SIDE);
        const float share = (top - c.y0) * LIST_SHARE;
        const FrameVec2 list = FrameMeasure(List(), {inner, share});
        // The list takes its measured height up to its share, but at least LIST_MIN. With a share
        // of 182.4, a list measuring 60 gets 80 and one measuring 300 gets 182.4; with a share of
        // 50 it still gets 80.
        const float listHeight = std::max(LIST_MIN, std::min(list.y, share));
        FrameSetRect(List(), {c.x0 + SIDE, top - listHeight}, {inner, listHeight});
        top -= listHeight + GAP;
        const FrameId action = FrameGetChild(m_frameId, CHILD_ACTION);
        const FrameId detailCaption = FrameGetChild(m_frameId, CHILD_DETAIL_CAPTION);
        // Stays zero for a hidden button, which gives the detail caption the whole width of the
        // row.
        FrameVec2 button = {0, 0};
        if (FrameIsShown(action)) {
            button = FrameMeasure(action, {width, 0});
            button.x = std::max(button.x, BUTTON_MIN);
        }
        const FrameVec2 detail = FrameMeasure(detailCaption, {width - button.x, 0});
        // Button and caption share one row as high as the taller of them.
        const float row = std::max(button.y, detail.y);
        if (FrameIsShown(action))
            FrameSetRect(action, {c.x1 - button.x, top - row}, {button.x, row});
        FrameSetRect(detailCaption, {c.x0, top - row}, {std::max(1.f, width - button.x), row});
        top -= row + BUTTON_GAP;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_DETAIL), {c.x0, c.y0}, {width, std::max(0.f, top - c.y0)});
    }

    void Notified(unsigned msg, const void* p1) {
        if (msg == UI_MSG_QUEST_ADDED) {
            // Comes for an added objective, but the tag is the same for the whole mission. It is
            // selected just when nothing else is, so a new objective doesn't take the player away
            // from the quest being read. This branch returns before p1 is read.
            Add({QUEST_TYPE_MISSION, -1});
            if (SelectedTag().questType == QUEST_TYPES)
                SelectAndShow({QUEST_TYPE_MISSION, -1}, true);
            return;
        }
        // The remaining messages carry a quest id; a shorter payload is dropped before it is read.
        if (FrameGetBroadcastBytes() < sizeof(int32_t))
            return;
        const int32_t id = *(const int32_t*)p1;
        CharCliChallengeName name;
        // The name is fetched as a test that the character has the quest. A removal is let through
        // without it, since the quest may already be gone from the client while its entry still
        // has to leave the list.
        if (msg != UI_MSG_CHALLENGE_REMOVED && !CharCliChallengeGetName(id, &name)) {
            LogPrintf(LOG_ERROR, "QuestLog: quest %d is not the character's; its notice 0x%08x dropped", id, msg);
            return;
        }
        const QuestTag tag = {QUEST_TYPE_CHALLENGE, id};
        switch (msg) {
        case UI_MSG_CHALLENGE_ADDED:
            Add(tag);
            SelectAndShow(tag, true);
            break;
        case UI_MSG_CHALLENGE_REMOVED: {
            // Add makes this range check for itself; a removal doesn't pass through Add and needs
            // its own.
            if (id < 0 || (uint32_t)id >= CHAR_CHALLENGE_ID_TERM)
                return;
            FrameSendMsg(List(), QUEST_LIST_MSG_REMOVE, (void*)&tag, nullptr);
            if (const FrameId confirm = FrameGetChild(m_frameId, CHILD_CONFIRM)) {
                QuestTag asked = QUEST_TAG_NONE;
                FrameSendMsg(confirm, CONFIRM_MSG_GET, nullptr, &asked);
                // A question about a quest that no longer exists is closed with it. One about
                // another quest stays open.
                if (asked == tag)
                    FrameDestroy(confirm);
            }
            // The removed quest may have been the selected one, whose button state no longer
            // holds.
            UpdateAction();
            break;
        }
        case UI_MSG_CHALLENGE_ACTIVE: SelectAndShow(tag, true); break;
        default: break;
        }
    }

private:
    FrameId List() const { return FrameGetChild(m_frameId, CHILD_LIST); }
    // Walks the challenges with a cursor of its own, so it doesn't disturb a walk in progress. The
    // mission is not counted.
    static unsigned cursorCount() {
        unsigned cursor = 0, count = 0;
        while (CharCliChallengeEnum(&cursor) != -1)
            ++count;
        return count;
    }
    void Caption(unsigned code, unsigned text) {
        const FrameId caption = FrameCreate(m_frameId, 0x90100, code, CtlTextProc, (uintptr_t)TextEncodeId(text));
        FrameSetTextStyle(caption, CAPTION_STYLE);
        // The message takes the colour's address, so it needs a variable to point to.
        const uint32_t colour = QUEST_TEXT_SELECTED;
        FrameSendMsg(caption, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
    }
    void Add(const QuestTag& tag) {
        // Valid challenge ids run from 0 to CHAR_CHALLENGE_ID_TERM - 1. The test is limited to
        // challenges because the mission's tag carries -1 on purpose. The log prints the id
        // unsigned, so -1 appears as 4294967295.
        if (tag.questType == QUEST_TYPE_CHALLENGE && (tag.id < 0 || (uint32_t)tag.id >= CHAR_CHALLENGE_ID_TERM)) {
            LogPrintf(LOG_ERROR, "QuestLog: quest id %u refused", (uint32_t)tag.id);
            return;
        }
        FrameSendMsg(List(), QUEST_LIST_MSG_ADD, (void*)&tag, nullptr);
    }
    QuestTag SelectedTag() {
        // Preset so that the caller gets the none tag if the list has nothing to report.
        QuestTag tag = QUEST_TAG_NONE;
        FrameSendMsg(List(), QUEST_LIST_MSG_SELECTED, nullptr, &tag);
        return tag;
    }
    void SelectAndShow(const QuestTag& tag, bool selectInList) {
        QuestAssertType(tag);
        // Callers pass true when the change began outside the list. If the list notifies while it
        // selects, OnChildNotify calls back into this method with false; the page is then already
        // up, and the outer call stops at the comparison below.
        if (selectInList)
            FrameSendMsg(List(), QUEST_LIST_MSG_SELECT, (void*)&tag, nullptr);
        const FrameId detail = FrameGetChild(m_frameId, CHILD_DETAIL);
        // Keeps its none value when the detail view has no page to answer, so an empty view counts
        // as showing "none".
        QuestTag shown = QUEST_TAG_NONE;
        FrameSendMsg(detail, QUEST_PAGE_MSG_GET_TAG, nullptr, &shown);
        // Avoids building the same page again, which would throw away its state. UpdateAction is
        // skipped too, so a caller that needs the button refreshed regardless has to call it.
        if (shown == tag)
            return;
        const FrameProc proc = tag.questType == QUEST_TYPE_CHALLENGE ? QuestChallengePageProc
                               : tag.questType == QUEST_TYPE_MISSION ? QuestMissionPageProc
                                                                     : nullptr;
        // The page gets the address of the caller's tag, so it has to read the tag during creation
        // and not keep the pointer.
        CtlViewCreatePage(detail, {0, proc, (uintptr_t)&tag});
        LogPrintf(LOG_INFO, "QuestLog: showing %s %d", tag.questType == QUEST_TYPE_CHALLENGE ? "quest"
                                                       : tag.questType == QUEST_TYPE_MISSION ? "the mission"
                                                                                             : "nothing",
                  tag.id);
        UpdateAction();
    }
    // Derives the button afresh from the selected tag. It is shown for a challenge with a name and
    // without the mission flag, and enabled if that challenge may be abandoned and the map is an
    // outpost; a shown but disabled button gets a tip with the reason.
    void UpdateAction() {
        const FrameId action = FrameGetChild(m_frameId, CHILD_ACTION);
        const QuestTag tag = SelectedTag();
        bool shown = false, enabled = false;
        unsigned tip = 0;
        CharCliChallengeName name;
        if (tag.questType == QUEST_TYPE_CHALLENGE && CharCliChallengeGetName(tag.id, &name) &&
            !(name.flags & CHAR_CHALLENGE_FLAG_MISSION)) {
            shown = true;
            // Tested before the map: a quest that can't be abandoned gets that reason even outside
            // an outpost, where the other tip would suggest that travelling helps.
            if (name.flags & CHAR_CHALLENGE_FLAG_NO_ABANDON)
                tip = TEXT_TIP_NO_ABANDON;
            else if (MissionCliGetMap() != MISSION_MAP_OUTPOST)
                tip = TEXT_TIP_OUTPOST;
            else
                enabled = true;
        }
        FrameShow(action, shown);
        FrameEnable(action, enabled);
        if (tip) {
            const wchar_t* coded = TextEncodeId(tip);
            // The size is in bytes and includes the terminator: 5 coded characters give 6 *
            // sizeof(wchar_t), 12 bytes with Windows' two-byte wchar_t.
            FrameSetTip(action, 0, UiTipTextProc, coded, (unsigned)((wcslen(coded) + 1) * sizeof(wchar_t)));
            FrameUpdateTip(action, 4, 2, {0, 0});
        } else {
            FrameClearTip(action);
        }
        // Showing or hiding the button changes the width of the detail caption beside it.
        FrameInvalidateLayout(m_frameId);
    }
    void Confirm() {
        if (MissionCliGetMap() != MISSION_MAP_OUTPOST) {
            // The button is disabled outside an outpost; a click that still comes is dropped.
            LogPrintf(LOG_ERROR, "QuestLog: abandon outside an outpost dropped");
            return;
        }
        const FrameId confirm = FrameCreate(m_frameId, 0x89000, CHILD_CONFIRM, QuestLogConfirmProc,
                                            (uintptr_t)TextEncodeId(TEXT_CONFIRM), L"Confirm");
        FramePushClass(confirm, UiCtlDlgProc, 0);
        FrameSendMsg(confirm, DLG_MSG_MSG_SET_OK, (void*)TextEncodeId(TEXT_OK), nullptr);
        FrameSendMsg(confirm, DLG_MSG_MSG_SET_CANCEL, (void*)TextEncodeId(TEXT_CANCEL), nullptr);
        // The selection is stored in the dialog at the moment of asking; OK acts on this copy, and
        // Notified compares it with a removed quest.
        const QuestTag tag = SelectedTag();
        FrameSendMsg(confirm, CONFIRM_MSG_SET, (void*)&tag, nullptr);
        LogPrintf(LOG_INFO, "QuestLog: asking whether to abandon quest %d", tag.id);
    }
};

}  // namespace

int GmQuestProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case UI_MSG_CHALLENGE_ADDED:
    case UI_MSG_CHALLENGE_REMOVED:
    case UI_MSG_CHALLENGE_ACTIVE:
    case UI_MSG_QUEST_ADDED:
        // A notice that comes while there is no instance is dropped. Either way it ends here and
        // is not passed to the base class.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CQuestLog>(*hdr)->Notified(hdr->msgId, p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CQuestLog>(hdr, p1, p2);
}
