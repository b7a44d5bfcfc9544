// The campaign page of create state 0: a card per campaign, the last
// selected at first.
#include "base/os/win32/core/ederror.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/charcreate/crcards.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crpages.h"

namespace {

const UiCardSelectParams CARDS = {0.5f, 0.5f, 0, 0.5f, 1, 5};
// The card order is the campaign order, as Choose turns card index 0 into campaign 1.
const unsigned s_chapterTexture[CR_RACES] = {164429, 164431, 205456};

class CCrChapter : public CCrCardPage {
public:
    void OnCreate(void* p1) override {
        // The context must be set before Rebuild, which already stores a campaign in it.
        m_context = CrPageContext(p1);
        Rebuild();
    }
    void Choose(int index) override {
        ASSERT_TEXT(index >= 0 && index < (int)CR_RACES, "chapter");
        CrContextSetChapter(m_context, (unsigned)index + 1);
    }

private:
    void Rebuild() {
        const FrameId cards = CrCardsCreate(m_frameId, CARDS);
        for (unsigned art : s_chapterTexture)
            CrCardsAddArt(cards, art, 1, 1);
        // With three campaigns this selects card 2 and stores campaign 3. Storing it also sends or
        // defers a profession request, so merely creating the page can start one.
        const unsigned last = CR_RACES - 1;
        FrameSendMsg(cards, UI_CARD_MSG_SELECT, (void*)(uintptr_t)last, nullptr);
        CrContextSetChapter(m_context, last + 1);
    }
};

}  // namespace

int CrChapterProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return UiCtlInstanceProc<CCrChapter>(hdr, p1, p2);
}
