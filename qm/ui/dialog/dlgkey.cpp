// The Keys page: the actions in a list, the keys bound to the chosen one, a
// box that captures a key, and buttons to assign, remove, restore the
// defaults and revert to the table the page opened with. The binding table
// says for each key slot which code it produces, so binding a key to an
// action takes it from the action it had. Every change is committed at once.
#include <cstring>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextselectable.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/const/constkey.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictleditbox.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/dialog/dlgoptint.h"
#include "qm/ui/uihooks.h"

namespace {

enum : unsigned {
    CHILD_HEADER = 0,
    CHILD_ACTIONS_LABEL = 1,
    CHILD_ACTIONS = 2,
    CHILD_DESCRIPTION = 3,
    CHILD_KEYS_LABEL = 4,
    CHILD_KEYS = 5,
    CHILD_BOX_LABEL = 6,
    CHILD_CAPTURED = 7,
    CHILD_BOX = 8,
    CHILD_ASSIGN = 9,
    CHILD_REMOVE = 10,
    CHILD_DEFAULTS = 11,
    CHILD_REVERT = 12,
};

const unsigned ACTION_FIRST = 128;
const unsigned ACTION_TERM = 298;
// Stands for no captured key. As the largest unsigned value it fails the key < PREF_KEYS tests,
// which keeps it from being used as an index.
const unsigned KEY_NONE = (unsigned)-1;
const unsigned KEY_UNUSABLE = 116;
const unsigned KEY_ESCAPE = 9, KEY_BACKSPACE = 18, KEY_TAB = 20, KEY_ENTER = 22;
const unsigned NOTIFY_KEY = 12;
const unsigned STR_NO_KEY = 1, STR_KEY_DOES = 164, STR_NOT_BOUND = 165;

unsigned s_instance;
// The working table, indexed by key slot. A slot that holds its own number is unbound: s_keys[40]
// == 40 means key 40 has no action, s_keys[40] == 130 that it has action 130. Several slots may
// hold the same action.
unsigned s_keys[PREF_KEYS];
// The table as the page found it, written in Create alone. Commits leave it as it is, so Revert
// can go back past several changes.
unsigned s_keysSaved[PREF_KEYS];
unsigned s_currKey = KEY_NONE;
unsigned s_action;  // the selected action

// Names key slots and actions alike, since both share one numbering. Without the hook, code 40 is
// shown as #40.
const wchar_t* KeyName(unsigned key) {
    if (UiGetHooks().keyGetName)
        return UiGetHooks().keyGetName(key);
    wchar_t literal[16];
    swprintf(literal, 16, L"#%u", key);
    return TextEncodeLiteral(literal);
}

const wchar_t* ActionInfo(unsigned action) {
    const DlgOptHooks& hooks = DlgOptGetHooks();
    return hooks.keyGetInfo ? hooks.keyGetInfo(action) : KeyName(action);
}

// The size is taken from s_keys because a and b are plain pointers here; both must hold PREF_KEYS
// entries.
bool SameTable(const unsigned a[], const unsigned b[]) {
    return memcmp(a, b, sizeof(s_keys)) == 0;
}

FrameId Child(FrameId page, unsigned code) {
    return FrameGetChild(page, code);
}

// The row carries its key slot in user, which is how Remove gets from a selected row back to the
// table.
void AddKeyEntry(FrameId page, unsigned key) {
    CtlListItemMsg item = {};
    item.fieldMask = CTL_LIST_FIELD_USER | CTL_LIST_FIELD_TEXT;
    item.user = key;
    item.index = (unsigned)-1;
    item.text = (wchar_t*)KeyName(key);
    FrameSendMsg(Child(page, CHILD_KEYS), CTL_LIST_MSG_ADD_ROW, &item, nullptr);
}

// Rebuilds the list by scanning the whole table for the selected action. The old rows go, and the
// selection with them, so Remove is disabled until a row is chosen again.
void FillBoundKeys(FrameId page) {
    ASSERT_TEXT(s_action, "actionSelected");
    FrameEnable(Child(page, CHILD_REMOVE), false);
    FrameSendMsg(Child(page, CHILD_KEYS), CTL_LIST_MSG_CLEAR, nullptr, nullptr);
    for (unsigned key = 0; key < PREF_KEYS; ++key)
        if (s_keys[key] == s_action)
            AddKeyEntry(page, key);
}

// Makes key the captured one and brings the text and the Assign button into line with it. Callers
// set updateButtons when the table itself has changed, as Defaults and Revert depend on nothing
// else.
void SetCurrentKey(FrameId page, unsigned key, bool updateButtons) {
    s_currKey = key;
    if (updateButtons) {
        FrameEnable(Child(page, CHILD_DEFAULTS), !SameTable(s_keys, ConstKeyGetDefaultBindings()));
        FrameEnable(Child(page, CHILD_REVERT), !SameTable(s_keys, s_keysSaved));
    }
    ASSERT_TEXT(s_action, "actionSelected");
    const bool usable = key < PREF_KEYS && key != KEY_UNUSABLE;
    // usable is tested first, so the table is not read with KEY_NONE. A key that already has the
    // action cannot be assigned again, which also keeps Assign from adding a second row for it.
    FrameEnable(Child(page, CHILD_ASSIGN), usable && s_keys[key] != s_action);
    const FrameId text = Child(page, CHILD_CAPTURED);
    if (key >= PREF_KEYS) {
        CtlTextSetCodedText(text, TextEncodeId(STR_NO_KEY));
        return;
    }
    const wchar_t* bound = s_keys[key] == key ? TextEncodeId(STR_NOT_BOUND) : KeyName(s_keys[key]);
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, bound}, {}};
    CtlTextSetCodedText(text, TextEncodeParams(STR_KEY_DOES, params));
}

