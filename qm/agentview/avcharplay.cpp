// The character view's animation state: the table of its 63 animations, the
// rows it plays through its animation sets, the choice of movement and idle
// rows, fidgets, combat, its triggers and what each does when it fires, and
// the frame's animation.
#include <bit>
#include <cmath>
#include <limits>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/frame/frame.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avfiles.h"
#include "qm/agentview/avint.h"
#include "qm/agentview/avitem.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avmsg.h"
#include "qm/agentview/avmap.h"
#include "qm/agentview/avmusic.h"
#include "qm/agentview/avsound.h"
#include "qm/agentview/avutil.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missioncli.h"

using IAgentView::CTrigger;

namespace {

// The fastest playback allowed. A 5 second sequence wanted in 0.05 would need 100 and is played at
// 1 instead.
const float SCALE_LIMIT = 50;
const float STEP_LIMIT = 10000;
// Counted from the latest EnterCombat, which replaces the pending timeout.
const float COMBAT_SECONDS = 4;
const float BAR_NEAR = 100, BAR_FAR = 3000;
const float DEATH_SHADOW_FADE = 5;
const unsigned SWING_SOUND_EVENT = 5;  // of the model events
const uint32_t EVENT_FOOT_LEFT = 2, EVENT_FOOT_RIGHT = 6;
// The going-down's end lies down unless a stronger row took over; its own
// priority (0x201) must pass, or the lying row would never play.
const unsigned PRIORITY_LIE_DOWN = 0x201;
// Any one of these shows the bar even at full health.
const uint32_t TARGET_FLAGS = AV_FLAG_TARGET | AV_FLAG_MANUAL | AV_FLAG_AUTO;
static_assert(TARGET_FLAGS == 0x190);

// Base ids that never resolve: rows whose sequence is always given.
const uint32_t N = 0xFFFFFFFF, SCRIPT = 0xFFFFFFFE, EXPLICIT = 0xFFFFFFFD, SKILL = 0xFFFFFFFC;
// Rows whose mode lacks this bit loop; Animate turns that into AV_ANIM_LOOPS.
const uint32_t MODE_ONCE = 0x4;

// One animation row: what the animation sets resolve it from, how strongly it holds, and which
// animation flags it brings.
struct AnimRow {
    uint32_t base[2];
    uint16_t priority;
    uint8_t exact;
    // Flags that survive the switch to this row; PlayAnimation looks here for the attack stance.
    uint8_t keep;
    // The second word is set on entry too, but leaving the row does not clear it.
    uint32_t flags[2];  // the first word is cleared when the row is left
    uint8_t mode;       // the model's play mode
};

// The index is the row number. s_movement, the numbered cases in OnAnimationEnd and the AV_ROW
// constants all refer to it, so inserting or moving a row means changing them together.
const AnimRow s_rows[] = {
    {{0x33e48df5, N}, 0x0, 0, 0, {0, 0}, 0},          {{0x33e48d3c, N}, 0x0, 0, 0, {0, 0}, 0},
    {{0x33e46f23, N}, 0x0, 0, 0, {0, 0}, 0},          {{0x3712868a, N}, 0x1, 0, 0x20, {0, 0}, 0},
    {{0x372f7bdc, N}, 0x10, 0, 0, {0, 0}, 4},         {{0x370d234d, 0x33e3fea7}, 0x10, 0, 0, {0, 0}, 4},
    {{0x33e46e31, N}, 0x10, 0, 0, {0, 0}, 4},         {{0x37128598, N}, 0x11, 0, 0x20, {0, 0}, 4},
    {{0x31b7057b, N}, 0x18, 0, 0, {0, 0}, 4},         {{0x372f7cce, N}, 0x18, 0, 0, {0, 0}, 4},
    {{0x300025fb, N}, 0x18, 0, 0, {0, 0}, 4},         {{0x370d243f, N}, 0x18, 0, 0, {0, 0}, 4},
    {{EXPLICIT, N}, 0x20, 0, 0, {0x2, 0}, 4},         {{EXPLICIT, N}, 0x20, 0, 0, {0x2, 0}, 0},
    {{0x3001ce8e, N}, 0x30, 0, 0, {0, 0}, 4},         {{0x30022d0d, N}, 0x30, 0, 0, {0, 0}, 4},
    {{0x33bbd495, N}, 0x30, 0, 0, {0, 0}, 4},         {{0x365be353, N}, 0x40, 0, 0, {0x8, 0}, 0},
    {{0x337428c9, N}, 0x40, 0, 0, {0x8, 0}, 0},       {{0x3712c1c2, N}, 0x40, 0, 0, {0x8, 0}, 0},
    {{0x372c6088, N}, 0x40, 0, 0, {0x8, 0}, 0},       {{0x365bd0e4, N}, 0x40, 0, 0, {0x8, 0}, 0},
    {{0x37136d6f, N}, 0x40, 0, 0, {0x8, 0}, 0},       {{0x372d0c35, N}, 0x40, 0, 0, {0x8, 0}, 0},
    {{0x365bea51, N}, 0x40, 0, 0, {0x8, 0}, 0},       {{0x304ed229, N}, 0x40, 0, 0, {0x8, 0}, 0},
    {{0x304fef53, N}, 0x40, 0, 0, {0x8, 0}, 0},       {{0x371386dc, N}, 0x40, 0, 0, {0x8, 0}, 0},
    {{0x372d25a2, N}, 0x40, 0, 0, {0x8, 0}, 0},       {{0x35a3bf31, 0}, 0x40, 0, 0, {0x8, 0}, 0},
    {{0x365bf223, 0x37316ac3}, 0x40, 0, 0, {0x8, 0}, 0}, {{0x36ff1a97, N}, 0x40, 0, 0, {0x8, 0}, 0},
    {{0x304fef10, N}, 0x40, 0, 0, {0x8, 0}, 0},       {{0x35b1c59c, N}, 0x50, 0, 0, {0, 0}, 4},
    {{0x33d7112b, 0x300f0b66}, 0x50, 0, 0, {0x400, 0}, 4}, {{0x3712868a, N}, 0x110, 0, 0, {0, 0x20}, 0},
    {{0x30321b82, N}, 0x110, 0, 0, {0x1, 0}, 0},      {{0x3158bd67, N}, 0x110, 0, 0, {0x1, 0}, 0},
    {{0x36557af2, N}, 0x110, 0, 0, {0x1, 0}, 0},      {{0x3719e6e0, N}, 0x110, 0, 0, {0x1, 0}, 0},
    {{0x305ea15b, N}, 0x110, 0, 0, {0, 0}, 0},        {{0x337c96c1, N}, 0x120, 0, 0, {0, 0x20}, 4},
    {{0x3001dcfe, N}, 0x120, 0, 0, {0, 0x20}, 4},     {{0x3011e7b1, N}, 0x120, 0, 0, {0, 0x20}, 4},
    {{0x34d2901f, N}, 0x120, 1, 0, {0, 0x20}, 4},     {{SKILL, N}, 0x120, 0, 0, {0, 0}, 4},
    {{0x34249693, N}, 0x120, 0, 0, {0x1, 0}, 4},      {{0x35621277, N}, 0x120, 0, 0, {0x1, 0}, 4},
    {{0x30398267, N}, 0x120, 0, 0, {0x1, 0}, 4},      {{0x3160244c, N}, 0x120, 0, 0, {0x1, 0}, 4},
    {{0x305009be, N}, 0x120, 0, 0, {0x1, 0}, 4},      {{0x3176aba3, N}, 0x120, 0, 0, {0x1, 0}, 4},
    {{0x37306e37, 0x30500ff1}, 0x120, 0, 0, {0x1, 0}, 4}, {{0x338019b5, N}, 0x180, 0, 0, {0, 0}, 4},
    {{0x36738a6d, N}, 0x180, 0, 0, {0, 0}, 4},        {{0x338019b5, 0x36d2d133}, 0x200, 0, 0, {0x410, 0}, 4},
    {{0x3001eff5, N}, 0x201, 0, 0, {0x410, 0}, 4},    {{0x33e47bf0, N}, 0x200, 0, 0, {0x410, 0}, 0},
    {{0x33d7112b, 0x300f0b66}, 0x201, 0, 0, {0x410, 0}, 4}, {{SCRIPT, N}, 0x300, 0, 0, {0, 0}, 4},
    {{SCRIPT, N}, 0x300, 0, 0, {0, 0}, 0},            {{0x30213bc4, N}, 0x500, 0, 0, {0, 0}, 7},
    {{0x30213bc4, N}, 0x500, 0, 0, {0x400, 0}, 4},
};
static_assert(sizeof(s_rows) / sizeof(s_rows[0]) == CHAR_ANIMATIONS);

struct TriggerType {
    uint8_t event;  // the sequence event that marks the moment (the gadgets read it)
    // Animation flags held while a trigger of this type is pending: AddTrigger sets them, and
    // OnTrigger, RemoveTriggers and DropTriggers clear them.
    uint32_t flags;
    bool fire;  // a flush fires it, else drops it
};
// Indexed by trigger type, so the order must follow the AV_TRIGGER constants.
const TriggerType s_triggerTypes[] = {
    {1, 0, false},  {22, 0, true},    {19, 0, true},  {22, 0x40, true}, {22, 0x100, true}, {22, 0x200, true},
    {1, 0, true},   {21, 0, true},    {22, 0, true},  {22, 0, false},   {22, 0x80, false}, {22, 0, false},
    {22, 0, false}, {22, 0, true},    {22, 0, true},  {1, 0, true},     {1, 0, true},      {22, 0, false},
    {18, 0, true},  {22, 0, true},    {22, 0, false}, {22, 0, true},
};
static_assert(sizeof(s_triggerTypes) / sizeof(s_triggerTypes[0]) == AV_TRIGGER_TYPES);

// Movement rows by class and direction octant (0 ahead, 4 back).
enum { MOVE_SLOWED, MOVE_PLAYER_RUN, MOVE_RUN, MOVE_RUN_COMBAT, MOVE_WALK, MOVE_CLASSES };
// The entries are row numbers in s_rows. The three rear octants (3, 4, 5) use rows 20, 18 and 19
// in every class; the classes differ ahead and to the sides.
const uint8_t s_movement[MOVE_CLASSES][8] = {
    {29, 29, 29, 20, 18, 19, 29, 29}, {30, 30, 26, 20, 18, 19, 25, 30}, {24, 28, 26, 20, 18, 19, 25, 27},
    {21, 23, 26, 20, 18, 19, 25, 22}, {17, 17, 17, 20, 18, 19, 17, 17},
};
const float RUN_PLAYER_SQ = 99225, RUN_SQ = 22500;  // 315 and 150 units per second
// The cosines of 22.5 and 67.5 degrees, the borders between octants of 45 degrees each.
const float OCTANT_AHEAD = 0.92388f, OCTANT_SIDE = 0.382683f;

AnimSetAnimation s_animations[CHAR_ANIMATIONS];

// AV_ROW_NONE must not be passed in; PlayAnimation, Priority and Animate test for it first.
const AnimRow& Row(unsigned row) {
    ASSERT_TEXT(row < CHAR_ANIMATIONS, "animation < CHAR_ANIMATIONS");
    return s_rows[row];
}

const TriggerType& Type(int type) {
    ASSERT(type >= 0 && type < AV_TRIGGER_TYPES);
    return s_triggerTypes[type];
}

}  // namespace

