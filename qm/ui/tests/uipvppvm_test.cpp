// The roleplaying or PvP-only choice before creation: Back answers without a
// card, Next and an activated card answer with the selected one.
#include "qm/ui/tests/uitest.h"

#include <vector>

#include "engine/controls/ctlbtn.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/uicardselect.h"
#include "qm/ui/uipvppvm.h"

namespace {

struct Answer {
    unsigned notifyId;
    intptr_t index;
};
std::vector<Answer> g_answers;

int SceneProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.notifyId >= FRAME_NOTIFY_EX)
            g_answers.push_back({n.notifyId, (intptr_t)n.notifyParam});
    }
    return FrameDefProc(hdr, p1, p2);
}

class UiPvpPvmTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_device = new UiCtlTestDevice;
        g_answers.clear();
        m_scene = FrameCreate(0, 0, 0, SceneProc, 0);
        m_page = FrameCreate(m_scene, 128, 2, UiPvpPvmProc, 0);
    }
    void TearDown() override {
        FrameDestroy(m_scene);
        delete m_device;
        UiTest::TearDown();
    }
    void Click(unsigned child) { FrameSendMsg(FrameGetChild(m_page, child), CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    FrameId Cards() const { return FrameGetChild(m_page, UI_PVP_PVM_CHILD_CARDS); }
    UiCtlTestDevice* m_device = nullptr;
    FrameId m_scene = 0, m_page = 0;
};

}  // namespace

TEST_F(UiPvpPvmTest, AnswersTheScene) {
    // The roleplaying card is selected at first.
    Click(UI_PVP_PVM_CHILD_NEXT);
    ASSERT_EQ(g_answers.size(), 1u);
    EXPECT_EQ(g_answers[0].notifyId, (unsigned)UI_PVP_PVM_NOTIFY_CHOSEN);
    EXPECT_EQ(g_answers[0].index, (intptr_t)UI_PVP_PVM_CARD_ROLEPLAY);
    // No card selected: -1.
    FrameSendMsg(Cards(), UI_CARD_MSG_SELECT, (void*)(intptr_t)-1, nullptr);
    Click(UI_PVP_PVM_CHILD_NEXT);
    EXPECT_EQ(g_answers.back().index, -1);
    // An activated card answers at once, as Next does.
    const UiCardNotice activated = {1, (int32_t)UI_PVP_PVM_CARD_PVP};
    FrameSendMsg(Cards(), UI_CARD_MSG_SELECT, (void*)(uintptr_t)UI_PVP_PVM_CARD_PVP, nullptr);
    FrameNotify(Cards(), UI_CARD_NOTIFY_CHOSEN, (uintptr_t)&activated, nullptr);
    EXPECT_EQ(g_answers.back().notifyId, (unsigned)UI_PVP_PVM_NOTIFY_CHOSEN);
    EXPECT_EQ(g_answers.back().index, (intptr_t)UI_PVP_PVM_CARD_PVP);
    // A card chosen without activating it answers nothing.
    const size_t before = g_answers.size();
    const UiCardNotice chosen = {0, 0};
    FrameNotify(Cards(), UI_CARD_NOTIFY_CHOSEN, (uintptr_t)&chosen, nullptr);
    EXPECT_EQ(g_answers.size(), before);
    // Back answers without a card, and the page waits.
    Click(UI_PVP_PVM_CHILD_BACK);
    EXPECT_EQ(g_answers.back().notifyId, (unsigned)UI_PVP_PVM_NOTIFY_BACK);
    EXPECT_EQ(g_answers.back().index, 0);
    EXPECT_FALSE(FrameIsEnabled(m_page));
}
