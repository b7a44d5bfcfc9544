// Small helpers of the file handler tests: an image block that frees itself
// and little-endian reads of written files.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgfile.h"

struct ImgTestImage {
    void** bits = nullptr;
    unsigned* palette = nullptr;

    ImgTestImage(EGrFormat format, Coord2u dims, unsigned levels = 1) {
        bits = ImgMemAlloc(format, dims, levels, &palette);
    }
    ~ImgTestImage() { ExeHeapFree(bits); }
    ImgTestImage(const ImgTestImage&) = delete;
    ImgTestImage& operator=(const ImgTestImage&) = delete;
    uint8_t* Level(unsigned level = 0) const { return (uint8_t*)bits[level]; }
};

inline unsigned ImgTestU16(const CImgFileData& d, unsigned at) { return d[at] | d[at + 1] << 8; }
inline uint32_t ImgTestU32(const CImgFileData& d, unsigned at) {
    return ImgTestU16(d, at) | (uint32_t)ImgTestU16(d, at + 2) << 16;
}
