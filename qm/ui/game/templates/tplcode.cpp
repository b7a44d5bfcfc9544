// The code window: a build template as its text code, from an agent's build
// or a chat link; the code decodes again as it is edited, and the template
// can be applied to the character, saved or linked in the chat.
#include <cstring>
#include <cwchar>
#include <string>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/gmchat.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/templates/templates.h"

namespace {

// Holds one template per window in a CodeWindow that hangs on the frame's user data, and keeps it
// in step with the text in the code edit. An agent's skills are read into the data and ShowData
// encodes them into the edit; a chat link's text, or what is typed, goes the other way through
// Decode. Both paths end in UpdateButtons, which enables apply, save and link from the data, and
// RefreshSummary passes the data to the summary child. GmTemplatesCodeProc feeds all this from
// messages and leaves changes and clicks alone until Create has set made.
const unsigned TEXT_CLOSE = 24, TEXT_APPLY = 50491, TEXT_SAVE = 50492, TEXT_LINK = 59954, TEXT_CODE = 59956,
               TEXT_NAME = 50801, TEXT_TITLE_SKILLS = 58904, TEXT_TITLE_EQUIP = 58903;
const unsigned BUTTON_STYLES = 0x20300, EDIT_STYLES = 0x300;
const unsigned UI_MSG_TEMPLATES_SAVE = 0x100001b8, UI_MSG_MEMBERSHIP_LOCK = 0x10000128;
const unsigned NAME_CHARS = 260;
const float SPACE = 10, LABEL_WIDTH = 110, EDIT_WIDTH = 300, EDIT_HEIGHT = 24, BUTTON_WIDTH = 100;
// 10 + 110 + 10 + 300 + 10 = 440.
const float WIDTH = SPACE + LABEL_WIDTH + SPACE + EDIT_WIDTH + SPACE;
const float SUMMARY_WIDTH = 320;
const float CAPTION = 30;  // the window's title bar, inside its rectangle

struct CodeWindow {
    unsigned type = ACCOUNT_TEMPLATE_TYPES;
    // The agent the build is read from, or 0 for a window opened with a name and code text.
    AgentId source = 0;
    // False until a build was read or a decode was tried, even a failed one; while false the
    // summary is sent no template at all.
    bool dataSet = false;
    // Whether the last decode or encode succeeded; apply, save and link all depend on it.
    bool good = false;
    bool made = false;  // the children are all there
    AccountTemplateDataSkill skills = {};
    AccountTemplateEquipData equipment = {};
};

CodeWindow* Of(FrameId frame) {
    return (CodeWindow*)FrameGetUserData(frame);
}

FrameId Child(FrameId frame, unsigned code) {
    return FrameGetChild(frame, code);
}

// Layout comes while the children are still being made: those not yet there are left.
void Place(FrameId frame, unsigned code, FrameVec2 offset, FrameVec2 size) {
    if (const FrameId child = Child(frame, code))
        FrameSetRect(child, offset, size);
}

std::wstring EditText(FrameId edit) {
    // The buffer has one place more than the text for the terminator, and the string is then cut
    // at the first null so that its size is the text's length. An empty edit gives a buffer of one
    // and returns an empty string.
    const unsigned length = CtlEditGetTextLength(edit);
    std::wstring text(length + 1, L'\0');
    CtlEditGetText(edit, length + 1, text.data());
    text.resize(wcslen(text.c_str()));
    return text;
}

// Expects good to be up to date. It also empties the data when good is false, so it has to run
// before RefreshSummary shows that data.
void UpdateButtons(FrameId frame) {
    CodeWindow* w = Of(frame);
    // Without a controlled agent both branches below are passed over: the CanApply functions
    // assert a target that is not 0.
    const AgentId controlled = CharCliAgentGetControlled();
    bool can = false;
    if (w->good && controlled && w->type == ACCOUNT_TEMPLATE_TYPE_SKILL)
        can = TemplatesSkillsCanApply(controlled, w->skills, nullptr) && !PartyCliIsMembershipLocked();
    else if (w->good && controlled) {
        uint32_t flags = 0;
        can = TemplatesEquipmentCanApply(controlled, w->equipment, &flags, nullptr);
        LogPrintf(LOG_INFO, "Templates: the equipment code %s, flags 0x%x", can ? "applies" : "does not apply", flags);
    }
    FrameEnable(Child(frame, TEMPLATES_CODE_CHILD_APPLY), w->good && can);
    FrameEnable(Child(frame, TEMPLATES_CODE_CHILD_SAVE), w->good);
    // A link is written with the template's name, so this button alone also needs text in the name
    // edit.
    FrameEnable(Child(frame, TEMPLATES_CODE_CHILD_LINK),
                w->good && CtlEditGetTextLength(Child(frame, TEMPLATES_CODE_CHILD_NAME)) > 0);
    // What a failed decode left in the data is dropped, so the summary shows an empty template and
    // not the remains of an earlier one.
    if (!w->good) {
        w->skills = {};
        w->equipment = {};
    }
}

void RefreshSummary(FrameId frame) {
    CodeWindow* w = Of(frame);
    const FrameId summary = Child(frame, TEMPLATES_CODE_CHILD_SUMMARY);
    // Only a window with a source agent gets this title; for a chat link Create sends the summary
    // the name instead.
    if (w->source) {
        const wchar_t* name = CharCliAgentGetName(w->source);
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name ? name : TextEncodeLiteral(L"")}, {}};
        TArray<wchar_t> title;
        TextBufferEncodeParams(&title, w->type == ACCOUNT_TEMPLATE_TYPE_EQUIP ? TEXT_TITLE_EQUIP : TEXT_TITLE_SKILLS,
                               params);
        FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_TITLE, (void*)title.Ptr(), nullptr);
    }
    if (!w->dataSet)
        FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_TEMPLATE, nullptr, nullptr);
    else if (w->type == ACCOUNT_TEMPLATE_TYPE_EQUIP)
        FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_EQUIPMENT, &w->equipment, nullptr);
    else
        FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SKILLS, &w->skills, nullptr);
    // Size and Layout both start from the summary's height, which can differ with the template
    // just sent.
    FrameInvalidateLayout(frame);
}

