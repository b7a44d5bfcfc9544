// A sheet of the page-turning book: a page's two halves (or the contents'
// two halves) laid out flat or narrowed about the fold while the sheet
// turns; the right half shows its outer part, scrolled.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/book/bk.h"
#include "qm/ui/game/book/bkpageint.h"
#include "qm/ui/game/book/bkturn.h"

namespace {

// Shows one page, or the contents, as two half frames, and narrows both about the fold while the
// sheet turns. BkSheetProc answers the fold, page and refresh messages itself and leaves the rest
// to the control base. ShowPage fills the halves and ends in Fold, which hides all four children,
// then shows and places the pair the stored page calls for. Page and fold are both remembered, so
// a change of one is laid out with the last value of the other.
enum : unsigned { CHILD_LEFT = 0, CHILD_RIGHT = 1, CHILD_TOC_LEFT = 4, CHILD_TOC_RIGHT = 5 };
const float HIDDEN_BELOW = 8;
// The contents: the left half lists pages 1..9, the right 10..18.
const unsigned TOC_SPLIT = 10, TOC_END = 19;

class CBkSheet : public CUiCtl {
public:
    void OnCreate(void*) override {
        // The book takes the presses that turn its pages.
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        FrameCreate(m_frameId, 0, CHILD_LEFT, BkLeftHalfProc, BK_SIDE_LEFT);
        FrameCreate(m_frameId, 0, CHILD_RIGHT, BkRightHalfProc, BK_SIDE_RIGHT);
        FrameCreate(m_frameId, 0, CHILD_TOC_LEFT, BkTocHalfProc, BK_SIDE_LEFT);
        FrameCreate(m_frameId, 0, CHILD_TOC_RIGHT, BkTocHalfProc, BK_SIDE_RIGHT);
        // Runs after the four children exist, because Fold looks each of them up. Page -1 leaves
        // them all hidden.
        ShowPage(-1);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->notifyId) {
        // A take-out goes up with the sheet's own page in place of the half's parameter; the
        // notifications below keep theirs.
        case BK_NOTIFY_TAKE_OUT: FrameNotify(m_frameId, BK_NOTIFY_TAKE_OUT, (uintptr_t)m_page, nullptr); break;
        case BK_NOTIFY_USE:
        case BK_NOTIFY_INSERT:
        case BK_NOTIFY_JUMP: FrameNotify(m_frameId, n->notifyId, n->notifyParam, nullptr); break;
        default: break;
        }
    }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = {BK_SPREAD_W, BK_SPREAD_H}; }
    void ShowPage(int page) {
        m_page = page;
        if (page > 0) {
            FrameSendMsg(Child(CHILD_LEFT), BK_MSG_REFRESH, (void*)(uintptr_t)page, nullptr);
            FrameSendMsg(Child(CHILD_RIGHT), BK_MSG_REFRESH, (void*)(uintptr_t)page, nullptr);
        } else if (page == 0) {
            const unsigned count = BkPageCount();
            // Page numbers are capped at the page count, so a short book gives short or empty
            // ranges: a count of 6 gives 1..6 on the left and the empty 6..6 on the right.
            const auto limit = [count](unsigned p) { return p < count ? p : count; };
            BkTocRange left = {limit(1), limit(TOC_SPLIT)}, right = {limit(TOC_SPLIT), limit(TOC_END)};
            FrameSendMsg(Child(CHILD_TOC_LEFT), BK_MSG_REFRESH, &left, nullptr);
            FrameSendMsg(Child(CHILD_TOC_RIGHT), BK_MSG_REFRESH, &right, nullptr);
        }
        Fold(m_fold);
    }
    int Page() const { return m_page; }
    void Fold(const BkSheetFold& fold) {
        m_fold = fold;
        const bool toc = m_page == 0;
        const FrameId left = Child(toc ? CHILD_TOC_LEFT : CHILD_LEFT), right = Child(toc ? CHILD_TOC_RIGHT : CHILD_RIGHT);
        for (unsigned code : {CHILD_LEFT, CHILD_RIGHT, CHILD_TOC_LEFT, CHILD_TOC_RIGHT})
            FrameShow(Child(code), false);
        if (m_page < 0 || (!fold.flat && fold.direction == BK_TURN_NONE))
            return;
        const float x = std::round(fold.x);
        float c = BK_HALF_W, at = 0;
        if (!fold.flat) {
            // The visible width is shared equally by the halves. Going forward with x = 200, c is
            // (512 - 200) / 2 = 156: the left half starts at 200.5, the right at 356, scrolled by
            // 256 - 156 = 100. Going back with x = 200, c is 100 and the sheet starts at 0.
            c = fold.direction == 1 ? (BK_SPREAD_W - x) / 2 : x / 2;
            at = fold.direction == 1 ? x : 0;
        }
        Half(left, at + 0.5f, c, 0);
        Half(right, at + c, c, BK_HALF_W - c);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    static void Half(FrameId half, float x, float c, float scroll) {
        // Fold has already hidden the half, so returning here keeps a sliver of 8 units or less
        // off the screen.
        if (c <= HIDDEN_BELOW)
            return;
        FrameShow(half, true);
        FrameSetRect(half, {x, 0}, {c, BK_SPREAD_H});
        FrameSetScrollOffset(half, {scroll, 0});
    }
    int m_page = -1;
    BkSheetFold m_fold = {0, 1, BK_TURN_NONE};
};

}  // namespace

int BkSheetProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The slot is empty until the control exists; until then even the sheet's own messages go to
    // the base.
    if (hdr->param && *hdr->param) {
        CBkSheet* sheet = (CBkSheet*)*hdr->param;
        if (hdr->msgId == BK_SHEET_MSG_FOLD) {
            ASSERT_TEXT(p1, "data");
            sheet->Fold(*(const BkSheetFold*)p1);
            return 0;
        }
        if (hdr->msgId == BK_SHEET_MSG_PAGE) {
            sheet->ShowPage((int)(intptr_t)p1);
            return 0;
        }
        if (hdr->msgId == BK_MSG_REFRESH) {
            sheet->ShowPage(sheet->Page());
            return 0;
        }
    }
    return UiCtlInstanceProc<CBkSheet>(hdr, p1, p2);
}
