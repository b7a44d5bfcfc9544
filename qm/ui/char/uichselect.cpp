// The character select screen: builds the slot list from the account's
// characters, shows it in the card selector in the chosen order, keeps the
// selection and its info panel, opens the delete and rename dialogs, and on
// Play makes the character current with the services before it tells the
// scene to play.
#include "qm/ui/char/uichselect.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/text/coded.h"
#include "engine/text/text.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/pref/pref.h"
#include "qm/ui/char/uichdlg.h"
#include "qm/ui/char/uichinfo.h"
#include "qm/ui/char/uichint.h"
#include "qm/ui/char/uichmodel.h"
#include "qm/ui/char/uichselector.h"
#include "qm/ui/char/uichslots.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uidlgnet.h"
#include "qm/ui/ui.h"
#include "qm/ui/uigame.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Capacity of selectedChar in characters, terminator included; Populate's temporary copy uses the
// same size.
const unsigned SELECTED_CHARS = 64;
const unsigned TEXT_TITLE = 452, TEXT_PLAY = 451, TEXT_CREATE = 447, TEXT_DELETE = 448, TEXT_LOGOUT = 450;
const unsigned TEXT_EDIT_ACCOUNT = 449, TEXT_RENAME = 87533, TEXT_STORE = 97099;
const unsigned TEXT_SLOT_COUNT = 41843;
const unsigned CLICK_SOUND_FILE = 175328;
const unsigned URL_STORE = 48;
const unsigned RESULT_ACCOUNT_DATA = 20;  // beside NETCLI_RESULT_ACCOUNT_FLAGS: both refresh
const unsigned TERRITORY_OFFERS_LAST = 3;  // territories 0-3 are offered the store
const unsigned DIALOG_STYLE = FRAME_STYLE_MODAL | FRAME_STYLE_POPUP;
const unsigned SORT_STYLE = 0x300;
const float FADE_SECONDS = 0.25f, HOVER_FADE_SECONDS = 0.5f;
// The info panel's frame: art above and below it.
const unsigned INFO_ART = 296984;
const Coord2u INFO_ART_SIZE = {128, 128};
// Half goes above the panel and half below, so 36 adds 18 units on each side.
const float INFO_ART_EXTRA_HEIGHT = 36;
const unsigned INFO_ART_LAYER = 1, INFO_ART_FLAGS = 18;

// One row per button: the child code, the frame name, the caption's text id and the creation
// style.
struct Button {
    unsigned code;
    const wchar_t* name;
    unsigned textId;
    unsigned style;
};
// Play and Create each have a second button for the state without a selection. UpdateButtons shows
// one of each pair, and DEFAULT_FORM gives both of a pair the same place.
const Button BUTTONS[] = {
    {UI_CHAR_SELECT_CHILD_PLAY, L"Play", TEXT_PLAY, 0x620000},
    {UI_CHAR_SELECT_CHILD_CREATE, L"CharCreate", TEXT_CREATE, 0x220000},
    {UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR, L"PlayNoChar", TEXT_PLAY, 0x220000},
    {UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR, L"CharCreateNoChar", TEXT_CREATE, 0x620000},
    {UI_CHAR_SELECT_CHILD_DELETE, L"CharDelete", TEXT_DELETE, 0x220002},
    {UI_CHAR_SELECT_CHILD_LOGOUT, L"Logout", TEXT_LOGOUT, 0x222000},
    {UI_CHAR_SELECT_CHILD_EDIT_ACCOUNT, L"EditAcct", TEXT_EDIT_ACCOUNT, 0x220000},
    {UI_CHAR_SELECT_CHILD_RENAME, L"CharRename", TEXT_RENAME, 0x220002},
    {UI_CHAR_SELECT_CHILD_STORE, L"Store", TEXT_STORE, 0x220000},
};

// The screen's default form on the 800 x 600 layout: the cards across the
// lower part, the info panel at the left, the lists and the store's offer
// at the right, the actions along the bottom.
const unsigned TL = FRAME_FORM_LEFT | FRAME_FORM_TOP;
const unsigned TR = FRAME_FORM_RIGHT | FRAME_FORM_TOP;
const unsigned BL = FRAME_FORM_LEFT | FRAME_FORM_BOTTOM;
const unsigned BR = FRAME_FORM_RIGHT | FRAME_FORM_BOTTOM;
const unsigned WIDE = FRAME_FORM_LEFT | FRAME_FORM_RIGHT | FRAME_FORM_BOTTOM;
// A row holds the child code, x, y, width, height and the edges it is tied to. The store button
// ends at 665 + 115 = 780, 20 units from the right edge of 800. The dialogs have no edges and are
// centred across: (800 - 450) / 2 = 175 for the rename dialogs.
const FrameFormControl DEFAULT_FORM[] = {
    {UI_CHAR_SELECT_CHILD_TITLE, 20, 20, 300, 30, TL, 0, 0},
    {UI_CHAR_SELECT_CHILD_INFO, 20, 70, 256, 140, TL, 0, 0},
    {UI_CHAR_SELECT_CHILD_HOVER, 20, 250, 256, 60, TL, 0, 0},
    {UI_CHAR_SELECT_CHILD_HOVER_OPEN, 20, 250, 256, 200, TL, 0, 0},
    {UI_CHAR_SELECT_CHILD_SORT, 540, 20, 240, 24, TR, 0, 0},
    {UI_CHAR_SELECT_CHILD_SLOT_COUNT, 540, 50, 240, 20, TR, 0, 0},
    {UI_CHAR_SELECT_CHILD_STATUS, 540, 76, 240, 24, TR, 0, 0},
    {UI_CHAR_SELECT_CHILD_PURCHASE, 560, 110, 220, 200, TR, 0, 0},
    {UI_CHAR_SELECT_CHILD_STORE, 665, 315, 115, 30, TR, 0, 0},
    {UI_CHAR_SELECT_CHILD_SELECTOR, 0, 350, 800, 190, WIDE, 0, 0},
    {UI_CHAR_SELECT_CHILD_EDIT_ACCOUNT, 20, 550, 115, 30, BL, 0, 0},
    {UI_CHAR_SELECT_CHILD_DELETE, 145, 550, 115, 30, BL, 0, 0},
    {UI_CHAR_SELECT_CHILD_RENAME, 270, 550, 115, 30, BL, 0, 0},
    {UI_CHAR_SELECT_CHILD_PLAY, 395, 550, 115, 30, BL, 0, 0},
    {UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR, 395, 550, 115, 30, BL, 0, 0},
    {UI_CHAR_SELECT_CHILD_CREATE, 520, 550, 115, 30, BL, 0, 0},
    {UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR, 520, 550, 115, 30, BL, 0, 0},
    {UI_CHAR_SELECT_CHILD_LOGOUT, 665, 550, 115, 30, BR, 0, 0},
    {UI_CHAR_SELECT_CHILD_DELETE_DIALOG, 250, 200, 300, 150, 0, 0, 0},
    {UI_CHAR_SELECT_CHILD_RENAME_DIALOG, 175, 60, 450, 420, 0, 0, 0},
    {UI_CHAR_SELECT_CHILD_PAID_RENAME_DIALOG, 175, 10, 450, 580, 0, 0, 0},
};

