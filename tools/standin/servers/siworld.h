// The stand-in game server's way into a map, in files of its own: once the
// client's game connection is up it puts the player on the generated map
// (the map's entry with its mission, map kind and district), names the
// classes of the map's characters, makes the player's agent, a standing
// figure and a walking one, gives the player its agent and reports that
// agent ready; then it walks the walker to and fro. The messages are
// written in the layout the stand-in knows of them (32-bit id, then the
// fields in their memory widths); its table of them joins the game
// command channel's, and the codec encodes by it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/servers/simercenary.h"
#include "tools/standin/servers/siobserve.h"
#include "tools/standin/servers/siminions.h"
#include "tools/standin/servers/siscore.h"
#include "tools/standin/servers/sichat.h"
#include "tools/standin/servers/siroad.h"
#include "tools/standin/siserver.h"
#include "tools/standin/servers/sicine.h"
#include "tools/standin/servers/siquestdone.h"
#include "tools/standin/servers/siparty.h"
#include "tools/standin/servers/sipartyform.h"
#include "tools/standin/servers/sipvpitem.h"
#include "tools/standin/servers/sipartyform2.h"
#include "tools/standin/servers/sisearch.h"
#include "tools/standin/servers/siredirect.h"
#include "tools/standin/servers/siscreen.h"
#include "tools/standin/servers/siattrib.h"
#include "tools/standin/servers/sibuff.h"
#include "tools/standin/servers/sititle.h"
#include "tools/standin/servers/siitem.h"
#include "tools/standin/servers/sibooks.h"
#include "tools/standin/servers/sitournament.h"
#include "tools/standin/servers/siguild.h"
#include "tools/standin/servers/siguildsvc.h"
#include "tools/standin/servers/siquest.h"
#include "tools/standin/servers/siworldmap.h"
#include "tools/standin/servers/sitravel.h"
#include "tools/standin/servers/siskill.h"
#include "tools/standin/servers/siskillacq.h"
#include "tools/standin/servers/siskillmon.h"
#include "tools/standin/servers/sitrade.h"
#include "tools/standin/servers/sicrafter.h"
#include "tools/standin/servers/sivendor2.h"
#include "tools/standin/servers/siworldhit.h"

