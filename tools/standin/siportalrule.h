// The stand-in login library's rules (no library code of the stand-in
// server's): the user id of a portal account and the token it hands out.
#pragma once

#include <cstdint>
#include <cwchar>

namespace standin {

// Accounts whose name starts with this ask for a second factor of this
// kind after the password; the code that passes it.
const wchar_t PORTAL_SECOND_FACTOR_PREFIX[] = L"second";
const unsigned PORTAL_SECOND_FACTOR_KIND = 2;
const unsigned PORTAL_SECOND_FACTOR_CODE = 24680;

inline void PortalRuleUserId(const wchar_t* account, uint8_t userId[16]) {
    uint32_t h = 2166136261u;  // FNV-1a over the characters
    for (const wchar_t* c = account; *c; ++c)
        h = (h ^ (uint16_t)*c) * 16777619u;
    for (unsigned i = 0; i < 16; ++i) {
        h = h * 1103515245u + 12345u;
        userId[i] = (uint8_t)(h >> 16);
    }
}

inline void PortalRuleToken(const uint8_t userId[16], uint8_t token[16]) {
    for (unsigned i = 0; i < 16; ++i)
        token[i] = (uint8_t)(userId[15 - i] ^ (0xA5 + i));
}

}  // namespace standin
