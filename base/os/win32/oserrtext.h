// The system's message for an error code.
#pragma once

#include <windows.h>

// One line: carriage returns and line feeds become spaces. Cut to fit; empty
// when the system has no message.
void OsGetErrorText(DWORD error, wchar_t dst[], unsigned dstChars);
