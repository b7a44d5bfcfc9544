// The login library: written from the archive beside the program (or, where
// that fails, to a private temporary copy with the user's default rights),
// checked byte for byte against the archive while nothing can change it, and
// only then loaded and driven through its twelve entry points.
#include <windows.h>

#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/exe/exeaddr.h"
#include "base/os/win32/install/inansi.h"
#include "base/os/win32/install/ininstall.h"
#include "base/os/win32/osfile.h"
#include "base/os/win32/osfind.h"
#include "base/os/win32/osfolder.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/path.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "qm/net/cli/gcauth.h"
#include "qm/net/cli/netcliportal.h"

namespace {

const unsigned WINDOWS_MIN_VERSION = 0x501;
const wchar_t TEMP_PREFIX[] = L"QmA";
const unsigned TEMP_NAME_TRIES = 16;
const LONGLONG LIBRARY_MAX_BYTES = 0x10000000;  // a file this large is no copy of ours

enum EEntry : unsigned {
    ENTRY_INITIALIZE,
    ENTRY_INITIALIZE_WITH_PARAMS,
    ENTRY_START_CLEANUP,
    ENTRY_DESTROY,
    ENTRY_REGISTER_NOTIFY,
    ENTRY_LOGIN,
    ENTRY_LOGIN_SECONDARY_AUTH,
    ENTRY_GET_USER_ID,
    ENTRY_LIST_GAME_ACCOUNTS,
    ENTRY_REQUEST_GAME_TOKEN,
    ENTRY_CANCEL_LOGIN,
    ENTRY_GET_GAME_ACCOUNT_LIST,
    ENTRIES,
};

// Looked up in this order; every one is required.
const char* const s_entryNames[] = {
    "PortalInitialize",         "PortalInitializeWithParams", "PortalStartCleanup", "PortalDestroy",
    "PortalRegisterNotify",     "PortalLogin",                "PortalLoginSecondaryAuth",
    "PortalGetUserId",          "PortalListGameAccounts",     "PortalRequestGameToken",
    "PortalCancelLogin",        "PortalGetGameAccountList",
};
static_assert(std::size(s_entryNames) == ENTRIES);

// The language codes the library takes, by the client's language.
const char* const s_languageCodes[] = {"en", "ko", "fr", "de", "it", "es", "zh-Hant", "zh-Hans", "ja", "pl", "ru"};

struct Portal {
    HMODULE module = nullptr;
    wchar_t path[PATH_MAX_CHARS] = {};
    bool temporary = false;
    FARPROC entries[ENTRIES] = {};
    wchar_t gameAccount[PORTAL_NAME_CHARS] = {};
};

// Game thread only.
Portal s_portal;

template <class F>
F Entry(EEntry entry) {
    ASSERT(s_portal.module);
    return reinterpret_cast<F>(reinterpret_cast<void*>(s_portal.entries[entry]));
}

void DeleteLeftovers() {
    wchar_t temp[PATH_MAX_CHARS], pattern[PATH_MAX_CHARS];
    OsPathGetTempDir(temp, std::size(temp));
    StrPrintf(pattern, std::size(pattern), L"%s*.dll", TEMP_PREFIX);
    PathCombine(pattern, temp, pattern, std::size(pattern));
    TArray<PathFindRecord> files;
    PathFindFiles(&files, pattern, PATH_FIND_FILES);
    for (const PathFindRecord& file : files)
        OsFileDelete(file.path);
}

// The whole file through a handle that lets nobody write or delete it;
// the handle stays open for the caller (INVALID_HANDLE_VALUE when it cannot).
HANDLE OpenLocked(const wchar_t path[], TArray<uint8_t>* bytes) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return file;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart <= LIBRARY_MAX_BYTES) {
        bytes->SetCount((unsigned)size.QuadPart);
        DWORD read = 0;
        if (ReadFile(file, bytes->Ptr(), bytes->Count(), &read, nullptr) && read == bytes->Count())
            return file;
    }
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

bool SameBytes(const wchar_t path[], const TArray<uint8_t>& expected) {
    TArray<uint8_t> bytes;
    HANDLE file = OpenLocked(path, &bytes);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return bytes.Count() == expected.Count() && !MemCmp(bytes.Ptr(), expected.Ptr(), bytes.Count());
}

bool WriteAll(HANDLE file, const TArray<uint8_t>& bytes) {
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.Ptr(), bytes.Count(), &written, nullptr) && written == bytes.Count();
    return CloseHandle(file) && ok;
}

