#include "base/os/win32/install/ininstall.h"
#include "base/os/win32/install/inansi.h"
#include "base/os/win32/install/ininstallaction.h"
#include "base/os/win32/install/instring.h"
#include "base/os/win32/install/ininstalltest.h"

#include <shlobj.h>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/osfile.h"
#include "base/os/win32/osfolder.h"
#include "base/os/win32/osreg.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"

#include "base/os/win32/ospatch.h"

static bool Handover(const void* image, unsigned bytes, const wchar_t path[], unsigned startFlag) {
    return OsPatchInstall(image, bytes, path, startFlag != 0);
}

static FInstallHandover s_testHandover;

void InstallTestSetHandover(FInstallHandover proc) {
    s_testHandover = proc;
}

static const wchar_t MAKER_KEY[] = L"Software\\Karnwork";
static const wchar_t UNINSTALL_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
static const wchar_t GAMES_UPGRADE_KEY[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\GameUX\\GamesToFindOnWindowsUpgrade\\";
static const wchar_t GAMES_UPGRADE_USER_KEY[] =
    L"Software\\Classes\\Software\\Microsoft\\Windows\\CurrentVersion\\GameUX\\GamesToFindOnWindowsUpgrade\\";

struct ShortcutRow {
    int csidl;
    unsigned flags;
    bool web;        // the web-site shortcuts too
    bool subfolder;  // in a folder named after the game
};
static const ShortcutRow s_ntRows[] = {
    {CSIDL_COMMON_PROGRAMS | CSIDL_FLAG_CREATE, 5, true, true},
    {CSIDL_PROGRAMS | CSIDL_FLAG_CREATE, 6, true, true},
    {CSIDL_COMMON_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, 13, false, false},
    {CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, 14, false, false},
};
static const ShortcutRow s_9xRows[] = {
    {CSIDL_PROGRAMS, 5, true, true},
    {CSIDL_DESKTOPDIRECTORY, 13, false, false},
};

static void Add(InstallActionList* list, InstallAction* action) {
    list->Add(action);
}

// One registry value for both scopes: the local machine first.
static void AddRegBoth(InstallActionList* list, const wchar_t keyName[], const wchar_t valueName[],
                       const wchar_t string[]) {
    Add(list, new InstallActionRegString(INSTALL_FLAG_MACHINE, InstallRootMachine(), keyName, valueName, string));
    Add(list, new InstallActionRegString(INSTALL_FLAG_USER, InstallRootUser(), keyName, valueName, string));
}

static void AddUrl(InstallActionList* list, unsigned flags, const wchar_t folder[], unsigned nameIndex,
                   unsigned addressIndex) {
    wchar_t name[PATH_MAX_CHARS];
    InstallGetStringW(nameIndex, PATH_MAX_CHARS, name);
    Add(list, new InstallActionUrl(flags, folder, name, InstallGetString(addressIndex)));
}

// A folder of the games list with one shortcut in it.
static void AddTask(InstallActionList* list, unsigned flags, const wchar_t gameFolder[], const wchar_t task[],
                    const wchar_t name[], const wchar_t target[]) {
    wchar_t folder[PATH_MAX_CHARS];
    StrPrintf(folder, PATH_MAX_CHARS, L"%s%s", gameFolder, task);
    Add(list, new InstallActionDirectory(flags, folder));
    Add(list, new InstallActionShortcut(flags, folder, name, target, nullptr));
}

static void AddMediaCenter(InstallActionList* list, const wchar_t target[], bool vista) {
    wchar_t folder[PATH_MAX_CHARS];
    int csidl = (vista ? CSIDL_COMMON_APPDATA : CSIDL_COMMON_STARTMENU) | CSIDL_FLAG_CREATE;
    if (!InstallGetShellFolder(csidl, PATH_MAX_CHARS, folder))
        return;
    StrCat(folder,
           vista ? L"\\Media Center Programs" : L"\\Programs\\Accessories\\Media Center\\Media Center Programs",
           PATH_MAX_CHARS);
    const unsigned flags = INSTALL_FLAG_MACHINE | INSTALL_FLAG_OPTIONAL;
    const wchar_t* gameName = IInStrGetLocalizedGameName();
    wchar_t targetFolder[PATH_MAX_CHARS], runPath[PATH_MAX_CHARS], path[PATH_MAX_CHARS];
    PathGetDirectory(targetFolder, target, PATH_MAX_CHARS);
    Add(list, new InstallActionDirectory(flags, folder));
    Add(list, new InstallActionShortcut(flags, targetFolder, gameName, target, L"-mce"));

    StrPrintf(runPath, PATH_MAX_CHARS, L"%s.lnk", gameName);
    PathCombine(runPath, targetFolder, runPath, PATH_MAX_CHARS);
    TArray<char> xml;
    InstallFormatMediaCenterXml(gameName, runPath, &xml);
    StrPrintf(path, PATH_MAX_CHARS, L"%s\\%s.mcl", folder, gameName);
    Add(list, new InstallActionFile(flags, xml.Ptr(), xml.Count(), path));

    unsigned bytes;
    const uint8_t* thumbnail = InstallGetMediaCenterThumbnail(&bytes);
    StrPrintf(path, PATH_MAX_CHARS, L"%s\\%s.jpg", folder, gameName);
    Add(list, new InstallActionFile(flags, thumbnail, bytes, path));
}

static void InstallAddGamesList(InstallActionList* list, const wchar_t target[]) {
    static const ShortcutRow s_rows[] = {
        {CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, 13, false, false},
        {CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, 14, false, false},
    };
    bool vista = InstallGetWindowsVersion() >= 0x600;
    wchar_t guid[39];
    InstallGetGuidString(guid);
    for (const ShortcutRow& row : s_rows) {
        wchar_t folder[PATH_MAX_CHARS], gameFolder[PATH_MAX_CHARS], web[PATH_MAX_CHARS], support[PATH_MAX_CHARS];
        if (!InstallGetShellFolder(row.csidl, PATH_MAX_CHARS, folder))
            continue;
        StrPrintf(gameFolder, PATH_MAX_CHARS, L"%s\\Microsoft\\Windows\\GameExplorer\\%s", folder, guid);
        if (vista)
            Add(list, new InstallActionGamesList(row.flags, InstallGetGuid(), target));
        AddTask(list, row.flags, gameFolder, L"\\PlayTasks\\0\\", L"Play", target);
        InstallGetStringW(INSTALL_STR_WEB_NAME, PATH_MAX_CHARS, web);
        InstallGetStringW(INSTALL_STR_WEB_URL, PATH_MAX_CHARS, folder);
        AddTask(list, row.flags, gameFolder, L"\\SupportTasks\\0\\", web, folder);
        InstallGetStringW(INSTALL_STR_SUPPORT_NAME, PATH_MAX_CHARS, support);
        InstallGetStringW(INSTALL_STR_SUPPORT_URL, PATH_MAX_CHARS, folder);
        AddTask(list, row.flags, gameFolder, L"\\SupportTasks\\1\\", support, folder);
    }

    if (InstallHasMediaCenter())
        AddMediaCenter(list, target, vista);

    if (!vista) {
        wchar_t machineKey[PATH_MAX_CHARS], userKey[PATH_MAX_CHARS], folder[PATH_MAX_CHARS];
        StrPrintf(machineKey, PATH_MAX_CHARS, L"%s%s", GAMES_UPGRADE_KEY, guid);
        StrPrintf(userKey, PATH_MAX_CHARS, L"%s%s", GAMES_UPGRADE_USER_KEY, guid);
        PathGetDirectory(folder, target, PATH_MAX_CHARS);
        HKEY machine = InstallRootMachine(), user = InstallRootUser();
        Add(list, new InstallActionRegString(INSTALL_FLAG_MACHINE, machine, machineKey, L"GDFBinaryPath", target));
        Add(list, new InstallActionRegString(INSTALL_FLAG_MACHINE, machine, machineKey, L"GameInstallPath", folder));
        Add(list, new InstallActionRegString(INSTALL_FLAG_USER, user, userKey, L"GDFBinaryPath", target));
        Add(list, new InstallActionRegString(INSTALL_FLAG_USER, user, userKey, L"GameInstallPath", folder));
    }
}

static void AddShortcuts(InstallActionList* list, const wchar_t target[]) {
    const ShortcutRow* rows = OsIsWin9x() ? s_9xRows : s_ntRows;
    unsigned count = OsIsWin9x() ? sizeof(s_9xRows) / sizeof(*s_9xRows) : sizeof(s_ntRows) / sizeof(*s_ntRows);
    const wchar_t* gameName = IInStrGetLocalizedGameName();
    for (unsigned i = 0; i < count; ++i) {
        const ShortcutRow& row = rows[i];
        wchar_t folder[PATH_MAX_CHARS];
        if (!InstallGetShellFolder(row.csidl, PATH_MAX_CHARS, folder))
            continue;
        if (row.subfolder)
            PathCombine(folder, folder, gameName, PATH_MAX_CHARS);
        Add(list, new InstallActionDirectoryKeep(row.flags, folder));
        Add(list, new InstallActionShortcut(row.flags, folder, gameName, target, nullptr));
        if (row.web) {
            AddUrl(list, row.flags, folder, INSTALL_STR_WEB_NAME, INSTALL_STR_WEB_URL);
            AddUrl(list, row.flags, folder, INSTALL_STR_SUPPORT_NAME, INSTALL_STR_SUPPORT_URL);
        }
    }
}

void InstallBuildActions(InstallActionList* list, const wchar_t target[], const wchar_t writePath[],
                         const void* image, unsigned imageBytes) {
    ASSERT(list);
    ASSERT(target);
    ASSERT(writePath);
    const wchar_t* productKey = InstallGetRegistryFolder();
    wchar_t text[PATH_MAX_CHARS * 2];

    PathGetDirectory(text, target, PATH_MAX_CHARS);
    Add(list, new InstallActionDirectory(0, text));
    Add(list, new InstallActionProgram(0, image, imageBytes, writePath));
    AddRegBoth(list, MAKER_KEY, L"", L"");
    AddRegBoth(list, productKey, L"Path", target);
    OsPathGetExeFile(text, PATH_MAX_CHARS);
    AddRegBoth(list, productKey, L"Src", text);

    if (!imageBytes)
        InstallAddGamesList(list, target);
    AddShortcuts(list, target);

    wchar_t uninstallKey[PATH_MAX_CHARS];
    StrPrintf(uninstallKey, PATH_MAX_CHARS, L"%s%s", UNINSTALL_KEY, InstallGetProductName());
    AddRegBoth(list, uninstallKey, L"", L"");
    AddRegBoth(list, uninstallKey, L"DisplayName", IInStrGetLocalizedGameName());
    StrPrintf(text, PATH_MAX_CHARS * 2, L"\"%s\" -uninstall", target);
    AddRegBoth(list, uninstallKey, L"UninstallString", text);

    if (!image) {
        wchar_t pattern[PATH_MAX_CHARS];
        PathSetExtension(pattern, target, L".dat", PATH_MAX_CHARS);
        Add(list, new InstallActionRemoveFiles(0, pattern));
        PathSetExtension(pattern, target, L".tmp", PATH_MAX_CHARS);
        Add(list, new InstallActionRemoveFiles(0, pattern));
        PathGetDirectory(text, target, PATH_MAX_CHARS);
        PathCombine(pattern, text, L"*.log", PATH_MAX_CHARS);
        Add(list, new InstallActionRemoveFiles(0, pattern));
    }
}

bool InstallIsSkipped(unsigned flags, unsigned scope) {
    return (scope == INSTALL_SCOPE_ALL_USERS && (flags & INSTALL_FLAG_USER)) ||
           (scope == INSTALL_SCOPE_CURRENT_USER && (flags & INSTALL_FLAG_MACHINE));
}

bool InstallApplyActions(InstallActionList* list, unsigned* scopeOut) {
    ASSERT(list);
    ASSERT(scopeOut);
    unsigned scope = INSTALL_SCOPE_NONE;
    unsigned stop = list->Count();
    for (unsigned i = 0; i < list->Count(); ++i) {
        InstallAction* action = (*list)[i];
        if (InstallIsSkipped(action->m_flags, scope))
            continue;
        unsigned scopeBits = action->m_flags & INSTALL_FLAG_SCOPES;
        if (action->Apply()) {
            scope |= scopeBits;
            continue;
        }
        if (scopeBits && scope == INSTALL_SCOPE_NONE)
            scope = (scopeBits & INSTALL_FLAG_MACHINE) ? INSTALL_SCOPE_CURRENT_USER : INSTALL_SCOPE_ALL_USERS;
        else if (!(action->m_flags & INSTALL_FLAG_OPTIONAL)) {
            stop = i;
            break;
        }
    }
    *scopeOut = scope;
    if (stop == list->Count())
        return true;
    for (unsigned i = stop + 1; i-- > 0;) {
        InstallAction* action = (*list)[i];
        if (!InstallIsSkipped(action->m_flags, scope))
            action->Undo();
    }
    return false;
}

void InstallUndoActions(InstallActionList* list, unsigned scope) {
    ASSERT(list);
    for (unsigned i = list->Count(); i-- > 0;) {
        InstallAction* action = (*list)[i];
        if (!InstallIsSkipped(action->m_flags, scope))
            action->Undo();
    }
}

void InstallDestroyActions(InstallActionList* list) {
    ASSERT(list);
    for (InstallAction* action : *list)
        delete action;
    list->Clear();
}

int InstallRun(const void* image, unsigned imageBytes, const wchar_t targetPath[], unsigned startFlag) {
    ASSERT(targetPath);
    wchar_t exe[PATH_MAX_CHARS], writePath[PATH_MAX_CHARS];
    StrCopy(writePath, targetPath, PATH_MAX_CHARS);
    if (OsPathGetExeFile(exe, PATH_MAX_CHARS) && !StrCmpI(exe, targetPath))
        PathSetExtension(writePath, targetPath, L".tmp", PATH_MAX_CHARS);

    InstallActionList list;
    InstallBuildActions(&list, targetPath, writePath, image, imageBytes);
    unsigned scope;
    bool done = InstallApplyActions(&list, &scope);
    // An image the self-update refuses to start is not left installed.
    if (done && !(s_testHandover ? s_testHandover : Handover)(image, imageBytes, writePath, startFlag)) {
        InstallUndoActions(&list, scope);
        done = false;
    }
    InstallDestroyActions(&list);
    return done ? 1 : 0;
}

void InstallUninstall() {
    wchar_t path[PATH_MAX_CHARS];
    unsigned scope;
    const wchar_t* productKey = InstallGetRegistryFolder();
    if (!InstallReadScoped(PATH_MAX_CHARS, path, productKey, L"Path", &scope) ||
        !PathFromString(path, path, PATH_MAX_CHARS))
        return;
    InstallActionList list;
    InstallBuildActions(&list, path, path, nullptr, 0);
    InstallUndoActions(&list, scope);
    InstallDestroyActions(&list);
    InstallDeleteKeyIfLeaf(InstallRootMachine(), productKey);
    InstallDeleteKeyIfLeaf(InstallRootUser(), productKey);
    MessageBoxA(InstallGetOwnerWindow(), InstallGetString(INSTALL_STR_UNINSTALLED),
                InstallGetString(INSTALL_STR_GAME_NAME), MB_OK);
}

// One registry change under the product key where the game is installed.
static void WriteInstalled(InstallActionReg* action) {
    action->Apply();
    delete action;
}

static HKEY InstalledRoot() {
    wchar_t path[PATH_MAX_CHARS];
    unsigned scope;
    if (!InstallReadScoped(PATH_MAX_CHARS, path, InstallGetRegistryFolder(), L"Path", &scope))
        return nullptr;
    return scope == INSTALL_SCOPE_CURRENT_USER ? InstallRootUser() : InstallRootMachine();
}

void InstallSetTerritory(unsigned value) {
    if (HKEY root = InstalledRoot())
        WriteInstalled(new InstallActionRegDword(0, root, InstallGetRegistryFolder(), L"Territory", value));
}

void InstallSetChapter(unsigned chapter) {
    HKEY root = InstalledRoot();
    if (!root)
        return;
    wchar_t name[32];
    StrPrintf(name, 32, L"%s %d", L"Chapter", (int)chapter);
    WriteInstalled(new InstallActionRegString(0, root, InstallGetRegistryFolder(), name, L"1"));
}
