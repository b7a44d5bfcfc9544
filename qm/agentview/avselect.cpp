// The targets: the manual and automatic target with their marks and the
// broadcast of each change, the cursor agent, the automatic choice by facing
// or nearness, suspension and the views' hooks, the arts and the marker.
#include "qm/agentview/avselect.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/frame/frame.h"
#include "engine/gr/grtexture.h"
#include "engine/map/mapoverlay.h"
#include "engine/map/map.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avfiles.h"
#include "qm/agentview/avghost.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avmap.h"
#include "qm/agentview/avmsg.h"
#include "qm/agentview/avselectint.h"
#include "qm/agentview/avutil.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missioncli.h"

namespace {

const uint32_t TEXTURE_FLAGS = 32;

// Seconds for which a newly chosen automatic target is favoured over its rivals.
const float STICKINESS = 0.2f;
const float STICKY_BONUS = 0.100000024f;
const unsigned REFRESH_FRAMES = 2;
const uint32_t FILTER_FACING = 0x1f808;
const uint32_t FILTER_NEAREST = 0x301fe80;
const float NEAREST_REACH = 200;
const float FACING_REACH_SQ = 1562500;  // 1250 units
const float FACING_NEAR = 168, FACING_FAR = 12499.997f;

// In each id 0 means none. The remembered agent is a manual target whose character was removed, to
// be selected again if it returns; the saved ids hold the selection during a suspension. The
// textures are owned from SelectInit to SelectDestroy.
struct Selection {
    AgentId manual = 0, automatic = 0, remembered = 0, cursor = 0;
    bool byFacing = false, nearest = false;
    unsigned countdown = 0;
    float stickiness = 0;
    AgentId savedManual = 0, savedCursor = 0;
    HGrTexture texSelect = nullptr, texSelectDashed = nullptr;
};
Selection s_sel;

HGrTexture LoadTexture(unsigned fileId) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
    return GrTextureCreateFromFile(path, TEXTURE_FLAGS);
}

bool IsHostileChar(AgentId agent) {
    const AvChar* view = AvCharFind(agent);
    return view && view->m_relation == CHAR_RELATION_HOSTILE;
}

// A view that the selection may be restored to.
bool IsRestorable(AgentId agent) {
    const AgentView* view = ManagerFindAgent(agent);
    if (!view)
        return false;
    // An agent that is no character needs only a view; a character must also be of a targetable
    // class.
    const AvChar* ch = AvCharFind(agent);
    return !ch || !(CharCliClassGetData(ch->m_classId).flags & CHAR_CLASS_UNTARGETABLE);
}

// The mark of the automatic target shows only beside a manual target.
AgentId Marked(AgentId manual, AgentId automatic) {
    // A hostile automatic target gets no such mark either.
    return manual && automatic != manual && !IsHostileChar(automatic) ? automatic : 0;
}

// Does nothing when no view is found, which SelectSet relies on when it passes 0 for no target.
// The two helpers below work the same way.
void SetManualMark(AgentId agent, bool on) {
    if (AgentView* view = ManagerFindAgent(agent))
        view->SetManualTarget(on);
}

void SetAutoMark(AgentId agent, bool on) {
    if (AgentView* view = ManagerFindAgent(agent))
        view->SetAutoTarget(on);
}

void SetHighlight(AgentId agent, bool on) {
    if (AgentView* view = ManagerFindAgent(agent))
        view->SetTargetHighlight(on);
}

AgentId BestByFacing() {
    // Right after a change the bonus is 1.1; with 0.1 seconds left it is 1.05, and it ends at 1.
    const float bonus = s_sel.stickiness > 0 ? 1 + s_sel.stickiness / STICKINESS * STICKY_BONUS : 1;
    const Coord3f focus = ManagerGetFocusPoint();
    const Coord3f camera = AvGetCameraDir2D();
    TArray<AgentId> agents;
    ManagerCollect(FILTER_FACING, &agents);
    AgentId bestAgent = 0;
    float bestScore = 0;
    for (AgentId agent : agents) {
        const AgentView* view = ManagerFindAgent(agent);
        const float score = SelectFacingScore(view->m_position.x - focus.x, view->m_position.y - focus.y, camera);
        if (score <= 0)
            continue;
        // The current target is favoured whichever comes first in the list. With a bonus of 1.1
        // and the current target at 0.50, a rival at 0.54 loses both ways: it does not exceed
        // 0.55, and 0.50 exceeds 0.54 / 1.1 = 0.49. Once the rival passes 0.55 it wins.
        bool wins;
        if (agent == s_sel.automatic)
            wins = score > bestScore / bonus;
        else if (bestAgent && bestAgent == s_sel.automatic)
            wins = score > bestScore * bonus;
        else
            wins = score > bestScore;
        if (wins) {
            bestAgent = agent;
            bestScore = score;
        }
    }
    ASSERT_TEXT((!bestAgent && !bestScore) || (bestAgent && bestScore),
                "(!bestAgentId && !bestScore) || (bestAgentId && bestScore)");
    return bestAgent;
}