// A new file of our own in the user's temporary folder, with default rights.
bool WriteTemporary(const TArray<uint8_t>& bytes) {
    wchar_t temp[PATH_MAX_CHARS], name[32];
    OsPathGetTempDir(temp, std::size(temp));
    for (unsigned attempt = 0; attempt < TEMP_NAME_TRIES; ++attempt) {
        StrPrintf(name, std::size(name), L"%s%04x%04x.dll", TEMP_PREFIX, GetCurrentProcessId() & 0xFFFF,
                  (TimeGetSystemMs() + attempt) & 0xFFFF);
        PathCombine(s_portal.path, temp, name, std::size(s_portal.path));
        HANDLE file = CreateFileW(s_portal.path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            break;
        }
        s_portal.temporary = true;
        if (WriteAll(file, bytes))
            return true;
        DeleteFileW(s_portal.path);
        break;
    }
    s_portal.temporary = false;
    LogPrintf(LOG_ERROR, L"Portal .dll could not be written to '%s' (err=%u)", temp, GetLastError());
    return false;
}

// Where the library will be loaded from: the program's folder, or a
// temporary copy; false when neither can be written.
bool Install(const NetCliPortalConfig& config, const TArray<uint8_t>& bytes, bool* cannotInstall) {
    wchar_t folder[PATH_MAX_CHARS];
    if (config.folder) {
        StrCopy(folder, config.folder, std::size(folder));
    } else {
        OsPathGetExeFile(folder, std::size(folder));
        PathGetDirectory(folder, folder, std::size(folder));
    }
    PathCombine(s_portal.path, folder, PORTAL_DLL_NAME, std::size(s_portal.path));
    if (SameBytes(s_portal.path, bytes))
        return true;
    HANDLE file = CreateFileW(s_portal.path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_ACCESS_DENIED && !OsIsUserAdmin()) {
            *cannotInstall = true;
            return false;
        }
    } else if (WriteAll(file, bytes)) {
        return true;
    }
    return WriteTemporary(bytes);
}

void ForgetFile() {
    if (s_portal.temporary)
        DeleteFileW(s_portal.path);
    s_portal.temporary = false;
}

// Loaded only while a handle keeps the checked bytes from changing.
bool Load(const TArray<uint8_t>& expected) {
    TArray<uint8_t> bytes;
    HANDLE guard = OpenLocked(s_portal.path, &bytes);
    if (guard == INVALID_HANDLE_VALUE || bytes.Count() != expected.Count() ||
        MemCmp(bytes.Ptr(), expected.Ptr(), bytes.Count())) {
        LogPrintf(LOG_ERROR, L"Portal .dll '%s' does not hold the archive's bytes: not loaded", s_portal.path);
        if (guard != INVALID_HANDLE_VALUE)
            CloseHandle(guard);
        return false;
    }
    s_portal.module = LoadLibraryW(s_portal.path);
    const DWORD error = GetLastError();
    CloseHandle(guard);
    if (!s_portal.module) {
        LogPrintf(LOG_ERROR, L"Failed to load Portal .dll '%s' err=%u", s_portal.path, error);
        return false;
    }
    for (unsigned i = 0; i < ENTRIES; ++i) {
        s_portal.entries[i] = GetProcAddress(s_portal.module, s_entryNames[i]);
        if (!s_portal.entries[i]) {
            LogPrintf(LOG_ERROR, "Portal function %s not found in DLL", s_entryNames[i]);
            FreeLibrary(s_portal.module);
            s_portal.module = nullptr;
            return false;
        }
    }
    return true;
}

void Start(const wchar_t option[]) {
    if (!option || !option[0]) {
        Entry<FPortalInitialize>(ENTRY_INITIALIZE)(PORTAL_DEFAULT_PORT);
        return;
    }
    LogPrintf(LOG_INFO, L"Using Portal DLL %s with %u, %u, %s", s_portal.path, PORTAL_PRODUCT_ID, 0u, option);
    // A literal address gives its host and port; a name goes as it is.
    wchar_t server[PATH_MAX_CHARS];
    unsigned port = PORTAL_SERVER_PORT;
    NetAddress address;
    if (AddrFromString(&address, option, PORTAL_SERVER_PORT)) {
        AddrToString(address, server, std::size(server), ADDR_FORMAT_HOST);
        port = AddrGetPort(address);
    } else {
        StrCopy(server, option, std::size(server));
    }
    Entry<FPortalInitializeWithParams>(ENTRY_INITIALIZE_WITH_PARAMS)(PORTAL_PRODUCT_ID, 0, server, port,
                                                                     ProductGetCode());
}

}  // namespace

