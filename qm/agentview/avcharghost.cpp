// A character's ghosts: requests kept until their model files are in, then
// made free-standing (at a point, or on the character, following it, aiming
// at or facing a source) or linked to its model; the effect files of skills
// and records on it, the impacts of blows, and the dancers beside it.
#include <cmath>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/pool.h"
#include "qm/agentview/avaction.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avfiles.h"
#include "qm/agentview/avghost.h"
#include "qm/agentview/avint.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avseq.h"
#include "qm/agentview/avutil.h"

using IAgentView::PendingGhost;

namespace {

const uint32_t GHOST_NO_PRELOAD = 0x2;  // the file is in by now
const uint32_t MODEL_FLAGS_FULL = 0xa;  // the focus character's: made whole
const uint32_t MODEL_FLAG_SOURCE_BEAM = 0x200;   // a ghost aimed at its source
const uint32_t FILE_FLAG_FOLLOWS = 0x10;         // a ghost that follows its agent
const uint32_t FILE_FLAG_FACES_SOURCE = 0x20;
const float SCALE_RADIUS = 14;  // the owner's radius at which a scaled ghost keeps its size
const uint32_t MODEL_FLAG_FOCUS_EFFECT = 0x8;  // the focus character's ranks, tiers and interrupts

// Where the impact effects show: half the target's radius from its centre
// toward the source, this much of its height above its feet.
const float IMPACT_HEIGHT = 0.45f;

struct Dancer {
    AgentId agent;
    AvGhost* ghost;
};

struct PendingGhosts {
    CFixedPool pool;
    LIST_DECLARE(PendingGhost, link) pending;
    TArray<Dancer> dancers;  // by agent, ascending
};
PendingGhosts s_ghosts;

void Free(PendingGhost* record) {
    record->link.Unlink();
    record->~PendingGhost();
    s_ghosts.pool.Free(record);
}

// The model file is in: the ghost is made, or the model linked to its owner's.
void Create(const PendingGhost& r) {
    AvChar* owner = r.owner;
    const uint32_t modelFlags =
        r.modelFlags | MODEL_CREATE_NO_IMPOSTOR | (r.ghostFlags & AV_GHOST_FOCUS ? MODEL_FLAGS_FULL : 0);
    HModel model = ModelCreate(r.fileName, r.point, modelFlags, nullptr);
    ModelSetRenderFlags(model, RENDER_FLAGS);
    const uint32_t linkKey = ModelGetLinkKey(model);
    const uint32_t flagWord = ModelGetFlags(model);
    if (!(r.kind & AV_GHOST_LINK) || !linkKey || (flagWord & MODEL_FLAG_SOURCE_BEAM)) {
        const uint32_t flags = r.ghostFlags | GHOST_NO_PRELOAD;
        AvGhost* g = r.kind & AV_GHOST_AT_POINT ? AvGhostCreateAt(model, r.sequence, r.time, r.point, flags)
                                                : AvGhostCreateOnAgent(model, r.sequence, r.time, owner->m_agentId, flags);
        ASSERT_TEXT(g, "ghost");
        if (!(r.kind & AV_GHOST_AT_POINT)) {
            const uint32_t fileFlags = ModelGetSkeletonFlags(model);
            if ((r.kind & AV_GHOST_FOLLOW) || (fileFlags & FILE_FLAG_FOLLOWS) || (flags & GHOST_FLAG_WATER_EFFECT) ||
                (flagWord & MODEL_FLAG_SOURCE_BEAM))
                AvGhostFollowAgent(g, owner->m_agentId);
            if (r.source && AgentIsValid(r.source)) {
                if (flagWord & MODEL_FLAG_SOURCE_BEAM)
                    AvGhostSetBeamTarget(g, r.source);
                else if (fileFlags & FILE_FLAG_FACES_SOURCE)
                    AvGhostFaceAgent(g, r.source);
            }
        }
        if (r.color)
            AvGhostSetTeamColor(g, r.color);
        if (r.kind & AV_GHOST_SCALE)
            AvGhostSetScale(g, owner->m_radius / SCALE_RADIUS);
    } else if (owner->m_model) {
        // Linked, it plays once and comes off at its end.
        if (linkKey == AV_ATTACH_TWO_HANDED) {
            HModel second = ModelCreate(r.fileName, r.point, modelFlags, nullptr);
            ModelSetRenderFlags(second, RENDER_FLAGS);
            ModelLink(owner->m_model, AV_ATTACH_RIGHT, second, MODEL_LINK_UNLINK_AT_END);
            HandleClose(HandleToRec(second));
            ModelLink(owner->m_model, AV_ATTACH_LEFT, model, MODEL_LINK_UNLINK_AT_END);
        } else {
            ModelLink(owner->m_model, linkKey, model, MODEL_LINK_UNLINK_AT_END);
        }
    }
    HandleClose(HandleToRec(model));
}

unsigned DancerAt(AgentId agent) {
    const TArray<Dancer>& dancers = s_ghosts.dancers;
    unsigned at = 0;
    while (at < dancers.Count() && dancers[at].agent < agent)
        ++at;
    return at;
}

}  // namespace

// ---------------------------------------------------------------------------
// Requests.

PendingGhost* AvChar::QueueGhost(unsigned fileId, uint32_t sequence, float time, uint32_t kind, uint32_t ghostFlags) {
    PendingGhost* r = new (s_ghosts.pool.Alloc(sizeof(PendingGhost), "IAgentView::PendingGhost")) PendingGhost{};
    r->owner = this;
    r->time = time;
    r->fileId = fileId;
    ArchiveFileIdToPath(fileId, r->fileName, FILE_PSEUDO_PATH_CHARS);
    r->kind = kind;
    r->sequence = sequence;
    r->ghostFlags = ghostFlags;
    r->point = m_position;
    return r;
}