namespace standin {

// The client reaches a game server at its own port (the file servers'):
// beside a file server the game server listens on this loopback address at
// that port, the authentication server naming it.
const uint32_t WORLD_GAME_HOST = 0x7F000002;  // 127.0.0.2

// Where the stand-in puts the player: the generated map's mission, an
// outpost, district 1 of language 0, player 7.
const uint32_t WORLD_MISSION = 0;
// The same map as a mission of its own full-map picture (tools/contentgen/texts.py).
const uint32_t WORLD_MISSION_WHOLE_MAP = 1;
// The same map as a battle outpost (tools/contentgen/texts.py).
const uint32_t WORLD_MISSION_BATTLE_OUTPOST = 2;
const uint32_t WORLD_MAP_KIND = 0;
const uint32_t WORLD_MAP_KIND_EXPLORABLE = 1;
const uint32_t WORLD_HERO = 1;  // the standing figure's hero id, on an explorable map
const int32_t WORLD_DISTRICT = 1;
const uint32_t WORLD_DISTRICT_LANGUAGE = 0;
const uint32_t WORLD_PLAYER = 7;
// The agents: the player's, a standing figure and a walking one, south of
// the generated map's deck (2400, -1100), the player facing it.
const uint32_t WORLD_AGENT_PLAYER = 1;
const uint32_t WORLD_AGENT_STANDING = 2;
const uint32_t WORLD_AGENT_WALKING = 3;
const uint32_t WORLD_CLASS_PLAYER = 0x3001;
const uint32_t WORLD_CLASS_FIGURE = 0x3002;
const float WORLD_PLAYER_X = 2400, WORLD_PLAYER_Y = -1700;
const float WORLD_STANDING_X = 2250, WORLD_STANDING_Y = -1450;
const float WORLD_WALKING_X = 2500, WORLD_WALKING_Y = -1450;
const float WORLD_WALK_SPEED = 100;    // units per second
const unsigned WORLD_WALK_TURN_MS = 2000;  // the walker turns back this often

// The messages (see qm/char/cli/charclimsg.h for the client's side).
MsgBuilder WorldMapEnter(uint32_t mission, uint32_t mapKind, int32_t district, uint32_t language,
                         uint32_t player);                                              // 0x1c0
MsgBuilder WorldClass(uint32_t classId, uint32_t flags, uint32_t appearance, uint32_t profession,
                      uint32_t level);                                                  // 0x1c1
// An agent's state; a player's character names its player (0: no player's).
MsgBuilder WorldAgent(uint32_t agent, float x, float y, uint32_t plane, float vx, float vy, float dx, float dy,
                      uint32_t def, uint32_t object, uint32_t team, uint32_t player = 0);  // 0x1c2
MsgBuilder WorldPlayerAgent(uint32_t player, uint32_t agent);                           // 0x1c3
MsgBuilder WorldAgentReady(uint32_t agent);                                             // 0x1c4
MsgBuilder WorldAgentRemove(uint32_t agent);                                            // 0x1c5

// The game server's tables with the way into the map: what it reads of the
// client and what it writes.
const Defs& WorldClientDefs();
const Defs& WorldServerDefs();

// The player's character walks at this speed toward the points the client
// asks for (0x43, 0x44, 0x4e) and stops where it asks (0x4d); each request
// is answered with the character's new movement.
const float WORLD_PLAYER_SPEED = 288;

// One client's map: entered once its game connection is up, the walker
// moved on by Tick.
class World : public Steps {
public:
    void Enter(Conn* conn);
    // Once, after the entry: the announcement and the bulleted texts for the player.
    void Tell(Conn* conn);
    // Once, after the entry: the figure's speech and the mission clock's row.
    void Hud(Conn* conn);
    // Other players speak, a line on every logged channel (sichat.h).
    void Chat(Conn* conn);
    // The account storage opened for the player (siitem.h).
    void Storage(Conn* conn);
    void Stylist(Conn* conn);
    // The mercenary roster opened for the player (simercenary.h).
    void MercenaryRoster(Conn* conn);
    // Observing a game takes the player there as its observer (siobserve.h).
    void ObserveGames() { m_observeGames = true; }
    void Observed(Conn* conn);
    // The score summary's stage (siscore.h).
    void Score(Conn* conn, unsigned stage);
    void FeatBoard(Conn* conn);
    // The server changes weapon set 1's items (siitem.h).
    void WeaponSet(Conn* conn);
    // The skill acquisition's offers of the SKILL_OFFER_* bits (siskillacq.h).
    void SkillOffer(Conn* conn, uint32_t offers);
    // Once, a while after the entry and the asking: the player's hit on the standing figure.
    void Hit() { m_hit.Ask(); }
    // Once, after the entry: the standing figure's line and its answer buttons.
    void Npc(Conn* conn);
    // Once, after the entry: the standing figure strikes the player with a skill.
    void Strike(Conn* conn);
    // Once, after the entry: the standing figure says a line.
    void Say(Conn* conn);
    // Once, when the player is in the map: the redirect to the outpost, whose
    // entry follows.
    void Redirect() { m_redirect.Ask(); }
    // Once, when the player is in the map: the redirect to a game map of the
    // same mission, where the skills are used.
    // Before the entry: the map is entered as the explorable map of the
    // mission whose full-map picture the world map window shows.
    void WholeMap() {
        m_mission = WORLD_MISSION_WHOLE_MAP;
        m_mapKind = WORLD_MAP_KIND_EXPLORABLE;
    }
    void HoldSkills() {
        if (m_skillsHeld)
            return;
        m_skillsHeld = true;
        m_skills.Hold();
        Step("skills held");
    }
    void ToGameMap() {
        m_mapKind = WORLD_MAP_KIND_EXPLORABLE;
        m_redirect.Ask();
    }
    // A screen effect on the player's view, sent once the player is in the map.
    void Effect(const ScreenEffectAsk& effect) { m_effects.Ask(effect); }
    // A cinematic begun or ended for the player, once the player is in the map.
    void Cinematic(bool begin, uint32_t resume) { m_cinematics.Ask(begin, resume); }
    // Once, when the player is in the map: a quest completed (siquestdone.h).
    void QuestDone() { m_completions.Ask(); }
    // Once, when the player is in the map: a skill unlocked (siquestdone.h).
    void SkillUnlocked() { m_completions.AskSkill(); }
    // Once, when the player is in the map: a hero and an account upgrade unlocked.
    void HeroAndUpgradeUnlocked() { m_completions.AskHeroAndUpgrade(); }
    // Once, when the player is in the map: the allies and the own party (siparty.h).
    void Allies() { m_alliesAsked = true; }
    // Once, after the allies: the own party with heroes and a pet (siparty.h).
    void Party() { m_ownParty.Ask(); }
    // With the heroes' records (siparty.h).
    void PartyRecords() { m_ownParty.AskRecords(); }
    void Minions() { m_ownParty.AskMinions(); }
    // Once, when the player is in the map: the player is a PvP character with its upgrades (sipvpitem.h).
    void Pvp() { m_pvpItems.AskPvp(); }
    // Once, when the player is in the map: the outpost where a party is formed (sipartyform.h).
    void Forming() { m_forming.Ask(); }
    // Once, when the player is in the map: the outpost where a party is gathered and started (sipartyform2.h).
    void Gathering() {
        m_forming.AskAnswers();
        m_gathering.Ask();
    }
    // Once, when the player is in the map: the district's party listings (sisearch.h).
    void Search() { m_search.Ask(); }
    // Before the entry: the map is entered as an explorable one, the player
    // with the standing figure as its hero (sicompass.h).
    void Explore() {
        m_explore = true;
        m_mapKind = WORLD_MAP_KIND_EXPLORABLE;
    }
    // Before the entry: the player's class carries a look: face 1, hair
    // colour 2, hair style 3, skin colour 1 of profession 1, size 8.
    void Styled() { m_playerLook = 1 | 2u << 5 | 3u << 10 | 1u << 16 | 1u << 27; }
    // Once, when the player is in the map: a quest's location (sicompass.h).
    void Quest() { m_questAsked = true; }
    // Once, when the player is in the map: the player's quests and the mission's objectives (siquest.h).
    void Quests() { m_quests.Ask(); }
    // Once, when the player is in the map: the explored field, then the cells the player walks into (siworldmap.h).
    void WorldMap() { m_worldMap.Ask(); }
    // Once, when the player is in the map: the books and a loose page in the backpack (sibooks.h).
    void Books() { m_books.Ask(); }
    void Tournaments() { m_tournaments.Ask(); }
    // Before the entry: the map is the battle outpost, where the tournaments come with the party's battles.
    void BattleOutpost() {
        m_mission = WORLD_MISSION_BATTLE_OUTPOST;
        m_tournaments.AskBattles();
    }
    // Once, when the player is in the map: a chapter's credits are due (sibooks.h).
    void Credits() { m_books.AskCredits(); }
    // Once, when the player is in the map: the player's guild with its roster (siguild.h).
    void Guild(bool unguilded) { m_guild.Ask(unguilded); }
    // Once, when the player is in the map: the player's buffs (sibuff.h), attributes (siattrib.h) and titles (sititle.h).
    void Buffs() { m_buffsAsked = true; }
    // Once, when the player is in the map: the standing figure's and the player's activations (siskillmon.h).
    void SkillMon() { m_skillMon.Ask(); }
    // Once, when the player is in the map: another player trades with the player (sitrade.h).
    void Trade() { m_trade.Ask(); }
    // Once, when the player is in the map: the standing figure offers its stock as a merchant (sitrade.h).
    void Merchant() { m_merchant.Ask(); }
    // Once, when the player is in the map: the standing figure opens a new conversation as a trader (sitrade.h).
    void Trader() { m_merchant.AskTrader(); }
    // Once, when the player is in the map: the standing figure opens a conversation as a skill trainer (sivendor2.h).
    void Trainer() { m_vendor2.AskTrainer(); }
    // The standing figure's unlock services, stage by stage (siunlock.h).
    void Unlock(unsigned stage) { m_vendor2.AskUnlock(stage); }
    // The standing figure as a guild master, stage by stage (siguildsvc.h).
    void GuildMaster(unsigned stage) { m_guildMaster.Ask(stage); }
    // Once, when the player is in the map: materials, then the standing figure offers to craft (sicrafter.h).
    void Crafter() { m_crafter.Ask(); }
    // Once, when the player is in the map: trophies, then the standing figure is a collector (sicrafter.h).
    void Collector() { m_crafter.AskCollector(); }
    // nowMs: any millisecond clock.
    void Tick(Conn* conn, unsigned nowMs);
    // Answers a game message of the map; false when it is not one.
    bool Answer(Conn* conn, const Message& msg, unsigned nowMs);
    // What the map saw ("entered", "move", ...) comes by TakeSteps.

private:
    void SendWalker(Conn* conn);
    void SendAllies(Conn* conn);
    // The player's character: where it is at a time, heading for a point or standing.
    void PlayerAt(unsigned nowMs, float* x, float* y) const;
    void SendPlayer(Conn* conn);
    // The player leaves the map for the next one's entry.
    void Leave();
    void WalkTo(Conn* conn, float x, float y, unsigned nowMs);

