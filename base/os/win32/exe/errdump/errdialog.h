// The crash dialog: explains the failure, takes the user's notes and offers to
// mail the report.
#pragma once

const unsigned ERR_FATAL_TEXTS = 10;

// Replaces crash-dialog text index (others are ignored). Not copied: the
// caller keeps the text alive. Narrow, in the ANSI code page.
void ErrSetFatalText(unsigned index, const char text[]);
const char* ErrGetFatalText(unsigned index);

// Runs the dialog modally on the calling thread. program is the program's
// file name (the caption); the report text lies at the start of a buffer of
// bufferBytes, whose tail a send uses for the mail parameters.
void ErrShowCrashDialog(const char program[], const char title[], const char file[], int line,
                        unsigned bufferBytes, char report[]);
