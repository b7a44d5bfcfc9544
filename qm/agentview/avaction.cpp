// The character action queue: creation, the order of processing, holds on
// triggers with their release, catch-up and flush.
#include "qm/agentview/avaction.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/pool.h"
#include "engine/frame/frame.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avint.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avmsg.h"
#include "qm/agentview/avselect.h"
#include "qm/agentview/avsound.h"
#include "qm/agentview/avutil.h"

using IAgentView::ActionChar;
using IAgentView::ActionTriggerLink;
using IAgentView::CTrigger;

namespace {

// The pick-up row starts only when the current row's priority is below this; a row at or above it
// plays on, though the pick-up trigger is still set.
const unsigned ROW_PRIORITY_PICK_UP = 0x50;

const uint32_t HOLD_ON_HIT = 0x1;     // on a trigger of type 6, or 8 with HOLD_ON_STRIKE
const uint32_t HOLD_ON_FOLLOW = 0x2;  // on a trigger of type 7
const uint32_t HOLD_ON_STRIKE = 0x4;
// Indexed by action code, so a new code needs its word here as well as its case in DoAction. Code
// 0 holds 5, which is HOLD_ON_HIT with HOLD_ON_STRIKE: it waits for a strike trigger. Code 11
// holds 1 and waits for a hit trigger, code 18 holds 2 and waits for the follow-through.
const uint32_t s_classes[AV_CHAR_ACTION_CODES] = {5, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0,
                                                  0, 0, 0, 5, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0};

// One instance serves all views. The bind source, the next-attack mark and the cast time are
// therefore shared: a cast time set through one view's queue is the one any view's cast would
// read, until something clears it.
struct ActionState {
    CFixedPool pool;
    LIST_DECLARE(ActionChar, sequenceLink) sequence;  // every action, oldest first
    // Meaningful only while bindAgent is not 0: QueueParams ends a binding by clearing the agent
    // and leaves the old code standing.
    uint32_t bindCode = 0;
    AgentId bindAgent = 0;
    bool nextAttack = false;
    float castTime = INF;
};
ActionState s_actions;

float Now() {
    return (float)AvTriggerGetClock();
}

// Puts the action in the global sequence only; QueueAction adds it to a view's queue. The empty
// parentheses of the placement new value-initialize the record, so parameters that a caller leaves
// unset read as 0.
ActionChar* NewAction(uint32_t code, AgentId agent) {
    ActionChar* action = new (s_actions.pool.Alloc(sizeof(ActionChar), "IAgentView::ActionChar")) ActionChar();
    action->code = code;
    action->agent = agent;
    action->time = Now();
    // The back pointer lets HeldAction get from a link in a trigger's list to the action itself.
    action->triggerLink.action = action;
    s_actions.sequence.Link(action);
    return action;
}

// Bound effects are detached here, not shown, so whoever wants them seen must call
// ApplyBoundEffects first. The record leaves all three lists before its memory returns to the
// pool. Callbacks that come due are not run; that is ReleaseAction's part.
void FreeAction(ActionChar* action) {
    while (IAgentView::EffectChar* effect = action->effects.Head()) {
        effect->boundAction = nullptr;
        effect->effectLink.Unlink();
    }
    action->queueLink.Unlink();
    action->sequenceLink.Unlink();
    action->triggerLink.link.Unlink();
    action->~ActionChar();
    s_actions.pool.Free(action);
}

// The oldest entries of the global sequence that wait for everything before
// them to be played.
void RunDueCallbacks() {
    // With a sequence of call, call, strike, both callbacks run and the strike stops the loop. The
    // head is read anew each time because a callback may itself queue or release actions.
    while (ActionChar* head = s_actions.sequence.Head()) {
        if (head->code != AV_CHAR_ACTION_CALL)
            break;
        // Copied out and freed before the call, so the callback finds the sequence without its own
        // record and may safely change it.
        const FAvAfterActions callback = head->callback;
        void* param = head->callbackParam;
        FreeAction(head);
        callback(param);
    }
}

// The cast relies on these triggers holding nothing but ActionTriggerLink entries. Attaching
// another kind of AvTriggerLink to a trigger that ReleaseHeld handles would make it read a wrong
// object.
ActionChar* HeldAction(const CTrigger* trigger) {
    AvTriggerLink* link = trigger->m_attached.Head();
    return link ? static_cast<ActionTriggerLink*>(link)->action : nullptr;
}

}  // namespace

