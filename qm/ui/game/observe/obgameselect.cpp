// The observe selection window (floating dialog "ObserveSelect"): the
// observable games by category, asked for on opening and every 15 seconds,
// the observe request for the chosen one and the automatic selection, whose
// countdown of 15 seconds picks the next game by the rotation.
#include <algorithm>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlcountdown.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/observe/obint.h"
#include "qm/ui/game/observe/obrules.h"
#include "qm/ui/game/observe/observe.h"

namespace {

const unsigned TEXT_TITLE = 831, TEXT_EMPTY = 832, TEXT_CLOSE = 40, TEXT_OBSERVE = 827, TEXT_AUTO = 50512,
               TEXT_NEXT = 50511;
enum : unsigned { W_TITLE = 0, W_LIST = 1, W_EMPTY = 2, W_CLOSE = 3, W_OBSERVE = 4, W_AUTO = 5 };
enum : unsigned { A_CHECK = 0, A_COUNTDOWN = 1 };
const unsigned REFRESH_TIMER = 0;
const float REFRESH_SECONDS = 15, BUTTON_W = 120, BUTTON_H = 24, LINE = 18, GAP = 8;
// Negative because the countdown runs up towards zero: ticks add to it, and it has ended once it
// reaches 0 or more.
const int COUNTDOWN_SECONDS = -15;
const FrameVec2 DEFAULT_SIZE = {360, 460};

// The rotation lives for the whole run.
ObRotation& Rotation() {
    static ObRotation s_rotation;
    return s_rotation;
}

// The list and its categories append to the local vector through its address while the message is
// being sent, so the result is complete when the call returns. The type selects all, collapsed or
// expanded categories.
std::vector<uint32_t> Keys(FrameId list, unsigned type) {
    std::vector<uint32_t> keys;
    FrameSendMsg(list, OB_LIST_MSG_KEYS, (void*)(uintptr_t)type, &keys);
    return keys;
}

// The countdown text doubles as the on state: it exists exactly while automatic selection is on,
// and Tick, Restart, the layout and the measuring all test for it.
class CObAutoSelect : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId check = FrameCreate(m_frameId, 0x8300, A_CHECK, UiCtlBtnProc, 0, L"AutoSelect");
        CtlBtnSetCodedText(check, TextEncodeId(TEXT_AUTO));
        // Restores the stored choice. Run ignores a request for the state it is already in, so it
        // makes no difference whether checking the box also sends its own notice.
        if (PrefGetFlag(OB_PREF_AUTO_SELECT)) {
            CtlBtnSetChecked(check, true);
            Run(true);
        }
    }
    // The window can be closed while the countdown runs, with the ticks still registered.
    void OnDestroy() override { FrameUnregisterBroadcast(m_frameId, FRAME_MSG_TICK); }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Run stores the preference, so a notice arriving during destruction must not be taken for
        // the player's choice.
        if (n->childId != A_CHECK || FrameIsDestroying(m_frameId))
            return;
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED)
            Run(true);
        else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
            Run(false);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // y grows upwards: the box lies at the bottom and the countdown above it with a gap of 4.
        // In the full height of 46 the box takes y 0 to 24 and the text y 28 to 46.
        FrameSetRect(Child(A_CHECK), {0, l.clientHeight - BUTTON_H}, {l.clientWidth, BUTTON_H});
        if (const FrameId text = Child(A_COUNTDOWN))
            FrameSetRect(text, {0, l.clientHeight - BUTTON_H - LINE - 4}, {l.clientWidth, LINE});
    }
    void OnMeasure(void* p1) override {
        // Unreachable
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, BUTTON_H + (Child(A_COUNTDOWN) ? LINE + 4 : 0)};
    }
    // Adds the elapsed seconds and refreshes the text only when the countdown reports a change.
    void Tick(float seconds) {
        if (!Child(A_COUNTDOWN))
            return;
        bool changed = false;
        CountdownAdd(&m_countdown, seconds, &changed);
        if (changed)
            Text();
        if (CountdownGetSeconds(m_countdown) >= 0) {
            // The ticks are stopped before the notice, as the window answers it with a restart
            // that registers them again. The other way round, the restart would be undone at once.
            // The text stays, since automatic selection is still on.
            FrameUnregisterBroadcast(m_frameId, FRAME_MSG_TICK);
            FrameNotify(m_frameId, OB_AUTO_NOTIFY_ENDED, 0, nullptr);
        }
    }
    void Restart() {
        // Does nothing when automatic selection has been switched off, so a late restart cannot
        // bring the ticks back.
        if (!Child(A_COUNTDOWN))
            return;
        CountdownSetSeconds(&m_countdown, COUNTDOWN_SECONDS);
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_TICK);
        Text();
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void Run(bool on) {
        // Compares the text's existence with the wanted state, so a repeated request neither
        // creates a second text nor resets a running countdown.
        if ((Child(A_COUNTDOWN) != 0) == on)
            return;
        if (on) {
            // The start value has to be set before Text() below, which formats it.
            CountdownSetSeconds(&m_countdown, COUNTDOWN_SECONDS);
            FrameRegisterBroadcast(m_frameId, FRAME_MSG_TICK);
            const FrameId text = FrameCreate(m_frameId, 0x24300, A_COUNTDOWN, CtlTextProc, 0, L"Countdown");
            FrameSetTextStyle(text, 7);
            Text();
        } else {
            FrameDestroy(Child(A_COUNTDOWN));
            FrameUnregisterBroadcast(m_frameId, FRAME_MSG_TICK);
        }
        // Also runs when the stored choice is restored, where it writes back the value just read.
        PrefSetFlag(OB_PREF_AUTO_SELECT, on);
        LogPrintf(LOG_INFO, "Observe: automatic selection %s", on ? "on" : "off");
        // The control's height changes between 24 and 46, so the window has to place everything
        // below it again.
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }
    // Joins the label and the clock through a pattern with two segments. The local buffers have to
    // last until the text has been handed to the control, and the empty element ends the
    // parameters.
    void Text() {
        const wchar_t* clock = CountdownFormat(m_countdown);
        TArray<wchar_t> label;
        TextBufferEncodeId(&label, TEXT_NEXT);
        TArray<wchar_t> both;
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, label.Ptr()}, {TEXT_PARAM_SEGMENT1 + 1, 0, clock}, {}};
        CtlTextSetCodedText(Child(A_COUNTDOWN), TextBufferEncodeParams(&both, OB_TEXT_COUNTDOWN, params));
    }
    Countdown m_countdown = {0};
};

