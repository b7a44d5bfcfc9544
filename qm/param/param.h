// The program's command-line options, parsed once at start-up into numbered
// flags, strings and values. Numbers without a command-line name keep their
// default unless the program sets them.
#pragma once

const unsigned PARAM_FLAG_FIRST = 0;
const unsigned PARAM_FLAGS = 39;
const unsigned PARAM_STRING_FIRST = 39;
const unsigned PARAM_STRINGS = 12;
const unsigned PARAM_STRING_CHARS = 260;
const unsigned PARAM_VALUE_FIRST = 51;
const unsigned PARAM_VALUES = 4;

// The numbers that have an option (the option's name in lower case).
enum {
    PARAM_FLAG_BMP = 1,
    PARAM_FLAG_DIAG = 3,
    PARAM_FLAG_DSOUND = 4,
    PARAM_FLAG_IMAGE = 5,
    PARAM_FLAG_DX8 = 6,
    PARAM_FLAG_NOFQDN = 8,
    PARAM_FLAG_FQDN = 9,
    PARAM_FLAG_LODFULL = 12,
    PARAM_FLAG_MUTE = 15,
    PARAM_FLAG_NOSHADERS = 18,
    PARAM_FLAG_NOSOUND = 19,
    PARAM_FLAG_NOUI = 20,
    PARAM_FLAG_OLDFOV = 21,
    PARAM_FLAG_PERF = 22,
    PARAM_FLAG_OLDAUTH = 23,
    PARAM_FLAG_MCE = 25,
    PARAM_FLAG_REPAIR = 26,
    PARAM_FLAG_RESETMAP = 27,
    PARAM_FLAG_SNDASIO = 28,
    PARAM_FLAG_SNDFASTBUF = 29,
    PARAM_FLAG_SNDWINMM = 30,
    PARAM_FLAG_UNINSTALL = 33,
    PARAM_FLAG_UPDATE = 34,
    PARAM_FLAG_NEWAUTH = 35,
    PARAM_FLAG_WINDOWED = 36,
    PARAM_FLAG_PREFRESETLOCAL = 37,
    PARAM_FLAG_EXIT = 38,

    PARAM_STRING_AUTHSRV = 40,
    PARAM_STRING_CHARACTER = 41,
    PARAM_STRING_EMAIL = 42,
    PARAM_STRING_MAP = 43,
    PARAM_STRING_PASSWORD = 45,
    PARAM_STRING_PORTALDLL = 48,
    PARAM_STRING_PORTAL = 49,

    PARAM_VALUE_PORT = 51,
    PARAM_VALUE_FPS = 53,
};

// Parses the process's command line; later calls do nothing. An argument
// that matches nothing ends the parse silently.
void ParamParse();

unsigned ParamGetFlag(unsigned flag);              // 0 or 1
const wchar_t* ParamGetString(unsigned string);   // PARAM_STRING_CHARS characters
unsigned ParamGetValue(unsigned value);
// Both return 1; a text is cut to PARAM_STRING_CHARS - 1 characters.
unsigned ParamSetFlag(unsigned flag, unsigned value);
unsigned ParamSetString(unsigned string, const wchar_t text[]);
