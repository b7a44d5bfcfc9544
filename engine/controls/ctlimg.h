// The image control: a rectangle of a texture fitted into the frame by one of
// four fit modes, with optional texture transforms, and the mapping of points
// between frame and image coordinates (image y grows downward). It has no base
// class and takes no mouse input until its creator sets mouse flags; then it
// reports presses, hover and drag ends to its parent.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/grtexture.h"

// Fit styles; without any the image is stretched over the frame.
const unsigned CTL_IMG_STYLE_CROP_CENTER = 0x2000;  // fills the frame, the middle of the image shown
const unsigned CTL_IMG_STYLE_CROP_ORIGIN = 0x4000;  // fills the frame from the image's corner
const unsigned CTL_IMG_STYLE_FIT = 0x8000;          // letterboxed, centred

// Notifications.
const unsigned CTL_IMG_NOTIFY_MOUSE_OVER = 6;  // param: 1 entered, 0 left
const unsigned CTL_IMG_NOTIFY_MOUSE_DOWN = 7;  // param: the FrameMsgMouse record
const unsigned CTL_IMG_NOTIFY_DRAG_END = 8;    // param: the FrameMsgDrag record

// The create parameter (a pointer to one, or null) and message 72.
struct CtlImgImage {
    HGrTexture texture;  // the control keeps a duplicate; null allowed
    FrameVec2 texOrigin;
    FrameVec2 texExtent;
    FrameVec2 naturalSize;
};

struct CtlImgMapPoint {  // messages 70 and 71
    float x;
    float y;
    FrameVec2* out;
};

struct CtlImgTexTransform {
    unsigned slot;
    float rows[3][4];  // a 3 x 4 matrix
};
static_assert(sizeof(CtlImgTexTransform) == 52);

struct CtlImgTexTransforms {  // message 73
    unsigned count;
    const CtlImgTexTransform* entries;
};

const unsigned CTL_IMG_MSG_IMAGE_TO_FRAME = 70;  // p1: CtlImgMapPoint*
const unsigned CTL_IMG_MSG_FRAME_TO_IMAGE = 71;  // p1: CtlImgMapPoint*
const unsigned CTL_IMG_MSG_SET_IMAGE = 72;       // p1: const CtlImgImage*
const unsigned CTL_IMG_MSG_SET_TRANSFORMS = 73;  // p1: const CtlImgTexTransforms*

int CtlImgProc(const FrameMsgHdr* hdr, void* p1, void* p2);

void CtlImgSetImage(FrameId frameId, HGrTexture texture, FrameVec2 naturalSize, FrameVec2 texOrigin,
                    FrameVec2 texExtent);
