// The map markers the server names, by id.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/char/cli/charcliint.h"

namespace {

// The result points into the context's array, so it must not be held across an Add or a removal.
CharCliMarker* Find(uint32_t markerId) {
    for (CharCliMarker& marker : ICharCliContext()->markers)
        if (marker.markerId == markerId)
            return &marker;
    return nullptr;
}

}  // namespace

bool CharCliMarkerGet(uint32_t markerId, CharCliMarker* marker) {
    ASSERT(marker);
    // Id 0 is refused by CharCliMarkerSet, so it needs no search; an unknown id leaves the caller
    // a zeroed marker.
    const CharCliMarker* found = markerId ? Find(markerId) : nullptr;
    *marker = found ? *found : CharCliMarker{};
    return found != nullptr;
}

bool CharCliMarkerSet(const CharCliMarker& marker) {
    if (!marker.markerId || !std::isfinite(marker.x) || !std::isfinite(marker.y)) {
        LogPrintf(LOG_ERROR, "CharCli: refused marker %u", marker.markerId);
        return false;
    }
    // A known id is overwritten in place and Add runs only for a new one, which keeps the ids
    // unique.
    CharCliMarker* slot = Find(marker.markerId);
    *(slot ? slot : ICharCliContext()->markers.Add()) = marker;
    return true;
}

void CharCliMarkerRemove(uint32_t markerId) {
    TArray<CharCliMarker>& markers = ICharCliContext()->markers;
    // The index is the pointer's distance from the array's start. An enumeration's cursor is a
    // plain index, so removing during one can skip a marker.
    if (CharCliMarker* marker = Find(markerId))
        markers.RemoveUnordered((unsigned)(marker - markers.Ptr()));
}

// Start with *cursor at 0. At the end neither the cursor nor *marker is touched.
bool CharCliMarkerEnum(unsigned* cursor, CharCliMarker* marker) {
    ASSERT(cursor && marker);
    const TArray<CharCliMarker>& markers = ICharCliContext()->markers;
    if (*cursor >= markers.Count())
        return false;
    *marker = markers[(*cursor)++];
    return true;
}
