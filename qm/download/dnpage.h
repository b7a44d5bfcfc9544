// What the download module's native windows share: the window size, the
// header picture and background of every page, and the pump loop.
#pragma once

#include "qm/alert/alertctl.h"

const unsigned DN_DLG_WIDTH = 512;
const unsigned DN_DLG_HEIGHT = 360;
const uint32_t DN_FACE = 0xFFD4D0C8;
const uint32_t DN_BLACK = 0xFF000000;
const uint32_t DN_WHITE = 0xFFFFFFFF;
const uint32_t DN_BAR = 0xFF464646;
const uint32_t DN_LIGHT = 0xFFE0E0E0;

// The header picture, centred in (28, 50)-(488, 186).
CDlgCtl* DnPageHeader();
// The pattern over the whole window.
CDlgCtl* DnPageBackground(const uint32_t pattern[4]);

// Runs the pending messages of the native windows, then their idle work,
// without waiting: 0 once no native window is left.
int DnPumpPending();
// DnPumpPending, then a 10 ms sleep.
int DnPumpAndSleep();
