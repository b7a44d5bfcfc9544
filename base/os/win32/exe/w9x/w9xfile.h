// The file operations behind the executive's service table.
#pragma once

#include "base/os/win32/exe/exeapi.h"

void W9xFileInit(ExeApi* api);
