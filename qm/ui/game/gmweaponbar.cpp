// The weapon set bar: its grid, the selection rules and the bar's frame,
// which makes a slot for each enabled set and carries out the slots' and the
// keys' selections.
#include "qm/ui/game/gmweaponbar.h"

#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/item/cli/itemcli.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmchat.h"
#include "qm/ui/game/gmweaponbarint.h"

namespace {

// The bar boils slot notices, key messages and broadcasts down to two values: the set it shows
// active and the set it has asked for. Select gathers the facts a choice depends on, lets
// GmWeaponBarSelect decide and update that state, then carries out the actions it returns. The
// highlight moves before the server answers, and OnNote later settles it or moves it back. The
// grid and selection functions touch no frame, so their results depend on their arguments alone.
const unsigned SETS = ITEM_PLAYER_EQUIP_SETS;
const float OVERLAP = 0.25f;

bool Enabled(unsigned set) {
    return PrefGetFlag(GM_WEAPON_BAR_PREF_FIRST + set) != 0;
}

class CGmWeaponBar : public CUiCtl {
public:
    void OnCreate(void*) override {
        // The state is set before the slots are made, because MakeSlot compares each set with
        // m_state.current.
        m_state = {(int)ItemCliGetActiveEquipSet(), -1};
        FrameRegisterBroadcast(m_frameId, PREF_MSG_FLAG_CHANGED);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_ACTIVE_SET_CHANGED);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_SET_REPLY);
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        for (unsigned set = 0; set < SETS; ++set)
            if (Enabled(set))
                MakeSlot(set);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const GmWeaponBarGrid grid = GmWeaponBarGetGrid(m.clientWidth, m.clientHeight);
        // The grid has a cell for every set, enabled or not, so a disabled set leaves its place
        // empty and the others stay where they are.
        for (unsigned set = 0; set < SETS; ++set)
            if (const FrameId slot = Slot(set)) {
                const FrameRect r = GmWeaponBarSlotRect(grid, set, m.clientHeight);
                FrameSetRect(slot, {r.x0, r.y0}, {r.x1 - r.x0, r.y1 - r.y0});
            }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = GmWeaponBarMeasure(GmWeaponBarGetGrid(m.innerWidth, m.innerHeight));
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->notifyId == GM_WEAPON_SLOT_NOTIFY_SELECT && n->notifyParam < SETS)
            Select((unsigned)n->notifyParam);
    }
    void Select(unsigned set) {
        ASSERT_TEXT(set < SETS, "slotIndex < ITEM_PLAYER_EQUIP_SETS");
        ItemId first = 0, second = 0;
        ItemCliGetEquipSet(set, &first, &second);
        // GmWeaponBarSelect has already stored the set in pending when Highlight reads it below.
        // While a request is pending or the set is disabled, the action comes back all false and
        // nothing below runs.
        const GmWeaponBarAction action =
            GmWeaponBarSelect(&m_state, set, Enabled(set), false, GmChatIsReportKeyDown(), first || second);
        if (action.highlight)
            Highlight((unsigned)m_state.pending);
        if (action.request) {
            LogPrintf(LOG_INFO, "WeaponBar: set %u asked for", set);
            ItemCliRequestSelectWeaponSet(set);
        }
        if (action.dropBundle)
            ItemCliRequestDropBundle();
        if (action.equip)
            ItemCliRequestEquipWeaponSet(CharCliAgentGetControlled(), first, second);
    }
    void Cycle(bool forward) {
        bool enabled[SETS];
        for (unsigned set = 0; set < SETS; ++set)
            enabled[set] = Enabled(set);
        Select(GmWeaponBarCycle(m_state, ItemCliGetActiveEquipSet(), forward, enabled));
    }
    void OnNote(unsigned msg, const uint32_t* words, unsigned bytes) {
        switch (msg) {
        case UI_MSG_ITEM_ACTIVE_SET_CHANGED:
            // The new set is the second 32-bit word, hence the 8 bytes.
            if (bytes >= 8 && GmWeaponBarSetChanged(&m_state, words[1]))
                Highlight((unsigned)m_state.current);
            break;
        case UI_MSG_ITEM_SET_REPLY:
            // Refusing clears pending alone; current still names the set shown before the request,
            // so highlighting it takes the early highlight back.
            GmWeaponBarRefused(&m_state);
            if (m_state.current >= 0)
                Highlight((unsigned)m_state.current);
            break;
        case PREF_MSG_FLAG_CHANGED: {
            const PrefMsg& pm = *(const PrefMsg*)words;
            // The size is tested first, so pref is not read from a payload that is too short.
            // Preferences 13 to 16 stand for sets 0 to 3: 15 gives set 2.
            if (bytes < sizeof(PrefMsg) || pm.pref < GM_WEAPON_BAR_PREF_FIRST || pm.pref >= GM_WEAPON_BAR_PREF_FIRST + SETS)
                break;
            const unsigned set = pm.pref - GM_WEAPON_BAR_PREF_FIRST;
            if (Enabled(set) && !Slot(set))
                MakeSlot(set);
            else if (!Enabled(set) && Slot(set))
                FrameDestroy(Slot(set));
            FrameInvalidateLayout(m_frameId);
            break;
        }
        default: break;
        }
    }

