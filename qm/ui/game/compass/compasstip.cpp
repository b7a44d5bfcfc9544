// The flag buttons' tip: what the hovered button does, made again only when
// its kind changes, and placed toward the screen's middle. And the tip of the
// marker under a flag being dragged: its name beside it, toward the middle.
#include "base/rtl/str.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclihero.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/compass/compassint.h"

namespace {

// Turns hover state into a tip kind, the kind into encoded text, and the text into a tip on the
// compass frame. The caller keeps the last kind shown, so an unchanged hover leaves the text alone
// while the position is still refreshed on each update. The dragged marker's tip splits the same
// work in two: one call sets or clears the text, another only moves it.
const unsigned TEXT_CLEAR = 24, TEXT_SET = 51741, TEXT_FLAG_ALL = 50495, TEXT_FLAG_ALL_LEADER = 51766,
               TEXT_FLAG_HERO = 50496;

// Without a party the player leads alone; in one, the first of its players leads.
bool PlayerLeads() {
    PartyCliEntry first;
    // The entry is read only after the lookup succeeds.
    return !PartyCliFindAgentParty(PARTY_OWN, 0, &first) || first.player == MissionCliGetPlayerId();
}

const wchar_t* HeroName(unsigned button) {
    unsigned cursor = 0;
    const CharCliHero* hero = nullptr;
    // Button 2 steps the enumeration twice and names the second result; button 0 steps it not at
    // all, leaving no hero.
    for (unsigned place = 0; place < button; ++place)
        hero = CharCliHeroEnum(&cursor);
    const wchar_t* name = hero ? CharCliAgentGetName(hero->agent) : nullptr;
    return name ? name : L"";
}

}  // namespace

unsigned CompassTipKind(unsigned hover, bool clearHover, bool hoveredSet) {
    // Tested first, since the clear button can be hovered while hover itself is out of range.
    if (clearHover)
        return COMPASS_TIP_CLEAR;
    if (hover >= COMPASS_BUTTONS)
        return COMPASS_TIP_NONE;
    if (hoveredSet)
        return COMPASS_TIP_SET;
    if (hover == 0)
        return PlayerLeads() ? COMPASS_TIP_FLAG_ALL_LEADER : COMPASS_TIP_FLAG_ALL;
    // Hero kinds must stay consecutive: hover 2 gives COMPASS_TIP_HERO_1 + 1, which
    // CompassTipUpdate turns back into 2 for the name.
    return COMPASS_TIP_HERO_1 + hover - 1;
}

void CompassTipUpdate(FrameId frame, float s, unsigned* shownKind, unsigned hover, bool clearHover) {
    // The range test comes first so that CompassIsFlagSet gets only real button indices.
    const unsigned kind = CompassTipKind(hover, clearHover, hover < COMPASS_BUTTONS && CompassIsFlagSet(hover));
    if (kind == COMPASS_TIP_NONE) {
        FrameClearTip(frame);
        *shownKind = kind;
        return;
    }
    // The kind alone is not enough: if the frame has lost its tip, the text must be set again.
    if (kind != *shownKind || !FrameHasTip(frame)) {
        const wchar_t* coded = nullptr;
        switch (kind) {
        case COMPASS_TIP_CLEAR: coded = TextEncodeId(TEXT_CLEAR); break;
        case COMPASS_TIP_SET: coded = TextEncodeId(TEXT_SET); break;
        case COMPASS_TIP_FLAG_ALL: coded = TextEncodeId(TEXT_FLAG_ALL); break;
        case COMPASS_TIP_FLAG_ALL_LEADER: coded = TextEncodeId(TEXT_FLAG_ALL_LEADER); break;
        default: {
            const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, HeroName(kind - COMPASS_TIP_HERO_1 + 1)}, {}};
            coded = TextEncodeParams(TEXT_FLAG_HERO, params);
            break;
        }
        }
        // The size is in bytes and includes the terminator.
        FrameSetTip(frame, 0, UiTipTextProc, coded, (StrLen(coded) + 1) * (unsigned)sizeof(wchar_t));
        *shownKind = kind;
    }
    // Toward the middle: right of the compass while it stands in the screen's left quarter.
    const bool right = FrameGetRect(frame).x0 > FrameGetRootSize().x / 4;
    if (right)
        FrameUpdateTip(frame, 3, 12, {s / 4, s / 10});
    else
        FrameUpdateTip(frame, 5, 10, {-s / 4, s / 10});
}

CompassMarkerTipPlace CompassMarkerTipPlaceFor(CompassVec compassCentre, CompassVec rootSize, CompassVec marker) {
    // Y grows upward. With a root of 800 by 600, a centre at (100, 500) is left and high, giving
    // offset +12, -12 and corner 10. A centre exactly in the middle counts as right and low.
    const bool left = compassCentre.x < rootSize.x / 2, high = compassCentre.y > rootSize.y / 2;
    CompassMarkerTipPlace place;
    place.offset = {marker.x + (left ? 12.0f : -12.0f), marker.y + (high ? -12.0f : 12.0f)};
    place.corner = high ? (left ? 10u : 12u) : (left ? 3u : 5u);
    return place;
}

void CompassMarkerTipShow(FrameId frame, uint32_t markerId) {
    CharCliMarker marker;
    // Id 0, a failed lookup and a zero name all end in clearing the tip.
    const uint32_t name = markerId && CharCliMarkerGet(markerId, &marker) ? marker.words[3] : 0;
    if (!name) {
        FrameClearTip(frame);
        return;
    }
    const wchar_t* coded = TextEncodeId(name);
    FrameSetTip(frame, 0, UiTipTextProc, coded, (StrLen(coded) + 1) * (unsigned)sizeof(wchar_t));
}

void CompassMarkerTipMove(FrameId frame, CompassVec marker) {
    const FrameRect r = FrameGetRect(frame);
    const FrameVec2 root = FrameGetRootSize();
    // The compass's centre picks the side, so dragging the marker across the disc never flips the
    // tip.
    const CompassMarkerTipPlace place =
        CompassMarkerTipPlaceFor({(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}, {root.x, root.y}, marker);
    FrameUpdateTip(frame, 3, place.corner, {place.offset.x, place.offset.y});
}