// s_action has to be set first, as the calls below read it. The captured key survives the change
// of action, and whether it can be assigned is worked out anew.
void SelectAction(FrameId page, unsigned action) {
    s_action = action;
    CtlTextSetCodedText(Child(page, CHILD_DESCRIPTION), ActionInfo(action));
    FillBoundKeys(page);
    SetCurrentKey(page, s_currKey, false);
}

// After every change of the table: the buttons follow it, the store takes it.
void Commit(FrameId page, unsigned key) {
    SetCurrentKey(page, key, true);
    PrefSetKeys(PREF_KEYS, s_keys);
}

void ClearBox(FrameId page) {
    CtlEditSetText(Child(page, CHILD_BOX), L"");
}

// The controls are made before the table is loaded, since SelectAction near the end fills them by
// child code.
void Create(FrameId page) {
    const FrameId header = DlgCreateText(page, CHILD_HEADER, 0x100, 38703, nullptr);
    FrameSetTextStyle(header, 8);
    DlgCreateLabel(page, CHILD_ACTIONS_LABEL, 167, nullptr);
    const FrameId view = FrameCreate(page, 0x20000, CHILD_ACTIONS, UiCtlViewProc, 0);
    FramePushClass(view, UiCtlBorderProc, 0);
    CtlViewCreatePage(view, {0, CtlFrameListSelectProc, 0});
    DlgCreateText(page, CHILD_DESCRIPTION, 0x40100, 0, nullptr);
    FrameCreate(page, 0x100 | CTL_STYLE_TABSTOP, CHILD_BOX, DlgKeyCaptureProc, 0);  // a click gives it the keys
    DlgCreateLabel(page, CHILD_BOX_LABEL, 168, nullptr);
    DlgCreateLabel(page, CHILD_CAPTURED, STR_NO_KEY, nullptr);
    DlgCreateLabel(page, CHILD_KEYS_LABEL, 169, nullptr);
    const FrameId keys = FrameCreate(page, 0, CHILD_KEYS, UiCtlListProc, 0);
    FramePushClass(keys, UiCtlBorderProc, 0);
    DlgCreateButton(page, CHILD_ASSIGN, 0x224102, 20, nullptr);
    DlgCreateButton(page, CHILD_REMOVE, 0x220102, 21, nullptr);
    DlgCreateButton(page, CHILD_DEFAULTS, 0x220100, 41930, nullptr);
    DlgCreateButton(page, CHILD_REVERT, 0x220100 | FRAME_STYLE_DISABLED, 41982, nullptr);

    s_currKey = KEY_NONE;
    memcpy(s_keys, PrefGetKeys(), sizeof(s_keys));
    memcpy(s_keysSaved, s_keys, sizeof(s_keys));
    const FrameId list = CtlViewGetPage(view);
    FrameSendMsg(list, CTL_FRAMELIST_MSG_SET_SORT, (void*)CtlTextSelectableFrameCompare, nullptr);
    for (unsigned action = ACTION_FIRST; action < ACTION_TERM; ++action) {
        const uintptr_t record[1] = {(uintptr_t)KeyName(action)};
        // The action is the item's child code, so a selection means the same action whatever order
        // the list sorts into. record lives for one pass of the loop, so its address is good only
        // during this call.
        CtlFrameListAddItem(list, {0x4000, action, UiCtlListEntryProc, (uintptr_t)record});
    }
    FrameSendMsg(list, CTL_FRAMELIST_MSG_SELECT, (void*)(uintptr_t)ACTION_FIRST, nullptr);
    // Called directly, so the page is filled in whether or not the list notifies it of the
    // selection made above.
    SelectAction(page, ACTION_FIRST);
    // SelectAction leaves this button alone, and the table may already differ from the defaults
    // when the page opens.
    FrameEnable(Child(page, CHILD_DEFAULTS), !SameTable(s_keys, ConstKeyGetDefaultBindings()));
}

