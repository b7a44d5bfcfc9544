// The mercenary roster window: the portraits of the usable slots, the
// selected slot's preview and what may be done with it. An empty slot
// offers the creation from the current character with a chatter setting
// (unless the character already has a mercenary); a mercenary's slot
// offers its release, which the player confirms by typing its name. The
// window follows the server's answers (a hero enabled or disabled).
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/agentview/avmap.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliherodata.h"
#include "qm/char/cli/charclimercenary.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/char/uichdlg.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmdoll.h"
#include "qm/ui/game/gmmercenary.h"
#include "qm/ui/game/gmspin.h"

namespace {

// Runs the window in which mercenaries are looked at, created and released. OnCreate makes the
// children, works out the usable slots and selects the first. After that Select is the one place
// that changes the selection: it dresses the preview, lights the portrait and decides which
// actions are offered. Create and Release send their request and then call Refresh, which the
// server's hero broadcasts call as well, so the window catches up whenever the answer comes. The
// child codes tie creation, layout and notifications together, and the code after CHILD_SPIN is
// taken too.
enum : unsigned {
    CHILD_APPLY = 0,
    CHILD_CANCEL = 1,
    CHILD_RANDOM = 2,
    CHILD_PREVIEW = 3,
    CHILD_COST = 5,
    CHILD_INFO = 6,
    CHILD_PICKER = 7,
    CHILD_CONFIRM = 8,
    CHILD_SPIN = 9,  // and 10: the chatter spinner's down and up
};
const unsigned TEXT_RELEASE = 93651, TEXT_CANCEL = 24, TEXT_CREATE = 93650, TEXT_MERCENARY = 8,
               TEXT_HAS_MERCENARY = 93733, TEXT_EMPTY = 93734, TEXT_CONFIRM = 93646;
const unsigned FEATURE_SLOTS[] = {121, 120, 119};
// Indexed by the chatter setting. The ids do not rise evenly with it (93927 and 93943 come before
// 93895), so a text has to be looked up and cannot be computed.
const unsigned CHATTER_TEXTS[CHAR_MERCENARY_CHATTERS] = {93735, 93751, 93767, 93783, 93799, 93815, 93831,
                                                          93847, 93863, 93879, 93927, 93943, 93895, 93911};
const unsigned CONFIRM_STYLE = FRAME_STYLE_MODAL | FRAME_STYLE_POPUP;
const float W = 360, PREVIEW_H = 220, PICKER_H = 84, GAP = 8, BUTTON_W = 110, BUTTON_H = 24, TEXT_H = 20;

// The current character's name: the character client's once the world has
// named the player, before that the one the login chose.
void CurrentName(wchar_t out[CHAR_NAME_CHARS]) {
    const wchar_t* own = CharCliPlayerGetName(MissionCliGetPlayerId());
    // A name that is missing or empty falls through to the one chosen at login.
    if (own && own[0]) {
        StrCopy(out, own, CHAR_NAME_CHARS);
        return;
    }
    wchar_t chosen[NETCLI_NAME_CHARS] = {};
    // The call fills in both, but only the name is used.
    uint8_t guid[NETCLI_GUID_BYTES];
    NetCliGetCurrentCharacter(chosen, guid);
    // Forces an end on the buffer, so the copy below cannot run past it even if the name fills it.
    chosen[NETCLI_NAME_CHARS - 1] = 0;
    StrCopy(out, chosen, CHAR_NAME_CHARS);
}

// The name of a slot's mercenary; null when the slot holds none.
const wchar_t* MercenaryName(unsigned slot) {
    const uint32_t hero = CharCliMercenaryHeroForSlot(slot);
    // The look decides whether a slot is taken; the hero data only supplies the name.
    if (!CharCliMercenaryFindLook(hero))
        return nullptr;
    const CharCliHeroData* data = CharCliHeroFindData(hero);
    // A mercenary whose data is not there gets an empty name, not null. Callers test the pointer
    // to tell a taken slot from an empty one, so the two must stay distinct.
    return data ? data->name : L"";
}

class CMercenaryRoster : public CUiCtl {
public:
    // The order matters: the picker needs its count, and the texts and buttons must exist, before
    // Select fills them in.
    void OnCreate(void*) override {
        Button(CHILD_APPLY, L"Apply", TEXT_RELEASE);
        Button(CHILD_CANCEL, L"Cancel", TEXT_CANCEL);
        Button(CHILD_RANDOM, L"Random", TEXT_CREATE);
        const FrameId preview = FrameCreate(m_frameId, DOLL_STYLE_BACKGROUND | FRAME_STYLE_NORMALISED, CHILD_PREVIEW,
                                            GmDollProc, 0, L"Preview");
        const uint32_t background[2] = {0xff808080, 0}, mouse[3] = {1, 1, DOLL_VIEW_WHOLE}, view[2] = {DOLL_VIEW_WHOLE, 1};
        FrameSendMsg(preview, DOLL_MSG_BACKGROUND, (void*)background, nullptr);
        FrameSendMsg(preview, DOLL_MSG_MOUSE, (void*)mouse, nullptr);
        FrameSendMsg(preview, DOLL_MSG_VIEW, (void*)view, nullptr);
        GmSpinCreate(m_frameId, CHILD_SPIN);
        FrameCreate(m_frameId, 0, CHILD_COST, CtlTextProc, 0, L"CostText");
        FrameCreate(m_frameId, 0, CHILD_INFO, CtlTextProc, 0, L"InfoText");
        FrameCreate(m_frameId, 0, CHILD_PICKER, GmMercenaryPickerProc, 0, L"RosterPicker");
        uint32_t counts[3] = {};
        for (unsigned i = 0; i < 3; ++i)
            counts[i] = AccountCliGetFeatureCount(FEATURE_SLOTS[i]);
        // The number is fixed for the life of the window; a later change of the account's features
        // shows when it is opened again.
        m_slotCount = GmMercenarySlotCount(counts[0], counts[1], counts[2]);
        FrameSendMsg(Child(CHILD_PICKER), GM_MERCENARY_PICKER_MSG_COUNT, (void*)(uintptr_t)m_slotCount, nullptr);
        for (unsigned msg : {UI_MSG_HERO_ENABLED, UI_MSG_HERO_DISABLED})
            FrameRegisterBroadcast(m_frameId, msg);
        ShowChatter();
        // With no usable slot this selects GM_MERCENARY_NO_SLOT, which leaves both actions
        // disabled.
        Select(0);
        LogPrintf(LOG_INFO, "Mercenaries: %u usable slots", m_slotCount);
    }
    // Places rows downwards from the top edge, y growing upwards, and the buttons along the
    // bottom. In a client area 404 high, the height OnMeasure asks for, the picker is at y 320,
    // the preview at 92, the info line at 64 and the chatter row at 32, which leaves 8 above the
    // buttons.
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = c.x1 - c.x0;
        float top = c.y1;
        FrameSetRect(Child(CHILD_PICKER), {c.x0, top - PICKER_H}, {w, PICKER_H});
        top -= PICKER_H + GAP;
        FrameSetRect(Child(CHILD_PREVIEW), {c.x0, top - PREVIEW_H}, {w, PREVIEW_H});
        top -= PREVIEW_H + GAP;
        FrameSetRect(Child(CHILD_INFO), {c.x0, top - TEXT_H}, {w, TEXT_H});
        top -= TEXT_H + GAP;
        GmSpinPlace(m_frameId, CHILD_SPIN, {c.x0, top - BUTTON_H}, BUTTON_H);
        // The floor of 1 keeps the width positive when the window is narrower than the spinner.
        FrameSetRect(Child(CHILD_COST), {c.x0 + GM_SPIN_WIDTH + GAP, top - BUTTON_H},
                     {std::max(1.f, w - GM_SPIN_WIDTH - GAP), BUTTON_H});
        FrameSetRect(Child(CHILD_RANDOM), {c.x0, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(Child(CHILD_APPLY), {c.x0 + (w - BUTTON_W) / 2, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(Child(CHILD_CANCEL), {c.x1 - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
    }
    void OnMeasure(void* p1) override {
        *((const FrameMsgMeasure*)p1)->result = {W, PICKER_H + PREVIEW_H + TEXT_H + 2 * BUTTON_H + 4 * GAP};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Children going with the window tell nothing to act on.
        if (FrameIsDestroying(m_frameId))
            return;
        // The spinner has two child codes, so it is asked before the switch; a step of 0 means the
        // notification was not one of its clicks.
        if (const int step = GmSpinClicked(*n, CHILD_SPIN)) {
            m_chatter = GmMercenaryChatterStep(m_chatter, step);
            ShowChatter();
            return;
        }
        switch (n->childId) {
        case CHILD_PICKER:
            // The portrait pressed lights up only through Select, which sends the slot back to the
            // picker.
            if (n->notifyId == GM_MERCENARY_PICKER_NOTIFY_SELECT)
                Select((unsigned)n->notifyParam);
            break;
        case CHILD_CONFIRM:
            // Typing the name confirmed the release; a cancel sends nothing.
            if (n->notifyId == 6)
                Release();
            break;
        case CHILD_APPLY:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                AskRelease();
            break;
        case CHILD_CANCEL:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                FrameDestroy(m_frameId);
            break;
        case CHILD_RANDOM:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Create();
            break;
        default: break;
        }
    }
    // The server made or released a mercenary: the portraits and the slot follow.
    void Refresh() {
        if (FrameIsDestroying(m_frameId))
            return;
        FrameSendMsg(Child(CHILD_PICKER), GM_MERCENARY_PICKER_MSG_REFILL, nullptr, nullptr);
        // GM_MERCENARY_NO_SLOT is replaced by 0 because Select would take it for a step before the
        // first slot and wrap to the last. Selecting the same slot again is what updates its name,
        // preview and buttons.
        Select(m_selected == GM_MERCENARY_NO_SLOT ? 0 : m_selected);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void Button(unsigned code, const wchar_t name[], unsigned text) {
        CtlBtnSetCodedText(FrameCreate(m_frameId, UI_BTN_STYLE_ART | 0x300, code, UiCtlBtnProc, 0, name),
                           TextEncodeId(text));
    }
    void ShowChatter() {
        CtlTextSetCodedText(Child(CHILD_COST), TextEncodeId(GmMercenaryChatterText(m_chatter)));
        LogPrintf(LOG_INFO, "Mercenaries: chatter %u", m_chatter);
    }
    // The chatter controls are hidden when no creation is offered, whereas the create button stays
    // in view and is only disabled.
    void ShowCreate(bool shown) {
        // The casts give the list a single type; the enumerators and the unsigned sum would
        // otherwise not form one for the loop.
        for (unsigned code : {(unsigned)CHILD_SPIN, CHILD_SPIN + 1u, (unsigned)CHILD_COST})
            FrameShow(Child(code), shown);
        GmSpinEnable(m_frameId, CHILD_SPIN, shown);
        FrameEnable(Child(CHILD_RANDOM), shown);
    }
    // Takes an asked slot, which may lie one outside the range, and stores the wrapped one. A
    // mercenary's slot enables the release and hides the creation; an empty slot disables the
    // release and offers the creation if the character has no mercenary yet.
    void Select(unsigned asked) {
        m_selected = GmMercenarySelectSlot(asked, m_slotCount);
        GmMercenaryDress(Child(CHILD_PREVIEW), m_selected);
        FrameSendMsg(Child(CHILD_PICKER), GM_MERCENARY_PICKER_MSG_SELECT, (void*)(uintptr_t)m_selected, nullptr);
        const wchar_t* name = m_selected == GM_MERCENARY_NO_SLOT ? nullptr : MercenaryName(m_selected);
        bool offered = false;
        // An empty name still counts as a mercenary here, since only the pointer is tested.
        if (name) {
            const TextParam params[] = {{TEXT_PARAM_STR1, 0, name}, {}};
            CtlTextSetCodedText(Child(CHILD_INFO), TextEncodeParams(TEXT_MERCENARY, params));
            FrameEnable(Child(CHILD_APPLY), true);
            ShowCreate(false);
        } else {
            const bool has = CurrentHasMercenary();
            CtlTextSetCodedText(Child(CHILD_INFO), TextEncodeId(has ? TEXT_HAS_MERCENARY : TEXT_EMPTY));
            FrameEnable(Child(CHILD_APPLY), false);
            // Both conditions are needed: with no usable slot the character may well have no
            // mercenary, yet there is nowhere to put one.
            offered = !has && m_selected != GM_MERCENARY_NO_SLOT;
            ShowCreate(offered);
        }
        LogPrintf(LOG_INFO, "Mercenaries: slot %d selected, %s", m_selected == GM_MERCENARY_NO_SLOT ? -1 : (int)m_selected,
                  name ? "a mercenary" : offered ? "empty, the creation offered" : "empty, nothing offered");
    }
    // Matches by name, because a mercenary carries the name of the character it was made from. A
    // mercenary with an empty name does not match a named character.
    bool CurrentHasMercenary() const {
        wchar_t current[CHAR_NAME_CHARS];
        CurrentName(current);
        for (unsigned slot = 0; slot < m_slotCount; ++slot)
            if (const wchar_t* name = MercenaryName(slot); name && !StrCmp(name, current))
                return true;
        return false;
    }
    void Create() {
        // The slot is looked at again at the click, so a request is not sent for one that has been
        // filled since it was selected.
        if (m_selected == GM_MERCENARY_NO_SLOT || MercenaryName(m_selected))
            return;
        CharCliHeroEnableAndKick(CharCliMercenaryHeroForSlot(m_selected), m_chatter, AvMapIsOutpost());
        // Shows what the client knows right now; the server's broadcast brings another Refresh.
        Refresh();
    }
    void AskRelease() {
        const wchar_t* name = m_selected == GM_MERCENARY_NO_SLOT ? nullptr : MercenaryName(m_selected);
        // An existing confirmation child means the question is already open, so a second click
        // does not ask it twice.
        if (!name || Child(CHILD_CONFIRM))
            return;
        // This reference is a local that ends with the function, so the dialog may read it only
        // while it is being created.
        const UiCharNameRef ref = {name, TEXT_CONFIRM};
        const FrameId dialog = FrameCreate(m_frameId, CONFIRM_STYLE, CHILD_CONFIRM, UiCharDeleteDlgProc, (uintptr_t)&ref,
                                           L"Confirm");
        FramePushClass(dialog, UiCtlDlgProc, 0);
        LogPrintf(LOG_INFO, "Mercenaries: the release of slot %u asked", m_selected);
    }
    void Release() {
        // The mercenary may have gone while the player was typing, in which case no request is
        // sent.
        if (m_selected == GM_MERCENARY_NO_SLOT || !MercenaryName(m_selected))
            return;
        CharCliHeroDisableAndKick(CharCliMercenaryHeroForSlot(m_selected), AvMapIsOutpost());
        Refresh();
    }

    unsigned m_selected = GM_MERCENARY_NO_SLOT;
    // Kept across selections, so the setting chosen for one empty slot also stands for the next.
    unsigned m_chatter = 0;
    unsigned m_slotCount = 0;
};

}  // namespace

unsigned GmMercenarySlotCount(uint32_t count121, uint32_t count120, uint32_t count119) {
    // Added in 64 bits: in 32, counts of 0xFFFFFFFF and 1 would wrap to 0 and leave no slots
    // instead of the maximum.
    const uint64_t sum = (uint64_t)count121 + count120 + count119;
    return sum < CHAR_MERCENARY_SLOTS ? (unsigned)sum : CHAR_MERCENARY_SLOTS;
}

// With 4 usable slots, asking for 4 gives 0, while 5 and GM_MERCENARY_NO_SLOT both give 3 and 2
// stays 2. The zero count is dealt with first, as count - 1 would wrap.
unsigned GmMercenarySelectSlot(unsigned asked, unsigned count) {
    if (!count)
        return GM_MERCENARY_NO_SLOT;
    if (asked == count)
        return 0;
    return asked > count ? count - 1 : asked;
}

unsigned GmMercenaryChatterStep(unsigned chatter, int step) {
    ASSERT_TEXT(chatter < CHAR_MERCENARY_CHATTERS, "m_chatter >= 0");
    // Computed as a signed number so that a step down from 0 shows as -1 and becomes 13; a step up
    // from 13 gives 14 and becomes 0.
    const int next = (int)chatter + step;
    return next < 0 ? CHAR_MERCENARY_CHATTERS - 1 : next >= (int)CHAR_MERCENARY_CHATTERS ? 0 : (unsigned)next;
}

unsigned GmMercenaryChatterText(unsigned chatter) {
    // The setting indexes the table directly, so it must be below the number of entries.
    ASSERT_TEXT(chatter < CHAR_MERCENARY_CHATTERS, "chatter < CHAR_MERCENARY_CHATTERS");
    return CHATTER_TEXTS[chatter];
}

int GmMercenaryRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case UI_MSG_HERO_ENABLED:
    case UI_MSG_HERO_DISABLED:
        // The broadcast carries nothing that is used here; Refresh reads the new state from the
        // client. Without an object on the frame it is ignored.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CMercenaryRoster>(*hdr)->Refresh();
        return 0;
    default: return UiCtlInstanceProc<CMercenaryRoster>(hdr, p1, p2);
    }
}
