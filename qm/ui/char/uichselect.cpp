// The character select screen: builds the slot list from the account's
// characters, shows it in the card list in the chosen order, keeps the
// selection, and on Play makes the character current with the services
// before it tells the scene to play.
#include "qm/ui/char/uichselect.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/text/coded.h"
#include "engine/text/text.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/pref/pref.h"
#include "qm/ui/char/uichmodel.h"
#include "qm/ui/char/uichslots.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uidlgnet.h"
#include "qm/ui/ui.h"
#include "qm/ui/uigame.h"
#include "qm/ui/uimsgbox.h"

namespace {

const unsigned SELECTED_CHARS = 64;
const unsigned TEXT_TITLE = 452, TEXT_PLAY = 451, TEXT_CREATE = 447, TEXT_LOGOUT = 450, TEXT_EDIT_ACCOUNT = 449;
const unsigned TEXT_SLOT_COUNT = 41843;
const unsigned CLICK_SOUND_FILE = 175328;
const unsigned ERROR_KIND_PLAY = 35;
const unsigned RESULT_CANCELLED = 1;
const unsigned TRANS_SELECT = 0x11;
const unsigned ACCOUNT_ITEM_SLOTS = 1;
const float FADE_SECONDS = 0.25f;
// The status override's first entry, selected when the screen opens.
const uint32_t STATUS_OVERRIDE_DEFAULT = 1;

struct Button {
    unsigned code;
    const wchar_t* name;
    unsigned textId;
    unsigned style;
};
const Button BUTTONS[] = {
    {UI_CHAR_SELECT_CHILD_PLAY, L"Play", TEXT_PLAY, 0x620000},
    {UI_CHAR_SELECT_CHILD_CREATE, L"CharCreate", TEXT_CREATE, 0x220000},
    {UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR, L"PlayNoChar", TEXT_PLAY, 0x220000},
    {UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR, L"CharCreateNoChar", TEXT_CREATE, 0x620000},
    {UI_CHAR_SELECT_CHILD_LOGOUT, L"Logout", TEXT_LOGOUT, 0x222000},
    {UI_CHAR_SELECT_CHILD_EDIT_ACCOUNT, L"EditAcct", TEXT_EDIT_ACCOUNT, 0x220000},
};

// The screen's default form on the 800 x 600 layout: the cards down the
// left, the actions under them.
const unsigned TL = FRAME_FORM_LEFT | FRAME_FORM_TOP;
const FrameFormControl DEFAULT_FORM[] = {
    {UI_CHAR_SELECT_CHILD_TITLE, 20, 20, 300, 30, TL, 0, 0},
    {UI_CHAR_SELECT_CHILD_SELECTOR, 20, 70, 240, 200, TL, 0, 0},
    {UI_CHAR_SELECT_CHILD_SLOT_COUNT, 20, 280, 240, 20, TL, 0, 0},
    {UI_CHAR_SELECT_CHILD_PLAY, 20, 320, 115, 30, TL, 0, 0},
    {UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR, 20, 320, 115, 30, TL, 0, 0},
    {UI_CHAR_SELECT_CHILD_CREATE, 145, 320, 115, 30, TL, 0, 0},
    {UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR, 145, 320, 115, 30, TL, 0, 0},
    {UI_CHAR_SELECT_CHILD_EDIT_ACCOUNT, 20, 540, 115, 30, TL, 0, 0},
    {UI_CHAR_SELECT_CHILD_LOGOUT, 665, 540, 115, 30, TL, 0, 0},
};

struct CharSelect {
    unsigned charCount = 0;
    unsigned slotCount = 0;
    unsigned sortOrder = 0;
    unsigned selectedIndex = 0;
    wchar_t selectedChar[SELECTED_CHARS] = {};
};

CharSelect* State(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "state");
    return (CharSelect*)*hdr->param;
}

FrameId Child(FrameId screen, unsigned code) {
    return FrameGetChild(screen, code);
}

FrameId Selector(FrameId screen) {
    const FrameId selector = Child(screen, UI_CHAR_SELECT_CHILD_SELECTOR);
    ASSERT_TEXT(selector, "selector");
    return selector;
}

void Raise(FrameId screen, unsigned code, uintptr_t param) {
    FrameNotify(screen, code, param, nullptr);
}

unsigned SelectorIndex(FrameId screen, unsigned fallback) {
    int32_t index = -1;
    FrameSendMsg(Selector(screen), 73, nullptr, &index);
    return index < 0 ? fallback : (unsigned)index;
}

void ShowEnable(FrameId screen, unsigned code, bool shown, bool enabled) {
    if (const FrameId child = Child(screen, code)) {
        FrameShow(child, shown);
        FrameEnable(child, enabled);
    }
}