// The state of one screen, alive from its create message to its destroy message. dialogName points
// into selectedChar of the same object, so a copied or moved object would still refer to the old
// buffer.
struct CharSelect {
    // Compared with slotCount to decide whether another character can be created.
    unsigned charCount = 0;
    // Holds ~0u until the hover badge reports its first count.
    unsigned hoverCount = ~0u;
    // The last offer value received, 0 before that. The store button and UI_MSG_PURCHASE_QUERY
    // both hand it on.
    unsigned purchaseValue = 0;
    // An empty string means that no character is selected; the buttons and the info panel depend
    // on this.
    wchar_t selectedChar[SELECTED_CHARS] = {};
    // The card index remembered for UI_CHAR_SELECT_MSG_GET_INDEX, and the fallback when the
    // selector reports no selection.
    unsigned selectedIndex = 0;
    // The number of slots last handed to the scene and the selector; Refresh adds cards from here
    // upward.
    unsigned slotCount = 0;
    unsigned sortOrder = 0;
    UiCharNameRef dialogName = {selectedChar, 0};  // the dialogs' create parameter
};

// The frame's parameter word holds the state's address. It is set by the create message and
// cleared by the destroy message, so a call outside that span trips the assert.
CharSelect* State(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "state");
    return (CharSelect*)*hdr->param;
}

FrameId Child(FrameId screen, unsigned code) {
    return FrameGetChild(screen, code);
}

// Populate and the selection code cannot work without the selector, so its absence is asserted
// here, unlike the optional children that other helpers pass over.
FrameId Selector(FrameId screen) {
    const FrameId selector = Child(screen, UI_CHAR_SELECT_CHILD_SELECTOR);
    ASSERT_TEXT(selector, "selector");
    return selector;
}

void Raise(FrameId screen, unsigned code, uintptr_t param) {
    FrameNotify(screen, code, param, nullptr);
}

// A child that does not exist is passed over, such as the info panel before the first character
// has been shown.
void Fade(FrameId screen, unsigned code, float from, float to, float seconds, unsigned flags) {
    if (const FrameId child = Child(screen, code))
        FrameFadeOpacity(child, from, to, seconds, flags);
}

unsigned SelectorIndex(FrameId screen, unsigned fallback) {
    // The index starts at -1, so both an unanswered message and an empty selection lead to the
    // fallback.
    int32_t index = -1;
    FrameSendMsg(Selector(screen), UI_CHAR_SELECTOR_MSG_GET_SELECTED, nullptr, &index);
    return index < 0 ? fallback : (unsigned)index;
}

void ShowEnable(FrameId screen, unsigned code, bool shown, bool enabled) {
    if (const FrameId child = Child(screen, code)) {
        FrameShow(child, shown);
        FrameEnable(child, enabled);
    }
}

void Enable(FrameId screen, unsigned code, bool enabled) {
    if (const FrameId child = Child(screen, code))
        FrameEnable(child, enabled);
}

// Reads the screen's enabled state, so it has to run again after a change to it, to the selection,
// to the counts or to the rename credits.
void UpdateButtons(FrameId screen, const CharSelect& s) {
    const bool e = FrameIsEnabled(screen);
    const bool selected = s.selectedChar[0] != 0;
    // With 3 characters in 4 slots Create is enabled; with 4 in 4 it stays visible but disabled.
    const bool create = e && s.charCount < s.slotCount;
    ShowEnable(screen, UI_CHAR_SELECT_CHILD_PLAY, selected, e && selected);
    ShowEnable(screen, UI_CHAR_SELECT_CHILD_CREATE, selected, create);
    // This button is shown while nothing is selected, the very state that disables it, so it holds
    // Play's place without taking clicks.
    ShowEnable(screen, UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR, !selected, e && selected);
    ShowEnable(screen, UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR, !selected, create);
    Enable(screen, UI_CHAR_SELECT_CHILD_DELETE, e && s.charCount && selected);
    // A button without credits stands invisible: it must not take a click either.
    Enable(screen, UI_CHAR_SELECT_CHILD_RENAME, e && s.charCount && selected && UiCharAccountRenameCredits() != 0);
    Enable(screen, UI_CHAR_SELECT_CHILD_EDIT_ACCOUNT, e);
    Enable(screen, UI_CHAR_SELECT_CHILD_LOGOUT, e);
    Enable(screen, UI_CHAR_SELECT_CHILD_STATUS, e && selected);
}

// Sets the opacity and then the enabled state from the same credit count, so that a button faded
// to 0 is also disabled.
void UpdateRenameButton(FrameId screen, const CharSelect& s) {
    const FrameId rename = Child(screen, UI_CHAR_SELECT_CHILD_RENAME);
    if (!rename)
        return;
    FrameSetOpacity(rename, UiCharAccountRenameCredits() ? 1.0f : 0.0f);
    UpdateButtons(screen, s);
}

