// The challenge page: a quest's objective lines, the place it belongs to
// and its description, read from the character client each time it fills;
// the quest's texts are asked of the services once when they are missing.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliquest.h"
#include "qm/const/constmission.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/quest/quest.h"

namespace {

// Shows one quest as a stack of objective lines, place and description. The page keeps the quest's
// id and fills its children from the character client; if the client has no texts yet, it requests
// them and fills when the broadcast for that id comes. The objectives take a longer way than the
// other texts: Fill requests the decoded text, and OnTextReady splits it and rebuilds the list.
// The page procedure answers the tag question and hands the broadcast to the instance.
const unsigned CHILD_LINES = 0, CHILD_DESCRIPTION = 1, CHILD_PLACE = 2;
const unsigned CHILD_STYLES = 0x300;
// TEXT_PLACE takes one segment; TEXT_PLACE_MISSION takes two, the place first and the mission's
// name second.
const unsigned TEXT_NONE = 1, TEXT_LITERAL = 8, TEXT_PLACE = 1126, TEXT_PLACE_MISSION = 1127;

// Holds no texts of its own, just the id: whatever needs them reads them from the client again.
class CQuestChallengePage : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The parameter points to a word that holds the tag's address, hence the two dereferences
        // below.
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        const QuestTag tag = *(const QuestTag*)*(const uintptr_t*)createParam;
        ASSERT_TEXT(tag.questType == QUEST_TYPE_CHALLENGE, "QUEST_TYPE_CHALLENGE == questTag.questType");
        m_id = tag.id;
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_UI_SCALE);
        // Registered before the request at the end, so that the page is already listening when the
        // answer comes.
        FrameRegisterBroadcast(m_frameId, UI_MSG_CHALLENGE_DESC);
        FrameCreate(m_frameId, CHILD_STYLES, CHILD_LINES, CtlFrameListProc, 0, L"Objectives");
        const FrameId place = FrameCreate(m_frameId, CHILD_STYLES, CHILD_PLACE, CtlTextProc, 0, L"Place");
        const uint32_t colour = QUEST_TEXT_SELECTED;
        FrameSendMsg(place, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
        FrameCreate(m_frameId, CHILD_STYLES, CHILD_DESCRIPTION, CtlTextMlProc, 0, L"Description");
        if (!Fill())
            CharCliChallengeRequestDesc(m_id);
    }
    // The lines are built from decoded text, so a new scale requests that text again and
    // OnTextReady rebuilds them. Without objectives there is nothing to request.
    void OnUiScale(void*) override {
        CharCliChallengeDesc desc;
        if (CharCliChallengeGetDesc(m_id, &desc) && desc.objectives[0])
            FrameRequestText(m_frameId, desc.objectives, 0);
    }
    void OnTextReady(void* p1) override {
        const FrameMsgTextReady& ready = *(const FrameMsgTextReady*)p1;
        // Clearing first makes a repeated arrival replace the lines instead of adding to them.
        FrameSendMsg(Child(CHILD_LINES), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
        // Each line its own child code, so that the list can tell them apart.
        unsigned code = 0;
        for (const QuestObjectiveLine& line : QuestSplitObjectives(ready.text ? ready.text : L"")) {
            // A split line is plain text, while a task expects coded text, so the line is wrapped
            // as a literal.
            const TextParam p[] = {{TEXT_PARAM_STR1, 0, line.text.c_str()}, {}};
            TArray<wchar_t> coded;
            TextBufferEncodeParams(&coded, TEXT_LITERAL, p);
            // Both this struct and the coded text end with the loop pass, so the new item has to
            // take what it needs from them while it is being added.
            const QuestTaskCreate create = {coded.Ptr(), line.done};
            CtlFrameListAddItem(Child(CHILD_LINES), {0, code++, QuestTaskProc, (uintptr_t)&create});
        }
        LogPrintf(LOG_INFO, "QuestLog: quest %d shows %u objective lines", m_id, code);
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = c.x1 - c.x0, fh = FrameGetFontHeight(m_frameId);
        float top = c.y1;
        const auto place = [&](FrameId child) {
            const FrameVec2 size = FrameMeasure(child, {w, 0});
            FrameSetRect(child, {c.x0, top - size.y}, {w, size.y});
            top -= size.y;
            return size.y;
        };
        place(Child(CHILD_LINES));
        top -= fh;
        // A hidden place is not even measured, and a shown one without height adds no second gap.
        if (FrameIsShown(Child(CHILD_PLACE)) && place(Child(CHILD_PLACE)) > 0)
            top -= fh;
        place(Child(CHILD_DESCRIPTION));
    }
    // Sums the heights, with one font height before the description and another before a shown
    // place. Lines of 40, a place of 15, a description of 60 and a font height of 10 give 40 + 25
    // + 70 = 135.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const float fh = FrameGetFontHeight(m_frameId);
        float h = FrameMeasure(Child(CHILD_LINES), {m.innerWidth, 0}).y;
        if (FrameIsShown(Child(CHILD_PLACE)))
            h += fh + FrameMeasure(Child(CHILD_PLACE), {m.innerWidth, 0}).y;
        h += fh + FrameMeasure(Child(CHILD_DESCRIPTION), {m.innerWidth, 0}).y;
        *m.result = {m.innerWidth, h};
    }

    void DescArrived(const void* p1) {
        // The broadcast may concern another quest, and its size is checked before the id is read
        // from it.
        if (FrameGetBroadcastBytes() < sizeof(int32_t) || *(const int32_t*)p1 != m_id)
            return;
        // For its own id the page expects the client to hold the texts by now; a failed Fill is a
        // broken promise and asserts.
        const bool set = Fill();
        ASSERT_TEXT(set, "set");
    }
    int32_t m_id = -1;

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }

    // False while the quest's texts have not arrived.
    bool Fill() {
        CharCliChallengeDesc desc;
        // Returns before a child is touched, so the page keeps what it showed.
        if (!CharCliChallengeGetDesc(m_id, &desc))
            return false;
        TArray<wchar_t> missionName, placeLine;
        // A mission number of MISSIONS or above leaves the name empty, and that emptiness selects
        // the form of the place line below.
        if (desc.mission < MISSIONS)
            TextBufferEncodeId(&missionName, ConstMissionGetClientData(desc.mission).words[CONST_MISSION_WORD_NAME]);
        if (missionName.Count()) {
            const TextParam both[] = {{TEXT_PARAM_SEGMENT1, 0, desc.place}, {TEXT_PARAM_SEGMENT1 + 1, 0, missionName.Ptr()}, {}};
            const TextParam one[] = {{TEXT_PARAM_SEGMENT1, 0, missionName.Ptr()}, {}};
            if (desc.place[0])
                TextBufferEncodeParams(&placeLine, TEXT_PLACE_MISSION, both);
            else
                TextBufferEncodeParams(&placeLine, TEXT_PLACE, one);
        } else if (desc.place[0]) {
            // With no mission name the place stands alone; if it is empty too, the line stays
            // empty and the child is hidden.
            const TextParam one[] = {{TEXT_PARAM_SEGMENT1, 0, desc.place}, {}};
            TextBufferEncodeParams(&placeLine, TEXT_PLACE, one);
        }
        FrameShow(Child(CHILD_PLACE), placeLine.Count() != 0);
        if (placeLine.Count())
            CtlTextSetCodedText(Child(CHILD_PLACE), placeLine.Ptr());
        // OnTextReady clears the old lines itself, but it is not asked for when there are no
        // objectives, so that case clears them here.
        if (desc.objectives[0])
            FrameRequestText(m_frameId, desc.objectives, 0);
        else
            FrameSendMsg(Child(CHILD_LINES), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
        if (desc.description[0]) {
            CtlTextMlSetCodedText(Child(CHILD_DESCRIPTION), desc.description);
        } else {
            // Replaces the old description, which would otherwise stay on the page.
            CtlTextMlSetCodedText(Child(CHILD_DESCRIPTION), TextEncodeId(TEXT_NONE));
            LogPrintf(LOG_ERROR, "No description text found for challenge %u", (unsigned)m_id);
        }
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
        return true;
    }
};

}  // namespace

int QuestChallengePageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case QUEST_PAGE_MSG_GET_TAG:
        ASSERT_TEXT(p2, "questTag");
        // Without an instance the caller's tag is left as it was, so the caller should set it to a
        // known value first.
        if (hdr->param && *hdr->param)
            *(QuestTag*)p2 = {QUEST_TYPE_CHALLENGE, UiCtlInstance::Ptr<CQuestChallengePage>(*hdr)->m_id};
        return 0;
    case UI_MSG_CHALLENGE_DESC: UiCtlInstance::Ptr<CQuestChallengePage>(*hdr)->DescArrived(p1); return 0;
    default: break;
    }
    return UiCtlInstanceProc<CQuestChallengePage>(hdr, p1, p2);
}
