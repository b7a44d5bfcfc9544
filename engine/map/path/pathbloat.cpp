// The client's expansion of a stripped path chunk: the start points, every
// plane's trapezoid map built from the map's walls, the props' planes, the
// obstacle grid and the checksum of what was built.
#include <bit>

#include "base/rtl/endian.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "engine/map/path/pathint.h"
#include "engine/map/path/pathplane.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msprogress.h"

namespace {

// The run of records of one plane from *cursor on.
template <class T, class F>
unsigned Run(const TArray<T>& records, unsigned* cursor, unsigned plane, F planeOf) {
    // The cursor ends one past the run, so its length is the new cursor less the returned index.
    // Records must be sorted by plane: for planes 0, 0, 1, plane 0 gives index 0 and cursor 2,
    // then plane 1 gives index 2 and cursor 3. A plane without records returns the unmoved cursor,
    // an empty run.
    const unsigned first = *cursor;
    while (*cursor < records.Count() && (unsigned)planeOf(records[*cursor]) == plane)
        ++*cursor;
    return first;
}

void PutBytes(TArray<uint8_t>* out, const void* data, unsigned bytes) {
    out->Append((const uint8_t*)data, bytes);
}

void Put16(TArray<uint8_t>* out, uint32_t value) {
    uint8_t bytes[2];
    LePut16(bytes, value);
    PutBytes(out, bytes, 2);
}

void Put32(TArray<uint8_t>* out, uint32_t value) {
    uint8_t bytes[4];
    LePut32(bytes, value);
    PutBytes(out, bytes, 4);
}

// The CRC-32 of a section's content, from just after its length field.
unsigned SectionCrc(const TArray<uint8_t>& out, unsigned lengthAt) {
    // The CRC runs to the end of out, so it must be taken before the next section is appended.
    return Crc32(0, out.Ptr() + lengthAt + 4, out.Count() - lengthAt - 4);
}

// On success content points into the stripped buffer itself and the cursor stands just past those
// bytes. A caller with content of variable size asks for the fixed part first and then moves the
// cursor on itself.
bool ReadStripped(const uint8_t** cursor, const uint8_t* end, unsigned tag, unsigned bytes, const uint8_t** content) {
    if (!MsChunkRead(MAP_STAGE_STRIP, cursor, end, tag, nullptr) || (size_t)(end - *cursor) < bytes)
        return false;
    *content = *cursor;
    *cursor += bytes;
    return true;
}

}  // namespace

bool PathBuildMaps(const PathGathered& gathered, MsProgress* progress, TArray<uint8_t>* out) {
    // An offset and not a pointer, because out can move in memory while the planes are appended.
    // The zero written here is replaced once the number of finished planes is known.
    const unsigned countAt = out->Count();
    Put32(out, 0);
    PathPortalRanges ranges;
    CPathPortalPairs pairs;
    unsigned segmentAt = 0, linkAt = 0, seedAt = 0;
    unsigned planes = 0;
    // Planes run up to the last one with walls: a link leads into one of them.
    const unsigned last = gathered.segments.Count() ? gathered.segments.Top()->map : 0;
    for (const PathLink& link : gathered.links) {
        if (link.otherPlane > last) {
            PathLogAt(LOG_ERROR, "Path: a link of map index %u leads to map index %u, past the last built (%u)",
                      link.plane, link.otherPlane, last);
            return false;  // none built: the count stays 0
        }
    }
    bool ok = true;
    // The loop needs no upper bound: each pass takes at least one segment or breaks. With walls on
    // planes 0 and 2 only, plane 0 is built, plane 1 has an empty run and the build stops with a
    // count of 1.
    for (unsigned plane = 0;; ++plane) {
        const unsigned segments = Run(gathered.segments, &segmentAt, plane, [](const PathSegment& s) { return s.map; });
        const unsigned links = Run(gathered.links, &linkAt, plane, [](const PathLink& l) { return l.plane; });
        const unsigned seeds = Run(gathered.seeds, &seedAt, plane, [](const PathBuildSeed& s) { return s.plane; });
        // A plane needs walls: none at all, or none between planes that have
        // them, is damaged data.
        if (segments == segmentAt) {
            PathLogAt(LOG_ERROR, "Path: map index %u has no walls", plane);
            ok = false;
            break;
        }
        // The ground takes the whole range: the props' planes are small.
        MsProgressBegin(progress, plane == 0 ? 1.0f : 0.0f);
        // The same ranges and pairs go to each plane's build, so what one plane leaves in them is
        // there for the planes after it. That makes the ascending order part of the contract.
        const bool built = PathBuildPlane(plane, segmentAt - segments, gathered.segments.Ptr() + segments,
                                          linkAt - links, gathered.links.Ptr() + links, seedAt - seeds,
                                          gathered.seeds.Ptr() + seeds, &ranges, &pairs, progress, out);
        if (built)
            MsProgressEnd(progress);
        else
            MsProgressCancel(progress);
        if (!built) {
            PathLogAt(LOG_ERROR, "Failed to build path map for map index %d", plane);
            ok = false;
            break;
        }
        ++planes;
        if (segmentAt == gathered.segments.Count())
            break;
    }
    // Reached after a failed plane as well, so the count names just the planes that were finished.
    LePut32(out->Ptr() + countAt, planes);
    // Checked even when each plane built: 4 pathable props with 3 planes is a failure.
    if (planes < gathered.pathableProps.Count()) {
        PathLogAt(LOG_ERROR,
                  "This map has %u pathable props but only %u pathing maps were built. This can happen when there "
                  "are props that have nothing but degenerate pathing segments. Check for props that have been "
                  "placed in ways that would invalidate their pathing.  For example a horizontal walkable plane "
                  "that has been rotated making it vertical would cause this error.Check MapEdit.log for the "
                  "locations of the degenerate pathing data.",
                  gathered.pathableProps.Count(), planes);
        ok = false;
    }
    return ok;
}

