// The committed DDS fixtures of tests/data (see the README.md there): their
// folder reaches the test and benchmark programs as IMG_TEST_DATA_DIR.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "testpaths.h"


struct ImgDxtFixtureImage {
    const char* name;  // source <name>.rgba, DDS <name>-dxtN.dds, decoded <name>-dxtN.rgba
    unsigned size;     // pixels on a side
};
inline const ImgDxtFixtureImage IMG_DXT_FIXTURE_IMAGES[] = {{"rose", 32}, {"gradient", 16}};

struct ImgDxtFixtureFormat {
    const char* suffix;  // "dxt1"
    const char* fourCc;
    unsigned alphaEnc;
    unsigned words;  // per block
    bool opaque;     // made from the source with its alpha removed
    bool outside;    // ImageMagick wrote a file of it (it cannot write DXT3)
};
inline const ImgDxtFixtureFormat IMG_DXT_FIXTURE_FORMATS[] = {
    {"dxt1", "DXT1", 1, 2, true, true}, {"dxt3", "DXT3", 2, 4, false, false}, {"dxt5", "DXT5", 3, 4, false, true}};

// The whole file, or false (and empty data) when it cannot be read.
inline bool ImgDxtFixtureRead(const std::string& name, std::vector<uint8_t>* data) {
    data->clear();
    FILE* f = std::fopen((std::string(IMG_TEST_DATA_DIR) + "/" + name).c_str(), "rb");
    if (!f)
        return false;
    uint8_t buf[4096];
    for (size_t got; (got = std::fread(buf, 1, sizeof(buf), f)) > 0;)
        data->insert(data->end(), buf, buf + got);
    std::fclose(f);
    return true;
}

// Raw 8-bit R, G, B, A bytes to ARGB 8888 pixels.
inline std::vector<uint32_t> ImgDxtFixtureArgb(const std::vector<uint8_t>& rgba) {
    std::vector<uint32_t> argb(rgba.size() / 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint8_t* p = &rgba[i * 4];
        argb[i] = (uint32_t)p[3] << 24 | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    }
    return argb;
}
