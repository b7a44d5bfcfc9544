// The attributes window's statistics panel: the experience bar with its tip,
// over the displays of statistics 9 and 13; and a statistic's display.
#include <cwchar>

#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclistat.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlprogress.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/attributes/attributes.h"
#include "qm/ui/game/gmlevelprogress.h"

namespace {

// Turns the character client's numbers into what the experience bar and the statistic displays
// show. CStats and CCharStat work alike: OnCreate builds the children, fills them through Update
// and then registers for UI_MSG_STAT_CHANGED. The two window procedures take that broadcast before
// the class sees it and call Update when the changed statistic concerns the control. CStats keeps
// no numbers of its own, and GmAttribGetExperience works out the bar and tip values without
// touching a frame.
const unsigned CHILD_BAR = 0, CHILD_LEVEL = 1, CHILD_STAT13 = 2;
const unsigned CHILD_STYLE = 0x300, BAR_SKIN = 4;
const unsigned TEXT_EXPERIENCE = 776, TEXT_TIP_EARLY = 774, TEXT_TIP_LATE = 775, TEXT_NO_NAME = 3;
const unsigned EARLY_LEVEL_MAX = 19;
const uint32_t NO_FURTHER_STEP = 0xFFFFFFFF;
const float GAP = 4;

void SetTipText(FrameId frame, const wchar_t* coded) {
    // The size is in bytes and includes the terminating zero: a coded text of 5 units with a
    // 2-byte wchar_t gives (5 + 1) * 2 = 12.
    FrameSetTip(frame, 0, UiTipTextProc, coded, (unsigned)((wcslen(coded) + 1) * sizeof(wchar_t)));
    FrameUpdateTip(frame, FRAME_TIP_TOP, FRAME_TIP_BOTTOM, {0, 0});
}

class CStats : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId bar = FrameCreate(m_frameId, CHILD_STYLE, CHILD_BAR, UiCtlProgressStatProc, 0);
        FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_SKIN, (void*)(uintptr_t)BAR_SKIN, nullptr);
        FrameSetMouseFlags(bar, 0x11, 0);
        FrameCreate(m_frameId, CHILD_STYLE, CHILD_LEVEL, GmCharStatProc, CHAR_STAT_LEVEL);
        FrameCreate(m_frameId, CHILD_STYLE, CHILD_STAT13, GmCharStatProc, 13);
        // Must follow the creation of the children, as Update finds the bar by its child code. The
        // first values come from this call, not from a broadcast.
        Update();
        FrameRegisterBroadcast(m_frameId, UI_MSG_STAT_CHANGED);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const FrameId bar = FrameGetChild(m_frameId, CHILD_BAR);
        const FrameVec2 b = FrameMeasure(bar, {l.clientWidth, l.clientHeight});
        // Heights count upwards from the bottom edge. With a client height of 60, a bar of 20 and
        // a statistic of 14, the bar sits at 40, its lower neighbours end at 60 - 20 - 4 = 36 and
        // the statistic starts at 22.
        FrameSetRect(bar, {0, l.clientHeight - b.y}, {l.clientWidth, b.y});
        const FrameId level = FrameGetChild(m_frameId, CHILD_LEVEL), stat = FrameGetChild(m_frameId, CHILD_STAT13);
        const FrameVec2 s1 = FrameMeasure(level, {l.clientWidth / 2, 0}), s2 = FrameMeasure(stat, {l.clientWidth / 2, 0});
        const float y = l.clientHeight - b.y - GAP;
        FrameSetRect(level, {0, y - s1.y}, s1);
        FrameSetRect(stat, {l.clientWidth - s2.x, y - s2.y}, s2);
    }
    // Mirrors OnLayout: the bar's height, the gap and the taller of the two displays, each
    // measured at half the width. A change to one of the two methods needs the same change in the
    // other.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const FrameVec2 b = FrameMeasure(FrameGetChild(m_frameId, CHILD_BAR), {m.innerWidth, 0});
        const FrameVec2 s1 = FrameMeasure(FrameGetChild(m_frameId, CHILD_LEVEL), {m.innerWidth / 2, 0});
        const FrameVec2 s2 = FrameMeasure(FrameGetChild(m_frameId, CHILD_STAT13), {m.innerWidth / 2, 0});
        *m.result = {b.x, b.y + GAP + (s1.y > s2.y ? s1.y : s2.y)};
    }
    void Update() {
        uint32_t start, end;
        CharCliExperienceGetSkillBounds(&start, &end);
        const uint32_t experience = CharCliStatGet(CHAR_STAT_EXPERIENCE);
        const GmAttribExperience e = GmAttribGetExperience(experience, start, end, CharCliStatGet(CHAR_STAT_LEVEL));
        const FrameId bar = FrameGetChild(m_frameId, CHILD_BAR);
        CtlSendMsg74Arg(bar, e.maximum);
        CtlSendMsg72Arg(bar, e.value);
        const TextParam number[] = {{TEXT_PARAM_NUM1, experience}, {}};
        CtlSendMsg76Arg(bar, TextEncodeParams(TEXT_EXPERIENCE, number));
        const TextParam tip[] = {{TEXT_PARAM_NUM1, e.tipNumber}, {}};
        SetTipText(bar, TextEncodeParams(e.tipText, tip));
    }
};

