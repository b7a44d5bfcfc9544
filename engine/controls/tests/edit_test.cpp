// The edit field: typed characters through the filter of the style bits, the
// length limit, keys, the real clipboard, focus, the cue text, the password,
// scrolling and the multi-line kind's lines, pages and scroll bar.
#include <cmath>
#include <string>

// The window system's function of that name would hide the frames' rectangle.
#define FrameRect WinFrameRect
#include <windows.h>
#undef FrameRect

#include "base/os/win32/osclipboard.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctleditint.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/tests/edittest.h"

namespace {

class Edit : public EditTest {
protected:
    FrameId Field(unsigned style = 0, FrameVec2 size = {300, 28}) {
        const FrameId id = Make(CtlEditProc, {10, 400}, size, style);
        Render();
        return id;
    }
    static void SetClipboard(const wchar_t text[]) { ClipboardSetText(text); }
    static std::wstring Clipboard() {
        TArray<wchar_t> text;
        return ClipboardGetText(4096, &text);
    }
    FrameId Focused(unsigned style = 0, FrameVec2 size = {300, 28}) {
        const FrameId id = Field(style, size);
        FrameSetFocus(id);
        return id;
    }
};

}  // namespace

TEST_F(Edit, TypedCharactersPassTheStyleFilter) {
    const struct {
        unsigned style;
        const wchar_t* typed;
        const wchar_t* kept;
    } cases[] = {
        {CTL_EDIT_STYLE_NUMERIC, L"a1b2", L"12"},
        {CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC, L"a1b2", L"a1b2"},
        {CTL_EDIT_STYLE_ALPHA, L"a1-\x00E9\x0416", L"a\x00E9\x0416"},
        {CTL_EDIT_STYLE_LOWERCASE | CTL_EDIT_STYLE_UPPERCASE, L"jOHN smith", L"John Smith"},
        {CTL_EDIT_STYLE_LOWERCASE, L"AbC", L"abc"},
        {CTL_EDIT_STYLE_UPPERCASE, L"aBc", L"ABC"},
        {CTL_EDIT_STYLE_NO_WHITESPACE, L"a b\tc", L"abc"},
        {CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA, L" ab  cd", L"ab cd"},
        {0, L"a\tb\x7F", L"a b "},
        {CTL_EDIT_STYLE_MULTILINE, L"a\nb", L"a\nb"},
        {CTL_EDIT_STYLE_MULTILINE | CTL_EDIT_STYLE_NO_NEWLINE, L"a\nb", L"ab"},
    };
    for (const auto& c : cases) {
        const FrameId id = Focused(c.style);
        Type(c.typed);
        EXPECT_EQ(Text(id), c.kept) << std::hex << c.style;
        FrameDestroy(id);
    }
}

// A field of single words gives its text without the one trailing blank.
TEST_F(Edit, ASingleWordFieldDropsTheTrailingBlank) {
    const FrameId id = Focused(CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA);
    Type(L"ab ");
    EXPECT_EQ(Obj(id)->Length(), 3u);
    EXPECT_EQ(Text(id), L"ab");
    EXPECT_EQ(CtlEditGetTextLength(id), 2u);
}

// The terminator counts: a maximum of 5 holds four characters; a smaller
// maximum cuts the text.
TEST_F(Edit, TheMaximumCountsTheTerminator) {
    const FrameId id = Focused();
    CtlEditSetMaxChars(id, 5);
    Type(L"abcdefg");
    EXPECT_EQ(Text(id), L"abcd");
    CtlEditSetMaxChars(id, 3);
    EXPECT_EQ(Text(id), L"ab");
    EXPECT_EQ(Obj(id)->m_caret, 2u);
}

