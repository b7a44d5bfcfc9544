// The store's side of the card block: the test key pair and RSAES-OAEP
// decryption (SHA-1, MGF1-SHA-1, empty label) with the stand-in's own
// arithmetic and its own SHA-1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace standin {

extern const char STORE_KEY_MODULUS_HEX[];
extern const char STORE_KEY_PRIVATE_HEX[];
const uint32_t STORE_KEY_EXPONENT = 65537;
const unsigned STORE_KEY_BYTES = 256;

// The public half as the client's settings carry it: n little-endian.
std::vector<uint8_t> StoreKeyModulus();

void Sha1(const void* data, size_t bytes, uint8_t digest[20]);

// Decrypts a k-byte big-endian block; false on any padding error.
bool StoreDecrypt(const uint8_t* block, size_t bytes, std::vector<uint8_t>* message);

}  // namespace standin
