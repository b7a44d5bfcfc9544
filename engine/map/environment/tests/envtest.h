// Shared by the environment's tests: environment chunks written here from the
// documented layout (a second implementation of the format), with one entry
// per table of known values that a test may change.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/map/environment/envint.h"

namespace envtest {

using Bytes = std::vector<uint8_t>;

// Writes the low bytes of v, lowest first, and drops the rest: 0xC8C8FF with a count of 3 becomes
// FF C8 C8. The count may be at most 4, since a shift by 32 is undefined.
inline void Put(Bytes* out, uint32_t v, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i)
        out->push_back((uint8_t)(v >> (8 * i)));
}

// Copies the bit pattern, so a NaN or an infinity reaches the chunk unchanged.
inline void PutFloat(Bytes* out, float f) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    Put(out, bits, 4);
}

const uint16_t NO_NAME = 0xFFFF;
// The order is part of the format: Write uses each value as the table's section tag, and the
// global and region indices follow the same order.
enum { CLOUDS, POST, FOG, LIGHT, NAME, SKY, WATER, WIND, TABLES };

inline Bytes Clouds(uint8_t opacity, uint8_t fade, uint32_t height, uint8_t tiling, uint8_t scroll, uint16_t name) {
    Bytes e = {opacity, fade};
    Put(&e, height, 4);
    e.insert(e.end(), {tiling, scroll});
    Put(&e, name, 2);
    return e;
}

inline Bytes Post(uint8_t bloom, uint8_t saturation, uint8_t tint, uint8_t b, uint8_t g, uint8_t r) {
    return {bloom, saturation, tint, b, g, r};
}

// The haze distances may be negative and go out as two's complement: -500 is written 0C FE FF FF.
inline Bytes Fog(uint8_t b, uint8_t g, uint8_t r, uint32_t start, uint32_t end, int32_t hazeStart, int32_t hazeEnd) {
    Bytes e = {b, g, r};
    Put(&e, start, 4);
    Put(&e, end, 4);
    Put(&e, (uint32_t)hazeStart, 4);
    Put(&e, (uint32_t)hazeEnd, 4);
    return e;
}

// Colours are 0xRRGGBB words; three bytes of each are written, so blue comes first, as in Post.
inline Bytes Light(uint32_t ambient, uint8_t ambientIntensity, uint32_t sun, uint8_t sunIntensity) {
    Bytes e;
    Put(&e, ambient, 3);
    e.push_back(ambientIntensity);
    Put(&e, sun, 3);
    e.push_back(sunIntensity);
    return e;
}

inline Bytes Name(uint16_t name) {
    Bytes e;
    Put(&e, name, 2);
    return e;
}

// Names ramp, second, third, sun; the haze offset only with minor version 1.
inline Bytes Sky(uint8_t scale, const uint16_t names[4], uint8_t hazeHeight, uint16_t scroll1, uint16_t scroll2,
                 uint8_t sunSize, uint8_t hazeOffset, unsigned minor) {
    Bytes e = {scale};
    for (unsigned i = 0; i < 4; ++i)
        Put(&e, names[i], 2);
    e.push_back(hazeHeight);
    // 32768 stands for no scrolling: the import tests read 49152 back as 0.5 and 16384 as -0.5.
    Put(&e, scroll1, 2);
    Put(&e, scroll2, 2);
    e.push_back(sunSize);
    // An entry is 16 bytes with this byte and 15 without, so minor must agree with the version
    // Write puts in the header.
    if (minor >= 1)
        e.push_back(hazeOffset);
    return e;
}

inline Bytes Water(uint8_t kind, uint32_t flags, const float floats[10], uint32_t absorption, uint32_t color,
                   uint16_t pattern, uint16_t perturbation) {
    Bytes e = {kind};
    Put(&e, flags, 4);
    // The first float is the water level and the last the specular spread; the tests rely on both
    // places.
    for (unsigned i = 0; i < 10; ++i)
        PutFloat(&e, floats[i]);
    Put(&e, absorption, 4);
    Put(&e, color, 4);
    Put(&e, pattern, 2);
    Put(&e, perturbation, 2);
    return e;
}

