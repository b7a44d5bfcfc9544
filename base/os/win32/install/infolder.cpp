/*
 * Proposes an installation folder and checks one by really creating it and writing a file there.
 * Prepare does that work and reports the outermost folder it had to make, so the check and the
 * search for a proposal can remove it again, while InstallPrepareFolder keeps it. The proposal
 * comes from an existing installation, then from the running program's place, then from candidates
 * that must pass the same test, and last from a fixed path on drive C that is not tested.
 */
#include "base/os/win32/install/infolder.h"
#include "base/os/win32/install/inansi.h"
#include "base/os/win32/install/ininstall.h"
#include "base/os/win32/install/ininstallaction.h"
#include "base/os/win32/install/instring.h"

#include <shlobj.h>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/oserrtext.h"
#include "base/os/win32/osfile.h"
#include "base/os/win32/osfolder.h"
#include "base/os/win32/osreg.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"

// firstMade gets the outermost folder the test made, to be removed again.
static unsigned Prepare(unsigned chars, wchar_t path[], wchar_t created[], wchar_t firstMade[PATH_MAX_CHARS]) {
    ASSERT(path);
    ASSERT(created);
    ASSERT(chars);
    created[0] = 0;
    firstMade[0] = 0;
    if (!path[0])
        return INSTALL_FOLDER_EMPTY;
    if (!PathFromString(created, path, chars)) {
        DWORD error = GetLastError();
        return error ? error : ERROR_INVALID_NAME;
    }
    // Must run before the folders are created; afterwards nothing would be missing and the removal
    // would not know where to stop.
    InstallFindFirstMissing(created, firstMade);
    unsigned error = OsPathCreateDirectory(created, OS_DIR_PARENTS | OS_DIR_SYSTEM_ERROR);
    if (error)
        return error;
    wchar_t probe[PATH_MAX_CHARS];
    PathCombine(probe, created, L"_temp$.dat", PATH_MAX_CHARS);
    // Closing the handle deletes the probe. A file left behind would keep InstallRemoveMade from
    // removing the folder.
    HANDLE file = OsCreateFile(probe, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error ? error : ERROR_ACCESS_DENIED;
    }
    CloseHandle(file);
    StrCopy(path, created, chars);
    return 0;
}

unsigned InstallPrepareFolder(unsigned chars, wchar_t path[], wchar_t created[]) {
    wchar_t firstMade[PATH_MAX_CHARS];
    return Prepare(chars, path, created, firstMade);
}

// The text holds two %u and nothing else that takes an argument.
static bool IsSpaceFormat(const char format[]) {
    unsigned numbers = 0;
    for (const char* cursor = format; *cursor; ++cursor) {
        if (*cursor != '%')
            continue;
        // Looks at the character after the percent sign: "%%" prints a plain percent and passes,
        // while a lone "%" at the end meets the terminating zero and is refused.
        ++cursor;
        if (*cursor == 'u')
            ++numbers;
        else if (*cursor != '%')
            return false;
    }
    return numbers <= 2;
}

unsigned IInstallRequiredSpace() {
    return OsIsWin9x() ? INSTALL_SPACE_9X : INSTALL_SPACE_NT;
}

int InstallCheckFolder(HWND owner, unsigned chars, wchar_t path[]) {
    wchar_t created[PATH_MAX_CHARS], firstMade[PATH_MAX_CHARS];
    char message[1024];
    message[0] = 0;
    unsigned error = Prepare(chars < PATH_MAX_CHARS ? chars : PATH_MAX_CHARS, path, created, firstMade);
    if (error) {
        wchar_t errorText[512];
        OsGetErrorText(error, errorText, 512);
        unsigned text = error == INSTALL_FOLDER_EMPTY ? INSTALL_STR_INVALID_FOLDER : INSTALL_STR_CANNOT_CREATE;
        StrPrintf(message, sizeof(message), "%s %S (%u)", InstallGetString(text), errorText, error);
    } else {
        // Whole units, rounded down: with 3,599,999,999 bytes free, units is 3599, which is below
        // the 3600 of the NT family, so the folder is refused.
        uint64_t units = OsGetDiskFreeSpace(created) / INSTALL_SPACE_UNIT;
        unsigned required = IInstallRequiredSpace();
        if (units < required) {
            const char* format = InstallGetString(INSTALL_STR_NO_SPACE);
            // A text with other placeholders would make the formatting read arguments that were
            // not passed, so the bare numbers stand in for it.
            StrPrintf(message, sizeof(message), IsSpaceFormat(format) ? format : "%u %u", required, (unsigned)units);
        }
    }
    InstallRemoveMade(created, firstMade);
    if (!message[0])
        return 1;
    MessageBoxA(owner ? owner : InstallGetOwnerWindow(), message, InstallGetString(INSTALL_STR_INVALID_FOLDER), MB_OK);
    return 0;
}

// A candidate under the base folder, accepted when the test passes; the test
// leaves nothing behind.
static bool TryFolder(unsigned chars, wchar_t directory[], const wchar_t base[]) {
    if (!base[0])
        return false;
    wchar_t candidate[PATH_MAX_CHARS], created[PATH_MAX_CHARS], firstMade[PATH_MAX_CHARS];
    PathCombine(candidate, base, IInStrGetLocalizedGameName(), PATH_MAX_CHARS);
    unsigned error = Prepare(PATH_MAX_CHARS, candidate, created, firstMade);
    // Comes before the error test because Prepare can fail at the probe file after it has made
    // folders.
    InstallRemoveMade(created, firstMade);
    if (error)
        return false;
    StrCopy(directory, candidate, chars);
    return true;
}

void InstallGetDefaultFolder(unsigned chars, wchar_t directory[]) {
    ASSERT(directory);
    ASSERT(chars);
    const wchar_t* gameName = IInStrGetLocalizedGameName();
    ASSERT_TEXT(*gameName, "*IInStrGetLocalizedGameName()");

    wchar_t path[PATH_MAX_CHARS];
    if (InstallGetPath(PATH_MAX_CHARS, path)) {
        PathGetDirectory(directory, path, chars);
        return;
    }
    if (OsPathGetExeFile(path, PATH_MAX_CHARS)) {
        const wchar_t* name = OsPathGetFileName(path);
        // StrCmp gives 0 on equality, so this holds for a program under neither setup name, whose
        // own folder is then the proposal.
        if (StrCmp(name, L"QmSetup.exe") && StrCmp(name, L"QmSetupFull.exe")) {
            PathGetDirectory(directory, path, chars);
            return;
        }
    }

    if (InstallGetShellFolder(CSIDL_PROGRAM_FILES, PATH_MAX_CHARS, path) && TryFolder(chars, directory, path))
        return;
    if (InstallGetShellFolder(CSIDL_PERSONAL, PATH_MAX_CHARS, path) && TryFolder(chars, directory, path))
        return;
    HKEY key = OsRegOpenKey(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion", KEY_READ);
    OsRegReadString(key, L"ProgramFilesDir", PATH_MAX_CHARS, path);
    OsRegCloseKey(key);
    // The closed key serves here just as the sign that it opened; without that test path could
    // still hold an earlier base folder.
    if (key && TryFolder(chars, directory, path))
        return;
    StrPrintf(directory, chars, L"C:\\%s", gameName);
}
