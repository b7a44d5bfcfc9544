// The level bar and its button.
#include "qm/ui/game/gmlevelprogress.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlprogress.h"

namespace {

// Shows the player's experience as a bar and keeps an optional button beside it in step with a
// preference flag. Creation builds the bar, fills it and registers for three broadcasts; later
// ones reach the live object through GmLevelProgressProc. A stat change refills the bar, while a
// level change also rewrites its text and raises the flag. The button is made and destroyed in the
// preference broadcast, so code that wants it shown or gone sets the flag and does not touch the
// frame. Sizes and places come from free functions that hold no state.
const unsigned CHILD_BUTTON = 0, CHILD_BAR = 1;
const unsigned BAR_STYLE = 0x10080, BUTTON_STYLE = 0x20120;
const unsigned BAR_MOUSE_FLAGS = 0x11;
const unsigned BAR_SKIN = 4;
const unsigned TEXT_LEVEL = 821, TEXT_BUTTON = 822;
const unsigned PREF_LEVEL_BUTTON = 49;
const unsigned MSG_LEVEL_SEEN = 0x1000002E, MSG_STAT_CHANGED = 0x10000066;
const unsigned STAT_EXPERIENCE = 0, STAT_LEVEL = 9;
const unsigned NOTIFY_CLICKED = 6, NOTIFY_BAR_CLICKED = 5;
const uint32_t NO_FURTHER_LEVEL = 0xFFFFFFFF;
const float ACROSS = 0.08f, THINNEST = 4;

class CGmLevelProgress : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        const FrameId bar = FrameCreate(m_frameId, BAR_STYLE, CHILD_BAR, UiCtlProgressStatProc, 0);
        FrameSetMouseFlags(bar, BAR_MOUSE_FLAGS, 0);
        FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_SKIN, (void*)(uintptr_t)BAR_SKIN, nullptr);
        // The flag outlives the window, so a button not yet clicked away comes back when the bar
        // is made again.
        if (PrefGetFlag(PREF_LEVEL_BUTTON))
            MakeButton();
        Update(true);
        FrameRegisterBroadcast(m_frameId, MSG_LEVEL_SEEN);
        FrameRegisterBroadcast(m_frameId, MSG_STAT_CHANGED);
        FrameRegisterBroadcast(m_frameId, PREF_MSG_FLAG_CHANGED);
    }
    // A button click is passed on to the parent under the same notify id before the flag is
    // lowered.
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == CHILD_BUTTON && n->notifyId == NOTIFY_CLICKED) {
            FrameNotify(m_frameId, NOTIFY_CLICKED, 0, nullptr);
            // Lowering the flag does not remove the button here; the preference broadcast does
            // that in Broadcast.
            PrefSetFlag(PREF_LEVEL_BUTTON, 0);
        } else if (n->childId == CHILD_BAR && n->notifyId == NOTIFY_BAR_CLICKED && n->notifyParam == 0) {
            // The report key's call for the target waits for the chat's key state.
            const AgentId own = CharCliAgentGetControlled();
            // The agent can be zero or have no live view, and then the click selects nothing.
            if (own && AvValidate(own))
                AvSelectSetTarget(own);
        }
    }
    // Works out on which side of the parent's middle the frame's centre lies. Y grows upwards, so
    // a smaller y is the lower half. A new layout is asked for only when one of the three answers
    // changes, so a drag within one quarter costs none.
    void OnMoved(void*) override {
        FrameVec2 position, size, parent;
        FrameGetGeometry(m_frameId, &position, &size, &parent, nullptr);
        const bool vertical = size.y > size.x;
        const bool lower = position.y + size.y / 2 < parent.y / 2, right = position.x + size.x / 2 > parent.x / 2;
        if (vertical != m_vertical || lower != m_lower || right != m_right) {
            m_vertical = vertical, m_lower = lower, m_right = right;
            FrameInvalidateLayout(m_frameId);
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        if (const FrameId bar = FrameGetChild(m_frameId, CHILD_BAR))
            FrameSetRect(bar, {0, 0}, {l.clientWidth, l.clientHeight});
        // No button is an ordinary state here: it exists only while the flag is up.
        const FrameId button = FrameGetChild(m_frameId, CHILD_BUTTON);
        if (!button)
            return;
        const FrameRect r = GmLevelProgressButton({l.clientWidth, l.clientHeight}, FrameMeasure(button, {0, 0}),
                                                  m_vertical, m_lower, m_right);
        // In this rectangle x1 and y1 carry a width and a height, not the far corner, which is
        // what FrameSetRect takes.
        FrameSetRect(button, {r.x0, r.y0}, {r.x1, r.y1});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = GmLevelProgressSize({m.innerWidth, m.innerHeight});
    }

    // What data means depends on the message: a plain number for the first two, a pointer to a
    // PrefMsg for the third.
    void Broadcast(unsigned msgId, void* data) {
        switch (msgId) {
        case MSG_LEVEL_SEEN:
            if (!(uint32_t)(uintptr_t)data)
                PrefSetFlag(PREF_LEVEL_BUTTON, 0);
            break;
        case MSG_STAT_CHANGED:
            // Experience alone leaves the text as it is, since the text shows only the level.
            if ((uintptr_t)data == STAT_EXPERIENCE) {
                Update(false);
            } else if ((uintptr_t)data == STAT_LEVEL) {
                Update(true);
                PrefSetFlag(PREF_LEVEL_BUTTON, 1);
            }
            break;
        case PREF_MSG_FLAG_CHANGED: {
            const PrefMsg* m = (const PrefMsg*)data;
            // Other preferences come through the same broadcast. Below, the button's presence is
            // checked against the new value, so a repeated message neither makes a second button
            // nor destroys a missing one.
            if (!m || m->pref != PREF_LEVEL_BUTTON)
                break;
            const FrameId button = FrameGetChild(m_frameId, CHILD_BUTTON);
            if (m->datum && !button)
                MakeButton();
            else if (!m->datum && button)
                FrameDestroy(button);
            break;
        }
        default: break;
        }
    }

private:
    // The new button has no place until OnLayout runs, hence the invalidation.
    void MakeButton() {
        FrameCreate(m_frameId, BUTTON_STYLE, CHILD_BUTTON, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_BUTTON));
        FrameInvalidateLayout(m_frameId);
    }
    // Without a bar or known experience it returns early and the bar keeps what it last showed.
    void Update(bool withText) {
        const FrameId bar = FrameGetChild(m_frameId, CHILD_BAR);
        CharCliExperience e;
        if (!bar || !CharCliGetExperience(&e))
            return;
        const uint32_t experience = e.experience, start = e.levelStart, end = e.levelEnd;
        uint32_t maximum = 0, value = 0;
        if (experience < start || (end != NO_FURTHER_LEVEL && experience > end))
            LogPrintf(LOG_ERROR, "GmLevelProgress: experience %u outside its level's %u..%u, held to it",
                      (unsigned)experience, (unsigned)start, (unsigned)end);
        // The log above only reports; the holding to the bounds happens here, so the value sent
        // never exceeds the maximum.
        GmLevelProgressFill(experience, start, end, &maximum, &value);
        CtlSendMsg74Arg(bar, maximum);
        CtlSendMsg72Arg(bar, value);
        if (withText) {
            const TextParam params[] = {{TEXT_PARAM_NUM1, e.level}, {}};
            CtlSendMsg76Arg(bar, TextEncodeParams(TEXT_LEVEL, params));
        }
    }

    bool m_vertical = false, m_lower = false, m_right = false;
};

}  // namespace

