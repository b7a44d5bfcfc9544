#include <cstdio>
#include <cwchar>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/str.h"

// The C runtime's own formatters, not the C99 ones the compiler may map the
// standard names to: only these read %s in a wide format as a wide string.
// They write at most count characters and report -1 when the text did not fit,
// and also when a %S argument has no equivalent in the target width.
static int Format(wchar_t buffer[], unsigned count, const wchar_t format[], va_list args) {
    return _vsnwprintf(buffer, count, format, args);
}
static int Format(char buffer[], unsigned count, const char format[], va_list args) {
    return _vsnprintf(buffer, count, format, args);
}
static int Measure(const wchar_t format[], va_list args) {
    return _vscwprintf(format, args);
}
static int Measure(const char format[], va_list args) {
    return _vscprintf(format, args);
}

// Formats into count places (count > 0) and terminates; the result is the length held.
template <class T>
static int FormatCut(T buffer[], unsigned count, const T format[], va_list args) {
    int result = Format(buffer, count, format, args);
    ASSERT(result <= (int)count);
    if (result >= 0 && (unsigned)result < count)
        return result;
    // Cut, or filled to the last place: that place becomes the terminator. A
    // failed conversion may have stopped short, so the length is counted.
    buffer[count - 1] = 0;
    return (int)StrLen(buffer);
}

template <class T>
static void AppendPrintfV(TArray<T>* dest, const T format[], va_list args) {
    ASSERT(dest);
    ASSERT(format);
    unsigned base = dest->Count();
    if (base && !*dest->Top())
        --base;

    // Short texts format in one pass in place; a longer one is measured once
    // and formatted again into the first doubled room that holds it.
    int len;
    bool measured = false;
    for (unsigned room = 128;; room *= 2) {
        dest->SetCount(base + room);
        T* text = dest->Ptr() + base;
        va_list pass;
        va_copy(pass, args);
        len = Format(text, room, format, pass);
        va_end(pass);
        if (len >= 0 && (unsigned)len < room)
            break;
        int needed = -1;
        if (!measured) {
            measured = true;
            va_copy(pass, args);
            needed = Measure(format, pass);
            va_end(pass);
        }
        if (needed < 0) {
            // Not a matter of room: keep what was formatted, as a cut text.
            text[room - 1] = 0;
            len = (int)StrLen(text);
            break;
        }
        while (room * 2 <= (unsigned)needed)
            room *= 2;
    }
    dest->SetCount(base + (unsigned)len + 1);
    ASSERT(!*dest->Top());
}

int StrPrintfV(wchar_t buffer[], unsigned chars, const wchar_t format[], va_list args) {
    return chars ? FormatCut(buffer, chars, format, args) : 0;
}
int StrPrintfV(char buffer[], unsigned chars, const char format[], va_list args) {
    return chars ? FormatCut(buffer, chars, format, args) : 0;
}

int StrPrintf(wchar_t buffer[], unsigned chars, const wchar_t format[], ...) {
    va_list args;
    va_start(args, format);
    int result = StrPrintfV(buffer, chars, format, args);
    va_end(args);
    return result;
}
int StrPrintf(char buffer[], unsigned chars, const char format[], ...) {
    va_list args;
    va_start(args, format);
    int result = StrPrintfV(buffer, chars, format, args);
    va_end(args);
    return result;
}

void StrAppendPrintfV(TArray<wchar_t>* dest, const wchar_t format[], va_list args) {
    AppendPrintfV(dest, format, args);
}
void StrAppendPrintfV(TArray<char>* dest, const char format[], va_list args) {
    AppendPrintfV(dest, format, args);
}

void StrAppendPrintf(TArray<wchar_t>* dest, const wchar_t format[], ...) {
    va_list args;
    va_start(args, format);
    AppendPrintfV(dest, format, args);
    va_end(args);
}
void StrAppendPrintf(TArray<char>* dest, const char format[], ...) {
    va_list args;
    va_start(args, format);
    AppendPrintfV(dest, format, args);
    va_end(args);
}
