// The point buttons: a decrease and an increase button of one attribute,
// shown, enabled and captioned from the character client's copy, which a
// click changes at once by its request.
#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlbtn.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliattrib.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/attributes/attributes.h"
#include "qm/ui/game/gmtipcharattrib.h"

namespace {

const unsigned BTN_STYLE = 0x20080, TEXT_NUMBER = 4;
const uint32_t MISSION_FLAG_NO_POINTS = 0x40000;
// Indexed by Kind(), so GM_ATTRIB_BTN_DEC and GM_ATTRIB_BTN_INC have to be 0 and 1, in this order.
const float TIP_DX[] = {-13, -46};

class CAttribBtn : public CUiCtl {
public:
    // The one thing the two derived classes supply. It picks the request a click sends, the state
    // and the tip, and is stored as the inner button's user data.
    virtual unsigned Kind() const = 0;
    void OnCreate(void* createParam) override {
        // createParam points at a word that holds the record's address. The record is copied
        // below, as the row that creates this control passes the address of a local.
        const GmAttribRowRecord* record = (const GmAttribRowRecord*)*(const uintptr_t*)createParam;
        ASSERT_TEXT(record, "msg.createParam");
        m_record = *record;
        const FrameId button = FrameCreate(m_frameId, BTN_STYLE, 0, CtlBtnProc, 0);
        FrameSetUserData(button, Kind());
        // Has to follow the creation of child 0, which Update fetches again by its code.
        Update();
        FrameRegisterBroadcast(m_frameId, UI_MSG_ATTRIB_POINTS_AVAIL);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ATTRIB_CHANGED);
    }
    // A click sends the request and leaves the caption alone; the display follows when a broadcast
    // brings BtnProc to Update.
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != 0 || n->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        if (Kind() == GM_ATTRIB_BTN_DEC)
            CharCliAttribRequestLower(m_record.agent, m_record.attribute);
        else
            CharCliAttribRequestRaise(m_record.agent, m_record.attribute);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, 0), {0, 0}, {l.clientWidth, l.clientHeight});
    }
    // Rereads everything from the client instead of taking values from the note, so it can run at
    // any time and for either message.
    void Update() {
        const CharCliAttrib a = CharCliAttribGet(m_record.agent, m_record.attribute);
        const GmAttribBtnState s =
            GmAttribBtnGetState(Kind(), a, CharCliAttribGetPointsAvail(m_record.agent), GmAttribGetPlace());
        const FrameId button = FrameGetChild(m_frameId, 0);
        const TextParam number[] = {{TEXT_PARAM_NUM1, s.caption}, {}};
        CtlBtnSetCodedText(button, TextEncodeParams(TEXT_NUMBER, number));
        FrameEnable(button, s.enabled);
        FrameShow(m_frameId, s.shown);
        GmTipCharAttribSet(button, m_record.agent, m_record.attribute,
                           Kind() == GM_ATTRIB_BTN_DEC ? GM_TIP_ATTRIB_DECREASE : GM_TIP_ATTRIB_INCREASE,
                           FRAME_TIP_TOP | FRAME_TIP_LEFT, FRAME_TIP_BOTTOM | FRAME_TIP_RIGHT, TIP_DX[Kind()]);
    }
    GmAttribRowRecord m_record = {};
};

class CAttribBtnDec : public CAttribBtn {
public:
    unsigned Kind() const override { return GM_ATTRIB_BTN_DEC; }
};
class CAttribBtnInc : public CAttribBtn {
public:
    unsigned Kind() const override { return GM_ATTRIB_BTN_INC; }
};

// Both notes begin with the agent id, so it is read before the kinds of note are told apart. The
// points note names no attribute and therefore refreshes every button of that agent, since a new
// total can enable or disable any increase.
template <class T>
int BtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_ATTRIB_CHANGED || hdr->msgId == UI_MSG_ATTRIB_POINTS_AVAIL) {
        CAttribBtn* b = UiCtlInstance::Ptr<T>(*hdr);
        const uint32_t agent = *(const uint32_t*)p1;
        const bool mine = hdr->msgId == UI_MSG_ATTRIB_CHANGED
                              ? ((const CharCliAttribNote*)p1)->record->attribute == b->m_record.attribute
                              : true;
        if (agent == b->m_record.agent && mine)
            b->Update();
        return 0;
    }
    return UiCtlInstanceProc<T>(hdr, p1, p2);
}

}  // namespace

GmAttribBtnState GmAttribBtnGetState(unsigned kind, const CharCliAttrib& a, uint32_t avail, const GmAttribPlace& place) {
    // With baseRank 3 and a refund of 4 the button shows 4; at baseRank 0 there is nothing to take
    // back and it is hidden. The place decides only whether it can be pressed.
    if (kind == GM_ATTRIB_BTN_DEC)
        return {a.baseRank != 0, place.outpost || place.refundAllowed, a.refund};
    // The sign is tested first because the cast would turn a cost of -1 into 4294967295. Points
    // equal to the cost are enough: cost 5 with 5 available passes, with 4 the button stays
    // visible but disabled. In an outpost the mission flag is ignored.
    const bool blocked = a.nextCost < 0 || avail < (uint32_t)a.nextCost ||
                         (!place.outpost && (place.missionFlags & MISSION_FLAG_NO_POINTS));
    // A cost of -1 hides the button. The caption is clamped, so a negative cost never reaches the
    // text as a huge unsigned number.
    return {a.nextCost != -1, !blocked, a.nextCost < 0 ? 0 : (uint32_t)a.nextCost};
}

int GmAttribBtnDecProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return BtnProc<CAttribBtnDec>(hdr, p1, p2);
}

int GmAttribBtnIncProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return BtnProc<CAttribBtnInc>(hdr, p1, p2);
}
