// Coded text that is its own display text, answered at once: for the tests
// that need no string files.
#pragma once

#include "engine/frame/frmtext.h"

inline void TestDecodeAsIs(const wchar_t coded[], FrameTextResultFunc result, void* param) {
    result(coded, param);
}
inline void TestCancelNothing(FrameTextResultFunc, void*) {}
inline const FrameTextDecoder TEST_DECODE_AS_IS = {TestDecodeAsIs, TestCancelNothing};
