// The guild master's requests and the faction balance they are judged by.
#include "qm/char/cli/charcliguildsvc.h"

#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/agent/agent.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclistat.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;
// Each request function builds a message of fixed size whose first word is its id and passes it to
// Send, which either puts it on the agent connection or drops it with a log line.
// CharCliGuildServiceChannelRegister gives the game protocol the field layouts, and each message
// built here has to keep the size of its layout. CharCliStatGetBalance stands apart: it compares
// two character statistics afresh on each call.
const unsigned N = CHAR_MAX_TRANSACT_ITEM_COUNT;

#define V16 V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V
// The id, three words and the sixteen of V16 make 20 fields, which matches the 4 + N words of
// CharCliRequestServiceBuy only while N is 16.
const uint32_t cBuy[] = {CHAR_C_SERVICE_BUY, V, V, V, V16};
#undef V16
const uint32_t cFaction[] = {CHAR_C_ADJUST_FACTION, V, V, V};
const uint32_t cRegister[] = {CHAR_C_GUILD_REGISTER, V, MsgField(MSG_FIELD_WSTRING, 1, CHAR_GUILD_NAME_CHARS),
                              MsgField(MSG_FIELD_WSTRING, 1, CHAR_GUILD_TAG_CHARS)};
const uint32_t cTabard[] = {CHAR_C_GUILD_TABARD, V, V, V, V, V, V, V, V};
const MsgSendDef s_guildsvcSends[] = {{cBuy, (unsigned)std::size(cBuy)},
                              {cFaction, (unsigned)std::size(cFaction)},
                              {cRegister, (unsigned)std::size(cRegister)},
                              {cTabard, (unsigned)std::size(cTabard)}};

// Callers are not told of a dropped request, since the functions above it return nothing; the log
// line with the id is the only trace.
void Send(const void* msg, unsigned bytes, uint32_t id) {
    MsgConn* conn = AgentGetConnection();
    if (!conn || CharCliControlledIsDead()) {
        LogPrintf(LOG_INFO, "CharCli: guild request 0x%x not sent", id);
        return;
    }
    MsgConnSend(conn, bytes, msg);
}

}  // namespace

void CharCliGuildServiceChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_guildsvcSends, (unsigned)std::size(s_guildsvcSends), nullptr, 0);
}

void CharCliRequestServiceBuy(uint32_t service, uint32_t data, unsigned count, const uint32_t items[]) {
    ASSERT_TEXT(count <= N, "count <= CHAR_MAX_TRANSACT_ITEM_COUNT");
    // The whole array is sent whatever the count, with unused slots at 0: for a count of 2 the
    // items lie in words 4 and 5 and words 6 onward are 0.
    uint32_t words[4 + N] = {CHAR_C_SERVICE_BUY, service, data, count};
    for (unsigned i = 0; i < count; ++i)
        words[4 + i] = items[i];
    Send(words, sizeof(words), CHAR_C_SERVICE_BUY);
}

void CharCliRequestAdjustFaction(uint32_t a, uint32_t faction, uint32_t amount) {
    const uint32_t words[] = {CHAR_C_ADJUST_FACTION, a, faction, amount};
    Send(words, sizeof(words), CHAR_C_ADJUST_FACTION);
}

void CharCliRequestGuildRegister(uint32_t cost, const wchar_t name[], const wchar_t tag[]) {
    ASSERT_TEXT(name && tag, "name && tag");
    struct {
        uint32_t id, cost;
        wchar_t name[CHAR_GUILD_NAME_CHARS];
        wchar_t tag[CHAR_GUILD_TAG_CHARS];
    } msg = {CHAR_C_GUILD_REGISTER, cost, {}, {}};
    // Id and cost take 8 bytes, the name 32 * 2 = 64 and the tag 6 * 2 = 12, which makes 84 with
    // no padding, given a wchar_t of 2 bytes.
    static_assert(sizeof(msg) == 84, "the register message is 84 bytes");
    StrCopy(msg.name, name, CHAR_GUILD_NAME_CHARS);
    StrCopy(msg.tag, tag, CHAR_GUILD_TAG_CHARS);
    Send(&msg, sizeof(msg), CHAR_C_GUILD_REGISTER);
}

void CharCliRequestGuildTabard(uint32_t cost, const uint32_t tabard[CHAR_GUILD_TABARD_WORDS]) {
    ASSERT_TEXT(tabard, "tabard");
    // Two words and the seven of the tabard make 9, the id and eight fields of cTabard.
    uint32_t words[2 + CHAR_GUILD_TABARD_WORDS] = {CHAR_C_GUILD_TABARD, cost};
    memcpy(words + 2, tabard, CHAR_GUILD_TABARD_WORDS * sizeof(uint32_t));
    Send(words, sizeof(words), CHAR_C_GUILD_TABARD);
}

unsigned CharCliStatGetBalance() {
    const uint32_t a = CharCliStatGet(CHAR_STAT_FACTION_0), b = CharCliStatGet(CHAR_STAT_FACTION_1);
    // Equality is tested first, so 0 means strictly more in the first statistic: 500 against 300
    // gives 0, 300 against 500 gives 1.
    return a == b ? CHAR_BALANCE_EVEN : b > a ? 1 : 0;
}
