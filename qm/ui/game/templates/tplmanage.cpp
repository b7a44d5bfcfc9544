// The template manager: a page of each type's templates by folder, where the
// player deletes and renames them through the store; renaming asks for the
// new name in a small dialog.
#include <algorithm>
#include <string>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/comm/commcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/templates/templates.h"

namespace {

const unsigned TEXT_CLOSE = 40, TEXT_CANCEL = 24, TEXT_DELETE = 54202, TEXT_OPEN = 59775, TEXT_UP = 27,
               TEXT_RELOAD = 59046, TEXT_RENAME = 63266, TEXT_NEW_NAME = 63267, TEXT_RENAME_TITLE = 63268;
const unsigned TEXT_SKILL_PAGE = 54206, TEXT_EQUIP_PAGE = 54205;
// The outcomes of Delete: done, failed with a file error, and failed for another reason.
const unsigned TEXT_DELETED = 54102, TEXT_DELETE_FILE = 54100, TEXT_NOT_DELETED = 54101;
const unsigned TEXT_RENAMED = 63269, TEXT_NOT_RENAMED = 63270;
const unsigned CHAT_NOTICES = 10;
const unsigned BUTTON_STYLES = 0x20100, RENAME_BUTTON_STYLES = 0x20300;
const unsigned NAME_CHARS = 260;
// A page sends this to the page control when its close button is clicked. GmTemplatesManageProc
// receives it wrapped in a CtlPageNotify and closes the whole manager.
const unsigned PAGE_NOTIFY_CLOSE = 6;
const unsigned RENAME_DIALOG_FLAGS = UI_DLG_CLOSABLE | UI_DLG_CAPTION;
const float SPACE = 6, BUTTON_WIDTH = 100, LABEL_WIDTH = 80, EDIT_HEIGHT = 24, CAPTION = 30;
// Wider and taller than the least the pages need, for four buttons and a list of some rows.
const FrameVec2 MANAGER_SIZE = {460, 340};
// Room for the rows RenameLayout stacks, with its four gaps. Apart from the button height it comes
// to 24 + 20 + 4 * 6 + 30 + 12 = 110.
const FrameVec2 RENAME_SIZE = {380, GM_SKACQ_BUTTON_HEIGHT + EDIT_HEIGHT + 20 + 4 * SPACE + CAPTION + 12};

enum : unsigned {
    MANAGE_CHILD_PAGES = 0,
};
enum : unsigned {
    RENAME_CHILD_CANCEL = 0,
    RENAME_CHILD_RENAME = 1,
    RENAME_CHILD_NAME = 2,
    RENAME_CHILD_LABEL = 3,
    RENAME_CHILD_TITLE = 4,
};

FrameId Child(FrameId frame, unsigned code) {
    return FrameGetChild(frame, code);
}

// Places a child if it exists and skips it if not, so a layout can run before all children have
// been created.
void Place(FrameId frame, unsigned code, FrameVec2 offset, FrameVec2 size) {
    if (const FrameId child = Child(frame, code))
        FrameSetRect(child, offset, size);
}

// Returns the edit's text as a string of its own. The buffer has one character more than the
// length for the terminator, and the string is then cut at the first zero: five typed characters
// use a buffer of six and give a string of five.
std::wstring EditText(FrameId edit) {
    const unsigned length = CtlEditGetTextLength(edit);
    std::wstring text(length + 1, L'\0');
    CtlEditGetText(edit, length + 1, text.data());
    text.resize(wcslen(text.c_str()));
    return text;
}

// Encodes a text with its parameters and posts it to the notices channel. The array carries no
// count, so it must end with an empty record.
void PostLine(unsigned text, const TextParam params[]) {
    TArray<wchar_t> line;
    TextBufferEncodeParams(&line, text, params);
    CommCliPostText(CHAT_NOTICES, line.Ptr());
}

// --- the rename dialog, a modal child of a page, centred

struct Rename {
    unsigned templateId = 0;
    // Set once all the children exist; until then RenameProc passes their notifications to the
    // base procedure.
    bool made = false;
    // Set by the first layout, so that later ones do not pull the focus back to the name field.
    bool focused = false;
};

Rename* RenameOf(FrameId frame) {
    return (Rename*)FrameGetUserData(frame);
}

// The template must exist, which OpenRename tests just before it creates the dialog.
void RenameCreate(FrameId frame, unsigned templateId) {
    ASSERT_TEXT(templateId && AccountCliTemplateExists(templateId), "templateId");
    Rename* r = new Rename;
    r->templateId = templateId;
    FrameSetUserData(frame, (uintptr_t)r);
    FramePushClass(frame, UiCtlDlgProc, RENAME_DIALOG_FLAGS);
    // The title also as a line of its own: the captions show no titles yet.
    const TextParam title[] = {{TEXT_PARAM_STR1, 0, AccountCliTemplateGetName(templateId)}, {}};
    FrameSetTitle(frame, TextEncodeParams(TEXT_RENAME_TITLE, title));
    FrameCreate(frame, 0x300, RENAME_CHILD_TITLE, CtlTextProc, (uintptr_t)TextEncodeParams(TEXT_RENAME_TITLE, title));
    GmSkAcqButton(frame, RENAME_BUTTON_STYLES, RENAME_CHILD_CANCEL, TEXT_CANCEL);
    // Starts disabled because the name field starts empty. RenameProc switches it as the text
    // changes.
    FrameEnable(GmSkAcqButton(frame, RENAME_BUTTON_STYLES, RENAME_CHILD_RENAME, TEXT_RENAME), false);
    const FrameId edit = FrameCreate(frame, 0x20300, RENAME_CHILD_NAME, UiCtlEditProc, 0, L"EditName");
    CtlEditSetMaxChars(edit, NAME_CHARS);
    FrameCreate(frame, 0x300, RENAME_CHILD_LABEL, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_NEW_NAME));
    r->made = true;
    FrameSetFocus(edit);
    LogPrintf(LOG_INFO, L"Templates: renaming \"%s\"", AccountCliTemplateGetPath(templateId));
}

