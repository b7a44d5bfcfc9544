// The gadget view: its model and animations, launches and arrivals on its
// triggers, the items it lets out, its texture and selection, and the
// interface's gadget functions.
#include "qm/agentview/avgadget.h"

#include <cmath>
#include <cstring>
#include <new>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/pool.h"
#include "engine/gr/grtexture.h"
#include "engine/map/map.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avgadgettest.h"
#include "qm/agentview/avitem.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avproj.h"
#include "qm/agentview/avseq.h"
#include "qm/agentview/avutil.h"
#include "qm/composite/composite.h"
#include "qm/const/constcolor.h"
#include "qm/const/consteffect.h"
#include "qm/gadget/cli/gadgetcli.h"
#include "qm/mission/cli/missioncli.h"

using IAgentView::ActionChar;
using IAgentView::ActionTriggerLink;
using IAgentView::CTrigger;

namespace {

const uint32_t GADGET_CREATE_FLAGS = MODEL_CREATE_NO_IMPOSTOR;
const uint32_t GADGET_RENDER_FLAGS = 3;
const uint32_t IDLE_PLAY_FLAGS = 7;
const uint32_t GADGET_PLAY_ONCE = 0x4, GADGET_PLAY_AT_END = 0x3;  // start at the end, at once
const unsigned EVENT_MOMENT = 1;  // the event of a sequence that marks its moment
const uint32_t LABEL_COLOR = 0xffffff00;
const uint32_t LABEL_ALPHA = 192;
const unsigned CAPE_SLOT = 2;  // the team's cape is drawn on it
const unsigned TEXTURE_SLOTS[] = {CAPE_SLOT, 1};  // the slot tinted, and the one of models without it

// While closing is set, Detach returns at once and the destructor alone frees the records, so
// nothing held is played out.
struct Gadgets {
    CFixedPool pool;  // the held records
    unsigned held = 0;
    bool closing = false;
};
Gadgets s_gadgets;

// The link's action points back at the record, which is how HeldBy gets from a trigger to the
// record waiting on it. The caller must link the record into a view's m_held, or the view's end
// would not free it.
ActionChar* NewRecord(uint32_t code, AgentId agent) {
    ActionChar* record = new (s_gadgets.pool.Alloc(sizeof(ActionChar), "IAgentView::ActionChar")) ActionChar();
    record->code = code;
    record->agent = agent;
    record->time = (float)AvTriggerGetClock();
    record->triggerLink.action = record;
    ++s_gadgets.held;
    return record;
}

// Both links go before the memory returns to the pool, where a later NewRecord may reuse it. The
// loops over m_held.Head() end only because of this unlinking.
void FreeRecord(ActionChar* record) {
    record->queueLink.Unlink();
    record->triggerLink.link.Unlink();
    record->~ActionChar();
    s_gadgets.pool.Free(record);
    --s_gadgets.held;
}

// The first record the trigger holds (of the code, when one is given).
ActionChar* HeldBy(const CTrigger* trigger, uint32_t code) {
    for (AvTriggerLink* link = trigger->m_attached.Head(); link; link = trigger->m_attached.Next(link)) {
        ActionChar* record = static_cast<ActionTriggerLink*>(link)->action;
        if (code == ~0u || record->code == code)
            return record;
    }
    return nullptr;
}

// Looping drops the once bit, and playing through drops the bits that start at the end. With
// playedFlag 0x2, flags 0 give 0x7 (shown at its end), 0x2 gives 0x4 (played once from the start)
// and 0xA gives 0 (looped from the start).
uint32_t PlayMode(uint32_t flags, uint32_t playedFlag) {
    return (flags & AV_GADGET_LOOP ? 0 : GADGET_PLAY_ONCE) | (flags & playedFlag ? 0 : GADGET_PLAY_AT_END);
}

// A time that is not finite means the sequence has no such event; 0 then makes the caller's
// trigger due at once.
float MomentOf(HModel model, int index) {
    const float moment = SeqGetEventTime(model, index, EVENT_MOMENT);
    return std::isfinite(moment) ? moment : 0;
}

}  // namespace

