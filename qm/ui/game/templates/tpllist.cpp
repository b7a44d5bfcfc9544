// The template list: the stored templates of one type as a small file
// browser of the store's folders, kept in step with the store's broadcasts.
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/templates/templates.h"

namespace {

// TEXT_PLAIN is the text that ShowPath fills with a single string parameter.
const unsigned TEXT_PLAIN = 8;
const float SPACE = 4, PATH_HEIGHT = 18;
const uint32_t TEXT_CANNOT_APPLY = 0xFFA0A0A0;

// Each frame owns one List, made at FRAME_MSG_CREATE, reached through Of and deleted at
// FRAME_MSG_DESTROY. A type equal to ACCOUNT_TEMPLATE_TYPES means that no type is set, and then no
// rows are filled. A target of 0 means that no template is marked as one that cannot be applied.
struct List {
    std::wstring path;  // relative to the type's folder: "" is its top, no trailing "\"
    unsigned type = ACCOUNT_TEMPLATE_TYPES;
    AgentId target = 0;
};

List* Of(FrameId frame) {
    return (List*)FrameGetUserData(frame);
}

FrameId Rows(FrameId frame) {
    return FrameGetChild(frame, TEMPLATES_LIST_CHILD_ROWS);
}

// The code is stored as the row's user value and is the link from a row back to the store. The low
// bit tells the kinds apart, so template 7 (15) and folder 7 (14) can stand in one list.
struct Entry {
    unsigned code;  // 2 dir for a folder (0 the parent), 2 id + 1 for a template
    bool cannotApply;
    std::wstring text;
};

// Names compare with the numbers in them by value, so "Build 9" comes before "Build 10".
bool NameBefore(const std::wstring& a, const std::wstring& b) {
    // The two names have an index each, because runs of digits that count as equal can differ in
    // length: "a007" and "a7" get through the loop together. A digit against a letter is compared
    // as plain characters.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (iswdigit(a[i]) && iswdigit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && a[ei] == L'0')
                ++ei;
            while (ej < b.size() && b[ej] == L'0')
                ++ej;
            size_t ni = ei, nj = ej;
            while (ni < a.size() && iswdigit(a[ni]))
                ++ni;
            while (nj < b.size() && iswdigit(b[nj]))
                ++nj;
            // With the leading zeros skipped, the run with more digits is the larger number.
            // Comparing lengths first also means that no run is converted to an integer, so a very
            // long one cannot overflow.
            if (ni - ei != nj - ej)
                return ni - ei < nj - ej;
            // Both runs are equally long here, so comparing them character by character gives
            // their numeric order. Equal runs fall through and the names are compared further on.
            if (const int c = a.compare(ei, ni - ei, b, ej, nj - ej))
                return c < 0;
            i = ni;
            j = nj;
            continue;
        }
        const wchar_t ca = (wchar_t)towlower(a[i]), cb = (wchar_t)towlower(b[j]);
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    // At least one name is used up here, and the one with nothing left comes first, so "Build"
    // precedes "Build 2". What remains is counted, not the whole length, so "a007" and "a7" are
    // equal and neither comes before the other.
    return a.size() - i < b.size() - j;
}

// Folders first (the parent entry first of all), then the templates that can
// be applied, then those that cannot; each by name.
bool EntryBefore(const Entry& a, const Entry& b) {
    const bool aFolder = !(a.code & 1), bFolder = !(b.code & 1);
    if (aFolder != bFolder)
        return aFolder;
    // Testing both codes keeps the order strict: the parent entry compared with itself gives
    // false, as std::stable_sort requires of its comparison.
    if (aFolder && (!a.code || !b.code))
        return !a.code && b.code;
    if (a.cannotApply != b.cannotApply)
        return !a.cannotApply;
    return NameBefore(a.text, b.text);
}

// True for a skill template that cannot be read, or whose skills the target cannot take. The data
// goes to TemplatesSkillsCanApply only after a successful read, since || stops at the first true
// operand.
bool CannotApply(AgentId target, unsigned id) {
    if (!target)
        return false;
    unsigned error = 0;
    if (AccountCliTemplateQueryType(id) == ACCOUNT_TEMPLATE_TYPE_SKILL) {
        AccountTemplateDataSkill data = {};
        return !AccountCliTemplateGetSkills(id, &data, &error) || !TemplatesSkillsCanApply(target, data, nullptr);
    }
    // Equipment is checked when it is loaded.
    return false;
}

