/*
 * Opens the roster with one mercenary already in it and answers the client's requests to make or
 * release others. Open sends the features, then slot 0's hero data and look, and the open message
 * last. Answer keeps no record of which heroes are mercenaries: each reply follows from the
 * request's own words, so a repeated request gets the same reply.
 */
#include "tools/standin/servers/simercenary.h"

#include <iterator>

#include "tools/standin/servers/sifeatures.h"
#include "tools/standin/servers/siguild.h"
#include "tools/standin/servers/siheroes.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t { C_MERCENARY = 0x5c, S_MERCENARY_LOOK = 0x3c0, S_OPEN_MERCENARIES = 0x3c1 };
const uint32_t v = MSG_FIELD_U32;
// Exclusive end: the eight heroes 30 to 37 pass the range check in Answer.
const uint32_t HEROES_END = MERCENARY_FIRST_HERO + 8;
const uint32_t FEATURES[] = {119, 120, 121};
// The looks: appearance words as the road's characters have them (face,
// profession << 16, sex << 26), without equipment models.
const uint32_t BRANNOC_LOOK = 2 | 1 << 16 | 1 << 26, PLAYER_LOOK = 1 | 2 << 16;

MsgBuilder Look(uint32_t hero, uint32_t appearance) {
    MsgBuilder b(S_MERCENARY_LOOK);
    b.V(hero).V(appearance);
    // Ten zeros for the models and colours, which with hero and appearance make the definition's
    // twelve words.
    for (unsigned i = 0; i < 10; ++i)
        b.V(0);
    return b;
}

}  // namespace

void MercenaryServerDefs(Defs* defs) {
    const uint32_t look[] = {S_MERCENARY_LOOK, v, v, v, v, v, v, v, v, v, v, v, v};
    const uint32_t open[] = {S_OPEN_MERCENARIES};
    defs->Add(look, (unsigned)std::size(look));
    defs->Add(open, 1);
}

void MercenaryClientDefs(Defs* defs) {
    const uint32_t request[] = {C_MERCENARY, v, v, v};
    defs->Add(request, (unsigned)std::size(request));
}

void Mercenaries::Open(Conn* conn) {
    for (uint32_t feature : FEATURES)
        Send(conn, FeatureMsg(feature, FEATURE_SLOT_COUNT, 1));
    Send(conn, SearchHeroData(MERCENARY_FIRST_HERO, 0, 20, 1, 0, L"Brannoc Vale"));
    Send(conn, Look(MERCENARY_FIRST_HERO, BRANNOC_LOOK));
    Send(conn, MsgBuilder(S_OPEN_MERCENARIES));
}

bool Mercenaries::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    if (msg.id != C_MERCENARY)
        return false;
    MsgReader r(msg.memory);
    const uint32_t hero = r.V(), enable = r.V(), chatter = r.V();
    step(enable ? "mercenary create " + std::to_string(hero) + " " + std::to_string(chatter)
                : "mercenary release " + std::to_string(hero));
    // The step is already noted here, so a hero outside the slots shows up in the steps but gets
    // no messages; true still marks the request as handled.
    if (hero < MERCENARY_FIRST_HERO || hero >= HEROES_END)
        return true;
    if (enable)
        Send(conn, SearchHeroData(hero, 0, 20, 2, 0, GUILD_PLAYER_NAME));
    Send(conn, Look(hero, enable ? PLAYER_LOOK : 0));
    return true;
}

}  // namespace standin
