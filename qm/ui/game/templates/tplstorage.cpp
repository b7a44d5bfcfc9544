// The template storage menu: beside a build, a drop menu whose entries open
// the template windows for its agent and type, by the game view's messages
// only (so it needs none of those windows itself). Its button is a plain
// face in the colours of its states (the content has no art for it). An
// entry is listed disabled while the window it opens for the menu's type is
// shown; the code entry follows its own type's code window, as load and
// save do.
#include <algorithm>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictldropmenu.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/templates/templates.h"

namespace {

enum : uint32_t { ENTRY_CODE = 0, ENTRY_LOAD = 1, ENTRY_MANAGE = 2, ENTRY_SAVE = 3 };
const unsigned TEXT_LOAD = 54455, TEXT_MANAGE = 54456, TEXT_SAVE = 54457, TEXT_CODE = 59953;
const unsigned UI_MSG_TEMPLATES_CLOSED = 0x100001b4,
               UI_MSG_TEMPLATES_LOAD = 0x100001b6, UI_MSG_TEMPLATES_MANAGE = 0x100001b7,
               UI_MSG_TEMPLATES_SAVE = 0x100001b8,
               UI_MSG_TEMPLATES_CODE = 0x100001b9;
// The menu's button is a square at the row's left, so the menu does not
// fill the row it is given.
const unsigned MENU_STYLE = 0x200;
const float BUTTON_SIDE = 23;
// The button's face by the part the menu asks for: open, closed, the hover
// glow, and the mark on it (open and closed).
const uint32_t FACE_OPEN = 0xFF4A6AA8, FACE_CLOSED = 0xFF2A3C68, FACE_HOVER = 0x40FFFFFF, MARK = 0xFFE8DCA0;

struct Storage {
    AgentId agent = 0;
    unsigned type = ACCOUNT_TEMPLATE_TYPES;
};

Storage* Of(FrameId frame) {
    return (Storage*)FrameGetUserData(frame);
}

FrameId Menu(FrameId frame) {
    return FrameGetChild(frame, TEMPLATES_STORAGE_CHILD_MENU);
}

// The entries in the menu's order: load and save with an agent and a type,
// manage always, code with a type.
const uint32_t ENTRIES[] = {ENTRY_LOAD, ENTRY_SAVE, ENTRY_MANAGE, ENTRY_CODE};
unsigned TextOf(uint32_t entry) {
    switch (entry) {
    case ENTRY_LOAD: return TEXT_LOAD;
    case ENTRY_SAVE: return TEXT_SAVE;
    case ENTRY_MANAGE: return TEXT_MANAGE;
    default: return TEXT_CODE;
    }
}
// The template dialogs as the game view numbers them: code, load and save
// (equipment, skill) and the manager.
const unsigned DIALOG_CODE[2] = {0, 1}, DIALOG_LOAD[2] = {2, 3}, DIALOG_SAVE[2] = {5, 6}, DIALOG_MANAGE = 4;

// The dialog an entry opens for a type.
unsigned DialogOf(uint32_t entry, unsigned type) {
    const unsigned skill = type == ACCOUNT_TEMPLATE_TYPE_SKILL ? 1 : 0;
    switch (entry) {
    case ENTRY_CODE: return DIALOG_CODE[skill];
    case ENTRY_LOAD: return DIALOG_LOAD[skill];
    case ENTRY_SAVE: return DIALOG_SAVE[skill];
    default: return DIALOG_MANAGE;
    }
}

// The menu opened: its entries as the agent, the type and the open
// windows allow.
void Fill(FrameId frame, const Storage& s) {
    if (s.type < ACCOUNT_TEMPLATE_TYPES)
        AccountCliTemplateRequest(s.type);
    unsigned listed = 0;
    for (uint32_t entry : ENTRIES) {
        const bool offered =
            entry == ENTRY_MANAGE || (s.type < ACCOUNT_TEMPLATE_TYPES && (entry == ENTRY_CODE || s.agent));
        if (!offered)
            continue;
        const bool enabled = !GmViewIsTemplateDialogShown(DialogOf(entry, s.type)) &&
                             (entry != ENTRY_LOAD || MissionCliGetMap() != MISSION_MAP_GAME);
        const UiDropMenuItem item = {entry, UiCtlDropMenuLineEntryProc, nullptr, 0, TextEncodeId(TextOf(entry))};
        FrameSendMsg(Menu(frame), enabled ? UI_DROPMENU_MSG_ADD : UI_DROPMENU_MSG_ADD_DISABLED, (void*)&item, nullptr);
        ++listed;
    }
    LogPrintf(LOG_INFO, "Templates: the storage menu of type %u for agent %u, %u entries", s.type, s.agent, listed);
}

// The menu's button, a plain face: the state's colour and a mark of three
// lines (a list) on it.
int FaceProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, UiCtlDropMenuButtonProc, 0);
    case FRAME_MSG_FILL: {
        const FrameMsgFill& fill = *(const FrameMsgFill*)p1;
        const FrameRect& r = fill.rect;
        uint32_t colour = 0;
        switch (fill.fill) {
        case UI_DROPMENU_FILL_OPEN: colour = FACE_OPEN; break;
        case UI_DROPMENU_FILL_CLOSED: colour = FACE_CLOSED; break;
        case UI_DROPMENU_FILL_HOVER: colour = FACE_HOVER; break;
        case UI_DROPMENU_FILL_ICON_OPEN:
        case UI_DROPMENU_FILL_ICON_CLOSED: colour = MARK; break;
        default: break;
        }
        if (!colour)
            break;
        HGrTexture solid = GrTextureCreateSolid(colour);
        if (colour == MARK) {
            const float w = r.x1 - r.x0, h = r.y1 - r.y0;
            for (unsigned line = 0; line < 3; ++line) {
                const float y = r.y0 + h * (0.3f + 0.2f * (float)line);
                FrameAddTexture(hdr->frameId, {r.x0 + w * 0.25f, y, r.x1 - w * 0.25f, y + 2}, solid, {0, 0}, {1, 1},
                                fill.layer);
            }
        } else {
            FrameAddTexture(hdr->frameId, r, solid, {0, 0}, {1, 1}, fill.layer);
        }
        HandleCloseSafe(HandleToRec(solid));
        return 0;
    }
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = {BUTTON_SIDE, BUTTON_SIDE}; return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