// Experience 1500 in a level from 1000 to 3000 gives maximum 2000 and value 500. Clamping comes
// before the subtraction, because an experience below start would wrap around as unsigned.
void GmLevelProgressFill(uint32_t experience, uint32_t start, uint32_t end, uint32_t* maximum, uint32_t* value) {
    // Bounds with end at or below start would give a zero or wrapped maximum, so they become 1 of
    // 1.
    if (end == NO_FURTHER_LEVEL || end <= start) {
        *maximum = *value = 1;
        return;
    }
    *maximum = end - start;
    *value = std::min(std::max(experience, start), end) - start;
}

// A limit of 400 by 100 gives 400 by 32; one of 20 by 300 gives 20 by 300, as 8% would be 24. The
// floor of 4 is applied last and wins even over a shorter side below 4.
FrameVec2 GmLevelProgressSize(FrameVec2 limit) {
    const float w = limit.x, h = limit.y;
    if (h <= w)
        return {w, std::max(std::min(h, ACROSS * w), THINNEST)};
    return {std::max(std::min(w, ACROSS * h), THINNEST), h};
}

// Coordinates are relative to the bar, so a button outside it gets a y past the bar's height or
// below zero. A 100 by 20 button with an 80 by 6 bar in the lower right goes to x -20, y 7, which
// keeps their right ends level.
FrameRect GmLevelProgressButton(FrameVec2 bar, FrameVec2 button, bool vertical, bool lowerHalf, bool rightHalf) {
    float x = 0, w = button.x;
    if (vertical) {
        x = (bar.x - w) / 2;
    } else {
        w = std::max(w, bar.x);
        x = rightHalf ? bar.x - w : 0;
    }
    const float y = lowerHalf ? bar.y + 1 : -1 - button.y;
    return {x, y, w, button.y};
}

int GmLevelProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Until an object hangs on the frame there is nothing to call Broadcast on, so the message
    // takes the ordinary route below.
    if (hdr->param && *hdr->param)
        switch (hdr->msgId) {
        case MSG_LEVEL_SEEN:
        case MSG_STAT_CHANGED:
        case PREF_MSG_FLAG_CHANGED: ((CGmLevelProgress*)*hdr->param)->Broadcast(hdr->msgId, p1); return 0;
        default: break;
        }
    return UiCtlInstanceProc<CGmLevelProgress>(hdr, p1, p2);
}
