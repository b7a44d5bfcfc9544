// The command-line parser: turns a command line into typed values by a table
// of option definitions. Options begin with '-' or '/', take their value after
// '=' or ':', right after the name or in the next token; flags switch with a
// trailing '+' or '-' and group in one token (-ab). Other tokens fill the
// positional arguments in order; "@file" parses a response file in place.
// The command line is outside data: errors go to the caller's callback, never
// to an assertion; only faults of the definition table assert.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/rtl/handle.h"

HANDLE_DECLARE(HCmdParser);

// Definition flags. The low byte is 0 for a named option; otherwise the
// definition is a positional argument, required when the byte is 2.
const unsigned CMD_ARG_MASK = 0xFF;
const unsigned CMD_ARG_OPTIONAL = 1;
const unsigned CMD_ARG_REQUIRED = 2;
const unsigned CMD_TYPE_MASK = 0xFF00;
const unsigned CMD_TYPE_FLAG = 0;
const unsigned CMD_TYPE_FLOAT = 0x100;
const unsigned CMD_TYPE_INT = 0x200;
const unsigned CMD_TYPE_STRING = 0x300;
const unsigned CMD_TYPE_UNSIGNED = 0x400;
const unsigned CMD_FLAG_DEFAULT_ON = 0x20000;  // a flag that starts on
const unsigned CMD_CASE_SENSITIVE = 0x1000000;  // otherwise A-Z and a-z match

struct CmdDef {
    uint32_t flags;
    const wchar_t* name;  // null for positional arguments
    uint32_t id;
};

// Error codes handed to the error callback.
const unsigned CMD_ERROR_ARGUMENT = 0;  // "Invalid argument: %s"
const unsigned CMD_ERROR_FILE = 1;      // "Invalid file: %s"
const unsigned CMD_ERROR_VALUE = 2;     // "Argument %s invalid value: %s"
const unsigned CMD_ERROR_TOO_FEW = 3;   // "Too few arguments"
const unsigned CMD_ERROR_TOO_MANY = 4;  // "Too many arguments: %s"

// Response files nest at most this deep (a file that names itself stops here),
// and readers refuse a file of more characters than this. One parse reads at
// most CMD_MAX_RESPONSE_FILES files and CMD_MAX_RESPONSE_TOTAL_CHARS characters
// in all: files that name each other many times would otherwise fan out
// without end (three files naming the next a thousand times make a million
// reads). The file that would go past either bound is an invalid file.
const unsigned CMD_MAX_RESPONSE_DEPTH = 8;
const unsigned CMD_MAX_RESPONSE_CHARS = 1 << 20;
const unsigned CMD_MAX_RESPONSE_FILES = 64;
const unsigned CMD_MAX_RESPONSE_TOTAL_CHARS = 4 << 20;

// value is null except for error 2.
using FCmdError = void (*)(const wchar_t message[], unsigned code, const wchar_t arg[], const wchar_t value[],
                           void* param);
// Returns true to accept a token that nothing else takes.
using FCmdExtraArg = bool (*)(const wchar_t token[], void* param);

// Definitions must outlive the parser (names are not copied).
HCmdParser CmdParserCreate(const CmdDef defs[], unsigned count);
// Frees the parser and the strings it owns.
void CmdParserClose(HCmdParser parser);
// True on success. A null command line parses the process's own, without the
// program's path. Options keep what earlier parses gave them.
bool CmdParserParse(HCmdParser parser, FCmdExtraArg extraProc, FCmdError errorProc, const wchar_t cmdLine[],
                    void* param);
// The option's value word: a string option's text, a flag's 0 or 1, a
// number's bits. An id that no definition has is fatal.
uintptr_t CmdParserGetString(HCmdParser parser, unsigned id);

inline const wchar_t* CmdParserGetText(HCmdParser parser, unsigned id) {
    return reinterpret_cast<const wchar_t*>(CmdParserGetString(parser, id));
}
inline unsigned CmdParserGetUnsigned(HCmdParser parser, unsigned id) {
    return (unsigned)CmdParserGetString(parser, id);
}
inline int CmdParserGetInt(HCmdParser parser, unsigned id) {
    return (int)(unsigned)CmdParserGetString(parser, id);
}
inline float CmdParserGetFloat(HCmdParser parser, unsigned id) {
    uint32_t bits = (uint32_t)CmdParserGetString(parser, id);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// Where the text ends that names the program at the start of a command line:
// past a quoted name and its closing quote, or at the first blank. An
// unclosed quote gives the end of the line.
const wchar_t* CmdSkipProgramName(const wchar_t cmdLine[]);

// The platform layer supplies the process's command line and the reader of
// response files (base/rtl itself never touches the system).
using FCmdGetCommandLine = const wchar_t* (*)();
// Returns the whole file as heap text (freed with ExeHeapFree) that begins
// with the mark 0xFEFF and is terminated; null when it cannot be read.
using FCmdReadFile = wchar_t* (*)(const wchar_t path[]);
void CmdSetCommandLineProc(FCmdGetCommandLine proc);
void CmdSetReadFileProc(FCmdReadFile proc);

const wchar_t CMD_UNICODE_BOM = 0xFEFF;