void Chosen(const Storage& s, uint32_t entry) {
    LogPrintf(LOG_INFO, "Templates: storage menu entry %u for agent %u", entry, s.agent);
    switch (entry) {
    case ENTRY_LOAD: {
        uint32_t open[2] = {s.type, s.agent};
        FrameBroadcast(UI_MSG_TEMPLATES_LOAD, open, sizeof(open));
        return;
    }
    case ENTRY_SAVE: {
        uint32_t open[2] = {s.type, s.agent};
        FrameBroadcast(UI_MSG_TEMPLATES_SAVE, open, sizeof(open));
        return;
    }
    case ENTRY_MANAGE: {
        uint32_t open[1] = {s.type};
        FrameBroadcast(UI_MSG_TEMPLATES_MANAGE, open, sizeof(open));
        return;
    }
    case ENTRY_CODE: {
        GmTemplatesCodeCreate open = {s.agent, s.type, nullptr, nullptr};
        FrameBroadcast(UI_MSG_TEMPLATES_CODE, &open, sizeof(open));
        return;
    }
    default: return;
    }
}

}  // namespace

int GmTemplatesStorageMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    Storage* s = !frame || hdr->msgId == FRAME_MSG_CREATE ? nullptr : Of(frame);  // class messages have no frame
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        FrameSetUserData(frame, (uintptr_t) new Storage);
        static const UiDropMenuCreate menu = {FaceProc, 0};
        FrameCreate(frame, MENU_STYLE, TEMPLATES_STORAGE_CHILD_MENU, UiCtlDropMenuProc, (uintptr_t)&menu, L"Menu");
        for (unsigned msg : {UI_MSG_TEMPLATES_CLOSED, UI_MSG_TEMPLATES_LOAD, UI_MSG_TEMPLATES_MANAGE, UI_MSG_TEMPLATES_SAVE,
                             UI_MSG_TEMPLATES_CODE})
            FrameRegisterBroadcast(frame, msg);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete s;
        FrameSetUserData(frame, 0);
        break;
    case FRAME_MSG_LAYOUT: {
        // The button at the left of the row, as high as the row allows.
        const FrameRect& r = ((const FrameMsgLayout*)p1)->client;
        const float side = std::min(BUTTON_SIDE, r.y1 - r.y0 > 0 ? r.y1 - r.y0 : 0);
        FrameSetRect(Menu(frame), {r.x0, r.y1 - side}, {side, side});
        break;
    }
    case TEMPLATES_STORAGE_MSG_SET_AGENT:
    case TEMPLATES_STORAGE_MSG_SET_TYPE:
        if (s) {
            if (hdr->msgId == TEMPLATES_STORAGE_MSG_SET_AGENT) {
                s->agent = (AgentId)(uintptr_t)p1;
            } else {
                ASSERT_TEXT((uintptr_t)p1 <= ACCOUNT_TEMPLATE_TYPES, "templateType <= ACCOUNT_TEMPLATE_TYPES");
                s->type = (unsigned)(uintptr_t)p1;
            }
            LogPrintf(LOG_INFO, "Templates: the storage menu of type %u for agent %u", s->type, s->agent);
            FrameSendMsg(Menu(frame), UI_DROPMENU_MSG_REFILL, nullptr, nullptr);
        }
        return 0;
    case UI_MSG_TEMPLATES_CLOSED:
    case UI_MSG_TEMPLATES_LOAD:
    case UI_MSG_TEMPLATES_MANAGE:
    case UI_MSG_TEMPLATES_SAVE:
    case UI_MSG_TEMPLATES_CODE:
        // An open menu lists its entries again as the windows come and go.
        if (s && !FrameIsDestroying(frame))
            FrameSendMsg(Menu(frame), UI_DROPMENU_MSG_REFILL, nullptr, nullptr);
        return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (!s || FrameIsDestroying(frame) || n->childId != TEMPLATES_STORAGE_CHILD_MENU)
            break;
        if (n->notifyId == UI_DROPMENU_NOTIFY_OPENED)
            Fill(frame, *s);
        else if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN && n->notifyParam <= ENTRY_SAVE)
            Chosen(*s, (uint32_t)n->notifyParam);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
