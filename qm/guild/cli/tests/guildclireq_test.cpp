// The guild requests as they go on the connection, each after the client's
// own rank check (a refusal is the transaction's result at once, nothing
// sent), and the roster, message of the day and history as the server
// reports them: each change raised once, bad records refused with a log line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/guild/cli/guildclimsg.h"

namespace {

// The broadcasts' frame system and the property contexts of every test of
// this program run on the executive, installed before the first test.
class Executive : public testing::Environment {
public:
    void SetUp() override { W9xInstall(); }
};
[[maybe_unused]] testing::Environment* const s_executive = testing::AddGlobalTestEnvironment(new Executive);

using Words = std::vector<uint32_t>;

std::vector<Words>& Sent() {
    static std::vector<Words> s_sent;
    return s_sent;
}

void Capture(const void* msg, unsigned bytes) {
    Words words((bytes + 3) / 4);
    memcpy(words.data(), msg, bytes);
    Sent().push_back(words);
}

struct Heard {
    unsigned msg;
    Words payload;
    bool operator==(const Heard&) const = default;
};
std::vector<Heard>& HeardList() {
    static std::vector<Heard> s_heard;
    return s_heard;
}

const unsigned HEARD[] = {UI_MSG_GUILD_TRANSACTION,   UI_MSG_GUILD_MEMBER_ADD,     UI_MSG_GUILD_MEMBER_UPDATE,
                          UI_MSG_GUILD_MEMBER_REMOVE, UI_MSG_GUILD_READY,          UI_MSG_GUILD_RANK,
                          UI_MSG_GUILD_LEFT,          UI_MSG_GUILD_ALLIANCE_ENTRY, UI_MSG_GUILD_ALLIANCE_REMOVE};

int Listener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case UI_MSG_GUILD_TRANSACTION: {
        const GuildCliTransactionResult* r = (const GuildCliTransactionResult*)p1;
        HeardList().push_back({hdr->msgId, {r->transactionId, r->code}});
        break;
    }
    case UI_MSG_GUILD_MEMBER_ADD:
        HeardList().push_back({hdr->msgId, {((const GuildCliMember*)p1)->memberId}});
        break;
    case UI_MSG_GUILD_MEMBER_UPDATE: {
        const GuildCliMemberUpdate* u = (const GuildCliMemberUpdate*)p1;
        HeardList().push_back({hdr->msgId, {u->member->memberId, u->status}});
        break;
    }
    case UI_MSG_GUILD_MEMBER_REMOVE:
    case UI_MSG_GUILD_RANK: HeardList().push_back({hdr->msgId, {(uint32_t)(uintptr_t)p1}}); break;
    case UI_MSG_GUILD_READY:
    case UI_MSG_GUILD_LEFT: HeardList().push_back({hdr->msgId, {}}); break;
    case UI_MSG_GUILD_ALLIANCE_ENTRY: {
        const GuildCliAllianceEntry* e = (const GuildCliAllianceEntry*)p1;
        HeardList().push_back({hdr->msgId, {e->guildId, e->kind, e->date, e->key[0]}});
        break;
    }
    case UI_MSG_GUILD_ALLIANCE_REMOVE: HeardList().push_back({hdr->msgId, {*(const uint32_t*)p1}}); break;
    default: break;
    }
    return FrameDefProc(hdr, p1, p2);
}

std::vector<std::wstring>& Lines() {
    static std::vector<std::wstring> s_lines;
    return s_lines;
}

class GuildCliReq : public testing::Test {
protected:
    void SetUp() override {
        static const bool s_logging = (LogAddHandler([](int, const wchar_t text[]) { Lines().push_back(text); }), true);
        (void)s_logging;
        Lines().clear();
        HeardList().clear();
        Sent().clear();
        GuildCliSetSendHook(Capture);
        FrameCoreStart(800, 600);
        const FrameId f = FrameCreate(0, 0, 1, Listener, 0);
        ASSERT_TRUE(f);
        for (unsigned m : HEARD)
            FrameRegisterBroadcast(f, m);
    }
    void TearDown() override {
        FrameCoreStop();
        GuildCliSetSendHook(nullptr);
        GuildCliClear();
    }
    static bool Logged(const wchar_t part[]) {
        for (const std::wstring& line : Lines())
            if (line.find(part) != std::wstring::npos)
                return true;
        return false;
    }
    static void Rank(unsigned rank) {
        GuildCliClear();
        ASSERT_TRUE(GuildCliSetPlayer({9, rank, L"Wren", nullptr}));
    }
};

