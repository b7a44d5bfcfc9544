// The web link builds its address when clicked and hands it to the URL
// service; the URL button opens the page of its row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/services/url.h"
#include "engine/controls/ctltextbtn.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/tests/uitest.h"
#include "qm/ui/uictlurl.h"
#include "qm/ui/uictlweblink.h"

namespace {

std::vector<std::string> g_opened;
// The hook reads this when it is called, so a test can change the type between two clicks.
unsigned g_missionType;

int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_URL_OPEN)
        g_opened.push_back((const char*)p1);
    return FrameDefProc(hdr, p1, p2);
}

// Opening an address is a broadcast here: a hidden listener catches it and keeps the text in
// g_opened, where Click picks it up.
class UiWebLinkTest : public UiTest {
protected:
    UiCtlTestDevice* m_device = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        m_device = new UiCtlTestDevice;
        g_opened.clear();
        // The language is state shared beyond one test, and it is set here so that the addresses
        // do not depend on what ran earlier.
        UrlSetLanguage(0);
        UiHooks hooks = UiTestHooks();
        hooks.missionGetType = [](unsigned) { return g_missionType; };
        UiSetHooks(&hooks);
        m_listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0);
        FrameRegisterBroadcast(m_listener, UI_MSG_URL_OPEN);
        m_link = FrameCreate(0, 0, 1, UiCtlWebLinkProc, 0);
    }
    void TearDown() override {
        FrameDestroy(m_link);
        FrameDestroy(m_listener);
        FrameDestroyChildren(FrameGetRootId());
        delete m_device;
        UiTest::TearDown();
    }
    // Clears the record first, so the result belongs to this click alone. If not exactly one
    // address was opened it returns a text such as "(0 opened)", which matches no address and
    // shows the count in the failure message.
    std::string Click() {
        g_opened.clear();
        // The click goes to child 0 of the link, the text button, and not to the link frame
        // itself.
        FrameSendMsg(FrameGetChild(m_link, 0), CTL_TEXTBTN_MSG_CLICK, nullptr, nullptr);
        return g_opened.size() == 1 ? g_opened[0] : "(" + std::to_string(g_opened.size()) + " opened)";
    }
    FrameId m_listener = 0;
    FrameId m_link = 0;
};

TEST_F(UiWebLinkTest, AFreshLinkOpensUrlFour) {
    char url[URL_OPEN_CHARS];
    // The expected address is built by the same service, so the test pins the id 4 and not the
    // wording of the address.
    UrlBuild(4, URL_OPEN_CHARS, url);
    EXPECT_EQ(Click(), url);
    uint32_t available = 0;
    FrameSendMsg(m_link, UI_WEBLINK_MSG_IS_AVAILABLE, nullptr, &available);
    EXPECT_EQ(available, 1u);
}

TEST_F(UiWebLinkTest, WikiPagesByLinkType) {
    const std::string wiki = "https://wiki.quillmoor.com/wiki/";
    // The id itself is passed in the pointer parameter; there is nothing to dereference. Map and
    // guild messages below do pass real pointers.
    FrameSendMsg(m_link, UI_WEBLINK_MSG_SKILL, (void*)12, nullptr);
    EXPECT_EQ(Click(), wiki + "Game_link:Skill_12");
    FrameSendMsg(m_link, UI_WEBLINK_MSG_QUEST, (void*)1439, nullptr);
    EXPECT_EQ(Click(), wiki + "Game_link:Quest_1439");
    FrameSendMsg(m_link, UI_WEBLINK_MSG_PROFESSION, (void*)10, nullptr);
    EXPECT_EQ(Click(), wiki + "Game_link:Skills_for_profession_10");

    // Map 55 with missionMap 0.
    UiWebLinkMap map = {55, 0};
    g_missionType = 2;
    FrameSendMsg(m_link, UI_WEBLINK_MSG_MAP, &map, nullptr);
    EXPECT_EQ(Click(), wiki + "Game_link:Outpost_55");  // an outpost whatever the mission's type
    map.missionMap = 1;
    FrameSendMsg(m_link, UI_WEBLINK_MSG_MAP, &map, nullptr);
    EXPECT_EQ(Click(), wiki + "Game_link:Explorable_55");
    // No new map message follows: the link asks for the mission type at the click, so the same map
    // turns from explorable into mission.
    g_missionType = 3;
    EXPECT_EQ(Click(), wiki + "Game_link:Mission_55");
}

