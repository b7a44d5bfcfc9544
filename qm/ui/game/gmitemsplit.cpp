// The item split dialog: a count from 1 to the stack's quantity, typed, or
// the whole stack by Max; OK reports it to the parent.
#include <cwchar>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmitem.h"

namespace {

// Lets the user pick how many items to split off a stack, and tells the parent the choice.
// CGmItemSplitCount holds the count and its maximum; typing, the Max button and changes to the
// stack all go through it, and Show then writes the result back to the box and the OK button.
// Choose notifies the parent and closes the dialog. The dialog also closes itself when its item
// leaves.
const unsigned TEXT_CANCEL = 24;
// Leaves out the terminator, so the text buffer and the read size use one more.
const unsigned EDIT_CHARS = 7;
const FrameVec2 SIZE = {260, 160};
const float BUTTON_W = 76, BUTTON_H = 24, PAD = 8;

class CGmItemSplit : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const GmItemSplitCreate* create = *(const GmItemSplitCreate* const*)createParam;
        ASSERT_TEXT(create && create->item, "msg.createParam");
        m_item = create->item;
        FrameCreate(m_frameId, 0, GM_ITEM_SPLIT_CHILD_PROMPT, CtlTextProc, (uintptr_t)create->prompt, L"TxtPrompt");
        const FrameId edit =
            FrameCreate(m_frameId, CTL_EDIT_STYLE_NUMERIC, GM_ITEM_SPLIT_CHILD_EDIT, UiCtlEditProc, 0, L"EditValue");
        CtlEditSetMaxChars(edit, EDIT_CHARS);
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x224000, GM_ITEM_SPLIT_CHILD_OK, UiCtlBtnProc, 0, L"BtnOk"),
                           create->okText);
        FrameCreate(m_frameId, 0x220000, GM_ITEM_SPLIT_CHILD_MAX, UiCtlBtnProc, 0, L"BtnMax");
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x222000, GM_ITEM_SPLIT_CHILD_CANCEL, UiCtlBtnProc, 0, L"BtnCancel"),
                           TextEncodeId(TEXT_CANCEL));
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_CHANGED);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_LEFT);
        // Runs after the children exist, because ComputeMaximum writes on the Max button and Show
        // writes to the edit box and OK button.
        ComputeMaximum();
        // A stack of one has nothing to split, so the caller must not open the dialog for it.
        ASSERT_TEXT(m_count.Maximum() > 1, "(*data)->maxCount > 1");
        m_count.Set(1);
        Show();
        FrameSetFocus(edit);
        FrameVec2 position, size, parentSize;
        FrameGetGeometry(FrameGetParent(m_frameId), &position, &size, &parentSize, nullptr);
        // Centres the dialog in its parent: in one of 800 x 600, the 260 x 160 dialog is placed at
        // (270, 220).
        FrameSetAnchoredRect(m_frameId, {(size.x - SIZE.x) / 2, (size.y - SIZE.y) / 2}, SIZE,
                             FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameRect& c = m.client;
        const float w = c.x1 - c.x0;
        FrameSetRect(Child(GM_ITEM_SPLIT_CHILD_PROMPT), {c.x0 + PAD, c.y1 - PAD - 20}, {w - 2 * PAD, 20});
        // Y grows upwards, so rows are measured down from y1. In a 260 x 160 client at the origin,
        // the prompt is at 132, the edit row at 100 and the OK and Cancel row at 8; the box is 160
        // wide and ends at 168, one PAD before Max.
        const float row = c.y1 - 2 * PAD - 20 - BUTTON_H;
        FrameSetRect(Child(GM_ITEM_SPLIT_CHILD_EDIT), {c.x0 + PAD, row}, {w - 3 * PAD - BUTTON_W, BUTTON_H});
        FrameSetRect(Child(GM_ITEM_SPLIT_CHILD_MAX), {c.x1 - PAD - BUTTON_W, row}, {BUTTON_W, BUTTON_H});
        FrameSetRect(Child(GM_ITEM_SPLIT_CHILD_OK), {c.x0 + PAD, c.y0 + PAD}, {BUTTON_W, BUTTON_H});
        FrameSetRect(Child(GM_ITEM_SPLIT_CHILD_CANCEL), {c.x1 - PAD - BUTTON_W, c.y0 + PAD}, {BUTTON_W, BUTTON_H});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case GM_ITEM_SPLIT_CHILD_EDIT:
            // The m_showing test ignores changes made by Show itself, which would otherwise lead
            // back here and into Show again.
            if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED && !m_showing) {
                wchar_t text[EDIT_CHARS + 1] = {};
                CtlEditGetText(Child(GM_ITEM_SPLIT_CHILD_EDIT), EDIT_CHARS + 1, text);
                // Typed may refuse the text, and Show then puts the kept count back in the box.
                // With a maximum of 20 and a count of 2, typing 25 leaves 2.
                m_count.Typed(text);
                Show();
            } else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER && m_count.Value()) {
                Choose();
            }
            break;
        case GM_ITEM_SPLIT_CHILD_MAX:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                m_count.Set(m_count.Maximum());
                Show();
                FrameSetFocus(Child(GM_ITEM_SPLIT_CHILD_EDIT));
            }
            break;
        case GM_ITEM_SPLIT_CHILD_OK:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && m_count.Value())
                Choose();
            break;
        case GM_ITEM_SPLIT_CHILD_CANCEL:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                FrameDestroy(m_frameId);
            break;
        default: break;
        }
    }
    void OnItemNote(unsigned msg, const uint32_t* record, unsigned bytes) {
        // The item id is the second word of this record but the first word of the changed one. The
        // byte count is tested before the word is read, hence 8 here and 4 below.
        if (msg == UI_MSG_ITEM_LEFT && bytes >= 8 && record[1] == m_item) {
            FrameDestroy(m_frameId);
            return;
        }
        if (msg == UI_MSG_ITEM_CHANGED && bytes >= 4 && record[0] == m_item) {
            // A smaller stack may pull the count down with its maximum, so the box is refreshed as
            // well.
            ComputeMaximum();
            Show();
        }
    }

    // Two words kept for the dialog's user: the SET_SLOT message stores them and GET_SLOT returns
    // them. The dialog itself does not use them.
    uint32_t m_slot[2] = {};

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void ComputeMaximum() {
        // False means that the maximum is unchanged, and the number on the Max button is still
        // right.
        if (!m_count.SetMaximum(ItemCliGetQuantity(m_item)))
            return;
        wchar_t number[16];
        swprintf(number, std::size(number), L"%u", m_count.Maximum());
        CtlBtnSetCodedText(Child(GM_ITEM_SPLIT_CHILD_MAX), TextEncodeLiteral(number));
    }
    // The box shows the count (empty for 0); OK only for a count.
    void Show() {
        wchar_t text[16] = {};
        if (m_count.Value())
            swprintf(text, std::size(text), L"%u", m_count.Value());
        m_showing = true;
        CtlEditSetText(Child(GM_ITEM_SPLIT_CHILD_EDIT), text);
        m_showing = false;
        FrameEnable(Child(GM_ITEM_SPLIT_CHILD_OK), m_count.Value() != 0);
    }
    void Choose() {
        GmItemSplitChosen chosen = {m_item, m_count.Value()};
        // The parent may destroy the dialog while handling the notification, and this object with
        // it. After the call only the local copy of the id is used, and the frame is destroyed
        // only if it still exists.
        const FrameId frame = m_frameId;
        FrameNotify(frame, GM_ITEM_SPLIT_NOTIFY_CHOSEN, 0, &chosen);
        if (FrameIsValid(frame))
            FrameDestroy(frame);
    }

    uint32_t m_item = 0;
    CGmItemSplitCount m_count;
    bool m_showing = false;
};

}  // namespace

