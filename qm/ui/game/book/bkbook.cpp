// The page-turning book (book type 0): an open spread of two sheets whose
// pages the player turns by dragging or clicking a corner or edge; the
// contents button and the contents entries jump with a short riffle. Each
// tick steps the turn and gives the turning page and the flat page their sheets.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/ctlimg.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/book/bk.h"
#include "qm/ui/game/book/bkpageint.h"
#include "qm/ui/game/book/bkturn.h"
#include "qm/ui/ui.h"

namespace {

// The sheet codes double as indices into m_sheetPage, so they have to stay 0 and 1.
enum : unsigned { CHILD_SHEET_0 = 0, CHILD_SHEET_1 = 1, CHILD_CLOSE = 2, CHILD_CONTENTS = 3 };
// The contents button starts left of the spread: at x -58 and 64 wide, it overlaps the spread by
// only 6.
const FrameVec2 CLOSE_AT = {506, 380}, CONTENTS_AT = {-58, 380}, BUTTON = {64, 36};

void Sound(unsigned file) {
    UiPlaySound(UiArtPath(file).path, false);
}

class CBkBook : public CUiCtl {
public:
    // Assign moves the sheets between layers 0 and -1, so layer 1 keeps both buttons above
    // whichever page is turning.
    void OnCreate(void*) override {
        FrameCreate(m_frameId, 0, CHILD_SHEET_0, BkSheetProc, 0);
        FrameSetDepthLayer(FrameCreate(m_frameId, 0, CHILD_SHEET_1, BkSheetProc, 0), -1);
        FrameSetDepthLayer(BkButton(m_frameId, CHILD_CLOSE, true), 1);
        FrameSetDepthLayer(BkButton(m_frameId, CHILD_CONTENTS, false), 1);
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_TICK);
        // Without this the first tick would take the whole clock value as its time step.
        m_lastMs = TimeGetMs();
    }
    void OnDestroy() override { FrameUnregisterBroadcast(m_frameId, FRAME_MSG_TICK); }
    // Jumps are handled here because the turn belongs to this class. Item wishes from the sheets
    // go up unchanged, with the page still in the parameter.
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == CHILD_CLOSE && n->notifyId == CTL_IMG_NOTIFY_MOUSE_DOWN)
            return (void)FrameNotify(m_frameId, BK_NOTIFY_CLOSE, 0, nullptr);
        if (n->childId == CHILD_CONTENTS && n->notifyId == CTL_IMG_NOTIFY_MOUSE_DOWN)
            return Jump(PAGE_INDEX_TOC);
        if (n->childId != CHILD_SHEET_0 && n->childId != CHILD_SHEET_1)
            return;
        switch (n->notifyId) {
        case BK_NOTIFY_JUMP: Jump((unsigned)n->notifyParam); break;
        case BK_NOTIFY_USE:
        case BK_NOTIFY_TAKE_OUT:
        case BK_NOTIFY_INSERT: FrameNotify(m_frameId, n->notifyId, n->notifyParam, nullptr); break;
        default: break;
        }
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if (m.button == 0)
            m_turn.Grab(m.x, m.y, TimeGetMs());
    }
    void OnMouse(void* p1) override {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if (m.buttonState & 1)
            m_turn.Drag(m.x);
    }
    // A release counts only after a successful grab, so letting go of the button elsewhere neither
    // ends a turn nor logs one.
    void OnMouseUp(void* p1) override {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if (m.button == 0 && m_turn.Grabbed()) {
            m_turn.Release(m.x, m.y, TimeGetMs());
            LogPrintf(LOG_INFO, "Book: turning from page %u to %u", m_turn.Front(), m_turn.Target());
        }
    }
    void OnLayout(void*) override {
        for (unsigned code : {CHILD_SHEET_0, CHILD_SHEET_1})
            FrameSetRect(Child(code), {0, 0}, {BK_SPREAD_W, BK_SPREAD_H});
        FrameSetRect(Child(CHILD_CLOSE), CLOSE_AT, BUTTON);
        FrameSetRect(Child(CHILD_CONTENTS), CONTENTS_AT, BUTTON);
    }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = {BK_SPREAD_W, BK_SPREAD_H}; }

    // Starts at the contents page. Forgetting which pages the sheets hold makes Assign send the
    // front page again, even when the previous book was open at the same page number.
    void Open() {
        m_turn.SetPageCount(BkContextGet()->pageCount);
        m_turn.Open(PAGE_INDEX_TOC);
        m_sheetPage[0] = m_sheetPage[1] = -1;
        Assign();
        Refresh();
    }
    // Keeps the reader's place if that page still exists. With page 5 in front and a new count of
    // 4, the book goes back to the contents. The sheets get their pages on the next tick.
    void Reopen() {
        m_turn.SetPageCount(BkContextGet()->pageCount);
        if (m_turn.Front() >= BkContextGet()->pageCount)
            m_turn.Open(PAGE_INDEX_TOC);
        Refresh();
    }
    void Refresh() {
        for (unsigned code : {CHILD_SHEET_0, CHILD_SHEET_1})
            FrameSendMsg(Child(code), BK_MSG_REFRESH, nullptr, nullptr);
    }
    // The unsigned subtraction survives the clock's wrap: from 0xFFFFFFFB to 5 is 10 ms, a step of
    // 0.01 s. The front page is read before the step so that an arrival can be seen; pages passed
    // during a riffle differ from the target and are not logged.
    void Tick() {
        const unsigned now = TimeGetMs();
        const float dt = (float)(unsigned)(now - m_lastMs) / 1000;
        m_lastMs = now;
        const unsigned front = m_turn.Front();
        m_turn.Step(dt);
        if (m_turn.Front() != front && m_turn.Front() == m_turn.Target())
            LogPrintf(LOG_INFO, "Book: page %u open", m_turn.Front());
        Assign();
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void Jump(unsigned page) {
        LogPrintf(LOG_INFO, "Book: jumping from page %u to %u", m_turn.Front(), page);
        m_turn.Jump(page);
    }
    // The turning page keeps its sheet, the flat page takes the other.
    void Assign() {
        // The back page is negative while no page is turning, and sheetBack then stays -1.
        const int back = m_turn.BackPage(), front = (int)m_turn.Front();
        int sheetBack = -1, sheetFront = -1;
        // A sheet that already shows the back page keeps it; otherwise the back page takes the
        // sheet that does not hold the front page. With sheets {0, -1}, front 1 and back 0, sheet
        // 0 keeps page 0 and sheet 1 receives page 1. When the turn ends with front 1, sheet 1
        // stays and sheet 0 is emptied.
        if (back >= 0)
            sheetBack = m_sheetPage[0] == back ? 0 : m_sheetPage[1] == back ? 1 : m_sheetPage[0] == front ? 1 : 0;
        // The sheetBack tests matter when both pages have the same number: the front then takes
        // the other sheet, and the assertion below holds.
        sheetFront = m_sheetPage[0] == front && sheetBack != 0 ? 0 : m_sheetPage[1] == front && sheetBack != 1 ? 1
                                                                                                           : (sheetBack == 0 ? 1 : 0);
        ASSERT_TEXT(sheetFront != sheetBack, "sheetCodeFront != sheetCodeBack");
        // The page message goes out only when a sheet's page changes, while layer and fold are
        // sent on each pass because the turn moves between ticks.
        for (unsigned s = 0; s < 2; ++s) {
            const int page = (int)s == sheetFront ? front : (int)s == sheetBack ? back : -1;
            if (m_sheetPage[s] != page) {
                m_sheetPage[s] = page;
                FrameSendMsg(Child(s), BK_SHEET_MSG_PAGE, (void*)(intptr_t)page, nullptr);
            }
            const bool turning = (int)s == sheetBack;
            FrameSetDepthLayer(Child(s), turning ? 0 : -1);
            // The fold lives on this stack frame, so a sheet must copy whatever it needs after the
            // message returns.
            BkSheetFold fold = {m_turn.Position(), turning ? 0u : 1u, m_turn.Direction()};
            FrameSendMsg(Child(s), BK_SHEET_MSG_FOLD, &fold, nullptr);
        }
    }

    CBookTurn m_turn{Sound};
    // The page last sent to each sheet, -1 for none. It must change together with
    // BK_SHEET_MSG_PAGE, or Assign would skip a page the sheet still needs.
    int m_sheetPage[2] = {-1, -1};
    unsigned m_lastMs = 0;
};

}  // namespace

// The book's own messages end here once the instance exists. The tick goes on to the common
// control handling as well.
int BkBookProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->param && *hdr->param) {
        CBkBook* book = (CBkBook*)*hdr->param;
        switch (hdr->msgId) {
        case BK_MSG_OPEN: book->Open(); return 0;
        case BK_MSG_REOPEN: book->Reopen(); return 0;
        case BK_MSG_REFRESH: book->Refresh(); return 0;
        case FRAME_MSG_TICK: book->Tick(); break;
        default: break;
        }
    }
    return UiCtlInstanceProc<CBkBook>(hdr, p1, p2);
}
