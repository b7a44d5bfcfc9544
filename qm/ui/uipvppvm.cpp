// The roleplaying or PvP-only choice before character creation.
#include "qm/ui/uipvppvm.h"

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uiart.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/ui.h"
#include "qm/ui/uicardselect.h"

namespace {

// Builds a page with two cards and two buttons and turns what the player does there into one
// answer to the parent. OnCreate makes the children, fills the card control, selects the first
// card and applies the form last. A chosen card and the Next button both end in Choose, which asks
// the card control for its selection at that moment, so the page keeps no copy of it. Back
// disables the page and sends its own notification.
const unsigned TEXT_TITLE = 379, TEXT_BACK = 27, TEXT_NEXT = 28;
const unsigned CLICK_SOUND_FILE = 175328;
const UiCardSelectParams CARDS = {0.6f, 0.6f, -0.2f, 0, 1, 4};
// The order matters: the cards are added in this order, and the index reported to the parent has
// to agree with UI_PVP_PVM_CARD_ROLEPLAY (0) and UI_PVP_PVM_CARD_PVP (1).
const unsigned CARD_ART[2] = {164471, 164473};

class CUiPvpPvm : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId title =
            FrameCreate(m_frameId, 0x24000, UI_PVP_PVM_CHILD_TITLE, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_TITLE),
                        L"Title");
        FrameSetDepthLayer(title, 1);
        const FrameId cards = FrameCreate(m_frameId, 128, UI_PVP_PVM_CHILD_CARDS, UiCardSelectProc, (uintptr_t)&CARDS);
        FrameSetDepthLayer(cards, -1);
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x22000, UI_PVP_PVM_CHILD_BACK, UiCtlBtnProc, 0, L"Back"),
                           TextEncodeId(TEXT_BACK));
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x24000, UI_PVP_PVM_CHILD_NEXT, UiCtlBtnProc, 0, L"Next"),
                           TextEncodeId(TEXT_NEXT));
        for (unsigned art : CARD_ART) {
            const UiCardAdd add = {1, UiCardMaterial(art), 0, 0, 1, 1};
            FrameSendMsg(cards, UI_CARD_MSG_ADD, (void*)&add, nullptr);
            // UiCardMaterial leaves its handle to the caller, so it is closed here once the card
            // has been added.
            GrMaterialClose(add.material);
        }
        // Has to follow the loop, since card 0 doesn't exist before it.
        FrameSendMsg(cards, UI_CARD_MSG_SELECT, (void*)(uintptr_t)UI_PVP_PVM_CARD_ROLEPLAY, nullptr);
        FrameApplyForm(m_frameId, L"CharCreate-PvpPvm");
    }
    void OnBuildContent(void* p1) override {
        (void)p1;
        const float width = FrameGetRootSize().x;
        UiArtAddBanner(m_frameId, &width, 0);
    }
    void OnShow(void* p1) override {
        if (p1)
            FrameSendMsg(FrameGetChild(m_frameId, UI_PVP_PVM_CHILD_CARDS), UI_CARD_MSG_FADE_IN, nullptr, nullptr);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case UI_PVP_PVM_CHILD_CARDS:
            // A notice without a parameter, or with its flag clear, is ignored; otherwise the card
            // answers for the page just as Next does.
            if (n->notifyId == UI_CARD_NOTIFY_CHOSEN && n->notifyParam &&
                ((const UiCardNotice*)n->notifyParam)->flag)
                Choose();
            break;
        case UI_PVP_PVM_CHILD_BACK:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                // Disabled before the parent is told, so that a second click can't send another
                // answer.
                FrameEnable(m_frameId, false);
                FrameNotify(m_frameId, UI_PVP_PVM_NOTIFY_BACK, 0, nullptr);
                UiPlaySound(UiArtPath(CLICK_SOUND_FILE).path, false);
            }
            break;
        case UI_PVP_PVM_CHILD_NEXT:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                Choose();
                UiPlaySound(UiArtPath(CLICK_SOUND_FILE).path, false);
            }
            break;
        default: break;
        }
    }

private:
    void Choose() {
        // Stays -1 if the card control doesn't fill it in. The cast through intptr_t keeps the
        // sign, so the parent still reads -1 and not a large positive number.
        int32_t selected = -1;
        FrameSendMsg(FrameGetChild(m_frameId, UI_PVP_PVM_CHILD_CARDS), UI_CARD_MSG_GET_SELECTED, nullptr, &selected);
        FrameNotify(m_frameId, UI_PVP_PVM_NOTIFY_CHOSEN, (uintptr_t)(intptr_t)selected, nullptr);
    }
};

}  // namespace

int UiPvpPvmProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return UiCtlInstanceProc<CUiPvpPvm>(hdr, p1, p2);
}
