// The load window: the stored templates of one type by folder, the selected
// one's summary, and load, which applies it to the target and closes.
#include <string>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/comm/commcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/templates/templates.h"

namespace {

const unsigned TEXT_CLOSE = 24, TEXT_LOAD = 50491, TEXT_OPEN = 59775, TEXT_UP = 27, TEXT_RELOAD = 59046;
// These are the four outcomes Load can report: applied, a read that failed without an error code,
// a file error, and everything else.
const unsigned TEXT_LOADED = 50524, TEXT_DAMAGED = 54096, TEXT_UNREADABLE = 54097, TEXT_NOT_LOADED = 54098;
const unsigned CHAT_NOTICES = 10;
const unsigned BUTTON_STYLES = 0x20100;
const unsigned UI_MSG_HERO_DEACTIVATED = 0x1000003b, UI_MSG_MEMBERSHIP_LOCK = 0x10000128;
const float SPACE = 6, BUTTON_WIDTH = 100, WIDTH = 380, LIST_HEIGHT = 180, SUMMARY_WIDTH = 320, CAPTION = 30;

// The window's state, kept as the frame's user data. A target of 0 means the hero has gone, and
// load then stays off. Until made is set, at the end of Create, notifications from the children
// and the broadcasts are ignored.
struct LoadWindow {
    unsigned type = ACCOUNT_TEMPLATE_TYPES;
    AgentId target = 0;
    std::wstring targetName;  // coded, kept for the chat line after the target goes
    bool made = false;
};

LoadWindow* Of(FrameId frame) {
    return (LoadWindow*)FrameGetUserData(frame);
}

FrameId Child(FrameId frame, unsigned code) {
    return FrameGetChild(frame, code);
}

// The starting value {0, 1} is the list's own answer for no selection, so callers see nothing
// selected if the message leaves s unfilled.
TemplatesListSelection Selection(FrameId frame) {
    TemplatesListSelection s = {0, 1};
    FrameSendMsg(Child(frame, TEMPLATES_LOAD_CHILD_LIST), TEMPLATES_LIST_MSG_GET_SELECTION, &s, nullptr);
    return s;
}

// Works out the buttons afresh from the list's selection and the target. Load and open share one
// place, so exactly one of them is shown: open for a folder, load for a template or for no
// selection.
void Update(FrameId frame) {
    LoadWindow* w = Of(frame);
    const TemplatesListSelection s = Selection(frame);
    bool showLoad = true, enabled = false;
    if (!s.isTemplate) {
        showLoad = false;
        // Id 0 with isTemplate clear is the parent entry, so the button then offers to go up.
        CtlBtnSetCodedText(Child(frame, TEMPLATES_LOAD_CHILD_OPEN), TextEncodeId(s.id ? TEXT_OPEN : TEXT_UP));
    } else if (s.id && w->target && AccountCliTemplateExists(s.id) && AccountCliTemplateQueryType(s.id) == w->type) {
        unsigned error = 0;
        if (w->type == ACCOUNT_TEMPLATE_TYPE_SKILL) {
            AccountTemplateDataSkill data = {};
            // The party's membership lock holds back skill templates only; equipment is not tested
            // against it.
            enabled = AccountCliTemplateGetSkills(s.id, &data, &error) && TemplatesSkillsCanApply(w->target, data, nullptr) &&
                      !PartyCliIsMembershipLocked();
        } else {
            AccountTemplateEquipData data = {};
            enabled = AccountCliTemplateGetEquipment(s.id, &data, &error) &&
                      TemplatesEquipmentCanApply(w->target, data, nullptr, nullptr);
        }
    }
    FrameEnable(Child(frame, TEMPLATES_LOAD_CHILD_LOAD), enabled);
    FrameShow(Child(frame, TEMPLATES_LOAD_CHILD_LOAD), showLoad);
    FrameShow(Child(frame, TEMPLATES_LOAD_CHILD_OPEN), !showLoad);
}

// Applies the selected template to the target. The first test returns quietly and leaves the
// window open. Past it every outcome, failures included, posts one chat line and closes the
// window.
void Load(FrameId frame) {
    LoadWindow* w = Of(frame);
    const TemplatesListSelection s = Selection(frame);
    if (!s.isTemplate || !s.id || !w->target || !AccountCliTemplateExists(s.id))
        return;
    // The text starts as the general failure, so a template that reads well but can no longer be
    // applied is reported as not loaded without a branch of its own.
    unsigned error = ACCOUNT_TEMPLATE_SUCCESS, text = TEXT_NOT_LOADED;
    AccountTemplateDataSkill data = {};
    if (w->type == ACCOUNT_TEMPLATE_TYPE_SKILL && AccountCliTemplateGetSkills(s.id, &data, &error)) {
        // Checked again: the target may have moved or its party locked since the update.
        if (TemplatesSkillsCanApply(w->target, data, nullptr) && !PartyCliIsMembershipLocked()) {
            TemplatesSkillsApply(w->target, data);
            text = TEXT_LOADED;
        }
    } else if (w->type == ACCOUNT_TEMPLATE_TYPE_SKILL) {
        // The read has failed here. An error still at 0 is reported as damaged contents and
        // ACCOUNT_TEMPLATE_ERROR_FILE as an unreadable file.
        text = error == 0 ? TEXT_DAMAGED : error == ACCOUNT_TEMPLATE_ERROR_FILE ? TEXT_UNREADABLE : TEXT_NOT_LOADED;
    } else {
        AccountTemplateEquipData equipment = {};
        if (AccountCliTemplateGetEquipment(s.id, &equipment, &error)) {
            if (TemplatesEquipmentCanApply(w->target, equipment, nullptr, nullptr)) {
                TemplatesEquipmentApply(w->target, equipment);
                text = TEXT_LOADED;
            }
        } else {
            text = error == 0 ? TEXT_DAMAGED : error == ACCOUNT_TEMPLATE_ERROR_FILE ? TEXT_UNREADABLE : TEXT_NOT_LOADED;
        }
    }
    const std::wstring name = AccountCliTemplateGetName(s.id);
    LogPrintf(LOG_INFO, L"Templates: load of \"%s\": text %u", name.c_str(), text);
    TArray<wchar_t> typeText;
    TextBufferEncodeId(&typeText, TemplatesGetTypeText(ACCOUNT_TEMPLATE_STORE_LOCAL, w->type));
    // The parameters point into targetName, typeText and name, so all three must last until the
    // line is encoded. The target's name and the type are coded text and go in as segments, while
    // the template's name is a plain string. The empty record ends the list.
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, w->targetName.empty() ? TextEncodeLiteral(L"") : w->targetName.c_str()},
                                {TEXT_PARAM_SEGMENT1 + 1, 0, typeText.Ptr()},
                                {TEXT_PARAM_STR1 + 2, 0, name.c_str()},
                                {}};
    TArray<wchar_t> line;
    TextBufferEncodeParams(&line, text, params);
    CommCliPostText(CHAT_NOTICES, line.Ptr());
    // Destroying the frame comes last, because the line above is built from w, which belongs to
    // the frame.
    FrameDestroy(frame);
}