void UpdateButtons(FrameId screen, const CharSelect& s) {
    const bool e = FrameIsEnabled(screen);
    const bool selected = s.selectedChar[0] != 0;
    const bool create = e && s.charCount < s.slotCount;
    ShowEnable(screen, UI_CHAR_SELECT_CHILD_PLAY, selected, e && selected);
    ShowEnable(screen, UI_CHAR_SELECT_CHILD_CREATE, selected, create);
    ShowEnable(screen, UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR, !selected, e && selected);
    ShowEnable(screen, UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR, !selected, create);
    for (unsigned code : {UI_CHAR_SELECT_CHILD_EDIT_ACCOUNT, UI_CHAR_SELECT_CHILD_LOGOUT})
        if (const FrameId child = Child(screen, code))
            FrameEnable(child, e);
}

void UpdateSlotCount(FrameId screen, const CharSelect& s) {
    const TextParam params[] = {{TEXT_PARAM_NUM1, s.slotCount}, {TEXT_PARAM_NUM1 + 1, s.charCount}, {}};
    CtlTextSetCodedText(Child(screen, UI_CHAR_SELECT_CHILD_SLOT_COUNT), TextEncodeParams(TEXT_SLOT_COUNT, params));
}

void SetSelected(FrameId screen, CharSelect* s, const wchar_t* name, bool notify) {
    StrCopy(s->selectedChar, name ? name : L"", SELECTED_CHARS);
    UpdateButtons(screen, *s);
    if (notify)
        Raise(screen, UI_CHAR_SELECT_NOTIFY_SELECTED, (uintptr_t)(s->selectedChar[0] ? s->selectedChar : nullptr));
    FrameSendMsg(Selector(screen), 72, s->selectedChar[0] ? s->selectedChar : nullptr, nullptr);
}

// Capped as the slot list is (UiCharSlotsBuild logs the cut).
unsigned SlotCount() {
    return std::min(UI_CHAR_SLOT_BASE + NetCliGetAccountItemCount(ACCOUNT_ITEM_SLOTS), UI_CHAR_SLOTS_MAX);
}

// The records of the account until the first index without one.
void FetchRecords(TArray<NetCliCharacter>* records) {
    NetCliCharacter record;
    for (unsigned n = 0; NetCliGetCharacterByIndex(n, &record); ++n)
        records->Add(record);
}

void Populate(FrameId screen, CharSelect* s, unsigned sortOrder) {
    s->sortOrder = sortOrder;
    TArray<NetCliCharacter> records;
    FetchRecords(&records);
    s->slotCount = SlotCount();
    TArray<UiCharSlot> list;
    s->charCount = UiCharSlotsBuild(&list, records.Count(), records.Ptr(), s->slotCount);
    LogPrintf(LOG_INFO, "CharSelect: %u characters in %u slots, order %u", s->charCount, s->slotCount, sortOrder);
    UpdateSlotCount(screen, *s);
    if (sortOrder == UI_CHAR_SORT_PVP) {
        UiCharSlotsSort(&list, sortOrder);
    } else if (sortOrder != UI_CHAR_SORT_NAME) {
        TArray<uint8_t> order;
        UiCharSlotsOrderFromText(PrefGetString(PREF_STRING_SLOT_ORDER), &order);
        if (!UiCharSlotsApplyOrder(&list, order.Count(), order.Ptr())) {
            UiCharSlotsSaveOrder(list, &order);
            TArray<wchar_t> text;
            UiCharSlotsOrderToText(order, &text);
            PrefSetString(PREF_STRING_SLOT_ORDER, text.Ptr());
        }
        UiCharSlotsSort(&list, UI_CHAR_SORT_CUSTOM);
    }
    Raise(screen, UI_CHAR_SELECT_NOTIFY_REMOVE_ALL, 0);
    FrameSendMsg(Selector(screen), 71, nullptr, nullptr);
    for (const UiCharSlot& slot : list) {
        UiCharSlotAdd add = {};
        if (slot.record.name[0]) {
            add = {&slot.record, UiCharModelCreate()};
            UiCharModelAddRef(add.model);
        }
        Raise(screen, UI_CHAR_SELECT_NOTIFY_ADD_SLOT, (uintptr_t)&add);
        FrameSendMsg(Selector(screen), 70, &add, nullptr);
        if (add.model)
            UiCharModelRelease(add.model);
    }
    if (s->selectedChar[0]) {
        wchar_t name[SELECTED_CHARS];
        StrCopy(name, s->selectedChar, SELECTED_CHARS);
        SetSelected(screen, s, name, true);
    } else {
        // The character the services hold as current, unless it is marked.
        wchar_t name[NETCLI_NAME_CHARS] = {};
        uint8_t guid[NETCLI_GUID_BYTES];
        NetCliGetCurrentCharacter(name, guid);
        NetCliCharacter current;
        const bool marked = name[0] && NetCliGetCharacter(name, &current) && current.deleted;
        SetSelected(screen, s, marked ? nullptr : name, true);
    }
    s->selectedIndex = SelectorIndex(screen, 0);
}

