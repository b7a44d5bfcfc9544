// The completion window: its notes and rewards texts, their timers, the
// chat lines, and its place clear of the cinematic's bars. The celebration's
// models are not in the archive yet: the window says so once and shows the
// texts alone.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/comm/commcli.h"
#include "qm/const/constmission.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmcine.h"
#include "qm/ui/game/gmquestcomplete.h"

namespace {

enum : unsigned { TIMER_MODEL, TIMER_NOTES, TIMER_REWARDS, TIMER_CLOSE };
const float SHOW_SECONDS = 7, CHECK_SECONDS = 1, FADE_SECONDS = 1;
const float NOTES_BELOW_BAR = 70, REWARDS_ABOVE_BAR = 60;
const unsigned CHAT_NOTICES = 10;
const unsigned TEXT_PRIMARY = 1235, TEXT_SECONDARY = 1236;
const unsigned SIMPLE_REWARD = 4;
const unsigned TEXT_NONE_A = 3, TEXT_ABC = 61803, TEXT_AB = 61802, TEXT_AC = 64899, TEXT_A = 1237;
const unsigned TEXT_MEDALS = 33631, TEXT_MEDAL_LINE = 33630, TEXT_LINE_BREAK = 2;

TArray<wchar_t> s_rewards;  // the blurb being built

void Post(const wchar_t text[]) {
    CommCliPostText(CHAT_NOTICES, text);
}

FrameId ShowText(FrameId window, unsigned code, unsigned style, const wchar_t* text, unsigned timer) {
    FrameKillTimer(window, timer);
    if (const FrameId old = FrameGetChild(window, code))
        FrameDestroy(old);
    if (!text)
        return 0;
    const FrameId child = FrameCreate(window, style, code, CtlTextMlProc, (uintptr_t)text);
    if (!child)
        return 0;
    FrameSetMouseFlags(child, 0, 0xFFFFFFFF);
    FrameFadeOpacity(child, 0, 1, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
    FrameSetTimer(window, timer, SHOW_SECONDS);
    return child;
}

uint32_t MissionKind() {
    const unsigned mission = MissionCliGetMission();
    return mission < MISSIONS ? ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_KIND] : MISSIONS;
}

void Completed(FrameId window, unsigned msg, const void* data) {
    if (!data || FrameGetBroadcastBytes() < sizeof(GmQuestCompleteMsg)) {
        LogPrintf(LOG_ERROR, "GmQuestComplete: completion 0x%08x dropped: its record is short", msg);
        return;
    }
    const GmQuestCompleteMsg& m = *(const GmQuestCompleteMsg*)data;
    // The party's state bit is not in the program yet: as if clear.
    const GmQuestCompleteCase c = {msg, MissionKind(), false, m.w3, m.w3, m.w4};
    GmQuestCompleteModel model;
    if (!GmQuestCompleteChoose(c, &model))
        return;
    const wchar_t* rewards = nullptr;
    if (m.rewardCount && (!m.rewards || !GmQuestCompleteRewardsText(m.rewards, m.rewardCount, &rewards)))
        return;
    LogPrintf(LOG_INFO, "GmQuestComplete: model 0x%x, sequence 0x%08x: its models are not in the archive yet",
              (unsigned)model.file, (unsigned)model.sequence);
    if (ShowText(window, GM_QUEST_CHILD_NOTES, 0x80100, m.notes, TIMER_NOTES))
        Post(m.notes);
    if (msg == QUEST_MSG_NON_MEDAL) {
        if (m.w4 & QUEST_FLAG_PRIMARY)
            Post(TextEncodeId(TEXT_PRIMARY));
        if (m.w4 & QUEST_FLAG_SECONDARY)
            Post(TextEncodeId(TEXT_SECONDARY));
    }
    if (ShowText(window, GM_QUEST_CHILD_REWARDS, 0x100, rewards, TIMER_REWARDS) && msg != QUEST_MSG_DONE)
        Post(rewards);
    FrameInvalidateLayout(window);
}

void Layout(FrameId window, float w, float h) {
    float bars[4];
    GmCinematicGetBarMargins(bars);
    if (const FrameId notes = FrameGetChild(window, GM_QUEST_CHILD_NOTES)) {
        const FrameVec2 s = FrameMeasure(notes, {w, h});
        FrameSetRect(notes, {(w - s.x) / 2, h - bars[3] - NOTES_BELOW_BAR - s.y}, s);
    }
    if (const FrameId rewards = FrameGetChild(window, GM_QUEST_CHILD_REWARDS)) {
        const FrameVec2 s = FrameMeasure(rewards, {w, h});
        FrameSetRect(rewards, {(w - s.x) / 2, bars[1] + REWARDS_ABOVE_BAR}, s);
    }
}

void FadeOut(FrameId window, unsigned code) {
    if (const FrameId child = FrameGetChild(window, code))
        FrameFadeOpacity(child, 1, 0, FADE_SECONDS, FRAME_FADE_DESTROY);
}

}  // namespace

