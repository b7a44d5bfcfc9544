// The vendor pages' quantity control: a label, a numeric edit and a spinner
// over one value kept between the step and the maximum, in
// multiples of the step. Only the player's changes are notified.
#include <cwchar>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/gmspin.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

// Keeps one number in step with a text field and a pair of spin buttons. Typing and spinning go
// through Change, which stores and notifies; messages from the page set the step, maximum or
// value, clamp again and redraw without notifying. VnQuantityClamp and VnQuantitySpin hold the
// arithmetic and use none of the control's state.
enum : unsigned { CHILD_EDIT = 0, CHILD_LABEL = 2, CHILD_SPIN_DOWN = 3 };
const unsigned TEXT_LABEL = 1044;
// Ten digits are enough for the largest 32-bit value, 4294967295; the extra one is the terminator.
const unsigned EDIT_CHARS = 10 + 1;
const float LABEL_W = 70, EDIT_W = 70, HEIGHT = 22, GAP = 4;

class CVnQuantity : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        if (const VnQuantityCreate* create = *(const VnQuantityCreate* const*)createParam) {
            // A step of 0 becomes 1, because VnQuantityClamp asserts on zero and divides by the
            // step.
            m_step = create->step ? create->step : 1;
            m_max = create->maximum;
            m_value = VnQuantityClamp(create->value, m_step, m_max);
        }
        const FrameId label = FrameCreate(m_frameId, 0x28000, CHILD_LABEL, CtlTextProc, 0, L"TxtLabel");
        const TextParam params[] = {{TEXT_PARAM_NUM1, 0}, {}};
        CtlTextSetCodedText(label, TextEncodeParams(TEXT_LABEL, params));
        const FrameId edit = FrameCreate(m_frameId, CTL_EDIT_STYLE_NUMERIC, CHILD_EDIT, UiCtlEditProc, 0, L"Edit");
        CtlEditSetMaxChars(edit, EDIT_CHARS);
        GmSpinCreate(m_frameId, CHILD_SPIN_DOWN);
        Show();
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        float x = c.x0;
        for (const auto& [code, w] : {std::pair{CHILD_LABEL, LABEL_W}, {CHILD_EDIT, EDIT_W}}) {
            FrameSetRect(FrameGetChild(m_frameId, code), {x, c.y0}, {w, HEIGHT});
            x += w + GAP;
        }
        GmSpinPlace(m_frameId, CHILD_SPIN_DOWN, {x, c.y0}, HEIGHT);
    }
    void OnMeasure(void* p1) override {
        *((const FrameMsgMeasure*)p1)->result = {LABEL_W + EDIT_W + GM_SPIN_WIDTH + 2 * GAP, HEIGHT};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (const int spin = GmSpinClicked(*n, CHILD_SPIN_DOWN)) {
            // The text is rewritten only if the value moved; at a limit the spin changes nothing.
            if (Change(VnQuantitySpin(m_value, m_step, m_max, spin > 0)))
                Show();
            return;
        }
        switch (n->childId) {
        case CHILD_EDIT:
            switch (n->notifyId) {
            // The text is left alone during typing, so half-entered numbers are not overwritten.
            // With step 5 and maximum 20, typing 13 stores 10, and the field shows 10 once it
            // loses focus.
            case CTL_EDIT_NOTIFY_CHANGED: Change(VnQuantityClamp(Typed(), m_step, m_max)); break;
            case CTL_EDIT_NOTIFY_FOCUS_LOST: Show(); break;
            // Escape does not bring back the earlier value, as each edit has already been stored;
            // all three keys just give up the focus.
            case CTL_EDIT_NOTIFY_ENTER:
            case CTL_EDIT_NOTIFY_ESCAPE:
            case CTL_EDIT_NOTIFY_TAB:
                if (FrameHasFocus(FrameGetChild(m_frameId, CHILD_EDIT)))
                    FrameSetFocus(0);
                break;
            default: break;
            }
            break;
        default: break;
        }
    }
    int Message(unsigned msg, void* p1, void* p2) {
        switch (msg) {
        case VN_QUANTITY_MSG_GET: *(uint32_t*)p2 = m_value; return 0;
        case VN_QUANTITY_MSG_SET_STEP: m_step = (uint32_t)(uintptr_t)p1 ? (uint32_t)(uintptr_t)p1 : 1; break;
        case VN_QUANTITY_MSG_SET_MAX: m_max = (uint32_t)(uintptr_t)p1; break;
        case VN_QUANTITY_MSG_SET_VALUE: m_value = (uint32_t)(uintptr_t)p1; break;
        default: return 0;
        }
        // Shared by the three setters. The value is cut to the limits of that moment, so a caller
        // raising both sends the maximum first: value 20 sent while the maximum is 1 would end as
        // 1.
        m_value = VnQuantityClamp(m_value, m_step, m_max);
        Show();
        return 0;
    }

private:
    uint32_t Typed() const {
        wchar_t text[EDIT_CHARS] = {};
        CtlEditGetText(FrameGetChild(m_frameId, CHILD_EDIT), EDIT_CHARS, text);
        uint64_t value = 0;
        // Reading stops at the first character that is not a digit, and empty text gives 0. The
        // sum is 64-bit and checked before each digit, so 9999999999 is held exactly and then
        // capped at 0xFFFFFFFF.
        for (const wchar_t* c = text; *c >= L'0' && *c <= L'9' && value <= 0xFFFFFFFFu; ++c)
            value = value * 10 + (uint64_t)(*c - L'0');
        return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)value;
    }
    // A change of the player's: stored and notified when the value moved.
    bool Change(uint32_t value) {
        // The result tells the spinner whether the field needs redrawing.
        if (value == m_value)
            return false;
        m_value = value;
        LogPrintf(LOG_INFO, "VnQuantity: %u", value);
        FrameNotify(m_frameId, VN_QUANTITY_NOTIFY_CHANGED, value, nullptr);
        return true;
    }
    void Show() {
        wchar_t text[EDIT_CHARS];
        swprintf(text, std::size(text), L"%u", m_value);
        CtlEditSetText(FrameGetChild(m_frameId, CHILD_EDIT), text);
    }

    uint32_t m_step = 1, m_max = 1, m_value = 1;
};

}  // namespace

// With step 5 and maximum 20, 30 gives 20, 3 gives 5 and 13 is rounded down to 10.
uint32_t VnQuantityClamp(uint32_t value, uint32_t step, uint32_t maximum) {
    ASSERT_TEXT(step, "step");
    if (value > maximum)
        return maximum;
    if (value < step)
        return step;
    return value - value % step;
}

uint32_t VnQuantitySpin(uint32_t value, uint32_t step, uint32_t maximum, bool up) {
    // Near the top of the 32-bit range the sum would wrap to a small number, so the maximum is
    // used instead.
    if (up)
        return VnQuantityClamp(value > 0xFFFFFFFFu - step ? maximum : value + step, step, maximum);
    // Going down is guarded against wrapping below zero; from 5 with step 5 the difference is 0,
    // which the clamp lifts back to 5.
    return VnQuantityClamp(value < step ? step : value - step, step, maximum);
}

int VnQuantityProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case VN_QUANTITY_MSG_GET:
    case VN_QUANTITY_MSG_SET_STEP:
    case VN_QUANTITY_MSG_SET_MAX:
    case VN_QUANTITY_MSG_SET_VALUE: return UiCtlInstance::Ptr<CVnQuantity>(*hdr)->Message(hdr->msgId, p1, p2);
    default: break;
    }
    return UiCtlInstanceProc<CVnQuantity>(hdr, p1, p2);
}
