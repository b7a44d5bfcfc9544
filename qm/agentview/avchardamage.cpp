// Damage and its show: the number over the character, the hit flash, the
// sounds of the blow and of the struck armour, the impact effect and the hit
// reaction blended over what the struck character plays; health and energy
// changes with their gain and hurt effects.
#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avfiles.h"
#include "qm/agentview/avint.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avmsg.h"
#include "qm/agentview/avmusic.h"
#include "qm/agentview/avsound.h"
#include "qm/agentview/avutil.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missioncli.h"

using IAgentView::ActionChar;
using IAgentView::ActionTriggerLink;
using IAgentView::CTrigger;
using IAgentView::EffectChar;

namespace {

// StartHitFlash arms the end trigger with this delay; blows landing before it runs out do not
// prolong the flash.
const float HIT_FLASH_SECONDS = 0.15f;
const uint32_t COLOR_GAIN = 0xff00ffff, COLOR_HOSTILE = 0xffffff00, COLOR_HURT = 0xffff8080;
const uint32_t IMPACT_MESSAGE_COLOR = 0xffffff00, IMPACT_MESSAGE_KIND = 9, IMPACT_MESSAGE_X = 2;
const unsigned s_impactTexts[] = {471, 473, 475, 476, 478};
const unsigned IMPACT_TEXT_OTHER = 480;
const float FOCUS_RANGED_DISTANCE = 2000;  // the sound's distance for the focus character's ranged blows
const uint32_t GHOST_KIND = 0x2 | 0x4;     // scaled to the character and following it
// The body slots a blow strikes, by a random number's low three bits.
const unsigned s_struckSlots[8] = {2, 2, 2, 3, 3, 4, 5, 6};

// Passed to ModelSeqBlend in this order when PlayImpact blends a hit reaction; flag 0x1 of the
// blow selects the strong set.
struct Reaction {
    float blend, rampIn, rampOut, weight;
};
const Reaction REACTION = {0.25f, 0.05f, 0.2f, 0.5f};
const Reaction REACTION_STRONG = {0.4f, 0.1f, 0.3f, 0.8f};

bool IsRangedStance(unsigned stance) {
    return stance == 4 || stance == 7 || stance == 8;
}

// The smaller of the two fractions, as in AvCharRowFraction but without the clamp, so it can be
// below 0 or above 1. PlayImpact therefore tests it with <= 0.
float RawHealth(const IAgentView::CCharData& data) {
    const IAgentView::CStatRow& row = data.rows[AV_CHAR_STAT_HEALTH];
    return row.fractionA < row.fractionB ? row.fractionA : row.fractionB;
}

}  // namespace

// The view flag guards against adding the effect twice: it is set before the effect goes on the
// model, and a second call returns while it stands. The flag is set even without a model.
void AvChar::StartHitFlash() {
    if (!ManagerIsActive() || (m_viewFlags & AV_CHAR_HIT_FLASH))
        return;
    m_viewFlags |= AV_CHAR_HIT_FLASH;
    if (m_model)
        ModelAddEffect(m_model, AV_VISID_HIT_FLASH);
    AddTrigger(HIT_FLASH_SECONDS, AV_TRIGGER_HIT_FLASH_END, 0, 0);
}

