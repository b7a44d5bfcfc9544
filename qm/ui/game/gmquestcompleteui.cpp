// The completion window: the celebration's model playing its sequence in a
// 3D view of its own, the notes and rewards texts, their timers, the chat
// lines, and its place clear of the cinematic's bars.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "engine/model/model.h"
#include "engine/text/text.h"
#include "qm/comm/commcli.h"
#include "qm/const/constmission.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmcine.h"
#include "qm/ui/game/gmquestcomplete.h"

namespace {

// Runs a celebration from the completion's broadcast to the window's own end. Completed checks the
// record, picks the model and starts the model and the two texts. Each text gets its timer when
// shown, while the model's timer waits until the model has loaded and its sequence's length is
// known. Draw renders the model in the window's viewport. The close timer looks in every second
// and destroys the window once model and texts are gone.
enum : unsigned { TIMER_MODEL, TIMER_NOTES, TIMER_REWARDS, TIMER_CLOSE };
const float SHOW_SECONDS = 7, CHECK_SECONDS = 1, FADE_SECONDS = 1;
const float NOTES_BELOW_BAR = 70, REWARDS_ABOVE_BAR = 60;
const unsigned CHAT_NOTICES = 10;
const unsigned TEXT_PRIMARY = 1235, TEXT_SECONDARY = 1236;
// Stands in the word where a medal reward has its medal, 1 to 3, so the first word tells the two
// forms apart.
const unsigned SIMPLE_REWARD = 4;
const unsigned TEXT_NONE_A = 3, TEXT_ABC = 61803, TEXT_AB = 61802, TEXT_AC = 64899, TEXT_A = 1237;
const unsigned TEXT_MEDALS = 33631, TEXT_MEDAL_LINE = 33630, TEXT_LINE_BREAK = 2;

// One buffer serves every call, so a text returned earlier is overwritten by the next rewards.
TArray<wchar_t> s_rewards;  // the blurb being built

const uint32_t MODEL_FLAGS = 18, SEQUENCE_FLAGS = 4;
const float FOV = 1.3089970f, FAR_PLANE = 1000;
const Coord3f EYE = {0, 250, -35}, UP = {0, 0, -1};
const uint32_t WHITE = 0xFFFFFFFF;
const float LIGHT_INTENSITY = 1, SECOND_INTENSITY = 0.5f;

// The window's record, in its param slot.
struct Window {
    HModel model = nullptr;
    HGrLight light = nullptr;
    // Remembered because its length can be asked for only after the model has loaded.
    uint32_t sequence = 0;
    bool timed = false;  // timer 0 runs to the sequence's end
    TArray<HGrModel> renderList;
};

// Accepts a record with either handle null and clears both, so a second call does nothing.
// Clearing timed lets the next model get a timer of its own.
void ReleaseModel(Window* w) {
    if (w->model)
        HandleClose(HandleToRec(w->model));
    if (w->light)
        GrLightClose(w->light);
    w->model = nullptr;
    w->light = nullptr;
    w->timed = false;
}

void ShowModel(FrameId window, Window* w, const GmQuestCompleteModel& m) {
    // A timer left from the previous model would otherwise release the new one too early.
    FrameKillTimer(window, TIMER_MODEL);
    ReleaseModel(w);
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(m.file, path, FILE_PSEUDO_PATH_CHARS);
    w->model = ModelCreate(path, {0, 0, 0}, MODEL_FLAGS, nullptr);
    // Without a model the light is not made either; the texts still show, and the window closes
    // after them.
    if (!w->model) {
        LogPrintf(LOG_ERROR, "GmQuestComplete: model 0x%x not made", (unsigned)m.file);
        return;
    }
    ModelSeqPlayDefault(w->model, m.sequence, SEQUENCE_FLAGS);
    w->sequence = m.sequence;
    w->light = GrLightCreateGlobal(GR_LIGHT_DIRECTIONAL, &WHITE, LIGHT_INTENSITY);
    GrLightSetDirection(w->light, {1, -1, 1}, true);
    GrLightSetSecondColor(w->light, &WHITE, SECOND_INTENSITY);
    // The light stays off outside Draw, which turns it on just for its own render.
    GrLightDisable(w->light);
    LogPrintf(LOG_INFO, "GmQuestComplete: model 0x%x, sequence 0x%08x", (unsigned)m.file, (unsigned)m.sequence);
}

// Once the model is loaded, timer 0 runs to its sequence's end; a model
// without the sequence goes at once (archive content, not our misuse).
void TimeSequence(FrameId window, Window* w) {
    // Called from both Draw and the close timer; timed keeps later calls from starting the timer
    // over. The caller makes sure there is a model.
    if (w->timed || !ModelIsLoaded(w->model))
        return;
    unsigned count = 0, start = 0;
    ModelSeqFind(w->model, w->sequence, &count, &start);
    if (!count) {
        LogPrintf(LOG_ERROR, "GmQuestComplete: the model has no sequence 0x%08x", (unsigned)w->sequence);
        // Draw tests the model again after this call, because it can be gone here.
        ReleaseModel(w);
        return;
    }
    ModelSeqInfo info = {};
    ModelSeqGetInfo(w->model, start, &info);
    w->timed = true;
    FrameSetTimer(window, TIMER_MODEL, info.duration);
}

void Draw(FrameId window, Window* w, float seconds) {
    if (!w || !w->model)
        return;
    ASSERT_TEXT(w->light, "m_light");
    TimeSequence(window, w);
    if (!w->model)
        return;
    // Both transforms are saved before the window's own camera is set, and they are popped in
    // reverse order at the end.
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    FrameSetProjection(window, FOV, FAR_PLANE, 0);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, EYE, {0, 0, 0}, UP);
    const uint32_t black = 0;
    // Only the depth is cleared: the picture behind stays, and depths already drawn cannot hide
    // the model.
    GrDeviceClear(nullptr, GR_CLEAR_DEPTH, &black);
    GrLightEnable(w->light);
    ModelViewPush();
    // The eye and the ray come from the current transforms, so this has to follow the camera setup
    // above.
    const Coord3f eye = GrTransformUnproject(0, 0, false);
    ModelSetViewPoint(eye, GrTransformScreenToRay(0, 0));
    // The list is refilled on each draw: ModelAnimate adds what is to be rendered, and it may stay
    // empty.
    w->renderList.SetCount(0);
    ModelAnimate(w->model, seconds, &w->renderList, 0);
    ModelViewPop();
    if (w->renderList.Count())
        GrModelSetCameraArray(w->renderList.Count(), w->renderList.Ptr());
    // Fog is saved and set to nothing for the model's render, then restored by the pop.
    GrDevicePushFog(nullptr);
    GrDeviceSetFog(nullptr, &black, 0, 0);
    GrDeviceSetHaze(nullptr, 0, 0);
    if (w->renderList.Count())
        GrDeviceRender(nullptr, w->renderList.Count(), w->renderList.Ptr(), 0);
    GrDevicePopFog(nullptr);
    w->renderList.SetCount(0);
    GrLightDisable(w->light);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

void Post(const wchar_t text[]) {
    CommCliPostText(CHAT_NOTICES, text);
}

FrameId ShowText(FrameId window, unsigned code, unsigned style, const wchar_t* text, unsigned timer) {
    // The old text's timer goes first, or it would fade the new text before its time.
    FrameKillTimer(window, timer);
    if (const FrameId old = FrameGetChild(window, code))
        FrameDestroy(old);
    // A null text still removes the one shown before, so a completion without notes or rewards
    // leaves no stale text.
    if (!text)
        return 0;
    const FrameId child = FrameCreate(window, style, code, CtlTextMlProc, (uintptr_t)text);
    if (!child)
        return 0;
    FrameSetMouseFlags(child, 0, 0xFFFFFFFF);
    FrameFadeOpacity(child, 0, 1, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
    // The seven seconds include the fade in; the fade out then takes one more, so a text is gone
    // after about eight.
    FrameSetTimer(window, timer, SHOW_SECONDS);
    return child;
}

uint32_t MissionKind() {
    const unsigned mission = MissionCliGetMission();
    // Outside the table the count itself stands for the kind, instead of a read past its end.
    return mission < MISSIONS ? ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_KIND] : MISSIONS;
}

void Completed(FrameId window, Window* w, unsigned msg, const void* data) {
    // The record's size must be known to be enough before its fields are read.
    if (!data || FrameGetBroadcastBytes() < sizeof(GmQuestCompleteMsg)) {
        LogPrintf(LOG_ERROR, "GmQuestComplete: completion 0x%08x dropped: its record is short", msg);
        return;
    }
    // The word w3 is passed on twice: as the medal for one message and as the objectives already
    // held for another. GmQuestCompleteChoose reads only the one that fits the message.
    const GmQuestCompleteMsg& m = *(const GmQuestCompleteMsg*)data;
    // The party's state bit is not in the program yet: as if clear.
    const GmQuestCompleteCase c = {msg, MissionKind(), false, m.w3, m.w3, m.w4};
    GmQuestCompleteModel model;
    // The choice and the rewards are both settled before anything is shown, so a refused
    // completion leaves a running celebration untouched.
    if (!GmQuestCompleteChoose(c, &model))
        return;
    const wchar_t* rewards = nullptr;
    if (m.rewardCount && (!m.rewards || !GmQuestCompleteRewardsText(m.rewards, m.rewardCount, &rewards)))
        return;
    ShowModel(window, w, model);
    // The chat gets the notes only if their frame was made, which also rules out a null text.
    if (ShowText(window, GM_QUEST_CHILD_NOTES, 0x80100, m.notes, TIMER_NOTES))
        Post(m.notes);
    if (msg == QUEST_MSG_NON_MEDAL) {
        // Only objectives gained just now, in w4, get a chat line; those held before do not.
        if (m.w4 & QUEST_FLAG_PRIMARY)
            Post(TextEncodeId(TEXT_PRIMARY));
        if (m.w4 & QUEST_FLAG_SECONDARY)
            Post(TextEncodeId(TEXT_SECONDARY));
    }
    // The rewards of QUEST_MSG_DONE are shown in the window but not repeated in the chat.
    if (ShowText(window, GM_QUEST_CHILD_REWARDS, 0x100, rewards, TIMER_REWARDS) && msg != QUEST_MSG_DONE)
        Post(rewards);
    FrameInvalidateLayout(window);
}

// Heights count from the bottom. With a view 600 tall, a top bar of 60 and notes 40 tall, the
// notes start at 600 - 60 - 70 - 40 = 430. With a bottom bar of 60 the rewards start at 120. Both
// are centred: a text 300 wide in a view of 800 starts at 250.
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

// The fade destroys the child at its end, and the close timer relies on that to see the text gone.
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
    // Reads the first word unchecked, so there must be at least one reward; Completed calls this
    // only for a count above 0.
    if (rewards[0] == SIMPLE_REWARD) {
        if (count > 1)
            return refuse("a simple reward with others");
        const uint32_t a = rewards[1], b = rewards[2], c = rewards[3];
        // A zero first amount decides alone, whatever the other two are.
        if (!a) {
            *text = TextBufferEncodeId(&s_rewards, TEXT_NONE_A);
        } else if (b && c) {
            const TextParam p[] = {{TEXT_PARAM_NUM1, a}, {TEXT_PARAM_NUM1 + 1, b}, {TEXT_PARAM_NUM1 + 2, c}, {}};
            *text = TextBufferEncodeParams(&s_rewards, TEXT_ABC, p);
        } else if (b) {
            const TextParam p[] = {{TEXT_PARAM_NUM1, a}, {TEXT_PARAM_NUM1 + 1, b}, {}};
            *text = TextBufferEncodeParams(&s_rewards, TEXT_AB, p);
        } else {
            // With the second amount missing, the third moves up into its parameter: 100, 0 and 5
            // give the numbers 100 and 5.
            const TextParam p[] = {{TEXT_PARAM_NUM1, a}, {TEXT_PARAM_NUM1 + 1, c}, {}};
            const TextParam only[] = {{TEXT_PARAM_NUM1, a}, {}};
            *text = c ? TextBufferEncodeParams(&s_rewards, TEXT_AC, p) : TextBufferEncodeParams(&s_rewards, TEXT_A, only);
        }
        return true;
    }
    // All medals are checked before the buffer is touched. Records are eight words apart, so the
    // second one's medal is word 8.
    for (unsigned i = 0; i < count; ++i)
        if (rewards[i * QUEST_MEDAL_REWARD_WORDS] < 1 || rewards[i * QUEST_MEDAL_REWARD_WORDS] > 3)
            return refuse("no such medal");
    // The heading replaces the old contents and the loop appends to it: two medals give heading,
    // break, line, break, line.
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
    // Null before the create message and after the destroy message, which clears the slot.
    Window* w = hdr->param ? (Window*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO:
        // Drawn in a viewport of its own, where the banner plays.
        *((FrameMsgClassInfo*)p1)->styles |= FRAME_STYLE_NORMALISED;
        return FrameDefProc(hdr, p1, p2);
    case FRAME_MSG_CREATE:
        *hdr->param = (uintptr_t) new Window;
        // Over the whole view, below its bars' margins.
        FrameSetPosition(window, {FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM | FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP, 0, 0, 0, 0});
        FrameSetMouseFlags(window, 0, 0xFFFFFFFF);
        // Counts through the ids, so the completion messages must stay consecutive; the default
        // case tests the same range.
        for (unsigned id = QUEST_MSG_DONE; id <= QUEST_MSG_DONE_3; ++id)
            FrameRegisterBroadcast(window, id);
        // Starts with the window, so one that gets no completion before the first check closes
        // again.
        FrameSetTimer(window, TIMER_CLOSE, CHECK_SECONDS);
        return 0;
    case FRAME_MSG_DESTROY:
        FrameKillTimer(window, TIMER_MODEL);
        if (w) {
            // The record's handles are plain values, so deleting it alone would leave the model
            // and the light open.
            ReleaseModel(w);
            delete w;
        }
        *hdr->param = 0;
        return 0;
    case FRAME_MSG_FILL: return 0;
    case FRAME_MSG_VIEWPORT: Draw(window, w, ((const FrameMsgViewport*)p1)->renderElapsed); return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        Layout(window, m.clientWidth, m.clientHeight);
        return 0;
    }
    case FRAME_MSG_TIMER:
        switch (((const FrameMsgTimer*)p1)->code) {
        case TIMER_MODEL:
            FrameKillTimer(window, TIMER_MODEL);
            // Holds because the timer runs only for a timed model, and ShowModel kills it before
            // it swaps models.
            ASSERT_TEXT(w->model, "m_model");
            ReleaseModel(w);
            break;
        case TIMER_NOTES: FadeOut(window, GM_QUEST_CHILD_NOTES); break;
        case TIMER_REWARDS: FadeOut(window, GM_QUEST_CHILD_REWARDS); break;
        case TIMER_CLOSE: {
            const bool texts = FrameGetChild(window, GM_QUEST_CHILD_NOTES) || FrameGetChild(window, GM_QUEST_CHILD_REWARDS);
            // Tried here too, so the sequence gets its timer even if no draw has come since the
            // model loaded.
            if (w->model)
                TimeSequence(window, w);
            // A model still not loaded when the texts have gone never will be.
            if (w->model && !w->timed && !texts) {
                LogPrintf(LOG_ERROR, "GmQuestComplete: the model did not load: the celebration ends without it");
                ReleaseModel(w);
            }
            // Both must be gone, as either can outlast the other: a long sequence keeps the window
            // after the texts, and the texts keep it after a short one. Otherwise the check is set
            // again.
            if (!w->model && !texts)
                FrameDestroy(window);
            else
                FrameSetTimer(window, TIMER_CLOSE, CHECK_SECONDS);
            break;
        }
        default: break;
        }
        return 0;
    default:
        if (hdr->msgId >= QUEST_MSG_DONE && hdr->msgId <= QUEST_MSG_DONE_3) {
            Completed(window, w, hdr->msgId, p1);
            return 0;
        }
        return FrameDefProc(hdr, p1, p2);
    }
}