void UpdateSlotCount(FrameId screen, const CharSelect& s) {
    // The slots are the first number and the characters the second: 3 characters in 4 slots pass
    // 4, then 3.
    const TextParam params[] = {{TEXT_PARAM_NUM1, s.slotCount}, {TEXT_PARAM_NUM1 + 1, s.charCount}, {}};
    CtlTextSetCodedText(Child(screen, UI_CHAR_SELECT_CHILD_SLOT_COUNT), TextEncodeParams(TEXT_SLOT_COUNT, params));
}

// The info panel's frame art, pushed on it.
int InfoFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        // The art is added again when its own layer has to be rebuilt. For layer 1 the mask is 1
        // << 1, which is 2.
        if (build.invalidLayers & (1u << INFO_ART_LAYER)) {
            // The art reaches beyond the panel's own rectangle: a frame from y 70 to 210 gets art
            // from 52 to 228.
            const FrameRect rect = {build.frame.x0, build.frame.y0 - INFO_ART_EXTRA_HEIGHT / 2, build.frame.x1,
                                    build.frame.y1 + INFO_ART_EXTRA_HEIGHT / 2};
            const FrameArtRegion region = {{0, 0}, INFO_ART_SIZE, GR_TEXOP_BLEND_ALPHA, INFO_ART_FLAGS};
            FrameAddArtFile(hdr->frameId, rect, UiArtPath(INFO_ART).path, INFO_ART_SIZE, region, INFO_ART_LAYER);
        }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// The first call creates the panel and pushes the frame art on it. Later calls find the panel,
