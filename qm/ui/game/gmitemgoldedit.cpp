// The gold edit: an amount typed or stepped as platinum and gold between a
// minimum and a maximum, the maximum following the carried gold (or the
// storage's limits) when the style says so. A keystroke that would leave
// the range is undone.
#include <algorithm>
#include <cwchar>
#include <iterator>

#include "base/rtl/exe/file.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/frame/frmdraw.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/gmspin.h"

namespace {

// Edits one amount through two number boxes, each with a spinner, and keeps it between a minimum
// and a maximum. Typing, spinning, messages and gold broadcasts all lead to the single stored
// value; the boxes are only a view of it, rewritten by Refresh. Changes by the player go through
// Change, which notifies the parent, while values set by message stay silent. A broadcast
// recomputes the maximum and may pull the value down with it. Where the limits cross, the minimum
// wins over the maximum.
enum : unsigned { CHILD_EDIT_GOLD = 0, CHILD_EDIT_PLAT = 1, CHILD_SPIN_GOLD = 4, CHILD_SPIN_PLAT = 6 };  // two codes each
const unsigned GOLD_CHARS = 4, PLAT_CHARS = 5;  // with the terminator
const unsigned ART_COINS = 122674;
const int TEXOP = 7;
const unsigned LAYER_COINS = 5;
const float COIN = 16, GAP = 2, GOLD_EDIT_W = 30, PLAT_EDIT_W = 38, HEIGHT = 24;  // lower, the spinners lose their faces

class CGmGoldEdit : public CUiCtl {
public:
    void OnCreate(void*) override {
        m_source = FrameTestStyles(m_frameId, GMGOLDEDIT_STYLE_DEPOSIT | GMGOLDEDIT_STYLE_WITHDRAW | GMGOLDEDIT_STYLE_CARRIED);
        const struct {
            unsigned code, chars;
            const wchar_t* name;
        } edits[] = {{CHILD_EDIT_GOLD, GOLD_CHARS, L"EditGold"}, {CHILD_EDIT_PLAT, PLAT_CHARS, L"EditPlat"}};
        for (const auto& e : edits) {
            const FrameId edit = FrameCreate(m_frameId, CTL_EDIT_STYLE_NUMERIC, e.code, UiCtlEditProc, 0, e.name);
            CtlEditSetMaxChars(edit, e.chars);
        }
        GmSpinCreate(m_frameId, CHILD_SPIN_GOLD);
        GmSpinCreate(m_frameId, CHILD_SPIN_PLAT);
        // The boxes must exist before this point, because Recompute may write to them. It returns
        // early when there is no source or the source's limit is 0, so the forced Refresh is what
        // then fills the boxes with 0.
        Follow(true);
        Recompute();
        Refresh(true);
    }
    void OnEnable(void* p1) override {
        for (unsigned spin : {CHILD_SPIN_GOLD, CHILD_SPIN_PLAT})
            GmSpinEnable(m_frameId, spin, p1 != nullptr);
        for (unsigned code : {CHILD_EDIT_GOLD, CHILD_EDIT_PLAT}) {
            const FrameId child = FrameGetChild(m_frameId, code);
            FrameEnable(child, p1 != nullptr);
            // A disabled box must not keep the keyboard, so it gives up the focus.
            if (!p1 && FrameHasFocus(child))
                FrameSetFocus(0);
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        // Right to left: gold's spinner, coin and box, then platinum's.
        float x = m.clientWidth;
        const float y = (m.clientHeight - HEIGHT) / 2;
        // Works from the right edge like a cursor: each call leaves x where the next group ends.
        // The coin's position is only stored here, and the content pass draws it, hence the
        // invalidation below.
        const auto place = [&](unsigned spin, unsigned coin, unsigned edit, float editW) {
            x -= GM_SPIN_WIDTH;
            GmSpinPlace(m_frameId, spin, {x, y}, HEIGHT);
            x -= GAP + COIN;
            m_coinX[coin] = x;
            x -= GAP + editW;
            FrameSetRect(FrameGetChild(m_frameId, edit), {x, y}, {editW, HEIGHT});
            x -= 3 * GAP;
        };
        place(CHILD_SPIN_GOLD, 1, CHILD_EDIT_GOLD, GOLD_EDIT_W);
        place(CHILD_SPIN_PLAT, 0, CHILD_EDIT_PLAT, PLAT_EDIT_W);
        FrameInvalidateContent(m_frameId);
    }
    void OnMeasure(void* p1) override {
        *((const FrameMsgMeasure*)p1)->result = {GmGoldEditWidth(), HEIGHT};
    }
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        if (!(build.invalidLayers & (1u << LAYER_COINS)))
            return;
        wchar_t path[FILE_PSEUDO_PATH_CHARS];
        ArchiveFileIdToPath(ART_COINS, path, FILE_PSEUDO_PATH_CHARS);
        const float y0 = (build.frame.y1 - COIN) / 2;
        for (unsigned i = 0; i < 2; ++i)
            FrameAddArtFile(m_frameId, {m_coinX[i], y0, m_coinX[i] + COIN, y0 + COIN}, path, {64, 32},
                            {{32u * i, 0}, {32, 32}, TEXOP, 0}, LAYER_COINS);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        for (unsigned spin : {CHILD_SPIN_GOLD, CHILD_SPIN_PLAT})
            if (const int direction = GmSpinClicked(*n, spin)) {
                const int64_t unit = spin == CHILD_SPIN_PLAT ? GOLD_PER_PLATINUM : 1;
                // The step acts on the whole amount, not on one box, so it carries: one gold up
                // from 1999 gives 2000 and both boxes are rewritten.
                Change(GmGoldEditStep(m_value, direction * unit, m_min, m_max));
                Refresh(false);
                return;
            }
        switch (n->childId) {
        case CHILD_EDIT_GOLD:
        case CHILD_EDIT_PLAT:
            if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED)
                Typed(n->childId == CHILD_EDIT_PLAT);
            else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER || n->notifyId == CTL_EDIT_NOTIFY_ESCAPE)
                FrameSetFocus(0);
            break;
        default: break;
        }
    }
    // The getters return at once; the setters break out to the Refresh at the end and send no
    // notification. Each setter clamps with the minimum applied last: a minimum of 500 over a
    // maximum of 300 gives a value of 500.
    int Message(unsigned msg, void* p1, void* p2) {
        const uint32_t amount = (uint32_t)(uintptr_t)p1;
        switch (msg) {
        case GMGOLDEDIT_MSG_FOLLOW: Follow(p1 != nullptr); return 0;
        case GMGOLDEDIT_MSG_GET_VALUE: *(uint32_t*)p2 = m_value; return 0;
        case GMGOLDEDIT_MSG_GET_MAX: *(uint32_t*)p2 = m_max; return 0;
        case GMGOLDEDIT_MSG_SET_VALUE: m_value = std::max(m_min, std::min(m_max, amount)); break;
        case GMGOLDEDIT_MSG_SET_TO_MAX: m_value = std::max(m_min, m_max); break;
        case GMGOLDEDIT_MSG_SET_MAX:
            m_max = amount;
            m_value = std::max(m_min, std::min(m_value, amount));
            break;
        case GMGOLDEDIT_MSG_SET_MIN:
            m_min = amount;
            m_value = std::max(amount, std::min(m_max, m_value));
            break;
        default: return 0;
        }
        Refresh(false);
        return 0;
    }
    void OnGold() {
        if (m_following)
            Recompute();
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void Follow(bool on) {
        m_following = on && m_source;
        for (unsigned msg : {UI_MSG_ITEM_GOLD, UI_MSG_ITEM_GOLD_STORED}) {
            // The carried gold alone does not depend on the storage, so that source needs no
            // storage broadcast.
            if (msg == UI_MSG_ITEM_GOLD_STORED && !(m_source & (GMGOLDEDIT_STYLE_DEPOSIT | GMGOLDEDIT_STYLE_WITHDRAW)))
                continue;
            if (m_following)
                FrameRegisterBroadcast(m_frameId, msg);
            else
                FrameUnregisterBroadcast(m_frameId, msg);
        }
    }
    // Brings the maximum up to date with its source and clamps the value to it. An unchanged
    // maximum ends it without any notification. Otherwise the boxes are refreshed first, so the
    // parent's handlers find the control already consistent, and then the value, the maximum and a
    // maximum below the minimum are reported in that order.
    void Recompute() {
        uint32_t maximum = m_max;
        if (m_source & GMGOLDEDIT_STYLE_DEPOSIT)
            maximum = GmGoldGetMaxDeposit();
        else if (m_source & GMGOLDEDIT_STYLE_WITHDRAW)
            maximum = GmGoldGetMaxReceivable();
        else if (m_source & GMGOLDEDIT_STYLE_CARRIED)
            maximum = ItemCliGetGold();
        if (maximum == m_max)
            return;
        m_max = maximum;
        const uint32_t value = std::max(m_min, std::min(m_value, maximum));
        const bool changed = value != m_value;
        m_value = value;
        Refresh(false);
        // A handler may destroy this frame and the control with it. The id is kept in a local so
        // that it can be tested without touching members, and m_max is read only after the test.
        const FrameId frame = m_frameId;
        if (changed)
            FrameNotify(frame, GMGOLDEDIT_NOTIFY_CHANGED, m_value, nullptr);
        if (!FrameIsValid(frame))
            return;
        FrameNotify(frame, GMGOLDEDIT_NOTIFY_MAX_CHANGED, m_max, nullptr);
        if (FrameIsValid(frame) && m_max < m_min)
            FrameNotify(frame, GMGOLDEDIT_NOTIFY_BELOW_MIN, m_max, nullptr);
    }
    void Typed(bool platinum) {
        wchar_t text[PLAT_CHARS] = {};
        CtlEditGetText(Child(platinum ? CHILD_EDIT_PLAT : CHILD_EDIT_GOLD), PLAT_CHARS, text);
        uint32_t typed = 0;
        // An empty box reads as 0, and reading stops at the first character that is not a digit.
        // The box's length limit keeps the number far from overflow.
        for (const wchar_t* c = text; *c >= L'0' && *c <= L'9'; ++c)
            typed = typed * 10 + (uint32_t)(*c - L'0');
        uint32_t value = m_value;
        if (GmGoldEditTyped(m_value, typed, platinum, m_min, m_max, &value)) {
            // Records what the box now stands for, so that a later unforced Refresh leaves the
            // player's text alone. Emptying the gold box at 12345 makes the value 12000 and leaves
            // the box empty instead of putting a 0 in it.
            m_shown[platinum ? 1 : 0] = typed;
            Change(value);
        } else {
            Refresh(true);  // the keystroke is undone
        }
    }
    void Change(uint32_t value) {
        if (value == m_value)
            return;
        m_value = value;
        FrameNotify(m_frameId, GMGOLDEDIT_NOTIFY_CHANGED, value, nullptr);
    }
    // Rewrites only the boxes whose number differs from the one last shown. Force is needed when a
    // box's text no longer matches m_shown, as after a refused keystroke.
    void Refresh(bool force) {
        const uint32_t parts[2] = {m_value % GOLD_PER_PLATINUM, m_value / GOLD_PER_PLATINUM};
        const unsigned codes[2] = {CHILD_EDIT_GOLD, CHILD_EDIT_PLAT};
        for (unsigned i = 0; i < 2; ++i) {
            if (!force && m_shown[i] == parts[i])
                continue;
            m_shown[i] = parts[i];
            wchar_t text[PLAT_CHARS + 8];
            swprintf(text, std::size(text), L"%u", parts[i]);
            CtlEditSetText(Child(codes[i]), text);
        }
    }

    unsigned m_source = 0;
    bool m_following = false;
    uint32_t m_value = 0, m_max = 0, m_min = 0;
    // The start value matches no real part, so the first Refresh writes both boxes.
    uint32_t m_shown[2] = {~0u, ~0u};  // what the gold and the platinum boxes show
    float m_coinX[2] = {};             // platinum, gold
};

}  // namespace

