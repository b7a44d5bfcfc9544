// The edit field: its text model, filter, clipboard, keys, focus and input
// method, and the single-line display.
#include "engine/controls/ctledit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/osclipboard.h"
#include "base/rtl/str.h"
#include "base/services/charclass.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctleditint.h"
#include "engine/controls/ctlinti.h"
#include "engine/controls/ctlimecand.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctltext.h"

namespace {

// Holds one editable text and turns keys, mouse, clipboard and input method messages into changes
// of it. CtlEditProc creates the CEdit record, and Handle sends each frame message to the member
// that deals with it and the control's own messages to ControlMsg. Changes to the text end in
// Revalidate, which filters it, keeps it within the maximum and informs the input method; Redraw
// then leads to Build, which scrolls and draws. The text is stored with its terminator, which
// counts toward the maximum. One variable shared by the edits records which of them the input
// method serves.
const float SCROLL_STEP = 80;
const float CAPS_FADE_SECONDS = 0.15f;
const float IME_SIDE_PIXELS = 16;
const float IME_INSET_HEIGHTS = 1.2f;
const float CAPS_WARNING_WIDTH = 200;
const float CAPS_WARNING_INSET = 16;
const float MARGIN = 4;
const unsigned CHILD_STYLES = 0x120;  // hidden from hit tests, a popup of the edit
const unsigned TEXT_FLAGS = FRAME_TEXT_VCENTRE | FRAME_TEXT_ONE_LINE;

FrameId s_imeEdit;  // the edit that has the input method while focused

// The part of the text a caret and a selection are shown on.
struct Visual {
    // The caret, and the two ends of the selection, are indexes into the displayed text.
    unsigned caret;
    unsigned selA;
    unsigned selB;
    bool caretShown;
    bool blink;
};

// Works out what Build shows from the model's state. The caret is hidden when the field is
// read-only or a selection exists. A cue is not the user's text, so a focused field showing one
// puts the caret at 0 with no selection. The input method's composition replaces the usual caret
// with marks of its own.
Visual VisualState(const CEdit& e) {
    Visual v = {e.m_caret, e.m_anchor, e.m_caret, !e.m_readOnly && e.m_caret == e.m_anchor, false};
    if (e.CueShown() && FrameHasFocus(e.m_frameId)) {
        v = {0, 0, 0, !e.m_readOnly, false};
    } else if (e.m_composing) {
        v.caretShown = false;
        if (e.m_compositionTarget) {
            v.blink = true;
        } else {
            bool found = false;
            for (const EditClause& c : e.m_clauses) {
                if (c.attribute != 1 && c.attribute != 3)
                    continue;
                if (!found)
                    v.selA = c.min;
                v.selB = c.max;
                found = true;
            }
            if (!found)
                v.selA = v.selB = e.m_caret;
        }
    }
    return v;
}

// The tail is moved down together with the terminator. Erasing 2 characters at index 1 of "abcd"
// moves "d" and its terminator and takes the count from 5 to 3.
void EraseText(TArray<wchar_t>* text, unsigned at, unsigned chars) {
    ASSERT(at + chars <= text->Count());
    memmove(text->Ptr() + at, text->Ptr() + at + chars, (text->Count() - at - chars) * sizeof(wchar_t));
    text->Trunc(text->Count() - chars);
}

// The old count is kept because the tail to move is measured before the growth. The inserted text
// must lie outside the array, since the array is resized and shifted before the copy.
void InsertText(TArray<wchar_t>* text, unsigned at, const wchar_t insert[], unsigned chars) {
    const unsigned old = text->Count();
    ASSERT(at <= old);
    text->SetCount(old + chars);
    memmove(text->Ptr() + at + chars, text->Ptr() + at, (old - at) * sizeof(wchar_t));
    memcpy(text->Ptr() + at, insert, chars * sizeof(wchar_t));
}

CEdit* Edit(const FrameMsgHdr* hdr) {
    return CtlRecord<CEdit>(hdr);
}

}  // namespace

bool CtlEditIsBlank(wchar_t ch) {
    return (ch >= 9 && ch <= 13) || ch == 32;
}

// Returns the character to store, or 0 to drop it. The caller passes the last character kept and
// the next one in the source, because the title case and word rules depend on the neighbours.
wchar_t CtlEditFilter(wchar_t ch, wchar_t prev, wchar_t next, unsigned styles) {
    // Control characters become a space before any rule is applied, so in a single-line edit a
    // newline is treated as a blank from here on.
    if ((ch < 32 || ch == 127) && !(ch == 10 && (styles & CTL_EDIT_STYLE_MULTILINE)))
        ch = 32;
    const unsigned caseBits = styles & (CTL_EDIT_STYLE_LOWERCASE | CTL_EDIT_STYLE_UPPERCASE);
    if (caseBits == CTL_EDIT_STYLE_LOWERCASE)
        ch = CharToLowerAscii(ch);
    else if (caseBits == CTL_EDIT_STYLE_UPPERCASE)
        ch = CharToUpperAscii(ch);
    else if (caseBits)
        ch = (!prev || CtlEditIsBlank(prev)) ? CharToUpperAscii(ch) : CharToLowerAscii(ch);
    const unsigned rules = CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_NO_NEWLINE |
                           CTL_EDIT_STYLE_NO_WHITESPACE | CTL_EDIT_STYLE_NUMERIC;
    if (!(styles & rules))
        return ch;
    if ((styles & CTL_EDIT_STYLE_NO_NEWLINE) && ch == 10)
        return 0;
    if ((styles & CTL_EDIT_STYLE_NO_WHITESPACE) && CtlEditIsBlank(ch))
        return 0;
    // A run of blanks shrinks to one space: in "a  b" the first blank is dropped because another
    // follows, and the second is kept between a and b. A blank typed at the end stays, because the
    // terminator after it is not a blank. This comes before the letter and digit test, which would
    // refuse every space.
    if ((styles & CTL_EDIT_STYLE_MULTIWORD) && CtlEditIsBlank(ch)) {
        if (!prev || CtlEditIsBlank(prev) || CtlEditIsBlank(next))
            return 0;
        return 32;
    }
    if (!(styles & (CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC)))
        return ch;
    // With both styles set, a character passes if it is either a digit or a letter.
    if ((styles & CTL_EDIT_STYLE_NUMERIC) && ch >= L'0' && ch <= L'9')
        return ch;
    if ((styles & CTL_EDIT_STYLE_ALPHA) && CharIsLetter(ch))
        return ch;
    return 0;
}

// --- the model

CEdit::CEdit(FrameId frameId) : m_frameId(frameId) {
    // Even an empty text has its terminator, so reading the character at Length() is valid.
    m_text.Add(0);
}

// The shared id is set for any edit that gains the focus, so the style is tested as well.
bool CEdit::IsImeEdit() const {
    return s_imeEdit == m_frameId && (Styles() & CTL_EDIT_STYLE_ENABLE_IME);
}

