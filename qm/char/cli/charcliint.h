// What the character client's files share: its state in the character slot
// of each context.
#pragma once

#include <cmath>

#include "base/rtl/array.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclibuffint.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclihero.h"
#include "qm/char/cli/charcliherodata.h"
#include "qm/char/cli/charclimercenary.h"
#include "qm/char/cli/charcliskill.h"
#include "qm/char/cli/charcliview.h"
#include "qm/char/cli/charcliworld.h"
#include "qm/const/constmission.h"

struct CharCliPlayer {
    uint32_t id;
    wchar_t name[CHAR_NAME_CHARS];  // empty while the server has named none
    uint32_t agent;
    CharCliPlayerRecord record;
};

struct CharCliClassEntry {
    uint32_t id;
    CharCliClass record;
};

struct CharCliAgentData {
    TArray<wchar_t> name;  // coded text; empty when none
    bool hasAppearance;
    CharCliAppearanceSummary appearance;
    uint32_t equipModel[CHAR_EQUIP_SLOTS];
    uint32_t equipColor[CHAR_EQUIP_SLOTS];
    uint32_t props[CHAR_PROPS];
    bool ownList;
};

// What belongs to the controlled character; kept for the agent it was set
// for, so that a new controlled agent starts from nothing.
struct CharCliControlled {
    AgentId agent;
    float steer[2];
    bool moved;
    unsigned moveTime;  // TimeGetMs of the last movement
    uint32_t flags;
    uint32_t status;  // the server's last status flags of the character
};

struct CharCliBulletItem {
    uint32_t flags;
    wchar_t text[CHAR_BULLET_TEXT_CHARS];
};

// An agent's skill bar: per hot key the skill, its copy, the adrenaline and
// the recharge's end (TimeGetMs; 0 none, CHAR_SKILL_RECHARGE_ENDLESS endless).
struct CharCliSkillBar {
    AgentId agent;
    SkillId skills[CHAR_SKILL_HOTKEYS];
    uint32_t copies[CHAR_SKILL_HOTKEYS];
    uint32_t adrenaline[CHAR_SKILL_HOTKEYS];
    uint32_t rechargeEnd[CHAR_SKILL_HOTKEYS];
    uint32_t toggledOff;  // a bit per hot key
    uint32_t pending;     // a bit per hot key
    unsigned activeHotKey;
};

struct CharCliContext {
    CharCliContext() = default;
    ~CharCliContext();
    CharCliContext(const CharCliContext&) = delete;
    CharCliContext& operator=(const CharCliContext&) = delete;

    bool hasAccount = false;
    CharCliAccountName account = {};
    TArray<wchar_t> accountName;
    TArray<CharCliPlayer> players;
    TArray<CharCliMarker> markers;
    TArray<CharCliHero> heroes;
    TArray<CharCliHeroData> heroData;
    TArray<CharCliMercenaryLook> mercenaries;
    TArray<AgentId> henchmen;  // offered by the outpost
    AgentPoint markedPoint = {INFINITY, INFINITY, 0, 0};
    unsigned exploredDims[2] = {};
    TArray<uint32_t> explored;
    TArray<CharCliClassEntry> classes;
    TArray<CharCliAgentData*> agents;  // by agent id; null where the client holds none
    uint32_t titleTierNames[CHAR_TITLE_TIERS][2] = {};  // text ids, 0 none
    const CharCliViewHooks* viewHooks = nullptr;
    const CharCliWorldHooks* worldHooks = nullptr;
    bool worldEntered = false;
    bool agentReady = false;
    uint8_t state = 0;
    CharCliEventState events = {};
    TArray<CharCliEventRecord*> eventRecords;  // by agent id; null where no event named the agent
    CharCliControlled controlled = {};
    TArray<CharCliBulletItem> bullets;
    TArray<CharCliSkillBar> skillBars;
    CharCliBuffs buffs;
    CharCliStats stats;
    uint32_t missionCounters[2] = {};      // the mission effect's first and second
    uint8_t missionStates[MISSIONS] = {};  // CHAR_MISSION_* bits
    uint32_t vendorAgent = 0;  // the character of the last service offer, 0 none
};

CharCliContext* ICharCliContext();

// A request on the game connection (the one the agent world was given;
// nothing without one): the id, then one word per field.
void ICharCliSend(const uint32_t words[], unsigned count);
// The status flags the server gave an agent, kept when it is the controlled one.
void ICharCliNoteStatus(AgentId agent, uint32_t flags);
