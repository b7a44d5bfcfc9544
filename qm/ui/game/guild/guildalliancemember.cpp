// A guild of the alliance in its category: its cape, name and tag, faction
// points and the date it joined (or was invited).
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/controls/gmctlskwidget.h"
#include "qm/ui/game/guild/guildint.h"
#include "qm/ui/uitabard.h"

namespace {

// TEXT_INVITED and TEXT_JOINED both frame the same date string; Set picks one by the entry's kind.
const unsigned TEXT_TITLE = 510, TEXT_FACTION = 34456, TEXT_INVITED = 31678, TEXT_JOINED = 566;
enum : unsigned { E_SELECTION, E_TABARD, E_FACTION, E_TITLE, E_DATE };
const float TABARD = 32, GAP = 4, SIDE = 4;

// The row keeps just the guild id; names, points and cape are looked up by it when needed. The
// list drives the selected look by messages, and broadcasts about the guild refresh the parts that
// can change while the row stands.
class CGuildAllianceMember : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // A word holding the entry's address, as the category's add message passes it. Set reads
        // the entry during creation and keeps no pointer to it.
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        FrameCreate(m_frameId, 0x300, E_SELECTION, GmCtlSelectionProc, 0, L"Selection");
        const FrameId tabard = FrameCreate(m_frameId, 0x300, E_TABARD, UiTabardProc, 0, L"Tabard");
        // Hidden until Cape() finds a cape to draw.
        FrameShow(tabard, false);
        for (unsigned code : {E_FACTION, E_TITLE, E_DATE}) {
            const FrameId text = FrameCreate(m_frameId, 0x80300, code, CtlTextProc, 0,
                                             code == E_FACTION ? L"TxtFaction" : code == E_TITLE ? L"TxtTitle" : L"TxtJoinDate");
            FrameSetTextStyle(text, code == E_TITLE ? 7 : 2);
            FrameSendMsg(text, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)16, nullptr);
        }
        Colour(false);
        // Needs the children made above, since it writes their texts. The broadcasts are
        // registered after it, when m_guildId is already known for Info to compare with.
        Set(*(const GuildCliAllianceEntry*)*(const uintptr_t*)createParam);
        FrameRegisterBroadcast(m_frameId, UI_MSG_GUILD_INFO);
        FrameRegisterBroadcast(m_frameId, UI_MSG_GUILD_INFO_BRIEF);
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        // A single click doesn't select by itself: it asks the list, which replies with the select
        // and deselect messages that reach Selected(). A double click reports activation instead,
        // which the category passes on with the guild's id.
        if (mouse.button == 0)
            FrameNotify(m_frameId, mouse.doubleClick ? GUILD_CATEGORY_NOTIFY_ACTIVATED : CTL_FRAMELIST_ITEM_NOTIFY_SELECT_ME,
                        0, nullptr);
    }
    void OnMouseOver(void* p1) override {
        if (const FrameId selection = FrameGetChild(m_frameId, E_SELECTION))
            FrameSendMsg(selection, GM_CTL_SELECTION_MSG_HIGHLIGHT, p1, nullptr);
    }
    void OnGetMargins(void* margins) override {
        if (FrameRect* m = (FrameRect*)margins)
            *m = {0, 2, 0, 2};
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(Child(E_SELECTION), {0, 0}, {l.clientWidth, l.clientHeight});
        FrameSetRect(Child(E_TABARD), {SIDE, (l.clientHeight - TABARD) / 2}, {TABARD, TABARD});
        // In a client 200 wide, left is 4 + 32 + 4 = 40 and width is 200 - 40 - 4 = 156. The floor
        // of 1 keeps a very narrow row from giving a negative width.
        const float left = SIDE + TABARD + GAP, width = std::max(1.f, l.clientWidth - left - SIDE);
        const FrameVec2 title = FrameMeasure(Child(E_TITLE), {width, 0});
        const FrameVec2 faction = FrameMeasure(Child(E_FACTION), {width, 0});
        // Heights run upwards from the bottom edge, so the layout starts at the client height and
        // subtracts: title first, then the line with points and date.
        float top = l.clientHeight;
        FrameSetRect(Child(E_TITLE), {left, top - title.y}, {width, title.y});
        top -= title.y;
        // The date gets what the points leave over. With a width of 156 and points 50 wide it is
        // 156 - 50 - 4 = 102, starting at 40 + 156 - 102 = 94. A hidden date gives 0, which skips
        // its placing below; a shown one is at least 1.
        const float date = FrameIsShown(Child(E_DATE)) ? std::max(1.f, width - faction.x - GAP) : 0;
        FrameSetRect(Child(E_FACTION), {left, top - faction.y}, {faction.x, faction.y});
        if (date)
            FrameSetRect(Child(E_DATE), {left + width - date, top - faction.y}, {date, faction.y});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // The date shares the points' line and adds no height. Two lines of 14 come to 28, so the
        // tabard's 32 decides.
        const float height = FrameMeasure(Child(E_TITLE), {m.innerWidth, 0}).y +
                             FrameMeasure(Child(E_FACTION), {m.innerWidth, 0}).y;
        *m.result = {m.innerWidth, std::max(height, TABARD)};
    }

    void Set(const GuildCliAllianceEntry& entry) {
        // Must come first: Faction() and Cape() look the guild up by this id, and on an update
        // they would otherwise read the previous one's.
        m_guildId = entry.guildId;
        Faction();
        const FrameId date = Child(E_DATE);
        // A zero date means there is none to show: the text is left alone and the frame is hidden
        // below.
        if (entry.date) {
            wchar_t text[GUILD_DATE_CHARS];
            GuildDateText(entry.date, text);
            const TextParam params[] = {{TEXT_PARAM_STR1, 0, text}, {}};
            CtlTextSetCodedText(date, TextEncodeParams(entry.kind == GUILD_ALLIANCE_INVITED ? TEXT_INVITED : TEXT_JOINED, params));
        }
        FrameShow(date, entry.date != 0);
        Cape();
        const wchar_t* name = GuildCliGetName(m_guildId);
        const wchar_t* tag = GuildCliGetTag(m_guildId);
        // A guild the client knows no name of is shown without one rather than held up.
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, name ? name : L""}, {TEXT_PARAM_STR1 + 1, 0, tag ? tag : L""}, {}};
        CtlTextSetCodedText(Child(E_TITLE), TextEncodeParams(TEXT_TITLE, params));
        // New texts have new widths, and the date's place depends on the width of the points.
        FrameInvalidateLayout(m_frameId);
    }
    void Info(const void* p1) {
        // The broadcast goes to every registered row, so each one compares the guild id in the
        // first word with its own. The size is checked before that word is read. Only points and
        // cape are refreshed here.
        if (p1 && FrameGetBroadcastBytes() >= sizeof(uint32_t) && *(const uint32_t*)p1 == m_guildId) {
            Faction();
            Cape();
        }
    }
    void Selected(bool selected) {
        Colour(selected);
        FrameSendMsg(Child(E_SELECTION), GM_CTL_SELECTION_MSG_SELECT, (void*)(uintptr_t)selected, nullptr);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void Colour(bool selected) {
        const uint32_t colour = selected ? UI_TEXT_SELECTED : UI_TEXT_NORMAL;
        FrameSendMsg(Child(E_TITLE), CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
    }
    void Faction() {
        unsigned side = GUILD_FACTION_NONE, points = 0;
        // The call yields side and points together; the row shows just the points.
        GuildCliGetFaction(m_guildId, &side, &points);
        const TextParam params[] = {{TEXT_PARAM_NUM1, points}, {}};
        CtlTextSetCodedText(Child(E_FACTION), TextEncodeParams(TEXT_FACTION, params));
    }
    void Cape() {
        const GuildCliCape* cape = GuildCliGetCape(m_guildId);
        const FrameId tabard = Child(E_TABARD);
        if (cape) {
            const UiTabardRecord record = {0, (const uint8_t*)cape->words};
            FrameSendMsg(tabard, UI_TABARD_MSG_SET, (void*)&record, nullptr);
        }
        // Also hides the tabard when an earlier cape is gone, so that a stale one isn't left on
        // screen.
        FrameShow(tabard, cape != nullptr);
    }

    uint32_t m_guildId = 0;
};

}  // namespace