AvGadget* AvGadgetFind(AgentId agent) {
    // Every gadget view is one, but for kinds of the tests' own.
    return dynamic_cast<AvGadget*>(ManagerFindGadget(agent));
}

// ---------------------------------------------------------------------------
// Life.

AvGadget::AvGadget(AgentId agent, unsigned gadgetIndex, uint32_t modelFileId, uint32_t kindFlags, uint8_t scale)
    : AgentView(agent, AV_TYPE_GADGET), m_gadgetIndex(gadgetIndex), m_kindFlags(kindFlags) {
    m_flags &= ~(AV_FLAG_ITEM_SHOWN | AV_FLAG_ITEM_PICKUP);
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    AvContentPath(modelFileId, path);
    HModel model = ModelCreate(path, m_position, GADGET_CREATE_FLAGS, nullptr);
    SetModel(model);
    // The reference from ModelCreate is given up here, so m_model, used right below, relies on the
    // one SetModel took.
    HandleClose(HandleToRec(model));
    ModelSetRenderFlags(m_model, GADGET_RENDER_FLAGS);
    // The scale counts hundredths: 150 becomes 1.5.
    if (scale != GADGET_SCALE_ONE)
        SetScale(scale * 0.01f, true);
    ModelSeqPlayById(m_model, AV_SEQ_GADGET_IDLE, IDLE_PLAY_FLAGS);
}

// Nothing fires here, unlike in Detach: triggers still listed are cancelled and records are freed
// unplayed. During AvGadgetModuleDestroy this is where both lists are emptied.
AvGadget::~AvGadget() {
    AvItemStartDrops(m_agentId, false);  // what it held lands where it lies
    while (CTrigger* t = m_triggerList.Head())
        AvTriggerCancel(t);
    while (ActionChar* record = m_held.Head())
        FreeRecord(record);
}

CTrigger* AvGadget::AddTrigger(float delay, int type) {
    CTrigger* trigger = AvTriggerAddForAgent(type, delay, 0, nullptr, m_agentId);
    m_triggerList.Link(trigger);
    return trigger;
}

// Fired triggers are passed over, since a record attached to one would have missed its OnTrigger
// call.
CTrigger* AvGadget::FirstTrigger(int type) {
    for (CTrigger* t = m_triggerList.Head(); t; t = m_triggerList.Next(t))
        if (t->m_type == type && !t->m_fired)
            return t;
    return nullptr;
}

// Ties a record to the moment it waits for: m_held lets the view free it, and the trigger leads
// OnTrigger to it. The fallback trigger stays out of m_triggerList, so a later Hold does not share
// it, and Detach does not fire it but only frees its record.
ActionChar* AvGadget::Hold(int type, uint32_t code) {
    CTrigger* trigger = FirstTrigger(type);
    if (!trigger)
        trigger = AvTriggerAddForAgent(type, 0, 0, nullptr, m_agentId);
    ActionChar* record = NewRecord(code, m_agentId);
    m_held.Link(record);
    trigger->m_attached.Link(&record->triggerLink);
    return record;
}

void AvGadget::Detach() {
    if (s_gadgets.closing)
        return;
    // Firing comes first because OnTrigger still needs the records. A launch that fires here adds
    // an arrival trigger through LaunchRecord, so whatever is left over is cleared only
    // afterwards.
    AvTriggerFireList(&m_triggerList, AvCharTriggerFiresOnFlush);
    while (ActionChar* record = m_held.Head())
        FreeRecord(record);
    while (CTrigger* t = m_triggerList.Head())
        AvTriggerCancel(t);
}

// ---------------------------------------------------------------------------
// Animations, launches and arrivals.

void AvGadget::PlayState(uint32_t flags) {
    const int index = m_model ? SeqFindIndex(m_model, AV_SEQ_GADGET_STATE, 0) : -1;
    if (index >= 0)
        ModelSeqPlayIndex(m_model, (unsigned)index, PlayMode(flags, AV_GADGET_STATE_PLAYED));
    // Added even without a model or the sequence, and then due at once, so the items still come
    // out. It is not in m_triggerList, so Detach does not fire it.
    AvTriggerAddForAgent(AV_TRIGGER_GADGET_STATE, index >= 0 ? MomentOf(m_model, index) : 0,
                         (int32_t)AV_SEQ_GADGET_STATE, nullptr, m_agentId);
    m_flags |= AV_FLAG_ITEM_SHOWN;
}

