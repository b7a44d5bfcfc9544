// Stand-ins for the screens whose modules are not in the tree yet: a dark
// panel with the screen's name, so that the screen machine can be run, seen
// and tested; the pregame stand-in also answers the state query.
#include <cstdio>

#include "base/rtl/handle.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grtexture.h"
#include "qm/ui/uigame.h"
#include "qm/ui/uiint.h"

namespace {

// Two frame procedures draw a named panel through Panel and pass what they do not answer to
// FrameCallBaseProc. UiPregameStandInProc also keeps a state number in its frame's own parameter,
// where messages read and replace it.
const uint32_t PANEL_COLOUR = 0xFF202830;
const uint32_t PREGAME_COLOUR = 0xFF183050;
const uint32_t LABEL_COLOUR = 0xFFF0F0F0;

// Indexed by the child code under the Game frame, so the order has to follow those codes; a
// repeated name stands for a separate code.
const wchar_t* const SCREEN_NAMES[] = {
    L"Loading screen",  L"Account creation", L"Account page",    L"Character creation", L"Store",
    L"Pregame",         L"Game view",        L"Skill text offer", L"Connecting",        L"Reconnect",
    L"Reconnect",       L"Notice",           L"Confirmation",     L"Connecting",
};

// Only the layers marked invalid are rebuilt: bit 1 is the face, added on layer 1, and bit 6 the
// label, added on layer 6.
void Panel(const FrameMsgHdr* hdr, const FrameMsgBuildContent& build, uint32_t colour, const wchar_t* label) {
    if (build.invalidLayers & 2) {
        HGrTexture face = GrTextureCreateSolid(colour);
        FrameAddTexture(hdr->frameId, build.frame, face, {0, 0}, {1, 1}, 1);
        HandleClose(HandleToRec(face));
    }
    if (build.invalidLayers & 1 << 6) {
        wchar_t text[64];
        swprintf(text, 64, L"%ls (stand-in)", label);
        FrameRect rect = build.frame;
        // y grows upwards, so this is the top strip: with y1 at 600 it runs from 560 to 600.
        rect.y0 = rect.y1 - 40;
        FrameAddText(hdr->frameId, text, 1 | 4, rect, 0, LABEL_COLOUR, nullptr, 6);
    }
}

bool IsGameChild(FrameId id) {
    return FrameGetParent(id) == FrameFindByName(FrameFindByName(0, L"Root"), L"Game");
}

}  // namespace

int UiScreenStandInProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
        const unsigned code = FrameGetChildCode(hdr->frameId);
        // Codes from 14 up have no name here and show as Dialog.
        const bool named = IsGameChild(hdr->frameId) && code < sizeof(SCREEN_NAMES) / sizeof(SCREEN_NAMES[0]);
        Panel(hdr, *(const FrameMsgBuildContent*)p1, PANEL_COLOUR, named ? SCREEN_NAMES[code] : L"Dialog");
    } else if (hdr->msgId == FRAME_MSG_EX && FrameGetChildCode(hdr->frameId) == UI_GAME_CHILD_LOADING &&
               IsGameChild(hdr->frameId)) {
        // The loading screen is told the game view stands: it goes.
        FrameDestroy(hdr->frameId);
        // The frame has been destroyed, so the base procedure must not get the message.
        return 1;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiPregameStandInProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: *hdr->param = UI_STATE_PREGAME_LOGIN; break;
    case FRAME_MSG_BUILD_CONTENT:
        Panel(hdr, *(const FrameMsgBuildContent*)p1, PREGAME_COLOUR, L"Login and characters");
        break;
    // The query writes through p2, while the new state comes as the value of p1 itself.
    case UI_PREGAME_MSG_STATE: *(unsigned*)p2 = (unsigned)*hdr->param; return 1;
    case UI_PREGAME_MSG_SET_STATE: *hdr->param = (uintptr_t)p1; return 1;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
