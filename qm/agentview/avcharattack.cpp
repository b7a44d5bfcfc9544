// Attacks and casts: the row of a blow, a skill attack or a spell, timed so
// that the moment the sequence marks (its hit event) comes when the servers'
// timing says, with the triggers that release the actions held on it; and the
// missile of a release at a point, which its arrival waits for.
#include <cmath>
#include <limits>

#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avfiles.h"
#include "qm/agentview/avint.h"
#include "qm/agentview/avmsg.h"
#include "qm/agentview/avproj.h"
#include "qm/agentview/avsound.h"
#include "qm/agentview/avutil.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/const/consteffect.h"
#include "qm/const/constskill.h"
#include "qm/mission/cli/missioncli.h"

using IAgentView::ActionChar;
using IAgentView::CTrigger;

namespace {

// Sequence events that mark an attack's moments.
const uint32_t EVENT_HIT = 1, EVENT_RELEASE = 19, EVENT_FOLLOW_THROUGH = 21;
const float EVENT_HIT_NONE = 0.001f;  // a sequence without a hit event lands at once
const float WIND_UP_SLACK = 0.05f;    // a blow this much later than the sequence's own plays at once
const float HIT_SHARE = 0.5f, HIT_SHARE_NEXT = 0.4f;
const float FOLLOW_SHARE_NEXT = 0.3f;
const float NEXT_ATTACK_STRETCH = 1.25f;
const float SWING_LEAD = 0.1f, STRIKE_LEAD = 0.05f;
const float CAST_INSTANT = 0.1f;  // casts shorter than this play no row
const float CAST_QUICK = 0.667f, CAST_NORMAL = 1.5f;
const float CHANT_SHORT = 1.5f;

const uint32_t PACK_MODE_ATTACK = 0x80;  // of the packed word's high half
const uint32_t PACK_MODE_CAST = 0x100;
const uint32_t PACK_INDEX_NONE = 0xFFFF;  // an index the word cannot hold: looked up again
const unsigned FORM_CLASS_SPIRIT = 2;      // the form class whose weapons streak their own way

const uint32_t SKILL_TYPE_ATTACK = 14, SKILL_TYPE_CHANT = 27, SKILL_TYPE_SPELL_ALT = 22;
const uint32_t SKILL_FLAG_ALT_CAST = 0x100;
const unsigned STREAK_PLAIN = 1, STREAK_SPIRIT = 10, STREAK_SCYTHE = 9, STREAK_DAGGERS = 11;
const uint32_t EFFECT_ARG_PLAIN = 2;

// A release at a point: where the missile leaves, what flies, where it lands.
const uint32_t ATTACH_MISSILE = 0xaff10225;  // where the animation set lists it, else the right hand
const uint32_t EFFECT_WEAPON_ITSELF = 143;   // a focus throws the main hand's own model
const float MISSILE_GROUND_CLEARANCE = 1, MISSILE_TARGET_HEIGHT = 24;
const unsigned STANCE_BOW = 4;
const float FLIGHT_HEARD_ABOVE = 0.25f;

uint32_t PackIndex(int seqIndex) {
    return seqIndex >= 0 && (uint32_t)seqIndex < PACK_INDEX_NONE ? (uint32_t)seqIndex : PACK_INDEX_NONE;
}

// The model's sequence id at an index (none for -1).
uint32_t SequenceAt(HModel model, int seqIndex) {
    if (!model || seqIndex < 0)
        return SEQ_NONE;
    ModelSeqInfo info;
    ModelSeqGetInfo(model, (unsigned)seqIndex, &info);
    return info.id;
}

void BroadcastSkillUsed(AgentId agent, uint32_t skill, float hitTime, float length) {
    AvSkillUsedMsg msg = {agent, skill, hitTime, length};
    FrameBroadcast(AV_MSG_SKILL_USED, &msg, sizeof(msg));
}

}  // namespace

// ---------------------------------------------------------------------------
// Blows.