// Type and agent must be valid, which GmViewOpenTemplateLoad checks before it opens the dialog.
// The state is attached to the frame before any child is created, so code that runs meanwhile
// finds it through Of.
void Create(FrameId frame, const GmTemplatesLoadCreate* create) {
    ASSERT_TEXT(create, "msg.createParam");
    ASSERT_TEXT(create->type < ACCOUNT_TEMPLATE_TYPES, "m_templateType < ACCOUNT_TEMPLATE_TYPES");
    ASSERT_TEXT(create->agent, "m_targetAgentId");
    LoadWindow* w = new LoadWindow;
    FrameSetUserData(frame, (uintptr_t)w);
    w->type = create->type;
    w->target = create->agent;
    // Without a name targetName stays empty, and Load puts an empty literal in its place.
    if (const wchar_t* name = CharCliAgentGetName(w->target))
        w->targetName = name;
    GmSkAcqButton(frame, BUTTON_STYLES, TEMPLATES_LOAD_CHILD_CLOSE, TEXT_CLOSE);
    GmSkAcqButton(frame, BUTTON_STYLES, TEMPLATES_LOAD_CHILD_LOAD, TEXT_LOAD);
    GmSkAcqButton(frame, BUTTON_STYLES, TEMPLATES_LOAD_CHILD_OPEN, TEXT_OPEN);
    GmSkAcqButton(frame, BUTTON_STYLES, TEMPLATES_LOAD_CHILD_RELOAD, TEXT_RELOAD);
    const FrameId summary = FrameCreate(frame, 0x100, TEMPLATES_LOAD_CHILD_SUMMARY, GmTemplatesSummaryProc, 0);
    FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_AGENT, (void*)(uintptr_t)w->target, nullptr);
    const FrameId list = FrameCreate(frame, 0, TEMPLATES_LOAD_CHILD_LIST, GmTemplatesListProc, 0);
    // The target goes before the type. With no type set the list only stores the target, and
    // setting the type then fills the rows once with the right marks. The other way round, a ready
    // store would be listed twice.
    FrameSendMsg(list, TEMPLATES_LIST_MSG_SET_TARGET, (void*)(uintptr_t)w->target, nullptr);
    FrameSendMsg(list, TEMPLATES_LIST_MSG_SET_TYPE, (void*)(uintptr_t)w->type, nullptr);
    FrameRegisterBroadcast(frame, UI_MSG_HERO_DEACTIVATED);
    FrameRegisterBroadcast(frame, UI_MSG_MEMBERSHIP_LOCK);
    // Whatever the children sent during creation was dropped, so Update is called next to bring
    // the buttons into line.
    w->made = true;
    Update(frame);
    LogPrintf(LOG_INFO, "Templates: the load window of type %u", w->type);
}