// Runs on the struck character. Parameters 0 to 4 are the source, the amount as a fraction of
// maximum health, the fraction applied to the shown row, the skill and the flags. The number,
// flash and combat state need no attacker; the impact needs an effect bound to an action and a
// source that still has a view.
void AvChar::ApplyDamage(const EffectChar* effect) {
    const AgentId source = effect->param[0].u;
    const float amount = effect->param[1].f;
    const uint32_t flags = effect->param[4].u;
    if (!(flags & AV_DAMAGE_GAIN)) {
        ASSERT_TEXT(amount <= 0, "damage.amount <= 0");
        ShowHealthChange(source, amount, effect->param[2].f, effect->param[3].u, flags & AV_DAMAGE_NO_NUMBER);
    }
    StartHitFlash();
    EnterCombat();
    // The heavier the blow, the likelier this sound: an amount of -0.3 passes when the roll is
    // below 0.6 and then plays at strength 3. From -0.5 down the threshold is at least 1 and the
    // strength is 4.
    if (amount != 0 && AvRandomUnit() < -2 * amount) {
        const unsigned strength = amount <= -0.5f ? 4 : amount <= -0.25f ? 3 : 2;
        AvSoundPlayScriptedHit(strength, GetSlotSoundFlags(s_struckSlots[RandomGetUnsigned() & 7]), false, m_position,
                               IsFocus());
    }
    const ActionChar* bound = effect->boundAction;
    AvChar* attacker = bound ? AvCharFind(source) : nullptr;
    if (!attacker)
        return;
    attacker->EnterCombat();
    if (((m_viewFlags ^ attacker->m_viewFlags) & AV_CHAR_ALERTS) != 0)
        AvMusicResetCombatTimer();  // a fight between the party and another
    // A copy, so the release and projectile bits reach PlayImpact without being written into the
    // effect.
    uint32_t impactFlags = flags;
    uint32_t projectile = 0;
    if (bound->code == AV_CHAR_ACTION_RELEASE)
        impactFlags |= AV_DAMAGE_RELEASE;
    // The action's second parameter names the projectile, and PlayImpact takes the hit sound from
    // it instead of from the attacker's weapon.
    if (bound->code == AV_CHAR_ACTION_AWAIT_ARRIVAL) {
        impactFlags |= AV_DAMAGE_PROJECTILE;
        projectile = bound->param[1].u;
    }
    // StrikeImpact sets this bit when the blow's impact has been played ahead of the damage;
    // testing it here keeps the same blow from sounding and reacting twice.
    if (!(impactFlags & AV_DAMAGE_REACTED))
        attacker->PlayImpact(m_agentId, impactFlags, projectile);
}

// Runs on the attacker, with the struck character looked up by id. Sound and impact effect come
// first, so a lethal blow still has them; the tests after them hold back only the hit reaction.
void AvChar::PlayImpact(AgentId targetAgent, uint32_t flags, uint32_t projectile) {
    AvChar* target = AvCharFind(targetAgent);
    if (!target)
        return;  // gone since the blow was reported
    const bool focus = IsFocus() || target->IsFocus();
    // A release plays no hit sound here, but its impact effect and reaction still follow.
    if (!(flags & AV_DAMAGE_RELEASE)) {
        const float distance = IsFocus() && IsRangedStance(m_stance) ? FOCUS_RANGED_DISTANCE : 0;
        const unsigned hitKind = flags & AV_DAMAGE_PROJECTILE ? AvSoundHitKind(projectile) : m_weaponSound;
        const uint32_t armour = target->GetSlotSoundFlags(s_struckSlots[RandomGetUnsigned() & 7]);
        AvSoundPlayHit(m_model, hitKind, armour, target->m_position, distance, (flags & 0x1) != 0,
                       RawHealth(target->m_dataVisible) <= 0, focus);
    }
    target->ShowImpact(m_agentId, flags & 0x1 ? 2 : 0);
    // A character that is dying, lying or dead gets no hit reaction blended over its pose.
    if ((flags & AV_DAMAGE_LETHAL) || (target->m_animFlags & AV_ANIM_LYING) || target->IsDead())
        return;
    uint32_t seqId;
    int seqIndex;
    target->LookupAnimation(target->m_dataVisible.status & CHAR_STATUS_IDLE_A ? AV_ROW_HIT_ALT : AV_ROW_HIT, &seqId,
                            &seqIndex);
    // A negative index means that the lookup gave no sequence to blend.
    if (seqIndex >= 0 && target->m_model) {
        const Reaction& r = flags & 0x1 ? REACTION_STRONG : REACTION;
        ModelSeqBlend(target->m_model, (unsigned)seqIndex, 0, r.blend, r.rampIn, r.rampOut, r.weight);
    }
}