// A code past the table counts as 0, an action without a hold.
uint32_t AvActionGetClass(uint32_t code) {
    return code < AV_CHAR_ACTION_CODES ? s_classes[code] : 0;
}

AgentId AvActionGetBindSource(uint32_t* code) {
    if (code)
        *code = s_actions.bindCode;
    return s_actions.bindAgent;
}

// Stays set until QueueAttack copies it into an action, whichever view queues that attack.
void AvActionSetNextAttack(bool on) {
    s_actions.nextAttack = on;
}

float AvActionGetCastTimeOverride() {
    return s_actions.castTime;
}

void AvActionClearCastTimeOverride() {
    s_actions.castTime = INF;
}

void AvActionCallAfter(FAvAfterActions callback, void* param) {
    ASSERT(callback);
    if (!s_actions.sequence.Head()) {
        callback(param);
        return;
    }
    // The record stands in the sequence alone, with agent 0 and on no view's queue. DoAction
    // therefore does not meet it; RunDueCallbacks takes it once it becomes the oldest.
    ActionChar* record = NewAction(AV_CHAR_ACTION_CALL, 0);
    record->callback = callback;
    record->callbackParam = param;
}

// Releases one action per call, so two actions waiting with the same key need two arrivals. The
// anonymous view must exist, which holds between AvCharModuleInit and AvCharModuleDestroy.
bool AvActionReleaseArrival(uint32_t key) {
    AvChar* anonymous = AvCharGetAnonymous();
    for (ActionChar* a = anonymous->m_actionQueue.Head(); a; a = anonymous->m_actionQueue.Next(a)) {
        if (a->code == AV_CHAR_ACTION_AWAIT_ARRIVAL && a->param[0].u == key) {
            anonymous->ApplyBoundEffects(a);
            // Frees the action the loop stands on, so the search has to end here and not step to
            // the next entry.
            anonymous->ReleaseAction(a);
            return true;
        }
    }
    return false;
}

// Both conditions must hold. At clock 40 an oldest action made at 34 is 6 seconds old and counts
// as stalled; at clock 20 nothing does, whatever its age.
bool AvActionIsSequenceStalled() {
    const ActionChar* oldest = s_actions.sequence.Head();
    const float now = Now();
    return oldest && now - oldest->time > AV_SEQUENCE_STALL_AGE && now > AV_SEQUENCE_STALL_CLOCK;
}

unsigned AvActionSequenceCount() {
    unsigned count = 0;
    for (const ActionChar* a = s_actions.sequence.Head(); a; a = s_actions.sequence.Next(a))
        ++count;
    return count;
}

// Callbacks still waiting are dropped without being run. Sidelined arrival actions have left the
// sequence and are not found here, so the views that own them must be destroyed before the pool
// is.
void AvActionDestroyAll() {
    while (ActionChar* action = s_actions.sequence.Head())
        FreeAction(action);
    s_actions.pool.Destroy();
    s_actions.bindCode = 0;
    s_actions.bindAgent = 0;
    s_actions.nextAttack = false;
    s_actions.castTime = INF;
}

// ---------------------------------------------------------------------------
// Creation.

ActionChar* AvChar::QueueAction(uint32_t code) {
    // Leaves the bind source as it was; the callers decide whether later effects bind to the new
    // action, to none, or as before.
    ActionChar* action = NewAction(code, m_agentId);
    m_actionQueue.Link(action);
    return action;
}

// Effects reported after this bind to the new action, until another action takes over as the
// source or QueueParams clears it.
void AvChar::QueueBindSource(uint32_t code) {
    QueueAction(code);
    s_actions.bindCode = code;
    s_actions.bindAgent = m_agentId;
}

// Fills param from index 0, so the list may hold at most the six values an ActionChar has room
// for. Clearing the bind agent keeps later effects from binding to an action queued before this
// one.
ActionChar* AvChar::QueueParams(uint32_t code, std::initializer_list<uint32_t> params) {
    ActionChar* action = QueueAction(code);
    unsigned i = 0;
    for (uint32_t value : params)
        action->param[i++].u = value;
    s_actions.bindAgent = 0;
    return action;
}

