// What the folder calls offer tests.
#pragma once

void OsTestResetUserDataDir();
