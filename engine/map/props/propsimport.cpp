// The import of a bloated props chunk. Every count, index and length comes
// from outside and is checked against the data and the arrays it names; a
// damaged chunk is refused with a log line and the partial prop set freed.
#include <memory>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/map/props/propsint.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msput.h"

namespace {

// Reads a props chunk section by section into a new prop set. PropsImport creates the set empty
// and runs the steps in the chunk's order; they share one Reader, whose cursor each step leaves at
// the start of the next section. The placements must come first, because the id and texture
// sections name props by index. The first step to fail ends the chain, and PropsImport then
// destroys the set and returns null.
struct Reader {
    const uint8_t* cursor;
    const uint8_t* end;
    Props* props;
    const PropsNames* names;
    bool keepCollision;
};

// Returns false in every case, so a step can log and refuse in one statement.
bool Fail(const char* what) {
    LogPrintf(LOG_ERROR, L"Props: damaged chunk (%hs)", what);
    return false;
}

// The content of the next section, which must have the tag.
bool Section(Reader* r, unsigned tag, const uint8_t** content, unsigned* length) {
    if (!MsChunkRead(MAP_STAGE_BLOAT, &r->cursor, r->end, tag, length))
        return false;
    *content = r->cursor;
    // Passes over the whole section at once, so a step may leave part of it unread without
    // upsetting the next one.
    r->cursor += *length;
    return true;
}

bool StepHeader(Reader* r) {
    // Four bytes of magic and one of version; the length is tested first so that none of them is
    // read past the end.
    if (r->end - r->cursor < 5 || LeGet32(r->cursor) != PROPS_MAGIC ||
        (r->cursor[4] != PROPS_VERSION_WRITTEN && r->cursor[4] != PROPS_VERSION_LATEST))
        return Fail("header");
    r->cursor += 5;
    return true;
}

// Records vary in length: 48 fixed bytes, then 8 for each outline point.
bool StepPlacements(Reader* r) {
    const uint8_t* p;
    unsigned length;
    if (!Section(r, PROPS_SECTION_PLACEMENTS, &p, &length) || length < 2)
        return Fail("placement section");
    const uint8_t* end = p + length;
    const unsigned count = LeGet16(p);
    p += 2;
    // Every placement takes its bytes of the section: a count past them sizes nothing.
    if (count > (size_t)(end - p) / PROPS_PLACEMENT_BYTES)
        return Fail("placement count past its section");
    Props* props = r->props;
    // Takes the place of the empty pool from PropsCreate, which is sound only because no prop
    // exists yet.
    props->pool.reset(new PropsProp[count]);
    props->poolCount = count;
    props->propArray.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        // The count check above ignores outlines. In a section of 100 bytes two placements pass
        // it, 98 / 48 being 2, but one outline point on the first leaves 42 bytes for the second.
        if (end - p < (ptrdiff_t)PROPS_PLACEMENT_BYTES)
            return Fail("placement past its section");
        PropsPlacement placement;
        placement.nameIndex = LeGet16(p);
        for (unsigned k = 0; k < 3; ++k) {
            placement.position[k] = MsGetF32(p + 2 + 4 * k);
            placement.up[k] = MsGetF32(p + 14 + 4 * k);
            placement.forward[k] = MsGetF32(p + 26 + 4 * k);
        }
        placement.scale = MsGetF32(p + 38);
        placement.radius = MsGetF32(p + 42);
        placement.flags = p[46];
        placement.outlineCount = p[47];
        p += PROPS_PLACEMENT_BYTES;
        // Has to come before PropsCreateProp, whose argument indexes the name list with it.
        if (placement.nameIndex >= r->names->count)
            return Fail("model name index");
        if (!PropsPlacementIsUsable(placement))
            return Fail("placement values");
        const unsigned points = placement.outlineCount;
        if ((size_t)(end - p) < 8u * points)
            return Fail("outline past its section");
        PropsProp* prop = PropsCreateProp(props, i, r->names->names[placement.nameIndex], placement);
        if (points) {
            prop->outlineCount = points;
            // Counted in points, not floats, and taken before this outline is added: with 6 floats
            // stored, the next outline starts at 3.
            prop->outlineStart = (unsigned)props->vertices.size() / 2;
            for (unsigned k = 0; k < 2 * points; ++k)
                props->vertices.push_back(MsGetF32(p + 4 * k));
            p += 8 * points;
        }
    }
    return true;
}

// A counted section of records, each handed to keep when asked.
template <class KEEP>
bool StepRecords(Reader* r, unsigned tag, unsigned recordBytes, KEEP keep) {
    const uint8_t* p;
    unsigned length;
    // The length test comes first, as it guards both the read of the count and the unsigned
    // subtraction. Dividing the space, and not multiplying the count, keeps a huge count from
    // overflowing.
    if (!Section(r, tag, &p, &length) || length < 4 || LeGet32(p) > (length - 4) / recordBytes)
        return Fail("collision data section");
    const unsigned count = LeGet32(p);
    // An unwanted section is still checked and passed over, so a damaged one refuses the chunk
    // either way.
    if (!r->keepCollision)
        return true;
    for (unsigned i = 0; i < count; ++i)
        keep(p + 4 + i * recordBytes);
    return true;
}

