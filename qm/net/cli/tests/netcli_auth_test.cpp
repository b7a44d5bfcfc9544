// The authentication and game clients end to end: the real client, its
// login library replaced by the stand-in DLL (loaded from the test archive),
// against the stand-in servers on 127.0.0.1 that read and write by their own
// tables (the fixture: tests/netcliauth.h). Clocks are driven, never waited for.
// Before the Windows headers: a frame type and a Windows function share a
// name, and the frame system's headers must see their type first.
#include "engine/event/evtint.h"
#include "engine/event/evttest.h"
#include "qm/pref/pref.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/os/win32/core/exetime.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/endian.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/tests/logcapture.h"
#include "qm/net/cli/gcauth.h"
#include "qm/net/cli/netcli.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/net/cli/netcliportal.h"
#include "qm/net/cli/tests/loopback.h"
#include "qm/net/cli/tests/netcliauth.h"
#include "qm/net/cli/tests/netclistandin.h"
#include "qm/net/cli/tests/netevents.h"
#include "qm/param/param.h"
#include "tools/standin/siauth.h"
#include "tools/standin/siserver.h"
#include "tools/standin/servers/siroad.h"
#include "tools/standin/sistore.h"
#include "base/os/win32/core/exetimetest.h"

// Login end to end: the library's calls and token, what the client says
// after the key exchange and the hello, the login request, and the 344-byte
// result record at the offsets the result's readers use.
TEST_F(NetCliAuth, LoginEndToEnd) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    Start(server.Port());
    NetCliSetLanguage(2);
    standin::Message login;
    standin::Conn* conn = LoginUntilRequest(server, &login);
    ASSERT_TRUE(conn);
    const std::string calls = PortalCalls();
    EXPECT_NE(calls.find("Initialize 6112\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("RegisterNotify\nLogin player@example.com fr\nListGameAccounts ve1\nRequestGameToken ve1"),
              std::string::npos)
        << calls;
    // The login library wrote beside the program (here: the folder given) and was loaded from there.
    EXPECT_EQ(NetCliStandinReadWhole(m_folder + L"\\" PORTAL_DLL_NAME), NetCliStandinPortalBytes());

    MsgReader identity(m_identity.memory);
    EXPECT_EQ(m_identity.id, 0x01u);
    EXPECT_FALSE(identity.S(32).empty());  // the user name
    EXPECT_FALSE(identity.S(32).empty());  // the computer name
    EXPECT_EQ(m_build.id, 0x02u);
    MsgReader build(m_build.memory);
    EXPECT_EQ(build.V(), BuildGetNumber());
    uint8_t machineId[16];
    NetCliGetMachineId(machineId);
    EXPECT_EQ(build.B(16), std::vector<uint8_t>(machineId, machineId + 16));

    MsgReader request(login.memory);
    ASSERT_EQ(login.id, 0x38u);
    const uint32_t transId = request.V();
    uint8_t userId[16], token[16];
    standin::PortalUserId(L"player@example.com", userId);
    standin::PortalToken(userId, token);
    EXPECT_EQ(request.B(16), std::vector<uint8_t>(userId, userId + 16));
    EXPECT_EQ(request.B(16), std::vector<uint8_t>(token, token + 16));
    EXPECT_EQ(request.S(20), L"Hero");
    EXPECT_EQ(request.S(20), L"Second");

    AnswerLogin(conn, transId);
    std::vector<uint8_t> record;
    ASSERT_TRUE(Result(NETCLI_RESULT_LOGIN, &record));
    ASSERT_EQ(record.size(), 344u);
    const uint8_t* r = record.data();
    EXPECT_EQ(LeGet32(r + 0), 0u);
    EXPECT_EQ(Wide(r + 4, 64), L"player@example.com");
    EXPECT_EQ(Wide(r + 132, 20), L"Hero");
    EXPECT_EQ(Wide(r + 172, 20), L"Second");
    EXPECT_EQ(LeGet32(r + 236), 5u);  // territory
    EXPECT_EQ(LeGet32(r + 248), 2u);  // login type
    EXPECT_EQ(LeGet32(r + 252), 6u);
    EXPECT_EQ(LeGet32(r + 256), 4u);  // account kind
    EXPECT_EQ(memcmp(r + 260, ACCOUNT_GUID, 16), 0);
    EXPECT_EQ(memcmp(r + 276, CHARACTER_GUID, 16), 0);
    EXPECT_EQ(LeGet32(r + 296), 1u);
    EXPECT_EQ(LeGet32(r + 300), 0x80000000u);
    EXPECT_EQ(LeGet32(r + 304), 2u);
    EXPECT_EQ(LeGet32(r + 312), 0x33u);
    EXPECT_EQ(LeGet32(r + 316), 1234u);
    EXPECT_EQ(LeGet32(r + 320), 11u);
    EXPECT_EQ(LeGet32(r + 324), 12u);
    EXPECT_EQ(LeGet32(r + 328), 1u);
    EXPECT_EQ(LeGet32(r + 332), 80u);  // the first cell, the last one ending the record
    EXPECT_EQ(LeGet32(r + 340), 33u);
    std::vector<uint8_t> loginType;
    ASSERT_TRUE(Result(NETCLI_RESULT_LOGIN_TYPE, &loginType));
    EXPECT_EQ(LeGet32(loginType.data() + 4), 2u);
    std::vector<uint8_t> state;
    ASSERT_TRUE(Result(NETCLI_RESULT_LOGIN_STATE, &state));

    // The system information and machine id follow the first login data.
    const standin::Message info = NextOf(conn, 0x0F);
    ASSERT_EQ(info.id, 0x0Fu);
    MsgReader infoReader(info.memory);
    EXPECT_EQ(infoReader.Data(92).size(), 92u);
    EXPECT_EQ(infoReader.B(16), std::vector<uint8_t>(machineId, machineId + 16));

    // The account state the screens read.
    EXPECT_TRUE(NetCliIsLoggedIn());
    EXPECT_EQ(NetCliGetAccountKind(), 4u);
    EXPECT_EQ(NetCliGetAccountTerritory(), 5);
    EXPECT_EQ(NetCliGetAccountItemCount(1), 3u);
    EXPECT_EQ(NetCliGetAccountItemCount(2), 0u);
    EXPECT_EQ(NetCliGetLoginValue(), 1234u);
    NetCliCharacter character;
    ASSERT_TRUE(NetCliGetCharacterByIndex(1, &character));
    EXPECT_EQ(std::wstring(character.name), L"Other");
    EXPECT_FALSE(NetCliGetCharacterByIndex(2, &character));
    uint8_t prefs[16];
    EXPECT_EQ(NetCliGetAccountDataStatus(), 0);
    EXPECT_EQ(NetCliGetAccountData(prefs, sizeof(prefs)), 3u);
    EXPECT_EQ(prefs[2], 9);
    // The same blob again sends nothing.
    EXPECT_EQ(NetCliSetAccountData(3, prefs), 1);

    // The account screens' calls into the library.
    NetCliPortalSecondaryAuth(3, 4);
    std::vector<uint8_t> secondary;
    ASSERT_TRUE(Result(NETCLI_RESULT_SECONDARY_AUTH, &secondary));
    EXPECT_EQ(LeGet32(secondary.data() + 4), 7u);
    NetCliGameAccountList accounts;
    ASSERT_TRUE(NetCliPortalGetAccountList(&accounts));
    EXPECT_EQ(accounts.count, 2u);
    NetCliSetGameAccount(L"second");
    EXPECT_NE(PortalCalls().find("LoginSecondaryAuth 3 4\nGetGameAccountList\nRequestGameToken ve1 second\n"),
              std::string::npos);
}

// The login library's outcomes become the code-14 errors the screens know.
TEST_F(NetCliAuth, LoginLibraryErrors) {
    struct Case {
        const wchar_t* account;
        const wchar_t* password;
        uint32_t error;
        bool chooserList;  // the account chooser's list is usable afterwards
    } cases[] = {
        {L"someone", L"wrong", NETCLI_ERROR_PORTAL_42, true},
        {L"none1", L"secret", NETCLI_ERROR_NO_GAME_ACCOUNT, true},
        {L"broken1", L"secret", NETCLI_ERROR_NO_GAME_ACCOUNT_ERR, true},
        {L"two1", L"secret", NETCLI_ERROR_TOO_MANY_ACCOUNTS, true},
        // The library counts its accounts but gives no names: none is taken.
        {L"nonames1", L"secret", NETCLI_ERROR_NO_GAME_ACCOUNT, false},
    };
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    for (const Case& c : cases) {
        Start(server.Port());
        NetCliLogin(c.account, c.password, L"Hero", L"");
        std::vector<uint8_t> record;
        ASSERT_TRUE(Result(NETCLI_RESULT_LOGIN, &record)) << (const char*)c.account;
        EXPECT_EQ(record.size(), 344u);
        EXPECT_EQ(LeGet32(record.data()), c.error);
        NetCliGameAccountList accounts = {7, nullptr};
        EXPECT_EQ(NetCliPortalGetAccountList(&accounts), c.chooserList) << (const char*)c.account;
        EXPECT_EQ(accounts.count, c.chooserList ? 2u : 0u) << (const char*)c.account;
        EXPECT_EQ(accounts.names != nullptr, c.chooserList) << (const char*)c.account;
        NetCliShutdown();
        m_started = false;
        s_results.clear();
    }
    // Without the library: 248 at once.
    Start(server.Port(), false);
    NetCliLogin(L"someone", L"secret", L"Hero", L"");
    std::vector<uint8_t> record;
    ASSERT_TRUE(Result(NETCLI_RESULT_LOGIN, &record));
    EXPECT_EQ(LeGet32(record.data()), NETCLI_ERROR_NO_PORTAL);
}

