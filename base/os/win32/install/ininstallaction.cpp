/*
 * Carries out the single steps of an installation and takes them back. The file, folder and
 * registry actions record in Apply what they found, and their Undo then restores it; on an object
 * that was not applied, Undo instead removes what an installation put there. An empty path or key
 * name tells Undo that there is nothing to take back. The helpers that find and remove newly made
 * folders also serve the test of a folder before the installation.
 */
#include "base/os/win32/install/ininstallaction.h"

#include <objbase.h>

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/osansi.h"
#include "base/os/win32/osaccess.h"
#include "base/os/win32/osfile.h"
#include "base/os/win32/osfolder.h"
#include "base/os/win32/osreg.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"

// Files put back after a rollback are shortcuts and descriptions; anything
// larger is not kept.
static const unsigned BACKUP_MAX_BYTES = 1 << 20;

static bool WriteWhole(HANDLE file, const void* data, unsigned bytes) {
    const uint8_t* cursor = (const uint8_t*)data;
    while (bytes) {
        // WriteFile may take fewer bytes than offered, so the loop goes on from where it stopped.
        // A success with 0 bytes written counts as a failure, or the loop might not end.
        DWORD written = 0;
        if (!WriteFile(file, cursor, bytes, &written, nullptr) || !written)
            return false;
        cursor += written;
        bytes -= written;
    }
    return true;
}

void InstallFileBackup::Save(const wchar_t path[]) {
    m_existed = false;
    m_data.Clear();
    HANDLE file = OsCreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart <= BACKUP_MAX_BYTES) {
        m_data.SetCount((unsigned)size.QuadPart);
        DWORD read = 0;
        // Becomes true once the whole content is held in m_data; an empty file needs no read and
        // counts as existing.
        m_existed = !m_data.Count() || (ReadFile(file, m_data.Ptr(), m_data.Count(), &read, nullptr) &&
                                        read == m_data.Count());
    }
    CloseHandle(file);
}

void InstallFileBackup::Restore(const wchar_t path[]) {
    if (!m_existed) {
        OsDeleteFile(path);
        return;
    }
    HANDLE file = OsCreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    WriteWhole(file, m_data.Ptr(), m_data.Count());
    CloseHandle(file);
}

static bool IsRunningProgram(const wchar_t path[]) {
    wchar_t exe[PATH_MAX_CHARS];
    return OsPathGetExeFile(exe, PATH_MAX_CHARS) && !StrCmpI(exe, path);
}

// The image is not copied, so it must stay in memory until Apply has run; the path is copied.
InstallActionProgram::InstallActionProgram(unsigned flags, const void* image, unsigned imageBytes,
                                           const wchar_t path[])
    : InstallAction(flags), m_image(image), m_imageBytes(imageBytes) {
    ASSERT(path);
    ASSERT(image || !imageBytes);
    StrCopy(m_path, path, PATH_MAX_CHARS);
    m_backup[0] = 0;
}

// An existing file goes to the first free numbered name, so that a failed
// installation can put it back.
static bool MoveAside(const wchar_t path[], wchar_t backup[]) {
    // Tries the extensions .000 to .099 and goes on to the next number when the move fails:
    // game.exe becomes game.000, else game.001. A file already under the number is deleted to make
    // room.
    for (unsigned n = 0; n < 100; ++n) {
        wchar_t ext[8];
        StrPrintf(ext, 8, L".%03u", n);
        PathSetExtension(backup, path, ext, PATH_MAX_CHARS);
        OsDeleteFile(backup);
        if (OsMoveFile(path, backup))
            return true;
    }
    backup[0] = 0;
    return false;
}

bool InstallActionProgram::Apply() {
    m_backup[0] = 0;
    DWORD attributes = OsGetFileAttributes(m_path);
    // A folder under the program's name is not replaced, and an old file that will not move stays
    // in place. The emptied path keeps Undo from touching either.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !MoveAside(m_path, m_backup))) {
        m_path[0] = 0;
        return false;
    }

    bool written = false;
    HANDLE file = OsCreateFile(m_path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        // Flushing makes a late disk error show up here, while the old program can still be put
        // back.
        written = WriteWhole(file, m_image, m_imageBytes) && SetEndOfFile(file) && FlushFileBuffers(file);
        CloseHandle(file);
        if (!written)
            OsDeleteFile(m_path);
    }
    if (!written) {
        // Puts the old program back at once; with both names emptied, Undo has nothing more to do.
        if (m_backup[0])
            OsMoveFile(m_backup, m_path);
        m_backup[0] = 0;
        m_path[0] = 0;
        return false;
    }
    OsFileAllowEveryone(m_path);
    return true;
}