// The parameters are target, 0, value and the next-attack mark. The mark is reset after the copy,
// so it counts for one attack only.
void AvChar::QueueAttack(uint32_t code, AgentId target, uint32_t value) {
    QueueParams(code, {target, 0, value, s_actions.nextAttack});
    s_actions.nextAttack = false;
}

void AvChar::ActionApplyAppearance() {
    QueueParams(AV_CHAR_ACTION_APPLY_APPEARANCE, {});
}

void AvChar::ActionEmote(uint32_t sequence, uint32_t variant, uint32_t flags) {
    // The stored order differs from the arguments: flags go to param[1] and variant to param[2].
    QueueParams(AV_CHAR_ACTION_EMOTE, {sequence, flags, variant});
}

void AvChar::ActionClassGesture(uint32_t value, uint32_t tier) {
    QueueParams(AV_CHAR_ACTION_CLASS_GESTURE, {value, tier});
}

void AvChar::ActionRankedSequence(uint32_t sequence, uint32_t rank) {
    QueueParams(AV_CHAR_ACTION_RANKED_SEQUENCE, {sequence, rank});
}

void AvChar::ActionTieredSequence(uint32_t sequence, uint32_t tier) {
    QueueParams(AV_CHAR_ACTION_TIERED_SEQUENCE, {sequence, tier});
}

void AvChar::ActionEquip(unsigned slot, uint32_t item) {
    QueueParams(AV_CHAR_ACTION_EQUIP, {slot, item});
}

void AvChar::ActionUnequip(unsigned slot) {
    QueueParams(AV_CHAR_ACTION_UNEQUIP, {slot});
}

void AvChar::ActionPickUp(uint32_t value) {
    QueueParams(AV_CHAR_ACTION_PICK_UP, {value});
}

void AvChar::ActionCast(AgentId target, uint32_t skill) {
    QueueParams(AV_CHAR_ACTION_CAST, {target, skill});
}

bool AvChar::ActionSetCastTime(float seconds) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    // Infinity is refused because as castTime it would mean no override; 0 is accepted.
    if (!(seconds >= 0 && std::isfinite(seconds))) {
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) refused cast time %g", m_agentId, (double)seconds);
        return false;
    }
    // Queued, not set at once, so the time takes effect in order: casts queued earlier on this
    // view are played before it changes. The bind source is left alone.
    QueueAction(AV_CHAR_ACTION_SET_CAST_TIME)->param[0].f = seconds;
    return true;
}

// Uses all six parameters. Each must be read back through the union member it was written with:
// seconds, x and y as floats, the others as integers.
void AvActionSetReleaseAt(ActionChar* record, const AgentPoint& point, float seconds, uint32_t effect, uint32_t key) {
    record->param[0].u = key;
    record->param[1].f = seconds;
    record->param[2].u = effect;
    record->param[3].f = point.x;
    record->param[4].f = point.y;
    record->param[5].u = point.plane;
}

bool AvChar::ActionReleaseAt(const AgentPoint& point, float duration, uint32_t effect, uint32_t key) {
    if (!(duration >= 0 && std::isfinite(duration)) || !std::isfinite(point.x) || !std::isfinite(point.y)) {
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) refused a release of %g seconds", m_agentId, (double)duration);
        return false;
    }
    // A refused release returns before this, so it leaves neither an action nor a changed bind
    // source behind.
    AvActionSetReleaseAt(QueueAction(AV_CHAR_ACTION_RELEASE_AT), point, duration, effect, key);
    s_actions.bindCode = AV_CHAR_ACTION_RELEASE_AT;
    s_actions.bindAgent = m_agentId;
    return true;
}

void AvChar::ActionAwaitArrival(uint32_t key, uint32_t value) {
    ActionChar* action = QueueAction(AV_CHAR_ACTION_AWAIT_ARRIVAL);
    // DoAction matches this key against the value of the arrival triggers, and
    // AvActionReleaseArrival against the key it is given.
    action->param[0].u = key;
    action->param[1].u = value;
    s_actions.bindCode = AV_CHAR_ACTION_AWAIT_ARRIVAL;
    s_actions.bindAgent = m_agentId;
}