// Angles count 256 to a full turn, so 64 is a quarter turn.
inline Bytes Wind(uint8_t azimuth, uint8_t elevation, uint8_t gust, uint8_t speed) {
    return {azimuth, elevation, gust, speed};
}

// One index per table in enum order, where 0 leaves the group unset. The radii are plain
// distances; the importer squares them, so 300 reads back as 90000. Written out, a region takes 32
// bytes.
struct Region {
    uint16_t indices[8];
    int32_t x, y;
    uint32_t inner, outer;
};

struct Tag {
    uint16_t tag, index;
    uint8_t flags;
};

// Several entries may name the same region; their points are then joined in order.
struct Polygon {
    uint16_t region;
    std::vector<std::pair<float, float>> points;
};

// A test changes the fields and then calls Write, which leaves them alone, so one chunk can be
// changed and written again. Nothing is checked here, which lets tests build chunks the importer
// must refuse.
struct Chunk {
    unsigned minor = 1;
    // Must fit in 16 bits, or it would run into the minor version above it.
    uint32_t lowVersion = 16;
    std::vector<Bytes> tables[TABLES];
    uint16_t global[8] = {};
    uint8_t sunAngle = 32;
    std::vector<Region> regions;
    std::vector<Tag> tags;
    std::vector<Polygon> polygons;
    bool end = true;

    // One entry a table (entry 0, the values of a group that is not set) and
    // a second of other values.
    Chunk() {
        // Name indices count from 0 into DefaultNames: 0 to 3 are the sky's names, 4 the clouds',
        // 5 and 6 the water's and 7 the extra file.
        const uint16_t noNames[4] = {NO_NAME, NO_NAME, NO_NAME, NO_NAME}, someNames[4] = {0, 1, 2, 3};
        const float still[10] = {0, 1, 1, 1, 1, 1, 1, 0.5f, 0, 0.5f};
        const float rough[10] = {40, 3, 0.5f, 0.25f, 2, 4, 0.75f, 0.6f, 0.8f, 0.1f};
        tables[CLOUDS] = {Clouds(255, 0, 1600, 51, 128, NO_NAME), Clouds(128, 64, 2000, 255, 64, 4)};
        tables[POST] = {Post(0, 255, 0, 255, 255, 255), Post(128, 64, 32, 10, 20, 30)};
        tables[FOG] = {Fog(128, 128, 96, 5000, 15000, -1000, -1000), Fog(200, 100, 50, 1000, 9000, -500, -2500)};
        tables[LIGHT] = {Light(0xC8C8FF, 179, 0xFFFF80, 204), Light(0x102030, 64, 0x405060, 230)};
        tables[NAME] = {Name(NO_NAME), Name(7)};
        tables[SKY] = {Sky(255, noNames, 0, 32768, 32768, 0, 0, minor),
                       Sky(128, someNames, 77, 49152, 16384, 51, 100, minor)};
        // The second entry's flags end in binary 101 with every higher bit set, so a reader that
        // keeps three bits gets 5.
        tables[WATER] = {Water(1, 7, still, 0xC080B0D0, 0x60808080, NO_NAME, NO_NAME),
                         Water(2, 0xFFFFFFFD, rough, 0x40102030, 0x80506070, 5, 6)};
        tables[WIND] = {Wind(0, 0, 0, 0), Wind(64, 192, 0, 128)};
    }

    // The sky table again for another minor version.
    void SetMinor(unsigned m) {
        // Setting minor alone would leave sky entries of the old size under the new version. This
        // replaces the whole sky table, so a test's own sky entries must be set afterwards.
        minor = m;
        const uint16_t noNames[4] = {NO_NAME, NO_NAME, NO_NAME, NO_NAME}, someNames[4] = {0, 1, 2, 3};
        tables[SKY] = {Sky(255, noNames, 0, 32768, 32768, 0, 0, minor),
                       Sky(128, someNames, 77, 49152, 16384, 51, 100, minor)};
    }

