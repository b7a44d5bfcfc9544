// The attribute list: a scrolling frame list of one agent's attributes, a
// row each in the character client's order, rows added and removed as the
// client's notes say; and the attributes window's page that holds the
// controlled character's list.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliattrib.h"
#include "qm/const/constattrib.h"
#include "qm/const/constchar.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/attributes/attributes.h"
#include "qm/ui/game/gmtipcharattrib.h"

namespace {

const unsigned VIEW_STYLE = 0x20280, NAME_STYLE = 0xa0000, NAME_FORMAT = 64, CTL_MSG_FORMAT = 75;
const unsigned UI_MSG_PROFESSIONS_CHANGED = 0x1000004e;  // {agent, ...}
const uint32_t NAME_COLOR = 0xFFFFEAB8;
// A row: the decrease button, the level, the increase button and the name, in one line.
const float ROW_HEIGHT = 34, BUTTON = 32, LEVEL_WIDTH = 40, GAP = 4;

// Keeps no state of its own: the buttons and the level each copy the record and listen for changes
// themselves, and the name never changes.
class CAttribRow : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const GmAttribRowRecord* record = (const GmAttribRowRecord*)*(const uintptr_t*)createParam;
        // The attribute must be below CHAR_ATTRIBS, as it goes straight into the lookup of the
        // name text.
        ASSERT_TEXT(record && record->attribute < CHAR_ATTRIBS, "createParam.attrib < (unsigned)CHAR_ATTRIBS");
        // The children get the address of this local copy. That works because their OnCreate
        // copies the record before FrameCreate returns; a child that kept the pointer would read a
        // dead stack slot.
        const GmAttribRowRecord r = *record;
        FrameCreate(m_frameId, 0, GM_ATTRIB_ROW_CHILD_DEC, GmAttribBtnDecProc, (uintptr_t)&r, L"BtnDec");
        FrameCreate(m_frameId, 0, GM_ATTRIB_ROW_CHILD_INC, GmAttribBtnIncProc, (uintptr_t)&r, L"BtnInc");
        FrameCreate(m_frameId, 0, GM_ATTRIB_ROW_CHILD_LEVEL, GmAttribLevelProc, (uintptr_t)&r, L"Level");
        const FrameId name = FrameCreate(m_frameId, NAME_STYLE, GM_ATTRIB_ROW_CHILD_NAME, CtlTextProc,
                                         (uintptr_t)TextEncodeId(ConstAttribGetNameText(r.attribute)), L"Name");
        FrameSendMsg(name, CTLTEXT_MSG_SET_COLOR, (void*)&NAME_COLOR, nullptr);
        FrameSendMsg(name, CTL_MSG_FORMAT, (void*)(uintptr_t)NAME_FORMAT, nullptr);
        FrameSetMouseFlags(name, 16, 0);
        GmTipCharAttribSet(name, r.agent, r.attribute, 0, FRAME_TIP_TOP | FRAME_TIP_LEFT,
                           FRAME_TIP_BOTTOM | FRAME_TIP_LEFT, 0);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float y = (l.clientHeight - BUTTON) / 2;
        // The decrease button stands at x 0, the level at 36, the increase button at 80 and the
        // name at 120; in a row 34 high all have y 1.
        float x = 0;
        FrameSetRect(FrameGetChild(m_frameId, GM_ATTRIB_ROW_CHILD_DEC), {x, y}, {BUTTON, BUTTON});
        x += BUTTON + GAP;
        FrameSetRect(FrameGetChild(m_frameId, GM_ATTRIB_ROW_CHILD_LEVEL), {x, y}, {LEVEL_WIDTH, BUTTON});
        x += LEVEL_WIDTH + GAP;
        FrameSetRect(FrameGetChild(m_frameId, GM_ATTRIB_ROW_CHILD_INC), {x, y}, {BUTTON, BUTTON});
        x += BUTTON + 2 * GAP;
        // The name takes the rest of the width: 80 in a row 200 wide, and 0 rather than a negative
        // width when the row is 120 or narrower.
        FrameSetRect(FrameGetChild(m_frameId, GM_ATTRIB_ROW_CHILD_NAME), {x, y},
                     {l.clientWidth > x ? l.clientWidth - x : 0, BUTTON});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, ROW_HEIGHT};
    }
};

