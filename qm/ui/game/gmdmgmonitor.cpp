// The damage monitor and its entries.
#include "qm/ui/game/gmdmgmonitor.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/agentview/avmsg.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/const/constskill.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/controls/gmctlskimage.h"

namespace {

const unsigned TEXT_COUNTER = 55319;
// Used for both of an entry's texts, the count and the name.
const uint32_t TEXT_COLOR = 0xffff8080;
const unsigned NAME_STYLE = 0x100 | CTLTEXT_STYLE_VCENTRE | CTLTEXT_STYLE_ONE_LINE;
const unsigned COUNTER_STYLE = 0x8101 | CTLTEXT_STYLE_VCENTRE | CTLTEXT_STYLE_ONE_LINE;
// All sizes are in the frame's units. NAME_LEAST is the width below which a name is hidden rather
// than squeezed; GONE is the opacity under which a fading entry counts as faded out.
const float ICON = 32, COUNTER = 25, NAME_LEAST = 100, FADE_SECONDS = 0.25f, GONE = 0.05f;

// Falls back to 16 when the frame reports no height, which keeps EntryHeight well above zero, as
// the monitor divides by it. With 16 an entry is 8 + 32 = 40 high.
float FontHeight(FrameId id) {
    const float h = FrameGetFontHeight(id);
    return h > 0 ? h : 16;
}
float EntryHeight(FrameId id) {
    return FontHeight(id) / 2 + ICON;
}

// One row of the monitor: a skill's icon, its hit count and its name. m_skill 0 marks the row as
// free; the frame is kept, hidden, and used again. The monitor fills it with MSG_SET and counts
// with MSG_RESET or MSG_HIT, while the passing time in Age hides it and frees it.
class CGmDmgEntry : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        for (unsigned code : {GM_DMG_CHILD_NAME, GM_DMG_CHILD_COUNTER})
            if (const FrameId text =
                    FrameCreate(m_frameId, code == GM_DMG_CHILD_NAME ? NAME_STYLE : COUNTER_STYLE, code, CtlTextProc, 0))
                FrameSendMsg(text, CTLTEXT_MSG_SET_COLOR, (void*)&TEXT_COLOR, nullptr);
        FrameCreate(m_frameId, 0, GM_DMG_CHILD_ICON, GmCtlSkillImageProc, 0);
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_TICK);
    }
    void OnUpdate(void* p1) override {
        // A missing, negative or non-finite step counts as 0. A NaN added to m_age would stay
        // there and make every later comparison with it false, so the row would start to fade at
        // once.
        const float seconds = p1 ? *(const float*)p1 : 0;
        Age(std::isfinite(seconds) && seconds > 0 ? seconds : 0);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // With a font height of 16 the icon spans 0 to 32, the counter 40 to 65 and the name
        // starts at 81, so it shows from a width of 181. The children fill the upper 32 of the
        // row; the half line below is the gap to the next one.
        const float half = FontHeight(m_frameId) / 2;
        const float top = l.clientHeight, rowY = top - ICON;
        float x = 0;
        if (const FrameId icon = FrameGetChild(m_frameId, GM_DMG_CHILD_ICON))
            FrameSetRect(icon, {0, rowY}, {ICON, ICON});
        x += ICON + half;
        if (const FrameId counter = FrameGetChild(m_frameId, GM_DMG_CHILD_COUNTER))
            FrameSetRect(counter, {x, rowY}, {COUNTER, ICON});
        x += COUNTER + 2 * half;
        if (const FrameId name = FrameGetChild(m_frameId, GM_DMG_CHILD_NAME)) {
            const bool room = l.clientWidth - x >= NAME_LEAST;
            FrameShow(name, room);
            if (room)
                FrameSetRect(name, {x, rowY}, {l.clientWidth - x, ICON});
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, EntryHeight(m_frameId)};
    }

    // Brings the row back whatever its state, hidden, fading or in use, and restarts its age. The
    // count is left alone: the caller sends MSG_RESET or MSG_HIT for it. The skill must be a valid
    // index, which Damage checks beforehand.
    void Set(uint32_t amount, uint32_t skill) {
        FrameSetOpacity(m_frameId, 1);
        FrameShow(m_frameId, true);
        m_fading = false;
        m_age = 0;
        m_amount = amount;
        m_skill = skill;
        if (const FrameId icon = FrameGetChild(m_frameId, GM_DMG_CHILD_ICON))
            FrameSendMsg(icon, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)skill, nullptr);
        if (const FrameId name = FrameGetChild(m_frameId, GM_DMG_CHILD_NAME))
            CtlTextSetCodedText(name, TextEncodeId(ConstSkillGetData(skill).nameTextId));
        ShowCount();
    }
    void Reset() {
        m_count = 1;
        ShowCount();
    }
    void Hit() {
        ++m_count;
        ShowCount();
    }
    // Ageing: true once the entry has faded and is free.
    void Age(float seconds) {
        // A free row does not age, and stays hidden until the next Set.
        if (!m_skill)
            return;
        m_age += seconds;
        const FrameId icon = FrameGetChild(m_frameId, GM_DMG_CHILD_ICON);
        // The age goes on growing, but the row is not faded or freed while the mouse is over its
        // icon.
        if (m_age <= GM_DMG_KEEP_SECONDS || (icon && FrameIsMouseOver(icon)))
            return;
        if (!m_fading) {
            m_fading = true;
            FrameFadeOpacity(m_frameId, 1, 0, FADE_SECONDS, 0);
        }
        // The age is a second way out: the row is freed once the fade's time has passed, even if
        // the opacity never reads below GONE.
        if (FrameGetOpacity(m_frameId) < GONE || m_age > GM_DMG_KEEP_SECONDS + FADE_SECONDS) {
            m_skill = 0;
            FrameShow(m_frameId, false);
        }
    }
    GmDmgEntryInfo Info() const { return {m_skill, m_amount, m_count, m_age}; }

