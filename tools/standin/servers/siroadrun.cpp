#include "tools/standin/servers/siroadrun.h"

#include <windows.h>

#include <map>

#include "tools/standin/servers/sicreate.h"
#include "tools/standin/servers/sidistrict.h"
#include "tools/standin/servers/siworld.h"
#include "tools/standin/siauth.h"

namespace standin {
namespace {

// The longest a pass waits for a new authentication connection, so also roughly how long an idle
// pass delays a request or a waiting message.
const unsigned POLL_MS = 20;

// Options that let a server carry the game protocol's messages besides the authentication ones it
// is constructed with.
ServerOptions GameToo(uint32_t address = 0x7F000001, uint16_t port = 0) {
    ServerOptions options;
    options.gameClientSends = &WorldClientDefs();
    options.gameClientReceives = &WorldServerDefs();
    options.address = address;
    options.port = port;
    return options;
}

}  // namespace

// m_auth is declared before m_road, so its port is known when the road is built. With a file
// server the road names WORLD_GAME_HOST as the game's address, because m_game listens there.
RoadServers::RoadServers(bool fileServer, bool holdWorld)
    : m_auth(AuthClientDefs(), AuthServerDefs(), GameToo()),
      m_road(m_auth.Port(), fileServer ? WORLD_GAME_HOST : 0x7F000001),
      m_hold(holdWorld) {
    if (fileServer) {
        m_files = std::make_unique<FileServer>("127.0.0.1", FileSrvStartOptions());
        FileSrvServeStart(m_files.get());
        // Takes the file server's port on the other address: the client reaches the game server on
        // the port it already uses, whatever port the road tells it. m_files must therefore exist
        // first.
        m_game = std::make_unique<Server>(AuthClientDefs(), AuthServerDefs(), GameToo(WORLD_GAME_HOST, m_files->Port()));
    }
    // Started last, since Run reads m_game without a lock and must find it in its final state.
    m_thread = std::thread([this] { Run(); });
}

// The pass under way is finished before join returns; only then are the servers and the road,
// which Run uses, destroyed.
RoadServers::~RoadServers() {
    m_stop = true;
    m_thread.join();
}

std::vector<std::string> RoadServers::Steps() {
    std::lock_guard<std::mutex> lock(m_lock);
    // TakeSteps empties the road's own list, so its steps are moved into m_steps, which is never
    // cleared: each call returns the whole log again.
    for (const std::string& step : m_road.TakeSteps())
        m_steps.push_back(step);
    return m_steps;
}

// Only queues the effect. Run gives it to the worlds present at its next handout and then forgets
// it, so a player who enters later doesn't get it.
void RoadServers::EffectWorld(uint32_t kind, float strength) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_effects.push_back({kind, strength});
}

void RoadServers::CinematicWorld(bool begin, uint32_t resume) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_cinematics.push_back({begin, resume});
}

std::vector<uint32_t> RoadServers::GameMessages() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_gameMessages;
}

void RoadServers::StoreFail(uint32_t msgId, uint32_t result) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_road.Store().Fail(msgId, result);
}

// Returned by value, because Run may change the road's list as soon as the lock is released.
std::vector<RoadCharacter> RoadServers::Characters() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_road.Characters();
}

