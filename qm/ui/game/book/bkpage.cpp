// The page halves of the page-turning book: the left half with the page's
// picture, the book's name and the take-out and use buttons; the right half
// with the page's title, text and number, or for a page not in the book the
// emblem and the insert button; and the contents halves listing the pages.
// Every half lies on its background art, laid out at the half's full size.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/grtexture.h"
#include "engine/text/coded.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/book/bk.h"
#include "qm/ui/game/book/bkpageint.h"
#include "qm/ui/game/book/bkturn.h"

namespace {

const FrameVec2 HALF = {BK_HALF_W, BK_SPREAD_H};
const unsigned CHILD_BACKGROUND = 20;
const unsigned TEXT_TAKE_OUT = 69950, TEXT_USE = 31437, TEXT_INSERT = 69948, TEXT_ABSENT = 69949, TEXT_NUMBER = 4;
const unsigned STYLE_TITLE = 13, STYLE_NUMBER = 14, STYLE_BODY = 12;
const unsigned TEXT_BODY = 2;
// BOTTOM_FREE is the strip kept between the right half's bottom margin and its text, where the
// page number stands.
const float BUTTON_H = 24, BOTTOM_FREE = 32;
// Page n has its title at 100 + n and its number at 200 + n, so the two ranges stay apart for page
// numbers below 100.
const unsigned TOC_FIRST_ENTRY = 100, TOC_FIRST_NUMBER = 200;
const float ENTRY_H = 20;
const uint32_t ENTRY_COLOR = 0xff054b50, ENTRY_HOVER = 0xff09828b;

// Margins {left, bottom, right, top} by side.
FrameRect Margins(unsigned side) {
    // The wide margin of 20 is on the outer edge of each side and the 8 is at the middle of the
    // spread, so both halves have the same usable width.
    return side == BK_SIDE_RIGHT ? FrameRect{8, 20, 20, 24} : FrameRect{20, 12, 8, 24};
}

const wchar_t* Number(unsigned page) {
    // The empty second entry ends the parameter list.
    const TextParam p[] = {{TEXT_PARAM_NUM1, page}, {}};
    return TextEncodeParams(TEXT_NUMBER, p);
}

FrameId Text(FrameId parent, unsigned code, unsigned style) {
    const FrameId text = FrameCreate(parent, 0x100, code, CtlTextProc, 0);
    FrameSetTextStyle(text, style);
    FrameSetMouseFlags(text, 0, ~0u);
    return text;
}

FrameId Button(FrameId parent, unsigned code, unsigned textId) {
    // The encoded label is handed over as the creation parameter, so the button needs no separate
    // call to set its text.
    const FrameId button = FrameCreate(parent, 0x20100, code, UiCtlBtnProc, (uintptr_t)TextEncodeId(textId));
    FrameModifyClassFlags(button, UiCtlBtnProc, UI_BTN_MIN_WIDTH_100, 0);
    return button;
}

// Places a child across the width at a top edge; the next top edge below it.
float Row(FrameId child, const FrameRect& m, float top, bool centred) {
    // Hidden children take no room; the next row starts at the same edge.
    if (!child || !FrameIsShown(child))
        return top;
    const float w = HALF.x - m.x0 - m.x1;
    const FrameVec2 s = FrameMeasure(child, {w, 0});
    // A centred child keeps its own width up to the usable width, others are stretched to it: 100
    // of 200 leaves 50 on each side.
    const float width = centred ? (s.x < w ? s.x : w) : w;
    FrameSetRect(child, {m.x0 + (w - width) / 2, top - s.y}, {width, s.y});
    return top - s.y;
}

// What every half shares: its side, its background and its fixed layout size.
class CBkHalf : public CUiCtl {
public:
    // The creation parameter points at the side. Derived classes call this before anything else,
    // because the art and the margins depend on m_side.
    void OnCreate(void* param) override {
        m_side = (unsigned)*(const uintptr_t*)param;
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        // Left art is the default for both sides; right-hand halves replace it in their own
        // OnCreate.
        Background(BK_ART_LEFT);
    }
    // The size is constant whatever the content, so filling a half does not change the size it
    // asks for.
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = HALF; }

protected:
    void Background(unsigned file) {
        // Later calls only swap the picture in the existing frame; its layer and rectangle were
        // set when it was made.
        if (const FrameId old = FrameGetChild(m_frameId, CHILD_BACKGROUND))
            return BkArtSetImage(old, file, {BK_HALF_W, BK_SPREAD_H});
        const FrameId bg = BkArtImage(m_frameId, CHILD_BACKGROUND, file, {BK_HALF_W, BK_SPREAD_H});
        FrameSetDepthLayer(bg, -1);
        FrameSetRect(bg, {0, 0}, HALF);
    }
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    unsigned m_side = BK_SIDE_LEFT;
    // No page until the first Fill.
    unsigned m_page = ~0u;
};

