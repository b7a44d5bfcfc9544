// What a hostile authentication or game server can send: every message with
// each field at its bounds, replies to no request, second replies, replies
// that leave out what their request expects. None ends the program; the
// connection stays, but for the one message that drops it.
#include "qm/net/cli/tests/netcliauth.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/endian.h"
#include "net/msg/msgchannel.h"
#include "qm/net/cli/tests/loopback.h"
#include "tools/standin/sicodec.h"

namespace {

const uint32_t INT_BOUNDS[] = {0, 1, 0x7f, 0x80, 0xff, 0x7fff, 0x8000, 0xffff, 0x7fffffff, 0x80000000, 0xffffffff};
const uint8_t BYTE_BOUNDS[] = {0, 1, 0x7f, 0x80, 0xff};
const unsigned AUTH_IDS = 0x40;  // the ids below hold every message the server sends

// One message of a definition: every field at a plain value (integers 0, bytes
// 0, strings "a", no elements) but field `at`, which takes `variant`'s bound.
// False once the field has no more variants.
bool BuildVariant(const std::vector<uint32_t>& def, unsigned at, unsigned variant, MsgBuilder* msg) {
    unsigned items = 0;
    for (unsigned k = 1; k < def.size(); ++k) {
        const uint32_t field = def[k];
        const unsigned count = MSG_FIELD_COUNT_GET(field), index = MSG_FIELD_INDEX_GET(field);
        const bool mine = k == at;
        switch (MSG_FIELD_TYPE_GET(field)) {
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_ALT: {
                const uint32_t mask = count == 4 ? ~0u : (1u << 8 * count) - 1;
                std::vector<uint32_t> bounds;
                for (uint32_t bound : INT_BOUNDS)
                    if (std::find(bounds.begin(), bounds.end(), bound & mask) == bounds.end())
                        bounds.push_back(bound & mask);
                if (mine && variant >= bounds.size())
                    return false;
                msg->V(mine ? bounds[variant] : 0);
                break;
            }
            case MSG_FIELD_BYTES:
            case MSG_FIELD_BYTES_ALT: {
                if (mine && variant >= std::size(BYTE_BOUNDS))
                    return false;
                msg->B(std::vector<uint8_t>(count, mine ? BYTE_BOUNDS[variant] : 0).data(), count);
                break;
            }
            case MSG_FIELD_WSTRING: {
                // Empty, full of the largest character, full of a lone surrogate.
                const std::wstring texts[] = {L"", std::wstring(count - 1, (wchar_t)0xFFFF),
                                              std::wstring(count - 1, (wchar_t)0xD800)};
                if (mine && variant >= std::size(texts))
                    return false;
                msg->S(mine ? texts[variant] : L"a", count);
                break;
            }
            case MSG_FIELD_VAR_COUNT: {
                // The count and its bytes are one field: none, one, all but one, all.
                const uint32_t counts[] = {0, 1, count - 1, count};
                if (mine && variant >= std::size(counts))
                    return false;
                const uint32_t n = mine ? counts[variant] : 0;
                const std::vector<uint8_t> bytes((size_t)count << index, 0xff);
                msg->Data(bytes.data(), n, bytes.size(), 1u << index);
                ++k;
                break;
            }
            case MSG_FIELD_STRUCT_COUNT: {
                // The items are 32-bit slots of the fields after the count: none,
                // one, all; every item's fields at 0 or all ones.
                const uint32_t counts[] = {0, 1, count, count};
                if (mine && variant >= std::size(counts))
                    return false;
                items = mine ? counts[variant] : 1;
                msg->V(items);
                const uint32_t value = mine && variant == 3 ? ~0u : 0;
                for (unsigned n = 0; n < count; ++n)
                    for (unsigned i = k + 1; i < def.size(); ++i) {
                        const unsigned width = MSG_FIELD_COUNT_GET(def[i]);
                        msg->V(n < items ? value & (width == 4 ? ~0u : (1u << 8 * width) - 1) : 0);
                    }
                k = (unsigned)def.size();
                break;
            }
            default:
                ADD_FAILURE() << "field type " << MSG_FIELD_TYPE_GET(field) << " of message " << def[0];
                return false;
        }
    }
    return true;
}

class NetCliHostile : public NetCliAuth {
protected:
    // The hostile logins' characters stay out of the other suites' lists.
    void TearDown() override {
        NetCliAuth::TearDown();
        NetCliAccountFree();
    }
    // True while the connection holds: a hello with a new server value is
    // answered in order behind everything sent before it.
    bool Holds(standin::Conn* conn) {
        const uint32_t value = ++m_probe;
        Send(conn, MsgBuilder(0x01).V(CHALLENGE).V(value).V(0).V(0));
        RunUntil([&] { return NetCliGetServerValue(nullptr) == value || conn->WaitClosed(0); });
        return NetCliGetServerValue(nullptr) == value;
    }
    unsigned Posts(unsigned code) { return (unsigned)std::count(s_posted.begin(), s_posted.end(), code); }
    // Through the game request and the transfer to the stand-in game server
    // on the same port; its connection, or null.
    standin::Conn* ToGame(standin::Server& server, standin::Conn* conn) {
        const NetAddress address = Loopback(server);
        if (!RequestGame(conn, address))
            return nullptr;
        NetCliTransferToGame(1, 0, address, 0, 0, 0);
        standin::Conn* game = WaitGameConn(server);
        return game && Result(NETCLI_RESULT_TRANSFER) ? game : nullptr;
    }
    // The game request answered with the game server at that address; the
    // request's transaction id, or 0.
    uint32_t RequestGame(standin::Conn* conn, const NetAddress& address) {
        NetCliRequestGameDefault();
        const standin::Message request = NextOf(conn, 0x29);
        const uint32_t transId = MsgReader(request.memory).V();
        Send(conn, MsgBuilder(0x09).V(transId).V(0).V(0).B(&address, 24).V(0));
        Done(conn, transId);
        return Result(NETCLI_RESULT_REQUEST_GAME) ? transId : 0;
    }
    // The client started and its login under way to the request; the
    // server's connection, the request's transaction in *transId.
    standin::Conn* StartLogin(standin::Server& server, uint32_t* transId) {
        Start(server.Port());
        standin::Message login;
        standin::Conn* conn = LoginUntilRequest(server, &login);
        *transId = conn ? MsgReader(login.memory).V() : 0;
        return conn;
    }