// Runs on the struck character for an impact that carries a variant instead of an amount. Variant
// 0 also shows the impact effect; the others have the sound alone. No health changes here.
void AvChar::ApplyImpact(const EffectChar* effect) {
    const AgentId source = effect->param[0].u;
    const uint32_t variant = effect->param[1].u;
    EnterCombat();
    // The bound action's agent takes precedence over the reported source as the attacker; the
    // message below still goes by the source.
    AvChar* attacker = AvCharFind(effect->boundAction ? effect->boundAction->agent : source);
    if (attacker) {
        attacker->EnterCombat();
        const bool focus = IsFocus() || attacker->IsFocus();
        const float distance = attacker->IsFocus() && IsRangedStance(attacker->m_stance) ? FOCUS_RANGED_DISTANCE : 0;
        AvSoundPlayHit(attacker->m_model, attacker->m_weaponSound,
                       GetSlotSoundFlags(s_struckSlots[RandomGetUnsigned() & 7]), m_position, distance, variant != 0,
                       false, focus);
        if (variant == 0)
            ShowImpact(attacker->m_agentId, 1);
    }
    // Only the player whose focus character is the source reads the message. Variant 2 gives text
    // 475; variant 5 and above fall past the table and give text 480.
    if (source && source == ManagerGetFocusAgent()) {
        const unsigned text = variant < std::size(s_impactTexts) ? s_impactTexts[variant] : IMPACT_TEXT_OTHER;
        PostFloatingMessage(TextEncodeId(text), IMPACT_MESSAGE_COLOR, IMPACT_MESSAGE_KIND, IMPACT_MESSAGE_X);
    }
}

// Change is what the number shows and applied is what moves the shown row, both as fractions of
// the maximum. The row moves for every living character, even when nobody involved is there to see
// a number.
void AvChar::ShowHealthChange(AgentId source, float change, float applied, uint32_t skill, uint32_t flags) {
    const AvChar* from = AvCharFind(source);
    const bool observer = IsFocus() && MissionCliIsObserver();
    const bool involved = (m_viewFlags & AV_CHAR_OWN) || observer || (from && (from->m_viewFlags & AV_CHAR_OWN));
    if (involved) {
        // Fraction to points: -0.25 of a maximum of 480 gives -120. While the maximum is unknown
        // (0) the result is 0.
        const int32_t n = (int32_t)std::lround(change * (float)m_dataVisible.rows[AV_CHAR_STAT_HEALTH].maximum);
        const uint32_t color = flags & AV_DAMAGE_GAIN                          ? COLOR_GAIN
                               : !observer && m_relation == CHAR_RELATION_HOSTILE ? COLOR_HOSTILE
                                                                                   : COLOR_HURT;
        // Losses go out as positive points, so -120 is sent as 120. A loss that rounds to 0 is
        // sent too, while a gain of 0 is not.
        if ((observer || color == COLOR_HURT) && !(n > 0 || (n == 0 && (flags & AV_DAMAGE_GAIN)))) {
            AvBroadcastWords(AV_MSG_DAMAGE_NUMBER, {m_agentId, (uint32_t)-n, skill});
        }
        // With an opacity of 0 there is no floating number; a hurt character that is not the
        // observer's sends the colour message instead.
        if (m_opacity) {
            if (skill)
                PostFloatingSkill(skill, n, source, 0);
            else
                PostFloatingValue(n, source, 0);
        } else if (!observer && color == COLOR_HURT) {
            AvBroadcastWords(AV_MSG_COLOR, {color, 1});
        }
    }
    // Death has set fraction B to 0, and a late gain added here would make the dead character show
    // health again.
    if (!(m_dataVisible.status & CHAR_STATUS_DEAD))
        AvCharRowAdd(&m_dataVisible.rows[AV_CHAR_STAT_HEALTH], applied, nullptr);
}

