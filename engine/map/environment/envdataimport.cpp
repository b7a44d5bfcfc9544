// The environment chunk: value tables of the eight groups, the global record,
// the regions, their tags and polygons. Sections open with a tag byte alone,
// whatever the map's stage. Every section but the polygons must be there, in
// order, and the end section must follow the last; any index that names no
// table entry, file name, region or point refuses the whole chunk.
#include <cmath>
#include <cstring>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/map/environment/envint.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msput.h"

namespace {

// Decodes a binary chunk into a new Environment in one forward pass. The value tables come first
// and are only located, not decoded; each record then picks one entry from every table by index,
// and its values are unpacked at that point. The order matters: regions start from the global
// values, and tags and polygons refer to regions already read. One cursor is shared by all the
// steps, and bytes are checked against the end before they are read. The first failure logs its
// reason and ends the import, and EnvImport frees the partly filled environment.
const uint32_t MAGIC = 0x92991030;
const uint32_t VERSION = 16;
const unsigned HEADER_BYTES = 8;
const unsigned NO_NAME = 0xFFFF;
const unsigned GLOBAL_INDEX = 0xFFFF;
const float TWO_PI = 6.2831855f;
const float HALF_PI = 1.5707964f;
// Polygon points lie within the reach of the chunk's integer coordinates.
const float POINT_LIMIT = 2147483648.0f;

// The first eight tags double as table numbers: ReadTable passes its index as the tag, and
// ENTRY_BYTES, GROUP_BITS and the indices at the start of each record follow the same order.
enum ETag {
    TAG_CLOUDS,
    TAG_POST,
    TAG_FOG,
    TAG_LIGHT,
    TAG_NAME,
    TAG_SKY,
    TAG_WATER,
    TAG_WIND,
    TAG_GLOBAL = 8,
    TAG_REGIONS = 9,
    TAG_TAGS = 11,
    TAG_POLYGONS = 12,
    TAG_END = 255,
};
const unsigned TABLES = 8;
// The global record is eight 16-bit indices and a sun angle byte, 17 in all. A region is the same
// eight indices and four 32-bit numbers, 32 in all. A tag is its value, a record index and a flag
// byte.
const unsigned GLOBAL_BYTES = 17, REGION_BYTES = 32, TAG_BYTES = 5, POINT_BYTES = 8, POLYGON_HEAD_BYTES = 3;
// Entry sizes by table; the sky's grows by the haze offset from minor version 1.
const unsigned ENTRY_BYTES[TABLES] = {10, 6, 19, 8, 2, 15, 57, 4};
const uint32_t GROUP_BITS[TABLES] = {ENV_GROUP_CLOUDS, ENV_GROUP_POST, ENV_GROUP_FOG,   ENV_GROUP_LIGHT,
                                     ENV_GROUP_NAME,   ENV_GROUP_SKY,  ENV_GROUP_WATER, ENV_GROUP_WIND};

// Points into the caller's chunk without copying, so it is good only while the import runs.
struct Table {
    const uint8_t* entries;
    unsigned count;
    unsigned entryBytes;
};

// Dividing by 256 makes 128 exactly 0.5, but 255 gives about 0.996, so 1 is never reached.
float Fraction(uint8_t value) {
    return (float)value / 256.0f;
}

float Angle(uint8_t value) {
    return (float)value * TWO_PI / 256.0f;
}

// The first byte lands lowest: bytes 0x10, 0x20, 0x30 give 0x302010, with the top byte zero.
uint32_t Color3(const uint8_t* p) {
    return p[0] | p[1] << 8 | (uint32_t)p[2] << 16;
}

class CImport {
public:
    CImport(const uint8_t* data, unsigned bytes, const wchar_t* names, Environment* env)
        : m_cursor(data), m_end(data + bytes), m_env(env) {
        // The names lie one after another, each with its own terminator, and an empty one ends the
        // list. A null list leaves no names, so any index but NO_NAME is then refused. Only
        // pointers are kept here; Record interns the names that are used.
        for (const wchar_t* name = names; name && *name; name += StrLen(name) + 1)
            m_names.Add(name);
    }