void Decode(FrameId frame) {
    CodeWindow* w = Of(frame);
    const std::wstring code = EditText(Child(frame, TEMPLATES_CODE_CHILD_CODE));
    w->good = w->type == ACCOUNT_TEMPLATE_TYPE_EQUIP ? AccountTemplateDecodeEquipment(code.c_str(), &w->equipment)
                                                     : AccountTemplateDecodeSkills(code.c_str(), &w->skills);
    // Set for a failed decode too: the summary then shows the template emptied by UpdateButtons.
    w->dataSet = true;
    UpdateButtons(frame);
    RefreshSummary(frame);
}

// The array parameter is only a pointer to the compiler, so callers must bring a full
// ACCOUNT_TEMPLATE_CODE_CHARS buffer themselves.
bool Encode(const CodeWindow& w, char code[ACCOUNT_TEMPLATE_CODE_CHARS]) {
    return w.type == ACCOUNT_TEMPLATE_TYPE_EQUIP ? AccountTemplateEncodeEquipment(w.equipment, code)
                                                 : AccountTemplateEncodeSkills(w.skills, code);
}

// The reverse of Decode: the data is the source and the edit's text is written from it. It leaves
// the summary to its caller.
void ShowData(FrameId frame) {
    CodeWindow* w = Of(frame);
    char code[ACCOUNT_TEMPLATE_CODE_CHARS];
    w->good = Encode(*w, code);
    const std::wstring wide(code, code + strlen(code));
    CtlEditSetText(Child(frame, TEMPLATES_CODE_CHILD_CODE), wide.c_str());
    UpdateButtons(frame);
}

