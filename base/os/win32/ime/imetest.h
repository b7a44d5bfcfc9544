// What the input-method layer offers tests.
#pragma once

#include "base/os/win32/ime/imeimm.h"

// Starts with the manager only (no Text Services), on whatever tables the
// setters below installed.
void ImeTestInitManager();
// A copy of the state's words {start, end, caret, composing, interim, clauses}.
void ImeTestGetState(unsigned words[6]);
unsigned ImeTestGetLang();

// Replace the tables (null restores the real ones; a test manager
// table counts as loaded and is never unloaded).
void ImeTestSetImm(const ImeImmApi* api);
void ImeTestSetReading(const ImeReadingApi* api);
void ImeTestSetSys(const ImeSysApi* api);

// 1 when the text store sits in a context and Text Services advised its sink.
int TsfTestStoreAdvised();
// As if Text Services reported a profile activation.
void TsfTestProfileActivated(DWORD type, LANGID language, REFGUID category, REFGUID profile, DWORD flags);