// Keep-alive every 120 s on the client's clock; a request whose connection
// drops before its reply fails with 7, and the client posts the lost login.
TEST_F(NetCliAuth, KeepAliveAndConnectionLoss) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);

    // The hello's keep-alive went out; none again before 120 s.
    const unsigned now = ExeTimeGetMs();
    ExeTimeTestSetMs(now + 119000);
    RunFor(200);
    standin::Message msg;
    while (conn->WaitMessage(&msg, 0))
        EXPECT_NE(msg.id, 0x00u) << "a keep-alive before its time";
    ExeTimeTestSetMs(now + 120500);
    const standin::Message keepAlive = NextOf(conn, 0x00);
    ASSERT_EQ(keepAlive.id, 0x00u);
    EXPECT_EQ(MsgReader(keepAlive.memory).V() & 1, 1u);

    NetCliGetAccountAddress();
    const standin::Message request = NextOf(conn, 0x22);
    ASSERT_EQ(request.id, 0x22u);
    s_results.clear();
    conn->Close();
    std::vector<uint8_t> result;
    ASSERT_TRUE(Result(NETCLI_RESULT_GET_ADDRESS, &result));
    EXPECT_EQ(result.size(), 380u);
    EXPECT_EQ(LeGet32(result.data()), NETCLI_ERROR_CONNECTION_LOST);
    std::vector<uint8_t> state;
    ASSERT_TRUE(Result(NETCLI_RESULT_LOGIN_STATE, &state));
    EXPECT_EQ(LeGet32(state.data()), 0u);
    EXPECT_FALSE(NetCliIsLoggedIn());
    EXPECT_EQ(LogCount("Login server connection lost"), 1u);
}

// Play: the game request names the game server, the transfer connects with
// its preamble, ping and frame rate, goodbye, and the close 4 s later.
TEST_F(NetCliAuth, GameTransferPingGoodbyeAndClose) {
    standin::Server auth(standin::AuthClientDefs(), standin::AuthServerDefs(), WithGameServer());
    standin::Conn* conn = StartLoggedIn(auth);
    ASSERT_TRUE(conn);

    NetCliRequestGameDefault();
    const standin::Message request = NextOf(conn, 0x29);
    ASSERT_EQ(request.id, 0x29u);
    MsgReader requestReader(request.memory);
    const uint32_t transId = requestReader.V();
    EXPECT_EQ(requestReader.V(), 11u);  // map kind
    const NetAddress address = Loopback(auth);
    conn->Send(MsgBuilder(0x09).V(transId).V(21).V(22).B(&address, 24).V(23).Ptr(), 44);
    conn->Send(MsgBuilder(0x03).V(transId).V(0).Ptr(), 12);
    std::vector<uint8_t> gameResult;
    ASSERT_TRUE(Result(NETCLI_RESULT_REQUEST_GAME, &gameResult));
    ASSERT_EQ(gameResult.size(), 84u);
    EXPECT_EQ(LeGet32(gameResult.data()), 0u);

    NetCliTransferToGame(7, 8, address, 9, 10, 11);
    standin::Conn* gameConn = WaitGameConn(auth);
    ASSERT_TRUE(gameConn);
    const std::vector<uint8_t> preamble = gameConn->Preamble();
    ASSERT_EQ(preamble.size(), 64u);
    EXPECT_EQ(LeGet32(preamble.data()), 0xC0500u);
    EXPECT_EQ(LeGet32(preamble.data() + 4), BuildGetNumber());
    EXPECT_EQ(LeGet32(preamble.data() + 8), 1u);
    EXPECT_EQ(LeGet32(preamble.data() + 12), 7u);
    EXPECT_EQ(LeGet32(preamble.data() + 16), 8u);
    EXPECT_EQ(LeGet32(preamble.data() + 20), 9u);
    EXPECT_EQ(memcmp(preamble.data() + 24, ACCOUNT_GUID, 16), 0);
    EXPECT_EQ(memcmp(preamble.data() + 40, CHARACTER_GUID, 16), 0);
    EXPECT_EQ(LeGet32(preamble.data() + 56), 10u);
    EXPECT_EQ(LeGet32(preamble.data() + 60), 11u);
    std::vector<uint8_t> transfer;
    ASSERT_TRUE(Result(NETCLI_RESULT_TRANSFER, &transfer));
    ASSERT_EQ(transfer.size(), 48u);
    EXPECT_EQ(LeGet32(transfer.data()), 0u);
    EXPECT_TRUE(NetCliGetGameConn());

    // Pings of 5000 and less are kept; 5001 is told only.
    for (uint32_t ping : {100u, 300u, 5001u})
        gameConn->Send(MsgBuilder(0x0D).V(ping).Ptr(), 8);
    RunUntil([] { return std::count(s_posted.begin(), s_posted.end(), NETCLI_RESULT_PING) == 3; });
    unsigned last = 0, average = 0;
    NetCliGetPing(&last, &average);
    EXPECT_EQ(last, 300u);
    EXPECT_EQ(average, 200u);
    // A notice reaches the screens; a result for no transaction is ignored.
    Send(gameConn, MsgBuilder(0x0E).V(1).V(2).S(L"maintenance", 256).S(L"", 256));
    std::vector<uint8_t> notice;
    ASSERT_TRUE(Result(NETCLI_RESULT_SERVER_NOTICE, &notice));
    EXPECT_EQ(notice.size(), 2056u);
    Send(gameConn, MsgBuilder(0x0A).V(12345).V(9));
    gameConn->Send(MsgBuilder(0x0C).Ptr(), 4);
    const standin::Message rate = NextOf(gameConn, 0x0B);
    ASSERT_EQ(rate.id, 0x0Bu);
    EXPECT_EQ(MsgReader(rate.memory).V(), 40u);  // no frames drawn here

    // Goodbye once, the socket kept for 4 s of the client's clock.
    NetCliDisconnectGame();
    NetCliDisconnectGame();
    EXPECT_EQ(NextOf(gameConn, 0x09).id, 0x09u);
    RunFor(200);
    EXPECT_FALSE(gameConn->WaitClosed(0));
    ExeTimeTestSetMs(ExeTimeGetMs() + 4001);
    RunUntil([&] { return gameConn->WaitClosed(0); });
    EXPECT_TRUE(gameConn->WaitClosed(0));
    standin::Message extra;
    EXPECT_FALSE(gameConn->WaitMessage(&extra, 0));  // the goodbye went once
    EXPECT_EQ(NetCliGetGameError(), NETCLI_ERROR_CANCELLED);
}


