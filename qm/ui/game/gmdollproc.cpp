// The equipment doll's frame procedure: the doll's object per frame, its
// messages, the mouse turning and zooming it and its drawing in the
// frame's viewport.
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grtexture.h"
#include "qm/ui/game/gmdollint.h"

namespace {

// Between the frame system and a GmDoll, GmDollProc keeps one DollFrame per frame in the frame's
// parameter word, from create to destroy. Mouse and viewport messages go to the doll's drag, wheel
// and render functions; messages not handled by name are offered to GmDollMessage. For the
// background and mouse messages the procedure adds the part that concerns the frame itself. Doll
// messages and a painted background end here with 0, and the rest goes on to the base procedure.
const unsigned CLASS_FLAG_3D = 0x40;  // the frame draws its own viewport
// The mask for FrameTestStyles at creation; the doll is handed the result as its style.
const unsigned ALL_STYLES = DOLL_STYLE_BACKGROUND | DOLL_STYLE_PLAYER_FLAG | DOLL_STYLE_SCALED | DOLL_STYLE_STAGED |
                            DOLL_STYLE_KIND_7 | DOLL_STYLE_FIXED;
const unsigned ROTATE_CURSOR_ART = 122693;
const unsigned NO_TURN = 0x2;  // a drag whose modifiers carry it only moves the mouse

struct DollFrame {
    GmDoll* doll;
    // Zero until the first layout message; the viewport case uses an aspect of 1 while the height
    // is zero.
    float width, height;
    // Message 77's cursor, put on the frame when the mouse comes over it: the
    // cursors live with the device, which a doll may be made before.
    bool rotateCursor, cursorDue;
    // Message 72's colour, drawn behind the figure once one was given.
    bool hasBackground;
    uint32_t background;
};

DollFrame* Obj(const FrameMsgHdr* hdr) {
    // Null before creation and after destruction, when messages go straight to the base procedure.
    return hdr->param ? (DollFrame*)*hdr->param : nullptr;
}

// Buttons and wheel follow the doll's state: rotation adds button 2, a zoom preset adds button 1
// and the wheel. Passing the complement as well clears what an earlier state had set, so this has
// to run again whenever either changes.
void SetMouseFlags(FrameId frame, const GmDoll* d) {
    const unsigned zoom = d->zoomPreset != DOLL_VIEW_NONE;
    const unsigned flags = FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER | (d->rotation ? FRAME_MOUSE_BUTTON2 : 0) |
                           (zoom ? FRAME_MOUSE_BUTTON1 | FRAME_MOUSE_WHEEL : 0);
    FrameSetMouseFlags(frame, flags, ~flags);
}

void SetCursor(FrameId frame, bool rotateCursor) {
    if (!rotateCursor) {
        FrameSetCursor(frame, 0);
        return;
    }
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(ROTATE_CURSOR_ART, path, FILE_PSEUDO_PATH_CHARS);
    const unsigned hotSpot[2] = {16, 16};
    FrameSetCursorFile(frame, path, hotSpot);
}

}  // namespace

int GmDollProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    // Answered before the object is looked up, since it needs none.
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        *((FrameMsgClassInfo*)p1)->styles |= CLASS_FLAG_3D;
        return FrameCallBaseProc(hdr, p1, p2);
    }
    if (hdr->msgId == FRAME_MSG_CREATE && hdr->param) {
        DollFrame* f = new DollFrame{GmDollCreate(FrameTestStyles(frame, ALL_STYLES)), 0, 0, false, false, false, 0};
        *hdr->param = (uintptr_t)f;
        SetMouseFlags(frame, f->doll);
        return FrameCallBaseProc(hdr, p1, p2);
    }
    DollFrame* f = Obj(hdr);
    if (!f)
        return FrameCallBaseProc(hdr, p1, p2);
    GmDoll* d = f->doll;
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        GmDollDestroy(d);
        delete f;
        *hdr->param = 0;
        break;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        f->width = layout->clientWidth;
        f->height = layout->clientHeight;
        break;
    }
    case FRAME_MSG_FILL:
        if (f->hasBackground && FrameIsInitialized()) {
            const FrameMsgFill* fill = (const FrameMsgFill*)p1;
            // Made for this one fill and closed again after it is added. Returning 0 keeps the
            // base procedure from handling the fill as well.
            HGrTexture solid = GrTextureCreateSolid(f->background);
            FrameAddTexture(frame, fill->rect, solid, {0, 0}, {1, 1}, fill->layer);
            HandleClose(HandleToRec(solid));
            return 0;
        }
        break;
    case FRAME_MSG_VIEWPORT:
        GmDollRender(d, ((const FrameMsgViewport*)p1)->renderElapsed, f->height > 0 ? f->width / f->height : 1);
        break;
    case FRAME_MSG_MOUSE_DOWN:
    case FRAME_MSG_MOUSE_UP: {
        const FrameMsgMouse* m = (const FrameMsgMouse*)p1;
        // Capturing the button lets a drag go on when the mouse leaves the frame. The parent is
        // told of the press in either case.
        if (hdr->msgId == FRAME_MSG_MOUSE_DOWN && m->button <= 2 && d->rotation)
            FrameCaptureMouse(m->button);
        FrameNotify(frame, DOLL_NOTIFY_BUTTON, (uintptr_t)p1, nullptr);
        break;
    }
    case FRAME_MSG_MOUSE_DELTA: {
        const FrameMsgMouse* m = (const FrameMsgMouse*)p1;
        if (!(m->modifiers & NO_TURN))
            GmDollDrag(d, m->x, m->y);
        break;
    }
    // The wheel message carries its turn in the button field, read as a signed number so that both
    // directions work.
    case FRAME_MSG_MOUSE_WHEEL: GmDollWheel(d, (int)((const FrameMsgMouse*)p1)->button); break;
    case FRAME_MSG_MOUSE_OVER:
        // The cursor is loaded once per mouse message, at the first mouse-over after it.
        if (f->cursorDue) {
            f->cursorDue = false;
            SetCursor(frame, f->rotateCursor);
        }
        FrameNotify(frame, DOLL_NOTIFY_MOUSE_OVER, (uintptr_t)p1, nullptr);
        break;
    default:
        if (GmDollMessage(d, hdr->msgId, p1)) {
            // The doll has just checked the style but keeps no colour; the frame stores it and
            // asks for its content to be redrawn.
            if (hdr->msgId == DOLL_MSG_BACKGROUND) {
                f->hasBackground = true;
                f->background = *(const uint32_t*)p1;
                FrameInvalidateContent(frame);
            }
            if (hdr->msgId == DOLL_MSG_MOUSE) {
                // Has to follow GmDollMessage, which stored the rotation and zoom preset that the
                // flags are made from.
                SetMouseFlags(frame, d);
                f->rotateCursor = ((const uint32_t*)p1)[1] != 0;
                f->cursorDue = true;
            }
            return 0;
        }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
