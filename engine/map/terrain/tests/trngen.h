// Terrain data written by the content generator's terrain writer (Python, its
// own encoder): each variant in both stages with the heights it started from
// and those its height code gives back. Generated once per test program.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

namespace trntest {

struct Generated {
    unsigned dimsX = 0;
    unsigned dimsY = 0;
    std::vector<uint8_t> strip;
    std::vector<uint8_t> bloat;
    std::vector<float> heights;  // row-major, dimsX x dimsY
    std::vector<float> decoded;
};

struct Variant {
    const char* name;
    unsigned dimsX, dimsY;
    const char* options;
};

// smooth: gentle hills with lossy blocks; lattice: heights the code keeps
// exactly; steep: jumps through the escape code; flat: no shadows, no shine.
inline const Variant VARIANTS[] = {
    {"smooth", 64, 32, "--seed 1 --heights smooth"},
    {"painted", 64, 32, "--seed 1 --heights smooth --tiles checker"},  // smooth's, two textures in squares
    {"lattice", 32, 64, "--seed 2 --heights lattice"},
    {"steep", 64, 64, "--seed 3 --heights steep --no-shine"},
    {"flat", 32, 32, "--seed 4 --heights flat --no-shadows --no-shine"},
};

inline std::vector<float> Floats(const std::vector<uint8_t>& bytes) {
    std::vector<float> values(bytes.size() / 4);
    memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

// The query tests' shapes, whose heights the code keeps exactly: flat, a
// slope rising 16 per tile toward +x, a ridge down the middle column, a
// square pit whose bottom lies below height 0 and the pit upside down.
inline const Variant SHAPES[] = {
    {"flat", 64, 64, "--seed 5 --heights flat --no-shadows --no-shine"},
    {"slope", 64, 64, "--seed 6 --heights slope --no-shadows --no-shine"},
    {"ridge", 64, 64, "--seed 7 --heights ridge --no-shadows --no-shine"},
    {"pit", 64, 64, "--seed 8 --heights pit --no-shadows --no-shine"},
    {"peak", 64, 64, "--seed 9 --heights peak --no-shadows --no-shine"},
};

// Runs the generator once for every variant of the list.
template <unsigned N>
std::map<std::string, Generated> GenerateAll(const Variant (&variants)[N]) {
    std::map<std::string, Generated> generated;
    HostFolder host("trn-gen");
    std::string script;
    for (const Variant& v : variants) {
        script += "python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/terraingen' --out '" +
                  host.Unix(v.name) + "' --dims " + std::to_string(v.dimsX) + "x" + std::to_string(v.dimsY) + " " +
                  v.options + " >>'" + host.Unix("gen.log") + "' 2>&1 &\n";
    }
    script += "wait\n";
    if (host.Run(script, 120000)) {
        for (const Variant& v : variants) {
            Generated& g = generated[v.name];
            g.dimsX = v.dimsX;
            g.dimsY = v.dimsY;
            const std::string folder = std::string(v.name) + "\\";
            g.strip = host.Read(folder + "strip.bin");
            g.bloat = host.Read(folder + "bloat.bin");
            g.heights = Floats(host.Read(folder + "heights.bin"));
            g.decoded = Floats(host.Read(folder + "decoded.bin"));
            DeleteFileA(host.Win(folder + "strip.bin").c_str());
            DeleteFileA(host.Win(folder + "bloat.bin").c_str());
            DeleteFileA(host.Win(folder + "heights.bin").c_str());
            DeleteFileA(host.Win(folder + "decoded.bin").c_str());
            RemoveDirectoryA(host.Win(v.name).c_str());
        }
    }
    return generated;
}

inline const Generated& Generate(const std::string& name) {
    static std::map<std::string, Generated> s_generated = GenerateAll(VARIANTS);
    return s_generated[name];
}

inline const Generated& GenerateShape(const std::string& name) {
    static std::map<std::string, Generated> s_generated = GenerateAll(SHAPES);
    return s_generated[name];
}

// The generator's tile texture files (tools/contentgen/tilegen) in their
// plain form, and the colour each one's stored form must hold.
struct TileFiles {
    std::map<std::string, std::vector<uint8_t>> files;
    std::map<std::string, unsigned> colours;
};

inline TileFiles GenerateTiles() {
    TileFiles tiles;
    HostFolder host("trn-tiles");
    if (!host.Run("python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/tilegen' --out '" + host.Unix("") + "'",
                  120000))
        return tiles;
    const std::vector<uint8_t> list = host.Read("colours.txt");
    std::string text(list.begin(), list.end());
    for (const char* name : {"grass.dds", "dirt.dds", "random-3.dds", "random-5.dds", "random-7.dds",
                             "random-11.dds", "random-21.dds", "random-142.dds", "small.dds", "dxt5.dds"})
        tiles.files[name] = host.Read(name);
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        const size_t space = line.find(' ');
        if (space != std::string::npos)
            tiles.colours[line.substr(0, space)] = (unsigned)std::stoul(line.substr(space + 1), nullptr, 16);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return tiles;
}

inline const TileFiles& Tiles() {
    static const TileFiles s_tiles = GenerateTiles();
    return s_tiles;
}

// A tile file's levels, largest first, from behind its 128-byte DDS header.
inline std::vector<std::vector<uint8_t>> DdsLevels(const std::vector<uint8_t>& file, unsigned side = 256) {
    std::vector<std::vector<uint8_t>> levels;
    size_t at = 128;
    for (unsigned s = side; s >= 1 && at < file.size(); s /= 2) {
        const size_t blocks = s >= 4 ? s / 4 : 1, bytes = blocks * blocks * 16;
        levels.emplace_back(file.begin() + at, file.begin() + std::min(file.size(), at + bytes));
        at += bytes;
    }
    return levels;
}

}  // namespace trntest