enum : unsigned { LEFT_TAKE_OUT = 0, LEFT_USE = 1, LEFT_PICTURE = 3, LEFT_NAME = 4 };

// The left half shows the picture side of a page. Fill decides what is visible, and OnLayout reads
// that visibility back to share out the space.
class CBkLeftHalf : public CBkHalf {
public:
    void OnCreate(void* param) override {
        CBkHalf::OnCreate(param);
        Button(m_frameId, LEFT_TAKE_OUT, TEXT_TAKE_OUT);
        Button(m_frameId, LEFT_USE, TEXT_USE);
        const FrameId picture = FrameCreate(m_frameId, 0x100, LEFT_PICTURE, CtlImgProc, 0);
        FrameSetMouseFlags(picture, 0, ~0u);
        Text(m_frameId, LEFT_NAME, STYLE_TITLE);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        // Both notifications carry 0 instead of the page number; only the kind of click is
        // reported.
        if (n->childId == LEFT_TAKE_OUT)
            FrameNotify(m_frameId, BK_NOTIFY_TAKE_OUT, 0, nullptr);
        else if (n->childId == LEFT_USE)
            FrameNotify(m_frameId, BK_NOTIFY_USE, 0, nullptr);
    }
    void Fill(unsigned page) {
        m_page = page;
        BkPageInfo info;
        BkGetPageInfo(page, &info);
        const wchar_t* name = BkBookName();
        CtlTextSetCodedText(Child(LEFT_NAME), name ? name : TextEncodeLiteral(L""));
        // A page not in the book shows no picture, even if its definition names a file.
        const bool picture = info.present && info.def && info.def->iconFile;
        if (picture)
            ShowPicture(*info.def);
        FrameShow(Child(LEFT_PICTURE), picture);
        // The art changes with the picture, so a half without one gets the blank background.
        Background(picture ? BK_ART_LEFT : BK_ART_LEFT_BLANK);
        // Taking out needs both the page in the book and the removable flag in its definition.
        FrameShow(Child(LEFT_TAKE_OUT), info.present && info.def && (info.def->flags & CONST_PAGE_FLAG_REMOVABLE));
        // Whether the map is an outpost is not in the program yet: the use button is always enabled.
        FrameShow(Child(LEFT_USE), (BkContextGet()->flags & CONST_BOOK_FLAG_USE) != 0);
        // The visible buttons decide the widths and the picture's place, so the layout has to run
        // again.
        FrameInvalidateLayout(m_frameId);
    }
    void OnLayout(void*) override {
        const FrameRect m = Margins(m_side);
        const float top = Row(Child(LEFT_NAME), m, HALF.y - m.y1, false);
        float x = m.x0;
        const float w = HALF.x - m.x0 - m.x1;
        // The visible buttons are counted first because they share the width: of 200, two get 100
        // each and a single one gets all 200.
        unsigned shown = 0;
        for (unsigned code : {LEFT_USE, LEFT_TAKE_OUT})
            shown += FrameIsShown(Child(code));
        for (unsigned code : {LEFT_USE, LEFT_TAKE_OUT}) {
            if (!FrameIsShown(Child(code)))
                continue;
            const float bw = w / (float)shown;
            FrameSetRect(Child(code), {x, m.y0}, {bw, BUTTON_H});
            x += bw;
        }
        const FrameId picture = Child(LEFT_PICTURE);
        const FrameVec2 s = FrameMeasureUnbounded(picture);
        // Without buttons the picture's space reaches down to the margin.
        const float bottom = m.y0 + (shown ? BUTTON_H : 0);
        // The picture is centred between the buttons and the name: with a bottom of 36, a top of
        // 436 and a height of 330 it starts at 36 + 35 = 71.
        FrameSetRect(picture, {m.x0 + (w - s.x) / 2, bottom + (top - bottom - s.y) / 2}, s);
    }

private:
    void ShowPicture(const ConstBookPage& def) {
        const bool small = (def.flags & CONST_PAGE_FLAG_SMALL) != 0;
        const FrameVec2 size = small ? FrameVec2{64, 64} : FrameVec2{240, 330};
        // The large picture uses only part of its texture: 0.9375 of 256 is 240 and 0.64453125 of
        // 512 is 330, so such a file is drawn unscaled. Small ones use the whole texture.
        const FrameVec2 extent = small ? FrameVec2{1, 1} : FrameVec2{0.9375f, 0.64453125f};
        // A model file's picture is the composite's business, not in the program yet: image files only.
        HGrTexture texture = FrameIsInitialized() && !(def.flags & CONST_PAGE_FLAG_MODEL)
                                 ? GrTextureCreateFromFile(UiArtPath(def.iconFile).path, 48)
                                 : nullptr;
        // This runs with a null texture as well, which is how a model page or an uninitialized
        // frame system is handled.
        CtlImgSetImage(Child(LEFT_PICTURE), texture, size, {0, 0}, extent);
        // The local handle is closed after the image control has been given the texture.
        if (texture)
            HandleClose(HandleToRec(texture));
    }
};

