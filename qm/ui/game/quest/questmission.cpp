// The mission page: the current mission's objectives, one line each in the
// order they came, following the character client's changes.
#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "qm/char/cli/charcliquest.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/quest/quest.h"

namespace {

// Shows the mission's objectives as lines in a frame list inside a view. Creation fills the list
// from the character client and then registers for its broadcasts, which QuestMissionPageProc
// passes to Notified. A line's item code is its objective id, and that is how a later notice finds
// the line to change; the page keeps no table of its own.
const unsigned CHILD_VIEW = 0;
const unsigned VIEW_STYLES = 0x300;
// QuestMissionPageProc has a case for each of these, and the two have to stay in step.
const unsigned MSGS[] = {UI_MSG_QUEST_ADDED, UI_MSG_QUEST_DONE, UI_MSG_QUEST_CHANGED};

class CQuestMissionPage : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        // createParam points to a value that is itself the tag's address, hence the two steps. The
        // tag is checked and not kept, since the page stands for the one mission tag.
        const QuestTag tag = *(const QuestTag*)*(const uintptr_t*)createParam;
        ASSERT_TEXT(tag.questType == QUEST_TYPE_MISSION, "QUEST_TYPE_MISSION == questTag.questType");
        const FrameId view = FrameCreate(m_frameId, VIEW_STYLES, CHILD_VIEW, UiCtlViewProc, 0, L"Objectives");
        // Has to come before the first AddLine, because Lines() looks up this page.
        CtlViewCreatePage(view, {0, CtlFrameListProc, 0});
        unsigned cursor = 0;
        for (int32_t id; (id = CharCliQuestEnum(&cursor)) != -1;) {
            CharCliQuestInfo info;
            // An objective without info to read is skipped and gets no line.
            if (CharCliQuestGetInfo((uint32_t)id, &info))
                AddLine((uint32_t)id, info.text, info.flags);
        }
        for (unsigned msg : MSGS)
            FrameRegisterBroadcast(m_frameId, msg);
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const FrameVec2 size = FrameMeasure(View(), {c.x1 - c.x0, 0});
        // Placed against the top edge, with y growing upwards: in a client from 0 to 200, a view
        // measuring 60 starts at 140.
        FrameSetRect(View(), {c.x0, c.y1 - size.y}, size);
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = FrameMeasure(View(), {m.innerWidth, 0});
    }

    void Notified(unsigned msg, const void* p1) {
        // The payload must hold a whole note before its fields are read.
        if (FrameGetBroadcastBytes() < sizeof(CharCliQuestNote))
            return;
        const CharCliQuestNote& note = *(const CharCliQuestNote*)p1;
        const FrameId line = CtlFrameListGetItemFrameId(Lines(), note.objective);
        if (msg == UI_MSG_QUEST_ADDED) {
            // An objective that already has a line is left as it is, so a repeated notice doesn't
            // list it twice.
            if (!line)
                AddLine(note.objective, note.text, note.flags);
        } else if (line && msg == UI_MSG_QUEST_DONE) {
            // The line's proc tests this pointer against null, so 1 stands for true.
            FrameSendMsg(line, QUEST_TASK_MSG_SET_DONE, (void*)1, nullptr);
        } else if (line) {
            CharCliQuestInfo info;
            // The text is read from the client and not from the note. If the client has no info,
            // the line keeps its old text.
            if (CharCliQuestGetInfo(note.objective, &info))
                FrameSendMsg(line, QUEST_TASK_MSG_SET_TEXT, (void*)info.text, nullptr);
        }
    }

private:
    FrameId View() const { return FrameGetChild(m_frameId, CHILD_VIEW); }
    FrameId Lines() const { return CtlViewGetPage(View()); }
    void AddLine(uint32_t id, const wchar_t* text, uint32_t flags) {
        const QuestTaskCreate create = {text, (flags & CHAR_QUEST_FLAG_DONE) != 0};
        // The flag and the style have opposite senses: an objective without the bullet flag gets
        // the no-bullet style.
        const unsigned styles = flags & CHAR_QUEST_FLAG_BULLET ? 0 : QUEST_TASK_STYLE_NO_BULLET;
        CtlFrameListAddItem(Lines(), {styles, id, QuestTaskProc, (uintptr_t)&create});
        FrameInvalidateLayout(m_frameId);
        // A new line makes the content taller, so besides its own layout the page reports the
        // changed size.
        FrameContentSizeChanged(m_frameId);
    }
};

}  // namespace

int QuestMissionPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    // Answered with a constant, without the instance; SelectAndShow compares it to see whether
    // this page is already up.
    case QUEST_PAGE_MSG_GET_TAG:
        ASSERT_TEXT(p2, "questTag");
        *(QuestTag*)p2 = {QUEST_TYPE_MISSION, -1};
        return 0;
    case UI_MSG_QUEST_ADDED:
    case UI_MSG_QUEST_DONE:
    case UI_MSG_QUEST_CHANGED:
        UiCtlInstance::Ptr<CQuestMissionPage>(*hdr)->Notified(hdr->msgId, p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CQuestMissionPage>(hdr, p1, p2);
}
