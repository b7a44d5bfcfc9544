// The alert box.
#include "qm/alert/alert.h"

#include "base/services/url.h"
#include "qm/alert/alertctl.h"
#include "qm/alert/alerttest.h"
#include "qm/const/consttextemb.h"

namespace {

// Builds a fixed-size dialog, pumps window messages until a button settles it, and returns the
// answer. AlertShow and AlertAsk both go through Run, which picks the set of controls by whether
// there is a question. Input arrives through the base dialog as a call to Command, and the
// m_closed it sets is what ends Run's loop. Two file-wide hooks, read while an alert runs, supply
// the game window and replace the loop.
const unsigned WIDTH = 600;
const unsigned HEIGHT = 200;
const uint32_t FACE = 0xFFECE9D8;
const uint32_t TEXT = 0xFF000000;
const uint32_t LINK = 0xFF003399;
const uint32_t LINK_HOVER = 0xFFFF3300;
const unsigned URL_CHARS = 261;  // 260 and the terminator

enum : unsigned {
    ID_LINK = 1,
    ID_YES = 2,  // "OK" of AlertShow
    ID_NO = 3,
};

FAlertGameWindow s_gameWindow;
FAlertTestRun s_testRun;

class CAlertDlg : public CDlg {
public:
    void Command(unsigned id) override {
        switch (id) {
            case ID_LINK:
                // A null hook or a null window skips the minimising. The link leaves m_closed
                // alone, so the alert stays up behind the browser.
                if (HWND game = s_gameWindow ? s_gameWindow() : nullptr)
                    OsWindowMinimize(game);
                UrlOpenId(m_urlId);
                break;
            case ID_YES:
                m_answer = 1;
                m_closed = true;
                break;
            case ID_NO:
                m_answer = 0;
                m_closed = true;
                break;
            default:
                break;
        }
    }

    unsigned m_urlId = 0;
    int m_answer = 0;
    bool m_closed = false;
};

int Run(const char message[], const char question[], unsigned urlId) {
    char url[URL_CHARS];
    UrlBuild(urlId, URL_CHARS, url);
    CAlertDlg dlg;
    dlg.m_urlId = urlId;
    // A window that cannot be created gives the same 0 as "No".
    if (!dlg.Create(ConstTextEmbGet(CONST_TEXT_EMB_PRODUCT_NAME), WIDTH, HEIGHT, false))
        return 0;
    const unsigned wrap = DLG_TEXT_WRAP;
    const RECT all = {0, 0, (int)WIDTH, (int)HEIGHT};
    if (question) {
        // Order matters: controls are drawn first to last and hit-tested last to first, so the
        // panel, which covers the whole window, must lead. The dialog deletes the controls, and
        // the null ends the list.
        CDlgCtl* const controls[] = {
            new CDlgPanel(all, FACE),
            new CDlgText(0, {16, 16, 584, 96}, TEXT, wrap, message),
            new CDlgLink(ID_LINK, {16, 96, 584, 128}, LINK, LINK_HOVER, 0, url),
            new CDlgText(0, {16, 128, 584, 144}, TEXT, wrap, question),
            new CDlgButton(ID_YES, {220, 167, 296, 190}, FACE, TEXT, DLG_CTL_DEFAULT, "Yes", true),
            new CDlgButton(ID_NO, {304, 167, 380, 190}, FACE, TEXT, 0, "No", true),
            nullptr,
        };
        dlg.AddControls(controls);
    } else {
        CDlgCtl* const controls[] = {
            new CDlgPanel(all, FACE),
            new CDlgText(0, {16, 16, 584, 128}, TEXT, wrap, message),
            new CDlgLink(ID_LINK, {16, 128, 584, 144}, LINK, LINK_HOVER, 0, url),
            new CDlgButton(ID_YES, {262, 167, 338, 190}, FACE, TEXT, DLG_CTL_DEFAULT, "OK", true),
            nullptr,
        };
        dlg.AddControls(controls);
    }
    // The focus goes to the default button, whatever tab stop came first.
    dlg.PlaceFocus(true, dlg.Find(ID_YES));
    dlg.Redraw();
    if (s_testRun)
        s_testRun(&dlg);
    else {
        // Ends on a button, or when the pump returns false; in the latter case m_closed is still
        // false and the answer becomes 0.
        while (!dlg.m_closed && OsWindowPump(true))
            ;
    }
    const int answer = dlg.m_closed ? dlg.m_answer : 0;
    dlg.Destroy();
    return answer;
}

}  // namespace

void AlertShow(const char message[], unsigned urlId) {
    ASSERT(message);
    Run(message, nullptr, urlId);
}

int AlertAsk(const char message[], const char question[], unsigned urlId) {
    ASSERT(message);
    ASSERT(question);
    return Run(message, question, urlId);
}

void AlertSetGameWindowProc(FAlertGameWindow proc) {
    s_gameWindow = proc;
}

void AlertTestSetRunProc(FAlertTestRun proc) {
    s_testRun = proc;
}
