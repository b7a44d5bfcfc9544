// How a character looks to the player: its colour, name, labels, selection
// style, team colours and glow, its pick cylinder and its filters, and
// whether it counts for alerts.
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avmap.h"
#include "qm/agentview/avutil.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/const/constglow.h"
#include "qm/const/constteamcolor.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"

namespace {

// Colours hold alpha in the top byte, then red, green and blue, so 0xffff0000 is opaque red.
const uint32_t COLOR_DEAD = 0xffa0a0a0;
const uint32_t COLOR_HOSTILE = 0xffff0000;
const uint32_t COLOR_NEUTRAL = 0xffa0ff00;
const uint32_t COLOR_FRIEND = 0xff00ff00;
const uint32_t COLOR_OWN = 0xff40ff40;
const uint32_t COLOR_NEWCOMER = 0xff9bbeff;
const uint32_t COLOR_PLAYER = 0xff6060ff;
const uint32_t LABEL_ALPHA = 192, SELECT_ALPHA_STRONG = 192, SELECT_ALPHA = 96;

const unsigned TEXT_NAME_TAG = 2067;          // a name and its guild's tag
const unsigned TEXT_NAME_TAG_OWN = 2068;      // of the player's own guild
const unsigned TEXT_NAME_TAG_ALLIED = 32577;  // of an allied guild
const unsigned TEXT_NAME_DEAD = 2027;

const unsigned SELECT_ART_DASHED = 0, SELECT_ART_DOUBLE = 1;

// Each colour channel times 3/4, the fraction dropped.
uint32_t Dim(uint32_t color) {
    // Alpha is kept as it is. Each channel is isolated before the multiplication, so nothing
    // carries into its neighbour: 0xff804020 becomes 0xff603018.
    uint32_t out = color & 0xff000000;
    for (unsigned shift = 0; shift < 24; shift += 8)
        out |= ((color >> shift & 0xff) * 3 / 4) << shift;
    return out;
}

// The alpha must fit in eight bits, and it replaces the old one: 0xffa0ff00 with 96 gives
// 0x60a0ff00.
uint32_t WithAlpha(uint32_t color, uint32_t alpha) {
    return (color & 0x00ffffff) | alpha << 24;
}

// The relation's bit among the filter's type bits, and its masks of the dead
// and of the living; 0 for a relation the filters do not know.
uint32_t RelationBit(unsigned relation) {
    // The sequence skips 0x4 and 0x20, which are FILTER_MARKED and FILTER_HEROES. Relation 3
    // therefore maps to 0x8, not 0x4, and a plain shift would be wrong.
    static const uint32_t bits[] = {0x1, 0x2, 0x8, 0x10, 0x40, 0x80};
    return relation >= 1 && relation <= 6 ? bits[relation - 1] : 0;
}

// Unlike RelationBit, which admits, these bits refuse. Relations 1 to 6 take 0x800 to 0x10000,
// ending just below FILTER_NOT_HIDDEN.
uint32_t DeadMask(unsigned relation) {
    return relation >= 1 && relation <= 6 ? 0x800u << (relation - 1) : 0;
}

// The refusing bits for living characters, 0x40000 to 0x800000 for relations 1 to 6.
uint32_t LivingMask(unsigned relation) {
    return relation >= 1 && relation <= 6 ? 0x40000u << (relation - 1) : 0;
}

// Filter bits of the character view.
const uint32_t FILTER_PLAYERS = 0x100;       // players pass whatever their relation
const uint32_t FILTER_HEROES = 0x20;         // heroes pass whatever their relation
const uint32_t FILTER_MARKED = 0x4;          // characters with the NPC marker pass
const uint32_t FILTER_NOT_HIDDEN = 0x20000;  // refuses dead characters whose status hides them
// The two weigh bits neither admit nor refuse; they set the weight to 1 for a dead or a neutral
// character that passes.
const uint32_t FILTER_WEIGH_DEAD = 0x4000000;
const uint32_t FILTER_NOT_FOCUS = 0x2000000;
const uint32_t FILTER_WEIGH_NEUTRAL = 0x8000000;

}  // namespace

