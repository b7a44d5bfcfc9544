/*
 * Plays a guild master for a test. Ask stores a stage number, the next Tick sends that stage's
 * gold, statistics or items and its conversation offer, and Answer handles what the client sends
 * back. The gold and points left by Answer live on in the object, so a later stage starts from
 * what earlier requests spent. This purse is separate from the one ItemInventory keeps.
 */
#include "tools/standin/servers/siguildsvc.h"

#include <iterator>

#include "tools/standin/servers/sibuff.h"
#include "tools/standin/servers/siguild.h"
#include "tools/standin/servers/siitem.h"
#include "tools/standin/servers/sitags.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_SERVICE_BUY = 0x3a,
    C_ADJUST_FACTION = 0x3b,
    C_GUILD_REGISTER = 0x3c,
    C_GUILD_TABARD = 0x3e,
    S_TRANSACT_DONE = 0xcd,
    S_GOLD = 0x237,
    S_VENDOR_OFFER = 0x299,
    S_OWNER_NAME = 0x410,
    C_TRANSACT = 0x50,
};
const uint32_t v = MSG_FIELD_U32;
const uint32_t KIND_CUSTOMIZE = 4, KIND_SERVICES = 5, KIND_FACTION = 6, KIND_REGISTER = 8, KIND_TABARD = 9;
const uint32_t STAT_FACTION_0 = 1, STAT_FACTION_1 = 3, BAD_FACTION = 7;
const unsigned IDS = 16, NAME_ROOM = 32, TAG_ROOM = 6, TABARD_WORDS = 7, OWNER_ROOM = 22;
const uint32_t FLAG_CUSTOMIZABLE = 0x2000000;

// An offer is seven values, the fourth fixed at 1 and the seventh at 0, then IDS zeros: 23 values
// after the message number. The count has to match the layout registered for 0x299.
void Offer(Conn* conn, uint32_t kind, uint32_t agent, uint32_t value, uint32_t data0, uint32_t data1) {
    MsgBuilder offer(S_VENDOR_OFFER);
    offer.V(kind).V(agent).V(value).V(1).V(data0).V(data1).V(0);
    for (unsigned i = 0; i < IDS; ++i)
        offer.V(0);
    Send(conn, offer);
}

}  // namespace

void GuildServiceClientDefs(Defs* defs) {
    // One number and three values, then IDS more values: 20 entries, counted from the vector so
    // that a change of IDS carries through.
    std::vector<uint32_t> buy = {C_SERVICE_BUY, v, v, v};
    buy.insert(buy.end(), IDS, v);
    const uint32_t faction[] = {C_ADJUST_FACTION, v, v, v};
    const uint32_t reg[] = {C_GUILD_REGISTER, v, MsgFieldText(NAME_ROOM), MsgFieldText(TAG_ROOM)};
    std::vector<uint32_t> tabard = {C_GUILD_TABARD, v};
    tabard.insert(tabard.end(), TABARD_WORDS, v);
    defs->Add(buy.data(), (unsigned)buy.size());
    defs->Add(faction, (unsigned)std::size(faction));
    defs->Add(reg, (unsigned)std::size(reg));
    defs->Add(tabard.data(), (unsigned)tabard.size());
}

void GuildServiceServerDefs(Defs* defs) {
    // Only the owner's name is laid out here. The gold message 0x237, which Tick and Answer also
    // send, gets its layout from ItemServerDefs.
    const uint32_t owner[] = {S_OWNER_NAME, v, MsgFieldText(OWNER_ROOM)};
    defs->Add(owner, (unsigned)std::size(owner));
}

