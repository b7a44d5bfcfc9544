// The login library's notifications. They may come on the library's own
// thread: the procedure copies what it needs and posts it, and everything
// else, the login transaction of a delivered token included, happens on the
// client's context.
#include <cstring>
#include <iterator>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "qm/net/cli/gcauth.h"
#include "qm/net/cli/gcint.h"
#include "qm/net/cli/gctrans.h"
#include "qm/net/cli/netcliportal.h"

namespace {

const unsigned PORTAL_ERROR_42 = 42;

// What crosses from the library's thread in the event: the record's values
// and the first game account's name, never the library's pointers.
struct PortalEvent {
    uint32_t code;
    uint32_t hasRecord;
    uint32_t error;
    uint32_t value;
    uint32_t count;
    uint32_t tokenSerial;  // a token notification's own slot below
    wchar_t name[PORTAL_NAME_CHARS];
};

// Tokens wait here, under the client's lock, not in the events: posted
// events may be recorded to a file. Each notification has its own slot, so
// a second one before the first is taken leaves the first as it was.
struct TokenSlot {
    uint32_t serial;
    uint8_t token[PORTAL_TOKEN_BYTES];
};
TArray<TokenSlot> s_tokens{2};
uint32_t s_tokenSerial;

// The token of that serial, taken from its slot; false when it has none.
// Under the client's lock.
bool TakeToken(uint32_t serial, uint8_t token[PORTAL_TOKEN_BYTES]) {
    for (unsigned i = 0; i < s_tokens.Count(); ++i) {
        if (s_tokens[i].serial != serial)
            continue;
        memcpy(token, s_tokens[i].token, PORTAL_TOKEN_BYTES);
        MemWipe(s_tokens[i].token, PORTAL_TOKEN_BYTES);
        s_tokens.RemoveAt(i);
        return true;
    }
    return false;
}

// The notifications the client has a name for but does not handle.
const char* NotifyName(unsigned code) {
    static const char* const s_names[] = {
        "PORTAL_NOTIFY_MIGRATE_ACCOUNT",       nullptr,
        "PORTAL_NOTIFY_AUTH_ASSOCIATE_DEVICE", "PORTAL_NOTIFY_AUTH_DISASSOCIATE_DEVICE",
        "PORTAL_NOTIFY_AUTH_PORTAL_ID",        "PORTAL_NOTIFY_REGISTER_PHONE",
        "PORTAL_NOTIFY_AUTHZ_REQUEST",         "PORTAL_NOTIFY_GRANT_AUTHZ",
        "PORTAL_NOTIFY_DENY_AUTHZ",            "PORTAL_NOTIFY_WHITELIST_IP",
        "PORTAL_NOTIFY_PRESENCE_WHISPER",      "PORTAL_NOTIFY_PRESENCE_CHANNEL_TALK",
    };
    static_assert(std::size(s_names) == PORTAL_NOTIFY_PRESENCE_CHANNEL_TALK - PORTAL_NOTIFY_MIGRATE + 1);
    if (code >= PORTAL_NOTIFY_MIGRATE && code <= PORTAL_NOTIFY_PRESENCE_CHANNEL_TALK)
        if (const char* name = s_names[code - PORTAL_NOTIFY_MIGRATE])
            return name;
    return "PORTAL_NOTIFY_UNKNOWN_CODE";
}

// Code 14 for a failure the library reported: the error word, then the
// record's error, value and count.
void PostLoginFailure(unsigned error, const PortalEvent& event) {
    NetCliLoginResult result = {};
    result.error = error == PORTAL_ERROR_42 ? NETCLI_ERROR_PORTAL_42 : error;
    uint8_t* copy = (uint8_t*)&result + sizeof(result.error);
    const uint16_t recordError = (uint16_t)event.error;
    memcpy(copy, &recordError, sizeof(recordError));
    memcpy(copy + 4, &event.value, sizeof(event.value));
    memcpy(copy + 8, &event.count, sizeof(event.count));
    NetCliPostResult(NETCLI_RESULT_LOGIN, &result, sizeof(result));
}

void OnAccounts(const PortalEvent& event) {
    if (!event.count) {
        LogPrintf(LOG_WARNING, "No Ve1 account associated with this portal account");
        PostLoginFailure(event.error ? NETCLI_ERROR_NO_GAME_ACCOUNT_ERR : NETCLI_ERROR_NO_GAME_ACCOUNT, event);
    } else if (event.count > 1) {
        LogPrintf(LOG_WARNING, "Too many Ve1 accounts associated with this portal account (n=%u)", event.count);
        PostLoginFailure(NETCLI_ERROR_TOO_MANY_ACCOUNTS, event);
    } else {
        NetCliSetGameAccount(event.name);
    }
}

}  // namespace