    uint32_t m_probe = 1000;
};

}  // namespace

// Every message the authentication server sends, each field in turn at its
// bounds (integers at the edges of their widths, byte fields of one repeated
// bound, strings empty or full of the largest character and of a lone
// surrogate, counts of none to all, transaction ids that name no request):
// the client takes or ignores each, and the connection holds.
TEST_F(NetCliHostile, EveryMessageAtItsBoundsKeepsTheConnection) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);
    unsigned sent = 0;
    for (unsigned id = 0; id < AUTH_IDS; ++id) {
        const std::vector<uint32_t>* def = standin::AuthServerDefs().Find(id);
        if (!def)
            continue;
        SCOPED_TRACE(id);
        for (unsigned at = 1; at < def->size(); ++at) {
            for (unsigned variant = 0;; ++variant) {
                MsgBuilder msg(id);
                if (!BuildVariant(*def, at, variant, &msg))
                    break;
                // A quote's two lists in step: lists of unequal length drop the
                // connection, as the last case shows.
                if (id == 0x1F && at != 1) {
                    const uint32_t counts[] = {0, 1, 15, 16};
                    if (variant >= std::size(counts))
                        break;
                    const std::vector<uint8_t> bytes(64, 0xff);
                    msg = MsgBuilder(id);
                    msg.V(0).Data(bytes.data(), counts[variant], 64, 4).Data(bytes.data(), counts[variant], 64, 4);
                }
                ASSERT_FALSE(standin::Encode(*def, id, msg.Ptr(), msg.Size()).empty()) << at << " " << variant;
                Send(conn, msg);
                ++sent;
            }
            // Items take the rest of the definition: one field stands for them all.
            if (MSG_FIELD_TYPE_GET((*def)[at]) == MSG_FIELD_STRUCT_COUNT)
                break;
            if (MSG_FIELD_TYPE_GET((*def)[at]) == MSG_FIELD_VAR_COUNT)
                ++at;
        }
        ASSERT_TRUE(Holds(conn));
    }
    EXPECT_GT(sent, 300u);
    EXPECT_TRUE(NetCliIsLoggedIn());

    const uint32_t three[3] = {1, 2, 3};
    Send(conn, MsgBuilder(0x1F).V(0).Data(three, 3, 64, 4).Data(three, 2, 64, 4));
    EXPECT_TRUE(RunUntil([&] { return conn->WaitClosed(0); }));
    EXPECT_FALSE(NetCliIsLoggedIn());
}

