// The report dialog: a title naming the player (literal text), the six
// reasons as radio buttons in their display order, the chosen reason's
// description, and the cancel and report buttons.
#include "qm/ui/game/gmvote.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"

namespace {

struct Reason {
    unsigned reason, label, description;
};
// By button, in display order.
const Reason REASONS[CHAR_VOTES] = {{2, 77613, 77614}, {1, 77610, 77611}, {4, 77617, 77618},
                                    {0, 77608, 77609}, {5, 83740, 83741}, {3, 77615, 77616}};
// This is the reason of the first button, the same button that ButtonOf falls back to.
const unsigned FALLBACK_REASON = 2;
const unsigned TEXT_TITLE = 77607, TEXT_CANCEL = 24, TEXT_REPORT = 77606;
// These child ids lie above the reason buttons, which use their index 0 to 5 as id.
enum : unsigned { V_CANCEL = 6, V_REPORT = 7, V_DESCRIPTION = 9, V_TITLE = 10 };
const float MIN_WIDTH = 450, MIN_DESCRIPTION = 80, BUTTON_WIDTH = 100;

// Reasons and buttons are numbered differently: reason 4 sits on button 2, and reason 0 on button
// 3. A reason that is not in the table gives button 0.
unsigned ButtonOf(unsigned reason) {
    for (unsigned b = 0; b < CHAR_VOTES; ++b)
        if (REASONS[b].reason == reason)
            return b;
    return 0;
}

// The choice is kept in the preference, not in the buttons: a click stores the reason, and Refresh
// reads it back and updates m_reason, the check marks and the description. The report sends
// m_reason.
class CGmVote : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The create parameter points to a pointer to a record of two words: whether the leech
        // reason may be chosen, and the address of the player's name.
        const uintptr_t* record = createParam ? *(const uintptr_t* const*)createParam : nullptr;
        ASSERT_TEXT(record && record[1], "create.name");
        m_leech = record[0] != 0;
        // The name is copied into the string, so the report can still use it after the creator's
        // record is gone.
        m_name = (const wchar_t*)record[1];
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, m_name.c_str()}, {}};
        FrameCreate(m_frameId, 0x300, V_TITLE, CtlTextProc, (uintptr_t)TextEncodeParams(TEXT_TITLE, params), L"Title");
        // Only button 0 carries the group style, which marks where the group of radio buttons
        // begins.
        for (unsigned b = 0; b < CHAR_VOTES; ++b)
            FrameCreate(m_frameId, 0x40300 | (b ? 0 : CTL_BTN_STYLE_GROUP), b, UiCtlBtnProc,
                        (uintptr_t)TextEncodeId(REASONS[b].label), L"Reason");
        // The button is disabled and not left out, so the button indices and the layout stay the
        // same. The id has to come from ButtonOf, as the reason's number is not its button.
        if (!m_leech)
            FrameEnable(FrameGetChild(m_frameId, ButtonOf(CHAR_VOTE_LEECH)), false);
        FrameCreate(m_frameId, 0x300, V_DESCRIPTION, CtlTextProc, 0, L"Description");
        // Needs the buttons and the description to exist. It comes before the call of Size,
        // because the description's text decides part of the height.
        Refresh();
        FrameCreate(m_frameId, 0x22300, V_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_CANCEL), L"Cancel");
        FrameCreate(m_frameId, 0x20300, V_REPORT, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_REPORT), L"Report");
        FrameVec2 position, size, parentSize;
        FrameGetGeometry(FrameGetParent(m_frameId), &position, &size, &parentSize, nullptr);
        // Size measures all children, so it can only be called once the last button is made.
        const FrameVec2 own = Size();
        // Centres the dialog in its parent. A parent smaller than the dialog gives a negative
        // offset, which is held at 0.
        FrameSetAnchoredRect(m_frameId, {std::max(0.f, (size.x - own.x) / 2), std::max(0.f, (size.y - own.y) / 2)}, own,
                             FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
        LogPrintf(LOG_INFO, "Vote: open on reason %u", m_reason);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        if (n->childId < CHAR_VOTES) {
            // The child id is the button's index, so it is translated before storing: button 2
            // stores reason 4.
            PrefSetValue(PREF_VALUE_VOTE, REASONS[n->childId].reason);
            Refresh();
        } else if (n->childId == V_CANCEL) {
            FrameClose(m_frameId);
        } else if (n->childId == V_REPORT) {
            LogPrintf(LOG_INFO, "Vote: reason %u", m_reason);
            // The request goes out before the dialog is closed, while m_name is still there to be
            // read.
            CharCliRequestVote(m_name.c_str(), m_reason);
            FrameClose(m_frameId);
        }
    }
    // Heights count from the bottom, so top starts near the client height and moves down with each
    // child. With s = 8 and a height of 400 it starts at 392; a title 20 high is placed at 372,
    // and the next child's upper edge is at 364.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float s = FrameGetFontHeight(m_frameId) / 2, width = std::max(1.f, l.clientWidth - 4 * s);
        float top = l.clientHeight - s;
        const auto stack = [&](unsigned code, float minHeight) {
            const FrameId child = FrameGetChild(m_frameId, code);
            const float h = std::max(minHeight, FrameMeasure(child, {width, 0}).y);
            FrameSetRect(child, {2 * s, top - h}, {width, h});
            top -= h + s;
        };
        stack(V_TITLE, 0);
        for (unsigned b = 0; b < CHAR_VOTES; ++b)
            stack(b, 0);
        stack(V_DESCRIPTION, 0);
        const FrameVec2 button = FrameMeasure(FrameGetChild(m_frameId, V_REPORT), {BUTTON_WIDTH, 0});
        // Both buttons stand on the lower margin, counted from the right edge. With a width of 482
        // and s = 8, the report button starts at 366 and the cancel button at 258, which leaves a
        // gap of 8 between them.
        FrameSetRect(FrameGetChild(m_frameId, V_REPORT), {l.clientWidth - 2 * s - BUTTON_WIDTH, s}, {BUTTON_WIDTH, button.y});
        FrameSetRect(FrameGetChild(m_frameId, V_CANCEL), {l.clientWidth - 3 * s - 2 * BUTTON_WIDTH, s},
                     {BUTTON_WIDTH, button.y});
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = Size(); }

