// The NPC interaction window and its dialogue page.
#include "qm/ui/game/gmnpc.h"

#include <algorithm>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/services/url.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/ui.h"

namespace {

// Shows one NPC line and takes the player's choice. The window holds the page and the bottom
// buttons, while the page holds the line, the column of buttons and the record of whether an
// answer went out. Button broadcasts reach the page, which passes the bottom ones up as a
// notification; a click on one of those comes back to the page as MSG_ANSWER, so both kinds share
// its one-answer rule. A web address button waits for the outcome of the address prompt before its
// answer is sent.
enum : unsigned { CHILD_NAME, CHILD_PAGE = 2, CHILD_BOTTOM_FIRST = 0x100 };
// A button's child code is PAGE_BUTTON_FIRST plus its index in m_buttons: 0x102 is the third. The
// window counts its bottom buttons from CHILD_BOTTOM_FIRST in the same way.
enum : unsigned { PAGE_LINE, PAGE_BUTTON_FIRST = 0x100 };
const unsigned NOTIFY_DONE = 6, NOTIFY_BOTTOM = 7;
const unsigned MSG_ANSWER = 70;  // to the page: p1 the dialogue id
const unsigned TEXT_STYLE = 0x300, BUTTON_STYLE = 0x20300;
const uint32_t LINE_COLOR = 0xfff0f0f0;
const float WIDTH_LEAST = 272, BUTTON_MOST = 250, BOTTOM_LEAST = 100, GAP = 4, VIEW_MOST = 350;

float FontHeight(FrameId id) {
    const float h = FrameGetFontHeight(id);
    return h > 0 ? h : 16;
}

// The page: the line, the server's buttons in a column, and the one answer
// of this line.
class CGmNpcPage : public CUiCtl {
public:
    void OnCreate(void* p1) override {
        // p1 points to the create parameter, which is itself the pointer to the line.
        const GmNpcLine* line = *(const GmNpcLine* const*)p1;
        ASSERT_TEXT(line && line->text && line->text[0], "interactMsg.codedText && interactMsg.codedText[0]");
        m_kind = line->kind;
        if (const FrameId text = FrameCreate(m_frameId, TEXT_STYLE, PAGE_LINE, CtlTextProc, 0)) {
            CtlTextSetCodedText(text, line->text);
            FrameSendMsg(text, CTLTEXT_MSG_SET_COLOR, (void*)&LINE_COLOR, nullptr);
        }
        // Buttons are broadcast one by one, and those sent before this registration do not reach
        // the page.
        FrameRegisterBroadcast(m_frameId, GM_NPC_MSG_BUTTON);
        FrameRegisterBroadcast(m_frameId, UI_MSG_URL_DECLINED);
        FrameRegisterBroadcast(m_frameId, UI_MSG_URL_OPENED);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED || n->childId < PAGE_BUTTON_FIRST ||
            n->childId - PAGE_BUTTON_FIRST >= m_buttons.size())
            return;
        Click(m_buttons[n->childId - PAGE_BUTTON_FIRST]);
    }
    // Works down from the top, y growing upwards. In a client 200 high with a line of 60, a font
    // height of 16 and two buttons of 20, the line goes to 140 and the buttons to 104 and 80.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float top = l.clientHeight;
        if (const FrameId line = FrameGetChild(m_frameId, PAGE_LINE)) {
            const FrameVec2 size = FrameMeasure(line, {l.clientWidth, 0});
            top -= size.y;
            FrameSetRect(line, {0, top}, {l.clientWidth, size.y});
        }
        top -= FontHeight(m_frameId);
        for (unsigned i = 0; i < m_buttons.size(); ++i)
            if (const FrameId b = FrameGetChild(m_frameId, PAGE_BUTTON_FIRST + i)) {
                const float w = std::min(BUTTON_MOST, l.clientWidth);
                const FrameVec2 size = FrameMeasure(b, {w, 0});
                top -= size.y;
                FrameSetRect(b, {(l.clientWidth - w) / 2, top}, {w, size.y});
                top -= GAP;
            }
    }
    // Has to match OnLayout: the same example gives 16 + 60 + 20 + 20 + 4 = 120, with a gap
    // between buttons but none after the last.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        float height = FontHeight(m_frameId);
        if (const FrameId line = FrameGetChild(m_frameId, PAGE_LINE))
            height += FrameMeasure(line, {m.innerWidth, 0}).y;
        for (unsigned i = 0; i < m_buttons.size(); ++i)
            if (const FrameId b = FrameGetChild(m_frameId, PAGE_BUTTON_FIRST + i))
                height += FrameMeasure(b, {std::min(BUTTON_MOST, m.innerWidth), 0}).y + (i ? GAP : 0);
        *m.result = {m.innerWidth, height};
    }

    // The page's one way out to the server, used by its own buttons, the bottom ones and the
    // address prompt. m_sent stays set even when GmNpcSendAnswer drops the answer, so a second
    // choice is not sent.
    void Answer(uint32_t id) {
        if (m_sent)
            return;
        m_sent = true;
        if (m_kind <= 1)
            GmNpcSendAnswer(m_kind, id);
    }
    void Button(const GmNpcButton& b) {
        if (b.type == GM_NPC_TYPE_BOTTOM) {
            FrameNotify(m_frameId, NOTIFY_BOTTOM, 0, (void*)&b);
            return;
        }
        const unsigned code = PAGE_BUTTON_FIRST + (unsigned)m_buttons.size();
        if (FrameCreate(m_frameId, BUTTON_STYLE, code, UiCtlBtnProc, (uintptr_t)b.text)) {
            // Recorded only once the frame exists, which keeps index and child code in step when a
            // creation fails.
            m_buttons.push_back({b.type, b.id, b.extra});
            FrameInvalidateLayout(m_frameId);
        }
    }
    // Called for a declined and for an opened address alike, so the choice is answered either way.
    // If another button answered in the meantime, m_sent stops this one.
    void PromptAnswered() {
        // Only a prompt this page opened is answered; others are the other windows'.
        if (!m_hasPending)
            return;
        m_hasPending = false;
        Answer(m_pending);
    }

