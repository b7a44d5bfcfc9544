// String records: their walk through a string file and their text.
#include "engine/text/textrecordi.h"

#include "base/crypt/cptkey.h"
#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/text/coded.h"

namespace {

// Characters of indexes 1 to 31.
const wchar_t s_alphabet[TEXT_RECORD_ALPHABET_END] = {
    0,    L'0', L'1', L'2', L'3', L'4', L'5', L'6', L's', L't', L'r', L'n', L'u', L'm', L'(', L')',
    L'[', L']', L'<', L'>', L'%', L'#', L'/', L':', L'-', L'\'', L'"', L' ', L',', L'.', L'!', L'\n',
};
const wchar_t REFUSED_CHAR = 0x1F;
const unsigned KEY_BYTES = 8;

// Leaves the plain payload of one record in work. The key is laid out as 8 little-endian bytes
// whatever the machine's byte order, and a new RC4 key is made for each record, so the keystream
// starts from its beginning every time and records can be read in any order.
void Decipher(uint64_t key, const uint8_t* payload, unsigned bytes, TArray<uint8_t>* work) {
    uint8_t keyBytes[KEY_BYTES];
    LePut64(keyBytes, key);
    TArray<uint8_t> material;
    CryptKeyDerive(CRYPT_KEY_RC4, 0, KEY_BYTES, keyBytes, &material);
    HCryptKey cipher = CryptKeyCreate(CRYPT_KEY_RC4, material.Count(), material.Ptr());
    CryptProcess(cipher, work, bytes, payload);
    CryptKeyClose(cipher);
}

void Add(TArray<wchar_t>* string, wchar_t ch) {
    string->Add(ch && ch < STRING_CHAR_FIRST ? REFUSED_CHAR : ch);
}

}  // namespace

void TextRecordToString(const uint8_t* record, uint64_t key, TArray<uint8_t>* work, TArray<wchar_t>* string) {
    const unsigned bytes = TextRecordBytes(record);
    // A smaller size would make the unsigned payload size below wrap to a huge number.
    ASSERT_TEXT(bytes >= TEXT_RECORD_HEADER_BYTES, "data->bytes >= sizeof(StringHeader)");
    const unsigned base = LeGet16(record + 2);
    const unsigned bits = record[4];
    const uint8_t* payload = record + TEXT_RECORD_HEADER_BYTES;
    const unsigned payloadBytes = bytes - TEXT_RECORD_HEADER_BYTES;
    if (key)
        Decipher(key, payload, payloadBytes, work);
    else
        work->Assign(payload, payloadBytes);

    string->SetCount(0);
    const uint8_t* data = work->Ptr();
    if (!base && bits == 16 && !(payloadBytes & 1)) {
        // The text itself, in UTF-16.
        for (unsigned i = 0; i < payloadBytes; i += 2) {
            const wchar_t ch = (wchar_t)LeGet16(data + i);
            if (!ch)
                break;
            Add(string, ch);
        }
    } else if (bits && bits <= TEXT_RECORD_MAX_BITS) {
        // A record without bits cannot be unpacked: it is the empty string.
        const unsigned count = payloadBytes * 8 / bits + 1;
        // bits is 1 to 16 here, so the shift stays in range. The count above is one more than the
        // whole characters in the payload, so that a last one cut short is still read, with zeros
        // for its missing bits.
        const uint32_t mask = (1u << bits) - 1;
        uint64_t accumulator = 0;
        unsigned held = 0, next = 0;
        for (unsigned c = 0; c < count; ++c) {
            // Leaves at least 25 bits held, enough for the widest index. New bytes enter above the
            // bits still held.
            while (held <= 24) {
                accumulator |= (uint64_t)(next < payloadBytes ? data[next++] : 0) << held;
                held += 8;
            }
            // With 5 bits, the payload bytes 41 0C (hex) form 0x0C41: the low five bits give 1,
            // the next 2, the next 3, and then 0 ends the string, which reads "012".
            const unsigned index = (unsigned)(accumulator & mask);
            accumulator >>= bits;
            held -= bits;
            if (!index)
                break;
            const wchar_t ch = index < TEXT_RECORD_ALPHABET_END ? s_alphabet[index]
                                                                : (wchar_t)(base + index - TEXT_RECORD_ALPHABET_END);
            // Base 0 with index 32 gives 0, and this ends the string just as index 0 does.
            if (!ch)
                break;
            Add(string, ch);
        }
    }
    string->Add(0);
}

bool TextFileWalk(const uint8_t* data, unsigned bytes, unsigned language, unsigned first, unsigned end,
                  TextRecordStore store, void* param) {
    unsigned offset = 0;
    for (unsigned index = first; index < end; ++index) {
        // Each accepted record fits in what remained, so offset never passes bytes and this cannot
        // wrap.
        const unsigned remaining = bytes - offset;
        bool fits = remaining >= TEXT_RECORD_HEADER_BYTES;
        unsigned recordBytes = 0;
        if (fits) {
            recordBytes = TextRecordBytes(data + offset);
            // A record shorter than its header would never move the walk on,
            // and cannot be turned into text.
            fits = recordBytes >= TEXT_RECORD_HEADER_BYTES && recordBytes <= remaining &&
                   data[offset + 4] <= TEXT_RECORD_MAX_BITS;
        }
        if (!fits) {
            LogPrintf(LOG_ERROR, L"Invalid text string file data at language %u string %u", language, index);
            return false;
        }
        // store gets a pointer into data, not a copy, and has already been given the earlier
        // records when a later one fails.
        store(param, index, data + offset);
        offset += recordBytes;
    }
    return true;
}