private:
    void ShowCount() {
        const FrameId counter = FrameGetChild(m_frameId, GM_DMG_CHILD_COUNTER);
        if (!counter)
            return;
        const TextParam params[] = {{TEXT_PARAM_NUM1, m_count}, {}};
        CtlTextSetCodedText(counter, TextEncodeParams(TEXT_COUNTER, params));
        // A single hit shows no number; the counter appears from the second on.
        FrameShow(counter, m_count > 1);
    }

    float m_age = 0;
    unsigned m_count = 1;
    uint32_t m_amount = 0, m_skill = 0;
    bool m_fading = false;
};

// The entry's messages.
enum : unsigned { MSG_RESET = 70, MSG_HIT = 73, MSG_SET = 74 };
// Both values go behind one pointer, since a message has a single input parameter to spare.
struct SetMsg {
    uint32_t amount, skill;
};

int EntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Without an instance these messages fall through to the general procedure, and a question for
    // INFO then leaves the caller's data as it was.
    if (hdr->param && *hdr->param) {
        CGmDmgEntry* e = (CGmDmgEntry*)*hdr->param;
        switch (hdr->msgId) {
        case GM_DMG_MSG_INFO:
            if (p2)
                *(GmDmgEntryInfo*)p2 = e->Info();
            return 0;
        case MSG_RESET: e->Reset(); return 0;
        case MSG_HIT: e->Hit(); return 0;
        case MSG_SET:
            if (p1)
                e->Set(((const SetMsg*)p1)->amount, ((const SetMsg*)p1)->skill);
            return 0;
        default: break;
        }
    }
    return UiCtlInstanceProc<CGmDmgEntry>(hdr, p1, p2);
}

GmDmgEntryInfo InfoOf(FrameId entry) {
    // Zeroed first, so an entry that does not answer reads as free, with age 0.
    GmDmgEntryInfo info = {};
    FrameSendMsg(entry, GM_DMG_MSG_INFO, nullptr, &info);
    return info;
}
void SetEntry(FrameId entry, uint32_t amount, uint32_t skill) {
    const SetMsg m = {amount, skill};
    FrameSendMsg(entry, MSG_SET, (void*)&m, nullptr);
}

