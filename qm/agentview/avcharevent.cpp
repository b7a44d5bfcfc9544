// The servers' visual events and character messages, code by code: which
// action or effect each queues on which view, which data it changes at once,
// and what it leaves in the agent's data record while the agent has no view.
#include "qm/agentview/avcharevent.h"

#include <cmath>

#include "base/rtl/log.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avint.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avmap.h"
#include "qm/agentview/avmsg.h"
#include "qm/agentview/avselect.h"
#include "qm/agentview/avutil.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/composite/composite.h"
#include "qm/const/constskill.h"
#include "qm/mission/cli/missioncli.h"

using IAgentView::CCharData;

namespace {

const float LIE_DOWN_SECONDS = 0.4f;
// The enumerators count from 0 and index the event's params array, so P23 is params[0] and P27 is
// params[4].
enum : unsigned { P23, P24, P25, P26, P27 };

// Returns false without exception, so a check can be written as "condition || Drop(...)" and logs
// only when the condition fails. The value goes through %u, which is why callers with a bad float
// pass 0.
bool Drop(const char what[], AgentId agent, uint32_t value) {
    LogPrintf(LOG_WARNING, "AgentView: %s of agent %u dropped (%u)", what, agent, value);
    return false;
}

// A character is meant: agent 0 is the servers' error.
bool Named(AgentId agent, const char what[]) {
    return agent || Drop(what, agent, 0);
}

// Refuses NaN and both infinities. One NaN added to a stat row would stay in it through every
// later sum.
bool Finite(float value, AgentId agent, const char what[]) {
    return std::isfinite(value) || Drop(what, agent, 0);
}

// The fallbacks without a view index data->rows with this number directly, so the check has to
// come before them.
bool Row(uint32_t row, AgentId agent, const char what[]) {
    return row < AV_CHAR_STATS || Drop(what, agent, row);
}

// A skill that names one (0: none).
bool Skill(uint32_t skill, AgentId agent, const char what[]) {
    return skill < SKILLS || Drop(what, agent, skill);
}

// ---------------------------------------------------------------------------
// Reactions of the visual events.

void AvCharEvent00(AvChar* view) {
    view->RefreshAppearance();
}

void AvCharEvent04(AvChar* view, AgentId target, uint32_t variant) {
    view->ActionAttack(target, variant);
}

void AvCharEvent06(AvChar* view, uint32_t aura, bool on) {
    view->EffectAura(aura, on);
}

void AvCharEvent11(AvChar* view, uint32_t marker) {
    view->ShowNpcMarker(marker);
    // The filters are refreshed after the marker has changed, here and when it is hidden, so that
    // they are worked out from the new state.
    ManagerRefreshFilters(view);
}

void AvCharEvent12(AvChar* view) {
    view->HideNpcMarker();
    ManagerRefreshFilters(view);
}

// The first nonzero parameter in the order P26, P27, P25 picks the sequence, and the others are
// ignored. With params {0, 5, 0, 2, 3}, P26 is 2, so a ranked sequence of rank 2 is queued and the
// 3 in P27 has no effect. With all three zero it is a plain emote, the one case that uses P24 and
// the flags.
void AvCharEvent22(AvChar* view, const CharCliVisualEvent& e, uint32_t flags) {
    if (e.params[P26])
        view->ActionRankedSequence(e.value, e.params[P26]);  // AvCharEvent22b
    else if (e.params[P27])
        view->ActionTieredSequence(e.value, e.params[P27]);  // AvCharEvent22c
    else if (e.params[P25])
        view->ActionClassGesture(e.value, e.params[P25]);  // AvCharEvent22a
    else
        view->ActionEmote(e.value, e.params[P24], flags);
}

// Code 30 comes with compare set, code 31 without. On a view, 30 skips a guild the data already
// holds, while 31 reapplies the team colours even then. Without a view only a comparing call
// writes the record.
void AvCharEvent30(AgentId agent, AvChar* view, uint32_t guild, bool compare) {
    // The data keeps 16 bits: 65536 would be stored as guild 0.
    if (guild > 0xffff) {
        Drop("guild", agent, guild);
        return;
    }
    CCharData* data = view ? view->Data() : nullptr;
    if (!view) {
        if (compare)
            CharDataSetGuild(agent, guild);
        return;
    }
    if (!data || (compare && data->guildId == guild))
        return;
    data->guildId = (uint16_t)guild;
    view->ApplyTeamColors();
}

// Brings health to fraction 1 with a rate of 0. A view takes the rate as an effect; without one it
// is written straight into the record. A view that has no data is left alone.
void AvCharEvent32(AgentId agent, AvChar* view) {
    if (!Named(agent, "health reset"))
        return;
    CCharData* data = view ? view->Data() : CharDataGet(agent);
    if (!data)
        return;
    if (view)
        view->EffectStatValue(AV_CHAR_STAT_HEALTH, 0);  // AvCharEvent32a
    else
        AvCharDataSetRateB(data, AV_CHAR_STAT_HEALTH, 0);
    // Written after the rate, so 1 is what stands whatever the call above did to the row. The
    // visible copy gets the same value, so the two do not disagree.
    data->rows[AV_CHAR_STAT_HEALTH].fractionB = 1;
    if (view)
        view->m_dataVisible.rows[AV_CHAR_STAT_HEALTH].fractionB = 1;
}

// AV_CHAR_LEVEL_UNKNOWN itself is accepted; only larger values are dropped. Without a view or its
// data the effect flag has no bearing, and code 37 then does the same as 36.
void AvCharEvent36(AgentId agent, AvChar* view, uint32_t level, bool effect) {
    if (level > AV_CHAR_LEVEL_UNKNOWN) {
        Drop("level", agent, level);
        return;
    }
    if (!view || !view->Data()) {
        // A record that does not take the level ends the event here, so no listener is told of a
        // change that was not made.
        if (!CharDataSetLevel(agent, level))
            return;
    } else if (effect) {
        view->EffectLevel(level);  // AvCharEvent37
        // The queued effect leaves before the broadcast: the message below goes out only for a
        // level that was set at once.
        return;
    } else {
        view->Data()->level = (uint8_t)level;
        view->m_dataVisible.level = (uint8_t)level;
    }
    AvBroadcastWords(AV_MSG_CHAR_LEVEL, {agent, level});
}

// The row is the event code less 41, so 41 gives row 0 and 42 gives row 1. Any other caller must
// keep it within the stat rows, as it is not checked here.
void AvCharEvent41(AgentId agent, AvChar* view, unsigned row, uint32_t maximum) {
    if (!Named(agent, "stat maximum"))
        return;
    if (view) {
        view->EffectStatMax(row, maximum);
    } else if (CCharData* data = CharDataGet(agent)) {
        AvCharDataSetMaximum(data, row, maximum, AvMapIsOutpost());
    }
}

void AvCharEvent65(AgentId agent, AvChar* view, uint32_t teamColor) {
    if (!Named(agent, "team colour"))
        return;
    if (teamColor > 0xff) {
        Drop("team colour", agent, teamColor);
        return;
    }
    if (view && view->Data()) {
        // The colours are reapplied only on a real change, but the selection refresh at the end
        // runs in either case, even for a view without data.
        if (view->Data()->teamColor != teamColor) {
            view->Data()->teamColor = (uint8_t)teamColor;
            view->ApplyTeamColors();
        }
    } else if (!view) {
        CharDataSetTeamColor(agent, teamColor);
    }
    SelectRefreshAgent(agent);
}

void AvCharEvent66(AgentId agent, AvChar* view, uint32_t index) {
    if (!Named(agent, "status sequence"))
        return;
    // The bound is inclusive: 0 up to and including AV_CHAR_STATUS_SEQUENCES is stored.
    if (index > AV_CHAR_STATUS_SEQUENCES) {
        Drop("status sequence", agent, index);
        return;
    }
    if (view && view->Data()) {
        view->Data()->statusSequence = (uint8_t)index;
        view->m_dataVisible.statusSequence = (uint8_t)index;
    } else if (!view) {
        CharDataSetStatusSequence(agent, index);
    }
}

// Filled by position, so the order must be that of the members of CharCliViewHooks. Several
// handlers share a signature, such as AvCharOnMsg5C and AvCharOnMsg6Da, and swapping two of those
// would still compile. AvCharOnMsgEFb and AvCharSetAllegiance are not hooks and are called
// directly.
const CharCliViewHooks s_hooks = {
    AvCharVisualEvent,
    AvCharOnMsg3E,
    AvCharOnMsg48,
    AvCharOnMsg59,
    AvCharOnMsg5C,
    AvCharOnMsg6D,
    AvCharOnMsg6Da,
    AvCharOnMsg9E,
    AvCharOnMsgA2,
    AvCharOnMsgA3,
    AvCharOnMsgA3a,
    AvCharOnMsgA3b,
    AvCharOnMsgA3c,
    AvCharOnMsgA5,
    AvCharOnMsgA8,
    AvCharOnMsgEF,
    AvCharOnMsgEFa,
    AvCharOnMsgF1,
    AvCharOnMsgF2,
};

}  // namespace

