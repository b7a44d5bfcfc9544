// Image file fixtures: the committed files of tests/data made by ImageMagick
// (see make-files.sh there) with ImageMagick's decoding of each, and a way to
// run ImageMagick's convert on this host from a test under Wine.
#pragma once

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/gr/img/imgfmt.h"
#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"


struct ImgFileFixture {
    const char* name;     // file in tests/data; its decoding is <name>.rgba
    const char* reader;   // the reader that must take it
    EGrFormat format;     // as loaded without a palette
    unsigned levels;      // levels in the file
    unsigned tolerance;   // per channel, for block-compressed decoding
    bool ignoreAlpha;     // a 32-bit BMP without masks: the fourth byte is dropped
};

inline const ImgFileFixture IMG_FILE_FIXTURES[] = {
    {"file-bmp24.bmp", "BMP", GR_FORMAT_RGB888, 1, 0, false},
    {"file-bmp32.bmp", "BMP", GR_FORMAT_RGB888, 1, 0, true},
    {"file-bmp32v5.bmp", "BMP", GR_FORMAT_ARGB8888, 1, 0, false},
    {"file-bmp8.bmp", "BMP", GR_FORMAT_RGB888, 1, 0, false},
    {"file-bmp8rle.bmp", "BMP", GR_FORMAT_RGB888, 1, 0, false},
    {"file-tga24.tga", "TGA", GR_FORMAT_RGB888, 1, 0, false},
    {"file-tga24top.tga", "TGA", GR_FORMAT_RGB888, 1, 0, false},
    {"file-tga32rle.tga", "TGA", GR_FORMAT_ARGB8888, 1, 0, false},
    {"file-tga32rletop.tga", "TGA", GR_FORMAT_ARGB8888, 1, 0, false},
    {"file-tga8.tga", "TGA", GR_FORMAT_RGB888, 1, 0, false},
    {"file-tgagrey.tga", "TGA", GR_FORMAT_L8, 1, 0, false},
    {"file-pcx8.pcx", "PCX", GR_FORMAT_RGB888, 1, 0, false},
    {"file-pcx24.pcx", "PCX", GR_FORMAT_RGB888, 1, 0, false},
    {"file-dcx.dcx", "DCX", GR_FORMAT_RGB888, 5, 0, false},
    {"file-psdrgb.psd", "PSD", GR_FORMAT_RGB888, 1, 0, false},
    {"file-psdrgba.psd", "PSD", GR_FORMAT_ARGB8888, 1, 0, false},
    {"file-psdgrey.psd", "PSD", GR_FORMAT_L8, 1, 0, false},
    {"file-psdrle.psd", "PSD", GR_FORMAT_RGB888, 1, 0, false},
    {"file-dxt1mip.dds", "DDS", GR_FORMAT_DXT1, 5, 1, false},
    {"file-dxt5mip.dds", "DDS", GR_FORMAT_DXT5, 5, 1, false},
    {"file-argb.dds", "DDS", GR_FORMAT_ARGB8888, 1, 0, false},
    {"file-rgb24.dds", "DDS", GR_FORMAT_RGB888, 1, 0, false},
    {"file-rgb24mip.dds", "DDS", GR_FORMAT_RGB888, 4, 0, false},
};

// A fixture another test program is loading is held by the file layer, which
// opens for writing first, without sharing: such a refusal passes in a moment.
inline std::vector<uint8_t> ImgFileRead(const std::string& path) {
    std::vector<uint8_t> data;
    FILE* f = std::fopen(path.c_str(), "rb");
    for (unsigned tries = 0; !f && errno == EACCES && tries < 200; ++tries) {
        Sleep(25);
        f = std::fopen(path.c_str(), "rb");
    }
    if (!f)
        return data;
    uint8_t buf[4096];
    for (size_t got; (got = std::fread(buf, 1, sizeof(buf), f)) > 0;)
        data.insert(data.end(), buf, buf + got);
    std::fclose(f);
    return data;
}

inline std::vector<uint8_t> ImgFileFixtureRead(const std::string& name) {
    return ImgFileRead(std::string(IMG_TEST_DATA_DIR) + "/" + name);
}

inline bool ImgFileWrite(const std::string& path, const void* data, size_t bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, bytes, f) == bytes;
    return std::fclose(f) == 0 && ok;
}

// Raw R, G, B, A bytes to ARGB words.
inline std::vector<uint32_t> ImgFileRgbaToArgb(const std::vector<uint8_t>& rgba, size_t offset, size_t pixels) {
    std::vector<uint32_t> argb(pixels);
    for (size_t i = 0; i < pixels && offset + i * 4 + 3 < rgba.size(); ++i) {
        const uint8_t* p = &rgba[offset + i * 4];
        argb[i] = (uint32_t)p[3] << 24 | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    }
    return argb;
}

// The largest channel difference of two ARGB pixels (alpha left out when asked).
inline unsigned ImgFileArgbDiff(uint32_t a, uint32_t b, bool ignoreAlpha) {
    unsigned worst = 0;
    for (unsigned shift = 0; shift < (ignoreAlpha ? 24u : 32u); shift += 8) {
        const int d = (int)((a >> shift) & 255) - (int)((b >> shift) & 255);
        const unsigned ad = (unsigned)(d < 0 ? -d : d);
        worst = ad > worst ? ad : worst;
    }
    return worst;
}

// The host's tools judge what the loaders read and the writers wrote.
using ImgFileHostDir = HostFolder;

inline bool ImgFileHaveConvert() { return HostFolder::HaveTool("/usr/bin/convert"); }

inline bool ImgFileRunHostScript(const ImgFileHostDir& dir, const std::string& script) { return dir.Run(script); }
