// The address and e-mail pages' checks, and the order of the country list.
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "net/gamelib/gmname.h"
#include "qm/ui/account/actaccount.h"

namespace {

// The countries listed first, in this order, after "no country".
const wchar_t* const FIRST_COUNTRIES[] = {L"__", L"CA", L"FR", L"DE", L"IT", L"ES", L"GB", L"US"};
const unsigned FIRST_COUNTRY_COUNT = sizeof(FIRST_COUNTRIES) / sizeof(FIRST_COUNTRIES[0]);

unsigned FirstRank(const wchar_t code[]) {
    for (unsigned i = 0; i < FIRST_COUNTRY_COUNT; ++i)
        if (code && !StrCmp(code, FIRST_COUNTRIES[i]))
            return i;
    return FIRST_COUNTRY_COUNT;
}

bool Filled(const wchar_t field[]) {
    return field[0] != 0;
}

}  // namespace

unsigned ActAddressCheck(const NetCliAddress& a, const wchar_t countryCode[]) {
    unsigned result = 0;
    // Either address line will do.
    if (Filled(a.field1) && Filled(a.field2) && Filled(a.field5) && Filled(a.field6) &&
        (Filled(a.field3) || Filled(a.field4)))
        result |= ACT_ADDRESS_FIELDS_OK;
    if (countryCode && countryCode[0] && StrCmp(countryCode, ACT_COUNTRY_NONE))
        result |= ACT_ADDRESS_COUNTRY_OK;
    return result;
}

bool ActCountryBefore(const wchar_t codeA[], const wchar_t nameA[], const wchar_t codeB[], const wchar_t nameB[]) {
    const unsigned a = FirstRank(codeA), b = FirstRank(codeB);
    if (a != b)
        return a < b;
    return a == FIRST_COUNTRY_COUNT && StrCmpI(nameA ? nameA : L"", nameB ? nameB : L"") < 0;
}

bool ActEmailValid(const wchar_t email[]) {
    // Addresses are compared lower-cased: capitals are no refused characters.
    // One character past the room, so that a longer address reads as too long.
    wchar_t lower[ACT_EMAIL_CHARS + 1], copy[ACT_EMAIL_CHARS];
    StrCopyLower(lower, email ? email : L"", ACT_EMAIL_CHARS + 1);
    return GmNameValidateEmail(copy, lower, ACT_EMAIL_CHARS, 0) == NAME_RESULT_OK;
}

unsigned ActEmailCheck(const wchar_t email[], const wchar_t emailVerify[], const wchar_t password[],
                       const wchar_t passwordVerify[]) {
    unsigned result = 0;
    if (ActEmailValid(email)) {
        result |= ACT_EMAIL_OK;
        if (!StrCmp(email, emailVerify))
            result |= ACT_EMAIL_VERIFY_OK;
    }
    if (GamePasswordIsValid(password)) {
        result |= ACT_PASSWORD_OK;
        if (!StrCmp(password, passwordVerify))
            result |= ACT_PASSWORD_VERIFY_OK;
    }
    return result;
}