// Must agree with the steps in OnLayout: at exactly this width the platinum box starts at x 0. The
// 3 * GAP is the space between the two groups.
float GmGoldEditWidth() {
    return 2 * (GM_SPIN_WIDTH + COIN + 2 * GAP) + GOLD_EDIT_W + PLAT_EDIT_W + 3 * GAP;
}

// Replaces one part of the value and keeps the other: from 12345, typing 7 as gold gives 12007 and
// typing 3 as platinum gives 3345. The sum is made in 64 bits so that a large platinum number
// fails the range test instead of wrapping into it. On false, out is left untouched.
bool GmGoldEditTyped(uint32_t value, uint32_t typed, bool platinum, uint32_t minimum, uint32_t maximum, uint32_t* out) {
    const uint64_t candidate = platinum ? (uint64_t)typed * GOLD_PER_PLATINUM + value % GOLD_PER_PLATINUM
                                        : (uint64_t)typed + (uint64_t)(value / GOLD_PER_PLATINUM) * GOLD_PER_PLATINUM;
    if (candidate < minimum || candidate > maximum)
        return false;
    *out = (uint32_t)candidate;
    return true;
}

// With a range of 0 to 2300 and a step of 1000, 500 goes to 1500 and then to 2300. A step of -1000
// from 500 leaves 500, since the sum is negative, but from 1050 with a minimum of 100 it gives
// 100. The signed 64-bit sum lets both ends be tested before the cast.
uint32_t GmGoldEditStep(uint32_t value, int64_t step, uint32_t minimum, uint32_t maximum) {
    const int64_t sum = (int64_t)value + step;
    if (step > 0 && sum > 0xFFFFFFFFll)
        return maximum;
    if (sum < 0)
        return value;
    return std::max(minimum, std::min(maximum, (uint32_t)sum));
}

int GmGoldEditProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case UI_MSG_ITEM_GOLD:
    case UI_MSG_ITEM_GOLD_STORED: UiCtlInstance::Ptr<CGmGoldEdit>(*hdr)->OnGold(); return 0;
    default:
        // This range test relies on the edit's message numbers being consecutive, from FOLLOW to
        // SET_MIN; a new message must lie between them or widen the test.
        if (hdr->msgId >= GMGOLDEDIT_MSG_FOLLOW && hdr->msgId <= GMGOLDEDIT_MSG_SET_MIN)
            return UiCtlInstance::Ptr<CGmGoldEdit>(*hdr)->Message(hdr->msgId, p1, p2);
        break;
    }
    return UiCtlInstanceProc<CGmGoldEdit>(hdr, p1, p2);
}
