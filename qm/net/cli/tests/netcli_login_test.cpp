// The login's state against a server that does not play along: a request it
// never answers, more characters than the account has slots, and two game
// tokens from the login library in quick succession.
#include "qm/net/cli/tests/netcliauth.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/os/win32/core/exetime.h"
#include "base/os/win32/core/exetimetest.h"
#include "base/rtl/endian.h"

namespace {

class NetCliLogin : public NetCliAuth {};

bool Posted(unsigned code) {
    std::lock_guard<std::mutex> lock(s_lock);
    for (const Event& event : s_results)
        if (event.code == code)
            return true;
    return false;
}

// A reply has a minute: then the request completes with the network error and
// the next one goes, on the same connection.
TEST_F(NetCliLogin, ARequestWithoutAReplyTimesOutAndTheNextGoes) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);
    s_results.clear();
    NetCliGetAccountAddress();
    NetCliCheckEmail(L"some@example.com");
    ASSERT_EQ(NextOf(conn, 0x22).id, 0x22u);
    const unsigned sent = ExeTimeGetMs();

    ExeTimeTestSetMs(sent + 59000);
    RunFor(200);
    EXPECT_FALSE(Posted(NETCLI_RESULT_GET_ADDRESS));
    standin::Message early;
    while (conn->WaitMessage(&early, 0))
        EXPECT_NE(early.id, 0x18u) << "sent before the first completed";

    ExeTimeTestSetMs(sent + 60500);
    std::vector<uint8_t> result;
    ASSERT_TRUE(Result(NETCLI_RESULT_GET_ADDRESS, &result));
    EXPECT_EQ(LeGet32(result.data()), NETCLI_ERROR_CONNECTION_LOST);
    const standin::Message check = NextOf(conn, 0x18);
    ASSERT_EQ(check.id, 0x18u);
    Done(conn, MsgReader(check.memory).V());
    ASSERT_TRUE(Result(NETCLI_RESULT_CHECK_EMAIL, &result));
    EXPECT_EQ(LeGet32(result.data()), 0u);
    EXPECT_TRUE(NetCliIsLoggedIn());
    EXPECT_EQ(LogCount("had no reply"), 1u);
}

// A login that lists 300 characters for an account of 2 + 3 slots keeps the
// first five.
TEST_F(NetCliLogin, TheCharacterListIsHeldToTheAccountsSlots) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    Start(server.Port());
    standin::Message login;
    standin::Conn* conn = LoginUntilRequest(server, &login);
    ASSERT_TRUE(conn);
    const uint32_t transId = MsgReader(login.memory).V();
    for (unsigned i = 0; i < 300; ++i) {
        const uint8_t summary[1] = {1};
        const std::wstring name = i ? L"Char" + std::to_wstring(i) : std::wstring(L"Hero");
        const MsgBuilder msg =
            MsgBuilder(0x07).V(transId).B(CHARACTER_GUID, 16).V(9).S(name.c_str(), 20).Data(summary, 1, 64);
        Send(conn, msg);
    }
    uint8_t list[4];
    LePut32(list, NETCLI_ACCOUNT_ITEM_SLOTS | 3 << 16);
    const uint8_t word[8] = {};
    Send(conn, MsgBuilder(0x11).V(transId).V(5).V(6).B(word, 8).B(word, 8).B(ACCOUNT_GUID, 16)
                   .B(CHARACTER_GUID, 16).V(4).Data(list, 4, 200).V(0x33).V(1234));
    Send(conn, MsgBuilder(0x1B).V(transId).V(11).V(12).V(0));
    std::vector<uint8_t> result;
    ASSERT_TRUE(Result(NETCLI_RESULT_LOGIN, &result));
    EXPECT_EQ(LeGet32(result.data()), 0u);

    unsigned count = 0;
    NetCliCharacter record;
    while (NetCliGetCharacterByIndex(count, &record))
        ++count;
    EXPECT_EQ(count, NETCLI_CHARACTER_SLOTS_BASE + 3);
    ASSERT_TRUE(NetCliGetCharacterByIndex(0, &record));
    EXPECT_EQ(std::wstring(record.name), L"Hero");
    EXPECT_FALSE(NetCliGetCharacter(L"Char5", &record));
    EXPECT_EQ(LogCount("characters for"), 1u);
}

// The library hands out two tokens before the client takes the first: each
// login goes out with its own.
TEST_F(NetCliLogin, EachGameTokenLogsInWithItsOwn) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    Start(server.Port());
    ASSERT_TRUE(NetCliPortalIsLoaded());
    PortalNotifyRecord records[2] = {};
    for (unsigned i = 0; i < 2; ++i)
        memset(records[i].token, 0xA0 + i, sizeof(records[i].token));
    NetCliPortalNotify(PORTAL_NOTIFY_TOKEN, 0, &records[0]);
    NetCliPortalNotify(PORTAL_NOTIFY_TOKEN, 0, &records[1]);

    standin::Conn* conn = nullptr;
    RunUntil([&] { return (conn = server.WaitConn(0)) != nullptr; });
    ASSERT_TRUE(conn);
    Send(conn, MsgBuilder(0x01).V(CHALLENGE).V(SERVER_VALUE).V(0).V(0));
    for (unsigned i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const standin::Message login = NextOf(conn, 0x38);
        ASSERT_EQ(login.id, 0x38u);
        MsgReader request(login.memory);
        const uint32_t transId = request.V();
        request.B(16);
        EXPECT_EQ(request.B(16), std::vector<uint8_t>(16, (uint8_t)(0xA0 + i)));
        AnswerLogin(conn, transId);
        ASSERT_TRUE(Result(NETCLI_RESULT_LOGIN));
        s_results.clear();
    }
}

}  // namespace