void RenameLayout(FrameId frame, const FrameRect& c) {
    // The focus once more at the first layout: the click that opened the
    // dialog ends after its creation.
    if (Rename* r = RenameOf(frame); r && !r->focused) {
        // Set before the focus moves, so a layout caused by the change of focus would not do this
        // a second time.
        r->focused = true;
        FrameSetFocus(Child(frame, RENAME_CHILD_NAME));
    }
    // The rows go from the bottom up: buttons, then the label and the name field side by side,
    // then the title in the height that is left.
    float bottom = c.y0 + SPACE;
    const FrameVec2 button = {BUTTON_WIDTH, GM_SKACQ_BUTTON_HEIGHT};
    Place(frame, RENAME_CHILD_CANCEL, {c.x1 - SPACE - BUTTON_WIDTH, bottom}, button);
    Place(frame, RENAME_CHILD_RENAME, {c.x1 - 2 * (SPACE + BUTTON_WIDTH), bottom}, button);
    bottom += GM_SKACQ_BUTTON_HEIGHT + SPACE;
    Place(frame, RENAME_CHILD_LABEL, {c.x0 + SPACE, bottom}, {LABEL_WIDTH, EDIT_HEIGHT});
    // The field starts 2 * 6 + 80 = 92 from the left and is 98 narrower than the client area, so
    // it ends 6 short of the right edge.
    Place(frame, RENAME_CHILD_NAME, {c.x0 + 2 * SPACE + LABEL_WIDTH, bottom},
          {c.x1 - c.x0 - 3 * SPACE - LABEL_WIDTH, EDIT_HEIGHT});
    bottom += EDIT_HEIGHT + SPACE;
    // The height is kept at 1 or more, even when the rows below leave no room.
    Place(frame, RENAME_CHILD_TITLE, {c.x0 + SPACE, bottom}, {c.x1 - c.x0 - 2 * SPACE, std::max(1.f, c.y1 - bottom - SPACE)});
}

