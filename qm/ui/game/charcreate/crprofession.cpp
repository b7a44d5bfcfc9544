// The profession page of create state 1: a card per profession the
// campaign allows, the profession's name and its description.
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "qm/const/constchar.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/charcreate/crcards.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crpages.h"

namespace {

// Turns the professions the context allows into a row of cards, and keeps m_list as the way back
// from a card's index to its profession number. Choosing a card only sends a request to the
// context. The name and description read the profession the context holds, so they change with its
// broadcast and not with the click. CrProfessionProc passes those broadcasts to the instance and
// then lets the shared control handling run. The context must be set first, as both Rebuild and
// Texts read it.
const unsigned s_art[CR_PROFESSIONS] = {0,      164455, 164451, 164447, 164449, 164445,
                                        164443, 164441, 164453, 205464, 205462};
// Text ids by profession number. Entry 0 only keeps the index aligned, as professions start at 1.
const unsigned s_desc[CR_PROFESSIONS] = {0, 425, 428, 429, 430, 431, 432, 426, 427, 31546, 31547};
const float U1 = 0.8984375f, V1 = 0.876953125f;
const unsigned CHILD_DESC = 1, CHILD_NAME = 2;
const float DESC_Y = 68;

class CCrProfession : public CCrCardPage {
public:
    void OnCreate(void* p1) override {
        m_context = CrPageContext(p1);
        FrameCreate(m_frameId, 0x24100, CHILD_DESC, CtlTextProc, 0);
        FrameCreate(m_frameId, 0x24000, CHILD_NAME, CtlTextProc, 0, L"Name");
        Rebuild();
        Texts();
        FrameApplyForm(m_frameId, L"CharCreate-Profession");
        for (unsigned msg : {CR_MSG_CHAPTER_CHANGED, CR_MSG_PROFESSION_CHANGED, CR_MSG_SEX_CHANGED})
            FrameRegisterBroadcast(m_frameId, msg);
    }
    // The index counts cards, not professions: with 1 to 6, 9 and 10 allowed, card 6 stands for
    // profession 9.
    void Choose(int index) override {
        ASSERT_TEXT(index >= 0 && index < (int)m_list.size(), "index < m_count");
        CrContextRequestProfession(m_context, m_list[(unsigned)index]);
    }
    // The description may take up to half the client width and is centred by the width it really
    // needs: measured at 400 in a client of 1000, it starts at x = 300.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        const FrameId desc = FrameGetChild(m_frameId, CHILD_DESC);
        const FrameVec2 size = FrameMeasure(desc, {layout.clientWidth / 2, layout.clientHeight});
        FrameSetRect(desc, {(layout.clientWidth - size.x) / 2, DESC_Y}, size);
    }
    // The context's broadcasts.
    void OnBroadcast(unsigned msg) {
        // A profession change leaves the cards alone and a chapter change leaves the texts alone;
        // a sex change passes both tests and renews both.
        if (msg != CR_MSG_PROFESSION_CHANGED)
            Rebuild();
        if (msg != CR_MSG_CHAPTER_CHANGED)
            Texts();
    }

private:
    void Rebuild() {
        const UiCardSelectParams params = {0.33296216f, 1.3f, 0, 0.988989f, 1,
                                           CrContextGetChapter(m_context) == 1 ? 8u : 10u};
        m_params = params;
        const FrameId cards = CrCardsCreate(m_frameId, m_params);
        // The list is refilled in step with the cards, so that a position means the same
        // profession in both.
        m_list.clear();
        for (unsigned profession = 1; profession < CR_PROFESSIONS; ++profession) {
            if (!CrContextIsProfessionAllowed(m_context, profession))
                continue;
            m_list.push_back(profession);
            CrCardsAddArt(cards, s_art[profession], U1, V1);
            // The message takes a card index, and size() - 1 is the card just added.
            if (profession == 1)
                FrameSendMsg(cards, UI_CARD_MSG_SELECT, (void*)(uintptr_t)(m_list.size() - 1), nullptr);
        }
    }
    void Texts() {
        const unsigned profession = CrContextGetProfession(m_context);
        CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_NAME), TextEncodeId(ConstCharGetProfessionName(profession)));
        CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_DESC), TextEncodeId(s_desc[profession]));
    }
    UiCardSelectParams m_params = {};
    std::vector<unsigned> m_list;
};

}  // namespace

int CrProfessionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case CR_MSG_CHAPTER_CHANGED:
    case CR_MSG_PROFESSION_CHANGED:
    case CR_MSG_SEX_CHANGED:
        // Without an instance in the frame's param the broadcast skips OnBroadcast, but still goes
        // on to the shared handling below.
        if (hdr->param && *hdr->param)
            ((CCrProfession*)*hdr->param)->OnBroadcast(hdr->msgId);
        break;
    default: break;
    }
    return UiCtlInstanceProc<CCrProfession>(hdr, p1, p2);
}
