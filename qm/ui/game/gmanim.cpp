// The animation monitor: the headers, the separator and the scrolling list
// of rows, shown while the list has rows.
#include "qm/ui/game/gmanim.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmform.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmview.h"

namespace {

// Keeps a table of agents' animation states and shows or hides itself as rows come and go.
// GmAnimMonitorReport creates the monitor on demand; creation builds the headers, the separator
// and the scrolling list and registers for the report and removal broadcasts, which then drive
// OnReport and OnRemoved. Rows sit in the frame list on the view's page, keyed by agent id.
// Headers and rows both take their columns from GmAnimGetColumn, so a change to the fractions
// moves them together.
const unsigned HEADER_STYLES = 0x80300, SEPARATOR_STYLES = 0x300, VIEW_STYLES = 0x20300, ROW_STYLES = 0x300;
const unsigned DIALOG_FLAGS = UI_DLG_CLOSABLE | UI_DLG_RESIZE_X | UI_DLG_RESIZE_Y;
const wchar_t* const HEADERS[GM_ANIM_COLUMNS] = {L"Agent", L"Name", L"Sequence", L"Animation"};

// Left edges and widths as fractions of the row. The last column ends at
// the right edge.
const GmAnimColumn COLUMNS[GM_ANIM_COLUMNS] = {{0, 0.085f}, {0.1f, 0.335f}, {0.45f, 0.16f}, {0.625f, 0.375f}};

void Build(FrameId monitor) {
    for (unsigned c = 0; c < GM_ANIM_COLUMNS; ++c) {
        const FrameId header = FrameCreate(monitor, HEADER_STYLES, GM_ANIM_CHILD_HEADER_AGENT + c, CtlTextProc,
                                           (uintptr_t)TextEncodeLiteral(HEADERS[c]));
        FrameSendMsg(header, CTLTEXT_MSG_SET_COLOR, (void*)&GM_ANIM_HEADER_COLOR, nullptr);
    }
    FrameCreate(monitor, SEPARATOR_STYLES, GM_ANIM_CHILD_SEPARATOR, UiCtlSeparatorProc, 0);
    const FrameId view = FrameCreate(monitor, VIEW_STYLES, GM_ANIM_CHILD_VIEW, UiCtlViewProc, 0);
    CtlViewCreatePage(view, {0, CtlFrameListProc, 0});
    FrameSetMouseFlags(CtlViewGetPage(view), 0, ~0u);
    // Both handlers look up the list through the view, so the view and its page are made before
    // this.
    FrameRegisterBroadcast(monitor, UI_MSG_ANIM_REPORT);
    FrameRegisterBroadcast(monitor, UI_MSG_ANIM_REMOVED);
    FramePushClass(monitor, UiCtlDlgProc, DIALOG_FLAGS);
    FrameSetTitle(monitor, TextEncodeLiteral(L"Animation Monitor"));
    // Hidden while empty; OnReport shows it when a row is added.
    FrameShow(monitor, false);
}

// The headers along the top at their columns, the separator under them
// across the width, the list in the rest.
void Layout(FrameId monitor, const FrameRect& client) {
    const float width = client.x1 - client.x0;
    // Heights count upward, so client.y1 is the top edge. With a client from 0 to 400, a font
    // height of 20 and a separator 4 thick, top is 380 and listTop 376: the separator fills 376 to
    // 380 and the list 0 to 376.
    const float top = client.y1 - FrameGetFontHeight(FrameGetChild(monitor, GM_ANIM_CHILD_HEADER_AGENT));
    for (unsigned c = 0; c < GM_ANIM_COLUMNS; ++c) {
        const FrameId header = FrameGetChild(monitor, GM_ANIM_CHILD_HEADER_AGENT + c);
        // Only the column's x is used here. A header keeps its own measured size and is not held
        // to the column's width.
        FrameSetRect(header, {client.x0 + GmAnimGetColumn(c, width).x, top}, FrameMeasure(header, {0, 0}));
    }
    const FrameId separator = FrameGetChild(monitor, GM_ANIM_CHILD_SEPARATOR);
    const float thickness = FrameMeasure(separator, {width, 0}).y;
    // When the separator would reach below the client, the list gets height 0 instead of a
    // negative one.
    const float listTop = std::max(client.y0, top - thickness);
    FrameSetRect(separator, {client.x0, listTop}, {width, top - listTop});
    FrameSetRect(FrameGetChild(monitor, GM_ANIM_CHILD_VIEW), {client.x0, client.y0}, {width, listTop - client.y0});
}

void OnReport(FrameId monitor, const GmAnimReport* report) {
    ASSERT_TEXT(report && report->name && report->sequence && report->animation, "report");
    const FrameId list = GmAnimMonitorGetList(monitor);
    // A later report for the same agent finds its row and only changes the texts, so an agent has
    // one row.
    FrameId row = CtlFrameListGetItemFrameId(list, report->agent);
    if (!row) {
        row = CtlFrameListAddItem(list, {ROW_STYLES, report->agent, GmAnimMonitorRowProc, (uintptr_t)report});
        // Done only for a new row. After a close, a report for an agent already listed updates its
        // row and leaves the monitor hidden.
        FrameShow(monitor, true);
    }
    // Needed for a new row too: the row ignores its create parameter, and this message is what
    // fills its texts.
    FrameSendMsg(row, UI_MSG_ANIM_REPORT, (void*)report, nullptr);
}

void OnRemoved(FrameId monitor, const uint32_t* agent) {
    ASSERT_TEXT(agent, "agent");
    const FrameId list = GmAnimMonitorGetList(monitor);
    // An agent without a row changes nothing, not even whether the monitor shows.
    if (!CtlFrameListGetItemFrameId(list, *agent))
        return;
    FrameSendMsg(list, CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)*agent, nullptr);
    // Asked after the removal, so the going of the last row hides the monitor.
    FrameShow(monitor, !CtlFrameListIsEmpty(list));
}

}  // namespace