void AvGadget::PlayIdle(uint32_t flags) {
    m_flags &= ~AV_FLAG_ITEM_SHOWN;
    if (!m_model)
        return;
    // Without the idle sequence a lookup with id 0 is tried; if that fails too, no new animation
    // is started.
    int index = SeqFindIndex(m_model, AV_SEQ_GADGET_IDLE, 0);
    if (index < 0)
        index = SeqFindIndex(m_model, 0, 0);
    if (index >= 0)
        ModelSeqPlayIndex(m_model, (unsigned)index, PlayMode(flags, AV_GADGET_IDLE_PLAYED));
}

// Must run before AttachLaunch if the projectile is to wait for the animation, since Hold finds
// only a trigger that already exists. Once there is a model, missing data does not stop the
// launch: sequence 0 or a moment of 0 stands in, and the trigger is added either way.
void AvGadget::Launch() {
    if (!m_model)
        return;
    int index = SeqFindIndex(m_model, AV_SEQ_GADGET_LAUNCH, 0);
    if (index < 0) {
        AvLogPrintf(LOG_ERROR, "Gadget lacks launch animation");
        index = 0;
    }
    ModelSeqPlayIndex(m_model, (unsigned)index, GADGET_PLAY_ONCE);
    float moment = SeqGetEventTime(m_model, index, EVENT_MOMENT);
    if (!std::isfinite(moment)) {
        AvLogPrintf(LOG_ERROR, "Gadget launch animation lacks execute trigger");
        moment = 0;
    }
    AddTrigger(moment, AV_TRIGGER_GADGET_LAUNCH);
}

void AvGadget::AttachLaunch(const AgentPoint& target, float flightTime, uint32_t effect, uint32_t key) {
    // The range is negated so that a NaN flight time, for which >= is false, is refused too; 0
    // passes. The effect is bounded because LaunchRecord looks it up with ConstEffectGet.
    if (!(flightTime >= 0 && std::isfinite(flightTime)) || !std::isfinite(target.x) || !std::isfinite(target.y) ||
        effect >= CONST_EFFECTS) {
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) refused a launch of effect %u in %g seconds", m_agentId, effect,
                    (double)flightTime);
        return;
    }
    AvActionSetReleaseAt(Hold(AV_TRIGGER_GADGET_LAUNCH, AV_CHAR_ACTION_RELEASE_AT), target, flightTime, effect, key);
}

void AvGadget::AttachArrival(uint32_t key, uint32_t value) {
    // OnTrigger reads the key back from param[0] to release the arrival, so it must be the same
    // key the anonymous character view waits on.
    Hold(AV_TRIGGER_GADGET_ARRIVAL, AV_CHAR_ACTION_AWAIT_ARRIVAL)->param[0].u = key;
    AvCharGetAnonymous()->ActionAwaitArrival(key, value);
}

void AvGadget::LaunchRecord(ActionChar* record) {
    // These slots must match what AvActionSetReleaseAt stores: 1 is the flight time, 2 the effect,
    // 3 to 5 the target point.
    const float flightTime = record->param[1].f;
    const unsigned file = ConstEffectGet(record->param[2].u).file;
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    if (AvContentPath(file, path)) {
        const MapPoint point = {record->param[3].f, record->param[4].f, record->param[5].u};
        const Coord3f to = {point.x, point.y, MapQueryAltitudeSimple(point, 0)};
        AvProjLaunch(path, GetActionPoint(AV_ATTACH_GADGET_LAUNCH), to, flightTime, 0);
    }
    // Added even when the effect's file gives no path, so an arrival waiting on it is still
    // released. With a launch moment of 0.4 and a flight time of 1.5, the arrival is due 1.9
    // seconds after Launch.
    AddTrigger(flightTime, AV_TRIGGER_GADGET_ARRIVAL);
    FreeRecord(record);
}

