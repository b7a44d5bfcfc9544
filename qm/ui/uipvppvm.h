// The page that asks, before character creation, for a roleplaying or a
// PvP-only character: two cards in the carousel, Back and Next. The pre-game
// scene creates it as its child 2 and acts on its answer: notification 6
// (back), or 7 with the chosen card's index (-1 none) as its parameter.
#pragma once

#include "engine/frame/frame.h"
#include "engine/gr/grmaterial.h"

int UiPvpPvmProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : unsigned {
    UI_PVP_PVM_CHILD_TITLE = 1,
    UI_PVP_PVM_CHILD_CARDS = 2,
    UI_PVP_PVM_CHILD_BACK = 3,
    UI_PVP_PVM_CHILD_NEXT = 4,
};
enum : unsigned {
    UI_PVP_PVM_NOTIFY_BACK = 6,
    UI_PVP_PVM_NOTIFY_CHOSEN = 7,
};
const unsigned UI_PVP_PVM_CARD_ROLEPLAY = 0;
const unsigned UI_PVP_PVM_CARD_PVP = 1;

// A card's picture: the art file as a texture (the caller closes it).
HGrMaterial UiCardMaterial(unsigned fileId);
