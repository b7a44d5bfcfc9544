// Fixed-width fields of files and wire formats, read and written byte by
// byte: little-endian unless the name says big-endian. No alignment needed.
#pragma once

#include <cstdint>

inline uint32_t LeGet16(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}
inline uint32_t LeGet32(const uint8_t* p) {
    return LeGet16(p) | LeGet16(p + 2) << 16;
}
inline uint64_t LeGet64(const uint8_t* p) {
    return LeGet32(p) | (uint64_t)LeGet32(p + 4) << 32;
}
inline void LePut16(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
inline void LePut32(uint8_t* p, uint32_t v) {
    LePut16(p, v & 0xFFFF);
    LePut16(p + 2, v >> 16);
}
inline void LePut64(uint8_t* p, uint64_t v) {
    LePut32(p, (uint32_t)v);
    LePut32(p + 4, (uint32_t)(v >> 32));
}

inline uint32_t BeGet16(const uint8_t* p) {
    return (uint32_t)p[0] << 8 | (uint32_t)p[1];
}
inline uint32_t BeGet32(const uint8_t* p) {
    return BeGet16(p) << 16 | BeGet16(p + 2);
}
inline void BePut16(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}
inline void BePut32(uint8_t* p, uint32_t v) {
    BePut16(p, v >> 16);
    BePut16(p + 2, v & 0xFFFF);
}
