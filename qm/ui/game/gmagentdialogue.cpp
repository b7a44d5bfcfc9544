// The agent dialogue bubble.
#include "qm/ui/game/gmagentdialogue.h"

#include <algorithm>
#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "qm/comm/commcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/gmapi.h"
#include "qm/ui/uiframequeue.h"

namespace {

const unsigned TEXT_CONTROL_STYLE = 0x300;
const unsigned FIRST_TEXT_STYLE = 8, SECOND_TEXT_STYLE = 7;
const unsigned TIMER_SHOWN = 0;
const float FADE_SECONDS = 1, PORTRAIT = 70, PORTRAIT_GAP = 4;
const unsigned MSG_CHAT_LINE = 0x1000007f, CHAT_SPEECH = 11;
// Above the view's blurb: a line is said now, the blurb's texts keep.
const uint32_t DIALOGUE_QUEUE_PRIORITY = 1;

// A bubble is created transparent and waits. It starts when two things have come, in either order:
// the queue's start message and a known duration. After that the timer, the queue's end message or
// a hurry leads to End, whose fade destroys the frame.
class CGmAgentDialogue : public CUiCtl {
public:
    void OnCreate(void* p1) override {
        // The create parameter is itself a pointer, so p1 holds the address of a pointer to the
        // line.
        const GmAgentDialogueLine* line = p1 ? *(const GmAgentDialogueLine* const*)p1 : nullptr;
        ASSERT_TEXT(line, "msg.createParam");
        m_agent = line->agent;
        // Milliseconds to seconds: 2500 becomes 2.5. A 0 stays 0 and means not known yet, which
        // holds Start back until the second text reports ready.
        m_duration = (float)line->durationMs / 1000;
        const struct {
            unsigned code, style;
            const wchar_t* text;
        } texts[] = {{GM_AGENT_DIALOGUE_CHILD_FIRST, FIRST_TEXT_STYLE, line->first},
                     {GM_AGENT_DIALOGUE_CHILD_SECOND, SECOND_TEXT_STYLE, line->second}};
        for (const auto& t : texts)
            if (const FrameId text = FrameCreate(m_frameId, TEXT_CONTROL_STYLE, t.code, CtlTextMlProc, (uintptr_t)t.text)) {
                // Clears every mouse flag of the text, leaving the mouse to the bubble, where
                // OnMouseButton handles the double click.
                FrameSetMouseFlags(text, 0, ~0u);
                FrameSetTextStyle(text, t.style);
            }
        // Unseen until Start fades it in from 0.
        FrameSetOpacity(m_frameId, 0);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // A duration that is already set is kept, whether it came with the line or from an earlier
        // ready notification.
        if (n->childId != GM_AGENT_DIALOGUE_CHILD_SECOND || n->notifyId != CTL_TEXTML_NOTIFY_READY || m_duration > 0)
            return;
        TArray<wchar_t> text;
        CtlTextMlGetText(Child(GM_AGENT_DIALOGUE_CHILD_SECOND), &text);
        m_duration = GmTextDisplaySeconds(text.Count() ? text.Ptr() : L"");
        FrameInvalidateLayout(m_frameId);
        // The queue's start message may have come while the duration was unknown, and Start then
        // did nothing. Asking for the turn here makes up for it; if it isn't our turn yet, the
        // later message starts the bubble.
        if (Ask(UI_QUEUED_NOTIFY_IS_ACTIVE))
            Start();
    }
    void OnTimer(const FrameMsgTimer* timer) override {
        if (timer->code != TIMER_SHOWN)
            return;
        // End only begins the fade, so the frame still exists to tell the queue that it leaves.
        End();
        FrameNotify(m_frameId, UI_QUEUED_NOTIFY_LEAVE, 0, nullptr);
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse* m = (const FrameMsgMouse*)p1;
        // A double click of button 0 inside the bubble removes it at once, without the fade of
        // End.
        if (m && m->button == 0 && m->doubleClick && m->inside)
            FrameDestroy(m_frameId);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // Only a portrait at the left moves the text, by 70 + 4 = 74; at either side it takes that
        // width from the text.
        const float x = PortraitWidth() && !RightPortrait() ? PortraitWidth() : 0;
        const float width = std::max(0.0f, l.clientWidth - PortraitWidth());
        const FrameVec2 first = TextSize(GM_AGENT_DIALOGUE_CHILD_FIRST), second = TextSize(GM_AGENT_DIALOGUE_CHILD_SECOND);
        // y runs upwards: the name at the top, the line a font height below it.
        const float firstY = l.clientHeight - first.y;
        if (const FrameId t = Child(GM_AGENT_DIALOGUE_CHILD_FIRST))
            FrameSetRect(t, {x, firstY}, {width, first.y});
        if (const FrameId t = Child(GM_AGENT_DIALOGUE_CHILD_SECOND))
            FrameSetRect(t, {x, firstY - FontHeight() - second.y}, {width, second.y});
        if (const FrameId portrait = Child(GM_AGENT_DIALOGUE_CHILD_PORTRAIT))
            FrameSetRect(portrait, {RightPortrait() ? l.clientWidth - PORTRAIT : 0, l.clientHeight - PORTRAIT},
                         {PORTRAIT, PORTRAIT});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const FrameVec2 first = TextSize(GM_AGENT_DIALOGUE_CHILD_FIRST), second = TextSize(GM_AGENT_DIALOGUE_CHILD_SECOND);
        // The same stack as in OnLayout, so the two must change together. With a portrait the
        // bubble is at least 70 high.
        const float height = first.y + FontHeight() + second.y;
        *m.result = {PortraitWidth() + std::max(first.x, second.x), std::max(PortraitWidth() ? PORTRAIT : 0, height)};
    }

