// The sex page of create state 2: a card per sex. The cards show the fixed
// pictures; the live portraits drawn into render targets wait for the
// model views of this screen.
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/charcreate/crcards.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crpages.h"

namespace {

const UiCardSelectParams CARDS = {0.4f, 0.8f, -0.2f, 0, 1, 4};
const unsigned s_picture[CR_SEXES] = {164467, 164465};

class CCrSex : public CCrCardPage {
public:
    void OnCreate(void* p1) override {
        m_context = CrPageContext(p1);
        const FrameId cards = CrCardsCreate(m_frameId, CARDS);
        for (unsigned art : s_picture)
            CrCardsAddArt(cards, art, 1, 1);
        FrameSendMsg(cards, UI_CARD_MSG_SELECT, (void*)(uintptr_t)CrContextGetSex(m_context), nullptr);
        Refresh();
        FrameRegisterBroadcast(m_frameId, CR_MSG_PROFESSION_CHANGED);
    }
    void Choose(int index) override {
        if (index >= 0 && index < (int)CR_SEXES)
            CrContextSetSex(m_context, (unsigned)index);
    }
    void Refresh() {
        for (unsigned sex = 0; sex < CR_SEXES; ++sex)
            FrameSendMsg(FrameGetChild(m_frameId, 0), UI_CARD_MSG_ENABLE, (void*)(uintptr_t)sex, nullptr);
    }

private:
};

}  // namespace

int CrSexProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == CR_MSG_PROFESSION_CHANGED && hdr->param && *hdr->param)
        ((CCrSex*)*hdr->param)->Refresh();
    return UiCtlInstanceProc<CCrSex>(hdr, p1, p2);
}