private:
    FrameId Slot(unsigned set) const { return FrameGetChild(m_frameId, GM_WEAPON_SLOT_CHILD_FIRST + set); }
    void MakeSlot(unsigned set) {
        wchar_t name[8] = L"Slot1";
        name[4] = (wchar_t)(L'1' + set);
        const FrameId slot = FrameCreate(m_frameId, 0, GM_WEAPON_SLOT_CHILD_FIRST + set, GmWeaponSlotProc, set, name);
        // A new slot takes its active flag from the item client; this message then brings it in
        // line with the set the bar itself shows.
        FrameSendMsg(slot, GM_WEAPON_SLOT_MSG_ACTIVE, (void*)(uintptr_t)(m_state.current == (int)set), nullptr);
    }
    void Highlight(unsigned active) const {
        for (unsigned set = 0; set < SETS; ++set)
            if (const FrameId slot = Slot(set))
                FrameSendMsg(slot, GM_WEAPON_SLOT_MSG_ACTIVE, (void*)(uintptr_t)(set == active), nullptr);
    }

    GmWeaponBarState m_state = {0, -1};
};

}  // namespace

GmWeaponBarGrid GmWeaponBarGetGrid(float w, float h) {
    if (h <= 0)
        return {4, 1, 0};
    const float r = w / h;
    unsigned columns = 1;
    // With four sets, columns * columns / 4 equals columns / rows, so the candidates have aspects
    // 0.25, 1 and 4. A bar of 400 x 100 has aspect 4: two columns (off by 3) beat one (3.75), then
    // four (0) beat two. On a tie the strict comparison keeps fewer columns.
    for (unsigned c : {2u, 4u})
        if (std::fabs((float)(c * c) / 4 - r) < std::fabs((float)(columns * columns) / 4 - r))
            columns = c;
    const unsigned rows = SETS / columns;
    // Overlapping cells span columns - (columns - 1) / 4 cell widths, and rows likewise; the
    // smaller quotient fits both ways. For 400 x 100 in 4 x 1 that is min(400 / 3.25, 100 / 1) =
    // 100.
    const float cell = std::min(w / ((float)columns - (float)(columns - 1) * OVERLAP),
                                h / ((float)rows - (float)(rows - 1) * OVERLAP));
    return {columns, rows, cell};
}

FrameRect GmWeaponBarSlotRect(const GmWeaponBarGrid& grid, unsigned set, float h) {
    const float step = (1 - OVERLAP) * grid.cell;
    const float x = step * (float)(set % grid.columns);
    // Rows are counted from the edge at y = h downwards. In a 2 x 2 grid with cell 100 and h 175
    // the step is 75, so set 3 gets x = 75 and y = 175 - 75 - 100 = 0.
    const float y = h - step * (float)(set / grid.columns) - grid.cell;
    return {x, y, x + grid.cell, y + grid.cell};
}

FrameVec2 GmWeaponBarMeasure(const GmWeaponBarGrid& grid) {
    const float c = (float)grid.columns, r = (float)grid.rows;
    return {grid.cell * c - grid.cell * (c - 1) * OVERLAP, grid.cell * r - grid.cell * (r - 1) * OVERLAP};
}

GmWeaponBarAction GmWeaponBarSelect(GmWeaponBarState* state, unsigned set, bool enabled, bool carryingBundle,
                                    bool reportKey, bool setHasItem) {
    ASSERT_TEXT(set < SETS, "slotIndex < ITEM_PLAYER_EQUIP_SETS");
    GmWeaponBarAction action = {};
    if (state->pending >= 0 || !enabled)
        return action;
    if ((int)set != state->current) {
        action.highlight = action.request = true;
        state->pending = (int)set;
    } else {
        // Selecting the current set leaves pending at -1, as no answer will come that could clear
        // it.
        action.dropBundle = carryingBundle;
    }
    action.equip = reportKey && setHasItem;
    return action;
}

unsigned GmWeaponBarCycle(const GmWeaponBarState& state, unsigned active, bool forward, const bool enabled[4]) {
    const unsigned start = state.current < 0 ? active : (unsigned)state.current;
    ASSERT_TEXT(start < SETS, "currSlot < ITEM_PLAYER_EQUIP_SETS");
    unsigned set = start;
    // Adding SETS - 1 steps back without going below zero: from 0 it gives 3. The loop ends at the
    // start at the latest; with sets 0 and 3 enabled, going forward from 0 passes 1 and 2 and
    // returns 3.
    do
        set = (set + (forward ? 1 : SETS - 1)) % SETS;
    while (set != start && !enabled[set]);
    return set;
}

bool GmWeaponBarSetChanged(GmWeaponBarState* state, unsigned set) {
    // With current 0 and pending 2, a change to set 2 makes current 2, clears pending and returns
    // true.
    const bool answered = state->pending >= 0 && (unsigned)state->pending == set;
    if (answered)
        state->current = (int)set;
    state->pending = -1;
    return answered;
}

void GmWeaponBarRefused(GmWeaponBarState* state) {
    state->pending = -1;
}

int GmWeaponBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    case GM_WEAPON_BAR_MSG_SELECT:
        UiCtlInstance::Ptr<CGmWeaponBar>(*hdr)->Select((unsigned)(uintptr_t)p1);
        return 0;
    case GM_WEAPON_BAR_MSG_CYCLE: UiCtlInstance::Ptr<CGmWeaponBar>(*hdr)->Cycle(p1 != nullptr); return 0;
    case PREF_MSG_FLAG_CHANGED:
    case UI_MSG_ITEM_ACTIVE_SET_CHANGED:
    case UI_MSG_ITEM_SET_REPLY:
        UiCtlInstance::Ptr<CGmWeaponBar>(*hdr)->OnNote(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CGmWeaponBar>(hdr, p1, p2);
}