void NetCliPortalNotify(unsigned code, uintptr_t, const PortalNotifyRecord* record) {
    PortalEvent event = {};
    event.code = code;
    if (record) {
        event.hasRecord = 1;
        event.error = record->error;
        event.value = record->value;
        event.count = record->count;
        if (code == PORTAL_NOTIFY_ACCOUNTS && record->count == 1) {
            if (record->names) {
                StrCopy(event.name, record->names[0], PORTAL_NAME_CHARS);
            } else {
                // One account without its name names no account.
                LogPrintf(LOG_WARNING, "NetCli: login library listed a game account without its name");
                event.count = 0;
            }
        }
    }
    NetCliState& st = NetCliGetState();
    CCritSectLock lock(&st.lock);
    if (record && code == PORTAL_NOTIFY_TOKEN) {
        if (!++s_tokenSerial)
            ++s_tokenSerial;
        event.tokenSerial = s_tokenSerial;
        TokenSlot* slot = s_tokens.Add();
        slot->serial = s_tokenSerial;
        memcpy(slot->token, record->token, sizeof(slot->token));
    }
    if (!NetCliPost(0, NETCLI_EVENT_PORTAL, &event, sizeof(event))) {
        LogPrintf(LOG_WARNING, "NetCli: login library notification %u dropped: the client has stopped", code);
        uint8_t dropped[PORTAL_TOKEN_BYTES];
        if (event.tokenSerial && TakeToken(event.tokenSerial, dropped))
            MemWipe(dropped, sizeof(dropped));
    }
}

void NetCliPortalOnNotify(const void* data, unsigned bytes) {
    PortalEvent event;
    if (bytes != sizeof(event)) {
        LogPrintf(LOG_WARNING, "NetCli: login library notification of %u bytes refused", bytes);
        return;
    }
    memcpy(&event, data, sizeof(event));
    event.name[PORTAL_NAME_CHARS - 1] = 0;
    if (!NetCliPortalIsLoaded()) {
        LogPrintf(LOG_WARNING, "NetCli: login library notification %u without the library", event.code);
    } else if (!event.hasRecord && event.code != PORTAL_NOTIFY_IGNORED) {
        LogPrintf(LOG_WARNING, "NetCli: login library notification %u without its record", event.code);
        PostLoginFailure(NETCLI_ERROR_PORTAL_NOTIFY, event);
    } else {
        switch (event.code) {
            case PORTAL_NOTIFY_LOGIN:
                if (event.error)
                    PostLoginFailure(event.error, event);
                else
                    NetCliPortalListAccounts();
                break;
            case PORTAL_NOTIFY_SECONDARY:
                if (event.error) {
                    PostLoginFailure(event.error, event);
                } else {
                    const NetCliResultValue result = {0, event.value};
                    NetCliPostResult(NETCLI_RESULT_SECONDARY_AUTH, &result, sizeof(result));
                }
                break;
            case PORTAL_NOTIFY_TOKEN: {
                uint8_t token[PORTAL_TOKEN_BYTES];
                bool taken;
                {
                    NetCliState& st = NetCliGetState();
                    CCritSectLock lock(&st.lock);
                    taken = TakeToken(event.tokenSerial, token);
                }
                if (event.error) {
                    LogPrintf(LOG_WARNING, "Portal login failure");
                    PostLoginFailure(event.error, event);
                } else if (!taken) {
                    LogPrintf(LOG_WARNING, "NetCli: login library token %u is gone", event.tokenSerial);
                    PostLoginFailure(NETCLI_ERROR_PORTAL_NOTIFY, event);
                } else {
                    LogPrintf(LOG_INFO, "Portal login success");
                    uint8_t userId[PORTAL_USER_ID_BYTES];
                    NetCliPortalGetUserId(userId);
                    NetCliLoginStart(userId, token);
                }
                if (taken)
                    MemWipe(token, sizeof(token));
                break;
            }
            case PORTAL_NOTIFY_ACCOUNTS:
                OnAccounts(event);
                break;
            case PORTAL_NOTIFY_IGNORED:
                break;
            default:
                LogPrintf(LOG_WARNING, "Unknown PortalNotify code = %s", NotifyName(event.code));
                PostLoginFailure(NETCLI_ERROR_PORTAL_NOTIFY, event);
                break;
        }
    }
}

void NetCliPortalWipeTokens() {
    NetCliState& st = NetCliGetState();
    CCritSectLock lock(&st.lock);
    for (TokenSlot& slot : s_tokens)
        MemWipe(slot.token, sizeof(slot.token));
    s_tokens.SetCountExact(0);
}