// Every request of the service: the message the server reads (its
// transaction id first), the server's data replies, and the result code
// with its size; the fire-and-forget messages arrive as sent.
TEST_F(NetCliAuth, EveryRequestReachesTheServerAndCompletes) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);

    static const uint32_t ids[2] = {101, 102}, counts[2] = {1, 3};
    static const uint8_t summary[3] = {4, 5, 6}, blob[600] = {1, 2, 3};
    struct Row {
        const char* name;
        std::function<void()> call;
        uint32_t msgId;
        FReply reply;
        unsigned code;
        unsigned bytes;
    } rows[] = {
        {"change e-mail", [] { NetCliChangeEmail(L"New@Example.com", L"secret"); }, 0x05, Done, 16, 260},
        {"validation mail", [] { NetCliResendValidationMail(); }, 0x17, Done, 17, 4},
        {"check e-mail", [] { NetCliCheckEmail(L"Some@Example.com"); }, 0x18, Done, 18, 132},
        {"matrix card answer", [] { NetCliSendMatrixCardAnswer(L"123456"); }, 0x32, Done, 191, 4},
        {"change password", [] { NetCliChangePassword(L"secret", L"better"); }, 0x19, Done, 19, 132},
        {"set address", [] { NetCliSetAccountAddress(NetCliAddress{}); }, 0x28, Done, 23, 4},
        {"get address",
         [] { NetCliGetAccountAddress(); }, 0x22,
         Then([](standin::Conn* c, uint32_t t) {
             Send(c, MsgBuilder(0x05).V(t).S(L"Street", 28).S(L"", 28).S(L"Town", 32).S(L"", 32).S(L"", 12)
                         .S(L"", 28).S(L"Land", 28));
         }),
         24, 380},
        {"account content", [] { NetCliGetAccountContent(); }, 0x15,
         Then([](standin::Conn* c, uint32_t t) {
             const uint16_t pairs[4] = {1, 2, 3, 4};
             Send(c, MsgBuilder(0x0E).V(t).V(9).Data(pairs, 8, 32));
         }),
         25, 76},
        {"delete character", [] { NetCliDeleteCharacter(L"Other"); }, 0x07, Done, 33, 44},
        {"district counts", [] { NetCliRequestDistrictCounts(1, 2, 3); }, 0x0B,
         Then([](standin::Conn* c, uint32_t t) {
             const uint8_t items[3][2] = {{0, 5}, {10, 6}, {11, 7}};  // index 11: the total only
             MsgBuilder msg(0x1A);
             msg.V(t).V(3);
             for (const auto& item : items)
                 msg.V(item[0]).V(item[1]);
             for (unsigned i = 3; i < 11; ++i)
                 msg.V(0).V(0);
             Send(c, msg);
         }),
         27, 64},
        {"select character", [] { NetCliSelectCharacter(L"Hero"); }, 0x0A,
         [](standin::Conn* c, uint32_t t) {  // the server-address reply closes it
             const uint8_t address[24] = {2, 0, 0x17, 0xE0, 10, 0, 0, 1};
             Send(c, MsgBuilder(0x08).V(t).V(5).B(address, 24).V(0));
         },
         35, 88},
        {"request game with district data",
         [] {
             static const uint8_t district[16] = {0xDD};
             NetCliRequestGame({2, 1, 2, NETCLI_TERRITORY_CURRENT, L"Hero", CHARACTER_GUID, district, 9});
         },
         0x25,
         Then([](standin::Conn* c, uint32_t t) {
             const uint8_t address[24] = {2, 0, 0x17, 0xE0, 10, 0, 0, 2};
             Send(c, MsgBuilder(0x09).V(t).V(3).V(4).B(address, 24).V(5));
         }),
         29, 84},
        {"character summary", [] { NetCliUpdateCharacterSummary(L"Hero", CHARACTER_GUID, 3, summary); }, 0x09,
         Done, 36, 112},
        {"rename", [] { NetCliRenameCharacter(L"Other", L"Renamed"); }, 0x2A, Done, 37, 84},
        {"paid rename", [] { NetCliRenameCharacterPaid(L"Renamed", L"Again"); }, 0x37, Done, 203, 84},
        {"friend add", [] { NetCliFriendAdd(L"Hero", L"Pal", 1); }, 0x1A,
         Then([](standin::Conn* c, uint32_t t) { Send(c, MsgBuilder(0x0A).V(t).V(1).B(FRIEND_GUID, 16).S(L"Pal", 20)); }),
         38, 104},
        {"friend add by id", [] { NetCliFriendAddById(FRIEND_GUID, L"Pal", 2); }, 0x0C,
         Then([](standin::Conn* c, uint32_t t) { Send(c, MsgBuilder(0x04).V(t).S(L"Pal", 2048)); }), 38, 104},
        {"friend alias", [] { NetCliFriendSetAlias(FRIEND_GUID, L"Buddy"); }, 0x1B, Done, 39, 60},
        {"store 1D", [] { NetCliStoreRequest1D(5); }, 0x1D, Done, 55, 4},
        {"store table 27", [] { NetCliStoreRequest27(); }, 0x27,
         [](standin::Conn* c, uint32_t t) {
             const uint8_t data[16] = {1};
             Send(c, MsgBuilder(0x23).V(t).V(4).B(data, 16).B(data, 16).B(data, 16).S(L"Item", 16));
             Send(c, MsgBuilder(0x1D).V(t).V(1).V(2));
         },
         56, 10768},
        {"store table 30", [] { NetCliStoreRequest30(); }, 0x30,
         [](standin::Conn* c, uint32_t t) { Send(c, MsgBuilder(0x1D).V(t).V(1).V(2)); }, 56, 10768},
        {"store 1F", [] { NetCliStoreRequest1F(NetCliStoreForm{}); }, 0x1F,
         Then([](standin::Conn* c, uint32_t t) { Send(c, MsgBuilder(0x1C).V(t).V(8)); }), 55, 8},
        {"store 24", [] { NetCliStoreRequest24(L"code", L"x"); }, 0x24,
         Then([](standin::Conn* c, uint32_t t) { Send(c, MsgBuilder(0x1C).V(t).V(8)); }), 55, 8},
        {"store 33", [] { NetCliStoreRequest33(1, 2, 3, L"text"); }, 0x33,
         Then([](standin::Conn* c, uint32_t t) { Send(c, MsgBuilder(0x1E).V(t).V(1).V(2).V(3).V(4).V(5).V(6).V(7).V(8)); }),
         201, 36},
        {"store 34", [] { NetCliStoreRequest34(1, 2); }, 0x34,
         Then([](standin::Conn* c, uint32_t t) {
             Send(c, MsgBuilder(0x24).V(t).V(3).V(4).S(L"USD", 4).S(L"twenty", 20).S(L"x", 16));
         }),
         190, 92},
        {"quote 2B", [] { NetCliStoreRequest2B(2, ids, counts); }, 0x2B,
         Then([](standin::Conn* c, uint32_t t) {
             Send(c, MsgBuilder(0x1F).V(t).Data(ids, 2, 64, 4).Data(counts, 2, 64, 4));
             Send(c, MsgBuilder(0x1E).V(t).V(1).V(2).V(3).V(4).V(5).V(6).V(7).V(8));
         }),
         60, 168},
        {"store 2D", [] { NetCliStoreRequest2D(); }, 0x2D, Done, 62, 4},
        {"request 35", [] { NetCliRequest35(); }, 0x35,
         Then([](standin::Conn* c, uint32_t t) { Send(c, MsgBuilder(0x26).V(t).V(35)); }), 193, 8},
        {"account data", [] { EXPECT_EQ(NetCliSetAccountData(sizeof(blob), blob), 1); }, 0x21,
         [](standin::Conn* c, uint32_t t) { Done(c, t); }, 21, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        s_results.clear();
        row.call();
        const standin::Message request = NextOf(conn, row.msgId);
        ASSERT_EQ(request.id, row.msgId);
        const uint32_t transId = MsgReader(request.memory).V();
        if (row.msgId == 0x21) {
            // The size, then chunks of at most 512 bytes under the same id.
            EXPECT_EQ(MsgReader(request.memory).V(), transId);
            for (size_t sent = 0; sent < sizeof(blob);) {
                const standin::Message chunk = NextOf(conn, 0x20);
                ASSERT_EQ(chunk.id, 0x20u);
                MsgReader reader(chunk.memory);
                EXPECT_EQ(reader.V(), transId);
                const std::vector<uint8_t> bytes = reader.Data(512);
                ASSERT_FALSE(bytes.empty());
                EXPECT_EQ(memcmp(bytes.data(), blob + sent, bytes.size()), 0);
                sent += bytes.size();
            }
        }
        row.reply(conn, transId);
        std::vector<uint8_t> result;
        ASSERT_TRUE(Result(row.code, &result));
        EXPECT_EQ(result.size(), row.bytes);
        EXPECT_EQ(LeGet32(result.data()), 0u);
    }
    NetCliCharacter character;
    ASSERT_TRUE(NetCliGetCharacter(L"Again", &character));
    EXPECT_EQ(character.deleted, NETCLI_DELETION_MARK);  // deleted, then renamed twice
    EXPECT_EQ(NetCliGetCurrentTerritory(), 5);

    // Messages without a reply.
    NetCliSetOnlineStatus(3);
    NetCliForwardText(L"hello");
    NetCliSendAccountByte(0x1FF);
    NetCliSetLanguage(4);
    NetCliLogout();
    const struct {
        uint32_t id;
        uint32_t value;
    } plain[] = {{0x26, 0xFF}, {0x16, 4}, {0x0D, 0}};
    const standin::Message status = NextOf(conn, 0x0E);
    EXPECT_EQ(MsgReader(status.memory).V(), 3u);
    const standin::Message text = NextOf(conn, 0x11);
    EXPECT_EQ(MsgReader(text.memory).S(256), L"hello");
    for (const auto& p : plain) {
        const standin::Message msg = NextOf(conn, p.id);
        ASSERT_EQ(msg.id, p.id);
        EXPECT_EQ(MsgReader(msg.memory).V(), p.value);
    }
    EXPECT_FALSE(NetCliIsLoggedIn());
}

