// The countries from their chunk: rows {u32 index, name text id, code}, the
// code's two capital letters in the low two bytes, the first lowest.
#include "qm/const/constcountry.h"

#include "qm/const/constint.h"

namespace {

// Holds each country's name text and two-letter code in a table that is given its defaults at
// start-up, replaced by a load and read by index. An index past the table reads like an unnamed
// country: no text and an empty code.
struct Country {
    unsigned name;
    wchar_t code[3];
};
Country s_countries[CONST_COUNTRIES];

bool IsCodeLetter(uint32_t c) {
    return c >= 'A' && c <= 'Z';
}

// Runs the reset during static initialisation; zeroed storage alone would give name 0 instead of
// CONST_TEXT_NONE.
[[maybe_unused]] const bool s_countryDefaults = (IConstCountryReset(), true);

}  // namespace

unsigned ConstCountryGetName(unsigned index) {
    return index < CONST_COUNTRIES ? s_countries[index].name : CONST_TEXT_NONE;
}

const wchar_t* ConstCountryGetCode(unsigned index) {
    return index < CONST_COUNTRIES ? s_countries[index].code : L"";
}

bool IConstCountryLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, CONST_COUNTRIES, 2, "country"))
        return false;
    for (unsigned r = 0; r < rows.Count(); ++r) {
        const uint32_t code = rows.Word(r, 1);
        // 0x5355 passes as 'U' (0x55) then 'S' (0x53). Since the upper half must be 0, the shift
        // by 8 further down needs no mask.
        if (!IsCodeLetter(code & 0xFF) || !IsCodeLetter(code >> 8 & 0xFF) || code >> 16)
            return IConstDamaged("country", "code");
    }
    IConstCountryReset();
    for (unsigned r = 0; r < rows.Count(); ++r) {
        Country& country = s_countries[rows.Index(r)];
        const uint32_t code = rows.Word(r, 1);
        country = {rows.Word(r, 0), {(wchar_t)(code & 0xFF), (wchar_t)(code >> 8), 0}};
    }
    return true;
}

void IConstCountryReset() {
    for (Country& country : s_countries)
        country = {CONST_TEXT_NONE, {}};
}
