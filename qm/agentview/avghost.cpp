/*
 * Shows effect models that live for a set time, at a fixed place or following an agent. A creation
 * function puts a ghost on the active list and, unless it lasts forever, schedules its end;
 * AvGhostUpdateAll then places, turns and animates the active ghosts. The end trigger runs the
 * closing callback, waits out the main channel's sequence and releases the ghost. A released ghost
 * rests on its own list until the next update, then becomes free for reuse. The lists and the
 * water pairs in s_ghosts are shared by all these functions.
 */
#include "qm/agentview/avghost.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grtexture.h"
#include "engine/map/map.h"
#include "qm/agentview/avint.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avtrigger.h"
#include "qm/agentview/avutil.h"
#include "qm/agentview/avview.h"
#include "qm/const/constcolor.h"

struct AvGhost {
    AgentId followed = 0;
    uint32_t attachKey = 0;
    float facing[2] = {1, 0};
    uint32_t flags = 0;
    HModel model = nullptr;  // owned
    // Serves both as beam target and as the agent to face, so the later of AvGhostSetBeamTarget
    // and AvGhostFaceAgent decides for both.
    AgentId second = 0;
    Coord3f position = {};
    AvTriggerList triggers;
    void (*closing)(AvGhost*) = nullptr;
    TLink link;
};

