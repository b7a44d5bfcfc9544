// The tabard control's procedure: its own two messages over a tabard class
// that records what it is asked to show, and everything else passed on.
#include <gtest/gtest.h>

#include <vector>

#include "qm/ui/uitabardproc.h"

namespace {

struct Shown {
    FrameId frame;
    uint32_t teamColorId;
    const void* tabard;
};
std::vector<Shown> s_shown;
const void* s_cape;  // the player's guild's cape, null while there is none
unsigned s_created;

class CFakeTabard : public CUiCtl {
public:
    void OnCreate(void*) override { ++s_created; }
    void SetTabard(const UiTabardDesc& desc) { s_shown.push_back({m_frameId, desc.teamColorId, desc.tabard}); }
};

int Proc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return UiTabardProcOf<CFakeTabard>(hdr, p1, p2);
}

class UiTabardProcTest : public testing::Test {
protected:
    void SetUp() override {
        s_shown.clear();
        s_cape = nullptr;
        s_created = 0;
        UiHooks hooks = {};
        hooks.guildGetCape = [](unsigned guild) { return guild == 0 ? s_cape : nullptr; };
        UiSetHooks(&hooks);
        FrameCoreStart(1024, 768);
    }
    void TearDown() override {
        FrameCoreStop();
        UiSetHooks(nullptr);
    }
    FrameId Create() {
        const FrameId id = FrameCreate(0, 0, 0, Proc, 0);
        FrameRegisterBroadcast(id, UI_MSG_GUILD_CAPE_CHANGED);
        return id;
    }
};

}  // namespace

TEST_F(UiTabardProcTest, OtherMessagesReachTheClass) {
    Create();
    EXPECT_EQ(s_created, 1u);  // the create message went on to the instance procedure
}

TEST_F(UiTabardProcTest, ClassMessagesEndHere) {
    // Neither is passed on: a header with no class slot would stop the instance procedure.
    for (unsigned msg : {FRAME_MSG_CLASS_INIT, FRAME_MSG_CLASS_EXIT}) {
        const FrameMsgHdr hdr = {0, msg, nullptr, 0, 0, 0};
        EXPECT_EQ(Proc(&hdr, nullptr, nullptr), 0) << msg;
    }
}

TEST_F(UiTabardProcTest, SetTabard) {
    const FrameId frame = Create();
    const uint8_t cape[28] = {1, 2, 3};
    const struct {
        UiTabardDesc desc;
    } cases[] = {{{0, cape}}, {{0, cape}}, {{7, nullptr}}, {{3, cape}}};
    for (const auto& c : cases)
        FrameSendMsg(frame, UI_TABARD_MSG_SET, (void*)&c.desc, nullptr);
    ASSERT_EQ(s_shown.size(), 4u);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(s_shown[i].frame, frame);
        EXPECT_EQ(s_shown[i].teamColorId, cases[i].desc.teamColorId);
        EXPECT_EQ(s_shown[i].tabard, cases[i].desc.tabard);
    }
    FrameSendMsg(frame, UI_TABARD_MSG_SET, nullptr, nullptr);  // no description: nothing to show
    EXPECT_EQ(s_shown.size(), 4u);
}

TEST_F(UiTabardProcTest, FollowingTheGuildsCape) {
    const FrameId a = Create(), b = Create();
    FrameBroadcast(UI_MSG_GUILD_CAPE_CHANGED, nullptr, 0);  // no cape yet (status below 20)
    EXPECT_TRUE(s_shown.empty());
    const uint8_t cape[28] = {9};
    s_cape = cape;
    FrameBroadcast(UI_MSG_GUILD_CAPE_CHANGED, nullptr, 0);
    ASSERT_EQ(s_shown.size(), 2u);
    for (const Shown& shown : s_shown) {
        EXPECT_TRUE(shown.frame == a || shown.frame == b);
        EXPECT_EQ(shown.teamColorId, 0u);
        EXPECT_EQ(shown.tabard, cape);
    }
    s_cape = nullptr;  // the player left the guild: the last cape stays
    FrameBroadcast(UI_MSG_GUILD_CAPE_CHANGED, nullptr, 0);
    EXPECT_EQ(s_shown.size(), 2u);
}

TEST_F(UiTabardProcTest, MessagesNeedTheObject) {
    const UiTabardDesc desc = {7, nullptr};
    uintptr_t empty = 0;
    const FrameMsgHdr noSlot = {1, UI_TABARD_MSG_SET, nullptr, 0, 0, 0};
    const FrameMsgHdr noObject = {1, UI_MSG_GUILD_CAPE_CHANGED, &empty, 0, 0, 0};
    EXPECT_DEATH(Proc(&noSlot, (void*)&desc, nullptr), "hdr.param");
    EXPECT_DEATH(Proc(&noObject, nullptr, nullptr), "ptr");
}