namespace {

// The largest values a reply can carry, in the fields the results keep.
std::vector<uint8_t> Ones(size_t bytes) {
    return std::vector<uint8_t>(bytes, 0xff);
}

}  // namespace

// Replies at their bounds to a waiting request, and a second reply after the
// closing one: each request completes once with what its result can hold.
TEST_F(NetCliHostile, RepliesAtTheirBoundsCompleteTheirRequestOnce) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);
    const std::wstring full20(19, (wchar_t)0xFFFF), name2047(2047, L'x');
    const struct {
        const char* name;
        void (*request)();
        unsigned msgId;
        FReply reply;
        unsigned code;
        uint32_t error;
        std::function<void(const std::vector<uint8_t>&)> check;
    } rows[] = {
        {"content of 31 bytes: 7 pairs", [] { NetCliGetAccountContent(); }, 0x15,
         [](standin::Conn* c, uint32_t t) {
             const std::vector<uint8_t> ones = Ones(32);
             Send(c, MsgBuilder(0x0E).V(t).V(~0u).Data(ones.data(), 31, 32));
             Send(c, MsgBuilder(0x0E).V(t).V(5).Data(nullptr, 0, 32));  // after its completion
         },
         NETCLI_RESULT_ACCOUNT_CONTENT, 0,
         [](const std::vector<uint8_t>& r) {
             EXPECT_EQ(LeGet32(r.data() + 4), ~0u);
             EXPECT_EQ(LeGet32(r.data() + 8), 7u);
             EXPECT_EQ(LeGet32(r.data() + 12 + 8 * 6 + 4), 0xffffu);
             EXPECT_EQ(LeGet32(r.data() + 12 + 8 * 7), 0u);  // the eighth pair is not there
         }},
        {"eleven districts past the table", [] { NetCliRequestDistrictCounts(1, 2, 3); }, 0x0B,
         [](standin::Conn* c, uint32_t t) {
             MsgBuilder msg(0x1A);
             msg.V(t).V(11);
             for (unsigned i = 0; i < 11; ++i)
                 msg.V(0xff).V(0xff);
             Send(c, msg);
         },
         NETCLI_RESULT_DISTRICT_COUNTS, 0,
         [](const std::vector<uint8_t>& r) {
             EXPECT_EQ(LeGet32(r.data() + 16), 11u * 0xff);
             for (unsigned i = 0; i < NETCLI_DISTRICTS; ++i)
                 EXPECT_EQ(LeGet32(r.data() + 20 + 4 * i), 0u) << i;
         }},
        {"a friend's name of 2047 characters", [] { NetCliFriendAddById(FRIEND_GUID, L"", 1); }, 0x0C,
         [name2047](standin::Conn* c, uint32_t t) {
             Send(c, MsgBuilder(0x04).V(t).S(name2047, 2048));
             Done(c, t);
         },
         NETCLI_RESULT_FRIEND, 0,
         [](const std::vector<uint8_t>& r) {
             EXPECT_EQ(Wide(r.data() + 64, NETCLI_NAME_CHARS), std::wstring(NETCLI_NAME_CHARS - 1, L'x'));
         }},
        {"a select's largest error, answered twice", [] { NetCliSelectCharacter(L"Hero"); }, 0x0A,
         [](standin::Conn* c, uint32_t t) {
             const std::vector<uint8_t> ones = Ones(24);
             Send(c, MsgBuilder(0x08).V(t).V(~0u).B(ones.data(), 24).V(~0u));
             Send(c, MsgBuilder(0x08).V(t).V(1).B(ones.data(), 24).V(0));
             Done(c, t);
         },
         NETCLI_RESULT_SELECT_CHARACTER, ~0u,
         [](const std::vector<uint8_t>& r) { EXPECT_EQ(LeGet32(r.data() + 84), ~0u); }},
        {"an address of full strings, answered twice", [] { NetCliGetAccountAddress(); }, 0x22,
         [full20](standin::Conn* c, uint32_t t) {
             MsgBuilder msg(0x05);
             msg.V(t);
             for (unsigned chars : NETCLI_ADDRESS_FIELD_CHARS)
                 msg.S(std::wstring(chars - 1, (wchar_t)0xFFFF), chars);
             Send(c, msg);
             Send(c, msg);
             Done(c, t);
         },
         NETCLI_RESULT_GET_ADDRESS, 0,
         [](const std::vector<uint8_t>& r) {
             EXPECT_EQ(Wide(r.data() + 4, 28), std::wstring(27, (wchar_t)0xFFFF));
         }},
        {"a quote of 16 at prices that are not numbers", [] {
             const uint32_t ids[1] = {1}, counts[1] = {1};
             NetCliStoreRequest2B(1, ids, counts);
         },
         0x2B,
         [](standin::Conn* c, uint32_t t) {
             MsgBuilder price(0x1E);
             price.V(t);
             for (unsigned i = 0; i < 8; ++i)
                 price.V(~0u);
             Send(c, price);
             const std::vector<uint8_t> ones = Ones(64);
             Send(c, MsgBuilder(0x1F).V(t).Data(ones.data(), 16, 64, 4).Data(ones.data(), 16, 64, 4));
             Done(c, t);
         },
         NETCLI_RESULT_STORE_QUOTE, 0,
         [](const std::vector<uint8_t>& r) {
             EXPECT_EQ(LeGet32(r.data() + 36), 16u);
             EXPECT_EQ(LeGet32(r.data() + 40 + 4 * 15), ~0u);
             EXPECT_EQ(LeGet32(r.data() + 104 + 4 * 15), ~0u);
         }},
        {"store information of full strings", [] { NetCliStoreRequest34(1, 2); }, 0x34,
         [full20](standin::Conn* c, uint32_t t) {
             Send(c, MsgBuilder(0x24).V(t).V(~0u).V(~0u).S(std::wstring(3, (wchar_t)0xFFFF), 4).S(full20, 20).S(L"", 16));
             Done(c, t);
         },
         NETCLI_RESULT_STORE_34, 0,
         [](const std::vector<uint8_t>& r) { EXPECT_EQ(Wide(r.data() + 20, 20), std::wstring(19, (wchar_t)0xFFFF)); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        s_results.clear();
        const unsigned before = Posts(row.code);
        row.request();
        const standin::Message request = NextOf(conn, row.msgId);
        ASSERT_EQ(request.id, row.msgId);
        row.reply(conn, MsgReader(request.memory).V());
        std::vector<uint8_t> result;
        ASSERT_TRUE(Result(row.code, &result));
        EXPECT_EQ(LeGet32(result.data()), row.error);
        row.check(result);
        ASSERT_TRUE(Holds(conn));
        EXPECT_EQ(Posts(row.code), before + 1);
    }
}

// The game server the authentication server names at an address that is not
// one (every byte 0xff): the transfer fails with 5 and connects nowhere.
TEST_F(NetCliHostile, AGameServerAtNoAddressFailsTheTransfer) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);
    NetCliRequestGameDefault();
    const standin::Message request = NextOf(conn, 0x29);
    ASSERT_EQ(request.id, 0x29u);
    const uint32_t transId = MsgReader(request.memory).V();
    const std::vector<uint8_t> ones = Ones(24);
    Send(conn, MsgBuilder(0x09).V(transId).V(~0u).V(~0u).B(ones.data(), 24).V(~0u));
    Done(conn, transId);
    std::vector<uint8_t> game;
    ASSERT_TRUE(Result(NETCLI_RESULT_REQUEST_GAME, &game));
    ASSERT_EQ(game.size(), sizeof(NetCliGameRequestResult));
    NetCliGameRequestResult reply;
    memcpy(&reply, game.data(), sizeof(reply));
    EXPECT_EQ(reply.error, 0u);
    NetCliTransferToGame(reply.mapKind, reply.value1, reply.serverAddress, 0, 0, 0);
    std::vector<uint8_t> transfer;
    ASSERT_TRUE(Result(NETCLI_RESULT_TRANSFER, &transfer));
    EXPECT_EQ(LeGet32(transfer.data()), NETCLI_ERROR_GAME_CONNECT);
    EXPECT_EQ(LogCount("the game server's address is not one"), 1u);
    EXPECT_EQ(server.Accepted(), 1u);
    EXPECT_TRUE(Holds(conn));
}

