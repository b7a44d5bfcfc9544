// Forms: the default size of a dialog and the placement of its controls, from
// form files (one profile section per form, one key per control) or from code.
// A form applied to a frame places the children it names during layout.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Anchors of a control: letters B, L, R, T and S in a form file.
const unsigned FRAME_FORM_BOTTOM = 0x1;
const unsigned FRAME_FORM_LEFT = 0x2;
const unsigned FRAME_FORM_RIGHT = 0x4;
const unsigned FRAME_FORM_TOP = 0x8;
const unsigned FRAME_FORM_SCREEN = 0x10;  // placed on the screen, not in the parent

struct FrameFormControl {
    unsigned childCode;
    int x;
    int y;  // down from the parent's upper edge
    unsigned width;
    unsigned height;
    unsigned anchors;
    unsigned defWidth;
    unsigned defHeight;
};

static_assert(sizeof(FrameFormControl) == 32);

struct FrameFormSize {
    unsigned width;
    unsigned height;
};

// A form file that cannot be read is logged and ignored; so are forms and
// controls whose names collide or whose values do not fit.
void FrameLoadFormFile(const wchar_t filename[]);
// The same from a form file's bytes (UTF-16 with its byte-order mark); name is for the log.
void FrameLoadFormData(const void* data, unsigned bytes, const wchar_t name[]);
// Registers the form unless one of that name exists, then applies it.
void FrameRegisterForm(FrameId frameId, const wchar_t formName[], FrameFormSize defSize, unsigned formControlCount,
                       const FrameFormControl formControls[]);
// frameId 0 = the root.
void FrameApplyForm(FrameId frameId, const wchar_t formName[]);
