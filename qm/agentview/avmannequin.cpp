/*
 * Keeps up to AV_MANNEQUINS posed player models that belong to no agent view, each in a slot made
 * on first use and kept until AvMannequinDestroyAll. Placement is stored first and read when
 * AvMannequinCreate builds the model; AvMannequinAnimate then lends the models near the eye to the
 * visual pass.
 */
#include "qm/agentview/avmannequin.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avutil.h"
#include "qm/download/download.h"

namespace {

// Closing empties the two handles but keeps facing and position, so a mannequin can be created
// again in the same place.
struct Mannequin {
    float facing[2] = {1, 0};
    Coord3f position = {0, 0, 0};
    HCompositePlayer composite = nullptr;
    HModel model = nullptr;
};

TArray<Mannequin*> s_mannequins;

// The character client's index comes from the servers.
bool Valid(unsigned index) {
    if (index < AV_MANNEQUINS)
        return true;
    AvLogPrintf(LOG_ERROR, "AgentView: refused mannequin %u", index);
    return false;
}

Mannequin* Slot(unsigned index) {
    ASSERT_TEXT(index < AV_MANNEQUINS, "index < 64");
    if (index >= s_mannequins.Count()) {
        // New slots are nulled before use: with 2 slots, index 5 grows the array to 6 and clears 4
        // from index 2.
        const unsigned count = s_mannequins.Count();
        s_mannequins.SetCount(index + 1);
        s_mannequins.ClearRange(count, index + 1 - count);
    }
    if (!s_mannequins[index])
        s_mannequins[index] = new Mannequin;
    return s_mannequins[index];
}

void Close(Mannequin* m) {
    if (m->composite) {
        HandleClose(HandleToRec(m->composite));
        m->composite = nullptr;
    }
    if (m->model) {
        HandleClose(HandleToRec(m->model));
        m->model = nullptr;
    }
}

}  // namespace

void AvMannequinSetPlacement(unsigned index, Coord3f position, const float facing[2]) {
    if (!Valid(index))
        return;
    Mannequin* m = Slot(index);
    m->position = position;
    m->facing[0] = facing[0];
    m->facing[1] = facing[1];
}

void AvMannequinCreate(unsigned index, uint32_t appearance, unsigned count, const uint32_t ids[],
                       const uint32_t values[], const uint32_t dyes[]) {
    if (!Valid(index))
        return;
    ASSERT(!count || (ids && values && dyes));
    Mannequin* m = Slot(index);
    // Whatever the slot held is closed first, or its handles would be lost when the new ones
    // overwrite them.
    Close(m);
    m->composite = CompositeCreatePlayer(AV_MANNEQUIN_COMPOSITE_KIND, 0, appearance, m->position, &m->model, nullptr);
    TArray<uint32_t> items;
    for (unsigned i = 0; i < count; ++i) {
        // An id of 0 is an empty entry: it is neither set on the composite nor added to the files
        // to fetch.
        if (!ids[i])
            continue;
        CompositeSetItem(m->composite, ids[i], values[i], dyes[i]);
        items.Add(ids[i]);
    }
    TArray<uint32_t> files;
    CompositeCollectFiles(items.Count(), items.Ptr(), &files);
    DownloadRequest(files.Count(), files.Ptr(), DOWNLOAD_FLAG_HIGH_PRIORITY);
    ModelSetPositionForward(m->model, m->position, {m->facing[0], m->facing[1], 0});
    ModelSeqPlayById(m->model, AV_MANNEQUIN_SEQUENCE, 0);
    ModelSetScale(m->model, AV_MANNEQUIN_SCALE);
}

void AvMannequinDestroy(unsigned index) {
    if (index < s_mannequins.Count() && s_mannequins[index])
        Close(s_mannequins[index]);
}

void AvMannequinAnimate(Coord3f eye, TArray<HGrModel>* models) {
    for (const Mannequin* m : s_mannequins) {
        if (!m || !m->model)
            continue;
        const Coord3f d = m->position - eye;
        // Squared distances spare a root; the handles appended are lent, and ManagerRenderPass
        // duplicates them.
        if (Dot(d, d) < AV_MANNEQUIN_REACH * AV_MANNEQUIN_REACH)
            ModelAnimate(m->model, 0, models, 0);
    }
}

void AvMannequinDestroyAll() {
    for (Mannequin*& m : s_mannequins) {
        if (!m)
            continue;
        Close(m);
        ASSERT_TEXT(!m->composite, "!m_composite");
        ASSERT_TEXT(!m->model, "!m_model");
        delete m;
        m = nullptr;
    }
    s_mannequins.Clear();
}

// After AvMannequinDestroy the slot remains, so this still returns true, with null handles.
// Handles given out stay owned by the slot.
bool AvMannequinGet(unsigned index, HCompositePlayer* composite, HModel* model, Coord3f* position) {
    if (index >= s_mannequins.Count() || !s_mannequins[index])
        return false;
    *composite = s_mannequins[index]->composite;
    *model = s_mannequins[index]->model;
    *position = s_mannequins[index]->position;
    return true;
}