// ---------------------------------------------------------------------------
// Release and holds.

void AvChar::ReleaseAction(ActionChar* action) {
    // The action must go first, since a callback behind it can run only once it is no longer the
    // oldest. The pointer is dead afterwards and callbacks may have changed the queues, so callers
    // read the list heads again.
    FreeAction(action);
    RunDueCallbacks();
}

// The main and the sideline queue share queueLink, so linking here also takes the action off the
// main queue, where the next one becomes head. An action that stays in the sequence still keeps
// callbacks waiting; one that leaves it may make some due at once.
void AvChar::SidelineAction(ActionChar* action, bool leaveSequence) {
    m_actionSidelineQueue.Link(action);
    if (leaveSequence) {
        action->sequenceLink.Unlink();
        RunDueCallbacks();
    }
}

void AvChar::HoldOnTrigger(ActionChar* action, int type) {
    CTrigger* trigger = FindTrigger(type, true);
    // With no such trigger pending, for example because no animation set one, a trigger with no
    // delay is added. The action is then released by a coming pass and does not wait for a moment
    // that will not come.
    if (!trigger)
        trigger = AddTrigger(0, type, 0, 0);
    trigger->m_attached.Link(&action->triggerLink);
    EnterCombat();
    SidelineAction(action, false);
    m_animFlags |= AV_ANIM_HELD;
}

// The new heads that wait for the same moment join the hold; false when the
// head cannot (processing stops).
bool AvChar::HoldHead() {
    // Each held head is sidelined, which brings up the next. From strike, follow-through, attack,
    // the first waits on the strike trigger, the second on the follow-through, and the attack
    // stays queued. An emptied queue also gives false, so ProcessActions stops either way.
    while (ActionChar* head = m_actionQueue.Head()) {
        const uint32_t kind = AvActionGetClass(head->code);
        if (kind & HOLD_ON_HIT)
            HoldOnTrigger(head, kind & HOLD_ON_STRIKE ? AV_TRIGGER_STRIKE : AV_TRIGGER_HIT);
        else if (kind & HOLD_ON_FOLLOW)
            HoldOnTrigger(head, AV_TRIGGER_FOLLOW_THROUGH);
        else
            return false;
    }
    return false;
}

void AvChar::ReleaseHeld(const CTrigger* trigger) {
    bool any = false;
    switch (trigger->m_type) {
        case AV_TRIGGER_HIT:
            // The flag belongs to the view, not to one trigger. The queue may go on from here even
            // while a follow-through action is still sidelined.
            m_animFlags &= ~AV_ANIM_HELD;
            // Releasing an action unlinks it from the trigger, which is what ends this loop.
            while (ActionChar* action = HeldAction(trigger)) {
                any = true;
                if (action->code == AV_CHAR_ACTION_STRIKE)
                    RemoveLinks(1u << AV_LINK_RELEASE, false);
                else if (action->code == AV_CHAR_ACTION_RELEASE_AT)
                    LaunchProjectile(action);
                else if (action->code == AV_CHAR_ACTION_STRIKE_ALT || action->code == AV_CHAR_ACTION_RELEASE)
                    AvBroadcastWords(AV_MSG_SKILL_RELEASED, {m_agentId, m_skillId});
                // Must come before the release, which would detach the effects unshown.
                ApplyBoundEffects(action);
                ReleaseAction(action);
            }
            // A pending follow-through still belongs to the same skill, so the reset is left to
            // its own case below. When the hit released nothing, the skill stays as well.
            if (any && !FindTrigger(AV_TRIGGER_FOLLOW_THROUGH, true)) {
                m_skillId = 0;
                m_streakClass = 0;
            }
            break;
        case AV_TRIGGER_FOLLOW_THROUGH:
            // A value of 0 means there is no agent to repeat the impact for.
            if (trigger->m_value)
                PlayImpactAgain((AgentId)trigger->m_value);
            m_animFlags &= ~AV_ANIM_HELD;
            while (ActionChar* action = HeldAction(trigger)) {
                any = true;
                ApplyBoundEffects(action);
                ReleaseAction(action);
            }
            if (any) {
                m_skillId = 0;
                m_streakClass = 0;
            }
            break;
        case AV_TRIGGER_STRIKE: {
            if (!HeldAction(trigger))
                break;
            if (m_flags & AV_FLAG_ANIMATED)
                StrikeImpact(trigger);
            // A strike does not release its actions but hands them on to the hit trigger, a
            // pending one if there is one. AV_ANIM_HELD stays set, so the queue keeps waiting
            // until that hit fires.
            CTrigger* hit = FindTrigger(AV_TRIGGER_HIT, true);
            if (!hit)
                hit = AddTrigger(0, AV_TRIGGER_HIT, 0, 0);
            // Linking to the hit's list takes the link off this one, so the loop runs until the
            // strike trigger holds nothing.
            while (AvTriggerLink* link = trigger->m_attached.Head())
                hit->m_attached.Link(link);
            break;
        }
        case AV_TRIGGER_ARRIVAL:
            // Arrival actions never held the queue, so neither AV_ANIM_HELD nor the skill is
            // touched here.
            while (ActionChar* action = HeldAction(trigger)) {
                ApplyBoundEffects(action);
                ReleaseAction(action);
            }
            break;
        default: ASSERT_SWITCH_UNREACHED(trigger->m_type);
    }
}

