// Throughput of our digests, cipher and modular exponentiation beside
// a peer crypto library, in one run. One line per figure: what, ours, peer, ratio.
#include <gcrypt.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/crypt/cptapi.h"
#include "base/crypt/cptkey.h"
#include "base/services/bignum.h"

namespace {

// One run covers BUFFER_BYTES * BUFFER_ROUNDS, or 96 MB, and ReportThroughput divides that same
// amount by the time, so the digest and cipher loops must keep to both constants.
const unsigned BUFFER_BYTES = 1 << 20;
const unsigned BUFFER_ROUNDS = 96;

double Seconds() {
    // Zero means not yet queried; the frequency is fixed while the system runs, so one query is
    // enough.
    static LARGE_INTEGER s_frequency;
    if (!s_frequency.QuadPart)
        QueryPerformanceFrequency(&s_frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart / (double)s_frequency.QuadPart;
}

// The best of five runs of ours and of peer, in seconds, taken in turns: the
// machine may be shared, and both sides see the same conditions.
template <class F, class G>
void Time(F ours, G peer, double* oursSeconds, double* peerSeconds) {
    *oursSeconds = *peerSeconds = 1e30;
    // Taking the minimum drops runs slowed by other work. The 1e30 start is larger than any real
    // run, so the first one replaces it.
    for (int run = 0; run < 5; ++run) {
        double start = Seconds();
        ours();
        *oursSeconds = std::min(*oursSeconds, Seconds() - start);
        start = Seconds();
        peer();
        *peerSeconds = std::min(*peerSeconds, Seconds() - start);
    }
}

// Both figures are rates, so a ratio above 1 means ours is faster.
void Report(const char what[], const char unit[], double ours, double peer) {
    printf("%-28s ours %10.1f %s   peer %10.1f %s   ratio %.2f\n", what, ours, unit, peer, unit, ours / peer);
}

void ReportThroughput(const char what[], double oursSeconds, double peerSeconds) {
    const double mb = (double)BUFFER_BYTES * BUFFER_ROUNDS / (1 << 20);
    Report(what, "MB/s", mb / oursSeconds, mb / peerSeconds);
}

// The digests read s_buffer, which main fills first. The cipher works in place on s_output, so its
// contents change with each pass, which does not matter as RC4 does the same work for any data.
uint8_t s_buffer[BUFFER_BYTES];
uint8_t s_output[BUFFER_BYTES];

void BenchDigest(const char what[], unsigned ours, int peer) {
    // 32 bytes hold the larger digest, SHA-256; SHA-1 fills 20 of them.
    uint8_t a[32], b[32];
    double oursSeconds, peerSeconds;
    Time(
        [&] {
            for (unsigned r = 0; r < BUFFER_ROUNDS; ++r)
                CryptHash(ours, a, BUFFER_BYTES, s_buffer);
        },
        [&] {
            for (unsigned r = 0; r < BUFFER_ROUNDS; ++r)
                gcry_md_hash_buffer(peer, b, s_buffer, BUFFER_BYTES);
        },
        &oursSeconds, &peerSeconds);
    ReportThroughput(what, oursSeconds, peerSeconds);
}

// The buffer enciphered in runs of the given size: whole, or in runs of a
// network packet's size, as connections use the cipher.
void BenchRc4(const char what[], unsigned runBytes) {
    // Both sides take the 16 characters without the terminating null. Each key is set up once,
    // outside the timing, and its stream runs on through the passes.
    const char keyBytes[] = "a sixteen byte k";
    HCryptKey key = CryptKeyCreate(CRYPT_KEY_RC4, 16, keyBytes);
    gcry_cipher_hd_t cipher;
    gcry_cipher_open(&cipher, GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, 0);
    gcry_cipher_setkey(cipher, keyBytes, 16);
    double oursSeconds, peerSeconds;
    Time(
        [&] {
            // The last run is cut to what remains: at 1460 bytes, 718 full runs leave 296. Full
            // runs reach the wide loop of CRc4Key, while that remainder, under 1024 bytes, goes
            // through the byte loop.
            for (unsigned r = 0; r < BUFFER_ROUNDS; ++r)
                for (unsigned at = 0; at < BUFFER_BYTES; at += runBytes)
                    CryptProcessInPlace(key, std::min(runBytes, BUFFER_BYTES - at), s_output + at);
        },
        [&] {
            for (unsigned r = 0; r < BUFFER_ROUNDS; ++r)
                for (unsigned at = 0; at < BUFFER_BYTES; at += runBytes)
                    gcry_cipher_encrypt(cipher, s_output + at, std::min(runBytes, BUFFER_BYTES - at), nullptr, 0);
        },
        &oursSeconds, &peerSeconds);
    CryptKeyClose(key);
    gcry_cipher_close(cipher);
    ReportThroughput(what, oursSeconds, peerSeconds);
}

// Base, exponent and odd modulus of one size, as the key exchange (512 bits)
// and the RSA modulus (2048 bits) use them.
void BenchPowMod(unsigned bytes, unsigned rounds) {
    // Sizes the stack arrays, so bytes must not exceed 256, a 2048-bit number.
    const unsigned MAX_BYTES = 256;
    uint8_t base[MAX_BYTES], exponent[MAX_BYTES], modulus[MAX_BYTES];
    for (unsigned i = 0; i < bytes; ++i) {
        base[i] = (uint8_t)(i * 37 + 11);
        exponent[i] = (uint8_t)(i * 91 + 5);
        modulus[i] = (uint8_t)(i * 53 + 201);
    }
    // Numbers are little-endian here: byte 0 carries the lowest bit, which makes the modulus odd,
    // and the top bit of the last byte gives it the full 8 * bytes bits.
    modulus[0] |= 1;
    modulus[bytes - 1] |= 0x80;

    // The peer reads big-endian bytes.
    uint8_t be[3][MAX_BYTES];
    for (unsigned i = 0; i < bytes; ++i) {
        be[0][i] = base[bytes - 1 - i];
        be[1][i] = exponent[bytes - 1 - i];
        be[2][i] = modulus[bytes - 1 - i];
    }
    // The result needs its own number before powm; the scans below create the other three.
    gcry_mpi_t pb, pe, pm, pr = gcry_mpi_new(8 * bytes);
    gcry_mpi_scan(&pb, GCRYMPI_FMT_USG, be[0], bytes, nullptr);
    gcry_mpi_scan(&pe, GCRYMPI_FMT_USG, be[1], bytes, nullptr);
    gcry_mpi_scan(&pm, GCRYMPI_FMT_USG, be[2], bytes, nullptr);

    CBigNum b(bytes, base), e(bytes, exponent), m(bytes, modulus), r;
    double oursSeconds, peerSeconds;
    Time(
        [&] {
            for (unsigned i = 0; i < rounds; ++i)
                r.PowMod(b, e, m);
        },
        [&] {
            for (unsigned i = 0; i < rounds; ++i)
                gcry_mpi_powm(pr, pb, pe, pm);
        },
        &oursSeconds, &peerSeconds);

    char what[40];
    snprintf(what, sizeof(what), "%u-bit PowMod", 8 * bytes);
    // Both must agree before their speeds mean anything.
    uint8_t peerBytes[MAX_BYTES] = {};
    size_t written = 0;
    gcry_mpi_print(GCRYMPI_FMT_USG, peerBytes, sizeof(peerBytes), &written, pr);
    unsigned ourCount = 0;
    const uint8_t* ours = (const uint8_t*)r.GetBytes(&ourCount);
    bool same = true;
    // Either side may return fewer bytes when the result has leading zeros, so absent ones count
    // as zero. The peer's bytes are reversed: with 63 written of 64, i = 0 reads peerBytes[62] and
    // i = 63 compares with 0.
    for (unsigned i = 0; i < bytes; ++i) {
        const uint8_t mine = i < ourCount ? ours[i] : 0;
        const uint8_t theirs = i < written ? peerBytes[written - 1 - i] : 0;
        same = same && mine == theirs;
    }
    if (!same)
        printf("%s: results differ\n", what);
    Report(what, "op/s", rounds / oursSeconds, rounds / peerSeconds);
    for (gcry_mpi_t x : {pb, pe, pm, pr})
        gcry_mpi_release(x);
}

}  // namespace

int main() {
    // libgcrypt requires the version check before its other calls, and the control call then marks
    // initialization as complete.
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    // The product wraps at 32 bits and its top byte is kept, so neighbours differ widely: 0, 0x9E,
    // 0x3C for i = 0, 1, 2.
    for (unsigned i = 0; i < BUFFER_BYTES; ++i)
        s_buffer[i] = (uint8_t)(i * 2654435761u >> 24);
    BenchDigest("SHA-1", CRYPT_HASH_SHA1, GCRY_MD_SHA1);
    BenchDigest("SHA-256", CRYPT_HASH_SHA256, GCRY_MD_SHA256);
    BenchRc4("RC4", BUFFER_BYTES);
    BenchRc4("RC4 in 1460-byte runs", 1460);
    // Rounds fall as the size grows because the cost of one exponentiation climbs steeply.
    BenchPowMod(64, 400);
    BenchPowMod(128, 60);
    BenchPowMod(256, 8);
    return 0;
}
