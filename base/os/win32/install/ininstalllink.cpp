#include "base/os/win32/install/ininstallaction.h"

#include <objbase.h>
#include <shlobj.h>
// After the COM declarations it builds on.
#include <intshcut.h>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/osansi.h"
#include "base/os/win32/osfile.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"

static const GUID CLSID_INSTALL_INTERNET_SHORTCUT = {
    0xFBF23B40, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
static const GUID IID_INSTALL_URL_A = {0xFBF23B80, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};

// "<folder>\<name><ext>"
static void LinkPath(wchar_t dest[], const wchar_t folder[], const wchar_t name[], const wchar_t ext[]) {
    ASSERT(folder);
    ASSERT(name);
    wchar_t file[PATH_MAX_CHARS];
    StrPrintf(file, PATH_MAX_CHARS, L"%s%s", name, ext);
    PathCombine(dest, folder, file, PATH_MAX_CHARS);
}

static bool SaveObject(IUnknown* object, const wchar_t path[]) {
    IPersistFile* file = nullptr;
    if (FAILED(object->QueryInterface(IID_IPersistFile, (void**)&file)) || !file)
        return false;
    bool saved = SUCCEEDED(file->Save(path, TRUE));
    file->Release();
    return saved;
}

InstallActionShortcut::InstallActionShortcut(unsigned flags, const wchar_t folder[], const wchar_t name[],
                                             const wchar_t target[], const wchar_t arguments[])
    : InstallActionFileBacked(flags, true) {
    ASSERT(target);
    LinkPath(m_path, folder, name, L".lnk");
    StrCopy(m_target, target, PATH_MAX_CHARS);
    StrCopy(m_arguments, arguments ? arguments : L"", PATH_MAX_CHARS);
}

InstallActionFileBacked::WriteResult InstallActionShortcut::Write() {
    bool saved = false;
    IShellLinkA* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link)) &&
        link) {
        char text[PATH_MAX_CHARS * 2];
        OsStrToAnsi(text, m_target, sizeof(text));
        saved = SUCCEEDED(link->SetPath(text));
        if (saved && m_arguments[0]) {
            OsStrToAnsi(text, m_arguments, sizeof(text));
            saved = SUCCEEDED(link->SetArguments(text));
        }
        saved = saved && SaveObject(link, m_path);
        link->Release();
    }
    if (!saved)
        return WRITE_NOT_MADE;
    if (m_flags & INSTALL_FLAG_NOTIFY) {
        wchar_t folder[PATH_MAX_CHARS];
        char ansiFolder[PATH_MAX_CHARS * 2];
        PathGetDirectory(folder, m_path, PATH_MAX_CHARS);
        OsStrToAnsi(ansiFolder, folder, sizeof(ansiFolder));
        SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA | SHCNF_FLUSH | SHCNF_FLUSHNOWAIT, ansiFolder, nullptr);
    }
    return WRITE_DONE;
}

InstallActionUrl::InstallActionUrl(unsigned flags, const wchar_t folder[], const wchar_t name[],
                                   const char address[])
    : InstallActionFileBacked(flags, true) {
    ASSERT(address);
    LinkPath(m_path, folder, name, L".url");
    StrCopy(m_address, address, sizeof(m_address));
}

InstallActionFileBacked::WriteResult InstallActionUrl::Write() {
    bool saved = false;
    IUniformResourceLocatorA* url = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_INSTALL_INTERNET_SHORTCUT, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_INSTALL_URL_A, (void**)&url)) &&
        url) {
        saved = SUCCEEDED(url->SetURL(m_address, 0)) && SaveObject(url, m_path);
        url->Release();
    }
    return saved ? WRITE_DONE : WRITE_NOT_MADE;
}
