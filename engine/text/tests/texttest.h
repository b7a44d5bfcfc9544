// What the text tests share: a fresh text context per test, the log lines it
// wrote, and coded text written from hexadecimal words.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/text/tests/textrecords.h"
#include "engine/text/text.h"

using Words = std::wstring;

// "0105 0000" as words; the text ends at its last given word (a final 0 is
// part of what is given).
inline Words Hex(const char hex[]) {
    std::istringstream in(hex);
    Words words;
    unsigned word;
    while (in >> std::hex >> word)
        words.push_back((wchar_t)word);
    return words;
}

inline std::string ToHex(const wchar_t* words, size_t count) {
    std::string out;
    char buffer[8];
    for (size_t i = 0; i < count; ++i) {
        snprintf(buffer, sizeof(buffer), "%s%04x", i ? " " : "", (unsigned)(uint16_t)words[i]);
        out += buffer;
    }
    return out;
}
// A coded text up to and including its TERM_FINAL.
inline std::string CodedHex(const wchar_t* coded) {
    size_t count = 0;
    while (coded[count])
        ++count;
    return ToHex(coded, count + 1);
}

// The words of a number as the format writes it, written here on their own:
// digits of base 0x7f00, most significant first, all but the last marked.
inline Words NumberWords(uint64_t value, bool key = false) {
    std::vector<unsigned> digits;
    do {
        digits.insert(digits.begin(), (unsigned)(value % 0x7F00));
        value /= 0x7F00;
    } while (value);
    if (key && digits.size() == 1)
        digits.insert(digits.begin(), 0);  // a key takes at least two words
    Words words;
    for (size_t i = 0; i < digits.size(); ++i)
        words.push_back((wchar_t)(0x100 + digits[i] + (i + 1 < digits.size() ? 0x8000 : 0)));
    return words;
}

// The log lines of a severity written while it lives.
class LogLines {
public:
    LogLines() : m_queue(LogQueueCreate(0)) {}
    ~LogLines() { LogQueueDestroy(m_queue); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    std::vector<std::wstring> Take(int wanted = LOG_ERROR) {
        std::vector<std::wstring> out;
        int severity;
        while (const wchar_t* text = LogQueueGet(m_queue, &severity)) {
            if (severity == wanted)
                out.push_back(text);
        }
        return out;
    }

private:
    LogQueue* m_queue;
};

// Each test on a property context of its own, so that its text context
// starts empty and ends with the test.
class TextTest : public testing::Test {
protected:
    void SetUp() override {
        m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE | PROP_CONTEXT_NO_SLOTS);
        PropContextSet(m_context);
    }
    void TearDown() override {
        PropContextDestroy(m_context);
        PropContextSet(nullptr);
    }

    PropContext* m_context = nullptr;
};