    bool Read() {
        if ((size_t)(m_end - m_cursor) < HEADER_BYTES)
            return Fail("too short");
        // The low half of the second word is the version and the high half the minor version:
        // 0x00010010 is version 16, minor 1. An unknown minor version is accepted.
        const uint32_t magic = LeGet32(m_cursor), version = LeGet32(m_cursor + 4);
        m_cursor += HEADER_BYTES;
        if (magic != MAGIC || (version & 0xFFFF) != VERSION)
            return Fail("bad magic or version");
        // Must be set before the tables are read, as it decides the size of a sky entry.
        m_minor = version >> 16;
        for (unsigned t = 0; t < TABLES; ++t)
            if (!ReadTable(t))
                return false;
        if (!ReadGlobal() || !ReadRegions() || !ReadTags() || !ReadPolygons())
            return false;
        if (!MsChunkRead(MAP_STAGE_STRIP, &m_cursor, m_end, TAG_END, nullptr))
            return Fail("no end section");
        return true;
    }

private:
    // Always returns false, so a check can log and leave in one return statement, or follow a
    // failed test with ||.
    bool Fail(const char why[]) {
        LogPrintf(LOG_ERROR, "Environment: chunk refused (%s)", why);
        return false;
    }

    bool Section(unsigned tag) {
        return MsChunkRead(MAP_STAGE_STRIP, &m_cursor, m_end, tag, nullptr) || Fail("missing section");
    }

    // Compares sizes rather than pointers, so no pointer past the end is ever formed; the 64-bit
    // type keeps a count times a record size from wrapping.
    bool Left(uint64_t bytes) const { return bytes <= (uint64_t)(m_end - m_cursor); }

    // A 16-bit count and that many records of the size, all before the end.
    bool Counted(unsigned recordBytes, const uint8_t** records, unsigned* count) {
        if (!Left(2))
            return Fail("short count");
        *count = LeGet16(m_cursor);
        m_cursor += 2;
        if (!Left((uint64_t)*count * recordBytes))
            return Fail("short records");
        *records = m_cursor;
        m_cursor += (size_t)*count * recordBytes;
        return true;
    }

    bool ReadTable(unsigned t) {
        Table& table = m_tables[t];
        // The comparison adds 0 or 1: a sky entry has 15 bytes at minor version 0 and 16 from 1
        // on.
        table.entryBytes = ENTRY_BYTES[t] + (t == TAG_SKY && m_minor >= 1);
        return Section(t) && Counted(table.entryBytes, &table.entries, &table.count);
    }

    // The raw name of a file-name index: null for none.
    bool Name(const uint8_t* p, const wchar_t** name) {
        const unsigned index = LeGet16(p);
        // Having no name is a success with a null result; only an index past the list is an error.
        if (index == NO_NAME) {
            *name = nullptr;
            return true;
        }
        if (index >= m_names.Count())
            return Fail("file name index out of range");
        *name = m_names[index];
        return true;
    }

    // Index 0 needs an entry like any other, so an empty table makes every record that is read
    // fail.
    bool Entry(unsigned t, unsigned index, const uint8_t** entry) {
        if (index >= m_tables[t].count)
            return Fail("group index out of range");
        *entry = m_tables[t].entries + (size_t)index * m_tables[t].entryBytes;
        return true;
    }

    bool Clouds(const uint8_t* e, EnvCloudValues* v) {
        v->opacity = Fraction(e[0]);
        v->fadeBand = Fraction(e[1]);
        v->height = (float)LeGet32(e + 2);
        // Maps the byte to 1 up to just under 16: 0 gives 1, 128 gives 8.5 and 255 about 15.94.
        v->tiling = 1.0f + (float)e[6] * 15.0f / 256.0f;
        v->scrollSpeed = Fraction(e[7]);
        return Name(e + 8, &v->texture);
    }

    static void Post(const uint8_t* e, EnvPostValues* v) {
        v->bloom = Fraction(e[0]);
        v->saturation = Fraction(e[1]);
        v->tintAmount = Fraction(e[2]);
        v->tintColor = Color3(e + 3);
    }

    static void Fog(const uint8_t* e, EnvFogValues* v) {
        v->color = Color3(e);
        v->fogStart = (float)LeGet32(e + 3);
        v->fogEnd = (float)LeGet32(e + 7);
        // The haze distances are signed and may be negative, while the fog distances above are
        // read as unsigned.
        v->hazeStart = (float)(int32_t)LeGet32(e + 11);
        v->hazeEnd = (float)(int32_t)LeGet32(e + 15);
    }

    static void Light(const uint8_t* e, EnvLightValues* v) {
        v->ambientColor = Color3(e);
        v->ambientIntensity = Fraction(e[3]);
        v->sunColor = Color3(e + 4);
        v->sunIntensity = Fraction(e[7]);
    }

