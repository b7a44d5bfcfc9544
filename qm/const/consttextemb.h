// Embedded texts: the few texts the program needs before (or without) its
// archive, compiled in. Narrow, in the ANSI code page, as the installer and
// the crash dialog take them.
#pragma once

const unsigned CONST_TEXT_EMB_COUNT = 72;

// Ids the program names.
enum : unsigned {
    CONST_TEXT_EMB_ARCHIVE_OPEN_FAILED = 10,  // one %S: the archive's path
    CONST_TEXT_EMB_ALREADY_RUNNING = 11,
    CONST_TEXT_EMB_INSTALL_FIRST = 27,        // 15 installer texts, the game name first
    CONST_TEXT_EMB_INSTALL_COUNT = 15,
    CONST_TEXT_EMB_CRASH_FIRST = 42,          // the crash dialog's 10 texts
    CONST_TEXT_EMB_CRASH_COUNT = 10,
    CONST_TEXT_EMB_PRODUCT_NAME = 52,
};

// The text of an id below CONST_TEXT_EMB_COUNT; "" where the program has no
// text of its own, so that the receiver keeps its built-in one. Only the
// default (English) variant exists so far.
const char* ConstTextEmbGet(unsigned id);