// What the server says unasked reaches the user interface as result codes.
TEST_F(NetCliAuth, ServerNoticesBecomeResults) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);

    const struct {
        const char* name;
        MsgBuilder msg;
        unsigned code;
        unsigned bytes;
    } rows[] = {
        {"friend notice", MsgBuilder(0x0B).V(1).B(FRIEND_GUID, 16).S(L"Pal", 20).S(L"Hero", 20), 44, 100},
        {"text", MsgBuilder(0x0C).V(2).S(L"Pal", 20).S(L"hi", 256), 45, 4 + 40 + 6},
        {"notice", MsgBuilder(0x0D).V(3).V(4).S(L"a", 256).S(L"b", 256), 46, 2056},
        {"new message", MsgBuilder(0x12).V(5).V(0).B(FRIEND_GUID, 16).S(L"Pal", 20).S(L"Hero", 20).S(L"x", 256), 48,
         16},
        {"message count", MsgBuilder(0x13).V(0), 50, 4},
        {"message status", MsgBuilder(0x13).V(9), 46, 2056},
        {"account flags", MsgBuilder(0x18).V(0).B(FRIEND_GUID, 8).B(FRIEND_GUID, 8).Data(nullptr, 0, 200), 26, 4},
        {"player notice", MsgBuilder(0x20).V(6).V(7).V(8).V(9).S(L"Pal", 20), 40, 56},
        {"player notice 2", MsgBuilder(0x21).V(6).V(7).V(8).V(9).S(L"Pal", 20), 41, 56},
        {"hello again", MsgBuilder(0x01).V(1).V(78).V(0).V(0), 10, 8},
        {"server data end", MsgBuilder(0x17).Data(nullptr, 0, 4096), 51, 4},
    };
    // Ignored ones first: a stored message and the two values nobody asks for.
    Send(conn, MsgBuilder(0x00).V(1));
    Send(conn, MsgBuilder(0x02).V(999).V(1));
    Send(conn, MsgBuilder(0x10).V(5).V(0).B(OTHER_GUID, 16).S(L"Old", 20).S(L"Hero", 20).S(L"kept", 256));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        s_results.clear();
        Send(conn, row.msg);
        std::vector<uint8_t> result;
        ASSERT_TRUE(Result(row.code, &result));
        EXPECT_EQ(result.size(), row.bytes);
    }
    NetCliStoredMessage stored;
    ASSERT_TRUE(NetCliGetStoredMessage(OTHER_GUID, &stored));
    EXPECT_EQ(std::wstring(stored.text), L"kept");
    EXPECT_EQ(NetCliGetServerDataStatus(), 0);
    int status = -1;
    EXPECT_EQ(NetCliGetServerValue(&status), 78u);
    EXPECT_TRUE(NetCliIsLoggedIn());  // none of it dropped the connection

    // A quote whose two lists differ in length drops the connection.
    const uint32_t three[3] = {1, 2, 3};
    Send(conn, MsgBuilder(0x1F).V(1).Data(three, 3, 64, 4).Data(three, 2, 64, 4));
    EXPECT_TRUE(RunUntil([&] { return conn->WaitClosed(0); }));
    EXPECT_FALSE(NetCliIsLoggedIn());
    EXPECT_EQ(LogCount("quote of 3 products with 2 counts"), 1u);
}

// Transactions run one at a time in the order they were made; cancelling by
// kind ends only that kind (the paid rename has its own), the game-entry
// mask only the game-entry group.
TEST_F(NetCliAuth, TransactionsRunInOrderAndCancelByKind) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);
    s_results.clear();

    NetCliRenameCharacter(L"Hero", L"Plain");
    NetCliRenameCharacterPaid(L"Hero", L"Paid");
    NetCliResendValidationMail();
    ASSERT_EQ(NextOf(conn, 0x2A).id, 0x2Au);
    RunFor(200);
    standin::Message early;
    while (conn->WaitMessage(&early, 0))
        EXPECT_TRUE(early.id != 0x37 && early.id != 0x17) << "sent before the first completed: " << early.id;

    NetCliCancel(0x13);
    std::vector<uint8_t> result;
    ASSERT_TRUE(Result(NETCLI_RESULT_RENAME, &result));
    EXPECT_EQ(LeGet32(result.data()), NETCLI_ERROR_CANCELLED);
    const standin::Message paid = NextOf(conn, 0x37);
    ASSERT_EQ(paid.id, 0x37u);
    NetCliCancel(NETCLI_CANCEL_GAME_ENTRY);
    Done(conn, MsgReader(paid.memory).V());
    ASSERT_TRUE(Result(NETCLI_RESULT_RENAME_PAID, &result));
    EXPECT_EQ(LeGet32(result.data()), 0u);
    const standin::Message mail = NextOf(conn, 0x17);
    ASSERT_EQ(mail.id, 0x17u);
    Done(conn, MsgReader(mail.memory).V());
    ASSERT_TRUE(Result(NETCLI_RESULT_VALIDATION_MAIL, &result));
    EXPECT_EQ(LeGet32(result.data()), 0u);

    NetCliRequestDistrictCounts(1, 2, 3);
    ASSERT_EQ(NextOf(conn, 0x0B).id, 0x0Bu);
    NetCliCancel(NETCLI_CANCEL_GAME_ENTRY);
    ASSERT_TRUE(Result(NETCLI_RESULT_DISTRICT_COUNTS, &result));
    EXPECT_EQ(LeGet32(result.data()), NETCLI_ERROR_CANCELLED);
}

// No server to reach: the request fails with 58 rather than waiting forever.
TEST_F(NetCliAuth, UnreachableServerFailsTheRequest) {
    CRefusingPort refusing;
    Start(refusing.Port(), false);
    NetCliCheckEmail(L"some@example.com");
    std::vector<uint8_t> result;
    ASSERT_TRUE(Result(NETCLI_RESULT_CHECK_EMAIL, &result));
    EXPECT_EQ(LeGet32(result.data()), NETCLI_ERROR_AUTH_UNREACHABLE);
}

// A purchase: the card number and security code travel only inside the
// block, which the stand-in store opens with its private key; the receipt's
// tail and the billing strings follow in their fields. Without a store key
// in the settings nothing is sent and the purchase fails with 240.
TEST_F(NetCliAuth, PurchaseCardBlockOpensWithTheStoreKey) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    static const uint32_t ids[2] = {501, 502}, counts[2] = {1, 2};
    NetCliPurchase purchase = {};
    purchase.count = 2;
    purchase.productIds = ids;
    purchase.counts = counts;
    purchase.values[0] = 11;
    purchase.values[4] = 15;
    purchase.cardNumber = L"4111222233334444";
    purchase.securityCode = L"987";
    const wchar_t* billing[12] = {L"Ann",  L"Lee", L"1 Road", L"US", L"NY", L"1/5/2027",
                                  L"zip",  L"City", L"Region", L"a@b.c", L"x", L"555"};
    for (unsigned i = 0; i < 12; ++i)
        purchase.billing[i] = billing[i];

    for (bool withKey : {true, false}) {
        SCOPED_TRACE(withKey ? "with the key" : "without a key");
        m_storeKey = withKey;
        Start(server.Port());
        standin::Conn* conn = LogIn(server);
        ASSERT_TRUE(conn);
        s_results.clear();
        NetCliStorePurchase(purchase);
        if (withKey) {
            const standin::Message msg = NextOf(conn, 0x36);
            ASSERT_EQ(msg.id, 0x36u);
            MsgReader reader(msg.memory);
            const uint32_t transId = reader.V();
            EXPECT_EQ(reader.V(), 11u);
            reader.V(), reader.V(), reader.V();
            EXPECT_EQ(reader.V(), 15u);
            const std::vector<uint8_t> block = reader.B(256);
            std::vector<uint8_t> text;
            ASSERT_TRUE(standin::StoreDecrypt(block.data(), block.size(), &text));
            EXPECT_EQ(std::string(text.begin(), text.end()), "4111222233334444:987");
            EXPECT_EQ(reader.S(32), L"4444");
            const unsigned chars[12] = {64, 64, 28, 4, 4, 12, 8, 32, 28, 64, 64, 10};
            for (unsigned i = 0; i < 12; ++i)
                EXPECT_EQ(reader.S(chars[i]), i == 5 ? L"01/05/27" : billing[i]) << i;
            const std::vector<uint8_t> sentIds = reader.Data(512, 4);
            ASSERT_EQ(sentIds.size(), 8u);
            EXPECT_EQ(LeGet32(sentIds.data() + 4), 502u);
            // Nothing of the card outside the block.
            const std::u16string card = u"4111222233334444";
            const uint8_t* bytes = msg.memory.data() + 4 + 24 + 256 + 64;
            const size_t rest = msg.memory.size() - (4 + 24 + 256 + 64);
            EXPECT_EQ(std::search(bytes, bytes + rest, (const uint8_t*)card.data(), (const uint8_t*)(card.data() + 8)),
                      bytes + rest);
            Send(conn, MsgBuilder(0x1C).V(transId).V(77));
            Send(conn, MsgBuilder(0x1E).V(transId).V(1).V(2).V(3).V(4).V(5).V(6).V(7).V(8));
            Done(conn, transId);
        }
        std::vector<uint8_t> result;
        ASSERT_TRUE(Result(NETCLI_RESULT_PURCHASE, &result));
        ASSERT_EQ(result.size(), 36u);
        EXPECT_EQ(LeGet32(result.data()), withKey ? 0u : NETCLI_ERROR_STORE_KEY);
        if (withKey) {
            EXPECT_EQ(LeGet32(result.data() + 4), 77u);
        }
        NetCliShutdown();
        m_started = false;
        standin::Message rest;
        while (conn->WaitMessage(&rest, 0))
            EXPECT_NE(rest.id, 0x36u);
    }
}

