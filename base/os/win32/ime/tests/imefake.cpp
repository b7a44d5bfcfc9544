/*
 * Answers the input layer's manager, reading and system calls out of one shared ImeFake, and
 * records the notifications and associations the layer makes. The functions look at the fields
 * when called, so a test can change them between two messages without installing again.
 * ImeFakeInstall has to come first, since it clears the state and hands the tables to the layer.
 * The remaining helpers build the byte buffers an input method would deliver, read blocks back and
 * empty the input queue.
 */
#include "base/os/win32/ime/tests/imefake.h"

#include <cstring>

#include "base/os/win32/ime/imetest.h"
#include "base/os/win32/osinput.h"

namespace {

ImeFake s_fake;
ImeInputContext s_context;

HIMC WINAPI FakeGetContext(HWND) {
    ++s_fake.contextsHeld;
    return s_fake.himc;
}
ImeInputContext* WINAPI FakeLockIMC(HIMC himc) {
    // A made-up nonzero handle, so the context seems to have private data. FakeLockIMCC ignores
    // the handle and answers from s_fake.priv.
    s_context.hPrivate = (HIMCC)0x2468;
    return himc == s_fake.himc ? &s_context : nullptr;
}
BOOL WINAPI FakeUnlockIMC(HIMC) { return TRUE; }
BOOL WINAPI FakeReleaseContext(HWND, HIMC) {
    // The count is unsigned: a release too many wraps 0 to 4294967295, so a check for 0 catches
    // that as well as a context never released.
    --s_fake.contextsHeld;
    return TRUE;
}
HIMC WINAPI FakeAssociate(HWND, HIMC himc) {
    s_fake.associated.push_back(himc);
    return (HIMC)0x1111;
}
HIMC WINAPI FakeCreate() { return (HIMC)0x2222; }
BOOL WINAPI FakeDestroy(HIMC) { return TRUE; }
LPVOID WINAPI FakeLockIMCC(HIMCC) { return s_fake.priv.empty() ? nullptr : s_fake.priv.data(); }
BOOL WINAPI FakeUnlockIMCC(HIMCC) { return TRUE; }
DWORD WINAPI FakeIMCCSize(HIMCC) {
    // The reported size can differ from the real buffer, which lets a test claim fewer bytes than
    // there are.
    return s_fake.privSizeReported ? s_fake.privSizeReported : (DWORD)s_fake.priv.size();
}
BOOL WINAPI FakeConversion(HIMC, LPDWORD conversion, LPDWORD sentence) {
    *conversion = s_fake.conversion;
    *sentence = 0;
    return TRUE;
}
BOOL WINAPI FakeOpen(HIMC) { return s_fake.open; }

// Follows the manager's two-step protocol: a null buffer asks for the size in bytes, otherwise at
// most the given bytes are copied and their number returned. A 10-byte source with room for 4
// copies 4 and returns 4.
LONG Copy(const std::vector<uint8_t>& src, LPVOID buffer, DWORD bytes) {
    if (!buffer)
        return (LONG)src.size();
    DWORD n = bytes < src.size() ? bytes : (DWORD)src.size();
    memcpy(buffer, src.data(), n);
    return (LONG)n;
}

LONG WINAPI FakeCompositionString(HIMC, DWORD index, LPVOID buffer, DWORD bytes) {
    switch (index) {
        case GCS_RESULTSTR: return Copy(s_fake.strings[0], buffer, bytes);
        case GCS_COMPSTR: return Copy(s_fake.strings[1], buffer, bytes);
        case GCS_COMPATTR: return Copy(s_fake.strings[2], buffer, bytes);
        case GCS_COMPCLAUSE: return Copy(s_fake.clauses, buffer, bytes);
        // The cursor is the return value itself; the buffer is not touched.
        case GCS_CURSORPOS: return s_fake.cursor;
        default: return 0;
    }
}
DWORD WINAPI FakeCandidateList(HIMC, DWORD, LPCANDIDATELIST list, DWORD bytes) {
    return (DWORD)Copy(s_fake.candidates, list, bytes);
}
UINT WINAPI FakeFileName(HKL, LPSTR file, UINT chars) {
    // The terminator needs room too: a name of 12 characters is refused at 12 and copied at 13.
    if (s_fake.imeFile.empty() || s_fake.imeFile.size() >= chars)
        return 0;
    strcpy(file, s_fake.imeFile.c_str());
    return (UINT)s_fake.imeFile.size();
}
UINT WINAPI FakeVirtualKey(HWND) { return s_fake.virtualKey; }
BOOL WINAPI FakeNotify(HIMC, DWORD action, DWORD index, DWORD value) {
    s_fake.notified.push_back({action, index, value});
    return TRUE;
}

UINT WINAPI FakeReadingString(HIMC, UINT chars, LPWSTR buffer, PINT error, BOOL* vertical, PUINT maxChars) {
    *error = s_fake.readingError;
    *vertical = s_fake.readingVertical;
    *maxChars = 8;
    // The reported length may be a lie, but the copy below is bounded by the real string as well
    // as by the room given.
    UINT length = s_fake.readingReported ? s_fake.readingReported : (UINT)s_fake.reading.size();
    if (!buffer)
        return length;
    UINT n = chars < s_fake.reading.size() ? chars : (UINT)s_fake.reading.size();
    memcpy(buffer, s_fake.reading.data(), n * sizeof(wchar_t));
    return n;
}
BOOL WINAPI FakeShowReading(HIMC, BOOL) { return TRUE; }

HKL SysLayout() { return s_fake.layout; }
// The mask keeps the index inside the 256 entries.
SHORT SysKeyState(int vKey) { return s_fake.keyState[vKey & 0xFF]; }
void SysVersion(const char[], uint32_t* ms, uint32_t* ls) {
    *ms = s_fake.versionMs;
    *ls = s_fake.versionLs;
}
bool SysMapping(const char[], uint8_t* first) {
    *first = s_fake.keyboardMapping;
    return s_fake.keyboardMapping != 0;
}
unsigned SysNtMajor() { return s_fake.ntMajor; }

ImeImmApi s_imm = {
    FakeGetContext, FakeLockIMC, FakeUnlockIMC, FakeReleaseContext, FakeAssociate, FakeCreate,
    FakeDestroy, FakeLockIMCC, FakeUnlockIMCC, FakeIMCCSize, FakeConversion, FakeOpen,
    FakeCompositionString, FakeCandidateList, FakeFileName, FakeVirtualKey, FakeNotify,
    nullptr, nullptr, nullptr, false,
};
ImeReadingApi s_reader = {FakeReadingString, FakeShowReading};
// The null entry is how the layer sees an input method without GetReadingString.
ImeReadingApi s_noReader = {nullptr, FakeShowReading};
ImeSysApi s_sys = {SysLayout, SysKeyState, SysVersion, SysMapping, SysNtMajor};

}  // namespace

