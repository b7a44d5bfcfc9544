// What the game's progress bars share inside the module: their records in
// the frame's param slot, the models of one draw pass and small geometry.
#pragma once

#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlprogress.h"
#include "engine/frame/frmdraw.h"

namespace UiProgress {

// The models of one draw pass: added to their layer, turned back for a
// vertical bar and given their alpha at the end.
struct Pass {
    struct Entry {
        HGrModel model;  // our reference
        unsigned layer;
    };
    FrameId id;
    bool vertical;
    TArray<Entry> entries;

    HGrModel Add(HGrModel model, unsigned layer) {
        if (!model)
            return nullptr;
        FrameAddModels(id, 1, &model, layer);
        return Keep(model, layer);
    }
    HGrModel Keep(HGrModel model, unsigned layer) {
        if (model)
            entries.Add({model, layer});
        return model;
    }
    void KeepAll(TArray<HGrModel>* models, unsigned layer) {
        for (HGrModel model : *models)
            Keep(model, layer);
        models->SetCount(0);
    }
    void Finish() {
        if (!vertical)
            return;
        for (const Entry& entry : entries)
            CtlProgressDrawMarkers(1, &entry.model);
    }
};

inline HGrModel Duplicate(HGrModel model) {
    return HandleFromRec<HGrModel>(HandleDuplicate(HandleToRec(model)));
}

inline void CloseModel(HGrModel* model) {
    if (*model)
        GrModelClose(*model);
    *model = nullptr;
}

inline void Measure(FrameId id, void* p1) {
    const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
    *measure->result = {measure->innerWidth, FrameGetFontHeight(id) + 2};
}

template <class T>
T* CreateRecord(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    T* record = new (ExeHeapAlloc(sizeof(T), 0, __FILE__, __LINE__)) T();
    record->frameId = hdr->frameId;
    *hdr->param = (uintptr_t)record;
    return record;
}

template <class T>
T* Record(const FrameMsgHdr* hdr) {
    T* record = (T*)*hdr->param;
    ASSERT_TEXT(record, "ptr");
    return record;
}

template <class T>
void DestroyRecord(const FrameMsgHdr* hdr) {
    T* record = Record<T>(hdr);
    record->~T();
    ExeHeapFree(record);
    *hdr->param = 0;
}

// The base moves a bar that has a rate on the frame's tick, which the bar's
// own fades share: the bar leaves the tick only when both are still.
struct RateWatch {
    int direction = 0;  // the sign of the rate the base moves by; 0 still

    void OnSetRate(const void* p1) {
        const float rate = *(const float*)p1;
        direction = rate > 0 ? 1 : rate < 0 ? -1 : 0;
    }
    // After the base's tick: still once the value reached the end it moved to.
    bool Moving(FrameId id) {
        if (direction) {
            const unsigned current = FrameAsk<unsigned>(id, CTL_PROGRESS_MSG_GET_CURRENT);
            if (direction > 0 ? current >= FrameAsk<unsigned>(id, CTL_PROGRESS_MSG_GET_MAX) : current == 0)
                direction = 0;
        }
        return direction != 0;
    }
};

// The tick: the bar's own part ran (idle: nothing of its own moves), then the
// base's.
inline int TickThenRest(const FrameMsgHdr* hdr, void* p1, void* p2, RateWatch* rate, bool idle) {
    const int result = FrameCallBaseProc(hdr, p1, p2);
    if (idle && FrameIsValid(hdr->frameId) && !rate->Moving(hdr->frameId))
        FrameUnregisterBroadcast(hdr->frameId, FRAME_MSG_TICK);
    return result;
}

inline FrameRect Grow(const FrameRect& rect, float left, float up, float right, float down) {
    return {rect.x0 - left, rect.y0 - down, rect.x1 + right, rect.y1 + up};
}

}  // namespace UiProgress