void AvCharInstallAnimations() {
    for (unsigned r = 0; r < CHAR_ANIMATIONS; ++r)
        s_animations[r] = {{s_rows[r].base[0], s_rows[r].base[1]}, s_rows[r].exact != 0};
    AnimSetInstallAnimations(s_animations);
}

unsigned AvCharRowPriority(unsigned row) {
    return Row(row).priority;
}

uint32_t AvCharTriggerFlags(int type) {
    return Type(type).flags;
}

bool AvCharTriggerFiresOnFlush(int type) {
    return Type(type).fire;
}

// ---------------------------------------------------------------------------
// Rows.

void AvChar::PlayAnimation(unsigned row, uint32_t seqId, int seqIndex, float wanted) {
    const AnimRow& next = Row(row);
    // The old row's flags go before the new row's are set, so a flag that both rows share ends up
    // set.
    if (m_animation != AV_ROW_NONE)
        m_animFlags &= ~Row(m_animation).flags[0];
    if (!(next.keep & AV_ANIM_ATTACK_STANCE))
        m_animFlags &= ~AV_ANIM_ATTACK_STANCE;
    m_animFlags |= next.flags[0] | next.flags[1];
    m_animation = row;
    PlaySequence(seqId, seqIndex, wanted);
}

void AvChar::LookupAnimation(unsigned row, uint32_t* seqId, int* seqIndex) {
    // The mode model has its own set and takes precedence while it exists.
    CharAnimSet* set = m_modeModel ? m_modeAnimSet : m_animSet;
    *seqId = SEQ_NONE;
    *seqIndex = -1;
    // A failed lookup may have touched the outputs, so they are put back to no sequence.
    if (set && !AnimSetLookup(set, m_stance, row, seqId, seqIndex)) {
        *seqId = SEQ_NONE;
        *seqIndex = -1;
    }
}