void AvCharEventsInstall() {
    CharCliSetViewHooks(&s_hooks);
}

void AvCharEventsRemove() {
    // The hooks go first, so nothing the reset does can reach the views through them.
    CharCliSetViewHooks(nullptr);
    // The events' records are of the map's agents: they go with its world.
    CharCliEventReset();
}

// Dispatches in two passes. The first switch takes the codes that can do something without a view
// and returns; the second runs only with a view, so its helpers use the pointer unchecked. A new
// code with a fallback belongs in the first.
void AvCharVisualEvent(const CharCliVisualEvent& e) {
    const AgentId agent = e.agent;
    const uint32_t value = e.value;
    AvChar* view = AvCharFind(agent);
    switch (e.code) {
        // Those with a fallback or none at all come first: the others need a view.
        case 30: AvCharEvent30(agent, view, value, true); return;
        case 32: AvCharEvent32(agent, view); return;
        case 36: AvCharEvent36(agent, view, value, false); return;
        case 37: AvCharEvent36(agent, view, value, true); return;
        case 41:
        case 42: AvCharEvent41(agent, view, e.code - 41, value); return;
        // Needs no view and changes no data here: the agent and value are just passed on to the
        // listeners.
        case 48: AvBroadcastWords(AV_MSG_VISUAL_EVENT_48, {agent, value}); return;
        case 65: AvCharEvent65(agent, view, value); return;
        case 66: AvCharEvent66(agent, view, value); return;
        default: break;
    }
    if (!view)
        return;
    switch (e.code) {
        case 0:
        case 14:
        case 15: AvCharEvent00(view); break;
        case 1: view->ActionStrike(); break;
        case 2: view->ActionFollowThrough(); break;
        case 3: view->ActionInterrupt(); break;
        // For this code the extra word is the target and the value is the variant.
        case 4: AvCharEvent04(view, e.extra, value); break;
        case 6:
        // Both codes carry the aura in the value: 6 switches it on, 7 off.
        case 7: AvCharEvent06(view, value, e.code == 6); break;
        case 9: view->EffectPulse(); break;
        case 11: AvCharEvent11(view, value); break;
        case 12: AvCharEvent12(view); break;
        case 13: view->ActionApplyAppearance(); break;
        // The call names no view, yet it is made only if the event's agent has one, because of the
        // return above.
        case 19: AvActionSetNextAttack(true); break;
        case 20: view->EffectSpawn(e.extra, value); break;
        // Same effect as 20, but with the event's own agent in place of the extra word.
        case 21: view->EffectSpawn(agent, value); break;
        case 22: AvCharEvent22(view, e, e.params[P23]); break;
        // Goes straight to the emote, past the choice code 22 makes among P25 to P27, and adds the
        // loop flag to the flags in P23.
        case 28: view->ActionEmote(value, e.params[P24], e.params[P23] | EMOTE_LOOP); break;
        case 29: view->SetGlow(value); break;
        case 31: AvCharEvent30(agent, view, value, false); break;
        case 35: view->EffectLieDown(LIE_DOWN_SECONDS); break;
        case 38: view->EffectImpact(e.extra, value); break;
        case 39: view->ActionPickUp(value); break;
        case 46: view->ActionStrikeAlt(); break;
        case 47: view->ActionFollowThroughAlt(); break;
        case 49: view->ActionInterruptCast(); break;
        case 50:
            if (Skill(e.extra, agent, "skill attack"))
                view->ActionSkillAttack(value, e.extra);
            break;
        // The value is a signed number sent in an unsigned word: 0xFFFFFFFB is shown as -5.
        case 54: view->EffectNumber(0, (int32_t)value); break;
        case 58: view->ActionRelease(); break;
        case 59: view->ActionCancel(); break;
        case 60:
            if (Skill(e.extra, agent, "cast"))
                view->ActionCast(value, e.extra);
            break;
        default: break;  // 45 and 57 look the view up, the others show nothing
    }
}