// The server's data block arrives in chunks and is kept as local file 10
// when it checks; what outgrows any block is dropped while it arrives, a
// bad check or packed bytes beyond the unpacked size keep the old file, and
// the next run reports the file's CRC.
TEST_F(NetCliAuth, ServerDataIsBoundedStoredAndReported) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(i * 7);
    const uint32_t crc = Crc32(0, data.data(), (unsigned)data.size());
    auto sendBlock = [](standin::Conn* conn, const std::vector<uint8_t>& block, size_t chunk) {
        for (size_t at = 0; at < block.size(); at += chunk) {
            const size_t n = std::min(chunk, block.size() - at);
            Send(conn, MsgBuilder(0x17).Data(block.data() + at, (uint32_t)n, 4096));
        }
        Send(conn, MsgBuilder(0x17).Data(nullptr, 0, 4096));
    };
    auto stored = [&] {
        unsigned error = 0, bytes = 0;
        std::vector<uint8_t> out;
        if (HFile file = FileOpen(m_archive, 10, 0, FILE_OPEN_READ, &error)) {
            const uint8_t* p = (const uint8_t*)FileRead(file, &bytes);
            out.assign(p, p + bytes);
            FileFreeData(file, p);
            HandleClose(HandleToRec(file));
        }
        return out;
    };
    auto connect = [&](uint32_t* reported) {
        Start(server.Port());
        standin::Conn* conn = nullptr;
        RunUntil([&] { return (conn = server.WaitConn(0)) != nullptr; });
        if (conn) {
            Send(conn, MsgBuilder(0x01).V(CHALLENGE).V(SERVER_VALUE).V(0).V(0));
            *reported = MsgReader(NextOf(conn, 0x23).memory).V();
        }
        return conn;
    };
    uint32_t reported = ~0u;
    standin::Conn* conn = connect(&reported);
    ASSERT_TRUE(conn);
    EXPECT_EQ(reported, 0u);  // no file yet

    std::vector<uint8_t> block(8);
    LePut32(block.data(), (uint32_t)data.size());
    LePut32(block.data() + 4, crc);
    block.insert(block.end(), data.begin(), data.end());  // stored raw: as large as the data
    sendBlock(conn, block, 600);
    ASSERT_TRUE(Result(NETCLI_RESULT_SERVER_DATA));
    EXPECT_EQ(stored(), data);

    struct Case {
        const char* name;
        std::vector<uint8_t> block;
    } cases[] = {
        {"too large while arriving", std::vector<uint8_t>(9 * 4096, 1)},
        {"bad check", block},
        {"packed larger than unpacked", block},
    };
    LePut32(cases[1].block.data() + 4, crc ^ 1);
    LePut32(cases[2].block.data(), (uint32_t)data.size() - 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_results.clear();
        sendBlock(conn, c.block, 4096);
        ASSERT_TRUE(Result(NETCLI_RESULT_SERVER_DATA));
        EXPECT_EQ(stored(), data);
    }
    EXPECT_TRUE(NetCliGetAuthMsgConn());  // none of it dropped the connection
    NetCliShutdown();
    m_started = false;

    conn = connect(&reported);
    ASSERT_TRUE(conn);
    EXPECT_EQ(reported, crc);
}

namespace {

std::vector<std::wstring> TempCopies() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((std::wstring(temp) + L"QmA*.dll").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do
            names.push_back(found.cFileName);
        while (FindNextFileW(find, &found));
        FindClose(find);
    }
    return names;
}

void WriteWhole(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(file);
}

FILETIME LastWrite(const std::wstring& path) {
    FILETIME time = {};
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    GetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    return time;
}

}  // namespace

// Where the login library is written: an identical copy beside the program is
// used as it is, another is replaced; where the folder cannot take it, a
// private temporary copy is loaded and deleted at unload, and leftovers of
// earlier runs go at start.
TEST_F(NetCliAuth, LoginLibraryInstall) {
    const std::vector<uint8_t> dll = NetCliStandinPortalBytes();
    const std::wstring target = m_folder + L"\\" PORTAL_DLL_NAME;
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());

    WriteWhole(target, dll);
    HANDLE file = CreateFileW(target.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    const FILETIME old = {0x10000000, 0x01C00000};  // the 1990s
    SetFileTime(file, nullptr, nullptr, &old);
    CloseHandle(file);
    Start(server.Port());
    EXPECT_TRUE(NetCliPortalIsLoaded());
    const FILETIME after = LastWrite(target);
    EXPECT_EQ(CompareFileTime(&after, &old), 0) << "rewritten";
    NetCliShutdown();
    m_started = false;

    WriteWhole(target, {'o', 'l', 'd'});
    Start(server.Port());
    EXPECT_TRUE(NetCliPortalIsLoaded());
    EXPECT_EQ(NetCliStandinReadWhole(target), dll);
    NetCliShutdown();
    m_started = false;

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    WriteWhole(std::wstring(temp) + L"QmAleftover.dll", {'x'});
    m_portalFolder = m_folder + L"\\missing";
    Start(server.Port());
    EXPECT_TRUE(NetCliPortalIsLoaded());
    const std::vector<std::wstring> copies = TempCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0], L"QmAleftover.dll");
    EXPECT_EQ(NetCliStandinReadWhole(std::wstring(temp) + copies[0]), dll);
    NetCliShutdown();
    m_started = false;
    EXPECT_TRUE(TempCopies().empty());
}

// A second transfer while the first connects cancels the first and connects
// anew; the server's reason ends the connection and reaches the screens.
TEST_F(NetCliAuth, SecondTransferAndTheServersReason) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs(), WithGameServer());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);
    const NetAddress address = Loopback(server);
    s_results.clear();
    NetCliTransferToGame(1, 0, address, 0, 0, 0);
    NetCliTransferToGame(2, 0, address, 0, 0, 0);
    RunUntil([] {
        return std::count(s_posted.begin(), s_posted.end(), NETCLI_RESULT_TRANSFER) == 2;
    });
    std::vector<uint32_t> errors, kinds;
    for (const Event& event : s_results)
        if (event.code == NETCLI_RESULT_TRANSFER) {
            errors.push_back(LeGet32(event.data.data()));
            kinds.push_back(LeGet32(event.data.data() + 4));
        }
    EXPECT_EQ(errors, (std::vector<uint32_t>{NETCLI_ERROR_CANCELLED, 0}));
    EXPECT_EQ(kinds, (std::vector<uint32_t>{1, 2}));
    standin::Conn* game = nullptr;
    while (standin::Conn* next = server.WaitConn(GENEROUS_MS))
        if (next->Protocol() == 0 && LeGet32(next->Preamble().data() + 12) == 2) {
            game = next;
            break;
        }
    ASSERT_TRUE(game);

    Send(game, MsgBuilder(0x0B).V(77));
    std::vector<uint8_t> closed;
    ASSERT_TRUE(Result(NETCLI_RESULT_GAME_CLOSED, &closed));
    EXPECT_EQ(LeGet32(closed.data()), 77u);
    EXPECT_EQ(NetCliGetGameError(), 77u);
    EXPECT_TRUE(game->WaitClosed(GENEROUS_MS));
    RunUntil([] { return NetCliGetGameConn() == nullptr; });
    EXPECT_FALSE(NetCliGetGameConn());
    EXPECT_TRUE(NetCliIsLoggedIn());  // the authentication connection stays
}

// A request cancelled while its reply is on the way completes once, with the
// cancellation; the late reply is ignored and leaves the next request alone.
TEST_F(NetCliAuth, ACancelledRequestsLateReplyIsIgnored) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);
    s_results.clear();
    NetCliGetAccountAddress();
    NetCliResendValidationMail();
    const standin::Message request = NextOf(conn, 0x22);
    ASSERT_EQ(request.id, 0x22u);
    const uint32_t cancelled = MsgReader(request.memory).V();

    NetCliCancel(0x0A);
    std::vector<uint8_t> result;
    ASSERT_TRUE(Result(NETCLI_RESULT_GET_ADDRESS, &result));
    EXPECT_EQ(LeGet32(result.data()), NETCLI_ERROR_CANCELLED);
    const standin::Message mail = NextOf(conn, 0x17);
    ASSERT_EQ(mail.id, 0x17u);
    const uint32_t next = MsgReader(mail.memory).V();
    EXPECT_NE(next, cancelled);

    Send(conn, MsgBuilder(0x05).V(cancelled).S(L"Street", 28).S(L"", 28).S(L"Town", 32).S(L"", 32).S(L"", 12)
                   .S(L"", 28).S(L"Land", 28));
    Done(conn, cancelled);
    RunFor(300);
    EXPECT_EQ(std::count(s_posted.begin(), s_posted.end(), NETCLI_RESULT_GET_ADDRESS), 1);
    EXPECT_EQ(std::count(s_posted.begin(), s_posted.end(), NETCLI_RESULT_VALIDATION_MAIL), 0)
        << "the late reply completed the next request";
    Send(conn, MsgBuilder(0x03).V(next).V(0));
    ASSERT_TRUE(Result(NETCLI_RESULT_VALIDATION_MAIL, &result));
    EXPECT_EQ(LeGet32(result.data()), 0u);
    EXPECT_TRUE(NetCliIsLoggedIn());
}

