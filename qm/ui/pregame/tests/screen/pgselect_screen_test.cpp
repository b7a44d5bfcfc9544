// The character select screen in the pre-game scene, on the Direct3D 9
// device of the game window, with the network client logged in to the
// stand-in authentication server: the account's characters on cards with
// the current one's info, choosing by click and key, the sort list, playing
// with a chosen status, deleting after typing the name, both renames, and
// the store's offer. Real mouse and key input throughout; the pictures are
// kept beside this test (by ImageMagick, when it is here).
#include "engine/controls/tests/screen/screenfixture.h"
#include "engine/model/tests/mdltest.h"
#include "engine/services/postproc/postproc.h"
#include "engine/services/postproc/postprocmanager.h"
#include "qm/net/cli/tests/netclistandin.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctllist.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/coded.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/param/param.h"
#include "qm/pref/pref.h"
#include "qm/ui/char/uichdlg.h"
#include "qm/ui/char/uichinfo.h"
#include "qm/ui/char/uichselect.h"
#include "qm/ui/char/uichselector.h"
#include "qm/ui/pregame/pgint.h"
#include "qm/ui/pregame/tests/screen/pgscreen.h"
#include "qm/ui/uigame.h"
#include "qm/ui/uicardselect.h"
#include "qm/ui/uinamecreator.h"
#include "tools/standin/servers/siroadrun.h"
#include "testpaths.h"

namespace {

// No string files here: the screen's texts read in English, and a line
// that names a character shows its name.
struct Label {
    unsigned id;
    const wchar_t* text;
};
const Label LABELS[] = {
    {452, L"Characters"}, {451, L"Play"}, {447, L"Create"}, {448, L"Delete"}, {450, L"Log out"},
    {449, L"Account"}, {87533, L"Rename"}, {33901, L"Your order"}, {33903, L"By name"}, {34767, L"PvP first"},
    {36213, L"Sort"}, {71971, L"Online"}, {71968, L"Away"}, {71969, L"Busy"}, {71970, L"Offline"},
    {41843, L"Slots"}, {457, L"PvP"}, {456, L"Roleplaying"}, {458, L"Level"}, {767, L"Two professions"},
    {469, L"Type the name to delete"}, {24, L"Cancel"}, {444, L"Cancel"}, {445, L"Rename"},
    {446, L"Choose a new name"}, {87531, L"Old name"}, {87532, L"New name"}, {87530, L"Renames left"},
    {87734, L"A rename is left"}, {87733, L"No renames left"}, {87736, L"Names match"},
    {87735, L"Names differ"}, {87755, L"Rename now?"}, {25, L"Yes"}, {26, L"No"}, {60, L"Buy"},
    {87745, L"An extra slot"}, {87746, L"for another hero"}, {87747, L"Slots on offer"}, {87748, L"now"},
    {342, L"Waiting"}, {460, L"No details"},
};

unsigned LeadingId(const wchar_t coded[]) {
    unsigned value = 0;
    for (const wchar_t* w = coded; *w; ++w) {
        value = value * CODED_NUMBER_BASE + ((*w & ~WORD_BIT_MORE) - WORD_VALUE_BASE);
        if (!(*w & WORD_BIT_MORE))
            break;
    }
    return value;
}

// The first literal parameter's characters.
std::wstring Literal(const wchar_t coded[]) {
    const wchar_t* w = coded;
    while (*w && *w != WORD_VALUE_BASE + TEXT_PARAM_STR1)
        ++w;
    std::wstring text;
    for (w = *w ? w + 1 : w; *w >= STRING_CHAR_FIRST && *w < WORD_VALUE_BASE; ++w)
        text.push_back(*w);
    return text;
}

void Decode(const wchar_t coded[], FrameTextResultFunc result, void* param) {
    const unsigned id = LeadingId(coded);
    if (id == 8) {
        result(Literal(coded).c_str(), param);
        return;
    }
    for (const Label& label : LABELS) {
        if (label.id == id) {
            result(label.text, param);
            return;
        }
    }
    result(L"", param);
}
void CancelNothing(FrameTextResultFunc, void*) {}

// What the scene raised to the Game frame.
struct Raised {
    unsigned code;
    UiCharSelectPlayInfo play;
};
std::vector<Raised> s_raised;

int GameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.notifyId >= FRAME_NOTIFY_EX) {
            Raised r = {n.notifyId, {}};
            if (n.notifyId == 12 && n.notifyParam)
                r.play = *(const UiCharSelectPlayInfo*)n.notifyParam;
            s_raised.push_back(r);
        }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

