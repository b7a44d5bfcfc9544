// Searching folders for files.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/ospath.h"

// PathFindFiles flags; the kind flags of a record use the first four.
const unsigned PATH_FIND_FILES = 0x1;
const unsigned PATH_FIND_FOLDERS = 0x2;
const unsigned PATH_FIND_HIDDEN = 0x4;  // hidden entries too
const unsigned PATH_FIND_SYSTEM = 0x8;  // system entries too
const unsigned PATH_FIND_RECURSE = 0x10;

struct PathFindRecord {
    uint32_t kind;       // PATH_FIND_FILES or _FOLDERS, with _HIDDEN and _SYSTEM
    uint64_t size;
    uint64_t lastWrite;  // file time
    wchar_t path[PATH_MAX_CHARS];
};

// Appends a record for every entry matching the pattern ("C:\dir\*.dat") that
// the flags admit. With PATH_FIND_RECURSE, or "**" in the pattern, the
// sub-folders are searched with the same file-name pattern. Entries whose full
// path would pass the path limit are left out. When the search cannot start
// the system error stays set.
void PathFindFiles(TArray<PathFindRecord>* files, const wchar_t pattern[], unsigned flags);