namespace {

const uint32_t PLAY_LOOP = 0x2, PLAY_ONCE = 0x6;
const uint32_t CREATE_FLAGS = MODEL_CREATE_NO_IMPOSTOR, CREATE_FLAGS_FULL = 0xA;
const unsigned CLOSING_CHANNEL = MODEL_SEQ_CHANNEL_MAIN;
const float WATER_DEPTH = 0.5f;
const unsigned BEAM_FROM = 1, BEAM_TO = 2;  // the texture rectangles of the beam's ends

struct WaterPair {
    AgentId agent;
    AvGhost* ghost;
};

struct Ghosts {
    LIST_DECLARE(AvGhost, link) active;
    LIST_DECLARE(AvGhost, link) released;  // for one update
    LIST_DECLARE(AvGhost, link) free;
    TArray<WaterPair> water;
};
Ghosts s_ghosts;

void OnTrigger(IAgentView::CTrigger* trigger);

// The ghost is the trigger's payload, and the link into its list lets CleanUp cancel the trigger
// before the record is reused or deleted.
void Schedule(AvGhost* g, int type, float delay) {
    IAgentView::CTrigger* trigger = AvTriggerAddCallback(type, delay, 0, g, OnTrigger);
    g->triggers.Link(trigger);
}

void ForgetWater(AvGhost* g) {
    TArray<WaterPair>& water = s_ghosts.water;
    // Walking down from the end means that an entry moved from there into the gap has already been
    // checked.
    for (unsigned i = water.Count(); i-- > 0;) {
        if (water[i].ghost == g)
            water.RemoveUnordered(i);
    }
}

// May run again on a ghost already cleaned, as AvGhostDestroyAll does for released and free ones:
// the model is null and the trigger list empty by then.
void CleanUp(AvGhost* g) {
    if (g->model) {
        HandleClose(HandleToRec(g->model));
        g->model = nullptr;
    }
    while (IAgentView::CTrigger* trigger = g->triggers.Head()) {
        trigger->m_attached.UnlinkAll();
        AvTriggerCancel(trigger);
    }
    if (g->flags & GHOST_FLAG_WATER_EFFECT)
        ForgetWater(g);
}

void OnTrigger(IAgentView::CTrigger* trigger) {
    AvGhost* g = (AvGhost*)trigger->m_payload;
    // The trigger is already firing, so it leaves the ghost's list first; otherwise CleanUp,
    // reached through AvGhostRelease, would cancel it too.
    trigger->m_ownerLink.Unlink();
    switch (trigger->m_type) {
        case TRIGGER_TYPE_GHOST_DESTROY_START: {
            // The callback comes before the time is read, so a closing sequence it starts sets the
            // wait: 0.8 left puts the release 0.8 later, 0 releases at once. The callback must not
            // release the ghost itself, because its model is used right after.
            if (g->closing)
                g->closing(g);
            const float wait = ModelGetSeqTime(g->model, CLOSING_CHANNEL);
            if (wait != 0) {
                Schedule(g, TRIGGER_TYPE_GHOST_DESTROY_FINAL, wait);
                g->flags |= GHOST_FLAG_CLOSING;
            } else {
                AvGhostRelease(g);
            }
            break;
        }
        case TRIGGER_TYPE_GHOST_DESTROY_FINAL: AvGhostRelease(g); break;
        default: ASSERT_SWITCH_UNREACHED(trigger->m_type);
    }
}

// The ghost takes the model's reference.
AvGhost* Create(HModel model, uint32_t seqId, float duration, Coord3f position, uint32_t flags) {
    ASSERT_TEXT(!(flags & GHOST_FLAG_CENTER_ON_BODY) || !(flags & GHOST_FLAG_WATER_EFFECT),
                "!(flags & GHOST_FLAG_CENTER_ON_BODY) || !(flags & GHOST_FLAG_WATER_EFFECT)");
    // A reused record still carries its last life's values, so the fields are set anew here; its
    // triggers were already emptied by CleanUp.
    AvGhost* g = s_ghosts.free.Head();
    if (!g)
        g = new AvGhost;
    g->followed = 0;
    g->attachKey = 0;
    g->facing[0] = 1;
    g->facing[1] = 0;
    g->flags = flags;
    g->model = model;
    g->second = 0;
    g->position = position;
    g->closing = nullptr;
    unsigned count = 0, first = 0;
    ModelSeqFind(model, seqId, &count, &first);
    if (!count)
        first = 0;
    uint32_t mode = PLAY_LOOP;
    // Duration 0 means the sequence's own length, played once: a 2.5 second sequence starts
    // closing at 2.5. A duration of 10 loops it until 10, and GHOST_FOREVER schedules no end.
    if (duration == 0) {
        ModelSeqInfo info = {};
        ModelSeqGetInfo(model, first, &info);
        duration = info.duration;
        mode = PLAY_ONCE;
    }
    ModelSeqPlayIndex(model, first, mode);
    if (duration != GHOST_FOREVER)
        Schedule(g, TRIGGER_TYPE_GHOST_DESTROY_START, duration);
    s_ghosts.active.Link(g);
    return g;
}

// The ghost gets a reference of its own for CleanUp to close, and the caller keeps the one passed
// in.
HModel Duplicate(HModel model) {
    return HandleFromRec<HModel>(HandleDuplicate(HandleToRec(model)));
}

Coord3f Centre(const AgentView* view) {
    return view->m_position - Coord3f{0, 0, view->m_height / 2};
}

Coord3f BeamEnd(AgentView* view, uint32_t key) {
    Coord3f point;
    if (view->m_model && AvGetActionPoint(view->m_model, key, &point))
        return point;
    return Centre(view);
}

void Place(AvGhost* g) {
    ASSERT_TEXT(g->flags & GHOST_FLAG_FOLLOW_AGENT, "flags & GHOST_FLAG_FOLLOW_AGENT");
    AgentView* view = ManagerFindAgent(g->followed);
    // When the followed view is gone, the ghost stays at its last position.
    if (!view)
        return;
    g->flags |= GHOST_FLAG_PLACED;
    bool done = false;
    // Action points are used only on animated views. A beam needs both views animated and carries
    // its ends in two texture rectangles; failing that, the ghost sits on the followed view's own
    // action point, or else at its position or centre.
    if (g->attachKey && (view->m_flags & AV_FLAG_ANIMATED)) {
        AgentView* target = g->flags & GHOST_FLAG_BEAM ? ManagerFindAgent(g->second) : nullptr;
        Coord3f point;
        if (target && (target->m_flags & AV_FLAG_ANIMATED)) {
            const Coord3f from = BeamEnd(view, g->attachKey), to = BeamEnd(target, g->attachKey);
            const float rectFrom[4] = {from.x, from.y, from.z, 0}, rectTo[4] = {to.x, to.y, to.z, 0};
            ModelSetTextureRect(g->model, BEAM_FROM, rectFrom);
            ModelSetTextureRect(g->model, BEAM_TO, rectTo);
            g->position = view->m_position;
            done = true;
        } else if (view->m_model && AvGetActionPoint(view->m_model, g->attachKey, &point)) {
            g->position = point;
            done = true;
        }
    }
    if (!done)
        g->position = g->flags & GHOST_FLAG_CENTER_ON_BODY ? Centre(view) : view->m_position;
    // Comes last because it overrides the height chosen above.
    if (g->flags & GHOST_FLAG_WATER_EFFECT)
        g->position.z = MapGetWaterHeight() - WATER_DEPTH;
}

// Relies on Place having run, as it measures from the ghost's position. A faced agent wins over
// the followed one: an offset of (3, 4) gives about (0.6, 0.8). With neither found, the last
// facing stays.
void Face(AvGhost* g) {
    const AgentView* target = g->flags & GHOST_FLAG_FACE_AGENT ? ManagerFindAgent(g->second) : nullptr;
    const AgentView* followed = g->flags & GHOST_FLAG_FOLLOW_AGENT ? ManagerFindAgent(g->followed) : nullptr;
    if (target) {
        const float d[2] = {target->m_position.x - g->position.x, target->m_position.y - g->position.y};
        if (d[0] || d[1])
            MathVec2NormalizeFast(g->facing, d);
        else
            g->facing[0] = g->facing[1] = 0;
        g->flags |= GHOST_FLAG_PLACED;
    } else if (followed) {
        g->facing[0] = followed->m_dir[0];
        g->facing[1] = followed->m_dir[1];
        g->flags |= GHOST_FLAG_PLACED;
    }
    // Catches a zero direction from a target at the same spot, from the followed view or from
    // AvGhostSetFacing, since the model needs a forward vector.
    if (g->facing[0] == 0 && g->facing[1] == 0)
        g->facing[0] = 1;
}

void Free(AvGhost* g) {
    CleanUp(g);
    delete g;
}

}  // namespace