AgentId Nearest() {
    const Coord3f focus = ManagerGetFocusPoint();
    TArray<AgentId> agents;
    ManagerCollect(FILTER_NEAREST, &agents);
    AgentId best = 0;
    // Starting from the reach doubles as the range limit: an agent at exactly 200 units still
    // counts, and of two equally near the later one wins.
    float bestDistance = NEAREST_REACH;
    for (AgentId agent : agents) {
        const Coord3f d = ManagerFindAgent(agent)->m_position - focus;
        const float distance = std::sqrt(Dot(d, d));
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = agent;
        }
    }
    return best;
}

// Facing goes first and nearness only fills in when it finds nobody. With neither, the candidate
// is 0 and the automatic target is cleared.
void RefreshAutoTarget() {
    AgentId candidate = 0;
    if (ManagerIsActive()) {
        if (s_sel.byFacing)
            candidate = BestByFacing();
        if (!candidate && s_sel.nearest)
            candidate = Nearest();
    }
    if (candidate == s_sel.automatic)
        return;
    s_sel.stickiness = STICKINESS;
    SelectSet(s_sel.manual, candidate);
}

}  // namespace

// ---------------------------------------------------------------------------
// The targets.

void SelectSet(AgentId manual, AgentId automatic) {
    // A click may race the agent's removal: a target without a view is ignored.
    if ((manual && !ManagerFindAgent(manual)) || (automatic && !ManagerFindAgent(automatic))) {
        LogPrintf(LOG_WARNING, "AgentView: no view to select (agents %u and %u)", manual, automatic);
        return;
    }
    // Done before the early return, so choosing any manual target gives up waiting for the removed
    // one.
    if (manual)
        s_sel.remembered = 0;
    if (!ManagerIsActive() || (manual == s_sel.manual && automatic == s_sel.automatic))
        return;
    const AgentId oldEffective = s_sel.manual ? s_sel.manual : s_sel.automatic;
    const AgentId newEffective = manual ? manual : automatic;
    // The manual mark follows the effective target: with no manual target, the automatic one
    // carries it.
    if (oldEffective != newEffective) {
        SetManualMark(oldEffective, false);
        SetManualMark(newEffective, true);
    }
    // With manual 5 and a non-hostile automatic 7, agent 7 has the automatic mark. Clearing the
    // manual target makes 7 effective, so it loses that mark and gains the manual one.
    const AgentId oldMarked = Marked(s_sel.manual, s_sel.automatic), newMarked = Marked(manual, automatic);
    if (oldMarked != newMarked) {
        SetAutoMark(oldMarked, false);
        SetAutoMark(newMarked, true);
    }
    // The flags compare with the old targets, so the message is filled before they are
    // overwritten. The broadcast comes last, so a listener that calls the getters reads the new
    // selection.
    const AvSelectionMsg msg = {newEffective, oldEffective != newEffective, automatic, automatic != s_sel.automatic,
                                manual,       manual != s_sel.manual};
    s_sel.manual = manual;
    s_sel.automatic = automatic;
    FrameBroadcast(AV_MSG_SELECTION_CHANGED, (void*)&msg, sizeof(msg));
}

AgentId AvSelectGetTarget() {
    return s_sel.manual;
}

AgentId AvSelectGetSecondary() {
    return s_sel.automatic;
}

AgentId AvSelectGetCursorAgent() {
    return s_sel.cursor;
}

AgentId AvSelectGetEffective() {
    return s_sel.manual ? s_sel.manual : s_sel.automatic;
}

void AvSelectSetTarget(AgentId agent) {
    SelectSet(agent, s_sel.automatic);
}

