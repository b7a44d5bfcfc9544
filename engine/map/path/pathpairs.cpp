// The pairing rules of a chunk's portals, shared by the import and the bloat.
#include "engine/map/path/pathint.h"

bool CPathPortalPairs::Add(unsigned plane, unsigned otherPlane, unsigned linkId, int* pair) {
    const unsigned index = m_portals.Count();
    *pair = -1;
    const auto match = m_byKey.find(otherPlane << 16 | linkId);
    if (match != m_byKey.end()) {
        Portal& partner = m_portals[match->second];
        if (partner.paired || partner.otherPlane != plane)
            return false;
        partner.paired = true;
        *pair = (int)match->second;
    }
    m_portals.Add(Portal{otherPlane, *pair >= 0});
    // Only a door's second portal may take a key already held, its partner's.
    const auto placed = m_byKey.emplace(plane << 16 | linkId, index);
    return placed.second || (int)placed.first->second == *pair;
}