// Stays empty until GM_ATTRIB_LIST_MSG_SET_AGENT names an agent. From then on it only adds and
// removes rows, which keep their own values current.
class CAttribList : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId view = FrameCreate(m_frameId, VIEW_STYLE, 0, UiCtlViewProc, 0);
        CtlViewCreatePage(view, {0, CtlFrameListProc, 0});
        for (unsigned msg : {UI_MSG_ATTRIB_LEFT, UI_MSG_ATTRIB_CHANGED, UI_MSG_PROFESSIONS_CHANGED})
            FrameRegisterBroadcast(m_frameId, msg);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, 0), {0, 0}, {l.clientWidth, l.clientHeight});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = FrameMeasure(FrameGetChild(m_frameId, 0), {m.innerWidth, m.innerHeight});
    }
    FrameId Rows() const { return CtlViewGetPage(FrameGetChild(m_frameId, 0)); }
    void SetAgent(AgentId agent) {
        // Setting the same agent again keeps the rows and so does not rebuild the list.
        if (agent == m_agent)
            return;
        m_agent = agent;
        Fill();
    }
    // Rebuilds from nothing. The clear has to come first, since rows are keyed by attribute and
    // the old ones would otherwise stand beside the new.
    void Fill() {
        FrameSendMsg(Rows(), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
        unsigned cursor = 0;
        // The cursor starts at 0 and is advanced by CharCliAttribEnum until it returns null. With
        // agent 0 the client is not asked at all, so setting 0 just empties the list.
        while (const CharCliAttrib* a = m_agent ? CharCliAttribEnum(m_agent, &cursor) : nullptr)
            AddRow(a->attribute);
    }
    void AddRow(unsigned attribute) {
        const GmAttribRowRecord record = {m_agent, attribute};
        // The attribute doubles as the item's code, by which OnNote later finds or removes the
        // row. The record is a local; the row copies it while it is being created.
        CtlFrameListAddItem(Rows(), {0, attribute, GmAttribRowProc, (uintptr_t)&record});
    }
    void OnNote(unsigned msg, const void* p1) {
        const uint32_t agent = *(const uint32_t*)p1;
        // All three notes begin with the agent id, so it can be checked before the rest is read
        // according to the kind.
        if (!m_agent || agent != m_agent)
            return;
        // A change of professions can replace many attributes at once, so the whole list is filled
        // again from the client.
        if (msg == UI_MSG_PROFESSIONS_CHANGED) {
            Fill();
            return;
        }
        // The two notes are laid out differently: the one for a lost attribute has its number in
        // the second word, the one for a change points to the attribute's record.
        const unsigned attribute =
            msg == UI_MSG_ATTRIB_LEFT ? ((const uint32_t*)p1)[1] : ((const CharCliAttribNote*)p1)->record->attribute;
        // A loss without a row and a change with one need nothing here. A change without a row
        // means the attribute is new to the list.
        const bool has = CtlFrameListGetItemFrameId(Rows(), attribute) != 0;
        if (msg == UI_MSG_ATTRIB_LEFT && has)
            FrameSendMsg(Rows(), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)attribute, nullptr);
        else if (msg == UI_MSG_ATTRIB_CHANGED && !has)
            AddRow(attribute);
    }
    // 0 stands for no agent; OnNote then drops every note.
    AgentId m_agent = 0;
};

// The window's page: the list of the controlled character.
class CPointsPage : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId list = FrameCreate(m_frameId, 0x100, 0, GmAttribListProc, 0);
        // Sent after creation because the list takes its agent by message and not by createParam.
        // The controlled agent is asked for once, when the page is made.
        FrameSendMsg(list, GM_ATTRIB_LIST_MSG_SET_AGENT, (void*)(uintptr_t)CharCliAgentGetControlled(), nullptr);
        LogPrintf(LOG_INFO, "Attributes: %u attributes listed", Count());
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, 0), {0, 0}, {l.clientWidth, l.clientHeight});
    }
    // Counts what the client enumerates, not the rows, by the same cursor walk as
    // CAttribList::Fill. It serves the log line.
    unsigned Count() const {
        unsigned cursor = 0, n = 0;
        while (CharCliAttribEnum(CharCliAgentGetControlled(), &cursor))
            ++n;
        return n;
    }
};

}  // namespace

int GmAttribRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return UiCtlInstanceProc<CAttribRow>(hdr, p1, p2);
}

int GmAttribListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case GM_ATTRIB_LIST_MSG_SET_AGENT:
        UiCtlInstance::Ptr<CAttribList>(*hdr)->SetAgent((AgentId)(uintptr_t)p1);
        return 0;
    case UI_MSG_ATTRIB_LEFT:
    case UI_MSG_ATTRIB_CHANGED:
    case UI_MSG_PROFESSIONS_CHANGED:
        // OnNote reads the agent through p1 right away, so a note without data is dropped here;
        // the message counts as handled either way.
        if (p1)
            UiCtlInstance::Ptr<CAttribList>(*hdr)->OnNote(hdr->msgId, p1);
        return 0;
    default: return UiCtlInstanceProc<CAttribList>(hdr, p1, p2);
    }
}

int GmAttribPointsPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return UiCtlInstanceProc<CPointsPage>(hdr, p1, p2);
}