void Create(FrameId frame, const GmTemplatesCodeCreate* create) {
    ASSERT_TEXT(create, "msg.createParam");
    CodeWindow* w = new CodeWindow;
    // Set before anything else is made, as ShowData, Decode and the message procedure reach the
    // window's state only through the frame.
    FrameSetUserData(frame, (uintptr_t)w);
    w->type = create->type;
    ASSERT_TEXT(w->type < ACCOUNT_TEMPLATE_TYPES, "m_templateType < ACCOUNT_TEMPLATE_TYPES");
    w->source = create->agent;
    GmSkAcqButton(frame, BUTTON_STYLES, TEMPLATES_CODE_CHILD_CLOSE, TEXT_CLOSE);
    GmSkAcqButton(frame, BUTTON_STYLES, TEMPLATES_CODE_CHILD_APPLY, TEXT_APPLY);
    GmSkAcqButton(frame, BUTTON_STYLES, TEMPLATES_CODE_CHILD_SAVE, TEXT_SAVE);
    GmSkAcqButton(frame, BUTTON_STYLES, TEMPLATES_CODE_CHILD_LINK, TEXT_LINK);
    FrameCreate(frame, 0x300, TEMPLATES_CODE_CHILD_CODE_LABEL, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_CODE));
    FrameCreate(frame, 0x300, TEMPLATES_CODE_CHILD_NAME_LABEL, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_NAME));
    const FrameId code = FrameCreate(frame, EDIT_STYLES, TEMPLATES_CODE_CHILD_CODE, UiCtlEditProc, 0, L"EditCode");
    // Twice the buffer that Encode fills, so a code written by ShowData fits.
    CtlEditSetMaxChars(code, ACCOUNT_TEMPLATE_CODE_CHARS * 2);
    const FrameId name = FrameCreate(frame, EDIT_STYLES, TEMPLATES_CODE_CHILD_NAME, UiCtlEditProc, 0, L"EditName");
    CtlEditSetMaxChars(name, NAME_CHARS);
    const FrameId summary = FrameCreate(frame, 0x300, TEMPLATES_CODE_CHILD_SUMMARY, GmTemplatesSummaryProc, 0);
    // From here on the procedure acts on notifications; earlier ones could have found children
    // still missing.
    w->made = true;
    FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_AGENT, (void*)(uintptr_t)w->source, nullptr);
    if (w->source) {
        if (w->type == ACCOUNT_TEMPLATE_TYPE_SKILL) {
            TemplatesSkillsFromAgent(w->source, &w->skills);
            w->dataSet = true;
            ShowData(frame);
        }
    } else {
        // A chat link's name and code are another player's text: plain text in the edits.
        FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_NAME, (void*)(create->name ? create->name : L""), nullptr);
        CtlEditSetText(name, create->name ? create->name : L"");
        CtlEditSetText(code, create->code ? create->code : L"");
        // Here the text is the source, so it is decoded and stays in the edit as it was given.
        Decode(frame);
    }
    // Needed for an agent's window, since ShowData does not touch the summary; after Decode it
    // only repeats the refresh.
    RefreshSummary(frame);
    // The party's lock takes part in whether skills can be applied, so the window has to hear of
    // its changes.
    FrameRegisterBroadcast(frame, UI_MSG_MEMBERSHIP_LOCK);
}

// Shared by Size and Layout, so that the height asked for and the height laid out come from the
// same width.
float SummaryHeight(FrameId frame) {
    return GmTemplatesSummaryHeight(Child(frame, TEMPLATES_CODE_CHILD_SUMMARY), SUMMARY_WIDTH);
}

FrameVec2 Size(FrameId frame) {
    // Beside the summary and the button height this adds 128: 10 above the summary, 2 * 34 for the
    // edit rows, 10 above and 10 below the buttons, and 30 for the title bar.
    return {WIDTH, SPACE + SummaryHeight(frame) + 2 * (SPACE + EDIT_HEIGHT) + SPACE + GM_SKACQ_BUTTON_HEIGHT + SPACE +
                       CAPTION};
}