enum : unsigned { RIGHT_INSERT = 0, RIGHT_EMBLEM = 2, RIGHT_TEXT = 3, RIGHT_TITLE = 5, RIGHT_ABSENT = 6, RIGHT_NUMBER = 7 };

// The right half has two arrangements, one for a page in the book and one for a missing page. Fill
// picks one through m_absent and the visibility of the children, and OnLayout follows it.
class CBkRightHalf : public CBkHalf {
public:
    void OnCreate(void* param) override {
        CBkHalf::OnCreate(param);
        // Replaces the left art the base class has just put in.
        Background(BK_ART_RIGHT);
        Button(m_frameId, RIGHT_INSERT, TEXT_INSERT);
        BkArtImage(m_frameId, RIGHT_EMBLEM, BK_ART_EMBLEM, {101, 103});
        const FrameId text = FrameCreate(m_frameId, 0x100, RIGHT_TEXT, CtlTextMlProc, 0);
        FrameSetTextStyle(text, STYLE_BODY);
        FrameSetMouseFlags(text, 0, ~0u);
        Text(m_frameId, RIGHT_TITLE, STYLE_TITLE);
        CtlTextSetCodedText(Text(m_frameId, RIGHT_ABSENT, STYLE_TITLE), TextEncodeId(TEXT_ABSENT));
        Text(m_frameId, RIGHT_NUMBER, STYLE_NUMBER);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Here the page number goes along, so the insert request names the page this half was last
        // filled with.
        if (n->childId == RIGHT_INSERT && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, BK_NOTIFY_INSERT, m_page, nullptr);
    }
    void Fill(unsigned page) {
        m_page = page;
        BkPageInfo info;
        BkGetPageInfo(page, &info);
        // The text may be null; its child is then left unchanged and hidden below.
        const wchar_t* body = info.texts[TEXT_BODY];
        if (body)
            CtlTextMlSetCodedText(Child(RIGHT_TEXT), body);
        CtlTextSetCodedText(Child(RIGHT_NUMBER), Number(page));
        const wchar_t* title = BkPageTitle(info);
        if (title)
            CtlTextSetCodedText(Child(RIGHT_TITLE), title);
        // Kept for OnLayout, which runs later and has no page info of its own.
        m_absent = !info.present;
        FrameShow(Child(RIGHT_TEXT), info.present && body);
        FrameShow(Child(RIGHT_TITLE), title != nullptr);
        FrameShow(Child(RIGHT_EMBLEM), m_absent);
        FrameShow(Child(RIGHT_ABSENT), m_absent);
        // The insert button appears only when a matching page item is available; a page missing
        // from both shows the emblem and the notice alone.
        FrameShow(Child(RIGHT_INSERT), m_absent && info.pageItem);
        FrameInvalidateLayout(m_frameId);
    }
    void OnLayout(void*) override {
        const FrameRect m = Margins(m_side);
        const FrameId number = Child(RIGHT_NUMBER);
        const FrameVec2 ns = FrameMeasureUnbounded(number);
        // The number is centred on the bottom margin in both arrangements.
        FrameSetRect(number, {m.x0 + (HALF.x - m.x0 - m.x1 - ns.x) / 2, m.y0}, ns);
        float top = HALF.y - m.y1;
        if (!m_absent) {
            // Half a line of space separates the title from the text.
            top = Row(Child(RIGHT_TITLE), m, top, false) - FrameGetFontHeight(m_frameId) / 2;
            const FrameId text = Child(RIGHT_TEXT);
            // On the right side this is 20 + 32 = 52, which keeps the text clear of the page
            // number.
            const float w = HALF.x - m.x0 - m.x1, bottom = m.y0 + BOTTOM_FREE;
            const FrameVec2 s = FrameMeasure(text, {w, 0});
            // A text taller than the room left is cut at the bottom, as its top edge is fixed.
            const float h = s.y < top - bottom ? s.y : top - bottom;
            FrameSetRect(text, {m.x0, top - h}, {w, h});
            return;
        }
        // The missing page is a centred column that starts 60 below the top margin, with gaps of
        // 20 between its parts.
        top = Row(Child(RIGHT_TITLE), m, top - 60, true) - 20;
        const FrameId emblem = Child(RIGHT_EMBLEM);
        FrameSetRect(emblem, {(HALF.x - 101) / 2, top - 103}, {101, 103});
        // With the emblem's top at 350 it ends at 247, so the notice starts at 227.
        top = Row(Child(RIGHT_ABSENT), m, top - 103 - 20, true) - 20;
        const FrameId insert = Child(RIGHT_INSERT);
        const FrameVec2 s = FrameMeasureUnbounded(insert);
        FrameSetRect(insert, {(HALF.x - s.x) / 2, top - BUTTON_H}, {s.x, BUTTON_H});
    }

private:
    bool m_absent = false;
};

