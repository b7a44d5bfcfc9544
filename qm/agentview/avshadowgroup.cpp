// The shadow textures' groups by quality, and who holds them: the proximity
// pass gives them to the shadows nearest the focus, swapping through a fade
// out and in, and a priority shadow takes its own at once.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/gr/grdevice.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avshadowint.h"
#include "qm/agentview/avview.h"

namespace {

// Each row is a group: how many textures it has, then their width and height. A row's place in its
// table is the group number a shadow keeps in m_group.
const AvShadowGroupRow GROUPS_LOW[] = {{1, 128, 128}};
const AvShadowGroupRow GROUPS_MEDIUM[] = {{9, 128, 128}};
const AvShadowGroupRow GROUPS_HIGH[] = {{32, 256, 256}};
// Opacity per second: 1 / 0.25 = 4, used as it stands to fade out and negated to fade in.
const float SWAP_RATE = 1 / AV_SHADOW_SWAP_SECONDS;
const float SORT_OFFSET = 0.0001f;  // priority shadows alone sort at 0

AvShadowState& S() {
    return AvShadowGet();
}

// The projectable shadows nearest the centre first, priority ones before all.
void Sort(Coord3f centre) {
    TArray<CShadow*>& sorted = S().sorted;
    sorted.Trunc(0);
    for (CShadow* sh = S().projectable.Head(); sh; sh = S().projectable.Next(sh)) {
        const Coord3f d = sh->m_position - centre;
        // Squared distances sort like the distances themselves and save the root. An ordinary
        // shadow right at the centre still gets 0.0001 and so follows a priority one.
        sh->m_key = sh->m_priority ? 0 : Dot(d, d) + SORT_OFFSET;
        sorted.Add(sh);
    }
    // Callers leave early when the projectable list has no head, so there is something to sort.
    ASSERT_TEXT(sorted.Count() != 0, "count != 0");
    std::sort(sorted.begin(), sorted.end(), [](const CShadow* a, const CShadow* b) { return a->m_key < b->m_key; });
}

// The group the shadow at this place of the sorted list should hold.
int GroupAt(unsigned place) {
    for (unsigned k = 0; k < S().rows; ++k) {
        if (place < S().table[k].count)
            return (int)k;
        // Turns the place into one counted from the next group's start. With groups of 2 and 3,
        // place 3 becomes 1 and falls in group 1; place 5 falls in none and gives -1.
        place -= S().table[k].count;
    }
    return -1;
}

// Only starts the fade out. The shadow keeps its present group and texture until
// AvShadowFinishTransition, and a target of -1 means it will become a disc.
void Join(CShadow* sh, int target) {
    ASSERT_TEXT(sh->m_inProximityTransition == false, "m_inProximityTransition == false");
    sh->m_targetGroup = target;
    sh->m_opacity = 1;
    sh->m_fadeRate = SWAP_RATE;
    sh->m_inProximityTransition = true;
    S().s_transitionArray.Add(sh);
}

int Take(int group) {
    TArray<int>& free = S().m_freeIndices[(unsigned)group];
    // Holds because callers return the textures of all shadows that change group before they take
    // any.
    ASSERT_TEXT(free.Count(), "m_freeIndices[group].Count()");
    return free.Pop();
}

void ShowTexture(CShadow* sh) {
    // An index of -1 gives the disc's texture, so this serves changes in both directions.
    const HGrTexture texture = AvShadowTexture(sh->m_textureIndex);
    if (sh->m_overlay && texture)
        MapOverlaySetLayerTexture(sh->m_overlay, 0, texture);
}

}  // namespace

// AvShadowSetQuality compares the returned pointers to tell whether the groups must be rebuilt, so
// qualities that share a layout must return the same table.
const AvShadowGroupRow* AvShadowTable(unsigned quality, unsigned* rows) {
    switch (quality) {
        case 0:
        case 1: *rows = 0; return nullptr;
        case 2: *rows = 1; return GROUPS_LOW;
        case 3: *rows = 1; return GROUPS_MEDIUM;
        case 4: *rows = 1; return GROUPS_HIGH;
        default: ASSERT_TEXT(false, "No valid case for switch variable 'value'"); return nullptr;
    }
}

void AvShadowBuildGroups() {
    AvShadowState& s = S();
    for (unsigned k = 0; k < s.rows; ++k) {
        const AvShadowGroupRow& row = s.table[k];
        s.m_freeIndices.SetCount(k + 1);
        TArray<int>& free = s.m_freeIndices[k];
        for (unsigned i = 0; i < row.count; ++i) {
            // Indexes run on across the groups, as all textures lie in one array; each group's
            // free list holds only its own.
            free.Add((int)s.m_texture.Count());
            s.m_texture.Add(GrTextureCreateRenderTarget(Coord2u(row.width, row.height), 0));
        }
        // Holds back the whole group at first, so AvShadowTakeFree hands out nothing until a
        // proximity pass has worked out the real reserve.
        s.reserve.Add(row.count);
    }
    if (s.m_texture.Count())
        GrDevicePreloadTextures(nullptr, s.m_texture.Count(), s.m_texture.Ptr());
}

void AvShadowCloseGroups() {
    AvShadowState& s = S();
    for (HGrTexture texture : s.m_texture)
        HandleCloseSafe(HandleToRec(texture));
    s.m_texture.Clear();
    s.m_freeIndices.Clear();
    s.reserve.Clear();
}

