// The card pages' carousel.
#include "qm/ui/game/charcreate/crcards.h"

#include "qm/ui/game/charcreate/crpages.h"
#include "qm/ui/uipvppvm.h"

// Keeps a card page's carousel as child 0 and turns its notification into a choice. The old
// carousel is destroyed before the new one is made, because both use child id 0. CCrCardPage hands
// the chosen index to the derived page's Choose first and notifies its parent after that, so the
// choice is already stored when the next state is asked for.
FrameId CrCardsCreate(FrameId page, const UiCardSelectParams& params) {
    if (const FrameId old = FrameGetChild(page, 0))
        FrameDestroy(old);
    return FrameCreate(page, 128, 0, UiCardSelectProc, (uintptr_t)&params);
}

void CrCardsAdd(FrameId cards, HGrMaterial material, float u1, float v1) {
    const UiCardAdd add = {1, material, 0, 0, u1, v1};
    FrameSendMsg(cards, UI_CARD_MSG_ADD, (void*)&add, nullptr);
}

void CrCardsAddArt(FrameId cards, unsigned artFile, float u1, float v1) {
    const HGrMaterial material = UiCardMaterial(artFile);
    CrCardsAdd(cards, material, u1, v1);
    // The reference taken above is given back only after the add message was sent.
    GrMaterialClose(material);
}

bool CrCardsChosen(const FrameMsgNotify& n, bool* activate, int* index) {
    // On false the outputs stay untouched.
    if (n.childId != 0 || n.notifyId != UI_CARD_NOTIFY_CHOSEN || !n.notifyParam)
        return false;
    const UiCardNotice& notice = *(const UiCardNotice*)n.notifyParam;
    *activate = notice.flag != 0;
    *index = notice.index;
    return true;
}

void CCrCardPage::OnShow(void* p1) {
    if (p1)
        FrameSendMsg(FrameGetChild(m_frameId, 0), UI_CARD_MSG_FADE_IN, nullptr, nullptr);
}

void CCrCardPage::OnChildNotify(const FrameMsgNotify* n) {
    bool activate = false;
    int index = -1;
    if (!CrCardsChosen(*n, &activate, &index))
        return;
    Choose(index);
    if (activate)
        FrameNotify(m_frameId, CR_NOTIFY_CHOICE, 0, nullptr);
}