// ---------------------------------------------------------------------------
// Character messages.

void AvCharOnMsg3E(AgentId agent) {
    // A view's record is its current data: only a record without a view waits.
    if (CCharData* data = AvCharFind(agent) ? nullptr : CharDataFind(agent))
        CharDataReset(data);
}

void AvCharOnMsg48(AgentId agent, bool on) {
    if (AvChar* view = AvCharFind(agent))
        view->SetEmblemFlag(on);
}

void AvCharOnMsg59(AgentId agent, uint32_t primary, uint32_t secondary) {
    if (!Named(agent, "professions"))
        return;
    // Both are stored as bytes. The log names the first one that is out of range.
    if (primary > 0xff || secondary > 0xff) {
        Drop("professions", agent, primary > 0xff ? primary : secondary);
        return;
    }
    AvChar* view = AvCharFind(agent);
    if (view && view->Data()) {
        // The current data and the visible copy change together, as no queued effect will bring
        // the visible one up to date.
        view->Data()->primary = view->m_dataVisible.primary = (uint8_t)primary;
        view->Data()->secondary = view->m_dataVisible.secondary = (uint8_t)secondary;
    } else if (!CharDataSetProfessions(agent, primary, secondary)) {
        return;
    }
    AvBroadcastWords(AV_MSG_CHAR_PROFESSIONS, {agent, primary, secondary});
}

