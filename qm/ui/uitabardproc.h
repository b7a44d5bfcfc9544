// The frame procedure of tabard controls: guild windows, the observer's game
// card and the world map show a guild's cape, or a plain team colour, in a
// small frame. The tabard class T (a CUiCtl) holds the shared drawn tabard;
// this procedure gives it two messages of its own: UI_TABARD_MSG_SET sets the
// tabard from a description, and the guild notification lets a control that
// follows the player's guild take that guild's current cape. Every other
// message goes to the class's instance procedure. T provides
// SetTabard(const UiTabardDesc&).
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/uihooks.h"

// Message 70's parameter and the control's optional create parameter: read
// during the call only. A description carries a team colour, a cape or both.
struct UiTabardDesc {
    uint32_t teamColorId;  // 0: none
    const void* tabard;    // the 28-byte cape record, or null: the team colour alone
};

const unsigned UI_TABARD_MSG_SET = 70;                    // p1: const UiTabardDesc*
const unsigned UI_MSG_GUILD_CAPE_CHANGED = 0x100000de;  // no payload
const unsigned UI_TABARD_STYLE_FOLLOW_GUILD = 0x1000;

template <class T>
int UiTabardProcOf(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_EXIT: return 0;
    case UI_TABARD_MSG_SET: {
        T* object = UiCtlInstance::Ptr<T>(*hdr);
        // No sender leaves the description out; nothing to show then.
        if (p1)
            object->SetTabard(*(const UiTabardDesc*)p1);
        return 0;
    }
    case UI_MSG_GUILD_CAPE_CHANGED: {
        T* object = UiCtlInstance::Ptr<T>(*hdr);
        const void* cape = UiGetHooks().guildGetCape ? UiGetHooks().guildGetCape(0) : nullptr;
        // Without a cape (no guild, or not yet shown) the control keeps what it shows.
        if (cape)
            object->SetTabard(UiTabardDesc{0, cape});
        return 0;
    }
    default: return UiCtlInstanceProc<T>(hdr, p1, p2);
    }
}
