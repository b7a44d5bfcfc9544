// The credits window and its categories. A category's name lists are coded
// texts of ";"-separated entries, decoded by the frame system: a
// single-column list gives a centred line per entry, a two-column list pairs
// its entries about the middle. The roll measures its list, starts it just
// below its lower edge and moves it up 16 units a second.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/const/constbook.h"
#include "qm/const/constchar.h"
#include "qm/const/constmission.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/credits/credits.h"

namespace {

const unsigned STYLE_TITLE = 9, STYLE_CATEGORY = 8, STYLE_ENTRY = 0;
// Frame rectangles count upward from the bottom edge, so y0 is the space under the text and y1 the
// space above it: a title has 16 below and 64 above.
const FrameRect TITLE_MARGINS = {0, 16, 0, 64}, CATEGORY_MARGINS = {0, 8, 0, 32}, ENTRY_MARGINS = {4, 4, 4, 4};
const float ROLL_UNITS_PER_SECOND = 16;
// The browser offers chapters 1 to this number.
const unsigned CHAPTERS_SHOWN = 5;

// A line's frame rectangle with its margins around the text's size.
FrameVec2 Outer(FrameId line, const FrameRect& m, float w) {
    const FrameVec2 s = FrameMeasure(line, {w, 0});
    return {s.x + m.x0 + m.x1, s.y + m.y0 + m.y1};
}

// Each line is a child frame whose code gives both its kind and its position. Names arrive later
// than creation: Request asks for the lists, OnTextReady turns each reply into lines, and Place
// measures or sets them.
class CCreditsCategory : public CUiCtl {
public:
    void OnCreate(void* p1) override {
        // The parameter points to where the record's pointer is stored, hence the double step. A
        // null p1 becomes a null record and meets the assertion below.
        const ConstCredits* record = p1 ? *(const ConstCredits* const*)p1 : nullptr;
        ASSERT_TEXT(record, "msg.createParam");
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        if (record->title != CONST_TEXT_NONE)
            Line(CREDITS_CODE_TITLE, STYLE_TITLE, TextEncodeId(record->title));
        if (record->category != CONST_TEXT_NONE)
            Line(CREDITS_CODE_CATEGORY, STYLE_CATEGORY, TextEncodeId(record->category));
        // Both must be set before Request reads them. They are kept because a change of interface
        // scale requests the lists again, and OnTextReady looks at m_single.
        m_single = record->single;
        m_pairs = record->pairs;
        Request();
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_UI_SCALE);
    }
    void OnUiScale(void*) override { Request(); }
    // The code given with the request comes back as param and picks the range of child codes, so
    // the two lists may arrive in either order. Pairs "A;B;C" give codes 0x1000003, 0x1000004 and
    // 0x1000005: A and C on the left, B on the right.
    void OnTextReady(void* p1) override {
        const FrameMsgTextReady& m = *(const FrameMsgTextReady*)p1;
        unsigned first, term;
        switch ((unsigned)m.param) {
        case CREDITS_CODE_SINGLE: first = CREDITS_CODE_SINGLE, term = CREDITS_CODE_SINGLE_TERM; break;
        case CREDITS_CODE_PAIRS: first = CREDITS_CODE_PAIRS, term = CREDITS_CODE_PAIRS_TERM; break;
        default: ASSERT_TEXT(false, "No valid case for switch variable '(int)msg.userParam'"); return;
        }
        ASSERT_TEXT(first < term, "childCodeFirst < childCodeTerm");
        // A null text counts as an empty list: no line is made, and the loop at the end removes
        // those of an earlier reply.
        const wchar_t* cursor = m.text ? m.text : L"";
        TArray<wchar_t> entry;
        unsigned code = first;
        for (; StrGetToken(&cursor, &entry, L";"); entry.Clear()) {
            // A lone two-column entry without a single-column list is shown centred.
            if (code == CREDITS_CODE_PAIRS && m_single == CONST_TEXT_NONE && !*cursor) {
                // The range's end moves along with the code, so that the bound check and the
                // removal of old lines work on the single-column range from here on.
                first = code = CREDITS_CODE_SINGLE;
                term = CREDITS_CODE_SINGLE_TERM;
            }
            ASSERT_TEXT(code < term, "childCode < childCodeTerm");
            // A line from an earlier reply is reused and only gets new text, so repeated requests
            // do not create a second child with the same code.
            FrameId line = FrameGetChild(m_frameId, code);
            if (!line)
                line = Line(code, STYLE_ENTRY, nullptr);
            // Ptr is read as a C string below, so the token needs its terminator.
            entry.Add(L'\0');
            CtlTextSetCodedText(line, TextEncodeLiteral(entry.Ptr()));
            ++code;
        }
        // Codes in use are consecutive, so the first missing one ends the search. With five
        // entries before and three now, codes 5 and 6 are destroyed and 7 stops the loop.
        for (; code < term; ++code) {
            const FrameId old = FrameGetChild(m_frameId, code);
            if (!old)
                break;
            FrameDestroy(old);
        }
        FrameContentSizeChanged(m_frameId);
        FrameInvalidateLayout(m_frameId);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        Place(m.clientWidth, m.clientHeight);
    }
    // Runs the same walk as the layout, with a negative height so that nothing moves. The measured
    // size and the placed lines therefore agree.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = Place(m.innerWidth, -1);
    }

