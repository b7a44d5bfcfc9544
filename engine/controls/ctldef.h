// The bottom of every control and every dialog. A control is a frame
// procedure that keeps its state in its class param slot, numbers its own
// messages from FRAME_MSG_EX and its notifications from FRAME_NOTIFY_EX, and
// passes every message on to its base after handling it. A dialog is a frame
// whose children are controls: the tab key walks the keyboard focus between
// them, and enabling the dialog enables them.
#pragma once

#include "engine/frame/frame.h"

// The control takes the keyboard focus when clicked and when the tab walk
// reaches it. Control style bits from 0x2000 up are each control's own.
const unsigned CTL_STYLE_TABSTOP = 0x1000;

int CtlDefProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CtlDefDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Walk flags.
const unsigned CTL_WALK_BACKWARD = 0x1;
const unsigned CTL_WALK_SKIP_START = 0x2;  // leave out the start frame's own subtree

// Offers the controls after the start frame (children before their parent)
// to the callback until it answers non-zero, and returns that answer. The
// walk wraps inside the nearest enclosing dialog; having come full circle it
// returns the frame it reached the start from.
using CtlWalkFunc = unsigned (*)(FrameId frameId, uintptr_t userValue);
unsigned CtlDlgTabWalk(FrameId startId, unsigned flags, CtlWalkFunc callback, uintptr_t userValue);

// --- one-line senders shared by every control whose message has this id and shape
int CtlSendMsg72(FrameId frameId);
int CtlSendMsg72Arg(FrameId frameId, uintptr_t value);
int CtlSendMsg73Arg(FrameId frameId, uintptr_t value);
int CtlSendMsg74Arg(FrameId frameId, uintptr_t value);
int CtlSendMsg75Arg(FrameId frameId, uintptr_t value);
int CtlSendMsg76Arg(FrameId frameId, const void* pointer);
// The word the control writes; a control that does not know the message
// leaves the preset.
unsigned CtlSendMsg72Out(FrameId frameId);
unsigned CtlSendMsg73Out(FrameId frameId);
unsigned CtlTextSelectableIsSelectable(FrameId frameId);
unsigned CtlTextSelectableIsSelected(FrameId frameId);
unsigned CtlProgressGetMax(FrameId frameId);
FrameId CtlPageAddPage(FrameId frameId, const uintptr_t pageRecord[5]);
FrameId CtlPageGetPageFrame(FrameId frameId, unsigned pageCode);
unsigned CtlPageGetPageCode(FrameId frameId, unsigned buttonCode);
unsigned CtlPageIsPageEnabled(FrameId frameId, unsigned pageCode);
