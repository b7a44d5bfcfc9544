// A stand-in for the input-method manager and the system facts the layer
// asks for: tests set what an input method would hand over.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/os/win32/ime/imeimm.h"
#include "base/os/win32/osmsg.h"

struct ImeFakeCall {
    unsigned action;
    unsigned index;
    unsigned value;
};

struct ImeFake {
    HIMC himc = (HIMC)0x1357;
    BOOL open = TRUE;
    DWORD conversion = IME_CMODE_NATIVE;
    std::vector<uint8_t> strings[3];  // result, composition, attributes
    std::vector<uint8_t> clauses;
    LONG cursor = 0;
    std::vector<uint8_t> candidates;
    std::string imeFile;
    uint32_t versionMs = 0, versionLs = 0;
    std::vector<uint8_t> priv;
    DWORD privSizeReported = 0;  // 0: the buffer's size
    uint8_t keyboardMapping = 0;
    HKL layout = (HKL)0x04090409;
    UINT virtualKey = 0;
    SHORT keyState[256] = {};
    unsigned ntMajor = 6;
    bool narrow = false;
    // GetReadingString of the input method (ImeFakeSetReader)
    std::wstring reading;
    UINT readingReported = 0;  // 0: the string's length
    INT readingError = -1;
    BOOL readingVertical = FALSE;
    std::vector<ImeFakeCall> notified;
    std::vector<HIMC> associated;
    unsigned contextsHeld = 0;  // taken and not yet released
};

// Installs the fake tables (and resets the fake) / restores the real ones.
ImeFake& ImeFakeInstall();
void ImeFakeRemove();
// The input method has GetReadingString (reading, readingReported ...) or not.
void ImeFakeSetReader(bool present);
// The manager's narrow entries (the first 95-family release).
void ImeFakeSetNarrow(bool narrow);

// Helpers for what an input method hands over.
std::vector<uint8_t> ImeFakeWide(const wchar_t text[]);
// A candidate list: header words then the strings, wide.
std::vector<uint8_t> ImeFakeCandidateList(unsigned selection, unsigned pageStart, unsigned pageSize,
                                          const std::vector<std::wstring>& strings);
void ImeFakePutWord(std::vector<uint8_t>& bytes, unsigned offset, uint32_t value);

// A plain top-level window of its own class, for what needs a real one.
HWND ImeTestWindow(const wchar_t className[]);
// Every record the input queue holds now (their blocks are the caller's).
std::vector<OsMsg> ImeTestDrain();

// Reading a block.
uint32_t ImeWord(const void* block, unsigned offset);
std::wstring ImeWideAt(const void* block, unsigned offset, unsigned chars);