namespace {

// The steps of the bloat; each false ends it with failure.
struct Bloat {
    // The input is held by reference and the data by pointer, so both must outlive this object.
    // The steps share one read cursor and append to one output, which fixes their order as that of
    // the sections in both chunks.
    Bloat(const PathBloatInput& input, const void* data, unsigned bytes, MsProgress* progress, TArray<uint8_t>* out)
        : input(input), cursor((const uint8_t*)data), end((const uint8_t*)data + bytes), progress(progress), out(out) {}

    const PathBloatInput& input;
    const uint8_t* cursor;
    const uint8_t* end;
    MsProgress* progress;
    TArray<uint8_t>* out;
    // The XOR of the CRCs of the planes and obstacles sections, complete once both have been
    // written.
    unsigned checksum = 0;
    // Flat x, y pairs: point i is at 2 * i and 2 * i + 1, and the number of points is Count() / 2.
    TArray<float> startPoints{16};
    PathGathered gathered;

    bool Header() {
        // The stripped header is 9 bytes: magic in 4, version in 1, sequence in 4. The length is
        // tested first so that the reads after it stay inside the data. The output widens the
        // version to 32 bits and so takes 12 bytes.
        if (end - cursor < 9 || LeGet32(cursor) != PATH_MAGIC || cursor[4] != PATH_VERSION ||
            LeGet32(cursor + 5) == PATH_SEQUENCE_FAST_SAVE)
            return false;
        Put32(out, PATH_MAGIC);
        Put32(out, PATH_VERSION);
        Put32(out, LeGet32(cursor + 5));
        cursor += 9;
        return true;
    }

    bool StartPoints() {
        const uint8_t* p;
        // Just the 2-byte count is asked for, since the size of the points is not known before it
        // is read. The points are then checked against what remains.
        if (!ReadStripped(&cursor, end, PATH_SECTION_START_POINTS, 2, &p))
            return false;
        const unsigned count = LeGet16(p);
        if ((size_t)(end - cursor) < 8 * (size_t)count)
            return false;
        MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_START_POINTS, 2 + 8 * count, nullptr, out);
        // The points directly follow the count in the input, so one copy takes both: 3 points make
        // 2 + 24 = 26 bytes.
        PutBytes(out, p, 2 + 8 * count);
        startPoints.SetCount(2 * count);
        for (unsigned i = 0; i < 2 * count; ++i)
            startPoints[i] = std::bit_cast<float>(LeGet32(cursor + 4 * i));
        cursor += 8 * count;
        return true;
    }

