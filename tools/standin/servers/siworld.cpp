#include "tools/standin/servers/siworld.h"
#include "tools/standin/servers/sipets.h"

#include "tools/standin/servers/sicompass.h"
#include "tools/standin/servers/sicreate.h"
#include "tools/standin/servers/sifeatures.h"
#include "tools/standin/servers/simissionfx.h"
#include "tools/standin/servers/sihud.h"
#include "tools/standin/servers/siitem.h"
#include "tools/standin/servers/sinpc.h"
#include "tools/standin/servers/siquest.h"
#include "tools/standin/servers/siselect.h"
#include "tools/standin/servers/siskill.h"
#include "tools/standin/servers/sifeat.h"
#include "tools/standin/servers/sitemplates.h"
#include "tools/standin/servers/siskilllist.h"
#include "tools/standin/servers/sitags.h"
#include "tools/standin/servers/sitexts.h"
#include "tools/standin/simsgsend.h"

#include <cmath>
#include <cstring>

namespace standin {
namespace {

// The C_ ids are matched in World::Answer. The S_ ids are sent by the builders below, and each
// needs a row in WorldServerDefs with as many values as its builder writes.
enum : uint32_t {
    C_GOODBYE = 0x09,
    C_FRAME_RATE = 0x0B,
    C_MOVE_TO_POINT = 0x43,
    C_MOVE_TO_GROUND = 0x44,
    C_ROTATE = 0x46,
    C_STOP = 0x4D,
    C_MOVE_TO_MAP_POINT = 0x4E,
    S_MAP_ENTER = 0x1c0,
    S_CLASS = 0x1c1,
    S_AGENT = 0x1c2,
    S_PLAYER_AGENT = 0x1c3,
    S_AGENT_READY = 0x1c4,
    S_AGENT_REMOVE = 0x1c5,
};

const uint32_t DEF_CHAR = 1;
const uint32_t TEAM_NONE = 0x6E6F6E63;  // "nonc"
const uint32_t PROFESSION = 1, LEVEL = 20;

// Field words in the servers' notation: a 32-bit value.
const uint32_t v = MSG_FIELD_U32;

// Reads the bits as a float without converting the number: 0x3F800000 becomes 1.0, where a cast
// would give 1065353216. The memcpy avoids the undefined behaviour of a pointer cast.
float Float(uint32_t bits) {
    float value;
    memcpy(&value, &bits, 4);
    return value;
}

// The inverse of Float. It returns the builder so that calls can be nested, the innermost one
// writing its value first.
MsgBuilder& F(MsgBuilder& b, float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return b.V(bits);
}

}  // namespace

// A negative district keeps its bit pattern through the cast: -1 travels as 0xFFFFFFFF.
MsgBuilder WorldMapEnter(uint32_t mission, uint32_t mapKind, int32_t district, uint32_t language, uint32_t player) {
    return MsgBuilder(S_MAP_ENTER).V(mission).V(mapKind).V((uint32_t)district).V(language).V(player);
}

MsgBuilder WorldClass(uint32_t classId, uint32_t flags, uint32_t appearance, uint32_t profession, uint32_t level) {
    return MsgBuilder(S_CLASS).V(classId).V(flags).V(appearance).V(profession).V(level);
}

// Writes twelve values in the order of the parameters, position before plane, then velocity and
// direction. With the id they make the 13 words of the S_AGENT row in WorldServerDefs, so a field
// added here must be added there too.
MsgBuilder WorldAgent(uint32_t agent, float x, float y, uint32_t plane, float vx, float vy, float dx, float dy,
                      uint32_t def, uint32_t object, uint32_t team, uint32_t player) {
    MsgBuilder b(S_AGENT);
    b.V(agent);
    F(F(b, x), y).V(plane);
    F(F(F(F(b, vx), vy), dx), dy);
    return b.V(def).V(object).V(team).V(player);
}

MsgBuilder WorldPlayerAgent(uint32_t player, uint32_t agent) {
    return MsgBuilder(S_PLAYER_AGENT).V(player).V(agent);
}

MsgBuilder WorldAgentReady(uint32_t agent) {
    return MsgBuilder(S_AGENT_READY).V(agent);
}

MsgBuilder WorldAgentRemove(uint32_t agent) {
    return MsgBuilder(S_AGENT_REMOVE).V(agent);
}

// Built on the first call by a lambda that runs at once; later calls return the same object, so
// the reference stays valid until the program ends.
const Defs& WorldClientDefs() {
    static const Defs s_defs = [] {
        Defs defs = GameClientDefs();
        CreateClientDefs(&defs);
        WorldSelectDefs(&defs);
        CompassClientDefs(&defs);
        QuestClientDefs(&defs);
        BookClientDefs(&defs);
        GuildClientDefs(&defs);
        TournamentClientDefs(&defs);
        CinematicClientDefs(&defs);
        ItemClientDefs(&defs);
        SkillClientDefs(&defs);
        TemplatesClientDefs(&defs);
        FeatClientDefs(&defs);
        PvpItemClientDefs(&defs);
        SkillAcqClientDefs(&defs);
        BuffClientDefs(&defs);
        SkillMonClientDefs(&defs);
        AttribClientDefs(&defs);
        TitleClientDefs(&defs);
        ChatClientDefs(&defs);
        NpcClientDefs(&defs);
        UnlockClientDefs(&defs);
        GuildServiceClientDefs(&defs);
        PartyFormClientDefs(&defs);
        PartyForm2ClientDefs(&defs);
        TravelClientDefs(&defs);
        SearchClientDefs(&defs);
        TradeClientDefs(&defs);
        MercenaryClientDefs(&defs);
        ObserveClientDefs(&defs);
        return defs;
    }();
    return s_defs;
}

// Built once like the client's definitions: the base set first, then the six messages of this
// file, then those of the services.
const Defs& WorldServerDefs() {
    static const Defs s_defs = [] {
        Defs defs = GameServerDefs();
        // Each row is an id and its fields. The width of 13 fits S_AGENT, the longest; shorter
        // rows are filled up with zeros, which is why their true lengths are listed separately.
        const uint32_t rows[][13] = {
            {S_MAP_ENTER, v, v, v, v, v},
            {S_CLASS, v, v, v, v, v},
            {S_AGENT, v, v, v, v, v, v, v, v, v, v, v, v},
            {S_PLAYER_AGENT, v, v},
            {S_AGENT_READY, v},
            {S_AGENT_REMOVE, v},
        };
        // Words used in each row, id included: S_MAP_ENTER has an id and five values, so 6. The
        // order must follow the rows, and a new row needs a new count and a higher loop bound.
        const unsigned counts[] = {6, 6, 13, 3, 2, 2};
        for (unsigned i = 0; i < 6; ++i)
            defs.Add(rows[i], counts[i]);
        AddTextDefs(&defs);
        AddScreenDefs(&defs);
        AddHudDefs(&defs);
        AddTagsDefs(&defs);
        WorldHitDefs(&defs);
        WorldRedirectDefs(&defs);
        TravelServerDefs(&defs);
        WorldNameDefs(&defs);
        WorldPartyDefs(&defs);
        WorldPetDefs(&defs);
        PartyFormServerDefs(&defs);
        PartyForm2ServerDefs(&defs);
        SearchServerDefs(&defs);
        CreateServerDefs(&defs);
        CompassServerDefs(&defs);
        QuestServerDefs(&defs);
        WorldMapServerDefs(&defs);
        BookServerDefs(&defs);
        GuildServerDefs(&defs);
        TournamentServerDefs(&defs);
        CinematicServerDefs(&defs);
        QuestDoneServerDefs(&defs);
        ItemServerDefs(&defs);
        SkillServerDefs(&defs);
        BuffServerDefs(&defs);
        SkillMonServerDefs(&defs);
        FeaturesServerDefs(&defs);
        MissionFxServerDefs(&defs);
        AttribServerDefs(&defs);
        TitleServerDefs(&defs);
        FeatServerDefs(&defs);
        PvpItemServerDefs(&defs);
        SkillListServerDefs(&defs);
        SkillAcqServerDefs(&defs);
        ChatServerDefs(&defs);
        NpcServerDefs(&defs);
        TradeServerDefs(&defs);
        CrafterServerDefs(&defs);
        UnlockServerDefs(&defs);
        MercenaryServerDefs(&defs);
        ObserveServerDefs(&defs);
        ScoreServerDefs(&defs);
        MinionServerDefs(&defs);
        GuildServiceServerDefs(&defs);
        return defs;
    }();
    return s_defs;
}

// Does nothing while the player is already in a map; Leave makes the next call count again. The
// map comes first, then the classes, then the agents that refer to them by class id, and the
// player's agent is declared ready after its items and skills have been sent.
void World::Enter(Conn* conn) {
    if (m_entered)
        return;
    m_entered = true;
    Step("entered");
    Send(conn, WorldMapEnter(m_mission, m_mapKind, m_district, m_language, WORLD_PLAYER));
    Send(conn, WorldClass(WORLD_CLASS_PLAYER, 0, m_playerLook, PROFESSION, LEVEL));
    Send(conn, WorldClass(WORLD_CLASS_FIGURE, 0, 0, PROFESSION, LEVEL));
    Send(conn, WorldAgent(WORLD_AGENT_PLAYER, WORLD_PLAYER_X, WORLD_PLAYER_Y, 0, 0, 0, 0, 1, DEF_CHAR,
                          WORLD_CLASS_PLAYER, TEAM_NONE, WORLD_PLAYER));
    Send(conn, WorldAgent(WORLD_AGENT_STANDING, WORLD_STANDING_X, WORLD_STANDING_Y, 0, 0, 0, 1, 0, DEF_CHAR,
                          WORLD_CLASS_FIGURE, TEAM_NONE));
    Send(conn, WorldAgentName(WORLD_AGENT_STANDING, CodedLiteral(WORLD_FIGURE_NAME)));
    // Leave does not reset the walker, so in a new map it appears at the place and with the
    // direction it had in the last one.
    SendWalker(conn);
    if (m_explore)
        Send(conn, CompassHeroes({{WORLD_HERO, WORLD_AGENT_STANDING}}));
    Send(conn, WorldPlayerAgent(WORLD_PLAYER, WORLD_AGENT_PLAYER));
    m_items.SendAll(conn);
    OwnedSkillsSend(conn, m_acquire.Owned());
    m_skills.Enter(conn, WORLD_AGENT_PLAYER, m_mapKind == WORLD_MAP_KIND);
    Send(conn, WorldAgentReady(WORLD_AGENT_PLAYER));
    if (m_observing)
        ObserveTeamsInView(conn);
}

// A request before the entry is dropped, not kept for later. The same holds for the other requests
// below that test m_entered.
void World::Chat(Conn* conn) {
    if (m_entered)
        ChatSpeak(conn);
}

void World::Storage(Conn* conn) {
    if (m_entered)
        m_items.OpenStorage(conn);
}

void World::FeatBoard(Conn* conn) {
    if (m_entered)
        FeatShow(conn, WORLD_AGENT_STANDING);
}

void World::Stylist(Conn* conn) {
    if (!m_entered)
        return;
    FeaturesSendStylist(conn);
    m_items.Wear(conn, ITEM_HELM);
    m_items.OpenStylist(conn);
}

// Handed to ObserveAnswer as a callback by World::Answer. Once m_observing is set, Enter also
// sends the teams in view, so the flag must be set before the player reaches the game's map.
void World::Observed(Conn* conn) {
    // The first game observed takes the player there; later ones are only answered.
    if (!m_observeGames || m_observing)
        return;
    m_observing = true;
    ObserveSides(conn);
    ToGameMap();
}

void World::Score(Conn* conn, unsigned stage) {
    if (m_entered)
        ScoreSend(conn, stage);
}

void World::MercenaryRoster(Conn* conn) {
    if (m_entered)
        m_mercenaries.Open(conn);
}

void World::SkillOffer(Conn* conn, uint32_t offers) {
    if (m_entered)
        m_acquire.Offer(conn, offers, WORLD_AGENT_STANDING);
}

void World::WeaponSet(Conn* conn) {
    if (m_entered)
        m_items.ChangeWeaponSet(conn);
}

// Sends its texts once. The flag is set after the entry test, so a call made too early does not
// use it up, and Leave does not clear it, so a second map gets no repeat. Hud, Npc, Strike and Say
// work the same way.
void World::Tell(Conn* conn) {
    if (!m_entered || m_told)
        return;
    m_told = true;
    Step("told");
    for (const MsgBuilder& text : WorldTexts())
        Send(conn, text);
}

void World::Hud(Conn* conn) {
    if (!m_entered || m_hudSent)
        return;
    m_hudSent = true;
    Step("hud");
    for (const MsgBuilder& msg : HudWorld())
        Send(conn, msg);
}

void World::Npc(Conn* conn) {
    if (!m_entered || m_npcSent)
        return;
    m_npcSent = true;
    Step("npc");
    for (const MsgBuilder& msg : NpcWorld(WORLD_AGENT_STANDING))
        Send(conn, msg);
}

void World::Strike(Conn* conn) {
    if (!m_entered || m_struck)
        return;
    m_struck = true;
    Step("strike");
    for (const MsgBuilder& msg : NpcStrike(WORLD_AGENT_PLAYER, WORLD_AGENT_STANDING))
        Send(conn, msg);
}

void World::Say(Conn* conn) {
    if (!m_entered || m_said)
        return;
    m_said = true;
    Step("say");
    Send(conn, NpcSaid(WORLD_AGENT_STANDING));
}

// m_walkerDir serves as both the sign of the speed and the facing along x; y stays fixed, so the
// figure walks to and fro on a level line.
void World::SendWalker(Conn* conn) {
    Send(conn, WorldAgent(WORLD_AGENT_WALKING, m_walkerX, WORLD_WALKING_Y, 0, m_walkerDir * WORLD_WALK_SPEED, 0,
                          m_walkerDir, 0, DEF_CHAR, WORLD_CLASS_FIGURE, TEAM_NONE));
}

// Called on each tick in a map but sends once, after a test has asked. The ally's player entry
// goes before the agent that carries its player number, and the party that names the ally and the
// henchman goes last. m_ownParty.Tick runs earlier in the same tick, so it sees m_alliesSent one
// tick later.
void World::SendAllies(Conn* conn) {
    if (!m_alliesAsked || m_alliesSent)
        return;
    m_alliesSent = true;
    Send(conn, TagsPlayer(WORLD_ALLY_PLAYER, TAGS_ALLY_PARTY_SIZE, TAGS_ALLY_NAME));
    Send(conn, WorldAgent(WORLD_AGENT_ALLY, WORLD_ALLY_X, WORLD_ALLY_Y, 0, 0, 0, 0, 1, DEF_CHAR, WORLD_CLASS_PLAYER,
                          TEAM_NONE, WORLD_ALLY_PLAYER));
    Send(conn, WorldAgent(WORLD_AGENT_HENCHMAN, WORLD_HENCHMAN_X, WORLD_HENCHMAN_Y, 0, 0, 0, 0, 1, DEF_CHAR,
                          WORLD_CLASS_FIGURE, TEAM_NONE));
    Send(conn, WorldOwnParty({WORLD_PLAYER, WORLD_ALLY_PLAYER}, {}, {WORLD_AGENT_HENCHMAN}));
    Step("allies");
}

// Works out the position without storing it: the start of the walk plus the way covered since
// m_playerMs. At a speed of 200, a walk from (0, 0) towards (300, 0) is at (100, 0) after 500 ms.
// A standing player is at the stored place.
void World::PlayerAt(unsigned nowMs, float* x, float* y) const {
    *x = m_playerX;
    *y = m_playerY;
    if (!m_walking)
        return;
    const float dx = m_targetX - m_playerX, dy = m_targetY - m_playerY;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float walked = WORLD_PLAYER_SPEED * (float)(nowMs - m_playerMs) / 1000;
    // On arrival the target itself is returned, not a computed point near it, since Tick compares
    // for equality. The test for length 0 also keeps the division below from giving NaN when no
    // time has passed.
    if (length <= walked || length == 0) {
        *x = m_targetX;
        *y = m_targetY;
        return;
    }
    *x += dx / length * walked;
    *y += dy / length * walked;
}

// Sends the player's whole agent message again to change its motion. m_facing has length 1, so the
// velocity has the walking speed as its length; a standing player keeps its facing with a velocity
// of 0.
void World::SendPlayer(Conn* conn) {
    float vx = 0, vy = 0;
    if (m_walking) {
        vx = m_facing[0] * WORLD_PLAYER_SPEED;
        vy = m_facing[1] * WORLD_PLAYER_SPEED;
    }
    Send(conn, WorldAgent(WORLD_AGENT_PLAYER, m_playerX, m_playerY, 0, vx, vy, m_facing[0], m_facing[1], DEF_CHAR,
                          WORLD_CLASS_PLAYER, TEAM_NONE, WORLD_PLAYER));
}

void World::WalkTo(Conn* conn, float x, float y, unsigned nowMs) {
    // Stores the place reached on the old course before the target changes; without this the new
    // walk would begin where the last one did. The members can be passed as outputs because
    // PlayerAt takes its differences before it adds to them.
    PlayerAt(nowMs, &m_playerX, &m_playerY);
    m_playerMs = nowMs;
    const float dx = x - m_playerX, dy = y - m_playerY;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The negated test refuses NaN as well as 0, and isfinite refuses infinity. A walk under way
    // then goes on to its old target, from the place and time just stored.
    if (!(length > 0) || !std::isfinite(length))
        return;
    m_targetX = x;
    m_targetY = y;
    // From (0, 0) to (30, 40) the length is 50 and the facing (0.6, 0.8).
    m_facing[0] = dx / length;
    m_facing[1] = dy / length;
    m_walking = true;
    SendPlayer(conn);
}

// Resets the entry and the player's place, walk and facing only. The map fields stay as they are,
// and so do the flags of what has been sent. Until the next Enter, Tick does nothing past the
// redirect and travel steps.
void World::Leave() {
    // The player arrives anew at its place in the next map.
    m_entered = false;
    m_walking = false;
    m_playerX = m_targetX = WORLD_PLAYER_X;
    m_playerY = m_targetY = WORLD_PLAYER_Y;
    m_facing[0] = 0;
    m_facing[1] = 1;
}

void World::Tick(Conn* conn, unsigned nowMs) {
    // Redirect and travel are asked before the entry test because they also bring about the entry.
    // SENT means the client has been sent away from this map, so the tick ends there and no
    // service sends to a player who has left.
    switch (m_redirect.Tick(conn, nowMs, m_entered, m_mission, m_mapKind, m_district, m_language)) {
    case WorldRedirectStep::SENT:
        Step("redirected");
        Leave();
        return;
    case WorldRedirectStep::ENTER: Enter(conn); return;
    case WorldRedirectStep::NONE: break;
    }
    switch (m_travel.Tick(conn, nowMs, m_entered, WORLD_MAP_KIND)) {
    case WorldRedirectStep::SENT:
        // The next entry, whoever makes it, is the one travelled to.
        Step("travelled " + std::to_string(m_travel.Mission()));
        Leave();
        // Enter reads these four fields, so they must hold the destination before the next entry.
        m_mission = m_travel.Mission();
        m_mapKind = WORLD_MAP_KIND;
        m_district = m_travel.District();
        m_language = m_travel.Language();
        return;
    case WorldRedirectStep::ENTER: Enter(conn); return;
    case WorldRedirectStep::NONE: break;
    }
    if (!m_entered)
        return;
    // The services note their steps through a lambda that calls this world's Step.
    m_ownParty.Tick(conn, m_alliesSent, [this](const std::string& seen) { Step(seen); });
    m_forming.Tick(conn, m_entered, [this](const std::string& seen) { Step(seen); });
    m_gathering.Tick(conn, m_entered, [this](const std::string& seen) { Step(seen); });
    m_search.Tick(conn, m_entered, [this](const std::string& seen) { Step(seen); });
    m_trade.Tick(conn, m_entered, [this](const std::string& seen) { Step(seen); });
    m_merchant.Tick(conn, m_entered, WORLD_AGENT_STANDING, [this](const std::string& seen) { Step(seen); });
    m_vendor2.Tick(conn, m_entered, WORLD_AGENT_STANDING, [this](const std::string& seen) { Step(seen); });
    m_guildMaster.Tick(conn, m_entered, WORLD_AGENT_STANDING, WORLD_PLAYER,
                       [this](const std::string& seen) { Step(seen); });
    m_crafter.Tick(conn, m_entered, WORLD_AGENT_STANDING, [this](const std::string& seen) { Step(seen); });
    if (m_walking) {
        float x, y;
        PlayerAt(nowMs, &x, &y);
        // Exact comparison of floats works here, as PlayerAt copies the target on arrival.
        if (x == m_targetX && y == m_targetY) {
            m_playerX = x;
            m_playerY = y;
            // Cleared before SendPlayer, which would otherwise send the player still moving.
            m_walking = false;
            SendPlayer(conn);
        }
    }
    m_hit.Tick(conn, nowMs, WORLD_AGENT_STANDING, WORLD_AGENT_PLAYER);
    SendAllies(conn);
    if (m_questAsked && !m_questSent) {
        m_questSent = true;
        Send(conn, CompassQuestLocation(COMPASS_QUEST, COMPASS_QUEST_X, COMPASS_QUEST_Y));
        Step("quest");
    }
    m_quests.Send(conn, [this](const std::string& step) { Step(step); });
    {
        // During a walk m_playerX and m_playerY hold its starting point, so the world map needs
        // the position worked out for this moment.
        float x = m_playerX, y = m_playerY;
        if (m_walking)
            PlayerAt(nowMs, &x, &y);
        m_worldMap.Send(conn, x, y, [this](const std::string& step) { Step(step); });
    }
    m_books.Send(conn, [this](const std::string& step) { Step(step); });
    m_pvpItems.Send(conn, WORLD_PLAYER, [this](const std::string& step) { Step(step); });
    m_guild.Send(conn, [this](const std::string& step) { Step(step); });
    m_tournaments.Send(conn, WORLD_AGENT_STANDING, [this](const std::string& step) { Step(step); });
    if (m_buffsAsked)
    {
        m_buffs.Give(conn, WORLD_AGENT_PLAYER, WORLD_AGENT_STANDING, [this](const std::string& step) { Step(step); });
        m_attribs.Give(conn, WORLD_AGENT_PLAYER, [this](const std::string& step) { Step(step); });
        m_titles.Give(conn, WORLD_PLAYER, [this](const std::string& step) { Step(step); });
    }
    m_skillMon.Send(conn, WORLD_AGENT_PLAYER, WORLD_AGENT_STANDING, [this](const std::string& step) { Step(step); });
    // Send returns how many effects went out, and each one is noted as a step of its own.
    for (unsigned sent = m_effects.Send(conn); sent; --sent)
        Step("screen effect");
    m_cinematics.Send(conn, [this](const std::string& step) { Step(step); });
    m_completions.Send(conn, [this](const std::string& step) { Step(step); });
    // Zero means that the walker's clock has not started. The first tick to get here only starts
    // it, so the first turn comes a full interval later.
    if (!m_turnMs) {
        m_turnMs = nowMs;
        return;
    }
    if (nowMs - m_turnMs < WORLD_WALK_TURN_MS)
        return;
    m_turnMs = nowMs;
    // Moves by the nominal interval, not the time measured, so late ticks do not make the path
    // drift. At a speed of 100 and an interval of 2000 ms, x goes 200 forward, then 200 back. The
    // old direction must be used up before it is flipped on the next line.
    m_walkerX += m_walkerDir * WORLD_WALK_SPEED * (float)WORLD_WALK_TURN_MS / 1000;
    m_walkerDir = -m_walkerDir;
    SendWalker(conn);
}

// Returns true when some part has taken the message. Movement messages are noted and count as
// taken even before the entry, but they move the player only in a map.
bool World::Answer(Conn* conn, const Message& msg, unsigned nowMs) {
    MsgReader r(msg.memory);
    switch (msg.id) {
    case C_FRAME_RATE: return true;
    case C_GOODBYE: Step("goodbye"); return true;
    case C_MOVE_TO_POINT:
    case C_MOVE_TO_GROUND:
    case C_MOVE_TO_MAP_POINT: {
        // The two declarations are evaluated in order, so x gets the first word and y the second;
        // as arguments of one call the reads could happen in either order.
        const float x = Float(r.V()), y = Float(r.V());
        Step(msg.id == C_MOVE_TO_POINT ? "move" : msg.id == C_MOVE_TO_GROUND ? "ground point" : "map point");
        if (m_entered)
            WalkTo(conn, x, y, nowMs);
        return true;
    }
    case C_STOP: {
        // The client's own stopping point replaces the computed one. The finite test matters
        // because these values are stored directly and a NaN would spread into each later
        // position. The facing is left as it was.
        const float x = Float(r.V()), y = Float(r.V());
        Step("stop");
        if (m_entered && std::isfinite(x) && std::isfinite(y)) {
            m_playerX = x;
            m_playerY = y;
            m_playerMs = nowMs;
            m_walking = false;
            SendPlayer(conn);
        }
        return true;
    }
    case C_ROTATE: Step("rotate"); return true;
    default: {
        const auto step = [this](const std::string& seen) { Step(seen); };
        // The first service to return true ends the chain, so the order decides between services
        // that would take the same message. Several may share an id: m_vendor2 takes 0x41 only for
        // kinds it knows and returns false for the rest, which lets the later ones see it. A new
        // service must do the same. When none takes the message, the result is false.
        return SelectAnswer(msg, step) || m_travel.Answer(msg, step) || CompassAnswer(conn, msg, WORLD_PLAYER, step) ||
               m_cinematics.Answer(conn, msg, step) || m_items.Answer(conn, msg, step) ||
               m_skills.Answer(conn, msg, step) || m_buffs.Answer(conn, msg, step) || m_skillMon.Answer(msg, step) ||
               m_attribs.Answer(conn, msg, step) || m_titles.Answer(conn, msg, step) ||
               m_acquire.Answer(conn, msg, &m_skills, step) ||
               TemplatesAnswer(conn, msg, WORLD_AGENT_PLAYER, PROFESSION, &m_skills, step, m_ownParty.HeroProfessions()) ||
               ChatAnswer(conn, msg, WORLD_PLAYER, step) || m_quests.Answer(conn, msg, step) || m_books.Answer(conn, msg, step) ||
               m_guild.Answer(conn, msg, step) || m_tournaments.Answer(conn, msg, step) ||
               m_crafter.Answer(conn, msg, step) || FeatAnswer(conn, msg, step) || m_pvpItems.Answer(conn, msg, step) ||
               m_ownParty.Answer(conn, msg, step) || m_search.Answer(conn, msg, step) || m_gathering.Answer(conn, msg, step) ||
               m_forming.Answer(conn, msg, step) || m_vendor2.Answer(conn, msg, step) || m_guildMaster.Answer(conn, msg, step) ||
               m_trade.Answer(conn, msg, step) || m_merchant.Answer(conn, msg, step) || m_mercenaries.Answer(conn, msg, step) ||
               ObserveAnswer(conn, msg, step, [&] { Observed(conn); }) ||
               NpcAnswer(msg, step);
    }
    }
}

}  // namespace standin