void AvChar::FireTriggers(bool flushing) {
    // What the pass's triggers make waits for the next pass.
    AvTriggerFireList(&m_triggerList, flushing ? AvCharTriggerFiresOnFlush : nullptr);
}

void AvChar::DropAllTriggers() {
    // FlushActions and the destructor release their sidelined actions before calling this, so no
    // action is still attached to a trigger that goes.
    while (CTrigger* t = m_triggerList.Head())
        AvTriggerCancel(t);
}

// ---------------------------------------------------------------------------
// Processing.

void AvChar::DoAction(ActionChar* action) {
    // An action leaves the main queue in one of two ways. Cases that sideline it return, because
    // it must live on until its trigger fires; the others break and reach the release at the end.
    // A new case that did neither would make ProcessActions meet the same head again.
    switch (action->code) {
        case AV_CHAR_ACTION_STRIKE:
        case AV_CHAR_ACTION_STRIKE_ALT: HoldOnTrigger(action, AV_TRIGGER_STRIKE); return;
        case AV_CHAR_ACTION_RELEASE_AT:
        case AV_CHAR_ACTION_RELEASE: HoldOnTrigger(action, AV_TRIGGER_HIT); return;
        case AV_CHAR_ACTION_FOLLOW_THROUGH:
        case AV_CHAR_ACTION_FOLLOW_THROUGH_ALT: HoldOnTrigger(action, AV_TRIGGER_FOLLOW_THROUGH); return;
        case AV_CHAR_ACTION_INTERRUPT:
        case AV_CHAR_ACTION_INTERRUPT_CAST: {
            RemoveLinks(1u << AV_LINK_RELEASE, false);
            s_actions.castTime = INF;
            if (m_animFlags & AV_ANIM_DEFERRED_ATTACK)
                RemoveTriggers(AV_TRIGGER_DEFERRED_ATTACK);
            for (int type : {AV_TRIGGER_RELEASE_LINK, AV_TRIGGER_SWING, AV_TRIGGER_STRIKE, AV_TRIGGER_HIT,
                             AV_TRIGGER_FOLLOW_THROUGH})
                RemoveTriggers(type);
            const bool attacking = m_animation == AV_ROW_WIND_UP ||
                                   (m_animation >= AV_ROW_ATTACK_FIRST && m_animation <= AV_ROW_ATTACK_LAST);
            // Each interrupt stops only its own kind of animation: the plain one an attack or its
            // wind-up, the other a skill attack. A walking character is not thrown back to rest.
            if (action->code == AV_CHAR_ACTION_INTERRUPT ? attacking : m_animation == AV_ROW_SKILL_ATTACK)
                PlayRow(ChooseRest());
            if (action->code == AV_CHAR_ACTION_INTERRUPT_CAST) {
                QueueInterruptGhost();
                AvBroadcastWords(AV_MSG_SKILL_INTERRUPTED, {m_agentId, m_skillId});
            }
            break;
        }
        case AV_CHAR_ACTION_ATTACK:
            PlayAttack(action);
            if (AvChar* target = AvCharFind(action->param[0].u))
                target->EnterCombat();
            break;
        case AV_CHAR_ACTION_EMOTE: PlayEmote(action); break;
        case AV_CHAR_ACTION_CLASS_GESTURE: PlayClassGesture(action); break;
        case AV_CHAR_ACTION_RANKED_SEQUENCE:
        case AV_CHAR_ACTION_TIERED_SEQUENCE: {
            // Without a model or the sequence the index is -1 and no animation starts, but the
            // ranked effect is still played.
            const int index = m_model ? SeqFindIndex(m_model, action->param[0].u, 0) : -1;
            if (index >= 0)
                PlayAnimation(AV_ROW_EXPLICIT, action->param[0].u, index, INF);
            PlayRankedEffect(action);
            break;
        }
        case AV_CHAR_ACTION_EQUIP: EquipItem(action->param[0].u, action->param[1].u); break;
        case AV_CHAR_ACTION_AWAIT_ARRIVAL: {
            // Taken out of the sequence too, so a missile in flight holds up neither this queue
            // nor callbacks. Callbacks may run in this very call, before the action is attached to
            // its trigger.
            SidelineAction(action, true);
            CTrigger* trigger = nullptr;
            for (CTrigger* t = m_triggerList.Head(); t && !trigger; t = m_triggerList.Next(t))
                if (t->m_type == AV_TRIGGER_ARRIVAL && !t->m_fired && (uint32_t)t->m_value == action->param[0].u)
                    trigger = t;
            // With no unfired trigger for the key, a trigger without delay shows the effects at a
            // coming pass.
            if (!trigger)
                trigger = AddTrigger(0, AV_TRIGGER_ARRIVAL, (int32_t)action->param[0].u, 0);
            trigger->m_attached.Link(&action->triggerLink);
            return;
        }
        case AV_CHAR_ACTION_PICK_UP: {
            if (AvCharRowPriority(m_animation == AV_ROW_NONE ? AV_ROW_IDLE : m_animation) < ROW_PRIORITY_PICK_UP)
                PlayRow(AV_ROW_PICK_UP);
            const float event = m_model && m_seqIndex >= 0 ? SeqGetEventTime(m_model, m_seqIndex, 1) : INF;
            // A scale of 0 counts as 1 to avoid dividing by zero. An event at 0.8 seconds played
            // at scale 2 comes after 0.4; without a finite event time the delay is 0.
            const float scale = m_playbackScale == 0 ? 1 : m_playbackScale;
            AddTrigger(std::isfinite(event) ? event / scale : 0, AV_TRIGGER_PICK_UP, 0, 0);
            break;
        }
        case AV_CHAR_ACTION_APPLY_APPEARANCE:
            if (m_composite)
                CompositeApplyCharacterData(m_composite, m_agentId);
            break;
        case AV_CHAR_ACTION_SKILL_ATTACK: PlaySkillAttack(action); break;
        case AV_CHAR_ACTION_CANCEL:
            s_actions.castTime = INF;
            if (m_animFlags & AV_ANIM_DEFERRED_CAST)
                RemoveTriggers(AV_TRIGGER_DEFERRED_CAST);
            RemoveTriggers(AV_TRIGGER_HIT);
            if (m_animFlags & AV_ANIM_CAST)
                PlayRow(ChooseRest());
            QueueInterruptGhost();
            AvSoundPlayEffect(0, m_position, (m_viewFlags & AV_CHAR_FOCUS) != 0);
            AvBroadcastWords(AV_MSG_SKILL_INTERRUPTED, {m_agentId, m_skillId});
            break;
        case AV_CHAR_ACTION_SET_CAST_TIME: s_actions.castTime = action->param[0].f; break;
        case AV_CHAR_ACTION_CAST: PlayCast(action); break;
        case AV_CHAR_ACTION_UNEQUIP: UnequipSlot(action->param[0].u); break;
        default: ASSERT_SWITCH_UNREACHED(action->code);
    }
    // Kept because the release frees the action. The skill is reset last, since the cases above
    // still send m_skillId in their messages.
    const uint32_t code = action->code;
    ReleaseAction(action);
    if (code == AV_CHAR_ACTION_INTERRUPT || code == AV_CHAR_ACTION_INTERRUPT_CAST || code == AV_CHAR_ACTION_CANCEL) {
        m_skillId = 0;
        m_streakClass = 0;
    }
}

