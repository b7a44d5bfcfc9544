#include "qm/main/maininst.h"
#include "qm/main/maininsttest.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/install/ininstall.h"
#include "base/os/win32/install/instring.h"
#include "base/os/win32/osfile.h"
#include "base/os/win32/osfolder.h"
#include "base/os/win32/ospatch.h"
#include "base/rtl/path.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "qm/const/consttextemb.h"
#include "qm/download/download.h"
#include "qm/param/param.h"

namespace {

const unsigned PATH_CHARS = 260;

// The product's identifier in the games list.
const uint8_t GAMES_LIST_GUID[16] = {0x5d, 0x2a, 0x1c, 0x43, 0x8e, 0x61, 0x4b, 0x07,
                                     0x9a, 0x3f, 0xc2, 0x6e, 0x15, 0xb8, 0xd4, 0x90};

// What the splash window offers.
enum : unsigned { SPLASH_INSTALL = 0, SPLASH_CONTINUE = 1, SPLASH_UNINSTALL = 2, SPLASH_QUIT = 3 };

unsigned s_installedCopy;

// The archive's file beside the program: the product's short name with ".dat".
void GetArchiveBesideExe(wchar_t dst[], const wchar_t exePath[]) {
    wchar_t folder[PATH_CHARS], name[PATH_CHARS];
    PathGetDirectory(folder, exePath, PATH_CHARS);
    StrPrintf(name, PATH_CHARS, L"%s.dat", ProductGetShortName());
    PathCombine(dst, folder, name, PATH_CHARS);
}

}  // namespace

void MainInstallTextsInit() {
    static const char* texts[INSTALL_STRINGS];
    for (unsigned i = 0; i < INSTALL_STRINGS; ++i)
        texts[i] = ConstTextEmbGet(CONST_TEXT_EMB_INSTALL_FIRST + i);
    InstallInit(texts, GAMES_LIST_GUID);
}

unsigned MainInstallCheck(unsigned arg) {
    wchar_t installPath[PATH_CHARS];
    InstallGetPath(PATH_CHARS, installPath);
    if (!ProductGetId())
        return 0;
    if (!installPath[0])
        return 1;
    wchar_t exePath[PATH_CHARS];
    if (!OsPathGetExeFile(exePath, PATH_CHARS))
        return 1;
    const wchar_t* dot = StrChrR(exePath, L'.');
    if (!dot || StrCmpI(dot, L".exe"))
        return 1;
    const unsigned uninstall = ParamGetFlag(PARAM_FLAG_UNINSTALL);
    if (!uninstall) {
        wchar_t archive[PATH_CHARS];
        GetArchiveBesideExe(archive, exePath);
        if (!StrCmpI(exePath, installPath) || OsFileExists(archive)) {
            s_installedCopy = 1;
            return 1;
        }
    }
    if (!OsIsUserAdmin())
        return 0;
    const unsigned inst = DownloadSplashRun(installPath, uninstall, arg);
    switch (inst) {
        case SPLASH_INSTALL:
            if (!OsFileExists(installPath))
                return 1;
            OsPatchInstall(nullptr, 0, installPath, arg != 0);
            return 0;
        case SPLASH_CONTINUE:
            s_installedCopy = 0;
            return 1;
        case SPLASH_UNINSTALL:
            InstallUninstall();
            return 0;
        case SPLASH_QUIT:
            return 0;
        default:
            ASSERT_TEXT(false, "No valid case for switch variable 'inst'");
            return 0;
    }
}

unsigned MainIsInstalledCopy() {
    return s_installedCopy;
}

void MainInstallTestReset() {
    s_installedCopy = 0;
}