float AvChar::PlayTimedAttack(unsigned row, uint32_t seqId, int seqIndex, bool nextAttack, float wanted,
                              unsigned streakClass, uint32_t effectArg, float* hitTime, ActionChar* action) {
    // A hit at the sequence's very start lands at once, as one without a hit
    // event: the factor that times the sequence divides by it.
    const float hitEvent = EventTime(seqIndex, EVENT_HIT);
    const float e = std::isfinite(hitEvent) ? MathMax(hitEvent, EVENT_HIT_NONE) : EVENT_HIT_NONE;
    float release = INF;
    if (m_mainKind == AV_WEAPON_BOW || m_mainKind == AV_WEAPON_SPEAR) {
        action->param[1].u = effectArg;
        if (m_mainKind == AV_WEAPON_BOW)
            release = EventTime(seqIndex, EVENT_RELEASE);
    }
    const float hit = wanted * (nextAttack ? HIT_SHARE_NEXT : HIT_SHARE);
    float follow = EventTime(seqIndex, EVENT_FOLLOW_THROUGH);
    if (!std::isfinite(follow) && nextAttack)
        follow = hit + FOLLOW_SHARE_NEXT * wanted;

    float played = wanted;
    if (hit <= e + WIND_UP_SLACK) {
        // The sequence is sped up (or slowed) so that its hit lands at the blow.
        const float k = hit / e;
        played = NaturalLength(seqIndex) * k;
        PlayAnimation(row, seqId, seqIndex, played);
        release *= k;
        follow *= k;
        if (streakClass && m_model)
            StartStreak(streakClass, hit);
    } else {
        // The blow comes later than the sequence's own: a wind-up first.
        const float wait = hit - e;
        release += wait;
        follow += wait;
        PlayRow(AV_ROW_WIND_UP);
        const uint32_t high = (m_modeModel ? PACK_MODE_ATTACK : 0) | row << 8 | (streakClass & 0x7f);
        AddTrigger(wait, AV_TRIGGER_DEFERRED_ATTACK, (int32_t)seqId, high << 16 | PackIndex(seqIndex));
    }
    AddTrigger(hit - SWING_LEAD, AV_TRIGGER_SWING, 0, 0);
    AddTrigger(hit - STRIKE_LEAD, AV_TRIGGER_STRIKE, 0, 0);
    AddTrigger(hit, AV_TRIGGER_HIT, 0, 0);
    if (std::isfinite(release))
        AddTrigger(release, AV_TRIGGER_RELEASE_LINK, 0, 0);
    if (std::isfinite(follow)) {
        AddTrigger(MathMax(follow - STRIKE_LEAD, 0.0f), AV_TRIGGER_SWING, 0, 0);
        AddTrigger(follow, AV_TRIGGER_FOLLOW_THROUGH, 0, 0);
    }
    *hitTime = hit;
    return played;
}

float AvChar::AttackInterval() {
    if (m_attackInterval > 0)
        return m_attackInterval;
    // The servers gave no attack speed before the first blow.
    AvLogPrintf(LOG_WARNING, "(AgentId=%u) attack without an attack speed", m_agentId);
    return 1;
}

void AvChar::PlayAttack(ActionChar* action) {
    const bool next = action->param[3].u != 0;
    const unsigned row = next                                     ? AV_ROW_ATTACK_NEXT
                         : action->param[2].u                     ? AV_ROW_ATTACK_VARIANT
                         : (m_animFlags & AV_ANIM_ATTACK_STANCE) ? AV_ROW_ATTACK_LAST
                                                                  : AV_ROW_ATTACK_FIRST;
    const float wanted = m_attackModifier * AttackInterval() * (next ? NEXT_ATTACK_STRETCH : 1);
    unsigned streak = STREAK_PLAIN;
    uint32_t effectArg = EFFECT_ARG_PLAIN;
    if ((m_dataVisible.status >> CHAR_STATUS_CLASS_SHIFT & 0x7f) == FORM_CLASS_SPIRIT) {
        switch (m_mainKind) {
            case AV_WEAPON_FOCUS:
                streak = effectArg = STREAK_SPIRIT;
                action->param[1].u = STREAK_SPIRIT;
                break;
            case AV_WEAPON_HAMMER: streak = STREAK_SPIRIT; break;
            case AV_WEAPON_SCYTHE: streak = STREAK_SCYTHE; break;
            case AV_WEAPON_DAGGERS: streak = STREAK_DAGGERS; break;
            default: break;
        }
    }
    uint32_t seqId;
    int seqIndex;
    LookupAnimation(row, &seqId, &seqIndex);
    float hit;
    PlayTimedAttack(row, seqId, seqIndex, next, wanted, streak, effectArg, &hit, action);
    m_streakClass = (uint8_t)action->param[1].u;
}

// ---------------------------------------------------------------------------
// Skills.

void AvChar::ShowEffectRecord(unsigned effect, AgentId source) {
    // Effect 0 is none here.
    if (const unsigned file = effect ? AvEffectFile(effect) : 0)
        ShowEffectFile(file, source);
}

