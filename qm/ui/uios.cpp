// The UI's platform calls (see uios.h).
#include "qm/ui/uios.h"

#include "base/os/win32/exe/errdump/errmail.h"
#include "base/os/win32/install/ininstall.h"
#include "base/os/win32/osnativewnd.h"
#include "base/os/win32/oswindow.h"

// Hands each call straight on to the platform, install or crash-mail layer and keeps no state. The
// window travels as void* and becomes an HWND only here; a territory being set is passed on as
// unsigned.
void UiWindowMinimize(void* window) {
    OsWindowMinimize((HWND)window);
}

void UiWindowRestore(void* window) {
    OsWindowRestore((HWND)window);
}

void UiWindowSetApp(const wchar_t name[], void* window) {
    OsSetAppName(name, (HWND)window);
}

int UiInstallGetTerritory() {
    return InstallGetTerritory();
}

void UiInstallSetTerritory(int territory) {
    InstallSetTerritory((unsigned)territory);
}

void UiSetCrashMailFrom(const wchar_t address[]) {
    ErrSetMailFrom(address);
}