bool NetCliPortalInit(const NetCliPortalConfig& config, bool* cannotInstall) {
    ASSERT(!s_portal.module);
    *cannotInstall = false;
    const unsigned version = InstallGetWindowsVersion();
    if (version < WINDOWS_MIN_VERSION) {
        LogPrintf(LOG_WARNING, "Portal not supported on this version of Windows (%u)", version);
        return false;
    }
    DeleteLeftovers();
    if (!config.archive)
        return false;
    TArray<uint8_t> bytes;
    unsigned error;
    if (HFile file = FileOpen(config.archive, PORTAL_DLL_FILE_ID, 0, FILE_OPEN_READ, &error)) {
        unsigned count = 0;
        const void* data = FileRead(file, &count);
        bytes.Assign((const uint8_t*)data, count);
        if (data)
            FileFreeData(file, data);
        HandleClose(HandleToRec(file));
    }
    if (!bytes.Count())
        return false;
    if (!Install(config, bytes, cannotInstall))
        return false;
    if (!Load(bytes)) {
        ForgetFile();
        return false;
    }
    Start(config.option);
    return true;
}

bool NetCliPortalIsLoaded() {
    return s_portal.module != nullptr;
}

void NetCliPortalCleanup() {
    if (s_portal.module)
        Entry<FPortalStartCleanup>(ENTRY_START_CLEANUP)();
}

void NetCliPortalUnload() {
    if (!s_portal.module)
        return;
    Entry<FPortalDestroy>(ENTRY_DESTROY)();
    if (!FreeLibrary(s_portal.module)) {
        const DWORD error = GetLastError();
        char text[PATH_MAX_CHARS + 64];
        StrPrintf(text, std::size(text), "Failed to unload Portal .dll '%S' err=%u\n", s_portal.path, (unsigned)error);
        OutputDebugStringA(text);
        LogPrintf(LOG_ERROR, L"Failed to unload Portal .dll '%s' err=%u", s_portal.path, (unsigned)error);
    }
    s_portal.module = nullptr;
    ForgetFile();
    s_portal = Portal();
}

void NetCliPortalLogin(const wchar_t accountName[], wchar_t password[], unsigned language) {
    Entry<FPortalRegisterNotify>(ENTRY_REGISTER_NOTIFY)(NetCliPortalNotify, 0);
    const char* code = language < std::size(s_languageCodes) ? s_languageCodes[language] : nullptr;
    Entry<FPortalLogin>(ENTRY_LOGIN)(accountName, password, code);
    MemWipe(password, NETCLI_PASSWORD_CHARS * sizeof(wchar_t));
}

void NetCliPortalRequestToken(const wchar_t gameAccount[]) {
    Entry<FPortalRequestGameToken>(ENTRY_REQUEST_GAME_TOKEN)(ProductGetCode(), gameAccount);
}

void NetCliPortalListAccounts() {
    Entry<FPortalListGameAccounts>(ENTRY_LIST_GAME_ACCOUNTS)(ProductGetCode());
}

void NetCliPortalGetUserId(uint8_t userId[PORTAL_USER_ID_BYTES]) {
    Entry<FPortalGetUserId>(ENTRY_GET_USER_ID)(userId);
}

void NetCliPortalCancelLogin() {
    if (s_portal.module)
        Entry<FPortalCancelLogin>(ENTRY_CANCEL_LOGIN)();
}

void NetCliPortalSecondaryAuth(unsigned value1, unsigned value2) {
    if (s_portal.module)
        Entry<FPortalLoginSecondaryAuth>(ENTRY_LOGIN_SECONDARY_AUTH)(value1, value2);
}

bool NetCliPortalGetAccountList(NetCliGameAccountList* out) {
    PortalAccountList list = {};
    bool ok = s_portal.module && Entry<FPortalGetGameAccountList>(ENTRY_GET_GAME_ACCOUNT_LIST)(&list);
    if (ok && list.count && !list.names) {
        LogPrintf(LOG_ERROR, "Portal game account list of %u without its names refused", list.count);
        ok = false;
    }
    out->count = ok ? list.count : 0;
    out->names = ok ? list.names : nullptr;
    return ok;
}

void NetCliSetGameAccount(const wchar_t name[]) {
    StrCopy(s_portal.gameAccount, name, std::size(s_portal.gameAccount));
    if (s_portal.module)
        NetCliPortalRequestToken(s_portal.gameAccount);
}