void RaisePlay(FrameId screen, const NetCliCharacter& record) {
    UiCharSelectPlayInfo info = {};
    memcpy(info.key, record.guid, sizeof(info.key));
    StrCopy(info.name, record.name, NETCLI_NAME_CHARS);
    info.summaryBytes = record.summaryBytes < sizeof(info.summary) ? record.summaryBytes : sizeof(info.summary);
    memcpy(info.summary, record.summary, info.summaryBytes);
    info.statusOverride = STATUS_OVERRIDE_DEFAULT;
    Raise(screen, UI_CHAR_SELECT_NOTIFY_PLAY, (uintptr_t)&info);
}

void ShowError(FrameId screen, uint32_t code) {
    if (const FrameId old = Child(screen, UI_CHAR_SELECT_CHILD_ERROR))
        FrameDestroy(old);
    UiErrorRecord record = {};
    record.code = code;
    UiErrorBoxCreate(screen, UI_CHAR_SELECT_CHILD_ERROR, ERROR_KIND_PLAY, &record);
}

void Play(FrameId screen, CharSelect* s) {
    ASSERT_TEXT(s->selectedChar[0], "m_selectedChar[0]");
    NetCliCharacter record;
    if (!NetCliGetCharacter(s->selectedChar, &record))
        return;
    ASSERT_TEXT(!StrCmp(s->selectedChar, record.name), "!StrCmp(characterName, characterInfo.characterName)");
    if (record.value) {
        // The rename-required step is not in the tree yet: its status shows
        // as an error box, as every other refusal does.
        UiErrorBoxCreateCode(screen, UI_CHAR_SELECT_CHILD_ERROR, record.value);
        return;
    }
    wchar_t current[NETCLI_NAME_CHARS] = {};
    uint8_t guid[NETCLI_GUID_BYTES];
    NetCliGetCurrentCharacter(current, guid);
    if (!StrCmp(current, record.name)) {
        RaisePlay(screen, record);
        return;
    }
    FrameEnable(screen, false);
    FrameCreate(screen, 0, UI_CHAR_SELECT_CHILD_PLAY_WAIT, DlgNetCancelProc, 0);
    uint32_t words[2] = {0, 0};
    FrameBroadcast(UI_MSG_CHARACTER_PLAY, words, sizeof(words));
    NetCliSelectCharacter(record.name);
}

void OnPlayResult(FrameId screen, CharSelect* s, const FrameMsgEvent& event) {
    if (const FrameId wait = Child(screen, UI_CHAR_SELECT_CHILD_PLAY_WAIT))
        FrameDestroy(wait);
    FrameEnable(screen, true);
    UpdateButtons(screen, *s);
    if (event.bytes < sizeof(NetCliSelectResult) || !event.data)
        return;
    NetCliSelectResult result;
    memcpy(&result, event.data, sizeof(result));
    if (result.error == NETCLI_ERROR_NONE) {
        NetCliCharacter record;
        if (s->selectedChar[0] && NetCliGetCharacter(s->selectedChar, &record))
            RaisePlay(screen, record);
    } else if (result.error != RESULT_CANCELLED) {
        ShowError(screen, result.error);
    }
}

void Refresh(FrameId screen, CharSelect* s) {
    const unsigned slots = SlotCount();
    for (unsigned i = s->slotCount; i < slots; ++i) {
        const UiCharSlotAdd add = {};
        Raise(screen, UI_CHAR_SELECT_NOTIFY_ADD_SLOT, (uintptr_t)&add);
        FrameSendMsg(Selector(screen), 70, (void*)&add, nullptr);
    }
    s->slotCount = slots;
    UpdateSlotCount(screen, *s);
    UpdateButtons(screen, *s);
}

void Click(FrameId screen, unsigned code) {
    if (const FrameId button = Child(screen, code))
        FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
}

