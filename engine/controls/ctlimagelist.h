// The image-list control: one image of a frame image list. It takes no mouse
// input until its creator sets mouse flags; then it reports presses, hover and
// drag ends to its parent, as the image control does.
#pragma once

#include "engine/frame/frame.h"
#include "engine/frame/frmimglist.h"

// The create parameter (a pointer to one, or null) and message 73.
struct CtlImageListImage {
    HFrameImageList imageList;  // the control keeps a duplicate
    unsigned index;             // -1: none
};

const unsigned CTL_IMAGELIST_MSG_GET_IMAGE = 70;  // p2: CtlImageListImage* (a new handle, the caller closes it)
const unsigned CTL_IMAGELIST_MSG_GET_INDEX = 71;  // p2: unsigned*
const unsigned CTL_IMAGELIST_MSG_SET_INDEX = 72;  // p1: index; a list must be set
const unsigned CTL_IMAGELIST_MSG_SET_IMAGE = 73;  // p1: const CtlImageListImage*

int CtlImageListProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The list is a new handle (or null) that the caller closes.
void CtlImageListGetImage(FrameId frameId, HFrameImageList* imageList, unsigned* index);
unsigned CtlImageListGetImageIndex(FrameId frameId);
void CtlImageListSetImage(FrameId frameId, HFrameImageList imageList, unsigned index);