// The name's room, packed two characters a word.
Words Room(const std::wstring& name, unsigned room) {
    std::vector<uint16_t> chars(room, 0);
    for (size_t i = 0; i < name.size(); ++i)
        chars[i] = (uint16_t)name[i];
    Words words(room / 2, 0);
    memcpy(words.data(), chars.data(), room * 2);
    return words;
}
Words Cat(Words head, const Words& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

GuildCliMember Member(uint32_t id, uint32_t rank, uint32_t status, const wchar_t* name) {
    GuildCliMember m = {};
    wcscpy(m.name, name);
    wcscpy(m.displayName, name);
    m.memberId = id;
    m.rank = rank;
    m.status = status;
    return m;
}

}  // namespace

// Each request at the rank below the one it needs is refused with 25; at that rank it goes out.
TEST_F(GuildCliReq, EachRequestNeedsItsRankAndGoesOutAsOneMessage) {
    const std::wstring name = L"Tobin";
    const struct {
        void (*send)(const wchar_t*, uint32_t);
        unsigned least;  // the lowest rank that sends
        Words words;
    } cases[] = {
        {GuildCliTransactBA, 5, Cat({GUILD_C_BA, 7}, Room(name, GUILD_C_MEMBER_ROOM))},
        {GuildCliTransactBB, 5, Cat({GUILD_C_BB, 7}, Room(name, GUILD_C_MEMBER_ROOM))},
        {GuildCliTransactBC, 4, Cat({GUILD_C_BC, 7, 1}, Room(name, GUILD_C_NAME_ROOM))},
        {GuildCliTransactBCMode0, 5, Cat({GUILD_C_BC, 7, 0}, Room(name, GUILD_C_NAME_ROOM))},
        {GuildCliTransactBCMode2, 4, Cat({GUILD_C_BC, 7, 2}, Room(name, GUILD_C_NAME_ROOM))},
        {GuildCliTransactBF, 4, Cat({GUILD_C_BF, 7}, Room(name, GUILD_C_MEMBER_ROOM))},
        {GuildCliTransactC1, 4, Cat({GUILD_C_C1, 7}, Room(name, GUILD_C_MEMBER_ROOM))},
        {GuildCliTransactC4, 4, Cat({GUILD_C_C4, 7}, Room(name, GUILD_C_MEMBER_ROOM))},
        {GuildCliSetAnnouncement, 4, Cat({GUILD_C_C5, 7}, Room(name, GUILD_C_TEXT_ROOM))},
        {GuildCliTransactC6, 4, Cat({GUILD_C_C6, 7, 2}, Room(name, GUILD_C_NAME_ROOM))},
        {GuildCliTransactC6Mode0, 4, Cat({GUILD_C_C6, 7, 0}, Room(name, GUILD_C_NAME_ROOM))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0]);
        Rank(c.least - 1);
        HeardList().clear();
        Sent().clear();
        c.send(name.c_str(), 7);
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(HeardList(), (std::vector<Heard>{{UI_MSG_GUILD_TRANSACTION, {7, GUILD_RESULT_RANK}}}));
        Rank(c.least);
        HeardList().clear();
        c.send(name.c_str(), 7);
        EXPECT_EQ(Sent(), std::vector<Words>{c.words});
        EXPECT_TRUE(HeardList().empty());
    }
}

