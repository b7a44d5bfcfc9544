// UTF-16 to and from the ANSI code page.
#pragma once

// Both always terminate (when chars > 0), cut what does not fit, and return
// the characters written without the terminator.
unsigned OsStrToAnsi(char dest[], const wchar_t source[], unsigned destChars);
unsigned OsStrFromAnsi(wchar_t dest[], const char source[], unsigned destChars);
