// The game dialog frame: pushed on top of a frame's classes, it gives the
// frame the game's art, its caption and close box, the resize grip and
// Escape, as the class flags ask.
#include "qm/ui/controls/uictldlg.h"

#include <cmath>
#include <cstdio>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmimglist.h"
#include "engine/gr/grtexture.h"
#include "qm/pref/pref.h"

namespace {

// Handles the messages of a dialog frame before its base class, taking its options from the class
// flags that come with each message and its background colour from the frame's parameter word.
// Margins, hit test and drawing use the same caption height and close box offset, so what is drawn
// and what can be clicked agree; change them together. The y axis points up: y1 is the top edge.
// Drawing is split into layers, and only those marked invalid are rebuilt, from archive art or,
// where that is lacking, from solid rectangles.
enum : unsigned {
    ART_FRAME = 134710,
    ART_BODY = 134712,
    ART_BODY_RESIZE_BOTH = 134711,
    ART_BODY_RESIZE_Y = 293021,
    ART_BODY_RESIZE_X = 293020,
    ART_BODY_BACKGROUND = 158484,
    ART_CAPTION = 134731,
    ART_CLOSE_BOX = 134733,
};

const int ART_TEXOP = 7;
// The height the caption takes in the margins, the hit test and the title. Its art is 32 high, but
// OnBuildContent raises the art's top edge 12 above the frame, so the art's lower edge falls 20
// below the frame's top and the two meet.
const float CAPTION_HEIGHT = 20;
const float CAPTION_ART_HEIGHT = 32;
const float CLOSE_BOX = 16;
const float GRIP_WIDTH = 28, GRIP_HEIGHT = 24;
const uint32_t TITLE_COLOUR = 0xffdcdcdc;
const uint32_t TINT = 0x50ffffff;
// Where the archive lacks the art, plain stand-ins keep the dialog a box
// with a caption and a close box to click: a panel in a border, a caption
// bar, and a square that lightens under the mouse and darkens while pressed.
const uint32_t STAND_IN_PANEL = 0xff202838;
const uint32_t STAND_IN_BORDER = 0xff687890;
const uint32_t STAND_IN_CAPTION = 0xff304060;
const uint32_t STAND_IN_CLOSE[3] = {0xffa0a8b8, 0xffd0d8e8, 0xff707888};
const float STAND_IN_BORDER_WIDTH = 4;

enum : unsigned {
    LAYER_BACKGROUND = 0,
    LAYER_ART = 1,
    LAYER_CLOSE_BOX = 2,
    LAYER_EDGES = 2,  // the close box, and the stand-in's border
    LAYER_TITLE = 3,
};

// Shared by the dialogs of this class from class init to class exit.
HFrameImageList s_imgList;

bool HasCaption(unsigned flags) {
    return flags & (UI_DLG_CAPTION | UI_DLG_RESIZE_X | UI_DLG_RESIZE_Y);
}

// The close box's offset from the frame's upper-right corner.
FrameVec2 CloseBoxOffset(unsigned flags) {
    // With a caption, a 200 by 100 frame has its box from x 176 to 192 and y 82 to 98. Without one
    // it spans x 174 to 190 and y 86 to 102, so it stands 2 above the frame.
    return HasCaption(flags) ? FrameVec2{-8, -2} : FrameVec2{-10, 2};
}

unsigned BodyArt(unsigned flags, uint32_t background) {
    const bool x = flags & UI_DLG_RESIZE_X, y = flags & UI_DLG_RESIZE_Y;
    // The background matters only together with a resize flag, and then goes before the choice by
    // axis; without a grip the plain body art is used whatever the colour.
    if ((x || y) && background >> 24)
        return ART_BODY_BACKGROUND;
    if (x && y)
        return ART_BODY_RESIZE_BOTH;
    if (y)
        return ART_BODY_RESIZE_Y;
    if (x)
        return ART_BODY_RESIZE_X;
    return ART_BODY;
}

void OnMargins(unsigned flags, FrameRect* margins) {
    *margins = {9, 10, 9, 3};
    // The sides are x0, y0, x1, y1, so the last is the top. The normal margins come to {14, 16,
    // 14, 10}, and a caption makes the top 30, or 23 when narrow.
    if (!(flags & UI_DLG_NARROW))
        UiRectAddInset(margins, {5, 6, 5, 7});
    if (HasCaption(flags))
        margins->y1 += CAPTION_HEIGHT;
    else if (flags & UI_DLG_CLOSABLE)
        margins->y1 = CLOSE_BOX;
}

// Coordinates are relative to the frame's lower-left corner. The result is left as it was when no
// part matches.
void OnHitTest(unsigned flags, const FrameMsgHitTest& hit) {
    const float x = hit.x, y = hit.y, w = hit.width, h = hit.height;
    // The grip is the lower-right corner, 28 wide and 24 high. It answers 6 for both axes, 9 for x
    // alone and 10 for y alone.
    if ((flags & (UI_DLG_RESIZE_X | UI_DLG_RESIZE_Y)) && x >= w - GRIP_WIDTH && x < w && y >= 0 && y < GRIP_HEIGHT) {
        const bool both = (flags & UI_DLG_RESIZE_X) && (flags & UI_DLG_RESIZE_Y);
        *hit.result = both ? 6 : (flags & UI_DLG_RESIZE_X) ? 9 : 10;
        return;
    }
    // Tested before the caption, because in a captioned frame the box lies inside the caption
    // strip and would otherwise count as title.
    if (flags & UI_DLG_CLOSABLE) {
        const FrameVec2 d = CloseBoxOffset(flags);
        if (x >= w + d.x - CLOSE_BOX && x < w + d.x && y >= h + d.y - CLOSE_BOX && y < h + d.y) {
            *hit.result = FRAME_ELEMENT_CLOSE;
            return;
        }
    }
    if (HasCaption(flags) && x >= 0 && x < w && y >= h - CAPTION_HEIGHT && y < h)
        *hit.result = FRAME_ELEMENT_TITLE;
}

bool HasArt(unsigned fileId) {
    return FileExists(nullptr, fileId);
}

void AddSolid(FrameId frameId, const FrameRect& rect, uint32_t colour, unsigned layer) {
    HGrTexture texture = GrTextureCreateSolid(colour);
    FrameAddTexture(frameId, rect, texture, {0, 0}, {1, 1}, layer);
    // The handle made here is closed once the texture has been added, so nothing is left for the
    // caller to release.
    HandleClose(HandleToRec(texture));
}

// The art, or the stand-in's panel where the archive lacks it (its border
// comes on a layer above, as models of one layer keep no order).
void AddArt(FrameId frameId, const FrameRect& rect, unsigned art, Coord2u artSize, HGrModel* model = nullptr) {
    if (HasArt(art))
        FrameAddArtBorderThirds(frameId, rect, UiArtPath(art).path, artSize, ART_TEXOP, 0, LAYER_ART, model);
    else
        AddSolid(frameId, rect, STAND_IN_PANEL, LAYER_ART);
}

// The stand-in's border of its width just inside the rectangle.
void AddBorder(FrameId frameId, const FrameRect& r) {
    const float w = STAND_IN_BORDER_WIDTH;
    // The lower and upper strips run the full width and the side strips stop short of them, so no
    // corner is covered twice. For a height of 50 the sides run from 4 to 46.
    const FrameRect strips[4] = {{r.x0, r.y0, r.x1, r.y0 + w},
                                 {r.x0, r.y1 - w, r.x1, r.y1},
                                 {r.x0, r.y0 + w, r.x0 + w, r.y1 - w},
                                 {r.x1 - w, r.y0 + w, r.x1, r.y1 - w}};
    for (const FrameRect& strip : strips)
        AddSolid(frameId, strip, STAND_IN_BORDER, LAYER_EDGES);
}

void AddTitle(FrameId frameId, unsigned flags, const FrameRect& frame) {
    const wchar_t* title = FrameGetTitle(frameId);
    const wchar_t* hotkey = FrameGetHotkey(frameId);
    wchar_t text[64];
    if (hotkey && hotkey[0])
        swprintf(text, 64, L"%ls  [%ls]", title ? title : L"", hotkey);
    else
        swprintf(text, 64, L"%ls", title ? title : L"");
    // With a close box the right edge moves in from 16 to 28. The box begins 24 from the frame's
    // right edge, so 4 stay free between them.
    FrameRect rect = {frame.x0 + 16, frame.y1 - CAPTION_HEIGHT, frame.x1 - 16, frame.y1};
    if (flags & UI_DLG_CLOSABLE)
        rect.x1 -= 12;
    FrameAddText(frameId, text, 20 | 1 | 0x40, rect, 0, TITLE_COLOUR, nullptr, LAYER_TITLE);
}

void OnBuildContent(const FrameMsgHdr* hdr, const FrameMsgBuildContent& build) {
    const unsigned flags = hdr->flags;
    // The low 32 bits of the word that UI_DLG_MSG_SET_BACKGROUND stores; an alpha of 0 means no
    // background.
    const uint32_t background = (uint32_t)*hdr->param;
    FrameRect r = build.frame;
    // Grows the frame for the art: 3 at each side, 5 below and 12 above. The title and the close
    // box use the unchanged build.frame.
    UiRectAddInset(&r, {-3, -5, 3, 12});
    if (HasCaption(flags)) {
        const FrameRect caption = {r.x0, r.y1 - CAPTION_ART_HEIGHT, r.x1, r.y1};
        const FrameRect body = {r.x0, r.y0, r.x1, r.y1 - CAPTION_ART_HEIGHT};
        if (build.invalidLayers & 1 << LAYER_ART) {
            if (HasArt(ART_CAPTION))
                FrameAddArtBorderThirds(hdr->frameId, caption, UiArtPath(ART_CAPTION).path, {128, 32}, ART_TEXOP, 0,
                                        LAYER_ART);
            else
                AddSolid(hdr->frameId, caption, STAND_IN_CAPTION, LAYER_ART);
            AddArt(hdr->frameId, body, BodyArt(flags, background), {128, 128});
        }
        // Drawn beneath the body art, and drawn in 10 from its sides and 14 from its lower edge.
        if ((build.invalidLayers & 1 << LAYER_BACKGROUND) && background >> 24) {
            FrameRect solid = body;
            UiRectAddInset(&solid, {10, 14, -10, 0});
            HGrTexture texture = GrTextureCreateSolidEx(background, 0x3e0);
            FrameAddTexture(hdr->frameId, solid, texture, {0, 0}, {1, 1}, LAYER_BACKGROUND);
            HandleClose(HandleToRec(texture));
        }
        if (build.invalidLayers & 1 << LAYER_TITLE)
            AddTitle(hdr->frameId, flags, build.frame);
    } else if (build.invalidLayers & 1 << LAYER_ART) {
        // Stays null unless the dialog is tinted and the art exists, so one test covers both
        // cases.
        HGrModel model = nullptr;
        AddArt(hdr->frameId, r, ART_FRAME, {128, 128}, (flags & UI_DLG_TINTED) ? &model : nullptr);
        if (model) {
            GrModelSetColor(model, TINT);
            HandleClose(HandleToRec(model));
        }
    }
    const bool captioned = HasCaption(flags);
    // Looks up the same art as the layer below, so the border appears exactly where AddArt fell
    // back to the panel. A caption bar is left outside it.
    if ((build.invalidLayers & 1 << LAYER_EDGES) && !HasArt(captioned ? BodyArt(flags, background) : ART_FRAME))
        AddBorder(hdr->frameId, captioned ? FrameRect{r.x0, r.y0, r.x1, r.y1 - CAPTION_ART_HEIGHT} : r);
    if ((build.invalidLayers & 1 << LAYER_CLOSE_BOX) && (flags & UI_DLG_CLOSABLE)) {
        const FrameVec2 d = CloseBoxOffset(flags);
        const float right = build.frame.x1 + d.x, top = build.frame.y1 + d.y;
        unsigned image = 0;
        if (build.trackElement == FRAME_ELEMENT_CLOSE)
            image = build.clickElement == FRAME_ELEMENT_CLOSE ? 2 : 1;
        const FrameRect box = {right - CLOSE_BOX, top - CLOSE_BOX, right, top};
        if (HasArt(ART_CLOSE_BOX))
            FrameAddImage(hdr->frameId, box, s_imgList, image, LAYER_CLOSE_BOX);
        else
            AddSolid(hdr->frameId, box, STAND_IN_CLOSE[image], LAYER_CLOSE_BOX);
    }
}

}  // namespace

