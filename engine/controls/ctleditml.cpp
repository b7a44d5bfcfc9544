// The multi-line edit: the text wrapped into lines, the lines that fit
// shown, scrolling by lines and pages with a scroll bar, and the caret moved
// between lines.
#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/controls/ctleditint.h"
#include "engine/controls/ctlimecand.h"
#include "engine/controls/ctlinti.h"
#include "engine/controls/ctlscroll.h"

namespace {

// Wraps the text into lines and shows a window of them that follows the caret, the wheel and the
// scroll bar. Lines are not stored: Build, HitTest and KeyDown each lay the text out again at the
// width Build last left in m_textRect. What is kept are character ranges: Build works out the one
// shown and those that a step or a page up or down would show. The input handlers merely pick one
// of these as m_shown and ask for a redraw, and the next Build turns its start back into a top
// line.
const float LINE_GAP = 2;
// The least side of the input method's indicator, which otherwise grows with the font.
const float IME_SIDE_PIXELS = 16;

// A stretch of the text in characters. The tests below count both ends as inside, so a caret right
// after the last character still belongs to it.
struct Range {
    unsigned start;
    unsigned end;
    bool operator==(const Range&) const = default;
};

// One laid-out line: its characters from start, drawn up to drawnEnd and
// followed by the break's blanks up to end.
struct Line {
    unsigned start;
    unsigned drawnEnd;
    unsigned end;
};

// The kind of edit that wraps. Its ranges describe the text as of the last Build, so a handler
// that changes the text has to bring about another Build before they fit again.
class CEditMulti : public CEdit {
public:
    explicit CEditMulti(FrameId frameId) : CEdit(frameId) {}

    bool HitTest(FrameVec2 point) override;
    void SetText(const wchar_t text[]) override;
    void Build(const FrameMsgBuildContent& msg) override;
    void Created() override;
    void KeyDown(const FrameMsgKey& key) override;
    void Wheel(const FrameMsgMouse& mouse) override;
    void ChildNotify(const FrameMsgNotify& notify) override;

    void LayoutChildren(const FrameMsgLayout& msg) override;

private:
    void LayOut(const wchar_t display[], float width, TArray<Line>* lines) const;
    unsigned LineOf(const TArray<Line>& lines, unsigned index) const;
    unsigned IndexAtX(const wchar_t display[], const Line& line, float x) const;
    unsigned FitCount() const;
    void Scroll(const Range& to);
    void FollowCaret(const Range& oneLine);
    bool Shown(unsigned index) const { return index >= m_shown.start && index <= m_shown.end; }
    bool In(const Range& r, unsigned index) const { return index >= r.start && index <= r.end; }