ImeFake& ImeFakeInstall() {
    s_fake = ImeFake{};
    // The narrow flag lives in the table and not in s_fake, so the reset above does not reach it.
    s_imm.narrow = false;
    ImeTestSetImm(&s_imm);
    ImeTestSetReading(&s_noReader);
    ImeTestSetSys(&s_sys);
    return s_fake;
}

void ImeFakeRemove() {
    ImeTestSetImm(nullptr);
    ImeTestSetReading(nullptr);
    ImeTestSetSys(nullptr);
}

void ImeFakeSetNarrow(bool narrow) {
    s_imm.narrow = narrow;
}

void ImeFakeSetReader(bool present) {
    ImeTestSetReading(present ? &s_reader : &s_noReader);
}

std::vector<uint8_t> ImeFakeWide(const wchar_t text[]) {
    // No terminator is added, as the manager reports string lengths in bytes without one.
    std::vector<uint8_t> bytes(wcslen(text) * 2);
    memcpy(bytes.data(), text, bytes.size());
    return bytes;
}

// Grows the buffer when the word does not fit, with zeros in any gap. An offset equal to the size
// therefore appends.
void ImeFakePutWord(std::vector<uint8_t>& bytes, unsigned offset, uint32_t value) {
    if (bytes.size() < offset + 4)
        bytes.resize(offset + 4);
    memcpy(bytes.data() + offset, &value, 4);
}

// Lays out 24 bytes of header, one offset per string, then the terminated strings. For "a" and "b"
// the table ends at 32, so the strings are at 32 and 36 and the list is 40 bytes long.
std::vector<uint8_t> ImeFakeCandidateList(unsigned selection, unsigned pageStart, unsigned pageSize,
                                          const std::vector<std::wstring>& strings) {
    unsigned count = (unsigned)strings.size();
    std::vector<uint8_t> list(24 + 4 * count);
    unsigned offset = (unsigned)list.size();
    for (unsigned i = 0; i < count; ++i) {
        ImeFakePutWord(list, 24 + 4 * i, offset);
        std::vector<uint8_t> text = ImeFakeWide(strings[i].c_str());
        text.push_back(0);
        text.push_back(0);
        list.insert(list.end(), text.begin(), text.end());
        offset = (unsigned)list.size();
    }
    // Written after the strings are in, because the first word is the size of the whole list.
    ImeFakePutWord(list, 0, (uint32_t)list.size());
    ImeFakePutWord(list, 4, IME_CAND_READ);
    ImeFakePutWord(list, 8, count);
    ImeFakePutWord(list, 12, selection);
    ImeFakePutWord(list, 16, pageStart);
    ImeFakePutWord(list, 20, pageSize);
    return list;
}

uint32_t ImeWord(const void* block, unsigned offset) {
    uint32_t value;
    // Copied instead of read through a pointer, since a word in a block may be unaligned.
    memcpy(&value, (const uint8_t*)block + offset, 4);
    return value;
}

std::wstring ImeWideAt(const void* block, unsigned offset, unsigned chars) {
    std::wstring text(chars, L'\0');
    memcpy(text.data(), (const uint8_t*)block + offset, chars * 2);
    return text;
}

HWND ImeTestWindow(const wchar_t className[]) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    // A second call with the same name fails to register, and the window is then made from the
    // class already there.
    RegisterClassW(&wc);
    return CreateWindowW(className, className, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

std::vector<OsMsg> ImeTestDrain() {
    std::vector<OsMsg> out;
    OsMsg m = {};
    while (OsInputGetRecord(&m)) {
        out.push_back(m);
        // Cleared for each round, so a field the next call leaves alone does not keep the previous
        // record's value.
        m = OsMsg{};
    }
    return out;
}
