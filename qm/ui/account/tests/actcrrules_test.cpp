// The address and e-mail pages' checks, the country list's order and the
// matrix card's cells and keypad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>

#include "qm/ui/account/actaccount.h"
#include "qm/ui/account/actlogin.h"

namespace {

// Feeds tables of inputs to the account pages' rule functions and compares the bit mask, sort
// order, grid item or digit order that comes back, with no frame or network client involved. The
// address rows come from the helper here, which starts from a zeroed record and copies six strings
// into field1 to field6. The keypad's order has no fixed answer, so it is judged by counts over
// many rounds instead.
NetCliAddress Address(const wchar_t first[], const wchar_t last[], const wchar_t line1[], const wchar_t line2[],
                      const wchar_t postal[], const wchar_t city[]) {
    NetCliAddress a = {};
    wcscpy(a.field1, first);
    wcscpy(a.field2, last);
    wcscpy(a.field3, line1);
    wcscpy(a.field4, line2);
    wcscpy(a.field5, postal);
    wcscpy(a.field6, city);
    return a;
}

}  // namespace

TEST(ActAddressCheck, FieldsAndCountry) {
    // The two bits are judged apart: an empty last name with L"GB" still gives COUNTRY, and a full
    // address with L"__" still gives FIELDS. The two address lines count as a pair, so one of them
    // may be empty but not both.
    const unsigned FIELDS = ACT_ADDRESS_FIELDS_OK, COUNTRY = ACT_ADDRESS_COUNTRY_OK;
    const struct {
        NetCliAddress address;
        const wchar_t* country;
        unsigned result;
    } cases[] = {
        {Address(L"Ada", L"Byron", L"1 Hill Road", L"", L"12345", L"Oxbridge"), L"GB", FIELDS | COUNTRY},
        {Address(L"Ada", L"Byron", L"", L"Flat 2", L"12345", L"Oxbridge"), L"GB", FIELDS | COUNTRY},
        {Address(L"Ada", L"Byron", L"", L"", L"12345", L"Oxbridge"), L"GB", COUNTRY},
        {Address(L"", L"Byron", L"1 Hill Road", L"", L"12345", L"Oxbridge"), L"GB", COUNTRY},
        {Address(L"Ada", L"", L"1 Hill Road", L"", L"12345", L"Oxbridge"), L"GB", COUNTRY},
        {Address(L"Ada", L"Byron", L"1 Hill Road", L"", L"", L"Oxbridge"), L"GB", COUNTRY},
        {Address(L"Ada", L"Byron", L"1 Hill Road", L"", L"12345", L""), L"GB", COUNTRY},
        {Address(L"Ada", L"Byron", L"1 Hill Road", L"", L"12345", L"Oxbridge"), L"__", FIELDS},
        {Address(L"Ada", L"Byron", L"1 Hill Road", L"", L"12345", L"Oxbridge"), L"", FIELDS},
        {Address(L"", L"", L"", L"", L"", L""), L"__", 0},
    };
    // The row is taken by reference, so the address printed on failure lies inside the table and
    // tells which row failed; a copy would print the same useless address for all of them.
    for (const auto& c : cases)
        EXPECT_EQ(ActAddressCheck(c.address, c.country), c.result) << (const void*)&c;
}

TEST(ActAddressCheck, CountryListOrder) {
    struct Country {
        const wchar_t* code;
        const wchar_t* name;
    };
    // Starts out of order on purpose. The lower-case "at" row catches a comparison that minds
    // case, which would put 'a' (97) after 'Z' (90) and so Austria after South Africa.
    Country list[] = {{L"ZA", L"South Africa"}, {L"US", L"United States"}, {L"at", L"austria"},
                      {L"GB", L"United Kingdom"}, {L"ES", L"Spain"},       {L"BE", L"Belgium"},
                      {L"IT", L"Italy"},          {L"DE", L"Germany"},     {L"FR", L"France"},
                      {L"CA", L"Canada"},         {L"__", L"(none)"},      {L"AF", L"Afghanistan"}};
    // std::sort needs a strict order, so ActCountryBefore must return false when both sides are
    // the same country.
    std::sort(std::begin(list), std::end(list), [](const Country& a, const Country& b) {
        return ActCountryBefore(a.code, a.name, b.code, b.name);
    });
    // The empty choice leads, then a favoured group from CA to US, then the rest. Inside a group
    // the names decide, not the codes: France stands before Germany although DE sorts before FR.
    const wchar_t* const order[] = {L"__", L"CA", L"FR", L"DE", L"IT", L"ES", L"GB", L"US", L"AF", L"at", L"BE", L"ZA"};
    for (unsigned i = 0; i < sizeof(order) / sizeof(order[0]); ++i)
        EXPECT_STREQ(list[i].code, order[i]) << i;
}