enum : unsigned { TOC_ICON = 1, TOC_TEXT = 3, TOC_TITLE = 4 };

// A contents half lists a half-open range of pages, each as a title button with a number beside
// it. The book supplies the range through Fill, and a click returns the page as a jump.
class CBkTocHalf : public CBkHalf {
public:
    void OnCreate(void* param) override {
        CBkHalf::OnCreate(param);
        // The base class has already set the left art, which fits only the other side.
        if (m_side == BK_SIDE_RIGHT)
            Background(BK_ART_RIGHT);
        const FrameId text = FrameCreate(m_frameId, 0x100, TOC_TEXT, CtlTextMlProc, 0);
        FrameSetTextStyle(text, STYLE_TITLE);
        FrameSetMouseFlags(text, 0, ~0u);
        CtlTextSetCodedText(Text(m_frameId, TOC_TITLE, STYLE_NUMBER), TextEncodeId(71972));
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // The upper bound keeps the number labels, from 200 up, from being taken for entries. Code
        // 105 jumps to page 5.
        if (n->childId >= TOC_FIRST_ENTRY && n->childId < TOC_FIRST_NUMBER && n->notifyId == CTL_TEXTBTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, BK_NOTIFY_JUMP, n->childId - TOC_FIRST_ENTRY, nullptr);
    }
    void Fill(const BkTocRange& range) {
        // Equal bounds are allowed and mean an empty half.
        ASSERT_TEXT(range.first <= range.end, "tocDef.pageRange.min <= tocDef.pageRange.max");
        // Sweeps the codes 100 to 299, titles and numbers together, so nothing remains from an
        // earlier range whatever its bounds were.
        for (unsigned code = TOC_FIRST_ENTRY; code < TOC_FIRST_NUMBER + (TOC_FIRST_NUMBER - TOC_FIRST_ENTRY); ++code)
            if (const FrameId old = Child(code))
                FrameDestroy(old);
        m_first = range.first;
        m_end = range.end;
        const BkContext* context = BkContextGet();
        const bool empty = range.first == range.end;
        // A half with no pages shows the book's own text in place of the list, except for the id
        // 100298, which shows nothing.
        const bool text = empty && context->textId != 100298;
        if (text)
            CtlTextMlSetCodedText(Child(TOC_TEXT), TextEncodeId(context->textId));
        FrameShow(Child(TOC_TEXT), text);
        for (unsigned page = range.first; page < range.end; ++page) {
            BkPageInfo info;
            BkGetPageInfo(page, &info);
            const FrameId entry = FrameCreate(m_frameId, 0x300, TOC_FIRST_ENTRY + page, CtlTextBtnProc, 0);
            const wchar_t* title = BkPageTitle(info);
            CtlTextBtnSetCodedText(entry, title ? title : TextEncodeLiteral(L""));
            FrameSendMsg(entry, CTL_TEXTBTN_MSG_SET_NORMAL_COLOR, (void*)&ENTRY_COLOR, nullptr);
            FrameSendMsg(entry, CTL_TEXTBTN_MSG_SET_HOVER_COLOR, (void*)&ENTRY_HOVER, nullptr);
            const FrameId number = Text(m_frameId, TOC_FIRST_NUMBER + page, STYLE_BODY);
            CtlTextSetCodedText(number, Number(page));
        }
        // Without a book name the title keeps the text it already has.
        const wchar_t* name = BkBookName();
        if (name)
            CtlTextSetCodedText(Child(TOC_TITLE), name);
        FrameInvalidateLayout(m_frameId);
    }
    void OnLayout(void*) override {
        const FrameRect m = Margins(m_side);
        float top = Row(Child(TOC_TITLE), m, HALF.y - m.y1, false) - FrameGetFontHeight(m_frameId) / 2;
        // The text is hidden when pages are listed, so this leaves the top edge unchanged for
        // them.
        top = Row(Child(TOC_TEXT), m, top, false);
        const float w = HALF.x - m.x0 - m.x1;
        // Relies on Fill having made both children for each page from m_first up to, but not
        // including, m_end.
        for (unsigned page = m_first; page < m_end; ++page) {
            const FrameId number = Child(TOC_FIRST_NUMBER + page);
            const FrameVec2 ns = FrameMeasureUnbounded(number);
            // The number is measured first and set against the right edge; the title gets the rest
            // less a gap of 4. Of a width of 200 with a number 12 wide the title gets 184.
            FrameSetRect(number, {m.x0 + w - ns.x, top - ENTRY_H}, {ns.x, ENTRY_H});
            FrameSetRect(Child(TOC_FIRST_ENTRY + page), {m.x0, top - ENTRY_H}, {w - ns.x - 4, ENTRY_H});
            top -= ENTRY_H;
        }
    }

private:
    // Equal until the first Fill, so an early layout places no rows.
    unsigned m_first = 0, m_end = 0;
};