// The requests without a name: the alliance guild's 16-bit id, the leaving ones,
// and the alliance's leader that does not leave it; an invitation the client
// does not hold is answered with 17.
TEST_F(GuildCliReq, RequestsWithoutANameAndTheInvitationsNotHeld) {
    Rank(5);
    GuildCliTransactC0(0x12345, 3);
    GuildCliTransactC2(4);
    GuildCliTransactC3(5);
    EXPECT_EQ(Sent(), (std::vector<Words>{{GUILD_C_C0, 3, 0x2345}, {GUILD_C_C2, 4}, {GUILD_C_C3, 5}}));
    Sent().clear();
    ASSERT_TRUE(GuildCliSetGuild(9, {L"LW", 0, 45, GUILD_ALLIANCE_LEADER, {}}));
    GuildCliTransactC3(6);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Logged(L"leads the alliance"));
    HeardList().clear();
    GuildCliTransactBD(0, 8);
    GuildCliTransactBE(2, 9);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(HeardList(), (std::vector<Heard>{{UI_MSG_GUILD_TRANSACTION, {8, GUILD_RESULT_NO_INVITATION}},
                                               {UI_MSG_GUILD_TRANSACTION, {9, GUILD_RESULT_NO_INVITATION}}}));
}

// The roster: added, changed in place, removed; ranks and statuses outside
// theirs, names that fill their room and notes that are no coded text are refused.
TEST_F(GuildCliReq, TheRosterKeepsTheMembersTheServerNames) {
    ASSERT_TRUE(GuildCliSetPlayer({9, 4, L"Wren", nullptr}));
    EXPECT_TRUE(GuildCliIsReady());
    ASSERT_TRUE(GuildCliStoreMember(Member(3, 3, 1, L"Tobin")));
    ASSERT_TRUE(GuildCliStoreMember(Member(4, 5, 0, L"Isolde")));
    ASSERT_TRUE(GuildCliStoreMember(Member(3, 4, 0, L"Tobin")));
    GuildCliRemoveMember(4);
    GuildCliRemoveMember(44);
    EXPECT_TRUE(Logged(L"no member 44"));
    EXPECT_EQ(HeardList(), (std::vector<Heard>{{UI_MSG_GUILD_READY, {}},
                                               {UI_MSG_GUILD_MEMBER_ADD, {3}},
                                               {UI_MSG_GUILD_MEMBER_ADD, {4}},
                                               {UI_MSG_GUILD_MEMBER_UPDATE, {3, 0}},
                                               {UI_MSG_GUILD_MEMBER_REMOVE, {4}}}));
    ASSERT_TRUE(GuildCliFindMember(3));
    EXPECT_EQ(GuildCliFindMember(3)->rank, 4u);
    EXPECT_EQ(GuildCliGetRankCount(), 1u);

    GuildCliMember bad[6] = {Member(5, 0, 0, L"A"), Member(5, 6, 0, L"A"), Member(5, 3, 4, L"A"),
                             Member(5, 3, 0, L""), Member(5, 3, 0, L"A"), Member(5, 3, 0, L"A")};
    for (wchar_t& c : bad[4].displayName)
        c = L'x';  // no terminator in its room
    wcscpy(bad[5].note, L"not coded");
    for (const GuildCliMember& m : bad)
        EXPECT_FALSE(GuildCliStoreMember(m)) << m.rank << " " << m.status;
    EXPECT_EQ(GuildCliFindMember(5), nullptr);
    EXPECT_TRUE(Logged(L"refused member 5"));

    ASSERT_TRUE(GuildCliSetPlayer({9, 5, L"Wren", nullptr}));
    EXPECT_EQ(HeardList().back(), (Heard{UI_MSG_GUILD_RANK, {5}}));
    GuildCliLeave();
    EXPECT_EQ(HeardList().back(), (Heard{UI_MSG_GUILD_LEFT, {}}));
    EXPECT_EQ(GuildCliGetPlayerGuildId(), 0u);
    EXPECT_EQ(GuildCliFindMember(3), nullptr);
    EXPECT_TRUE(GuildCliIsReady());  // unguilded, with nothing more to come
}