// send it the new name and fade it in again, so the class is pushed once per panel.
void ShowInfo(FrameId screen, const wchar_t name[]) {
    if (const FrameId info = Child(screen, UI_CHAR_SELECT_CHILD_INFO)) {
        FrameSendMsg(info, UI_CHAR_INFO_MSG_SHOW, (void*)name, nullptr);
        FrameFadeOpacity(info, 0, 1, FADE_SECONDS, 0);
        return;
    }
    const FrameId info = FrameCreate(screen, 0, UI_CHAR_SELECT_CHILD_INFO, UiCharInfoProc, (uintptr_t)name, L"Info");
    // The form is applied after the creation so that the new child gets its place.
    FrameApplyForm(screen, L"UiCharSelect");
    FramePushClass(info, InfoFrameProc, 0);
    FrameSetDepthLayer(info, 1);
    FrameFadeOpacity(info, 0, 1, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
}

// The panel is faded out but not destroyed, so ShowInfo can use it again.
void HideInfo(FrameId screen) {
    Fade(screen, UI_CHAR_SELECT_CHILD_INFO, 1, 0, FADE_SECONDS, 0);
}

// The common path for changing the selection: it updates the state, the info panel, the buttons,
// the scene and the selector together. A null or empty name clears the selection. Passing notify
// as false skips the scene, as when the scene itself sent the name.
void SetSelected(FrameId screen, CharSelect* s, const wchar_t* name, bool notify) {
    StrCopy(s->selectedChar, name ? name : L"", SELECTED_CHARS);
    if (s->selectedChar[0])
        ShowInfo(screen, s->selectedChar);
    else
        HideInfo(screen);
    UpdateButtons(screen, *s);
    // The scene gets null and not an empty string when nothing is selected. The pointer leads into
    // the screen's state, which the next selection overwrites.
    if (notify)
        Raise(screen, UI_CHAR_SELECT_NOTIFY_SELECTED, (uintptr_t)(s->selectedChar[0] ? s->selectedChar : nullptr));
    FrameSendMsg(Selector(screen), UI_CHAR_SELECTOR_MSG_SELECT, s->selectedChar[0] ? s->selectedChar : nullptr,
                 nullptr);
}

// Capped as the slot list is (UiCharSlotsBuild logs the cut).
unsigned SlotCount() {
    return std::min(UI_CHAR_SLOT_BASE + NetCliGetAccountItemCount(NETCLI_ACCOUNT_ITEM_SLOTS), UI_CHAR_SLOTS_MAX);
}

// The slot list: the account's records until the first index without one,
// appended to the list given.
unsigned BuildList(TArray<UiCharSlot>* list, unsigned slotCount) {
    TArray<NetCliCharacter> records;
    NetCliCharacter record;
    for (unsigned n = 0; NetCliGetCharacterByIndex(n, &record); ++n)
        records.Add(record);
    // Callers keep the returned number as charCount, while the list itself also receives the slots
    // without a character.
    return UiCharSlotsBuild(list, records.Count(), records.Ptr(), slotCount);
}

TArray<uint8_t> StoredOrder() {
    TArray<uint8_t> order;
    UiCharSlotsOrderFromText(PrefGetString(PREF_STRING_SLOT_ORDER), &order);
    return order;
}

// The reverse of StoredOrder: the list becomes order bytes, the bytes become text, and the text
// goes into the preference.
void SaveOrder(const TArray<UiCharSlot>& list) {
    TArray<uint8_t> order;
    UiCharSlotsSaveOrder(list, &order);
    TArray<wchar_t> text;
    UiCharSlotsOrderToText(order, &text);
    PrefSetString(PREF_STRING_SLOT_ORDER, text.Ptr());
}

// Refills the scene and the selector from the account's records. It runs at creation, after a
// change of sort order, after a deletion and when a character summary arrives.
void Populate(FrameId screen, CharSelect* s, unsigned sortOrder) {
    s->sortOrder = sortOrder;
    s->slotCount = SlotCount();
    TArray<UiCharSlot> list;
    s->charCount = BuildList(&list, s->slotCount);
    LogPrintf(LOG_INFO, "CharSelect: %u characters in %u slots, order %u", s->charCount, s->slotCount, sortOrder);
    UpdateSlotCount(screen, *s);
    // UI_CHAR_SORT_NAME has no branch, because the list then stays in the order in which it was
    // built.
    if (sortOrder == UI_CHAR_SORT_PVP) {
        UiCharSlotsSort(&list, sortOrder);
    } else if (sortOrder != UI_CHAR_SORT_NAME) {
        const TArray<uint8_t> order = StoredOrder();
        // When the stored order does not apply as it stands, the resulting order is stored at
        // once. This comes before the sort, while the list still has the order that the stored
        // bytes follow.
        if (!UiCharSlotsApplyOrder(&list, order.Count(), order.Ptr()))
            SaveOrder(list);
        UiCharSlotsSort(&list, UI_CHAR_SORT_CUSTOM);
    }
    // The scene and the selector are emptied here and filled slot by slot in the loop below, so
    // that both hold the same slots in the same sequence.
    Raise(screen, UI_CHAR_SELECT_NOTIFY_REMOVE_ALL, 0);
    FrameSendMsg(Selector(screen), UI_CHAR_SELECTOR_MSG_CLEAR, nullptr, nullptr);
    for (const UiCharSlot& slot : list) {
        // A slot without a name is sent with neither record nor model, which marks it as empty.
        UiCharSlotAdd add = {};
        if (slot.record.name[0]) {
            add = {&slot.record, UiCharModelCreate()};
            // This reference covers the two calls below and is released after them. The record
            // pointer leads into the local list, so it too is good for this pass but not beyond
            // Populate.
            UiCharModelAddRef(add.model);
        }
        Raise(screen, UI_CHAR_SELECT_NOTIFY_ADD_SLOT, (uintptr_t)&add);
        FrameSendMsg(Selector(screen), UI_CHAR_SELECTOR_MSG_ADD, &add, nullptr);
        if (add.model)
            UiCharModelRelease(add.model);
    }
    if (s->selectedChar[0]) {
        // SetSelected writes into selectedChar, so it is given a separate copy and not its own
        // destination as the source.
        wchar_t name[SELECTED_CHARS];
        StrCopy(name, s->selectedChar, SELECTED_CHARS);
        SetSelected(screen, s, name, true);
    } else {
        // The character the services hold as current, when the account lists
        // it and it is not marked (a name from the command line may be neither).
        wchar_t name[NETCLI_NAME_CHARS] = {};
        uint8_t guid[NETCLI_GUID_BYTES];
        NetCliGetCurrentCharacter(name, guid);
        NetCliCharacter current;
        const bool listed = name[0] && NetCliGetCharacter(name, &current) && !current.deleted;
        SetSelected(screen, s, listed ? name : nullptr, true);
    }
    // Read after the selection has been sent, since the refill may have moved the character to
    // another card. It becomes 0 when no card is selected.
    s->selectedIndex = SelectorIndex(screen, 0);
}

// The status to play with: the data word of the list's selection.
uint32_t StatusOverride(FrameId screen) {
    const FrameId list = Child(screen, UI_CHAR_SELECT_CHILD_STATUS);
    if (!list)
        return UI_CHAR_STATUS_LIST[0].status;
    // The item's data word counts, not its index: index 1 gives status 3. An index outside the
    // list, or a missing list, falls back to the first entry, whose status is 1.
    const unsigned selection = CtlDropListGetSelection(list);
    return selection < UI_CHAR_STATUS_ENTRIES ? CtlDropListGetItemData(list, selection) : UI_CHAR_STATUS_LIST[0].status;
}

// The play record is built on the stack and is valid while the notification runs; the scene must
// copy what it keeps.
void RaisePlay(FrameId screen, const NetCliCharacter& record) {
    UiCharSelectPlayInfo info = {};
    memcpy(info.key, record.guid, sizeof(info.key));
    StrCopy(info.name, record.name, NETCLI_NAME_CHARS);
    // The byte count is cut to the size of the destination, and the copy below uses that reduced
    // count, so a longer summary cannot run past the buffer.
    info.summaryBytes = record.summaryBytes < sizeof(info.summary) ? record.summaryBytes : sizeof(info.summary);
    memcpy(info.summary, record.summary, info.summaryBytes);
    info.statusOverride = StatusOverride(screen);
    Raise(screen, UI_CHAR_SELECT_NOTIFY_PLAY, (uintptr_t)&info);
}

// kind is the result code of the request that failed, and code is its error. An older box is
// removed first because both use the same child code.
void ShowError(FrameId screen, unsigned kind, uint32_t code) {
    if (const FrameId old = Child(screen, UI_CHAR_SELECT_CHILD_ERROR))
        FrameDestroy(old);
    UiErrorRecord record = {};
    record.code = code;
    UiErrorBoxCreate(screen, UI_CHAR_SELECT_CHILD_ERROR, kind, &record);
}

// The dialog receives the address of dialogName, through which it reads the selected name. The
// form is applied once the dialog exists, which gives it its place on the screen.
FrameId OpenDialog(FrameId screen, CharSelect* s, unsigned code, FrameProc proc) {
    ASSERT_TEXT(s->selectedChar[0], "m_selectedChar[0]");
    const FrameId dialog = FrameCreate(screen, DIALOG_STYLE, code, proc, (uintptr_t)&s->dialogName);
    FramePushClass(dialog, UiCtlDlgProc, 0);
    FrameApplyForm(screen, L"UiCharSelect");
    return dialog;
}

// A name the account does not know ends here without a message. Otherwise the record's value
// decides: rename required opens the dialog, another nonzero value shows an error, and zero goes
// on to play.
void Play(FrameId screen, CharSelect* s) {
    ASSERT_TEXT(s->selectedChar[0], "m_selectedChar[0]");
    NetCliCharacter record;
    if (!NetCliGetCharacter(s->selectedChar, &record))
        return;
    ASSERT_TEXT(!StrCmp(s->selectedChar, record.name), "!StrCmp(characterName, characterInfo.characterName)");
    if (record.value == UI_CHAR_STATUS_RENAME_REQUIRED) {
        // Play ends here: OnRenamed updates the names but does not take it up again.
        OpenDialog(screen, s, UI_CHAR_SELECT_CHILD_RENAME_DIALOG, UiCharRenameDlgProc);
        return;
    }
    if (record.value) {
        if (const FrameId old = Child(screen, UI_CHAR_SELECT_CHILD_ERROR))
            FrameDestroy(old);
        UiErrorBoxCreateCode(screen, UI_CHAR_SELECT_CHILD_ERROR, record.value);
        return;
    }
    wchar_t current[NETCLI_NAME_CHARS] = {};
    uint8_t guid[NETCLI_GUID_BYTES];
    NetCliGetCurrentCharacter(current, guid);
    // The services already hold this character as current, so no request or wait is needed and the
    // scene is told at once.
    if (!StrCmp(current, record.name)) {
        RaisePlay(screen, record);
        return;
    }
    // The screen is blocked and the wait dialog stands before the request goes out. OnPlayResult
    // undoes both through EndRequest.
    FrameEnable(screen, false);
    FrameCreate(screen, 0, UI_CHAR_SELECT_CHILD_PLAY_WAIT, DlgNetCancelProc, 0);
    uint32_t words[2] = {0, 0};
    FrameBroadcast(UI_MSG_CHARACTER_PLAY, words, sizeof(words));
    NetCliSelectCharacter(record.name);
}

// The wait dialog of a request goes, and the screen is usable again.
void EndRequest(FrameId screen, CharSelect* s, unsigned waitCode) {
    if (const FrameId wait = Child(screen, waitCode))
        FrameDestroy(wait);
    // UpdateButtons reads the enabled state, so the screen is enabled before it runs.
    FrameEnable(screen, true);
    UpdateButtons(screen, *s);
}

void OnPlayResult(FrameId screen, CharSelect* s, const FrameMsgEvent& event) {
    // The wait ends before the record is read, so that an unreadable answer does not leave the
    // screen blocked.
    EndRequest(screen, s, UI_CHAR_SELECT_CHILD_PLAY_WAIT);
    NetCliSelectResult result;
    if (!UiCharEventRecord(event, &result))
        return;
    if (result.error == NETCLI_ERROR_NONE) {
        // The record is fetched again, so the scene gets the account's present data and not what
        // Play saw before the request. A selection cleared in the meantime starts nothing.
        NetCliCharacter record;
        if (s->selectedChar[0] && NetCliGetCharacter(s->selectedChar, &record))
            RaisePlay(screen, record);
    } else if (result.error != NETCLI_ERROR_CANCELLED) {
        ShowError(screen, NETCLI_RESULT_SELECT_CHARACTER, result.error);
    }
}

// The character was deleted with the services: its slot goes, and the
// stored order keeps the others where the player put them.
void RemoveChar(FrameId screen, CharSelect* s, const wchar_t name[]) {
    ASSERT_TEXT(s->charCount, "m_charCount");
    Raise(screen, UI_CHAR_SELECT_NOTIFY_REMOVE, (uintptr_t)name);
    // The scene may have destroyed the screen while handling the notification. The state is freed
    // with the screen, so s must not be touched then. The same holds after the message to the
    // selector.
    if (!FrameIsValid(screen))
        return;
    FrameSendMsg(Selector(screen), UI_CHAR_SELECTOR_MSG_REMOVE, (void*)name, nullptr);
    if (!FrameIsValid(screen))
        return;
    // Cleared before the refill, because Populate would otherwise select the deleted name again.
    s->selectedChar[0] = 0;
    UpdateButtons(screen, *s);
    HideInfo(screen);
    // The deleted character stands first, as it did in the name order the
    // stored bytes follow; its own record no longer counts.
    TArray<UiCharSlot> list;
    // The stored bytes still include the deleted character. If A, B and C were stored and A is
    // deleted, applying the bytes without A would give A's place to B and B's to C.
    UiCharSlot* deleted = list.Add();
    memset(&deleted->record, 0, sizeof(deleted->record));
    StrCopy(deleted->record.name, name, NETCLI_NAME_CHARS);
    deleted->position = -1;
    s->charCount = BuildList(&list, s->slotCount);
    const TArray<uint8_t> order = StoredOrder();
    UiCharSlotsApplyOrder(&list, order.Count(), order.Ptr());
    for (unsigned i = 0; i < list.Count(); ++i) {
        if (!StrCmp(list[i].record.name, name)) {
            list.RemoveAt(i);
            break;
        }
    }
    // Saved before Populate, which reads the order back from the preference.
    SaveOrder(list);
    s->charCount -= 1;
    // With no character left, the scene is sent to character creation with slot index 0. Populate
    // still runs afterwards and shows the empty slots.
    if (!s->charCount) {
        s->selectedChar[0] = 0;
        FrameSendMsg(Selector(screen), UI_CHAR_SELECTOR_MSG_SELECT, nullptr, nullptr);
        Raise(screen, UI_CHAR_SELECT_NOTIFY_CREATE, 0);
    }
    Populate(screen, s, s->sortOrder);
}

void OnDeleteResult(FrameId screen, CharSelect* s, const FrameMsgEvent& event) {
    EndRequest(screen, s, UI_CHAR_SELECT_CHILD_DELETE_WAIT);
    NetCliCharNameResult result;
    if (!UiCharEventRecord(event, &result))
        return;
    // The name comes out of an event record, so it is terminated here before string functions read
    // it.
    result.name[NETCLI_NAME_CHARS - 1] = 0;
    if (result.error == NETCLI_ERROR_NONE)
        RemoveChar(screen, s, result.name);
    else if (result.error != NETCLI_ERROR_CANCELLED)
        ShowError(screen, NETCLI_RESULT_DELETE_CHARACTER, result.error);
}

// The first offer creates the banner and later ones update it. The value is also kept in the state
// for the store button and the purchase query.
void OnPurchaseOffer(FrameId screen, CharSelect* s, const FrameMsgEvent& event) {
    NetCliResultValue offer;
    if (!UiCharEventRecord(event, &offer))
        return;
    s->purchaseValue = offer.value;
    FrameId banner = Child(screen, UI_CHAR_SELECT_CHILD_PURCHASE);
    if (!banner)
        banner = FrameCreate(screen, 0, UI_CHAR_SELECT_CHILD_PURCHASE, UiCharPurchaseProc, 0, L"Purchase");
    FrameSendMsg(banner, UI_CHAR_PURCHASE_MSG_OFFER, (void*)(uintptr_t)offer.value, nullptr);
    FrameApplyForm(screen, L"UiCharSelect");
}

FrameId CreateTitle(FrameId screen) {
    const FrameId title =
        FrameCreate(screen, 0x24000, UI_CHAR_SELECT_CHILD_TITLE, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_TITLE), L"Title");
    FrameSetDepthLayer(title, 1);
    return title;
}