void OnChildNotify(FrameId page, const FrameMsgNotify& n) {
    const unsigned code = n.notifyId;
    switch (n.childId) {
    case CHILD_ACTIONS:
        if (code == CTL_FRAMELIST_NOTIFY_SELECTED && n.notifyParam >= ACTION_FIRST && n.notifyParam < ACTION_TERM)
            SelectAction(page, (unsigned)n.notifyParam);
        break;
    case CHILD_KEYS:
        // No selection arrives as -1. A 32-bit -1 widened without sign to a 64-bit parameter is
        // 0xFFFFFFFF, which the first test misses and the second catches.
        if (code == CTL_LIST_NOTIFY_SELECTION)
            FrameEnable(Child(page, CHILD_REMOVE), n.notifyParam != (uintptr_t)-1 && (int)n.notifyParam != -1);
        break;
    case CHILD_BOX:
        if (code == NOTIFY_KEY)
            SetCurrentKey(page, (unsigned)n.notifyParam, false);
        break;
    case CHILD_ASSIGN:
        if (code != CTL_BTN_NOTIFY_CLICKED)
            break;
        ASSERT_TEXT(s_action, "actionSelected");
        ASSERT_TEXT(s_currKey < PREF_KEYS, "s_currKey < arrsize(s_keys)");
        // Overwriting the slot is what takes the key from its former action: if slot 40 held 130
        // and action 128 is selected, it now holds 128. Other keys of both actions stay bound.
        s_keys[s_currKey] = s_action;
        AddKeyEntry(page, s_currKey);
        ClearBox(page);
        // Assign uses the captured key up, so KEY_NONE follows it and disables the button; the
        // other changes pass s_currKey to keep the key.
        Commit(page, KEY_NONE);
        break;
    case CHILD_REMOVE: {
        if (code != CTL_BTN_NOTIFY_CLICKED)
            break;
        CtlListItemMsg item = {};
        item.fieldMask = CTL_LIST_FIELD_USER;
        item.index = (unsigned)FrameAsk<int>(Child(page, CHILD_KEYS), CTL_LIST_MSG_GET_SELECTION, -1);
        if (item.index != (unsigned)-1)
            FrameSendMsg(Child(page, CHILD_KEYS), CTL_LIST_MSG_GET_ITEM, &item, nullptr);
        ASSERT_TEXT(item.index != (unsigned)-1, "item.index != CTL_LIST_INDEX_NULL");
        ASSERT_TEXT(item.user < PREF_KEYS, "(unsigned)item.param < arrsize(s_keys)");
        s_keys[item.user] = item.user;
        FrameSendMsg(Child(page, CHILD_KEYS), CTL_LIST_MSG_REMOVE_ROW, (void*)(uintptr_t)item.index, nullptr);
        FrameEnable(Child(page, CHILD_REMOVE), false);
        Commit(page, s_currKey);
        break;
    }
    case CHILD_DEFAULTS:
    case CHILD_REVERT:
        if (code != CTL_BTN_NOTIFY_CLICKED)
            break;
        // Both buttons replace the whole table and differ only in its source. s_keysSaved is not
        // touched, so Revert can also undo Defaults.
        memcpy(s_keys, n.childId == CHILD_DEFAULTS ? ConstKeyGetDefaultBindings() : s_keysSaved, sizeof(s_keys));
        FillBoundKeys(page);
        Commit(page, s_currKey);
        break;
    default: break;
    }
}

