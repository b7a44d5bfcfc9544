// The image control.
#include "engine/controls/ctlimg.h"

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlinti.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grxform.h"

namespace {

const unsigned IMAGE_LAYER = 5;

struct ImageControl {
    FrameVec2 naturalSize = {};
    FrameRect destination = {};  // where the whole image went at the last build
    HGrTexture texture = nullptr;
    FrameVec2 texOrigin = {};
    FrameVec2 texExtent = {};
    TArray<CtlImgTexTransform> transforms{4};
};

void SetImage(FrameId frameId, ImageControl* image, const CtlImgImage& record) {
    CtlReplace(&image->texture, record.texture);
    image->texOrigin = record.texOrigin;
    image->texExtent = record.texExtent;
    image->naturalSize = record.naturalSize;
    FrameInvalidateContent(frameId);
    FrameContentSizeChanged(frameId);
}

void Build(const FrameMsgHdr* hdr, ImageControl* image, const FrameMsgBuildContent& msg) {
    if (!image->texture || !(msg.invalidLayers & 1u << IMAGE_LAYER))
        return;
    FrameContentSizeChanged(hdr->frameId);
    const FrameVec2 f = {msg.frame.x1 - msg.frame.x0, msg.frame.y1 - msg.frame.y0};
    const FrameVec2 n = image->naturalSize;
    const float aspF = f.x / f.y, aspN = n.x / n.y;
    FrameRect quad = {0, 0, f.x, f.y};
    image->destination = quad;
    FrameVec2 origin = image->texOrigin, extent = image->texExtent;
    if (hdr->styles & (CTL_IMG_STYLE_CROP_CENTER | CTL_IMG_STYLE_CROP_ORIGIN)) {
        const FrameVec2 k = aspF <= aspN ? FrameVec2{aspF / aspN, 1} : FrameVec2{1, aspN / aspF};
        extent = {extent.x * k.x, extent.y * k.y};
        const FrameVec2 whole = {f.x / k.x, f.y / k.y};
        if (hdr->styles & CTL_IMG_STYLE_CROP_ORIGIN) {
            image->destination = {0, 0, whole.x, whole.y};
        } else {
            origin = {origin.x + (1 - k.x) * image->texExtent.x / 2, origin.y + (1 - k.y) * image->texExtent.y / 2};
            const FrameVec2 at = {-(whole.x - f.x) / 2, -(whole.y - f.y) / 2};
            image->destination = {at.x, at.y, at.x + whole.x, at.y + whole.y};
        }
    } else if (hdr->styles & CTL_IMG_STYLE_FIT) {
        const FrameVec2 s = aspF <= aspN ? FrameVec2{1, aspF / aspN} : FrameVec2{aspN / aspF, 1};
        const FrameVec2 at = {f.x * (1 - s.x) / 2, f.y * (1 - s.y) / 2};
        quad = {at.x, at.y, at.x + f.x * s.x, at.y + f.y * s.y};
        image->destination = quad;
    }
    HGrModel model = nullptr;
    FrameAddTexture(hdr->frameId, quad, image->texture, origin, extent, IMAGE_LAYER, &model);
    if (!model)
        return;
    for (const CtlImgTexTransform& entry : image->transforms) {
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        GrTransformMultiply(GR_TRANSFORM_TEXTURE, entry.rows[0], entry.rows[1], entry.rows[2]);
        GrModelSetTextureTransform(model, entry.slot);
    }
    GrModelClose(model);
}

FrameVec2 Measure(const ImageControl* image, FrameVec2 limit) {
    const FrameVec2 n = image->naturalSize;
    FrameVec2 size = n;
    if (size.x > limit.x)
        size = {limit.x, n.y * limit.x / n.x};
    if (size.y > limit.y)
        size = {size.x * limit.y / size.y, limit.y};
    return size;
}

void MapPoint(const ImageControl* image, unsigned msgId, const CtlImgMapPoint& map) {
    const FrameRect& d = image->destination;
    const float w = d.x1 - d.x0, h = d.y1 - d.y0;
    if (msgId == CTL_IMG_MSG_IMAGE_TO_FRAME) {
        *map.out = {map.x * w + d.x0, (1 - map.y) * h + d.y0};
    } else if (!w || !h) {
        *map.out = {0, 0};
    } else {
        *map.out = {(map.x - d.x0) / w, 1 - (map.y - d.y0) / h};
    }
}

}  // namespace

// Every message ends here: the image control has no base.
int CtlImgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    (void)p2;
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO:
        return 0;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        ImageControl* image = CtlNew(ImageControl);
        *hdr->param = (uintptr_t)image;
        FrameSetMouseFlags(id, 0, 0xFFFFFFFF);
        if (const CtlImgImage* record = *(const CtlImgImage* const*)p1)
            SetImage(id, image, *record);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        if (ImageControl* image = CtlRecord<ImageControl>(hdr)) {
            HandleCloseSafe(HandleToRec(image->texture));
            CtlDelete(image);
            *hdr->param = 0;
        }
        return 0;
    case FRAME_MSG_MOUSE_DOWN:
    case FRAME_MSG_MOUSE_OVER:
    case FRAME_MSG_DRAG_END:
        CtlNotifyPointer(hdr, p1);
        return 0;
    default:
        break;
    }
    ImageControl* image = CtlRecord<ImageControl>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT:
        if (image)
            Build(hdr, image, *(const FrameMsgBuildContent*)p1);
        break;
    case FRAME_MSG_MEASURE:
        if (image) {
            const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
            *measure->result = Measure(image, {measure->innerWidth, measure->innerHeight});
        }
        break;
    case CTL_IMG_MSG_IMAGE_TO_FRAME:
    case CTL_IMG_MSG_FRAME_TO_IMAGE:
        if (image)
            MapPoint(image, hdr->msgId, *(const CtlImgMapPoint*)p1);
        break;
    case CTL_IMG_MSG_SET_IMAGE:
        ASSERT_TEXT(image, "prop");
        if (image)
            SetImage(id, image, *(const CtlImgImage*)p1);
        break;
    case CTL_IMG_MSG_SET_TRANSFORMS:
        if (image) {
            const CtlImgTexTransforms* list = (const CtlImgTexTransforms*)p1;
            image->transforms.Assign(list->entries, list->count);
            FrameInvalidateContent(id);
        }
        break;
    default:
        break;
    }
    return 0;
}

void CtlImgSetImage(FrameId frameId, HGrTexture texture, FrameVec2 naturalSize, FrameVec2 texOrigin,
                    FrameVec2 texExtent) {
    const CtlImgImage record = {texture, texOrigin, texExtent, naturalSize};
    FrameSendMsg(frameId, CTL_IMG_MSG_SET_IMAGE, (void*)&record, nullptr);
}