// Takes over changed account data without rebuilding the character cards, so the selection stays.
void Refresh(FrameId screen, CharSelect* s) {
    if (const FrameId title = Child(screen, UI_CHAR_SELECT_CHILD_TITLE))
        FrameDestroy(title);
    CreateTitle(screen);
    FrameApplyForm(screen, L"UiCharSelect");
    const unsigned slots = SlotCount();
    // Going from 5 slots to 7 adds two empty ones, for indices 5 and 6. An unchanged count adds
    // nothing.
    for (unsigned i = s->slotCount; i < slots; ++i) {
        const UiCharSlotAdd add = {};
        Raise(screen, UI_CHAR_SELECT_NOTIFY_ADD_SLOT, (uintptr_t)&add);
        FrameSendMsg(Selector(screen), UI_CHAR_SELECTOR_MSG_ADD, (void*)&add, nullptr);
    }
    s->slotCount = slots;
    UpdateRenameButton(screen, *s);
    UpdateSlotCount(screen, *s);
}

// Sends the click through the button itself, so an activated card takes the same route through
// OnChildNotify as a press on the button.
void Click(FrameId screen, unsigned code) {
    if (const FrameId button = Child(screen, code))
        FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
}

// The form's hover panel: a badge (3) counting what it has to show, which
// opens the panel (4).
void OnHover(FrameId screen, CharSelect* s, const FrameMsgNotify& n) {
    const float t = HOVER_FADE_SECONDS;
    if (n.childId == UI_CHAR_SELECT_CHILD_HOVER && n.notifyId == 6) {
        Fade(screen, UI_CHAR_SELECT_CHILD_HOVER_OPEN, 0, 1, t, FRAME_FADE_FOCUS);
        Fade(screen, UI_CHAR_SELECT_CHILD_HOVER, 1, 0, t, 0);
    } else if (n.childId == UI_CHAR_SELECT_CHILD_HOVER && n.notifyId == 7) {
        s->hoverCount = (unsigned)n.notifyParam;
        if (s->hoverCount)
            Fade(screen, UI_CHAR_SELECT_CHILD_HOVER, 0, 1, t, 0);
    } else if (n.childId == UI_CHAR_SELECT_CHILD_HOVER_OPEN && n.notifyId == 8) {
        // A nonzero parameter takes one item off the badge. From 2 the count falls to 1 and the
        // badge fades back in; from 1 it falls to 0 and the badge goes.
        if (n.notifyParam)
            --s->hoverCount;
        if (s->hoverCount)
            Fade(screen, UI_CHAR_SELECT_CHILD_HOVER, 0, 1, t, 0);
        else
            Fade(screen, UI_CHAR_SELECT_CHILD_HOVER, 1, 0, t, 0);
        Fade(screen, UI_CHAR_SELECT_CHILD_HOVER_OPEN, 1, 0, t, 0);
    }
}

