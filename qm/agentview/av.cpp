// The agent views' interface: most functions find the view by agent id and
// call one operation of it; without a view they do nothing or assert, as
// each says.
#include "qm/agentview/agentview.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avcharanim.h"
#include "qm/agentview/avcharattach.h"
#include "qm/agentview/avcharevent.h"
#include "qm/agentview/avdecal.h"
#include "qm/agentview/avflag.h"
#include "qm/agentview/avfootprint.h"
#include "qm/agentview/avgadget.h"
#include "qm/agentview/avghost.h"
#include "qm/agentview/avgrid.h"
#include "qm/agentview/avitem.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avmannequin.h"
#include "qm/agentview/avmap.h"
#include "qm/agentview/avmsg.h"
#include "qm/agentview/avmusic.h"
#include "qm/agentview/avproj.h"
#include "qm/agentview/avselect.h"
#include "qm/agentview/avshadow.h"
#include "qm/agentview/avsound.h"
#include "qm/agentview/avstreak.h"
#include "qm/agentview/avtrigger.h"
#include "qm/agentview/avutil.h"
#include "qm/agentview/avview.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/composite/composite.h"

namespace {

bool s_floatingSkillStyle = false;
unsigned s_cinematicShadowQuality = 0;  // the quality before the cinematic

// For calls that require a view: it asserts instead of handing back null, so callers use the
// result without a check.
AgentView* Need(AgentId agent) {
    AgentView* view = ManagerFindAgent(agent);
    ASSERT_TEXT(view, "ptr");
    return view;
}

// The value itself travels in the pointer argument with a size of 0, so a receiver casts it back
// and must not read through it.
void Broadcast(unsigned msg, uint32_t value) {
    FrameBroadcast(msg, (void*)(uintptr_t)value, 0);
}

// The effects' models are lent to the array: the caller gets a reference of its own.
void KeepAppended(TArray<HGrModel>* models, unsigned first) {
    // Entries before first are left alone: the caller closes each entry once, so an extra
    // reference on them would never be released.
    for (unsigned i = first; i < models->Count(); ++i)
        (*models)[i] = HandleFromRec<HGrModel>(HandleDuplicate(HandleToRec((*models)[i])));
}

}  // namespace

// ---------------------------------------------------------------------------
// The world of a map.

void AvInit() {
    // The manager is created first and, in AvDestroy, destroyed last, so it is there for as long
    // as any other module is.
    ManagerInit();
    AvMapInit();
    AvDecalInit();
    AvFootprintInit();
    AvShadowInit();
    AvCharModuleInit();
    AvCharEventsInstall();
    SelectInit();
    AvSoundInit();
    AvMusicInit();
    AvTriggerReset();
}

void AvDestroy() {
    // The character event handlers go first, so none is still installed while the agents and
    // modules are torn down.
    AvCharEventsRemove();
    AgentDestroyAll(1);
    AvActionPointsFree();
    AvGhostDestroyAll();
    AvStreakDestroyAll();
    AvProjDestroyAll();
    AvMusicDestroy();
    AvSoundDestroy();
    AvTriggerDestroyAll();
    SelectDestroy();
    AvFlagDestroyAll();
    AvItemModuleDestroy();
    AvCharModuleDestroy();
    AvMannequinDestroyAll();
    AnimSetClearCache();
    AvGadgetModuleDestroy();
    AvShadowDestroy();
    AvFootprintDestroy();
    AvDecalDestroy();
    AvMapDestroy();
    ManagerDestroy();
}

void AvUpdate(float seconds) {
    if (seconds == 0)
        return;
    // The agent clock counts whole milliseconds: 0.0166 seconds becomes 17. A step below half a
    // millisecond adds 0 to the clock, while the modules below still receive the exact seconds.
    AgentAdvanceTime((unsigned)std::lround(seconds * 1000));
    AvCharRetryPendingGhosts();
    AvDecalUpdate(seconds);
    AvMusicUpdate(seconds);
    AvTriggerUpdate(seconds);
    ManagerUpdate(seconds);
    // Comes after the manager's update, so the selection works with views that have already moved
    // on this tick.
    SelectUpdate(seconds);
    AvShadowFinishTransition();
}