// Offline seconds: none without a reported time, else the minutes and the
// milliseconds since the report, across the clock's wrap.
TEST(GuildCli, SecondsOffline) {
    GuildCliMember m = {};
    EXPECT_EQ(GuildCliMemberSecondsOffline(m, 5000), 0u);
    m.minutesOffline = 3;
    m.receiptMs = 1000;
    EXPECT_EQ(GuildCliMemberSecondsOffline(m, 11999), 190u);
    m.receiptMs = 0xfffffc18;  // 1000 ms before the wrap
    EXPECT_EQ(GuildCliMemberSecondsOffline(m, 1000), 182u);
}

// The message of the day keeps its author only with a text; the history is
// coded text or nothing.
TEST_F(GuildCliReq, TheMessageOfTheDayAndTheHistory) {
    GuildCliStoreMotd(L"Muster at dusk", L"Brannoc");
    EXPECT_STREQ(GuildCliGetMotdText(), L"Muster at dusk");
    EXPECT_STREQ(GuildCliGetMotdAuthor(), L"Brannoc");
    GuildCliStoreMotd(L"", L"Brannoc");
    EXPECT_STREQ(GuildCliGetMotdAuthor(), L"");
    EXPECT_TRUE(GuildCliStoreHistory(44000, TextEncodeLiteral(L"The hall was raised.")));
    EXPECT_FALSE(GuildCliStoreHistory(44001, L"plain"));
    ASSERT_TRUE(GuildCliGetHistoryAt(0));
    EXPECT_EQ(GuildCliGetHistoryAt(0)->date, 44000u);
    EXPECT_EQ(GuildCliGetHistoryAt(1), nullptr);
}

// Invitations: each kept in a slot named by its index until the server takes
// it back; one of the same kind and guild replaces the old; bad ones refused.
// An accept or decline sends the invitation's kind and guild key.
TEST_F(GuildCliReq, InvitationsAreKeptAndAnsweredByTheirKey) {
    GuildCliInvitation in = {};
    wcscpy(in.guildName, L"Ember Court");
    wcscpy(in.guildTag, L"EC");
    wcscpy(in.inviter, L"Sela <b>Dun</b>");
    in.kind = GUILD_INVITE_MEMBER;
    in.key[0] = 7, in.key[15] = 9;
    ASSERT_TRUE(GuildCliStoreInvitation(in));
    in.kind = GUILD_INVITE_GUEST;
    ASSERT_TRUE(GuildCliStoreInvitation(in));
    EXPECT_EQ(GuildCliGetInvitationCount(GUILD_INVITE_MEMBER), 1u);
    EXPECT_EQ(GuildCliGetInvitationCount(GUILD_INVITE_GUEST), 1u);
    ASSERT_TRUE(GuildCliStoreInvitation(in));  // the same guest invitation again: it replaces the first
    EXPECT_EQ(GuildCliGetInvitationCount(GUILD_INVITE_GUEST), 1u);
    unsigned cursor = 0, seen = 0;
    while (GuildCliFindInvitationText(&cursor))
        ++seen;
    EXPECT_EQ(seen, 2u);

    struct Bad {
        unsigned field;  // 0 kind, 1 name, 2 empty name, 3 tag, 4 inviter
    };
    for (Bad b : {Bad{0}, Bad{1}, Bad{2}, Bad{3}, Bad{4}}) {
        GuildCliInvitation bad = in;
        if (b.field == 0)
            bad.kind = GUILD_INVITE_KINDS;
        if (b.field == 1)
            wmemset(bad.guildName, L'x', GUILD_NAME_CHARS);
        if (b.field == 2)
            bad.guildName[0] = 0;
        if (b.field == 3)
            wmemset(bad.guildTag, L'x', GUILD_TAG_CHARS);
        if (b.field == 4)
            wmemset(bad.inviter, L'x', GUILD_INVITER_CHARS);
        EXPECT_FALSE(GuildCliStoreInvitation(bad)) << b.field;
    }
    EXPECT_TRUE(Logged(L"refused an invitation"));

    GuildCliTransactBD(0, 3);
    Words key(4);
    memcpy(key.data(), in.key, 16);
    Words expected = {GUILD_C_BD, 3, GUILD_INVITE_MEMBER};
    expected.insert(expected.end(), key.begin(), key.end());
    EXPECT_EQ(Sent(), std::vector<Words>{expected});

    EXPECT_TRUE(GuildCliRemoveInvitation(GUILD_INVITE_MEMBER, in.key));
    EXPECT_EQ(GuildCliGetInvitation(0), nullptr);
    EXPECT_FALSE(GuildCliRemoveInvitation(GUILD_INVITE_MEMBER, in.key));
    EXPECT_TRUE(Logged(L"no invitation of kind 2 to remove"));

    // No more than the slots hold.
    for (unsigned i = 0; i < GUILD_INVITATIONS + 2; ++i) {
        in.key[1] = (uint8_t)i;
        GuildCliStoreInvitation(in);
    }
    EXPECT_EQ(GuildCliGetInvitationCount(GUILD_INVITE_GUEST), GUILD_INVITATIONS);
    EXPECT_TRUE(Logged(L"past the 32 pending ones dropped"));
}