void RoadServers::Run() {
    std::vector<Conn*> conns;
    std::map<Conn*, World> worlds;
    CreationSessions creations;
    std::map<Conn*, bool> closed;
    while (!m_stop) {
        for (Server* server : {&m_auth, m_game.get()}) {
            // Only the authentication server waits; the game server, absent without a file server,
            // is just polled. Waiting on both would double the length of an idle pass.
            Conn* conn = server ? server->WaitConn(server == &m_auth ? POLL_MS : 0) : nullptr;
            if (!conn)
                continue;
            conns.push_back(conn);
            // Connections claimed by the character creation get no World here; operator[] makes
            // one for any other game connection.
            if (!creations.Accept(conn) && conn->Protocol() == 0)
                worlds[conn];
        }
        // This and the next three settings come before Enter, so that a connection accepted in
        // this pass already has them when it enters the map.
        if (m_explore)
            for (auto& [conn, world] : worlds)
                world.Explore();
        if (m_styled)
            for (auto& [conn, world] : worlds)
                world.Styled();
        if (m_wholeMap)
            for (auto& [conn, world] : worlds)
                world.WholeMap();
        if (m_battles)
            for (auto& [conn, world] : worlds)
                world.BattleOutpost();
        if (!m_hold)
            for (auto& [conn, world] : worlds)
                world.Enter(conn);
        // A flag that is read but not reset stays on: its call is repeated on every pass and also
        // reaches worlds that join later.
        if (m_tell)
            for (auto& [conn, world] : worlds)
                world.Tell(conn);
        if (m_hud)
            for (auto& [conn, world] : worlds)
                world.Hud(conn);
        if (m_hit)
            for (auto& [conn, world] : worlds)
                world.Hit();
        if (m_npc)
            for (auto& [conn, world] : worlds)
                world.Npc(conn);
        if (m_strike)
            for (auto& [conn, world] : worlds)
                world.Strike(conn);
        if (m_say)
            for (auto& [conn, world] : worlds)
                world.Say(conn);
        if (m_redirect)
            for (auto& [conn, world] : worlds)
                world.Redirect();
        if (m_ally)
            for (auto& [conn, world] : worlds)
                world.Allies();
        if (m_party)
            for (auto& [conn, world] : worlds)
                world.Party();
        if (m_partyRecords)
            for (auto& [conn, world] : worlds)
                world.PartyRecords();
        if (m_minions)
            for (auto& [conn, world] : worlds)
                world.Minions();
        if (m_pvp)
            for (auto& [conn, world] : worlds)
                world.Pvp();
        if (m_forming)
            for (auto& [conn, world] : worlds)
                world.Forming();
        if (m_gathering)
            for (auto& [conn, world] : worlds)
                world.Gathering();
        if (m_search)
            for (auto& [conn, world] : worlds)
                world.Search();
        if (m_gameMap)
            for (auto& [conn, world] : worlds)
                world.ToGameMap();
        if (m_skillHold)
            for (auto& [conn, world] : worlds)
                world.HoldSkills();
        if (m_quest)
            for (auto& [conn, world] : worlds)
                world.Quest();
        if (m_buff)
            for (auto& [conn, world] : worlds)
                world.Buffs();
        if (m_skillMon)
            for (auto& [conn, world] : worlds)
                world.SkillMon();
        if (m_quests)
            for (auto& [conn, world] : worlds)
                world.Quests();
        if (m_worldMap)
            for (auto& [conn, world] : worlds)
                world.WorldMap();
        if (m_books)
            for (auto& [conn, world] : worlds)
                world.Books();
        if (m_tournaments)
            for (auto& [conn, world] : worlds)
                world.Tournaments();
        // exchange takes the request and resets it in one step, so one made during this pass is
        // kept for the next. It is used up even when no world exists yet.
        if (m_credits.exchange(false))
            for (auto& [conn, world] : worlds)
                world.Credits();
        if (m_questDone.exchange(false))
            for (auto& [conn, world] : worlds)
                world.QuestDone();
        if (m_skillUnlock.exchange(false))
            for (auto& [conn, world] : worlds)
                world.SkillUnlocked();
        if (m_heroAndUpgrade.exchange(false))
            for (auto& [conn, world] : worlds)
                world.HeroAndUpgradeUnlocked();
        if (m_guild != GUILD_NONE)
            for (auto& [conn, world] : worlds)
                world.Guild(m_guild == GUILD_UNGUILDED);
        if (m_chat.exchange(false))
            for (auto& [conn, world] : worlds)
                world.Chat(conn);
        if (m_storage.exchange(false))
            for (auto& [conn, world] : worlds)
                world.Storage(conn);
        if (m_trade.exchange(false))
            for (auto& [conn, world] : worlds)
                world.Trade();
        if (m_merchant.exchange(false))
            for (auto& [conn, world] : worlds)
                world.Merchant();
        if (m_trader.exchange(false))
            for (auto& [conn, world] : worlds)
                world.Trader();
        if (m_trainer.exchange(false))
            for (auto& [conn, world] : worlds)
                world.Trainer();
        // 0 means nothing was asked. The stage is overwritten, not queued: UnlockWorld(1) and
        // UnlockWorld(2) before the same pass give only stage 2.
        if (const unsigned stage = m_unlock.exchange(0))
            for (auto& [conn, world] : worlds)
                world.Unlock(stage);
        if (const unsigned stage = m_guildMaster.exchange(0))
            for (auto& [conn, world] : worlds)
                world.GuildMaster(stage);
        if (m_crafter.exchange(false))
            for (auto& [conn, world] : worlds)
                world.Crafter();
        if (m_collector.exchange(false))
            for (auto& [conn, world] : worlds)
                world.Collector();
        if (m_stylist.exchange(false))
            for (auto& [conn, world] : worlds)
                world.Stylist(conn);
        if (m_mercenaries.exchange(false))
            for (auto& [conn, world] : worlds)
                world.MercenaryRoster(conn);
        if (m_observeGames)
            for (auto& [conn, world] : worlds)
                world.ObserveGames();
        if (const unsigned stage = m_score.exchange(0))
            for (auto& [conn, world] : worlds)
                world.Score(conn, stage);
        if (m_featBoard.exchange(false))
            for (auto& [conn, world] : worlds)
                world.FeatBoard(conn);
        if (m_weaponSet.exchange(false))
            for (auto& [conn, world] : worlds)
                world.WeaponSet(conn);
        // Offers add up as bits until taken: requests for 1 and 4 before one pass reach each world
        // as a single 5.
        if (const uint32_t offers = m_skillOffers.exchange(0))
            for (auto& [conn, world] : worlds)
                world.SkillOffer(conn, offers);
        {
            // Held from the handout through both clears, so a request queued meanwhile can't be
            // wiped before it was given out.
            std::lock_guard<std::mutex> lock(m_lock);
            for (const ScreenEffectAsk& effect : m_effects)
                for (auto& [conn, world] : worlds)
                    world.Effect(effect);
            m_effects.clear();
            for (const auto& [begin, resume] : m_cinematics)
                for (auto& [conn, world] : worlds)
                    world.Cinematic(begin, resume);
            m_cinematics.clear();
        }
        for (Conn* conn : conns) {
            Message msg;
            // Empties the connection's queue without waiting. The lock is taken anew for each
            // message, which lets the test's calls in between.
            while (conn->WaitMessage(&msg, 0)) {
                std::lock_guard<std::mutex> lock(m_lock);
                // The road is asked first; only messages it doesn't know go on to the district
                // counts.
                if (conn->Protocol() == 3 && !m_road.Answer(conn, msg))
                    AnswerDistrictCounts(conn, msg);
                if (conn->Protocol() == 0) {
                    // Recorded before anyone answers, so GameMessages also lists the ids sent on
                    // character creation connections.
                    m_gameMessages.push_back(msg.id);
                    if (!creations.Answer(conn, msg))
                        worlds[conn].Answer(conn, msg, GetTickCount());
                }
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_lock);
            creations.Collect(&m_road, &m_steps);
        }
        for (auto& [conn, world] : worlds) {
            if (conn->WaitClosed(0)) {
                // A closed connection keeps its place in worlds, so this map makes sure that its
                // closing is logged once and not on every pass.
                if (!closed[conn]) {
                    closed[conn] = true;
                    std::lock_guard<std::mutex> lock(m_lock);
                    m_steps.push_back(conn->SawBadData() ? "world: connection closed on bad data" : "world: connection closed");
                }
                continue;
            }
            // Comes after the messages, so a world ticks with this pass's answers already applied.
            world.Tick(conn, GetTickCount());
            std::lock_guard<std::mutex> lock(m_lock);
            for (const std::string& step : world.TakeSteps())
                m_steps.push_back("world: " + step);
        }
    }
}

}  // namespace standin
