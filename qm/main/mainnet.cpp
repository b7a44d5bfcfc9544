#include "qm/main/mainnet.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/profile.h"
#include "qm/net/cli/netcli.h"
#include "qm/param/param.h"

namespace {

const unsigned SETTINGS_FILE_ID = 1;
const wchar_t SECTION[] = L"Net";
const wchar_t KEY_GROUP[] = L"Group";
const wchar_t KEY_STORE_KEY[] = L"StoreKey";
const wchar_t KEY_STORE_KEY_EXPONENT[] = L"StoreKeyExponent";

MainNetSettings s_settings;  // the network client keeps pointers into it while it runs
bool s_started;

// Decodes whole hexadecimal text into at most maxBytes; the byte count, or 0
// when the text is empty, odd, not hexadecimal or too long.
unsigned HexDecode(const wchar_t text[], uint8_t out[], unsigned maxBytes) {
    const size_t chars = wcslen(text);
    if (!chars || chars % 2 || chars / 2 > maxBytes)
        return 0;
    for (size_t i = 0; i < chars; i += 2) {
        const int hi = StrHexValue(text[i]), lo = StrHexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return 0;
        out[i / 2] = (uint8_t)(hi << 4 | lo);
    }
    return (unsigned)(chars / 2);
}

}  // namespace

void MainNetReadSettings(HArchive archive, MainNetSettings* settings) {
    ASSERT(settings);
    memset(settings, 0, sizeof(*settings));
    HProfile profile = ProfileCreate();
    unsigned error = 0;
    if (HFile file = archive ? FileOpen(archive, SETTINGS_FILE_ID, 0, FILE_OPEN_READ, &error) : nullptr)
        ProfileLoadFile(profile, file);
    const wchar_t* group = ProfileGetString(profile, SECTION, KEY_GROUP, L"");
    settings->haveGroup = HexDecode(group, settings->group, MSG_GROUP_BYTES) == MSG_GROUP_BYTES &&
                          LeGet32(settings->group) == MSG_GROUP_FORMAT;
    if (!settings->haveGroup) {
        memset(settings->group, 0, sizeof(settings->group));
        LogPrintf(LOG_WARNING, "Client: no usable key-exchange group in the settings: no server can be reached");
    }
    const wchar_t* storeKey = ProfileGetString(profile, SECTION, KEY_STORE_KEY, L"");
    settings->storeKeyBytes = HexDecode(storeKey, settings->storeKey, sizeof(settings->storeKey));
    settings->storeKeyExponent = ProfileGetUnsigned(profile, SECTION, KEY_STORE_KEY_EXPONENT, 0);
    if (!settings->storeKeyBytes || !settings->storeKeyExponent) {
        settings->storeKeyBytes = 0;
        settings->storeKeyExponent = 0;
        LogPrintf(LOG_INFO, "Client: no store key in the settings: the store cannot sell");
    }
    HandleClose(HandleToRec(profile));
}

bool MainNetCliStart(HArchive archive, unsigned port) {
    ASSERT(!s_started);
    MainNetReadSettings(archive, &s_settings);
    // The client asks for fully qualified names unless told not to.
    ParamSetFlag(PARAM_FLAG_FQDN, !ParamGetFlag(PARAM_FLAG_NOFQDN));
    NetCliConfig config;
    config.port = port;
    config.group = s_settings.group;
    config.archive = archive;
    config.fqdn = ParamGetFlag(PARAM_FLAG_FQDN) != 0;
    if (s_settings.storeKeyBytes) {
        config.storeKey = s_settings.storeKey;
        config.storeKeyBytes = s_settings.storeKeyBytes;
        config.storeKeyExponent = s_settings.storeKeyExponent;
    }
    const wchar_t* portal = ParamGetString(PARAM_STRING_PORTAL);
    config.portal = portal[0] ? portal : nullptr;
    s_started = NetCliInit(config);
    return s_started;
}

void MainNetCliStop() {
    if (!s_started)
        return;
    s_started = false;
    NetCliShutdown();
}