private:
    FrameId Line(unsigned code, unsigned style, const wchar_t* coded) {
        const FrameId line = FrameCreate(m_frameId, 0x80000, code, CtlTextProc, (uintptr_t)coded);
        FrameSetTextStyle(line, style);
        FrameSetMouseFlags(line, 0, ~0u);
        return line;
    }
    // A list without a text is not requested and so gets no reply. Replies reach OnTextReady under
    // the code passed here.
    void Request() {
        if (m_single != CONST_TEXT_NONE)
            FrameRequestText(m_frameId, TextEncodeId(m_single), CREDITS_CODE_SINGLE);
        if (m_pairs != CONST_TEXT_NONE)
            FrameRequestText(m_frameId, TextEncodeId(m_pairs), CREDITS_CODE_PAIRS);
    }
    static const FrameRect& Margins(unsigned code) {
        return code == CREDITS_CODE_TITLE ? TITLE_MARGINS : code == CREDITS_CODE_CATEGORY ? CATEGORY_MARGINS : ENTRY_MARGINS;
    }
    // The lines placed from the top of a frame of height h (measured only for h < 0); the size they take.
    FrameVec2 Place(float w, float h) {
        // y grows downward from the top, and put turns it into the frames' upward count. In a
        // frame 200 high, a title with text 20 high takes 20 + 16 + 64 = 100; its rectangle starts
        // at 200 - 0 - 100 + 16 = 116 and is 20 high.
        float y = 0, width = 0;
        const bool place = h >= 0;
        const auto put = [&](FrameId line, const FrameRect& m, float x, float top, FrameVec2 s) {
            if (place)
                FrameSetRect(line, {x + m.x0, h - top - s.y + m.y0}, {s.x - m.x0 - m.x1, s.y - m.y0 - m.y1});
        };
        for (unsigned code = CREDITS_CODE_TITLE; code < CREDITS_CODE_SINGLE_TERM; ++code) {
            const FrameId line = FrameGetChild(m_frameId, code);
            if (!line) {
                // A record may lack its title or category, so those gaps are skipped. Among the
                // entries a gap means the end; without this break the loop would try some 16
                // million codes.
                if (code >= CREDITS_CODE_SINGLE)
                    break;
                continue;
            }
            const FrameVec2 s = Outer(line, Margins(code), w);
            put(line, Margins(code), (w - s.x) / 2, y, s);
            width = std::max(width, s.x);
            y += s.y;
        }
        // Both columns start under the centred lines and keep heights of their own, so an entry
        // that takes more height pushes down only its own column.
        float columns[2] = {0, 0}, widths[2] = {0, 0};
        for (unsigned side = 0; side < 2; ++side)
            for (unsigned code = CREDITS_CODE_PAIRS + side; code < CREDITS_CODE_PAIRS_TERM; code += 2) {
                const FrameId line = FrameGetChild(m_frameId, code);
                if (!line)
                    break;
                const FrameVec2 s = Outer(line, ENTRY_MARGINS, w / 2);
                // Left entries end at the middle and right ones start there.
                put(line, ENTRY_MARGINS, side ? w / 2 : w / 2 - s.x, y + columns[side], s);
                columns[side] += s.y;
                widths[side] = std::max(widths[side], s.x);
            }
        // The pairs stay centred on the middle, so the wider column counts for both sides: widths
        // 80 and 120 need 240, not 200.
        return {std::max(width, 2 * std::max(widths[0], widths[1])), y + std::max(columns[0], columns[1])};
    }

    uint32_t m_single = CONST_TEXT_NONE, m_pairs = CONST_TEXT_NONE;
};