// Parameters 0 to 5 are the source, the row, the change, the applied fraction, the skill and the
// flags. Energy returns early with its gain effect; any other row is treated as health.
void AvChar::ApplyHealthChange(const EffectChar* effect) {
    const AgentId source = effect->param[0].u;
    const unsigned row = effect->param[1].u;
    const float change = effect->param[2].f;
    const float applied = effect->param[3].f;
    const uint32_t flags = effect->param[5].u;
    if (row == AV_CHAR_STAT_ENERGY) {
        // The flag holds back the energy row's movement here, and below it skips ShowHealthChange,
        // which is where the health row moves.
        if (!(flags & AV_DAMAGE_NO_NUMBER))
            AvCharRowAdd(&m_dataVisible.rows[AV_CHAR_STAT_ENERGY], applied, nullptr);
        SubmitGhost(QueueGhost(AvFileId(AV_FILE_GAIN), SEQ_NONE, 0, GHOST_KIND, IsFocus() ? GHOST_FLAG_FOCUS : 0));
        return;
    }
    // A change of 0 leaves both at 0: no effect is queued and the character does not enter combat,
    // but ShowHealthChange still runs and applies the fraction.
    uint32_t shown = 0;
    unsigned ghost = 0;
    if (change > 0) {
        shown = AV_DAMAGE_GAIN;
        ghost = AvFileId(AV_FILE_GAIN);
    } else if (change < 0) {
        EnterCombat();
        StartHitFlash();
        ghost = AvFileId(AV_FILE_HURT);
    }
    if (!(flags & AV_DAMAGE_NO_NUMBER))
        ShowHealthChange(source, change, applied, effect->param[4].u, shown);
    if (ghost) {
        const AvChar* from = AvCharFind(source);
        const bool focus = IsFocus() || (from && from->IsFocus());
        SubmitGhost(QueueGhost(ghost, SEQ_NONE, 0, GHOST_KIND, focus ? GHOST_FLAG_FOCUS : 0));
    }
}

// ---------------------------------------------------------------------------
// The moments of a blow.

void AvChar::StrikeImpact(const CTrigger* trigger) {
    // Runs on the attacker when the strike trigger fires, before the attached effects are applied.
    // All attached actions are searched to the end, because the effect that marks the death may
    // stand before or after the damage. With several damage effects the last one counts.
    EffectChar* damage = nullptr;
    bool lethal = false;
    for (const AvTriggerLink* link = trigger->m_attached.Head(); link; link = trigger->m_attached.Next(link)) {
        const ActionChar* action = static_cast<const ActionTriggerLink*>(link)->action;
        for (EffectChar* e = action->effects.Head(); e; e = action->effects.Next(e)) {
            if (e->code == AV_CHAR_EFFECT_DAMAGE)
                damage = e;
            else if (e->code == AV_CHAR_EFFECT_LIE_DOWN ||
                     (e->code == AV_CHAR_EFFECT_STATUS && (e->param[0].u & CHAR_STATUS_DEAD)))
                lethal = true;
        }
    }
    if (!damage)
        return;
    // Written into the effect itself, so ApplyDamage finds the bit as well when the damage is
    // applied later.
    if (lethal)
        damage->param[4].u |= AV_DAMAGE_LETHAL;
    PlayImpact(damage->agent, damage->param[4].u, 0);
    // Leaves the struck agent's id in the follow-through trigger, when there is one.
    if (CTrigger* follow = FindTrigger(AV_TRIGGER_FOLLOW_THROUGH, true))
        follow->m_value = (int32_t)damage->agent;
    // Tells ApplyDamage that this impact has been played.
    damage->param[4].u |= AV_DAMAGE_REACTED;
}

// The lethal bit is used here only to leave out the hit reaction: sound and impact effect are
// repeated whether or not the target is dying.
void AvChar::PlayImpactAgain(AgentId target) {
    PlayImpact(target, AV_DAMAGE_LETHAL, 0);
}