class CCharStat : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The record arrives behind a pointer, and its value is the statistic's number. It has to
        // be stored before Update, which picks the label and the tip by it.
        m_stat = (unsigned)*(const uintptr_t*)createParam;
        ASSERT_TEXT(m_stat < CHAR_STATS, "m_charStat < CHAR_STATS");
        FrameCreate(m_frameId, 0x280, 0, CtlTextProc, 0);
        Update();
        FrameRegisterBroadcast(m_frameId, UI_MSG_STAT_CHANGED);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, 0), {0, 0}, {l.clientWidth, l.clientHeight});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = FrameMeasure(FrameGetChild(m_frameId, 0), {m.innerWidth, m.innerHeight});
    }
    void Update() {
        const TextParam params[] = {{TEXT_PARAM_NUM1, CharCliStatGet(m_stat)}, {}};
        CtlSendMsg76Arg(FrameGetChild(m_frameId, 0), TextEncodeParams(GmCharStatGetLabel(m_stat), params));
        if (m_stat == 13) {
            const uint32_t have = CharCliStatGet(13), total = CharCliStatGet(14);
            // Both numbers are unsigned, so the comparison guards the subtraction: 12 of 30 gives
            // 18, while 12 of 10 gives 0 instead of wrapping to a huge number.
            const TextParam tip[] = {{TEXT_PARAM_NUM1, total > have ? total - have : 0}, {TEXT_PARAM_NUM1 + 1, total}, {}};
            SetTipText(m_frameId, TextEncodeParams(773, tip));
        } else {
            SetTipText(m_frameId, TextEncodeId(m_stat == CHAR_STAT_LEVEL ? 769 : TEXT_NO_NAME));
        }
    }
    unsigned m_stat = 0;
};

}  // namespace

GmAttribExperience GmAttribGetExperience(uint32_t experience, uint32_t start, uint32_t end, uint32_t level) {
    GmAttribExperience e = {};
    if (end == NO_FURTHER_STEP) {
        // With no further step there is no range to fill, so 1 of 1 shows a full bar and start is
        // ignored.
        e.maximum = e.value = 1;
    } else {
        GmLevelProgressFill(experience, start, end, &e.maximum, &e.value);
    }
    // Level 19 still gets text 774; level 20 is the first with 775.
    e.tipText = level <= EARLY_LEVEL_MAX ? TEXT_TIP_EARLY : TEXT_TIP_LATE;
    // What is missing to the end of the step: experience 500 with end 1200 gives 700. The sentinel
    // is excluded first, or it would be taken for a real end and yield a number in the billions.
    e.tipNumber = end != NO_FURTHER_STEP && end > experience ? end - experience : 0;
    return e;
}

unsigned GmCharStatGetLabel(unsigned stat) {
    switch (stat) {
    case CHAR_STAT_LEVEL: return 768;
    case 13: return 772;
    default:
        LogPrintf(LOG_ERROR, "GmCharStat has no name for stat %u.", stat);
        return TEXT_NO_NAME;
    }
}

int GmAttribStatsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_STAT_CHANGED) {
        // p1 carries the statistic's number itself, not a pointer to it. The level counts too,
        // because it selects the tip's text.
        if ((uintptr_t)p1 == CHAR_STAT_EXPERIENCE || (uintptr_t)p1 == CHAR_STAT_LEVEL)
            UiCtlInstance::Ptr<CStats>(*hdr)->Update();
        return 0;
    }
    return UiCtlInstanceProc<CStats>(hdr, p1, p2);
}

int GmCharStatProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_STAT_CHANGED) {
        CCharStat* s = UiCtlInstance::Ptr<CCharStat>(*hdr);
        // The display of 13 also follows 14, as its tip is computed from both.
        if ((uintptr_t)p1 == s->m_stat || (s->m_stat == 13 && (uintptr_t)p1 == 14))
            s->Update();
        return 0;
    }
    return UiCtlInstanceProc<CCharStat>(hdr, p1, p2);
}
