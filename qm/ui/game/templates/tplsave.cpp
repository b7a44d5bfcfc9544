// The save window: a build under a name of the player's in the template
// store; the store makes the name safe and keeps it inside its folder.
#include <cstring>
#include <string>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/comm/commcli.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/templates/templates.h"

namespace {

// The TEXT_ values are ids handed to the text calls. TEXT_PLAIN takes a raw string as its
// parameter, which is how the typed name becomes the coded text the summary expects.
const unsigned TEXT_CLOSE = 24, TEXT_SAVE = 50492, TEXT_NAME = 50801, TEXT_PLAIN = 8;
const unsigned TEXT_SAVED = 50529, TEXT_FILE_ERROR = 54103, TEXT_NOT_SAVED = 54104;
const unsigned CHAT_NOTICES = 10;
const unsigned BUTTON_STYLES = 0x20100;
const unsigned NAME_CHARS = 260;
// Size and Layout both build on these, so a row or gap changed in one has to change in the other.
// SUMMARY_WIDTH also goes to GmTemplatesSummaryHeight, because the summary's height depends on its
// width.
const float SPACE = 10, LABEL_WIDTH = 60, EDIT_HEIGHT = 24, BUTTON_WIDTH = 100, WIDTH = 420, SUMMARY_WIDTH = 320;
// Added by Size only: Layout works inside the client rectangle and leaves no room for it.
const float CAPTION = 30;

// The window's own copy of the build, taken in Create and not changed afterwards. The type tells
// which of the two data members holds it; ACCOUNT_TEMPLATE_TYPES is one past the valid types and
// stands for none. The made flag keeps child notifications out until every child exists.
struct SaveWindow {
    unsigned type = ACCOUNT_TEMPLATE_TYPES;
    bool made = false;
    AccountTemplateDataSkill skills = {};
    AccountTemplateEquipData equipment = {};
};

SaveWindow* Of(FrameId frame) {
    return (SaveWindow*)FrameGetUserData(frame);
}

void Place(FrameId frame, unsigned code, FrameVec2 offset, FrameVec2 size) {
    if (const FrameId child = FrameGetChild(frame, code))
        FrameSetRect(child, offset, size);
}

// Reads the edit afresh on each call, so no copy of the name can fall behind it. The buffer has
// one character more than the length for the terminator, and the resize then cuts the string at
// the first null, so that empty() and c_str() agree.
std::wstring Name(FrameId frame) {
    const FrameId edit = FrameGetChild(frame, TEMPLATES_SAVE_CHILD_NAME);
    const unsigned length = CtlEditGetTextLength(edit);
    std::wstring text(length + 1, L'\0');
    CtlEditGetText(edit, length + 1, text.data());
    text.resize(wcslen(text.c_str()));
    return text;
}

// Brings the Save button and the summary in line with the typed name. It needs the children in
// place, so Create calls it last, and after that each change in the edit does.
void Update(FrameId frame) {
    SaveWindow* w = Of(frame);
    const std::wstring name = Name(frame);
    FrameEnable(FrameGetChild(frame, TEMPLATES_SAVE_CHILD_SAVE), !name.empty());
    const FrameId summary = FrameGetChild(frame, TEMPLATES_SAVE_CHILD_SUMMARY);
    TArray<wchar_t> title;
    if (!name.empty()) {
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, name.c_str()}, {}};
        TextBufferEncodeParams(&title, TEXT_PLAIN, params);
    }
    // A null title makes the summary drop the one it had, so clearing the edit also clears the
    // heading.
    FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_TITLE, title.Count() ? (void*)title.Ptr() : nullptr, nullptr);
    if (w->type == ACCOUNT_TEMPLATE_TYPE_EQUIP)
        FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_EQUIPMENT, &w->equipment, nullptr);
    else
        FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SKILLS, &w->skills, nullptr);
    // The summary's height follows its content, and the rows below it hang from that height, so
    // this window has to be laid out again too.
    FrameInvalidateLayout(frame);
}

