// What the timer-fed outputs offer tests.
#pragma once

namespace tonal {

// The multimedia class scheduler's two entries (null restores "avrt.dll").
using OutputAvSetFn = void* (__stdcall*)(const char* task, unsigned long* index);
using OutputAvRevertFn = int (__stdcall*)(void* task);
void OutputFeederOverrideAvrt(OutputAvSetFn set, OutputAvRevertFn revert);

}  // namespace tonal