uint32_t AvChar::GetColor(bool text) {
    // Death outranks relation here, and a relation that is neither hostile nor neutral counts as
    // friendly.
    const uint32_t base = IsDead() ? COLOR_DEAD
                          : m_relation == CHAR_RELATION_HOSTILE ? COLOR_HOSTILE
                          : m_relation == CHAR_RELATION_NEUTRAL ? COLOR_NEUTRAL
                                                                : COLOR_FRIEND;
    const unsigned kind = AvMapGetKind();
    // In an outpost a player's colour ignores death and relation. The view marked as own comes
    // first, then the rank word decides: 0 or 1 gives the newcomer colour, 2 the ordinary one.
    if (IsPlayer() && kind == MISSION_MAP_OUTPOST) {
        if (m_viewFlags & AV_CHAR_OWN)
            return COLOR_OWN;
        return CharCliPlayerGetRecord(m_playerId).words[CHAR_PLAYER_WORD_RANK] < 2 ? COLOR_NEWCOMER : COLOR_PLAYER;
    }
    if (kind != MISSION_MAP_GAME || !(AvMapGetMissionFlags() & AV_MISSION_TEAM_COLORS))
        return base;
    // Team 0 means no team and falls through to the relation colours. Text has its own variant of
    // the team colour.
    if (const unsigned team = m_data ? m_data->teamColor : 0) {
        const uint32_t color = text ? ConstColorTeamGetTextColor(team) : ConstColorTeamGetColor(team);
        // A dead team member keeps a darkened team colour instead of the grey of other dead
        // characters.
        return IsDead() ? Dim(color) : color;
    }
    // With two or more teams, a hostile without a team colour gets the same grey as the dead, so
    // grey alone does not tell that a character is dead.
    if (m_relation == CHAR_RELATION_HOSTILE && MissionCliGetTeamCount() >= 2)
        return COLOR_DEAD;
    return base;
}

const wchar_t* AvChar::GetName() {
    const wchar_t* name = CharCliAgentGetName(m_agentId);
    if (IsPlayer()) {
        // The own character goes without a guild tag as long as the client has a name for the
        // controlled character.
        if ((m_viewFlags & AV_CHAR_OWN) && CharCliControlledGetName())
            return name;
        const unsigned guild = m_data ? m_data->guildId : 0;
        const wchar_t* tag = guild ? GuildCliGetTag(guild) : nullptr;
        // No guild, or a guild whose tag is not available, gives the bare name. Players leave the
        // function inside this block, so the text for dead names is never applied to them.
        if (!tag)
            return name;
        unsigned text = TEXT_NAME_TAG;
        if (AvMapIsOutpost()) {
            // The own guild is tested before alliances, so it takes its own text even if it would
            // pass the alliance test too. Outside outposts the general tag text is used.
            if (guild == GuildCliGetPlayerGuildId())
                text = TEXT_NAME_TAG_OWN;
            else if (GuildCliIsFlag0(guild) && GuildCliGetAllianceEntryKind(guild) > GUILD_ALLIANCE_INVITED)
                text = TEXT_NAME_TAG_ALLIED;
        }
        // The list is passed without a count; the empty last entry ends it.
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name}, {TEXT_PARAM_STR1, 0, tag}, {}};
        return TextEncodeParams(text, params);
    }
    if (IsDead()) {
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name}, {}};
        return TextEncodeParams(TEXT_NAME_DEAD, params);
    }
    return name;
}

void AvChar::GetSelectStyle(bool strong, AvSelectStyle* style) {
    const bool hostileTeam =
        m_relation == CHAR_RELATION_HOSTILE && (AvMapGetMissionFlags() & AV_MISSION_TEAM_COLORS);
    *style = {WithAlpha(GetColor(false), strong ? SELECT_ALPHA_STRONG : SELECT_ALPHA),
              hostileTeam ? SELECT_ART_DASHED : SELECT_ART_DOUBLE};
}

void AvChar::GetLabels(AvLabel* primary, AvLabel* secondary) {
    // Labels use the text variant of the colour, while the selection style and the bar use the
    // plain one.
    const uint32_t color = WithAlpha(GetColor(true), LABEL_ALPHA);
    if (primary)
        *primary = {GetName(), 0, color, color, 0};
    // Either pointer may be null. A secondary label that is wanted is cleared first, so the early
    // returns below leave it empty, not unset.
    if (!secondary)
        return;
    *secondary = {};
    if (!IsPlayer() || !AvMapIsOutpost())
        return;
    // The sex picks the form of the title. Without an appearance summary it is decoded from the
    // class's appearance instead.
    const CharCliAppearanceSummary* summary = CharCliAgentGetAppearance(m_agentId);
    const uint32_t appearance = summary ? summary->appearance : CharCliClassGetData(m_classId).appearance;
    const unsigned sex = CharCliAppearanceDecode(CHAR_APPEARANCE_SEX, appearance);
    if (const wchar_t* title = CharCliTitleTierGetName(CharCliPlayerGetValue48(m_playerId), sex, 1))
        *secondary = {title, 0, Dim(color), Dim(color), 0};
}