    bool Sky(const uint8_t* e, EnvSkyValues* v) {
        v->domeScale = Fraction(e[0]);
        for (unsigned i = 0; i < ENV_SKY_TEXTURES; ++i)
            if (!Name(e + 1 + 2 * i, &v->layer[i]))
                return false;
        v->hazeHeight = Fraction(e[9]);
        // Moves an unsigned 16-bit number to the range from -1 to just under 1: 0 gives -1, 32768
        // gives 0 and 49152 gives 0.5.
        v->scroll1 = (float)LeGet16(e + 10) / 32768.0f - 1.0f;
        v->scroll2 = (float)LeGet16(e + 12) / 32768.0f - 1.0f;
        v->sunSize = Fraction(e[14]);
        // At minor version 0 the entry ends at byte 14, and byte 15 would already belong to the
        // next entry or section.
        v->hazeOffset = m_minor >= 1 ? Fraction(e[15]) : 0.0f;
        return Name(e + 7, &v->sunTexture);
    }

    bool Water(const uint8_t* e, EnvWaterValues* v) {
        if (e[0] > 3)
            return Fail("water kind out of range");
        v->kind = e[0];
        v->flags = LeGet32(e + 1) & 7;
        // The order here is the order in the chunk: ten 32-bit floats from byte 5 to byte 44,
        // followed by absorption at 45.
        float* floats[10] = {
            &v->level,        &v->amplitude,    &v->noiseScale, &v->secondScale,       &v->noiseSpeed,
            &v->patternScale, &v->patternSpeed, &v->fresnel,    &v->specularIntensity, &v->specularSpread};
        // One not a number would stay in the surface height for good.
        for (unsigned i = 0; i < 10; ++i)
            if (!std::isfinite(*floats[i] = MsGetF32(e + 5 + 4 * i)))
                return Fail("water value not a number");
        v->absorption = LeGet32(e + 45);
        v->color = LeGet32(e + 49);
        return Name(e + 53, &v->pattern) && Name(e + 55, &v->perturbation);
    }

    static void Wind(const uint8_t* e, EnvWindValues* v) {
        v->azimuth = Angle(e[0]);
        v->elevation = Angle(e[1]);
        // The byte covers a full turn from 0, so large angles are brought below zero: 240 is 337.5
        // degrees and becomes -22.5, while 64, a quarter turn, stays.
        if (v->elevation > HALF_PI)
            v->elevation -= TWO_PI;
        v->gust = Fraction(e[2]);
        v->speed = (float)e[3] * 1000.0f / 256.0f;
    }

    // The groups of a record from its eight indices, and its names pooled.
    bool Record(const uint8_t* p, EnvValues* v) {
        const uint8_t* e[TABLES];
        v->groups = 0;
        for (unsigned t = 0; t < TABLES; ++t) {
            const unsigned index = LeGet16(p + 2 * t);
            if (!Entry(t, index, &e[t]))
                return false;
            // Entry 0 supplies values but sets no group bit, so a record with index 0 in a table
            // is not marked as having that group.
            if (index)
                v->groups |= GROUP_BITS[t];
        }
        if (!Clouds(e[TAG_CLOUDS], &v->clouds) || !Name(e[TAG_NAME], &v->name) || !Sky(e[TAG_SKY], &v->sky) ||
            !Water(e[TAG_WATER], &v->water))
            return false;
        Post(e[TAG_POST], &v->post);
        Fog(e[TAG_FOG], &v->fog);
        Light(e[TAG_LIGHT], &v->light);
        Wind(e[TAG_WIND], &v->wind);
        // Until this step the names point into the caller's list. Interning comes last, after
        // everything that can fail, so a failed record holds no interned names from this call.
        const wchar_t** names[ENV_NAMES];
        EnvValueNames(v, names);
        for (const wchar_t** name : names)
            *name = EnvNameIntern(*name);
        return true;
    }

    bool ReadGlobal() {
        if (!Section(TAG_GLOBAL))
            return false;
        if (!Left(GLOBAL_BYTES))
            return Fail("short global record");
        EnvValues& global = m_env->global.values;
        // Works on a copy, so a failure leaves the environment's global record as it was, without
        // raw name pointers. Record does not touch the sun angle, which is why it can be set
        // beforehand.
        EnvValues read = global;
        read.light.sunAngle = Angle(m_cursor[16]);
        if (!Record(m_cursor, &read))
            return false;
        // Replaces the bits Record worked out: the global record counts for every group, even
        // where its index is 0.
        read.groups = ENV_GROUP_ALL;
        global = read;
        m_cursor += GLOBAL_BYTES;
        return true;
    }

