// The import of a bloated zone chunk: definitions with their model names from
// the part's file-name list, the ground-cover texture list, the zones and
// their masks. Every count, index, offset and value comes from outside and
// is checked before use; a damaged chunk is refused with a log line and the
// partial object freed.
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/zones/znint.h"
#include "engine/map/zones/znread.h"

namespace {

// Reads the chunk as a header and five sections in fixed order: definitions, textures, zones,
// masks and an end mark. ZnLoad runs the steps in that order, stops at the first that returns
// false, and each step adds to the one Zones object. The order matters: texture entries index the
// model names gathered from the definitions, zones look up definitions by id, and mask ranges are
// checked for zones already created. The reader r moves from section to section, while nextName
// moves along the name list, one name per model.
struct Import {
    Zones* zones;
    ZnReader r;
    const wchar_t* nextName;  // the file-name list's next name; an empty one ends it

    bool Fail(const char what[]) {
        LogPrintf(LOG_ERROR, "Zones: damaged chunk (%s)", what);
        return false;
    }

    // The content of the next section, which must have the tag.
    bool Section(unsigned tag, ZnReader* content) {
        unsigned length;
        // MsChunkRead gets r.at by address; the lines below take it as the start of the content
        // and rely on length not reaching past r.end.
        if (!MsChunkRead(MAP_STAGE_BLOAT, &r.at, r.end, tag, &length))
            return false;
        *content = ZnReader{r.at, r.at + length};
        r.at += length;
        return true;
    }

    bool Header() {
        uint32_t magic, version;
        return (r.U32(&magic) && r.U32(&version) && magic == ZONE_CHUNK_MAGIC && version == ZONE_CHUNK_VERSION) ||
               Fail("header");
    }

    // Null for a null list or at its end. For the names a and bc the offsets taken are 0 and 2;
    // the next, 5, is the empty name, where the pointer stays.
    const wchar_t* TakeName() {
        if (!nextName || !*nextName)
            return nullptr;
        const wchar_t* name = nextName;
        nextName += StrLen(name) + 1;
        return name;
    }

    bool Layers(ZnReader* c, unsigned layerCount, unsigned modelCount, TArray<ZoneLayerDesc>* layers) {
        const uint8_t* p = c->Take((uint64_t)layerCount * ZONE_LAYER_BYTES);
        if (!p)
            return false;
        // The data runs array by array, not layer by layer. With 2 layers the floats start at byte
        // 8, the patterns at 40 and the model counts at 42, 50 bytes in all.
        const uint8_t* fade = p;
        const uint8_t* floats = fade + 4 * layerCount;  // spacing, radius, density, scale: one array each
        const uint8_t* pattern = floats + 16 * layerCount;
        const uint8_t* counts = pattern + layerCount;
        layers->SetCountExact(layerCount);
        unsigned total = 0;
        for (unsigned i = 0; i < layerCount; ++i) {
            ZoneLayerDesc& d = (*layers)[i];
            d.fadeClass = LeGet32(fade + 4 * i);
            d.spacing = ZnGetF32(floats + 4 * i);
            d.radius = ZnGetF32(floats + 4 * (layerCount + i));
            d.density = ZnGetF32(floats + 4 * (2 * layerCount + i));
            d.scale = ZnGetF32(floats + 4 * (3 * layerCount + i));
            d.pattern = pattern[i];
            d.modelCount = LeGet32(counts + 4 * i);
            if (!std::isfinite(d.spacing) || !std::isfinite(d.radius) || !std::isfinite(d.density))
                return Fail("layer value");
            // The range is tested in negated form so that a NaN, which fails both comparisons, is
            // refused too.
            if (!(d.scale >= 0 && d.scale <= ZONE_MAX_SCALE_VARIATION))
                return Fail("scale variation");
            if (d.pattern >= ZONE_PATTERNS)
                return Fail("pattern");
            // total never exceeds modelCount, so the subtraction can't wrap: with 3 of 5 models
            // given out, a layer may claim 2.
            if (d.modelCount > ZONE_MAX_LAYER_MODELS || d.modelCount > modelCount - total)
                return Fail("layer model count");
            total += d.modelCount;
        }
        return total == modelCount || Fail("model count");
    }

