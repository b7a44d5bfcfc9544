// The installation check at start-up: whether this copy is the installed
// one, and the splash window's choice when it is not.
#pragma once

// Hands the installer's texts and the games-list identifier to the
// installation module.
void MainInstallTextsInit();
// 0: stop the program; 1: go on. The argument goes on to the splash window
// and the self-update install.
unsigned MainInstallCheck(unsigned arg);
// Whether the running program is the registered installation (or has the
// archive beside it).
unsigned MainIsInstalledCopy();