TEST(ActEmailCheck, FourChecks) {
    // A verify bit takes more than two equal strings. "ada@example" typed twice gives neither E
    // nor EV, and "six666" typed twice gives neither P nor PV, because the first entry must be
    // valid too.
    const unsigned E = ACT_EMAIL_OK, EV = ACT_EMAIL_VERIFY_OK, P = ACT_PASSWORD_OK, PV = ACT_PASSWORD_VERIFY_OK;
    const struct {
        const wchar_t *email, *verify, *password, *passwordVerify;
        unsigned result;
    } cases[] = {
        {L"ada@example.com", L"ada@example.com", L"seven77", L"seven77", E | EV | P | PV},
        {L"ada@example.com", L"ada@example.com", L"six666", L"six666", E | EV},  // six characters are too few
        {L"ada@example.com", L"ada@example.org", L"seven77", L"seven77", E | P | PV},
        {L"ada@example.com", L"Ada@example.com", L"seven77", L"seven77", E | P | PV},  // exactly equal
        {L"ada@example", L"ada@example", L"seven77", L"seven77", P | PV},    // no dot after the at sign
        {L"Ada@Example.com", L"Ada@Example.com", L"seven77", L"seven77", E | EV | P | PV},  // capitals pass
        {L"ada.example.com", L"ada.example.com", L"seven77", L"seven77", P | PV},
        {L"", L"", L"seven77", L"seven78", P},
        {L"ada@example.com", L"ada@example.com", L"seven77", L"Seven77", E | EV | P},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ActEmailCheck(c.email, c.verify, c.password, c.passwordVerify), c.result) << (const void*)&c;
    // 64 characters do not fit the field's room.
    wchar_t longest[80] = {};
    for (unsigned i = 0; i < 60; ++i)
        longest[i] = L'a';
    // 60 letters and the five of "@b.cc" make 65 characters, which must be refused.
    wcscat(longest, L"@b.cc");
    EXPECT_FALSE(ActEmailValid(longest));
    // Cutting at index 55 and appending the same five characters gives 60, which must pass, so the
    // refusal above comes from the length and not from the address's form.
    longest[55] = 0;
    wcscat(longest, L"@b.cc");
    EXPECT_TRUE(ActEmailValid(longest));
}

// Card cell (row r, column c) is the grid's item 10 r + c + 11, under the
// header row and right of the header column.
TEST(ActMatrixCard, CellsMapToGridItems) {
    // There are nine cells to a row, so cell 40 is row 4, column 4, and 10 * 4 + 4 + 11 = 55. From
    // cell 8 to cell 9 the item jumps from 19 to 21, because 20 is the next row's header.
    const struct {
        uint32_t cell;
        unsigned item;
    } cases[] = {{0, 11}, {8, 19}, {9, 21}, {40, 55}, {72, 91}, {80, 99}};
    for (const auto& c : cases)
        EXPECT_EQ(ActMatrixCardGridItem(c.cell), c.item) << c.cell;
}

// Every shuffle is an order of the ten digits, and every digit reaches every
// slot about as often as the others.
TEST(ActMatrixCard, KeypadShuffleIsAnEvenPermutationOfTheDigits) {
    const unsigned ROUNDS = 20000;
    unsigned seen[10][10] = {};
    for (unsigned round = 0; round < ROUNDS; ++round) {
        unsigned order[10];
        ActMatrixCardShuffle(order);
        bool used[10] = {};
        for (unsigned digit = 0; digit < 10; ++digit) {
            // This must stop the test before the value is used as an index into used and seen. Ten
            // values below 10 without a repeat are then a full permutation.
            ASSERT_LT(order[digit], 10u);
            ASSERT_FALSE(used[order[digit]]);
            used[order[digit]] = true;
            ++seen[digit][order[digit]];
        }
    }
    // Each count is near 2000 (a standard deviation of about 42).
    for (unsigned digit = 0; digit < 10; ++digit)
        for (unsigned slot = 0; slot < 10; ++slot) {
            // The bounds lie 300 from the mean, about seven standard deviations, so a fair shuffle
            // practically never fails here while a lopsided one does.
            EXPECT_GT(seen[digit][slot], 1700u) << digit << " in " << slot;
            EXPECT_LT(seen[digit][slot], 2300u) << digit << " in " << slot;
        }
}