bool AvChar::IntersectRay(Coord3f origin, Coord3f direction, float* distance) {
    // A fully transparent character cannot be picked.
    if (!m_opacity)
        return false;
    const float centre[2] = {m_position.x, m_position.y};
    const float z = m_position.z, h = m_height;
    // Up is towards smaller z. At z 0 and height 100 a living character is hit between -80 and
    // -20, a dead one between -20 and 0, where the body lies.
    const float top = IsDead() ? z - 0.2f * h : z - 0.8f * h;
    const float bottom = IsDead() ? z : z - 0.2f * h;
    return IntersectCylinder(centre, m_radius, top, bottom, origin, direction, distance);
}

// The weight is optional and is set to 0 before the first test, so it is defined even when the
// character is refused.
bool AvChar::TestFilter(uint32_t filter, float* weight) {
    if (weight)
        *weight = 0;
    const uint32_t classFlags = CharCliClassGetData(m_classId).flags;
    if (classFlags & CHAR_CLASS_UNTARGETABLE)
        return false;
    // Any of these three lets the character skip both the type test and the relation test; the
    // tests after them still apply.
    const bool anyRelation = ((filter & FILTER_PLAYERS) && IsPlayer()) ||
                             ((filter & FILTER_HEROES) && (classFlags & CHAR_CLASS_HERO)) ||
                             ((filter & FILTER_MARKED) && (m_viewFlags & AV_CHAR_MARKER));
    if (!anyRelation && (!(filter & m_type) || !(filter & RelationBit(m_relation))))
        return false;
    if (IsDead()) {
        // The dead need a class that allows them as targets and a clear refusing bit. For relation
        // 2 that bit is 0x1000, while 0x80000 refuses the living.
        if (!(classFlags & CHAR_CLASS_TARGETABLE_DEAD) || (filter & DeadMask(m_relation)))
            return false;
        if ((m_dataVisible.status & CHAR_STATUS_VISID) && (filter & FILTER_NOT_HIDDEN))
            return false;
        if ((filter & FILTER_WEIGH_DEAD) && weight)
            *weight = 1;
    } else if (filter & LivingMask(m_relation)) {
        return false;
    }
    // The focus is recognised by the view's own flag or by the manager's agent id; either one is
    // enough to refuse.
    if ((filter & FILTER_NOT_FOCUS) && ((m_viewFlags & AV_CHAR_FOCUS) || ManagerGetFocusAgent() == m_agentId))
        return false;
    if ((filter & FILTER_WEIGH_NEUTRAL) && m_relation == CHAR_RELATION_NEUTRAL && weight)
        *weight = 1;
    return true;
}

void AvChar::RecolorBar() {
    const uint32_t color = GetColor(false);
    GrModelSetColor(m_barModel, color);
    GrModelSetColor(m_pointerModel, color);
}

// ---------------------------------------------------------------------------
// Team colours and glows.