// A second connection of the run: its hello makes it the active one once the
// first is gone, restarts the keep-alive and reports the server data known by
// then; a repeated hello on it restarts nothing.
TEST_F(NetCliAuth, TheHelloOfASecondConnection) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    standin::Conn* first = StartLoggedIn(server);
    ASSERT_TRUE(first);
    std::vector<uint8_t> data(100, 0x5A);
    const uint32_t crc = Crc32(0, data.data(), (unsigned)data.size());
    std::vector<uint8_t> block(8);
    LePut32(block.data(), (uint32_t)data.size());
    LePut32(block.data() + 4, crc);
    block.insert(block.end(), data.begin(), data.end());
    Send(first, MsgBuilder(0x17).Data(block.data(), (uint32_t)block.size(), 4096));
    Send(first, MsgBuilder(0x17).Data(nullptr, 0, 4096));
    ASSERT_TRUE(Result(NETCLI_RESULT_SERVER_DATA));
    first->Close();
    RunUntil([] { return !NetCliGetAuthMsgConn(); });
    ASSERT_FALSE(NetCliGetAuthMsgConn());

    s_results.clear();
    NetCliCheckEmail(L"some@example.com");
    standin::Conn* second = nullptr;
    RunUntil([&] { return (second = server.WaitConn(0)) != nullptr; });
    ASSERT_TRUE(second);
    EXPECT_EQ(Next(second).id, 0x01u);
    EXPECT_EQ(Next(second).id, 0x02u);
    RunFor(200);
    standin::Message msg;
    while (second->WaitMessage(&msg, 0))  // the language, when one was set
        EXPECT_EQ(msg.id, 0x16u) << "sent before the hello";

    Send(second, MsgBuilder(0x01).V(CHALLENGE).V(SERVER_VALUE).V(0).V(0));
    std::vector<unsigned> ids;
    uint32_t reported = ~0u;
    while (ids.size() < 3) {
        msg = Next(second);
        if (msg.id == ~0u)
            break;
        ids.push_back(msg.id);
        if (msg.id == 0x23)
            reported = MsgReader(msg.memory).V();
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<unsigned>{0x00, 0x18, 0x23}));  // keep-alive, CRC, the request
    EXPECT_EQ(reported, crc);

    Send(second, MsgBuilder(0x01).V(CHALLENGE).V(SERVER_VALUE + 1).V(0).V(0));
    RunUntil([] { return std::count(s_posted.begin(), s_posted.end(), NETCLI_RESULT_SERVER_VALUE) == 2; });
    RunFor(200);
    while (second->WaitMessage(&msg, 0))
        EXPECT_TRUE(msg.id != 0x00 && msg.id != 0x23) << "restarted by a repeated hello: " << msg.id;
    int status = -1;
    EXPECT_EQ(NetCliGetServerValue(&status), SERVER_VALUE + 1);
}

// The store's table holds 128 entries; one more ends the request with 10.
TEST_F(NetCliAuth, AStoreTableOfMoreThan128EntriesFailsWith10) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);
    for (unsigned entries : {128u, 129u, 200u}) {
        SCOPED_TRACE(entries);
        s_results.clear();
        NetCliStoreRequest27();
        const standin::Message request = NextOf(conn, 0x27);
        ASSERT_EQ(request.id, 0x27u);
        const uint32_t transId = MsgReader(request.memory).V();
        const uint8_t bytes[16] = {7};
        for (unsigned i = 0; i < entries; ++i)
            Send(conn, MsgBuilder(0x23).V(transId).V(i).B(bytes, 16).B(bytes, 16).B(bytes, 16).S(L"Item", 16));
        Send(conn, MsgBuilder(0x1D).V(transId).V(1).V(2));
        std::vector<uint8_t> result;
        ASSERT_TRUE(Result(NETCLI_RESULT_STORE_TABLE, &result));
        ASSERT_EQ(result.size(), sizeof(NetCliStoreTableResult));
        const NetCliStoreTableResult* table = (const NetCliStoreTableResult*)result.data();
        EXPECT_EQ(table->error, entries > 128 ? NETCLI_ERROR_STORE_TABLE_FULL : 0u);
        EXPECT_EQ(table->count, 128u);
        EXPECT_EQ(table->entries[127].value, 127u);
        RunFor(100);  // what follows the failure is ignored
        EXPECT_EQ(std::count(s_posted.begin(), s_posted.end(), NETCLI_RESULT_STORE_TABLE), 1);
        s_posted.clear();
    }
    EXPECT_TRUE(NetCliIsLoggedIn());
}

// Deleting the character in use clears it when the request goes out, before
// the reply: the screens hear at once that no character is current.
TEST_F(NetCliAuth, DeletingTheCurrentCharacter) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);
    wchar_t name[NETCLI_NAME_CHARS];
    NetCliGetCurrentCharacter(name, nullptr);
    ASSERT_EQ(std::wstring(name), L"Hero");
    s_results.clear();
    NetCliDeleteCharacter(L"Hero");
    const standin::Message request = NextOf(conn, 0x07);
    ASSERT_EQ(request.id, 0x07u);
    MsgReader reader(request.memory);
    const uint32_t transId = reader.V();
    EXPECT_EQ(reader.S(20), L"Hero");
    NetCliGetCurrentCharacter(name, nullptr);
    EXPECT_EQ(std::wstring(name), L"");
    EXPECT_FALSE(NetCliIsLoggedIn());

    Done(conn, transId);
    std::vector<uint8_t> result, state;
    ASSERT_TRUE(Result(NETCLI_RESULT_DELETE_CHARACTER, &result));
    EXPECT_EQ(LeGet32(result.data()), 0u);
    ASSERT_TRUE(Result(NETCLI_RESULT_LOGIN_STATE, &state));
    EXPECT_EQ(LeGet32(state.data()), 0u);
    NetCliCharacter character;
    ASSERT_TRUE(NetCliGetCharacter(L"Hero", &character));
    EXPECT_EQ(character.deleted, NETCLI_DELETION_MARK);
    EXPECT_TRUE(NetCliGetAuthMsgConn());  // the account stays connected
}

// A game connection that stands only after the client left (the game error
// set) is refused: no key exchange on it, no game connection, and the next
// transfer connects anew.
TEST_F(NetCliAuth, AConnectNoticeAfterTheGameErrorIsRefused) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs(), WithGameServer());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);
    const NetAddress address = Loopback(server);
    s_results.clear();
    s_posted.clear();
    NetCliTransferToGame(1, 0, address, 0, 0, 0);
    ASSERT_TRUE(WaitPosted(NETCLI_EVENT_CONNECTED));  // the notice waits, unread
    NetCliDisconnectGame();
    EXPECT_EQ(NetCliGetGameError(), NETCLI_ERROR_CANCELLED);
    std::vector<uint8_t> transfer;
    ASSERT_TRUE(Result(NETCLI_RESULT_TRANSFER, &transfer));
    EXPECT_EQ(LeGet32(transfer.data()), NETCLI_ERROR_CANCELLED);
    RunFor(300);
    EXPECT_FALSE(NetCliGetGameConn());
    EXPECT_EQ(std::count(s_posted.begin(), s_posted.end(), NETCLI_RESULT_GAME_CLOSED), 0);
    // The stand-in hands over a connection once its key exchange is done.
    while (standin::Conn* next = server.WaitConn(0))
        EXPECT_NE(next->Protocol(), 0u) << "the refused socket began a key exchange";

    s_results.clear();
    NetCliTransferToGame(2, 0, address, 0, 0, 0);
    ASSERT_TRUE(Result(NETCLI_RESULT_TRANSFER, &transfer));
    EXPECT_EQ(LeGet32(transfer.data()), 0u);
    EXPECT_TRUE(NetCliGetGameConn());
    standin::Conn* game = server.WaitConn(GENEROUS_MS);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->Protocol(), 0u);
    EXPECT_EQ(LeGet32(game->Preamble().data() + 12), 2u);
}

// Logging in again without credentials asks the login library for a token of
// the login it holds: no new login, and the server reads the same user and
// token as before.
TEST_F(NetCliAuth, ReLoginWithNullCredentials) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    Start(server.Port());
    standin::Message login;
    standin::Conn* conn = LoginUntilRequest(server, &login);
    ASSERT_TRUE(conn);
    AnswerLogin(conn, MsgReader(login.memory).V());
    ASSERT_TRUE(Result(NETCLI_RESULT_LOGIN));
    NetCliLogout();
    ASSERT_EQ(NextOf(conn, 0x0D).id, 0x0Du);
    PortalCalls();
    s_results.clear();

    NetCliLogin(nullptr, nullptr, L"Hero", nullptr);
    const standin::Message again = NextOf(conn, 0x38);
    ASSERT_EQ(again.id, 0x38u);
    const std::string calls = PortalCalls();
    EXPECT_EQ(calls.find("Login "), std::string::npos) << calls;
    EXPECT_NE(calls.find("RequestGameToken ve1"), std::string::npos) << calls;
    MsgReader first(login.memory), second(again.memory);
    first.V();
    const uint32_t transId = second.V();
    EXPECT_EQ(second.B(16), first.B(16));  // the user id
    EXPECT_EQ(second.B(16), first.B(16));  // the token
    EXPECT_EQ(second.S(20), L"Hero");
    EXPECT_EQ(second.S(20), L"");
    AnswerLogin(conn, transId);
    std::vector<uint8_t> record;
    ASSERT_TRUE(Result(NETCLI_RESULT_LOGIN, &record));
    EXPECT_EQ(LeGet32(record.data()), 0u);
    EXPECT_EQ(Wide(record.data() + 4, 64), L"player@example.com");
    EXPECT_TRUE(NetCliIsLoggedIn());
}