TEST_F(Edit, PasteTakesWhatFits) {
    const FrameId id = Focused();
    CtlEditSetMaxChars(id, 6);
    SetClipboard(L"xyz");
    Type(L"abcde");
    Key(86, 2);  // Ctrl+V: no room
    EXPECT_EQ(Text(id), L"abcde");
    EXPECT_EQ(Count(id, CTL_EDIT_NOTIFY_CHANGED), 5u) << "nothing pasted, no change";
    Key(18);  // Backspace
    Key(24);  // Home
    Key(86, 2);
    EXPECT_EQ(Text(id), L"xabcd") << "one character of room";
    EXPECT_EQ(Obj(id)->m_caret, 1u);
    const FrameId noPaste = Focused(CTL_EDIT_STYLE_NO_PASTE);
    Key(86, 2);
    EXPECT_EQ(Text(noPaste), L"");
}

TEST_F(Edit, CopyAndCut) {
    const FrameId id = Focused();
    Type(L"hello world");
    Key(29, 2 | 4);  // Ctrl+Shift+Left: the last word selected
    Key(67, 2);
    EXPECT_EQ(Clipboard(), L"world");
    Key(88, 2);
    EXPECT_EQ(Text(id), L"hello ");
    EXPECT_EQ(Clipboard(), L"world");
    EXPECT_EQ(Params(id, CTL_EDIT_NOTIFY_CHANGED).size(), 12u) << "eleven typed, one cut";
}

// A password never reaches the clipboard: copy and cut do nothing, and it
// is drawn as asterisks.
TEST_F(Edit, APasswordStaysOffTheClipboard) {
    SetClipboard(L"before");
    const FrameId id = Focused(CTL_EDIT_STYLE_PASSWORD);
    Type(L"secret");
    Key(65, 2);
    Key(67, 2);
    Key(88, 2);
    EXPECT_EQ(Clipboard(), L"before");
    EXPECT_EQ(Text(id), L"secret");
    EXPECT_STREQ(Obj(id)->DisplayText(), L"******");
}

TEST_F(Edit, AnEmptyFieldCopiesItsCueText) {
    const FrameId id = Focused();
    CtlEditSetCueText(id, L"cue");
    DeliverDecodes();
    EXPECT_STREQ(Obj(id)->DisplayText(), L"[cue]");
    Key(67, 2);
    EXPECT_EQ(Clipboard(), L"[cue]");
    Type(L"a");
    EXPECT_STREQ(Obj(id)->DisplayText(), L"a");
}

TEST_F(Edit, CaretKeys) {
    const FrameId id = Focused();
    Type(L"one two  three");
    CEdit* e = Obj(id);
    Key(29, 4);  // Shift+Left: "e" selected
    Key(29, 4);
    EXPECT_EQ(e->m_caret, 12u);
    EXPECT_EQ(e->m_anchor, 14u);
    Key(29);  // a selection and no Shift: to its start, no further
    EXPECT_EQ(e->m_caret, 12u);
    EXPECT_EQ(e->m_anchor, 12u);
    Key(29, 2);  // Ctrl+Left from inside a word: its start
    EXPECT_EQ(e->m_caret, 9u);
    Key(29, 2);  // from a word's start: the previous word's start
    EXPECT_EQ(e->m_caret, 4u);
    Key(30, 2);  // Ctrl+Right: the next word's start
    EXPECT_EQ(e->m_caret, 9u);
    Key(23);
    EXPECT_EQ(e->m_caret, 14u);
    Key(30);
    EXPECT_EQ(e->m_caret, 14u) << "not past the end";
    Key(24, 4);
    EXPECT_EQ(e->m_caret, 0u);
    EXPECT_EQ(e->m_anchor, 14u);
    Key(19);  // Delete removes the selection
    EXPECT_EQ(Text(id), L"");
    Key(19);
    EXPECT_EQ(Count(id, CTL_EDIT_NOTIFY_CHANGED), 16u) << "Delete with nothing to delete is a change too";
    Key(0, 1);  // Alt held: nothing
}