void AvCharOnMsg5C(AgentId agent, uint32_t tag) {
    // Checked before the view is looked up, so a bad tag is logged even for an agent without a
    // view.
    if (tag > 0xff) {
        Drop("tag", agent, tag);
        return;
    }
    if (AvChar* view = AvCharFind(agent))
        view->EffectTag(tag);
}

void AvCharOnMsg6D(AgentId agent, uint32_t slot, uint32_t item) {
    AvChar* view = AvCharFind(agent);
    // Equipment has no fallback to the record. The missing view is logged too, and the slot in
    // that line may then be a valid one.
    if (!view || slot >= COMPOSITE_SLOTS) {
        Drop(view ? "equipment slot" : "equipment without a view", agent, slot);
        return;
    }
    view->ActionEquip(slot, item);
}

void AvCharOnMsg6Da(AgentId agent, uint32_t slot) {
    AvChar* view = AvCharFind(agent);
    if (!view || slot >= COMPOSITE_SLOTS) {
        Drop(view ? "equipment slot" : "equipment without a view", agent, slot);
        return;
    }
    view->ActionUnequip(slot);
}

void AvCharOnMsg9E(AgentId agent, uint32_t row, float fractionA, float rateA) {
    // The checks stop at the first failure, so a bad message leaves a single log line.
    if (!Named(agent, "stat rate") || !Row(row, agent, "stat rate") || !Finite(fractionA, agent, "stat rate") ||
        !Finite(rateA, agent, "stat rate"))
        return;
    if (AvChar* view = AvCharFind(agent))
        view->EffectStatRate(row, fractionA, rateA);
    else if (CCharData* data = CharDataGet(agent))
        AvCharDataSetStatRate(data, row, fractionA, rateA);
}

void AvCharOnMsgA2(const AgentPoint& point, uint32_t effect, uint32_t scale, uint32_t flags, uint32_t value) {
    // The message names no agent, so 0 is logged and the effect is queued on the anonymous
    // character.
    if (!Finite(point.x, 0, "ground effect") || !Finite(point.y, 0, "ground effect"))
        return;
    AvCharGetAnonymous()->EffectGround(point, value, effect, scale, flags);
}