    bool Definition(ZnReader* c) {
        uint32_t id, layerCount, modelCount;
        // The 64-bit sum can't wrap on huge counts. It bounds the arrays allocated below and
        // covers the weights and flags, whose Take results are used without a check.
        if (!c->U32(&id) || !c->U32(&layerCount) || !c->U32(&modelCount) ||
            (uint64_t)layerCount * ZONE_LAYER_BYTES + (uint64_t)modelCount * ZONE_MODEL_BYTES > c->Left())
            return Fail("definition");
        // ZnDefCreate only asserts that the id is free, so a repeated id must be refused here.
        if (id > ZONE_MAX_DEF_ID || ZnDefGet(&zones->defs, id))
            return Fail("definition id");
        TArray<ZoneLayerDesc> layers;
        if (!Layers(c, layerCount, modelCount, &layers))
            return false;
        TArray<float> weights;
        TArray<uint32_t> flags;
        weights.SetCountExact(modelCount);
        flags.SetCountExact(modelCount);
        const uint8_t* w = c->Take(4 * (uint64_t)modelCount);
        const uint8_t* f = c->Take(4 * (uint64_t)modelCount);
        for (unsigned i = 0; i < modelCount; ++i) {
            weights[i] = ZnGetF32(w + 4 * i);
            flags[i] = LeGet32(f + 4 * i);
            if (!std::isfinite(weights[i]))
                return Fail("weight");
        }
        TArray<const wchar_t*> names;
        for (unsigned i = 0; i < modelCount; ++i) {
            const wchar_t* name = TakeName();
            if (!name)
                return Fail("model names past the file-name list");
            names.Add(name);
        }
        const ZoneDef* def = ZnDefCreate(&zones->defs, id, nullptr, layerCount, layers.Ptr(), weights.Ptr(),
                                         flags.Ptr(), names.Ptr());
        // These point to the definition's own copies of the names and last as long as it does.
        // Numbering runs on across definitions: after one with 3 models, the next one's first
        // model is index 3 for Textures.
        for (unsigned i = 0; i < def->layerCount; ++i)
            zones->modelNames.Append(def->layers[i].names, def->layers[i].modelCount);
        return true;
    }

    bool Definitions() {
        ZnReader c;
        uint32_t count;
        if (!Section(ZONE_SECTION_DEFS, &c) || !c.U32(&count) || count > c.Left() / ZONE_DEF_FIXED_BYTES)
            return Fail("definitions");
        for (uint32_t i = 0; i < count; ++i) {
            if (!Definition(&c))
                return false;
        }
        return !c.Left() || Fail("definitions' length");
    }

    bool Textures() {
        ZnReader c;
        uint8_t count;
        // Each texture has a 4-byte index and a half-byte size code, rounded up: 3 textures need
        // 12 + 2 bytes.
        if (!Section(ZONE_SECTION_TEXTURES, &c) || !c.U8(&count) || c.Left() != 4u * count + (count + 1u) / 2)
            return Fail("texture list");
        const uint8_t* indices = c.Take(4u * count);
        const uint8_t* codes = c.Take((count + 1u) / 2);
        TArray<const wchar_t*> names;
        unsigned sizes[256][2];
        for (unsigned i = 0; i < count; ++i) {
            const uint32_t index = LeGet32(indices + 4 * i);
            if (index >= zones->modelNames.Count())
                return Fail("texture's model index");
            names.Add(zones->modelNames[index]);
            // Two codes share a byte, low half first: texture 2 has the low four bits of byte 1,
            // texture 3 the high four.
            const unsigned code = (codes[i / 2] >> (4 * (i % 2))) & 0xF;
            ZnTextureSizeOfCode(code, &sizes[i][0], &sizes[i][1]);
        }
        ZnTextureListSet(&zones->cache, count, names.Ptr(), sizes);
        return true;
    }

