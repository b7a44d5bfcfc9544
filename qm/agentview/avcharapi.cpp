// The interface's character functions: each finds the character view by
// agent id and calls one operation of it; without a view it does nothing,
// falls back to the agent's data, refuses the servers' call with a log line
// or, for the UI's own questions, asserts.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/frame/frame.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avmap.h"
#include "qm/agentview/avmsg.h"
#include "qm/agentview/avselect.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missioncli.h"

using IAgentView::CCharData;

namespace {

// What AvCharGetAllegiance answers for an agent without a view, in place of a view's own
// m_relation.
const unsigned ALLEGIANCE_NONE = 7;
// The last argument AvCharSeqPlay hands to ModelSeqPlay, chosen by its loop parameter.
const uint32_t SEQ_ONCE = 4, SEQ_LOOP = 12;

// A view the UI asks about must be there.
AvChar* NeedChar(AgentId agent) {
    AvChar* view = AvCharFind(agent);
    // Callers use the result without a check of their own, so this assert is the one place a
    // missing view is caught.
    ASSERT_TEXT(view, "agent");
    return view;
}

// A view the servers' word is for; without one the word is dropped.
AvChar* For(AgentId agent, const char what[]) {
    AvChar* view = AvCharFind(agent);
    // The text in what completes the log sentence. Null still comes back after the warning, so
    // callers must test the result before they use it.
    if (!view)
        LogPrintf(LOG_WARNING, "AgentView: %s for agent %u without a character view", what, agent);
    return view;
}

const CCharData* Shown(AgentId agent) {
    // The view's shown data wins over the stored record. Without a view the answer is whatever
    // CharDataFind gives, which may be null, so the getters below each supply a default.
    if (const AvChar* view = AvCharFind(agent))
        return &view->Shown();
    return CharDataFind(agent);
}

}  // namespace

void AvCharCreate(AgentId agent, uint32_t classId) {
    AvCharCreateEx(agent, classId, 0);
}

void AvCharCreateEx(AgentId agent, uint32_t classId, uint32_t playerId) {
    // Agent 0, ids from AGENT_ID_LIMIT up and an agent the manager already finds are turned away
    // before anything is allocated, so a repeated create leaves the existing view alone.
    if (!agent || agent >= AGENT_ID_LIMIT || ManagerFindAgent(agent)) {
        LogPrintf(LOG_ERROR, "AgentView: refused a character view of agent %u", agent);
        return;
    }
    AvChar* view = new AvChar(agent, classId, CharCliAgentGetRelation(agent), playerId);
    // When the manager does not take the view it is still owned here, so it is deleted, and
    // neither the selection nor the broadcast hears of it.
    if (!ManagerAdd(view)) {
        delete view;
        return;
    }
    // Selection and listeners are told only once the manager has the view. The message carries the
    // agent id itself in the pointer argument, with size 0, so a receiver must not dereference it.
    SelectOnCharCreated(agent);
    FrameBroadcast(AV_MSG_CHAR_CREATED, (void*)(uintptr_t)agent, 0);
}

void AvCharRemove(AgentId agent) {
    if (AgentView* view = ManagerFindChar(agent))
        ManagerRemove(view);
    // Sent even when there was no view to remove, so receivers must cope with an agent they never
    // saw created.
    FrameBroadcast(AV_MSG_CHAR_REMOVED, (void*)(uintptr_t)agent, 0);
}

void AvCharRefreshMarker(AgentId agent) {
    if (AvMapIsOutpost())
        return;
    if (AvChar* view = AvCharFind(agent))
        view->RefreshAlertMembership();
}

void AvRefreshAllMarkers() {
    TArray<AgentId> chars;
    // The ids are gathered first and each view is looked up again by AvCharRefreshMarker, so the
    // loop holds no view pointers and an id without a view is skipped.
    ManagerCollect(AV_TYPE_CHAR, &chars);
    for (AgentId agent : chars)
        AvCharRefreshMarker(agent);
}

const CCharData* AvCharGetCharData(AgentId agent) {
    AvChar* view = AvCharFind(agent);
    // Null means either no view or a view whose Data() is null. There is no fallback to
    // CharDataFind here, unlike in Shown.
    return view ? view->Data() : nullptr;
}

bool AvCharHasCharData(AgentId agent) {
    return AvCharGetCharData(agent) != nullptr;
}

bool AvCharExists(AgentId agent) {
    if (AvCharFind(agent))
        return true;
    const CCharData* data = CharDataFind(agent);
    // Without a view the agent still counts as existing if its data is there and its level is
    // known.
    return data && data->level != AV_CHAR_LEVEL_UNKNOWN;
}

bool AvCharHasClassFlag(AgentId agent) {
    const AvChar* view = AvCharFind(agent);
    return view && (CharCliClassGetData(view->m_classId).flags & CHAR_CLASS_HERO);
}

unsigned AvCharGetAllegiance(AgentId agent) {
    const AvChar* view = AvCharFind(agent);
    return view ? view->m_relation : ALLEGIANCE_NONE;
}

uint32_t AvGetAgentColor(AgentId agent, unsigned variant) {
    AvChar* view = AvCharFind(agent);
    return view ? view->GetColor(variant != 0) : 0xFF00FF00;
}

unsigned AvCharGetSecondaryState(AgentId agent) {
    return NeedChar(agent)->m_tag;
}