void AvChar::ProcessActions() {
    unsigned loop = 0;
    while (ActionChar* head = m_actionQueue.Head()) {
        // The 501st action of one call is left for later, so a long queue cannot hold up the frame
        // without end.
        if (loop++ >= AV_ACTION_LOOP_LIMIT)
            return;  // the rest waits for the next frame
        // The first head is played without looking at AV_ANIM_HELD. UpdateActions therefore checks
        // the flag beforehand, while the passes of FlushActions go on regardless.
        DoAction(head);
        if ((m_animFlags & AV_ANIM_HELD) && !HoldHead())
            return;
    }
}

void AvChar::UpdateActions() {
    if (m_viewFlags & AV_CHAR_PENDING_DEATH) {
        m_viewFlags &= ~AV_CHAR_PENDING_DEATH;
        m_animFlags &= ~AV_ANIM_HELD;
        DropTriggers(AV_TRIGGER_COMBAT_TIMEOUT);
        LeaveCombat();
        m_viewFlags |= AV_CHAR_DEAD;
        ManagerRefreshFilters(this);
        // Everything reported before the death is played out first, so that the dying row set
        // below is not replaced by an older action's animation.
        FlushActions();
        SetAlignToGround(true);
        PlayRow(AV_ROW_DYING);
        RefreshLabels(m_flags, m_flags, true);
        SelectRefreshAgent(m_agentId);
        return;
    }
    const ActionChar* head = m_actionQueue.Head();
    if (!head)
        return;
    const float now = Now();
    if (m_animFlags & AV_ANIM_HELD) {
        // The age counts from the action's creation, not from when it became head. Past the limit
        // the hold is given up, and as 6 seconds also exceeds the catch-up age, control goes on to
        // the loop below.
        if (now - head->time <= AV_ACTION_HELD_LIMIT)
            return;
        // By id, not by name: a name waits for its strings, and the line must not.
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) ActionChar queue congestion", m_agentId);
        m_animFlags &= ~AV_ANIM_HELD;
    }
    if (now - head->time < AV_ACTION_CATCH_UP_AGE) {
        ProcessActions();
        return;
    }
    // Starts with a head at least 2 seconds old, but then goes on until the head is younger than
    // 0.05. At clock 10, a strike from 7.5 starts it; once that is held and the next head is from
    // 9.98, it ends. The clock is read once, so the loop measures against a fixed moment.
    while ((head = m_actionQueue.Head()) && now - head->time >= AV_ACTION_CATCH_UP_UNTIL) {
        FireTriggers(false);
        ProcessActions();
    }
}

