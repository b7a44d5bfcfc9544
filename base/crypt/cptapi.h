// One-call message digests.
#pragma once

#include <cstdint>

enum {
    CRYPT_HASH_SHA1 = 0,    // 20-byte digest, each 4-byte group in little-endian word order
    CRYPT_HASH_SHA256 = 1,  // 32-byte digest, the standard byte string
};

const unsigned CRYPT_SHA1_DIGEST_BYTES = 20;
const unsigned CRYPT_SHA256_DIGEST_BYTES = 32;

// Hashes one buffer into digest, which must hold the algorithm's digest size.
void CryptHash(unsigned algorithm, void* digest, unsigned bytes, const void* data);
// Hashes count buffers, in order, as one message.
void CryptHashBuffers(unsigned algorithm, void* digest, unsigned count, const unsigned bytes[],
                      const void* const data[]);
