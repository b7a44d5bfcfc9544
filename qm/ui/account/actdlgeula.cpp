// The end-user agreement dialog: the territory's agreement in the text
// language, a list item per wrapped line, and the player's answer with the
// version that was shown.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/const/consteula.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/account/actloginint.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"

namespace {

const unsigned TEXT_TITLE = 82, TEXT_ACCEPT = 83, TEXT_DECLINE = 84;
const unsigned TITLE_TEXT_STYLE = 8;
const unsigned ACCEPT_STYLE = 0x24000, DECLINE_STYLE = 0x22000, VIEW_STYLE = 0x20300;
// TEXT_MARGIN comes off the wrap width, and LINE_EXTRA is added both to the title's height and to
// the height of each list item.
const float TEXT_MARGIN = 20, TEXT_HEIGHT_LIMIT = 100000, LINE_EXTRA = 2;
const float BUTTON_WIDTH = 120, BUTTON_PADDING = 10, BUTTON_GAP = 8;
const wchar_t BYTE_ORDER_MARK = 0xFEFF;

// --- a line of the text

class CActDlgEulaLine final : public CUiCtl {
public:
    // createParam holds the address of a pointer into the local array of BuildLines, so the
    // characters and the box are copied here and the pointer is not kept.
    void OnCreate(void* createParam) override {
        const FrameTextLineData* line = *(const FrameTextLineData* const*)createParam;
        ASSERT_TEXT(line, "data.createParam");
        ASSERT_TEXT(line->first, "m_lineData.text");
        // The line is a stretch of the longer text with no terminator of its own; drawn gives its
        // length and the zero is added after the copy.
        m_chars.Append(line->first, line->drawn);
        m_chars.Add(0);
        m_box = line->box;
    }
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        if (build.invalidLayers & (1u << FRAME_LAYER_TEXT))
            FrameAddText(m_frameId, m_chars.Ptr(), FRAME_TEXT_ONE_LINE, build.client, 0, 0, nullptr, FRAME_LAYER_TEXT);
    }
    // The size of the measured box plus LINE_EXTRA in height; its position is dropped. A box from
    // y 14 to 28 gives an item 16 high.
    void OnMeasure(void* p1) override {
        *((const FrameMsgMeasure*)p1)->result = {m_box.x1 - m_box.x0, m_box.y1 - m_box.y0 + LINE_EXTRA};
    }

private:
    TArray<wchar_t> m_chars{64};
    FrameRect m_box = {};
};

int LineProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return UiCtlInstanceProc<CActDlgEulaLine>(hdr, p1, p2);
}

// --- the dialog

class CActDlgEula final : public CUiCtl {
public:
    // Runs after OnDestroy has unloaded already; Unload leaves both pointers null, so the text is
    // not freed twice.
    ~CActDlgEula() { Unload(); }