void AvChar::SubmitGhost(PendingGhost* record) {
    ASSERT(record && record->owner == this && !record->link.IsLinked());
    if (!AvModelPreload(record->fileName)) {
        s_ghosts.pending.Link(record);
        return;
    }
    Create(*record);
    Free(record);
}

void AvCharRetryPendingGhosts() {
    for (PendingGhost *r = s_ghosts.pending.Head(), *next; r; r = next) {
        next = s_ghosts.pending.Next(r);
        if (AvModelPreload(r->fileName)) {
            r->link.Unlink();
            Create(*r);
            Free(r);
        }
    }
}

unsigned AvCharPendingGhostCount() {
    unsigned count = 0;
    for (const PendingGhost* r = s_ghosts.pending.Head(); r; r = s_ghosts.pending.Next(r))
        ++count;
    return count;
}

void AvChar::ShowEffectFile(unsigned fileId, AgentId source) {
    const bool focus = (m_viewFlags & AV_CHAR_FOCUS) != 0;
    PendingGhost* r = QueueGhost(fileId, 0, 0, AV_GHOST_LINK | AV_GHOST_FOLLOW, focus ? AV_GHOST_FOCUS : 0);
    r->source = source;
    SubmitGhost(r);
}

void AvChar::ShowFileGhost(unsigned fileId) {
    PendingGhost* r = QueueGhost(fileId, SEQ_NONE, 0, AV_GHOST_LINK, 0);
    r->modelFlags = IsFocus() ? MODEL_FLAG_FOCUS_EFFECT : 0;
    SubmitGhost(r);
}

void AvChar::PlayRankedEffect(const IAgentView::ActionChar* action) {
    const unsigned steps = AV_FILE_ROWS[AV_FILE_RANKS].count, tiers = AV_FILE_ROWS[AV_FILE_TIERS].count;
    if (action->code == AV_CHAR_ACTION_RANKED_SEQUENCE) {
        // Five steps: ranks below 6, three each, and 15 on.
        const int64_t step = ((int64_t)action->param[1].u - 3) / 3;
        ShowFileGhost(AvFileId(AV_FILE_RANKS, step < 1 ? 0 : step > 3 ? steps - 1 : (unsigned)step));
    } else if (const uint32_t tier = action->param[1].u) {
        ShowFileGhost(AvFileId(AV_FILE_TIERS, (tier < tiers ? tier : tiers) - 1));
    }
}

void AvChar::QueueInterruptGhost() {
    ShowFileGhost(AvFileId(AV_FILE_INTERRUPT));
}

void AvChar::ShowImpact(AgentId source, unsigned kind) {
    if (kind >= AV_FILE_ROWS[AV_FILE_IMPACTS].count) {
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) refused impact kind %u", m_agentId, kind);
        return;
    }
    Coord3f at = m_position;
    if (const AgentView* from = ManagerFindAgent(source)) {
        const float dx = from->m_position.x - m_position.x, dy = from->m_position.y - m_position.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length > 0) {
            at.x += dx / length * m_radius * 0.5f;
            at.y += dy / length * m_radius * 0.5f;
        }
    }
    at.z -= m_height * IMPACT_HEIGHT;
    const AgentId focus = ManagerGetFocusAgent();
    const bool focused = focus && (focus == m_agentId || focus == source);
    PendingGhost* r = QueueGhost(AvFileId(AV_FILE_IMPACTS, kind), 0, 0, AV_GHOST_AT_POINT, focused ? AV_GHOST_FOCUS : 0);
    r->point = at;
    SubmitGhost(r);
}

// ---------------------------------------------------------------------------
// The end of the owner, its dancer and the module.

void AvCharDropPendingGhosts(const AvChar* view) {
    for (PendingGhost *r = s_ghosts.pending.Head(), *next; r; r = next) {
        next = s_ghosts.pending.Next(r);
        if (r->owner == view || (view->m_agentId && r->source == view->m_agentId))
            Free(r);
    }
}

void AvCharKeepDancer(AgentId agent, AvGhost* ghost) {
    ASSERT(ghost);
    TArray<Dancer>& dancers = s_ghosts.dancers;
    const unsigned at = DancerAt(agent);
    if (at < dancers.Count() && dancers[at].agent == agent) {
        AvGhostRelease(dancers[at].ghost);
        dancers[at].ghost = ghost;
        return;
    }
    dancers.Insert(at, {agent, ghost});
}

AvGhost* AvCharFindDancer(AgentId agent) {
    const unsigned at = DancerAt(agent);
    return at < s_ghosts.dancers.Count() && s_ghosts.dancers[at].agent == agent ? s_ghosts.dancers[at].ghost : nullptr;
}

void AvChar::DropGhosts() {
    // While the module closes the ghosts are gone already.
    const unsigned at = DancerAt(m_agentId);
    if (at >= s_ghosts.dancers.Count() || s_ghosts.dancers[at].agent != m_agentId)
        return;
    if (!AvCharModuleClosing())
        AvGhostRelease(s_ghosts.dancers[at].ghost);
    s_ghosts.dancers.RemoveAt(at);
}

void AvCharGhostsDestroy() {
    while (PendingGhost* r = s_ghosts.pending.Head())
        Free(r);
    s_ghosts.pool.Destroy();
    s_ghosts.dancers.Clear();
}