// Two broadcasts drive the window: a changed table leads to Rebuild and an answered request to
// Answered. The button, a double click and the rotation all end in Observe, which lets one request
// run at a time.
class CObserveSelect : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameVec2 position, size, parentSize;
        FrameGetGeometry(FrameGetParent(m_frameId), &position, &size, &parentSize, nullptr);
        // Centres the window in its parent: one of 1280 by 720 gives (1280 - 360) / 2 = 460 and
        // (720 - 460) / 2 = 130. In a parent smaller than the window the offset stays at 0 instead
        // of going negative.
        FrameSetAnchoredRect(m_frameId, {std::max(0.f, (size.x - DEFAULT_SIZE.x) / 2), std::max(0.f, (size.y - DEFAULT_SIZE.y) / 2)},
                             DEFAULT_SIZE, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x100, W_TITLE, CtlTextProc, 0, L"Title"), TextEncodeId(TEXT_TITLE));
        const FrameId empty = FrameCreate(m_frameId, 0x100, W_EMPTY, CtlTextProc, 0, L"Empty");
        CtlTextSetCodedText(empty, TextEncodeId(TEXT_EMPTY));
        FrameCreate(m_frameId, 0x100, W_AUTO, GmObAutoSelectProc, 0, L"Auto");
        // The list starts hidden with the empty text in view; Rebuild swaps them once there are
        // games.
        FrameShow(FrameCreate(m_frameId, 0, W_LIST, GmObGameListProc, 0, L"Games"), false);
        FrameCreate(m_frameId, 0x20100, W_CLOSE, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_CLOSE), L"BtnClose");
        FrameCreate(m_frameId, 0x20100, W_OBSERVE, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_OBSERVE), L"BtnObserve");
        // Both broadcasts are registered before the list is requested at the end, so an early
        // reply finds the window listening.
        FrameRegisterBroadcast(m_frameId, UI_MSG_OBSERVE_ANSWER);
        FrameRegisterBroadcast(m_frameId, UI_MSG_OBSERVE_TABLE);
        // No game is selected yet; Rebuild enables the button when it finds one.
        FrameEnable(Child(W_OBSERVE), false);
        FrameSetTimer(m_frameId, REFRESH_TIMER, REFRESH_SECONDS);
        MissionCliRequestObserveList();
    }
    void OnTimer(const FrameMsgTimer* timer) override {
        if (timer->code != REFRESH_TIMER)
            return;
        MissionCliRequestObserveList();
        // The timer is set anew after each request, which keeps the refresh going for as long as
        // the window is open.
        FrameSetTimer(m_frameId, REFRESH_TIMER, REFRESH_SECONDS);
    }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = DEFAULT_SIZE; }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = c.x1 - c.x0;
        // top moves down from the upper edge as rows are placed. At a height of 460 the title
        // starts at y 442 and a control of 24 at y 410, leaving the list from y 32 to 402. A
        // running countdown makes the control 46 high and the list 22 shorter.
        float top = c.y1;
        FrameSetRect(Child(W_TITLE), {c.x0, top - LINE}, {w, LINE});
        top -= LINE + GAP;
        const FrameVec2 autoSize = FrameMeasure(Child(W_AUTO), {w, 0});
        FrameSetRect(Child(W_AUTO), {c.x0, top - autoSize.y}, {w, autoSize.y});
        top -= autoSize.y + GAP;
        FrameSetRect(Child(W_OBSERVE), {c.x1 - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(Child(W_CLOSE), {c.x1 - 2 * BUTTON_W - GAP, c.y0}, {BUTTON_W, BUTTON_H});
        const float bottom = c.y0 + BUTTON_H + GAP;
        // The list and the empty text share one area, as Rebuild shows only one of them at a time.
        for (unsigned code : {(unsigned)W_LIST, (unsigned)W_EMPTY})
            FrameSetRect(Child(code), {c.x0, bottom}, {w, std::max(1.f, top - bottom)});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (FrameIsDestroying(m_frameId))
            return;
        switch (n->childId) {
        case W_LIST:
            // Games in collapsed categories are kept out of the rotation, so folding passes on the
            // new set at once instead of waiting for the next table.
            if (n->notifyId == OB_LIST_NOTIFY_FOLDED)
                Rotation().SetExcluded(Keys(List(), OB_KEYS_COLLAPSED));
            else if (n->notifyId == OB_LIST_NOTIFY_ACTIVATED)
                Observe();
            else if (n->notifyId == OB_LIST_NOTIFY_SELECTED)
                Select((uint32_t)n->notifyParam);
            break;
        case W_CLOSE:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                FrameClose(m_frameId);
            break;
        case W_OBSERVE:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Observe();
            break;
        case W_AUTO:
            if (n->notifyId == OB_AUTO_NOTIFY_ENDED)
                Automatic();
            break;
        default: break;
        }
    }
    void Answered() {
        // Whatever the answer was, the request is over, and the button depends on the selection
        // alone again.
        m_pending = false;
        FrameEnable(Child(W_OBSERVE), m_selected != 0);
    }
    // The table changed: the list follows it, keeping the games it has.
    void Rebuild() {
        std::vector<uint32_t> listed = Keys(List(), OB_KEYS_ALL);
        // Sorted so that unique removes all duplicates and the binary search below works.
        std::sort(listed.begin(), listed.end());
        listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
        // Removing the selected game makes the list report key 0, which resets m_selected through
        // Select. The keys removed stay in listed without effect, as the table no longer has them
        // and they are not looked up again.
        for (uint32_t key : listed)
            if (!MissionCliFindObserveEntry(key))
                FrameSendMsg(List(), OB_LIST_MSG_REMOVE, (void*)(uintptr_t)key, nullptr);
        const unsigned count = MissionCliGetObserveCount();
        std::vector<const MissionCliObserveGame*> games;
        for (unsigned i = 0; i < count; ++i) {
            const MissionCliObserveGame* game = MissionCliGetObserveEntry(i);
            ASSERT_TEXT(game, "game");
            games.push_back(game);
        }
        // The games are added in the order of their keys, whatever order the table has them in.
        std::sort(games.begin(), games.end(), [](auto a, auto b) { return a->key < b->key; });
        for (const MissionCliObserveGame* game : games)
            if (!std::binary_search(listed.begin(), listed.end(), game->key))
                FrameSendMsg(List(), OB_LIST_MSG_ADD, (void*)game, nullptr);
        // Both sets are read only now, after the removals and additions, so that the rotation sees
        // the new games and no longer the old ones.
        Rotation().SetExcluded(Keys(List(), OB_KEYS_COLLAPSED));
        Rotation().UpdateCandidates(Keys(List(), OB_KEYS_EXPANDED));
        if (!MissionCliFindObserveEntry(m_selected))
            m_selected = 0;
        // A selection that is still in the table is kept. Otherwise the first game is taken, and
        // its key has to be stored here because the list answers this message without a selection
        // notice.
        if (!m_selected) {
            uint32_t key = 0;
            FrameSendMsg(List(), OB_LIST_MSG_SELECT_FIRST, nullptr, &key);
            m_selected = key;
        }
        // Even with a game selected the button stays off while a request is waiting for its
        // answer.
        FrameEnable(Child(W_OBSERVE), !m_pending && m_selected);
        FrameShow(List(), count > 0);
        FrameShow(Child(W_EMPTY), count == 0);
        LogPrintf(LOG_INFO, "Observe: %u games listed, game %u selected", count, m_selected);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    FrameId List() const { return Child(W_LIST); }
    void Select(uint32_t key) {
        // The list may report the key already held, which needs neither a change to the button nor
        // a log line.
        if (key == m_selected)
            return;
        m_selected = key;
        FrameEnable(Child(W_OBSERVE), !m_pending && key);
        LogPrintf(LOG_INFO, "Observe: game %u selected", key);
    }
    void Observe() {
        // The disabled button is not enough of a guard, as a double click and the rotation come
        // here too. The game is looked up again because it may have left the table since it was
        // selected.
        if (!m_selected || m_pending || !MissionCliFindObserveEntry(m_selected))
            return;
        // Set before the request goes out, so an answer arriving during the call would still clear
        // it afterwards.
        m_pending = true;
        FrameEnable(Child(W_OBSERVE), false);
        MissionCliRequestObserve(m_selected);
    }
    void Automatic() {
        const uint32_t key = Rotation().ChooseNext();
        // Key 0 means the rotation has no game to offer, and a chosen game may no longer be in the
        // table.
        if (key && MissionCliFindObserveEntry(key)) {
            LogPrintf(LOG_INFO, "Observe: game %u chosen by rotation", key);
            Select(key);
            Observe();
            // Restarted even when Observe returned early because of a pending request; the next
            // round then tries again.
            FrameSendMsg(Child(W_AUTO), OB_AUTO_MSG_RESTART, nullptr, nullptr);
            return;
        }
        LogPrintf(LOG_INFO, "Observe: nothing to choose by rotation");
        // Needed here as well: the countdown stopped its ticks when it ended, and without a
        // restart automatic selection would stand still although its box is checked.
        FrameSendMsg(Child(W_AUTO), OB_AUTO_MSG_RESTART, nullptr, nullptr);
    }
    uint32_t m_selected = 0;
    // True from the request until UI_MSG_OBSERVE_ANSWER arrives.
    bool m_pending = false;
};

}  // namespace

int GmObAutoSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->param && *hdr->param) {
        CObAutoSelect* control = UiCtlInstance::Ptr<CObAutoSelect>(*hdr);
        if (hdr->msgId == FRAME_MSG_TICK) {
            // A tick without a value counts as no time passed.
            control->Tick(p1 ? *(const float*)p1 : 0);
            return 0;
        }
        if (hdr->msgId == OB_AUTO_MSG_RESTART) {
            control->Restart();
            return 0;
        }
    }
    return UiCtlInstanceProc<CObAutoSelect>(hdr, p1, p2);
}

int GmObserveSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    // The broadcasts are handled only while there is an instance behind the header; otherwise they
    // go on to the general procedure.
    if (hdr->param && *hdr->param) {
        if (hdr->msgId == UI_MSG_OBSERVE_ANSWER) {
            UiCtlInstance::Ptr<CObserveSelect>(*hdr)->Answered();
            return 0;
        }
        if (hdr->msgId == UI_MSG_OBSERVE_TABLE) {
            UiCtlInstance::Ptr<CObserveSelect>(*hdr)->Rebuild();
            return 0;
        }
    }
    return UiCtlInstanceProc<CObserveSelect>(hdr, p1, p2);
}
