// The announcement dialog and the bulleted text list in the program's frame
// tree on the Direct3D 9 device under Wine, fed by the stand-in game
// server's texts for a player entering the world through the character
// channel: the announcement opens the "Announcement" dialog over the game
// view, the bullet texts show the list in the view's Blurb queue. The
// pictures are kept beside this test as PNGs (by ImageMagick, when it is
// here).
#include "qm/ui/tests/uiwindowscreen.h"

#include "base/services/url.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/ui/game/gmbulletlist.h"
#include "qm/ui/game/gmhelpguide.h"
#include "qm/ui/controls/uictlgroupheader.h"
#include "qm/ui/game/gmviewdlg.h"
#include "tools/standin/servers/sitexts.h"
#include "testpaths.h"

namespace {

const uint32_t VIEW_FACE = 0x203018;
// Where the art is missing: the game dialog's stand-in caption, and the page
// of the scrolling view.
const uint32_t DIALOG_CAPTION = 0x304060;
const uint32_t PAGE = 0x000000;

// The test's game view: a face, the Blurb queue, and the announcement on its
// UI message, as the game view does them.
int ViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        FrameRegisterBroadcast(hdr->frameId, UI_MSG_ANNOUNCEMENT);
        GmViewCreateBlurbQueue(hdr->frameId);
        break;
    case FRAME_MSG_BUILD_CONTENT: ScreenFace(hdr->frameId, p1, VIEW_FACE); break;
    case UI_MSG_ANNOUNCEMENT: GmViewShowAnnouncement(hdr->frameId, (const wchar_t*)p1); return 0;
    default: break;
    }
    return FrameDefProc(hdr, p1, p2);
}

class GmDialogScreen : public UiWindowScreen {
protected:
    GmDialogScreen() : UiWindowScreen(ViewProc) {}
    void SetUp() override {
        UiWindowScreen::SetUp();
        ASSERT_TRUE(m_channel.Ready());
        Steps(3);
        ASSERT_TRUE(View());
    }
    void TearDown() override {
        {
            TestInContext in(m_live);
            CharCliBulletTextClear();
        }
        UiWindowScreen::TearDown();
    }
    void Send(const standin::MsgBuilder& msg) {
        TestInContext in(m_live);
        ASSERT_TRUE(m_channel.Send(msg));
    }
    CCharChannel m_channel;
};

}  // namespace

TEST_F(GmDialogScreen, TheStandInsAnnouncementOpensTheDialog) {
    Send(standin::WorldTexts()[0]);
    Steps(4);
    FrameId dialog, text;
    {
        TestInContext in(m_live);
        dialog = DialogGetFrame(View(), DLG_ANNOUNCEMENT);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(FrameFindByName(View(), L"Announcement"), dialog);
        const FrameId view = FrameGetChild(dialog, GM_ANNOUNCEMENT_CHILD_VIEW);
        ASSERT_TRUE(view);
        text = CtlViewGetPage(view);
        ASSERT_TRUE(text);
        TArray<wchar_t> shown;
        CtlTextMlGetText(text, &shown);
        EXPECT_EQ(std::wstring(shown.Ptr()), standin::WORLD_ANNOUNCEMENT);
    }
    const ScreenShot shot = Capture();
    const FrameRect box = RectOf(dialog);
    ExpectAt(shot, {box.x0 - 20, (box.y0 + box.y1) / 2}, VIEW_FACE, "the game view beside the dialog");
    ExpectAt(shot, {(box.x0 + box.x1) / 2, box.y1 - 10}, DIALOG_CAPTION, "the dialog's caption");
    ExpectAt(shot, {(box.x0 + box.x1) / 2, box.y0 + 40}, PAGE, "the page below the text");
    const FrameRect line = RectOf(text);
    EXPECT_GT(CountUnlike(shot, {line.x0, line.y1 - 24, line.x1, line.y1}, PAGE), 20u)
        << "the announcement's words along the top of the page";
    EXPECT_EQ(CountUnlike(shot, {line.x0 + 10, box.y0 + 40, (line.x0 + line.x1) / 2, box.y0 + 80}, PAGE), 0u)
        << "nothing further down";
    Keep(shot, DLG_SCREEN_DIR, "announcement-screen.png");
}

