// What the skill acquisition's dialogs (capture, place, tome) share: their
// place when they open, their row of two buttons at the bottom right, and
// the caption of a list of one or two professions. Game thread only.
#pragma once

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

// Puts the dialog of this size in the middle of its parent.
void GmSkAcqCenter(FrameId dialog, FrameVec2 size);
// Makes a button of the game's with the text.
FrameId GmSkAcqButton(FrameId dialog, unsigned style, unsigned childCode, unsigned text);
// Lays the two buttons, each this wide, at the bottom right of the rectangle
// (the second rightmost) and takes their height off its bottom.
void GmSkAcqLayButtons(FrameId dialog, unsigned first, unsigned second, float width, FrameRect* rect);
// The text with the primary (and, when any, secondary) profession's name.
const wchar_t* GmSkAcqProfessionText(TArray<wchar_t>* buffer, unsigned oneText, unsigned twoText, unsigned primary,
                                     unsigned secondary);
// Whether the account has the skill's campaign. The client keeps no record
// of the account's campaigns yet: every one counts as had.
bool GmSkAcqCampaignOwned(unsigned chapter);
// The line height of the dialogs' texts.
const float GM_SKACQ_LINE = 20, GM_SKACQ_BUTTON_HEIGHT = 26;