// The new name goes into the folder the page shows, which is the template's.
void RenameApply(FrameId frame) {
    Rename* r = RenameOf(frame);
    // An empty name, or a template removed while the dialog was open, ends the attempt here with
    // the dialog still open.
    const std::wstring typed = EditText(Child(frame, RENAME_CHILD_NAME));
    if (typed.empty() || !AccountCliTemplateExists(r->templateId))
        return;
    const FrameId page = FrameGetParent(frame);
    // Zeroed because the list's answer can fill all but the last character without adding a
    // terminator.
    wchar_t folder[ACCOUNT_TEMPLATE_PATH_CHARS] = {};
    FrameSendMsg(Child(page, TEMPLATES_MANAGE_CHILD_LIST), TEMPLATES_LIST_MSG_GET_PATH, folder, nullptr);
    std::wstring path = folder;
    // The separator is added only below the top: "new" typed in folder "a" gives "a\new", and at
    // the top just "new".
    if (!path.empty())
        path += L'\\';
    path += typed;
    // The old name and the type are read before the rename and kept for the chat line. Afterwards
    // the template is looked up by the id the call returns.
    const std::wstring oldName = AccountCliTemplateGetName(r->templateId);
    const unsigned type = AccountCliTemplateQueryType(r->templateId);
    unsigned error = ACCOUNT_TEMPLATE_SUCCESS;
    // A result of 0 means failure, and the messages below then show the path that was tried.
    const unsigned renamed = AccountCliTemplateRename(r->templateId, path.c_str(), &error);
    TArray<wchar_t> typeText;
    TextBufferEncodeId(&typeText, TemplatesGetTypeText(ACCOUNT_TEMPLATE_STORE_LOCAL, type));
    // The new name as the store keeps it.
    const wchar_t* shown = renamed ? AccountCliTemplateGetPath(renamed) : path.c_str();
    LogPrintf(LOG_INFO, L"Templates: rename of \"%s\" to \"%s\": error %u", oldName.c_str(), shown, error);
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, typeText.Ptr()},
                                {TEXT_PARAM_STR1 + 1, 0, oldName.c_str()},
                                {TEXT_PARAM_STR1 + 2, 0, shown},
                                {}};
    // Success needs both a new id and no error; an id that comes with an error is reported as not
    // renamed.
    PostLine(renamed && error == ACCOUNT_TEMPLATE_SUCCESS ? TEXT_RENAMED : TEXT_NOT_RENAMED, params);
    // The dialog closes after a failed rename as well, so the chat line is how the player learns
    // of it.
    FrameDestroy(frame);
}

int RenameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    Rename* r = !frame || hdr->msgId == FRAME_MSG_CREATE ? nullptr : RenameOf(frame);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    // p1 points to the word given to FrameCreate, which holds the template id itself.
    case FRAME_MSG_CREATE: RenameCreate(frame, (unsigned)*(const uintptr_t*)p1); break;
    case FRAME_MSG_DESTROY:
        delete r;
        FrameSetUserData(frame, 0);
        break;
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = RENAME_SIZE; return 0;
    case FRAME_MSG_LAYOUT:
        if (r)
            RenameLayout(frame, ((const FrameMsgLayout*)p1)->client);
        break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (!r || !r->made || FrameIsDestroying(frame))
            break;
        // A change of text enables the rename button while there is at least one character. Enter
        // acts as a click on that button, so it does nothing while the button is off. Other
        // notifications from the field are swallowed.
        if (n->childId == RENAME_CHILD_NAME) {
            if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED)
                FrameEnable(Child(frame, RENAME_CHILD_RENAME), CtlEditGetTextLength(Child(frame, RENAME_CHILD_NAME)) > 0);
            else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER && FrameIsEnabled(Child(frame, RENAME_CHILD_RENAME)))
                RenameApply(frame);
            return 0;
        }
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED)
            break;
        if (n->childId == RENAME_CHILD_CANCEL)
            FrameDestroy(frame);
        else if (n->childId == RENAME_CHILD_RENAME)
            RenameApply(frame);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// --- a page: one type's templates. A CUiCtl: the paged control keeps its
// art's place in the page's user data.

TemplatesListSelection Selection(FrameId page) {
    // Starts as no selection, a template with id 0, so an unanswered message leaves the page's
    // buttons off.
    TemplatesListSelection s = {0, 1};
    FrameSendMsg(Child(page, TEMPLATES_MANAGE_CHILD_LIST), TEMPLATES_LIST_MSG_GET_SELECTION, &s, nullptr);
    return s;
}