TEST_F(Edit, KeysNotifyTheParent) {
    const FrameId id = Focused();
    Key(20);
    Key(105);
    Key(9);
    Key(22);
    EXPECT_EQ(Codes(id), (std::vector<unsigned>{7, 9, 9, 10, 11}));
}

// Focus selects all unless the style keeps the selection; losing it
// collapses the selection at the caret.
TEST_F(Edit, FocusSelectsAndCollapses) {
    const FrameId a = Field(), b = Field(), keep = Field(CTL_EDIT_STYLE_KEEP_SELECTION);
    CtlEditSetText(a, L"abc");
    CtlEditSetSelection(a, 1, 1);
    CtlEditSetText(keep, L"abc");
    CtlEditSetSelection(keep, 1, 2);
    EXPECT_TRUE(Codes(a).empty()) << "setting by message notifies nothing";
    FrameSetFocus(a);
    EXPECT_EQ(Obj(a)->m_caret, 3u);
    EXPECT_EQ(Obj(a)->m_anchor, 0u);
    Key(29, 4);
    FrameSetFocus(b);
    EXPECT_EQ(Obj(a)->m_caret, 2u);
    EXPECT_EQ(Obj(a)->m_anchor, 2u);
    EXPECT_EQ(Codes(a), (std::vector<unsigned>{7, 8}));
    FrameSetFocus(keep);
    FrameSetFocus(b);
    EXPECT_EQ(Obj(keep)->m_caret, 1u);
    EXPECT_EQ(Obj(keep)->m_anchor, 2u);
}

// A single-line field puts the caret at the end of a text set by message.
TEST_F(Edit, SetTextPutsTheCaretAtTheEnd) {
    const FrameId id = Field();
    CtlEditSetText(id, L"abc");
    EXPECT_EQ(Obj(id)->m_caret, 3u);
    const FrameId lines = Field(CTL_EDIT_STYLE_MULTILINE, {300, 100});
    CtlEditSetText(lines, L"abc");
    EXPECT_EQ(Obj(lines)->m_caret, 0u);
}

// A field 100 units wide holding a wider text scrolls in steps of 80 until the
// text's end meets its right edge.
TEST_F(Edit, ScrollingFollowsTheCaret) {
    const FrameId id = Focused(0, {108, 28});  // 100 inside the margins
    CtlEditSetText(id, L"a long line of text that is much wider than the field");
    Render();
    CEdit* e = Obj(id);
    const float textW = e->TextWidth(e->DisplayText(), e->Length());
    ASSERT_GT(textW, 200);
    EXPECT_EQ(e->m_scroll, 100 - textW) << "clamped: the end at the right edge";
    Key(24);
    Render();
    EXPECT_EQ(e->m_scroll, 0);
    // Right until the caret passes the edge: the text moves by whole steps.
    while (e->TextWidth(e->DisplayText(), e->m_caret) <= 110)
        Key(30);
    Render();
    const float caretX = e->TextWidth(e->DisplayText(), e->m_caret);
    EXPECT_EQ(e->m_scroll, -80 * std::ceil((caretX - 100) / 80));
}

TEST_F(Edit, ClicksPlaceTheCaretAndDragsSelect) {
    const FrameId id = Field();
    CtlEditSetText(id, L"abcdef");
    Render();
    CEdit* e = Obj(id);
    const FrameRect r = RectOf(id);
    const float y = (r.y0 + r.y1) / 2, left = r.x0 + 4;
    const float third = e->TextWidth(e->DisplayText(), 3);
    Click({left + third - 1, y});
    EXPECT_EQ(FrameGetFocus(), id);
    EXPECT_EQ(e->m_anchor, 0u) << "the focus came with the click: all selected";
    Click({left + third - 1, y});
    EXPECT_EQ(e->m_caret, 3u);
    EXPECT_EQ(e->m_anchor, 3u);
    Press({left + 1, y});
    MoveTo({r.x1 + 20, y}, 1);
    Release({r.x1 + 20, y});
    EXPECT_EQ(e->m_anchor, 0u);
    EXPECT_EQ(e->m_caret, 6u);
}

