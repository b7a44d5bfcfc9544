// The list's entries: the base that every entry shares (the selection look
// behind, the name above it, clicks turned into a request to be selected)
// and the two kinds, a quest's entry and the mission's.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliquest.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/controls/gmctlskwidget.h"
#include "qm/ui/game/quest/questint.h"

namespace {

// Builds a list entry in two layers: the shared base makes, places and colours the children, and
// the kind above it answers for tag, coded name and guide flag. The base sends these questions to
// its own frame, so that they enter at the kind's procedure; one that falls through to the base
// asserts. A press merely notifies the list, and the look changes when the list answers with
// select or deselect. The name is filled once the frame is created and again on each refresh
// message.
const unsigned NAME_TEXT_STYLE_FIRST = 64;
const unsigned TEXT_NEW = 1121, TEXT_MISSION_ENTRY = 1122;
// Margin on each side of the name. Measure adds it and layout takes it off, so both must use the
// same value.
const float PAD = 2;

FrameId Name(FrameId entry) {
    return FrameGetChild(entry, QUEST_ENTRY_CHILD_NAME);
}

// The coded name must not be empty. Both kinds see to that, the quest's entry by falling back to a
// question mark.
void Refresh(FrameId entry) {
    std::wstring coded;
    FrameSendMsg(entry, QUEST_ENTRY_MSG_CODED_NAME, nullptr, &coded);
    ASSERT_TEXT(!coded.empty(), "codedName");
    CtlTextMlSetCodedText(Name(entry), coded.c_str());
    // Ends the use of NAME_TEXT_STYLE_FIRST, which the name carries from its creation up to the
    // first refresh.
    FrameSetTextStyle(Name(entry), 0);
}

void Look(FrameId entry, bool selected) {
    FrameSendMsg(FrameGetChild(entry, QUEST_ENTRY_CHILD_SELECTION), GM_CTL_SELECTION_MSG_SELECT,
                 (void*)(uintptr_t)selected, nullptr);
    const uint32_t colour = selected ? QUEST_TEXT_SELECTED : QUEST_TEXT_OPEN;
    CtlTextMlSetTextColor(Name(entry), &colour);
}

// The base procedure: its children are made on creation, its answers come
// from the kind above it.
int QuestEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        // The base handles creation before the children are added. Its result is returned from
        // this case, so the call at the end of the procedure does not run it a second time.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const FrameId selection = FrameCreate(id, 0, QUEST_ENTRY_CHILD_SELECTION, GmCtlSelectionProc, 0, L"Selection");
        FrameSetDepthLayer(selection, -1);
        const FrameId name = FrameCreate(id, 0x2000, QUEST_ENTRY_CHILD_NAME, CtlTextMlProc, 0, L"TxtName");
        FrameSetTextStyle(name, NAME_TEXT_STYLE_FIRST);
        // The name gives up the mouse and the entry takes button 0 and hover, so a press on the
        // text counts as a press on the entry.
        FrameSetMouseFlags(name, 0, 0xFFFFFFFF);
        FrameSetMouseFlags(id, FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER, 0);
        FrameRegisterBroadcast(id, FRAME_MSG_UI_SCALE);
        return result;
    }
    // The first refresh waits for this message because the coded name comes from the kind's
    // instance, which learns its id in its own OnCreate.
    case FRAME_MSG_CREATED:
    case QUEST_ENTRY_MSG_REFRESH: Refresh(id); break;
    case FRAME_MSG_MOUSE_DOWN:
        if (p1 && ((const FrameMsgMouse*)p1)->button == 0)
            FrameNotify(id, CTL_FRAMELIST_ITEM_NOTIFY_SELECT_ME, 0, nullptr);
        break;
    case FRAME_MSG_MOUSE_OVER:
        // Destroyed under the pointer, the entry is left after its children have gone.
        if (const FrameId selection = FrameGetChild(id, QUEST_ENTRY_CHILD_SELECTION))
            FrameSendMsg(selection, GM_CTL_SELECTION_MSG_HIGHLIGHT, p1, nullptr);
        break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // The group sorts by decoded name, so it has to hear when the text is there; on this
        // notification it sorts the entry again.
        if (n->childId == QUEST_ENTRY_CHILD_NAME && n->notifyId == CTL_TEXTML_NOTIFY_READY && !n->notifyParam)
            FrameNotify(id, QUEST_ENTRY_NOTIFY_NAME_READY, 0, nullptr);
        break;
    }
    case CTL_FRAMELIST_ITEM_MSG_DESELECT: Look(id, false); return 0;
    case CTL_FRAMELIST_ITEM_MSG_SELECT: Look(id, true); return 0;
    // This is the question for outsiders. It is passed on as QUEST_ENTRY_MSG_GUIDE with the same
    // p2, so the kind writes straight into the caller's variable.
    case QUEST_ENTRY_MSG_IS_GUIDE:
        ASSERT_TEXT(p2, "isGuide");
        FrameSendMsg(id, QUEST_ENTRY_MSG_GUIDE, nullptr, p2);
        return 0;
    case QUEST_ENTRY_MSG_GET_NAME:
        ASSERT_TEXT(p2, "decodedName");
        CtlTextMlGetText(Name(id), (TArray<wchar_t>*)p2);
        return 0;
    case QUEST_ENTRY_MSG_GET_TAG:
    case QUEST_ENTRY_MSG_CODED_NAME:
    case QUEST_ENTRY_MSG_GUIDE: ASSERT_TEXT(false, "Must be handled by a subclass."); return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        FrameSetRect(FrameGetChild(id, QUEST_ENTRY_CHILD_SELECTION), {c.x0, c.y0}, {c.x1 - c.x0, c.y1 - c.y0});
        // A client area of 100 by 20 gives a name of 96 by 16. Below a width of 4 the name gets
        // width 0 instead of a negative one.
        FrameSetRect(Name(id), {c.x0 + PAD, c.y0 + PAD}, {std::max(0.f, c.x1 - c.x0 - 2 * PAD), c.y1 - c.y0 - 2 * PAD});
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // Asks for the height at a width of at least 1. A name 16 high makes an entry 20 high.
        const FrameVec2 name = FrameMeasure(Name(id), {std::max(1.f, m.innerWidth - 2 * PAD), 0});
        *m.result = {m.innerWidth, name.y + 2 * PAD};
        // Returns without the base procedure, so the result just written stands.
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Reads through two pointers, as the parameter points to a word holding the tag's address, and
// returns a copy.
QuestTag TagOf(void* createParam) {
    ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
    return *(const QuestTag*)*(const uintptr_t*)createParam;
}