// The amount is signed: -0.25 is a loss and passes, 0.25 passes only with AV_DAMAGE_GAIN. Without
// a view a loss is added to the health row at once, while anything flagged as a gain is left out
// of the record.
void AvCharOnMsgA3(AgentId agent, AgentId source, float amount, uint32_t skill, uint32_t flags) {
    if (!Named(agent, "damage") || !Finite(amount, agent, "damage") || !Skill(skill, agent, "damage"))
        return;
    // Damage is a loss: the only gain is the one flag 0x2 marks.
    if (amount > 0 && !(flags & AV_DAMAGE_GAIN)) {
        Drop("damage without its sign", agent, flags);
        return;
    }
    if (AvChar* view = AvCharFind(agent))
        view->EffectDamage(source, amount, skill, flags);
    else if (!(flags & AV_DAMAGE_GAIN))
        if (CCharData* data = CharDataGet(agent))
            AvCharRowAdd(&data->rows[AV_CHAR_STAT_HEALTH], amount, nullptr);
}

// Unlike damage, the change may go to any stat row and have either sign. Without a view, one
// flagged AV_DAMAGE_NO_NUMBER leaves the record as it is.
void AvCharOnMsgA3a(AgentId agent, AgentId source, uint32_t row, float fraction, uint32_t skill, uint32_t flags) {
    if (!Named(agent, "health change") || !Row(row, agent, "health change") ||
        !Finite(fraction, agent, "health change") || !Skill(skill, agent, "health change"))
        return;
    if (AvChar* view = AvCharFind(agent))
        view->EffectHealthChange(source, row, fraction, skill, flags);
    else if (!(flags & AV_DAMAGE_NO_NUMBER))
        if (CCharData* data = CharDataGet(agent))
            AvCharRowAdd(&data->rows[row], fraction, nullptr);
}

void AvCharOnMsgA3b(AgentId agent, float seconds) {
    if (AvChar* view = AvCharFind(agent))
        view->ActionSetCastTime(seconds);
}

void AvCharOnMsgA3c(AgentId agent, uint32_t stat, float fraction) {
    // The message carries a stat, but energy is the only one taken.
    if (stat != AV_CHAR_STAT_ENERGY) {
        Drop("energy of another stat", agent, stat);
        return;
    }
    if (!Finite(fraction, agent, "energy"))
        return;
    if (AvChar* view = AvCharFind(agent))
        view->EffectEnergy(fraction);
    else if (CCharData* data = CharDataGet(agent))
        AvCharRowAdd(&data->rows[AV_CHAR_STAT_ENERGY], fraction, nullptr);
}

void AvCharOnMsgA5(AgentId agent, const AgentPoint& point, float seconds, uint32_t effect, uint32_t key) {
    if (AvChar* view = AvCharFind(agent))
        view->ActionReleaseAt(point, seconds, effect, key);
}

void AvCharOnMsgA8(AgentId agent, uint32_t key, uint32_t value) {
    if (AvChar* view = AvCharFind(agent))
        view->ActionAwaitArrival(key, value);
}

void AvCharOnMsgEF(AgentId agent, uint32_t number) {
    if (AvChar* view = AvCharFind(agent))
        view->EffectGainText(number);
}

void AvCharOnMsgEFa(AgentId agent, uint32_t kind, uint32_t number) {
    if (AvChar* view = AvCharFind(agent))
        view->EffectFloatText(kind, number);
}

// Takes no agent: the callback waits on the actions of all views, not of one character.
void AvCharOnMsgEFb(FAvAfterActions callback, void* param) {
    AvActionCallAfter(callback, param);
}

// Differs from AvCharOnMsgF2 in the true passed to the effect and, without a view, in using the
// "now" setter of the record.
void AvCharOnMsgF1(AgentId agent, uint32_t flags) {
    if (!Named(agent, "status"))
        return;
    if (AvChar* view = AvCharFind(agent))
        view->EffectStatus(flags, true);
    else
        CharDataSetStatusNow(agent, flags);
}

void AvCharOnMsgF2(AgentId agent, uint32_t flags) {
    if (!Named(agent, "status"))
        return;
    if (AvChar* view = AvCharFind(agent))
        view->EffectStatus(flags, false);
    else
        CharDataSetStatus(agent, flags);
}

// The relation is read from the character client during the call, so the client must have stored
// the new one before calling. Without a view nothing is kept here.
void AvCharSetAllegiance(AgentId agent) {
    if (AvChar* view = AvCharFind(agent))
        view->EffectAllegiance(CharCliAgentGetRelation(agent));
}
