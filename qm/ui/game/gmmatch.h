// The match's team cards: when a match between teams begins, a card per
// team party (its name, territory and rating) on a circle about the middle
// of the view, appearing one after the other, staying ten seconds and
// fading out; the match frame ends with its last card. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Made once per map by the game view: on a game map of a match mission
// (types 3, 12 and 16) with more than one team party.
void GmMatchShow(FrameId view);
int GmMatchProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmMatchTeamProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// A team party as the mission client knows it.
struct GmMatchParty {
    const wchar_t* name;  // coded
    int territory;
    uint32_t rating;  // 0: unrated
    uint32_t flags;
};
// What the cards ask of the mission client that it does not answer yet;
// without it no match is shown. A card for a party it does not know is not
// made.
struct GmMatchSource {
    unsigned (*missionType)();
    unsigned (*teamParties)(uint32_t ids[], unsigned max);
    bool (*party)(uint32_t id, GmMatchParty* out);
};
void GmMatchSetSource(const GmMatchSource* source);  // null removes it

// The teams in the order their cards are made: by rating, lowest first,
// the unrated last, ties in the order given.
struct GmMatchTeam {
    uint32_t id, rating;
};
void GmMatchOrder(GmMatchTeam teams[], unsigned count);
// The cards' ring: the angle between cards (radians), its radius, and the
// delay between cards (seconds) after the first's 2.
struct GmMatchRing {
    float angleStep, radius, delayStep;
};
GmMatchRing GmMatchRingFor(unsigned teams);
// The centre of card i in a view of this size: the first above the middle,
// the others clockwise.
FrameVec2 GmMatchCardCentre(FrameVec2 view, const GmMatchRing& ring, unsigned i);
