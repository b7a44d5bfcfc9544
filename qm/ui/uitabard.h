// Guild tabards and team colours drawn in a frame: the pictures are composite
// textures shared by every control that shows the same tabard, kept in a
// cache by the tabard's description and counted by reference.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/grtexture.h"

const unsigned UI_TABARD_CAPE_BYTES = 28;

// Key flags.
const uint32_t UI_TABARD_NO_CAPE = 0x1;
const uint32_t UI_TABARD_SMALL = 0x2;    // the control's style 0x2000
const uint32_t UI_TABARD_OVERLAY = 0x4;  // the control's style 0x4000

// A tabard's description, compared as a whole.
struct UiTabardKey {
    uint32_t value;  // a team colour or emblem argument; 0 for a guild cape
    uint32_t flags;
    uint8_t cape[UI_TABARD_CAPE_BYTES];  // zeros without a cape
};
static_assert(sizeof(UiTabardKey) == 36);

// What a control is given (message 70 and the creation parameter).
struct UiTabardRecord {
    uint32_t value;
    const uint8_t* cape;  // UI_TABARD_CAPE_BYTES, or null
};

// Styles of the control.
const unsigned UI_TABARD_STYLE_OWN_GUILD = 0x1000;  // follows the own guild's cape
const unsigned UI_TABARD_STYLE_SMALL = 0x2000;
const unsigned UI_TABARD_STYLE_OVERLAY = 0x4000;
const unsigned UI_TABARD_MSG_SET = 70;  // p1: const UiTabardRecord*
// Broadcast when the own guild's cape changed.
const unsigned UI_MSG_GUILD_CAPE_CHANGED = 0x100000de;

// What the cache and the control need of the guild client and the
// character composites, which are not in the tree yet.
struct UiTabardHooks {
    const uint8_t* (*ownGuildCape)();  // null when the guild has none
    // The composite texture of a tabard (a new reference), or null.
    HGrTexture (*createTexture)(const UiTabardKey& key);
};
void UiTabardSetHooks(const UiTabardHooks* hooks);  // null removes them

int UiTabardProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The cache: ids from 1; the most recently freed id comes back first.
unsigned UiTabardCacheAcquire(const UiTabardKey& key);
void UiTabardCacheRelease(unsigned id);
unsigned UiTabardCacheRefCount(unsigned id);
// The picture of an id, made on first use; a reference of the caller's own.
HGrTexture UiTabardCacheGetTexture(unsigned id);

// The picture (1:2, width to height) fitted and centred in a frame of this
// size, and the size a control asks for out of what is available.
FrameRect UiTabardFit(FrameVec2 size);
FrameVec2 UiTabardMeasure(FrameVec2 available);
