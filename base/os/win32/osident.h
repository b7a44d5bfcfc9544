// Identities: new GUIDs and the computer's and user's names.
#pragma once

#include <cstdint>

// True with a new GUID, or false with 16 zero bytes when the system has none to give.
bool OsCreateGuid(uint8_t guid[16]);
// Cut to chars (terminator included); empty when unavailable.
void OsGetComputerName(unsigned chars, wchar_t dest[]);
void OsGetUserName(unsigned chars, wchar_t dest[]);
