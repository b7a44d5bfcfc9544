// String records and files written from their format by a writer of their
// own, for the tests and the benchmark.
#pragma once

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "base/crypt/cptkey.h"

using Bytes = std::vector<uint8_t>;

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
