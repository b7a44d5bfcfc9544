// The match cards' order and ring.
#include <algorithm>
#include <cmath>

#include "qm/ui/game/gmmatch.h"

// Sorts teams by rating, picks a ring to suit their number and turns a card's index into a point
// on that ring, all without state.
void GmMatchOrder(GmMatchTeam teams[], unsigned count) {
    // Unrated teams count as the highest rating.
    std::stable_sort(teams, teams + count, [](const GmMatchTeam& a, const GmMatchTeam& b) {
        return (a.rating ? a.rating : 0xFFFFFFFFu) < (b.rating ? b.rating : 0xFFFFFFFFu);
    });
}

GmMatchRing GmMatchRingFor(unsigned teams) {
    const float PI = 3.14159265358979f;
    GmMatchRing ring;
    // The test avoids a division by zero when there are no teams.
    ring.angleStep = teams ? 2 * PI / (float)teams : 0;
    ring.radius = teams <= 2 ? 100.0f : teams <= 4 ? 200.0f : 240.0f;
    ring.delayStep = teams <= 2 ? 0 : 0.2f;
    return ring;
}

// Y grows upwards, so angle 0 points up. With four teams in an 800 by 600 view, card 0 is centred
// at (400, 500) and card 1 at (600, 300).
FrameVec2 GmMatchCardCentre(FrameVec2 view, const GmMatchRing& ring, unsigned i) {
    const float angle = ring.angleStep * (float)i;
    return {view.x / 2 + std::sin(angle) * ring.radius, view.y / 2 + std::cos(angle) * ring.radius};
}