// The character stays selected under its new name, so the scene gets the renamed notification and
// not a new selection. names belongs to the dialog that is still notifying, so it is used within
// this call.
void OnRenamed(FrameId screen, CharSelect* s, const UiCharRenamed& names) {
    HideInfo(screen);
    StrCopy(s->selectedChar, names.newName, SELECTED_CHARS);
    ShowInfo(screen, s->selectedChar);
    Raise(screen, UI_CHAR_SELECT_NOTIFY_RENAMED, (uintptr_t)&names);
    if (!FrameIsValid(screen))
        return;
    FrameSendMsg(Selector(screen), UI_CHAR_SELECTOR_MSG_RENAME, (void*)&names, nullptr);
    // A paid rename has used a credit by now, so the button's visibility is worked out again.
    UpdateRenameButton(screen, *s);
}

void OnChildNotify(FrameId screen, CharSelect* s, const FrameMsgNotify& n) {
    if (n.notifyId == CTL_BTN_NOTIFY_CLICKED && n.childId != UI_CHAR_SELECT_CHILD_TITLE)
        UiPlaySound(UiArtPath(CLICK_SOUND_FILE).path, false);
    const bool clicked = n.notifyId == CTL_BTN_NOTIFY_CLICKED;
    // Notification numbers have a meaning per child: 6 opens the hover panel when it comes from
    // the badge, confirms a deletion from the delete dialog and reports the new name from a rename
    // dialog.
    switch (n.childId) {
    case UI_CHAR_SELECT_CHILD_HOVER:
    case UI_CHAR_SELECT_CHILD_HOVER_OPEN: OnHover(screen, s, n); break;
    case UI_CHAR_SELECT_CHILD_LOGOUT:
        if (clicked)
            Raise(screen, UI_CHAR_SELECT_NOTIFY_LOGOUT, 0);
        break;
    case UI_CHAR_SELECT_CHILD_PLAY:
    case UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR:
        if (clicked)
            Play(screen, s);
        break;
    case UI_CHAR_SELECT_CHILD_PURCHASE:
        if (n.notifyId == UI_CHAR_PURCHASE_NOTIFY_CLICKED)
            UiOpenUrlId(URL_STORE);
        break;
    case UI_CHAR_SELECT_CHILD_CREATE:
    case UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR:
        if (clicked) {
            // The index is sent before the selection is cleared. If the selector reports none, the
            // last remembered index is used.
            Raise(screen, UI_CHAR_SELECT_NOTIFY_CREATE, SelectorIndex(screen, s->selectedIndex));
            s->selectedChar[0] = 0;
        }
        break;
    case UI_CHAR_SELECT_CHILD_DELETE:
        if (clicked)
            OpenDialog(screen, s, UI_CHAR_SELECT_CHILD_DELETE_DIALOG, UiCharDeleteDlgProc);
        break;
    case UI_CHAR_SELECT_CHILD_EDIT_ACCOUNT:
        if (clicked)
            Raise(screen, UI_CHAR_SELECT_NOTIFY_EDIT_ACCOUNT, 0);
        break;
    case UI_CHAR_SELECT_CHILD_STORE:
        if (clicked) {
            // The store's open argument, its offer flags (the account's
            // purchase offer) and no promotion page.
            const uint32_t open[3] = {0, s->purchaseValue, 0};
            Raise(screen, UI_CHAR_SELECT_NOTIFY_STORE, (uintptr_t)open);
        }
        break;
    case UI_CHAR_SELECT_CHILD_RENAME:
        if (clicked)
            OpenDialog(screen, s, UI_CHAR_SELECT_CHILD_PAID_RENAME_DIALOG, UiCharPaidRenameDlgProc);
        break;
    case UI_CHAR_SELECT_CHILD_DELETE_DIALOG:
    case UI_CHAR_SELECT_CHILD_PAID_RENAME_DIALOG:
    case UI_CHAR_SELECT_CHILD_RENAME_DIALOG:
        // A dialog holds the screen while it stands.
        if (n.notifyId == FRAME_NOTIFY_CREATED) {
            FrameEnable(screen, false);
        } else if (n.notifyId == FRAME_NOTIFY_DESTROYING) {
            // The request the dialog confirmed holds the screen until its answer.
            if (!Child(screen, UI_CHAR_SELECT_CHILD_DELETE_WAIT) && !Child(screen, UI_CHAR_SELECT_CHILD_PLAY_WAIT))
                FrameEnable(screen, true);
        } else if (n.notifyId == 6 && n.childId == UI_CHAR_SELECT_CHILD_DELETE_DIALOG) {
            ASSERT_TEXT(n.notifyParam, "characterName");
            // The wait dialog is in place before the delete dialog goes, so the destroying branch
            // above finds it and keeps the screen disabled until the answer.
            FrameEnable(screen, false);
            FrameCreate(screen, 0, UI_CHAR_SELECT_CHILD_DELETE_WAIT, DlgNetCancelProc, 0);
            NetCliDeleteCharacter((const wchar_t*)n.notifyParam);
        } else if (n.notifyId == 6 && n.notifyParam) {
            OnRenamed(screen, s, *(const UiCharRenamed*)n.notifyParam);
        }
        break;
    case UI_CHAR_SELECT_CHILD_SELECTOR:
        if (n.notifyId == UI_CHAR_SELECTOR_NOTIFY_CHOSEN && n.notifyParam) {
            // The choice is copied because SetSelected sends a message back to the selector that
            // raised it, and index and activate are still needed afterwards.
            const UiCharSelectorChoice choice = *(const UiCharSelectorChoice*)n.notifyParam;
            SetSelected(screen, s, choice.name, true);
            s->selectedIndex = choice.index < 0 ? 0 : (unsigned)choice.index;
            // Activation follows the selection, so Play works on the card just chosen. A card
            // without a name leads to Create.
            if (choice.activate)
                Click(screen, choice.name ? UI_CHAR_SELECT_CHILD_PLAY : UI_CHAR_SELECT_CHILD_CREATE);
        }
        break;
    case UI_CHAR_SELECT_CHILD_SORT:
        // A value outside the known orders is ignored. A valid one is stored as the preference
        // before the cards are refilled.
        if (n.notifyId == CTL_DROPLIST_NOTIFY_SELECTION && n.notifyParam < UI_CHAR_SORT_ORDERS) {
            PrefSetEnum(PREF_ENUM_CHAR_SORT_ORDER, (int)n.notifyParam);
            Populate(screen, s, (unsigned)n.notifyParam);
        }
        break;
    case UI_CHAR_SELECT_CHILD_DELETE_WAIT:
        // This asks for the cancellation but leaves the wait dialog standing. The result then ends
        // the wait, and NETCLI_ERROR_CANCELLED shows no error.
        if (n.notifyId == DLG_MSG_NOTIFY_CANCEL)
            NetCliCancel(NETCLI_CANCEL_DELETE_CHARACTER);
        break;
    case UI_CHAR_SELECT_CHILD_PLAY_WAIT:
        if (n.notifyId == DLG_MSG_NOTIFY_CANCEL)
            NetCliCancel(NETCLI_CANCEL_SELECT_CHARACTER);
        break;
    default: break;
    }
}

