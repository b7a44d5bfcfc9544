// An attribute's level display: the effective level, coloured by whether
// effects raise it above or lower it below the rank bought with points.
#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliattrib.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/attributes/attributes.h"
#include "qm/ui/game/gmtipcharattrib.h"

namespace {

const unsigned TEXT_STYLE = 0xa4000, TEXT_NUMBER = 4;
const float TIP_DX = -79;

class CAttribLevel : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const GmAttribRowRecord* record = (const GmAttribRowRecord*)*(const uintptr_t*)createParam;
        ASSERT_TEXT(record, "msg.createParam");
        // Kept by value, since the row passes the address of a local that is gone once its
        // OnCreate returns.
        m_record = *record;
        FrameCreate(m_frameId, TEXT_STYLE, 0, CtlTextProc, 0);
        Update();
        FrameRegisterBroadcast(m_frameId, UI_MSG_ATTRIB_CHANGED);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // The text stands one unit lower than the frame, as y grows upwards.
        FrameSetRect(FrameGetChild(m_frameId, 0), {0, -1}, {l.clientWidth, l.clientHeight});
    }
    void Update() {
        const CharCliAttrib a = CharCliAttribGet(m_record.agent, m_record.attribute);
        const FrameId text = FrameGetChild(m_frameId, 0);
        // A level below 0 is written as 0, while the colour still uses the real value: level -2 at
        // baseRank 0 shows 0 in the colour for below.
        const TextParam number[] = {{TEXT_PARAM_NUM1, a.level < 0 ? 0u : (uint32_t)a.level}, {}};
        CtlTextSetCodedText(text, TextEncodeParams(TEXT_NUMBER, number));
        const uint32_t color = GmAttribLevelColor(a);
        // The colour is passed by address of a local, so the text control has to read it during
        // the call.
        FrameSendMsg(text, CTLTEXT_MSG_SET_COLOR, (void*)&color, nullptr);
        GmTipCharAttribSet(m_frameId, m_record.agent, m_record.attribute, GM_TIP_ATTRIB_LEVEL,
                           FRAME_TIP_TOP | FRAME_TIP_LEFT, FRAME_TIP_BOTTOM | FRAME_TIP_RIGHT, TIP_DX);
    }
    GmAttribRowRecord m_record = {};
};

}  // namespace

uint32_t GmAttribLevelColor(const CharCliAttrib& a) {
    // baseRank is cast to signed because a mixed comparison would turn a level of -1 into a huge
    // number. At baseRank 9, level 11 gives ABOVE, 9 gives EQUAL and 7 gives BELOW.
    if (a.level < (int32_t)a.baseRank)
        return GM_ATTRIB_LEVEL_BELOW;
    return a.level > (int32_t)a.baseRank ? GM_ATTRIB_LEVEL_ABOVE : GM_ATTRIB_LEVEL_EQUAL;
}

int GmAttribLevelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_ATTRIB_CHANGED) {
        CAttribLevel* l = UiCtlInstance::Ptr<CAttribLevel>(*hdr);
        const CharCliAttribNote& note = *(const CharCliAttribNote*)p1;
        // Each level display hears the changes of all agents and attributes and has to pick out
        // its own. The points still available play no part in the level, so that message is not
        // registered.
        if (note.agent == l->m_record.agent && note.record->attribute == l->m_record.attribute)
            l->Update();
        return 0;
    }
    return UiCtlInstanceProc<CAttribLevel>(hdr, p1, p2);
}
