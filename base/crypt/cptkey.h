// Cipher keys behind HCryptKey handles (access key "cryp"). The only cipher
// is RC4; encryption and decryption are the same call.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"

HANDLE_DECLARE(HCryptKey);

enum {
    CRYPT_KEY_RC4 = 2,
};

const unsigned CRYPT_DERIVED_BYTES = 20;

// A key from bytes (at least 1) of key data. Closed with HandleClose.
HCryptKey CryptKeyCreate(unsigned algorithm, unsigned bytes, const void* data);
void CryptKeyClose(HCryptKey key);
// Sets output to bytes elements: the input XORed with the key stream.
// Successive calls continue one stream.
void CryptProcess(HCryptKey key, TArray<uint8_t>* output, unsigned bytes, const void* input);
// The same in place, for callers that own the buffer.
void CryptProcessInPlace(HCryptKey key, unsigned bytes, void* data);
// 20 bytes of key material from key data of any length.
void CryptKeyDerive(unsigned algorithm, unsigned reserved, unsigned bytes, const void* data,
                    TArray<uint8_t>* output);