// The categories of a chapter stacked from the top, each across the width.
class CCreditsList : public CUiCtl {
public:
    void OnCreate(void*) override { FrameSetMouseFlags(m_frameId, 0, ~0u); }
    // Replaces the whole list: the old categories are destroyed by their recorded codes before new
    // ones are made, since codes may repeat from one chapter to the next.
    void Fill(unsigned chapter) {
        for (unsigned code : m_codes)
            if (const FrameId old = FrameGetChild(m_frameId, code))
                FrameDestroy(old);
        m_codes.Clear();
        unsigned cursor = 0;
        while (const ConstCredits* record = ConstCreditsFind(chapter, &cursor)) {
            // The search moves the cursor on, and its new value serves as the child's code.
            // m_codes keeps these values in the order found, which is also the order of stacking.
            FrameCreate(m_frameId, 0, cursor, GmCreditsCategoryProc, (uintptr_t)record);
            m_codes.Add(cursor);
        }
        LogPrintf(LOG_INFO, "Credits: chapter %u, %u categories", chapter, m_codes.Count());
        FrameContentSizeChanged(m_frameId);
        FrameInvalidateLayout(m_frameId);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        // Starts at the upper edge and works down, because y counts from the bottom.
        float top = m.clientHeight;
        for (unsigned code : m_codes) {
            const FrameId category = FrameGetChild(m_frameId, code);
            const float h = FrameMeasure(category, {m.clientWidth, 0}).y;
            FrameSetRect(category, {0, top - h}, {m.clientWidth, h});
            top -= h;
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        FrameVec2 size = {0, 0};
        for (unsigned code : m_codes) {
            const FrameVec2 s = FrameMeasure(FrameGetChild(m_frameId, code), {m.innerWidth, 0});
            size = {std::max(size.x, s.x), size.y + s.y};
        }
        *m.result = size;
    }

private:
    TArray<unsigned> m_codes;
};

int CreditsListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The fill message is taken here, before the common handler. hdr->param holds the instance;
    // while there is none, the message falls through instead of using a null object.
    if (hdr->msgId == CREDITS_MSG_FILL && hdr->param && *hdr->param) {
        ((CCreditsList*)*hdr->param)->Fill((unsigned)(uintptr_t)p1);
        return 0;
    }
    return UiCtlInstanceProc<CCreditsList>(hdr, p1, p2);
}

enum : unsigned { CHILD_LIST = 0, CHILD_CHAPTERS = 1 };

