// The input-method manager's entry points, loaded at run time from
// "imm32.dll" (and the input method's own reading-string entry points).
// Any entry may be null; each use checks. Tests install their own table.
#pragma once

#include <windows.h>
#include <imm.h>

#include <cstdint>

// The manager's per-context record; only the private handle is read.
struct ImeInputContext {
    HWND hWnd;
    BOOL fOpen;
    POINT ptStatusWndPos;
    POINT ptSoftKbdPos;
    DWORD fdwConversion;
    DWORD fdwSentence;
    union {
        LOGFONTA A;
        LOGFONTW W;
    } lfFont;
    COMPOSITIONFORM cfCompForm;
    CANDIDATEFORM cfCandForm[4];
    HIMCC hCompStr;
    HIMCC hCandInfo;
    HIMCC hGuideLine;
    HIMCC hPrivate;
    DWORD dwNumMsgBuf;
    HIMCC hMsgBuf;
    DWORD fdwInit;
    DWORD dwReserve[3];
};
#if !defined(_WIN64)
static_assert(sizeof(ImeInputContext) == 0x140);
#endif

struct ImeImmApi {
    HIMC(WINAPI* getContext)(HWND);
    ImeInputContext*(WINAPI* lockIMC)(HIMC);
    BOOL(WINAPI* unlockIMC)(HIMC);
    BOOL(WINAPI* releaseContext)(HWND, HIMC);
    HIMC(WINAPI* associateContext)(HWND, HIMC);
    HIMC(WINAPI* createContext)();
    BOOL(WINAPI* destroyContext)(HIMC);
    LPVOID(WINAPI* lockIMCC)(HIMCC);
    BOOL(WINAPI* unlockIMCC)(HIMCC);
    DWORD(WINAPI* getIMCCSize)(HIMCC);
    BOOL(WINAPI* getConversionStatus)(HIMC, LPDWORD, LPDWORD);
    BOOL(WINAPI* getOpenStatus)(HIMC);
    // Wide entries, or narrow ones on old 95-family systems (then `narrow` is set).
    LONG(WINAPI* getCompositionString)(HIMC, DWORD, LPVOID, DWORD);
    DWORD(WINAPI* getCandidateList)(HIMC, DWORD, LPCANDIDATELIST, DWORD);
    UINT(WINAPI* getIMEFileNameA)(HKL, LPSTR, UINT);
    UINT(WINAPI* getVirtualKey)(HWND);
    BOOL(WINAPI* notifyIME)(HIMC, DWORD, DWORD, DWORD);
    BOOL(WINAPI* disableTextFrameService)(DWORD);
    void(WINAPI* ctfRestoreToolbarWnd)(DWORD);
    DWORD(WINAPI* ctfHideToolbarWnd)();
    bool narrow;
};

// The input method's own entries (from its file), for the reading string.
struct ImeReadingApi {
    UINT(WINAPI* getReadingString)(HIMC, UINT, LPWSTR, PINT, BOOL*, PUINT);
    BOOL(WINAPI* showReadingWindow)(HIMC, BOOL);
};

// Facts about the system the layer asks for, replaceable by tests.
struct ImeSysApi {
    HKL (*getKeyboardLayout)();
    SHORT (*getKeyState)(int vKey);
    void (*getFileVersion)(const char file[], uint32_t* ms, uint32_t* ls);
    // First byte of the input method's "keyboard mapping" value; false when none.
    bool (*getKeyboardMapping)(const char imeKey[], uint8_t* first);
    // Major version of an NT-family system, 0 on the 95 family.
    unsigned (*ntMajor)();
};

// Loads "imm32.dll" once; false when it cannot be loaded.
bool ImeImmLoad();
void ImeImmUnload();
bool ImeImmLoaded();
const ImeImmApi& ImeImm();

// An input method's file as registered: a plain name lies in the system
// folder (never found through the search path). False when too long.
bool ImeSystemFilePath(const char name[], char path[MAX_PATH]);

// Loads the layout's input-method file for its reading-string entries.
void ImeReadingApiLoad(HKL layout);
void ImeReadingApiUnload();
const ImeReadingApi& ImeReading();

const ImeSysApi& ImeSys();
