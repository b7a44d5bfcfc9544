/*
 * Serves ranked entries from two fixed tables. FeatAnswer turns a category request into one
 * message per entry, top rank first, and closes with an end message that carries the count, which
 * goes out alone when there is nothing to list. FeatShow names the board to the client. The two
 * Defs functions register the field layouts, which have to match the order in which the builders
 * append.
 */
#include "tools/standin/servers/sifeat.h"

#include <iterator>

#include "tools/standin/servers/sitexts.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_FEAT_UPDATE = 0x93,  // board, category
    S_FEAT_ENTRY = 0x2f0,  // board, category, has details, rank, score, coded name, member count, 8 members
    S_FEAT_END,            // board, category, count
    S_FEAT_SHOW,           // agent, board
};
const uint32_t v = MSG_FIELD_U32;
const unsigned NAME_ROOM = 64, MEMBER_ROOM = 20, MEMBERS = 8;

struct Entry {
    const wchar_t* name;
    uint32_t score;
    bool details;
    const wchar_t* members[3];
};
// The first category's ranks from the top; the second's two; the first
// entries carry their parties' names, the last of the first none.
const Entry FIRST[] = {
    {L"Lantern Wardens", 98120, true, {L"Mira Ashgrove", L"Tobin Reed", L"Ysolde Fen"}},
    {L"Moss Hollow", 87400, true, {L"Brannoc Hale", L"Edda Quill", nullptr}},
    {L"Salt Road", 66010, true, {L"Orrin Vale", nullptr, nullptr}},
    {L"Thornwick", 41200, true, {L"Calla Wren", L"Pell Harrow", nullptr}},
    {L"Greyfield", 12005, false, {nullptr, nullptr, nullptr}},
};
const Entry SECOND[] = {
    {L"Moss Hollow", 5400, true, {L"Edda Quill", nullptr, nullptr}},
    {L"Thornwick", 3100, false, {nullptr, nullptr, nullptr}},
};
// FeatAnswer takes its loop bound from FEAT_ENTRIES, not from the tables, so a row added without
// raising that number stops the build instead of being left out.
static_assert(std::size(FIRST) == FEAT_ENTRIES[0] && std::size(SECOND) == FEAT_ENTRIES[1]);

}  // namespace

void FeatClientDefs(Defs* defs) {
    const uint32_t update[] = {C_FEAT_UPDATE, v, v};
    defs->Add(update, 3);
}

void FeatServerDefs(Defs* defs) {
    // Sixteen elements: the id, five numbers, the name, the member count and eight member texts,
    // which are present even for a shorter party.
    const uint32_t entry[] = {S_FEAT_ENTRY, v, v, v, v, v, MsgFieldText(NAME_ROOM), v,
                              MsgFieldText(MEMBER_ROOM), MsgFieldText(MEMBER_ROOM), MsgFieldText(MEMBER_ROOM),
                              MsgFieldText(MEMBER_ROOM), MsgFieldText(MEMBER_ROOM), MsgFieldText(MEMBER_ROOM),
                              MsgFieldText(MEMBER_ROOM), MsgFieldText(MEMBER_ROOM)};
    const uint32_t end[] = {S_FEAT_END, v, v, v}, show[] = {S_FEAT_SHOW, v, v};
    defs->Add(entry, (unsigned)std::size(entry));
    defs->Add(end, 4);
    defs->Add(show, 3);
}

bool FeatAnswer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    if (msg.id != C_FEAT_UPDATE)
        return false;
    MsgReader r(msg.memory);
    const uint32_t board = r.V(), category = r.V();
    step("feat board " + std::to_string(board) + " category " + std::to_string(category));
    // Any category but 0 selects SECOND, yet only category 1 reads it: count is 0 for category 2,
    // for larger ones and for another board.
    const Entry* entries = category == 0 ? FIRST : SECOND;
    const unsigned count = board == FEAT_BOARD && category < std::size(FEAT_ENTRIES) ? FEAT_ENTRIES[category] : 0;
    for (unsigned rank = 0; rank < count; ++rank) {
        const Entry& e = entries[rank];
        // Counts up to the first null: Moss Hollow in FIRST gives 2, and the other six of the
        // eight fixed places go out as empty text.
        unsigned members = 0;
        while (members < std::size(e.members) && e.members[members])
            ++members;
        MsgBuilder m(S_FEAT_ENTRY);
        m.V(board).V(category).V(e.details).V(rank).V(e.score).S(CodedLiteral(e.name), NAME_ROOM).V(members);
        for (unsigned i = 0; i < MEMBERS; ++i)
            m.S(i < members ? e.members[i] : L"", MEMBER_ROOM);
        Send(conn, m);
    }
    Send(conn, MsgBuilder(S_FEAT_END).V(board).V(category).V(count));
    return true;
}

void FeatShow(Conn* conn, uint32_t agent) {
    Send(conn, MsgBuilder(S_FEAT_SHOW).V(agent).V(FEAT_BOARD));
}

}  // namespace standin