    bool ZoneRecord(ZnReader* c) {
        uint32_t defId, vertexCount;
        uint8_t seed;
        float height;
        // The 20 bytes are the mask offset and the four rectangle edges, so none of the reads
        // below can run short.
        if (!c->U32(&defId) || !c->U8(&seed) || !c->F32(&height) || !c->U32(&vertexCount) ||
            (uint64_t)vertexCount * 8 + 20 > c->Left())
            return Fail("zone");
        const uint8_t* v = c->Take((uint64_t)vertexCount * 8);
        uint32_t offset = 0, rect[4] = {};
        c->U32(&offset);
        for (uint32_t& edge : rect)
            c->U32(&edge);
        // The whole record has been read by now, so c stands at the next one and this zone can be
        // dropped without failing the load. Checking before the reads would misplace every later
        // record.
        if (vertexCount > ZONE_MAX_VERTICES) {
            LogPrintf(LOG_ERROR, "Zone vertex count exceeded 100");
            return true;
        }
        if (vertexCount < 3)
            return Fail("zone of fewer than 3 vertices");
        if (defId && !ZnDefGet(&zones->defs, defId))
            return Fail("zone's definition");
        TArray<ZoneVertex> vertices;
        vertices.SetCountExact(vertexCount);
        for (unsigned i = 0; i < vertexCount; ++i) {
            vertices[i] = {ZnGetF32(v + 8 * i), ZnGetF32(v + 8 * i + 4)};
            if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y))
                return Fail("zone vertex");
        }
        const int32_t maskRect[4] = {(int32_t)rect[0], (int32_t)rect[1], (int32_t)rect[2], (int32_t)rect[3]};
        // A mask byte holds four cells, so the width must be a multiple of 4: edges -2 and 6 pass,
        // 0 and 6 don't. The 64-bit subtraction keeps edges far apart from overflowing.
        if (maskRect[2] < maskRect[0] || maskRect[3] < maskRect[1] || (maskRect[2] - (int64_t)maskRect[0]) % 4)
            return Fail("mask rectangle");
        // offset widens from unsigned, so 0xFFFFFFFF arrives as 4294967295 and not as the -1 that
        // asks for a computed mask. Masks checks its range later.
        IZones::Zone* zone = ZnZoneCreate(&zones->table, &zones->defs, defId, vertexCount, vertices.Ptr(), seed,
                                          std::round(height), offset, maskRect);
        ZnZoneLink(&zones->table, zone);
        return true;
    }

    bool ZoneList() {
        ZnReader c;
        uint32_t count;
        if (!Section(ZONE_SECTION_ZONES, &c) || !c.U32(&count) || count > c.Left() / ZONE_RECORD_FIXED_BYTES)
            return Fail("zones");
        for (uint32_t i = 0; i < count; ++i) {
            if (!ZoneRecord(&c))
                return false;
        }
        ZoneTable& t = zones->table;
        t.zones.SetCountExact(t.zones.Count());
        t.vertices.SetCountExact(t.vertices.Count());
        t.nodes.SetCountExact(t.nodes.Count());
        return !c.Left() || Fail("zones' length");
    }

    // The masks come after the zones that point into them.
    bool Masks() {
        ZnReader c;
        if (!Section(ZONE_SECTION_MASKS, &c))
            return Fail("masks");
        zones->table.masks.Assign(c.at, (unsigned)c.Left());
        for (const IZones::Zone* zone : zones->table.zones) {
            // A zone at offset 100 with an 8 by 8 rectangle takes 16 bytes, so the section must
            // hold at least 116.
            if ((uint64_t)zone->maskOffset + ZnZoneMaskBytes(zone) > c.Left())
                return Fail("mask past the mask bytes");
        }
        return true;
    }

    bool End() {
        ZnReader c;
        return Section(ZONE_SECTION_END, &c) || Fail("end");
    }
};

}  // namespace

// Returns null if any step refuses the data; a length of 0 already fails at the header. filenames
// may be null only if no definition has models.
Zones* ZnLoad(const float mapRect[4], uint32_t mapFlags, unsigned bloatDataLength, const void* bloatData,
              const wchar_t* filenames) {
    ASSERT_TEXT(!bloatDataLength || bloatData, "!bloatDataLength || bloatData");
    Zones* zones = ZnZonesCreate(mapRect, mapFlags, true);
    const uint8_t* data = (const uint8_t*)bloatData;
    Import im{zones, ZnReader{data, data + bloatDataLength}, filenames};
    if (!im.Header() || !im.Definitions() || !im.Textures() || !im.ZoneList() || !im.Masks() || !im.End()) {
        ZnZonesDestroy(zones);
        return nullptr;
    }
    ZnClusterAtlasBuild(zones);
    zones->propsInvalid = true;
    return zones;
}