// At width 800, column 1 gives x 80 and width 268. The result is relative to the row, so callers
// add their own left edge.
GmAnimColumn GmAnimGetColumn(unsigned column, float width) {
    ASSERT_TEXT(column < GM_ANIM_COLUMNS, "column < GM_ANIM_COLUMNS");
    return {COLUMNS[column].x * width, COLUMNS[column].width * width};
}

FrameId GmAnimMonitorGetList(FrameId monitor) {
    return CtlViewGetPage(FrameGetChild(monitor, GM_ANIM_CHILD_VIEW));
}

int GmAnimMonitorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId monitor = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, CtlDefProc, 0x20);
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Build(monitor);
        return result;
    }
    case FRAME_MSG_LAYOUT: Layout(monitor, ((const FrameMsgLayout*)p1)->client); break;
    case FRAME_MSG_CLOSE_QUERY:
        // Kept for the next report: hidden, not closed.
        *(unsigned*)p2 = 1;
        FrameShow(monitor, false);
        return 0;
    case UI_MSG_ANIM_REPORT: OnReport(monitor, (const GmAnimReport*)p1); return 0;
    case UI_MSG_ANIM_REMOVED: OnRemoved(monitor, (const uint32_t*)p1); return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

FrameId GmAnimMonitorReport(FrameId view, const GmAnimReport* report) {
    // An existing monitor is registered for the report broadcast itself, so this report is not
    // passed on here.
    if (const FrameId monitor = FrameGetChild(view, GMVIEW_CHILD_ANIM_MONITOR))
        return monitor;
    const FrameId monitor = FrameCreate(view, 0, GMVIEW_CHILD_ANIM_MONITOR, GmAnimMonitorProc, 0, L"AnimMonitor");
    // If the frame cannot be made, the report is dropped and the caller gets 0.
    if (!monitor)
        return 0;
    FrameApplyForm(view, L"GmView");
    // The monitor did not exist when this report was raised, so it is handed over directly. The
    // row it adds is what makes the monitor show.
    FrameSendMsg(monitor, UI_MSG_ANIM_REPORT, (void*)report, nullptr);
    return monitor;
}
