// String records, the unit in which a string is stored in a string file:
// {u16 bytes (with this header), u16 base, u8 bits per character, u8 0},
// then the payload, enciphered as a whole when the string is secure.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

const unsigned TEXT_RECORD_HEADER_BYTES = 6;
const unsigned TEXT_RECORD_MAX_BITS = 16;
const unsigned TEXT_RECORD_ALPHABET_END = 32;  // indexes 1-31 are the fixed alphabet

inline unsigned TextRecordBytes(const uint8_t* record) {
    return (unsigned)record[0] | (unsigned)record[1] << 8;
}

// The string of a record of at least the header's size, deciphered with the
// key unless it is 0; work holds the payload. Characters below 10 other than
// the end become 0x1F: they would break the coded text the string is put
// into, and the finished text refuses any control character anyway.
void TextRecordToString(const uint8_t* record, uint64_t key, TArray<uint8_t>* work, TArray<wchar_t>* string);

// Walks the records of string indexes first .. end - 1 in a string file's
// data and hands each to store. False, logged, at the first record that does
// not fit in the data.
using TextRecordStore = void (*)(void* param, unsigned index, const uint8_t* record);
bool TextFileWalk(const uint8_t* data, unsigned bytes, unsigned language, unsigned first, unsigned end,
                  TextRecordStore store, void* param);