float SummaryHeight(FrameId frame) {
    return GmTemplatesSummaryHeight(Child(frame, TEMPLATES_LOAD_CHILD_SUMMARY), SUMMARY_WIDTH);
}

// Adds up the rows of Layout: list, summary and buttons, with four gaps, plus the caption. The
// fixed parts come to 180 + 4 * 6 + 30 = 234, to which the summary's current height and the button
// height are added.
FrameVec2 Size(FrameId frame) {
    return {WIDTH, SPACE + LIST_HEIGHT + SPACE + SummaryHeight(frame) + SPACE + GM_SKACQ_BUTTON_HEIGHT + SPACE + CAPTION};
}

// Stacks the rows from the bottom up, with bottom as the lower edge of the next one: buttons, then
// the summary, then the list in whatever height is left.
void Layout(FrameId frame, const FrameMsgLayout& l) {
    const FrameRect& r = l.client;
    float bottom = r.y0 + SPACE;
    const FrameVec2 button = {BUTTON_WIDTH, GM_SKACQ_BUTTON_HEIGHT};
    FrameSetRect(Child(frame, TEMPLATES_LOAD_CHILD_CLOSE), {r.x1 - SPACE - BUTTON_WIDTH, bottom}, button);
    // Both buttons get the same rectangle, since Update shows one at a time. It starts 212 from
    // the right edge and is 100 wide, which leaves a gap of 6 before close, at 106.
    for (unsigned code : {TEMPLATES_LOAD_CHILD_LOAD, TEMPLATES_LOAD_CHILD_OPEN})
        FrameSetRect(Child(frame, code), {r.x1 - 2 * (SPACE + BUTTON_WIDTH), bottom}, button);
    FrameSetRect(Child(frame, TEMPLATES_LOAD_CHILD_RELOAD), {r.x0 + SPACE, bottom}, button);
    bottom += GM_SKACQ_BUTTON_HEIGHT + SPACE;
    const float summaryHeight = SummaryHeight(frame);
    // The summary keeps its fixed width and is centred: in a client area 380 wide it starts 30
    // from the left.
    FrameSetRect(Child(frame, TEMPLATES_LOAD_CHILD_SUMMARY), {r.x0 + (r.x1 - r.x0 - SUMMARY_WIDTH) / 2, bottom},
                 {SUMMARY_WIDTH, summaryHeight});
    bottom += summaryHeight + SPACE;
    FrameSetRect(Child(frame, TEMPLATES_LOAD_CHILD_LIST), {r.x0 + SPACE, bottom},
                 {r.x1 - r.x0 - 2 * SPACE, r.y1 - bottom - SPACE});
}

void ListNotified(FrameId frame, const FrameMsgNotify& n) {
    const FrameId summary = Child(frame, TEMPLATES_LOAD_CHILD_SUMMARY);
    switch (n.notifyId) {
    case TEMPLATES_LIST_NOTIFY_FOLDER:
        Update(frame);
        // Template 0 empties the summary, because what it showed belonged to the folder just left.
        FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_TEMPLATE, nullptr, nullptr);
        break;
    case TEMPLATES_LIST_NOTIFY_ACTIVATED:
        // As a click on load: nothing while load is off.
        if (FrameIsEnabled(Child(frame, TEMPLATES_LOAD_CHILD_LOAD)))
            Load(frame);
        break;
    case TEMPLATES_LIST_NOTIFY_SELECTION: {
        Update(frame);
        const TemplatesListSelection s = Selection(frame);
        // A folder is sent as 0, so its id is not taken for a template's. The layout is
        // invalidated afterwards because the summary's height, and with it the list's, can change
        // with the template.
        FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_TEMPLATE, (void*)(uintptr_t)(s.isTemplate ? s.id : 0), nullptr);
        FrameInvalidateLayout(frame);
        break;
    }
    default: break;
    }
}

}  // namespace

int GmTemplatesLoadProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    LoadWindow* w = !frame || hdr->msgId == FRAME_MSG_CREATE ? nullptr : Of(frame);  // class messages have no frame
    // TemplatesDialogCommon sees every message first and is given Create, Size and Layout to call.
    // Only a message that it neither finishes nor hands to the base procedure reaches the switch
    // below.
    switch (TemplatesDialogCommon<LoadWindow, GmTemplatesLoadCreate>(hdr, p1, Create, Size, Layout)) {
    case TEMPLATES_DIALOG_DONE: return 0;
    case TEMPLATES_DIALOG_BASE: return FrameCallBaseProc(hdr, p1, p2);
    default: break;
    }
    switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (!w || !w->made || FrameIsDestroying(frame))
            break;
        // The list is dealt with before the test for a click, because its notifications have ids
        // of their own and would be turned away there.
        if (n->childId == TEMPLATES_LOAD_CHILD_LIST) {
            ListNotified(frame, *n);
            return 0;
        }
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED)
            break;
        switch (n->childId) {
        case TEMPLATES_LOAD_CHILD_CLOSE: FrameDestroy(frame); return 0;
        case TEMPLATES_LOAD_CHILD_LOAD: Load(frame); return 0;
        case TEMPLATES_LOAD_CHILD_OPEN:
            FrameSendMsg(Child(frame, TEMPLATES_LOAD_CHILD_LIST), TEMPLATES_LIST_MSG_ENTER, nullptr, nullptr);
            // The list sends no folder notification when it is entered by message, so the buttons
            // are updated here.
            Update(frame);
            return 0;
        case TEMPLATES_LOAD_CHILD_RELOAD:
            FrameSendMsg(Child(frame, TEMPLATES_LOAD_CHILD_LIST), TEMPLATES_LIST_MSG_RELOAD, nullptr, nullptr);
            return 0;
        default: return 0;
        }
    }
    case UI_MSG_MEMBERSHIP_LOCK:
        if (w && w->made)
            Update(frame);
        return 0;
    case UI_MSG_HERO_DEACTIVATED:
        // The payload begins with the hero's agent id; the target gone, load stays off.
        if (w && w->made && p1 && FrameGetBroadcastBytes() >= sizeof(uint32_t) && *(const uint32_t*)p1 == w->target) {
            // The target is zeroed before Update runs, since Update reads it to turn load off. The
            // list then refills without marks.
            w->target = 0;
            FrameSendMsg(Child(frame, TEMPLATES_LOAD_CHILD_LIST), TEMPLATES_LIST_MSG_SET_TARGET, nullptr, nullptr);
            FrameSendMsg(Child(frame, TEMPLATES_LOAD_CHILD_SUMMARY), TEMPLATES_SUMMARY_MSG_AGENT, nullptr, nullptr);
            Update(frame);
        }
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Opens the load window for one type and agent. A type out of range or a missing agent is logged
// and refused. A request is dropped silently on MISSION_MAP_GAME, or when that type's window is
// open, which then keeps its target. The two types have separate dialogs, so one of each can be
// open.
void GmViewOpenTemplateLoad(FrameId view, const GmTemplatesLoadCreate& create) {
    if (create.type >= ACCOUNT_TEMPLATE_TYPES || !create.agent) {
        LogPrintf(LOG_WARNING, "Templates: a load window of type %u for agent %u refused", create.type, create.agent);
        return;
    }
    const unsigned dialog = create.type == ACCOUNT_TEMPLATE_TYPE_EQUIP ? DLG_TEMPLATES_LOAD_EQUIP : DLG_TEMPLATES_LOAD_SKILL;
    if (MissionCliGetMap() == MISSION_MAP_GAME || DialogGetFrame(view, dialog))
        return;
    GmViewOpenDialog(view, dialog, true, (uintptr_t)&create);
}