void GuildMaster::Tick(Conn* conn, bool entered, uint32_t agent, uint32_t player,
                       const std::function<void(const std::string&)>& step) {
    // A stage goes out once, and only when its number is above the last one sent: asking for 2
    // after 3 sends nothing, and asking for 1 and then 4 before a tick sends 4 alone.
    if (!entered || m_asked <= m_offered)
        return;
    m_offered = m_asked;
    switch (m_offered) {
    case 1:
        Send(conn, MsgBuilder(S_GOLD).V(m_gold).V(ITEM_GOLD_STORED));
        // Both data words are masks with one bit per service number: services 1, 3, 6 and 9 give
        // 0x24a, and the owned service 6 gives 0x40. The other kinds use these words differently;
        // a faction offer puts the faction's number in the first.
        Offer(conn, KIND_SERVICES, agent, 0, GUILD_SVC_OFFERED, GUILD_SVC_OWNED);
        step("guild services offered");
        break;
    case 2:
        Send(conn, TagsPlayer(player, 1, GUILD_PLAYER_NAME));
        Send(conn, BuffStat(STAT_FACTION_0, 0));
        Send(conn, BuffStat(STAT_FACTION_1, m_points));
        Offer(conn, KIND_FACTION, agent, 0, BAD_FACTION, 0);
        Offer(conn, KIND_FACTION, agent, 0, 1, 0);
        step("guild faction offered");
        break;
    case 3:
        Send(conn, MsgBuilder(S_GOLD).V(m_gold).V(ITEM_GOLD_STORED));
        Offer(conn, KIND_REGISTER, agent, GUILD_REGISTER_COST, 0, 0);
        step("guild register offered");
        break;
    case 4:
        Send(conn, MsgBuilder(S_GOLD).V(m_gold).V(ITEM_GOLD_STORED));
        Offer(conn, KIND_TABARD, agent, GUILD_TABARD_COST, 0, 0);
        step("guild tabard offered");
        break;
    case 5:
        // Ids, types, quantities and icons repeat the starting rows of ItemInventory, so that the
        // flag is what changes; keep the two in step.
        ItemSendKnown(conn, ITEM_SWORD, 2, 1, ITEM_ICON_FILE_FIRST, FLAG_CUSTOMIZABLE);
        ItemSendKnown(conn, ITEM_HELM, 16, 1, ITEM_ICON_FILE_FIRST + 1, FLAG_CUSTOMIZABLE);
        ItemSendKnown(conn, ITEM_STACK, 11, 20, ITEM_ICON_FILE_FIRST + 2, FLAG_CUSTOMIZABLE);
        Send(conn, MsgBuilder(S_OWNER_NAME).V(ITEM_HELM).S(GUILD_PLAYER_NAME, OWNER_ROOM));
        Offer(conn, KIND_CUSTOMIZE, agent, GUILD_CUSTOMIZE_PRICE, 0, 0);
        step("customizer offered");
        break;
    default: break;
    }
}

// Each request that is taken ends with 0xcd carrying the kind of the offer it belongs to.
bool GuildMaster::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    MsgReader r(msg.memory);
    switch (msg.id) {
    case C_SERVICE_BUY: {
        const uint32_t service = r.V(), gold = r.V();
        step("guild service " + std::to_string(service) + " for " + std::to_string(gold));
        // Too high a price empties the purse instead of wrapping below zero: 60000 less 50000
        // leaves 10000, and a second 50000 leaves 0.
        m_gold = gold < m_gold ? m_gold - gold : 0;
        Send(conn, MsgBuilder(S_GOLD).V(m_gold).V(ITEM_GOLD_STORED));
        Send(conn, MsgBuilder(S_TRANSACT_DONE).V(KIND_SERVICES));
        return true;
    }
    case C_ADJUST_FACTION: {
        // The first value is skipped, so that the next two reads land on the faction and the
        // amount.
        r.V();
        const uint32_t faction = r.V(), amount = r.V();
        step("guild faction " + std::to_string(faction) + " " + std::to_string(amount));
        m_points = amount < m_points ? m_points - amount : 0;
        Send(conn, BuffStat(faction ? STAT_FACTION_1 : STAT_FACTION_0, m_points));
        Send(conn, MsgBuilder(S_TRANSACT_DONE).V(KIND_FACTION));
        return true;
    }
    case C_GUILD_REGISTER: {
        // The cost is only written into the step; m_gold stays as it is, for a tabard too.
        const uint32_t cost = r.V();
        const std::wstring name = r.S(NAME_ROOM), tag = r.S(TAG_ROOM);
        step("guild register " + Narrow(name) + " [" + Narrow(tag) + "] for " + std::to_string(cost));
        Send(conn, MsgBuilder(S_TRANSACT_DONE).V(KIND_REGISTER));
        return true;
    }
    case C_TRANSACT: {
        const uint32_t kind = r.V(), gold = r.V(), count = r.V(), item = r.V();
        // This test comes before any step or change of gold, so a transaction of another kind is
        // passed on untouched.
        if (kind != KIND_CUSTOMIZE)
            return false;  // the merchant's
        // The item is named only when exactly one is given; with any other count the step reads
        // "customize 0 for 250".
        step("customize " + std::to_string(count == 1 ? item : 0) + " for " + std::to_string(gold));
        m_gold = gold < m_gold ? m_gold - gold : 0;
        Send(conn, MsgBuilder(S_GOLD).V(m_gold).V(ITEM_GOLD_STORED));
        Send(conn, MsgBuilder(S_OWNER_NAME).V(item).S(GUILD_PLAYER_NAME, OWNER_ROOM));
        Send(conn, MsgBuilder(S_TRANSACT_DONE).V(KIND_CUSTOMIZE));
        return true;
    }
    case C_GUILD_TABARD: {
        const uint32_t cost = r.V();
        std::string words;
        // Each word brings its own leading space, so the step reads "guild tabard for 5000: 1 2 3
        // 4 5 6 7".
        for (unsigned i = 0; i < TABARD_WORDS; ++i)
            words += " " + std::to_string(r.V());
        step("guild tabard for " + std::to_string(cost) + ":" + words);
        Send(conn, MsgBuilder(S_TRANSACT_DONE).V(KIND_TABARD));
        return true;
    }
    default: return false;
    }
}

}  // namespace standin