void AvChar::FlushActions() {
    // A held queue has to wait for the first round of triggers before its head may play.
    if (!(m_animFlags & AV_ANIM_HELD))
        ProcessActions();
    unsigned pass = 0;
    for (; pass < AV_FLUSH_PASS_LIMIT && (m_triggerList.Head() || m_actionQueue.Head()); ++pass) {
        FireTriggers(true);
        ProcessActions();
    }
    // Gives the triggers made by the last pass a chance to release their actions, which matters
    // when the pass limit ended the loop.
    FireTriggers(true);
    if (m_actionQueue.Head()) {
        // Past the passes' limit what is left goes unplayed.
        AvLogPrintf(LOG_WARNING, "(AgentId=%u) ActionChar flush: %u passes", m_agentId, AV_FLUSH_PASS_LIMIT);
        while (ActionChar* action = m_actionQueue.Head())
            ReleaseAction(action);
    }
    // What is still sidelined goes without its effects being shown. Actions go before the triggers
    // they are attached to.
    while (ActionChar* action = m_actionSidelineQueue.Head())
        ReleaseAction(action);
    DropAllTriggers();
    m_animFlags &= ~AV_ANIM_HELD;
    ASSERT(!m_actionQueue.Head() && !m_actionSidelineQueue.Head() && !m_triggerList.Head());
}

void AvChar::Detach() {
    if (AvCharModuleClosing())
        return;
    // Effects are applied before the flush, while the actions they may be bound to still exist.
    // During module shutdown neither step is taken, and the destructor drops the queues unplayed.
    ApplyAllEffects();
    FlushActions();
}