TEST_F(GmDialogScreen, TheStandInsBulletTextsShowTheList) {
    const std::vector<standin::MsgBuilder> texts = standin::WorldTexts();
    for (size_t i = 1; i < texts.size(); ++i)
        Send(texts[i]);
    Steps(30);  // past the second's fade in
    FrameId list;
    {
        TestInContext in(m_live);
        list = FrameGetChild(FrameGetChild(View(), GM_VIEW_CHILD_BLURB), GM_BLURB_CHILD_BULLETS);
        ASSERT_TRUE(list);
        EXPECT_NEAR(FrameGetOpacity(list), 1, 0.01f);
    }
    const ScreenShot shot = Capture();
    const FrameRect rect = RectOf(list);
    ASSERT_GT(rect.x1 - rect.x0, 10);
    ASSERT_GT(rect.y1 - rect.y0, 30);  // three lines
    EXPECT_GT(CountUnlike(shot, rect, VIEW_FACE), 50u) << "the list's texts over the view";
    ExpectAt(shot, {rect.x1 + 20, (rect.y0 + rect.y1) / 2}, VIEW_FACE, "the game view beside the list");
    Keep(shot, DLG_SCREEN_DIR, "bulletlist-screen.png");
}

// The help guide window over the view: the general pages' links at the top
// of its page, the recent missions' and skills' groups below them.
TEST_F(GmDialogScreen, TheHelpGuideListsTheGeneralPages) {
    FrameId guide;
    {
        TestInContext in(m_live);
        UrlSetLanguage(0);
        HelpGuideNoteMission(0, 0);
        HelpGuideNoteSkill(1);
        guide = FrameCreate(View(), 0, 200, GmHelpGuideProc, 0);
        ASSERT_TRUE(guide);
        FrameSetRect(guide, {40, 40}, {320, 400});
    }
    Steps(3);
    const ScreenShot shot = Capture();
    const FrameRect box = RectOf(guide);
    ExpectAt(shot, {box.x0 - 20, (box.y0 + box.y1) / 2}, VIEW_FACE, "the game view beside the guide");
    FrameId heading, now, button, search;
    std::vector<FrameId> headers;  // the groups' headers' names
    {
        TestInContext in(m_live);
        const FrameId page = CtlViewGetPage(FrameGetChild(guide, HELP_CHILD_VIEW));
        heading = FrameGetChild(page, HELP_PAGE_NOW_HEADING);
        now = FrameGetChild(page, HELP_PAGE_NOW);
        // The groups about now are the page's items 1 to 5 (0 is the general pages').
        for (unsigned code = 1; code <= 5; ++code)
            if (const FrameId group = CtlFrameListGetItemFrameId(now, code); group && FrameIsShown(group))
                headers.push_back(FrameGetChild(FrameGetChild(group, 0), UI_GROUP_HEADER_CHILD_NAME));
        button = FrameGetChild(guide, HELP_CHILD_SEARCH_BUTTON);
        search = FrameGetChild(guide, HELP_CHILD_SEARCH_BOX);
    }
    const FrameRect headingRect = RectOf(heading);
    ASSERT_EQ(headers.size(), 2u) << "the recent missions' and skills' groups";
    for (FrameId header : headers) {
        const FrameRect h = RectOf(header);
        EXPECT_TRUE(h.y0 >= headingRect.y1 - 0.5f || h.y1 <= headingRect.y0 + 0.5f) << "a group's header clear of the heading";
    }
    const FrameRect b = RectOf(button), t = RectOf(search);
    EXPECT_NEAR(b.x1, box.x1, 12) << "the search button at the right";
    EXPECT_LT(b.x1 - b.x0, (box.x1 - box.x0) / 2);
    EXPECT_LT(t.x0, b.x0) << "the search box left of it";
    EXPECT_GT(t.x1 - t.x0, 40);
    EXPECT_GT(CountUnlike(shot, {box.x0, box.y1 - 100, box.x1, box.y1}, PAGE), 50u) << "the general pages' links";
    Keep(shot, DLG_SCREEN_DIR, "helpguide-screen.png");
    TestInContext in(m_live);
    FrameDestroy(guide);
    HelpGuideClearRecent();
}
