// The unlock blurb: a small panel over the game view, queued in the view's
// frame queue (child 97), that tells of a hero, an account upgrade, a
// mission or a skill the player unlocked: a title, the thing's name and
// description and its picture (the hero's doll, the upgrade's file), shown for its display time (GmUnlockBlurbDisplaySeconds) and
// told in the chat log. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

enum : unsigned { GM_UNLOCK_HERO = 0, GM_UNLOCK_SERVICE = 1, GM_UNLOCK_MISSION = 2, GM_UNLOCK_SKILL = 3, GM_UNLOCK_TYPES = 4 };
// The create parameter: the type and the UI message's payload (its first
// word the hero, the mission or the skill; an upgrade's CharCliUpgradeUnlocked,
// a hero's CharCliHeroUnlocked).
struct GmUnlockBlurbParam {
    unsigned type;
    const void* data;
};
int GmUnlockBlurbProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    GM_UNLOCK_BLURB_CHILD_PICTURE = 0,
    GM_UNLOCK_BLURB_CHILD_HERO = 1,
    GM_UNLOCK_BLURB_CHILD_SKILL = 2,
    GM_UNLOCK_BLURB_CHILD_MISSION = 3,
    GM_UNLOCK_BLURB_CHILD_TITLE = 4,
    GM_UNLOCK_BLURB_CHILD_NAME = 5,
    GM_UNLOCK_BLURB_CHILD_DESCRIPTION = 6,
};
const unsigned GM_UNLOCK_BLURB_MSG_START = 70, GM_UNLOCK_BLURB_MSG_FINISH = 71;

// Queues a blurb in the view's unlock queue, made on first use.
const unsigned GM_VIEW_CHILD_UNLOCKS = 97;
void GmViewQueueUnlockBlurb(FrameId view, const GmUnlockBlurbParam& unlock);