class CCredits : public CUiCtl {
public:
    void OnCreate(void*) override {
        m_browser = FrameTestStyles(m_frameId, CREDITS_STYLE_BROWSER) != 0;
        if (!m_browser) {
            FrameSetMouseFlags(FrameCreate(m_frameId, 0x100, CHILD_LIST, CreditsListProc, 0), 0, ~0u);
            FrameSetMouseFlags(m_frameId, 0, ~0u);
            // Set before the first tick can come. Left at 0, a clock at 1,000,000 ms would move
            // the roll 16,000 units in one step.
            m_lastMs = TimeGetMs();
            FrameRegisterBroadcast(m_frameId, FRAME_MSG_TICK);
            return;
        }
        // Only the address of this local is passed, so the view has to take its contents while it
        // is being created. The list then sits inside the view's page, one level deeper than in
        // the roll.
        const CtlViewChild page = {0, CreditsListProc, 0};
        FrameCreate(m_frameId, 0x20000, CHILD_LIST, UiCtlViewProc, (uintptr_t)&page);
        const FrameId chapters = FrameCreate(m_frameId, 0x100, CHILD_CHAPTERS, UiCtlDropListProc, 0);
        for (unsigned chapter = 1; chapter <= CHAPTERS_SHOWN; ++chapter) {
            const CtlDropListAdd add = {TextEncodeId(ConstChapterGetNameText(chapter)), chapter};
            FrameSendMsg(chapters, CTL_DROPLIST_MSG_ADD, (void*)&add, nullptr);
        }
    }
    void OnDestroy() override {
        // Mirrors OnCreate: only the roll registered for ticks.
        if (!m_browser)
            FrameUnregisterBroadcast(m_frameId, FRAME_MSG_TICK);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != CHILD_CHAPTERS || n->notifyId != CTL_DROPLIST_NOTIFY_SELECTION)
            return;
        // The notification carries the entry's position, not the chapter, so the chapter stored
        // with the entry is fetched: position 2 gives chapter 3.
        CtlDropListData data = {(unsigned)n->notifyParam, 0};
        FrameSendMsg(FrameGetChild(m_frameId, CHILD_CHAPTERS), CTL_DROPLIST_MSG_GET_DATA, &data, nullptr);
        Fill(data.data);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameId list = FrameGetChild(m_frameId, CHILD_LIST);
        if (!m_browser) {
            const float h = FrameMeasure(list, {m.clientWidth, 0}).y;
            // The list lies wholly below the window's lower edge. It has passed after rising by
            // its own height plus the window's: 2400 + 600 is 3000 units, or 187.5 s at 16 a
            // second.
            FrameSetRect(list, {0, -h}, {m.clientWidth, h});
            m_end = m.clientHeight + h;
            return;
        }
        const FrameId chapters = FrameGetChild(m_frameId, CHILD_CHAPTERS);
        const float h = FrameMeasure(chapters, {m.clientWidth, 0}).y;
        FrameSetRect(chapters, {0, m.clientHeight - h}, {m.clientWidth, h});
        FrameSetRect(list, {0, 0}, {m.clientWidth, m.clientHeight - h});
    }
    void Fill(unsigned chapter) {
        // Positions count from 0 and chapters from 1, so a browser must be given a chapter of at
        // least 1.
        if (m_browser)
            FrameSendMsg(FrameGetChild(m_frameId, CHILD_CHAPTERS), CTL_DROPLIST_MSG_SET_SELECTION,
                         (void*)(uintptr_t)(chapter - 1), nullptr);
        FrameId list = FrameGetChild(m_frameId, CHILD_LIST);
        if (m_browser)
            list = FrameGetChild(FrameGetChild(list, CTL_VIEW_CHILD_PAGE), 0);
        FrameSendMsg(list, CREDITS_MSG_FILL, (void*)(uintptr_t)chapter, nullptr);
        // The new chapter has a different height; the layout that follows also works out the
        // roll's end again.
        FrameInvalidateLayout(m_frameId);
    }
    // The roll's step: up by the time since the last tick; gone once past its end.
    void Tick() {
        const unsigned now = TimeGetMs();
        // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32
        // ms, or 0.512 units.
        m_offset += (float)(unsigned)(now - m_lastMs) * ROLL_UNITS_PER_SECOND / 1000;
        m_lastMs = now;
        // m_end is 0 until the first layout, and without the first test the roll would remove
        // itself on an early tick.
        if (m_end > 0 && m_offset > m_end) {
            LogPrintf(LOG_INFO, "Credits: the roll has passed");
            FrameDestroy(m_frameId);
            // The frame has just been destroyed, so neither it nor this object may be used
            // afterwards.
            return;
        }
        FrameSetScrollOffset(m_frameId, {0, m_offset});
    }

private:
    bool m_browser = false;
    unsigned m_lastMs = 0;
    float m_offset = 0, m_end = 0;
};

}  // namespace

int GmCreditsCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return UiCtlInstanceProc<CCreditsCategory>(hdr, p1, p2);
}

int GmCreditsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Fill and tick are handled only once the instance exists. Tick may destroy the window, so
    // credits is not touched after it and the call returns at once.
    if (hdr->param && *hdr->param) {
        CCredits* credits = (CCredits*)*hdr->param;
        if (hdr->msgId == CREDITS_MSG_FILL) {
            credits->Fill((unsigned)(uintptr_t)p1);
            return 0;
        }
        if (hdr->msgId == FRAME_MSG_TICK) {
            credits->Tick();
            return 0;
        }
    }
    return UiCtlInstanceProc<CCredits>(hdr, p1, p2);
}