// y grows upwards. The right-hand column is stacked from the bottom, its label hangs from the top,
// and the key list gets the height between. On the left the action list likewise fills the space
// between its label and the description.
void Layout(FrameId page, const FrameMsgLayout& msg) {
    const FrameRect& c = msg.client;
    const float line = FrameGetStyleFontHeight(0);
    const float width = c.x1 - c.x0;
    float top = c.y1;
    auto place = [](FrameId id, float x, float y, float w, float h) { FrameSetRect(id, {x, y}, {w > 0 ? w : 0, h > 0 ? h : 0}); };
    auto height = [&](unsigned child, float w) { return FrameMeasure(Child(page, child), {w, 0}).y; };
    const float headerHeight = height(CHILD_HEADER, width);
    place(Child(page, CHILD_HEADER), c.x0, top - headerHeight, width, headerHeight);
    top -= headerHeight + line;

    // At least 162 wide, and wider when one of the three texts needs it: a label measuring 200
    // makes the column 200.
    float column = 162;
    for (unsigned child : {CHILD_KEYS_LABEL, CHILD_CAPTURED, CHILD_BOX_LABEL}) {
        const float w = FrameMeasureUnbounded(Child(page, child)).x;
        column = w > column ? w : column;
    }
    const float cx = c.x1 - column;
    float y = top - height(CHILD_KEYS_LABEL, column);
    place(Child(page, CHILD_KEYS_LABEL), cx, y, column, top - y);
    float bottom = c.y0;
    const float buttonHeight = FrameMeasure(Child(page, CHILD_ASSIGN), {130, 0}).y;
    for (unsigned child : {CHILD_REVERT, CHILD_DEFAULTS}) {
        place(Child(page, child), cx, bottom, 130, buttonHeight);
        bottom += buttonHeight;
    }
    bottom += line / 2;
    for (unsigned child : {CHILD_REMOVE, CHILD_ASSIGN}) {
        place(Child(page, child), cx, bottom, 130, buttonHeight);
        bottom += buttonHeight;
    }
    // Goes with stack below, entry by entry, from the bottom up. The captured-key text gets a
    // fixed 2.5 lines instead of its measured height.
    const float heights[] = {2.5f * line, height(CHILD_BOX, column), height(CHILD_BOX_LABEL, column)};
    const unsigned stack[] = {CHILD_CAPTURED, CHILD_BOX, CHILD_BOX_LABEL};
    for (unsigned i = 0; i < 3; ++i) {
        bottom += line / 2;
        place(Child(page, stack[i]), cx, bottom, column, heights[i]);
        bottom += heights[i];
    }
    place(Child(page, CHILD_KEYS), cx, bottom, column, y - bottom);

    const float restWidth = width - column - line;
    const float labelHeight = height(CHILD_ACTIONS_LABEL, restWidth);
    place(Child(page, CHILD_ACTIONS_LABEL), c.x0, top - labelHeight, restWidth, labelHeight);
    const float descriptionHeight = 4.5f * line;
    place(Child(page, CHILD_DESCRIPTION), c.x0, c.y0, restWidth, descriptionHeight);
    const float listBottom = c.y0 + descriptionHeight + line;
    place(Child(page, CHILD_ACTIONS), c.x0, listBottom, restWidth, top - labelHeight - listBottom);
}

}  // namespace

int DlgKeyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        // The tables and the selection are file statics, so two pages at once would overwrite each
        // other's state.
        ASSERT_TEXT(!s_instance++, "!s_instance++");
        Create(id);
        return result;
    }
    case FRAME_MSG_DESTROY: ASSERT_TEXT(!--s_instance, "!--s_instance"); break;
    case FRAME_MSG_CHILD_NOTIFY: OnChildNotify(id, *(const FrameMsgNotify*)p1); break;
    case FRAME_MSG_LAYOUT: Layout(id, *(const FrameMsgLayout*)p1); return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// The key box: a game edit field that shows the name of the last key pressed
// in it and tells its parent the key.
int DlgKeyCaptureProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiCtlEditProc; return 0;
    case FRAME_MSG_FOCUS: {
        const bool gained = p1 != nullptr;
        if (gained) {
            // These keys are claimed while the box has the focus. The branch for losing it has to
            // release the same keys with the same flags, or some would stay claimed.
            FrameRegisterKey(id, KEY_ESCAPE, FRAME_KEY_PRECEDENCE);
            for (unsigned key = 32; key <= 43; ++key)
                FrameRegisterKey(id, key, FRAME_KEY_ANY_MODIFIERS);
        } else {
            FrameUnregisterKey(id, KEY_ESCAPE, FRAME_KEY_PRECEDENCE);
            for (unsigned key = 32; key <= 43; ++key)
                FrameUnregisterKey(id, key, FRAME_KEY_ANY_MODIFIERS);
        }
        break;
    }
    // Swallowed so that a typed character does not land in the field beside the key's name.
    case FRAME_MSG_CHAR: return 0;
    case FRAME_MSG_KEY_DOWN: {
        const unsigned key = ((const FrameMsgKey*)p1)->key;
        const bool empty = CtlEditGetTextLength(id) == 0;
        // In an empty box Escape, Tab and Enter are captured like other keys. Once the box shows a
        // name they go to the base class instead, so binding one of them takes an empty box.
        if ((key == KEY_ESCAPE || key == KEY_TAB || key == KEY_ENTER) && !empty)
            break;
        if (key == KEY_UNUSABLE)
            return 0;
        // Backspace clears a filled box and withdraws the key from the parent; in an empty box it
        // is captured itself.
        if (key == KEY_BACKSPACE && !empty) {
            CtlEditSetText(id, L"");
            FrameNotify(id, NOTIFY_KEY, KEY_NONE, nullptr);
            return 0;
        }
        // The name is coded text, so it is requested here and put in the box when
        // FRAME_MSG_TEXT_READY brings it. The parent is told the key without waiting for that.
        FrameRequestText(id, KeyName(key), 0);
        FrameNotify(id, NOTIFY_KEY, key, nullptr);
        return 0;
    }
    case FRAME_MSG_TEXT_READY: CtlEditSetText(id, ((const FrameMsgTextReady*)p1)->text); return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
