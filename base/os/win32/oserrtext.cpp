#include "base/os/win32/oserrtext.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"

void OsGetErrorText(DWORD error, wchar_t dst[], unsigned dstChars) {
    ASSERT(dst);
    ASSERT_TEXT(dstChars, "chars");
    // The system refuses a buffer that is too small, so it allocates one and the text is cut here.
    wchar_t* text = nullptr;
    DWORD len = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                   FORMAT_MESSAGE_ALLOCATE_BUFFER,
                               nullptr, error, 0, (wchar_t*)&text, 0, nullptr);
    StrCopy(dst, len ? text : L"", dstChars);
    if (text)
        LocalFree(text);
    for (wchar_t* p = dst; *p; ++p) {
        if (*p == L'\r' || *p == L'\n')
            *p = L' ';
    }
}
