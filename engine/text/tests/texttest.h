// What the text tests share: a fresh text context per test, the log lines it
// wrote, coded text written from hexadecimal words, and string files written
// from the record format by a writer of their own.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/crypt/cptkey.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/text/text.h"

using Words = std::wstring;
using Bytes = std::vector<uint8_t>;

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

// --- string records and files, written from the format

// A packed record: each character an index of bits bits, least significant
// bit first: 1-31 the fixed alphabet, 32 and up base + index - 32; a 0 ends it.
inline Bytes PackedRecord(const std::wstring& text, unsigned bits, unsigned base) {
    static const wchar_t alphabet[] = L"0123456strnum()[]<>%#/:-'\" ,.!\n";
    std::vector<unsigned> indexes;
    for (wchar_t ch : text) {
        const wchar_t* at = wcschr(alphabet, ch);
        indexes.push_back(at && ch ? (unsigned)(at - alphabet) + 1 : (unsigned)(uint16_t)(ch - base) + 32);
    }
    indexes.push_back(0);
    Bytes payload;
    uint64_t acc = 0;
    unsigned held = 0;
    for (unsigned index : indexes) {
        acc |= (uint64_t)index << held;
        held += bits;
        while (held >= 8) {
            payload.push_back((uint8_t)acc);
            acc >>= 8;
            held -= 8;
        }
    }
    if (held)
        payload.push_back((uint8_t)acc);
    const unsigned bytes = 6 + (unsigned)payload.size();
    Bytes record = {(uint8_t)bytes, (uint8_t)(bytes >> 8), (uint8_t)base, (uint8_t)(base >> 8), (uint8_t)bits, 0};
    record.insert(record.end(), payload.begin(), payload.end());
    return record;
}

// A record holding UTF-16 text itself (base 0, 16 bits); empty text is the 6-byte record.
inline Bytes WideRecord(const std::wstring& text) {
    const unsigned bytes = 6 + 2 * (unsigned)text.size();
    Bytes record = {(uint8_t)bytes, (uint8_t)(bytes >> 8), 0, 0, 16, 0};
    for (wchar_t ch : text) {
        record.push_back((uint8_t)ch);
        record.push_back((uint8_t)(ch >> 8));
    }
    return record;
}

// A record's payload enciphered with a string key, as the server's secure strings are.
inline Bytes Enciphered(Bytes record, uint64_t key) {
    uint8_t keyBytes[8];
    for (unsigned i = 0; i < 8; ++i)
        keyBytes[i] = (uint8_t)(key >> (8 * i));
    TArray<uint8_t> material;
    CryptKeyDerive(CRYPT_KEY_RC4, 0, 8, keyBytes, &material);
    HCryptKey cipher = CryptKeyCreate(CRYPT_KEY_RC4, material.Count(), material.Ptr());
    CryptProcessInPlace(cipher, (unsigned)record.size() - 6, record.data() + 6);
    CryptKeyClose(cipher);
    return record;
}

// A string file: the records of its strings one after another, an empty
// record for every string not given.
inline Bytes StringFile(const std::vector<Bytes>& records, unsigned strings) {
    Bytes file;
    for (unsigned i = 0; i < strings; ++i) {
        const Bytes record = i < records.size() ? records[i] : WideRecord(L"");
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}