void Layout(FrameId frame, const FrameMsgLayout& l) {
    const FrameRect r = l.client;
    // Heights grow upwards: top starts under the upper edge and is lowered by each row's height
    // before the row is placed, so it is the row's lower edge. With y1 at 500 and a summary of 200
    // the summary lies at 290, the name row at 256 and the code row at 222.
    float top = r.y1 - SPACE;
    const float summaryHeight = SummaryHeight(frame);
    top -= summaryHeight;
    Place(frame, TEMPLATES_CODE_CHILD_SUMMARY, {r.x0 + (r.x1 - r.x0 - SUMMARY_WIDTH) / 2, top},
          {SUMMARY_WIDTH, summaryHeight});
    // Labels hang on the left edge and edits on the right. In a client 440 wide the label covers
    // 10 to 120 and the edit 130 to 430.
    const float editLeft = r.x1 - SPACE - EDIT_WIDTH;
    for (const auto& [label, edit] : {std::pair{TEMPLATES_CODE_CHILD_NAME_LABEL, TEMPLATES_CODE_CHILD_NAME},
                                     std::pair{TEMPLATES_CODE_CHILD_CODE_LABEL, TEMPLATES_CODE_CHILD_CODE}}) {
        top -= SPACE + EDIT_HEIGHT;
        Place(frame, label, {r.x0 + SPACE, top}, {LABEL_WIDTH, EDIT_HEIGHT});
        Place(frame, edit, {editLeft, top}, {EDIT_WIDTH, EDIT_HEIGHT});
    }
    // Below them, from the right: close, save, apply, link.
    top -= SPACE + GM_SKACQ_BUTTON_HEIGHT;
    // With a client from 0 to 440 close covers 330 to 430, save 225 to 325, apply 120 to 220 and
    // link 15 to 115, so the four just fit within the margins.
    float right = r.x1 - SPACE;
    for (unsigned code : {TEMPLATES_CODE_CHILD_CLOSE, TEMPLATES_CODE_CHILD_SAVE, TEMPLATES_CODE_CHILD_APPLY,
                          TEMPLATES_CODE_CHILD_LINK}) {
        Place(frame, code, {right - BUTTON_WIDTH, top}, {BUTTON_WIDTH, GM_SKACQ_BUTTON_HEIGHT});
        right -= BUTTON_WIDTH + SPACE / 2;
    }
}

void Link(FrameId frame, const CodeWindow& w) {
    // The swap of a skill below is meant for the link alone, so it is made on a copy.
    // TemplatesSkillsFromAgent makes the same swap for a build read from an agent, but a decoded
    // code can still hold 3068.
    CodeWindow copy = w;
    if (copy.type == ACCOUNT_TEMPLATE_TYPE_SKILL)
        for (uint32_t& skill : copy.skills.skill)
            if (skill == 3068)
                skill = 411;
    // The code is encoded anew from the data and not taken from the edit, so the link carries the
    // encoder's form of it.
    char code[ACCOUNT_TEMPLATE_CODE_CHARS];
    if (!Encode(copy, code))
        return;
    std::wstring name = EditText(Child(frame, TEMPLATES_CODE_CHILD_NAME));
    if (name.size() > NAME_CHARS)
        name.resize(NAME_CHARS);
    // A name "Fire" and a code "ABC" give "[Fire;ABC]".
    const std::wstring link = L"[" + name + L";" + std::wstring(code, code + strlen(code)) + L"]";
    FrameBroadcast(GM_CHAT_MSG_INSERT_TEXT, (void*)link.c_str(), 0);
}