const ConstSkill& AvChar::BeginSkill(uint32_t skill) {
    ASSERT(skill < SKILLS);
    m_skillId = (uint16_t)skill;
    PreloadSkillEffects(skill);
    const ConstSkill& record = ConstSkillGetData(skill);
    const uint32_t classFlags = CharCliClassGetData(m_classId).flags;
    if (record.type == SKILL_TYPE_CHANT && (IsPlayer() || (classFlags & (CHAR_CLASS_HENCHMAN | CHAR_CLASS_HERO))))
        ShowEffectRecord(record.activationSeconds < CHANT_SHORT ? AV_EFFECT_CHANT_SHORT : AV_EFFECT_CHANT_LONG,
                         m_agentId);
    ShowEffectRecord(record.effect, m_agentId);
    if (record.type == SKILL_TYPE_ATTACK)
        ShowEffectRecord(AV_EFFECT_SKILL_ATTACK, m_agentId);
    return record;
}

bool AvChar::FindSkillSequence(const ConstSkill& skill, uint32_t* seqId, int* seqIndex) {
    CharAnimSet* set = AnimSet();
    for (uint32_t base : skill.animations) {
        if (set && base && base != SEQ_NONE && AnimSetFindVariant(set, m_stance, base, seqIndex)) {
            *seqId = SequenceAt(m_model, *seqIndex);
            return true;
        }
    }
    return false;
}

void AvChar::PlaySkillAttack(ActionChar* action) {
    const uint32_t skill = action->param[2].u;
    const bool next = action->param[3].u != 0;
    const ConstSkill& record = BeginSkill(skill);
    float hit = record.activationSeconds, length = record.activationSeconds;
    if (record.type == SKILL_TYPE_ATTACK) {
        const float base = record.activationSeconds > 0 ? record.activationSeconds : AttackInterval();
        const float wanted = m_attackModifier * base * (next ? NEXT_ATTACK_STRETCH : 1);
        uint32_t seqId;
        int seqIndex;
        if (!FindSkillSequence(record, &seqId, &seqIndex))
            LookupAnimation(next ? AV_ROW_ATTACK_NEXT : AV_ROW_ATTACK_FIRST, &seqId, &seqIndex);
        length = PlayTimedAttack(AV_ROW_SKILL_ATTACK, seqId, seqIndex, next, wanted, record.streak,
                                 record.streak ? record.streak : EFFECT_ARG_PLAIN, &hit, action);
        m_streakClass = (uint8_t)action->param[1].u;
        if (AvChar* target = AvCharFind(action->param[0].u))
            target->EnterCombat();
    }
    BroadcastSkillUsed(m_agentId, skill, hit, length);
}

void AvChar::PlayCast(ActionChar* action) {
    const AgentId target = action->param[0].u;
    const uint32_t skill = action->param[1].u;
    const ConstSkill& record = BeginSkill(skill);
    float cast = record.activationSeconds;
    if (std::isfinite(AvActionGetCastTimeOverride()))
        cast = AvActionGetCastTimeOverride();
    AvActionClearCastTimeOverride();
    if (!(cast >= 0 && std::isfinite(cast)))
        cast = 0;  // the skills' table is content from outside
    if (cast < CAST_INSTANT) {
        AddTrigger(cast, AV_TRIGGER_HIT, 0, 0);
        BroadcastSkillUsed(m_agentId, skill, cast, cast);
        return;
    }
    const bool atOther = target && target != m_agentId;
    unsigned row, start;
    if (record.flags & SKILL_FLAG_ALT_CAST) {
        const bool alt = record.type != SKILL_TYPE_SPELL_ALT;
        row = alt ? AV_ROW_CAST_ALT_B : AV_ROW_CAST_ALT;
        start = alt ? AV_ROW_CAST_START_ALT_B : AV_ROW_CAST_START_ALT;
    } else {
        row = cast <= CAST_QUICK    ? AV_ROW_CAST_QUICK
              : cast <= CAST_NORMAL ? (atOther ? AV_ROW_CAST_AT : AV_ROW_CAST)
                                    : (atOther ? AV_ROW_CAST_LONG_AT : AV_ROW_CAST_LONG);
        start = atOther ? AV_ROW_CAST_START_AT : AV_ROW_CAST_START;
    }
    uint32_t seqId;
    int seqIndex;
    if (!FindSkillSequence(record, &seqId, &seqIndex))
        LookupAnimation(row, &seqId, &seqIndex);
    const float hitEvent = EventTime(seqIndex, EVENT_HIT);
    const float e = std::isfinite(hitEvent) ? hitEvent : 0;
    if (cast - e > CAST_INSTANT) {
        // The start row plays until the cast's own sequence, whose hit then
        // lands at the cast's end.
        PlayRow(start);
        const uint32_t high = (m_modeModel ? PACK_MODE_CAST : 0) | row;
        AddTrigger(cast - e, AV_TRIGGER_DEFERRED_CAST, (int32_t)seqId, high << 16 | PackIndex(seqIndex));
    } else {
        PlayAnimation(row, seqId, seqIndex, NaturalLength(seqIndex) * cast / e);
    }
    AddTrigger(cast, AV_TRIGGER_HIT, 0, 0);
    BroadcastSkillUsed(m_agentId, skill, cast, cast);
}

