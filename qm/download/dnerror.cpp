// The start-up error window.
#include "qm/download/dnerror.h"

#include "qm/const/consttextemb.h"
#include "qm/download/dnart.h"
#include "qm/download/dnpage.h"

namespace {

// The id the OK button is created with, and the only one Command reacts to.
const unsigned ID_OK = 1;

// Command only sets a flag; the window is destroyed by DownloadErrorShow after its loop ends.
class CErrorDlg : public CDlg {
public:
    void Command(unsigned id) override {
        if (id == ID_OK)
            m_closed = true;
    }
    bool m_closed = false;
};

}  // namespace

void DownloadErrorShow(const char text[]) {
    ASSERT(text);
    CErrorDlg dlg;
    if (!dlg.Create(ConstTextEmbGet(CONST_TEXT_EMB_PRODUCT_NAME), DN_DLG_WIDTH, DN_DLG_HEIGHT, false))
        return;
    // The list ends with a null because AddControls is given no count.
    CDlgCtl* const controls[] = {
        DnPageBackground(DN_PATTERN_ERROR),
        DnPageHeader(),
        new CDlgPanel({32, 158, 480, 294}, 0xF0804040),
        new CDlgFrame({32, 158, 480, 294}, DN_BLACK),
        new CDlgText(0, {36, 162, 476, 290}, DN_WHITE, DLG_TEXT_BOLD | DLG_TEXT_WRAP, text),
        new CDlgButton(ID_OK, {388, 258, 468, 282}, DN_FACE, DN_BLACK, 0, "OK"),
        nullptr,
    };
    dlg.AddControls(controls);
    dlg.Redraw();
    // The flag is tested before pumping, so a confirmed window isn't pumped again.
    while (!dlg.m_closed && DnPumpAndSleep())
        ;
    dlg.Destroy();
}