void InstallActionProgram::Undo() {
    if (!m_path[0])
        return;
    if (OsDeleteFile(m_path)) {
        if (m_backup[0])
            OsMoveFile(m_backup, m_path);
        return;
    }
    // Windows does not delete the file of a running program, so a program that uninstalls itself
    // leaves this to InstallStartUninstallBatch.
    if (IsRunningProgram(m_path))
        InstallStartUninstallBatch(m_path);
}

// CoUninitialize has to match each successful CoInitialize, so the outcome is remembered for the
// destructor.
InstallActionFileBacked::InstallActionFileBacked(unsigned flags, bool com)
    : InstallAction(flags), m_comInit(com && SUCCEEDED(CoInitialize(nullptr))) {
    m_path[0] = 0;
}

InstallActionFileBacked::~InstallActionFileBacked() {
    if (m_comInit)
        CoUninitialize();
}

bool InstallActionFileBacked::Apply() {
    m_applied = true;
    m_previous.Save(m_path);
    WriteResult result = Write();
    // WRITE_NOT_MADE means that the file could not be opened for writing, and Undo has to leave it
    // alone. After WRITE_FAILED the path stays, so that Undo can put the old content over the
    // partial file.
    if (result == WRITE_NOT_MADE)
        m_path[0] = 0;
    return result == WRITE_DONE;
}

void InstallActionFileBacked::Undo() {
    if (!m_path[0])
        return;
    if (m_applied)
        m_previous.Restore(m_path);
    else
        OsDeleteFile(m_path);
}

InstallActionFile::InstallActionFile(unsigned flags, const void* data, unsigned bytes, const wchar_t path[])
    : InstallActionFileBacked(flags, false), m_bytes(bytes) {
    ASSERT(data || !bytes);
    ASSERT(path);
    m_data = (uint8_t*)ALLOC(bytes ? bytes : 1);
    if (bytes)
        memcpy(m_data, data, bytes);
    StrCopy(m_path, path, PATH_MAX_CHARS);
}

InstallActionFile::~InstallActionFile() {
    FREE(m_data);
}

