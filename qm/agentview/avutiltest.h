// What the agent views' utilities offer tests.
#pragma once

// Answers for the model system (null: it answers again).
void AvSetModelPreloadProc(bool (*proc)(const wchar_t fileName[]));