void Clicked(FrameId frame, unsigned child) {
    CodeWindow* w = Of(frame);
    LogPrintf(LOG_INFO, "Templates: code window button %u", child);
    switch (child) {
    // Returns at once: neither the frame nor w may be used after this.
    case TEMPLATES_CODE_CHILD_CLOSE: FrameDestroy(frame); return;
    case TEMPLATES_CODE_CHILD_APPLY:
        if (w->type == ACCOUNT_TEMPLATE_TYPE_SKILL && w->good)
            TemplatesSkillsApply(CharCliAgentGetControlled(), w->skills);
        // Checked again: the character may have left the outpost since the update.
        else if (w->good && TemplatesEquipmentCanApply(CharCliAgentGetControlled(), w->equipment, nullptr, nullptr)) {
            LogPrintf(LOG_INFO, "Templates: the code window applies %u items", w->equipment.itemCount);
            // TemplatesEquipmentApply asserts the very check made above, so without it a change of
            // place would end in a failed assertion.
            TemplatesEquipmentApply(CharCliAgentGetControlled(), w->equipment);
        }
        return;
    case TEMPLATES_CODE_CHILD_SAVE: {
        // The second field is where the storage menu puts its agent; it is 0 here because the
        // template itself travels in data. The type tells the receiver which of the two structures
        // the bytes are, and data has to be large enough for either.
        GmTemplatesSaveCreate save = {w->type, 0, {}};
        if (w->type == ACCOUNT_TEMPLATE_TYPE_EQUIP)
            memcpy(save.data, &w->equipment, sizeof(w->equipment));
        else
            memcpy(save.data, &w->skills, sizeof(w->skills));
        // Broadcast with its size, since the payload is the whole structure and not a single
        // value.
        FrameBroadcast(UI_MSG_TEMPLATES_SAVE, &save, sizeof(save));
        return;
    }
    case TEMPLATES_CODE_CHILD_LINK: Link(frame, *w); return;
    default: return;
    }
}

}  // namespace

int GmTemplatesCodeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    // While the frame is being created Create has not yet set the user data, so w stays null.
    CodeWindow* w = !frame || hdr->msgId == FRAME_MSG_CREATE ? nullptr : Of(frame);  // class messages have no frame
    // The shared dialog handling comes first and may settle the message by itself; only what it
    // leaves open reaches the switch below.
    switch (TemplatesDialogCommon<CodeWindow, GmTemplatesCodeCreate>(hdr, p1, Create, Size, Layout)) {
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
        if ((n->childId == TEMPLATES_CODE_CHILD_CODE || n->childId == TEMPLATES_CODE_CHILD_NAME) &&
            n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            // Only the code changes the template. The name matters to the link button alone, so
            // decoding again would be wasted.
            if (n->childId == TEMPLATES_CODE_CHILD_CODE)
                Decode(frame);
            else
                UpdateButtons(frame);
            return 0;
        }
        // Relies on the buttons' child ids being no higher than that of the link button; Clicked
        // ignores ids it does not know.
        if (n->childId <= TEMPLATES_CODE_CHILD_LINK && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Clicked(frame, n->childId);
            return 0;
        }
        break;
    }
    case UI_MSG_MEMBERSHIP_LOCK:
        if (w && w->made)
            Decode(frame);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

void GmViewOpenTemplateCode(FrameId view, const GmTemplatesCodeCreate& create) {
    // Create asserts the same range, so a bad type is turned away here with a warning before a
    // window is made.
    if (create.type >= ACCOUNT_TEMPLATE_TYPES) {
        LogPrintf(LOG_WARNING, "Templates: a code window of type %u refused", create.type);
        return;
    }
    // Each type has a dialog of its own, so opening a skill code does not take the place of an
    // equipment code.
    const unsigned dialog = create.type == ACCOUNT_TEMPLATE_TYPE_EQUIP ? DLG_TEMPLATES_CODE_EQUIP : DLG_TEMPLATES_CODE_SKILL;
    // Closed first and then opened, because the type, agent and texts are only read in Create: a
    // window already there would keep its old template.
    GmViewOpenDialog(view, dialog, false, 0);
    // The address of create is handed over, so it must stay valid until this call returns.
    GmViewOpenDialog(view, dialog, true, (uintptr_t)&create);
}
