/*
 * Keeps the agent views in structures that must agree: a registry indexed by agent id, a live
 * array sorted by id, two linked lists that split characters from the rest, and a partition for
 * spatial queries. ManagerAdd and ManagerRemove change them together. ManagerUpdate moves the
 * views and files them in the partition again. ManagerRenderPass stamps those near the camera and
 * animates the views into a shared model array, and ManagerPick tests the cursor's ray against the
 * stamped views and those models. The state is one static Manager that ManagerInit sets up and
 * ManagerDestroy empties.
 */
#include "qm/agentview/avmanager.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grxform.h"
#include "engine/map/map.h"
#include "engine/map/services/msvis.h"
#include "engine/services/partnear.h"
#include "qm/agentview/avaction.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avchardata.h"
#include "qm/agentview/avmannequin.h"
#include "qm/agentview/avitem.h"
#include "qm/agentview/avselect.h"
#include "qm/agentview/avview.h"
#include "qm/char/cli/charcli.h"
#include "qm/mission/cli/missioncli.h"

namespace {

// The partition's cells are the bits of the visibility level (2 x 2 tiles << level).
static_assert(2u << AV_VISIBILITY_LEVEL == AV_PARTITION_TILES);
const float NEAR_LIMIT_SHARE = 0.9f;  // of the distance to the focus view
const float NEAR_LIMIT_NONE = 500;
// Hover has two tolerances: a view is tested with the small one to enter and with the wider one to
// stay, so a cursor resting on an edge does not make it flicker.
const float HOVER_KEEP_TOLERANCE = 0.125f;
const float HOVER_TOLERANCE = 0.025f;
const float WEIGHT_DISTANCE = 200;
const float MODEL_HIT_MIN = 20;

struct Manager {
    bool created = false;
    TArray<AgentView*> registry;  // by agent id
    TArray<AgentView*> live;      // the registered views in agent-id order: what every walk takes
    LIST_DECLARE(AgentView, m_managerLink) chars;
    LIST_DECLARE(AgentView, m_managerLink) others;
    CPartition partition;
    unsigned reachCells = 0;
    TArray<AgentView*> hover;
    TArray<HGrModel> frameModels;  // one reference each, until the next pass
    TArray<HModel> deferredClose;
    TArray<AgentView*> reusable;  // empty between calls
    AgentId focusAgent = 0;
    uint32_t focusValue = 0;
    Coord3f focusPoint = {0, 0, 0};
    uint32_t filterA = 0, filterB = 0;
    uint32_t state = 0;
    int suspension = 0;
    unsigned alerts = 0;
    Coord3f eye = {0, 0, 0}, target = {0, 0, 0}, dir = {0, 0, 0}, dir2D = {0, 0, 0};
};
Manager s_mgr;

void CloseModels(TArray<HGrModel>* models) {
    for (HGrModel m : *models)
        HandleClose(HandleToRec(m));
    models->Trunc(0);
}

void CloseDeferred() {
    for (HModel m : s_mgr.deferredClose)
        HandleClose(HandleToRec(m));
    s_mgr.deferredClose.Trunc(0);
}

// The partition keeps no empty squares: a view without a model still stands
// in the cell of its point.
const float PARTITION_HALF_SIZE_MIN = 1;

// Files the view in the cells of its circle. ManagerUpdate calls it after each view's Update
// because position and radius may have changed; a radius of 0 is raised to 1 here.
void Insert(AgentView* view) {
    const float centre[2] = {view->m_position.x, view->m_position.y};
    s_mgr.partition.InsertCircle(&view->m_partition, centre, MathMax(view->m_radius, PARTITION_HALF_SIZE_MIN));
}

// No mark is cleared between passes: one counts while it equals the partition's latest query
// number. With the counter at 42, a view last stamped 41 is out of view. Either slot is enough,
// direct or reflected.
bool InView(const AgentView* view) {
    const uint32_t stamp = s_mgr.partition.m_queryCounter;
    const uint32_t* visit = view->m_partition.entry.visit;
    return visit[0] == stamp || visit[1] == stamp;
}

void SetFilterFlag(AgentView* view, uint32_t mask, uint32_t flag) {
    float weight;
    view->SetFlag(flag, mask && view->TestFilter(mask, &weight));
}

void SetFilter(uint32_t* current, uint32_t mask, uint32_t flag) {
    if (mask == *current)
        return;
    for (AgentView* view : s_mgr.live)
        SetFilterFlag(view, mask, flag);
    *current = mask;
}

// Where the agent's view stands, or would stand, among the live views.
unsigned LiveIndex(AgentId agent) {
    // Binary search for the first view whose id is not below the agent's. With ids 3, 7, 9 and
    // agent 8: mid 1 holds 7, so low becomes 2; mid 2 holds 9, so high becomes 2, and 2 is where 8
    // belongs. Past the last id it returns the count.
    unsigned low = 0, high = s_mgr.live.Count();
    while (low < high) {
        const unsigned mid = (low + high) / 2;
        if (s_mgr.live[mid]->m_agentId < agent)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Animates a list's views into the frame array; each view remembers its range.
void AnimateList(const TList<AgentView>& list, float seconds) {
    TArray<HGrModel>& frame = s_mgr.frameModels;
    for (AgentView* view = list.Head(); view; view = list.Next(view)) {
        const unsigned before = frame.Count();
        const bool added = view->Animate(!InView(view), seconds, &frame);
        // What the kinds append is lent; the frame keeps its own reference.
        for (unsigned i = before; i < frame.Count(); ++i)
            frame[i] = HandleFromRec<HGrModel>(HandleDuplicate(HandleToRec(frame[i])));
        // A view that reports nothing added gets an empty range, so ManagerPick does not test
        // models of an earlier frame for it.
        view->m_renderFirst = added ? (uint16_t)before : 0;
        view->m_renderCount = added ? (uint16_t)(frame.Count() - before) : 0;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Life.

void ManagerInit() {
    ASSERT(!s_mgr.created);
    float rect[4];
    MapGetRect(rect);
    s_mgr.partition.m_entryPosition = 0;
    s_mgr.partition.Create(rect, AV_PARTITION_TILES);
    s_mgr.partition.m_queryCounter = 0;
    s_mgr.reachCells = (unsigned)MathCeilToInt(AV_PICK_REACH * s_mgr.partition.m_invCellSize);
    // ManagerDestroy does not reset focus, filters, state, suspension or alerts, so a second life
    // depends on these lines.
    s_mgr.focusAgent = 0;
    s_mgr.focusValue = 0;
    s_mgr.focusPoint = {0, 0, 0};
    s_mgr.filterA = s_mgr.filterB = 0;
    s_mgr.state = 0;
    s_mgr.suspension = 0;
    s_mgr.alerts = 0;
    s_mgr.created = true;
}

void ManagerDestroy() {
    if (!s_mgr.created)
        return;
    // A view's removal may take others with it.
    while (s_mgr.live.Count())
        ManagerRemove(s_mgr.live[s_mgr.live.Count() - 1]);
    CloseDeferred();
    CloseModels(&s_mgr.frameModels);
    s_mgr.registry.Clear();
    s_mgr.live.Clear();
    s_mgr.hover.Clear();
    s_mgr.frameModels.Clear();
    s_mgr.deferredClose.Clear();
    s_mgr.reusable.Clear();
    s_mgr.partition.Clear();
    s_mgr.partition.Destroy();
    s_mgr.created = false;
}

bool ManagerIsCreated() {
    return s_mgr.created;
}

bool ManagerAdd(AgentView* view) {
    ASSERT(s_mgr.created && view);
    const AgentId id = view->m_agentId;
    // Checked before anything is stored, so a refused view leaves no trace. The duplicate test
    // also protects the live array, whose search relies on unique ids.
    if (!id || id >= AGENT_ID_LIMIT || ManagerFindAgent(id)) {
        LogPrintf(LOG_ERROR, "AgentView: refused a view of agent %u (%s)", id,
                  !id || id >= AGENT_ID_LIMIT ? "no such agent id" : "it has one");
        return false;
    }
    // Grows to the id and nulls the gap: with 5 slots, id 9 makes 10 and clears 5 to 9.
    // ManagerFindAgent would otherwise return whatever the new slots held.
    if (s_mgr.registry.Count() <= id) {
        const unsigned old = s_mgr.registry.Count();
        s_mgr.registry.SetCount(id + 1);
        for (unsigned i = old; i <= id; ++i)
            s_mgr.registry[i] = nullptr;
    }
    s_mgr.registry[id] = view;
    s_mgr.live.Insert(LiveIndex(id), view);
    (view->m_type == AV_TYPE_CHAR ? s_mgr.chars : s_mgr.others).Link(view);
    Insert(view);
    // A new view has missed the walks of SetFilter, so the masks in force are applied here. Flags
    // are set but not cleared, which counts on the view starting without them.
    float weight;
    if (s_mgr.filterA && view->TestFilter(s_mgr.filterA, &weight))
        view->SetFlag(AV_FLAG_FILTER_A, true);
    if (s_mgr.filterB && view->TestFilter(s_mgr.filterB, &weight))
        view->SetFlag(AV_FLAG_FILTER_B, true);
    return true;
}

// The order matters: selection and Detach run while the id still finds the view, the containers
// let go next, and delete comes last.
void ManagerRemove(AgentView* view) {
    ASSERT(view && ManagerFindAgent(view->m_agentId) == view);
    if (view->m_selectLink.IsLinked())
        SelectLeaveCycle(view);
    // The flag mirrors membership of the hover array, so an unflagged view needs no search; a view
    // is in there once, hence the break.
    if (view->m_flags & AV_FLAG_HOVER) {
        TArray<AgentView*>& hover = s_mgr.hover;
        for (unsigned i = 0; i < hover.Count(); ++i) {
            if (hover[i] == view) {
                hover.RemoveUnordered(i);
                break;
            }
        }
    }
    SelectOnRemove(view->m_agentId, view->m_type == AV_TYPE_CHAR);
    view->Detach();
    view->m_managerLink.Unlink();
    TArray<AgentView*>& registry = s_mgr.registry;
    registry[view->m_agentId] = nullptr;
    // Trailing empty slots are trimmed so that the count stays one past the highest id: with views
    // 3 and 9, removing 9 cuts it from 10 to 4.
    unsigned count = registry.Count();
    while (count && !registry[count - 1])
        --count;
    registry.Trunc(count);
    // Searched only now, because Detach may have removed other views and shifted the position.
    // LiveIndex reads the ids from the live views, so this view must not have been deleted yet.
    s_mgr.live.RemoveAt(LiveIndex(view->m_agentId));
    s_mgr.partition.Remove(&view->m_partition);
    delete view;
}

// ---------------------------------------------------------------------------
// Finders.

AgentView* ManagerFindAgent(AgentId agent) {
    return agent < s_mgr.registry.Count() ? s_mgr.registry[agent] : nullptr;
}

static AgentView* FindTyped(AgentId agent, uint32_t type) {
    AgentView* view = ManagerFindAgent(agent);
    return view && view->m_type == type ? view : nullptr;
}

AgentView* ManagerFindChar(AgentId agent) {
    return FindTyped(agent, AV_TYPE_CHAR);
}

AgentView* ManagerFindGadget(AgentId agent) {
    return FindTyped(agent, AV_TYPE_GADGET);
}

AgentView* ManagerFindItem(AgentId agent) {
    return FindTyped(agent, AV_TYPE_ITEM);
}

unsigned ManagerGetRegistryCount() {
    return s_mgr.registry.Count();
}

void ManagerCollectType(uint32_t type, TArray<AgentId>* agents) {
    for (const AgentView* view : s_mgr.live)
        if (!type || view->m_type == type)
            agents->Add(view->m_agentId);
}

// ---------------------------------------------------------------------------
// The frame.

void ManagerUpdate(float seconds) {
    CloseDeferred();
    CharDataAdvanceAll(seconds);
    // A stalled sequence queue is answered by detaching the anonymous character and every
    // character view; the views stay registered and are updated below as usual.
    if (AvActionIsSequenceStalled()) {
        LogPrintf(LOG_ERROR, "Sequence queue congestion");
        AvCharGetAnonymous()->Detach();
        for (AgentView* view = s_mgr.chars.Head(); view; view = s_mgr.chars.Next(view))
            view->Detach();
    }
    // By index: an update may not add or remove views.
    for (unsigned i = 0; i < s_mgr.live.Count(); ++i) {
        AgentView* view = s_mgr.live[i];
        view->Update(seconds);
        Insert(view);
    }
}

unsigned ManagerRenderPass(float seconds, TArray<HGrModel>* models) {
    ASSERT(models);
    AvCharPointerAdvance(seconds);
    CloseModels(&s_mgr.frameModels);

    // The map's sets of the direct and the reflected view, each over its own
    // window round the camera; without them every cell counts as seen.
    CPartition& partition = s_mgr.partition;
    const float eye[2] = {s_mgr.eye.x, s_mgr.eye.y};
    MsVisLevel levels[MS_VIS_TYPES];
    if (MsVisGetLevel(0, AV_VISIBILITY_LEVEL, &levels[0]) && MsVisGetLevel(1, AV_VISIBILITY_LEVEL, &levels[1])) {
        PartitionVisWindow windows[MS_VIS_TYPES];
        for (unsigned type = 0; type < MS_VIS_TYPES; ++type) {
            const MsVisLevel& l = levels[type];
            windows[type] = {l.x0, l.y0, l.columns, l.rows, 32 * l.rowWords};
        }
        PartitionFindNear(&partition, eye, s_mgr.reachCells, levels[0].words, levels[1].words, &windows[0],
                          &windows[1]);
    } else {
        PartitionFindNear(&partition, eye, s_mgr.reachCells, nullptr, nullptr);
    }
    // Raised after the search and before stamping, so all older marks become stale at once. A view
    // can lie in several cells, and one seen cell is enough to mark it.
    const uint32_t stamp = ++partition.m_queryCounter;
    for (CPartition::Cell* cell : partition.Results()) {
        for (IPartition::Tag* tag = cell->tags.Head(); tag; tag = cell->tags.Next(tag)) {
            IPartition::Entry* entry = &((IAvPartitionItem*)tag->item)->entry;
            if (cell->user & 1)
                entry->visit[0] = stamp;
            if (cell->user & 2)
                entry->visit[1] = stamp;
        }
    }

    if (s_mgr.chars.Head()) {
        const unsigned first = s_mgr.frameModels.Count();
        // Characters may change the view and projection transforms while animating, so both are
        // saved and put back before the other views are animated.
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        AnimateList(s_mgr.chars, seconds);
        // A character may have drawn into a texture of its own.
        if (GrDeviceExists())
            GrDeviceSetRenderTarget(nullptr, nullptr, true);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
        const unsigned added = s_mgr.frameModels.Count() - first;
        if (added)
            GrModelSetCameraArray(added, s_mgr.frameModels.Ptr() + first);
    }
    AnimateList(s_mgr.others, seconds);
    {
        // Mannequins belong to no view, so no range is recorded and the model test of ManagerPick
        // does not reach them.
        const unsigned first = s_mgr.frameModels.Count();
        AvMannequinAnimate(s_mgr.eye, &s_mgr.frameModels);
        for (unsigned i = first; i < s_mgr.frameModels.Count(); ++i)
            s_mgr.frameModels[i] = HandleFromRec<HGrModel>(HandleDuplicate(HandleToRec(s_mgr.frameModels[i])));
    }
    for (HGrModel m : s_mgr.frameModels)
        models->Add(HandleFromRec<HGrModel>(HandleDuplicate(HandleToRec(m))));
    return s_mgr.frameModels.Count();
}

bool ManagerIsInView(const AgentView* view) {
    return InView(view);
}

// Works in two tiers: a hit by IntersectRay wins over a hit on the animated models, whatever their
// distances. It needs the marks and model ranges of the latest render pass.
AgentView* ManagerPick(uint32_t filter, const float point[2]) {
    const Coord3f origin = GrTransformUnproject(point[0], point[1], false);
    Coord3f direction = GrTransformUnproject(point[0], point[1], true) - origin;
    const float length = std::sqrt(Dot(direction, direction));
    // Written as a negation so that a NaN length is refused as well as zero; the hover array is
    // left as it was.
    if (!(length > 0))
        return nullptr;
    direction = direction * (1 / length);
    float reach = AV_PICK_REACH;
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
    MapQueryTerrainRay(o, d, &reach);

    float nearLimit = NEAR_LIMIT_NONE;
    if (AgentView* focus = ManagerFindAgent(s_mgr.focusAgent)) {
        const Coord3f toFocus = focus->m_position - origin;
        // With the focus 1000 away the limit is about 900, so a ray hit at 700 with weight 0 is
        // passed over and one at 950 counts. This keeps things between the camera and the focus
        // from winning by their ray test.
        nearLimit = NEAR_LIMIT_SHARE * std::sqrt(Dot(toFocus, toFocus));
    }
    const bool active = ManagerIsActive();
    float weight = 0;
    // Views that no longer qualify lose their flag first. While the manager is suspended active is
    // false, so all of them go.
    for (AgentView* view : s_mgr.hover) {
        const bool keep = InView(view) && view->TestFilter(filter, &weight) && active &&
                          view->HoverTest(origin, direction, reach, HOVER_KEEP_TOLERANCE);
        if (!keep)
            view->SetFlag(AV_FLAG_HOVER, false);
    }
    s_mgr.hover.Trunc(0);

    float bestRay = reach, bestModel = reach;
    AgentView *rayView = nullptr, *modelView = nullptr;
    for (AgentView* view : s_mgr.live) {
        if (!InView(view) || !view->TestFilter(filter, &weight))
            continue;
        if (active) {
            if (view->m_flags & AV_FLAG_HOVER) {
                s_mgr.hover.Add(view);
            } else if (view->HoverTest(origin, direction, reach, HOVER_TOLERANCE)) {
                s_mgr.hover.Add(view);
                view->SetFlag(AV_FLAG_HOVER, true);
            }
        }
        float distance = bestRay;
        if (view->IntersectRay(origin, direction, &distance)) {
            // Weight pushes a hit back: 750 with weight 1 competes as 950. The cap at reach lets a
            // heavy view still win when nothing better is hit, and the <= below gives ties to the
            // higher agent id.
            const float s = MathMin(weight * WEIGHT_DISTANCE + distance, reach);
            if (nearLimit < s && s <= bestRay) {
                bestRay = s;
                rayView = view;
            }
        }
        // With a ray hit found, the model test can no longer decide the result and is skipped;
        // hover was handled above, so it still covers the later views.
        if (rayView)
            continue;
        for (unsigned i = 0; i < view->m_renderCount; ++i) {
            const unsigned at = view->m_renderFirst + i;
            if (at >= s_mgr.frameModels.Count())
                break;
            distance = bestModel;
            if (view->IntersectModels(s_mgr.frameModels[at], origin, direction, &distance)) {
                const float s = MathMin(weight * WEIGHT_DISTANCE + distance, reach);
                if (s > MODEL_HIT_MIN && s <= bestModel) {
                    bestModel = s;
                    modelView = view;
                }
            }
        }
    }
    return rayView ? rayView : modelView;
}

void ManagerCollect(uint32_t filter, TArray<AgentId>* agents) {
    float weight;
    for (AgentView* view : s_mgr.live)
        if (view->TestFilter(filter, &weight))
            agents->Add(view->m_agentId);
}

// Answers by whole cells, so views just outside the rectangle may be included, and the ids come in
// cell order, not sorted.
void ManagerCollectInRect(const float rect[4], uint32_t filter, TArray<AgentId>* agents) {
    ASSERT_TEXT(!s_mgr.reusable.Count(), "!s_reusableAgentArray.Count()");
    CPartition& partition = s_mgr.partition;
    unsigned range[4];
    partition.GetCellRange(rect, range);
    partition.EnumRect(range);
    // A view listed in several cells is taken once: the first meeting stamps it. The new query
    // number also replaces the render pass's, so until the next pass InView answers for this
    // rectangle.
    const uint32_t stamp = ++partition.m_queryCounter;
    for (CPartition::Cell* cell : partition.Results()) {
        for (IPartition::Tag* tag = cell->tags.Head(); tag; tag = cell->tags.Next(tag)) {
            IAvPartitionItem* item = (IAvPartitionItem*)tag->item;
            if (item->entry.visit[0] == stamp)
                continue;
            item->entry.visit[0] = stamp;
            s_mgr.reusable.Add(item->view);
        }
    }
    float weight;
    for (AgentView* view : s_mgr.reusable)
        if (view->TestFilter(filter, &weight))
            agents->Add(view->m_agentId);
    s_mgr.reusable.Trunc(0);
}

// ---------------------------------------------------------------------------
// Focus, filters, state.

void ManagerSetFocusAgent(AgentId agent) {
    const AgentId old = s_mgr.focusAgent;
    if (old)
        if (AvChar* view = AvCharFind(old))
            view->SetFocus(false);
    if (AvChar* view = AvCharFind(agent))
        view->SetFocus(true);
    // Stored even if the agent has no view yet; ManagerGetFocusAgent reports 0 until it has.
    s_mgr.focusAgent = agent;
    s_mgr.focusValue = 0;
    if (agent != CharCliPlayerGetAgent(MissionCliGetPlayerId()))
        s_mgr.state |= AV_STATE_VIEWING_OTHER;
    else
        s_mgr.state &= ~AV_STATE_VIEWING_OTHER;
    // Run after focusAgent has changed, since whose items these are depends on it. The old and the
    // new focus views are then tested again, as their filter answers may have changed too.
    AvItemsRefreshAvailability();
    if (AgentView* view = ManagerFindAgent(old))
        ManagerRefreshFilters(view);
    if (AgentView* view = ManagerFindAgent(agent))
        ManagerRefreshFilters(view);
}

void ManagerSetFocusMarker(uint32_t marker) {
    const AgentId old = s_mgr.focusAgent;
    if (AvChar* view = AvCharFind(old))
        view->SetFocus(false);
    s_mgr.state |= AV_STATE_VIEWING_OTHER;
    s_mgr.focusAgent = 0;
    s_mgr.focusValue = marker;
    CharCliMarker record;
    const bool result = CharCliMarkerGet(marker, &record);
    ASSERT_TEXT(result, "result");
    const MapPoint point = {record.x, record.y, record.plane};
    s_mgr.focusPoint = {record.x, record.y, MapQueryAltitudeSimple(point, 0)};
    AvItemsRefreshAvailability();
    if (AgentView* view = ManagerFindAgent(old))
        ManagerRefreshFilters(view);
}

void ManagerSetFocusPoint(Coord3f point) {
    s_mgr.focusPoint = point;
}

AgentId ManagerGetFocusAgent() {
    return ManagerFindAgent(s_mgr.focusAgent) ? s_mgr.focusAgent : 0;
}

uint32_t ManagerGetFocusValue() {
    return s_mgr.focusValue;
}

Coord3f ManagerGetFocusPoint() {
    return s_mgr.focusPoint;
}

bool ManagerIsViewingOther() {
    return MissionCliIsObserver() || (s_mgr.state & AV_STATE_VIEWING_OTHER);
}

void ManagerSetFilterA(uint32_t mask) {
    SetFilter(&s_mgr.filterA, mask, AV_FLAG_FILTER_A);
}

void ManagerSetFilterB(uint32_t mask) {
    SetFilter(&s_mgr.filterB, mask, AV_FLAG_FILTER_B);
}

void ManagerRefreshFilters(AgentView* view) {
    SetFilterFlag(view, s_mgr.filterA, AV_FLAG_FILTER_A);
    SetFilterFlag(view, s_mgr.filterB, AV_FLAG_FILTER_B);
}

void ManagerSetState(uint32_t bits) {
    s_mgr.state |= bits;
}

void ManagerClearState(uint32_t bits) {
    s_mgr.state &= ~bits;
}

uint32_t ManagerTestState(uint32_t bits) {
    return s_mgr.state & bits;
}

// ---------------------------------------------------------------------------
// Suspension and alerts.

void ManagerSuspend() {
    // Non-zero means already suspended, or a resume that came early. From 0, two suspends and two
    // resumes run -1, -2, -1, 0, and the last wakes the views. An early resume leaves 1, and the
    // next suspend just uses it up, suspending nothing.
    if (s_mgr.suspension) {
        --s_mgr.suspension;
        return;
    }
    SelectSuspend();
    for (AgentView* view : s_mgr.live)
        view->SetFlag(AV_FLAG_SUSPENDED, true);
    s_mgr.suspension = -1;
}

void ManagerResume() {
    if (++s_mgr.suspension)
        return;
    for (AgentView* view : s_mgr.live)
        view->SetFlag(AV_FLAG_SUSPENDED, false);
    SelectResume();
}

bool ManagerIsActive() {
    return s_mgr.suspension >= 0;
}

void ManagerAlertAdd() {
    ++s_mgr.alerts;
}

void ManagerAlertRelease() {
    ASSERT_TEXT(s_mgr.alerts, "s_refCountAlert");
    --s_mgr.alerts;
}

bool ManagerAlertAny() {
    return s_mgr.alerts != 0;
}

// Takes over the caller's reference, which the caller must not close again.
void ManagerDeferClose(HModel model) {
    ASSERT(model);
    s_mgr.deferredClose.Add(model);
}

// ---------------------------------------------------------------------------
// The camera.

void AvSetCamera(Coord3f eye, Coord3f target) {
    s_mgr.eye = eye;
    s_mgr.target = target;
    // Zero lengths give zero vectors instead of a division by zero. Eye (0, 0, 100) and target
    // (30, 40, 0) give a flat length of 50 and dir2D (0.6, 0.8, 0); a camera looking straight down
    // gets a zero dir2D.
    const Coord3f d = target - eye;
    const float length = std::sqrt(Dot(d, d));
    s_mgr.dir = length > 0 ? d * (1 / length) : Coord3f{0, 0, 0};
    const float flat = std::sqrt(d.x * d.x + d.y * d.y);
    s_mgr.dir2D = flat > 0 ? Coord3f{d.x / flat, d.y / flat, 0} : Coord3f{0, 0, 0};
}

Coord3f AvGetCameraEye() {
    return s_mgr.eye;
}

Coord3f AvGetCameraDir2D() {
    return s_mgr.dir2D;
}

float AvDistanceToEye(Coord3f point) {
    const Coord3f d = point - s_mgr.eye;
    return std::sqrt(Dot(d, d));
}
