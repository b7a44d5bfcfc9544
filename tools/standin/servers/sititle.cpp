/*
 * Sends the player's titles once and then answers requests to display or hide one. Give sends the
 * tiers, the titles and the displayed tier, and keeps the player that Answer names in its replies,
 * so Give has to come first.
 */
#include "tools/standin/servers/sititle.h"

#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_DISPLAY = 0x5e,    // title
    C_HIDE = 0x5f,
    S_TIER = 0x20a,       // tier, flags, rank, points, name text, female name text
    S_TITLE = 0x20b,      // title, flags, points, tier, start, next tier, next points, maximum, first shown, name, description
    S_DISPLAYED = 0x20c,  // player, tier
};
const uint32_t v = MSG_FIELD_U32;

}  // namespace

MsgBuilder TitleTier(const uint32_t t[4]) {
    // t holds tier, rank, points and name text; the flags are 0, and the one name serves as both
    // the name and the female name.
    return MsgBuilder(S_TIER).V(t[0]).V(0).V(t[1]).V(t[2]).V(t[3]).V(t[3]);
}

MsgBuilder TitleRecord(const uint32_t t[9]) {
    MsgBuilder b(S_TITLE);
    for (unsigned i = 0; i < 9; ++i)
        b.V(t[i]);
    // The text ids are derived from the title number: title 5 uses the fifth id after each base.
    return b.V(TITLE_NAME_TEXTS + t[0]).V(TITLE_DESC_TEXTS + t[0]);
}

MsgBuilder TitleShown(uint32_t player, uint32_t tier) {
    return MsgBuilder(S_DISPLAYED).V(player).V(tier);
}

void TitleClientDefs(Defs* defs) {
    const uint32_t display[] = {C_DISPLAY, v};
    const uint32_t hide[] = {C_HIDE};
    defs->Add(display, 2);
    defs->Add(hide, 1);
}

void TitleServerDefs(Defs* defs) {
    const uint32_t tier[] = {S_TIER, v, v, v, v, v, v};
    const uint32_t title[] = {S_TITLE, v, v, v, v, v, v, v, v, v, v, v};
    const uint32_t displayed[] = {S_DISPLAYED, v, v};
    defs->Add(tier, 7);
    defs->Add(title, 12);
    defs->Add(displayed, 3);
}

void TitleBook::Give(Conn* conn, uint32_t player, const std::function<void(const std::string&)>& step) {
    if (m_given)
        return;
    m_given = true;
    m_player = player;
    // Tiers go out before the titles that refer to them by number.
    for (const auto& t : TITLE_TIERS_GIVEN)
        Send(conn, TitleTier(t));
    for (const auto& t : TITLES_GIVEN)
        Send(conn, TitleRecord(t));
    Send(conn, TitleShown(player, TITLE_TIER_SHOWN));
    step("titles");
}

bool TitleBook::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    if (msg.id != C_DISPLAY && msg.id != C_HIDE)
        return false;
    // Tier 0 stands for no title: it is sent on hiding, and also when the asked title is not among
    // TITLES_GIVEN.
    uint32_t tier = 0;
    if (msg.id == C_DISPLAY) {
        MsgReader r(msg.memory);
        const uint32_t title = r.V();
        step("display title " + std::to_string(title));
        for (const auto& t : TITLES_GIVEN)
            if (t[0] == title)
                tier = t[3];
    } else {
        step("hide title");
    }
    Send(conn, TitleShown(m_player, tier));
    return true;
}

}  // namespace standin
