// The creation doll's download list: a label and one item-kind icon per
// equipment slot whose pieces are still downloading, sliding together as
// entries come and go.
#pragma once

#include "engine/frame/frame.h"
#include "engine/frame/frmimglist.h"

int CrDownloadProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The doll's messages to the list (p1: equipment slot).
const unsigned CR_DOWNLOAD_MSG_ADD = 70;
const unsigned CR_DOWNLOAD_MSG_REMOVE = 71;

// The children: the label, and each entry's icon at its slot + 1.
const unsigned CR_DOWNLOAD_CHILD_LABEL = 0;
const unsigned CR_DOWNLOAD_ICON_SIZE = 24;
const unsigned CR_DOWNLOAD_ICON_STEP = 28;  // from one icon to the next
const unsigned CR_DOWNLOAD_LABEL_GAP = 4;

const unsigned CR_DOWNLOAD_ART = 122641;  // 128 x 64: eight icons of 32 x 32
const unsigned CR_DOWNLOAD_NO_ICON = ~0u;
// The icon of an equipment slot; the weapons have none.
unsigned CrDownloadSlotIcon(unsigned equipSlot);

// The icons shared by every list; null while no list exists.
HFrameImageList CrDownloadImageList();