// One page of the manager, with a list and the buttons that act on its selection. The list's
// notifications lead to Update, which sets the buttons, and then to a new layout, since delete and
// open take the same place. Deleting and renaming go to the store, not to the rows, and the list
// refills from the store's broadcasts.
class CTemplatesManagePage : public CUiCtl {
public:
    void OnCreate(void* p1) override {
        // p1 points to the word that ManagerCreate put last in the page's record: the type.
        m_type = (unsigned)*(const uintptr_t*)p1;
        ASSERT_TEXT(m_type < ACCOUNT_TEMPLATE_TYPES, "m_templateType < ACCOUNT_TEMPLATE_TYPES");
        const FrameId page = m_frameId;
        GmSkAcqButton(page, BUTTON_STYLES, TEMPLATES_MANAGE_CHILD_CLOSE, TEXT_CLOSE);
        FrameEnable(GmSkAcqButton(page, BUTTON_STYLES, TEMPLATES_MANAGE_CHILD_DELETE, TEXT_DELETE), false);
        FrameShow(GmSkAcqButton(page, BUTTON_STYLES, TEMPLATES_MANAGE_CHILD_OPEN, TEXT_OPEN), false);
        GmSkAcqButton(page, BUTTON_STYLES, TEMPLATES_MANAGE_CHILD_RELOAD, TEXT_RELOAD);
        FrameEnable(GmSkAcqButton(page, BUTTON_STYLES, TEMPLATES_MANAGE_CHILD_RENAME, TEXT_RENAME), false);
        const FrameId list = FrameCreate(page, 0, TEMPLATES_MANAGE_CHILD_LIST, GmTemplatesListProc, 0);
        // The list is given a type but no target, so none of its templates is marked as one that
        // cannot be applied.
        FrameSendMsg(list, TEMPLATES_LIST_MSG_SET_TYPE, (void*)(uintptr_t)m_type, nullptr);
        // Notifications that arrived while the children were being made were ignored, so Update
        // follows to set the buttons.
        m_made = true;
        Update();
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const FrameId page = m_frameId;
        const float bottom = SPACE;
        const FrameVec2 button = {BUTTON_WIDTH, GM_SKACQ_BUTTON_HEIGHT};
        // right is the edge of the next button and moves left by 106 each time. In a page 440
        // wide, close starts at 334, delete at 228 and rename at 122, while reload takes 6 to 106
        // from the left.
        float right = l.clientWidth - SPACE;
        for (unsigned code : {TEMPLATES_MANAGE_CHILD_CLOSE, TEMPLATES_MANAGE_CHILD_DELETE, TEMPLATES_MANAGE_CHILD_RENAME}) {
            // Delete and open share the middle place, and only the one now shown is positioned.
            // After Update swaps them a new layout is needed, or the other could appear in an old
            // position.
            const FrameId shown = code == TEMPLATES_MANAGE_CHILD_DELETE && !FrameIsShown(Child(page, code))
                                      ? Child(page, TEMPLATES_MANAGE_CHILD_OPEN)
                                      : Child(page, code);
            FrameSetRect(shown, {right - BUTTON_WIDTH, bottom}, button);
            right -= BUTTON_WIDTH + SPACE;
        }
        Place(page, TEMPLATES_MANAGE_CHILD_RELOAD, {SPACE, bottom}, button);
        const float listBottom = bottom + GM_SKACQ_BUTTON_HEIGHT + 2 + SPACE;
        Place(page, TEMPLATES_MANAGE_CHILD_LIST, {SPACE, listBottom},
              {l.clientWidth - 2 * SPACE, std::max(0.0f, l.clientHeight - listBottom - SPACE)});
        }
    void OnChildNotify(const FrameMsgNotify* n) override {
        const FrameId page = m_frameId;
        if (!m_made || FrameIsDestroying(page))
            return;
        if (n->childId == TEMPLATES_MANAGE_CHILD_LIST) {
            // A double click on a template also arrives from the list, but this page does nothing
            // with it.
            if (n->notifyId == TEMPLATES_LIST_NOTIFY_FOLDER || n->notifyId == TEMPLATES_LIST_NOTIFY_SELECTION) {
                Update();
                FrameInvalidateLayout(page);
            }
            return;
        }
        // The rename dialog is a child of this page too, so its notifications are kept away from
        // the button cases.
        if (n->notifyId != CTL_BTN_NOTIFY_CLICKED || n->childId == TEMPLATES_MANAGE_CHILD_RENAME_DIALOG)
            return;
        switch (n->childId) {
        case TEMPLATES_MANAGE_CHILD_CLOSE: FrameNotify(page, PAGE_NOTIFY_CLOSE, 0, nullptr); return;
        case TEMPLATES_MANAGE_CHILD_DELETE: Delete(); return;
        case TEMPLATES_MANAGE_CHILD_OPEN:
            FrameSendMsg(Child(page, TEMPLATES_MANAGE_CHILD_LIST), TEMPLATES_LIST_MSG_ENTER, nullptr, nullptr);
            // Entering by message brings no folder notification from the list, so the buttons and
            // the layout are refreshed here.
            Update();
            FrameInvalidateLayout(page);
            return;
        case TEMPLATES_MANAGE_CHILD_RELOAD:
            FrameSendMsg(Child(page, TEMPLATES_MANAGE_CHILD_LIST), TEMPLATES_LIST_MSG_RELOAD, nullptr, nullptr);
            return;
        case TEMPLATES_MANAGE_CHILD_RENAME: OpenRename(); return;
        default: return;
        }
    }

private:
    // Sets the buttons from the selection. A folder shows open in place of delete. No selection
    // counts as a template with id 0, so delete is then shown but off, and rename is off as well.
    void Update() {
        const FrameId page = m_frameId;
        const TemplatesListSelection s = Selection(page);
        const bool folder = !s.isTemplate;
        if (folder)
            CtlBtnSetCodedText(Child(page, TEMPLATES_MANAGE_CHILD_OPEN), TextEncodeId(s.id ? TEXT_OPEN : TEXT_UP));
        FrameShow(Child(page, TEMPLATES_MANAGE_CHILD_OPEN), folder);
        FrameShow(Child(page, TEMPLATES_MANAGE_CHILD_DELETE), !folder);
        FrameEnable(Child(page, TEMPLATES_MANAGE_CHILD_DELETE), !folder && s.id);
        FrameEnable(Child(page, TEMPLATES_MANAGE_CHILD_RENAME), s.isTemplate && s.id);
    }
    // Deletes the selected template and reports the outcome in chat. It tests the selection again
    // itself, because the template may have gone since the buttons were last set.
    void Delete() {
        const TemplatesListSelection s = Selection(m_frameId);
        if (!s.isTemplate || !s.id || !AccountCliTemplateExists(s.id))
            return;
        // The name, and the type's text below, are taken before the deletion, as the id may not
        // lead to a template afterwards.
        const std::wstring name = AccountCliTemplateGetName(s.id);
        TArray<wchar_t> typeText;
        TextBufferEncodeId(&typeText,
                           TemplatesGetTypeText(AccountCliTemplateQueryStore(s.id), AccountCliTemplateQueryType(s.id)));
        unsigned error = ACCOUNT_TEMPLATE_SUCCESS;
        const bool deleted = AccountCliTemplateDelete(s.id, &error);
        LogPrintf(LOG_INFO, L"Templates: delete of \"%s\": error %u", name.c_str(), error);
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, typeText.Ptr()}, {TEXT_PARAM_STR1 + 1, 0, name.c_str()}, {}};
        PostLine(deleted ? TEXT_DELETED : error == ACCOUNT_TEMPLATE_ERROR_FILE ? TEXT_DELETE_FILE : TEXT_NOT_DELETED,
                 params);
        // The selected row may have gone with the template, so the buttons are set again.
        Update();
    }
    void OpenRename() {
        const TemplatesListSelection s = Selection(m_frameId);
        if (!s.isTemplate || !s.id || !AccountCliTemplateExists(s.id))
            return;
        // A dialog still open is destroyed first, as the new one takes the same child code. The
        // new one is for the template selected now, and a name typed in the old one is lost.
        if (const FrameId open = Child(m_frameId, TEMPLATES_MANAGE_CHILD_RENAME_DIALOG))
            FrameDestroy(open);
        const FrameId rename = FrameCreate(m_frameId, 0x30, TEMPLATES_MANAGE_CHILD_RENAME_DIALOG, RenameProc, s.id);
        FrameSetDepthLayer(rename, 1);
        FrameInvalidateLayout(m_frameId);
    }
    unsigned m_type = ACCOUNT_TEMPLATE_TYPES;
    // Stays false until OnCreate has made every child, and OnChildNotify returns at once until
    // then.
    bool m_made = false;
};

int PageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Answered here because class messages come without a frame, so there is no page instance to
    // pass them to.
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CTemplatesManagePage>(hdr, p1, p2);
}

// --- the manager

struct Manager {
    // True once the pages are added and one is selected; a page's request to close is ignored
    // before that.
    bool made = false;
};

// type points to the page to open first. ACCOUNT_TEMPLATE_TYPES is accepted and replaced before
// the range is asserted, so only larger values fail.
void ManagerCreate(FrameId frame, const uint32_t* type) {
    ASSERT_TEXT(type, "msg.createParam");
    // "No type" opens on the skill page.
    const unsigned initial = *type == ACCOUNT_TEMPLATE_TYPES ? ACCOUNT_TEMPLATE_TYPE_SKILL : *type;
    ASSERT_TEXT(initial < ACCOUNT_TEMPLATE_TYPES, "initialTemplateType < ACCOUNT_TEMPLATE_TYPES");
    Manager* m = new Manager;
    FrameSetUserData(frame, (uintptr_t)m);
    const FrameId pages = FrameCreate(frame, 0x80, MANAGE_CHILD_PAGES, UiCtlPageProc, 0, L"Pages");
    const struct {
        unsigned type, text;
    } PAGES[] = {{ACCOUNT_TEMPLATE_TYPE_SKILL, TEXT_SKILL_PAGE}, {ACCOUNT_TEMPLATE_TYPE_EQUIP, TEXT_EQUIP_PAGE}};
    for (const auto& page : PAGES) {
        // The type is used twice: as the page's code, which lets the select message below take a
        // type directly, and as the create parameter that the page's OnCreate reads.
        const uintptr_t record[CTL_PAGE_RECORD_WORDS] = {(uintptr_t)TextEncodeId(page.text), 0, page.type,
                                                         (uintptr_t)PageProc, page.type};
        FrameSendMsg(pages, CTL_PAGE_MSG_ADD, (void*)record, nullptr);
    }
    FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)initial, nullptr);
    m->made = true;
    LogPrintf(LOG_INFO, "Templates: the manager on page %u", initial);
}

