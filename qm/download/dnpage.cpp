// Shared page parts and the pump of the download windows.
#include "qm/download/dnpage.h"

#include "qm/download/dnart.h"

namespace {

const RECT HEADER_AREA = {28, 50, 488, 186};
const unsigned PUMP_SLEEP_MS = 10;

}  // namespace

CDlgCtl* DnPageHeader() {
    const DlgPicture& picture = DnArtHeader();
    // A 460-wide picture fills the area: 28 + (460 - 460) / 2 gives x = 28. The casts keep the
    // arithmetic signed for larger pictures.
    const int x = HEADER_AREA.left + (HEADER_AREA.right - HEADER_AREA.left - (int)picture.width) / 2;
    const int y = HEADER_AREA.top + (HEADER_AREA.bottom - HEADER_AREA.top - (int)picture.height) / 2;
    return new CDlgPicture(0, x, y, picture);
}

CDlgCtl* DnPageBackground(const uint32_t pattern[4]) {
    return new CDlgPattern(0, {0, 0, (int)DN_DLG_WIDTH, (int)DN_DLG_HEIGHT}, pattern);
}

int DnPumpPending() {
    MSG msg;
    // The peek leaves the message queued for OsWindowPump to take.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!OsWindowPump(false))
            return 0;
    }
    // Reached with the queue empty, which gives the windows their idle work.
    return OsWindowPump(false);
}

int DnPumpAndSleep() {
    const int open = DnPumpPending();
    Sleep(PUMP_SLEEP_MS);
    return open;
}