// The two counts frame the manager's models only. With 2 models in the array at the start, 3 from
// footprints and ghosts, 10 from the render pass and 4 from projectiles and streaks, the counts
// are 5 and 10 and the array ends with 19. Either count pointer may be null.
void AvUpdateVisuals(float seconds, TArray<HGrModel>* models, unsigned* countBefore, unsigned* countAdded) {
    ASSERT(models);
    CompositeUpdatePending(seconds);
    // The focus character's step comes here, as its part arrives.
    const unsigned grounds = models->Count();
    AvFootprintCollect(models);
    AvGhostUpdateAll(seconds, models);
    KeepAppended(models, grounds);
    AvShadowReadLight();
    AvShadowUpdateProximity(ManagerGetFocusAgent());
    const unsigned before = models->Count();
    const unsigned added = ManagerRenderPass(seconds, models);
    if (countBefore)
        *countBefore = before;
    if (countAdded)
        *countAdded = added;
    // Taken after the render pass, so KeepAppended gives new references to the projectile and
    // streak models and passes over the manager's.
    const unsigned effects = models->Count();
    AvProjUpdateAll(seconds, models);
    AvStreakUpdateAll(seconds, models);
    KeepAppended(models, effects);
}

const uint16_t* AvMapGetGrid(unsigned dims[2]) {
    return AvGridGet(dims);
}

void AvSaveLog(const wchar_t[]) {
    LogPrintf(LOG_ERROR, "AgentView log saved to disk");
}

void AvCinematicBegin() {
    ManagerSetState(AV_STATE_CINEMATIC);
    ManagerSuspend();
    // Must be read before the quality drops to 1, since AvCinematicEnd puts this value back. There
    // is one slot for it, so a cinematic must end before the next begins.
    s_cinematicShadowQuality = AvShadowGetQuality();
    AvShadowSetQuality(1);
}

void AvCinematicEnd() {
    ManagerClearState(AV_STATE_CINEMATIC);
    ManagerResume();
    // Every character view, the dead and the untargetable too, which filters
    // would pass over.
    TArray<AgentId> agents;
    ManagerCollectType(AV_TYPE_CHAR, &agents);
    for (const AgentId agent : agents) {
        AvChar* view = AvCharFind(agent);
        if (!view)
            continue;
        ASSERT_TEXT(view->m_agentId, "charAgent");
        // Ends what a script left playing on the character, then equips the agent's current items
        // again. A prop of 0 is an empty slot and gets no equip action.
        view->StopScriptSequence();
        for (unsigned prop = 0; prop < CHAR_PROPS; ++prop)
            if (const uint32_t item = CharCliAgentGetProp(agent, prop))
                view->ActionEquip(prop, item);
    }
    AvShadowSetQuality(s_cinematicShadowQuality);
}

bool AvIsCinematic() {
    return ManagerTestState(AV_STATE_CINEMATIC) != 0;
}

// Pop is the half that suspends and Push the half that resumes, contrary to what the names
// suggest. Both use the same manager calls as the cinematic, so each suspension needs its own
// resume.
void AvLockPop() {
    ManagerSuspend();
}

void AvLockPush() {
    ManagerResume();
}

unsigned AvPrefGet(unsigned pref) {
    switch (pref) {
        case AV_PREF_SHADOW: return AvShadowGetQuality();
        default: ASSERT_SWITCH_UNREACHED(pref);
    }
}

void AvPrefSet(unsigned pref, unsigned value) {
    switch (pref) {
        case AV_PREF_SHADOW: AvShadowSetQuality(value); break;
        default: ASSERT_SWITCH_UNREACHED(pref);
    }
}

