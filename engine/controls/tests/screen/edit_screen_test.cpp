// Edit fields and marked-up text drawn by the Direct3D 9 back-end under Wine
// and driven by real input: keys posted to the game window (the pump
// translates their characters under the thread's keyboard state, which the
// test holds for Shift and Control), the real clipboard, and input-method
// records (composition and candidates) put into the window input as the
// input-method layer puts them; an edit that suggests names from a list. The
// pictures are kept beside this test.
#include <algorithm>
#include <string>
#include <vector>

#include "base/os/win32/ime/imeblock.h"
#include "base/os/win32/osclipboard.h"
#include "base/rtl/array.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctleditautocomplete.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlimecand.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctltextselectable.h"
#include "engine/controls/ctlview.h"
#include "engine/controls/tests/decodeasis.h"
#include "engine/controls/tests/shownitems.h"
#include "engine/controls/tests/screen/screenfixture.h"
#include "testpaths.h"

namespace {

const int FACE_TOLERANCE = 6;
const int GLYPH_TOLERANCE = 48;  // the middle of a smoothed glyph

const uint32_t BACKGROUND = 0x203040;
const uint32_t RARE = 0xFFD24F;  // @ItemRare
// The converted target clause (0xFF64C864) under the selection (0x60A096DC).
const uint32_t CLAUSE_UNDER_SELECTION = 0x7BB591;

struct Ui {
    FrameId dialog, name, pin, password, plain, lines, ime, page, hero;
};

Ui s_ui;
std::vector<uintptr_t> s_anchors;  // the anchors the page reported

int DialogProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_BUILD_CONTENT: ScreenFace(hdr->frameId, p1, BACKGROUND); break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->frameId == s_ui.page && n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR)
            s_anchors.push_back(n->notifyParam);
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

const wchar_t PAGE[] =
    L"<font=$Nothing>Quest log</font><p><c=@ItemRare>Rare: the Ember Blade</c><br>"
    L"<c=#40A0FF>Blue text</c>, <b>bold</b>, <u>underlined</u>, <s>struck</s>.<br>"
    L"Speak to <a=12>Captain Hale</a> at the gate.<li>First step</li><li>Second step</li>";

// The names the hero field suggests.
const wchar_t HEROES[] = L"Galadriel\0Gandalf\0Gimli\0Legolas\0Garrick\0Gwen";

FrameId Control(FrameProc proc, unsigned style, FrameVec2 at, FrameVec2 size, uintptr_t param = 0) {
    return ScreenControl(s_ui.dialog, proc, style, at, size, param);
}

void BuildScreen() {
    FrameTextSetDecoder(&TEST_DECODE_AS_IS);  // the screen's coded text is shown as it is
    s_ui.dialog = FrameCreate(0, 0, 0, DialogProc, 0);
    FrameSetRect(s_ui.dialog, {20, 20}, {600, 440});
    s_ui.name = Control(CtlEditProc, CTL_EDIT_STYLE_LOWERCASE | CTL_EDIT_STYLE_UPPERCASE, {20, 390}, {260, 28});
    s_ui.pin = Control(CtlEditProc, CTL_EDIT_STYLE_NUMERIC, {20, 350}, {260, 28});
    CtlEditSetMaxChars(s_ui.pin, 5);
    s_ui.password = Control(CtlEditProc, CTL_EDIT_STYLE_PASSWORD, {20, 310}, {260, 28});
    s_ui.plain = Control(CtlEditProc, 0, {20, 270}, {260, 28});
    CtlEditSetCueText(s_ui.plain, L"Search");
    s_ui.lines = Control(CtlEditProc, CTL_EDIT_STYLE_MULTILINE, {20, 150}, {260, 100});
    s_ui.ime = Control(CtlEditProc, CTL_EDIT_STYLE_ENABLE_IME, {20, 40}, {260, 28});
    s_ui.page = Control(CtlTextMlProc, 0, {310, 150}, {270, 270}, (uintptr_t)PAGE);
    s_ui.hero = Control(CtlEditAutoCompleteProc, 0, {310, 110}, {270, 28});
    CtlEditAutoCompleteSetCandidates(s_ui.hero, HEROES, sizeof(HEROES) / sizeof(wchar_t));
}

void CloseScreen() {
    s_ui = {};
    FrameTextSetDecoder(nullptr);
}

class EditScreen : public ScreenFixture {
protected:
    EditScreen() : ScreenFixture(BuildScreen, CloseScreen) {}

    void TearDown() override {
        HoldKeys(false, false);
        ScreenFixture::TearDown();
    }

