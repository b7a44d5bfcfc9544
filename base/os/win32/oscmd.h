// The process's command line, and the platform's services to the parser.
#pragma once

// Taken while globals are initialised; on systems without a UTF-16 command
// line (the Windows 9x family) the narrow one converted.
const wchar_t* OsGetCommandLine();

// Gives the parser the process's command line and the response-file reader.
// Calling it again does nothing more.
void OsCmdInstall();

// A response file whole as UTF-16 text behind the mark 0xFEFF: UTF-16 files
// in either byte order keep their text, anything else is read in the ANSI
// code page up to its first zero byte. Null when the file cannot be read or
// is larger than the parser takes. Freed with ExeHeapFree.
wchar_t* OsCmdReadFile(const wchar_t path[]);
// The conversion alone, from bytes in memory.
wchar_t* OsCmdTextFromBytes(const void* data, unsigned bytes);
