// What the installation check offers tests.
#pragma once

// Forget what the last check found.
void MainInstallTestReset();
