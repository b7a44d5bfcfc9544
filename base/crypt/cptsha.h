// SHA-1 and SHA-256, incremental; only this module uses them directly.
#pragma once

#include <cstdint>

// The SHA-1 chaining state is the caller's 20-byte digest itself: five
// native-order words, which is also the form the digest is handed out in.
struct ShaInfo {
    unsigned countLo;  // message length in bits
    unsigned countHi;
    uint8_t data[64];
};

void Sha1Init(ShaInfo* shsInfo, void* digest);
void Sha1Update(ShaInfo* shsInfo, void* digest, const void* buffer, unsigned bytes);
void Sha1Final(ShaInfo* shsInfo, void* digest);

struct Sha256Context {
    unsigned countLo;  // message length in bits
    unsigned countHi;
    unsigned waiting;  // bytes held in data
    unsigned state[8];
    uint8_t data[64];
};

void Sha256Init(Sha256Context* context);
void Sha256Update(Sha256Context* context, const void* data, unsigned bytes);
// Writes the 32-byte digest.
void Sha256Final(Sha256Context* context, void* digest);

// Compression on the processor's SHA extensions, used when they are present.
bool ShaNiAvailable();
void Sha1CompressShaNi(unsigned state[5], const uint8_t* block, unsigned blocks);
void Sha256CompressShaNi(unsigned state[8], const uint8_t* block, unsigned blocks, const unsigned k[64]);