// Stores the build, reports the outcome in the chat and closes the window. The Enter key in the
// edit comes here without passing the Save button, so the empty name is tested again here.
void Save(FrameId frame) {
    SaveWindow* w = Of(frame);
    const std::wstring name = Name(frame);
    if (name.empty())
        return;
    unsigned error = ACCOUNT_TEMPLATE_SUCCESS;
    // An id of zero means that nothing was stored, and error then picks the message. The type must
    // match the member passed, as only that one was filled in Create.
    const unsigned id = w->type == ACCOUNT_TEMPLATE_TYPE_EQUIP
                            ? AccountCliTemplateSaveEquipment(ACCOUNT_TEMPLATE_STORE_LOCAL, name.c_str(), w->equipment, &error)
                            : AccountCliTemplateSaveSkills(ACCOUNT_TEMPLATE_STORE_LOCAL, name.c_str(), w->skills, &error);
    TArray<wchar_t> typeText;
    TextBufferEncodeId(&typeText, TemplatesGetTypeText(ACCOUNT_TEMPLATE_STORE_LOCAL, w->type));
    // The name as the store keeps it, which is what the player will find.
    const wchar_t* shown = id ? AccountCliTemplateGetPath(id) : name.c_str();
    if (id)
        LogPrintf(LOG_INFO, L"Templates: saved \"%s\" as template %u", shown, id);
    else
        LogPrintf(LOG_INFO, "Templates: not saved, error %u", error);
    // The parameters hold pointers only: typeText and name have to live until the line is encoded,
    // since shown may point into name.
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, typeText.Ptr()}, {TEXT_PARAM_STR1 + 1, 0, shown}, {}};
    TArray<wchar_t> line;
    // A stored template gives TEXT_SAVED, a file error has its own text, and any other error gives
    // TEXT_NOT_SAVED.
    TextBufferEncodeParams(&line, id ? TEXT_SAVED : error == ACCOUNT_TEMPLATE_ERROR_FILE ? TEXT_FILE_ERROR : TEXT_NOT_SAVED,
                           params);
    CommCliPostText(CHAT_NOTICES, line.Ptr());
    // Done last, after success and failure alike; nothing touches the frame or its data after
    // this.
    FrameDestroy(frame);
}

// Copies what it needs out of the create block, because GmViewOpenTemplateSave passes the address
// of a local.
void Create(FrameId frame, const GmTemplatesSaveCreate* create) {
    ASSERT_TEXT(create, "msg.createParam");
    SaveWindow* w = new SaveWindow;
    FrameSetUserData(frame, (uintptr_t)w);
    w->type = create->type;
    ASSERT_TEXT(w->type < ACCOUNT_TEMPLATE_TYPES, "m_templateType < ACCOUNT_TEMPLATE_TYPES");
    // The data in the block is untyped, so the type alone decides how many bytes are read and
    // where they go.
    if (w->type == ACCOUNT_TEMPLATE_TYPE_EQUIP)
        memcpy(&w->equipment, create->data, sizeof(w->equipment));
    else
        memcpy(&w->skills, create->data, sizeof(w->skills));
    GmSkAcqButton(frame, BUTTON_STYLES, TEMPLATES_SAVE_CHILD_CLOSE, TEXT_CLOSE);
    GmSkAcqButton(frame, BUTTON_STYLES, TEMPLATES_SAVE_CHILD_SAVE, TEXT_SAVE);
    FrameCreate(frame, 0x100, TEMPLATES_SAVE_CHILD_NAME_LABEL, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_NAME));
    const FrameId name = FrameCreate(frame, 0x20100, TEMPLATES_SAVE_CHILD_NAME, UiCtlEditProc, 0, L"EditName");
    CtlEditSetMaxChars(name, NAME_CHARS);
    FrameCreate(frame, 0x100, TEMPLATES_SAVE_CHILD_SUMMARY, GmTemplatesSummaryProc, 0);
    // Set before Update, when all the children stand; notifications that come earlier go to the
    // base procedure.
    w->made = true;
    Update(frame);
    FrameSetFocus(name);
    LogPrintf(LOG_INFO, "Templates: the save window of type %u", w->type);
}

float SummaryHeight(FrameId frame) {
    return GmTemplatesSummaryHeight(FrameGetChild(frame, TEMPLATES_SAVE_CHILD_SUMMARY), SUMMARY_WIDTH);
}

// The sum mirrors Layout's steps downwards: four gaps of 10, the edit's 24 and the caption's 30
// make 94, plus the summary and the button row.
FrameVec2 Size(FrameId frame) {
    return {WIDTH, SPACE + SummaryHeight(frame) + SPACE + EDIT_HEIGHT + SPACE + GM_SKACQ_BUTTON_HEIGHT + SPACE + CAPTION};
}

