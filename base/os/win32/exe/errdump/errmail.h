// The error-report mailer: sends a crash report by SMTP to the maker's
// report server, on a thread of its own.
#pragma once

#include <windows.h>

// The maker's mail configuration. Nothing of it is built in: the program's
// start-up sets it from its settings (texts are copied, cut to 127 characters,
// the recipients to 511). Until then nothing is sent.
//   server      "host:port"; port 25 when there is no colon
//   sender      the default sender address (also the first reply address)
//   recipients  addresses separated by ";", spaces after a ";" skipped
//   domain      the name given in "helo"
void ErrSetMailConfig(const char server[], const char sender[], const char recipients[], const char domain[]);

// The address the report names as the user's (converted to the ANSI code page).
void ErrSetMailFrom(const wchar_t address[]);

// How long the dialog waits for the mailer.
const unsigned ERR_MAIL_TIME_LIMIT_MS = 60000;

enum { ERR_MAIL_SENT = 0, ERR_MAIL_FAILED = 1 };

// What the mailer thread receives. It lives in the tail of the report buffer:
// the report is being written from a crash, so nothing comes from the heap.
struct ErrMailParams {
    const char* report;
    unsigned port;
    char host[128];
    char sender[128];
    char subject[512];
    char notes[1554];
};
#if !defined(_WIN64)
static_assert(sizeof(ErrMailParams) == 2332);
#endif

// Places the parameters in the last bytes of the report buffer (start aligned
// down to 8) and terminates the report just before them. useReply picks the
// reply address as sender; notesUtf8 may be empty.
ErrMailParams* ErrMailBuildParams(char report[], unsigned bufferBytes, const char title[], const char program[],
                                  const char file[], unsigned line, bool useReply, const char notesUtf8[]);

// Starts the mailer thread on params (which must outlive it); null on failure.
// The thread's exit code is ERR_MAIL_SENT or ERR_MAIL_FAILED.
HANDLE ErrMailStart(ErrMailParams* params);

// The mailer's whole work on the calling thread.
unsigned ErrMailSend(const ErrMailParams* params);