std::unique_ptr<standin::RoadServers> s_servers;
std::unique_ptr<CNetCliStandin> s_net;
const wchar_t* s_account;
const wchar_t* s_character;  // the character the login names (null: none)
FrameId s_game;

void Build() {
    static const FrameTextDecoder decoder = {Decode, CancelNothing};
    FrameTextSetDecoder(&decoder);
    PostProcInitCaps();
    PregameSetServices(&PG_SCREEN_QUIET);
    const UiPregameScreens screens = {PgScreenQuietProc, UiCharSelectProc, PgScreenQuietProc, PgScreenQuietProc};
    UiPregameSetScreens(&screens);
    ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);  // the local preferences start afresh
    PrefInit();
    UiContextCreate();
    s_raised.clear();
    s_game = FrameCreate(0, FRAME_STYLE_FILL, 0, GameProc, 0, L"Game");
    ASSERT_TRUE(s_net->Start(s_servers->AuthPort()));
    // An earlier test's account leaves with its logout, as a player's does.
    NetCliLogout();
    NetCliLogin(s_account, L"secret", s_character, L"");
}

void Close() {
    FrameDestroy(s_game);
    s_net->Stop();
    UiContextDestroy();
    PrefShutdown();
    ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 0);
    UiPregameSetScreens(nullptr);
    PregameSetServices(nullptr);
    PostProcShutdown();
    FrameTextSetDecoder(nullptr);
}

class PregameCharSelect : public ScreenFixture {
protected:
    PregameCharSelect() : ScreenFixture(Build, Close) {}
    void SetUp() override { SetUpFor(L"player@example.com"); }
    void SetUpFor(const wchar_t account[]) {
        ASSERT_TRUE(mdltest::DefaultArchive());
        s_account = account;
        s_servers = std::make_unique<standin::RoadServers>();
        s_net = std::make_unique<CNetCliStandin>();
        ScreenFixture::SetUp();
        // The login runs through the stand-in login library and server.
        for (unsigned i = 0; i < 400 && !LoggedIn(); ++i)
            ASSERT_TRUE(Step());
        ASSERT_TRUE(LoggedIn());
        {
            TestInContext in(m_live);
            FrameCreate(s_game, FRAME_STYLE_FILL, 5, UiPregameProc, 0);
        }
        Steps(50);  // the cards flip up
    }
    void TearDown() override {
        ScreenFixture::TearDown();
        s_net.reset();
        s_servers.reset();
        s_character = nullptr;
    }
    bool LoggedIn() {
        TestInContext in(m_live);
        return NetCliIsLoggedIn();
    }
    // Steps until the stand-in saw that step (or gives up).
    bool Saw(const std::string& step) {
        for (unsigned i = 0; i < 200; ++i) {
            for (const std::string& seen : s_servers->Steps())
                if (seen == step)
                    return true;
            if (!Step())
                return false;
        }
        return false;
    }