    bool ReadRegions() {
        const uint8_t* p;
        unsigned count;
        if (!Section(TAG_REGIONS) || !Counted(REGION_BYTES, &p, &count))
            return false;
        for (unsigned i = 0; i < count; ++i, p += REGION_BYTES) {
            EnvRecord* record = new EnvRecord;
            // What Record does not set, such as the sun angle, is thereby inherited from the
            // global record, so that one must be complete by now.
            record->values = m_env->global.values;
            record->index = (int)i;
            record->tag = nullptr;
            if (!Record(p, &record->values)) {
                // The record is not in envArray yet, so freeing the environment would not reach
                // it.
                delete record;
                return false;
            }
            m_env->envArray.Add(record);
            EnvValues& v = record->values;
            v.centre[0] = (float)(int32_t)LeGet32(p + 16);
            v.centre[1] = (float)(int32_t)LeGet32(p + 20);
            // The radii become floats before they are squared: 100000 squared is 10000000000, too
            // large for 32 bits.
            const float inner = (float)LeGet32(p + 24), outer = (float)LeGet32(p + 28);
            v.innerSq = inner * inner;
            v.outerSq = outer * outer;
        }
        return true;
    }

    bool ReadTags() {
        const uint8_t* p;
        unsigned count;
        if (!Section(TAG_TAGS) || !Counted(TAG_BYTES, &p, &count))
            return false;
        const unsigned regions = m_env->envArray.Count();
        for (unsigned i = 0; i < count; ++i, p += TAG_BYTES) {
            const unsigned index = LeGet16(p + 2);
            // A 16-bit count allows region indices up to 65534, so 0xFFFF can stand for the global
            // record without hiding a region.
            if (index != GLOBAL_INDEX && index >= regions)
                return Fail("tag names no record");
            EnvTag* tag = new EnvTag;
            tag->SetValue(LeGet16(p));
            // EnvFindTag reads a negative index as the global record.
            tag->index = index == GLOBAL_INDEX ? -1 : (int)index;
            tag->flags = p[4] & ENV_TAG_NOT_BLENDED;
            // The table finds a tag by its value, and the record also points back to its tag. When
            // several tags name one record, the last one read is the one it points to.
            m_env->tags.Insert(tag, tag->GetHash());
            (tag->index < 0 ? m_env->global : *m_env->envArray[index]).tag = tag;
        }
        return true;
    }

    bool ReadPolygons() {
        // The section is optional. Any other tag leaves the cursor where it is, so Read can look
        // for the end section there; the end is tested first so that no byte beyond it is read.
        if (m_cursor == m_end || *m_cursor != TAG_POLYGONS)
            return true;
        ++m_cursor;
        if (!Left(2))
            return Fail("short count");
        const unsigned count = LeGet16(m_cursor);
        m_cursor += 2;
        for (unsigned i = 0; i < count; ++i) {
            if (!Left(POLYGON_HEAD_BYTES))
                return Fail("short polygon");
            const unsigned points = m_cursor[0], index = LeGet16(m_cursor + 1);
            m_cursor += POLYGON_HEAD_BYTES;
            // Refused here because a centroid needs at least one point.
            if (!points)
                return Fail("polygon without points");
            // GLOBAL_INDEX fails this test too, so the global record cannot be given a polygon.
            if (index >= m_env->envArray.Count())
                return Fail("polygon names no region");
            if (!Left((uint64_t)points * POINT_BYTES))
                return Fail("short polygon");
            EnvRecord* record = m_env->envArray[index];
            for (unsigned k = 0; k < points; ++k, m_cursor += POINT_BYTES) {
                const PartitionPoint point = {MsGetF32(m_cursor), MsGetF32(m_cursor + 4)};
                // Written as a negated "less than" because comparisons with a NaN are false, so a
                // NaN is refused together with values that are too large.
                if (!(std::fabs(point.x) < POINT_LIMIT && std::fabs(point.y) < POINT_LIMIT))
                    return Fail("polygon point out of range");
                record->polygon.Add(point);
            }
            PartitionPoint centre;
            // The centre and outerSq worked out from the polygon replace those of the region
            // record; innerSq keeps the value read there.
            PartitionPolygonCentroid(record->polygon, &centre, &record->values.outerSq);
            record->values.centre[0] = centre.x;
            record->values.centre[1] = centre.y;
        }
        return true;
    }

    const uint8_t* m_cursor;
    const uint8_t* m_end;
    Environment* m_env;
    TArray<const wchar_t*> m_names{16};
    unsigned m_minor = 0;
    Table m_tables[TABLES] = {};
};

}  // namespace

Environment* EnvImport(unsigned bytes, const void* data, const wchar_t* names) {
    Environment* env = EnvConstruct();
    // Null data is turned away before the reader is built. Any failure frees the environment and
    // returns null; on success the caller owns the result, and the reader with its pointers into
    // the chunk is already gone.
    if (!data || !CImport((const uint8_t*)data, bytes, names, env).Read()) {
        EnvFree(env);
        return nullptr;
    }
    return env;
}
