// The template storage menu: beside a build, the entries that open the
// template windows for its agent and type, by the game view's messages only
// (so it needs none of those windows itself). The entries are buttons: the
// menu's art is not in the content. An entry is disabled while the window it
// opens for the menu's type is shown; the code entry follows its own type's
// code window, as load and save do.
#include <algorithm>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/mission/cli/missioncli.h"
#include "engine/controls/ctlbtn.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/templates/templates.h"

namespace {

enum : uint32_t { ENTRY_CODE = 0, ENTRY_LOAD = 1, ENTRY_MANAGE = 2, ENTRY_SAVE = 3 };
const unsigned TEXT_LOAD = 54455, TEXT_MANAGE = 54456, TEXT_SAVE = 54457, TEXT_CODE = 59953;
const unsigned UI_MSG_TEMPLATES_CLOSED = 0x100001b4,
               UI_MSG_TEMPLATES_LOAD = 0x100001b6, UI_MSG_TEMPLATES_MANAGE = 0x100001b7,
               UI_MSG_TEMPLATES_SAVE = 0x100001b8,
               UI_MSG_TEMPLATES_CODE = 0x100001b9;

struct Storage {
    AgentId agent = 0;
    unsigned type = ACCOUNT_TEMPLATE_TYPES;
};

Storage* Of(FrameId frame) {
    return (Storage*)FrameGetUserData(frame);
}

// The entries as buttons, right to left: load and save with an agent, code
// with a type, manage always.
const uint32_t ENTRIES[] = {ENTRY_CODE, ENTRY_SAVE, ENTRY_LOAD, ENTRY_MANAGE};
const unsigned ENTRY_TEXTS[] = {TEXT_CODE, TEXT_SAVE, TEXT_LOAD, TEXT_MANAGE};
const unsigned BUTTON_STYLES = 0x20100;
const float BUTTON_WIDTH = 120, GAP = 4;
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

void Update(FrameId frame, const Storage& s) {
    for (uint32_t entry : ENTRIES) {
        const FrameId button = FrameGetChild(frame, TEMPLATES_STORAGE_CHILD_FIRST + entry);
        const bool offered =
            entry == ENTRY_MANAGE || (s.type < ACCOUNT_TEMPLATE_TYPES && (entry == ENTRY_CODE || s.agent));
        FrameShow(button, offered);
        FrameEnable(button, offered && !GmViewIsTemplateDialogShown(DialogOf(entry, s.type)) &&
                                (entry != ENTRY_LOAD || MissionCliGetMap() != MISSION_MAP_GAME));
    }
    if (s.type < ACCOUNT_TEMPLATE_TYPES)
        AccountCliTemplateRequest(s.type);
    LogPrintf(LOG_INFO, "Templates: the storage menu of type %u for agent %u", s.type, s.agent);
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
        for (unsigned i = 0; i < std::size(ENTRIES); ++i)
            GmSkAcqButton(frame, BUTTON_STYLES, TEMPLATES_STORAGE_CHILD_FIRST + ENTRIES[i], ENTRY_TEXTS[i]);
        Update(frame, *Of(frame));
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
        const FrameRect& r = ((const FrameMsgLayout*)p1)->client;
        unsigned shown = 0;
        for (uint32_t entry : ENTRIES)
            shown += FrameIsShown(FrameGetChild(frame, TEMPLATES_STORAGE_CHILD_FIRST + entry));
        // Narrowed when the build's window is too narrow for them all.
        const float width = shown ? std::min(BUTTON_WIDTH, (r.x1 - r.x0 - (shown - 1) * GAP) / shown) : 0;
        float right = r.x1;
        for (uint32_t entry : ENTRIES) {
            const FrameId button = FrameGetChild(frame, TEMPLATES_STORAGE_CHILD_FIRST + entry);
            if (!FrameIsShown(button))
                continue;
            FrameSetRect(button, {right - width, r.y0}, {width, r.y1 - r.y0});
            right -= width + GAP;
        }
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
            Update(frame, *s);
            FrameInvalidateLayout(frame);
        }
        return 0;
    case UI_MSG_TEMPLATES_CLOSED:
    case UI_MSG_TEMPLATES_LOAD:
    case UI_MSG_TEMPLATES_MANAGE:
    case UI_MSG_TEMPLATES_SAVE:
    case UI_MSG_TEMPLATES_CODE:
        if (s && !FrameIsDestroying(frame))
            Update(frame, *s);
        return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (!s || FrameIsDestroying(frame) || n->notifyId != CTL_BTN_NOTIFY_CLICKED ||
            n->childId < TEMPLATES_STORAGE_CHILD_FIRST || n->childId > TEMPLATES_STORAGE_CHILD_FIRST + ENTRY_SAVE)
            break;
        Chosen(*s, n->childId - TEMPLATES_STORAGE_CHILD_FIRST);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
