// The stand-ins a test runs beside a client: the authentication and game
// server walking the main road on a thread of its own (district counts
// answered too, and the way into the map on a game connection), and, when asked, a file server serving the start set.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/standin/filesrv/filesrv.h"
#include "tools/standin/servers/siroad.h"
#include "tools/standin/servers/siscreen.h"

namespace standin {

class RoadServers {
public:
    // holdWorld: a game connection waits for ReleaseWorld before the map is
    // entered (a test looks at the loading screen first).
    explicit RoadServers(bool fileServer = false, bool holdWorld = false);
    ~RoadServers();
    RoadServers(const RoadServers&) = delete;
    RoadServers& operator=(const RoadServers&) = delete;

    uint16_t AuthPort() const { return m_auth.Port(); }
    uint16_t FilePort() const { return m_files ? m_files->Port() : 0; }
    // Every step the road saw so far, in order.
    std::vector<std::string> Steps();
    void ReleaseWorld() { m_hold = false; }
    // The players in the world are told their announcement and bulleted texts.
    void TellWorld() { m_tell = true; }
    // The players in the world are sent the figure's speech and the mission clock's row.
    void HudWorld() { m_hud = true; }
    // The players in the world hit the standing figure once.
    void HitWorld() { m_hit = true; }
    // The standing figure talks to the players in the world (sinpc.h).
    void NpcWorld() { m_npc = true; }
    // The standing figure strikes the players in the world with a skill (sinpc.h).
    void StrikeWorld() { m_strike = true; }
    // The standing figure says a line to the players in the world, shown as a bubble (sinpc.h).
    void SayWorld() { m_say = true; }
    // The players in the world are sent to the outpost, whose map they enter anew.
    void RedirectWorld() { m_redirect = true; }
    // The players' next worlds are entered as explorable maps, with a hero
    // (before the entry).
    void ExploreWorld() { m_explore = true; }
    // Before the entry: the player's class carries a look of its profession
    // (a face, hair and skin of the choices the content offers; the stylist test).
    void StyledWorld() { m_styled = true; }
    // Before the entry: the explorable map of the mission with its own full-map picture.
    void WholeMapWorld() { m_wholeMap = true; }
    // The players in the world are told a quest's location (sicompass.h).
    void QuestWorld() { m_quest = true; }
    // The players in the world are given their buffs (sibuff.h).
    void BuffWorld() { m_buff = true; }
    // The standing figure and the players in the world begin activating skills (siskillmon.h).
    void SkillMonWorld() { m_skillMon = true; }
    // The players in the world get their quests and the mission's objectives (siquest.h).
    void QuestsWorld() { m_quests = true; }
    // The explored field and the cells the player walks into (siworldmap.h).
    void WorldMapWorld() { m_worldMap = true; }
    // The players in the world get the books (sibooks.h).
    void BooksWorld() { m_books = true; }
    // The standing figure offers the players in the world the tournaments (sitournament.h).
    void TournamentWorld() { m_tournaments = true; }
    // Before the entry: the players arrive in a battle outpost, lead their party and choose its battle (sitournament.h).
    void BattleWorld() { m_battles = m_tournaments = true; }
    // The players in the world are told that a chapter's credits are due (sibooks.h).
    void CreditsWorld() { m_credits = true; }
    // The players in the world complete a quest (siquestdone.h).
    void QuestDoneWorld() { m_questDone = true; }
    // The players in the world unlock a skill (siquestdone.h).
    void SkillUnlockWorld() { m_skillUnlock = true; }
    void HeroAndUpgradeUnlockWorld() { m_heroAndUpgrade = true; }
    // The players in the world get their guild with its roster (siguild.h).
    void GuildWorld() { m_guild = GUILD_GUILDED; }
    // The players in the world are in no guild and hold invitations to join one (siguild.h).
    void UnguildedWorld() { m_guild = GUILD_UNGUILDED; }
    // The players in the world get two allies in their party (siparty.h).
    void AllyWorld() { m_ally = true; }
    // The same, then heroes and a pet join them (siparty.h).
    void PartyWorld() { m_ally = m_party = true; }
    // The same, with the hero records the deck builder reads: Talia's
    // (hero 1, agent 12, primary PARTY_HERO_A_PRIMARY) and Brom's with equal
    // professions, which the client refuses (siparty.h).
    void PartyRecordsWorld() { m_ally = m_party = m_partyRecords = true; }
    // The same party (before it is sent) with minions among its team agents (siminions.h).
    void MinionWorld() { m_ally = m_party = m_minions = true; }
    // The same as PartyRecordsWorld, the player a PvP character (sipvpitem.h).
    void PvpWorld() { m_ally = m_party = m_partyRecords = m_pvp = true; }
    // The outpost where a party is formed (sipartyform.h).
    void FormingWorld() { m_forming = true; }
    // The outpost where a party is gathered and started (sipartyform2.h).
    void GatheringWorld() { m_gathering = true; }
    // The outpost's party listings (sisearch.h).
    void SearchWorld() { m_search = true; }
    // The players in the world are sent to a game map of the same mission.
    void GameMapWorld() { m_gameMap = true; }
    // From now on the game server holds its answer to a use of the last hot
    // key's skill, and makes that hot key the active one (siskill.h).
    void SkillHoldWorld() { m_skillHold = true; }
    // The players in the world are sent this screen effect once.
    void EffectWorld(uint32_t kind, float strength);
    // The players in the world see a cinematic begin (with the resume flag),
    // or the running one end.
    void CinematicWorld(bool begin, uint32_t resume = 0);
    // Other players in the world speak once, a line on every logged channel.
    void ChatWorld() { m_chat = true; }
    // The players in the world have the account storage opened once (siitem.h).
    void StorageWorld() { m_storage = true; }
    void StylistWorld() { m_stylist = true; }
    // The players in the world have the mercenary roster opened once (simercenary.h).
    void MercenaryWorld() { m_mercenaries = true; }
    // Before the entry: observing a game takes the players to it as observers (siobserve.h).
    void ObservingWorld() { m_observeGames = true; }
    // The players in the world get the score summary's stage 1..3 once (siscore.h).
    void ScoreWorld(unsigned stage) { m_score = stage; }
    void FeatBoardWorld() { m_featBoard = true; }
    // Another player trades with the players in the world (sitrade.h).
    void TradeWorld() { m_trade = true; }
    // The standing figure offers its stock to the players in the world as a merchant (sitrade.h).
    void MerchantWorld() { m_merchant = true; }
    // The standing figure then trades with them as a trader (sitrade.h).
    void TraderWorld() { m_trader = true; }
    // The standing figure opens a conversation with them as a skill trainer (sivendor2.h).
    void TrainerWorld() { m_trainer = true; }
    // The standing figure opens the unlock services' conversations, stage 1 to 4 (siunlock.h).
    void UnlockWorld(unsigned stage) { m_unlock = stage; }
    // The standing figure opens the guild master's conversations, stage 1 to 4 (siguildsvc.h).
    void GuildMasterWorld(unsigned stage) { m_guildMaster = stage; }
    // Materials come into the backpack and the standing figure offers to craft (sicrafter.h).
    void CrafterWorld() { m_crafter = true; }
    // Trophies come into the backpack and the standing figure is a collector (sicrafter.h).
    void CollectorWorld() { m_collector = true; }
    // The players in the world get the stack in their weapon set 1 (siitem.h).
    void WeaponSetWorld() { m_weaponSet = true; }
    // The players in the world get the skill acquisition's offers of the SKILL_OFFER_* bits once (siskillacq.h).
    void SkillOfferWorld(uint32_t offers) { m_skillOffers |= offers; }
    // The store service's next request of this message id is answered with
    // the result, or not at all (sistoreshop.h).
    void StoreFail(uint32_t msgId, uint32_t result);
    // The ids of the messages the game connections carried so far, in order.
    std::vector<uint32_t> GameMessages();
    // The account's characters as the road's requests left them.
    std::vector<RoadCharacter> Characters();

private:
    void Run();

