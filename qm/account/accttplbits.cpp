// Template codes as letters: the alphabet, the packing and the check sum.
#include "qm/account/accttplbits.h"

#include "base/os/win32/core/ederror.h"

namespace {

// Turns number fields into the letters of a template code and back. The writer packs fields low
// bit first into six-bit values, and its finishing step adds the check sum and maps the values
// through the alphabet. The reader checks length, letters and sum when opened, then hands out
// fields in the order they were put in. A closing check refuses leftover letters and non-zero
// padding.
const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const unsigned LETTER_BITS = 6;
const unsigned SUM_LETTERS = 2;  // 12 bits
const unsigned MIN_LETTERS = 2 + SUM_LETTERS;

int LetterValue(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// CRC-12 (x^12 + x^11 + x^3 + x^2 + x + 1) over the letters' six bits, high bit
// first: any one damaged letter is a burst of at most six bits and never passes.
unsigned CheckSum(const uint8_t letters[], unsigned count) {
    // Starting from all ones makes leading zero letters ("A") count; starting from 0 they would
    // leave the sum unchanged.
    unsigned crc = 0xFFF;
    for (unsigned i = 0; i < count; ++i)
        for (unsigned bit = LETTER_BITS; bit--;) {
            const unsigned in = (letters[i] >> bit) & 1;
            const unsigned top = (crc >> 11) & 1;
            crc = (crc << 1) & 0xFFF;
            if (in ^ top)
                crc ^= 0x80F;
        }
    return crc;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// On an empty writer, Put(5, 4) then Put(3, 4) makes letter 0 equal 5 + 3 * 16 = 53 ("1"); the
// last two bits, both 0, go to letter 1.
void AcctTplWriter::Put(uint32_t value, unsigned bits) {
    ASSERT(bits <= 32 && (bits == 32 || value < (1u << bits)));
    for (unsigned i = 0; i < bits; ++i, ++m_bits) {
        const unsigned letter = m_bits / LETTER_BITS;
        // Leaves room for the sum letters and the terminator: the last data letter may have index
        // 60 at most.
        ASSERT(letter + SUM_LETTERS + 1 < ACCOUNT_TEMPLATE_CODE_CHARS);
        m_letters[letter] = (uint8_t)(m_letters[letter] | (((value >> i) & 1) << (m_bits % LETTER_BITS)));
    }
}

// Must come last: a later Put would OR its bits into the sum letters.
void AcctTplWriter::Finish(char code[ACCOUNT_TEMPLATE_CODE_CHARS]) {
    const unsigned data = (m_bits + LETTER_BITS - 1) / LETTER_BITS;
    const unsigned sum = CheckSum(m_letters, data);
    m_letters[data] = (uint8_t)(sum & 0x3F);
    m_letters[data + 1] = (uint8_t)(sum >> LETTER_BITS);
    const unsigned total = data + SUM_LETTERS;
    for (unsigned i = 0; i < total; ++i)
        code[i] = ALPHABET[m_letters[i]];
    code[total] = 0;
}

// Open does not reset the read position or the failure flag, so each reader serves one code.
bool AcctTplReader::Open(const char code[]) {
    while (IsBlank(*code))
        ++code;
    unsigned count = 0;
    for (; code[count] && !IsBlank(code[count]); ++count) {
        if (count + 1 >= ACCOUNT_TEMPLATE_CODE_CHARS)
            return false;
        const int value = LetterValue(code[count]);
        if (value < 0)
            return false;
        m_letters[count] = (uint8_t)value;
    }
    for (const char* rest = code + count; *rest; ++rest)
        if (!IsBlank(*rest))
            return false;
    if (count < MIN_LETTERS)
        return false;
    m_dataLetters = count - SUM_LETTERS;
    const unsigned sum = m_letters[m_dataLetters] | ((unsigned)m_letters[m_dataLetters + 1] << LETTER_BITS);
    return sum == CheckSum(m_letters, m_dataLetters);
}

bool AcctTplReader::Get(unsigned bits, uint32_t* value) {
    ASSERT(bits <= 32);
    *value = 0;
    // With 2 data letters and 8 bits read, asking for 5 more fails, as 13 > 12. The flag stops a
    // later, shorter read from succeeding out of step.
    if (m_failed || m_bits + bits > m_dataLetters * LETTER_BITS) {
        m_failed = true;
        return false;
    }
    for (unsigned i = 0; i < bits; ++i, ++m_bits)
        *value |= (uint32_t)((m_letters[m_bits / LETTER_BITS] >> (m_bits % LETTER_BITS)) & 1) << i;
    return true;
}

bool AcctTplReader::AtEnd() const {
    if (m_failed || (m_bits + LETTER_BITS - 1) / LETTER_BITS != m_dataLetters)
        return false;
    // After 8 bits, used is 2, so the upper four bits of the last letter must be 0. Otherwise
    // several codes could carry the same fields.
    const unsigned used = m_bits % LETTER_BITS;
    return !used || !(m_letters[m_dataLetters - 1] >> used);
}