    // Shift and Control as the pump's translation sees them.
    static void HoldKeys(bool shift, bool control) {
        BYTE state[256];
        GetKeyboardState(state);
        state[VK_SHIFT] = state[VK_LSHIFT] = shift ? 0x80 : 0;
        state[VK_CONTROL] = state[VK_LCONTROL] = control ? 0x80 : 0;
        SetKeyboardState(state);
    }
    // Each character by its key, Shift held for capitals; one step each.
    void Type(const wchar_t text[]) {
        for (const wchar_t* c = text; *c; ++c) {
            const SHORT scan = VkKeyScanW(*c);
            ASSERT_NE(scan, -1) << (int)*c;
            const bool shift = (scan >> 8) & 1;
            HoldKeys(shift, false);
            if (shift)
                m_window.KeyDown(VK_SHIFT);
            // The character is posted at translation, behind whatever waits:
            // the key goes up only after it came.
            m_window.KeyDown(scan & 0xFF);
            ASSERT_TRUE(Step());
            m_window.KeyUp(scan & 0xFF);
            if (shift)
                m_window.KeyUp(VK_SHIFT);
        }
        HoldKeys(false, false);
    }
    void Ctrl(unsigned vk) {
        HoldKeys(false, true);
        m_window.KeyDown(VK_CONTROL);
        m_window.Key(vk);
        m_window.KeyUp(VK_CONTROL);
        ASSERT_TRUE(Step());
        HoldKeys(false, false);
    }
    void Press(unsigned vk) {
        m_window.Key(vk);
        ASSERT_TRUE(Step());
    }
    void ClickOn(FrameId id) {
        m_window.Click(Centre(id));
        ASSERT_TRUE(Step());
    }
    // An input-method record as the input-method layer posts it.
    void PostIme(unsigned message, void* block) {
        OsWndMsg msg = {m_window.Handle(), message, 0, 0, block};
        OsInputPost(&msg);
    }

    std::wstring Text(FrameId id) {
        TestInContext in(m_live);
        wchar_t buffer[256];
        CtlEditGetText(id, 256, buffer);
        return buffer;
    }
    // Pixels of the shot inside the rectangle near a colour.
    unsigned CountNear(const ScreenShot& shot, const FrameRect& r, uint32_t colour, int tolerance = FACE_TOLERANCE) {
        const POINT low = m_window.ClientPixel({r.x0, r.y0}), high = m_window.ClientPixel({r.x1, r.y1});
        unsigned n = 0;
        for (LONG y = std::max(0L, high.y); y < std::min((LONG)HEIGHT, low.y); ++y)
            for (LONG x = std::max(0L, low.x); x < std::min((LONG)WIDTH, high.x); ++x)
                n += ScreenTestNear(shot.Pixel((unsigned)x, (unsigned)y), colour, tolerance);
        return n;
    }
    static std::wstring Clipboard() {
        TArray<wchar_t> text;
        return ClipboardGetText(256, &text);
    }
};

}  // namespace

