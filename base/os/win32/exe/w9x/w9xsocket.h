// The socket operations behind the executive's service table: non-blocking
// connections whose events the "W9xSock" thread turns into notifications.
#pragma once

#include "base/os/win32/exe/exeapi.h"

void W9xSocketInit(ExeApi* api);
// Worker shutdown: ends the socket thread; the next connect starts it again.
void W9xSocketStop();
