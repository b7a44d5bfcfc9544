// The score summary: two team texts side by side, each in its team's light
// colour, or one neutral text below them; a side whose text changes is
// marked with the compass's pulse, 12 units inside its outer edge.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "qm/const/constteamcolor.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/compass/compass.h"
#include "qm/ui/game/score/score.h"

namespace {

// Holds no child frames in fields: texts and pulses are looked up by these codes whenever they are
// needed, so a missing child simply means that part is not shown. Messages enter through
// GmScoreSummaryProc, which handles the class query and the update itself and leaves the rest to
// the control instance. Creation and update both go through SetContent, which picks the form and
// creates, reuses or destroys the texts. The one state kept between summaries is the pair of texts
// in ScoreSummaryTexts, whose returned bits decide which sides get a pulse.
enum : unsigned { S_TEXT_A = 0, S_TEXT_B = 1, S_PULSE_A = 2, S_PULSE_B = 3, S_NEUTRAL = 4 };
const uint32_t WHITE = 0xffffffff;
const float PULSE_MIN = 24, PULSE_INSET = 12;

class CScoreSummary : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        // The create parameter is the address of a slot that holds the summary's pointer, hence
        // the two dereferences; message 70 passes the summary's pointer directly.
        const CharCliScoreSummary& content = **(const CharCliScoreSummary* const*)createParam;
        m_texts.Update(content);  // the first texts never pulse
        SetContent(content);
        FrameSetMouseFlags(m_frameId, 0, ~0u);
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, Height(S_NEUTRAL, m.innerWidth) +
                                       std::max(Height(S_TEXT_A, m.innerWidth), Height(S_TEXT_B, m.innerWidth))};
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // Uses the same sum as OnMeasure, so the rows fill the measured height: the neutral text
        // takes h4 and the sides start at offset h4. Without a neutral text h4 is 0 and the sides
        // start at 0.
        const float w = l.clientWidth, h4 = Height(S_NEUTRAL, w);
        const float row = std::max(Height(S_TEXT_A, w), Height(S_TEXT_B, w));
        if (const FrameId n = Child(S_NEUTRAL))
            FrameSetRect(n, {0, 0}, {w, h4});
        if (const FrameId a = Child(S_TEXT_A))
            FrameSetRect(a, {0, h4}, {w / 2, row});
        if (const FrameId b = Child(S_TEXT_B))
            FrameSetRect(b, {w / 2, h4}, {w / 2, row});
    }
    void Update(const CharCliScoreSummary& content) {
        // Content goes first because Pulse does nothing for a side that has no text child yet.
        SetContent(content);
        const unsigned pulses = m_texts.Update(content);
        for (unsigned side = 0; side < 2; ++side)
            if (pulses & (1u << side))
                Pulse(side);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    // A missing child counts as 0, so measure and layout can add the parts without asking which
    // form is shown.
    float Height(unsigned code, float width) const {
        const FrameId child = Child(code);
        return child ? FrameMeasure(child, {width, 0}).y : 0;
    }
    // Reuses the child if there is one, in which case style and name are ignored; this keeps
    // repeated updates from creating a second child under the same code.
    FrameId Text(unsigned code, unsigned style, const wchar_t name[]) {
        if (const FrameId child = Child(code))
            return child;
        return FrameCreate(m_frameId, style, code, CtlTextProc, 0, name);
    }
    // A null text or a zero colour leaves what the child already has; only the text style and the
    // effect are set every time.
    void Side(unsigned code, unsigned style, const wchar_t name[], uint32_t colour, const wchar_t* text) {
        const FrameId child = Text(code, style, name);
        if (text)
            CtlTextSetCodedText(child, text);
        if (colour) {
            const uint32_t light = ConstColorTeamGetTextColor(colour);
            FrameSendMsg(child, CTLTEXT_MSG_SET_COLOR, (void*)&light, nullptr);
        }
        FrameSetTextStyle(child, 10);
        FrameSendMsg(child, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)8, nullptr);
    }
    void SetContent(const CharCliScoreSummary& content) {
        // One nonzero colour is enough for the two-sided form. ScoreSummaryTexts::Update makes the
        // same test, and the two must agree or a pulse could be asked for in the neutral form.
        if (content.colorA || content.colorB) {
            Side(S_TEXT_A, 0xa2300, L"TxtSideA", content.colorA, content.textA);
            Side(S_TEXT_B, 0xa8300, L"TxtSideB", content.colorB, content.textB);
        } else {
            for (unsigned code : {(unsigned)S_TEXT_A, (unsigned)S_TEXT_B})
                if (const FrameId child = Child(code))
                    FrameDestroy(child);
            const FrameId neutral = Text(S_NEUTRAL, 0xa4300, L"TxtNeutral");
            // The neutral form shows textA alone. A null text is replaced by an empty one here, so
            // an earlier neutral text does not stay.
            CtlTextSetCodedText(neutral, content.textA ? content.textA : L"");
            FrameSendMsg(neutral, CTLTEXT_MSG_SET_COLOR, (void*)&WHITE, nullptr);
            FrameSetTextStyle(neutral, 8);
            FrameSendMsg(neutral, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)8, nullptr);
        }
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }
    void Pulse(unsigned side) {
        const FrameId text = Child(S_TEXT_A + side);
        if (!text)
            return;
        FrameVec2 position, size, parentSize;
        FrameGetGeometry(text, &position, &size, &parentSize, nullptr);
        // A pulse still there from an earlier change is replaced, so each side has at most one
        // under its code.
        if (const FrameId old = Child(S_PULSE_A + side))
            FrameDestroy(old);
        // Twice the text's height, but at least 48: a height of 16 gives 48, a height of 30 gives
        // 60.
        const float effect = 2 * std::max(size.y, PULSE_MIN);
        const FrameId pulse = FrameCreate(m_frameId, 0x20, S_PULSE_A + side, CompassQuestEffectProc, (uintptr_t)&effect,
                                          side ? L"PulseB" : L"PulseA");
        if (!pulse)
            return;
        // For a text 200 wide, side A at 0 gets its pulse at 12, side B at 200 gets it at 200 +
        // 200 - 12 = 388.
        const float x = side ? position.x + size.x - PULSE_INSET : position.x + PULSE_INSET;
        FrameSetRect(pulse, {x, position.y + size.y / 2}, {1, 1});
        LogPrintf(LOG_INFO, "ScoreSummary: side %c pulses", side ? 'B' : 'A');
    }
    ScoreSummaryTexts m_texts;
};

}  // namespace

unsigned ScoreSummaryTexts::Update(const CharCliScoreSummary& content) {
    unsigned pulses = 0;
    // The comparison must come before the assignments below, which overwrite the kept texts. Those
    // run in the neutral form too, so the next two-sided summary is compared with the neutral
    // text.
    if (content.colorA || content.colorB) {
        if (content.textA && !a.empty() && a != content.textA)
            pulses |= 1;
        if (content.textB && !b.empty() && b != content.textB)
            pulses |= 2;
    }
    a = content.textA ? content.textA : L"";
    b = content.textB ? content.textB : L"";
    return pulses;
}

int GmScoreSummaryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    // Taken only while the frame's parameter slot holds an instance; otherwise the message goes on
    // to UiCtlInstanceProc.
    if (hdr->msgId == SCORE_SUMMARY_MSG_UPDATE && hdr->param && *hdr->param) {
        ASSERT_TEXT(p1, "msg.data");
        UiCtlInstance::Ptr<CScoreSummary>(*hdr)->Update(*(const CharCliScoreSummary*)p1);
        return 0;
    }
    return UiCtlInstanceProc<CScoreSummary>(hdr, p1, p2);
}