    bool m_entered = false;
    bool m_told = false;
    bool m_hudSent = false;
    bool m_npcSent = false, m_struck = false, m_said = false;
    bool m_alliesAsked = false, m_alliesSent = false;
    OwnParty m_ownParty;
    PartyForming m_forming;
    PartyGathering m_gathering;
    PartySearch m_search;
    bool m_explore = false;
    uint32_t m_playerLook = 0;
    bool m_questAsked = false, m_questSent = false;
    unsigned m_turnMs = 0;
    float m_walkerX = WORLD_WALKING_X;
    float m_walkerDir = 1;
    float m_playerX = WORLD_PLAYER_X, m_playerY = WORLD_PLAYER_Y;  // at m_playerMs
    float m_targetX = WORLD_PLAYER_X, m_targetY = WORLD_PLAYER_Y;
    float m_facing[2] = {0, 1};
    unsigned m_playerMs = 0;
    bool m_walking = false;
    WorldHitOnce m_hit;
    WorldRedirectOnce m_redirect;
    Travel m_travel;
    int32_t m_district = WORLD_DISTRICT;
    uint32_t m_language = WORLD_DISTRICT_LANGUAGE;
    ScreenEffects m_effects;
    Cinematics m_cinematics;
    QuestCompletions m_completions;
    ItemInventory m_items;
    Mercenaries m_mercenaries;
    bool m_observeGames = false, m_observing = false;
    uint32_t m_mapKind = WORLD_MAP_KIND;
    uint32_t m_mission = WORLD_MISSION;
    SkillBook m_skills;
    bool m_skillsHeld = false;
    SkillAcquire m_acquire;
    QuestJournal m_quests;
    ExploredWalk m_worldMap;
    BookShelf m_books;
    TournamentDesk m_tournaments;
    GuildHall m_guild;
    BuffBook m_buffs;
    AttribBook m_attribs;
    TitleBook m_titles;
    bool m_buffsAsked = false;
    SkillMonShow m_skillMon;
    TradePartner m_trade;
    standin::Merchant m_merchant;
    Vendor2 m_vendor2;
    standin::GuildMaster m_guildMaster;
    standin::Crafter m_crafter;
    standin::PvpArmoury m_pvpItems;
};

}  // namespace standin