    FrameId Select() {
        TestInContext in(m_live);
        return FrameGetChild(FrameGetChild(s_game, 5), UI_PREGAME_CHILD_SELECT);
    }
    FrameId Child(unsigned code) {
        const FrameId select = Select();
        TestInContext in(m_live);
        return FrameGetChild(select, code);
    }
    FrameId Grandchild(unsigned code, unsigned inner) {
        const FrameId parent = Child(code);
        TestInContext in(m_live);
        return FrameGetChild(parent, inner);
    }
    uint32_t Info(unsigned msg) {
        const FrameId info = Child(UI_CHAR_SELECT_CHILD_INFO);
        TestInContext in(m_live);
        uint32_t answer = ~0u;
        FrameSendMsg(info, msg, nullptr, &answer);
        return answer;
    }
    bool Shown(FrameId id) {
        TestInContext in(m_live);
        return FrameIsShown(id);
    }
    int SelectedCard() {
        const FrameId selector = Child(UI_CHAR_SELECT_CHILD_SELECTOR);
        TestInContext in(m_live);
        int32_t index = -2;
        FrameSendMsg(selector, UI_CHAR_SELECTOR_MSG_GET_SELECTED, nullptr, &index);
        return index;
    }
    // The card of a name (-1: none), selected quietly to read its place, then put back.
    int CardOf(const wchar_t name[]) {
        const int before = SelectedCard();
        const FrameId selector = Child(UI_CHAR_SELECT_CHILD_SELECTOR);
        TestInContext in(m_live);
        const FrameId cards = FrameGetChild(selector, 0);
        FrameSendMsg(cards, UI_CARD_MSG_SELECT, (void*)(intptr_t)-1, nullptr);
        FrameSendMsg(selector, UI_CHAR_SELECTOR_MSG_SELECT, (void*)name, nullptr);
        int32_t index = -2;
        FrameSendMsg(selector, UI_CHAR_SELECTOR_MSG_GET_SELECTED, nullptr, &index);
        FrameSendMsg(cards, UI_CARD_MSG_SELECT, (void*)(intptr_t)before, nullptr);
        return index;
    }
    // The edit field of a name entry.
    FrameId EntryEdit(FrameId dialog, unsigned entryCode) {
        TestInContext in(m_live);
        return FrameGetChild(FrameGetChild(dialog, entryCode), UI_NAME_CHILD_EDIT);
    }
    void Press(unsigned vk) {
        m_window.Key(vk);
        Steps(3);
    }
    void ClickOn(FrameId id, unsigned steps = 3) {
        m_window.Click(Centre(id));
        Steps(steps);
    }
    // A drop list's item as the player picks it: a click opens the list, a
    // click on the item's row in the pop-up takes it.
    void Choose(FrameId list, int row) {
        ClickOn(list);
        FrameVec2 at = {-1, -1};
        {
            TestInContext in(m_live);
            ASSERT_TRUE(CtlDropListIsOpen(list));
            const FrameId popup = FrameGetChild(list, CTL_DROPLIST_POPUP);
            const FrameRect r = FrameFromId(popup)->m_rect.m_frame;
            float low = -1, high = -1;
            for (float y = 0; y < r.y1 - r.y0; y += 0.5f) {
                if (CtlListHitTestPoint(popup, {(r.x1 - r.x0) / 2, y}).row == row) {
                    low = low < 0 ? y : low;
                    high = y;
                }
            }
            ASSERT_GE(low, 0) << "row " << row;
            at = {(r.x0 + r.x1) / 2, r.y0 + (low + high) / 2};
        }
        m_window.Click(at);
        Steps(3);
    }
    // The pixels of a rectangle (root units) that the picture shows bright, as text is drawn.
    unsigned BrightIn(const ScreenShot& shot, const FrameRect& r) {
        unsigned count = 0;
        ForPixels(r, [&](unsigned x, unsigned y) {
            const uint32_t c = shot.Pixel(x, y);
            count += (c >> 16 & 255) > 160 && (c >> 8 & 255) > 160 && (c & 255) > 160;
        });
        return count;
    }
    unsigned ChangedIn(const ScreenShot& a, const ScreenShot& b, const FrameRect& r) {
        unsigned count = 0;
        ForPixels(r, [&](unsigned x, unsigned y) { count += !ScreenTestNear(a.Pixel(x, y), b.Pixel(x, y), 8); });
        return count;
    }
    template <class F>
    void ForPixels(const FrameRect& r, F f) {
        const POINT p0 = m_window.ClientPixel({r.x0, r.y1}), p1 = m_window.ClientPixel({r.x1, r.y0});
        for (LONG y = std::max(p0.y, 0L); y < std::min(p1.y, (LONG)HEIGHT); ++y)
            for (LONG x = std::max(p0.x, 0L); x < std::min(p1.x, (LONG)WIDTH); ++x)
                f((unsigned)x, (unsigned)y);
    }
    void Save(const ScreenShot& shot, const char name[]) {
        ASSERT_TRUE(shot.IsComplete());
        if (ImageJudgeAvailable()) {
            EXPECT_TRUE(ImageJudgeConvert(shot.file, "bmp", (std::string(PREGAME_SCREEN_DIR) + "/" + name).c_str()));
        }
    }
};