TEST_F(EditScreen, TypingCompositionAndAMarkedUpPage) {
    Steps(2);
    // Case rules: both case bits capitalise each word.
    ClickOn(s_ui.name);
    Type(L"jOHN smith");
    EXPECT_EQ(Text(s_ui.name), L"John Smith");
    // Digits only, and a maximum of 5 that counts the terminator.
    Press(VK_TAB);
    ClickOn(s_ui.pin);
    Type(L"a1b2c3d4");
    EXPECT_EQ(Text(s_ui.pin), L"1234");
    // A password: asterisks, and neither copy nor cut reaches the clipboard.
    ClipboardSetText(L"kept");
    ClickOn(s_ui.password);
    Type(L"Hunter2");
    Ctrl('A');
    Ctrl('C');
    Ctrl('X');
    EXPECT_EQ(Clipboard(), L"kept");
    EXPECT_EQ(Text(s_ui.password), L"Hunter2");
    // Paste and copy through the real clipboard.
    ClickOn(s_ui.plain);
    Ctrl('V');
    EXPECT_EQ(Text(s_ui.plain), L"kept");
    Type(L" it");
    Ctrl('A');
    Ctrl('C');
    EXPECT_EQ(Clipboard(), L"kept it");
    // Lines and pages.
    ClickOn(s_ui.lines);
    for (int i = 0; i < 8; ++i) {
        Type(L"line");
        Press(VK_RETURN);
    }
    Type(L"last");
    Press(VK_PRIOR);
    Press(VK_UP);
    EXPECT_EQ(Text(s_ui.lines), L"line\nline\nline\nline\nline\nline\nline\nline\nlast");

    // The input method: open, a composition with a converted target clause,
    // and a page of candidates with its page text.
    ClickOn(s_ui.ime);
    OsMsg state = {OS_MSG_IME_STATUS, 0, 0, 1, 1, nullptr};
    void* stateBlock = ALLOC(sizeof(state));
    memcpy(stateBlock, &state, sizeof(state));
    PostIme(OS_WM_IME_MSG, stateBlock);
    ASSERT_TRUE(Step());
    // Romanised candidates: the test display's fonts draw Latin letters.
    const wchar_t composed[] = L"moon mingri";
    const ImeClause clauses[] = {{0, 5, 0}, {5, 11, 1}};
    PostIme(OS_WM_IME_COMPOSITION, ImeBuildCompositionBlock({11, 11, 11, 1, 0}, composed, 12, clauses, 2));
    const wchar_t* const candidates[] = {L"mingri", L"mingren", L"minri", L"ming", L"mingr",
                                         L"mingz",  L"mingy",   L"mingw", L"mings"};
    ImeCandString strings[9];
    for (unsigned i = 0; i < 9; ++i)
        strings[i] = {candidates[i], 8};
    PostIme(OS_WM_IME_CAND_CHANGE, ImeBuildCandidateBlock({0, 25, 1, -1, 0, 9}, strings, 9));
    Steps(3);
    EXPECT_EQ(Text(s_ui.ime), composed);
    FrameId window, pageText;
    {
        TestInContext in(m_live);
        window = FrameGetChild(s_ui.ime, CTL_EDIT_CHILD_CANDIDATES);
        ASSERT_TRUE(window);
        pageText = FrameGetChild(window, CHILD_CANDIDATE_PAGE);
        TArray<wchar_t> page;
        CtlTextGetText(pageText, &page);
        EXPECT_STREQ(page.Ptr(), L"1/3");
    }

    const ScreenShot shot = Capture();
    ASSERT_TRUE(shot.IsComplete());
    // The focused field's face, the converted target clause, the candidate window's dark backing.
    EXPECT_GT(CountNear(shot, RectOf(s_ui.ime), CTL_EDIT_FACE_FOCUSED & 0xFFFFFF), 100u);
    EXPECT_GT(CountNear(shot, RectOf(s_ui.ime), CLAUSE_UNDER_SELECTION), 20u);
    // The candidates drawn beside their labels.
    FrameRect candidatesRect = RectOf(window);
    EXPECT_GT(candidatesRect.x1 - candidatesRect.x0, 9 * 16 + 60);
    EXPECT_GT(CountNear(shot, RectOf(s_ui.name), CTL_EDIT_FACE & 0xFFFFFF), 100u) << "unfocused face";
    // The page: the rare item's colour and the anchor's.
    EXPECT_GT(CountNear(shot, RectOf(s_ui.page), RARE, GLYPH_TOLERANCE), 20u);
    EXPECT_GT(CountNear(shot, RectOf(s_ui.page), CTL_TEXTML_ANCHOR_COLOR & 0xFFFFFF, GLYPH_TOLERANCE), 20u);
    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(
            ImageJudgeConvert(shot.file, "bmp", (std::string(CONTROLS_SCREEN_DIR) + "/edit-screen.png").c_str()));
    }
    // The anchor is a button: a click on it reaches the page's parent as anchor 12.
    FrameId anchor;
    {
        TestInContext in(m_live);
        anchor = FrameGetChild(s_ui.page, CTL_TEXTML_CHILD_ANCHOR);
    }
    ASSERT_TRUE(anchor);
    s_anchors.clear();
    ClickOn(anchor);
    EXPECT_EQ(s_anchors, (std::vector<uintptr_t>{12}));
}

// The hero field suggests names: typing filters the pop-up under it and
// completes in place, Down walks the list, and a click takes a name.
TEST_F(EditScreen, NamesSuggestedWhileTyping) {
    Steps(2);
    ClickOn(s_ui.hero);
    Type(L"ga");
    EXPECT_EQ(Text(s_ui.hero), L"Galadriel");
    Press(VK_DOWN);
    Press(VK_DOWN);
    EXPECT_EQ(Text(s_ui.hero), L"Gandalf");
    Steps(2);
    FrameId popup, garrick = 0;
    std::vector<std::wstring> shown;
    {
        TestInContext in(m_live);
        popup = FrameGetChild(s_ui.hero, CHILD_CANDIDATE_LIST);
        ASSERT_TRUE(popup);
        shown = ShownItemTexts(CtlViewGetPage(popup), &garrick);
    }
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Galadriel", L"Gandalf", L"Garrick"}));
    const FrameRect field = RectOf(s_ui.hero), list = RectOf(popup);
    EXPECT_LE(list.y1, field.y0) << "below the field";

    const ScreenShot shot = Capture();
    ASSERT_TRUE(shot.IsComplete());
    // The walked-to name's selection under its text.
    EXPECT_GT(CountNear(shot, list, CTL_TEXTSEL_SELECTED & 0xFFFFFF), 100u);
    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(ImageJudgeConvert(shot.file, "bmp",
                                      (std::string(CONTROLS_SCREEN_DIR) + "/autocomplete-screen.png").c_str()));
    }
    // A click on a name takes it, all of it selected, and closes the list.
    ClickOn(garrick);
    Steps(1);
    EXPECT_EQ(Text(s_ui.hero), L"Garrick");
    TestInContext in(m_live);
    EXPECT_FALSE(FrameGetChild(s_ui.hero, CHILD_CANDIDATE_LIST));
}