    void Start() {
        if (m_duration <= 0)
            return;  // started once the line's reading time is known
        FrameFadeOpacity(m_frameId, 0, 1, FADE_SECONDS, 0);
        // Whether others wait is asked at the start only; lines queued later shorten the time
        // through Hurry.
        m_shown = GmAgentDialogueShowSeconds(m_duration, Ask(UI_QUEUED_NOTIFY_LATER_QUEUED));
        FrameSetTimer(m_frameId, TIMER_SHOWN, m_shown);
        PostToChat();
        // A non-zero start time also tells Hurry that the line is on show.
        m_startMs = TimeGetMs();
        LogPrintf(LOG_INFO, "GmAgentDialogue: line of agent %u shown for %.1f s", m_agent, (double)m_shown);
    }
    void End() {
        // The queue can end the bubble before its time; without this the timer could still fire
        // during the fade and run End again.
        FrameKillTimer(m_frameId, TIMER_SHOWN);
        FrameFadeOpacity(m_frameId, 1, 0, FADE_SECONDS, FRAME_FADE_DESTROY);
    }
    void Hurry() {
        // A line not yet started has no running time to shorten.
        if (!m_startMs)
            return;
        const float shown = (float)(TimeGetMs() - m_startMs) / 1000;
        const float left = GmAgentDialogueHurrySeconds(m_shown, shown, Ask(UI_QUEUED_NOTIFY_IS_ACTIVE));
        // Ended early, the bubble must tell the queue itself, as OnTimer does, since End has
        // stopped the timer.
        if (left < 0) {
            End();
            FrameNotify(m_frameId, UI_QUEUED_NOTIFY_LEAVE, 0, nullptr);
        } else if (left < m_shown - shown) {
            // Set only when it comes sooner, so a hurry never lengthens a line. With 9 s planned
            // and 1 s shown, 3 s are left instead of 8.
            FrameSetTimer(m_frameId, TIMER_SHOWN, left);
        }
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    bool RightPortrait() const { return FrameTestStyles(m_frameId, GM_AGENT_DIALOGUE_STYLE_PORTRAIT_RIGHT) != 0; }
    float PortraitWidth() const { return Child(GM_AGENT_DIALOGUE_CHILD_PORTRAIT) ? PORTRAIT + PORTRAIT_GAP : 0; }
    float FontHeight() const {
        // A height that isn't positive is replaced by 16, so the name and the line stay apart.
        const float h = FrameGetFontHeight(m_frameId);
        return h > 0 ? h : 16;
    }
    FrameVec2 TextSize(unsigned code) const {
        const FrameId text = Child(code);
        return text ? FrameMeasureUnbounded(text) : FrameVec2{0, 0};
    }
    bool Ask(unsigned question) const {
        // Preset to 0, so a question nobody answers counts as no.
        uint32_t answer = 0;
        FrameNotify(m_frameId, question, 0, &answer);
        return answer != 0;
    }
    void PostToChat() {
        TArray<wchar_t> first, second;
        CtlTextMlGetCodedText(Child(GM_AGENT_DIALOGUE_CHILD_FIRST), &first);
        CtlTextMlGetCodedText(Child(GM_AGENT_DIALOGUE_CHILD_SECOND), &second);
        const CommCliSenderMsg chat = {CHAT_SPEECH, second.Count() ? second.Ptr() : L"",
                                       first.Count() ? first.Ptr() : L"", m_agent, 1};
        // The record points into this method's two arrays, so a receiver that keeps the texts must
        // copy them.
        FrameBroadcast(MSG_CHAT_LINE, (void*)&chat, sizeof(chat));
    }

    unsigned m_startMs = 0;
    uint32_t m_agent = 0;
    float m_duration = 0, m_shown = 0;
};

}  // namespace

// A line of 6 s shows for 4 s when others wait and for 7 s when none do.
float GmAgentDialogueShowSeconds(float duration, bool moreWaiting) {
    return moreWaiting && duration > GM_AGENT_DIALOGUE_HURRIED_SECONDS ? GM_AGENT_DIALOGUE_HURRIED_SECONDS
                                                                        : duration + 1;
}

// For a duration of 10 with 1 s shown, 9 s are left, more than 4, so the result is 4 - 1 = 3. With
// 6 and 3 the remaining 3 s stand. Once 4 s have been shown the result is -1 if it is our turn;
// otherwise a long rest becomes 0.
float GmAgentDialogueHurrySeconds(float duration, float shown, bool ourTurn) {
    if (ourTurn && shown >= GM_AGENT_DIALOGUE_HURRIED_SECONDS)
        return -1;
    const float left = std::max(0.0f, duration - shown);
    return left > GM_AGENT_DIALOGUE_HURRIED_SECONDS ? std::max(0.0f, GM_AGENT_DIALOGUE_HURRIED_SECONDS - shown) : left;
}

int GmAgentDialogueProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The frame's parameter slot holds the instance. It can be empty, so each queue message below
    // tests the pointer first.
    CGmAgentDialogue* bubble = hdr->param ? (CGmAgentDialogue*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, UiCtlTipProc, 0);
    case GM_AGENT_DIALOGUE_MSG_START:
        if (bubble)
            bubble->Start();
        return 0;
    case GM_AGENT_DIALOGUE_MSG_END:
        // The result is written even when there is no bubble to end.
        if (p2)
            *(uint32_t*)p2 = 0;
        if (bubble)
            bubble->End();
        return 0;
    case GM_AGENT_DIALOGUE_MSG_HURRY:
        if (bubble)
            bubble->Hurry();
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CGmAgentDialogue>(hdr, p1, p2);
}

int GmAgentDialogueQueueProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        static const uint32_t priority = DIALOGUE_QUEUE_PRIORITY;
        // The queue's create parameter is a pointer to a pointer, hence the extra variable. The
        // priority is static, so its address stays valid after the call.
        const uint32_t* param = &priority;
        return UiFrameQueueProc(hdr, &param, p2);
    }
    return UiFrameQueueProc(hdr, p1, p2);
}
