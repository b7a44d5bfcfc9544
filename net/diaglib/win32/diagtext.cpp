// Collected text and the line ends of the log file.
#include <cstdarg>
#include <cstdio>

#include "base/os/win32/core/critsectrank.h"
#include "net/diaglib/win32/diagint.h"

CDiagText::CDiagText() : m_text(0x10000) {
    CritSectInit(&m_lock, CRITSECT_RANK_DIAG_TEXT);
}

CDiagText::~CDiagText() {
    CritSectDestroy(&m_lock);
}

void CDiagText::Append(const char text[], unsigned count) {
    CritSectEnter(&m_lock);
    m_text.Append(text, count);
    CritSectLeave(&m_lock);
}

void CDiagText::Printf(const char format[], ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    int count = vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (count < 0)
        return;
    // vsnprintf returns the full length even when it cuts the text: a 2000-character result comes
    // back as 2000, but only the 1023 characters in the buffer are appended.
    Append(line, (unsigned)count < sizeof(line) ? (unsigned)count : (unsigned)sizeof(line) - 1);
}

// Writes no terminator. The out buffer must hold twice count, since text made of line feeds alone
// doubles. Dropping carriage returns first keeps existing pairs single: "a\r\nb\n" (5 bytes)
// becomes "a\r\nb\r\n" (6).
void DiagToCrLf(const char text[], unsigned count, char* out, unsigned* outCount) {
    unsigned n = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (text[i] == '\r' || !text[i])
            continue;
        if (text[i] == '\n')
            out[n++] = '\r';
        out[n++] = text[i];
    }
    *outCount = n;
}
