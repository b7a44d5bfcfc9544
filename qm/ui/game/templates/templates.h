// The build templates' windows: the apply checks and operations they share,
// the template summary and the code window (a template as a text code, from
// an agent's build or a chat link). Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/agent/agent.h"
#include "engine/controls/ctldef.h"
#include "engine/frame/frame.h"
#include "qm/account/accttemplate.h"
#include "qm/ui/game/gmskacq.h"

// Why a template cannot be applied (a bit set).
const uint32_t TEMPLATE_APPLY_ERROR_LOCATION = 0x1;  // observing, or not in an outpost
const uint32_t TEMPLATE_APPLY_ERROR_SECONDARY_LOCKED = 0x2;
const uint32_t TEMPLATE_APPLY_ERROR_SECONDARY_NOT_OWNED = 0x4;
const uint32_t TEMPLATE_APPLY_ERROR_SECONDARY_NOT_OWNED_PVP = 0x8;
const uint32_t TEMPLATE_APPLY_ERROR_PROFESSION = 0x10;  // another primary profession

// The agent's primary profession: its build's, else its class's.
unsigned TemplatesAgentPrimary(AgentId agent);
// Whether a skill of the template belongs to its secondary profession.
bool TemplatesUsesSecondary(const AccountTemplateDataSkill& data);
// Whether the skill template can be applied to the agent (not 0); the reasons
// into errorFlags when it is not null.
bool TemplatesSkillsCanApply(AgentId target, const AccountTemplateDataSkill& data, uint32_t* errorFlags);
// Sends the requests that load the template (its check must pass: asserted).
void TemplatesSkillsApply(AgentId target, const AccountTemplateDataSkill& data);
// Whether the equipment template can be applied to the agent (not 0): to a
// hero, or to the controlled character when it is a PvP character (refused
// with no flag otherwise). The profession the template's armour asks for
// into requiredProfession (CONST_PVP_PROFESSION_ANY none) when it is not null.
// Damaged data is refused with the location flag.
bool TemplatesEquipmentCanApply(AgentId target, const AccountTemplateEquipData& data, uint32_t* errorFlags,
                                unsigned* requiredProfession);
// Sends the creation of each item of the template (its check must pass: asserted).
void TemplatesEquipmentApply(AgentId target, const AccountTemplateEquipData& data);
// The coded text that explains a refusal; flags no text names get a general one.
const wchar_t* TemplatesGetProfessionText(TArray<wchar_t>* buffer, AgentId target, uint32_t errorFlags,
                                          unsigned templatePrimary, unsigned templateSecondary);
// The text naming the templates of the local store's type.
unsigned TemplatesGetTypeText(unsigned store, unsigned type);

// The template summary: a template at a glance. For a skill template the
// professions (a part that does not fit the target in the warning colour),
// the attributes by rank and the eight skills.
enum : unsigned {
    TEMPLATES_SUMMARY_MSG_TITLE = 70,       // p1: coded title or null
    TEMPLATES_SUMMARY_MSG_NAME = 71,        // p1: the name (plain text)
    TEMPLATES_SUMMARY_MSG_AGENT = 72,       // p1: the target agent
    TEMPLATES_SUMMARY_MSG_EQUIPMENT = 73,   // p1: const AccountTemplateEquipData*
    TEMPLATES_SUMMARY_MSG_TEMPLATE = 74,    // p1: a stored template's id, 0 none
    TEMPLATES_SUMMARY_MSG_SKILLS = 75,      // p1: const AccountTemplateDataSkill*
};
enum : unsigned {
    TEMPLATES_SUMMARY_CHILD_ERROR = 4,
    TEMPLATES_SUMMARY_CHILD_NAME = 5,
    TEMPLATES_SUMMARY_CHILD_ICON0 = 10,  // the eight skills' icons 10..17
    TEMPLATES_SUMMARY_CHILD_ATTRIBS = 19,
    TEMPLATES_SUMMARY_CHILD_PROFESSIONS = 20,
};
int GmTemplatesSummaryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The summary's height for a width.
float GmTemplatesSummaryHeight(FrameId summary, float width);