// Works from the top edge down, with y growing upwards: each row first lowers top by its gap and
// height, then uses it as the row's lower edge.
void Layout(FrameId frame, const FrameMsgLayout& l) {
    const FrameRect r = l.client;
    float top = r.y1 - SPACE;
    const float summaryHeight = SummaryHeight(frame);
    top -= summaryHeight;
    // Centred: in a client 420 wide, the 320 of the summary leave 50 on each side.
    Place(frame, TEMPLATES_SAVE_CHILD_SUMMARY, {r.x0 + (r.x1 - r.x0 - SUMMARY_WIDTH) / 2, top}, {SUMMARY_WIDTH, summaryHeight});
    top -= SPACE + EDIT_HEIGHT;
    Place(frame, TEMPLATES_SAVE_CHILD_NAME_LABEL, {r.x0 + SPACE, top}, {LABEL_WIDTH, EDIT_HEIGHT});
    // In a client 420 wide the edit starts at 10 + 60 + 5 = 75 and is 335 wide, so it ends at 410,
    // one gap from the right edge.
    Place(frame, TEMPLATES_SAVE_CHILD_NAME, {r.x0 + SPACE + LABEL_WIDTH + 5, top},
          {r.x1 - r.x0 - 2 * SPACE - LABEL_WIDTH - 5, EDIT_HEIGHT});
    top -= SPACE + GM_SKACQ_BUTTON_HEIGHT;
    Place(frame, TEMPLATES_SAVE_CHILD_CLOSE, {r.x1 - SPACE - BUTTON_WIDTH, top}, {BUTTON_WIDTH, GM_SKACQ_BUTTON_HEIGHT});
    // Counted from the right edge: at 420 wide, Close covers 310 to 410 and Save 205 to 305, with
    // 5 between them.
    Place(frame, TEMPLATES_SAVE_CHILD_SAVE, {r.x1 - SPACE - 2 * BUTTON_WIDTH - 5, top}, {BUTTON_WIDTH, GM_SKACQ_BUTTON_HEIGHT});
}

}  // namespace

int GmTemplatesSaveProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    // At the create message the user data is not set yet, so w stays null.
    SaveWindow* w = !frame || hdr->msgId == FRAME_MSG_CREATE ? nullptr : Of(frame);  // class messages have no frame
    // The shared dialog handling goes first and gets Create, Size and Layout to call; only
    // messages it neither finishes nor sends to the base reach the switch below.
    switch (TemplatesDialogCommon<SaveWindow, GmTemplatesSaveCreate>(hdr, p1, Create, Size, Layout)) {
    case TEMPLATES_DIALOG_DONE: return 0;
    case TEMPLATES_DIALOG_BASE: return FrameCallBaseProc(hdr, p1, p2);
    default: break;
    }
    switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // An edit with the input method on tells of a change as it loses the
        // focus, which it does while the window's children are going.
        if (!w || !w->made || FrameIsDestroying(frame))
            break;
        // Any notification from the edit ends here, while from the other children only clicks do;
        // the rest goes on to the base procedure.
        if (n->childId == TEMPLATES_SAVE_CHILD_NAME) {
            if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED)
                Update(frame);
            else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER)
                Save(frame);
            return 0;
        }
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            if (n->childId == TEMPLATES_SAVE_CHILD_CLOSE)
                FrameDestroy(frame);
            else if (n->childId == TEMPLATES_SAVE_CHILD_SAVE)
                Save(frame);
            return 0;
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Opens the save window for a build given as data or, for skills, read from an agent. It works on
// a copy, so the caller's block stays as it was.
void GmViewOpenTemplateSave(FrameId view, const GmTemplatesSaveCreate& given) {
    GmTemplatesSaveCreate create = given;
    // An agent's build is taken now; equipment from an agent is not kept yet.
    AccountTemplateDataSkill skills = {};
    // Clearing the agent marks the data as filled in. If the agent's skills can't be read, the
    // agent stays set and the test below refuses the window.
    if (create.agent && create.type == ACCOUNT_TEMPLATE_TYPE_SKILL && TemplatesSkillsFromAgent(create.agent, &skills)) {
        memcpy(create.data, &skills, sizeof(skills));
        create.agent = 0;
    }
    // The choice of dialog below knows only two outcomes, so a type out of range must be stopped
    // before it.
    if (create.type >= ACCOUNT_TEMPLATE_TYPES || create.agent) {
        LogPrintf(LOG_WARNING, "Templates: a save window of type %u for agent %u refused", create.type, create.agent);
        return;
    }
    const unsigned dialog = create.type == ACCOUNT_TEMPLATE_TYPE_EQUIP ? DLG_TEMPLATES_SAVE_EQUIP : DLG_TEMPLATES_SAVE_SKILL;
    // Closed first, then opened, so that a window already up for this type gives way to one made
    // with the new build.
    GmViewOpenDialog(view, dialog, false, 0);
    GmViewOpenDialog(view, dialog, true, (uintptr_t)&create);
}