void AvSelectSetCursorAgent(AgentId agent) {
    if (agent && !ManagerFindAgent(agent)) {
        LogPrintf(LOG_WARNING, "AgentView: no view to highlight (agent %u)", agent);
        return;
    }
    if (!ManagerIsActive() || agent == s_sel.cursor)
        return;
    SetHighlight(s_sel.cursor, false);
    SetHighlight(agent, true);
    s_sel.cursor = agent;
}

// The automatic target is kept and becomes the effective one.
void AvSelectClear() {
    SelectCycleReset();
    AvSelectSetTarget(0);
    AvSelectSetCursorAgent(0);
}

void AvSetAutoTargetByFacing(bool on) {
    if (on == s_sel.byFacing)
        return;
    s_sel.byFacing = on;
    // Applies the new setting at once rather than at the next refresh in SelectUpdate.
    RefreshAutoTarget();
}

void AvSetAutoTargetNearest(bool on) {
    if (on == s_sel.nearest)
        return;
    s_sel.nearest = on;
    RefreshAutoTarget();
}

float SelectFacingScore(float dx, float dy, Coord3f cameraDir2D) {
    const float h = std::sqrt(dx * dx + dy * dy);
    if (h * h > FACING_REACH_SQ)
        return 0;
    // Nearness falls from 1 on the focus point to 0 at 168 units; far falls so slowly that it is
    // still 0.92 at 1000.
    const float nearness = MathMax((FACING_NEAR - h) / FACING_NEAR, 0.0f);
    const float far = MathMax((FACING_FAR - h) / FACING_FAR, 0.0f);
    // A view on the focus point faces nowhere.
    const float c = h > 0 ? dx / h * cameraDir2D.x + dy / h * cameraDir2D.y : 0;
    // Facing is 0 from 60 degrees off the camera direction and rises steeply to 1 straight ahead:
    // a cosine of 0.75 gives 0.5 cubed, 0.125.
    const float t = (c - 0.5f) * 2;
    const float facing = c <= 0.5f ? 0 : t * t * t;
    const float n = 1 - nearness;
    // The result lies between 0 and 1. On the focus point it is (0.2 + 1) / 1.2 = 1 whatever the
    // direction. Beyond 168 units only far * facing / 1.2 remains: at 1000 units, 0.77 straight
    // ahead and 0 for an agent 60 degrees or more aside, which BestByFacing then skips.
    return ((1 - n * n) * 0.2f + nearness + (far - nearness) * facing) / 1.2f;
}

// ---------------------------------------------------------------------------
// The frame, suspension and the views' hooks.

void SelectInit() {
    SelectCycleReset();
    // The reset must precede the loads, or it would drop the new texture handles.
    s_sel = Selection();
    s_sel.texSelect = LoadTexture(AvFileId(AV_FILE_SELECT));
    s_sel.texSelectDashed = LoadTexture(AvFileId(AV_FILE_SELECT_DASHED));
}

void SelectDestroy() {
    SelectCycleReset();
    // Closed before the reset below forgets the handles.
    HandleCloseSafe(HandleToRec(s_sel.texSelect));
    HandleCloseSafe(HandleToRec(s_sel.texSelectDashed));
    s_sel = Selection();
}

void SelectUpdate(float seconds) {
    // Runs on every update, including those that skip the refresh, so the favour fades in real
    // time.
    s_sel.stickiness = seconds < s_sel.stickiness ? s_sel.stickiness - seconds : 0;
    // The countdown starts at 0, so the first update refreshes at once; after that it goes 2, 1,
    // refresh, which is every second update.
    if (s_sel.countdown > 1) {
        --s_sel.countdown;
        return;
    }
    RefreshAutoTarget();
    s_sel.countdown = REFRESH_FRAMES;
}

// Works only while the manager is still active, since SelectSet otherwise returns without clearing
// anything. The automatic target is not saved, as RefreshAutoTarget picks one anew.
void SelectSuspend() {
    s_sel.savedManual = s_sel.manual;
    s_sel.savedCursor = s_sel.cursor;
    SelectSet(0, 0);
    SetHighlight(s_sel.cursor, false);
    s_sel.cursor = 0;
}

