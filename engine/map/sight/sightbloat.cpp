// The expansion of the stripped sight chunk (a header and an end tag) into
// the bloated one with the tree built from the map's placements.
#include <cmath>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/os/win32/core/ederror.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msput.h"
#include "engine/map/sight/sightint.h"

namespace {

// Checks the map rectangle and the stripped chunk, has SightBuild make the node, placement and
// model bytes, and wraps them in a new header, three sections and an end tag. PutSection writes a
// section's head with its length and then the content. The sections must go out in the order in
// which the import reads them back, since Read in sightdata.cpp expects one fixed sequence of
// tags.
void PutSection(unsigned tag, const TArray<uint8_t>& content, TArray<uint8_t>* buffer) {
    MsChunkWrite(MAP_STAGE_BLOAT, tag, content.Count(), nullptr, buffer);
    buffer->Append(content.Ptr(), content.Count());
}

}  // namespace

bool SightBloat(const float mapRect[4], unsigned stripDataLength, const void* stripData,
                const SightPlacementInput* placements, unsigned placementCount, TArray<uint8_t>* buffer) {
    ASSERT(stripData || !stripDataLength);
    ASSERT(buffer);
    // Written as a negated test so that a NaN corner fails it. The finite check on the differences
    // also refuses corners so far apart that the width overflows; a rectangle of zero width
    // passes.
    if (!(mapRect[2] >= mapRect[0] && mapRect[3] >= mapRect[1]) || !std::isfinite(mapRect[2] - mapRect[0]) ||
        !std::isfinite(mapRect[3] - mapRect[1])) {
        LogPrintf(LOG_ERROR, L"Sight: map rectangle (%g, %g, %g, %g) out of range", mapRect[0], mapRect[1],
                  mapRect[2], mapRect[3]);
        return false;
    }
    const uint8_t* cursor = (const uint8_t*)stripData;
    const uint8_t* end = cursor + stripDataLength;
    if (stripDataLength < 8 || LeGet32(cursor) != SIGHT_MAGIC || LeGet32(cursor + 4) != SIGHT_VERSION) {
        LogPrintf(LOG_ERROR, L"Sight: damaged stripped chunk (header)");
        return false;
    }
    cursor += 8;
    if (!MsChunkRead(MAP_STAGE_STRIP, &cursor, end, SIGHT_SECTION_END, nullptr)) {
        LogPrintf(LOG_ERROR, L"Sight: damaged stripped chunk (end section)");
        return false;
    }
    TArray<uint8_t> nodes, placementBytes, models;
    SightBuild(mapRect, placements, placementCount, &nodes, &placementBytes, &models);
    // Nothing is appended before this point, so a refused chunk leaves the caller's buffer as it
    // was.
    MsPut32(buffer, SIGHT_MAGIC);
    MsPut32(buffer, SIGHT_VERSION);
    PutSection(SIGHT_SECTION_NODES, nodes, buffer);
    PutSection(SIGHT_SECTION_PLACEMENTS, placementBytes, buffer);
    PutSection(SIGHT_SECTION_MODELS, models, buffer);
    MsChunkWrite(MAP_STAGE_BLOAT, SIGHT_SECTION_END, 0, nullptr, buffer);
    return true;
}