bool GmQuestCompleteRewardsText(const uint32_t rewards[], unsigned count, const wchar_t** text) {
    const auto refuse = [](const char* why) {
        LogPrintf(LOG_ERROR, "GmQuestComplete: rewards dropped: %s", why);
        return false;
    };
    if (count > QUEST_REWARDS_MAX)
        return refuse("too many");
    if (rewards[0] == SIMPLE_REWARD) {
        if (count > 1)
            return refuse("a simple reward with others");
        const uint32_t a = rewards[1], b = rewards[2], c = rewards[3];
        if (!a) {
            *text = TextBufferEncodeId(&s_rewards, TEXT_NONE_A);
        } else if (b && c) {
            const TextParam p[] = {{TEXT_PARAM_NUM1, a}, {TEXT_PARAM_NUM1 + 1, b}, {TEXT_PARAM_NUM1 + 2, c}, {}};
            *text = TextBufferEncodeParams(&s_rewards, TEXT_ABC, p);
        } else if (b) {
            const TextParam p[] = {{TEXT_PARAM_NUM1, a}, {TEXT_PARAM_NUM1 + 1, b}, {}};
            *text = TextBufferEncodeParams(&s_rewards, TEXT_AB, p);
        } else {
            const TextParam p[] = {{TEXT_PARAM_NUM1, a}, {TEXT_PARAM_NUM1 + 1, c}, {}};
            const TextParam only[] = {{TEXT_PARAM_NUM1, a}, {}};
            *text = c ? TextBufferEncodeParams(&s_rewards, TEXT_AC, p) : TextBufferEncodeParams(&s_rewards, TEXT_A, only);
        }
        return true;
    }
    for (unsigned i = 0; i < count; ++i)
        if (rewards[i * QUEST_MEDAL_REWARD_WORDS] < 1 || rewards[i * QUEST_MEDAL_REWARD_WORDS] > 3)
            return refuse("no such medal");
    TextBufferEncodeId(&s_rewards, TEXT_MEDALS);
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t* r = rewards + i * QUEST_MEDAL_REWARD_WORDS;
        // The medals' names are not in the program yet: the medal as a fourth number.
        const TextParam p[] = {{TEXT_PARAM_NUM1, r[1]}, {TEXT_PARAM_NUM1 + 1, r[2]}, {TEXT_PARAM_NUM1 + 2, r[3]},
                               {TEXT_PARAM_NUM1 + 3, r[0]}, {}};
        TextBufferAppendId(&s_rewards, TEXT_LINE_BREAK);
        TextBufferAppendParams(&s_rewards, TEXT_MEDAL_LINE, p);
    }
    *text = s_rewards.Ptr();
    return true;
}

int GmQuestCompleteProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId window = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        FrameSetMouseFlags(window, 0, 0xFFFFFFFF);
        for (unsigned id = QUEST_MSG_DONE; id <= QUEST_MSG_DONE_3; ++id)
            FrameRegisterBroadcast(window, id);
        FrameSetTimer(window, TIMER_CLOSE, CHECK_SECONDS);
        return 0;
    case FRAME_MSG_FILL: return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        Layout(window, m.clientWidth, m.clientHeight);
        return 0;
    }
    case FRAME_MSG_TIMER:
        switch (((const FrameMsgTimer*)p1)->code) {
        case TIMER_NOTES: FadeOut(window, GM_QUEST_CHILD_NOTES); break;
        case TIMER_REWARDS: FadeOut(window, GM_QUEST_CHILD_REWARDS); break;
        case TIMER_CLOSE:
            if (!FrameGetChild(window, GM_QUEST_CHILD_NOTES) && !FrameGetChild(window, GM_QUEST_CHILD_REWARDS))
                FrameDestroy(window);
            else
                FrameSetTimer(window, TIMER_CLOSE, CHECK_SECONDS);
            break;
        default: break;
        }
        return 0;
    default:
        if (hdr->msgId >= QUEST_MSG_DONE && hdr->msgId <= QUEST_MSG_DONE_3) {
            Completed(window, hdr->msgId, p1);
            return 0;
        }
        return FrameDefProc(hdr, p1, p2);
    }
}