// For the halves BK_MSG_REFRESH carries what to show, unlike the refresh the window sends to its
// presentation with null parameters. The converter passed in reads it as a page or as a range.
template <class T, class Arg>
int HalfProc(const FrameMsgHdr* hdr, void* p1, void* p2, Arg (*arg)(void*)) {
    if (hdr->msgId == BK_MSG_REFRESH && hdr->param && *hdr->param) {
        ((T*)*hdr->param)->Fill(arg(p1));
        return 0;
    }
    return UiCtlInstanceProc<T>(hdr, p1, p2);
}
unsigned PageArg(void* p1) {
    // The number travels in the pointer itself, so a null parameter is simply page 0.
    return (unsigned)(uintptr_t)p1;
}
const BkTocRange& RangeArg(void* p1) {
    // Here the parameter is a real pointer and must be given; the range is copied by Fill and need
    // not outlive the call.
    ASSERT_TEXT(p1, "data");
    return *(const BkTocRange*)p1;
}

}  // namespace

int BkLeftHalfProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return HalfProc<CBkLeftHalf>(hdr, p1, p2, PageArg);
}
int BkRightHalfProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return HalfProc<CBkRightHalf>(hdr, p1, p2, PageArg);
}
int BkTocHalfProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return HalfProc<CBkTocHalf>(hdr, p1, p2, RangeArg);
}