unsigned AvCharGetAppearanceValue(AgentId agent) {
    // The view must exist, but its data may still be null, which reads as 0.
    const CCharData* data = NeedChar(agent)->Data();
    return data ? data->teamColor : 0;
}

uint32_t* AvCharGetNameColor(uint32_t* out, AgentId agent, bool textColor) {
    ASSERT(out);
    *out = NeedChar(agent)->GetColor(textColor);
    return out;
}

unsigned AvCharGetInfoByte(AgentId agent) {
    const CCharData* data = Shown(agent);
    return data ? data->level : AV_CHAR_LEVEL_UNKNOWN;
}

void AvCharGetProfessions(AgentId agent, unsigned* primary, unsigned* secondary) {
    const CCharData* data = Shown(agent);
    // Either pointer may be null when the caller wants only one profession; a wanted one is always
    // written, 0 without data.
    if (primary)
        *primary = data ? data->primary : 0;
    if (secondary)
        *secondary = data ? data->secondary : 0;
}

uint32_t AvCharGetFlags(AgentId agent) {
    const CCharData* data = Shown(agent);
    return data ? data->status : 0;
}

void AvCharGetStatusAlt(AgentId agent, AvCharStatus* out) {
    // Shown may find data without a view, so whether a view exists is passed separately.
    AvCharGetRowStatus(Shown(agent), AV_CHAR_STAT_ENERGY, AvCharFind(agent) != nullptr, out);
}

void AvCharGetStatus(AgentId agent, AvCharStatus* out) {
    AvCharGetRowStatus(Shown(agent), AV_CHAR_STAT_HEALTH, AvCharFind(agent) != nullptr, out);
}

void AvCharCreateDoll(AgentId agent, HModel* model, HCompositePlayer* composite) {
    ASSERT(model && composite);
    *model = nullptr;
    *composite = nullptr;
    if (AvChar* view = AvCharFind(agent))
        view->CreateDoll(model, composite);
}

void AvCharSeqPlay(AgentId agent, uint32_t sequence, bool loop) {
    // A view can be without a model, so both are tested before the engine is called.
    if (AvChar* view = AvCharFind(agent); view && view->m_model)
        ModelSeqPlay(view->m_model, sequence, 1, loop ? SEQ_LOOP : SEQ_ONCE);
}

void AvCharSeqEnd(AgentId agent, uint32_t sequence) {
    if (AvChar* view = AvCharFind(agent); view && view->m_model)
        ModelSeqStop(view->m_model, sequence);
}

void AvCharSeqSetPhase(AgentId agent, uint32_t sequence, float fraction) {
    // The fraction is held to 0 to 1: 1.4 becomes 1 and -0.2 becomes 0.
    if (AvChar* view = AvCharFind(agent); view && view->m_model)
        ModelSeqSetPhase(view->m_model, sequence, MathMax(MathMin(fraction, 1.0f), 0.0f));
}

void AvCharPlayScripted(AgentId agent, uint32_t sequence, bool loop, unsigned variant) {
    if (AvChar* view = AvCharFind(agent))
        view->PlayScriptSequence(sequence, loop, variant);
}

void AvCharEndScripted(AgentId agent) {
    if (AvChar* view = AvCharFind(agent))
        view->StopScriptSequence();
}

void AvCharSetMode(AgentId agent, uint32_t mode) {
    if (AvChar* view = For(agent, "a mode"))
        view->SetMode(mode);
}

void AvCharResetMode(AgentId agent) {
    if (AvChar* view = For(agent, "the end of a mode"))
        view->ResetMode();
}

void AvCharFadeTo(AgentId agent, unsigned level, unsigned milliseconds) {
    // Levels run from 0 to 255 and become a fraction: 51 gives 0.2, while 300 is capped at 255 and
    // gives 1.
    if (AvChar* view = AvCharFind(agent))
        view->SetFade(MathMin((float)level, 255.0f) / 255, milliseconds);
}

void AvCharSetAttackSpeed(AgentId agent, float interval, float modifier) {
    if (AvChar* view = For(agent, "an attack speed"))
        view->SetAttackSpeed(interval, modifier);
}

void AvCharRebuildParts(AgentId agent, bool flag) {
    AvChar* view = AvCharFind(agent);
    if (!view)
        return;
    // With flag set every slot is emptied; otherwise each prop the character module reports is
    // equipped again. A prop of 0 is skipped, so that slot is left as it was and not cleared.
    for (unsigned prop = 0; prop < CHAR_PROPS; ++prop) {
        if (flag)
            view->UnequipSlot(prop);
        else if (const uint32_t item = CharCliAgentGetProp(agent, prop))
            view->ActionEquip(prop, item);
    }
}

void AvCharSpeak(AgentId agent, const wchar_t fileName[], uint32_t flags) {
    // A missing view is logged by For, while a null file name is dropped silently.
    if (AvChar* view = For(agent, "a voice"); view && fileName)
        view->Speak(fileName, flags);
}

void AvCharPlayLipSync(AgentId agent, HSound sound) {
    if (AvChar* view = For(agent, "a lip sync"))
        view->PlayLipSync(sound);
}

void AvCharAttachSound(AgentId agent, HSound sound) {
    if (AvChar* view = For(agent, "a sound"); view && sound)
        view->AttachSound(sound);
}

void AvCharUpdateLipSync(AgentId agent) {
    if (AvChar* view = For(agent, "a lip sync"))
        view->UpdateLipSync();
}
