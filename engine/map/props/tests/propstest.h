// Shared by the props tests: the content generator's props data (written
// once per run into a host folder that stays for the run, as the bloat reads
// its collision files) and a reader of bloated chunks of the tests' own.
#pragma once

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/path/tests/pathtest.h"
#include "engine/map/props/props.h"
#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

namespace propstest {

// Minimum x and y, then maximum x and y. With cells of 1536 this is 8 by 8 cells, and LARGE_MAP is
// 16 by 16.
const float SMALL_MAP[4] = {0, 0, 12288, 12288};
const float LARGE_MAP[4] = {0, 0, 24576, 24576};

// One record of random.txt, its fields in the order they are read. The position in the list is the
// prop's index, and a negative id means that the prop has none.
struct RandomProp {
    float x, y, radius;
    unsigned flags;
    int id;
};

struct Generated {
    HostFolder folder{"qm-props-tests"};
    bool ok = false;
    std::vector<uint8_t> strip, bloat, random;
    std::vector<std::wstring> nameStore;
    // Points into the strings of nameStore, so a copy of Generated would still refer to the names
    // of the one it was copied from.
    std::vector<const wchar_t*> nameList;
    std::vector<RandomProp> randomProps;

    PropsNames Names() const { return PropsNames{nameList.data(), (unsigned)nameList.size()}; }
};

// The static's initializer runs the generator on the first call only. The result is never freed,
// so pointers from Names() stay good for the run. A failed run is kept too: every later call gets
// the same object with ok false, which is why tests check ok or the data first.
inline Generated& Generate() {
    static Generated* s_generated = [] {
        W9xInstall();  // collision files open on the executive's workers
        Generated* g = new Generated;
        const std::string script = "python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/propsgen' --out '" +
                                   g->folder.Unix("") + "' >'" + g->folder.Unix("gen.log") + "' 2>&1";
        if (!g->folder.Run(script, 120000))
            return g;
        g->strip = g->folder.Read("strip.bin");
        g->bloat = g->folder.Read("bloat.bin");
        g->random = g->folder.Read("random.bin");
        std::ifstream names(g->folder.Win("names.txt"));
        std::string name;
        while (std::getline(names, name)) {
            const std::string path = g->folder.Win(name);
            g->nameStore.emplace_back(path.begin(), path.end());
        }
        // Pointers are taken only once nameStore is complete, because growing the vector can move
        // its strings and leave earlier pointers dangling.
        for (const std::wstring& stored : g->nameStore)
            g->nameList.push_back(stored.c_str());
        std::ifstream random(g->folder.Win("random.txt"));
        RandomProp p;
        while (random >> p.x >> p.y >> p.radius >> p.flags >> p.id)
            g->randomProps.push_back(p);
        // The exact counts matter, as tests use name 5 as the last valid index and 6 as the first
        // invalid one.
        g->ok = !g->strip.empty() && !g->bloat.empty() && g->nameList.size() == 6 && g->randomProps.size() == 3000;
        return g;
    }();
    return *s_generated;
}

using pathtest::LogLines;

// A bloated chunk read by the tests: each section's content.
struct Chunk {
    unsigned version = 0;
    std::vector<uint8_t> section[256];
    // Tells a section that is there but empty from one that is absent.
    bool present[256] = {};
};

// True only if a section with tag 255 ends exactly at size. A 5-byte header followed by 255, 0, 0,
// 0, 0 gives size 10: at goes from 5 to 10 and matches. On false, the chunk may already hold the
// sections read so far. A repeated tag replaces the earlier content.
inline bool ReadChunk(const uint8_t* data, size_t size, Chunk* chunk) {
    if (size < 5)
        return false;
    chunk->version = data[4];
    size_t at = 5;
    while (at + 5 <= size) {
        const unsigned tag = data[at];
        const uint32_t length = LeGet32(data + at + 1);
        if (at + 5 + length > size)
            return false;
        chunk->section[tag].assign(data + at + 5, data + at + 5 + length);
        chunk->present[tag] = true;
        at += 5 + length;
        if (tag == 255)
            return at == size;
    }
    return false;
}

// Reads four little-endian bytes as the bits of a float. There is no range check, so at + 4 must
// lie within bytes.
inline float F32(const std::vector<uint8_t>& bytes, size_t at) {
    return MathBitsFloat(LeGet32(&bytes[at]));
}

}  // namespace propstest
