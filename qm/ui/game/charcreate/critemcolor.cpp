// The item-colour page of create state 4: the head, torso, legs, hands and
// feet with their item and a row of the creation colours each; the head
// also carries the show-head box. The colour row stands in for the colour
// picker control as a row of buttons.
#include <cstdio>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crpages.h"

namespace {

// Children 0 to 4 are the item frames and 5 to 9 their labels, in the order of s_slots.
const unsigned SLOTS = 5;
const unsigned TEXT_SHOW_HEAD = 409;
// The colour buttons of slot s are children 16 + s x 8 + i; the show-head box is child 60.
const unsigned CHILD_COLORS_FIRST = 16, CHILD_SHOW_HEAD = 60;
const float ROW = 40, BUTTON = 28, LABEL_WIDTH = 120;
const float DIM = 0.1f, FADE_S = 0.25f;

// Slot 2, colour 3 gives 16 + 2 x 8 + 3 = 35. OnChildNotify undoes this sum, so the two must
// change together.
unsigned ColorChild(unsigned slot, unsigned index) {
    return CHILD_COLORS_FIRST + slot * CR_COLORS + index;
}

struct SlotRow {
    const wchar_t* name;
    const wchar_t* label;
    unsigned labelText;
};
const SlotRow s_slots[SLOTS] = {
    {L"Head", L"HeadLabel", 385},   {L"Torso", L"TorsoLabel", 386}, {L"Legs", L"LegsLabel", 387},
    {L"Hands", L"HandsLabel", 388}, {L"Feet", L"FeetLabel", 389},
};

// Chooses the form without a head colour for professions 6 and 9. InitialHighlight treats 6 alone
// differently, so 9 still starts on the head.
bool NoHelmColor(unsigned profession) {
    return profession == 6 || profession == 9;
}

class CCrItemColor : public CUiCtl {
public:
    void OnCreate(void* p1) override {
        m_context = CrPageContext(p1);
        for (unsigned slot = 0; slot < SLOTS; ++slot) {
            const FrameId frame = FrameCreate(m_frameId, 0, slot, FrameDefProc, 0, s_slots[slot].name);
            FrameCreate(m_frameId, 0, slot + SLOTS, CtlTextProc, (uintptr_t)TextEncodeId(s_slots[slot].labelText),
                        s_slots[slot].label);
            (void)frame;
            for (unsigned i = 0; i < CR_COLORS; ++i) {
                // Room for three digits and the terminator; the buttons are labelled from 1 while
                // their index starts at 0.
                wchar_t text[4];
                swprintf(text, 4, L"%u", i + 1);
                CtlBtnSetCodedText(FrameCreate(m_frameId, 0, ColorChild(slot, i), UiCtlBtnProc, 0),
                                   TextEncodeLiteral(text));
            }
            if (slot == 0)
                CtlBtnSetCodedText(
                    FrameCreate(m_frameId, CTL_BTN_STYLE_CHECK, CHILD_SHOW_HEAD, UiCtlBtnProc, 0, L"ShowHead"),
                    TextEncodeId(TEXT_SHOW_HEAD));
        }
        // Both this and ApplyForm act on the children, so they follow the loop that creates them.
        Highlight(InitialHighlight());
        for (unsigned msg : {CR_MSG_SEX_CHANGED, CR_MSG_SLOT_CHANGED, CR_MSG_PROFESSION_CHANGED,
                             (unsigned)FRAME_MSG_HOVER})
            FrameRegisterBroadcast(m_frameId, msg);
        ApplyForm();
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        for (unsigned slot = 0; slot < SLOTS; ++slot) {
            // Rows are measured down from the top edge: in a client 200 high the head's row starts
            // at y 160 and the feet's at 0.
            const float y = layout.clientHeight - (float)(slot + 1) * ROW;
            FrameSetRect(FrameGetChild(m_frameId, slot + SLOTS), {0, y}, {LABEL_WIDTH, ROW});
            // The item frame is as wide as the colour buttons plus three more, the width given to
            // the show-head box.
            FrameSetRect(FrameGetChild(m_frameId, slot), {LABEL_WIDTH, y}, {(CR_COLORS + 3) * BUTTON, ROW});
            for (unsigned i = 0; i < CR_COLORS; ++i)
                FrameSetRect(FrameGetChild(m_frameId, ColorChild(slot, i)), {LABEL_WIDTH + (float)i * BUTTON, y + 4},
                             {BUTTON - 2, BUTTON});
            if (slot == 0)
                FrameSetRect(FrameGetChild(m_frameId, CHILD_SHOW_HEAD), {LABEL_WIDTH + CR_COLORS * BUTTON + 4, y + 4},
                             {3 * BUTTON, BUTTON});
        }
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Notifications that change nothing return early, so the sound at the end is played only
        // for a checked or unchecked box or a clicked colour.
        if (n->childId == CHILD_SHOW_HEAD) {
            if (n->notifyId == CTL_BTN_NOTIFY_CHECKED)
                CrContextSetOptions(m_context, CR_OPTION_SHOW_HEAD);
            else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
                CrContextClearOptions(m_context, CR_OPTION_SHOW_HEAD);
            else
                return;
        } else if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && n->childId >= CHILD_COLORS_FIRST &&
                   n->childId < CHILD_COLORS_FIRST + SLOTS * CR_COLORS) {
            // Child 35 gives 19 past the first colour button: 19 / 8 is slot 2 and 19 % 8 is
            // colour 3.
            const unsigned slot = (n->childId - CHILD_COLORS_FIRST) / CR_COLORS;
            CrContextSetSlotColor(m_context, slot, CrColorAt((n->childId - CHILD_COLORS_FIRST) % CR_COLORS));
            // A head colour shows the head.
            if (slot == 0) {
                CtlBtnSetChecked(FrameGetChild(m_frameId, CHILD_SHOW_HEAD), true);
                // The option is set directly as well, so showing the head does not depend on the
                // box sending a notification when it is checked from code.
                CrContextSetOptions(m_context, CR_OPTION_SHOW_HEAD);
            }
        } else {
            return;
        }
        // The choice itself is stored in any state; only the sound is limited to state 4.
        if (CrContextGetState(m_context) == 4)
            CrPlaySound(CR_SOUND_SELECT);
    }
    // Climbs from the frame under the cursor through its parents until one is an item frame of
    // this page, so hovering something inside an item frame counts too. If none matches, or
    // nothing is under the cursor, the highlight stays as it was.
    void OnHover(FrameId under) {
        for (FrameId f = under; f; f = FrameGetParent(f))
            for (unsigned slot = 0; slot < SLOTS; ++slot)
                if (f == FrameGetChild(m_frameId, slot)) {
                    Highlight(slot);
                    return;
                }
    }
    // A new profession can change both the row lit at first and the form, so both are chosen
    // again.
    void OnProfession() {
        Highlight(InitialHighlight());
        ApplyForm();
    }

private:
    // Profession 6 starts on the torso, slot 1; the others start on the head.
    unsigned InitialHighlight() const { return CrContextGetProfession(m_context) == 6 ? 1 : 0; }
    // Fades the five item frames only; labels, colour buttons and the show-head box keep their
    // opacity.
    void Highlight(unsigned lit) {
        for (unsigned slot = 0; slot < SLOTS; ++slot)
            FrameFadeOpacity(FrameGetChild(m_frameId, slot), slot == lit ? DIM : 1, slot == lit ? 1 : DIM, FADE_S, 0);
    }
    void ApplyForm() {
        FrameApplyForm(m_frameId, NoHelmColor(CrContextGetProfession(m_context)) ? L"CharCreate-ItemColorGroupNoHelmColor"
                                                                                 : L"CharCreate-ItemColorGroup");
    }
    // Null until OnCreate takes it from the creation parameter; the page does not free it.
    CCrContext* m_context = nullptr;
};

}  // namespace

int CrItemColorGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Null before the object is created, so early messages skip the page's own handling and go
    // only to UiCtlInstanceProc.
    CCrItemColor* page = hdr->param && *hdr->param ? (CCrItemColor*)*hdr->param : nullptr;
    if (page) {
        switch (hdr->msgId) {
        // Hover and profession messages are handled here and then still passed on to
        // UiCtlInstanceProc below.
        case FRAME_MSG_HOVER: page->OnHover(((const FrameMsgHover*)p1)->newId); break;
        case CR_MSG_PROFESSION_CHANGED: page->OnProfession(); break;
        default: break;
        }
    }
    return UiCtlInstanceProc<CCrItemColor>(hdr, p1, p2);
}