    void OnCreate(void* createParam) override {
        const unsigned* territory = *(const unsigned* const*)createParam;
        // The territory indexes the agreement table in Load, so it is checked before it is stored.
        ASSERT_TEXT(territory && *territory < CONST_EULA_TERRITORIES, "m_territory < TERRITORIES");
        m_territory = (int)*territory;
        const FrameId title = FrameCreate(m_frameId, 0, ACT_EULA_CHILD_TITLE, CtlTextProc, 0, L"TxtTitle");
        CtlTextSetCodedText(title, TextEncodeId(TEXT_TITLE));
        FrameSetTextStyle(title, TITLE_TEXT_STYLE);
        const FrameId view = FrameCreate(m_frameId, VIEW_STYLE, ACT_EULA_CHILD_TEXT, UiCtlViewProc, 0, L"TxtEula");
        CtlViewCreatePage(view, {0, CtlFrameListProc, 0});
        const FrameId accept = FrameCreate(m_frameId, ACCEPT_STYLE, ACT_EULA_CHILD_ACCEPT, UiCtlBtnProc, 0, L"BtnAccept");
        CtlBtnSetCodedText(accept, TextEncodeId(TEXT_ACCEPT));
        const FrameId decline =
            FrameCreate(m_frameId, DECLINE_STYLE, ACT_EULA_CHILD_DECLINE, UiCtlBtnProc, 0, L"BtnDecline");
        CtlBtnSetCodedText(decline, TextEncodeId(TEXT_DECLINE));
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_UI_SCALE);
        // Comes after the children are created, because Load disables the Accept button when there
        // is no text to accept.
        Load();
    }
    void OnDestroy() override { Unload(); }
    // The language broadcast: the text of the language now in force.
    void OnUiScale(void*) override {
        // Load asserts that no file and no text are held, so the old ones go first.
        Unload();
        Load();
        m_linesWidth = -1;
        FrameInvalidateLayout(m_frameId);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED ||
            (n->childId != ACT_EULA_CHILD_ACCEPT && n->childId != ACT_EULA_CHILD_DECLINE))
            return;
        // Both buttons go dead before the owner is told, so a second click cannot send a second
        // answer.
        FrameEnable(Child(ACT_EULA_CHILD_ACCEPT), false);
        FrameEnable(Child(ACT_EULA_CHILD_DECLINE), false);
        if (n->childId == ACT_EULA_CHILD_ACCEPT)
            FrameNotify(m_frameId, ACT_EULA_NOTIFY_ACCEPTED, m_version, nullptr);
        else
            FrameNotify(m_frameId, ACT_EULA_NOTIFY_DECLINED, 0, nullptr);
    }
    // The y axis runs upwards. With a client of 400 by 300 and both fonts 14 high, the title is 16
    // high at y 284, the buttons are 24 high with Decline at x 280 and Accept at x 152, and the
    // text fills y 32 to 284.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        const float w = layout.clientWidth, h = layout.clientHeight;
        // The title across the top, the buttons at the lower right, the text
        // between; sizes by the font, as the captions may still be on their way.
        const FrameId title = Child(ACT_EULA_CHILD_TITLE);
        const float line = FrameGetFontHeight(title) + LINE_EXTRA;
        FrameSetRect(title, {0, h - line}, {w, line});
        const FrameVec2 button = {BUTTON_WIDTH, FrameGetFontHeight(m_frameId) + BUTTON_PADDING};
        FrameSetRect(Child(ACT_EULA_CHILD_DECLINE), {w - button.x, 0}, button);
        FrameSetRect(Child(ACT_EULA_CHILD_ACCEPT), {w - 2 * button.x - BUTTON_GAP, 0}, button);
        const float bottom = button.y + BUTTON_GAP, top = h - line;
        // A dialog too low for the title and buttons together gives the text height 0 instead of a
        // negative one.
        FrameSetRect(Child(ACT_EULA_CHILD_TEXT), {0, bottom}, {w, std::max(0.0f, top - bottom)});
        // Wrapping depends on the width alone, so a change of height keeps the items and the list
        // is not rebuilt.
        if (w != m_linesWidth)
            BuildLines(w);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void Load() {
        ASSERT_TEXT(!m_file, "!m_file");
        ASSERT_TEXT(!m_text, "!m_text");
        const ConstEula& row = ConstEulaGet((unsigned)m_territory);
        // A language outside the table falls back to column 0.
        const unsigned language = ActTextLanguage() < CONST_EULA_LANGUAGES ? ActTextLanguage() : 0;
        const wchar_t* path = row.files[language];
        unsigned error = 0;
        // A missing or empty path is handled like a file that fails to open: Accept is disabled
        // and Decline is left as it was.
        m_file = path && path[0] ? FileOpenPath(path, FILE_OPEN_READ, &error) : nullptr;
        if (!m_file) {
            FrameEnable(Child(ACT_EULA_CHILD_ACCEPT), false);
            return;
        }
        unsigned bytes = 0;
        // The file stays open while the text is in use, since FileFreeData needs both.
        m_text = FileReadText(m_file, &bytes);
        m_version = row.version;
        if (!m_text)
            FrameEnable(Child(ACT_EULA_CHILD_ACCEPT), false);
    }
    void Unload() {
        // The text is released before its file is closed, because the release takes the file
        // handle.
        if (m_text)
            FileFreeData(m_file, m_text);
        m_text = nullptr;
        HandleCloseSafe(HandleToRec(m_file));
        m_file = nullptr;
    }
    // A list item per wrapped line of the text, at this width.
    void BuildLines(float width) {
        // Stored before the early return, so layouts at the same width do not try again until
        // OnUiScale resets it to -1.
        m_linesWidth = width;
        FrameId page = 0;
        FrameSendMsg(Child(ACT_EULA_CHILD_TEXT), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
        if (!page || !m_text)
            return;
        // Items are numbered from 0 on each build, so the old ones must be gone first.
        FrameSendMsg(page, CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
        // The mark is not part of the agreement and would otherwise be measured and copied into
        // the first line.
        const wchar_t* text = m_text[0] == BYTE_ORDER_MARK ? m_text + 1 : m_text;
        TArray<FrameTextLineData> lines;
        FrameTextParams params = {FRAME_TEXT_PARAM_LINE_DATA, nullptr, nullptr, &lines, nullptr};
        // A width of 400 wraps at 380, and widths below the margin wrap at 0.
        FrameMeasureText(m_frameId, text, 0, {0, 0, std::max(0.0f, width - TEXT_MARGIN), TEXT_HEIGHT_LIMIT},
                         FRAME_TEXT_STYLE_DEFAULT, &params);
        // The items take addresses inside lines, which ends with this call; CActDlgEulaLine copies
        // what it needs in OnCreate.
        for (unsigned i = 0; i < lines.Count(); ++i)
            CtlFrameListAddItem(page, {0, i, LineProc, (uintptr_t)&lines[i]});
    }

    HFile m_file = nullptr;
    int m_territory = -1;
    const wchar_t* m_text = nullptr;
    // Sent with the accepted notify, so the owner learns which version was agreed to.
    unsigned m_version = 0;
    // The width the items were wrapped for; -1 matches no layout width and so forces a build.
    float m_linesWidth = -1;
};

}  // namespace

int ActDlgEulaProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Answered here without a dialog object: it names the base procedure for the class.
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc;
        return 0;
    }
    return UiCtlInstanceProc<CActDlgEula>(hdr, p1, p2);
}
