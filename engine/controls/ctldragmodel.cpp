// The drag-model control.
#include "engine/controls/ctldragmodel.h"

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlinti.h"

namespace {

// Shows one graphics model as the content of a frame. The record sits in the frame's param slot
// from create to destroy; setting a model stores the handle in it and invalidates the content, and
// the content build then adds the model to the frame. With a null handle nothing is added.
struct DragModel {
    HGrModel model = nullptr;
};

void SetModel(FrameId frameId, DragModel* obj, HGrModel model) {
    CtlReplace(&obj->model, model);
    FrameInvalidateContent(frameId);
}

}  // namespace

// Create, destroy, the content build and message 70; everything else is dropped.
int CtlDragModelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    (void)p2;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        DragModel* obj = CtlNew(DragModel);
        *hdr->param = (uintptr_t)obj;
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
        // p1 points at the create parameter, which is itself a pointer to a handle. Both the
        // pointer and the handle may be null, so each is tested.
        const HGrModel* model = *(const HGrModel* const*)p1;
        if (model && *model)
            SetModel(hdr->frameId, obj, *model);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (DragModel* obj = CtlRecord<DragModel>(hdr)) {
            // The handle is closed while the record that holds it still exists.
            HandleCloseSafe(HandleToRec(obj->model));
            CtlDelete(obj);
            *hdr->param = 0;
        }
        break;
    case FRAME_MSG_BUILD_CONTENT: {
        // The layer the build bit names: a model put elsewhere would stay
        // behind when only this layer is rebuilt.
        const DragModel* obj = CtlRecord<DragModel>(hdr);
        // With layer number 5 the bit tested is 1 << 5 = 0x20.
        if (obj && obj->model && (((const FrameMsgBuildContent*)p1)->invalidLayers & 1u << CTL_DRAGMODEL_LAYER))
            FrameAddModels(hdr->frameId, 1, &obj->model, CTL_DRAGMODEL_LAYER);
        break;
    }
    case CTL_DRAGMODEL_MSG_SET_MODEL: {
        DragModel* obj = CtlRecord<DragModel>(hdr);
        ASSERT_TEXT(obj, "prop");
        if (obj)
            SetModel(hdr->frameId, obj, *(const HGrModel*)p1);
        break;
    }
    default: break;
    }
    return 0;
}

void CtlDragModelSetModel(FrameId frameId, HGrModel model) {
    FrameSendMsg(frameId, CTL_DRAGMODEL_MSG_SET_MODEL, &model, nullptr);
}
