// Encryption of a pair of texts under the store's public key: RSAES-OAEP of
// PKCS #1 version 2 with SHA-1, MGF1 over SHA-1 and an empty label, over the
// UTF-8 of "first:second".
//
// The key is a setting, never built in: only its public half is on the client.
#pragma once

#include <cstdint>

const unsigned OMX_HASH_BYTES = 20;
const unsigned OMX_MAX_MODULUS_BYTES = 512;

struct OmxPublicKey {
    const uint8_t* modulus;  // n, little-endian
    unsigned modulusBytes;   // leading zero bytes at the top are allowed
    uint32_t exponent;       // e
};

// k: the significant bytes of n; 0 for a key that cannot be used (no room
// for the padding, an even modulus, an exponent below 3 or even).
unsigned OmxKeyBytes(const OmxPublicKey& key);

// The longest text the key takes: k - 2 * OMX_HASH_BYTES - 2 UTF-8 bytes.
unsigned OmxMaxTextBytes(const OmxPublicKey& key);

// Writes the k-byte ciphertext, big-endian, to the start of dest and returns
// k; 0 with nothing written for an unusable key. The text "first:second"
// must fit the key and dest must hold k bytes (the caller's to ensure).
unsigned OmxEncrypt(const OmxPublicKey& key, unsigned destBytes, void* dest, const wchar_t first[],
                    const wchar_t second[]);
