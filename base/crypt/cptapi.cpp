/*
 * Runs init, update and final of the chosen hash over a list of buffers; the single-buffer call
 * passes a list of one.
 */
#include "base/crypt/cptapi.h"

#include "base/crypt/cptsha.h"
#include "base/os/win32/core/ederror.h"

void CryptHash(unsigned algorithm, void* digest, unsigned bytes, const void* data) {
    CryptHashBuffers(algorithm, digest, 1, &bytes, &data);
}

void CryptHashBuffers(unsigned algorithm, void* digest, unsigned count, const unsigned bytes[],
                      const void* const data[]) {
    ASSERT((bytes && data) || !count);
    switch (algorithm) {
        case CRYPT_HASH_SHA1: {
            // SHA-1 is handed digest at every step, SHA-256 only at the end. With count 0 no
            // update runs and the result is the hash of the empty message.
            ShaInfo context;
            Sha1Init(&context, digest);
            for (unsigned i = 0; i < count; ++i)
                Sha1Update(&context, digest, data[i], bytes[i]);
            Sha1Final(&context, digest);
            break;
        }
        case CRYPT_HASH_SHA256: {
            Sha256Context context;
            Sha256Init(&context);
            for (unsigned i = 0; i < count; ++i)
                Sha256Update(&context, data[i], bytes[i]);
            Sha256Final(&context, digest);
            break;
        }
        default:
            ASSERT_SWITCH_UNREACHED(algorithm);
    }
}