void ShowPath(FrameId frame, const List& l) {
    wchar_t folder[ACCOUNT_TEMPLATE_PATH_CHARS] = {};
    // With no type set, type 0 stands in just to keep the argument in range. The name fetched for
    // it is not shown, because the path line is then set to null.
    AccountCliTemplateGetDisplayName(l.type < ACCOUNT_TEMPLATE_TYPES ? l.type : 0, ACCOUNT_TEMPLATE_STORE_LOCAL, folder);
    const std::wstring shown = std::wstring(folder) + L"\\" + l.path;
    const TextParam params[] = {{TEXT_PARAM_STR1, 0, shown.c_str()}, {}};
    CtlTextSetCodedText(FrameGetChild(frame, TEMPLATES_LIST_CHILD_PATH),
                        l.type < ACCOUNT_TEMPLATE_TYPES ? TextEncodeParams(TEXT_PLAIN, params) : nullptr);
}

// Gives the code of the selected row, or ~0u when none is selected. That value is odd and would
// read as a template, so Selection tests for it before splitting the code.
unsigned SelectedCode(FrameId frame) {
    const int row = CtlListGetSelection(Rows(frame));
    if (row < 0)
        return ~0u;
    CtlListItemMsg item = {};
    item.fieldMask = CTL_LIST_FIELD_USER;
    item.index = (unsigned)row;
    FrameSendMsg(Rows(frame), CTL_LIST_MSG_GET_ITEM, &item, nullptr);
    return item.user;
}

// Rows are sorted by name, so a code says nothing about its position and the rows are searched one
// by one. The result is -1 when no row carries the code.
int RowOf(FrameId frame, unsigned code) {
    const FrameId rows = Rows(frame);
    for (unsigned row = 0, count = CtlListGetCount(rows); row < count; ++row) {
        CtlListItemMsg item = {};
        item.fieldMask = CTL_LIST_FIELD_USER;
        item.index = row;
        FrameSendMsg(rows, CTL_LIST_MSG_GET_ITEM, &item, nullptr);
        if (item.user == code)
            return (int)row;
    }
    return -1;
}

// Builds the rows anew from the store and selects the same entry again if it is still listed.
// While the type is unset or its store not ready it returns without touching the rows, which is
// why Reload clears them itself.
void Refill(FrameId frame) {
    List* l = Of(frame);
    if (l->type >= ACCOUNT_TEMPLATE_TYPES || !AccountCliTemplateIsReady(l->type))
        return;
    // Read before the rows are cleared, since the code is found through the selected row.
    const unsigned selected = SelectedCode(frame);
    std::vector<Entry> entries;
    if (!l->path.empty())
        entries.push_back({0, false, L".."});
    // dir is both the result and the place in the search: it starts at 0, each call moves it on,
    // and the loop ends when the call returns false. The body must not change it. The loop over id
    // below works the same way.
    for (unsigned dir = 0; AccountCliTemplateFindDir(l->type, l->path.c_str(), &dir);) {
        const wchar_t* path = AccountCliTemplateGetDirName(dir);
        ASSERT_TEXT(path, "directoryName");
        // Folder names are paths from the type's folder, and the row shows the last part alone:
        // "a\b" is listed as "b\".
        const wchar_t* slash = wcsrchr(path, L'\\');
        // A folder shows with a trailing "\" in place of its icon.
        entries.push_back({2 * dir, false, std::wstring(slash ? slash + 1 : path) + L"\\"});
    }
    for (unsigned id = 0; AccountCliTemplateFindDirEx(l->type, l->path.c_str(), &id);)
        entries.push_back({2 * id + 1, CannotApply(l->target, id), AccountCliTemplateGetName(id)});
    // The sort is stable, so names that compare equal, such as two that differ only in case, stay
    // in the order the store gave them.
    std::stable_sort(entries.begin(), entries.end(), EntryBefore);
    const FrameId rows = Rows(frame);
    FrameSendMsg(rows, CTL_LIST_MSG_CLEAR, nullptr, nullptr);
    for (const Entry& e : entries) {
        CtlListItemMsg item = {};
        item.fieldMask = CTL_LIST_FIELD_USER | CTL_LIST_FIELD_TEXT | CTL_LIST_FIELD_FLAGS;
        item.flags = CTL_LIST_ITEM_ONE_LINE;
        if (e.cannotApply) {
            item.fieldMask |= CTL_LIST_FIELD_STYLE;
            item.style[1] = TEXT_CANNOT_APPLY;
        }
        item.user = e.code;
        item.index = (unsigned)-1;
        item.text = (wchar_t*)TextEncodeLiteral(e.text.c_str());
        FrameSendMsg(rows, CTL_LIST_MSG_ADD_ROW, &item, nullptr);
    }
    // The old code may be missing now, after a removal or a change of folder, and then nothing is
    // selected here. Going up from "a\b" to "a" finds code 0 again, so the parent entry stays
    // selected; going on to the top does not.
    if (const int row = RowOf(frame, selected); row >= 0)
        CtlListSelect(rows, row);
    LogPrintf(LOG_INFO, L"Templates: the list of \"\\%s\" holds %u entries", l->path.c_str(), (unsigned)entries.size());
}