TEST_F(UiWebLinkTest, GuildNamesTakeUnderscoresAndAreEscaped) {
    // Gives the link another kind of target first, so the guild message has something to replace.
    FrameSendMsg(m_link, UI_WEBLINK_MSG_SKILL, (void*)7, nullptr);
    // The space becomes an underscore, and U+00E9 becomes its two UTF-8 bytes C3 A9, each escaped
    // with a percent sign.
    FrameSendMsg(m_link, UI_WEBLINK_MSG_GUILD, (void*)L"Iron Wolves \u00e9", nullptr);
    EXPECT_EQ(Click(), "https://wiki.quillmoor.com/wiki/Guild:Iron_Wolves_%C3%A9");
    FrameSendMsg(m_link, UI_WEBLINK_MSG_GUILD, (void*)L"Ash", nullptr);  // the old name is replaced
    EXPECT_EQ(Click(), "https://wiki.quillmoor.com/wiki/Guild:Ash");
    // Returning to a plain URL id must leave nothing of the guild name in the address.
    FrameSendMsg(m_link, UI_WEBLINK_MSG_URL, (void*)4, nullptr);
    char url[URL_OPEN_CHARS];
    UrlBuild(4, URL_OPEN_CHARS, url);
    EXPECT_EQ(Click(), url);
}

// A wiki address shows its host; a secure one used to be cut to "https:".
TEST_F(UiWebLinkTest, TooltipShowsTheHostOfAWikiAddress) {
    const struct {
        const char* url;
        const char* shown;
    } cases[] = {
        {"https://wiki.quillmoor.com/wiki/Game_link:Skill_12", "wiki.quillmoor.com"},
        {"http://wiki.quillmoor.com/wiki/Main_Page", "wiki.quillmoor.com"},
        {"http://www.quillmoor.com/news", "www.quillmoor.com/news"},
        {"https://www.quillmoor.com/", "https://www.quillmoor.com/"},
    };
    for (const auto& c : cases) {
        char shown[256];
        UiWebLinkTipText(c.url, shown, sizeof(shown));
        EXPECT_STREQ(shown, c.shown);
    }
    EXPECT_TRUE(FrameHasTip(FrameGetChild(m_link, 0)));
}

TEST_F(UiWebLinkTest, UrlButtonOpensTheUrlOfItsRow) {
    // The creation parameter is the row of the button, here 12, and not a URL id.
    const FrameId button = FrameCreate(0, 0, 2, UiCtlUrlProc, 12);
    FrameSendMsg(button, CTL_TEXTBTN_MSG_CLICK, nullptr, nullptr);
    char url[URL_OPEN_CHARS];
    UrlBuild(8, URL_OPEN_CHARS, url);  // row 12: URL id 8
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0], url);

    // A row past the table changes nothing (it used to read past it).
    FrameSendMsg(button, UI_URL_MSG_SET_ROW, (void*)26, nullptr);
    // Read as a signed number this is -1, which a check of the upper bound alone would let
    // through. The click that follows must still open the page of row 12.
    FrameSendMsg(button, UI_URL_MSG_SET_ROW, (void*)0xFFFFFFFF, nullptr);
    FrameSendMsg(button, CTL_TEXTBTN_MSG_CLICK, nullptr, nullptr);
    ASSERT_EQ(g_opened.size(), 2u);
    EXPECT_EQ(g_opened[1], url);
    // The highest row that is accepted; 26, refused above, is the next one.
    FrameSendMsg(button, UI_URL_MSG_SET_ROW, (void*)25, nullptr);  // URL id 51
    FrameSendMsg(button, CTL_TEXTBTN_MSG_CLICK, nullptr, nullptr);
    UrlBuild(51, URL_OPEN_CHARS, url);
    ASSERT_EQ(g_opened.size(), 3u);
    EXPECT_EQ(g_opened[2], url);
    FrameDestroy(button);
}

}  // namespace
