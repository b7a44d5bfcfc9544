// What the character client's files share: its state in the character slot
// of each context.
#pragma once

#include "base/rtl/array.h"
#include "qm/char/cli/charcli.h"

struct CharCliPlayer {
    uint32_t id;
    wchar_t name[CHAR_NAME_CHARS];  // empty while the server has named none
    uint32_t agent;
};

struct CharCliContext {
    bool hasAccount = false;
    CharCliAccountName account = {};
    TArray<wchar_t> accountName;
    TArray<CharCliPlayer> players;
    TArray<CharCliMarker> markers;
};

CharCliContext* ICharCliContext();