// The input method's composition replaces the text, and the clauses are marked.
TEST_F(Edit, CompositionReplacesTheText) {
    const FrameId id = Focused(CTL_EDIT_STYLE_ENABLE_IME);
    FrameMsgImeState state = {1, 1};
    CMsgSend(FrameFromId(id), FRAME_MSG_IME_STATE, &state, nullptr);
    const wchar_t text[] = L"ab\x3131\x314F";
    const uint32_t clauses[3] = {2, 4, 0};
    FrameMsgImeComposition comp = {{4, 2, 0, 1, 0}, text, 5, (const uint8_t*)clauses, 1};
    CMsgSend(FrameFromId(id), FRAME_MSG_IME_COMPOSITION, &comp, nullptr);
    CEdit* e = Obj(id);
    EXPECT_EQ(Text(id), text);
    EXPECT_EQ(e->m_composing, 1u);
    ASSERT_EQ(e->m_clauses.Count(), 1u);
    EXPECT_EQ(e->m_clauses[0].max, 4u);
    EXPECT_EQ(Codes(id).back(), CTL_EDIT_NOTIFY_CHANGED);
    // A composition may run past the maximum (it does not count while it is
    // selected); a character typed then replaces it.
    CtlEditSetMaxChars(id, 4);
    EXPECT_EQ(Text(id), text);
    Type(L"x");
    EXPECT_EQ(Text(id), L"abx");
    // Losing the focus cancels the composition and closes the input method.
    FrameSetFocus(0);
    EXPECT_EQ(e->m_composing, 0u);
    EXPECT_EQ(e->m_imeKind, 0u);
    EXPECT_FALSE(e->m_imeOpen);
}

// A character typed while a composition is selected completes it first; the
// input method may answer at once with its result, which fills the field:
// the character then finds no room and is left out.
TEST_F(Edit, ACompositionThatFillsTheFieldLeavesNoRoomForTheCharacter) {
    const FrameId id = Focused(CTL_EDIT_STYLE_ENABLE_IME);
    FrameMsgImeState state = {1, 1};
    CMsgSend(FrameFromId(id), FRAME_MSG_IME_STATE, &state, nullptr);
    CtlEditSetMaxChars(id, 6);
    const wchar_t composing[] = L"ab\x3131\x314F";
    FrameMsgImeComposition comp = {{4, 2, 0, 1, 0}, composing, 5, nullptr, 0};
    CMsgSend(FrameFromId(id), FRAME_MSG_IME_COMPOSITION, &comp, nullptr);
    // The completion's result, as the input method sends it while asked.
    const wchar_t result[] = L"ab\xAC00xy";
    Recorder::s_onRecord = [&](int, unsigned type) {
        if (type != DDI_CMD_IME)
            return;
        Recorder::s_onRecord = nullptr;
        FrameMsgImeComposition done = {{5, 5, 0, 0, 0}, result, 6, nullptr, 0};
        CMsgSend(FrameFromId(id), FRAME_MSG_IME_COMPOSITION, &done, nullptr);
    };
    Type(L"z");
    Recorder::s_onRecord = nullptr;
    EXPECT_EQ(Text(id), result);
    EXPECT_EQ(Obj(id)->m_composing, 0u);
}

// --- the multi-line kind