int AvShadowTakeFree(int* index) {
    AvShadowState& s = S();
    for (unsigned k = 0; k < s.m_freeIndices.Count(); ++k) {
        // Leaves as many textures as the coming swap needs: with 9 free and 4 reserved, five can
        // be taken and the sixth caller gets -1.
        if (s.m_freeIndices[k].Count() > s.reserve[k]) {
            *index = s.m_freeIndices[k].Pop();
            return (int)k;
        }
    }
    return -1;
}

void AvShadowReturnIndex(CShadow* sh) {
    AvShadowState& s = S();
    // The cast turns -1 into a huge number, so a shadow without a group is caught too.
    ASSERT_TEXT((unsigned)sh->m_group < s.m_freeIndices.Count(), "group < m_freeIndices.Count()");
    ASSERT_TEXT((unsigned)sh->m_textureIndex < s.m_texture.Count(), "index < m_texture.Count()");
    // The list is chosen by m_group, so this must run before the group is changed. m_group itself
    // is left for the caller to set.
    s.m_freeIndices[(unsigned)sh->m_group].Add(sh->m_textureIndex);
    sh->m_textureIndex = -1;
}

void AvShadowCancelTransition() {
    // Members have given up nothing yet, so each is simply shown whole again with the texture or
    // disc it already had.
    for (CShadow* sh : S().s_transitionArray) {
        sh->m_targetGroup = -1;
        sh->m_inProximityTransition = false;
        sh->m_opacity = 1;
        sh->m_fadeRate = 0;
    }
    S().s_transitionArray.Trunc(0);
}

HGrTexture AvShadowTexture(int index) {
    return index < 0 ? S().blob : S().m_texture[(unsigned)index];
}

void AvShadowUpdateProximity(AgentId agent) {
    AvShadowState& s = S();
    // One swap at a time: while members are still fading no new order is worked out, so their
    // targets can't change under them.
    if (!s.m_freeIndices.Count() || !s.projectable.Head() || s.s_transitionArray.Count())
        return;
    const AgentView* view = ManagerFindAgent(agent);
    // Without a view for the agent, nearness is measured from the map's origin.
    Sort(view ? view->m_position : Coord3f{0, 0, 0});
    ASSERT_TEXT(s.s_transitionArray.Count() == 0, "s_transitionArray.Count() == 0");
    unsigned place = 0;
    for (unsigned k = 0; k < s.rows; ++k) {
        // Counts the shadows that will join this group, so that a shadow created during the fade
        // can't take a texture meant for them.
        s.reserve[k] = 0;
        for (unsigned i = 0; i < s.table[k].count && place < s.sorted.Count(); ++i) {
            CShadow* sh = s.sorted[place++];
            if (sh->m_group != (int)k) {
                Join(sh, (int)k);
                ++s.reserve[k];
            }
        }
    }
    for (; place < s.sorted.Count(); ++place) {
        // Past the last group a shadow that holds a texture must give it up. If nine hold the nine
        // textures and a tenth comes nearer than one of them, the tenth joins and the one pushed
        // to tenth place leaves.
        if (s.sorted[place]->m_group >= 0)
            Join(s.sorted[place], -1);
    }
}

void AvShadowFinishTransition() {
    TArray<CShadow*>& members = S().s_transitionArray;
    // The first member speaks for all, as Join starts them together with the same opacity and
    // rate.
    if (!members.Count() || members[0]->m_inProximityTransition)
        return;
    for (CShadow* sh : members) {
        // All textures go back before any is taken: in a full group the newcomer can only get the
        // one a leaving member returns.
        if (sh->m_textureIndex >= 0)
            AvShadowReturnIndex(sh);
        sh->m_reset = true;
    }
    for (CShadow* sh : members) {
        sh->m_textureIndex = sh->m_targetGroup >= 0 ? Take(sh->m_targetGroup) : -1;
        sh->m_group = sh->m_targetGroup;
        sh->m_targetGroup = -1;
        // The new texture is put on while the shadow is invisible, then the negative rate brings
        // it in.
        sh->m_opacity = 0;
        sh->m_fadeRate = -SWAP_RATE;
        ShowTexture(sh);
    }
    members.Trunc(0);
}

void AvShadowAssignNow(Coord3f centre) {
    AvShadowState& s = S();
    if (!s.m_freeIndices.Count() || !s.projectable.Head())
        return;
    // The swap under way was worked out from an older order, so it is dropped and this one takes
    // effect without a fade.
    AvShadowCancelTransition();
    Sort(centre);
    // Every change of kind gives its textures back first, then takes the new ones.
    for (unsigned place = 0; place < s.sorted.Count(); ++place) {
        CShadow* sh = s.sorted[place];
        // m_group keeps its old value here, which is how the second loop still recognises the
        // shadows that must change.
        if (sh->m_group != GroupAt(place) && sh->m_textureIndex >= 0)
            AvShadowReturnIndex(sh);
    }
    for (unsigned place = 0; place < s.sorted.Count(); ++place) {
        CShadow* sh = s.sorted[place];
        const int group = GroupAt(place);
        if (sh->m_group == group)
            continue;
        sh->m_textureIndex = group >= 0 ? Take(group) : -1;
        sh->m_group = group;
        sh->m_reset = true;
        ShowTexture(sh);
    }
}
