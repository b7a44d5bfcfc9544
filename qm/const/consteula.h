// The end-user agreement of each territory: its version is the program's own
// (0: no agreement to accept), the file holding its text in each language is
// game content from the constant tables' file (none until it names them).
#pragma once

const unsigned CONST_EULA_TERRITORIES = 7;
const unsigned CONST_EULA_LANGUAGES = 11;  // text languages 0-10
const unsigned CONST_EULA_PATH_CHARS = 4;  // a pseudo path with its terminator

struct ConstEula {
    unsigned territory;
    unsigned version;
    unsigned fileIds[CONST_EULA_LANGUAGES];  // 0: none
    const wchar_t* files[CONST_EULA_LANGUAGES];  // pseudo paths of the files; empty for none
    wchar_t fileChars[CONST_EULA_LANGUAGES][CONST_EULA_PATH_CHARS];
};

// The row of a territory below CONST_EULA_TERRITORIES.
const ConstEula& ConstEulaGet(unsigned territory);