AvGhost* AvGhostCreateAt(HModel model, uint32_t seqId, float duration, Coord3f position, uint32_t flags) {
    ASSERT(model);
    return Create(Duplicate(model), seqId, duration, position, flags);
}

AvGhost* AvGhostCreateOnAgent(HModel model, uint32_t seqId, float duration, AgentId agent, uint32_t flags) {
    ASSERT(model);
    const AgentView* view = ManagerFindAgent(agent);
    Coord3f position = {0, 0, 0};
    if (view)
        position = flags & GHOST_FLAG_CENTER_ON_BODY ? Centre(view) : view->m_position;
    AvGhost* g = Create(Duplicate(model), seqId, duration, position, flags);
    // The duplicated model was not created at this position, so it is moved now rather than at the
    // next update.
    if (view)
        ModelSetPositionMatrix(g->model, position);
    return g;
}

AvGhost* AvGhostCreateFromFile(const wchar_t fileName[], uint32_t seqId, float duration, Coord3f position,
                               uint32_t flags) {
    // Callers must expect null here: without the no-preload flag, a model that does not preload
    // makes no ghost.
    if (!(flags & GHOST_FLAG_NO_PRELOAD) && !AvModelPreload(fileName))
        return nullptr;
    HModel model =
        ModelCreate(fileName, position, flags & GHOST_FLAG_CREATE_FULL ? CREATE_FLAGS_FULL : CREATE_FLAGS, nullptr);
    ModelSetRenderFlags(model, RENDER_FLAGS);
    return Create(model, seqId, duration, position, flags);
}

void AvGhostFollowAgent(AvGhost* g, AgentId agent) {
    g->followed = agent;
    g->attachKey = ModelGetLinkKey(g->model);
    g->flags |= GHOST_FLAG_FOLLOW_AGENT | GHOST_FLAG_PLACED;
    if (g->flags & GHOST_FLAG_WATER_EFFECT)
        s_ghosts.water.Add({agent, g});
}

void AvGhostSetBeamTarget(AvGhost* g, AgentId agent) {
    g->flags |= GHOST_FLAG_BEAM | GHOST_FLAG_PLACED;
    g->second = agent;
}

void AvGhostFaceAgent(AvGhost* g, AgentId agent) {
    g->flags |= GHOST_FLAG_FACE_AGENT | GHOST_FLAG_PLACED;
    g->second = agent;
}

