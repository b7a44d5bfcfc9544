// The pictures and patterns of the native download windows.
#pragma once

#include "qm/alert/alertdlg.h"

const DlgPicture& DnArtHeader();  // 460 x 136, centred in the header area
const DlgPicture& DnArtLogo();    // 80 x 64
const DlgPicture& DnArtFolder();  // 16 x 18
const DlgPicture& DnArtStrip();   // 8 x 84, repeated across

// The background patterns: four colours, row after row.
const uint32_t DN_PATTERN_SPLASH[4] = {0xFF30343F, 0xFF2C303A, 0xFF2A2E38, 0xFF2C303A};
const uint32_t DN_PATTERN_ERROR[4] = {0xFF3A2C30, 0xFF36282C, 0xFF34262A, 0xFF36282C};
