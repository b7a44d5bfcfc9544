// The bloat of a stored zone chunk: definitions lose their names, heights
// their quantisation, and every zone gets the coverage mask computed from its
// polygon. Sections of the stored form are a tag alone (definitions, zones)
// or a tag and a length (the texture list and the end, copied unchanged).
#include "base/rtl/log.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msput.h"
#include "engine/map/zones/znint.h"
#include "engine/map/zones/znread.h"

namespace {

// Each section method reads at r and appends its bloated form to out, so the calls must follow the
// order of the sections in the chunk. A failure leaves partial output behind, which ZnBloat cuts
// off.
struct Bloat {
    ZnReader r;
    TArray<uint8_t>* out;
    Zones* zones;  // without definitions or level grids: the masks only

    bool Fail(const char what[]) {
        LogPrintf(LOG_ERROR, "Zones: damaged stored chunk (%s)", what);
        return false;
    }

    // Consumes the byte even when it does not match, so a caller cannot try another tag
    // afterwards; both callers give up.
    bool Tag(unsigned tag) {
        uint8_t found;
        return r.U8(&found) && found == tag;
    }

    // A section with a length, copied whole.
    bool Copy(unsigned tag) {
        // Taken before MsChunkRead moves r.at, so that the append below covers the tag and length
        // as well as the contents. A failure is not logged here; ZnBloat names the section.
        const uint8_t* start = r.at;
        unsigned length;
        if (!MsChunkRead(MAP_STAGE_BLOAT, &r.at, r.end, tag, &length))
            return false;
        r.at += length;
        out->Append(start, (unsigned)(r.at - start));
        return true;
    }

    bool Header() {
        uint32_t magic;
        uint8_t version;
        // The stored version is one byte but is written back as 32 bits: 5 header bytes become 8.
        if (!r.U32(&magic) || !r.U8(&version) || magic != ZONE_CHUNK_MAGIC || version != ZONE_CHUNK_VERSION)
            return Fail("header");
        MsPut32(out, ZONE_CHUNK_MAGIC);
        MsPut32(out, ZONE_CHUNK_VERSION);
        return true;
    }

    bool SkipName() {
        // Reads 16-bit units up to and including the zero. A name that runs off the data ends the
        // loop through the failed read.
        for (;;) {
            uint32_t c;
            if (!r.U16(&c))
                return false;
            if (!c)
                return true;
        }
    }

    bool Definitions() {
        uint32_t count;
        if (!Tag(ZONE_SECTION_DEFS) || !r.U32(&count))
            return Fail("definitions");
        // The section's length is unknown until its records are written, so a zero goes in first
        // and is patched at the end. lengthAt is a position, not a pointer, as out grows in
        // between.
        unsigned lengthAt;
        MsChunkWrite(MAP_STAGE_BLOAT, ZONE_SECTION_DEFS, 0, &lengthAt, out);
        MsPut32(out, count);
        // count needs no check of its own: nothing is allocated from it, and the first read past
        // the data ends the loop.
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id, layerCount, modelCount;
            if (!r.U32(&id) || !SkipName() || !r.U32(&layerCount) || !r.U32(&modelCount))
                return Fail("definition");
            // In 64 bits, because counts from damaged data could wrap a 32-bit sum to a small size
            // that Take would accept.
            const uint64_t bytes = (uint64_t)layerCount * ZONE_LAYER_BYTES + (uint64_t)modelCount * ZONE_MODEL_BYTES;
            const uint8_t* body = r.Take(bytes);
            if (!body)
                return Fail("definition past the data");
            MsPut32(out, id);
            MsPut32(out, layerCount);
            MsPut32(out, modelCount);
            out->Append(body, (unsigned)bytes);
        }
        MsChunkPatchLength(MAP_STAGE_BLOAT, lengthAt, out);
        return true;
    }

    // Masks are computed cell by cell: their total is a limit of the data,
    // four times the cells of the largest map.
    uint64_t maskCells = 0;
    // Adds to a running total over the zones, so it must be called once per zone, and before the
    // mask is made, to refuse the work in time. Bounds are clipped to the map first; a zone wholly
    // outside it gives a negative w or h and adds nothing.
    bool MaskFits(const ZoneVertex* v, unsigned n) {
        float b[4];
        ZnVertexBounds(v, n, b);
        const float* m = zones->mapRect;
        const double w = (double)(b[2] < m[2] ? b[2] : m[2]) - (b[0] > m[0] ? b[0] : m[0]);
        const double h = (double)(b[3] < m[3] ? b[3] : m[3]) - (b[1] > m[1] ? b[1] : m[1]);
        if (w > 0 && h > 0)
            maskCells += (uint64_t)(w / ZONE_MASK_CELL + 5) * (uint64_t)(h / ZONE_MASK_CELL + 2);
        return maskCells <= ZONE_MAX_MASK_CELLS;
    }