void AvGhostSetFacing(AvGhost* g, const float direction[2]) {
    g->facing[0] = direction[0];
    g->facing[1] = direction[1];
    // A ghost whose followed view exists still takes that view's direction in the next Face,
    // replacing this one.
    g->flags = (g->flags & ~GHOST_FLAG_FACE_AGENT) | GHOST_FLAG_PLACED;
}

void AvGhostSetScale(AvGhost* g, float scale) {
    if (scale == 0)
        return;
    // Scales come from the servers: one the model system cannot take is refused.
    if (!(scale > 0 && scale < AV_SCALE_LIMIT)) {
        AvLogPrintf(LOG_ERROR, "AgentView: refused ghost scale %g", (double)scale);
        return;
    }
    ModelSetScale(g->model, scale);
}

void AvGhostSetTeamColor(AvGhost* g, unsigned teamColor) {
    AvTintSlot(g->model, 0, &ConstColorTeamGet(teamColor), false);
}

void AvGhostPlaySequence(AvGhost* g, uint32_t seqId) {
    ModelSeqPlayById(g->model, seqId, 0);
}

AvGhost* AvGhostFindWater(AgentId agent) {
    for (const WaterPair& pair : s_ghosts.water) {
        if (pair.agent == agent)
            return pair.ghost;
    }
    return nullptr;
}

void AvGhostDestroyAfter(AvGhost* g, float delay) {
    // Forgotten at once, so AvGhostFindWater does not return a ghost that is about to end.
    if (g->flags & GHOST_FLAG_WATER_EFFECT)
        ForgetWater(g);
    Schedule(g, TRIGGER_TYPE_GHOST_DESTROY_START, delay);
}

void AvGhostSetClosingCallback(AvGhost* g, void (*callback)(AvGhost*)) {
    g->closing = callback;
}

void AvGhostRelease(AvGhost* g) {
    // CleanUp clears the model, so a second release of the same ghost trips this assertion.
    ASSERT_TEXT(g->model, "ghost->model");
    CleanUp(g);
    s_ghosts.released.Link(g);
}

bool AvGhostUpdateAll(float seconds, TArray<HGrModel>* models) {
    ASSERT(models);
    // Runs before anything else, so a ghost released since the last update becomes reusable only
    // now; until then its record is not handed to a new ghost.
    while (AvGhost* g = s_ghosts.released.Head())
        s_ghosts.free.Link(g);
    const unsigned before = models->Count();
    for (AvGhost* g = s_ghosts.active.Head(); g; g = s_ghosts.active.Next(g)) {
        if (g->flags & GHOST_FLAG_FOLLOW_AGENT)
            Place(g);
        Face(g);
        // The model is moved only when something set the flag since the last update; it is cleared
        // below, so a ghost at rest is not repositioned.
        if (g->flags & GHOST_FLAG_PLACED)
            ModelSetPositionForward(g->model, g->position, {g->facing[0], g->facing[1], 0});
        ModelAnimate(g->model, seconds, models, g->flags & GHOST_FLAG_CLOSING);
        g->flags &= ~GHOST_FLAG_PLACED;
    }
    return models->Count() != before;
}

void AvGhostDestroyAll() {
    for (auto* list : {&s_ghosts.released, &s_ghosts.active, &s_ghosts.free}) {
        while (AvGhost* g = list->Head())
            Free(g);
    }
    s_ghosts.water.Clear();
}

bool AvGhostGetState(const AvGhost* g, AvGhostState* state) {
    // A released ghost has no model, so it reports false like a null one.
    if (!g || !g->model)
        return false;
    unsigned triggers = 0;
    for (IAgentView::CTrigger* t = g->triggers.Head(); t; t = g->triggers.Next(t))
        ++triggers;
    *state = {g->flags, g->position, {g->facing[0], g->facing[1]}, g->followed, g->second, g->attachKey, triggers,
              g->model};
    return true;
}

AvGhost* AvGhostGetNewest() {
    return s_ghosts.active.Tail();
}

unsigned AvGhostCount() {
    unsigned count = 0;
    for (AvGhost* g = s_ghosts.active.Head(); g; g = s_ghosts.active.Next(g))
        ++count;
    return count;
}