    // The lines now shown. Build reads only its start, so a handler may set a rough range.
    Range m_shown = {0, 0};
    // Where one line or one page up or down would lead, ready for the next key, wheel turn or
    // scroll bar click.
    Range m_lineUp = {0, 0}, m_lineDown = {0, 0};
    Range m_pageUp = {0, 0}, m_pageDown = {0, 0};
    // A page with the caret's line about in the middle, for when a single line's step does not
    // reach the caret.
    Range m_caretPage = {0, 0};
    Range m_caretLine = {0, 0}, m_prevLine = {0, 0}, m_nextLine = {0, 0};
    // A top line asked for by the scroll bar, or -1 for none; a Build that scrolls uses it once.
    int m_requestedLine = -1;
    // The x, from the text's left edge, that Up and Down aim for. It stays the same across short
    // lines, so the caret returns to its column on the next long one.
    float m_preferredX = 0;
    bool m_updatePreferredX = false;
    FrameRect m_textRect = {0, 0, 0, 0};
};

float FontStep(FrameId frameId) {
    return FrameGetFontHeight(frameId) + LINE_GAP;
}

// Has the frame measure the text and turns its line data into character indexes. There is at least
// one line in the result, which callers rely on when they index it.
void CEditMulti::LayOut(const wchar_t display[], float width, TArray<Line>* lines) const {
    lines->Clear();
    const unsigned chars = StrLen(display);
    if (chars) {
        TArray<FrameTextLineData> data;
        // Room for more lines than there are characters, so the height does not cut the layout
        // short.
        const float tall = FontStep(m_frameId) * (float)(chars + 2);
        FrameTextParams params = {FRAME_TEXT_PARAM_LINE_DATA, nullptr, nullptr, &data, nullptr};
        FrameMeasureText(m_frameId, display, 0, {0, 0, std::max(width, 1.0f), tall}, FRAME_TEXT_STYLE_DEFAULT,
                         &params);
        for (const FrameTextLineData& d : data) {
            // first points into display itself, so the difference is the line's index in the text.
            const unsigned start = (unsigned)(d.first - display);
            lines->Add({start, start + d.drawn, start + d.consumed});
        }
    }
    // The caret after a final line feed, or in an empty text, stands on a line of its own.
    if (!chars || display[chars - 1] == L'\n' || !lines->Count())
        lines->Add({chars, chars, chars});
}

unsigned CEditMulti::LineOf(const TArray<Line>& lines, unsigned index) const {
    unsigned found = 0;
    for (unsigned i = 0; i < lines.Count(); ++i) {
        if (lines[i].start <= index)
            found = i;
        if (index < lines[i].end)
            break;
    }
    return found;
}

// The caret position nearest to x. Whole prefixes are measured rather than single characters, so
// the result agrees with the marks and the caret, which Build places the same way.
unsigned CEditMulti::IndexAtX(const wchar_t display[], const Line& line, float x) const {
    float left = 0;
    const unsigned chars = line.drawnEnd - line.start;
    for (unsigned i = 0; i < chars; ++i) {
        const float right = TextWidth(display + line.start, i + 1);
        // A character from 10 to 18 is split at 14: up to there the caret goes before it, beyond
        // that after it. An x left of the line gives its start.
        if (x < right)
            return line.start + (x - left <= right - x ? i : i + 1);
        left = right;
    }
    // Past the last drawn character the caret stays in front of the break's blanks.
    return line.drawnEnd;
}

unsigned CEditMulti::FitCount() const {
    const float step = FontStep(m_frameId);
    const float height = m_textRect.y1 - m_textRect.y0;
    // The last line needs no gap below it. With a step of 14 and a gap of 2, a height of 40 holds
    // (40 + 2) / 14 = 3 lines, where 40 / 14 alone would give 2.
    const float fit = std::floor((height + LINE_GAP) / step);
    // Never 0, since callers subtract 1 from an unsigned sum of this count.
    return fit < 1 ? 1 : (unsigned)fit;
}

// Lays the text out, settles which lines are shown, renews every range and the scroll bar, then
// draws the text, the marks, the selection and the caret.
void CEditMulti::Build(const FrameMsgBuildContent& msg) {
    const FrameId id = m_frameId;
    const wchar_t* display = DisplayText();
    const float fontH = FrameGetFontHeight(id);
    const float width = msg.clientWidth, height = msg.clientHeight;
    const FrameId bar = FrameGetChild(id, CTL_EDIT_CHILD_SCROLL);
    ASSERT_TEXT(bar, "scroll bar");
    // Leaves a strip at the left for the input method's indicator when there is one.
    const float x0 = std::min(width, m_imeKind ? 1.2f * fontH : 0.0f);
    // Set before the layout, because the wrapping width, FitCount and the later hit tests all read
    // it.
    m_textRect = {x0, 0, width, height};
    if (bar && FrameIsShown(bar)) {
        const float barW = FrameMeasure(bar, {width, height}).x;
        m_textRect.x1 = std::max(x0, width - barW - fontH / 4);
    }

    TArray<Line> lines;
    LayOut(display, m_textRect.x1 - m_textRect.x0, &lines);
    const unsigned count = lines.Count(), fit = FitCount();
    auto rangeOf = [&](unsigned first) {
        const unsigned last = std::min(first + fit, count) - 1;
        return Range{lines[first].start, lines[last].end};
    };
    unsigned first = 0;
    if (count <= fit) {
        FrameSendMsg(bar, CTL_SCROLL_MSG_SET_PAGE, (void*)(uintptr_t)count, nullptr);
        const CtlScrollRange range = {0, (int)count - 1};
        FrameSendMsg(bar, CTL_SCROLL_MSG_SET_RANGE, (void*)&range, nullptr);
        // Everything fits, so all the ranges are equal and Scroll finds nothing to do.
        m_shown = m_lineUp = m_lineDown = m_pageUp = m_pageDown = m_caretPage = {0, Length()};
    } else {
        const unsigned lastPage = count - fit;
        FrameSendMsg(bar, CTL_SCROLL_MSG_SET_PAGE, (void*)(uintptr_t)1, nullptr);
        const CtlScrollRange range = {0, (int)lastPage};
        FrameSendMsg(bar, CTL_SCROLL_MSG_SET_RANGE, (void*)&range, nullptr);
        if (m_requestedLine >= 0) {
            first = std::min((unsigned)m_requestedLine, count - 1);
            m_requestedLine = -1;
        } else {
            // The top is found again from a character, not a line number, so the same text stays
            // at the top when a new width or an edit changes the wrapping.
            first = LineOf(lines, m_shown.start);
        }
        first = std::min(first, lastPage);
        FrameSendMsg(bar, CTL_SCROLL_MSG_SET_POSITION, (void*)(uintptr_t)first, nullptr);
        m_shown = rangeOf(first);
        m_lineUp = rangeOf(first ? first - 1 : 0);
        m_lineDown = rangeOf(std::min(first + 1, lastPage));
        m_pageUp = rangeOf(first > fit ? first - fit : 0);
        m_pageDown = rangeOf(std::min(first + fit, lastPage));
        const unsigned caretLine = LineOf(lines, m_caret);
        m_caretPage = rangeOf(std::min(caretLine > fit / 2 ? caretLine - fit / 2 : 0, lastPage));
    }
    // The messages to the scroll bar may have run handlers that destroyed the frame, and this
    // object with it.
    if (!FrameIsValid(id))
        return;

    const unsigned caretLine = LineOf(lines, m_caret);
    auto lineRange = [&](unsigned i) { return Range{lines[i].start, lines[i].end}; };
    m_caretLine = lineRange(caretLine);
    m_prevLine = lineRange(caretLine ? caretLine - 1 : caretLine);
    m_nextLine = lineRange(caretLine + 1 < count ? caretLine + 1 : caretLine);

    // The shown lines, from the top.
    const unsigned shownEnd = std::min(first + fit, count);
    TArray<wchar_t> shown;
    // The drawing hook takes a terminated string, so the shown part is copied out of the longer
    // text.
    shown.Assign(display + lines[first].start, lines[shownEnd - 1].end - lines[first].start);
    shown.Add(0);
    FrameMsgText text = {shown.Ptr(), 0, m_textRect, FRAME_TEXT_STYLE_DEFAULT, 0, 0, 0, nullptr};
    FrameSendMsg(id, CTL_EDIT_MSG_DRAW_TEXT, &text, nullptr);
    if (!FrameIsValid(id))
        return;

    const float step = FrameGetFontHeight(id) + LINE_GAP * FrameGetPixelSize();
    auto lineBox = [&](unsigned i) {
        const float y1 = m_textRect.y1 - step * (float)(i - first);
        return FrameRect{m_textRect.x0, y1 - fontH, m_textRect.x1, y1};
    };
    auto xOf = [&](unsigned i, unsigned index) {
        // An index among the break's blanks is drawn at the end of the visible characters.
        return m_textRect.x0 + TextWidth(display + lines[i].start, std::min(index, lines[i].drawnEnd) - lines[i].start);
    };
    // While the input method composes, the highlight may come from its clauses instead of the
    // selection.
    const bool compositionShown = m_composing && !m_compositionTarget;
    unsigned selA = m_anchor, selB = m_caret;
    if (compositionShown) {
        selA = selB = m_caret;
        for (const EditClause& c : m_clauses) {
            if (c.attribute == 1 || c.attribute == 3) {
                // Equal ends mean that no clause has been taken yet. With clauses 0 to 2 and 2 to
                // 4, both of these attributes, the first gives 0 to 2 and the second widens it to
                // 0 to 4.
                selA = selA == selB ? c.min : std::min(selA, (unsigned)c.min);
                selB = c.max;
            }
        }
    }
    // A selection or a running composition takes the caret's place, and a read-only field has
    // none.
    const bool caretShown = !m_readOnly && m_caret == m_anchor && !m_composing;
    const unsigned selMin = std::min(selA, selB), selMax = std::max(selA, selB);
    for (unsigned i = first; i < shownEnd; ++i) {
        const FrameRect box = lineBox(i);
        if (selMax > selMin && selMin <= lines[i].end && selMax >= lines[i].start) {
            const float a = xOf(i, std::max(selMin, lines[i].start)), b = xOf(i, std::min(selMax, lines[i].end));
            // A line that the selection merely touches, or covers only in its hidden blanks, has
            // no width and gets no fill.
            if (b > a)
                FrameAddFill(id, CTL_EDIT_FILL_SELECTION, 0, {a, box.y0, b, box.y1},
                             m_composing && m_compositionTarget ? FRAME_LAYER_CARET : EDIT_LAYER_SELECTION);
        }
        ForEachMark(lines[i].start, lines[i].drawnEnd, [&](unsigned from, unsigned to, unsigned fill) {
            FrameAddFill(id, fill, 0, {xOf(i, from), box.y0, xOf(i, to), box.y1}, EDIT_LAYER_MARKS);
        });
    }
    float caretX = xOf(caretLine, m_caret);
    const bool caretInView = caretLine >= first && caretLine < shownEnd;
    if (caretShown && caretInView) {
        const FrameRect box = lineBox(caretLine);
        FrameAddFill(id, CTL_EDIT_FILL_CARET, 0, {caretX - 1, box.y0, caretX + 1, box.y1}, FRAME_LAYER_CARET);
    }
    if (m_imeKind) {
        const float side = std::max(fontH, IME_SIDE_PIXELS * FrameGetPixelSize());
        FrameAddFill(id, CTL_EDIT_FILL_IME, 0, {1, msg.frame.y1 - side, 1 + side, msg.frame.y1}, EDIT_LAYER_IME);
        // The input method's windows hang at the caret, or at the top of the text when the caret
        // is not drawn.
        m_imeAnchor = {caretX, caretShown && caretInView ? lineBox(caretLine).y1 : m_textRect.y1};
        PlaceImeWindows();
    }
    // The handlers only raise this flag, because the caret's x is known once the new layout is
    // done.
    if (m_updatePreferredX) {
        m_preferredX = caretX - m_textRect.x0;
        m_updatePreferredX = false;
    }
}

bool CEditMulti::HitTest(FrameVec2 point) {
    // The text on display is then the cue and not the field's own, so its positions mean nothing
    // for the caret.
    if (CueShown()) {
        m_caret = 0;
        return true;
    }
    const wchar_t* display = DisplayText();
    TArray<Line> lines;
    LayOut(display, m_textRect.x1 - m_textRect.x0, &lines);
    const unsigned first = LineOf(lines, m_shown.start);
    const unsigned shownEnd = std::min(first + FitCount(), lines.Count());
    const float fontH = FrameGetFontHeight(m_frameId);
    const float step = fontH + LINE_GAP * FrameGetPixelSize();
    // A point below every shown line falls to the last one.
    unsigned line = shownEnd - 1;
    for (unsigned i = first; i < shownEnd; ++i) {
        // Takes the first line whose lower edge is not above the point. With the top at 100, a
        // font of 12 and a step of 14, the lower edges are 88 and 74, so y 80 hits the second
        // line, and so does 87 in the gap.
        if (m_textRect.y1 - step * (float)(i - first) - fontH <= point.y) {
            line = i;
            break;
        }
    }
    m_caret = IndexAtX(display, lines[line], point.x - m_textRect.x0);
    m_updatePreferredX = true;
    return true;
}

void CEditMulti::SetText(const wchar_t text[]) {
    m_preferredX = 0;
    m_caret = m_anchor = 0;
    // The old ranges index the old text and could point past the end of the new one.
    m_shown = m_lineUp = m_lineDown = m_pageUp = m_pageDown = m_caretPage = {0, 0};
    m_requestedLine = -1;
    m_text.Assign(text, StrLen(text) + 1);
    CompleteComposition();
    Revalidate(false, true);
    Redraw();
}

void CEditMulti::Created() {
    const FrameId id = m_frameId;
    // The defaults stand unless the hook replaces them.
    CtlEditProcs procs = {CtlImeCandProc, CtlImeReadingProc, CtlScrollProc};
    FrameSendMsg(id, CTL_EDIT_MSG_GET_PROCS, nullptr, &procs);
    const FrameId bar = FrameCreate(id, 0, CTL_EDIT_CHILD_SCROLL, procs.scroll, 0);
    // The bar is created even when the style hides it, since Build expects it and sends it
    // messages; hidden, it takes no width from the text.
    if (bar && (Styles() & CTL_EDIT_STYLE_NO_SCROLLBAR))
        FrameShow(bar, false);
    FrameSetMouseFlags(id, FRAME_MOUSE_WHEEL, 0);
    FrameSetScrollOffset(id, {0, 0});
}

void CEditMulti::LayoutChildren(const FrameMsgLayout& msg) {
    if (const FrameId bar = FrameGetChild(m_frameId, CTL_EDIT_CHILD_SCROLL)) {
        const float w = FrameMeasure(bar, {msg.clientWidth, msg.clientHeight}).x;
        // Along the right edge at full height; Build keeps this width free of text.
        FrameSetRect(bar, {msg.client.x1 - w, msg.client.y0}, {w, msg.clientHeight});
    }
}

void CEditMulti::Scroll(const Range& to) {
    // At either end the step's range equals the shown one, which saves a redraw.
    if (to == m_shown)
        return;
    m_shown = to;
    Redraw();
}

// Brings the caret into view with the smallest jump known: the given step, then the page around
// the former caret line. It only sets m_shown; the redraw comes from AfterKey.
void CEditMulti::FollowCaret(const Range& oneLine) {
    if (Shown(m_caret))
        return;
    m_shown = In(oneLine, m_caret) ? oneLine : m_caretPage;
    // Far jumps land on the caret's line: the build finds it from the start.
    if (!In(m_shown, m_caret))
        m_shown = {m_caret, m_caret};
}

void CEditMulti::KeyDown(const FrameMsgKey& key) {
    if (key.modifiers & EDIT_MOD_ALT)
        return;
    const bool ctrl = (key.modifiers & EDIT_MOD_CTRL) != 0, shift = (key.modifiers & EDIT_MOD_SHIFT) != 0;
    EditKeyResult r = {};
    auto move = [&](unsigned caret) {
        // The display may be a cue longer than the empty text, so an index taken from it is held
        // to the real length.
        m_caret = std::min(caret, Length());
        if (!shift)
            m_anchor = m_caret;
        r.caretMoved = true;
    };
    const wchar_t* display = DisplayText();
    TArray<Line> lines;
    LayOut(display, m_textRect.x1 - m_textRect.x0, &lines);
    const unsigned line = LineOf(lines, m_caret);
    switch (key.key) {
    case EDIT_KEY_RETURN:
    case EDIT_KEY_PAD_RETURN: {
        // Copied, because the notifications may destroy the frame and this object, after which
        // m_frameId must not be read.
        const FrameId id = m_frameId;
        InsertChar(L'\n');
        if (!FrameIsValid(id))
            return;
        FrameNotify(id, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
        if (!FrameIsValid(id))
            return;
        Redraw();
        return;
    }
    case EDIT_KEY_END:
    case EDIT_KEY_HOME:
        // With Ctrl the single-line table handles the key; without it the caret moves within its
        // wrapped line.
        if (ctrl) {
            SingleLineKey(key, &r);
            FollowCaret(m_lineDown);
            break;
        }
        move(key.key == EDIT_KEY_END ? lines[line].drawnEnd : lines[line].start);
        // After End, Up and Down aim at the right edge and so keep to the line ends; after Home
        // they keep to the starts.
        m_preferredX = key.key == EDIT_KEY_END ? m_textRect.x1 - m_textRect.x0 : 0;
        break;
    case EDIT_KEY_PAGE_DOWN:
        m_shown = m_pageDown;
        move(m_pageDown.start);
        break;
    case EDIT_KEY_PAGE_UP:
        // Already at the start of the text there is nothing to do.
        if (!m_caret)
            return;
        m_shown = m_pageUp;
        move(m_pageUp.start);
        break;
    case EDIT_KEY_DOWN:
    case EDIT_KEY_UP: {
        const bool down = key.key == EDIT_KEY_DOWN;
        // On the first line Up still moves the caret towards the preferred x unless it is at 0
        // already.
        if (!down && !line && !m_caret)
            return;
        // Down on the last line stays on that line.
        const unsigned target = down ? std::min(line + 1, lines.Count() - 1) : (line ? line - 1 : 0);
        move(IndexAtX(display, lines[target], m_preferredX));
        FollowCaret(down ? m_lineDown : m_lineUp);
        break;
    }
    default: {
        const unsigned before = m_caret;
        // A key the table does not know changes nothing, so the common follow-up is skipped.
        if (!SingleLineKey(key, &r))
            return;
        if (!Shown(m_caret))
            FollowCaret(m_lineDown);
        else if (m_caret != before)
            m_updatePreferredX = true;
        break;
    }
    }
    AfterKey(r);
}

void CEditMulti::Wheel(const FrameMsgMouse& mouse) {
    // The button field holds a signed amount here, of which only the sign counts: one line for
    // each message.
    Scroll((int)mouse.button < 0 ? m_lineDown : m_lineUp);
}

void CEditMulti::ChildNotify(const FrameMsgNotify& n) {
    // Other children, such as the input method's windows, notify here too and are left aside.
    if (FrameGetChildCode(n.frameId) != CTL_EDIT_CHILD_SCROLL || n.frameId != FrameGetChild(m_frameId, 0))
        return;
    switch (n.notifyId) {
    case CTL_SCROLL_NOTIFY_LINE_FORWARD: Scroll(m_lineDown); break;
    case CTL_SCROLL_NOTIFY_LINE_BACK: Scroll(m_lineUp); break;
    case CTL_SCROLL_NOTIFY_PAGE_FORWARD: Scroll(m_pageDown); break;
    case CTL_SCROLL_NOTIFY_PAGE_BACK: Scroll(m_pageUp); break;
    case CTL_SCROLL_NOTIFY_POSITION:
        ASSERT_TEXT(0 <= (int)n.notifyParam, "0<=(int)msg.notifyData");
        // A dragged bar names a line, and only Build has the layout to turn it into characters, so
        // the number waits for it.
        m_requestedLine = (int)n.notifyParam;
        Redraw();
        break;
    default: break;
    }
}

}  // namespace

// The class is local to its file, so this is how the rest of the edit obtains one; the caller owns
// the object.
CEdit* CtlEditCreateMultiLine(FrameId frameId) {
    return CtlNew(CEditMulti, frameId);
}