// A guest invitation's minutes: those it came with and the time since.
TEST(GuildCli, InvitationMinutes) {
    GuildCliInvitation in = {};
    in.minutesElapsed = 10;
    in.receiptMs = 0xffff0000;
    EXPECT_EQ(GuildCliInvitationMinutes(in, 0xffff0000 + 59999), 10u);
    EXPECT_EQ(GuildCliInvitationMinutes(in, 0xffff0000 + 120000), 12u);  // across the wrap
}

// The alliance's entries: each kept with its date and key and raised once;
// one guild leads; an entry of a guild the client does not know, or of a
// kind outside the three, is refused with a log line; a guild record sent
// again keeps its entry.
TEST_F(GuildCliReq, AllianceEntriesAreKeptByGuild) {
    ASSERT_TRUE(GuildCliSetGuild(5, {L"A", 0, 40, GUILD_ALLIANCE_LEADER, {}}));
    ASSERT_TRUE(GuildCliSetGuild(6, {L"B", 0, 40, GUILD_ALLIANCE_MEMBER, {}}));
    GuildCliAllianceEntry entry = {6, 1234, GUILD_ALLIANCE_LEADER, {9}};
    EXPECT_TRUE(GuildCliStoreAllianceEntry(entry));
    EXPECT_EQ(GuildCliGetAllianceLeaderId(), 6u);
    EXPECT_EQ(GuildCliGetAllianceEntryKind(5), (unsigned)GUILD_ALLIANCE_MEMBER);
    ASSERT_TRUE(GuildCliSetGuild(6, {L"B", 0, 45, GUILD_ALLIANCE_LEADER, {}}));
    GuildCliAllianceEntry found = {};
    ASSERT_TRUE(GuildCliFindAllianceEntry(6, &found));
    EXPECT_EQ(found.date, 1234u);
    EXPECT_EQ(found.key[0], 9);

    for (const GuildCliAllianceEntry& bad : {GuildCliAllianceEntry{7, 0, GUILD_ALLIANCE_MEMBER, {}},
                                             GuildCliAllianceEntry{5, 0, GUILD_ALLIANCE_NONE, {}},
                                             GuildCliAllianceEntry{5, 0, 4, {}}})
        EXPECT_FALSE(GuildCliStoreAllianceEntry(bad));
    EXPECT_TRUE(Logged(L"alliance entry of guild 7 (kind 2) refused"));
    EXPECT_TRUE(Logged(L"alliance entry of guild 5 (kind 4) refused"));

    GuildCliRemoveAllianceEntry(6);
    GuildCliRemoveAllianceEntry(6);  // no longer in it: nothing raised
    EXPECT_FALSE(GuildCliFindAllianceEntry(6, &found));
    const std::vector<Heard> expected = {{UI_MSG_GUILD_ALLIANCE_ENTRY, {6, GUILD_ALLIANCE_LEADER, 1234, 9}},
                                         {UI_MSG_GUILD_ALLIANCE_REMOVE, {6}}};
    EXPECT_EQ(HeardList(), expected);
}
