// The e-mail form of account names.
#include "base/os/win32/core/ederror.h"
#include "net/gamelib/gmname.h"

namespace {

const wchar_t EMAIL_REJECT_MARK = L'#';

bool IsDelimiter(wchar_t c) {
    return c == L'@' || c == L'.';
}

// Capitals are left out, so a name must be in lower case before it is validated, or its capitals
// are marked.
bool IsDigitOrLetter(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z');
}

}  // namespace

bool GmNameIsEmailChar(wchar_t c, unsigned flags) {
    if (IsDigitOrLetter(c))
        return true;
    switch (c) {
        case L'+':
        case L'-':
        case L'.':
        case L'@':
        case L'_':
            return true;
        case L';':
        case L'\\':
            return (flags & NAME_EMAIL_LIST) != 0;
        default:
            return false;
    }
}

int GmNameValidateEmail(wchar_t dst[], const wchar_t src[], unsigned cchMaxDst, unsigned flags) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(1 < cchMaxDst);
    // Delimiters expected in turn, each after one or more allowed characters.
    const wchar_t* expect = flags & NAME_EMAIL_NO_DOMAIN_DOT ? L"@" : L"@.";
    unsigned inPart = 0;  // allowed characters since the last delimiter
    bool afterAt = false;
    wchar_t prev = 0;
    int result = NAME_RESULT_OK;
    unsigned i = 0;
    for (; src[i] && i < cchMaxDst - 1; ++i) {
        wchar_t c = src[i];
        // The backslash stands for '@' in the checks, but dst keeps the character as given.
        if ((flags & NAME_EMAIL_LIST) && c == L'\\')
            c = L'@';
        const bool last = !src[i + 1];
        bool bad = !GmNameIsEmailChar(c, flags) || (last && !IsDigitOrLetter(c)) || (c == L'+' && afterAt) ||
                   (IsDelimiter(c) && IsDelimiter(prev));
        // Once expect has moved past '@', another one is an error.
        if (c == L'@' && *expect != L'@')
            bad = true;
        if (IsDelimiter(c) && !i)
            result = NAME_RESULT_INCOMPLETE;
        if (!bad && *expect && c == *expect && inPart) {
            afterAt = afterAt || c == L'@';
            ++expect;
            inPart = 0;
        } else if (!bad) {
            ++inPart;
        }
        // A name that began with a delimiter stays incomplete; a bad character does not replace
        // that result.
        if (bad && result == NAME_RESULT_OK)
            result = NAME_RESULT_BAD_CHAR;
        dst[i] = bad ? EMAIL_REJECT_MARK : src[i];
        prev = c;
    }
    dst[i] = 0;
    // Being cut outranks the other results, even a missing delimiter.
    if (src[i]) {
        dst[cchMaxDst - 1] = 0;
        return NAME_RESULT_TOO_LONG;
    }
    return *expect ? NAME_RESULT_INCOMPLETE : result;
}