bool StepIds(Reader* r) {
    const uint8_t* p;
    unsigned length;
    // Two bytes of count, then 4 for each record: a length of 10 allows at most 2.
    if (!Section(r, PROPS_SECTION_IDS, &p, &length) || length < 2 || LeGet16(p) > (length - 2) / 4)
        return Fail("id section");
    Props* props = r->props;
    const unsigned count = LeGet16(p);
    // Checks every record before any prop is changed, so the loop below can index propArray
    // freely.
    if (!PropsPairsNameProps(p + 2, count, 2, (unsigned)props->propArray.size()))
        return Fail("id of no prop");
    props->ids.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t id = LeGet16(p + 2 + 4 * i), propIndex = LeGet16(p + 4 + 4 * i);
        props->ids.push_back(PropsIdRecord{id, propIndex});
        props->idIndex.emplace(id, i);  // the first record keeps an id
        PropsProp* prop = props->propArray[propIndex];
        // Here the last record wins, unlike in idIndex: a prop named by two records reports the
        // later id, though both ids lead to it.
        prop->idRecord = (int)i;
        // A prop with an id also becomes immediate, unless its own flags ask to be left alone.
        if (!(prop->flags & PROPS_FLAG_KEEP_ID_FLAG))
            prop->flags |= PROPS_FLAG_IMMEDIATE;
    }
    return true;
}

bool StepTextures(Reader* r) {
    unsigned tag, length;
    // Looks ahead through a copy of the cursor, so when another section follows the reader has not
    // moved and the end section can still be read.
    const uint8_t* at = r->cursor;
    if (!MsChunkReadAny(MAP_STAGE_BLOAT, &at, r->end, &tag, &length) || tag != PROPS_SECTION_TEXTURES)
        return true;  // the section is optional
    const uint8_t* p;
    // The first byte must be 0; the count sits at offset 1 and the records start at 3.
    if (!Section(r, PROPS_SECTION_TEXTURES, &p, &length) || length < 3 || p[0] || LeGet16(p + 1) > (length - 3) / 4)
        return Fail("texture section");
    const unsigned count = LeGet16(p + 1);
    if (!PropsPairsNameProps(p + 3, count, 0, (unsigned)r->props->propArray.size()))
        return Fail("texture of no prop");
    for (unsigned i = 0; i < count; ++i) {
        const unsigned propIndex = LeGet16(p + 3 + 4 * i), nameIndex = LeGet16(p + 5 + 4 * i);
        // A name index past the list does not refuse the chunk, as it would in a placement.
        r->props->propArray[propIndex]->textureName =
            nameIndex < r->names->count ? r->names->names[nameIndex] : L"";
    }
    return true;
}

// Reads 24 bytes at fixed offsets, while the step between records is sizeof(PropsCollisionPoint);
// a change to that struct must keep the two equal.
PropsCollisionPoint ReadPoint(const uint8_t* p) {
    return PropsCollisionPoint{MsGetF32(p),     MsGetF32(p + 4),     MsGetF32(p + 8), LeGet32(p + 12),
                               LeGet32(p + 16), (uint16_t)LeGet16(p + 20), (uint16_t)LeGet16(p + 22)};
}

}  // namespace

// The caller owns the result and frees it with PropsDestroy.
Props* PropsImport(unsigned dataBytes, const void* data, const float mapRect[4], const PropsNames& names,
                   bool keepCollision) {
    ASSERT_TEXT(dataBytes, "dataBytes");
    ASSERT_TEXT(data, "data");
    // Tested here because PropsCreate only asserts it, and the rectangle comes from the caller.
    if (!PropsRectIsUsable(mapRect)) {
        LogPrintf(LOG_ERROR, L"Props: map rectangle (%g, %g, %g, %g) out of range", mapRect[0], mapRect[1],
                  mapRect[2], mapRect[3]);
        return nullptr;
    }
    Reader r{(const uint8_t*)data, (const uint8_t*)data + dataBytes, PropsCreate(mapRect, 0), &names, keepCollision};
    Props* props = r.props;
    // The && chain fixes the order of the sections and skips the rest after a failure.
    const bool ok =
        StepHeader(&r) && StepPlacements(&r) &&
        StepRecords(&r, PROPS_SECTION_COLLISION, sizeof(PropsCollisionPoint),
                    [props](const uint8_t* p) { props->collision.push_back(ReadPoint(p)); }) &&
        StepRecords(&r, PROPS_SECTION_PATHABLE, 2,
                    [props](const uint8_t* p) { props->pathable.push_back((uint16_t)LeGet16(p)); }) &&
        StepRecords(&r, PROPS_SECTION_PORTALS, 8,
                    [props](const uint8_t* p) {
                        // Portal points are stored flat, two floats each, so 3 records add 6
                        // floats.
                        props->portalPoints.push_back(MsGetF32(p));
                        props->portalPoints.push_back(MsGetF32(p + 4));
                    }) &&
        StepIds(&r) && StepTextures(&r) &&
        (MsChunkRead(MAP_STAGE_BLOAT, &r.cursor, r.end, PROPS_SECTION_END, nullptr) || Fail("end section"));
    if (!ok) {
        PropsDestroy(props);
        return nullptr;
    }
    return props;
}