namespace {

class MultiLine : public Edit {
protected:
    // Ten lines of different lengths in a field that shows four.
    FrameId TenLines(unsigned style = 0) {
        const FrameId id = Focused(CTL_EDIT_STYLE_MULTILINE | style, {300, 8 + 4 * (FontStep() - 2) + 3 * 2 + 8});
        CtlEditSetText(id, L"line zero is long\nl1\nline two is long\nl3\nline four\nl5\nline six\nl7\nline eight\nl9");
        Render();
        return id;
    }
    float FontStep() const { return FrameGetFontHeight(m_dialog) + 2; }
    static FrameId Bar(FrameId id) { return FrameGetChild(id, CTL_EDIT_CHILD_SCROLL); }
    static CtlScrollRange Range(FrameId id) { return CtlScrollGetRange(Bar(id)); }
    static int Position(FrameId id) {
        int p = -1;
        FrameSendMsg(Bar(id), CTL_SCROLL_MSG_GET_POSITION, nullptr, &p);
        return p;
    }
    static unsigned Page(FrameId id) {
        unsigned p = 0;
        FrameSendMsg(Bar(id), CTL_SCROLL_MSG_GET_PAGE, nullptr, &p);
        return p;
    }
    // The line the caret is on, counted by line feeds.
    static unsigned CaretLine(FrameId id) {
        CEdit* e = Obj(id);
        unsigned line = 0;
        for (unsigned i = 0; i < e->m_caret; ++i)
            line += e->m_text[i] == L'\n';
        return line;
    }
};

}  // namespace

TEST_F(MultiLine, TextThatFitsDoesNotScroll) {
    const FrameId id = Focused(CTL_EDIT_STYLE_MULTILINE, {300, 200});
    CtlEditSetText(id, L"a\nb\nc");
    Render();
    EXPECT_EQ(Range(id).min, 0);
    EXPECT_EQ(Range(id).max, 2);
    EXPECT_EQ(Page(id), 3u);
    EXPECT_FALSE(CtlScrollIsNeeded(Bar(id)));
}

TEST_F(MultiLine, DownWalksLinesKeepingTheColumn) {
    const FrameId id = TenLines();
    EXPECT_EQ(Range(id).max, 6) << "ten lines, four shown: the last page starts at line 6";
    EXPECT_EQ(Page(id), 1u);
    CEdit* e = Obj(id);
    Key(24);
    for (int i = 0; i < 6; ++i)
        Key(30);  // the caret at column 6 of line 0
    Render();
    Key(28);
    EXPECT_EQ(CaretLine(id), 1u);
    EXPECT_EQ(e->m_caret, 18u + 2) << "the end of the short line";
    Render();
    Key(28);
    Render();
    EXPECT_EQ(CaretLine(id), 2u);
    EXPECT_EQ(e->m_caret, 21u + 6) << "back at column 6";
    Key(28);
    Render();
    EXPECT_EQ(Position(id), 0) << "line 3 is still shown";
    Key(28);
    Render();
    EXPECT_EQ(CaretLine(id), 4u);
    EXPECT_EQ(Position(id), 1) << "the display follows one line";
    for (int i = 0; i < 8; ++i) {
        Key(28);
        Render();
    }
    EXPECT_EQ(CaretLine(id), 9u);
    EXPECT_EQ(Position(id), 6);
    const unsigned atEnd = e->m_caret;
    Key(28);
    EXPECT_EQ(e->m_caret, atEnd) << "Down on the last line stays on it";
}

TEST_F(MultiLine, PagesAndTheWheel) {
    const FrameId id = TenLines();
    CEdit* e = Obj(id);
    Key(24, 2);  // Ctrl+Home: the start
    Render();
    Key(27);
    EXPECT_EQ(e->m_caret, 0u) << "Page Up at the start does nothing";
    Key(26);
    Render();
    EXPECT_EQ(Position(id), 4);
    EXPECT_EQ(CaretLine(id), 4u);
    FrameMsgMouse wheel = {(unsigned)-120, 0, 10, 10, 1, 0, 0};
    CMsgSend(FrameFromId(id), FRAME_MSG_MOUSE_WHEEL, &wheel, nullptr);
    Render();
    EXPECT_EQ(Position(id), 5);
    wheel.button = 120;
    CMsgSend(FrameFromId(id), FRAME_MSG_MOUSE_WHEEL, &wheel, nullptr);
    Render();
    EXPECT_EQ(Position(id), 4);
}