// A login the server completes without the account's data: the login holds
// and the data is known, empty, with a log line (its readers may ask for it
// once the login succeeded).
TEST_F(NetCliHostile, ALoginWithoutAccountDataHoldsAnEmptyOne) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    uint32_t transId = 0;
    standin::Conn* conn = StartLogin(server, &transId);
    ASSERT_TRUE(conn);
    const uint8_t summary[64] = {};
    Send(conn, MsgBuilder(0x07).V(transId).B(CHARACTER_GUID, 16).V(~0u).S(L"Hero", 20).Data(summary, 64, 64));
    const uint8_t word[8] = {};
    Send(conn, MsgBuilder(0x11).V(transId).V(5).V(6).B(word, 8).B(word, 8).B(ACCOUNT_GUID, 16).B(CHARACTER_GUID, 16)
                   .V(4).Data(nullptr, 0, 200).V(0).V(0));
    Send(conn, MsgBuilder(0x1B).V(transId).V(0).V(0).V(0));
    std::vector<uint8_t> result;
    ASSERT_TRUE(Result(NETCLI_RESULT_LOGIN, &result));
    EXPECT_EQ(LeGet32(result.data()), 0u);
    EXPECT_TRUE(NetCliIsLoggedIn());
    ASSERT_EQ(NetCliGetAccountDataStatus(), 0);
    uint8_t data[NETCLI_ACCOUNT_DATA_BYTES];
    EXPECT_EQ(NetCliGetAccountData(data, sizeof(data)), 0u);
    EXPECT_EQ(LogCount("the login brought no account data"), 1u);
    // The player's first preferences then go to the server as for any account.
    const uint8_t prefs[2] = {1, 2};
    EXPECT_EQ(NetCliSetAccountData(sizeof(prefs), prefs), 1);
    EXPECT_EQ(NextOf(conn, 0x21).id, 0x21u);
}

