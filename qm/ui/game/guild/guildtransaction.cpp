// The guild window's transactions: each request gets a local id and waits
// for the result notification with it; success goes to the chat log,
// failure to a message box whose text the type and the code choose.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/text/text.h"
#include "qm/comm/commcli.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/ui/game/guild/guild.h"
#include "qm/ui/ui.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Sends guild requests to the client layer and matches each result to the request that caused it.
// GuildTransactionCreate stores a pending record under a new id and sends the request with that
// id; GuildTransactionOnResult finds the record by it, removes it and reports the outcome. ROWS
// supplies the texts for both outcomes. The pending records live in one manager, which must be
// created before the first transaction.
const unsigned NAME_CHARS = 32;
const unsigned CHAT_GUILD = 10;
const unsigned TEXT_FALLBACK = 617, TEXT_CODE_11 = 71292;
const uint32_t CODE_11 = 11;
const wchar_t SOUND_JOINED[] = {0x11EB, 0x0102, 0};

struct Record {
    uint32_t type;
    uint32_t id;
    wchar_t name[NAME_CHARS];
};

struct Manager {
    // Starts at 1 because 0 means no transaction, both to Find and to callers of
    // GuildTransactionCreate.
    uint32_t nextId = 1;
    TArray<Record> pending;
};
Manager* s_transactionMgr = nullptr;

struct Failure {
    uint32_t code;
    unsigned text;
};
const uint32_t ANY = 0xffffffff;
// By type: name text, success text, and the failure texts of its codes (ANY: every other code).
struct Row {
    unsigned name;
    unsigned success;
    Failure failures[10];
};
// Indexed directly by transaction type, so the rows must follow the order of the TRANSACTION_*
// values, with the empty first row at index 0. Unused failure slots are zero, which is why a
// lookup tests the text before the code.
const Row ROWS[TRANSACTIONS] = {
    {},
    {595, 1836, {{25, 619}, {26, 620}, {29, 621}}},
    {596, 1837, {{25, 622}, {26, 623}}},
    {605, 27934, {{10, 1852}, {19, 643}, {ANY, 641}}},
    {593, 1846, {{3, 34372}, {17, 642}}},
    {592, 1845, {{17, 1835}}},
    {599, 27935,
     {{3, 1842}, {4, 32230}, {5, 1843}, {6, 32926}, {7, 28236}, {13, 28234}, {15, 28235}, {22, 31698}, {23, 28237},
      {25, 632}}},
    {594, 27932, {{3, 34372}, {17, 642}}},
    {607, 27933, {{17, 1835}}},
    {598, 1840, {{12, 629}, {14, 625}, {15, 626}, {16, 628}, {18, 627}, {21, 630}, {23, 631}, {25, 632}, {26, 633}}},
    {600, 1841, {{12, 629}, {14, 625}, {15, 626}, {16, 628}, {18, 627}, {21, 630}, {23, 631}, {25, 632}, {26, 633}}},
    {602, 1847, {{19, 643}, {25, 634}, {26, 635}}},
    {603, 1848, {{13, 28239}, {25, 28238}}},
    {604, 1849, {{19, 643}, {25, 634}, {26, 635}}},
    {610, 27936, {{20, 28240}}},
    {624, 27937, {{19, 643}, {20, 28241}}},
    {606, 1851, {{25, 637}, {26, 638}, {29, 639}}},
    {27532, 27938, {{17, 1838}, {25, 1839}}},
    {27533, 27939, {{17, 27928}, {25, 27929}}},
};

void AssertType(uint32_t type) {
    ASSERT_TEXT(type > TRANSACTION_NONE && type < TRANSACTIONS, "type > TRANSACTION_NONE && type < TRANSACTIONS");
}

const wchar_t* NameOf(const GuildTransactionOperand* operand) {
    return operand && operand->name ? operand->name : L"";
}

// Maps a type to its client call. Most take the operand's name, which becomes an empty string when
// missing; the alliance and member answers and the ally kick take its value instead. Disbanding
// and leaving send the same request and accept no operand.
void Request(uint32_t type, const GuildTransactionOperand* operand, uint32_t id) {
    switch (type) {
    case TRANSACTION_PROMOTE_LEADER: return GuildCliTransactBA(NameOf(operand), id);
    case TRANSACTION_DEMOTE: return GuildCliTransactBB(NameOf(operand), id);
    case TRANSACTION_DISBAND:
    case TRANSACTION_LEAVE: ASSERT_TEXT(!operand, "!operand"); return GuildCliTransactC2(id);
    case TRANSACTION_ACCEPT_ALLIANCE:
    case TRANSACTION_ACCEPT_MEMBER: return GuildCliTransactBD(operand ? operand->value : ~0u, id);
    case TRANSACTION_INVITE_GUILD: return GuildCliTransactBCMode0(NameOf(operand), id);
    case TRANSACTION_DECLINE_ALLIANCE:
    case TRANSACTION_DECLINE_MEMBER: return GuildCliTransactBE(operand ? operand->value : ~0u, id);
    case TRANSACTION_INVITE_GUEST: return GuildCliTransactBC(NameOf(operand), id);
    case TRANSACTION_INVITE_MEMBER: return GuildCliTransactBCMode2(NameOf(operand), id);
    case TRANSACTION_KICK_GUEST: return GuildCliTransactBF(NameOf(operand), id);
    case TRANSACTION_KICK_ALLY: return GuildCliTransactC0(operand ? operand->value : 0, id);
    case TRANSACTION_KICK_MEMBER: return GuildCliTransactC1(NameOf(operand), id);
    case TRANSACTION_LEAVE_ALLIANCE: ASSERT_TEXT(!operand, "!operand"); return GuildCliTransactC3(id);
    case TRANSACTION_PROMOTE_OFFICER: return GuildCliTransactC4(NameOf(operand), id);
    case TRANSACTION_CANCEL_ALLIANCE_INVITE: return GuildCliTransactC6Mode0(NameOf(operand), id);
    case TRANSACTION_CANCEL_INVITE: return GuildCliTransactC6(NameOf(operand), id);
    default: ASSERT_TEXT(false, "type < TRANSACTIONS");
    }
}