// Answers to the screen's requests arrive here as broadcast events; codes without a case are
// ignored.
void OnEvent(FrameId screen, CharSelect* s, const FrameMsgEvent& event) {
    switch (event.code) {
    case RESULT_ACCOUNT_DATA:
    case NETCLI_RESULT_ACCOUNT_FLAGS: Refresh(screen, s); break;
    case NETCLI_RESULT_DELETE_CHARACTER: OnDeleteResult(screen, s, event); break;
    case NETCLI_RESULT_SELECT_CHARACTER: OnPlayResult(screen, s, event); break;
    case NETCLI_RESULT_CHARACTER_SUMMARY: Populate(screen, s, s->sortOrder); break;
    case NETCLI_RESULT_REQUEST_35: OnPurchaseOffer(screen, s, event); break;
    default: break;
    }
}

// The controls are made before Populate, which sets the buttons, writes the slot count and asserts
// that the selector exists.
void Create(FrameId screen, CharSelect* s) {
    FrameSetMouseFlags(screen, 0, ~0u);
    CreateTitle(screen);
    for (const Button& b : BUTTONS) {
        const FrameId button = FrameCreate(screen, b.style, b.code, UiCtlBtnProc, 0, b.name);
        CtlBtnSetCodedText(button, TextEncodeId(b.textId));
    }
    const FrameId status = FrameCreate(screen, 0, UI_CHAR_SELECT_CHILD_STATUS, UiCtlDropListProc, 0, L"StatusOverride");
    // The status goes in as the item's data word, which StatusOverride reads back. Entry 0 is
    // preselected.
    for (const UiCharStatusEntry& entry : UI_CHAR_STATUS_LIST)
        CtlDropListAddItem(status, TextEncodeId(entry.textId), entry.status);
    CtlDropListSetSelection(status, 0);
    // Without credits the button starts disabled and is made transparent in zero seconds, so it
    // does not fade out before the player's eyes.
    if (!UiCharAccountRenameCredits()) {
        Enable(screen, UI_CHAR_SELECT_CHILD_RENAME, false);
        FrameFadeOpacity(Child(screen, UI_CHAR_SELECT_CHILD_RENAME), 0, 0, 0, FRAME_FADE_FROM_SOURCE);
    }
    const int territory = NetCliGetAccountTerritory();
    // The answer arrives as NETCLI_RESULT_REQUEST_35, and OnPurchaseOffer then creates the banner.
    // Outside territories 0 to 3 nothing is requested here.
    if (territory >= 0 && (unsigned)territory <= TERRITORY_OFFERS_LAST)
        NetCliRequest35();
    const FrameId selector = FrameCreate(screen, 0, UI_CHAR_SELECT_CHILD_SELECTOR, UiCharSelectorProc, 0, L"Selector");
    // The selector gets depth layer -1, the title and the info panel 1, and the sort list 2.
    FrameSetDepthLayer(selector, -1);
    const FrameId sort = FrameCreate(screen, SORT_STYLE, UI_CHAR_SELECT_CHILD_SORT, UiCharSortProc, 0, L"Sort");
    FrameSetDepthLayer(sort, 2);
    FrameCreate(screen, 0x4000, UI_CHAR_SELECT_CHILD_SLOT_COUNT, CtlTextProc, 0, L"SlotCount");
    s->selectedChar[0] = 0;
    static_assert(UI_CHAR_SORT_CUSTOM == 0, "the stored order stands first in the list");
    Populate(screen, s, UiCharSortStoredOrder());
    FrameFadeOpacity(screen, 0, 1, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
    // An account without characters goes straight to creation, by way of the Create button's own
    // click.
    if (!s->charCount)
        Click(screen, UI_CHAR_SELECT_CHILD_CREATE);
    // The row count is computed from the array, so a new row in DEFAULT_FORM needs no change here.
    FrameRegisterForm(screen, L"UiCharSelect", {800, 600}, sizeof(DEFAULT_FORM) / sizeof(DEFAULT_FORM[0]),
                      DEFAULT_FORM);
    FrameRegisterBroadcast(screen, UI_MSG_ACCOUNT_CHANGED);
    FrameRegisterBroadcast(screen, UI_MSG_PURCHASE_QUERY);
    FrameRegisterBroadcast(screen, FRAME_MSG_EVENT);
}

}  // namespace