// The size is fixed and does not depend on the frame; the signature is the one
// TemplatesDialogCommon is given.
FrameVec2 ManagerSize(FrameId) {
    return MANAGER_SIZE;
}

void ManagerLayout(FrameId frame, const FrameMsgLayout& l) {
    const FrameRect& c = l.client;
    Place(frame, MANAGE_CHILD_PAGES, {c.x0 + SPACE, c.y0 + SPACE}, {c.x1 - c.x0 - 2 * SPACE, c.y1 - c.y0 - 2 * SPACE});
}

}  // namespace

int GmTemplatesManageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    Manager* m = !frame || hdr->msgId == FRAME_MSG_CREATE ? nullptr : (Manager*)FrameGetUserData(frame);
    // Creation, size and layout go through TemplatesDialogCommon, and only what it leaves open is
    // examined below.
    switch (TemplatesDialogCommon<Manager, uint32_t>(hdr, p1, ManagerCreate, ManagerSize, ManagerLayout)) {
    case TEMPLATES_DIALOG_DONE: return 0;
    case TEMPLATES_DIALOG_BASE: return FrameCallBaseProc(hdr, p1, p2);
    default: break;
    }
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // The order of these tests matters: notifyParam is read as a CtlPageNotify only once the
        // child, the notification's id and a non-null pointer have been confirmed.
        if (m && m->made && !FrameIsDestroying(frame) && n->childId == MANAGE_CHILD_PAGES &&
            n->notifyId == CTL_PAGE_NOTIFY_PAGE && n->notifyParam &&
            ((const CtlPageNotify*)n->notifyParam)->notifyId == PAGE_NOTIFY_CLOSE) {
            FrameDestroy(frame);
            return 0;
        }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Opens the manager on the page of the given type. Unlike the load window it accepts
// ACCOUNT_TEMPLATE_TYPES, which ManagerCreate turns into the skill page. If the manager is already
// open it stays on its current page.
void GmViewOpenTemplateManage(FrameId view, unsigned type) {
    if (type > ACCOUNT_TEMPLATE_TYPES) {
        LogPrintf(LOG_WARNING, "Templates: a manager of type %u refused", type);
        return;
    }
    if (DialogGetFrame(view, DLG_TEMPLATES_MANAGE))
        return;
    // Copied into a uint32_t because ManagerCreate reads its parameter through a pointer to that
    // type. The copy lasts only until this function returns.
    const uint32_t create = type;
    GmViewOpenDialog(view, DLG_TEMPLATES_MANAGE, true, (uintptr_t)&create);
}
