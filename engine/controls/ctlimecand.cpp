// The input method's candidate window and its entries.
#include "engine/controls/ctlimecand.h"

#include <algorithm>
#include <cstdio>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctleditint.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlinti.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextselectable.h"

namespace {

const unsigned PAGE_MAX = CHILD_CANDIDATE_TERM - CHILD_CANDIDATE_FIRST;
const uint32_t BACKGROUND = 0x80000000;

struct Candidates {
    unsigned pageStart = 0;
    int highlighted = -1;
    unsigned vertical = 0;
};

CtlImeCandClass ClassOf(FrameId frameId) {
    const CtlImeCandClass defaults = {CtlImeCandNextBtnProc, CtlImeCandPrevBtnProc, CtlImeCandItemProc, CtlScrollProc,
                                      CtlTextProc, 2.0f, 0.0f, 6.0f, 16.0f, 60.0f, 24.0f};
    return FrameAsk(frameId, CTL_IME_MSG_CAND_CLASS, defaults);
}

// The side children in the order they are placed from the right, with their gaps.
struct Side {
    unsigned code;
    float gap;
};
void SideChildren(const CtlImeCandClass& c, Side out[4]) {
    out[0] = {CHILD_CANDIDATE_PAGE, c.gapPage};
    out[1] = {CHILD_CANDIDATE_NEXT, 0};
    out[2] = {CHILD_CANDIDATE_PREV, c.gapPrev};
    out[3] = {CHILD_CANDIDATE_SCROLL, c.gapScroll};
}

FrameId Shown(FrameId frameId, unsigned code) {
    const FrameId child = FrameGetChild(frameId, code);
    return child && FrameIsShown(child) ? child : 0;
}

void Create(const FrameMsgHdr* hdr, Candidates*, void*) {
    const FrameId id = hdr->frameId;
    const CtlImeCandClass c = ClassOf(id);
    FrameCreate(id, 0x20000, CHILD_CANDIDATE_NEXT, c.nextProc, 0);
    FrameCreate(id, 0x20000, CHILD_CANDIDATE_PREV, c.prevProc, 0);
    for (unsigned code = CHILD_CANDIDATE_FIRST; code < CHILD_CANDIDATE_TERM; ++code)
        FrameCreate(id, 0x4300, code, c.candidateProc, 0);
    FrameCreate(id, 0, CHILD_CANDIDATE_SCROLL, c.scrollProc, 0);
    FrameCreate(id, 0x90000, CHILD_CANDIDATE_PAGE, c.pageProc, 0);
}

void Update(FrameId id, Candidates* cand, const FrameMsgImeCandidate& msg) {
    const unsigned vertical = msg.words[0], count = msg.words[1], firstLabel = msg.words[2];
    const int selection = (int)msg.words[3];
    const unsigned pageStart = msg.words[4];
    // An input method may report a page larger than the window holds: the rest is left out.
    const unsigned pageSize = std::min(msg.words[5], PAGE_MAX);
    const unsigned curPageSize = std::min(msg.words[6], pageSize);
    const CtlImeCandClass c = ClassOf(id);

    // The strings lie one after the other, each terminated, in words[7] bytes.
    const wchar_t* next = (const wchar_t*)msg.list;
    const wchar_t* end = next ? next + msg.words[7] / sizeof(wchar_t) : nullptr;
    for (unsigned k = 0; k < PAGE_MAX; ++k) {
        const FrameId entry = FrameGetChild(id, CHILD_CANDIDATE_FIRST + k);
        if (!entry)
            continue;
        FrameShow(entry, k < pageSize);
        if (k >= pageSize)
            continue;
        FrameEnable(entry, k < curPageSize);
        TArray<wchar_t> text;
        if (k < curPageSize && next && next < end) {
            const wchar_t* s = next;
            while (next < end && *next)
                ++next;
            text.Assign(s, (unsigned)(next - s));
            text.Add(0);
            if (next < end)
                ++next;
        }
        FrameSendMsg(entry, CTL_TEXTSEL_MSG_SET_SELECTABLE, (void*)(uintptr_t)(selection != -1), nullptr);
        CtlTextSelectableSetNumber(entry, (int)((firstLabel + k) % 10), vertical ? c.labelWidthVert : c.labelWidthHorz);
        FrameSendMsg(entry, CTL_TEXTSEL_MSG_SET_TEXT, text.Count() ? text.Ptr() : nullptr, nullptr);
    }
    const bool selected = selection != -1;
    if (const FrameId nextBtn = FrameGetChild(id, CHILD_CANDIDATE_NEXT)) {
        FrameShow(nextBtn, selected && !vertical);
        FrameEnable(nextBtn, pageStart + curPageSize < count);
    }
    if (const FrameId prevBtn = FrameGetChild(id, CHILD_CANDIDATE_PREV)) {
        FrameShow(prevBtn, selected && !vertical);
        FrameEnable(prevBtn, pageStart != 0);
    }
    if (const FrameId bar = FrameGetChild(id, CHILD_CANDIDATE_SCROLL)) {
        FrameShow(bar, selected && vertical);
        const CtlScrollRange range = {0, count ? (int)count - 1 : 0};
        FrameSendMsg(bar, CTL_SCROLL_MSG_SET_RANGE, (void*)&range, nullptr);
        FrameSendMsg(bar, CTL_SCROLL_MSG_SET_PAGE, (void*)(uintptr_t)std::max(pageSize, 1u), nullptr);
        FrameSendMsg(bar, CTL_SCROLL_MSG_SET_POSITION, (void*)(uintptr_t)pageStart, nullptr);
    }
    if (const FrameId page = FrameGetChild(id, CHILD_CANDIDATE_PAGE)) {
        FrameShow(page, !vertical);
        wchar_t text[32] = L"";
        if (!selected && pageSize)
            swprintf(text, 32, L"%u/%u", pageStart / pageSize + 1, (count - 1 + pageSize) / pageSize);
        else if (selected)
            swprintf(text, 32, L"%u/%u", (unsigned)selection + 1, count);
        CtlTextSetText(page, text);
    }
    const int h = selected && (unsigned)selection >= pageStart && (unsigned)selection < pageStart + pageSize
                      ? selection - (int)pageStart
                      : -1;
    if (h != cand->highlighted) {
        if (cand->highlighted >= 0)
            FrameSendMsg(FrameGetChild(id, CHILD_CANDIDATE_FIRST + cand->highlighted), CTL_FRAMELIST_ITEM_MSG_DESELECT,
                         nullptr, nullptr);
        if (h >= 0)
            FrameSendMsg(FrameGetChild(id, CHILD_CANDIDATE_FIRST + h), CTL_FRAMELIST_ITEM_MSG_SELECT, nullptr,
                         nullptr);
        cand->highlighted = h;
    }
    if (vertical != cand->vertical)
        FrameInvalidateLayout(id);
    FrameContentSizeChanged(id);
    cand->pageStart = pageStart;
    cand->vertical = vertical;
}

void ChildNotify(FrameId id, Candidates* cand, const FrameMsgNotify& n) {
    const unsigned code = FrameGetChildCode(n.frameId);
    if (code >= CHILD_CANDIDATE_FIRST && code < CHILD_CANDIDATE_TERM && n.notifyId == CTL_TEXTSEL_NOTIFY_ACTIVATED) {
        FrameImeCommand(EDIT_IME_SELECT, 0, cand->pageStart + (code - CHILD_CANDIDATE_FIRST));
        FrameImeCommand(EDIT_IME_CLOSE_CANDIDATES, 0, 0);
    } else if (code == CHILD_CANDIDATE_NEXT && n.notifyId == CTL_BTN_NOTIFY_CLICKED) {
        CtlOsImeNextPage();
    } else if (code == CHILD_CANDIDATE_PREV && n.notifyId == CTL_BTN_NOTIFY_CLICKED) {
        CtlOsImePrevPage();
    } else if (code == CHILD_CANDIDATE_SCROLL) {
        unsigned page = 1;
        FrameSendMsg(n.frameId, CTL_SCROLL_MSG_GET_PAGE, nullptr, &page);
        int position = (int)cand->pageStart;
        switch (n.notifyId) {
        case CTL_SCROLL_NOTIFY_LINE_FORWARD: position += 1; break;
        case CTL_SCROLL_NOTIFY_LINE_BACK: position -= 1; break;
        case CTL_SCROLL_NOTIFY_PAGE_FORWARD: position += (int)page - 1; break;
        case CTL_SCROLL_NOTIFY_PAGE_BACK: position -= (int)page - 1; break;
        case CTL_SCROLL_NOTIFY_POSITION: position = (int)n.notifyParam; break;
        default: return;
        }
        FrameSendMsg(n.frameId, CTL_SCROLL_MSG_SET_POSITION, (void*)(intptr_t)position, nullptr);
        int set = 0;
        FrameSendMsg(n.frameId, CTL_SCROLL_MSG_GET_POSITION, nullptr, &set);
        FrameImeCommand(EDIT_IME_SELECT_PAGE, 0, (unsigned)set);
    }
    (void)id;
}

void Layout(FrameId id, const Candidates* cand, const FrameMsgLayout& msg) {
    const CtlImeCandClass c = ClassOf(id);
    const float h = msg.clientHeight;
    float x = msg.clientWidth;
    Side sides[4];
    SideChildren(c, sides);
    for (const Side& s : sides) {
        if (const FrameId child = Shown(id, s.code)) {
            const FrameVec2 size = FrameMeasure(child, {x, h});
            FrameSetRect(child, {x - size.x, 0}, {size.x, h});
            x = std::max(0.0f, x - size.x - s.gap);
        }
    }
    float y = h, run = 0;
    for (unsigned code = CHILD_CANDIDATE_FIRST; code < CHILD_CANDIDATE_TERM; ++code) {
        const FrameId entry = Shown(id, code);
        if (!entry)
            continue;
        if (cand->vertical) {
            const FrameVec2 size = FrameMeasure(entry, {x, y});
            FrameSetRect(entry, {0, y - size.y}, {x, size.y});
            y = std::max(0.0f, y - size.y);
        } else {
            const FrameVec2 size = FrameMeasure(entry, {x - run, h});
            const float w = std::min(size.x, std::max(0.0f, x - run));
            FrameSetRect(entry, {run, 0}, {w, h});
            run += w;
        }
    }
}

void Measure(FrameId id, const Candidates* cand, const FrameMsgMeasure& msg) {
    const CtlImeCandClass c = ClassOf(id);
    FrameVec2 r = {0, 0};
    for (unsigned code = CHILD_CANDIDATE_FIRST; code < CHILD_CANDIDATE_TERM; ++code) {
        const FrameId entry = Shown(id, code);
        if (!entry)
            continue;
        const FrameVec2 s = FrameMeasure(entry, {msg.innerWidth, msg.innerHeight});
        if (cand->vertical) {
            r = {std::max(r.x, s.x), r.y + s.y};
        } else {
            r = {r.x + s.x, std::max(r.y, s.y)};
        }
    }
    if (cand->vertical)
        r.x = std::max(c.minWidthVert, r.x);
    Side sides[4];
    SideChildren(c, sides);
    for (const Side& s : sides) {
        if (const FrameId child = Shown(id, s.code)) {
            r.x += s.gap;
            r.x += FrameMeasure(child, {std::max(0.0f, msg.innerWidth - r.x), msg.innerHeight}).x;
        }
    }
    *msg.result = r;
}

bool Handle(const FrameMsgHdr* hdr, Candidates* cand, void* p1, void*) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* b = (const FrameMsgBuildContent*)p1;
        if (b->invalidLayers & 1)
            CtlAddSolidQuad(id, b->frame, BACKGROUND, 0);
        break;
    }
    case FRAME_MSG_CHILD_NOTIFY: ChildNotify(id, cand, *(const FrameMsgNotify*)p1); break;
    case FRAME_MSG_LAYOUT: Layout(id, cand, *(const FrameMsgLayout*)p1); break;
    case FRAME_MSG_MEASURE: Measure(id, cand, *(const FrameMsgMeasure*)p1); break;
    case CTL_IME_MSG_UPDATE: Update(id, cand, *(const FrameMsgImeCandidate*)p1); break;
    default: break;
    }
    return true;
}

int CaptionButton(const FrameMsgHdr* hdr, void* p1, void* p2, const wchar_t caption[]) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlBtnProc;
        return 0;
    }
    const int result = FrameCallBaseProc(hdr, p1, p2);
    if (hdr->msgId == FRAME_MSG_CREATE && FrameIsValid(hdr->frameId))
        CtlBtnSetText(hdr->frameId, caption);
    return result;
}

}  // namespace

int CtlImeCandProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    static const CtlRecordProcs<Candidates> procs = {Create, Handle};
    return CtlRecordProc(hdr, p1, p2, procs);
}

int CtlImeCandItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlTextSelectableProc; return 0;
    case CTL_TEXTSEL_MSG_DRAW_NUMBER: {
        FrameMsgText label = *(const FrameMsgText*)p1;
        label.flags |= FRAME_TEXT_CENTRE;
        return FrameCallBaseProc(hdr, &label, p2);
    }
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}

int CtlImeCandNextBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return CaptionButton(hdr, p1, p2, L">");
}

int CtlImeCandPrevBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return CaptionButton(hdr, p1, p2, L"<");
}
