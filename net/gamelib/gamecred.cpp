/*
 * Builds two SHA-1 digests in stack buffers that are wiped afterwards, one over password and
 * account name and one over two challenges and a credential digest, so that the second step needs
 * no password.
 */
#include "base/crypt/cptapi.h"
#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/mem.h"
#include "base/services/charclass.h"
#include "net/gamelib/gamelib.h"

namespace {

const unsigned PASSWORD_MAX_CHARS = 100;
const unsigned ACCOUNT_MAX_CHARS = 63;

// Writes no terminator and returns the number of characters written, from which the caller works
// out the next offset; text beyond maxChars is silently dropped.
unsigned AppendUtf16(uint8_t* dst, const wchar_t src[], unsigned maxChars, bool fold) {
    unsigned chars = 0;
    for (; chars < maxChars && src[chars]; ++chars)
        LePut16(dst + 2 * chars, fold ? CharToLowerAscii(src[chars]) : src[chars]);
    return chars;
}

}  // namespace

void GameCredentialHash(const wchar_t accountName[], const wchar_t password[], uint8_t digest[GAME_HASH_BYTES]) {
    ASSERT(accountName);
    ASSERT(password);
    ASSERT(digest);
    // Room for 163 characters of two bytes, the most the two calls below can write.
    uint8_t text[2 * (PASSWORD_MAX_CHARS + ACCOUNT_MAX_CHARS)];
    unsigned chars = AppendUtf16(text, password, PASSWORD_MAX_CHARS, false);
    // The name follows the password without a separator: password "xy" and name "Ab" hash the
    // eight bytes of "xyab".
    chars += AppendUtf16(text + 2 * chars, accountName, ACCOUNT_MAX_CHARS, true);
    CryptHash(CRYPT_HASH_SHA1, digest, 2 * chars, text);
    MemWipe(text, sizeof(text));
}

void GameChallengeHash(uint32_t clientChallenge, uint32_t serverChallenge,
                       const uint8_t credentialHash[GAME_HASH_BYTES], uint8_t digest[GAME_HASH_BYTES]) {
    ASSERT(credentialHash);
    ASSERT(digest);
    uint8_t data[8 + GAME_HASH_BYTES];
    LePut32(data, clientChallenge);
    LePut32(data + 4, serverChallenge);
    for (unsigned i = 0; i < GAME_HASH_BYTES; ++i)
        data[8 + i] = credentialHash[i];
    CryptHash(CRYPT_HASH_SHA1, digest, sizeof(data), data);
    MemWipe(data, sizeof(data));
}