// The code window. Create parameter: a GmTemplatesCodeCreate* (a chat link's
// {0, type, code, name}, or {agent, type, null, null} for the agent's build).
struct GmTemplatesCodeCreate {
    uint32_t agent;
    uint32_t type;
    const wchar_t* code;
    const wchar_t* name;
};
enum : unsigned {
    TEMPLATES_CODE_CHILD_CLOSE = 0,
    TEMPLATES_CODE_CHILD_APPLY = 1,
    TEMPLATES_CODE_CHILD_SAVE = 2,
    TEMPLATES_CODE_CHILD_LINK = 3,
    TEMPLATES_CODE_CHILD_CODE = 4,
    TEMPLATES_CODE_CHILD_NAME = 5,
    TEMPLATES_CODE_CHILD_SUMMARY = 6,
    TEMPLATES_CODE_CHILD_CODE_LABEL = 8,
    TEMPLATES_CODE_CHILD_NAME_LABEL = 9,
};
int GmTemplatesCodeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// UI message 0x100001b9: the code window of the type, in place of an open one.
void GmViewOpenTemplateCode(FrameId view, const GmTemplatesCodeCreate& create);

// A skill template of the agent's current build: false (zeroed) when the
// build is no template (more than twelve attributes).
bool TemplatesSkillsFromAgent(AgentId agent, AccountTemplateDataSkill* data);

// The save window: a build handed over by the code window saved under a name
// (a "folder\name" path) in the template store. Create parameter: a
// GmTemplatesSaveCreate* ({type, agent 0, the data}).
struct GmTemplatesSaveCreate {
    uint32_t type;
    uint32_t agent;
    uint8_t data[sizeof(AccountTemplateEquipData)];  // the type's record at its start
};
enum : unsigned {
    TEMPLATES_SAVE_CHILD_CLOSE = 0,
    TEMPLATES_SAVE_CHILD_SAVE = 2,
    TEMPLATES_SAVE_CHILD_NAME = 4,
    TEMPLATES_SAVE_CHILD_SUMMARY = 6,
    TEMPLATES_SAVE_CHILD_NAME_LABEL = 8,
};
int GmTemplatesSaveProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// UI message 0x100001b8: the save window of the type, in place of an open one.
void GmViewOpenTemplateSave(FrameId view, const GmTemplatesSaveCreate& create);

// The template list: the folders and templates of one type directly inside
// its current folder, with the parent entry ".." below the top.
struct TemplatesListSelection {
    uint32_t id;          // folder or template id; 0 the parent entry (or none)
    uint32_t isTemplate;  // nothing selected reads {0, 1}
};
enum : unsigned {
    TEMPLATES_LIST_MSG_GET_PATH = 70,       // p1: wchar_t[ACCOUNT_TEMPLATE_PATH_CHARS], "" the top
    TEMPLATES_LIST_MSG_GET_SELECTION = 71,  // p1: TemplatesListSelection*
    TEMPLATES_LIST_MSG_ENTER = 72,          // into the selected folder (the parent entry: up)
    TEMPLATES_LIST_MSG_RELOAD = 73,         // the type's templates again from disk
    TEMPLATES_LIST_MSG_SET_TARGET = 75,     // p1: agent; its templates that cannot apply sort last, greyed
    TEMPLATES_LIST_MSG_SET_TYPE = 76,       // p1: type (ACCOUNT_TEMPLATE_TYPES: none)
};
enum : unsigned {
    TEMPLATES_LIST_NOTIFY_FOLDER = 6,     // the folder changed
    TEMPLATES_LIST_NOTIFY_ACTIVATED = 7,  // param: the template entry's code (2 id + 1)
    TEMPLATES_LIST_NOTIFY_SELECTION = 8,  // data: const TemplatesListSelection*
};
enum : unsigned {
    TEMPLATES_LIST_CHILD_ROWS = 0,
    TEMPLATES_LIST_CHILD_PATH = 1,
    TEMPLATES_LIST_CHILD_WAIT = 2,  // while the store is not ready
};
int GmTemplatesListProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The template tip: a stored template's summary in tip style. Create
// parameter: a GmTemplatesTipCreate* (the template must not be 0).
struct GmTemplatesTipCreate {
    uint32_t templateId;
    uint32_t agent;
};
int GmTemplatesTipProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The wait frame a template list shows while its store is not ready. Create
// parameter: a GmTemplatesWaitCreate*.
const unsigned TEMPLATES_WAIT_TYPES = 1;
struct GmTemplatesWaitCreate {
    uint32_t type;
    uint32_t waitType;
};
int GmTemplatesWaitProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The load window: a type's templates listed by folder, the selected one's
// summary, and load onto the target. Create parameter: a GmTemplatesLoadCreate*.
struct GmTemplatesLoadCreate {
    uint32_t type;
    uint32_t agent;
};
enum : unsigned {
    TEMPLATES_LOAD_CHILD_CLOSE = 0,
    TEMPLATES_LOAD_CHILD_LOAD = 1,
    TEMPLATES_LOAD_CHILD_OPEN = 2,
    TEMPLATES_LOAD_CHILD_RELOAD = 3,
    TEMPLATES_LOAD_CHILD_LIST = 4,
    TEMPLATES_LOAD_CHILD_SUMMARY = 5,
};
int GmTemplatesLoadProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// UI message 0x100001b6: the load window of the type, unless one is open or
// the map is a game map.
void GmViewOpenTemplateLoad(FrameId view, const GmTemplatesLoadCreate& create);

