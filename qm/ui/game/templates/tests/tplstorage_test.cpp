// The template storage menu as a drop menu on the recording device: its
// entries by its type and agent (none: manage only; no agent: manage and
// code; an agent: load, save, manage, code), and a chosen entry broadcast
// as the game view's template message of its kind with the menu's agent and
// type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/tests/ctltest.h"
#include "qm/account/cli/accountcli.h"
#include "qm/ui/controls/uictldropmenu.h"
#include "qm/ui/game/templates/templates.h"

namespace {

std::vector<std::pair<unsigned, std::vector<uint32_t>>>& Heard() {
    static std::vector<std::pair<unsigned, std::vector<uint32_t>>> s_heard;
    return s_heard;
}
int Listener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= FRAME_MSG_EX) {
        const uint32_t* w = (const uint32_t*)p1;
        Heard().push_back({hdr->msgId, std::vector<uint32_t>(w, w + (p1 ? FrameGetBroadcastBytes() / 4 : 0))});
    }
    return FrameDefProc(hdr, p1, p2);
}

class TemplatesStorage : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        Heard().clear();
        const FrameId listener = FrameCreate(0, 0, 9, Listener, 0);
        for (unsigned m : {0x100001b6u, 0x100001b7u, 0x100001b8u, 0x100001b9u})
            FrameRegisterBroadcast(listener, m);
        m_storage = Make(GmTemplatesStorageMenuProc, {100, 300}, {200, 26});
        Render();
    }
    FrameId Menu() const { return FrameGetChild(m_storage, TEMPLATES_STORAGE_CHILD_MENU); }
    FrameId List() const { return FrameGetChild(Menu(), UI_DROPMENU_CHILD_LIST); }
    // Opens the menu: the centres of its entries in order, as many as the
    // menu says it listed (its entries share one code, so they are found
    // by their place: each a line under the one before).
    std::vector<FrameVec2> Open(unsigned* listed) {
        Render();
        CLogCapture log;
        Click(CentreOf(FrameGetChild(Menu(), UI_DROPMENU_CHILD_BUTTON)));
        *listed = 0;
        for (unsigned n = 0; n <= 4; ++n)
            if (log.Saw((L", " + std::to_wstring(n) + L" entries").c_str()))
                *listed = n;
        std::vector<FrameVec2> centres;
        const FrameId first = List() ? CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_FIRST, 0) : 0;
        if (!first)
            return centres;
        Render();
        const FrameVec2 c0 = CentreOf(first);
        const FrameId second = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_NEXT, 0);
        const FrameVec2 step = second ? FrameVec2{CentreOf(second).x - c0.x, CentreOf(second).y - c0.y} : FrameVec2{};
        for (unsigned i = 0; i < *listed; ++i)
            centres.push_back({c0.x + step.x * (float)i, c0.y + step.y * (float)i});
        return centres;
    }
    FrameId m_storage = 0;
};

}  // namespace

// Each entry chosen in turn: the message it raises and its payload.
TEST_F(TemplatesStorage, EntriesByTypeAndAgentAndWhatTheyOpen) {
    const unsigned LOAD = 0x100001b6, MANAGE = 0x100001b7, SAVE = 0x100001b8, CODE = 0x100001b9;
    const unsigned SKILL = ACCOUNT_TEMPLATE_TYPE_SKILL, EQUIP = ACCOUNT_TEMPLATE_TYPE_EQUIP, NONE = ACCOUNT_TEMPLATE_TYPES;
    struct Raised {
        unsigned msg;
        std::vector<uint32_t> firstWords;
    };
    const struct {
        unsigned type;
        AgentId agent;
        std::vector<Raised> entries;
    } cases[] = {
        {NONE, 0, {{MANAGE, {NONE}}}},
        {NONE, 7, {{MANAGE, {NONE}}}},
        {SKILL, 0, {{MANAGE, {SKILL}}, {CODE, {0, SKILL}}}},
        {SKILL, 7, {{LOAD, {SKILL, 7}}, {SAVE, {SKILL, 7}}, {MANAGE, {SKILL}}, {CODE, {7, SKILL}}}},
        {EQUIP, 7, {{LOAD, {EQUIP, 7}}, {SAVE, {EQUIP, 7}}, {MANAGE, {EQUIP}}, {CODE, {7, EQUIP}}}},
    };
    for (const auto& c : cases) {
        FrameSendMsg(m_storage, TEMPLATES_STORAGE_MSG_SET_TYPE, (void*)(uintptr_t)c.type, nullptr);
        FrameSendMsg(m_storage, TEMPLATES_STORAGE_MSG_SET_AGENT, (void*)(uintptr_t)c.agent, nullptr);
        for (unsigned i = 0; i < c.entries.size(); ++i) {
            unsigned listed = 0;
            const std::vector<FrameVec2> entries = Open(&listed);
            ASSERT_EQ(listed, c.entries.size()) << "type " << c.type << ", agent " << c.agent;
            ASSERT_EQ(entries.size(), listed);
            Heard().clear();
            Click(entries[i]);
            ASSERT_FALSE(Heard().empty()) << "type " << c.type << ", entry " << i;
            const auto& [msg, words] = Heard().front();
            EXPECT_EQ(msg, c.entries[i].msg) << "type " << c.type << ", agent " << c.agent << ", entry " << i;
            ASSERT_GE(words.size(), c.entries[i].firstWords.size());
            EXPECT_EQ(std::vector<uint32_t>(words.begin(), words.begin() + (long)c.entries[i].firstWords.size()),
                      c.entries[i].firstWords)
                << "type " << c.type << ", entry " << i;
            EXPECT_FALSE(List()) << "chosen, the menu closes";
        }
    }
}