namespace {

void NoStart(const EventHdr*, const void*) {}

// The preference store beside the client, on an event context of its own
// whose clock the test moves, as the game thread runs both.
class NetCliAuthPrefs : public NetCliAuth {
protected:
    void SetUp() override {
        EventTestSetManualScheduler(true);
        EventTestReset();
        EventContextParams params = {};
        params.startHandler = NoStart;
        m_context = EventContextInit(params);
        ASSERT_TRUE(m_context);
        EventContextRun(m_context, m_context->curTime);  // the start event
        PropContextSet(m_context->property);
        FrameCoreStart(1024, 768);
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);  // no local file here
        PrefInit();
        NetCliAuth::SetUp();
    }
    void TearDown() override {
        NetCliAuth::TearDown();
        PrefShutdown();
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 0);
        FrameCoreStop();
        PropContextSet(nullptr);
        EventContextDestroy(m_context);
        EventTestReset();
        EventTestSetManualScheduler(false);
    }
    // The context's clock moves by ms; the flush timers due by then run.
    void Advance(unsigned ms) {
        EventContextRun(m_context, m_context->curTime + ms);
        PropContextSet(m_context->property);
    }

    EventContext* m_context = nullptr;
};

}  // namespace

// The running client gives the store its senders: an account preference
// changed in play reaches the authentication server when its flush timer
// fires, as the blob that reads back into the store; the store reads the
// account's territory from the client.
TEST_F(NetCliAuthPrefs, AnAccountPreferenceReachesTheServer) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs());
    standin::Conn* conn = StartLoggedIn(server);
    ASSERT_TRUE(conn);
    EXPECT_EQ(PrefGetFilterLevel(), 3u);  // territory 5 filters the strictest

    ASSERT_EQ(PrefGetFlag(PREF_FLAG_FILTER_STRICT), 0u);
    PrefSetFlag(PREF_FLAG_FILTER_STRICT, 1);
    Advance(2900);
    RunFor(100);
    standin::Message early;
    while (conn->WaitMessage(&early, 0))
        EXPECT_NE(early.id, 0x21u) << "sent before its flush";
    Advance(200);
    const standin::Message head = NextOf(conn, 0x21);
    ASSERT_EQ(head.id, 0x21u);
    MsgReader headReader(head.memory);
    const uint32_t transId = headReader.V();
    const uint32_t bytes = headReader.V();
    std::vector<uint8_t> blob;
    while (blob.size() < bytes) {
        const standin::Message chunk = NextOf(conn, 0x20);
        ASSERT_EQ(chunk.id, 0x20u);
        MsgReader reader(chunk.memory);
        EXPECT_EQ(reader.V(), transId);
        const std::vector<uint8_t> part = reader.Data(512);
        ASSERT_FALSE(part.empty());
        blob.insert(blob.end(), part.begin(), part.end());
    }
    EXPECT_EQ(blob.size(), bytes);
    Done(conn, transId);
    std::vector<uint8_t> result;
    ASSERT_TRUE(Result(NETCLI_RESULT_ACCOUNT_DATA, &result));
    EXPECT_EQ(LeGet32(result.data()), 0u);

    PrefResetAll();
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_FILTER_STRICT), 0u);
    PrefSetAccountData((unsigned)blob.size(), blob.data());
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_FILTER_STRICT), 1u);
}

// The stand-in's main road, walked by the real client and the stand-in login
// library: what the servers program answers a client run by hand.
namespace {

class NetCliRoad : public NetCliAuth {
protected:
    NetCliRoad() : m_server(standin::AuthClientDefs(), standin::AuthServerDefs(), WithGameServer()),
                   m_road(m_server.Port()) {}
    // Runs the client while the stand-in answers, until the result of that
    // code was posted; its payload in *data.
    bool RoadResult(unsigned code, std::vector<uint8_t>* data) {
        bool found = false;
        RunUntil([&] {
            Serve();
            std::lock_guard<std::mutex> lock(s_lock);
            for (const Event& event : s_results)
                if (event.code == code) {
                    *data = event.data;
                    return found = true;
                }
            return false;
        });
        return found;
    }
    // Makes a request, then runs until its result came.
    bool RoadCall(void (*call)(), unsigned code, std::vector<uint8_t>* data) {
        s_results.clear();
        call();
        return RoadResult(code, data);
    }
    // The stand-in answers what arrived.
    void Serve() {
        while (standin::Conn* conn = m_server.WaitConn(0))
            m_conns.push_back(conn);
        for (standin::Conn* conn : m_conns) {
            standin::Message msg;
            while (conn->WaitMessage(&msg, 0))
                m_road.Answer(conn, msg);
        }
    }
    // Runs the client and the stand-in until the road saw exactly these steps.
    bool RoadSteps(const std::vector<std::string>& steps) {
        std::vector<std::string> seen;
        RunUntil([&] {
            Serve();
            for (const std::string& step : m_road.TakeSteps())
                seen.push_back(step);
            return seen.size() >= steps.size();
        });
        EXPECT_EQ(seen, steps);
        return seen == steps;
    }
    // The login's whole result (its error ~0 when none came).
    NetCliLoginResult Login(const wchar_t* account, const wchar_t* password) {
        Start(m_server.Port());
        return LoginAgain(account, password);
    }
    // A further login of a client already started.
    NetCliLoginResult LoginAgain(const wchar_t* account, const wchar_t* password) {
        // An earlier account leaves with its logout, as a player's does.
        NetCliLogout();
        s_results.clear();
        NetCliLogin(account, password, nullptr, L"");
        std::vector<uint8_t> result;
        NetCliLoginResult login = {};
        login.error = ~0u;
        EXPECT_TRUE(RoadResult(NETCLI_RESULT_LOGIN, &result));
        EXPECT_EQ(result.size(), sizeof(login));
        if (result.size() == sizeof(login))
            memcpy(&login, result.data(), sizeof(login));
        return login;
    }
    uint32_t LoginError(const wchar_t* account, const wchar_t* password) { return Login(account, password).error; }

    standin::Server m_server;
    standin::Road m_road;
    std::vector<standin::Conn*> m_conns;
};

}  // namespace

TEST_F(NetCliRoad, LoginListsTheCharactersThenPlayNamesTheGameServer) {
    EXPECT_EQ(LoginError(L"Player@Example.com", L"secret"), NETCLI_ERROR_NONE);
    EXPECT_EQ(m_road.TakeSteps(), std::vector<std::string>{"login"});
    EXPECT_EQ(NetCliGetAccountTerritory(), (int)standin::ROAD_TERRITORY);
    EXPECT_EQ(NetCliGetAccountItemCount(1), standin::ROAD_EXTRA_SLOTS);
    const std::vector<standin::RoadCharacter>& expected = standin::RoadCharacters();
    NetCliCharacter c;
    for (unsigned i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(NetCliGetCharacterByIndex(i, &c)) << i;
        EXPECT_STREQ(c.name, expected[i].name.c_str());
        EXPECT_EQ(c.deleted, 0u);
        EXPECT_EQ(std::vector<uint8_t>(c.summary, c.summary + c.summaryBytes), standin::RoadSummary(expected[i]));
    }
    EXPECT_FALSE(NetCliGetCharacterByIndex((unsigned)expected.size(), &c));
    // No character was named: the first one the list brought is current.
    wchar_t name[NETCLI_NAME_CHARS];
    uint8_t guid[NETCLI_GUID_BYTES];
    NetCliGetCurrentCharacter(name, guid);
    EXPECT_STREQ(name, expected[0].name.c_str());

    NetCliSelectCharacter(expected[1].name.c_str());
    std::vector<uint8_t> select;
    ASSERT_TRUE(RoadResult(NETCLI_RESULT_SELECT_CHARACTER, &select));
    ASSERT_EQ(select.size(), sizeof(NetCliSelectResult));
    EXPECT_EQ(LeGet32(select.data()), NETCLI_ERROR_NONE);
    NetCliGetCurrentCharacter(name, guid);
    EXPECT_STREQ(name, expected[1].name.c_str());
    EXPECT_EQ(memcmp(guid, expected[1].guid, 16), 0);

    s_results.clear();
    NetCliRequestGameDefault();
    std::vector<uint8_t> game;
    ASSERT_TRUE(RoadResult(NETCLI_RESULT_REQUEST_GAME, &game));
    EXPECT_EQ(LeGet32(game.data()), NETCLI_ERROR_NONE);
    NetCliGameRequestResult request;
    memcpy(&request, game.data(), sizeof(request));
    const uint16_t port = m_server.Port();
    const uint8_t address[8] = {2, 0, (uint8_t)(port >> 8), (uint8_t)port, 127, 0, 0, 1};
    EXPECT_EQ(memcmp(&request.serverAddress, address, sizeof(address)), 0);
    EXPECT_EQ(m_road.TakeSteps(), (std::vector<std::string>{"select Brannoc Vale", "game request"}));
}

// The login's further steps as the stand-in asks for them: an account that
// accepted an older agreement, and one protected by a matrix card.
TEST_F(NetCliRoad, AnOlderAgreementComesWithTheLoginAndItsAcceptanceReachesTheServer) {
    const NetCliLoginResult login = Login(standin::ROAD_EULA_ACCOUNT, L"secret");
    ASSERT_EQ(login.error, NETCLI_ERROR_NONE);
    EXPECT_EQ(login.loginByte, standin::ROAD_AGREEMENT_VERSION - 1);
    EXPECT_EQ(login.extraPresent, 0u);
    m_road.TakeSteps();
    NetCliSendAccountByte(standin::ROAD_AGREEMENT_VERSION);
    EXPECT_TRUE(RoadSteps({"agreement 23"}));
}

