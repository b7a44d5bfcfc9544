// The bit stream under a template code: fields packed low bit first, six bits a
// letter, closed by a 12-bit check sum of the letters before it.
#pragma once

#include <cstdint>

#include "qm/account/accttemplate.h"

class AcctTplWriter {
public:
    void Put(uint32_t value, unsigned bits);
    // Pads the last letter with zero bits, appends the check sum and terminates.
    void Finish(char code[ACCOUNT_TEMPLATE_CODE_CHARS]);

private:
    uint8_t m_letters[ACCOUNT_TEMPLATE_CODE_CHARS] = {};
    unsigned m_bits = 0;
};

class AcctTplReader {
public:
    // Takes the code's letters (blanks around it dropped); false when a letter
    // is outside the alphabet, the code is too short or too long for any
    // template, or the check sum does not match.
    bool Open(const char code[]);
    // Fails once the stream is exhausted; a failed read keeps failing.
    bool Get(unsigned bits, uint32_t* value);
    // Whether the fields used the stream up to its check sum, with zero padding.
    bool AtEnd() const;

private:
    uint8_t m_letters[ACCOUNT_TEMPLATE_CODE_CHARS] = {};
    unsigned m_dataLetters = 0;
    unsigned m_bits = 0;
    bool m_failed = false;
};