UiArtPath::UiArtPath(unsigned fileId) {
    // The length is given in characters, not bytes.
    ArchiveFileIdToPath(fileId, path, sizeof(path) / sizeof(path[0]));
}

// Plain addition on all four sides. It widens margins, but to shrink a rectangle x1 and y1 must be
// negative: {0, 0, 100, 50} plus {10, 14, -10, 0} is {10, 14, 90, 50}.
FrameRect UiRectAddInset(FrameRect* rect, const FrameRect& inset) {
    rect->x0 += inset.x0;
    rect->y0 += inset.y0;
    rect->x1 += inset.x1;
    rect->y1 += inset.y1;
    return *rect;
}

// Ahead of the keyboard focus, which takes every key it competes for: a
// field or button holding it, in the dialog or under it, would keep the
// dialog open.
void UiCtlDlgSetEscapeKey(FrameId frameId, bool closable, bool escapeAllowed) {
    // Removed first in all cases, so the function can be called again after a change without
    // registering the key twice, and a dialog that may no longer close by Escape loses it.
    FrameUnregisterKey(frameId, UI_KEY_ESCAPE, FRAME_KEY_PRECEDENCE);
    if (closable && escapeAllowed && !PrefGetFlag(UI_PREF_FLAG_NO_ESCAPE_CLOSE))
        FrameRegisterKey(frameId, UI_KEY_ESCAPE, FRAME_KEY_PRECEDENCE);
}

int UiCtlDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const unsigned flags = hdr->flags;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
        ASSERT_TEXT(!s_imgList, "!s_imgList");
        if (FrameIsInitialized())  // art needs the device; the frame core alone draws nothing
            s_imgList = FrameImageListCreate({GR_FORMAT_ARGB8888, ART_TEXOP, 0}, {16, 16}, {64, 16},
                                         UiArtPath(ART_CLOSE_BOX).path, 3);
        break;
    case FRAME_MSG_CLASS_EXIT:
        HandleCloseSafe(HandleToRec(s_imgList));
        // Cleared for the assertion in the next class init.
        s_imgList = nullptr;
        break;
    case FRAME_MSG_CREATE:
        UiCtlDlgSetEscapeKey(hdr->frameId, flags & UI_DLG_CLOSABLE, !(flags & UI_DLG_NO_ESCAPE));
        // Lets an open dialog follow a change of the Escape preference at once.
        FrameRegisterBroadcast(hdr->frameId, PREF_MSG_FLAG_CHANGED);
        break;
    case PREF_MSG_FLAG_CHANGED:
        if (((const PrefMsg*)p1)->pref == UI_PREF_FLAG_NO_ESCAPE_CLOSE)
            UiCtlDlgSetEscapeKey(hdr->frameId, flags & UI_DLG_CLOSABLE, !(flags & UI_DLG_NO_ESCAPE));
        break;
    case FRAME_MSG_KEY_DOWN:
        if (((const FrameMsgKey*)p1)->key == UI_KEY_ESCAPE) {
            FrameClose(hdr->frameId);
            // The key is used up here and does not reach the base class.
            return 1;
        }
        break;
    // Returns without the base class, so these margins stand alone.
    case FRAME_MSG_GET_MARGINS: OnMargins(flags, (FrameRect*)p2); return 0;
    case FRAME_MSG_HIT_TEST: OnHitTest(flags, *(const FrameMsgHitTest*)p1); return 0;
    case FRAME_MSG_NONCLIENT:
        // The shift binds tighter than the mask: this tests the bit of the close element. Other
        // changes need no redraw here.
        if (((const FrameMsgNonclient*)p1)->changed & 1 << FRAME_ELEMENT_CLOSE)
            FrameInvalidateLayers(hdr->frameId, 1 << LAYER_CLOSE_BOX);
        break;
    case FRAME_MSG_MOVE_END:
    case FRAME_MSG_SIZE_END:
        if (!(flags & UI_DLG_NO_PLACED_MSG)) {
            FrameId id = hdr->frameId;
            FrameBroadcast(UI_MSG_DIALOG_PLACED, &id, sizeof(id));
        }
        break;
    case UI_DLG_MSG_SET_BACKGROUND:
        // The same colour again costs no redraw. A new one invalidates the whole content, as it
        // can change the body art as well as the background.
        if ((uintptr_t)p1 != *hdr->param) {
            *hdr->param = (uintptr_t)p1;
            FrameInvalidateContent(hdr->frameId);
        }
        break;
    case FRAME_MSG_BUILD_CONTENT: OnBuildContent(hdr, *(const FrameMsgBuildContent*)p1); break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