// The wait frame stands over the rows while the store is not ready.
void ShowWait(FrameId frame, const List& l) {
    // Can be called at any time: it creates the wait frame only when one is due and absent, and
    // destroys it only when one is present and no longer due. The layout is invalidated after
    // creation so that Layout places the new frame.
    const FrameId wait = FrameGetChild(frame, TEMPLATES_LIST_CHILD_WAIT);
    const bool waiting = l.type < ACCOUNT_TEMPLATE_TYPES && !AccountCliTemplateIsReady(l.type);
    if (waiting && !wait) {
        const GmTemplatesWaitCreate create = {l.type, 0};
        FrameCreate(frame, 0, TEMPLATES_LIST_CHILD_WAIT, GmTemplatesWaitProc, (uintptr_t)&create);
        FrameInvalidateLayout(frame);
    } else if (!waiting && wait) {
        FrameDestroy(wait);
    }
}

// Starts again from the store without changing folder. The rows are cleared first because Refill
// leaves them alone while the store is not ready. If it is ready already, the last call fills them
// at once.
void Reload(FrameId frame) {
    List* l = Of(frame);
    ShowPath(frame, *l);
    FrameSendMsg(Rows(frame), CTL_LIST_MSG_CLEAR, nullptr, nullptr);
    if (l->type >= ACCOUNT_TEMPLATE_TYPES) {
        ShowWait(frame, *l);
        return;
    }
    AccountCliTemplateReload(l->type);
    AccountCliTemplateRequest(l->type);  // READY, when it comes, refills
    ShowWait(frame, *l);
    Refill(frame);
}

// A template row's tip is its template's summary.
void Hovered(FrameId frame, const CtlListNotifyHover* hover) {
    const FrameId rows = Rows(frame);
    // The low bit is tested before the shift, so a folder's id is not looked up as a template:
    // user value 15 gives template 7, while 14 is a folder and clears the tip. A null hover,
    // passed when the pointer leaves, clears it too.
    if (!hover || !(hover->user & 1) || !AccountCliTemplateExists(hover->user >> 1)) {
        FrameClearTip(rows);
        return;
    }
    const GmTemplatesTipCreate create = {hover->user >> 1, Of(frame)->target};
    FrameSetTip(rows, 0, GmTemplatesTipProc, &create, sizeof(create));
}

// Splits the row code: 15 becomes {7, 1}, 14 becomes {7, 0} and the parent entry {0, 0}. No
// selection is {0, 1}, a template with id 0, so callers must test the id as well as isTemplate.
TemplatesListSelection Selection(FrameId frame) {
    const unsigned code = SelectedCode(frame);
    if (code == ~0u)
        return {0, 1};
    return {code >> 1, code & 1};
}

void Notify(FrameId frame, unsigned code, uintptr_t param, void* data) {
    FrameNotify(frame, code, param, data);
}

// Opens the selected folder or goes up one, and does nothing for a template or an empty selection.
// It sends no notification, so whoever sends TEMPLATES_LIST_MSG_ENTER has to update its own
// controls.
void Enter(FrameId frame) {
    List* l = Of(frame);
    const TemplatesListSelection s = Selection(frame);
    if (s.isTemplate)
        return;
    if (s.id) {
        const wchar_t* path = AccountCliTemplateGetDirName(s.id);
        if (!path)
            return;
        l->path = path;
    } else {
        // The parent entry: up one folder.
        const size_t slash = l->path.rfind(L'\\');
        // "a\b" becomes "a", and "a", which has no separator, becomes the empty path of the top.
        l->path = slash == std::wstring::npos ? std::wstring() : l->path.substr(0, slash);
    }
    ShowPath(frame, *l);
    Refill(frame);
}

void Activated(FrameId frame) {
    const TemplatesListSelection s = Selection(frame);
    if (s.isTemplate) {
        if (s.id)
            Notify(frame, TEMPLATES_LIST_NOTIFY_ACTIVATED, 2 * s.id + 1, nullptr);
        return;
    }
    // The folder is changed before the owner is told, so an owner that asks for the selection or
    // the path in reply gets the new state.
    Enter(frame);
    Notify(frame, TEMPLATES_LIST_NOTIFY_FOLDER, 0, nullptr);
}

// y grows upwards, so the path line is at the top and the rows fill the space below. For a client
// area from 0 to 300, the path takes 278 to 296 and the rows 0 to 274. The height is held at 0
// when the frame is too small.
void Layout(FrameId frame, const FrameRect& r) {
    FrameSetRect(FrameGetChild(frame, TEMPLATES_LIST_CHILD_PATH), {r.x0, r.y1 - SPACE - PATH_HEIGHT},
                 {r.x1 - r.x0, PATH_HEIGHT});
    const FrameVec2 rows = {r.x1 - r.x0, std::max(0.0f, r.y1 - r.y0 - 2 * SPACE - PATH_HEIGHT)};
    FrameSetRect(Rows(frame), {r.x0, r.y0}, rows);
    if (const FrameId wait = FrameGetChild(frame, TEMPLATES_LIST_CHILD_WAIT))
        FrameSetRect(wait, {r.x0, r.y0}, rows);
}

}  // namespace

int GmTemplatesListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    List* l = !frame || hdr->msgId == FRAME_MSG_CREATE ? nullptr : Of(frame);  // class messages have no frame
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE:
        FrameSetUserData(frame, (uintptr_t) new List);
        FrameCreate(frame, 0x300, TEMPLATES_LIST_CHILD_PATH, CtlTextProc, 0);
        FrameCreate(frame, 0, TEMPLATES_LIST_CHILD_ROWS, UiCtlListProc, 0);
        for (unsigned msg : {UI_MSG_ACCOUNT_TEMPLATE_ADDED, UI_MSG_ACCOUNT_TEMPLATE_REMOVED, UI_MSG_ACCOUNT_TEMPLATE_READY})
            FrameRegisterBroadcast(frame, msg);
        break;
    case FRAME_MSG_DESTROY:
        delete l;
        // Cleared after the delete so that a later message finds null in Of and is stopped by the
        // tests of l.
        FrameSetUserData(frame, 0);
        break;
    case FRAME_MSG_LAYOUT:
        if (l)
            Layout(frame, ((const FrameMsgLayout*)p1)->client);
        break;
    // The caller passes a zeroed buffer of ACCOUNT_TEMPLATE_PATH_CHARS characters. At most one
    // less is copied, and wcsncpy writes no terminator when it reaches that limit, so the last
    // zero must already be there.
    case TEMPLATES_LIST_MSG_GET_PATH:
        if (l && p1)
            wcsncpy((wchar_t*)p1, l->path.c_str(), ACCOUNT_TEMPLATE_PATH_CHARS - 1);
        return 0;
    case TEMPLATES_LIST_MSG_GET_SELECTION:
        if (l && p1)
            *(TemplatesListSelection*)p1 = Selection(frame);
        return 0;
    case TEMPLATES_LIST_MSG_ENTER:
        if (l)
            Enter(frame);
        return 0;
    case TEMPLATES_LIST_MSG_RELOAD:
        if (l)
            Reload(frame);
        return 0;
    case TEMPLATES_LIST_MSG_SET_TARGET:
        if (l) {
            // Which templates are marked depends on the target, so the rows are built again. Sent
            // before a type is set, this just stores the target.
            l->target = (AgentId)(uintptr_t)p1;
            Refill(frame);
        }
        return 0;
    case TEMPLATES_LIST_MSG_SET_TYPE: {
        const unsigned type = (unsigned)(uintptr_t)p1;
        ASSERT_TEXT(type <= ACCOUNT_TEMPLATE_TYPES, "templateType <= ACCOUNT_TEMPLATE_TYPES");
        if (l) {
            l->type = type;
            // A path belongs to the folders of one type, so a new type starts at its top.
            l->path.clear();
            Reload(frame);
        }
        return 0;
    }
    case UI_MSG_ACCOUNT_TEMPLATE_ADDED:
    case UI_MSG_ACCOUNT_TEMPLATE_REMOVED:
        // A template saved elsewhere shows at once in the folder it went to;
        // a removed one goes.
        if (l && l->type < ACCOUNT_TEMPLATE_TYPES && AccountCliTemplateIsReady(l->type))
            Refill(frame);
        return 0;
    case UI_MSG_ACCOUNT_TEMPLATE_READY:
        // The broadcast carries the type that became ready, and a list of another type ignores it.
        if (l && (unsigned)(uintptr_t)p1 == l->type) {
            ShowWait(frame, *l);
            Refill(frame);
        }
        return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (!l || FrameIsDestroying(frame) || n->childId != TEMPLATES_LIST_CHILD_ROWS)
            break;
        if (n->notifyId == CTL_LIST_NOTIFY_SELECTION) {
            // The selection is passed by the address of a local, so a receiver has to copy what it
            // wants to keep.
            TemplatesListSelection s = Selection(frame);
            Notify(frame, TEMPLATES_LIST_NOTIFY_SELECTION, 0, &s);
            return 0;
        }
        if (n->notifyId == CTL_LIST_NOTIFY_HOVER_ENTER || n->notifyId == CTL_LIST_NOTIFY_HOVER_LEAVE) {
            Hovered(frame, n->notifyId == CTL_LIST_NOTIFY_HOVER_ENTER ? (const CtlListNotifyHover*)n->notifyParam : nullptr);
            return 0;
        }
        if (n->notifyId == CTL_LIST_NOTIFY_DOUBLE_CLICK) {
            Activated(frame);
            return 0;
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
