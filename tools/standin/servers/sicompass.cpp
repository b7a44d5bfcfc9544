/*
 * Handles the compass messages: it registers their rows, builds the server's messages and answers
 * the client's. CompassAnswer turns a hero order into a flag message and a drawn stroke into the
 * same stroke under the player's id. Coordinates travel as the raw 32 bits of a float, so those
 * the client sends can be passed on without conversion. The messages have fixed lengths, and
 * unused places are still written.
 */
#include "tools/standin/servers/sicompass.h"
#include "tools/standin/servers/siheroflag.h"
#include "tools/standin/simsgsend.h"

#include <cstring>

namespace standin {
namespace {

enum : uint32_t {
    C_HERO_MOVE_TO_POINT = 0x1e,    // hero agent, x (f32), y (f32), plane, extra
    C_HEROES_MOVE_TO_POINT = 0x1f,  // x (f32), y (f32), plane, extra
    C_DRAW_MINIMAP = 0x31,          // stroke, knot count, 16 knots
    S_MINIMAP_STROKE = 0x1e4,       // owner, stroke, knot count, 16 knots
    S_HEROES = 0x1d9,               // count, COMPASS_HEROES x {hero, agent}
    S_QUEST_LOCATION = 0x1da,       // challenge, x (f32), y (f32)
};
const uint32_t v = MSG_FIELD_U32;

}  // namespace

void CompassClientDefs(Defs* defs) {
    const uint32_t hero[] = {C_HERO_MOVE_TO_POINT, v, v, v, v, v};
    const uint32_t heroes[] = {C_HEROES_MOVE_TO_POINT, v, v, v, v};
    // The id is the first entry, and the loop fills the rest: with 16 knots the row has 19
    // entries. The server's stroke row has 20, as it also names the owner.
    uint32_t draw[3 + COMPASS_KNOTS] = {C_DRAW_MINIMAP};
    for (unsigned i = 1; i < 3 + COMPASS_KNOTS; ++i)
        draw[i] = v;
    defs->Add(hero, 6);
    defs->Add(heroes, 5);
    defs->Add(draw, 3 + COMPASS_KNOTS);
}

void CompassServerDefs(Defs* defs) {
    uint32_t stroke[4 + COMPASS_KNOTS] = {S_MINIMAP_STROKE};
    for (unsigned i = 1; i < 4 + COMPASS_KNOTS; ++i)
        stroke[i] = v;
    defs->Add(stroke, 4 + COMPASS_KNOTS);
    uint32_t heroes[2 + 2 * COMPASS_HEROES] = {S_HEROES};
    for (unsigned i = 1; i < 2 + 2 * COMPASS_HEROES; ++i)
        heroes[i] = v;
    defs->Add(heroes, 2 + 2 * COMPASS_HEROES);
    const uint32_t quest[] = {S_QUEST_LOCATION, v, v, v};
    defs->Add(quest, 4);
    // CompassAnswer replies with flag messages, so their rows are registered along with the
    // compass's own.
    HeroFlagServerDefs(defs);
}

MsgBuilder CompassQuestLocation(uint32_t challenge, float x, float y) {
    uint32_t bits[2];
    memcpy(&bits[0], &x, 4);
    memcpy(&bits[1], &y, 4);
    return MsgBuilder(S_QUEST_LOCATION).V(challenge).V(bits[0]).V(bits[1]);
}

// Writes eight pairs whatever the list's length: two heroes give a count of 2, their two pairs and
// six pairs of zeros. The list must hold at most COMPASS_HEROES entries, since the count is its
// own size.
MsgBuilder CompassHeroes(const std::vector<std::pair<uint32_t, uint32_t>>& heroes) {
    MsgBuilder b(S_HEROES);
    b.V((uint32_t)heroes.size());
    for (unsigned i = 0; i < COMPASS_HEROES; ++i)
        b.V(i < heroes.size() ? heroes[i].first : 0).V(i < heroes.size() ? heroes[i].second : 0);
    return b;
}

// The array parameter is really a pointer, and all 16 knots are read from it even when count is
// smaller.
MsgBuilder CompassStroke(uint32_t owner, uint32_t stroke, uint32_t count, const uint32_t knots[COMPASS_KNOTS]) {
    MsgBuilder b(S_MINIMAP_STROKE);
    b.V(owner).V(stroke).V(count);
    for (unsigned i = 0; i < COMPASS_KNOTS; ++i)
        b.V(knots[i]);
    return b;
}

bool CompassAnswer(Conn* conn, const Message& msg, uint32_t player, const std::function<void(const std::string&)>& step) {
    MsgReader r(msg.memory);
    switch (msg.id) {
    case C_HERO_MOVE_TO_POINT: {
        // The order stands: its flag confirmed where it was planted.
        const uint32_t agent = r.V(), x = r.V(), y = r.V(), plane = r.V();
        const MsgBuilder flag = HeroFlag(agent, x, y, plane);
        conn->Send(flag.Ptr(), flag.Size());
        step("hero flag");
        return true;
    }
    // Declarators are initialized from left to right, so these reads follow the order of the
    // message's fields; the trailing extra word is left unread.
    case C_HEROES_MOVE_TO_POINT: {
        const uint32_t x = r.V(), y = r.V(), plane = r.V();
        const MsgBuilder flag = HeroesFlag(x, y, plane);
        conn->Send(flag.Ptr(), flag.Size());
        step("heroes flag");
        return true;
    }
    case C_DRAW_MINIMAP: {
        const uint32_t stroke = r.V(), count = r.V();
        uint32_t knots[COMPASS_KNOTS];
        for (uint32_t& knot : knots)
            knot = r.V();
        step("minimap stroke");
        // A count of 16 is still echoed; a larger one is noted and taken, but nothing goes back.
        if (count <= COMPASS_KNOTS) {
            const MsgBuilder echo = CompassStroke(player, stroke, count, knots);
            conn->Send(echo.Ptr(), echo.Size());
        }
        return true;
    }
    default: return false;
    }
}

}  // namespace standin
