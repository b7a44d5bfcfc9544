/*
 * Plays a crafter and a collector for a test. Ask and AskCollector only set flags; Tick, called
 * repeatedly, makes each offer once when the player has entered, sending the items before the
 * offer that names them. Answer then takes the client's transaction, removes what was given,
 * places the result and reports the transaction done. The gold balance is set when the crafter's
 * offer is made and lowered by each craft.
 */
#include "tools/standin/servers/sicrafter.h"

#include <iterator>
#include <vector>

#include "tools/standin/servers/siitem.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_TRANSACT = 0x50,
    C_TRANSACT_QUANTITIES = 0x53,
    S_PLACE = 0x234,
    S_REMOVE = 0x236,
    S_GOLD = 0x237,
    S_TRANSACT_DONE = 0xcd,
    S_VENDOR_OFFER = 0x299,
    S_ITEM_FORMULA = 0x320,
    S_ITEM_ELEMENT = 0x321,
    S_ITEM_KIND = 0x322,
};
const uint32_t v = MSG_FIELD_U32;
const uint32_t SERVICE_COLLECT = 2, SERVICE_CRAFT = 3, TYPE_MATERIAL = 11, TYPE_HELM = 16, TYPE_CHEST = 7;
const uint32_t ICON_HELM = ITEM_ICON_FILE_FIRST + 1, ICON_WOOL = ITEM_ICON_FILE_FIRST + 2,
               ICON_HAUBERK = ITEM_ICON_FILE_FIRST + 5;
const uint32_t ICON_DYE = ITEM_ICON_FILE_FIRST + 4;
// Crafter stacks take slots 10 to 12 and the crafted helm 13; collector stacks take 14 to 16 and
// the reward 18, so both can be offered in one session without sharing a slot.
const uint32_t BACKPACK_SLOT = 0, FIRST_FREE = 10, COLLECTOR_FIRST_FREE = 14;
const unsigned TRANSACT_ITEMS = 16, FORMULA_ELEMENTS = 4;

// first is 1 for an offer that opens a conversation and 0 for one that continues it. data carries
// the collector's sample item and is 0 for a crafter. The item list is padded with zeros to 16
// entries.
void Offer(Conn* conn, uint32_t service, uint32_t agent, uint32_t first, uint32_t data,
           const std::vector<uint32_t>& items) {
    MsgBuilder offer(S_VENDOR_OFFER);
    offer.V(service).V(agent).V(0).V(first).V(data).V(0).V((uint32_t)items.size());
    for (unsigned i = 0; i < TRANSACT_ITEMS; ++i)
        offer.V(i < items.size() ? items[i] : 0);
    Send(conn, offer);
}

}  // namespace

void CrafterServerDefs(Defs* defs) {
    // The id, five single values and four pairs of element and count make 14 entries, which is
    // what Tick writes: it uses one pair and fills the other three with zeros.
    std::vector<uint32_t> formula = {S_ITEM_FORMULA, v, v, v, v, v};
    formula.insert(formula.end(), 2 * FORMULA_ELEMENTS, v);
    defs->Add(formula.data(), (unsigned)formula.size());
    for (uint32_t id : {S_ITEM_ELEMENT, S_ITEM_KIND}) {
        const uint32_t row[] = {id, v, v};
        defs->Add(row, (unsigned)std::size(row));
    }
}

void Crafter::OfferCollector(Conn* conn, uint32_t agent) {
    // Set before anything is sent, so later ticks do not repeat the offer.
    m_collectorOffered = true;
    ItemSendKnown(conn, COLLECTOR_SAMPLE, TYPE_MATERIAL, COLLECTOR_NEEDED, ICON_DYE);
    Send(conn, MsgBuilder(S_ITEM_KIND).V(COLLECTOR_SAMPLE).V(COLLECTOR_KIND));
    for (unsigned i = 0; i < std::size(COLLECTOR_STACKS); ++i) {
        ItemSendKnown(conn, COLLECTOR_STACKS[i], TYPE_MATERIAL, COLLECTOR_STACK_QUANTITIES[i], ICON_DYE);
        Send(conn, MsgBuilder(S_ITEM_KIND).V(COLLECTOR_STACKS[i]).V(COLLECTOR_KIND));
        Send(conn, MsgBuilder(S_PLACE).V(COLLECTOR_STACKS[i]).V(BACKPACK_SLOT).V(COLLECTOR_FIRST_FREE + i));
    }
    ItemSendKnown(conn, COLLECTOR_REWARDS[0], TYPE_HELM, 1, ICON_HELM);
    ItemSendKnown(conn, COLLECTOR_REWARDS[1], TYPE_CHEST, 1, ICON_HAUBERK);
    Offer(conn, SERVICE_COLLECT, agent, 1, COLLECTOR_SAMPLE, {COLLECTOR_REWARDS[0], COLLECTOR_REWARDS[1]});
}

