// A character's link objects: effect models hung at its model by purpose
// group and key, removed at once or once the sequences they still play are
// over, and the NPC marker over it.
#include <iterator>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/pool.h"
#include "base/rtl/rtlmath.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avfiles.h"
#include "qm/agentview/avint.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avutil.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/const/consteffect.h"

using IAgentView::LinkObject;

namespace {

const uint32_t ATTACH_MISSION = 0x9a20;
const uint32_t ATTACH_FORM_SECOND = 0x2ae38f;
const unsigned CLOSING_CHANNEL = MODEL_SEQ_CHANNEL_MAIN;  // the sequences a closing model plays out
// AV_LINK_ONCE keeps a marker that is already up from being hung twice; AV_LINK_LOAD skips the
// preload test that could drop the link.
const uint32_t MARKER_FLAGS = AV_LINK_ONCE | AV_LINK_LOAD;

// Where a group's models hang: 0 is the model's own link key.
struct GroupKeys {
    uint32_t first, second;  // second 0: one model
};
// Indexed by group, so the rows must keep the order of the group constants. A nonzero second key
// makes LinkEffectFile create two models from the same file.
const GroupKeys s_groupKeys[AV_LINK_GROUPS] = {
    {AV_ATTACH_RIGHT, 0},
    {0, 0},
    {ATTACH_MISSION, 0},
    {AV_ATTACH_DEFAULT, 0},
    {AV_ATTACH_LEFT, AV_ATTACH_RIGHT},
    {AV_ATTACH_LEFT, AV_ATTACH_RIGHT},
    {0, 0},
    {AV_ATTACH_LEFT, AV_ATTACH_RIGHT},
    {AV_ATTACH_LEFT, 0},
    {AV_ATTACH_RIGHT, 0},
    {ATTACH_FORM_SECOND, 0},
    {0, 0},
};

// The groups whose callers name no file have their own, in this order.
const unsigned FILE_GROUPS[] = {AV_LINK_MISSION, AV_LINK_STATUS};
// The position in FILE_GROUPS is also the index passed to AvFileId, so length and order must match
// the file table.
static_assert(std::size(FILE_GROUPS) == AV_FILE_ROWS[AV_FILE_LINK_GROUPS].count);

CFixedPool s_pool;

bool InGroups(const LinkObject* link, uint32_t groupMask) {
    return (groupMask >> link->group & 1) != 0;
}

// The link's models come off the view's model and go, and the record with them.
void CloseLink(HModel parent, LinkObject* link) {
    // Without a parent there is nothing to unlink from, but the handles are still closed. The
    // record was built by placement new in pool memory, hence the explicit destructor call before
    // the memory goes back.
    for (unsigned i = 0; i < 2; ++i) {
        if (!link->model[i])
            continue;
        if (parent)
            ModelUnlink(parent, link->attachKey[i], link->model[i]);
        HandleClose(HandleToRec(link->model[i]));
    }
    link->link.Unlink();
    link->~LinkObject();
    s_pool.Free(link);
}

// Nothing more plays on its models: it goes at once; else it closes and goes
// once they have played out.
void Retire(AvChar* view, LinkObject* link) {
    // The longer-playing model decides: with 0.5 and 1.2 left, the trigger is set for 1.2. It
    // carries group and key instead of the record's address, so closing the record earlier leaves
    // no stale pointer in the trigger.
    float left = 0;
    for (HModel model : link->model)
        if (model)
            left = MathMax(left, ModelGetSeqTime(model, CLOSING_CHANNEL));
    if (left == 0) {
        CloseLink(view->m_model, link);
        return;
    }
    // A closing record no longer counts as present, so AV_LINK_ONCE lets the same group and key be
    // linked anew while the old models play out.
    link->closing = 1;
    view->AddTrigger(left, AV_TRIGGER_CLOSE_LINKS, (int32_t)link->group, link->key);
}

}  // namespace

void AvCharLinksDestroy() {
    s_pool.Destroy();
}

