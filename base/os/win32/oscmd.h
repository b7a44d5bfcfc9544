// The process's command line, for the parser.
#pragma once

// Taken while globals are initialised; on systems without a UTF-16 command
// line (the Windows 9x family) the narrow one converted.
const wchar_t* OsGetCommandLine();

// The capture itself: the wide line, else the narrow one converted into a
// heap copy put in *owned (the caller frees it; null when nothing was
// copied); an empty line on both gives an empty text.
const wchar_t* OsCmdCapture(const wchar_t* wide, const char* narrow, wchar_t** owned);

// Gives the parser the process's command line. Calling it again does nothing
// more. Response files are the file layer's to read: it stands above this
// library, so the program registers that reader with the parser itself.
void OsCmdInstall();