// The login's list at bounds: a list whose length is no multiple of four
// keeps its whole entries and says so; characters of an empty name and of
// full summaries are listed as they came.
TEST_F(NetCliHostile, ALoginsListsAtTheirBounds) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    uint32_t transId = 0;
    standin::Conn* conn = StartLogin(server, &transId);
    ASSERT_TRUE(conn);
    const std::vector<uint8_t> ones = Ones(200);
    Send(conn, MsgBuilder(0x07).V(transId).B(ones.data(), 16).V(~0u).S(L"", 20).Data(ones.data(), 64, 64));
    Send(conn, MsgBuilder(0x07).V(transId).B(CHARACTER_GUID, 16).V(0).S(L"Hero", 20).Data(nullptr, 0, 64));
    uint8_t list[200];
    memset(list, 0xff, sizeof(list));
    LePut32(list, 1 | 3 << 16);  // three extra slots; the rest all ones
    Send(conn, MsgBuilder(0x11).V(transId).V(~0u).V(~0u).B(ones.data(), 8).B(ones.data(), 8).B(ones.data(), 16)
                   .B(ones.data(), 16).V(~0u).Data(list, 199, 200).V(0xff).V(~0u));
    Send(conn, MsgBuilder(0x16).V(transId).Data(ones.data(), 200, 2048));
    Send(conn, MsgBuilder(0x1B).V(transId).V(~0u).V(~0u).V(0));
    ASSERT_TRUE(Result(NETCLI_RESULT_LOGIN));
    EXPECT_EQ(LogCount("account list of 199 bytes: the last 3 ignored"), 1u);
    EXPECT_EQ(NetCliGetAccountItemCount(1), 3u);
    EXPECT_EQ(NetCliGetAccountItemCount(0xffff), 0xffffu);
    NetCliCharacter unnamed, hero;
    ASSERT_TRUE(NetCliGetCharacter(L"", &unnamed));
    EXPECT_EQ(unnamed.summaryBytes, 64u);
    EXPECT_EQ(unnamed.value, ~0u);
    EXPECT_EQ(unnamed.guid[15], 0xff);
    ASSERT_TRUE(NetCliGetCharacter(L"Hero", &hero));
    EXPECT_EQ(hero.summaryBytes, 0u);
    EXPECT_EQ(memcmp(hero.guid, CHARACTER_GUID, 16), 0);
    EXPECT_TRUE(NetCliIsLoggedIn());
    EXPECT_TRUE(Holds(conn));
}