void AvChar::LinkEffectFile(unsigned group, unsigned file, uint32_t key, float scale, uint32_t flags) {
    ASSERT(group < AV_LINK_GROUPS);
    // Runs when the caller passed file 0; a group outside FILE_GROUPS keeps 0 and is turned away
    // below.
    for (unsigned i = 0; !file && i < std::size(FILE_GROUPS); ++i)
        if (FILE_GROUPS[i] == group)
            file = AvFileId(AV_FILE_LINK_GROUPS, i);
    if (IsDead() || !m_model || !file)
        return;
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(file, path, FILE_PSEUDO_PATH_CHARS);
    if (!(flags & AV_LINK_LOAD) && !AvModelPreload(path))
        return;
    if (flags & AV_LINK_ONCE) {
        for (const LinkObject* link = m_linkObjects.Head(); link; link = m_linkObjects.Next(link))
            if (link->group == group && link->key == key && !link->closing)
                return;
    }
    // A factor other than 1 replaces the caller's scale instead of multiplying it: factor 2 with
    // scale 0.5 gives 2.
    const float factor = ModelGetScaleFactor(m_model);
    if (factor != 1)
        scale = factor;
    // The factor is the model file's: one the model system cannot take is not applied.
    const bool scaled = scale != 0 && scale != 1;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. Scales
    // 0 and 1 both mean unscaled and never get here.
    if (scaled && !(scale > 0 && scale < AV_SCALE_LIMIT)) {
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) refused link scale %g", m_agentId, (double)scale);
        return;
    }
    const CharAnimSet* set = m_modeModel ? m_modeAnimSet : m_animSet;
    // The empty braces leave the second model slot null for one-model groups; Retire and CloseLink
    // look at both slots.
    LinkObject* link = new (s_pool.Alloc(sizeof(LinkObject), "IAgentView::LinkObject")) LinkObject{};
    link->group = group;
    link->key = key;
    const GroupKeys& keys = s_groupKeys[group];
    for (unsigned i = 0; i < (keys.second ? 2u : 1u); ++i) {
        HModel model = ModelCreate(path, m_position, MODEL_CREATE_NO_IMPOSTOR, nullptr);
        if (scaled)
            ModelSetScale(model, scale);
        ModelSetRenderFlags(model, RENDER_FLAGS);
        uint32_t at = i ? keys.second : keys.first;
        if (!at)
            at = ModelGetLinkKey(model);
        // A key that is still 0, or that the current animation set lacks, falls back to the
        // default point; without a set the key is taken as it is.
        if (!at || (set && !AnimSetHasAttachKey(set, at)))
            at = AV_ATTACH_DEFAULT;
        ModelLink(m_model, at, model, 0);
        link->model[i] = model;
        // Stores the key really used after the fallbacks, since CloseLink must unlink with the
        // same one.
        link->attachKey[i] = at;
    }
    m_linkObjects.Link(link);
}

void AvChar::RemoveLink(unsigned group, uint32_t key) {
    for (LinkObject *link = m_linkObjects.Head(), *next; link; link = next) {
        // Read before Retire, which may free the record.
        next = m_linkObjects.Next(link);
        if (link->group == group && link->key == key && !link->closing)
            Retire(this, link);
    }
}

void AvChar::RemoveLinks(uint32_t groupMask, bool atOnce) {
    for (LinkObject *link = m_linkObjects.Head(), *next; link; link = next) {
        next = m_linkObjects.Next(link);
        if (!InGroups(link, groupMask))
            continue;
        // Immediate removal also takes records that are already closing; their pending trigger
        // later finds nothing to close.
        if (atOnce)
            CloseLink(m_model, link);
        else if (!link->closing)
            Retire(this, link);
    }
}

void AvChar::FinishClosingLinks(unsigned group, uint32_t key) {
    for (LinkObject *link = m_linkObjects.Head(), *next; link; link = next) {
        next = m_linkObjects.Next(link);
        // The closing test spares a live link that was added under the same group and key in the
        // meantime.
        if (link->group == group && link->key == key && link->closing)
            CloseLink(m_model, link);
    }
}

// ---------------------------------------------------------------------------
// The NPC marker.

void AvChar::ShowNpcMarker(unsigned marker) {
    if (marker >= CONST_NPC_MARKERS) {
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) refused NPC marker %u", m_agentId, marker);
        return;
    }
    const ConstNpcBang& bang = ConstNpcBangGet(marker);
    const uint32_t flags = CharCliClassGetData(m_classId).flags;
    unsigned file = bang.file;
    // Class A wins over class B, and a replacement file of 0 leaves the general one in use.
    if ((flags & CONST_NPC_MARKER_CLASS_A) && bang.fileClassA)
        file = bang.fileClassA;
    else if ((flags & CONST_NPC_MARKER_CLASS_B) && bang.fileClassB)
        file = bang.fileClassB;
    for (LinkObject *link = m_linkObjects.Head(), *next; link; link = next) {
        next = m_linkObjects.Next(link);
        // Going from marker 2 to 3 retires 2; showing 3 again leaves its model alone.
        if (link->group == AV_LINK_MARKER && link->key != marker && !link->closing)
            Retire(this, link);
    }
    if (file)
        LinkEffectFile(AV_LINK_MARKER, file, marker, 1, MARKER_FLAGS);
    // TestFilter reads this bit, so it has to change before the filters are refreshed, here and in
    // HideNpcMarker.
    m_viewFlags |= AV_CHAR_MARKER;
    ManagerRefreshFilters(this);
}

void AvChar::HideNpcMarker() {
    RemoveLinks(1u << AV_LINK_MARKER, false);
    m_viewFlags &= ~AV_CHAR_MARKER;
    ManagerRefreshFilters(this);
}
