/*
 * Serves connections on which a player creates a character. CreationSessions::Accept picks them
 * out by the map kind in their preamble and starts a Creation for each; later messages on such a
 * connection go to that object, which keeps the chosen equipment and the finished character.
 * Collect is the way out: it hands a new character to the road once and gathers the steps. A
 * session makes at most one character.
 */
#include "tools/standin/servers/sicreate.h"

#include <cstring>

#include "tools/standin/servers/siworld.h"
#include "tools/standin/siauth.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_CREATE_OPTION = 0x66,  // campaign (0 PvP), profession
    C_SLOT_COLOR = 0x74,     // equipment slot, colour
    C_CREATE = 0x91,         // name (10 words, two characters each), value (2 words)
    S_CREATE_READY = 0x1c8,       // player, agent
    S_CREATE_PROFESSION = 0x1c9,  // agent, profession
    S_CREATED = 0x1ca,  // values (4), name (10 words), value, summary bytes, summary (16 words)
    S_CREATE_FAILED = 0x1cb,  // error
    S_CREATE_ITEM = 0x1cc,    // item, equipment slot, type, dye
};
const unsigned NAME_WORDS = 10, SUMMARY_BYTES = 64;
const unsigned PROFESSIONS = 11;
const uint32_t v = MSG_FIELD_U32;
const size_t PREAMBLE_MAP_KIND = 12;  // the game connection's preamble: build, product, then the map kind

// The new character as the road's account keeps it: a GUID of its name, the
// appearance word the client sent, campaign 1, level 1.
RoadCharacter Made(const std::wstring& name, uint32_t appearance) {
    RoadCharacter c = {};
    c.name = name;
    c.guid[0] = 0xC9;
    // The first byte is fixed, and up to 15 more take the low byte of a character each, which
    // keeps the index within 16 bytes. "Bo" gives c9 42 6f and then zeros; names alike in those
    // bytes share a GUID.
    for (unsigned i = 0; i < name.size() && i < 15; ++i)
        c.guid[1 + i] = (uint8_t)name[i];
    c.appearance = appearance;
    c.chapter = 1;
    c.level = 1;
    return c;
}

}  // namespace

const wchar_t ROAD_CREATE_ACCOUNT[] = L"create@example.com";
const wchar_t CREATE_TAKEN_NAME[] = L"Taken Name";

unsigned CreateExtraSlots(const uint8_t userId[16]) {
    uint8_t id[16];
    PortalUserId(ROAD_CREATE_ACCOUNT, id);
    // memcmp returns 0 on a match, so only the creation account gets the extra slots.
    return memcmp(id, userId, 16) ? 0 : CREATE_EXTRA_SLOTS;
}

// A request for the creation map is answered with that same kind; for other requests the road's
// kind decides, not the requested one.
uint32_t CreateAnswerMapKind(uint32_t requested, uint32_t roadKind) {
    return requested == CREATE_MAP_KIND ? CREATE_MAP_KIND : roadKind;
}

bool CreateIsSession(const Conn& conn) {
    const std::vector<uint8_t> preamble = conn.Preamble();
    // The kind takes bytes 12 to 15, so a preamble shorter than 16 bytes cannot be a creation
    // session.
    if (preamble.size() < PREAMBLE_MAP_KIND + 4)
        return false;
    uint32_t kind = 0;
    for (unsigned i = 0; i < 4; ++i)
        kind |= (uint32_t)preamble[PREAMBLE_MAP_KIND + i] << (8 * i);
    return kind == CREATE_MAP_KIND;
}

void CreateClientDefs(Defs* defs) {
    const uint32_t option[] = {C_CREATE_OPTION, v, v};
    const uint32_t color[] = {C_SLOT_COLOR, v, v};
    uint32_t create[1 + NAME_WORDS + 2] = {C_CREATE};
    for (unsigned i = 1; i < 1 + NAME_WORDS + 2; ++i)
        create[i] = v;
    defs->Add(option, 3);
    defs->Add(color, 3);
    defs->Add(create, 1 + NAME_WORDS + 2);
}

void CreateServerDefs(Defs* defs) {
    const uint32_t ready[] = {S_CREATE_READY, v, v};
    const uint32_t profession[] = {S_CREATE_PROFESSION, v, v};
    const uint32_t failed[] = {S_CREATE_FAILED, v};
    // These are 32 fields: 4 values, 10 name words, 2 single words and 16 summary words. The
    // C_CREATE case of Answer writes them in this order, so both must change together.
    const unsigned CREATED_FIELDS = 4 + NAME_WORDS + 2 + SUMMARY_BYTES / 4;
    uint32_t created[1 + CREATED_FIELDS] = {S_CREATED};
    for (unsigned i = 1; i <= CREATED_FIELDS; ++i)
        created[i] = v;
    defs->Add(ready, 3);
    defs->Add(profession, 3);
    defs->Add(failed, 2);
    defs->Add(created, 1 + CREATED_FIELDS);
    const uint32_t item[] = {S_CREATE_ITEM, v, v, v, v};
    defs->Add(item, 5);
}

// Profession 3 and slot 2 give 0x5032. A slot must stay below 16 or it would run into the next
// profession's ids. The result is not 0 for the professions accepted, so an item of 0 can mean an
// empty slot.
uint32_t CreateStarterItem(uint32_t profession, uint32_t slot) {
    return 0x5000 + profession * 16 + slot;
}

uint32_t CreateStarterType(uint32_t slot) {
    // The stand-in's own: a sword in the weapon slot, armour types 30 up.
    return slot ? 30 + slot : 1;
}

MsgBuilder CreateItem(uint32_t item, uint32_t slot, uint32_t type, uint32_t dye) {
    return MsgBuilder(S_CREATE_ITEM).V(item).V(slot).V(type).V(dye);
}