// The two requests are independent. When both are waiting on the same tick, the collector's offer
// goes out first and the crafter's after it.
void Crafter::Tick(Conn* conn, bool entered, uint32_t agent, const std::function<void(const std::string&)>& step) {
    if (m_collectorAsked && !m_collectorOffered && entered) {
        OfferCollector(conn, agent);
        step("collector offered");
    }
    if (!m_asked || m_offered || !entered)
        return;
    m_offered = true;
    m_carried = ITEM_GOLD_CARRIED;
    for (unsigned i = 0; i < std::size(CRAFTER_STACKS); ++i) {
        ItemSendKnown(conn, CRAFTER_STACKS[i], TYPE_MATERIAL, CRAFTER_STACK_QUANTITIES[i], ICON_WOOL);
        Send(conn, MsgBuilder(S_ITEM_ELEMENT).V(CRAFTER_STACKS[i]).V(CRAFTER_ELEMENT));
        Send(conn, MsgBuilder(S_PLACE).V(CRAFTER_STACKS[i]).V(BACKPACK_SLOT).V(FIRST_FREE + i));
    }
    ItemSendKnown(conn, CRAFTER_ITEM_HELM, TYPE_HELM, 1, ICON_HELM);
    ItemSendKnown(conn, CRAFTER_ITEM_PLAIN, TYPE_CHEST, 1, ICON_HAUBERK);
    MsgBuilder formula(S_ITEM_FORMULA);
    formula.V(CRAFTER_ITEM_HELM).V(CRAFTER_MULTIPLIER).V(CRAFTER_GOLD).V(0).V(1).V(CRAFTER_ELEMENT).V(CRAFTER_COUNT);
    for (unsigned i = 1; i < FORMULA_ELEMENTS; ++i)
        formula.V(0).V(0);
    Send(conn, formula);
    Offer(conn, SERVICE_CRAFT, agent, 1, 0, {CRAFTER_ITEM_HELM, CRAFTER_ITEM_PLAIN});
    // Continues the conversation just opened, this time with the helm alone.
    Offer(conn, SERVICE_CRAFT, agent, 0, 0, {CRAFTER_ITEM_HELM});
    step("crafter offered");
}

bool Crafter::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    if (msg.id != C_TRANSACT && msg.id != C_TRANSACT_QUANTITIES)
        return false;
    MsgReader r(msg.memory);
    const uint32_t kind = r.V(), gold = r.V(), given = r.V();
    if (kind != SERVICE_CRAFT && kind != SERVICE_COLLECT)
        return false;  // the merchant's
    std::vector<uint32_t> ids;
    // All 16 places are read even if fewer are in use, because the fields after them can only be
    // reached that way. The list is then cut to the given count, itself held to 16.
    for (unsigned i = 0; i < TRANSACT_ITEMS; ++i)
        ids.push_back(r.V());
    ids.resize(given < TRANSACT_ITEMS ? given : TRANSACT_ITEMS);
    std::vector<uint8_t> quantities;
    // Only this message has the quantity bytes, and they lie between the ids and the closing
    // words, so they must be read here. For the other message the list stays empty and the step
    // text leaves out the " x" parts.
    if (msg.id == C_TRANSACT_QUANTITIES)
        quantities = r.B(TRANSACT_ITEMS);
    // Two words are read and dropped to reach the item.
    r.V();
    r.V();
    const uint32_t item = r.V();
    if (kind == SERVICE_COLLECT) {
        std::string seen = "collector collect " + std::to_string(item) + " from";
        for (size_t i = 0; i < ids.size(); ++i)
            seen += " " + std::to_string(ids[i]) + (i < quantities.size() ? " x" + std::to_string(quantities[i]) : "");
        step(seen);
        // The listed stacks are removed whole; the quantities serve only the step text.
        for (uint32_t id : ids)
            Send(conn, MsgBuilder(S_REMOVE).V(id));
        // The reward placed is the item the client named, whereas a craft places CRAFTER_CRAFTED
        // whatever was named.
        Send(conn, MsgBuilder(S_PLACE).V(item).V(BACKPACK_SLOT).V(COLLECTOR_FIRST_FREE + 4));
        Send(conn, MsgBuilder(S_TRANSACT_DONE).V(kind));
        return true;
    }
    std::string seen = "crafter craft " + std::to_string(item) + " from";
    for (uint32_t id : ids)
        seen += " " + std::to_string(id);
    step(seen + " for " + std::to_string(gold));
    for (uint32_t id : ids)
        Send(conn, MsgBuilder(S_REMOVE).V(id));
    // Stops at 0, since the unsigned subtraction would otherwise wrap to a huge balance when the
    // price exceeds what is carried.
    m_carried = gold < m_carried ? m_carried - gold : 0;
    Send(conn, MsgBuilder(S_GOLD).V(m_carried).V(ITEM_GOLD_STORED));
    ItemSendKnown(conn, CRAFTER_CRAFTED, TYPE_HELM, 1, ICON_HELM);
    Send(conn, MsgBuilder(S_PLACE).V(CRAFTER_CRAFTED).V(BACKPACK_SLOT).V(FIRST_FREE + (uint32_t)std::size(CRAFTER_STACKS)));
    Send(conn, MsgBuilder(S_TRANSACT_DONE).V(kind));
    return true;
}

}  // namespace standin