// Pairs of text id and status word, in the order of the drop list. The first pair is also the
// default in StatusOverride, so moving it changes the status used without a selection.
const UiCharStatusEntry UI_CHAR_STATUS_LIST[UI_CHAR_STATUS_ENTRIES] = {
    {71971, 1}, {71968, 3}, {71969, 2}, {71970, 0}};

// Queries and commands meant for this screen return 0 here, while the remaining messages also
// reach the base procedure. It runs before the screen's own work on create and enable, and before
// the state is freed on destroy.
int UiCharSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId screen = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT(!*hdr->param);
        *hdr->param = (uintptr_t)new (ExeHeapAlloc(sizeof(CharSelect), 0, __FILE__, __LINE__)) CharSelect();
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Create(screen, State(hdr));
        return result;
    }
    case FRAME_MSG_DESTROY: {
        // The state outlives the base procedure's teardown, so child notifications sent during it
        // can still find it.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        // The memory is released without running a destructor. That suits the present members,
        // which own nothing; a member that owns memory would need its destructor called here.
        ExeHeapFree(State(hdr));
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_ENABLE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        // Follows the base call so that the buttons are set from the screen's new enabled state.
        UpdateButtons(screen, *State(hdr));
        return result;
    }
    case FRAME_MSG_SHOW:
        // The selector is shown or hidden together with the screen; a null p1 means hidden.
        if (const FrameId selector = Child(screen, UI_CHAR_SELECT_CHILD_SELECTOR))
            FrameShow(selector, p1 != nullptr);
        break;
    case FRAME_MSG_EVENT:
        if (p1)
            OnEvent(screen, State(hdr), *(const FrameMsgEvent*)p1);
        break;
    case FRAME_MSG_CHILD_NOTIFY: OnChildNotify(screen, State(hdr), *(const FrameMsgNotify*)p1); break;
    case UI_CHAR_SELECT_MSG_GET_INDEX:
        ASSERT(p2);
        *(uint32_t*)p2 = State(hdr)->selectedIndex;
        return 0;
    case UI_CHAR_SELECT_MSG_PLAY_NAME:
        // The scene supplied the name itself, so no selection notification goes back to it. Play
        // then runs on the new selection at once.
        SetSelected(screen, State(hdr), (const wchar_t*)p1, false);
        Play(screen, State(hdr));
        return 0;
    case UI_CHAR_SELECT_MSG_SELECT_NAME: SetSelected(screen, State(hdr), (const wchar_t*)p1, false); return 0;
    case UI_CHAR_SELECT_MSG_REFRESH:
    case UI_MSG_ACCOUNT_CHANGED: Refresh(screen, State(hdr)); return 0;
    case UI_MSG_PURCHASE_QUERY:
        // The three words have the same layout as the ones the store button sends: 0, the offer
        // value, 0. Without an answer buffer nothing is written.
        if (p2) {
            uint32_t* answer = (uint32_t*)p2;
            answer[0] = 0;
            answer[1] = State(hdr)->purchaseValue;
            answer[2] = 0;
        }
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