void AvChar::AcquireAnimSet(bool mode) {
    // The old set is released first, so a view without the needed model ends up with no set, not a
    // stale one.
    ReleaseAnimSet(mode);
    const HModel model = mode ? m_modeModel : m_compositeModel;
    if (!model)
        return;
    const bool specialIdles = (CharCliClassGetData(m_classId).flags & CHAR_CLASS_SPECIAL_IDLES) != 0;
    (mode ? m_modeAnimSet : m_animSet) = AnimSetAcquire(model, specialIdles);
}

void AvChar::ReleaseAnimSet(bool mode) {
    // A reference to the member itself, so clearing it below makes a second release do nothing.
    CharAnimSet*& set = mode ? m_modeAnimSet : m_animSet;
    if (set)
        AnimSetRelease(set);
    set = nullptr;
}

void AvChar::PlayRow(unsigned row) {
    PlayRowTimed(row, INF);
}

// A row that resolves to no sequence is still entered: its flags and priority apply and
// PlaySequence gives it a nominal length.
void AvChar::PlayRowTimed(unsigned row, float seconds) {
    uint32_t seqId = SEQ_NONE;
    int seqIndex = -1;
    LookupAnimation(row, &seqId, &seqIndex);
    PlayAnimation(row, seqId, seqIndex, seconds);
}

