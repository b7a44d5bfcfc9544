// Cipher key setup of message connections.
#pragma once

#include <cstdint>

// Mixes a key of at most 20 bytes (zero-padded) into the 20 bytes that key the stream cipher.
void MsgCipherKeyMix(unsigned keyBytes, const uint8_t key[], uint8_t out[20]);
