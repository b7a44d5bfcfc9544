// Template names made into safe relative paths.
#include "qm/account/cli/accountcli.h"

#include "base/rtl/str.h"

namespace {

// Makes a typed template name into a relative path, one backslash-separated part at a time. Dots,
// colons and the other dropped characters vanish, so no "..", drive or root gets through. A device
// name in one part, or a result longer than the buffer, refuses the whole name and leaves an empty
// string rather than a shortened path.
bool IsDropped(wchar_t c) {
    return c < 32 || (c && StrChr(L".*:/<>|\"?", c));
}

// Names the system takes for devices in any folder, with or without an extension.
bool IsReserved(const wchar_t part[]) {
    static const wchar_t* const RESERVED[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (const wchar_t* name : RESERVED)
        if (!StrCmpI(part, name))
            return true;
    // The length test comes first: "COM1" matches here, while "COM10" has five characters and
    // passes.
    if (StrLen(part) == 4 && (!StrCmpI(part, L"COM", 3) || !StrCmpI(part, L"LPT", 3)) &&
        ((part[3] >= L'0' && part[3] <= L'9') || part[3] == 0xB9 || part[3] == 0xB2 || part[3] == 0xB3))
        return true;
    return false;
}

}  // namespace

bool AccountCliTemplateSanitiseName(const wchar_t name[], wchar_t dst[], unsigned dstChars) {
    unsigned length = 0;
    bool fits = dstChars > 0;
    const wchar_t* p = name;
    while (fits && *p) {
        // One part, up to the next "\".
        wchar_t part[ACCOUNT_TEMPLATE_PATH_CHARS];
        unsigned partLength = 0;
        for (; *p && *p != L'\\'; ++p) {
            if (IsDropped(*p) || (!partLength && *p == L' '))
                continue;
            if (partLength + 1 >= ACCOUNT_TEMPLATE_PATH_CHARS) {
                fits = false;
                break;
            }
            part[partLength++] = *p;
        }
        // Trimmed before the device check, so "CON ." is seen as "CON".
        while (partLength && part[partLength - 1] == L' ')
            --partLength;
        part[partLength] = 0;
        if (*p == L'\\')
            ++p;
        if (!fits || !partLength)
            continue;
        if (IsReserved(part)) {
            fits = false;
            break;
        }
        // "abc\def" needs 3 + 1 + 3 = 7, and 8 with the terminator.
        const unsigned needed = length + (length ? 1 : 0) + partLength;
        if (needed + 1 > dstChars) {
            fits = false;
            break;
        }
        if (length)
            dst[length++] = L'\\';
        StrCopy(dst + length, part, partLength + 1);
        length = needed;
    }
    if (!fits || !length) {
        if (dstChars)
            dst[0] = 0;
        return false;
    }
    dst[length] = 0;
    return true;
}