TEST_F(PregameCharSelect, TheCharactersStandOnCardsAndAClickOrAKeyChoosesOne) {
    // Three characters in name order (no stored order yet), the current one selected.
    EXPECT_EQ(CardOf(L"Brannoc Vale"), 0);
    EXPECT_EQ(CardOf(L"Mira Sollen"), 1);
    EXPECT_EQ(CardOf(L"Wren Ashdown"), 2);
    EXPECT_EQ(SelectedCard(), 2);
    // Its summary: chapter 1, level 20, professions 2 and 4, not PvP.
    EXPECT_EQ(Info(UI_CHAR_INFO_MSG_IS_VALID), 1u);
    EXPECT_EQ(Info(UI_CHAR_INFO_MSG_CHAPTER), 1u);
    EXPECT_EQ(Info(UI_CHAR_INFO_MSG_PROF_PRIMARY), 2u);
    EXPECT_EQ(Info(UI_CHAR_INFO_MSG_PROF_SECONDARY), 4u);
    EXPECT_EQ(Info(UI_CHAR_INFO_MSG_IS_PVP), 0u);
    // The store's offer came for a territory that has one.
    EXPECT_TRUE(Child(UI_CHAR_SELECT_CHILD_PURCHASE));
    EXPECT_TRUE(Enabled(Child(UI_CHAR_SELECT_CHILD_RENAME)));
    const ScreenShot cards = Capture();
    Save(cards, "select-cards.png");
    // The info panel's lines are drawn.
    EXPECT_GT(BrightIn(cards, RectOf(Child(UI_CHAR_SELECT_CHILD_INFO))), 50u);

    // The middle card stands at the carousel's centre; its portrait is the
    // character's head, lit (the generated card art is not there: without
    // the character the picture would be dark).
    const FrameId carousel = Grandchild(UI_CHAR_SELECT_CHILD_SELECTOR, 0);
    const POINT middle = m_window.ClientPixel(Centre(carousel));
    const uint32_t portrait = cards.Pixel((unsigned)middle.x, (unsigned)middle.y);
    for (unsigned shift : {0u, 8u, 16u})
        EXPECT_GT(portrait >> shift & 255, 60u) << ScreenTestHex(portrait);

    // Chosen, the middle card grows.
    ClickOn(carousel, 6);
    EXPECT_EQ(SelectedCard(), 1);
    const ScreenShot chosen = Capture();
    ASSERT_TRUE(chosen.IsComplete());
    EXPECT_GT(ChangedIn(cards, chosen, RectOf(carousel)), 100u);
    EXPECT_EQ(Info(UI_CHAR_INFO_MSG_CHAPTER), 2u);  // Mira Sollen's
    EXPECT_EQ(Info(UI_CHAR_INFO_MSG_PROF_SECONDARY), 0u);
    Press(VK_LEFT);
    EXPECT_EQ(SelectedCard(), 0);
    EXPECT_EQ(Info(UI_CHAR_INFO_MSG_IS_PVP), 1u);  // Brannoc Vale's
    Press(VK_LEFT);  // round to the last
    EXPECT_EQ(SelectedCard(), 2);

    // PvP characters first, the others in name order after them; the choice is kept.
    Choose(Grandchild(UI_CHAR_SELECT_CHILD_SORT, UI_CHAR_SORT_CHILD_LIST), 2);  // "PvP first"
    {
        TestInContext in(m_live);
        EXPECT_EQ(PrefGetEnum(PREF_ENUM_CHAR_SORT_ORDER), 2);
    }
    EXPECT_EQ(CardOf(L"Brannoc Vale"), 0);
    EXPECT_EQ(CardOf(L"Mira Sollen"), 1);
    EXPECT_EQ(CardOf(L"Wren Ashdown"), 2);
    EXPECT_EQ(SelectedCard(), 2);
    EXPECT_TRUE(s_raised.empty());
}