// Only records what is to play. Animate starts the sequence on the next frame, so several calls
// within one frame leave just the last one.
void AvChar::PlaySequence(uint32_t seqId, int seqIndex, float wanted) {
    m_viewFlags |= AV_CHAR_CHANGED;
    // The same sequence asked for again while it loops is not restarted, which avoids a visible
    // jump. The loop flag still describes the row Animate last started.
    if (seqIndex != m_seqIndex || !(m_animFlags & AV_ANIM_LOOPS))
        m_viewFlags |= AV_CHAR_RESTART;
    // A missing sequence or model counts as 1 second, so the row still reaches its end trigger.
    m_naturalLength = seqIndex >= 0 && m_model ? SeqGetDuration(m_model, seqIndex) : 1;
    // Playback speed is natural length over wanted length: 2 seconds wanted in 0.5 gives 4. INF
    // asks for natural speed.
    float scale = std::isfinite(wanted) ? m_naturalLength / wanted : 1;
    if (scale > SCALE_LIMIT) {
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) Animation scale limit exceeded", m_agentId);
        scale = 1;
    }
    m_seqId = seqId;
    m_seqIndex = seqIndex;
    m_playbackScale = scale;
}

unsigned AvChar::ChooseMovement() {
    const float vx = m_velocity.x, vy = m_velocity.y;
    const float speedSq = vx * vx + vy * vy;
    // Standing still leaves just the turning rows or none, and keeps the division by speed below
    // from dividing by zero.
    if (speedSq == 0)
        return m_flags & AV_FLAG_TURN_POS ? AV_ROW_TURN_POS : m_flags & AV_FLAG_TURN_NEG ? AV_ROW_TURN_NEG : AV_ROW_NONE;
    const float speed = std::sqrt(speedSq);
    const float ux = vx / speed, uy = vy / speed;
    // Cosine of the angle between facing and movement; the next line takes the side from the sign
    // of their cross product.
    const float c = m_dir[0] * ux + m_dir[1] * uy;
    const bool s = m_dir[0] * uy - m_dir[1] * ux >= 0;
    // Facing (1, 0) and moving (0, 1) gives c 0 and s true, hence octant 6.
    const unsigned octant = c > OCTANT_AHEAD    ? 0
                            : c < -OCTANT_AHEAD ? 4
                            : c > OCTANT_SIDE   ? (s ? 7 : 1)
                            : c > -OCTANT_SIDE  ? (s ? 6 : 2)
                                                : (s ? 5 : 3);
    unsigned moveClass = MOVE_WALK;
    // Slowing wins over any speed, and a player at full run keeps the player rows even in combat.
    // A player at speed 200 takes the same class as other characters.
    if (m_dataVisible.status & CHAR_STATUS_SLOW)
        moveClass = MOVE_SLOWED;
    else if (IsPlayer() && speedSq >= RUN_PLAYER_SQ)
        moveClass = MOVE_PLAYER_RUN;
    else if (speedSq >= RUN_SQ)
        moveClass = m_viewFlags & AV_CHAR_COMBAT ? MOVE_RUN_COMBAT : MOVE_RUN;
    // Straight ahead at 200 is row 24 out of combat and row 21 in it.
    return s_movement[moveClass][octant];
}

unsigned AvChar::ChooseIdle() {
    if (IsDead())
        return AV_ROW_DEAD;
    if (m_dataVisible.status & CHAR_STATUS_IDLE_A)
        return AV_ROW_IDLE_A;
    if (m_dataVisible.status & CHAR_STATUS_IDLE_B)
        return AV_ROW_IDLE_B;
    // Some classes use the combat idles out of combat one time in four. Of the combat idles, five
    // in eight are fidgets. Two calls in a row can therefore give different rows.
    if ((m_viewFlags & AV_CHAR_COMBAT) ||
        ((CharCliClassGetData(m_classId).flags & CHAR_CLASS_COMBAT_IDLE) && (RandomGetUnsigned() & 3) == 3))
        return (RandomGetUnsigned() & 7) < 5 ? AV_ROW_COMBAT_FIDGET : AV_ROW_COMBAT_IDLE;
    return AV_ROW_IDLE;
}

