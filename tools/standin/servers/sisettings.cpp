/*
 * Turns the group block and the store's key modulus into hex text lines and writes them to a file.
 */
#include "tools/standin/servers/sisettings.h"

#include <cstdio>
#include <vector>

#include "tools/standin/sicrypt.h"
#include "tools/standin/sistore.h"

namespace standin {
namespace {

const size_t GROUP_BYTES = 136;

std::string Hex(const uint8_t* bytes, size_t count) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        // High digit first, two per byte: 0x3f becomes "3f".
        text += DIGITS[bytes[i] >> 4];
        text += DIGITS[bytes[i] & 15];
    }
    return text;
}

}  // namespace

std::string NetSettingsText() {
    const std::vector<uint8_t> modulus = StoreKeyModulus();
    return "Group=" + Hex(GroupBlock(), GROUP_BYTES) + "\nStoreKey=" + Hex(modulus.data(), modulus.size()) +
           "\nStoreKeyExponent=" + std::to_string(STORE_KEY_EXPONENT) + "\n";
}

bool WriteNetSettings(const char path[]) {
    FILE* file = fopen(path, "wb");
    if (!file)
        return false;
    const std::string text = NetSettingsText();
    const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first in the test so that the file is closed even after a short write; a failed
    // close, where buffered bytes may be lost, also returns false.
    return fclose(file) == 0 && written;
}

}  // namespace standin