    Bytes Write() const {
        Bytes out;
        Put(&out, 0x92991030, 4);
        // With the defaults the word is 0x00010010, which puts the minor version in byte 6 of the
        // chunk.
        Put(&out, lowVersion | minor << 16, 4);
        for (unsigned t = 0; t < TABLES; ++t) {
            out.push_back((uint8_t)t);
            // A cleared table still writes its tag and a count of 0.
            Put(&out, (uint32_t)tables[t].size(), 2);
            // No entry length is stored, so the entries of a table must all have the size the
            // reader expects.
            for (const Bytes& e : tables[t])
                out.insert(out.end(), e.begin(), e.end());
        }
        out.push_back(8);
        for (uint16_t i : global)
            Put(&out, i, 2);
        out.push_back(sunAngle);
        out.push_back(9);
        Put(&out, (uint32_t)regions.size(), 2);
        for (const Region& r : regions) {
            for (uint16_t i : r.indices)
                Put(&out, i, 2);
            Put(&out, (uint32_t)r.x, 4);
            Put(&out, (uint32_t)r.y, 4);
            Put(&out, r.inner, 4);
            Put(&out, r.outer, 4);
        }
        out.push_back(11);
        Put(&out, (uint32_t)tags.size(), 2);
        for (const Tag& t : tags) {
            Put(&out, t.tag, 2);
            Put(&out, t.index, 2);
            out.push_back(t.flags);
        }
        // Unlike regions and tags, which are written even when empty, this section is left out
        // when there are no polygons.
        if (!polygons.empty()) {
            out.push_back(12);
            Put(&out, (uint32_t)polygons.size(), 2);
            for (const Polygon& p : polygons) {
                // The point count is a single byte ahead of the region index; 256 points would be
                // written as 0.
                out.push_back((uint8_t)p.points.size());
                Put(&out, p.region, 2);
                for (const auto& [x, y] : p.points) {
                    PutFloat(&out, x);
                    PutFloat(&out, y);
                }
            }
        }
        if (end)
            out.push_back(255);
        return out;
    }
};

// The part's file names: the list of names, each terminated, ending with an empty one.
inline std::wstring Names(std::initializer_list<const wchar_t*> names) {
    std::wstring list;
    for (const wchar_t* n : names) {
        list += n;
        // Appending a C string leaves out its terminator, so it is added by hand.
        list += L'\0';
    }
    list += L'\0';
    return list;
}

inline const std::wstring& DefaultNames() {
    // Static, so pointers from c_str() stay valid between calls. There are eight names, which
    // makes 8 the first index past the list.
    static const std::wstring s_names = Names({L"ramp.tga", L"second.tga", L"third.tga", L"sun.tga", L"clouds.tga",
                                               L"pattern.tga", L"perturb.tga", L"extra.txt"});
    return s_names;
}

// Only imports, without the setup that Load gets from EnvLoad. The caller frees a non-null result
// with EnvFree.
inline Environment* Import(const Bytes& chunk, const std::wstring& names = DefaultNames()) {
    return EnvImport((unsigned)chunk.size(), chunk.data(), names.c_str());
}

const float MAP[4] = {-6144, -6144, 6144, 6144};

// A whole environment from the chunk, set up over MAP.
inline Environment* Load(const Bytes& chunk, const std::wstring& names = DefaultNames()) {
    // The tests release this result with EnvDestroy, not EnvFree.
    return EnvLoad(MAP, (unsigned)chunk.size(), chunk.data(), names.c_str(), nullptr, nullptr);
}

// A set-up environment of the default values as edit changes them (names interned there).
template <class F>
Environment* Construct(F edit) {
    Environment* env = EnvConstruct();
    // Must come before EnvSetup, so that setup already finds the edited values.
    edit(&env->global.values);
    EnvSetup(env, MAP, nullptr, nullptr);
    return env;
}

inline Region Circle(std::initializer_list<uint16_t> indices, int32_t x, int32_t y, uint32_t inner, uint32_t outer) {
    // Indices not given stay 0, their groups unset: {0, 0, 0, 0, 0, 2} picks only sky entry 2. At
    // most eight may be given.
    Region r = {{}, x, y, inner, outer};
    unsigned i = 0;
    for (uint16_t v : indices)
        r.indices[i++] = v;
    return r;
}

}  // namespace envtest
