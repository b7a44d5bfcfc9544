// The drag-model control: a frame that shows one ready-made graphics model as
// its content, such as the picture that follows the pointer during a drag. It
// takes no mouse input and has no base class. Create parameter: a pointer to
// a model handle, or null.
#pragma once

#include "engine/frame/frame.h"
#include "engine/gr/grmodel.h"

// The content layer of the model: the one its build bit names.
const unsigned CTL_DRAGMODEL_LAYER = 5;

const unsigned CTL_DRAGMODEL_MSG_SET_MODEL = 70;  // p1: const HGrModel* (null handle: none)

int CtlDragModelProc(const FrameMsgHdr* hdr, void* p1, void* p2);

void CtlDragModelSetModel(FrameId frameId, HGrModel model);
