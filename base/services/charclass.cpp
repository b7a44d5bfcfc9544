#include "base/services/charclass.h"

namespace {

struct CharRange {
    wchar_t first;
    wchar_t last;
};

// Sorted and disjoint.
const CharRange SCRIPT_RANGES[CHAR_SCRIPTS] = {
    {0x0000, 0x001F},  // control characters
    {0x0020, 0x007E},  // ASCII printable
    {0x00A1, 0x017F},  // Latin-1 and Latin Extended-A
    {0x0391, 0x045F},  // Greek and Cyrillic
    {0x2010, 0x20B5},  // general punctuation to currency signs
    {0x2100, 0x266A},  // letter-like symbols to miscellaneous symbols
    {0x3000, 0x301F},  // CJK symbols and punctuation
    {0x3041, 0x3094},  // Hiragana
    {0x30A1, 0x30FE},  // Katakana
    {0x3105, 0x3129},  // Bopomofo
    {0x3131, 0x318E},  // Hangul compatibility jamo
    {0x4E00, 0x9FA5},  // CJK unified ideographs
    {0xAC00, 0xD7A3},  // Hangul syllables
    {0xF900, 0xFA6A},  // CJK compatibility ideographs
    {0xFF01, 0xFF64},  // full-width forms
    {0xFF65, 0xFF9F},  // half-width Katakana
    {0xFFE0, 0xFFE6},  // full-width signs
};

const CharRange LETTER_RANGES[] = {
    {0x0041, 0x005A}, {0x0061, 0x007A}, {0x00C0, 0x017F}, {0x0391, 0x045F}, {0x3041, 0x3094},
    {0x30A1, 0x30FE}, {0x3105, 0x3129}, {0x3131, 0x318E}, {0x4E00, 0x9FA5}, {0xAC00, 0xD7A3},
    {0xF900, 0xFA6A}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},
};

// The index of the range holding c, or -1: the first range whose last code
// point is at least c, if c is not below its first.
int FindRange(const CharRange* ranges, unsigned count, wchar_t c) {
    unsigned low = 0, high = count;
    while (low < high) {
        const unsigned middle = (low + high) / 2;
        if (ranges[middle].last < c)
            low = middle + 1;
        else
            high = middle;
    }
    return low < count && ranges[low].first <= c ? (int)low : -1;
}

// ---------------------------------------------------------------------------
// Ideograph classes. The rows below are fixed; every other row is drawn in a
// fixed pseudo-random order from the class totals, so that each class keeps
// its share of the block. The name rules' own per-ideograph data replaces the
// drawn rows when it is available.

struct CjkFixedRow {
    wchar_t c;
    uint8_t cls;
};
constexpr CjkFixedRow CJK_FIXED_ROWS[] = {
    {0x4E00, 0x55}, {0x4E01, 0x55}, {0x4E02, 0x80}, {0x4E03, 0x55}, {0x4E07, 0x55},
    {0x4E0C, 0x40}, {0x4E0E, 0x54}, {0x4E10, 0x58},
};

// The 54 valid bytes: a kind bit and three fields of 0 to 2.
constexpr unsigned CJK_CLASSES = 54;
constexpr uint8_t CjkClassValue(unsigned index) {
    const unsigned fields = index % 27;
    return (uint8_t)((index < 27 ? CHAR_CJK_KIND_A : CHAR_CJK_KIND_B) | (fields % 3) | (fields / 3 % 3) << 2 |
                     (fields / 9) << 4);
}

// How many rows hold each class: 9999 of 0x80, 2551 of 0x40, 1673 of 0x55,
// and the 6679 left spread evenly over the other 51 values.
constexpr unsigned CjkClassTotal(uint8_t value) {
    if (value == 0x80)
        return 9999;
    if (value == 0x40)
        return 2551;
    if (value == 0x55)
        return 1673;
    unsigned rank = 0;  // position among the other values
    for (unsigned i = 0; CjkClassValue(i) != value; ++i) {
        const uint8_t v = CjkClassValue(i);
        rank += v != 0x80 && v != 0x40 && v != 0x55;
    }
    return 6679 / 51 + (rank < 6679 % 51);
}

struct CjkTable {
    uint8_t cls[CHAR_CJK_COUNT];
};

constexpr CjkTable BuildCjkTable() {
    CjkTable table{};
    unsigned left[CJK_CLASSES] = {};
    unsigned total = 0;
    for (unsigned i = 0; i < CJK_CLASSES; ++i)
        total += left[i] = CjkClassTotal(CjkClassValue(i));
    if (total != CHAR_CJK_COUNT)
        throw "class totals must cover the block";
    for (const CjkFixedRow& row : CJK_FIXED_ROWS) {
        for (unsigned i = 0; i < CJK_CLASSES; ++i) {
            if (CjkClassValue(i) == row.cls)
                --left[i];
        }
        table.cls[row.c - CHAR_CJK_FIRST] = row.cls;
        --total;
    }
    uint32_t state = 0x4E00;
    for (unsigned row = 0; row < CHAR_CJK_COUNT; ++row) {
        if (table.cls[row])
            continue;
        state = state * 1664525u + 1013904223u;
        unsigned pick = (unsigned)(((uint64_t)state * total) >> 32);
        unsigned i = 0;
        while (pick >= left[i])
            pick -= left[i++];
        table.cls[row] = CjkClassValue(i);
        --left[i];
        --total;
    }
    return table;
}

constexpr CjkTable CJK_TABLE = BuildCjkTable();

}  // namespace

int CharGetScript(wchar_t c) {
    return FindRange(SCRIPT_RANGES, CHAR_SCRIPTS, c);
}

int CharIsLetter(wchar_t c) {
    return FindRange(LETTER_RANGES, sizeof(LETTER_RANGES) / sizeof(LETTER_RANGES[0]), c) >= 0;
}

unsigned CharGetCjkClass(wchar_t c) {
    return c >= CHAR_CJK_FIRST && c <= CHAR_CJK_LAST ? CJK_TABLE.cls[c - CHAR_CJK_FIRST] : 0;
}
