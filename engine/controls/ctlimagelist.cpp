// The image-list control.
#include "engine/controls/ctlimagelist.h"

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlinti.h"

namespace {

const unsigned IMAGE_LAYER = 5;
const unsigned NO_IMAGE = (unsigned)-1;

struct ImageListControl {
    FrameId frameId;
    HFrameImageList imageList;
    unsigned index;
};

void SetImage(ImageListControl* obj, const CtlImageListImage& image) {
    ASSERT_TEXT(image.imageList, "image.imageList");
    CtlReplace(&obj->imageList, image.imageList);
    obj->index = image.index;
    FrameInvalidateLayers(obj->frameId, 1u << IMAGE_LAYER);
}

bool HasImage(const ImageListControl* obj) {
    return obj->imageList && obj->index != NO_IMAGE;
}

void HandleMsg(const FrameMsgHdr* hdr, ImageListControl* obj, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        if (HasImage(obj) && (build->invalidLayers & 1u << IMAGE_LAYER))
            FrameAddImage(hdr->frameId, {0, 0, build->frame.x1, build->frame.y1}, obj->imageList, obj->index,
                          IMAGE_LAYER);
        break;
    }
    case FRAME_MSG_MEASURE:
        *((const FrameMsgMeasure*)p1)->result =
            HasImage(obj) ? FrameImageListGetDims(obj->imageList) : FrameVec2{0, 0};
        break;
    case FRAME_MSG_MOUSE_DOWN:
    case FRAME_MSG_MOUSE_OVER:
    case FRAME_MSG_DRAG_END:
        CtlNotifyPointer(hdr, p1);
        break;
    case CTL_IMAGELIST_MSG_GET_IMAGE: {
        ASSERT_TEXT(p2, "image");
        if (p2)
            *(CtlImageListImage*)p2 = {CtlDuplicate(obj->imageList), obj->index};
        break;
    }
    case CTL_IMAGELIST_MSG_GET_INDEX:
        ASSERT_TEXT(p2, "imageIndex");
        if (p2)
            *(unsigned*)p2 = obj->index;
        break;
    case CTL_IMAGELIST_MSG_SET_INDEX:
        ASSERT_TEXT(obj->imageList, "m_imageList");
        obj->index = (unsigned)(uintptr_t)p1;
        FrameInvalidateLayers(obj->frameId, 1u << IMAGE_LAYER);
        break;
    case CTL_IMAGELIST_MSG_SET_IMAGE:
        SetImage(obj, *(const CtlImageListImage*)p1);
        break;
    default:
        break;
    }
}

}  // namespace

int CtlImageListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO:
        return 0;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!obj");
        ImageListControl* obj = CtlNew(ImageListControl, ImageListControl{hdr->frameId, nullptr, NO_IMAGE});
        *hdr->param = (uintptr_t)obj;
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
        if (const CtlImageListImage* image = *(const CtlImageListImage* const*)p1)
            SetImage(obj, *image);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (ImageListControl* obj = CtlRecord<ImageListControl>(hdr)) {
            HandleCloseSafe(HandleToRec(obj->imageList));
            CtlDelete(obj);
            *hdr->param = 0;
        }
        break;
    default:
        if (ImageListControl* obj = CtlRecord<ImageListControl>(hdr))
            HandleMsg(hdr, obj, p1, p2);
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

void CtlImageListGetImage(FrameId frameId, HFrameImageList* imageList, unsigned* index) {
    CtlImageListImage image = {nullptr, NO_IMAGE};
    FrameSendMsg(frameId, CTL_IMAGELIST_MSG_GET_IMAGE, nullptr, &image);
    if (imageList)
        *imageList = image.imageList;
    else
        HandleCloseSafe(HandleToRec(image.imageList));
    if (index)
        *index = image.index;
}

unsigned CtlImageListGetImageIndex(FrameId frameId) {
    return FrameAsk<unsigned>(frameId, CTL_IMAGELIST_MSG_GET_INDEX, NO_IMAGE);
}

void CtlImageListSetImage(FrameId frameId, HFrameImageList imageList, unsigned index) {
    const CtlImageListImage image = {imageList, index};
    FrameSendMsg(frameId, CTL_IMAGELIST_MSG_SET_IMAGE, (void*)&image, nullptr);
}