// The index stays negative until the cue's decoded text has arrived, so a coded cue is never
// shown.
bool CEdit::CueShown() const {
    return Length() == 0 && !m_composing && m_cueIndex >= 0;
}

// The pointer holds only until the text, the cue or the star buffer changes. A password gives one
// star for each character, so indexes into the display are also indexes into the text.
const wchar_t* CEdit::DisplayText() {
    if (CueShown())
        return m_cue.Ptr() + m_cueIndex;
    if (!(Styles() & CTL_EDIT_STYLE_PASSWORD))
        return m_text.Ptr();
    m_display.SetCount(0);
    for (unsigned i = 0; i < Length(); ++i)
        m_display.Add(L'*');
    m_display.Add(0);
    return m_display.Ptr();
}

void CEdit::Redraw() {
    FrameInvalidateContent(m_frameId);
}

void CEdit::TellImeSelection() {
    if (IsImeEdit())
        CtlOsImeSetSelection(m_caret, m_caret, m_anchor);
}

// Counts how many characters can still go in, with the selection taken as already replaced. With a
// maximum of 10, "abcd" stored as 5 and 2 characters selected, the result is 10 + 2 - 5 = 7. It is
// signed because a composition may exceed the maximum.
int CEdit::Room() const {
    const unsigned selLength = SelMax() - SelMin();
    ASSERT_TEXT(selLength < m_text.Count(), "selLength < m_text.Count()");
    // A composition may run past the maximum until it is completed.
    ASSERT_TEXT(m_composing || m_text.Count() <= m_maxChars, "m_text.Count() <= m_maxChars");
    return (int)m_maxChars + (int)selLength - (int)m_text.Count();
}

// Brings the stored text back under the rules after a change. With caseAndWordOnly the filter is
// skipped unless a style that depends on neighbours is set, which is enough when the change
// brought in no unfiltered character. Text under composition is not filtered, only clipped.
void CEdit::Revalidate(bool caseAndWordOnly, bool tellIme) {
    const unsigned styles = Styles();
    bool changed = false;
    const unsigned wordStyles = CTL_EDIT_STYLE_LOWERCASE | CTL_EDIT_STYLE_UPPERCASE | CTL_EDIT_STYLE_MULTIWORD;
    if (!(caseAndWordOnly && !(styles & wordStyles)) && !m_composing) {
        TArray<wchar_t> kept(128);
        const unsigned length = Length();
        unsigned caret = m_caret, anchor = m_anchor;
        wchar_t prev = 0;
        for (unsigned i = 0; i < length; ++i) {
            // prev is the last character kept, not the last one read, so a dropped blank does not
            // count as a neighbour. At the last character the next one is the terminator.
            const wchar_t ch = CtlEditFilter(m_text[i], prev, m_text[i + 1], styles);
            if (ch) {
                kept.Add(ch);
                prev = ch;
                changed |= ch != m_text[i];
            } else {
                changed = true;
                // Each character dropped before the caret or the anchor moves that index down by
                // one. With the caret at 4 in "a  b", dropping the blank at index 1 leaves "a b"
                // with the caret at 3.
                caret -= i < m_caret;
                anchor -= i < m_anchor;
            }
        }
        if (changed) {
            kept.Add(0);
            m_text.Swap(kept);
            m_caret = caret;
            m_anchor = anchor;
        }
    }
    // The selected length is allowed on top of the maximum while a composition runs.
    const unsigned composition = m_composing ? SelMax() - SelMin() : 0;
    if (m_text.Count() > m_maxChars + composition) {
        // The array is cut to one less than the maximum so that the terminator fits again. A
        // maximum of 1 leaves just the terminator.
        m_text.SetCount(m_maxChars - 1);
        m_text.Add(0);
        m_caret = std::min(m_caret, Length());
        m_anchor = std::min(m_anchor, Length());
        changed = true;
    }
    // tellIme covers callers that have already changed the text themselves, where the filter may
    // find nothing more to change.
    if ((changed || tellIme) && IsImeEdit()) {
        CtlOsImeSetText(m_text.Ptr(), m_text.Count());
        CtlOsImeSetSelection(m_caret, m_caret, m_anchor);
    }
}

// The input method may answer with a new text during this call. Callers must read the caret, the
// selection and the room only after it.
void CEdit::CompleteComposition() {
    if (m_composing && s_imeEdit == m_frameId)
        FrameImeCommand(EDIT_IME_COMPLETE, 0, 0);
}

// Leaves caret and anchor together at the lower end. Revalidate is needed even for a deletion,
// since it can bring two blanks together: taking b out of "a b c" leaves two spaces, which the
// word style reduces to one. No notification is sent; that is left to the caller.
void CEdit::DeleteSelection() {
    const unsigned min = SelMin(), max = SelMax(), length = Length();
    ASSERT_TEXT(min <= max, "clip.min <= clip.max");
    ASSERT_TEXT(max <= length, "clip.max <= length");
    if (max > min)
        EraseText(&m_text, min, max - min);
    m_caret = m_anchor = min;
    Revalidate(true, true);
    Redraw();
}