void SelectResume() {
    // In an outpost nothing is restored, and the saved ids are dropped all the same. Elsewhere the
    // manager must be active again before this call, or the setters ignore it.
    if (!AvMapIsOutpost()) {
        if (s_sel.savedManual && IsRestorable(s_sel.savedManual))
            SelectSet(s_sel.savedManual, 0);
        if (s_sel.savedCursor && IsRestorable(s_sel.savedCursor))
            AvSelectSetCursorAgent(s_sel.savedCursor);
    }
    s_sel.savedManual = 0;
    s_sel.savedCursor = 0;
}

void SelectOnRemove(AgentId agent, bool isCharacter) {
    if (agent == s_sel.manual || agent == s_sel.automatic) {
        // Read before SelectSet overwrites the manual target. An agent holding both roles leaves
        // them in one call, so listeners get a single broadcast.
        const bool wasManual = agent == s_sel.manual;
        SelectSet(wasManual ? 0 : s_sel.manual, agent == s_sel.automatic ? 0 : s_sel.automatic);
        if (wasManual && isCharacter)
            s_sel.remembered = agent;
    }
    if (agent == s_sel.cursor && ManagerIsActive()) {
        SetHighlight(agent, false);
        s_sel.cursor = 0;
    }
}

void SelectOnCharCreated(AgentId agent) {
    ASSERT_TEXT(agent, "agentId");
    // SelectSet clears the remembered id once the returning character is selected.
    if (agent == s_sel.remembered && !AvMapIsOutpost() && IsRestorable(agent))
        SelectSet(agent, s_sel.automatic);
}

// Takes the agent out of each role it holds and puts it back, so that its view gets its marks
// again. The detour is needed because SelectSet ignores an unchanged pair; each step that changes
// a target also broadcasts.
void SelectRefreshAgent(AgentId agent) {
    if (!agent)
        return;
    if (agent == s_sel.automatic) {
        SelectSet(s_sel.manual, 0);
        SelectSet(s_sel.manual, agent);
    }
    if (agent == s_sel.manual) {
        SelectSet(0, s_sel.automatic);
        SelectSet(agent, s_sel.automatic);
    }
    if (agent == s_sel.cursor) {
        SetHighlight(agent, false);
        SetHighlight(agent, true);
    }
}

// ---------------------------------------------------------------------------
// Arts.

HMapOverlay SelectCreateOverlay(float radius, unsigned art) {
    ASSERT_TEXT(art < SELECT_ART, "art < SELECT_ART");
    struct Art {
        unsigned layers;
        bool dashed;
        uint32_t flags;
        unsigned paramCount;
        MapOverlayParam params[5];
    };
    static const Art arts[SELECT_ART] = {
        {1, true, 0x12, 1, {{0, 6, 0.7853982f}}},
        {2, false, 6, 5, {{0, 3, 0.25f}, {0, 5, 0.33333334f}, {1, 3, 0.25f}, {1, 5, 0.33333334f}, {1, 4, 1.5f}}},
        {1, false, 2, 0, {}},
    };
    const Art& a = arts[art];
    const HGrTexture texture = a.dashed ? s_sel.texSelectDashed : s_sel.texSelect;
    // Both layers share one texture and one set of flags. The arrays hold two entries because no
    // row above uses more layers; a row with three needs them enlarged.
    const HGrTexture textures[2] = {texture, texture};
    const uint32_t flags[2] = {a.flags, a.flags};
    HMapOverlay overlay = MapOverlayCreateRadius(radius, a.layers, textures, flags);
    // A failed creation is passed on to the caller as null.
    if (overlay && a.paramCount)
        MapOverlaySetLayerParams(overlay, a.paramCount, a.params);
    return overlay;
}

// ---------------------------------------------------------------------------
// The ground marker: a ghost of the marker model at the clicked point. Its
// duration of 0 starts its closing phase at once, and a closing ghost is no
// longer the marker: none is kept to release later.

void AvSelectSetGroundMarker(const AgentPoint& point) {
    if (!ManagerIsActive())
        return;
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(AvFileId(AV_FILE_GROUND_MARKER), path, FILE_PSEUDO_PATH_CHARS);
    // The height comes from the ground at that point and plane, so the marker stands on the
    // terrain.
    const float z = MapQueryAltitudeSimple({point.x, point.y, point.plane}, 0);
    AvGhostCreateFromFile(path, 0, 0, {point.x, point.y, z}, GHOST_FLAG_NO_PRELOAD);
}