bool GuildAllianceGoesAfter(const wchar_t* a, const wchar_t* b) {
    // A guild without a name sorts before the named ones: null against "A" is false, "A" against
    // null is true. Two nameless guilds give false both ways and so count as equal. The comparison
    // stops at GUILD_NAME_CHARS.
    return a && (!b || StrCmp(a, b, GUILD_NAME_CHARS) > 0);
}

int GuildAllianceMemberProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    default: break;
    }
    if (hdr->param && *hdr->param) {
        CGuildAllianceMember* entry = UiCtlInstance::Ptr<CGuildAllianceMember>(*hdr);
        switch (hdr->msgId) {
        // Both messages share one path; the comparison turns the message id into the flag that
        // sets the title's colour and the selection frame.
        case CTL_FRAMELIST_ITEM_MSG_DESELECT:
        case CTL_FRAMELIST_ITEM_MSG_SELECT: entry->Selected(hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECT); return 0;
        case GUILD_ALLIANCE_MEMBER_MSG_SET:
            ASSERT_TEXT(p1, "msg.data");
            // Reached through the category's update message, with the new entry for the guild this
            // row already shows.
            entry->Set(*(const GuildCliAllianceEntry*)p1);
            return 0;
        case UI_MSG_GUILD_INFO:
        case UI_MSG_GUILD_INFO_BRIEF: entry->Info(p1); return 0;
        default: break;
        }
    }
    return UiCtlInstanceProc<CGuildAllianceMember>(hdr, p1, p2);
}