TEST_F(PregameCharSelect, PlayingAsksTheServicesForTheCharacterWithTheChosenStatus) {
    Choose(Child(UI_CHAR_SELECT_CHILD_STATUS), 2);  // "Busy", the third entry: status 2
    // A double click on the middle card plays it.
    const FrameVec2 centre = Centre(Grandchild(UI_CHAR_SELECT_CHILD_SELECTOR, 0));
    m_window.Click(centre);
    Steps(1);
    m_window.Post(WM_LBUTTONDBLCLK, MK_LBUTTON, m_window.ClientPoint(centre));
    m_window.Release(centre);
    ASSERT_TRUE(Saw("select Mira Sollen"));
    Steps(10);
    ASSERT_EQ(s_raised.size(), 1u);
    EXPECT_EQ(s_raised[0].code, 12u);
    EXPECT_STREQ(s_raised[0].play.name, L"Mira Sollen");
    EXPECT_EQ(s_raised[0].play.statusOverride, 2u);
    const std::vector<uint8_t> summary = standin::RoadSummary(standin::RoadCharacters()[2]);
    ASSERT_EQ(s_raised[0].play.summaryBytes, summary.size());
    EXPECT_EQ(memcmp(s_raised[0].play.summary, summary.data(), summary.size()), 0);
    EXPECT_EQ(memcmp(s_raised[0].play.key, standin::RoadCharacters()[2].guid, 16), 0);
}

TEST_F(PregameCharSelect, DeletingTakesTheTypedNameAndKeepsTheOthersWhereTheyStood) {
    ClickOn(Grandchild(UI_CHAR_SELECT_CHILD_SELECTOR, 0));
    Press(VK_LEFT);
    EXPECT_EQ(SelectedCard(), 0);  // Brannoc Vale
    ClickOn(Child(UI_CHAR_SELECT_CHILD_DELETE));
    const FrameId dialog = Child(UI_CHAR_SELECT_CHILD_DELETE_DIALOG);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(Enabled(Select()));
    const FrameId confirm = Grandchild(UI_CHAR_SELECT_CHILD_DELETE_DIALOG, UI_CHAR_DELETE_CHILD_DELETE);
    EXPECT_FALSE(Enabled(confirm));
    // Another letter case and a doubled space still name it.
    Type(L"brannoc  vale");
    EXPECT_TRUE(Enabled(confirm));
    Save(Capture(), "select-delete.png");
    ClickOn(confirm);
    ASSERT_TRUE(Saw("delete Brannoc Vale"));
    Steps(10);
    EXPECT_FALSE(Child(UI_CHAR_SELECT_CHILD_DELETE_DIALOG));
    EXPECT_TRUE(Enabled(Select()));
    // The deleted character's slot stays empty where it stood: the stored
    // order keeps Mira Sollen in position 1 and Wren Ashdown in 2.
    {
        TestInContext in(m_live);
        EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"\x0302");
    }
    EXPECT_EQ(CardOf(L"Mira Sollen"), 1);
    EXPECT_EQ(CardOf(L"Wren Ashdown"), 2);
    EXPECT_EQ(CardOf(L"Brannoc Vale"), -1);
    EXPECT_EQ(SelectedCard(), 2) << "the current character again";
}