void CEdit::InsertChar(wchar_t ch) {
    if (m_readOnly)
        return;
    const unsigned styles = Styles();
    if (styles & CTL_EDIT_STYLE_PASSWORD)
        ShowCapsWarning(false);
    // The input method may answer the completion at once with a text that
    // fills the field: the room is worked out after it.
    CompleteComposition();
    if (Room() <= 0)
        return;
    // Filtered before the selection is deleted, so a refused character leaves the selected text in
    // place.
    ch = CtlEditFilter(ch, m_caret ? m_text[m_caret - 1] : 0, m_text[m_caret], styles);
    if (!ch)
        return;
    if (m_caret != m_anchor)
        DeleteSelection();
    const unsigned sourceLen = Length();
    ASSERT_TEXT(sourceLen + 1 < m_maxChars, "(sourceLen + 1) < maxCharCount");
    ASSERT_TEXT(m_caret <= sourceLen, "index <= sourceLen");
    m_text.Insert(m_caret, ch);
    // Moving the anchor along with the caret leaves no selection. Both are set before Revalidate,
    // which may shift them.
    m_anchor = ++m_caret;
    Revalidate(true, true);
    Redraw();
    // The notification comes last because its handler may destroy the edit; no member is touched
    // after it.
    FrameNotify(m_frameId, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
}

// Answers true only if something was put on the clipboard. Cutting depends on this answer, so a
// password can be neither copied nor cut.
bool CEdit::Copy() {
    if (Styles() & CTL_EDIT_STYLE_PASSWORD)
        return false;
    if (CueShown()) {
        ClipboardSetText(m_cue.Ptr() + m_cueIndex);
        return true;
    }
    if (m_caret == m_anchor)
        return false;
    TArray<wchar_t> selected;
    selected.Assign(m_text.Ptr() + SelMin(), SelMax() - SelMin());
    // The selected part has no terminator of its own, and the clipboard call takes a terminated
    // string.
    selected.Add(0);
    ClipboardSetText(selected.Ptr());
    return true;
}

// Sends no change notification; the result tells the key handler whether AfterKey has to send one.
bool CEdit::Paste() {
    if (m_readOnly || (Styles() & CTL_EDIT_STYLE_NO_PASTE))
        return false;
    CompleteComposition();
    const int room = Room();
    if (room <= 0)
        return false;
    TArray<wchar_t> clip;
    // The size passed includes the terminator, so at most room characters come back. With a
    // maximum of 10 and "abcd" stored, room is 5, and 4 + 5 characters with the terminator fill
    // the field exactly.
    const wchar_t* text = ClipboardGetText((unsigned)room + 1, &clip);
    const unsigned insertLen = StrLen(text);
    const unsigned min = SelMin();
    EraseText(&m_text, min, SelMax() - min);
    m_caret = m_anchor = min;
    const unsigned sourceLen = Length();
    ASSERT_TEXT(sourceLen + insertLen < m_maxChars, "(sourceLen + insertLen) < maxCharCount");
    ASSERT_TEXT(m_caret <= sourceLen, "index <= sourceLen");
    InsertText(&m_text, m_caret, text, insertLen);
    m_caret = m_anchor = m_caret + insertLen;
    // The clipboard text goes in unfiltered, so the full filter runs over the whole text here. The
    // caret already stands behind the inserted part and is shifted for every character dropped.
    Revalidate(false, true);
    Redraw();
    return true;
}

// Skips the blanks to the left first and then the word. From the end of "ab cd ", index 6, it
// passes the blank to 5 and stops at 3, the start of "cd".
unsigned CEdit::WordLeft(unsigned index) const {
    while (index && CtlEditIsBlank(m_text[index - 1]))
        --index;
    while (index && !CtlEditIsBlank(m_text[index - 1]))
        --index;
    return index;
}

// Skips the rest of the word and then the blanks after it, so it stops at the start of the next
// word: from 0 in "ab cd" it goes to 2 and then 3.
unsigned CEdit::WordRight(unsigned index) const {
    const unsigned length = Length();
    while (index < length && !CtlEditIsBlank(m_text[index]))
        ++index;
    while (index < length && CtlEditIsBlank(m_text[index]))
        ++index;
    return index;
}

// --- keys

bool CEdit::SingleLineKey(const FrameMsgKey& key, EditKeyResult* r) {
    const bool ctrl = (key.modifiers & EDIT_MOD_CTRL) != 0, shift = (key.modifiers & EDIT_MOD_SHIFT) != 0;
    const unsigned length = Length();
    // Moves the caret and takes the anchor along unless shift is held, so shift extends the
    // selection from where it began.
    auto move = [&](unsigned caret) {
        m_caret = caret;
        if (!shift)
            m_anchor = caret;
        r->caretMoved = true;
    };
    // The result is true for a key this switch deals with and false for others. What remains to be
    // done is recorded in r and carried out by AfterKey.
    switch (key.key) {
    case EDIT_KEY_CAPS_LOCK:
        if (Styles() & CTL_EDIT_STYLE_PASSWORD)
            ShowCapsWarning(FrameGetAsyncKeyState(EDIT_KEY_CAPS_LOCK));
        break;
    case EDIT_KEY_ESCAPE:
        r->noRedraw = true;
        FrameNotify(m_frameId, CTL_EDIT_NOTIFY_ESCAPE, 0, nullptr);
        break;
    case EDIT_KEY_BACKSPACE:
    case EDIT_KEY_DELETE:
        if (m_readOnly)
            break;
        if (m_caret != m_anchor) {
            DeleteSelection();
        } else if (key.key == EDIT_KEY_BACKSPACE ? m_caret > 0 : m_caret < length) {
            // Backspace removes the character before the caret and delete the one after it; either
            // way the caret ends where the character was.
            const unsigned at = key.key == EDIT_KEY_BACKSPACE ? m_caret - 1 : m_caret;
            EraseText(&m_text, at, 1);
            m_caret = m_anchor = at;
            Revalidate(true, true);
        }
        r->textChanged = true;
        break;
    case EDIT_KEY_RETURN:
    case EDIT_KEY_PAD_RETURN:
        r->noRedraw = true;
        FrameNotify(m_frameId, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
        break;
    case EDIT_KEY_TAB:
        r->noRedraw = true;
        FrameNotify(m_frameId, CTL_EDIT_NOTIFY_TAB, 0, nullptr);
        break;
    case EDIT_KEY_END: move(length); break;
    case EDIT_KEY_HOME: move(0); break;
    case EDIT_KEY_LEFT:
        if (ctrl)
            move(WordLeft(m_caret));
        else if (m_caret != m_anchor && !shift)
            move(SelMin());
        else
            move(m_caret ? m_caret - 1 : 0);
        break;
    case EDIT_KEY_RIGHT:
        if (ctrl)
            move(WordRight(m_caret));
        else if (m_caret != m_anchor && !shift)
            move(SelMax());
        else
            move(m_caret < length ? m_caret + 1 : length);
        break;
    case EDIT_KEY_A:
        if (!ctrl)
            return false;
        m_caret = length;
        m_anchor = 0;
        r->caretMoved = true;
        break;
    case EDIT_KEY_C:
        if (!ctrl)
            return false;
        Copy();
        break;
    case EDIT_KEY_V:
        if (!ctrl)
            return false;
        r->textChanged = Paste();
        break;
    case EDIT_KEY_X:
        if (!ctrl)
            return false;
        // Read-only is tested first, so a refused cut does not touch the clipboard. A failed copy
        // deletes nothing.
        if (!m_readOnly && Copy()) {
            DeleteSelection();
            r->textChanged = true;
        }
        break;
    default: return false;
    }
    return true;
}

void CEdit::AfterKey(const EditKeyResult& r) {
    // The id is copied because the change notification may destroy the edit; after that only the
    // local copy may be used until it proves valid.
    const FrameId id = m_frameId;
    if (!FrameIsValid(id))
        return;
    if (r.textChanged) {
        FrameNotify(id, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
        if (!FrameIsValid(id))
            return;
    }
    if (!r.noRedraw) {
        Redraw();
        FrameContentSizeChanged(id);
    }
    if (r.caretMoved)
        TellImeSelection();
}

void CEdit::KeyDown(const FrameMsgKey& key) {
    // Combinations with Alt are left to the base procedure.
    if (key.modifiers & EDIT_MOD_ALT)
        return;
    EditKeyResult r = {};
    if (SingleLineKey(key, &r))
        AfterKey(r);
}

// --- mouse

void CEdit::MouseDown(const FrameMsgMouse& mouse) {
    // A click during a composition only completes it, because the text and the caret may change as
    // a result.
    if (m_composing) {
        CompleteComposition();
        return;
    }
    if (mouse.button != 0)
        return;
    // Kept so that the mouse move case can tell a real drag from a move message without motion.
    m_press = {mouse.x, mouse.y};
    if (mouse.doubleClick & 1) {
        // The anchor is taken from the old caret before the caret itself moves. In "ab cd" with
        // the caret at 4 this selects 3 to 5; with the caret at 1 it selects 0 to 3, including the
        // blank after the word.
        m_anchor = WordLeft(m_caret);
        m_caret = WordRight(m_caret);
    } else {
        HitTest({mouse.x, mouse.y});
        if (!(mouse.modifiers & EDIT_MOD_SHIFT))
            m_anchor = m_caret;
    }
    Redraw();
    TellImeSelection();
}

// Measures the first characters on one line without a width limit. They are copied because the
// measuring call needs a terminator right after them.
float CEdit::TextWidth(const wchar_t text[], unsigned chars) const {
    if (!chars)
        return 0;
    TArray<wchar_t> prefix;
    prefix.Assign(text, chars);
    prefix.Add(0);
    FrameRect bounds;
    FrameTextParams params = {FRAME_TEXT_PARAM_BOUNDS, &bounds, nullptr, nullptr, nullptr};
    FrameMeasureText(m_frameId, prefix.Ptr(), FRAME_TEXT_ONE_LINE, {0, 0, CTL_TEXT_NO_LIMIT, CTL_TEXT_NO_LIMIT}, FRAME_TEXT_STYLE_DEFAULT,
                     &params);
    return bounds.x1 > bounds.x0 ? bounds.x1 - bounds.x0 : 0;
}

// The index in text whose edge lies nearest x, the text starting at 0.
static unsigned NearestIndex(const CEdit& e, const wchar_t text[], unsigned chars, float x) {
    float left = 0;
    for (unsigned i = 0; i < chars; ++i) {
        const float right = e.TextWidth(text, i + 1);
        // The nearer edge wins and a tie goes to the left one. With characters 10 wide, x = 14
        // gives index 1 and x = 16 gives index 2.
        if (x < right)
            return x - left <= right - x ? i : i + 1;
        left = right;
    }
    return chars;
}

bool CEdit::HitTest(FrameVec2 point) {
    // Turns the client position into a distance from the start of the text. With the text scrolled
    // to -80, a point at 30 lies 110 into it.
    const float x = point.x - m_scroll;
    const FrameRect margins = FrameGetMargins(m_frameId);
    FrameVec2 size;
    FrameGetGeometry(m_frameId, nullptr, &size, nullptr, nullptr);
    const float clientWidth = size.x - margins.x0 - margins.x1;
    if (CueShown() || x <= 0)
        m_caret = 0;
    else if (point.x > clientWidth)
        m_caret = Length();
    else
        m_caret = NearestIndex(*this, DisplayText(), Length(), x);
    return true;
}

// Puts the caret at the end with no selection, and sends no change notification itself.
void CEdit::SetText(const wchar_t text[]) {
    m_text.Assign(text, StrLen(text) + 1);
    m_caret = m_anchor = Length();
    CompleteComposition();
    Revalidate(false, true);
    Redraw();
}

void CEdit::Created() {
    FrameSetScrollOffset(m_frameId, {0, 0});
}

// --- drawing

uint32_t CEdit::FillColour(FrameId frameId, unsigned fill) {
    static const uint32_t CLAUSES[] = {0x80c8c832, 0xff64c864, 0x8064c864, 0xff32c8c8,
                                       0x80fa3232, 0x4032c8c8, 0x40c8c832};
    switch (fill) {
    case CTL_EDIT_FILL_FACE:
        return FrameHasFocus(frameId) && !CtlEditIsReadOnly(frameId) ? CTL_EDIT_FACE_FOCUSED : CTL_EDIT_FACE;
    case CTL_EDIT_FILL_CARET: return CTL_EDIT_CARET_COLOR;
    case CTL_EDIT_FILL_ATTRIBUTE + 1: return 0x80fa3232;
    case CTL_EDIT_FILL_SELECTION: return CTL_EDIT_SELECTION_COLOR;
    default:
        if (fill >= CTL_EDIT_FILL_CLAUSE && fill < CTL_EDIT_FILL_CLAUSE + std::size(CLAUSES))
            return CLAUSES[fill - CTL_EDIT_FILL_CLAUSE];
        return 0;
    }
}

void CEdit::ForEachMark(unsigned from, unsigned to, const std::function<void(unsigned, unsigned, unsigned)>& mark) const {
    to = std::min(to, Length());
    // Trims a mark to the requested range and drops it when nothing is left.
    auto clipped = [&](unsigned a, unsigned b, unsigned fill) {
        a = std::max(a, from);
        b = std::min(b, to);
        if (a < b)
            mark(a, b, fill);
    };
    const unsigned count = std::min(m_attributes.Count(), to);
    // Equal neighbouring attributes become one mark, and 0 means none. The values 0, 2, 2, 0, 3
    // give a mark over 1 to 3 for attribute 2 and one over 4 to 5 for attribute 3.
    for (unsigned i = from; i < count;) {
        unsigned j = i + 1;
        while (j < count && m_attributes[j] == m_attributes[i])
            ++j;
        if (m_attributes[i])
            clipped(i, j, CTL_EDIT_FILL_ATTRIBUTE + m_attributes[i]);
        i = j;
    }
    for (const EditClause& c : m_clauses)
        clipped(c.min, c.max, CTL_EDIT_FILL_CLAUSE + std::min(c.attribute, 6u));
}

void CEdit::Build(const FrameMsgBuildContent& msg) {
    const FrameId id = m_frameId;
    const wchar_t* display = DisplayText();
    const unsigned chars = StrLen(display);
    const Visual v = VisualState(*this);
    const float fontH = FrameGetFontHeight(id);
    // While the input method has a symbol to show, the text starts 1.2 font heights in, which
    // leaves the left side free for it.
    const float x0 = m_imeKind ? IME_INSET_HEIGHTS * fontH : 0;
    const float width = msg.clientWidth, height = msg.clientHeight;

    const float textW = TextWidth(display, chars);
    const float caretX = TextWidth(display, std::min(v.caret, chars));
    const float endX = TextWidth(display, std::min(v.selA, chars));
    if (width - x0 <= textW) {
        // Scrolls in steps of 80 until the point is in view. The caret is handled last, so it wins
        // if both ends cannot be shown. With width 200, text 300 wide and the caret at 290, the
        // excess of 90 needs two steps, giving -160; the clamp then makes it -100, where the text
        // ends at the right edge.
        for (float p : {endX, caretX}) {
            const float at = m_scroll + p;
            if (at > width)
                m_scroll -= std::ceil((at - width) / SCROLL_STEP) * SCROLL_STEP;
            else if (at < x0)
                m_scroll += std::ceil((x0 - at) / SCROLL_STEP) * SCROLL_STEP;
        }
        // The condition above ensures that the lower bound does not exceed the upper one, which
        // std::clamp requires.
        m_scroll = std::clamp(m_scroll, width - textW, x0);
    } else {
        m_scroll = x0;
    }

    FrameMsgText text = {display, TEXT_FLAGS, {m_scroll, 0, width, height}, FRAME_TEXT_STYLE_DEFAULT, 0, 0, 0,
                         nullptr};
    // Drawing goes through the control's own message, so a class on top can alter the text. Its
    // handler might destroy the edit, hence the check before any member is used again.
    FrameSendMsg(id, CTL_EDIT_MSG_DRAW_TEXT, &text, nullptr);
    if (!FrameIsValid(id))
        return;

    // Centres a band one font height tall: a height of 30 with a font of 20 gives 5 to 25.
    const float lineY0 = std::max(0.0f, (height - fontH) / 2), lineY1 = std::min(height, lineY0 + fontH);
    // The caret may lie on either side of the anchor, so the smaller position is the left edge.
    // Both edges are cut to the visible client.
    const float selX0 = std::max(0.0f, m_scroll + std::min(caretX, endX));
    const float selX1 = std::min(width, m_scroll + std::max(caretX, endX));
    if (v.selA != v.caret && selX1 > selX0)
        FrameAddFill(id, CTL_EDIT_FILL_SELECTION, 0, {selX0, lineY0, selX1, lineY1},
                     v.blink ? FRAME_LAYER_CARET : EDIT_LAYER_SELECTION);
    if (v.caretShown) {
        const float pixel = FrameGetPixelSize();
        // The caret is 2 pixels wide and straddles the character edge. At the end of a full field
        // 100 wide with pixels of 1 it would start at 99; the clamp moves it to 98, so both pixels
        // stay visible.
        float bx = m_scroll + caretX - pixel;
        bx = std::clamp(bx, 0.0f, std::max(0.0f, width - 2 * pixel));
        FrameAddFill(id, CTL_EDIT_FILL_CARET, 0, {bx, lineY0, bx + 2 * pixel, lineY1}, FRAME_LAYER_CARET);
    }
    if (m_imeKind) {
        const float side = std::max(fontH, IME_SIDE_PIXELS * FrameGetPixelSize());
        const float y = (msg.frame.y1 - side) / 2;
        FrameAddFill(id, CTL_EDIT_FILL_IME, 0, {1, y, 1 + side, y + side}, EDIT_LAYER_IME);
        // Recorded before PlaceImeWindows, which places the child windows and the input method's
        // own rectangle by it.
        m_imeAnchor = {m_scroll + caretX, lineY0};
        PlaceImeWindows();
    }
    ForEachMark(0, chars, [&](unsigned from, unsigned to, unsigned fill) {
        const float a = std::max(0.0f, m_scroll + TextWidth(display, from));
        const float b = std::min(width, m_scroll + TextWidth(display, to));
        if (b > a)
            FrameAddFill(id, fill, 0, {a, lineY0, b, lineY1}, EDIT_LAYER_MARKS);
    });
}

// Called from Build when the caret may have moved and from the layout when the children may have
// changed size. It relies on the anchor of the last Build.
void CEdit::PlaceImeWindows() {
    FrameVec2 size;
    FrameGetGeometry(m_frameId, nullptr, &size, nullptr, nullptr);
    float x = m_imeAnchor.x;
    // The reading window is placed first and the candidates start at its right edge. Each is
    // pushed left to stay within the edit: at 150 in an edit 200 wide, a window 80 wide goes to
    // 120. Their tops touch the bottom of the text line.
    for (unsigned code : {CTL_EDIT_CHILD_READING, CTL_EDIT_CHILD_CANDIDATES}) {
        const FrameId child = FrameGetChild(m_frameId, code);
        if (!child)
            continue;
        const FrameVec2 s = FrameMeasureUnbounded(child);
        const float at = std::max(0.0f, std::min(x, size.x - s.x));
        FrameSetRect(child, {at, m_imeAnchor.y - s.y}, s);
        x = at + s.x;
    }
    if (IsImeEdit()) {
        // Window pixels grow downward from the top of the root.
        const FrameVec2 origin = FrameMapPoint(m_frameId, m_imeAnchor, 0);
        const float pixel = FrameGetPixelSize(), rootH = FrameGetRootSize().y;
        // With a root 600 high, pixels of 1 and the anchor at y = 100, bottom is 600 - 100 = 500;
        // a font of 20 puts top at 480.
        const int left = (int)std::lround(origin.x / pixel), bottom = (int)std::lround((rootH - origin.y) / pixel);
        const int top = bottom - (int)std::lround(FrameGetFontHeight(m_frameId) / pixel);
        CtlOsImeSetTextRect(left, top, left + 1, bottom);
    }
}

// --- focus, input method and the Caps Lock warning

void CEdit::ShowCapsWarning(bool show) {
    const FrameId id = m_frameId;
    FrameId warning = FrameGetChild(id, CTL_EDIT_CHILD_CAPS_WARNING);
    // Hiding fades the warning out and lets the end of the fade destroy it.
    if (!show) {
        if (warning)
            FrameFadeOpacity(warning, 1, 0, CAPS_FADE_SECONDS, FRAME_FADE_DESTROY);
        return;
    }
    if (!warning) {
        // Zero-filled, so if nobody supplies a text no warning is created. The supplied procedure
        // is optional and is put on top of the plain text control.
        CtlEditCapsWarning caps = {};
        FrameSendMsg(id, CTL_EDIT_MSG_GET_CAPS_WARNING, nullptr, &caps);
        if (!caps.codedText || !FrameIsValid(id))
            return;
        warning = FrameCreate(id, CHILD_STYLES, CTL_EDIT_CHILD_CAPS_WARNING, CtlTextProc, (uintptr_t)&caps.codedText);
        if (caps.proc)
            FramePushClass(warning, caps.proc, 0);
        FrameSetDepthLayer(warning, 1);
        // The warning gets its size and place in the layout message, so a newly created one needs
        // a layout.
        FrameInvalidateLayout(id);
    }
    FrameFadeOpacity(warning, 0, 1, CAPS_FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
}

void CEdit::Focus(bool gained) {
    const FrameId id = m_frameId;
    const unsigned styles = Styles();
    if (gained) {
        s_imeEdit = id;
        if (styles & CTL_EDIT_STYLE_PASSWORD)
            ShowCapsWarning(FrameGetAsyncKeyState(EDIT_KEY_CAPS_LOCK));
        // Gaining the focus selects the whole text, unless the field is read-only or its style
        // keeps the selection.
        if (!m_readOnly && !(styles & CTL_EDIT_STYLE_KEEP_SELECTION)) {
            m_anchor = 0;
            m_caret = Length();
        }
        Redraw();
        FrameNotify(id, CTL_EDIT_NOTIFY_FOCUS_GAINED, 0, nullptr);
        // Checked after the notification, which may have destroyed the edit. The open flag pairs
        // each enable with one disable when the focus is lost.
        if (FrameIsValid(id) && (styles & CTL_EDIT_STYLE_ENABLE_IME)) {
            if (!m_imeOpen) {
                FrameImeCommand(EDIT_IME_ENABLE, 0, 0);
                m_imeOpen = true;
            }
            CtlOsImeSetText(m_text.Ptr(), m_text.Count());
            CtlOsImeSetSelection(m_caret, m_caret, m_anchor);
        }
        return;
    }
    // Another edit may already have taken the input method over, so the id is cleared only if it
    // is still this one.
    if (s_imeEdit == id)
        s_imeEdit = 0;
    if (styles & CTL_EDIT_STYLE_PASSWORD)
        ShowCapsWarning(false);
    if (m_imeOpen) {
        // The composition is cancelled and its state dropped before the input method is disabled;
        // otherwise the next focus would find a composition that no longer runs.
        if (m_composing) {
            FrameImeCommand(EDIT_IME_CANCEL, 0, 0);
            m_composing = 0;
            m_clauses.Clear();
        }
        if (const FrameId candidates = FrameGetChild(id, CTL_EDIT_CHILD_CANDIDATES)) {
            FrameDestroy(candidates);
            FrameImeCommand(EDIT_IME_CLOSE_CANDIDATES, 0, 0);
        }
        if (const FrameId reading = FrameGetChild(id, CTL_EDIT_CHILD_READING))
            FrameDestroy(reading);
        FrameImeCommand(EDIT_IME_DISABLE, 0, 0);
        m_imeOpen = false;
        // Clearing the kind also removes the symbol and its inset, so the text moves back at the
        // redraw.
        m_imeOpenWord = m_imeKind = 0;
        Redraw();
        FrameNotify(id, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
        if (!FrameIsValid(id))
            return;
    }
    if (!(styles & CTL_EDIT_STYLE_KEEP_SELECTION))
        m_anchor = m_caret;
    Redraw();
    FrameNotify(id, CTL_EDIT_NOTIFY_FOCUS_LOST, 0, nullptr);
}

// Takes the input method's version of the whole field, not just the part being composed, so the
// stored text is replaced. It is ignored while the field is read-only or the input method has no
// kind set.
void CEdit::Composition(const FrameMsgImeComposition& msg) {
    if (m_readOnly || !m_imeKind || !msg.text || !msg.chars)
        return;
    // Set before Revalidate, which filters the text only if the composition is over.
    m_composing = msg.words[3];
    m_compositionTarget = msg.words[4];
    // The input method sends the whole text with its terminator.
    unsigned chars = msg.chars;
    while (chars && msg.text[chars - 1] == 0)
        --chars;
    m_text.Assign(msg.text, chars);
    m_text.Add(0);
    // The indexes come from outside and are held within the new text, since later code uses them
    // unchecked.
    m_caret = std::min(msg.words[0], Length());
    m_anchor = std::min(msg.words[1], Length());
    m_clauses.Clear();
    for (unsigned i = 0; msg.attributes && i < msg.attributeFlag; ++i) {
        uint32_t w[3];
        // A clause is three 32-bit words: start, end and attribute. They are copied bytewise out
        // of the message, so the source needs no alignment.
        memcpy(w, msg.attributes + 12 * i, sizeof(w));
        m_clauses.Add({std::min(w[0], Length()), std::min(w[1], Length()), w[2]});
    }
    Revalidate(true, true);
    Redraw();
    FrameNotify(m_frameId, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
}

// --- the procedure

namespace {

void ControlMsg(const FrameMsgHdr* hdr, CEdit* e, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case CTL_EDIT_MSG_IS_READ_ONLY:
        ASSERT_TEXT(p2, "readOnly");
        *(unsigned*)p2 = e->m_readOnly;
        break;
    case CTL_EDIT_MSG_GET_TEXT: {
        wchar_t* buffer = (wchar_t*)p2;
        const unsigned size = (unsigned)(uintptr_t)p1;
        if (!buffer || !size)
            break;
        StrCopy(buffer, e->m_text.Ptr(), size);
        // The filter lets a blank stand at the end so that another word can be typed. It is
        // removed from the copy here, and the length message leaves it out too: "ab " is reported
        // as "ab" with length 2.
        const unsigned copied = StrLen(buffer);
        if ((hdr->styles & CTL_EDIT_STYLE_MULTIWORD) && copied && CtlEditIsBlank(buffer[copied - 1]))
            buffer[copied - 1] = 0;
        break;
    }
    case CTL_EDIT_MSG_GET_LENGTH: {
        ASSERT_TEXT(p2, "textLen");
        ASSERT_TEXT(e->m_text.Count(), "m_text.Count()");
        unsigned length = e->Length();
        if ((hdr->styles & CTL_EDIT_STYLE_MULTIWORD) && length && CtlEditIsBlank(e->m_text[length - 1]))
            --length;
        *(unsigned*)p2 = length;
        break;
    }
    case CTL_EDIT_MSG_SET_ATTRIBUTES: {
        const CtlEditAttributes* a = (const CtlEditAttributes*)p1;
        // Setting the same attributes again causes no redraw. With a count of 0 the comparison is
        // skipped, so the values pointer is not read.
        if (a->count == e->m_attributes.Count() &&
            (!a->count || !memcmp(a->values, e->m_attributes.Ptr(), a->count * sizeof(uint32_t))))
            break;
        if (a->count)
            e->m_attributes.Assign(a->values, a->count);
        else
            e->m_attributes.Clear();
        e->Redraw();
        break;
    }
    case CTL_EDIT_MSG_SET_MAX_CHARS: {
        const unsigned count = (unsigned)(uintptr_t)p1;
        ASSERT_TEXT(count >= 1, "charCount >= 1");
        // The count includes the terminator, so 11 allows 10 characters. A text that is already
        // too long is cut at once, without a change notification.
        e->m_maxChars = count;
        if (e->m_text.Count() > count) {
            e->Revalidate(false, false);
            e->Redraw();
        }
        break;
    }
    case CTL_EDIT_MSG_SET_READ_ONLY:
        // The composition is completed while the field can still be edited; Composition ignores
        // messages once the field is read-only.
        e->CompleteComposition();
        e->m_readOnly = p1 != nullptr;
        e->Redraw();
        FrameContentSizeChanged(id);
        break;
    case CTL_EDIT_MSG_SET_CUE: {
        const wchar_t* coded = (const wchar_t*)p1;
        // Hides the old cue at once. A new one appears when its decoded text arrives, and it is
        // requested again after a change of the UI scale.
        e->m_cueIndex = -1;
        if (coded && *coded) {
            FrameRegisterBroadcast(id, FRAME_MSG_UI_SCALE);
            e->m_cue.Assign(coded, StrLen(coded) + 1);
            FrameRequestText(id, e->m_cue.Ptr(), 0);
        } else {
            e->m_cue.Clear();
            e->Redraw();
        }
        break;
    }
    case CTL_EDIT_MSG_SET_SELECTION: {
        const CtlEditSelection* s = (const CtlEditSelection*)p1;
        // The index of the terminator is allowed, as the place after the last character: "abc"
        // accepts 0 to 3.
        ASSERT_TEXT(s->caret < e->m_text.Count(), "selection.cursorIndex < m_text.Count()");
        ASSERT_TEXT(s->anchor < e->m_text.Count(), "selection.selectionTermIndex < m_text.Count()");
        e->m_caret = s->caret;
        e->m_anchor = s->anchor;
        e->Redraw();
        e->TellImeSelection();
        break;
    }
    case CTL_EDIT_MSG_SET_TEXT: e->SetText((const wchar_t*)p1); break;
    case CTL_EDIT_MSG_DRAW_TEXT: FrameAddTextEx(id, *(const FrameMsgText*)p1); break;
    default: break;
    }
}

void ImeWindow(const FrameMsgHdr* hdr, unsigned code, bool procCandidates, void* payload) {
    FrameId child = FrameGetChild(hdr->frameId, code);
    if (!child) {
        // The standard procedures are filled in first and then offered to the control's classes,
        // so a class can replace just those it wants.
        CtlEditProcs procs = {CtlImeCandProc, CtlImeReadingProc, CtlScrollProc};
        FrameSendMsg(hdr->frameId, CTL_EDIT_MSG_GET_PROCS, nullptr, &procs);
        child = FrameCreate(hdr->frameId, CHILD_STYLES, code, procCandidates ? procs.candidates : procs.reading, 0);
    }
    // A window created just now and one already open get the payload the same way, so the first
    // message also fills a new window.
    if (child)
        FrameSendMsg(child, FRAME_MSG_EX, payload, nullptr);
}

// Returns false when the message is not passed on.
bool Handle(const FrameMsgHdr* hdr, CEdit* e, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_FILL: {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        ASSERT(fill->fill != CTL_EDIT_FILL_ATTRIBUTE);
        FrameRect rect = fill->rect;
        // The face is drawn 1 unit inside the frame on each side.
        if (fill->fill == CTL_EDIT_FILL_FACE)
            rect = {rect.x0 + 1, rect.y0 + 1, rect.x1 - 1, rect.y1 - 1};
        if (const uint32_t colour = CEdit::FillColour(id, fill->fill))
            CtlAddSolidQuad(id, rect, colour, fill->layer);
        return false;
    }
    case FRAME_MSG_CHAR: e->InsertChar((wchar_t)((const FrameMsgKey*)p1)->key); break;
    case FRAME_MSG_BUILD_CONTENT: e->Build(*(const FrameMsgBuildContent*)p1); break;
    case FRAME_MSG_CREATED: e->Created(); break;
    case FRAME_MSG_GET_MARGINS:
        ASSERT_TEXT(p2, "param");
        *(FrameRect*)p2 = {MARGIN, MARGIN, MARGIN, MARGIN};
        return false;
    case FRAME_MSG_IME_CANDIDATE_OPEN:
        if (const FrameId candidates = FrameGetChild(id, CTL_EDIT_CHILD_CANDIDATES))
            FrameSendMsg(candidates, FRAME_MSG_EX, p1, nullptr);
        break;
    case FRAME_MSG_IME_CANDIDATE_CLOSE:
        if (const FrameId candidates = FrameGetChild(id, CTL_EDIT_CHILD_CANDIDATES))
            FrameDestroy(candidates);
        break;
    case FRAME_MSG_IME_CANDIDATE_CHANGE:
        ImeWindow(hdr, CTL_EDIT_CHILD_CANDIDATES, true, p1);
        FrameInvalidateLayout(id);
        break;
    case FRAME_MSG_IME_STATE: {
        const FrameMsgImeState* state = (const FrameMsgImeState*)p1;
        if (state->openWord != e->m_imeOpenWord || state->kind != e->m_imeKind) {
            e->m_imeOpenWord = state->openWord;
            e->m_imeKind = state->kind;
            e->Redraw();
        }
        break;
    }
    case FRAME_MSG_IME_READING_CLOSE:
        if (const FrameId reading = FrameGetChild(id, CTL_EDIT_CHILD_READING))
            FrameDestroy(reading);
        break;
    case FRAME_MSG_IME_READING:
        ImeWindow(hdr, CTL_EDIT_CHILD_READING, false, p1);
        FrameInvalidateLayout(id);
        break;
    case FRAME_MSG_IME_SELECTION: {
        const FrameMsgImeSelection* s = (const FrameMsgImeSelection*)p1;
        e->m_caret = std::min(s->caret, e->Length());
        // The caret may be at either end of the selection, and the anchor takes the other. For a
        // selection from 2 to 5, a caret at 2 gives the anchor 5 and a caret at 5 gives 2.
        e->m_anchor = std::min(s->caret == s->selStart ? s->selEnd : s->selStart, e->Length());
        e->Redraw();
        break;
    }
    case FRAME_MSG_IME_COMPOSITION: e->Composition(*(const FrameMsgImeComposition*)p1); break;
    case FRAME_MSG_KEY_DOWN: e->KeyDown(*(const FrameMsgKey*)p1); break;
    case FRAME_MSG_FOCUS: e->Focus(p1 != nullptr); break;
    case FRAME_MSG_MOUSE_DOWN: e->MouseDown(*(const FrameMsgMouse*)p1); break;
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
        const float dx = mouse->x - e->m_press.x, dy = mouse->y - e->m_press.y;
        // A move message without real motion is ignored, so it cannot undo the word that a double
        // click has just selected.
        if (!e->m_composing && (mouse->buttonState & 1) && dx * dx + dy * dy > 1.1920929e-7f) {
            const unsigned before = e->m_caret;
            if (e->HitTest({mouse->x, mouse->y}) && e->m_caret != before) {
                e->Redraw();
                e->TellImeSelection();
            }
        }
        break;
    }
    case FRAME_MSG_MOUSE_WHEEL: e->Wheel(*(const FrameMsgMouse*)p1); break;
    case FRAME_MSG_CHILD_NOTIFY: e->ChildNotify(*(const FrameMsgNotify*)p1); break;
    case FRAME_MSG_LAYOUT: {
        if (const FrameId warning = FrameGetChild(id, CTL_EDIT_CHILD_CAPS_WARNING)) {
            FrameVec2 size;
            FrameGetGeometry(id, nullptr, &size, nullptr, nullptr);
            const FrameVec2 s = FrameMeasure(warning, {CAPS_WARNING_WIDTH, 0});
            // The warning ends 16 units from the edit's right side, level with its top. In an edit
            // 300 wide a warning 120 wide starts at 164.
            FrameSetRect(warning, {size.x - CAPS_WARNING_INSET - s.x, size.y - s.y}, s);
        }
        e->LayoutChildren(*(const FrameMsgLayout*)p1);
        e->PlaceImeWindows();
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* m = (const FrameMsgMeasure*)p1;
        const wchar_t* display = e->DisplayText();
        // An empty display is measured as one font height each way, so the field does not
        // collapse.
        if (!*display) {
            const float h = FrameGetFontHeight(id);
            *m->result = {h, h};
        } else {
            *m->result = FrameMeasureText(id, display, FRAME_TEXT_ONE_LINE, {0, 0, m->innerWidth, m->innerHeight},
                                          FRAME_TEXT_STYLE_DEFAULT);
        }
        break;
    }
    case FRAME_MSG_TEXT_STYLE:
        e->Redraw();
        FrameContentSizeChanged(id);
        break;
    case FRAME_MSG_TEXT_READY: {
        const FrameMsgTextReady* ready = (const FrameMsgTextReady*)p1;
        // The cue is requested with param 0. It may have been removed since then, in which case
        // the answer is dropped.
        if (ready->param != 0 || !e->m_cue.Count())
            break;
        const unsigned coded = StrLen(e->m_cue.Ptr());
        // Keeps the coded cue with its terminator and drops any older decoded one. A coded text of
        // 5 characters leaves 6 entries, and the decoded cue starts at index 6.
        e->m_cue.SetCount(coded + 1);
        e->m_cueIndex = (int)coded + 1;
        e->m_cue.Append(ready->text, StrLen(ready->text) + 1);
        if (!e->Length())
            e->Redraw();
        break;
    }
    case FRAME_MSG_UI_SCALE:
        if (e->m_cue.Count()) {
            // Cut back to the coded cue, which is then decoded again; until the answer comes no
            // cue is shown.
            e->m_cue.SetCount(StrLen(e->m_cue.Ptr()) + 1);
            e->m_cueIndex = -1;
            FrameRequestText(id, e->m_cue.Ptr(), 0);
        }
        break;
    default:
        if (hdr->msgId >= FRAME_MSG_EX)
            ControlMsg(hdr, e, p1, p2);
        break;
    }
    return true;
}

}  // namespace

int CtlEditProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: {
        FrameMsgClassInfo* info = (FrameMsgClassInfo*)p1;
        const unsigned styles = *info->styles;
        ASSERT_TEXT(!((styles & CTL_EDIT_STYLE_ENABLE_IME) && (styles & CTL_EDIT_STYLE_PASSWORD)),
                    "!( (*msg.styles & CTL_EDIT_STYLE_ENABLE_IME) && (*msg.styles & CTL_EDIT_STYLE_PASSWORD) )");
        ASSERT_TEXT(!((styles & CTL_EDIT_STYLE_MULTIWORD) &&
                      !(styles & (CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC))),
                    "!( (*msg.styles & CTL_EDIT_STYLE_MULTIWORD) && !(*msg.styles & (CTL_EDIT_STYLE_ALPHA | "
                    "CTL_EDIT_STYLE_NUMERIC)) )");
        ASSERT_TEXT(!((styles & CTL_EDIT_STYLE_MULTIWORD) && (styles & CTL_EDIT_STYLE_NO_WHITESPACE)),
                    "!( (*msg.styles & CTL_EDIT_STYLE_MULTIWORD) && (*msg.styles & CTL_EDIT_STYLE_NO_WHITESPACE) )");
        *info->styles |= CTL_STYLE_TABSTOP;
        info->baseProc = CtlDefProc;
        return 0;
    }
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!obj");
        // The style at creation decides the class for good; all later messages go through the same
        // CEdit pointer.
        CEdit* e = (hdr->styles & CTL_EDIT_STYLE_MULTILINE) ? CtlEditCreateMultiLine(hdr->frameId)
                                                             : CtlNew(CEdit, hdr->frameId);
        *hdr->param = (uintptr_t)e;
        break;
    }
    case FRAME_MSG_DESTROY: {
        CEdit* e = Edit(hdr);
        ASSERT_TEXT(e, "obj");
        // Clears the shared id, so it does not go on naming a destroyed frame if the edit dies
        // with the focus.
        if (s_imeEdit == hdr->frameId)
            s_imeEdit = 0;
        CtlDelete(e);
        *hdr->param = 0;
        break;
    }
    default: {
        CEdit* e = Edit(hdr);
        ASSERT_TEXT(e || !hdr->param, "obj");
        if (e && !Handle(hdr, e, p1, p2))
            return 0;
        // A notification sent while handling the message may have destroyed the frame, and then
        // the base procedure must not be called.
        if (!FrameIsValid(hdr->frameId))
            return 0;
        break;
    }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

bool CtlEditIsReadOnly(FrameId frameId) {
    return FrameAsk<unsigned>(frameId, CTL_EDIT_MSG_IS_READ_ONLY) != 0;
}

void CtlEditGetText(FrameId frameId, unsigned size, wchar_t buffer[]) {
    ASSERT_TEXT(buffer, "text");
    // Gives an empty string if the message goes unanswered.
    if (size)
        buffer[0] = 0;
    FrameSendMsg(frameId, CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)size, buffer);
}

unsigned CtlEditGetTextLength(FrameId frameId) {
    return FrameAsk<unsigned>(frameId, CTL_EDIT_MSG_GET_LENGTH);
}

// The anchor is the fixed end of the selection; equal values only place the caret.
void CtlEditSetSelection(FrameId frameId, unsigned caret, unsigned anchor) {
    const CtlEditSelection selection = {caret, anchor};
    FrameSendMsg(frameId, CTL_EDIT_MSG_SET_SELECTION, (void*)&selection, nullptr);
}

void CtlEditSetText(FrameId frameId, const wchar_t text[]) {
    ASSERT_TEXT(text, "text");
    FrameSendMsg(frameId, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
}

// Uses the sender shared by controls whose message has id 74. charCount includes the terminator
// and must be at least 1.
void CtlEditSetMaxChars(FrameId frameId, unsigned charCount) {
    CtlSendMsg74Arg(frameId, charCount);
}

void CtlEditSetReadOnly(FrameId frameId, bool readOnly) {
    CtlSendMsg75Arg(frameId, readOnly);
}

// A null or empty text removes the cue.
void CtlEditSetCueText(FrameId frameId, const wchar_t codedText[]) {
    CtlSendMsg76Arg(frameId, codedText);
}