// Sets a new maximum, lowers the count to fit and returns whether the maximum changed. With a
// count of 15, going from 20 to 12 makes the count 12; a larger maximum leaves the count alone.
bool CGmItemSplitCount::SetMaximum(unsigned quantity) {
    if (quantity == m_maximum)
        return false;
    m_maximum = quantity;
    if (m_value > quantity)
        m_value = quantity;
    return true;
}

// Takes the text whole or not at all, as the count is written only after the last character. Empty
// text gives 0, which clears the box and disables OK. Testing the maximum after every digit also
// keeps the 64-bit sum from overflowing on long input.
void CGmItemSplitCount::Typed(const wchar_t text[]) {
    uint64_t number = 0;
    for (const wchar_t* c = text; *c; ++c) {
        if (*c < L'0' || *c > L'9')
            return;  // not a number: the count stays
        number = number * 10 + (unsigned)(*c - L'0');
        if (number > m_maximum)
            return;
    }
    m_value = (unsigned)number;
}

void CGmItemSplitCount::Step(int delta) {
    // Added in 64 bits so that the sum cannot wrap. A step that would leave 1 to the maximum is
    // ignored, not clamped: at 18 of 20, a step of 5 keeps 18.
    const int64_t next = (int64_t)m_value + delta;
    if (next >= 1 && next <= (int64_t)m_maximum)
        m_value = (unsigned)next;
}

int GmItemSplitProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case GM_ITEM_SPLIT_MSG_GET_SLOT: {
        // The caller's p1 must have room for two 32-bit words.
        const uint32_t* slot = UiCtlInstance::Ptr<CGmItemSplit>(*hdr)->m_slot;
        ((uint32_t*)p1)[0] = slot[0];
        ((uint32_t*)p1)[1] = slot[1];
        return 0;
    }
    case GM_ITEM_SPLIT_MSG_SET_SLOT: {
        uint32_t* slot = UiCtlInstance::Ptr<CGmItemSplit>(*hdr)->m_slot;
        slot[0] = ((const uint32_t*)p1)[0];
        slot[1] = ((const uint32_t*)p1)[1];
        return 0;
    }
    case UI_MSG_ITEM_CHANGED:
    case UI_MSG_ITEM_LEFT:
        // The payload size goes along so that OnItemNote can tell which words are present.
        UiCtlInstance::Ptr<CGmItemSplit>(*hdr)->OnItemNote(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CGmItemSplit>(hdr, p1, p2);
}