TEST_F(PregameCharSelect, APaidRenameSpendsTheLastCreditAndTheCardTakesTheNewName) {
    ClickOn(Child(UI_CHAR_SELECT_CHILD_RENAME));
    const FrameId dialog = Child(UI_CHAR_SELECT_CHILD_PAID_RENAME_DIALOG);
    ASSERT_TRUE(dialog);
    const FrameId confirm = Grandchild(UI_CHAR_SELECT_CHILD_PAID_RENAME_DIALOG, UI_CHAR_PAID_CHILD_CONFIRM);
    Type(L"wren ashdown");
    EXPECT_FALSE(Enabled(confirm));  // no new name yet
    ClickOn(EntryEdit(dialog, UI_CHAR_PAID_CHILD_NEW_NAME));
    Type(L"wren hale");
    EXPECT_TRUE(Enabled(confirm));
    Save(Capture(), "select-rename.png");
    ClickOn(confirm);
    // Once more, in the confirmation box.
    const FrameId yes = [&] {
        TestInContext in(m_live);
        return FrameGetChild(FrameGetChild(dialog, UI_CHAR_PAID_CHILD_CONFIRM_BOX), DLG_MSG_BTN_YES);
    }();
    ASSERT_TRUE(yes);
    ClickOn(yes);
    ASSERT_TRUE(Saw("paid rename Wren Ashdown to Wren Hale"));
    Steps(10);
    EXPECT_FALSE(Child(UI_CHAR_SELECT_CHILD_PAID_RENAME_DIALOG));
    EXPECT_EQ(CardOf(L"Wren Hale"), 2);
    EXPECT_EQ(SelectedCard(), 2);
    {
        TestInContext in(m_live);
        EXPECT_EQ(NetCliGetLoginValue(), standin::ROAD_RENAME_CREDITS);
    }
    EXPECT_FALSE(Enabled(Child(UI_CHAR_SELECT_CHILD_RENAME))) << "no credit left";
}

// The current character renamed (here through the services, as either
// rename dialog does), then another one deleted: the list comes again and
// the current one is selected under its new name.
TEST_F(PregameCharSelect, AfterTheCurrentCharactersRenameADeletionSelectsItByItsNewName) {
    {
        TestInContext in(m_live);
        NetCliRenameCharacterPaid(L"Wren Ashdown", L"Wren Hale");
    }
    ASSERT_TRUE(Saw("paid rename Wren Ashdown to Wren Hale"));
    Steps(10);
    ClickOn(Grandchild(UI_CHAR_SELECT_CHILD_SELECTOR, 0));
    Press(VK_LEFT);
    EXPECT_EQ(SelectedCard(), 0);  // Brannoc Vale
    ClickOn(Child(UI_CHAR_SELECT_CHILD_DELETE));
    ASSERT_TRUE(Child(UI_CHAR_SELECT_CHILD_DELETE_DIALOG));
    Type(L"brannoc vale");
    ClickOn(Grandchild(UI_CHAR_SELECT_CHILD_DELETE_DIALOG, UI_CHAR_DELETE_CHILD_DELETE));
    ASSERT_TRUE(Saw("delete Brannoc Vale"));
    Steps(10);
    EXPECT_EQ(CardOf(L"Wren Ashdown"), -1);
    EXPECT_GE(CardOf(L"Wren Hale"), 0);
    EXPECT_EQ(SelectedCard(), CardOf(L"Wren Hale"));
    EXPECT_EQ(Info(UI_CHAR_INFO_MSG_IS_VALID), 1u);
}