unsigned AvChar::ChooseRest() {
    // Tested before movement so that a dead character with velocity left does not walk.
    if (IsDead())
        return AV_ROW_DEAD;
    const unsigned movement = ChooseMovement();
    return movement != AV_ROW_NONE ? movement : ChooseIdle();
}

void AvChar::PlayIdle() {
    PlayRow(ChooseIdle());
}

void AvChar::PlayScriptSequence(uint32_t sequence, bool loop, unsigned variant) {
    // A stronger row refuses the script, while one of equal priority, such as another script
    // sequence, is replaced.
    if (m_animation != AV_ROW_NONE && AvCharRowPriority(m_animation) > AvCharRowPriority(AV_ROW_SCRIPT))
        return;
    const int index = m_model ? SeqFindIndex(m_model, sequence, variant) : -1;
    PlayAnimation(loop ? AV_ROW_SCRIPT_LOOP : AV_ROW_SCRIPT, sequence, index, INF);
}

void AvChar::StopScriptSequence() {
    // A script sequence played once needs no stop, since OnAnimationEnd moves on from it.
    if (m_animation == AV_ROW_SCRIPT_LOOP)
        PlayRow(ChooseRest());
}

// ---------------------------------------------------------------------------
// Combat.

void AvChar::EnterCombat() {
    AvMusicResetCombatTimer();
    if (m_viewFlags & AV_CHAR_COMBAT) {
        // The pending timeout is removed so that the one added below restarts the full 4 seconds.
        RemoveTriggers(AV_TRIGGER_COMBAT_TIMEOUT);
    } else {
        m_viewFlags |= AV_CHAR_COMBAT;
        // The count moves only on the step into combat, not on each renewal; LeaveCombat releases
        // it under the same condition.
        if (m_viewFlags & AV_CHAR_ALERTS)
            ManagerAlertAdd();
        // Only the plain idle and its fidget give way at once; any other row plays on.
        if (m_animation == AV_ROW_IDLE || m_animation == AV_ROW_FIDGET)
            PlayRow(AV_ROW_COMBAT_IDLE);
    }
    AddTrigger(COMBAT_SECONDS, AV_TRIGGER_COMBAT_TIMEOUT, 0, 0);
}

void AvChar::LeaveCombat() {
    // Without this test a repeated call would release the alert count twice.
    if (!(m_viewFlags & AV_CHAR_COMBAT))
        return;
    m_viewFlags &= ~AV_CHAR_COMBAT;
    if (m_viewFlags & AV_CHAR_ALERTS)
        ManagerAlertRelease();
    if (m_animation == AV_ROW_COMBAT_IDLE || m_animation == AV_ROW_COMBAT_FIDGET)
        PlayRow(AV_ROW_IDLE);
}

// ---------------------------------------------------------------------------
// Triggers.

CTrigger* AvChar::AddTrigger(float delay, int type, int32_t value, uint32_t packed) {
    m_animFlags |= Type(type).flags;
    // The packed number travels in the pointer argument and is cast back in OnTrigger; it is never
    // dereferenced.
    CTrigger* trigger = AvTriggerAddForAgent(type, delay, value, (void*)(uintptr_t)packed, m_agentId);
    m_triggerList.Link(trigger);
    return trigger;
}

CTrigger* AvChar::FindTrigger(int type, bool unfiredOnly) {
    for (CTrigger* t = m_triggerList.Head(); t; t = m_triggerList.Next(t))
        if (t->m_type == type && !(unfiredOnly && t->m_fired))
            return t;
    return nullptr;
}

void AvChar::RemoveTriggers(int type) {
    for (CTrigger* t = m_triggerList.Head(); t; t = m_triggerList.Next(t)) {
        // Cancels the first match and stops: one trigger per call, and the loop does not read on
        // from a cancelled one. Triggers that have fired or that hold attached objects are passed
        // over.
        if (t->m_type == type && !t->m_fired && !t->m_attached.Head()) {
            AvTriggerCancel(t);
            break;
        }
    }
    // Another trigger of the type still in the list keeps the flags set.
    if (!FindTrigger(type, false))
        m_animFlags &= ~Type(type).flags;
}

