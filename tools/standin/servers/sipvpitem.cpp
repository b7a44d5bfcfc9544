/*
 * Keeps, for each inventory number, a short list of created items and answers both requests with
 * that list as a record of fixed size. A creation is read, noted as a step, checked, perhaps
 * stored, and then answered by SendRecord whether or not it was stored. The PvP flag and the
 * unlocks are apart from this and go out once, after AskPvp.
 */
#include "tools/standin/servers/sipvpitem.h"

#include <iterator>

#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_PVP_EQUIPMENT = 0x8b,    // inventory
    C_CREATE_PVP_ITEM = 0x8c,  // inventory, index, upgrade count, 3 upgrades (16 bits), slot, colour, last
    S_PVP_EQUIPMENT = 0x418,   // inventory, count, 7 x {slot, index, upgrade count, 3 upgrades, colour}
    S_PVP_UNLOCKS = 0x419,     // word count, 13 words
    S_PLAYER_FLAGS = 0x3b0,    // player, flags
};
const uint32_t PLAYER_FLAG_PVP = 0x800;
const unsigned UNLOCK_WORDS = 13;
// Bit n stands for upgrade n: 2 + 4 + 16 = 22, with bit 3 left clear.
const uint32_t UNLOCKED = 1u << 1 | 1u << 2 | 1u << 4;
const uint32_t v = MSG_FIELD_U32;
const uint32_t h = 4 | 2 << 8;
const unsigned ENTRIES = 7, SLOTS = 9, ITEMS = 340, UNLOCKS = 390, COLOURS = 14;

}  // namespace

void PvpItemClientDefs(Defs* defs) {
    const uint32_t reset[] = {C_PVP_EQUIPMENT, v};
    const uint32_t create[] = {C_CREATE_PVP_ITEM, v, v, v, h, h, h, v, v, v};
    defs->Add(reset, (unsigned)std::size(reset));
    defs->Add(create, (unsigned)std::size(create));
}

void PvpItemServerDefs(Defs* defs) {
    // The message number, inventory and count, then 7 entries of 7 words: 52 in all. Another field
    // in an entry changes this size and SendRecord together.
    uint32_t record[1 + 2 + ENTRIES * 7];
    record[0] = S_PVP_EQUIPMENT;
    for (unsigned i = 1; i < std::size(record); ++i)
        record[i] = v;
    defs->Add(record, (unsigned)std::size(record));
    uint32_t unlocks[2 + UNLOCK_WORDS];
    unlocks[0] = S_PVP_UNLOCKS;
    for (unsigned i = 1; i < std::size(unlocks); ++i)
        unlocks[i] = v;
    defs->Add(unlocks, (unsigned)std::size(unlocks));
    const uint32_t flags[] = {S_PLAYER_FLAGS, v, v};
    defs->Add(flags, (unsigned)std::size(flags));
}

void PvpArmoury::Send(Conn* conn, uint32_t player, const std::function<void(const std::string&)>& step) {
    // The caller may come here again and again: nothing happens before AskPvp, and nothing more
    // after the first sending.
    if (!m_pvpAsked || m_pvpSent)
        return;
    m_pvpSent = true;
    standin::Send(conn, MsgBuilder(S_PLAYER_FLAGS).V(player).V(PLAYER_FLAG_PVP));
    MsgBuilder unlocks(S_PVP_UNLOCKS);
    // The count says that one word matters, yet all 13 are written, since the layout has no
    // optional words.
    unlocks.V(1);
    for (unsigned i = 0; i < UNLOCK_WORDS; ++i)
        unlocks.V(i == 0 ? UNLOCKED : 0);
    standin::Send(conn, unlocks);
    step("pvp character");
}

void PvpArmoury::SendRecord(Conn* conn, uint32_t inventory) const {
    const auto found = m_records.find(inventory);
    // A named empty list, so that the reference below has something to bind to that lives until
    // the end of the method. An inventory without items is looked up with find and so gets no
    // entry in the map.
    const std::vector<Entry> none;
    const std::vector<Entry>& entries = found == m_records.end() ? none : found->second;
    MsgBuilder m(S_PVP_EQUIPMENT);
    m.V(inventory).V((uint32_t)entries.size());
    for (unsigned i = 0; i < ENTRIES; ++i) {
        // Entries past the count go out as zeros. With two items stored, the count is 2 and five
        // zero entries follow.
        const Entry e = i < entries.size() ? entries[i] : Entry{};
        m.V(e.slot).V(e.index).V(e.upgradeCount).V(e.upgrades[0]).V(e.upgrades[1]).V(e.upgrades[2]).V(e.colour);
    }
    standin::Send(conn, m);
}

bool PvpArmoury::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    if (msg.id != C_PVP_EQUIPMENT && msg.id != C_CREATE_PVP_ITEM)
        return false;
    MsgReader r(msg.memory);
    const uint32_t inventory = r.V();
    if (msg.id == C_PVP_EQUIPMENT) {
        step("pvp equipment " + std::to_string(inventory));
        SendRecord(conn, inventory);
        return true;
    }
    // The fields are read in the order of the message, which is not that of the struct: slot comes
    // after the upgrades here.
    Entry e = {};
    e.index = r.V();
    e.upgradeCount = r.V();
    for (uint32_t& upgrade : e.upgrades)
        upgrade = r.V();
    e.slot = r.V();
    e.colour = r.V();
    const uint32_t last = r.V();
    std::string seen = "pvp create " + std::to_string(inventory) + " item " + std::to_string(e.index) + " upgrades";
    for (unsigned i = 0; i < 3; ++i)
        seen += " " + std::to_string(e.upgrades[i]);
    seen += " colour " + std::to_string(e.colour) + " slot " + std::to_string(e.slot) + " last " + std::to_string(last);
    step(seen);
    // Slot 9 passes, being the inventory itself, while index 340 and colour 14 are the first ones
    // refused. The upgrade count must be tested before the loop below, which uses it to index an
    // array of three.
    bool valid = inventory && e.index < ITEMS && e.upgradeCount <= 3 && e.slot <= SLOTS && e.colour < COLOURS;
    // Only the upgrades counted are checked: with a count of 1, the second and third may hold
    // anything.
    for (unsigned i = 0; valid && i < e.upgradeCount; ++i)
        valid = e.upgrades[i] < UNLOCKS;
    // The map entry is made only here, so a refused creation leaves no empty list behind.
    if (valid && e.slot < SLOTS) {
        std::vector<Entry>& entries = m_records[inventory];
        bool replaced = false;
        for (Entry& old : entries)
            if (old.slot == e.slot) {
                // Replacing in place keeps one entry to a slot and the order of the record.
                old = e;
                replaced = true;
            }
        // There are nine slots but room for seven entries, so an eighth slot is not stored and the
        // record goes out as it was.
        if (!replaced && entries.size() < ENTRIES)
            entries.push_back(e);
    }
    SendRecord(conn, inventory);
    return true;
}

}  // namespace standin