// A login that names a character the account does not list (as the command
// line may): the screen opens with no card selected and a click still chooses.
class PregameCharSelectUnlisted : public PregameCharSelect {
protected:
    void SetUp() override {
        s_character = L"Nobody";
        SetUpFor(L"player@example.com");
    }
};

TEST_F(PregameCharSelectUnlisted, ANamedCharacterTheAccountDoesNotListSelectsNone) {
    EXPECT_EQ(SelectedCard(), -1);
    EXPECT_FALSE(Shown(Child(UI_CHAR_SELECT_CHILD_PLAY)));
    EXPECT_TRUE(Shown(Child(UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR)));
    EXPECT_FALSE(Enabled(Child(UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR)));
    ClickOn(Grandchild(UI_CHAR_SELECT_CHILD_SELECTOR, 0), 6);
    EXPECT_EQ(SelectedCard(), 1);
    EXPECT_EQ(Info(UI_CHAR_INFO_MSG_CHAPTER), 2u);  // Mira Sollen's
}

// More renames used than bought (the services' count may run past the
// purchases): none is left, and the button takes no click.
TEST_F(PregameCharSelect, RenamesUsedPastThoseBoughtLeaveNone) {
    EXPECT_TRUE(Enabled(Child(UI_CHAR_SELECT_CHILD_RENAME)));
    const FrameId select = Select();
    {
        TestInContext in(m_live);
        for (unsigned used = standin::ROAD_RENAMES_USED; used <= standin::ROAD_RENAME_CREDITS; ++used)
            NetCliIncLoginValue();
        EXPECT_GT(NetCliGetLoginValue(), standin::ROAD_RENAME_CREDITS);
        FrameEnable(select, false);  // the buttons are weighed again
        FrameEnable(select, true);
    }
    EXPECT_FALSE(Enabled(Child(UI_CHAR_SELECT_CHILD_RENAME)));
}

class PregameCharSelectRename : public PregameCharSelect {
protected:
    void SetUp() override { SetUpFor(standin::ROAD_RENAME_ACCOUNT); }
};

TEST_F(PregameCharSelectRename, ACharacterMarkedForANewNameGetsItBeforeItPlays) {
    ClickOn(Grandchild(UI_CHAR_SELECT_CHILD_SELECTOR, 0));
    Press(VK_LEFT);
    EXPECT_EQ(SelectedCard(), 0);  // Brannoc Vale, whom the services marked
    ClickOn(Child(UI_CHAR_SELECT_CHILD_PLAY));
    const FrameId dialog = Child(UI_CHAR_SELECT_CHILD_RENAME_DIALOG);
    ASSERT_TRUE(dialog);
    for (const std::string& step : s_servers->Steps())
        EXPECT_EQ(step.find("select"), std::string::npos) << "asked to play first: " << step;
    const FrameId confirm = Grandchild(UI_CHAR_SELECT_CHILD_RENAME_DIALOG, UI_CHAR_RENAME_CHILD_CONFIRM);
    ClickOn(EntryEdit(dialog, UI_CHAR_RENAME_CHILD_NAME));
    Type(L"brannoc vale");
    EXPECT_FALSE(Enabled(confirm)) << "the old name";
    for (unsigned i = 0; i < 4; ++i)
        Press(VK_BACK);
    Type(L"hale");
    EXPECT_TRUE(Enabled(confirm));
    Save(Capture(), "select-rename-required.png");
    ClickOn(confirm);
    ASSERT_TRUE(Saw("rename Brannoc Vale to Brannoc Hale"));
    Steps(10);
    EXPECT_FALSE(Child(UI_CHAR_SELECT_CHILD_RENAME_DIALOG));
    EXPECT_EQ(CardOf(L"Brannoc Hale"), 0);
    ClickOn(Child(UI_CHAR_SELECT_CHILD_PLAY));
    ASSERT_TRUE(Saw("select Brannoc Hale"));
    Steps(10);
    ASSERT_EQ(s_raised.size(), 1u);
    EXPECT_STREQ(s_raised[0].play.name, L"Brannoc Hale");
}