TEST_F(NetCliRoad, TheMatrixCardsCellsComeWithTheLoginAndOnlyTheirCodesPass) {
    const NetCliLoginResult login = Login(standin::ROAD_MATRIX_ACCOUNT, L"secret");
    ASSERT_EQ(login.error, NETCLI_ERROR_NONE);
    EXPECT_EQ(login.extraPresent, 1u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(LeGet32(login.extra + 4 * i), standin::ROAD_MATRIX_CELLS[i]) << i;
    // Known answers: the codes the stand-in printed on its card.
    EXPECT_EQ(standin::RoadMatrixAnswer(), L"599171");
    const struct {
        const wchar_t* answer;
        uint32_t error;
        const char* step;
    } tries[] = {
        {L"599172", standin::ROAD_ERROR_MATRIX_CARD, "matrix card refused"},
        {L"599171", NETCLI_ERROR_NONE, "matrix card accepted"},
        // Past its room the answer is cut: the codes still lead it.
        {L"599171599171", standin::ROAD_ERROR_MATRIX_CARD, "matrix card refused"},
    };
    m_road.TakeSteps();
    std::vector<uint8_t> result;
    for (const auto& t : tries) {
        SCOPED_TRACE(t.step);
        s_results.clear();
        NetCliSendMatrixCardAnswer(t.answer);
        ASSERT_TRUE(RoadResult(NETCLI_RESULT_MATRIX_CARD, &result));
        ASSERT_EQ(result.size(), 4u);
        EXPECT_EQ(LeGet32(result.data()), t.error);
        EXPECT_EQ(m_road.TakeSteps(), (std::vector<std::string>{t.step}));
    }
}

// Cells past the card's 81 would reach the dialog's row assertion: the login
// is refused where they arrive; the last cell of the card still passes.
TEST_F(NetCliRoad, AMatrixCardCellOffTheCardRefusesTheLogin) {
    CLogCapture log;
    const NetCliLoginResult login = Login(standin::ROAD_BAD_MATRIX_ACCOUNT, L"secret");
    EXPECT_EQ(login.error, NETCLI_ERROR_MATRIX_CELLS);
    EXPECT_EQ(login.extraPresent, 0u);
    EXPECT_EQ(log.Count(L"login refused: matrix-card cell 81 of 81 is off the card"), 1u);
    EXPECT_FALSE(NetCliIsLoggedIn());
    // The client ends the connection with the refusal, so the server holds no
    // login for it; a refused login is no lost connection.
    ASSERT_FALSE(m_conns.empty());
    EXPECT_TRUE(RunUntil([&] {
        Serve();
        return std::all_of(m_conns.begin(), m_conns.end(), [](standin::Conn* conn) { return conn->WaitClosed(0); });
    }));
    EXPECT_EQ(log.Count(L"Login server connection lost"), 0u);
    // And a login that passes takes a connection of its own.
    EXPECT_EQ(LoginAgain(L"player@example.com", L"secret").error, NETCLI_ERROR_NONE);
    EXPECT_TRUE(NetCliIsLoggedIn());
}

// The select screen's requests: the stand-in keeps what they changed.
TEST_F(NetCliRoad, DeleteRenameAndThePurchaseOfferReachTheServer) {
    ASSERT_EQ(LoginError(L"Player@Example.com", L"secret"), NETCLI_ERROR_NONE);
    EXPECT_EQ(NetCliGetAccountItemCount(89), standin::ROAD_RENAME_CREDITS);
    EXPECT_EQ(NetCliGetLoginValue(), standin::ROAD_RENAMES_USED);
    m_road.TakeSteps();
    const struct {
        const char* what;
        void (*call)();
        unsigned code;
        uint32_t error;
        const char* step;
    } rows[] = {
        {"purchase offer", [] { NetCliRequest35(); }, NETCLI_RESULT_REQUEST_35, 0, "purchase offer"},
        {"rename", [] { NetCliRenameCharacter(L"Mira Sollen", L"Mira Ashe"); }, NETCLI_RESULT_RENAME, 0,
         "rename Mira Sollen to Mira Ashe"},
        {"paid rename to a name in use", [] { NetCliRenameCharacterPaid(L"Mira Ashe", L"Wren Ashdown"); },
         NETCLI_RESULT_RENAME_PAID, standin::ROAD_ERROR_NAME_TAKEN, "paid rename Mira Ashe to Wren Ashdown refused"},
        {"paid rename", [] { NetCliRenameCharacterPaid(L"Mira Ashe", L"Mira Sollen"); }, NETCLI_RESULT_RENAME_PAID, 0,
         "paid rename Mira Ashe to Mira Sollen"},
        {"delete", [] { NetCliDeleteCharacter(L"Wren Ashdown"); }, NETCLI_RESULT_DELETE_CHARACTER, 0,
         "delete Wren Ashdown"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> result;
        ASSERT_TRUE(RoadCall(row.call, row.code, &result));
        EXPECT_EQ(LeGet32(result.data()), row.error);
        EXPECT_EQ(m_road.TakeSteps(), (std::vector<std::string>{row.step}));
        if (row.code == NETCLI_RESULT_REQUEST_35) {
            ASSERT_EQ(result.size(), sizeof(NetCliResultValue));
            EXPECT_EQ(LeGet32(result.data() + 4), standin::ROAD_OFFER_FLAGS);
        }
    }
    NetCliCharacter c;
    EXPECT_TRUE(NetCliGetCharacter(L"Mira Sollen", &c) && !c.deleted);
    EXPECT_TRUE(NetCliGetCharacter(L"Wren Ashdown", &c) && c.deleted == NETCLI_DELETION_MARK);
    std::vector<std::wstring> names;
    for (const standin::RoadCharacter& kept : m_road.Characters())
        names.push_back(kept.name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Brannoc Vale", L"Mira Sollen"}));
}

// The current character renamed stays current under its new name (with its
// GUID); a rename of another one, or a refused one, leaves it as it was.
TEST_F(NetCliRoad, TheCurrentCharacterKeepsBeingCurrentUnderItsNewName) {
    ASSERT_EQ(LoginError(L"Player@Example.com", L"secret"), NETCLI_ERROR_NONE);
    uint8_t loginGuid[NETCLI_GUID_BYTES];
    NetCliGetCurrentCharacter(nullptr, loginGuid);
    const struct {
        const char* what;
        void (*call)();
        unsigned code;
        const wchar_t* current;
    } rows[] = {
        {"another one", [] { NetCliRenameCharacter(L"Mira Sollen", L"Mira Ashe"); }, NETCLI_RESULT_RENAME,
         L"Wren Ashdown"},
        {"refused", [] { NetCliRenameCharacterPaid(L"Wren Ashdown", L"Mira Ashe"); }, NETCLI_RESULT_RENAME_PAID,
         L"Wren Ashdown"},
        {"the current one", [] { NetCliRenameCharacterPaid(L"Wren Ashdown", L"Wren Hale"); },
         NETCLI_RESULT_RENAME_PAID, L"Wren Hale"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> result;
        ASSERT_TRUE(RoadCall(row.call, row.code, &result));
        wchar_t name[NETCLI_NAME_CHARS];
        uint8_t guid[NETCLI_GUID_BYTES];
        NetCliGetCurrentCharacter(name, guid);
        EXPECT_STREQ(name, row.current);
        EXPECT_EQ(memcmp(guid, loginGuid, sizeof(guid)), 0);
        NetCliCharacter c;
        EXPECT_TRUE(NetCliGetCharacter(name, &c));
    }
    EXPECT_TRUE(NetCliIsLoggedIn());
}

TEST_F(NetCliRoad, SelectingANameTheAccountDoesNotHoldFails) {
    ASSERT_EQ(LoginError(L"Player@Example.com", L"secret"), NETCLI_ERROR_NONE);
    NetCliSelectCharacter(L"Nobody");
    std::vector<uint8_t> select;
    ASSERT_TRUE(RoadResult(NETCLI_RESULT_SELECT_CHARACTER, &select));
    EXPECT_EQ(LeGet32(select.data()), standin::ROAD_ERROR_NO_CHARACTER);
}

// The login's failures as the stand-ins really behave: the library refuses
// the password, the server closes mid-login, no server listens.
TEST_F(NetCliRoad, WrongPasswordIs242) {
    EXPECT_EQ(LoginError(L"Player@Example.com", L"wrong"), NETCLI_ERROR_PORTAL_42);
    EXPECT_TRUE(m_road.TakeSteps().empty());
    EXPECT_FALSE(NetCliIsLoggedIn());
}

TEST_F(NetCliRoad, AServerDroppingMidLoginIs7) {
    EXPECT_EQ(LoginError(standin::ROAD_DROP_ACCOUNT, L"secret"), NETCLI_ERROR_CONNECTION_LOST);
    EXPECT_EQ(m_road.TakeSteps(), std::vector<std::string>{"login dropped"});
    EXPECT_FALSE(NetCliIsLoggedIn());
}

TEST_F(NetCliRoad, NoServerIs58) {
    CRefusingPort refusing;
    Start(refusing.Port());
    NetCliLogin(L"Player@Example.com", L"secret", nullptr, L"");
    std::vector<uint8_t> result;
    ASSERT_TRUE(RoadResult(NETCLI_RESULT_LOGIN, &result));
    EXPECT_EQ(LeGet32(result.data()), NETCLI_ERROR_AUTH_UNREACHABLE);
}