void AvChar::PlayDeferred(const CTrigger* trigger) {
    const uint32_t packed = (uint32_t)(uintptr_t)trigger->m_payload;
    const bool attack = trigger->m_type == AV_TRIGGER_DEFERRED_ATTACK;
    const unsigned row = attack ? packed >> 24 : packed >> 16 & 0xff;
    const bool mode = attack ? (packed >> 16 & PACK_MODE_ATTACK) != 0 : (packed >> 16 & PACK_MODE_CAST) != 0;
    ASSERT(row < CHAR_ANIMATIONS);
    uint32_t seqId = (uint32_t)trigger->m_value;
    int seqIndex = (int)(packed & 0xffff);
    // Made for another model (a mode came or went meanwhile): the row's own.
    if (mode != (m_modeModel != nullptr) || (uint32_t)seqIndex == PACK_INDEX_NONE)
        LookupAnimation(row, &seqId, &seqIndex);
    PlayAnimation(row, seqId, seqIndex, INF);
    const unsigned streak = attack ? packed >> 16 & 0x7f : 0;
    if (streak) {
        if (const CTrigger* hit = FindTrigger(AV_TRIGGER_HIT, true)) {
            const float remaining = hit->DueTime() - (float)AvTriggerGetClock();
            if (remaining > 0)
                StartStreak(streak, remaining);
        }
    }
}

float AvChar::EventTime(int seqIndex, uint32_t event) const {
    return m_model && seqIndex >= 0 ? SeqGetEventTime(m_model, seqIndex, event) : INF;
}

float AvChar::NaturalLength(int seqIndex) const {
    return m_model && seqIndex >= 0 ? SeqGetDuration(m_model, seqIndex) : 1;
}

// ---------------------------------------------------------------------------
// Releases at a point.

void AvChar::LaunchProjectile(const ActionChar* action) {
    RemoveLinks(1u << AV_LINK_RELEASE, false);
    const CharAnimSet* set = AnimSet();
    Coord3f start = GetActionPoint(set && AnimSetHasAttachKey(set, ATTACH_MISSILE) ? ATTACH_MISSILE : AV_ATTACH_RIGHT);
    const float ground = MapQueryAltitudeSimple({start.x, start.y, m_plane}, 0);
    if (start.z > ground)
        start.z = ground - MISSILE_GROUND_CLEARANCE;
    const float seconds = action->param[1].f;
    const uint32_t effect = action->param[2].u;
    wchar_t path[FILE_PSEUDO_PATH_CHARS] = L"";
    const HModel weapon = m_mainKind == AV_WEAPON_FOCUS && effect == EFFECT_WEAPON_ITSELF
                              ? CompositeGetSlotModel(m_modeComposite ? m_modeComposite : m_composite, 0)
                              : nullptr;
    const bool named = weapon ? (ModelGetFileName(weapon, FILE_PSEUDO_PATH_CHARS, path), path[0] != 0)
                              : AvContentPath(AvEffectFile(effect), path);
    const MapPoint target = {action->param[3].f, action->param[4].f, action->param[5].u};
    const Coord3f end = {target.x, target.y, MapQueryAltitudeSimple(target, 0) - MISSILE_TARGET_HEIGHT};
    if (AvProjectile* projectile = named ? AvProjLaunch(path, start, end, seconds, 0) : nullptr) {
        if (m_streakClass)
            AvProjSetStreak(projectile, m_streakClass);
    }
    if (m_stance == STANCE_BOW && seconds > FLIGHT_HEARD_ABOVE)
        AvSoundPlayLaunch(seconds, start, end, IsFocus());
    // The arrivals of the key wait for the landing, with or without a missile to show it.
    AddTrigger(seconds, AV_TRIGGER_ARRIVAL, (int32_t)action->param[0].u, 0);
}
