/*
 * Serves random bytes from one 20-byte pool shared by the whole process. Each call stirs the pool
 * with the caller's bytes, system random bytes, clocks and I/O counters, then XORs the pool's
 * SHA-1 into the buffer and back into the pool, so that the next call starts from a changed state.
 * The pool's bytes are touched only under its lock.
 */
#include <cstring>

#include "base/crypt/cptapi.h"
#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exetime.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/osrandom.h"
#include "base/rtl/endian.h"
#include "base/rtl/mem.h"
#include "net/gamelib/gamelib.h"

namespace {

const unsigned POOL_BYTES = 20;

struct EntropyPool {
    CritSect lock;
    uint8_t bytes[POOL_BYTES] = {};
    EntropyPool() { CritSectInit(&lock, CRITSECT_RANK_GAME_ENTROPY); }
    ~EntropyPool() { CritSectDestroy(&lock); }
};

// The socket thread and the game thread both draw; one lock serialises them.
EntropyPool& Pool() {
    static EntropyPool s_pool;
    return s_pool;
}

uint32_t Rotl1(uint32_t v) {
    return v << 1 | v >> 31;
}

void XorWord(uint8_t* p, uint32_t v) {
    LePut32(p, LeGet32(p) ^ v);
}

}  // namespace

// The buffer is input as well as output, so it must be initialised before the call.
void GameEntropyFill(unsigned length, void* buffer) {
    ASSERT(length);
    ASSERT(buffer);
    uint8_t* b = (uint8_t*)buffer;
    // The loops over n wrap round the shorter side: with length 4, n is 20, so each buffer byte
    // enters the pool five times and is XORed with five digest bytes.
    const unsigned n = length > POOL_BYTES ? length : POOL_BYTES;
    // The system generator goes in beside the clocks, so that the pool never
    // rests on clock readings alone.
    uint8_t system[POOL_BYTES];
    OsRandomFill(system, sizeof(system));

    EntropyPool& pool = Pool();
    CCritSectLock lock(&pool.lock);
    uint8_t* w = pool.bytes;
    for (unsigned k = 0; k < n; ++k)
        w[k % POOL_BYTES] ^= b[k % length];
    for (unsigned k = 0; k < POOL_BYTES; ++k)
        w[k] ^= system[k];
    XorWord(w + 0, ExeTimeGetMs());
    // Order matters: the word rotated here is the one just changed, so the clock reading also
    // reaches bytes 4 to 7.
    XorWord(w + 4, Rotl1(LeGet32(w + 0)));
    XorWord(w + 8, (uint32_t)ExeTimeGetFileTime());
    XorWord(w + 12, Rotl1(LeGet32(w + 0)));
    XorWord(w + 0, ExeGetIoPerfCounter(5));
    XorWord(w + 4, Rotl1(LeGet32(w + 0)));
    XorWord(w + 8, ExeGetIoPerfCounter(4));
    XorWord(w + 12, Rotl1(LeGet32(w + 0)));

    uint8_t digest[CRYPT_SHA1_DIGEST_BYTES];
    CryptHash(CRYPT_HASH_SHA1, digest, POOL_BYTES, w);
    for (unsigned k = 0; k < n; ++k)
        b[k % length] ^= digest[k % POOL_BYTES];
    // The digest is already taken, so this feedback affects only later draws.
    for (unsigned k = 0; k < POOL_BYTES; ++k)
        w[k] ^= digest[k];
    MemWipe(system, sizeof(system));
    MemWipe(digest, sizeof(digest));
}

void GameEntropyFill4(void* buffer) {
    GameEntropyFill(4, buffer);
}