// Keeps just the id. Name and flags are fetched from the client for each question, so a refresh
// shows their current state.
class CQuestChallengeEntry : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const QuestTag tag = TagOf(createParam);
        ASSERT_TEXT(tag.questType == QUEST_TYPE_CHALLENGE, "QUEST_TYPE_CHALLENGE == questTag.questType");
        m_id = tag.id;
        // The broadcast carries a quest's id, and the procedure below drops those meant for other
        // entries.
        FrameRegisterBroadcast(m_frameId, UI_MSG_CHALLENGE_NOTED);
    }
    int32_t m_id = -1;
};

// Has no state, because the mission's tag is the same constant everywhere; creation just checks
// the type of the tag.
class CQuestMissionEntry : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const QuestTag tag = TagOf(createParam);
        ASSERT_TEXT(tag.questType == QUEST_TYPE_MISSION, "QUEST_TYPE_MISSION == questTag.questType");
    }
};

}  // namespace

// Gives the item code under which the group adds, finds, selects and removes an entry, so a tag
// must keep its code. The mission has 0 and quests have the top bit set: quest 0 becomes
// 0x80000000 and quest 5 becomes 0x80000005, so neither meets the mission's. The none tag passes
// the type check but fails on its id of -1.
unsigned QuestEntryCode(const QuestTag& tag) {
    QuestAssertType(tag);
    if (tag.questType == QUEST_TYPE_MISSION)
        return 0;
    ASSERT_TEXT(tag.id >= 0 && (uint32_t)tag.id < CHAR_CHALLENGE_ID_TERM,
                "questTag.challengeCode < (ITEM_CODE_CHALLENGE_TERM - ITEM_CODE_CHALLENGE_FIRST)");
    return (unsigned)tag.id + 0x80000000u;
}

int QuestChallengeEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    // Names the shared base as the next layer, where the drawing and mouse messages are handled.
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = QuestEntryProc; return 0;
    case QUEST_ENTRY_MSG_GET_TAG:
    case QUEST_ENTRY_MSG_CODED_NAME:
    case QUEST_ENTRY_MSG_GUIDE: {
        const int32_t id = UiCtlInstance::Ptr<CQuestChallengeEntry>(*hdr)->m_id;
        // The call's result is not looked at, so the struct starts out as a quest with no name and
        // no flags.
        CharCliChallengeName name = {L"", L"", 0};
        CharCliChallengeGetName(id, &name);
        if (hdr->msgId == QUEST_ENTRY_MSG_GET_TAG) {
            ASSERT_TEXT(p2, "questTag");
            *(QuestTag*)p2 = {QUEST_TYPE_CHALLENGE, id};
        } else if (hdr->msgId == QUEST_ENTRY_MSG_GUIDE) {
            ASSERT_TEXT(p2, "isGuide");
            *(uint32_t*)p2 = (name.flags & CHAR_CHALLENGE_FLAG_GUIDE) != 0;
        } else {
            ASSERT_TEXT(p2, "codedName");
            std::wstring& out = *(std::wstring*)p2;
            // A quest without a name still shows a line to click.
            const wchar_t* text = name.nameText[0] ? name.nameText : TextEncodeLiteral(L"?");
            // A noted quest shows its name inside TEXT_NEW. The group compares displayed names, so
            // this wrapping also affects where the entry is sorted.
            if (name.flags & CHAR_CHALLENGE_FLAG_NOTED) {
                const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, text}, {}};
                text = TextEncodeParams(TEXT_NEW, p);
            }
            out = text;
        }
        return 0;
    }
    case UI_MSG_CHALLENGE_NOTED:
        // The size is checked before the id is read, and just the entry with that id refreshes.
        if (FrameGetBroadcastBytes() >= sizeof(int32_t) &&
            *(const int32_t*)p1 == UiCtlInstance::Ptr<CQuestChallengeEntry>(*hdr)->m_id)
            FrameSendMsg(hdr->frameId, QUEST_ENTRY_MSG_REFRESH, nullptr, nullptr);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CQuestChallengeEntry>(hdr, p1, p2);
}

int QuestMissionEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = QuestEntryProc; return 0;
    case QUEST_ENTRY_MSG_GET_TAG:
        ASSERT_TEXT(p2, "questTag");
        *(QuestTag*)p2 = {QUEST_TYPE_MISSION, -1};
        return 0;
    case QUEST_ENTRY_MSG_CODED_NAME:
        ASSERT_TEXT(p2, "codedName");
        *(std::wstring*)p2 = TextEncodeId(TEXT_MISSION_ENTRY);
        return 0;
    case QUEST_ENTRY_MSG_GUIDE:
        ASSERT_TEXT(p2, "isGuide");
        *(uint32_t*)p2 = 0;
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CQuestMissionEntry>(hdr, p1, p2);
}

// QUEST_TYPES itself is accepted, so the none tag passes; code that needs a real quest has to
// check further.
void QuestAssertType(const QuestTag& tag) {
    ASSERT_TEXT(tag.questType <= QUEST_TYPES,
                "No valid case for switch variable 'questTag.questType'");
}