void AvChar::DropTriggers(int type) {
    bool holding = false;
    for (CTrigger *t = m_triggerList.Head(), *next; t; t = next) {
        // Read ahead, as cancelling takes the trigger away.
        next = m_triggerList.Next(t);
        if (t->m_type != type)
            continue;
        // Pending triggers without attached objects are cancelled; those with attached objects
        // stay and keep the type's flags.
        if (!t->m_fired && !t->m_attached.Head())
            AvTriggerCancel(t);
        else if (t->m_attached.Head())
            holding = true;
    }
    if (!holding)
        m_animFlags &= ~Type(type).flags;
}

void AvChar::OnTrigger(const CTrigger* trigger) {
    bool other = false;
    // Looks for another pending trigger of the same type, whose flags must outlive this one.
    for (const CTrigger* t = m_triggerList.Head(); t && !other; t = m_triggerList.Next(t))
        other = t != trigger && t->m_type == trigger->m_type && !t->m_fired;
    // Done before the switch, because a handler may add a trigger of the same type and set the
    // flags again, as Fidget does through StartFidgetTimer.
    if (!other)
        m_animFlags &= ~Type(trigger->m_type).flags;
    switch (trigger->m_type) {
        case AV_TRIGGER_COMBAT_TIMEOUT: LeaveCombat(); break;
        case AV_TRIGGER_RELEASE_LINK: LinkEffectFile(AV_LINK_RELEASE, AvFileId(AV_FILE_RELEASE_EFFECT), 0, 1, LINK_FLAGS); break;
        case AV_TRIGGER_ANIMATION_END: OnAnimationEnd((unsigned)trigger->m_value); break;
        case AV_TRIGGER_DEFERRED_ATTACK:
        case AV_TRIGGER_DEFERRED_CAST: PlayDeferred(trigger); break;
        case AV_TRIGGER_HIT:
        case AV_TRIGGER_FOLLOW_THROUGH:
        case AV_TRIGGER_STRIKE:
        case AV_TRIGGER_ARRIVAL: ReleaseHeld(trigger); break;
        case AV_TRIGGER_FIDGET: Fidget(); break;
        case AV_TRIGGER_FOOTSTEP: Footstep(trigger->m_value ? 1 : 0); break;
        case AV_TRIGGER_PICK_UP: ItemFinishPickUp(m_agentId); break;
        case AV_TRIGGER_CLOSE_LINKS:
            // Value and payload are the group and key that Retire stored.
            FinishClosingLinks((unsigned)trigger->m_value, (uint32_t)(uintptr_t)trigger->m_payload);
            break;
        case AV_TRIGGER_HIT_FLASH_END:
            m_viewFlags &= ~AV_CHAR_HIT_FLASH;
            if (m_model)
                ModelRemoveEffect(m_model, AV_VISID_HIT_FLASH);
            break;
        case AV_TRIGGER_SWING:
            // The composites hold no model per slot: the weapon's sound comes
            // from the character's own model.
            if ((m_flags & AV_FLAG_ANIMATED) && m_model)
                AvSoundPlayModelEvent(m_model, SWING_SOUND_EVENT, m_position, IsFocus());
            break;
        // The float's bits were stored in the integer value, so they are reinterpreted, not
        // converted.
        case AV_TRIGGER_GET_UP: GetUp(std::bit_cast<float>(trigger->m_value)); break;
        default: break;  // the types of ghosts and gadgets
    }
}