// Every message of the game server's command channel at its bounds, but the
// reason, which ends the connection with the server's value (0 is none, and
// the loss is told).
TEST_F(NetCliHostile, EveryGameMessageAtItsBoundsKeepsTheGameConnection) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs(), WithGameServer());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);
    standin::Conn* game = ToGame(server, conn);
    ASSERT_TRUE(game);
    const unsigned GAME_S_REASON = 0x0B;
    for (unsigned id = 0; id < AUTH_IDS; ++id) {
        const std::vector<uint32_t>* def = standin::GameServerDefs().Find(id);
        if (!def || id == GAME_S_REASON)
            continue;
        SCOPED_TRACE(id);
        for (unsigned at = 1; at < def->size(); ++at)
            for (unsigned variant = 0;; ++variant) {
                MsgBuilder msg(id);
                if (!BuildVariant(*def, at, variant, &msg))
                    break;
                ASSERT_FALSE(standin::Encode(*def, id, msg.Ptr(), msg.Size()).empty()) << at << " " << variant;
                Send(game, msg);
            }
        // The rate request is answered in order behind them.
        Send(game, MsgBuilder(0x0C));
        ASSERT_EQ(NextOf(game, 0x0B).id, 0x0Bu);
    }
    unsigned last = 0;
    NetCliGetPing(&last, nullptr);
    EXPECT_EQ(last, 0xffu);  // the last ping of 5000 ms or less: 0x7fff and above are told only
    EXPECT_TRUE(NetCliGetGameConn());

    Send(game, MsgBuilder(GAME_S_REASON).V(0));
    std::vector<uint8_t> closed;
    ASSERT_TRUE(Result(NETCLI_RESULT_GAME_CLOSED, &closed));
    EXPECT_EQ(LeGet32(closed.data()), NETCLI_ERROR_CONNECTION_LOST);
    EXPECT_TRUE(Holds(conn));
}

// A reply completes only a request sent on its own connection: the game
// server's closing reply with the id of a login waiting on the login server
// is a reply to no request, and the login completes from its own server.
TEST_F(NetCliHostile, AGameServersReplyLeavesALoginServerRequestWaiting) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs(), WithGameServer());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);
    standin::Conn* game = ToGame(server, conn);
    ASSERT_TRUE(game);
    const unsigned logins = Posts(NETCLI_RESULT_LOGIN);
    s_results.clear();
    NetCliLogin(nullptr, nullptr, L"Hero", nullptr);
    const standin::Message login = NextOf(conn, 0x38);
    ASSERT_EQ(login.id, 0x38u);
    const uint32_t transId = MsgReader(login.memory).V();
    Send(game, MsgBuilder(0x0A).V(transId).V(77));
    // The rate request is answered behind the reply.
    Send(game, MsgBuilder(0x0C));
    ASSERT_EQ(NextOf(game, 0x0B).id, 0x0Bu);
    EXPECT_EQ(Posts(NETCLI_RESULT_LOGIN), logins);
    EXPECT_TRUE(NetCliGetGameConn());

    AnswerLogin(conn, transId);
    std::vector<uint8_t> result;
    ASSERT_TRUE(Result(NETCLI_RESULT_LOGIN, &result));
    EXPECT_EQ(LeGet32(result.data()), 0u);
    EXPECT_EQ(Posts(NETCLI_RESULT_LOGIN), logins + 1);
}

// ... and the login server's closing reply with the id of the transfer
// waiting on a game server (one that never answers its key exchange)
// completes nothing: the transfer ends with its cancellation.
TEST_F(NetCliHostile, ALoginServersReplyLeavesTheTransferWaiting) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);
    CSilentPort silent;
    NetAddress address = {};
    ASSERT_TRUE(AddrFromString(&address, (L"127.0.0.1:" + std::to_wstring(silent.Port())).c_str(), 0));
    const uint32_t requestId = RequestGame(conn, address);
    ASSERT_TRUE(requestId);
    NetCliTransferToGame(1, 0, address, 0, 0, 0);
    const uint32_t transferId = requestId + 1;  // ids count up from one request to the next

    Send(conn, MsgBuilder(0x03).V(transferId).V(77));
    ASSERT_TRUE(Holds(conn));
    EXPECT_EQ(Posts(NETCLI_RESULT_TRANSFER), 0u);

    NetCliCancel(NETCLI_CANCEL_LEAVE_GAME);
    std::vector<uint8_t> transfer;
    ASSERT_TRUE(Result(NETCLI_RESULT_TRANSFER, &transfer));
    EXPECT_EQ(LeGet32(transfer.data()), NETCLI_ERROR_CANCELLED);
    EXPECT_EQ(Posts(NETCLI_RESULT_TRANSFER), 1u);
}
