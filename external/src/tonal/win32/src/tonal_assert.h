// The audio library's own fatal check, for misuse by the library's own code: it
// stands on nothing of the game, so it reports on standard error and ends the
// process with exit code 1, as the game's assertion does.
#pragma once

#include "external/src/tonal/win32/src/tonal_result.h"

[[noreturn]] void TonalAssertFail(const char* expr, const char* file, int line);

#define TONAL_ASSERT(expr) ((expr) ? (void)0 : TonalAssertFail(#expr, __FILE__, __LINE__))

// A state the library's own code never reaches. Test builds (QM_CHECKS) stop there;
// a release build answers RESULT_INTERNAL (33) to its caller.
#ifdef QM_CHECKS
#define TONAL_INTERNAL_ERROR (TonalAssertFail("internal error", __FILE__, __LINE__), RESULT_INTERNAL)
#else
#define TONAL_INTERNAL_ERROR RESULT_INTERNAL
#endif