// ---------------------------------------------------------------------------
// Focus and filters.

void AvSetFocusAgent(AgentId agent) {
    // The manager is told before the broadcast, so a listener that calls AvGetFocusAgent already
    // gets the new agent.
    ManagerSetFocusAgent(agent);
    Broadcast(AV_MSG_FOCUS_AGENT, agent);
}

void AvSetFocusMarker(uint32_t marker) {
    ManagerSetFocusMarker(marker);
    CharCliMarker record;
    // The marker must exist, since a failed lookup asserts. Unlike the focus agent's message, this
    // one passes the address and size of a struct, because listeners get the marker's position
    // along with its id.
    const bool result = CharCliMarkerGet(marker, &record);
    ASSERT_TEXT(result, "result");
    AvFocusMarkerMsg msg = {marker, record.x, record.y, record.plane, record.extra};
    FrameBroadcast(AV_MSG_FOCUS_MARKER, &msg, sizeof(msg));
}

AgentId AvGetFocusAgent() {
    return ManagerGetFocusAgent();
}

uint32_t AvGetFocusValue() {
    return ManagerGetFocusValue();
}

void AvSetHighlightFilterA(uint32_t mask) {
    ManagerSetFilterA(mask);
}

void AvSetHighlightFilterB(uint32_t mask) {
    ManagerSetFilterB(mask);
}

void AvSetFloatingSkillStyle(bool on) {
    s_floatingSkillStyle = on;
}

bool AvGetFloatingSkillStyle() {
    return s_floatingSkillStyle;
}

// ---------------------------------------------------------------------------
// Any view.

bool AvValidate(AgentId agent) {
    return ManagerFindAgent(agent) && AgentIsValid(agent);
}

unsigned AvGetViewCount() {
    // Outside AvInit and AvDestroy there is no manager to collect from, so the answer is 0 without
    // asking it.
    if (!ManagerIsCreated())
        return 0;
    TArray<AgentId> agents;
    // A type of 0 asks for views of any type, so the count is not limited to characters, gadgets
    // or items.
    ManagerCollectType(0, &agents);
    return agents.Count();
}

uint32_t AvGetType(AgentId agent) {
    const AgentView* view = ManagerFindAgent(agent);
    return view ? view->m_type : 0;
}

void AvGetPosition(Coord3f* out, AgentId agent) {
    *out = Need(agent)->m_position;
}

void AvGetPosition2D(float out[2], AgentId agent) {
    const AgentView* view = Need(agent);
    out[0] = view->m_position.x;
    out[1] = view->m_position.y;
}

void AvGetFacing2D(float out[2], AgentId agent) {
    const AgentView* view = Need(agent);
    out[0] = view->m_dir[0];
    out[1] = view->m_dir[1];
}

float AvGetFloatParam(AgentId agent) {
    return Need(agent)->m_height;
}

void AvGetVelocity(Coord3f* out, AgentId agent) {
    *out = Need(agent)->GetVelocity();
}

void AvSetAlpha(AgentId agent, unsigned level) {
    Need(agent)->SetAlpha(level);
}

bool AvTestFilter(AgentId agent, uint32_t filter) {
    AgentView* view = ManagerFindAgent(agent);
    // TestFilter also reports a weight, which a yes-or-no answer does not need. Without a view the
    // test is skipped and the weight is never set.
    float weight;
    return view && view->TestFilter(filter, &weight);
}

void AvForEachAgent(uint32_t filter, TArray<AgentId>* agents) {
    ManagerCollect(filter, agents);
}

void AvFindInRect(const float rect[4], uint32_t filter, TArray<AgentId>* agents) {
    ManagerCollectInRect(rect, filter, agents);
}

AgentId AvPick(uint32_t filter, const float point[2]) {
    const AgentView* view = ManagerPick(filter, point);
    // An id of 0 stands for no agent, so callers compare the id and never handle a null view.
    return view ? view->m_agentId : 0;
}
