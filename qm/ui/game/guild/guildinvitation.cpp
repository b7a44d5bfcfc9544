// An invitation in its list: the inviting guild with its tag, who sent it
// and when, and for a guest invitation the time left before it runs out.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/time.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/controls/gmctlskwidget.h"
#include "qm/ui/game/guild/guildint.h"

namespace {

const unsigned TEXT_GUILD = 510, TEXT_INVITER = 522, TEXT_HOURS = 519, TEXT_MINUTES = 520;
enum : unsigned { E_GUILD, E_INVITER, E_TIME, E_SELECT };
const unsigned TIMER_LEFT = 0;
const float TIMER_SECONDS = 30, GAP = 2, SIDE = 4;

class CGuildInvitation : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        const GuildCliInvitation& invitation = *(const GuildCliInvitation*)*(const uintptr_t*)createParam;
        m_index = invitation.index;
        FrameCreate(m_frameId, 0x300, E_SELECT, GmCtlSelectionProc, 0, L"Select");
        const FrameId guild = FrameCreate(m_frameId, 0x80300, E_GUILD, CtlTextProc, 0, L"TxtGuild");
        FrameSendMsg(guild, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)16, nullptr);
        const TextParam names[] = {{TEXT_PARAM_STR1, 0, invitation.guildName}, {TEXT_PARAM_STR1 + 1, 0, invitation.guildTag}, {}};
        CtlTextSetCodedText(guild, TextEncodeParams(TEXT_GUILD, names));
        Colour(false);
        const FrameId inviter = FrameCreate(m_frameId, 0x300, E_INVITER, CtlTextProc, 0, L"TxtInviter");
        FrameSetTextStyle(inviter, 2);
        wchar_t date[GUILD_DATE_CHARS];
        GuildDateText(invitation.date, date);
        const TextParam by[] = {{TEXT_PARAM_STR1, 0, invitation.inviter}, {TEXT_PARAM_STR1 + 1, 0, date}, {}};
        CtlTextSetCodedText(inviter, TextEncodeParams(TEXT_INVITER, by));
        if (invitation.kind == GUILD_INVITE_GUEST) {
            const FrameId time = FrameCreate(m_frameId, 0x88300, E_TIME, CtlTextProc, 0, L"TxtTime");
            FrameSetTextStyle(time, 2);
            GuildGuestTimeLeft(GuildCliInvitationMinutes(invitation, TimeGetMs()), &m_hours, &m_minutes);
            WriteTime();
            FrameSetTimer(m_frameId, TIMER_LEFT, TIMER_SECONDS);
        }
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        if (mouse.button != 0)
            return;
        FrameNotify(m_frameId, mouse.doubleClick ? GUILD_INVITATION_NOTIFY_ACTIVATED : CTL_FRAMELIST_ITEM_NOTIFY_SELECT_ME,
                    0, nullptr);
    }
    void OnMouseOver(void* p1) override {
        // Destroyed under the pointer, the entry is left after its children have gone.
        if (const FrameId selection = FrameGetChild(m_frameId, E_SELECT))
            FrameSendMsg(selection, GM_CTL_SELECTION_MSG_HIGHLIGHT, p1, nullptr);
    }
    void OnTimer(const FrameMsgTimer*) override {
        // The guild data may go (leaving the world) before the window does: the entry then waits to go too.
        const GuildCliInvitation* invitation = GuildCliGetInvitation(m_index);
        if (!invitation)
            return;
        unsigned hours = 0, minutes = 0;
        GuildGuestTimeLeft(GuildCliInvitationMinutes(*invitation, TimeGetMs()), &hours, &minutes);
        if (hours != m_hours || minutes != m_minutes) {
            m_hours = hours, m_minutes = minutes;
            WriteTime();
        }
        FrameSetTimer(m_frameId, TIMER_LEFT, TIMER_SECONDS);
    }
    void OnGetMargins(void* margins) override {
        if (FrameRect* m = (FrameRect*)margins)
            *m = {0, 2, 0, 2};
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, E_SELECT), {0, 0}, {l.clientWidth, l.clientHeight});
        const float width = std::max(1.f, l.clientWidth - 2 * SIDE);
        float top = l.clientHeight;
        const FrameId time = FrameGetChild(m_frameId, E_TIME);
        const float timeWidth = time ? FrameMeasure(time, {width, 0}).x : 0;
        for (unsigned code : {E_GUILD, E_INVITER}) {
            const FrameId child = FrameGetChild(m_frameId, code);
            const float w = code == E_GUILD ? std::max(1.f, width - timeWidth - GAP) : width;
            const FrameVec2 s = FrameMeasure(child, {w, 0});
            FrameSetRect(child, {SIDE, top - s.y}, {w, s.y});
            if (code == E_GUILD && time)
                FrameSetRect(time, {SIDE + width - timeWidth, top - s.y}, {timeWidth, s.y});
            top -= s.y + GAP;
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        float height = GAP;
        for (unsigned code : {E_GUILD, E_INVITER})
            height += FrameMeasure(FrameGetChild(m_frameId, code), {m.innerWidth, 0}).y + GAP;
        *m.result = {m.innerWidth, height};
    }

    void Selected(bool selected) {
        Colour(selected);
        FrameSendMsg(FrameGetChild(m_frameId, E_SELECT), GM_CTL_SELECTION_MSG_SELECT, (void*)(uintptr_t)selected, nullptr);
    }

private:
    void Colour(bool selected) {
        const uint32_t colour = selected ? UI_TEXT_SELECTED : UI_TEXT_NORMAL;
        FrameSendMsg(FrameGetChild(m_frameId, E_GUILD), CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
    }
    void WriteTime() {
        const TextParam params[] = {{TEXT_PARAM_NUM1, m_hours ? m_hours : m_minutes}, {}};
        CtlTextSetCodedText(FrameGetChild(m_frameId, E_TIME), TextEncodeParams(m_hours ? TEXT_HOURS : TEXT_MINUTES, params));
    }

    uint32_t m_index = 0;
    unsigned m_hours = 0, m_minutes = 0;
};

}  // namespace

void GuildGuestTimeLeft(uint32_t minutesElapsed, unsigned* hours, unsigned* minutes) {
    const unsigned left = minutesElapsed < GUILD_GUEST_MINUTES ? GUILD_GUEST_MINUTES - minutesElapsed : 0;
    *hours = left >= 60 ? (left + 59) / 60 : 0;
    *minutes = *hours ? 0 : left;
}

int GuildInvitationProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case CTL_FRAMELIST_ITEM_MSG_DESELECT:
    case CTL_FRAMELIST_ITEM_MSG_SELECT:
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CGuildInvitation>(*hdr)->Selected(hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECT);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CGuildInvitation>(hdr, p1, p2);
}