    Server m_auth;
    Road m_road;
    std::unique_ptr<FileServer> m_files;
    std::unique_ptr<Server> m_game;  // beside the file server
    std::mutex m_lock;  // m_road, m_steps and m_effects
    std::vector<std::string> m_steps;
    std::vector<uint32_t> m_gameMessages;
    std::vector<ScreenEffectAsk> m_effects;  // asked for, not yet given to the worlds
    std::vector<std::pair<bool, uint32_t>> m_cinematics;  // the same: begin, resume flag
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hold{false};
    std::atomic<bool> m_tell{false};
    std::atomic<bool> m_hud{false};
    std::atomic<bool> m_hit{false};
    std::atomic<bool> m_npc{false};
    std::atomic<bool> m_strike{false};
    std::atomic<bool> m_say{false};
    std::atomic<bool> m_redirect{false};
    std::atomic<bool> m_ally{false};
    std::atomic<bool> m_party{false};
    std::atomic<bool> m_partyRecords{false};
    std::atomic<bool> m_minions{false};
    std::atomic<bool> m_pvp{false};
    std::atomic<bool> m_forming{false};
    std::atomic<bool> m_gathering{false};
    std::atomic<bool> m_search{false};
    std::atomic<bool> m_gameMap{false};
    std::atomic<bool> m_skillHold{false};
    std::atomic<bool> m_explore{false};
    std::atomic<bool> m_styled{false};
    std::atomic<bool> m_wholeMap{false};
    std::atomic<bool> m_quest{false};
    std::atomic<bool> m_buff{false};
    std::atomic<bool> m_skillMon{false};
    std::atomic<bool> m_quests{false};
    std::atomic<bool> m_worldMap{false};
    std::atomic<bool> m_books{false};
    std::atomic<bool> m_tournaments{false};
    std::atomic<bool> m_battles{false};
    std::atomic<bool> m_credits{false};
    std::atomic<bool> m_questDone{false};
    std::atomic<bool> m_skillUnlock{false};
    std::atomic<bool> m_heroAndUpgrade{false};
    enum : int { GUILD_NONE, GUILD_GUILDED, GUILD_UNGUILDED };
    std::atomic<int> m_guild{GUILD_NONE};
    std::atomic<bool> m_chat{false};
    std::atomic<bool> m_storage{false};
    std::atomic<bool> m_stylist{false};
    std::atomic<bool> m_mercenaries{false};
    std::atomic<unsigned> m_score{0};
    std::atomic<bool> m_observeGames{false};
    std::atomic<bool> m_featBoard{false};
    std::atomic<bool> m_trade{false};
    std::atomic<bool> m_merchant{false};
    std::atomic<bool> m_trainer{false};
    std::atomic<unsigned> m_unlock{0};
    std::atomic<unsigned> m_guildMaster{0};
    std::atomic<bool> m_crafter{false};
    std::atomic<bool> m_collector{false};
    std::atomic<bool> m_trader{false};
    std::atomic<bool> m_weaponSet{false};
    std::atomic<uint32_t> m_skillOffers{0};
    std::thread m_thread;
};

}  // namespace standin
