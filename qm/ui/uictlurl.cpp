// The URL button keeps its row index in its param slot. A row index from
// message 81 is checked like the create parameter: one outside the table is
// logged and changes nothing, where it would have read past the table.
#include "qm/ui/uictlurl.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/text/text.h"
#include "qm/ui/ui.h"

namespace {

struct UrlInfo {
    unsigned urlId;
    unsigned textId;
};
// A row is a position here, not a URL id: row 12 holds URL id 8 with caption text 31412. Moving or
// inserting an entry changes what existing row numbers open, and an entry short of UI_URL_ROWS
// would leave a zero-filled row at the end.
const UrlInfo s_urlInfo[UI_URL_ROWS] = {
    {26, 40153}, {27, 13},    {28, 14},    {29, 16},    {30, 15},    {31, 40153}, {32, 13},
    {33, 89069}, {34, 16},    {35, 15},    {36, 15},    {4, 12},     {8, 31412},  {17, 59044},
    {40, 87515}, {41, 87516}, {42, 87517}, {43, 87518}, {44, 87519}, {45, 87520}, {46, 87521},
    {47, 87522}, {48, 87523}, {49, 87524}, {50, 87524}, {51, 87523},
};

}  // namespace

unsigned UiCtlUrlGetUrlId(unsigned row) {
    ASSERT_TEXT(row < UI_URL_ROWS, "url < arrsize(s_urlInfo)");
    return s_urlInfo[row].urlId;
}

unsigned UiCtlUrlGetTextId(unsigned row) {
    ASSERT_TEXT(row < UI_URL_ROWS, "url < arrsize(s_urlInfo)");
    return s_urlInfo[row].textId;
}

int UiCtlUrlProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    // The row is taken from the create parameter because the param slot is filled only by the
    // create case below and by message 81.
    case FRAME_MSG_CLASS_INFO: {
        FrameMsgClassInfo* info = (FrameMsgClassInfo*)p1;
        const unsigned row = (unsigned)info->createParam;
        info->baseProc = CtlTextBtnProc;
        info->baseParam = (uintptr_t)TextEncodeId(UiCtlUrlGetTextId(row));
        return 0;
    }
    case FRAME_MSG_CREATE: *hdr->param = *(const uintptr_t*)p1; break;
    case FRAME_MSG_NOTIFY: {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        // The URL id is looked up at the click, so it follows the last row that message 81
        // accepted.
        if (notify->notifyId == CTL_TEXTBTN_NOTIFY_CLICKED)
            UiOpenUrlId(UiCtlUrlGetUrlId((unsigned)*hdr->param));
        break;
    }
    case UI_URL_MSG_SET_ROW: {
        const unsigned row = (unsigned)(uintptr_t)p1;
        if (row >= UI_URL_ROWS) {
            LogPrintf(LOG_ERROR, "UiCtlUrl: row %u is outside the %u rows", row, UI_URL_ROWS);
            return 0;
        }
        // Caption and slot change together, after the range check, so that a click opens the page
        // the caption stands for.
        CtlTextBtnSetCodedText(hdr->frameId, TextEncodeId(s_urlInfo[row].textId));
        *hdr->param = row;
        return 0;
    }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