void AvChar::ApplyTeamColors() {
    // Calls before the first frame are dropped without loss: Animate sets this flag at the end of
    // that frame and then calls here, and the state is read afresh.
    if (!(m_flags & AV_FLAG_ANIMATED))
        return;
    const bool missionColors = (AvMapGetMissionFlags() & AV_MISSION_TEAM_COLORS) != 0;
    const unsigned team = m_data ? m_data->teamColor : 0;
    // A mission with team colours overrides AV_CHAR_TEAM_OFF; elsewhere that flag turns the team
    // off. Team 3 with the flag set and no mission colours gives 0.
    const unsigned inUse = (missionColors && team) || !(m_viewFlags & AV_CHAR_TEAM_OFF) ? team : 0;
    if (IsPlayer()) {
        if (m_composite) {
            // The composite is rebuilt before any colour goes on, so the colour applies to the new
            // build. With no team in use the rebuild is the only step.
            CompositeRebuild(m_composite);
            const unsigned guild = m_data ? m_data->guildId : 0;
            // A guild cape takes precedence and can be shown without mission colours, with team 0;
            // the bare team colour needs them.
            const GuildCliCape* cape = inUse && guild ? GuildCliGetCape(guild) : nullptr;
            if (cape)
                CompositeSetTeamColor(m_composite, *cape, missionColors ? inUse : 0);
            else if (inUse && missionColors)
                CompositeSetTeamColorId(m_composite, inUse);
        }
    } else if (inUse && missionColors) {
        // The flag keeps the effect from being added twice. It is set only when a model exists, so
        // a later call with a model still adds the glow.
        if (!(m_viewFlags & AV_CHAR_GLOW_SET) && m_model) {
            ModelAddEffect(m_model, AV_VISID_GLOW);
            m_viewFlags |= AV_CHAR_GLOW_SET;
        }
        const uint32_t c = ConstColorTeamGetColor(inUse);
        // The texture rectangle carries the colour as red, green, blue and alpha from 0 to 1; a
        // channel of 0x80 becomes about 0.502.
        const float rect[4] = {(float)(c >> 16 & 0xff) / 255, (float)(c >> 8 & 0xff) / 255, (float)(c & 0xff) / 255,
                               (float)(c >> 24) / 255};
        if (m_model)
            ModelSetTextureRect(m_model, AV_GLOW_TEXTURE_SLOT, rect);
    } else if ((m_viewFlags & AV_CHAR_GLOW_SET) && !(m_viewFlags & AV_CHAR_GLOW_ON)) {
        // Reached only for a glow that ApplyTeamColors put on itself; AV_CHAR_GLOW_ON marks one
        // from SetGlow, which stays.
        if (m_model)
            ModelRemoveEffect(m_model, AV_VISID_GLOW);
        m_viewFlags &= ~AV_CHAR_GLOW_SET;
    }
    RefreshLabels(m_flags, m_flags, true);
}

void AvChar::SetEmblemFlag(bool on) {
    // The stored bit means off, so it is inverted for the comparison; an unchanged state avoids
    // rebuilding the composite.
    if (on == !(m_viewFlags & AV_CHAR_TEAM_OFF))
        return;
    m_viewFlags = on ? m_viewFlags & ~AV_CHAR_TEAM_OFF : m_viewFlags | AV_CHAR_TEAM_OFF;
    ApplyTeamColors();
}

void AvChar::SetGlow(unsigned glow) {
    ConstGlow record;
    if (!ConstGlowGet(glow, &record)) {
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) refused glow %u", m_agentId, glow);
        return;
    }
    // Without a model nothing is remembered: the flags stay as they are and a model that comes
    // later does not get this glow from here.
    if (!m_model)
        return;
    const float rect[4] = {(float)record.red / 255, (float)record.green / 255, (float)record.blue / 255, 1};
    ModelSetTextureRect(m_model, AV_GLOW_TEXTURE_SLOT, rect);
    ModelAddEffect(m_model, AV_VISID_GLOW);
    // The first flag says the effect is on the model, the second keeps ApplyTeamColors from
    // removing it.
    m_viewFlags |= AV_CHAR_GLOW_SET | AV_CHAR_GLOW_ON;
}

// ---------------------------------------------------------------------------
// Alerts.

void AvChar::RefreshAlertMembership() {
    const uint32_t classFlags = CharCliClassGetData(m_classId).flags;
    bool counts;
    // In a game map those outside the own party count, each kind looked up in its own party list,
    // and other agents count when absent from the own list. On other maps only players and heroes
    // count.
    if (AvMapGetKind() == MISSION_MAP_GAME) {
        if (IsPlayer())
            counts = !PartyCliFindPlayer(PARTY_OWN, m_playerId, nullptr);
        else if (classFlags & CHAR_CLASS_HERO)
            counts = !PartyCliFindHero(PARTY_OWN, m_agentId, nullptr);
        else if (classFlags & CHAR_CLASS_HENCHMAN)
            counts = !PartyCliFindHenchman(PARTY_OWN, m_agentId, nullptr);
        else
            counts = !CharCliIsInOwnList(m_agentId);
    } else {
        counts = IsPlayer() || (classFlags & CHAR_CLASS_HERO);
    }
    // Returning when nothing changed keeps the manager's alert count from being moved twice for
    // one change.
    if (counts == ((m_viewFlags & AV_CHAR_ALERTS) != 0))
        return;
    m_viewFlags = counts ? m_viewFlags | AV_CHAR_ALERTS : m_viewFlags & ~AV_CHAR_ALERTS;
    // The manager counts characters that are both in combat and in alerts. This handles a change
    // of the alerts bit during combat; EnterCombat and LeaveCombat handle a change of combat, so
    // additions and releases pair up.
    if (m_viewFlags & AV_CHAR_COMBAT) {
        if (counts)
            ManagerAlertAdd();
        else
            ManagerAlertRelease();
    }
}