// Records the item as well as sending it, because a later colour or profession change starts from
// what is stored. The slot is not checked here; callers pass one that is in range.
void Creation::Equip(Conn* conn, uint32_t slot, const Equipped& equipped) {
    m_equipment[slot] = equipped;
    Send(conn, CreateItem(equipped.item, slot, equipped.type, equipped.dye));
}

void Creation::Start(Conn* conn) {
    if (m_started)
        return;
    m_started = true;
    Step("creation");
    Send(conn, MsgBuilder(S_CREATE_READY).V(WORLD_PLAYER).V(CREATE_AGENT));
}

bool Creation::Answer(Conn* conn, const Message& msg) {
    MsgReader r(msg.memory);
    switch (msg.id) {
    case C_CREATE_OPTION: {
        const uint32_t campaign = r.V(), profession = r.V();
        Step("option " + std::to_string(campaign) + " " + std::to_string(profession));
        // Professions 1 to 10 are accepted. Others are noted and taken, but change nothing and get
        // no reply.
        if (!profession || profession >= PROFESSIONS)
            return true;
        // A new profession's starter items keep the colours the slots had.
        for (uint32_t slot : CREATE_STARTER_SLOTS)
            Equip(conn, slot, {CreateStarterItem(profession, slot), CreateStarterType(slot), m_equipment[slot].dye});
        Send(conn, MsgBuilder(S_CREATE_PROFESSION).V(CREATE_AGENT).V(profession));
        return true;
    }
    case C_SLOT_COLOR: {
        const uint32_t slot = r.V(), color = r.V();
        Step("colour " + std::to_string(slot) + " " + std::to_string(color));
        // The slot is tested before it is used as an index. A slot without an item, as before a
        // profession is chosen, is left alone.
        if (slot < CREATE_SLOTS && color < CREATE_COLORS && m_equipment[slot].item) {
            Equipped recoloured = m_equipment[slot];
            recoloured.dye = color;
            Equip(conn, slot, recoloured);
        }
        return true;
    }
    case C_CREATE: {
        // The name ends at its first zero character.
        std::wstring name;
        bool ended = false;
        // A word holds two characters, the first in the low half: "Bo" arrives as 0x006f0042. The
        // loop reads all ten words even after the name has ended, because the appearance word
        // follows them.
        for (unsigned i = 0; i < NAME_WORDS; ++i) {
            const uint32_t word = r.V();
            for (uint32_t c : {word & 0xffff, word >> 16}) {
                ended = ended || !c;
                if (!ended)
                    name.push_back((wchar_t)c);
            }
        }
        const uint32_t appearance = r.V();
        r.V();
        // A second create in the same session gets the same error as a taken name, and the first
        // character stands.
        if (name == CREATE_TAKEN_NAME || m_created) {
            Step("create refused: " + Narrow(name));
            Send(conn, MsgBuilder(S_CREATE_FAILED).V(CREATE_ERROR_NAME_TAKEN));
            return true;
        }
        Step("create " + Narrow(name));
        m_created = true;
        m_character = Made(name, appearance);
        const std::vector<uint8_t> summary = RoadSummary(m_character);
        MsgBuilder created(S_CREATED);
        for (unsigned i = 0; i < 4; ++i)
            created.V(0);
        for (unsigned i = 0; i < NAME_WORDS; ++i) {
            // Packs the name as it was read, two characters to a word with zeros past its end. The
            // cast holds each character to 16 bits, so the first cannot spill into the second's
            // half.
            const uint32_t lo = i * 2 < name.size() ? (uint16_t)name[i * 2] : 0;
            const uint32_t hi = i * 2 + 1 < name.size() ? (uint16_t)name[i * 2 + 1] : 0;
            created.V(lo | hi << 16);
        }
        created.V(0).V((uint32_t)summary.size());
        // Packs the summary bytes lowest first, so byte 5 lands in bits 8 to 15 of word 1; places
        // past its end stay zero.
        for (unsigned i = 0; i < SUMMARY_BYTES / 4; ++i) {
            uint32_t word = 0;
            for (unsigned b = 0; b < 4; ++b)
                if (i * 4 + b < summary.size())
                    word |= (uint32_t)summary[i * 4 + b] << (8 * b);
            created.V(word);
        }
        Send(conn, created);
        return true;
    }
    default: return false;
    }
}

bool Creation::TakeCreated(RoadCharacter* out) {
    if (!m_created || m_character.name.empty())
        return false;
    *out = m_character;
    // Clearing the name marks the character as handed over, so the next call returns false.
    // m_created stays set, which is what keeps a second create refused.
    m_character.name.clear();
    return true;
}

bool CreationSessions::Accept(Conn* conn) {
    if (conn->Protocol() != 0 || !CreateIsSession(*conn))
        return false;
    // The lookup creates the session on first use; Start does nothing if it has already run.
    m_sessions[conn].Start(conn);
    return true;
}

bool CreationSessions::Answer(Conn* conn, const Message& msg) {
    const auto session = m_sessions.find(conn);
    if (session == m_sessions.end())
        return false;
    // The inner result is ignored on purpose of routing: whatever arrives on a creation connection
    // counts as taken, even a message Creation does not know.
    session->second.Answer(conn, msg);
    return true;
}

void CreationSessions::Collect(Road* road, std::vector<std::string>* steps) {
    for (auto& [conn, creation] : m_sessions) {
        RoadCharacter made;
        if (creation.TakeCreated(&made))
            road->Add(made);
        // The prefix is added here, so the step "creation" noted by Start comes out as "creation:
        // creation".
        for (const std::string& step : creation.TakeSteps())
            steps->push_back("creation: " + step);
    }
}

}  // namespace standin