// Stacks the entries from the top, entry 0 highest. It keeps only the height and the number of
// rows; which skill a row holds is asked of the row itself each time. The children's ids are
// always 0 to m_count - 1 without gaps, so both loops can find them by index and the next id is
// m_count.
class CGmDmgMonitor : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        FrameRegisterBroadcast(m_frameId, AV_MSG_DAMAGE_NUMBER);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // Kept for Damage, which uses it to decide whether another row fits.
        m_height = l.clientHeight;
        const float h = EntryHeight(m_frameId);
        // Entries past what the height holds go, last first.
        const unsigned keep = (unsigned)std::floor(m_height / h) + 1;
        // Removing from the end keeps the ids without gaps, so a row made later cannot meet an id
        // still in use.
        while (m_count > keep) {
            --m_count;
            if (const FrameId gone = FrameGetChild(m_frameId, m_count))
                FrameDestroy(gone);
        }
        // For a height of 100 and rows of 40, entry 0 lies at y 60 and entry 1 at y 20.
        for (unsigned i = 0; i < m_count; ++i)
            if (const FrameId e = FrameGetChild(m_frameId, i))
                FrameSetRect(e, {0, m_height - h * (float)(i + 1)}, {l.clientWidth, h});
    }

    // The words are an agent, the amount and the skill. Only damage with a skill and with the
    // controlled character as its agent is taken. The row is chosen in this order: one that
    // already shows the skill, a free one, a new one if it fits, and last the oldest.
    void Damage(const uint32_t words[3]) {
        const AgentId own = CharCliAgentGetControlled();
        const uint32_t amount = words[1], skill = words[2];
        if (!skill || !own || words[0] != own)
            return;
        if (skill >= SKILLS) {
            LogPrintf(LOG_WARNING, "GmDmgMonitor: damage by skill %u refused: no such skill", skill);
            return;
        }
        FrameId free = 0;
        // The whole list is searched before a free row is used, since the skill may sit in a row
        // after it. A row that is fading but not yet free still matches, and Set brings it back.
        for (unsigned i = 0; i < m_count; ++i) {
            const FrameId e = FrameGetChild(m_frameId, i);
            if (!e)
                continue;
            const GmDmgEntryInfo info = InfoOf(e);
            if (info.skill == skill) {
                // The row shows one skill's running total: 30 held and 12 more make 42, and the
                // count goes up by one.
                SetEntry(e, info.amount + amount, skill);
                FrameSendMsg(e, MSG_HIT, nullptr, nullptr);
                return;
            }
            if (!info.skill && !free)
                free = e;
        }
        // A row is added only if all rows would fit: at a height of 100 and rows of 40 the second
        // needs 80 and is made, the third needs 120 and is not.
        if (!free && m_height >= EntryHeight(m_frameId) * (float)(m_count + 1)) {
            if ((free = FrameCreate(m_frameId, 0, m_count, EntryProc, 0)))
                ++m_count;
            // The new row has no place until the next layout.
            FrameInvalidateLayout(m_frameId);
        }
        if (!free && !m_count)
            return;  // not laid out yet: no room
        if (!free) {
            ASSERT_TEXT(m_count, "oldest");
            // Starts below zero so that a row of age 0 can be taken too; among equal ages the
            // first is kept.
            float oldest = -1;
            for (unsigned i = 0; i < m_count; ++i)
                if (const FrameId e = FrameGetChild(m_frameId, i); e && InfoOf(e).age > oldest) {
                    oldest = InfoOf(e).age;
                    free = e;
                }
        }
        if (free) {
            // The row may still carry the count of its former skill, which Set does not touch.
            FrameSendMsg(free, MSG_RESET, nullptr, nullptr);
            SetEntry(free, amount, skill);
        }
    }

private:
    float m_height = 0;
    unsigned m_count = 0;
};

}  // namespace

int GmDmgMonitorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The damage broadcast is handled here once the instance exists; one without data is dropped.
    if (hdr->msgId == AV_MSG_DAMAGE_NUMBER && hdr->param && *hdr->param) {
        if (p1)
            ((CGmDmgMonitor*)*hdr->param)->Damage((const uint32_t*)p1);
        return 0;
    }
    return UiCtlInstanceProc<CGmDmgMonitor>(hdr, p1, p2);
}