// The thumb dragged to line 5 shows the text from line 5 after the next build.
TEST_F(MultiLine, TheScrollBarChoosesTheFirstLine) {
    const FrameId id = TenLines();
    FrameNotify(Bar(id), CTL_SCROLL_NOTIFY_POSITION, 5, nullptr);
    Render();
    EXPECT_EQ(Position(id), 5);
    Key(27);
    EXPECT_EQ(Obj(id)->m_caret, 0u) << "Page Up with the caret at 0 does nothing";
    Key(26);  // a page down from there, limited to the last page
    Render();
    EXPECT_EQ(Position(id), 6);
    EXPECT_EQ(CaretLine(id), 6u);
}

TEST_F(MultiLine, EnterInsertsALineFeedThroughTheFilter) {
    const FrameId id = Focused(CTL_EDIT_STYLE_MULTILINE, {300, 200});
    Type(L"ab");
    Key(20);
    Type(L"c");
    EXPECT_EQ(Text(id), L"ab\nc");
    const FrameId flat = Focused(CTL_EDIT_STYLE_MULTILINE | CTL_EDIT_STYLE_NO_NEWLINE, {300, 200});
    Type(L"ab");
    Key(20);
    EXPECT_EQ(Text(flat), L"ab");
    EXPECT_EQ(Codes(flat), (std::vector<unsigned>{7, 6, 6, 9}));
}

// Runs of equal character attributes are marked under the text (value 1 in
// red; value 2 has no colour of its own), single-line and multi-line alike.
TEST_F(Edit, AttributeRunsAreMarked) {
    for (unsigned style : {0u, CTL_EDIT_STYLE_MULTILINE}) {
        const FrameId id = Field(style, {300, 60});
        CtlEditSetText(id, L"abcdef");
        const uint32_t values[6] = {1, 1, 0, 2, 2, 1};
        const CtlEditAttributes attributes = {6, values};
        FrameSendMsg(id, CTL_EDIT_MSG_SET_ATTRIBUTES, (void*)&attributes, nullptr);
        Render();
        EXPECT_EQ(Layer(id, EDIT_LAYER_MARKS).size(), 2u) << style;
        const CtlEditAttributes none = {0, nullptr};
        FrameSendMsg(id, CTL_EDIT_MSG_SET_ATTRIBUTES, (void*)&none, nullptr);
        Render();
        EXPECT_TRUE(Layer(id, EDIT_LAYER_MARKS).empty()) << style;
    }
}

// The Caps Lock warning of a password field: a text the field asks for,
// shown while Caps Lock is on as the focus comes, faded out by the key.
namespace {

int CapsWarningClass(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == CTL_EDIT_MSG_GET_CAPS_WARNING) {
        ((CtlEditCapsWarning*)p2)->codedText = L"caps";
        return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Caps Lock as the thread's keyboard state tells it.
void SetCapsLock(bool on) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_CAPITAL] = on ? 1 : 0;
    SetKeyboardState(state);
}

}  // namespace

TEST_F(Edit, TheCapsLockWarning) {
    const FrameId id = Field(CTL_EDIT_STYLE_PASSWORD);
    FramePushClass(id, CapsWarningClass, 0);
    SetCapsLock(true);
    FrameSetFocus(id);
    const FrameId warning = FrameGetChild(id, CTL_EDIT_CHILD_CAPS_WARNING);
    ASSERT_TRUE(warning);
    EXPECT_TRUE(FrameHasClass(warning, CtlTextProc));
    SetCapsLock(false);
    Key(5);
    for (int i = 0; i < 4; ++i)
        Render(100);
    EXPECT_FALSE(FrameIsValid(warning)) << "faded out";
    // Without a text from the field's class there is no warning.
    const FrameId plain = Field(CTL_EDIT_STYLE_PASSWORD);
    SetCapsLock(true);
    FrameSetFocus(plain);
    EXPECT_FALSE(FrameGetChild(plain, CTL_EDIT_CHILD_CAPS_WARNING));
    SetCapsLock(false);
}
