// What the addresses offer tests: procs of their own in place of the Windows shell (null restores it).
#pragma once

#include <cstdint>

typedef intptr_t (*UrlOpenProcA)(const char url[]);
typedef intptr_t (*UrlOpenProcW)(const wchar_t url[]);
void UrlSetOpenProcs(UrlOpenProcA openA, UrlOpenProcW openW);