    bool Gather() {
        MsProgressBegin(progress, 0.2f);
        // The order matters to PathBuildMaps, which needs records sorted by plane. Start seeds and
        // terrain walls belong to plane 0 and go in ahead of the collision data. The terrain flood
        // also shuffles the segment array, which would mix the planes if collision segments were
        // already in it.
        bool ok = PathGatherStartSeeds(startPoints.Count() / 2, startPoints.Ptr(), &gathered.seeds);
        // Without heights the walls of plane 0 have to come from the collision records, or the
        // plane build fails at its first plane.
        if (ok && input.heights) {
            const PathFloodInput flood{input.mapWord,          input.heightCols,  input.heightRows,
                                       input.heights,          input.rect.x0,     input.rect.y1,
                                       startPoints.Count() / 2, startPoints.Ptr(), input.portalPointCount,
                                       input.portalPoints};
            ok = PathFloodTerrain(flood, &gathered.segments);
        }
        ok = ok && PathGatherCollision(input.collisionCount, input.collision, &gathered);
        gathered.pathableProps.Append(input.pathableProps, input.pathablePropCount);
        MsProgressEnd(progress);
        return ok;
    }

    bool Planes() {
        unsigned lengthAt;
        // The length is not known yet; it is written as 0 and patched through lengthAt when the
        // content is done.
        MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_PLANES, 0, &lengthAt, out);
        MsProgressBegin(progress, 0.8f);
        const bool ok = PathBuildMaps(gathered, progress, out);
        MsProgressEnd(progress);
        // Taken after PathBuildMaps has patched its plane count, which is part of the content. The
        // section's length field is not, so patching that later does not change the CRC.
        checksum ^= SectionCrc(*out, lengthAt);
        MsChunkPatchLength(MAP_STAGE_BLOAT, lengthAt, out);
        return ok;
    }

    bool Props() {
        const TArray<uint16_t>& props = gathered.pathableProps;
        // The size is known beforehand, so nothing is patched: 3 props give 2 + 6 = 8 bytes. This
        // section does not enter the checksum.
        MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_PROPS, 2 + 2 * props.Count(), nullptr, out);
        Put16(out, props.Count());
        for (uint16_t prop : props)
            Put16(out, prop);
        return true;
    }

    bool Obstacles() {
        unsigned lengthAt;
        MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_OBSTACLES, 0, &lengthAt, out);
        PathBuildObstacles(input.rect, input.obstacleCount, input.obstacles, out);
        // XOR with the CRC of the planes section; the result does not depend on which of the two
        // came first.
        checksum ^= SectionCrc(*out, lengthAt);
        MsChunkPatchLength(MAP_STAGE_BLOAT, lengthAt, out);
        return true;
    }

    bool Checksum() {
        const uint8_t* p;
        if (!ReadStripped(&cursor, end, PATH_SECTION_CHECKSUM, 5, &p))
            return false;
        MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_CHECKSUM, 5, nullptr, out);
        Put32(out, LeGet32(p));
        // A mismatch does not fail the bloat. It is recorded in the fifth byte, 1 for different
        // and 0 for equal, for the chunk's reader to act on. The fifth byte of the stripped
        // section is not used.
        out->Add(LeGet32(p) != checksum ? 1 : 0);
        return true;
    }

    bool End() {
        const uint8_t* p;
        if (!ReadStripped(&cursor, end, PATH_SECTION_END, 0, &p))
            return false;
        MsChunkWrite(MAP_STAGE_BLOAT, PATH_SECTION_END, 0, nullptr, out);
        return true;
    }
};

}  // namespace

bool PathBloat(const PathBloatInput& input, unsigned stripDataLength, const void* stripData, MsProgress* progress,
               TArray<uint8_t>* out) {
    ASSERT(stripData || !stripDataLength);
    ASSERT(out);
    ASSERT(progress);
    ASSERT(input.collision || !input.collisionCount);
    ASSERT(input.pathableProps || !input.pathablePropCount);
    ASSERT(input.obstacles || !input.obstacleCount);
    // The caller may already have data in out. Each failure cuts back to this point, so a failed
    // call leaves that data and no partial chunk.
    const unsigned outStart = out->Count();
    Bloat bloat(input, stripData, stripDataLength, progress, out);
    if (!bloat.Header() || !bloat.StartPoints()) {
        PathLogAt(LOG_ERROR, "Path: the stripped path data is damaged");
        out->Trunc(outStart);
        return false;
    }
    // No log line here, as the gathering and building functions log their own failures.
    if (!bloat.Gather() || !bloat.Planes()) {
        out->Trunc(outStart);
        return false;
    }
    // Props and Obstacles return true on every path, so their results are not tested. Obstacles
    // must still run before Checksum, which compares the finished value.
    bloat.Props();
    bloat.Obstacles();
    if (!bloat.Checksum() || !bloat.End()) {
        PathLogAt(LOG_ERROR, "Path: the stripped path data is damaged");
        out->Trunc(outStart);
        return false;
    }
    return true;
}
