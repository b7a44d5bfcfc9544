// The values of a record: their defaults, the rows of their numbers, the pool
// their file names share and the colour conversions of the blend.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/hash.h"
#include "base/rtl/str.h"
#include "engine/map/environment/envint.h"

namespace {

// ---------------------------------------------------------------------------
// Defaults.

EnvValues MakeDefaults() {
    // Starting from zero leaves whatever is not set below, such as the record's name, at zero or
    // null.
    EnvValues v = {};
    v.groups = ENV_GROUP_ALL;
    v.clouds = {1.0f, 0.0f, 1600.0f, 4.0f, 0.5f, nullptr};
    v.post = {0.0f, 1.0f, 0.0f, 0xFFFFFF};
    v.fog = {0x608080, 5000.0f, 15000.0f, -1000.0f, -1000.0f};
    v.light = {0xC8C8FF, 0.7f, 0xFFFF80, 0.8f, 0.7853982f};
    v.sky = {1.0f, 0.0f, 0.0f, {nullptr, nullptr, nullptr}, 0.0f, 0.0f, 0.0f, nullptr};
    v.water = {1,    7,    0.0f, 1.0f, 1.0f,       1.0f,       1.0f,    1.0f,
               1.0f, 0.5f, 0.0f, 0.5f, 0xC080B0D0, 0x60808080, nullptr, nullptr};
    v.wind = {0.0f, 0.0f, 0.0f, 0.0f};
    return v;
}

// Filled during static initialisation, so static initialisers in other files cannot count on it
// being ready.
const EnvValues s_defaults = MakeDefaults();

// ---------------------------------------------------------------------------
// The numbers.

#define ENV_FIELD(group, member, kind, flags) \
    { group, (uint16_t)offsetof(EnvValues, member), kind, flags }

// Lets code walk the numbers of a record without knowing its structs. File names are absent, as
// EnvValueNames lists those. Rows without ENV_FIELD_BLENDED, such as the cloud fields, the sun
// angle and the water level, are not marked for blending. Offsets are stored in 16 bits.
const EnvField FIELDS[] = {
    ENV_FIELD(ENV_GROUP_CLOUDS, clouds.opacity, ENV_FIELD_FLOAT, 0),
    ENV_FIELD(ENV_GROUP_CLOUDS, clouds.fadeBand, ENV_FIELD_FLOAT, 0),
    ENV_FIELD(ENV_GROUP_CLOUDS, clouds.height, ENV_FIELD_FLOAT, 0),
    ENV_FIELD(ENV_GROUP_CLOUDS, clouds.tiling, ENV_FIELD_FLOAT, 0),
    ENV_FIELD(ENV_GROUP_CLOUDS, clouds.scrollSpeed, ENV_FIELD_FLOAT, 0),
    ENV_FIELD(ENV_GROUP_POST, post.bloom, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_POST, post.saturation, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_POST, post.tintAmount, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_POST, post.tintColor, ENV_FIELD_COLOR3, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_FOG, fog.color, ENV_FIELD_COLOR3, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_FOG, fog.fogStart, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_FOG, fog.fogEnd, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_FOG, fog.hazeStart, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_FOG, fog.hazeEnd, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_LIGHT, light.ambientColor, ENV_FIELD_COLOR3, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_LIGHT, light.ambientIntensity, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_LIGHT, light.sunColor, ENV_FIELD_COLOR3, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_LIGHT, light.sunIntensity, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_LIGHT, light.sunAngle, ENV_FIELD_FLOAT, 0),
    ENV_FIELD(ENV_GROUP_SKY, sky.domeScale, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_SKY, sky.hazeOffset, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_SKY, sky.hazeHeight, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_SKY, sky.scroll1, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_SKY, sky.scroll2, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_SKY, sky.sunSize, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_WATER, water.level, ENV_FIELD_FLOAT, 0),
    ENV_FIELD(ENV_GROUP_WATER, water.amplitude, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_WATER, water.noiseScale, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_WATER, water.secondScale, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_WATER, water.noiseSpeed, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_WATER, water.patternScale, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_WATER, water.patternSpeed, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_WATER, water.fresnel, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_WATER, water.specularIntensity, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_WATER, water.specularSpread, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_WATER, water.absorption, ENV_FIELD_COLOR4, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_WATER, water.color, ENV_FIELD_COLOR4, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_WIND, wind.azimuth, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_WIND, wind.elevation, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_WIND, wind.gust, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
    ENV_FIELD(ENV_GROUP_WIND, wind.speed, ENV_FIELD_FLOAT, ENV_FIELD_BLENDED),
};

#undef ENV_FIELD

// ---------------------------------------------------------------------------
// The name pool.

struct PooledName : THashKeyStr {
    // References held on the name; EnvNameRelease deletes the entry when this reaches 0.
    unsigned refs;
    THashLink link;
};

THashTable<PooledName, THashKeyStr>& Pool() {
    // Being local to the function, the pool is constructed on first use, so it works even for
    // calls made during static initialisation.
    static HASHTABLE_DECLARE(PooledName, THashKeyStr, link) s_pool;
    return s_pool;
}

// The hash must be the one EnvNameIntern inserts with, or pooled names would not be found.
PooledName* FindPooled(const wchar_t* name) {
    return Pool().Find(THashKeyStr(name), StrHashI(name));
}

// Rounds to the nearest byte, halves upwards: 127.5 gives 128. A value of 255.5 would become 256
// and wrap to 0, which is why the callers assert a limit below it.
uint8_t ColorByte(float value) {
    return (uint8_t)std::lround(value);
}

}  // namespace

const EnvValues& EnvDefaultValues() {
    return s_defaults;
}

const EnvField* EnvFields(unsigned* count) {
    *count = (unsigned)std::size(FIELDS);
    return FIELDS;
}

// The number of floats EnvFieldGet writes and EnvFieldSet reads for this field.
unsigned EnvFieldWidth(const EnvField& field) {
    return field.kind == ENV_FIELD_FLOAT ? 1 : field.kind == ENV_FIELD_COLOR3 ? 3 : 4;
}

// Unpacks a field to floats so that numbers and colours can be handled alike. Entries of out
// beyond the field's width are left as they were.
void EnvFieldGet(const EnvValues& values, const EnvField& field, float out[4]) {
    const uint8_t* at = (const uint8_t*)&values + field.offset;
    if (field.kind == ENV_FIELD_FLOAT) {
        memcpy(out, at, sizeof(float));
        return;
    }
    uint32_t word;
    memcpy(&word, at, sizeof(word));
    // The lowest byte, blue, comes first: 0x608080 gives 128, 128, 96.
    for (unsigned i = 0; i < EnvFieldWidth(field); ++i)
        out[i] = (float)(word >> (8 * i) & 0xFF);
}

void EnvFieldSet(EnvValues* values, const EnvField& field, const float in[4]) {
    uint8_t* at = (uint8_t*)values + field.offset;
    if (field.kind == ENV_FIELD_FLOAT) {
        memcpy(at, in, sizeof(float));
        return;
    }
    // A three-channel colour is stored as a whole word, so its top byte becomes 0 whatever it held
    // before.
    const uint32_t word = field.kind == ENV_FIELD_COLOR3 ? EnvColorFromFloats(in) : EnvColorFromFloats4(in);
    memcpy(at, &word, sizeof(word));
}

uint32_t EnvColorFromFloats(const float color[3]) {
    ASSERT_TEXT(color[0] < 255.5f, "color.b < 255.5");
    ASSERT_TEXT(color[1] < 255.5f, "color.g < 255.5");
    ASSERT_TEXT(color[2] < 255.5f, "color.r < 255.5");
    return ColorByte(color[0]) | ColorByte(color[1]) << 8 | (uint32_t)ColorByte(color[2]) << 16;
}

uint32_t EnvColorFromFloats4(const float color[4]) {
    ASSERT_TEXT(color[3] < 255.5f, "color.a < 255.5");
    // The cast matters: a byte of 128 or more shifted by 24 as a plain int would reach the sign
    // bit.
    return EnvColorFromFloats(color) | (uint32_t)ColorByte(color[3]) << 24;
}

// Hands out the addresses of the name fields, so callers can replace the names as well as read
// them. A new name field must be added here, or its references are not counted by EnvRecordAddRef
// and EnvRecordRelease.
void EnvValueNames(EnvValues* values, const wchar_t** names[ENV_NAMES]) {
    const wchar_t** slots[ENV_NAMES] = {
        &values->clouds.texture, &values->name,           &values->sky.layer[0],  &values->sky.layer[1],
        &values->sky.layer[2],   &values->sky.sunTexture, &values->water.pattern, &values->water.perturbation};
    // The size is taken from slots because names, as a parameter, is just a pointer.
    memcpy(names, slots, sizeof(slots));
}

// Returns the pooled copy and takes one reference on it, to be given back with EnvNameRelease.
// Null and empty names give null and take no reference. The pointer stays the same while any
// reference is held.
const wchar_t* EnvNameIntern(const wchar_t name[]) {
    if (!name || !name[0])
        return nullptr;
    PooledName* pooled = FindPooled(name);
    if (!pooled) {
        pooled = new PooledName;
        pooled->SetStringCopy(name);
        // Starts at 0 because the increment below counts the first reference too.
        pooled->refs = 0;
        Pool().Insert(pooled, StrHashI(name));
    }
    ++pooled->refs;
    return pooled->GetString();
}

void EnvNameRelease(const wchar_t* name) {
    if (!name)
        return;
    PooledName* pooled = FindPooled(name);
    // Equal text is not enough: the caller must pass the very pointer EnvNameIntern returned.
    ASSERT_TEXT(pooled && pooled->GetString() == name, "pooled name");
    ASSERT(pooled->refs);
    if (--pooled->refs)
        return;
    // The entry has to leave the table before it is deleted. After the last release the name must
    // not be read again.
    Pool().Unlink(pooled);
    delete pooled;
}

// For values copied from another record: takes a reference of their own on each name. The names
// must be pooled already, since the pointer EnvNameIntern returns is not stored.
void EnvRecordAddRef(EnvValues* values) {
    const wchar_t** names[ENV_NAMES];
    EnvValueNames(values, names);
    for (const wchar_t** name : names)
        if (*name)
            EnvNameIntern(*name);
}

// Gives back one reference for each name but leaves the pointers in place, so the values must not
// be released twice or have their names read afterwards.
void EnvRecordRelease(EnvValues* values) {
    const wchar_t** names[ENV_NAMES];
    EnvValueNames(values, names);
    for (const wchar_t** name : names)
        EnvNameRelease(*name);
}