InstallActionFileBacked::WriteResult InstallActionFile::Write() {
    HANDLE file = OsCreateFile(m_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return WRITE_NOT_MADE;
    bool written = WriteWhole(file, m_data, m_bytes);
    CloseHandle(file);
    return written ? WRITE_DONE : WRITE_FAILED;
}

static void TrimSlashes(wchar_t path[]) {
    unsigned len = StrLen(path);
    // Keeps the slash of a drive root: "C:\Games\" becomes "C:\Games", but "C:\" stays, since "C:"
    // alone means the current folder of that drive.
    while (len > 1 && PathIsSlash(path[len - 1]) && path[len - 2] != L':')
        path[--len] = 0;
}

InstallActionDirectory::InstallActionDirectory(unsigned flags, const wchar_t path[], bool keep)
    : InstallAction(flags), m_keep(keep) {
    ASSERT(path);
    StrCopy(m_path, path, PATH_MAX_CHARS);
    TrimSlashes(m_path);
    m_firstMade[0] = 0;
}

void InstallFindFirstMissing(const wchar_t path[], wchar_t firstMissing[PATH_MAX_CHARS]) {
    wchar_t folder[PATH_MAX_CHARS];
    StrCopy(folder, path, PATH_MAX_CHARS);
    TrimSlashes(folder);
    firstMissing[0] = 0;
    while (OsGetFileAttributes(folder) == INVALID_FILE_ATTRIBUTES) {
        StrCopy(firstMissing, folder, PATH_MAX_CHARS);
        wchar_t* name = OsPathGetFileName(folder);
        if (name == folder)
            break;
        name[-1] = 0;
    }
}

void InstallRemoveMade(const wchar_t path[], const wchar_t firstMade[]) {
    if (!firstMade[0])
        return;
    wchar_t folder[PATH_MAX_CHARS];
    StrCopy(folder, path, PATH_MAX_CHARS);
    unsigned stop = StrLen(firstMade);
    TrimSlashes(folder);
    // firstMade must be path itself or one of its parents, since just the lengths are compared.
    // For C:\Games\A\B and C:\Games, which has 8 characters, the folders of 12, 10 and 8
    // characters are removed and "C:" ends the loop. A folder that is not empty ends it too.
    while (StrLen(folder) >= stop && OsRemoveDirectory(folder)) {
        wchar_t* name = OsPathGetFileName(folder);
        if (name == folder)
            return;
        name[-1] = 0;
    }
}

bool InstallActionDirectory::Apply() {
    m_applied = true;
    m_firstMade[0] = 0;
    if (!PathFromString(m_path, m_path, PATH_MAX_CHARS))
        return false;
    TrimSlashes(m_path);
    InstallFindFirstMissing(m_path, m_firstMade);
    if (OsPathCreateDirectory(m_path, OS_DIR_PARENTS) == OS_DIR_OK)
        return true;
    InstallRemoveMade(m_path, m_firstMade);
    m_path[0] = 0;
    return false;
}

void InstallActionDirectory::Undo() {
    if (!m_path[0])
        return;
    // After Apply just the folders it made are removed. An object that was not applied has no
    // record of them and removes the folder by its path, unless it was told to keep it.
    if (m_applied)
        InstallRemoveMade(m_path, m_firstMade);
    else if (!m_keep)
        OsPathRemoveDirectory(m_path, OS_DIR_PARENTS);
}

void InstallDeleteKeyIfLeaf(HKEY root, const wchar_t keyName[]) {
    HKEY key = OsRegOpenKey(root, keyName, KEY_READ);
    if (!key)
        return;
    // Eight characters are enough: a longer subkey name gives ERROR_MORE_DATA, which also shows
    // that a subkey exists. Values do not count, so a key with values but no subkeys is deleted.
    char name[8];
    DWORD chars = sizeof(name);
    LONG result = RegEnumKeyExA(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr);
    OsRegCloseKey(key);
    if (result == ERROR_NO_MORE_ITEMS)
        OsRegDeleteKey(root, keyName);
}

// Raw values, to put back what an installation replaced.
static bool QueryValue(HKEY key, const wchar_t valueName[], DWORD* type, TArray<uint8_t>* data) {
    char ansiName[PATH_MAX_CHARS * 2];
    bool ansi = OsIsWin9x();
    if (ansi)
        OsStrToAnsi(ansiName, valueName, sizeof(ansiName));
    // With no buffer yet, the first pass learns the size and the second reads: a DWORD value
    // reports 4 bytes, the array grows to 4, then the data arrives. An empty value is done in the
    // first pass.
    for (unsigned attempt = 0; attempt < 2; ++attempt) {
        DWORD bytes = data->Count();
        LONG result = ansi ? RegQueryValueExA(key, ansiName, nullptr, type, data->Ptr(), &bytes)
                           : RegQueryValueExW(key, valueName, nullptr, type, data->Ptr(), &bytes);
        if (result == ERROR_SUCCESS && (data->Ptr() || !bytes)) {
            data->SetCount(bytes);
            return true;
        }
        if (result != ERROR_MORE_DATA && result != ERROR_SUCCESS)
            return false;
        data->SetCount(bytes);
    }
    return false;
}

static void SetValue(HKEY key, const wchar_t valueName[], DWORD type, const TArray<uint8_t>& data) {
    // Must use the same family of calls as QueryValue, because saved strings are ANSI bytes on the
    // one and UTF-16 on the other.
    if (OsIsWin9x()) {
        char ansiName[PATH_MAX_CHARS * 2];
        OsStrToAnsi(ansiName, valueName, sizeof(ansiName));
        RegSetValueExA(key, ansiName, 0, type, data.Ptr(), data.Count());
    } else {
        RegSetValueExW(key, valueName, 0, type, data.Ptr(), data.Count());
    }
}

InstallActionReg::InstallActionReg(unsigned flags, HKEY root, const wchar_t keyName[], const wchar_t valueName[])
    : InstallAction(flags), m_root(root) {
    ASSERT(keyName);
    StrCopy(m_keyName, keyName, PATH_MAX_CHARS);
    StrCopy(m_valueName, valueName ? valueName : L"", PATH_MAX_CHARS);
}

InstallActionReg::~InstallActionReg() {
    OsRegCloseKey(m_key);
}

bool InstallActionReg::Apply() {
    m_applied = true;
    // Creating also opens an existing key, so whether it was there has to be found out first.
    // After Apply, Undo deletes just a key that was made here.
    HKEY existing = OsRegOpenKey(m_root, m_keyName, KEY_READ);
    m_madeKey = !existing;
    OsRegCloseKey(existing);
    m_key = OsRegCreateKey(m_root, m_keyName, KEY_ALL_ACCESS);
    if (!m_key) {
        m_keyName[0] = 0;
        return false;
    }
    if (m_valueName[0]) {
        m_hadValue = QueryValue(m_key, m_valueName, &m_oldType, &m_oldData);
        Write();
    }
    return true;
}

void InstallActionReg::Undo() {
    if (m_applied) {
        if (!m_keyName[0])
            return;
        if (m_valueName[0]) {
            if (m_hadValue)
                SetValue(m_key, m_valueName, m_oldType, m_oldData);
            else
                OsRegDeleteValue(m_key, m_valueName);
        }
        OsRegCloseKey(m_key);
        m_key = nullptr;
        if (m_madeKey)
            InstallDeleteKeyIfLeaf(m_root, m_keyName);
        return;
    }
    if (m_key && m_valueName[0])
        OsRegDeleteValue(m_key, m_valueName);
    // A key with subkeys stays, so actions on nested keys have to be undone from the inside out.
    if (m_keyName[0])
        InstallDeleteKeyIfLeaf(m_root, m_keyName);
}

InstallActionRegString::InstallActionRegString(unsigned flags, HKEY root, const wchar_t keyName[],
                                               const wchar_t valueName[], const wchar_t string[])
    : InstallActionReg(flags, root, keyName, valueName) {
    ASSERT(string);
    StrCopy(m_string, string, PATH_MAX_CHARS * 2);
}

void InstallActionRegString::Write() {
    OsRegWriteString(m_key, m_valueName, m_string);
}

InstallActionRegDword::InstallActionRegDword(unsigned flags, HKEY root, const wchar_t keyName[],
                                             const wchar_t valueName[], DWORD value)
    : InstallActionReg(flags, root, keyName, valueName), m_value(value) {}

void InstallActionRegDword::Write() {
    OsRegWriteDword(m_key, m_valueName, m_value);
}

InstallActionRemoveFiles::InstallActionRemoveFiles(unsigned flags, const wchar_t pattern[])
    : InstallAction(flags) {
    ASSERT(pattern);
    StrCopy(m_pattern, pattern, PATH_MAX_CHARS);
}

void InstallActionRemoveFiles::Undo() {
    WIN32_FIND_DATAW data;
    HANDLE find = OsFindFirstFile(m_pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    wchar_t folder[PATH_MAX_CHARS], file[PATH_MAX_CHARS];
    PathGetDirectory(folder, m_pattern, PATH_MAX_CHARS);
    do {
        // In this loop continue goes to the condition, so the next entry is still fetched;
        // subfolders and their contents stay.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        PathCombine(file, folder, data.cFileName, PATH_MAX_CHARS);
        OsDeleteFile(file);
    } while (OsFindNextFile(find, &data));
    FindClose(find);
}

// The games list's interface, as the system declares it.
static const GUID CLSID_INSTALL_GAME_EXPLORER = {
    0x9A5EA990, 0x3034, 0x4D6F, {0x91, 0x28, 0x01, 0xF3, 0xC6, 0x10, 0x22, 0xBC}};
static const GUID IID_INSTALL_GAME_EXPLORER = {
    0xE7B2FB72, 0xD728, 0x49B3, {0xA5, 0xF2, 0x18, 0xEB, 0xF5, 0xF1, 0x34, 0x9E}};

// Calls go by position in the method table, so the methods must keep this order, including those
// not called here: RemoveGame comes second after the three of IUnknown.
struct IInstallGameExplorer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AddGame(BSTR binaryPath, BSTR installPath, int scope, GUID* instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveGame(GUID instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdateGame(GUID instance) = 0;
    virtual HRESULT STDMETHODCALLTYPE VerifyAccess(BSTR path, BOOL* hasAccess) = 0;
};

InstallActionGamesList::InstallActionGamesList(unsigned flags, const uint8_t guid[16], const wchar_t path[])
    : InstallAction(flags) {
    ASSERT(guid);
    ASSERT(path);
    memcpy(m_guid, guid, sizeof(m_guid));
    StrCopy(m_path, path, PATH_MAX_CHARS);
}

void InstallActionGamesList::Undo() {
    HRESULT init = CoInitialize(nullptr);
    IInstallGameExplorer* explorer = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_INSTALL_GAME_EXPLORER, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_INSTALL_GAME_EXPLORER, (void**)&explorer)) &&
        explorer) {
        GUID guid;
        // The 16 bytes are taken as they lie in memory, so the first four form Data1 with the
        // lowest byte first.
        memcpy(&guid, m_guid, sizeof(guid));
        explorer->RemoveGame(guid);
        explorer->Release();
    }
    if (SUCCEEDED(init))
        CoUninitialize();
}
