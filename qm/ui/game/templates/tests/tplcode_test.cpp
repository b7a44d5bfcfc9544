// The code window in a frame tree: a chat link's code decodes into the
// summary, a damaged code disables apply, save and link, and a cleared name
// disables only the link.
#include <gtest/gtest.h>

#include "engine/controls/ctledit.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/templates/templates.h"

namespace {

// Opens the code window under a bare root frame and drives it by setting edit texts and sending
// their change notification, then reads the result from the enabled state of its buttons. The
// fixture supplies the state around the window: a player, its agent with a profession, and an
// outpost map. The window's reaction to a change of that state is tested by typing the code again.
const uint32_t PLAYER = 7, OWN = 3;
const wchar_t CODE[] = L"QEgMwAICwBgBQBABwAgAQAARQ";  // profession 1, attributes 3 and 0, skills 8..1

class TemplatesCode : public testing::Test {
protected:
    void SetUp() override {
        FrameCoreStart(800, 600);
        m_root = FrameCreate(0, 0, 1, FrameDefProc, 0, nullptr);
        MissionCliSetPlayerId(PLAYER);
        CharCliPlayerSetAgent(PLAYER, OWN);
        // Profession 1 matches the one in CODE and the map is an outpost, so apply starts out
        // allowed and a test can take away one condition at a time.
        ASSERT_TRUE(CharCliBuildSetProfessions(OWN, 1, 0));
        MissionCliSetMap(MISSION_MAP_OUTPOST);
    }
    // Player, agent and map are set outside the frame tree, so they are put back here and do not
    // reach the next test.
    void TearDown() override {
        MissionCliSetMap(MISSION_MAP_NONE);
        CharCliPlayerSetAgent(PLAYER, 0);
        MissionCliSetPlayerId(0);
        FrameCoreStop();
    }
    FrameId Open(const wchar_t code[], const wchar_t name[]) {
        // Agent 0 with a code and a name is the chat link form. The record is a member, so it
        // outlives the call that gets its address.
        m_create = {0, ACCOUNT_TEMPLATE_TYPE_SKILL, code, name};
        const FrameId window = FrameCreate(m_root, 0, 2, GmTemplatesCodeProc, (uintptr_t)&m_create, nullptr);
        FrameSetRect(window, {0, 0}, {440, 400});
        FrameLayoutPass();
        return window;
    }
    // As typing does: the edit's text, then its change told.
    static void Type(FrameId window, unsigned child, const wchar_t text[]) {
        const FrameId edit = FrameGetChild(window, child);
        CtlEditSetText(edit, text);
        FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    }
    static bool Enabled(FrameId window, unsigned child) {
        return FrameIsEnabled(FrameGetChild(window, child));
    }
    FrameId m_root = 0;
    GmTemplatesCodeCreate m_create = {};
};

}  // namespace

TEST_F(TemplatesCode, AGoodCodeCanBeAppliedSavedAndLinked) {
    const FrameId window = Open(CODE, L"Healer");
    ASSERT_TRUE(window);
    EXPECT_TRUE(Enabled(window, TEMPLATES_CODE_CHILD_APPLY));
    EXPECT_TRUE(Enabled(window, TEMPLATES_CODE_CHILD_SAVE));
    EXPECT_TRUE(Enabled(window, TEMPLATES_CODE_CHILD_LINK));
    Type(window, TEMPLATES_CODE_CHILD_NAME, L"");
    EXPECT_TRUE(Enabled(window, TEMPLATES_CODE_CHILD_SAVE));
    EXPECT_FALSE(Enabled(window, TEMPLATES_CODE_CHILD_LINK));
    // Another profession's character may not apply it.
    ASSERT_TRUE(CharCliBuildSetProfessions(OWN, 2, 0));
    // The same code is typed again to have the window repeat its check, now with profession 2
    // against the template's 1. Save stays enabled because it does not depend on the character's
    // profession.
    Type(window, TEMPLATES_CODE_CHILD_CODE, CODE);
    EXPECT_FALSE(Enabled(window, TEMPLATES_CODE_CHILD_APPLY));
    EXPECT_TRUE(Enabled(window, TEMPLATES_CODE_CHILD_SAVE));
}

TEST_F(TemplatesCode, ADamagedCodeDisablesEverythingButClose) {
    // Differs from CODE in its last letter only. The name is given, so the disabled link can be
    // put down to the code.
    const FrameId window = Open(L"QEgMwAICwBgBQBABwAgAQAARR", L"Healer");
    ASSERT_TRUE(window);
    for (unsigned child : {TEMPLATES_CODE_CHILD_APPLY, TEMPLATES_CODE_CHILD_SAVE, TEMPLATES_CODE_CHILD_LINK})
        EXPECT_FALSE(Enabled(window, child)) << child;
    EXPECT_TRUE(Enabled(window, TEMPLATES_CODE_CHILD_CLOSE));
}