// Returns the index in pending, or -1 for id 0, an unknown id or no manager. The index holds only
// until pending next changes.
int Find(uint32_t id) {
    if (!s_transactionMgr || !id)
        return -1;
    for (unsigned i = 0; i < s_transactionMgr->pending.Count(); ++i)
        if (s_transactionMgr->pending[i].id == id)
            return (int)i;
    return -1;
}

// The record's name as the text's literal parameter; without one the text alone.
const wchar_t* WithName(unsigned text, const Record& record) {
    if (!record.name[0])
        return TextEncodeId(text);
    const TextParam params[] = {{TEXT_PARAM_STR1, 0, record.name}, {}};
    return TextEncodeParams(text, params);
}

void ReportError(const Record& record, uint32_t code) {
    bool fallback = false;
    // Sets fallback when the type has no text for this code. The general text then needs the
    // transaction's name and the code as parameters, while a specific one takes at most the player
    // or guild name.
    const unsigned text = GuildTransactionFailureText(record.type, code, &fallback);
    const wchar_t* coded;
    if (fallback) {
        TArray<wchar_t> name;
        TextBufferEncodeId(&name, GuildTransactionNameText(record.type));
        const TextParam params[] = {
            {TEXT_PARAM_SEGMENT1, 0, name.Ptr()}, {TEXT_PARAM_STR1 + 1, 0, record.name}, {TEXT_PARAM_NUM1, code}, {}};
        coded = TextEncodeParams(text, params);
    } else {
        coded = WithName(text, record);
    }
    LogPrintf(LOG_INFO, "GuildTransaction: %u of type %u failed with %u: text %u", record.id, record.type, code, text);
    UiMsgBoxCreate(0, 0, coded, false, false);
}

}  // namespace

unsigned GuildTransactionNameText(uint32_t type) {
    AssertType(type);
    return ROWS[type].name;
}

unsigned GuildTransactionSuccessText(uint32_t type) {
    AssertType(type);
    return ROWS[type].success;
}

// An exact code wins, then the shared text for code 11, then the type's ANY entry, then the
// fallback. In the row {605, 27934, ...} code 19 gives 643, code 11 gives 71292 and code 7 gives
// 641; in the row {595, 1836, ...}, which has no ANY entry, code 7 gives 617.
unsigned GuildTransactionFailureText(uint32_t type, uint32_t code, bool* fallback) {
    AssertType(type);
    *fallback = false;
    unsigned other = 0;
    for (const Failure& f : ROWS[type].failures) {
        if (f.text && f.code == code)
            return f.text;
        // Only remembered, not returned, so that an exact match or code 11 still comes first.
        if (f.code == ANY)
            other = f.text;
    }
    if (code == CODE_11)
        return TEXT_CODE_11;
    if (other)
        return other;
    *fallback = true;
    return TEXT_FALLBACK;
}

void GuildTransactionMgrCreate() {
    ASSERT_TEXT(!s_transactionMgr, "!s_transactionMgr");
    s_transactionMgr = new Manager;
}

// Pending records go with the manager. A result that arrives later finds nothing, as Find checks
// for a null manager.
void GuildTransactionMgrDestroy() {
    delete s_transactionMgr;
    s_transactionMgr = nullptr;
}

uint32_t GuildTransactionCreate(uint32_t type, const GuildTransactionOperand* operand, const wchar_t* name) {
    AssertType(type);
    ASSERT_TEXT(s_transactionMgr, "s_transactionMgr");
    const uint32_t id = s_transactionMgr->nextId++;
    // The record is filled in completely before Request runs, so a result delivered during that
    // call already finds it. The pointer is not used after that, since pending may have changed.
    Record* record = s_transactionMgr->pending.Add();
    record->type = type;
    record->id = id;
    StrCopy(record->name, name ? name : L"", NAME_CHARS);
    LogPrintf(LOG_INFO, "GuildTransaction: %u of type %u begun", id, type);
    Request(type, operand, id);
    // If the result came in during Request, the record is already gone and the caller gets 0:
    // there is nothing left to wait for.
    return Find(id) >= 0 ? id : 0;
}

void GuildTransactionOnResult(const void* payload) {
    if (!payload)
        return;
    const GuildCliTransactionResult& result = *(const GuildCliTransactionResult*)payload;
    // Results with id 0 or an id not pending are ignored, so a second result for the same id has
    // no effect.
    const int at = Find(result.transactionId);
    if (at < 0)
        return;
    // Copied, not referenced, because the removal on the next line frees the slot while the
    // reports below still need the type and name.
    const Record record = s_transactionMgr->pending[(unsigned)at];
    s_transactionMgr->pending.RemoveUnordered((unsigned)at);
    if (result.code) {
        ReportError(record, result.code);
        return;
    }
    LogPrintf(LOG_INFO, "GuildTransaction: %u of type %u succeeded", record.id, record.type);
    CommCliPostText(CHAT_GUILD, WithName(GuildTransactionSuccessText(record.type), record));
    if (record.type == TRANSACTION_ACCEPT_MEMBER)
        UiPlaySound(SOUND_JOINED, false);
}
