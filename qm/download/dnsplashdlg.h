// The two kinds of start-up splash: the update splash of a normal start and
// the install splash of a program started outside its install folder.
#pragma once

#include "net/filecli/filecli.h"
#include "qm/alert/alertdlg.h"

class CDnSplash : public CDlg {
public:
    // Creating a splash starts the tracker without hold; destroying stops it.
    CDnSplash();
    ~CDnSplash() override;
    // 0 when the window is to close.
    virtual int Update(EFileCliState state, const FileCliProgress& progress) = 0;
    // Whether the self-update may run now.
    virtual bool Ready() const = 0;
    // The install folder (install splash only; empty otherwise).
    virtual const wchar_t* InstallFolder() const { return L""; }
    // Switches to the failure page of a program that could not be installed.
    virtual void ShowInstallFailure() {}
};

// Both are created and shown; null when the window could not be made.
CDnSplash* DnSplashCreateUpdate();
CDnSplash* DnSplashCreateInstall();

// The bar of the connecting page: steps bought with the elapsed milliseconds.
unsigned DnSplashConnectingSteps(unsigned elapsedMs);

// Status texts of the update splash (for tests).
void DnSplashStatusText(unsigned phase, unsigned bytes, unsigned rate, char text[], unsigned chars);
void DnSplashFilesText(int filesLeft, char text[], unsigned chars);
