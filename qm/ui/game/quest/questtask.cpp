// An objective line: a bullet (unless the line is made without one) and the
// objective's text beside it, grey once the objective is done; and the
// splitting of a quest's marked-up objective text into such lines.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmtext.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/quest/quest.h"

namespace {

// Draws one objective as a text with an optional bullet, and splits marked-up objective text into
// such lines. QuestTaskProc passes the done and text messages to CQuestTask, which uses the same
// two setters while it is created. Layout and measuring both work from BulletSize, where zero
// means a line without a bullet. QuestSplitObjectives stands apart from the control and returns
// plain lines with a done mark.
const unsigned CHILD_STYLES = 0x300;
const unsigned TEXT_STYLE_DONE = 128, TEXT_STYLE_OPEN = 0;
const float BULLET_GAP = 2;

// The markers an objective may begin with, longest first where one begins the other.
struct Token {
    const wchar_t* text;
    bool done;
};
// The first match wins. These two can't both match, as they differ at the third character.
const Token TOKENS[] = {{L"{s}", false}, {L"{sc}", true}};

// Tells whether the text at this place begins with the token. If the text ends first, its
// terminator differs from the token's character and the loop stops there, so nothing past the end
// is read.
bool Matches(const wchar_t* at, const wchar_t* token) {
    for (; *token; ++at, ++token)
        if (*at != *token)
            return false;
    return true;
}

class CQuestTask : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        const QuestTaskCreate& create = *(const QuestTaskCreate*)*(const uintptr_t*)createParam;
        FrameCreate(m_frameId, CHILD_STYLES, QUEST_TASK_CHILD_TEXT, CtlTextMlProc, 0, L"Text");
        if (!FrameTestStyles(m_frameId, QUEST_TASK_STYLE_NO_BULLET))
            FrameCreate(m_frameId, 0, QUEST_TASK_CHILD_BULLET, UiCtlBulletProc, 0, L"Bullet");
        // The setters come after both children exist: SetDone styles the text and sets the bullet,
        // and SetText fills the text.
        SetDone(create.done != 0);
        SetText(create.text);
    }
    void OnGetMargins(void* margins) override {
        if (FrameRect* m = (FrameRect*)margins)
            *m = {0, 1, 0, 1};
    }
    // The bullet sits at the top left and the text is centred vertically beside it. With a 10 by
    // 10 bullet in a client of 200 by 24, the text starts at x = 10 + 2 = 12 with width 188; a
    // text 16 high is placed (24 - 16) / 2 = 4 above the bottom.
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const FrameVec2 bullet = BulletSize();
        if (const FrameId b = Bullet())
            FrameSetRect(b, {c.x0, c.y1 - bullet.y}, bullet);
        const float left = bullet.x ? bullet.x + BULLET_GAP : 0;
        const float width = std::max(1.f, c.x1 - c.x0 - left);
        const FrameVec2 text = FrameMeasure(Text(), {width, 0});
        const float height = c.y1 - c.y0;
        FrameSetRect(Text(), {c.x0 + left, c.y0 + (height - text.y) / 2}, {width, text.y});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const FrameVec2 bullet = BulletSize();
        // Must match the indent in OnLayout; otherwise the text would be measured at one width and
        // laid out at another, and might wrap differently.
        const float left = bullet.x ? bullet.x + BULLET_GAP : 0;
        const FrameVec2 text = FrameMeasure(Text(), {std::max(1.f, m.innerWidth - left), 0});
        *m.result = {left + text.x, std::max(bullet.y, text.y)};
    }

    // Works in both directions, so an objective can also be opened again. A line without a bullet
    // changes just its text.
    void SetDone(bool done) {
        const uint32_t colour = done ? QUEST_TEXT_DONE : QUEST_TEXT_OPEN;
        CtlTextMlSetTextColor(Text(), &colour);
        FrameSetTextStyle(Text(), done ? TEXT_STYLE_DONE : TEXT_STYLE_OPEN);
        if (const FrameId b = Bullet())
            FrameSendMsg(b, UI_BULLET_MSG_SET, (void*)(uintptr_t)done, nullptr);
    }
    void SetText(const wchar_t* coded) {
        ASSERT_TEXT(coded && coded[0], "codedText && codedText[0]");
        CtlTextMlSetCodedText(Text(), coded);
    }

private:
    FrameId Text() const { return FrameGetChild(m_frameId, QUEST_TASK_CHILD_TEXT); }
    FrameId Bullet() const { return FrameGetChild(m_frameId, QUEST_TASK_CHILD_BULLET); }
    FrameVec2 BulletSize() const {
        const FrameId b = Bullet();
        // The zero size also makes the callers leave out the gap, so the text starts at the left
        // edge.
        return b ? FrameMeasureUnbounded(b) : FrameVec2{0, 0};
    }
};

}  // namespace

// Cuts the text at its markers: "{s}Kill{sc}Talk" gives "Kill" (open) and "Talk" (done). Text
// before the first marker becomes an open line, and an empty text gives no lines. The pointer must
// not be null, as its length is taken.
std::vector<QuestObjectiveLine> QuestSplitObjectives(const wchar_t* text) {
    std::vector<QuestObjectiveLine> lines;
    const wchar_t* cursor = text;
    const wchar_t* const end = text + wcslen(text);
    while (cursor < end) {
        bool done = false;
        for (const Token& t : TOKENS)
            if (Matches(cursor, t.text)) {
                cursor += wcslen(t.text);
                done = t.done;
                break;
            }
        // A marker at the very end has no text after it and makes no line. The check also keeps
        // cursor + 1 below from passing the end.
        if (cursor >= end)
            break;
        // Searched from one past the cursor, as the marked-up texts are
        // written for: a token right after a token stays in the line.
        const wchar_t* stop = std::find(cursor + 1, end, L'{');
        // Holds at least one character, so the loop moves on each time. A brace ends the line even
        // if no known marker follows: "Get {x} ore" gives "Get " and "{x} ore", both open. For
        // "{s}{sc}Talk" the line is "{sc}Talk", also open.
        lines.push_back({std::wstring(cursor, stop), done});
        cursor = stop;
    }
    return lines;
}

int QuestTaskProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case QUEST_TASK_MSG_SET_DONE:
        // Without an instance the message is dropped, yet still counts as handled.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CQuestTask>(*hdr)->SetDone(p1 != nullptr);
        return 0;
    case QUEST_TASK_MSG_SET_TEXT:
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CQuestTask>(*hdr)->SetText((const wchar_t*)p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CQuestTask>(hdr, p1, p2);
}