    // A stored zone as the bloated record repeats it; zones too large to
    // load get no mask (the loader reads past them).
    struct Record {
        uint32_t defId;
        uint8_t seed;
        float height;
        // An index into the vertices of ZoneList, which stays valid while that array grows.
        unsigned firstVertex, vertexCount;
        const IZones::Zone* zone;
    };

    bool ZoneList() {
        uint32_t count;
        // Dividing the bytes left, rather than multiplying count, cannot overflow, and it bounds
        // the loop by the size of the data.
        if (!Tag(ZONE_SECTION_ZONES) || !r.U32(&count) || count > r.Left() / ZONE_STORED_FIXED_BYTES)
            return Fail("zones");
        TArray<Record> records;
        TArray<ZoneVertex> vertices;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t quantised;
            Record z{};
            // The product is widened first: 0x20000000 vertices times 8 would wrap to 0 in 32 bits
            // and pass. Once this holds, the Take below has its bytes.
            if (!r.U32(&z.defId) || !r.U8(&z.seed) || !r.U16(&quantised) || !r.U32(&z.vertexCount) ||
                (uint64_t)z.vertexCount * 8 > r.Left())
                return Fail("zone");
            if (z.vertexCount < 3)
                return Fail("zone of fewer than 3 vertices");
            const uint8_t* v = r.Take((uint64_t)z.vertexCount * 8);
            z.firstVertex = vertices.Count();
            for (unsigned k = 0; k < z.vertexCount; ++k) {
                const ZoneVertex p = {ZnGetF32(v + 8 * k), ZnGetF32(v + 8 * k + 4)};
                // Rejected before bounds are computed, since comparisons with a NaN are false and
                // range tests would not catch it.
                if (!std::isfinite(p.x) || !std::isfinite(p.y))
                    return Fail("zone vertex");
                vertices.Add(p);
            }
            // quantised is 0 to 65535, so heights run from ZONE_HEIGHT_BASE upwards in whole
            // steps.
            z.height = (float)quantised * ZONE_HEIGHT_STEP + ZONE_HEIGHT_BASE;
            if (z.vertexCount <= ZONE_MAX_VERTICES && !MaskFits(&vertices[z.firstVertex], z.vertexCount))
                return Fail("masks past their limit");
            if (z.vertexCount <= ZONE_MAX_VERTICES)
                z.zone = ZnZoneCreate(&zones->table, &zones->defs, 0, z.vertexCount, &vertices[z.firstVertex], z.seed,
                                      z.height, -1, nullptr);
            records.Add(z);
        }
        unsigned lengthAt;
        MsChunkWrite(MAP_STAGE_BLOAT, ZONE_SECTION_ZONES, 0, &lengthAt, out);
        MsPut32(out, count);
        // Written in a second pass, when all masks exist and masks.Count() is final.
        for (const Record& z : records) {
            MsPut32(out, z.defId);
            MsPut8(out, z.seed);
            MsPutF32(out, z.height);
            MsPut32(out, z.vertexCount);
            for (unsigned k = 0; k < z.vertexCount; ++k) {
                MsPutF32(out, vertices[z.firstVertex + k].x);
                MsPutF32(out, vertices[z.firstVertex + k].y);
            }
            // A zone without a mask gets the end of the mask data as its offset and an all-zero
            // rectangle.
            MsPut32(out, z.zone ? z.zone->maskOffset : zones->table.masks.Count());
            for (unsigned k = 0; k < 4; ++k)
                MsPut32(out, z.zone ? (uint32_t)z.zone->maskRect[k] : 0);
        }
        MsChunkPatchLength(MAP_STAGE_BLOAT, lengthAt, out);
        return true;
    }

    // Must follow ZoneList, which fills the masks and writes the offsets into them. The size is
    // known by now, so the length needs no patching.
    void Masks() {
        const TArray<uint8_t>& masks = zones->table.masks;
        MsChunkWrite(MAP_STAGE_BLOAT, ZONE_SECTION_MASKS, masks.Count(), nullptr, out);
        out->Append(masks.Ptr(), masks.Count());
    }
};

}  // namespace

bool ZnBloat(const float mapRect[4], uint32_t mapFlags, unsigned storedDataLength, const void* storedData,
             TArray<uint8_t>* out) {
    ASSERT(storedData || !storedDataLength);
    ASSERT(out);
    // Output is appended to what the caller already has in out; on failure only the part from here
    // on is removed.
    const unsigned start = out->Count();
    Zones* zones = ZnZonesCreate(mapRect, mapFlags, false);
    const uint8_t* data = (const uint8_t*)storedData;
    Bloat b{ZnReader{data, data + storedDataLength}, out, zones};
    bool ok = b.Header() && b.Definitions();
    if (ok && !b.Copy(ZONE_SECTION_TEXTURES))
        ok = b.Fail("texture list");
    ok = ok && b.ZoneList();
    if (ok) {
        b.Masks();
        if (!b.Copy(ZONE_SECTION_END))
            ok = b.Fail("end");
    }
    // Only after Masks, which copies the mask bytes out of this object; reached on failure too.
    ZnZonesDestroy(zones);
    if (!ok)
        out->Trunc(start);
    return ok;
}
