// Small game controls that screens place in their windows: the hint box (a
// framed hint with an optional close box), the group header (a collapsible
// section title), the shy text (a label that fades while the mouse is over a
// sibling) and the animated selection (a scrolling border around a selected
// item).
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/ui/controls/uictlanimsel.h"
#include "qm/ui/controls/uictlgroupheader.h"

// --- hint box: pushed as a class on a frame, with these class flags.
const unsigned UI_HINT_CLOSABLE = 0x1;
const unsigned UI_HINT_WARNING = 0x2;
const unsigned UI_HINT_SECOND_LOOK = 0x4;
int UiCtlHintProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- group header: uictlgroupheader.h, a name the layers read as public.

// --- shy text: a static text that fades while the mouse is over the sibling
// with the watched child code (none at first).
const unsigned UI_TEXT_SHY_MSG_WATCH = 78;  // p1: the sibling's child code
int UiCtlTextShyProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- animated selection: uictlanimsel.h