private:
    struct Choice {
        uint32_t type, id, extra;
    };
    // The close id is tested before the type, so such a button in the column closes the window
    // whatever its type. An address button whose extra is 0 is answered like a plain one.
    void Click(const Choice& c) {
        if (c.id == GM_NPC_ID_CLOSE) {
            FrameNotify(m_frameId, NOTIFY_DONE, 0, nullptr);
        } else if (c.type == GM_NPC_TYPE_URL && c.extra) {
            if (m_sent || m_hasPending)
                return;
            // An address id out of range ends here without an answer, and the line can still be
            // answered by another button.
            if (c.extra >= URL_IDS) {
                LogPrintf(LOG_WARNING, "GmNpc: button %u names no web address (%u)", c.id, c.extra);
                return;
            }
            // Set before the prompt opens, since an outcome broadcast from within the call would
            // otherwise be ignored.
            m_pending = c.id;
            m_hasPending = true;
            UiOpenUrlId(c.extra);
        } else {
            Answer(c.id);
        }
    }

    std::vector<Choice> m_buttons;
    uint32_t m_kind = 2, m_pending = 0;
    bool m_sent = false, m_hasPending = false;
};

class CGmNpcInteract : public CUiCtl {
public:
    void OnCreate(void* p1) override {
        const GmNpcLine* line = *(const GmNpcLine* const*)p1;
        ASSERT_TEXT(line, "msg.createParam");
        if (line->agent && AvValidate(line->agent) && line->kind == 1)
            if (const FrameId name = FrameCreate(m_frameId, TEXT_STYLE, CHILD_NAME, CtlTextProc, 0))
                CtlTextSetCodedText(name, CharCliAgentGetName(line->agent));
        FrameCreate(m_frameId, 0, CHILD_PAGE, GmNpcPageProc, (uintptr_t)line);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == CHILD_PAGE && n->notifyId == NOTIFY_DONE) {
            FrameClose(m_frameId);
        } else if (n->childId == CHILD_PAGE && n->notifyId == NOTIFY_BOTTOM && n->notifyData) {
            const GmNpcButton& b = *(const GmNpcButton*)n->notifyData;
            const unsigned code = CHILD_BOTTOM_FIRST + (unsigned)m_bottomIds.size();
            if (FrameCreate(m_frameId, BUTTON_STYLE, code, UiCtlBtnProc, (uintptr_t)b.text)) {
                m_bottomIds.push_back(b.id);
                FrameInvalidateLayout(m_frameId);
            }
        } else if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && n->childId >= CHILD_BOTTOM_FIRST &&
                   n->childId - CHILD_BOTTOM_FIRST < m_bottomIds.size()) {
            if (const FrameId page = FrameGetChild(m_frameId, CHILD_PAGE))
                FrameSendMsg(page, MSG_ANSWER, (void*)(uintptr_t)m_bottomIds[n->childId - CHILD_BOTTOM_FIRST], nullptr);
        }
    }
    // The name hangs from the top and the bottom buttons fill from the right, the first one
    // outermost; the page gets the height between. With 272 of width, buttons measuring 60 and 120
    // go to x 172 and 52, the first widened to 100.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float top = l.clientHeight, bottom = 0, right = l.clientWidth;
        if (const FrameId name = FrameGetChild(m_frameId, CHILD_NAME)) {
            const FrameVec2 size = FrameMeasure(name, {l.clientWidth, 0});
            top -= size.y;
            FrameSetRect(name, {0, top}, {l.clientWidth, size.y});
            top -= FontHeight(m_frameId);
        }
        for (unsigned i = 0; i < m_bottomIds.size(); ++i)
            if (const FrameId b = FrameGetChild(m_frameId, CHILD_BOTTOM_FIRST + i)) {
                FrameVec2 size = FrameMeasure(b, {0, 0});
                size.x = std::max(size.x, BOTTOM_LEAST);
                right -= size.x;
                FrameSetRect(b, {right, 0}, size);
                bottom = std::max(bottom, size.y);
            }
        if (const FrameId page = FrameGetChild(m_frameId, CHILD_PAGE))
            FrameSetRect(page, {0, bottom}, {l.clientWidth, std::max(top - bottom, 0.0f)});
    }
    // The width is settled first because the heights of the name and page are measured against it:
    // bottom buttons of 100 and 120 need 220 and yield 272, three of 100 yield 300. The page
    // counts for at most 350.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        float width = 0, bottom = 0, height = 0;
        for (unsigned i = 0; i < m_bottomIds.size(); ++i)
            if (const FrameId b = FrameGetChild(m_frameId, CHILD_BOTTOM_FIRST + i)) {
                const FrameVec2 size = FrameMeasure(b, {0, 0});
                width += std::max(size.x, BOTTOM_LEAST);
                bottom = std::max(bottom, size.y);
            }
        width = std::max(width, WIDTH_LEAST);
        if (const FrameId name = FrameGetChild(m_frameId, CHILD_NAME))
            height += FrameMeasure(name, {width, 0}).y + FontHeight(m_frameId);
        if (const FrameId page = FrameGetChild(m_frameId, CHILD_PAGE))
            height += std::min(FrameMeasure(page, {width, 0}).y, VIEW_MOST);
        *m.result = {width, height + bottom};
    }

    static int GmNpcPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);

private:
    std::vector<uint32_t> m_bottomIds;
};

int CGmNpcInteract::GmNpcPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->param && *hdr->param) {
        CGmNpcPage* page = (CGmNpcPage*)*hdr->param;
        switch (hdr->msgId) {
        // The id travels in the pointer's value; p1 is not an address here.
        case MSG_ANSWER: page->Answer((uint32_t)(uintptr_t)p1); return 0;
        case GM_NPC_MSG_BUTTON:
            if (p1)
                page->Button(*(const GmNpcButton*)p1);
            return 0;
        case UI_MSG_URL_DECLINED:
        case UI_MSG_URL_OPENED: page->PromptAnswered(); return 0;
        default: break;
        }
    }
    return UiCtlInstanceProc<CGmNpcPage>(hdr, p1, p2);
}

}  // namespace

int GmNpcInteractProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return UiCtlInstanceProc<CGmNpcInteract>(hdr, p1, p2);
}
