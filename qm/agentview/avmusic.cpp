/*
 * Turns the levels of nearby characters into an intensity, combines it with the time since the
 * last combat event into a flag for wanted combat music, and moves the sound zone to match.
 * AvMusicUpdate drives all of it; updates between two measurements reuse the stored intensity.
 * AvMusicResetCombatTimer restarts the timer, and the registered callback can end combat music
 * from the script side.
 */
#include "qm/agentview/avmusic.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "engine/sound/sndmain.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avmap.h"
#include "qm/const/constmusic.h"
#include "qm/mission/cli/missioncli.h"

namespace {

const float START_INTENSITY = 0.5f, QUIET_INTENSITY = 0.1f, END_INTENSITY = 0.2f, STRONG_INTENSITY = 1.5f;
const unsigned GLOW_WEIGHT = 4, FAR_SHARE = 3;
const unsigned AGENTS_RESERVED = 64;

AvMusicState s_music;
TArray<AgentId> s_agents;

// A listed agent has a character view; kinds of the tests' own carry no level.
const AvChar* CharOf(AgentId agent) {
    ASSERT_TEXT(ManagerFindChar(agent), "charAgent");
    return AvCharFind(agent);
}

// The hostile levels near the eye against the party's: whether a glowing foe
// was among them.
bool Measure() {
    s_agents.Trunc(0);
    ManagerCollect(AV_MUSIC_FILTER_PARTY, &s_agents);
    unsigned strength = 0;
    for (AgentId agent : s_agents) {
        const AvChar* view = CharOf(agent);
        if (view && (view->m_viewFlags & AV_CHAR_ALERTS))
            strength += view->Shown().level;
    }
    // The floor of 1 keeps the division below defined when no party member counts.
    if (strength <= 1)
        strength = 1;
    s_agents.Trunc(0);
    ManagerCollect(AV_MUSIC_FILTER_HOSTILE, &s_agents);
    unsigned sum = 0;
    bool glow = false;
    for (AgentId agent : s_agents) {
        const AvChar* view = CharOf(agent);
        if (!view)
            continue;
        const float distance = AvDistanceToEye(view->m_position);
        if (!(distance < AV_MUSIC_REACH))
            continue;
        // A glowing level 20 foe at 1500 units weighs 20 * 4 = 80, then 80 / 3 = 26 in whole
        // numbers; against a party strength of 40 that gives 0.65, enough to start combat music.
        unsigned weight = view->Shown().level;
        if (view->m_viewFlags & AV_CHAR_GLOW_ON) {
            weight *= GLOW_WEIGHT;
            glow = true;
        }
        if (distance > AV_MUSIC_NEAR)
            weight /= FAR_SHARE;
        sum += weight;
    }
    s_music.intensity = (float)sum / (float)strength;
    return glow;
}

// The music scripts may end combat music once the fight has died down.
void OnCombatEnd(void*) {
    // Sets the zone directly; AV_MUSIC_VAR_COMBAT follows at the next AvMusicUpdate.
    if (s_music.combat && SndGetVariableMusicState() == AV_MUSIC_ZONE_COMBAT && s_music.intensity <= END_INTENSITY) {
        s_music.combat = false;
        SndSetMusicState(AV_MUSIC_ZONE_CALM, 0);
    }
}

}  // namespace

void AvMusicInit() {
    // The combat timer starts already expired, so no combat music begins before the first
    // AvMusicResetCombatTimer.
    s_music = {0, 0, false, AV_MUSIC_ALERT_SECONDS};
    s_agents.Reserve(AGENTS_RESERVED, 0);
    SndRegisterCallback(OnCombatEnd, AV_MUSIC_CALLBACK_END, nullptr);
}

void AvMusicDestroy() {
    SndUnregisterCallback(AV_MUSIC_CALLBACK_END);
    s_agents.Clear();
}

void AvMusicUpdate(float seconds) {
    s_music.check += seconds;
    bool glow = false;
    if (AvMapIsOutpost()) {
        s_music.intensity = 0;
    } else if (s_music.check >= AV_MUSIC_CHECK_SECONDS) {
        s_music.check = 0;
        glow = Measure();
    }
    s_music.combatTimer += seconds;
    const float timer = s_music.combatTimer;
    // Starting needs an intensity of 0.5 but falling quiet needs 0.1 or less, so a value such as
    // 0.3 does not by itself switch the music back and forth.
    if (s_music.combat) {
        if ((!ManagerAlertAny() && timer >= AV_MUSIC_ALERT_SECONDS) ||
            (s_music.intensity <= QUIET_INTENSITY && timer >= AV_MUSIC_QUIET_SECONDS))
            s_music.combat = false;
    } else if (ManagerAlertAny() && timer < AV_MUSIC_ALERT_SECONDS && s_music.intensity >= START_INTENSITY) {
        s_music.combat = true;
    }
    // Only the calm and combat zones are switched here; any other zone, for instance one chosen
    // through AvMusicSetState, is left alone while the combat flag keeps following the fight.
    const unsigned state = SndGetVariableMusicState();
    if (s_music.combat && state == AV_MUSIC_ZONE_CALM) {
        SndSetVariable(AV_MUSIC_VAR_GLOW, 0);
        SndSetVariable(AV_MUSIC_VAR_STRONG, 0);
        SndSetMusicState(AV_MUSIC_ZONE_COMBAT, 0);
    } else if (!s_music.combat && state == AV_MUSIC_ZONE_COMBAT) {
        SndSetVariable(AV_MUSIC_VAR_GLOW, glow ? 1 : 0);
        SndSetVariable(AV_MUSIC_VAR_STRONG, s_music.intensity >= STRONG_INTENSITY ? 1 : 0);
        SndSetMusicState(AV_MUSIC_ZONE_CALM, 0);
    }
    SndSetVariable(AV_MUSIC_VAR_COMBAT, s_music.combat ? 1 : 0);
}

void AvMusicResetCombatTimer() {
    s_music.combatTimer = 0;
}

void AvMusicSetState(unsigned index) {
    if (index >= CONST_MUSIC_STATES)
        return;
    const ConstMusicState row = ConstMusicStateGet(index);
    SndSetMusicState(row.zone, row.value);
}

const AvMusicState& AvMusicGetState() {
    return s_music;
}