// Chooses what follows a row whose time has run out. Each row played from here gets a new end
// trigger in Animate, which is what keeps idles and loops going.
void AvChar::OnAnimationEnd(unsigned row) {
    switch (row) {
        case AV_ROW_IDLE_A:
        case AV_ROW_IDLE_B:
        case AV_ROW_IDLE: PlayRow(row); break;
        case AV_ROW_COMBAT_IDLE:
            if (m_viewFlags & AV_CHAR_COMBAT)
                PlayRow((RandomGetUnsigned() & 7) < 5 ? AV_ROW_COMBAT_FIDGET : AV_ROW_COMBAT_IDLE);
            else
                PlayRow(ChooseIdle());
            break;
        case AV_ROW_FIDGET_A:
        case AV_ROW_FIDGET_B:
        case AV_ROW_FIDGET:
        // Fidget rows return to their idles by offset: the first fidget goes to row 0, the next to
        // row 1. The idles must therefore stay at the start of the table, in the fidgets' order.
        case AV_ROW_COMBAT_FIDGET: PlayRow(row - AV_ROW_FIDGET_A); break;
        case AV_ROW_EXPLICIT:
        case AV_ROW_GETTING_UP:
        case AV_ROW_SCRIPT: PlayRow(ChooseIdle()); break;
        case AV_ROW_EXPLICIT_LOOP:
        case AV_ROW_SCRIPT_LOOP:
        case 17:
        case 18:
        case 19:
        case 20:
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        // Movement and loops repeat the recorded sequence at its recorded speed, without a new
        // lookup.
        case 30: ReplaySequence(); break;
        case 21:
        case 22:
        case 23:
        case AV_ROW_TURN_POS:
        case AV_ROW_TURN_NEG:
        case AV_ROW_HIT:
        case AV_ROW_HIT_ALT:
        // These hold: nothing follows until something else plays a row.
        case AV_ROW_DEAD: break;
        case AV_ROW_WIND_UP:
        case AV_ROW_CAST_START:
        case AV_ROW_CAST_START_AT:
        case AV_ROW_CAST_START_ALT:
        case AV_ROW_CAST_START_ALT_B:
        case AV_ROW_CAST_LAST: PlayRow(row); break;
        case AV_ROW_GOING_DOWN:
            if (Priority() <= PRIORITY_LIE_DOWN)
                PlayRow(AV_ROW_LYING);
            break;
        case AV_ROW_LYING: PlayRow(AV_ROW_LYING); break;
        case AV_ROW_DYING:
            // The loop ends only because ReleaseAction takes the action off the queue.
            while (IAgentView::ActionChar* action = m_actionQueue.Head())
                ReleaseAction(action);
            if (IsFocus())
                FrameBroadcast(AV_MSG_FOCUS_DIED, nullptr, 0);
            FadeShadow(DEATH_SHADOW_FADE);
            break;
        case AV_ROW_IDLE_A_ON:
        case AV_ROW_IDLE_A_OFF:
        case AV_ROW_IDLE_B_ON:
        case AV_ROW_IDLE_B_OFF:
        case AV_ROW_POSE_ON:
        case AV_ROW_MODE_CHANGE:
        case AV_ROW_POSE_OFF:
        case AV_ROW_PICK_UP:
        case AV_ROW_STAND_UP:
        case AV_ROW_LIE_DOWN: PlayRow(ChooseRest()); break;
        default:
            // Rows not named above count as fighting. Combat is entered or renewed first, so that
            // ChooseRest already sees the combat flag.
            EnterCombat();
            PlayRow(ChooseRest());
            break;
    }
}

void AvChar::ReplaySequence() {
    const float scale = m_playbackScale == 0 ? 1 : m_playbackScale;
    // Turns the speed back into a wanted length: natural length 2 at scale 4 asks for 0.5, from
    // which PlaySequence gets 4 again. The call also marks the view changed, which makes Animate
    // set new triggers.
    PlaySequence(m_seqId, m_seqIndex, scale == 1 ? INF : m_naturalLength / scale);
}

unsigned AvChar::Priority() const {
    return m_animation == AV_ROW_NONE ? 0 : Row(m_animation).priority;
}

// ---------------------------------------------------------------------------
// Fidgets.

void AvChar::StartFidgetTimer() {
    // Removes the earlier timer, so repeated calls do not stack up fidgets.
    DropTriggers(AV_TRIGGER_FIDGET);
    // No timer is set during a cinematic, so the chain of fidgets stops until this is called
    // again.
    if (AvIsCinematic())
        return;
    const float r = AvRandomUnit();
    // With r from 0 to 1 this gives 5 to 15 seconds, for players 5 to 20, and for classes with
    // special idles 60 to 400.
    float delay = 5 + 10 * r;
    if (IsPlayer())
        delay = 5 + 15 * r;
    else if (CharCliClassGetData(m_classId).flags & CHAR_CLASS_SPECIAL_IDLES)
        delay = 60 + 340 * r;
    AddTrigger(delay, AV_TRIGGER_FIDGET, 0, 0);
}

void AvChar::Fidget() {
    if (!AvIsCinematic()) {
        switch (m_animation) {
            case AV_ROW_IDLE_B: PlayRow(AV_ROW_FIDGET_B); break;
            case AV_ROW_IDLE_A: PlayRow(AV_ROW_FIDGET_A); break;
            case AV_ROW_IDLE: {
                const CharAnimSet* set = AnimSet();
                const uint32_t idle = set && (CharCliClassGetData(m_classId).flags & CHAR_CLASS_SPECIAL_IDLES)
                                          ? AnimSetRandomIdle(set)
                                          : SEQ_NONE;
                const int index = idle != SEQ_NONE && m_model ? SeqFindIndex(m_model, idle, 0) : -1;
                // When no special idle was chosen, or the model lacks it, the set's ordinary
                // fidget is used.
                if (index >= 0)
                    PlayAnimation(AV_ROW_EXPLICIT, idle, index, INF);
                else
                    PlayRow(AV_ROW_FIDGET);
                break;
            }
            default: break;
        }
    }
    // The timer is set again even if the current row had no fidget to play.
    StartFidgetTimer();
}