private:
    // Mirrors the spacing of OnLayout, so a change to one needs the same change in the other. The
    // margins and gaps add up to 11 s in height and 4 s in width: with s = 8 that is 88 and 32,
    // which makes the dialog 482 wide.
    FrameVec2 Size() const {
        const float s = FrameGetFontHeight(m_frameId) / 2, width = MIN_WIDTH;
        float height = s;
        for (unsigned code : {(unsigned)V_TITLE, 0u, 1u, 2u, 3u, 4u, 5u})
            height += FrameMeasure(FrameGetChild(m_frameId, code), {width, 0}).y + s;
        // A short description is counted as 80 high, so small differences between the reasons'
        // texts do not change the dialog's size.
        height += std::max(MIN_DESCRIPTION, FrameMeasure(FrameGetChild(m_frameId, V_DESCRIPTION), {width, 0}).y) + s;
        height += FrameMeasure(FrameGetChild(m_frameId, V_REPORT), {BUTTON_WIDTH, 0}).y + 2 * s;
        return {width + 4 * s, height};
    }
    void Refresh() {
        m_reason = GmVoteReason(PrefGetValue(PREF_VALUE_VOTE), m_leech);
        const unsigned button = ButtonOf(m_reason);
        // Every button gets the message, so that the one checked before is cleared.
        for (unsigned b = 0; b < CHAR_VOTES; ++b)
            FrameSendMsg(FrameGetChild(m_frameId, b), CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)(b == button), nullptr);
        CtlTextSetCodedText(FrameGetChild(m_frameId, V_DESCRIPTION), TextEncodeId(REASONS[button].description));
    }
    std::wstring m_name;
    bool m_leech = false;
    unsigned m_reason = FALLBACK_REASON;
};

}  // namespace

// Turns a stored preference into a reason that may be reported. The preference itself is not
// rewritten: a stored leech reason gives the fallback where it is not allowed, and counts again in
// a dialog that allows it.
unsigned GmVoteReason(unsigned stored, bool leechAllowed) {
    if (stored >= CHAR_VOTES) {
        LogPrintf(LOG_INFO, "Vote: the stored reason %u is held as %u", stored, FALLBACK_REASON);
        return FALLBACK_REASON;
    }
    return stored == CHAR_VOTE_LEECH && !leechAllowed ? FALLBACK_REASON : stored;
}

int GmVoteProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The class query is answered here with the base proc and does not reach the instance; all
    // other messages go to the CGmVote object.
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CGmVote>(hdr, p1, p2);
}
