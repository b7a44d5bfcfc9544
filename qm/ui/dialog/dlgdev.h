// The developer dialogs for game masters: the text styles of the UI
// described one by one.
#pragma once

#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "qm/const/consttext.h"

// The text-style dialog ("DlgDevText").
int DlgDevTextProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Appends the description of text style 0-14: its name, font, effects,
// colour and height, one line each, as literal text.
void DlgDevTextDescribeStyle(unsigned style, TArray<wchar_t>* text);
// The same of any style record and font height.
void DlgDevTextDescribe(unsigned style, const ConstTextStyle& record, float height, TArray<wchar_t>* text);

// The developer sound dialog: the 3D listener's roll-off and distance
// factors, tuned live, and a volume slider per sound category (shown only).
int DlgDevSoundProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    DLG_DEV_SOUND_ROWS = 4,        // FallOff, MinDist, MaxDist, DefDist
    DLG_DEV_SOUND_MIN_TEXT = 12,   // "DefMinDist: %.2f'"
    DLG_DEV_SOUND_MAX_TEXT = 13,
    DLG_DEV_SOUND_CATEGORY_FIRST = 14,  // label, slider and value of each of 23 categories
    DLG_DEV_SOUND_CATEGORIES = 23,
};
// The label, slider and value text of listener row r are children 3r, 3r + 1, 3r + 2.