// The template manager: a page per type with its templates by folder, and
// delete, rename, open and reload. Create parameter: a uint32_t* type (no
// type opens the skill page).
enum : unsigned {
    TEMPLATES_MANAGE_CHILD_CLOSE = 0,
    TEMPLATES_MANAGE_CHILD_DELETE = 1,
    TEMPLATES_MANAGE_CHILD_OPEN = 2,
    TEMPLATES_MANAGE_CHILD_RELOAD = 3,
    TEMPLATES_MANAGE_CHILD_RENAME = 4,
    TEMPLATES_MANAGE_CHILD_LIST = 5,
    TEMPLATES_MANAGE_CHILD_RENAME_DIALOG = 6,
};
int GmTemplatesManageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// UI message 0x100001b7: the manager on the type's page, unless one is open.
void GmViewOpenTemplateManage(FrameId view, unsigned type);

// The storage menu beside a build: load, save and code entries for its agent
// and type, opened through the game view's template messages.
enum : unsigned {
    TEMPLATES_STORAGE_MSG_SET_AGENT = 70,  // p1: agent, 0 none
    TEMPLATES_STORAGE_MSG_SET_TYPE = 71,   // p1: type (ACCOUNT_TEMPLATE_TYPES: none)
};
const unsigned TEMPLATES_STORAGE_CHILD_MENU = 0;  // the drop menu, 23 x 23
int GmTemplatesStorageMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// What the template dialogs' procedures share: the class, the window's
// record freed on destroy, centred on create, measure and layout. DONE: the
// procedure returns 0; BASE: it calls its base; OTHER: the message is its own.
enum TemplatesDialogStep { TEMPLATES_DIALOG_OTHER, TEMPLATES_DIALOG_DONE, TEMPLATES_DIALOG_BASE };
template <class Window, class Param>
TemplatesDialogStep TemplatesDialogCommon(const FrameMsgHdr* hdr, void* p1, void (*create)(FrameId, const Param*),
                                          FrameVec2 (*size)(FrameId), void (*layout)(FrameId, const FrameMsgLayout&)) {
    const FrameId frame = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return TEMPLATES_DIALOG_DONE;
    case FRAME_MSG_CREATE:
        create(frame, (const Param*)*(const uintptr_t*)p1);
        GmSkAcqCenter(frame, size(frame));
        return TEMPLATES_DIALOG_BASE;
    case FRAME_MSG_DESTROY:
        delete (Window*)FrameGetUserData(frame);
        FrameSetUserData(frame, 0);
        return TEMPLATES_DIALOG_BASE;
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = size(frame); return TEMPLATES_DIALOG_DONE;
    case FRAME_MSG_LAYOUT:
        if (FrameGetUserData(frame))
            layout(frame, *(const FrameMsgLayout*)p1);
        return TEMPLATES_DIALOG_BASE;
    default: return TEMPLATES_DIALOG_OTHER;
    }
}