void OnChildNotify(FrameId screen, CharSelect* s, const FrameMsgNotify& n) {
    if (n.notifyId == CTL_BTN_NOTIFY_CLICKED && n.childId != UI_CHAR_SELECT_CHILD_TITLE &&
        n.childId != UI_CHAR_SELECT_CHILD_SELECTOR)
        UiPlaySound(UiArtPath(CLICK_SOUND_FILE).path, false);
    switch (n.childId) {
    case UI_CHAR_SELECT_CHILD_LOGOUT:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            Raise(screen, UI_CHAR_SELECT_NOTIFY_LOGOUT, 0);
        break;
    case UI_CHAR_SELECT_CHILD_PLAY:
    case UI_CHAR_SELECT_CHILD_PLAY_NO_CHAR:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            Play(screen, s);
        break;
    case UI_CHAR_SELECT_CHILD_CREATE:
    case UI_CHAR_SELECT_CHILD_CREATE_NO_CHAR:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Raise(screen, UI_CHAR_SELECT_NOTIFY_CREATE, SelectorIndex(screen, s->selectedIndex));
            s->selectedChar[0] = 0;
        }
        break;
    case UI_CHAR_SELECT_CHILD_EDIT_ACCOUNT:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            Raise(screen, UI_CHAR_SELECT_NOTIFY_EDIT_ACCOUNT, 0);
        break;
    case UI_CHAR_SELECT_CHILD_SELECTOR:
        if (n.notifyId == 7 && n.notifyParam) {
            const UiCharCardPick pick = *(const UiCharCardPick*)n.notifyParam;
            SetSelected(screen, s, pick.name, true);
            s->selectedIndex = pick.index < 0 ? 0 : (unsigned)pick.index;
            if (pick.activate)
                Click(screen, pick.name ? UI_CHAR_SELECT_CHILD_PLAY : UI_CHAR_SELECT_CHILD_CREATE);
        }
        break;
    case UI_CHAR_SELECT_CHILD_PLAY_WAIT:
        if (n.notifyId == DLG_MSG_NOTIFY_CANCEL)
            NetCliCancel(TRANS_SELECT);
        break;
    default: break;
    }
}

void OnEvent(FrameId screen, CharSelect* s, const FrameMsgEvent& event) {
    switch (event.code) {
    case NETCLI_RESULT_ACCOUNT_FLAGS: Refresh(screen, s); break;
    case NETCLI_RESULT_SELECT_CHARACTER: OnPlayResult(screen, s, event); break;
    case NETCLI_RESULT_CHARACTER_SUMMARY: Populate(screen, s, s->sortOrder); break;
    default: break;
    }
}

void Create(FrameId screen, CharSelect* s) {
    FrameSetMouseFlags(screen, 0, ~0u);
    const FrameId title =
        FrameCreate(screen, 0x24000, UI_CHAR_SELECT_CHILD_TITLE, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_TITLE), L"Title");
    FrameSetDepthLayer(title, 1);
    for (const Button& b : BUTTONS) {
        const FrameId button = FrameCreate(screen, b.style, b.code, UiCtlBtnProc, 0, b.name);
        CtlBtnSetCodedText(button, TextEncodeId(b.textId));
    }
    const FrameId selector = FrameCreate(screen, 0, UI_CHAR_SELECT_CHILD_SELECTOR, UiCharCardsProc, 0, L"Selector");
    FrameSetDepthLayer(selector, -1);
    FrameCreate(screen, 0x4000, UI_CHAR_SELECT_CHILD_SLOT_COUNT, CtlTextProc, 0, L"SlotCount");
    s->selectedChar[0] = 0;
    const int order = PrefGetEnum(PREF_ENUM_CHAR_SORT_ORDER);
    Populate(screen, s, order < 0 ? UI_CHAR_SORT_CUSTOM : (unsigned)order);
    FrameFadeOpacity(screen, 0, 1, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
    if (!s->charCount)
        Click(screen, UI_CHAR_SELECT_CHILD_CREATE);
    FrameRegisterForm(screen, L"UiCharSelect", {800, 600}, sizeof(DEFAULT_FORM) / sizeof(DEFAULT_FORM[0]),
                      DEFAULT_FORM);
    FrameRegisterBroadcast(screen, FRAME_MSG_EVENT);
}

}  // namespace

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
        const int result = FrameCallBaseProc(hdr, p1, p2);
        ExeHeapFree(State(hdr));
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_ENABLE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        UpdateButtons(screen, *State(hdr));
        return result;
    }
    case FRAME_MSG_SHOW:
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
        SetSelected(screen, State(hdr), (const wchar_t*)p1, false);
        Play(screen, State(hdr));
        return 0;
    case UI_CHAR_SELECT_MSG_SELECT_NAME: SetSelected(screen, State(hdr), (const wchar_t*)p1, false); return 0;
    case UI_CHAR_SELECT_MSG_REFRESH: Refresh(screen, State(hdr)); return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
