// The crash report's "Game Context" section for an exception inside a step
// of the interactive context. The compiler has no structured exception
// handling, so the hook sits in front of the program's top-level filter.
#include <windows.h>

#include <cstdio>

#include "base/os/win32/exe/errdump/errdump.h"
#include "base/os/win32/osguard.h"
#include "engine/event/evtint.h"

static LPTOP_LEVEL_EXCEPTION_FILTER s_nextFilter;
static thread_local EventContext* s_stepping;

void EventCrashText(const EventContext* context, char text[EVENT_CRASH_TEXT_CHARS]) {
    unsigned ms = context->curTime - context->startTime;
    snprintf(text, EVENT_CRASH_TEXT_CHARS, "MapId: %u\r\nFlags: 0x%x\r\nElapsedTime: %02u:%02u:%02u\r\n",
             context->mapId, context->flags, ms / 3600000, ms % 3600000 / 60000, ms % 60000 / 1000);
}

LONG WINAPI EventCrashInfo(EXCEPTION_POINTERS* pointers) {
    // Guarded calls and stray breakpoints go on as if nothing happened.
    if (OsGuardFilter(pointers) == EXCEPTION_CONTINUE_EXECUTION)
        return EXCEPTION_CONTINUE_EXECUTION;
    if (pointers->ExceptionRecord->ExceptionCode == EXCEPTION_BREAKPOINT &&
        ErrBreakpointFilter(pointers) == EXCEPTION_CONTINUE_EXECUTION)
        return EXCEPTION_CONTINUE_EXECUTION;
    if (s_stepping && (s_stepping->flags & EVENT_CONTEXT_INTERACTIVE)) {
        char text[EVENT_CRASH_TEXT_CHARS];
        EventCrashText(s_stepping, text);
        ErrReportSection("Game Context", text);
        s_stepping = nullptr;  // once, however the report goes on
    }
    return s_nextFilter ? s_nextFilter(pointers) : EXCEPTION_CONTINUE_SEARCH;
}

void EventCrashInstall() {
    static bool s_installed;
    if (s_installed)
        return;
    s_installed = true;
    s_nextFilter = SetUnhandledExceptionFilter(EventCrashInfo);
}

void EventCrashSetStepping(EventContext* context) {
    s_stepping = context;
}