// Both rename dialogs' waits: the server holds its answer, the wait's cancel
// button ends the request and the dialog takes input again.
TEST_F(PregameCharSelectRename, ARenameTheServerHoldsIsCancelledFromItsWait) {
    const struct {
        const char* what;
        unsigned dialogCode, waitCode, errorCode, nameCode;
        const char* step;
    } dialogs[] = {
        {"rename", UI_CHAR_SELECT_CHILD_RENAME_DIALOG, UI_CHAR_RENAME_CHILD_WAIT, UI_CHAR_RENAME_CHILD_ERROR,
         UI_CHAR_RENAME_CHILD_NAME, "rename Brannoc Vale to Brannoc Waits held"},
        {"paid rename", UI_CHAR_SELECT_CHILD_PAID_RENAME_DIALOG, UI_CHAR_PAID_CHILD_WAIT, UI_CHAR_PAID_CHILD_ERROR,
         UI_CHAR_PAID_CHILD_NEW_NAME, "paid rename Brannoc Vale to Brannoc Waits held"},
    };
    ClickOn(Grandchild(UI_CHAR_SELECT_CHILD_SELECTOR, 0));
    Press(VK_LEFT);
    EXPECT_EQ(SelectedCard(), 0);  // Brannoc Vale
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.what);
        ClickOn(Child(d.dialogCode == UI_CHAR_SELECT_CHILD_RENAME_DIALOG ? UI_CHAR_SELECT_CHILD_PLAY
                                                                          : UI_CHAR_SELECT_CHILD_RENAME));
        const FrameId dialog = Child(d.dialogCode);
        ASSERT_TRUE(dialog);
        if (d.dialogCode == UI_CHAR_SELECT_CHILD_PAID_RENAME_DIALOG) {
            Type(L"brannoc vale");
            ClickOn(EntryEdit(dialog, d.nameCode));
            Type(L"brannoc waits");
            ClickOn(Grandchild(d.dialogCode, UI_CHAR_PAID_CHILD_CONFIRM));
            const FrameId yes = [&] {
                TestInContext in(m_live);
                return FrameGetChild(FrameGetChild(dialog, UI_CHAR_PAID_CHILD_CONFIRM_BOX), DLG_MSG_BTN_YES);
            }();
            ASSERT_TRUE(yes);
            ClickOn(yes);
        } else {
            ClickOn(EntryEdit(dialog, d.nameCode));
            Type(L"brannoc waits");
            ClickOn(Grandchild(d.dialogCode, UI_CHAR_RENAME_CHILD_CONFIRM));
        }
        ASSERT_TRUE(Saw(d.step));
        Steps(5);
        const FrameId wait = Grandchild(d.dialogCode, d.waitCode);
        ASSERT_TRUE(wait);
        EXPECT_FALSE(Enabled(dialog));
        {
            // The button stands hidden for its first seconds: pressed as its click would.
            TestInContext in(m_live);
            FrameSendMsg(FrameGetChild(wait, DLG_MSG_BTN_CANCEL), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        }
        Steps(5);
        EXPECT_FALSE(Grandchild(d.dialogCode, d.waitCode));
        EXPECT_FALSE(Grandchild(d.dialogCode, d.errorCode)) << "a cancellation is no refusal";
        EXPECT_TRUE(Enabled(dialog));
        static_assert((unsigned)UI_CHAR_RENAME_CHILD_CANCEL == (unsigned)UI_CHAR_PAID_CHILD_CANCEL);
        ClickOn(Grandchild(d.dialogCode, UI_CHAR_RENAME_CHILD_CANCEL));
        EXPECT_FALSE(Child(d.dialogCode));
    }
    EXPECT_EQ(CardOf(L"Brannoc Vale"), 0) << "no rename took place";
}

}  // namespace