// ---------------------------------------------------------------------------
// The frame's animation.

bool AvChar::Animate(bool outOfView, float seconds, TArray<HGrModel>* models) {
    ApplyDistanceFade();
    const float scale = m_playbackScale == 0 ? 1 : m_playbackScale;
    float step = scale * seconds;
    // The negated test also catches NaN, which ends up as a step of 0 like a negative one.
    if (!(step >= 0 && step < STEP_LIMIT)) {
        // A long hitch (or a bad scale): the step is clamped to what the
        // model's clock takes.
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) scale=%g elapsed=%g", m_agentId, (double)m_playbackScale,
                    (double)seconds);
        // The largest float below the limit, since the limit itself is out of range.
        step = step > 0 ? std::nextafter(STEP_LIMIT, 0.0f) : 0;
    }
    if (m_viewFlags & AV_CHAR_CHANGED) {
        const AnimRow& row = Row(m_animation == AV_ROW_NONE ? AV_ROW_IDLE : m_animation);
        // A loop that was merely replayed skips this and runs on. The extra mode bit 0x2 is passed
        // as long as AV_FLAG_ANIMATED is unset, that is, up to the first frame.
        if ((m_viewFlags & AV_CHAR_RESTART) && m_seqIndex >= 0 && m_model)
            ModelSeqPlayIndex(m_model, (unsigned)m_seqIndex, row.mode | (m_flags & AV_FLAG_ANIMATED ? 0 : 0x2));
        if (!(row.mode & MODE_ONCE))
            m_animFlags |= AV_ANIM_LOOPS;
        else
            m_animFlags &= ~AV_ANIM_LOOPS;
        // Triggers of the previous row go first; otherwise its end would fire in the middle of the
        // new one.
        DropTriggers(AV_TRIGGER_ANIMATION_END);
        DropTriggers(AV_TRIGGER_FOOTSTEP);
        // In a game map, footsteps are set for characters that count for alerts; elsewhere for the
        // own character alone.
        const bool footsteps =
            AvMapGetKind() == MISSION_MAP_GAME ? (m_viewFlags & AV_CHAR_ALERTS) != 0 : (m_viewFlags & AV_CHAR_OWN) != 0;
        if (footsteps && m_model && m_seqIndex >= 0) {
            const uint32_t events[2] = {EVENT_FOOT_LEFT, EVENT_FOOT_RIGHT};
            for (unsigned foot = 0; foot < 2; ++foot) {
                const float at = SeqGetEventTime(m_model, m_seqIndex, events[foot]);
                // A non-finite time means the sequence has no such event. Times are divided by the
                // speed: an event at 0.6 with scale 2 fires after 0.3 seconds.
                if (std::isfinite(at))
                    AddTrigger(at / scale, AV_TRIGGER_FOOTSTEP, (int32_t)foot, 0);
            }
        }
        // The row travels as the trigger's value and comes back as the argument of OnAnimationEnd.
        if (m_animation != AV_ROW_NONE)
            AddTrigger(m_naturalLength / scale, AV_TRIGGER_ANIMATION_END, (int32_t)m_animation, 0);
        m_viewFlags &= ~(AV_CHAR_CHANGED | AV_CHAR_RESTART);
    }
    const Coord3f toFocus = m_position - ManagerGetFocusPoint();
    const float distance = std::sqrt(Dot(toFocus, toFocus));
    if (m_model) {
        if (outOfView) {
            // Out of view the shadow is given up and no models are collected, but the sequences
            // still advance, so the pose is current when the character comes back into view.
            ReleaseShadow();
            ModelAnimate(m_model, step, nullptr, 0);
        } else {
            // A shadow that animated the model leaves it where it is.
            ModelAnimate(m_model, UpdateShadow(seconds, step) ? 0 : step, models, 0);
        }
    }
    // The bar is for other living characters within range of the focus point, outside outposts,
    // that are targeted or have lost health.
    if (!outOfView && !IsDead() && !(m_viewFlags & AV_CHAR_OWN) && !AvMapIsOutpost() &&
        ManagerIsActive() && distance >= BAR_NEAR && distance <= BAR_FAR &&
        ((m_flags & TARGET_FLAGS) || AvCharRowFraction(m_dataVisible.rows[AV_CHAR_STAT_HEALTH]) < 1))
        DrawBar(models);
    if (!(m_flags & AV_FLAG_ANIMATED)) {
        // Set before the call, because ApplyTeamColors returns at once without it.
        m_flags |= AV_FLAG_ANIMATED;
        ApplyTeamColors();
    }
    return !outOfView;
}
