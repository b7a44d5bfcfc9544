// Key material leaves nothing behind: neither in the memory a key gives back
// nor on the stack below the calls that worked with it.
#include <gtest/gtest.h>
#include <malloc.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/crypt/cptkey.h"

namespace {

// Whether 256 values are the numbers 0..255 in some order: the shape of an
// RC4 state, whatever the key.
template <class Word>
bool IsPermutation(const Word* values) {
    uint64_t seen[4] = {};
    for (unsigned k = 0; k < 256; ++k) {
        if (values[k] > 255 || (seen[values[k] >> 6] >> (values[k] & 63) & 1))
            return false;
        seen[values[k] >> 6] |= 1ull << (values[k] & 63);
    }
    return true;
}

// Every block given back to the C++ heap is searched before it goes.
std::atomic<bool> s_watchFrees;
std::atomic<unsigned> s_freedStates;

void Inspect(void* block) {
    if (!block || !s_watchFrees)
        return;
    const size_t bytes = _msize(block);
    for (size_t offset = 0; offset + 256 <= bytes; ++offset)
        if (IsPermutation((const uint8_t*)block + offset)) {
            ++s_freedStates;
            return;
        }
}

// Runs below a frame of padding, so that what the call leaves on the stack
// lies deeper than anything the later search itself puts there.
template <class F>
__attribute__((noinline)) void CallDeep(F call) {
    volatile uint8_t padding[8192];
    padding[0] = 0;
    call();
    padding[sizeof(padding) - 1] = 0;
}

// Searches the stack below this frame, as far down as its pages are
// committed (at most 64 KiB), for values the calls before left there.
__attribute__((noinline)) bool StackBelowHolds(bool (*found)(const uint8_t* at)) {
    volatile uint8_t here = 0;
    const uint8_t* top = (const uint8_t*)&here - 512;
    const uintptr_t PAGE = 4096;
    const uint8_t* bottom = (const uint8_t*)((uintptr_t)top & ~(PAGE - 1));
    for (unsigned pages = 0; pages < 16; ++pages) {
        MEMORY_BASIC_INFORMATION region = {};
        if (!VirtualQuery(bottom - PAGE, &region, sizeof(region)) || region.State != MEM_COMMIT ||
            (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
            break;
        bottom -= PAGE;
    }
    for (const uint8_t* at = bottom; at + 256 * sizeof(uintptr_t) <= top; at += sizeof(uintptr_t))
        if (found(at))
            return true;
    return false;
}

const uint8_t KEY[5] = {1, 2, 3, 4, 5};

}  // namespace

void* operator new(size_t bytes) {
    if (void* block = malloc(bytes ? bytes : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    Inspect(block);
    free(block);
}

void operator delete(void* block, size_t) noexcept {
    operator delete(block);
}

TEST(CryptWipe, ClosedKeyLeavesNoStateInFreedMemory) {
    // Both paths of the cipher, and a key that never ran.
    for (unsigned bytes : {0u, 16u, 4096u}) {
        static uint8_t data[4096];
        HCryptKey key = CryptKeyCreate(CRYPT_KEY_RC4, sizeof(KEY), KEY);
        CryptProcessInPlace(key, bytes, data);
        s_freedStates = 0;
        s_watchFrees = true;
        CryptKeyClose(key);
        s_watchFrees = false;
        EXPECT_EQ(s_freedStates, 0u) << bytes;
    }
}

TEST(CryptWipe, LongRunLeavesNoCopyOfTheStateOnTheStack) {
    HCryptKey key = CryptKeyCreate(CRYPT_KEY_RC4, sizeof(KEY), KEY);
    static uint8_t data[4096];
    CallDeep([&] { CryptProcessInPlace(key, sizeof(data), data); });
    EXPECT_FALSE(StackBelowHolds([](const uint8_t* at) { return IsPermutation((const uintptr_t*)at); }));
    CryptKeyClose(key);
}

TEST(CryptWipe, DerivingLeavesNoKeyDataOnTheStack) {
    static const uint8_t KEY_DATA[CRYPT_DERIVED_BYTES] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                                                          0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE,
                                                          0xAF, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4};
    TArray<uint8_t> derived;
    CallDeep([&] { CryptKeyDerive(CRYPT_KEY_RC4, 0, sizeof(KEY_DATA), KEY_DATA, &derived); });
    EXPECT_EQ(derived.Count(), CRYPT_DERIVED_BYTES);
    // The first eight bytes of the key data anywhere below: a copy survived.
    EXPECT_FALSE(StackBelowHolds([](const uint8_t* at) { return !memcmp(at, KEY_DATA, 8); }));
}
