#pragma once

#include <cstdint>

// Zero-terminated 8-bit strings of the audio library.
int TonalStrLen(const char* s);
char* TonalStrCopy(char* dst, const char* src);
// Copies up to n bytes, stopping after the terminator; adds none when n is reached.
char* TonalStrCopyN(char* dst, const char* src, int n);
// Copies what fits in size bytes, always terminated; size 0 writes nothing.
char* TonalStrCopyBounded(char* dst, const char* src, int size);
char* TonalStrCat(char* dst, const char* src);
// Appends at most n bytes and terminates; n = 0 leaves dst unchanged.
char* TonalStrCatN(char* dst, const char* src, int n);
char TonalCharLower(char c);
int TonalStrCmp(const char* a, const char* b);
int TonalStrCmpN(const char* a, const char* b, int n);
int TonalStrCmpI(const char* a, const char* b);
int TonalStrCmpNI(const char* a, const char* b, int n);
const char* TonalStrStr(const char* s, const char* sub);
int TonalMemCmp(const void* a, const void* b, int n);
void* TonalMemMove(void* dst, const void* src, int n);
// A copy in a pool block; null when the pool is exhausted.
char* TonalStrDup(const char* s);
const char* TonalSkipSpace(const char* s);

// Wide names: 16-bit units, zero-terminated.
int TonalWideStrLen(const uint16_t* s);
// Copies exactly count units, terminator or not.
uint16_t* TonalWideStrCopyN(uint16_t* dst, const uint16_t* src, int count);
uint16_t TonalWideCharLower(uint16_t c);
int TonalWideStrCmpNI(const uint16_t* a, const uint16_t* b, int n);