// A trigger may hold no record, as when Launch ran without an AttachLaunch, and then does nothing.
// The arrival takes a record of any code, the launch only the code whose params LaunchRecord can
// read.
void AvGadget::OnTrigger(const CTrigger* trigger) {
    switch (trigger->m_type) {
        case AV_TRIGGER_GADGET_STATE:
            if ((uint32_t)trigger->m_value == AV_SEQ_GADGET_STATE)
                AvItemStartDrops(m_agentId, true);
            break;
        case AV_TRIGGER_GADGET_ARRIVAL:
            if (ActionChar* record = HeldBy(trigger, ~0u)) {
                AvActionReleaseArrival(record->param[0].u);
                FreeRecord(record);
            }
            break;
        case AV_TRIGGER_GADGET_LAUNCH:
            if (ActionChar* record = HeldBy(trigger, AV_CHAR_ACTION_RELEASE_AT))
                LaunchRecord(record);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Looks and selection.

void AvGadget::GetSelectStyle(bool strong, AvSelectStyle* style) {
    *style = AvObjectSelectStyle(strong);
}

void AvGadget::GetLabels(AvLabel* primary, AvLabel* secondary) {
    AgentView::GetLabels(primary, secondary);
    if (primary)
        *primary = {GadgetCliGetName(m_agentId), 0, LABEL_COLOR, LABEL_COLOR, LABEL_ALPHA};
}

bool AvGadget::Animate(bool outOfView, float seconds, TArray<HGrModel>* models) {
    if (outOfView || !m_model)
        return false;
    // The fade has to run before the opacity test, which skips a model that has faded out
    // completely.
    ApplyDistanceFade();
    if (!m_opacity)
        return false;
    ModelAnimate(m_model, seconds, models, 0);
    // Ghosts use a view's action point only while this flag is set, so it is set only after the
    // model was animated.
    m_flags |= AV_FLAG_ANIMATED;
    return true;
}

bool AvGadget::TestFilter(uint32_t filter, float* weight) {
    if (weight)
        *weight = 0;
    return (filter & m_type) && (m_kindFlags & GADGET_KIND_PICKABLE) && !(m_flags & AV_FLAG_UNSELECTABLE);
}

void AvGadget::SetTexture(unsigned teamColor) {
    if (!m_model)
        return;
    // Colour 0 means no team and passes a null colour on. The loop stops at the first slot that
    // takes the tint, so slot 1 is tried only when the cape slot fails.
    const ConstColorTeam* color = teamColor ? &ConstColorTeamGet(teamColor) : nullptr;
    for (unsigned slot : TEXTURE_SLOTS)
        if (AvTintSlot(m_model, slot, color, true))
            return;
}

void AvGadget::SetPartyTexture(uint32_t team) {
    // The team values come from the servers: one without a team party shows nothing.
    const unsigned party = MissionCliFindTeamParty(team);
    if (!party) {
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) team %#x has no team party", m_agentId, team);
        return;
    }
    const unsigned color = MissionCliGetTeamColor(party);
    const MissionCliCape* teamCape = MissionCliGetTeamCape(party);
    // The cape needs a team cape, a model and a texture on the cape slot. If one is lacking,
    // texture stays null and the plain team colour is used.
    HGrTexture texture = nullptr;
    if (teamCape && m_model)
        ModelGetTexture(m_model, CAPE_SLOT, &texture, nullptr);
    if (!texture) {
        SetTexture(color);
        return;
    }
    // The mission client keeps the tabard as the guild client's record.
    static_assert(sizeof(MissionCliCape) == sizeof(GuildCliCape));
    // The assertion compares sizes only, so the two records must also keep their fields in the
    // same order for this copy to be right.
    GuildCliCape cape;
    memcpy(&cape, teamCape, sizeof(cape));
    ModelRefreshTexture(m_model, CAPE_SLOT);
    CompositeDrawCape(texture, cape, color);
    HandleClose(HandleToRec(texture));
}

void AvGadget::SetUnselectable(bool on) {
    SetFlag(AV_FLAG_UNSELECTABLE, on);
    // A view that is already targeted loses both target marks; making it selectable again does not
    // restore them.
    if (on) {
        SetManualTarget(false);
        SetAutoTarget(false);
    }
}

// ---------------------------------------------------------------------------
// The module.

unsigned AvGadgetHeldCount() {
    return s_gadgets.held;
}

void AvGadgetModuleDestroy() {
    // Must be set before the removals, because Detach reads it.
    s_gadgets.closing = true;
    // The agents are collected first because removals change what the manager holds; each is
    // looked up again, so one already gone is skipped.
    TArray<AgentId> agents;
    ManagerCollectType(AV_TYPE_GADGET, &agents);
    for (unsigned i = agents.Count(); i-- > 0;)
        if (AgentView* view = ManagerFindGadget(agents[i]))
            ManagerRemove(view);
    // The pool goes last, since the views' destructors still free records into it.
    s_gadgets.pool.Destroy();
    s_gadgets.closing = false;
}

// ---------------------------------------------------------------------------
// The interface.

namespace {

// A view the servers' word is for; without one the word is dropped.
AvGadget* For(AgentId agent, const char what[]) {
    // AvGadgetTrigger, AvGadgetTriggerEx and AvGadgetLaunch call AvGadgetFind instead, so they
    // drop a word for a missing view without a log line.
    AvGadget* view = AvGadgetFind(agent);
    if (!view)
        LogPrintf(LOG_WARNING, "AgentView: %s for agent %u without a gadget view", what, agent);
    return view;
}

}  // namespace

void AvGadgetCreate(AgentId agent, unsigned gadget) {
    const GadgetCliEntry* entry = GadgetCliGetEntry(gadget);
    if (ManagerFindAgent(agent) || !entry) {
        LogPrintf(LOG_ERROR, "AgentView: refused a gadget view of agent %u (%s)", agent,
                  entry ? "it has a view" : "no such gadget");
        return;
    }
    AvGadget* view = new AvGadget(agent, gadget, entry->modelFileId, entry->kindFlags, entry->scale);
    // The manager owns the view once it accepts it; a refused one is still ours to delete.
    if (!ManagerAdd(view))
        delete view;
}

void AvGadgetRemove(AgentId agent) {
    if (AvGadget* view = For(agent, "a removal"))
        ManagerRemove(view);
}

// Plays the state sequence; the idle one is played by AvGadgetAnimateState, whatever its name
// suggests.
void AvGadgetAnimate(AgentId agent, uint32_t flags) {
    if (AvGadget* view = For(agent, "a state animation"))
        view->PlayState(flags);
}

void AvGadgetAnimateState(AgentId agent, uint32_t flags) {
    if (AvGadget* view = For(agent, "an idle animation"))
        view->PlayIdle(flags);
}

// Returns 0 both when there is no view and when the gadget table has no entry for it.
unsigned AvGadgetGetKind(AgentId agent) {
    // A gadget the servers named may have been refused its view.
    const AvGadget* view = For(agent, "a kind");
    if (!view)
        return 0;
    const GadgetCliEntry* entry = GadgetCliGetEntry(view->m_gadgetIndex);
    return entry ? entry->kind : 0;
}

void AvGadgetTrigger(AgentId agent, const AgentPoint& point, float seconds, uint32_t effect, uint32_t key) {
    if (AvGadget* view = AvGadgetFind(agent))
        view->AttachLaunch(point, seconds, effect, key);
}

void AvGadgetTriggerEx(AgentId agent, uint32_t key, uint32_t value) {
    if (AvGadget* view = AvGadgetFind(agent))
        view->AttachArrival(key, value);
}

void AvGadgetLaunch(AgentId agent) {
    if (AvGadget* view = AvGadgetFind(agent))
        view->Launch();
}

void AvGadgetSetTexture(AgentId agent, unsigned teamColor) {
    if (AvGadget* view = For(agent, "a texture"))
        view->SetTexture(teamColor);
}

void AvGadgetSetPartyTexture(AgentId agent, uint32_t team) {
    if (AvGadget* view = For(agent, "a party texture"))
        view->SetPartyTexture(team);
}

void AvGadgetSetUnselectable(AgentId agent, bool on) {
    if (AvGadget* view = For(agent, "a selectable state"))
        view->SetUnselectable(on);
}
