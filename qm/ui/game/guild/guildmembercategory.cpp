// A roster category: the rank's collapsible header over its members, online
// ones first; the invitees' and guests' categories carry a hint for the
// player. Whether a rank's category is closed lives in the guild UI context.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlgroupheader.h"
#include "qm/ui/game/guild/guildint.h"

namespace {

const unsigned TEXT_NONE = 100298, TEXT_INVITEES_COUNT = 33692, TEXT_COUNTS = 35880;
const unsigned TEXT_HINT_INVITEE_RANK = 36693, TEXT_HINT_INVITEE = 516, TEXT_HINT_GUEST_RANK = 36694,
               TEXT_HINT_GUEST_HALL = 36695, TEXT_HINT_GUEST = 515;
const unsigned HINT_STYLE = 16;
const float INDENT = 16, HEADER_HEIGHT = 21;

struct RankRow {
    unsigned header;
    unsigned order;
};
// Indexed by rank. The order column holds each position from 0 to 5 once, and row 0 also serves
// ranks out of range.
const RankRow RANK_ROWS[GUILD_RANKS] = {{TEXT_NONE, 5}, {35881, 3}, {36692, 4}, {36696, 2}, {36699, 1}, {36697, 0}};

// The list gives each entry its member's id as child code, which is why the code leads back to the
// roster. The TICK walk relies on the same link.
const GuildCliMember* MemberOf(FrameId entry) {
    return GuildCliFindMember(FrameGetChildCode(entry));
}

// A nonzero result places a after b. Both members must still be in the roster whenever the list
// sorts.
unsigned CompareMembers(FrameId a, FrameId b) {
    const GuildCliMember* lhs = MemberOf(a);
    const GuildCliMember* rhs = MemberOf(b);
    ASSERT_TEXT(lhs, "lhsMember");
    ASSERT_TEXT(rhs, "rhsMember");
    return GuildMemberGoesAfter(*lhs, *rhs, TimeGetMs());
}

// The roster's owner drives the category through messages that end in Handle, and the player
// through the header and the list, whose notices go to GuildCategoryNotify. The layout, folding
// and notice functions below the class work on the frame alone, by child codes, and need nothing
// from this object. The two counts exist for the title, so a change to them has to be followed by
// Title.
class CGuildMemberCategory : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        m_rank = *(const unsigned*)*(const uintptr_t*)createParam;
        FrameCreate(m_frameId, 0x300, GUILD_CATEGORY_CHILD_HEADER, UiCtlGroupHeaderProc,
                    (uintptr_t)TextEncodeId(GuildCategoryHeaderText(m_rank)), L"Header");
        // The header is opened first because GuildCategoryFold at the end can only close.
        FrameSendMsg(Header(), UI_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)1, nullptr);
        const FrameId members =
            FrameCreate(m_frameId, 0x200, GUILD_CATEGORY_CHILD_MEMBERS, CtlFrameListSelectProc, 0, L"Members");
        // Set while the list is still empty, so that members are sorted from the first one on.
        CtlFrameListSetSortHandler(members, CompareMembers);
        Title();
        Hint();
        // Only these two ranks show a hint, and its wording depends on the player's rank and, for
        // guests, on the guild's status; other categories need neither broadcast.
        if (m_rank == GUILD_RANK_INVITEE || m_rank == GUILD_RANK_GUEST) {
            FrameRegisterBroadcast(m_frameId, UI_MSG_GUILD_RANK);
            FrameRegisterBroadcast(m_frameId, UI_MSG_GUILD_STATUS);
        }
        // Has to come last: it hides the children that exist at that moment, the hint included.
        GuildCategoryFold(m_frameId, GuildContextGet()->collapsedMembers, m_rank);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Passes the address of the context's mask, so a toggle is remembered after this category
        // is destroyed.
        GuildCategoryNotify(m_frameId, n, &GuildContextGet()->collapsedMembers, m_rank);
    }
    void OnLayout(void* p1) override { GuildCategoryLayout(m_frameId, ((const FrameMsgLayout*)p1)->client); }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = GuildCategoryMeasure(m_frameId, m.innerWidth);
    }

    int Handle(unsigned msg, void* p1, void* p2) {
        switch (msg) {
        case GUILD_CATEGORY_MSG_CLEAR_SELECTION: CtlFrameListClearSelection(Members()); return 0;
        case GUILD_CATEGORY_MSG_IS_EMPTY:
            ASSERT_TEXT(p2, "isEmpty");
            *(uint32_t*)p2 = CtlFrameListIsEmpty(Members());
            return 0;
        // The quiet form leaves the title stale, so a sender that adds many members this way
        // finishes with GUILD_CATEGORY_MSG_TITLE and has the title built once.
        case GUILD_CATEGORY_MSG_ADD:
        case GUILD_CATEGORY_MSG_ADD_QUIET: {
            const GuildCliMember& member = *(const GuildCliMember*)p1;
            CtlFrameListAddItem(Members(), {0, member.memberId, GuildMemberProc, (uintptr_t)&member});
            ++m_countTotal;
            m_countOnline += member.status != 0;
            if (msg == GUILD_CATEGORY_MSG_ADD)
                Title();
            return 0;
        }
        case GUILD_CATEGORY_MSG_TITLE: Title(); return 0;
        case GUILD_CATEGORY_MSG_REMOVE: {
            const uint32_t id = (uint32_t)(uintptr_t)p1;
            const FrameId entry = CtlFrameListGetItemFrameId(Members(), id);
            ASSERT_TEXT(p2, "wasRemoved");
            *(uint32_t*)p2 = entry != 0;
            // A member who is not in this category is no error: the answer is 0 and the counts
            // stay as they are.
            if (!entry)
                return 0;
            uint32_t shown = 0;
            // The entry must be asked before the next message, which removes it from the list.
            FrameSendMsg(entry, GUILD_MEMBER_MSG_STATUS, nullptr, &shown);
            FrameSendMsg(Members(), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)id, nullptr);
            if (shown) {
                ASSERT_TEXT(m_countOnline, "m_countOnline");
                --m_countOnline;
            }
            ASSERT_TEXT(m_countTotal, "m_countTotal");
            --m_countTotal;
            Title();
            return 0;
        }
        case GUILD_CATEGORY_MSG_UPDATE: {
            const GuildCliMember& member = *(const GuildCliMember*)p1;
            ASSERT_TEXT(p2, "success");
            const FrameId entry = CtlFrameListGetItemFrameId(Members(), member.memberId);
            *(uint32_t*)p2 = entry != 0;
            if (!entry)
                return 0;
            uint32_t shown = 0;
            // Read before SET, which overwrites the shown status with the new one. The count moves
            // only when the two differ in being online: 1 to 0 takes one off, 1 to 2 leaves it
            // alone.
            FrameSendMsg(entry, GUILD_MEMBER_MSG_STATUS, nullptr, &shown);
            FrameSendMsg(entry, GUILD_MEMBER_MSG_SET, p1, nullptr);
            // A new name, status or offline time can change the member's place in the order.
            FrameSendMsg(Members(), CTL_FRAMELIST_MSG_RESORT_ITEM, (void*)(uintptr_t)member.memberId, nullptr);
            if (shown && !member.status)
                --m_countOnline;
            else if (!shown && member.status)
                ++m_countOnline;
            // Also catches a count that went below zero, since the unsigned value wraps to
            // 4294967295.
            ASSERT_TEXT(m_countOnline <= m_countTotal, "m_countOnline <= m_countTotal");
            Title();
            return 0;
        }
        case GUILD_CATEGORY_MSG_SELECT_FIRST: {
            unsigned code = 0;
            if (CtlFrameListGetItem(Members(), CTL_FRAMELIST_RELATION_FIRST, 0, &code))
                CtlFrameListSelectItem(Members(), code);
            // The answer is optional here, unlike for the messages that assert p2.
            if (p2)
                *(uint32_t*)p2 = code;
            return 0;
        }
        case GUILD_CATEGORY_MSG_TICK: {
            // The next entry is found from the current one's child code, so an entry must survive
            // its own tick.
            for (FrameId entry = CtlFrameListGetItem(Members(), CTL_FRAMELIST_RELATION_FIRST, 0); entry;
                 entry = CtlFrameListGetItem(Members(), CTL_FRAMELIST_RELATION_NEXT, FrameGetChildCode(entry)))
                FrameSendMsg(entry, GUILD_MEMBER_MSG_TICK, p1, nullptr);
            return 0;
        }
        default: return 0;
        }
    }
    // Picks the text first, then makes the child match it: no text removes the hint, otherwise one
    // hint child is created and reused. An observer gets none. For guests the player's rank is
    // tested before the guild's status, so a plain member reads the rank hint even if the guild
    // has no hall.
    void Hint() {
        if (m_rank != GUILD_RANK_INVITEE && m_rank != GUILD_RANK_GUEST)
            return;
        const unsigned rank = GuildCliGetPlayerRank();
        unsigned text = 0;
        if (!MissionCliIsObserver()) {
            if (m_rank == GUILD_RANK_INVITEE)
                text = rank < GUILD_RANK_OFFICER ? TEXT_HINT_INVITEE_RANK : TEXT_HINT_INVITEE;
            else if (rank <= GUILD_RANK_MEMBER)
                text = TEXT_HINT_GUEST_RANK;
            else
                text = GuildCliGetStatus(0) < GUILD_STATUS_HALL ? TEXT_HINT_GUEST_HALL : TEXT_HINT_GUEST;
        }
        FrameId hint = FrameGetChild(m_frameId, GUILD_CATEGORY_CHILD_HINT);
        if (!text) {
            if (hint)
                FrameDestroy(hint);
        } else {
            if (!hint) {
                hint = FrameCreate(m_frameId, 0x300, GUILD_CATEGORY_CHILD_HINT, CtlTextProc, 0, L"Hint");
                FrameSetTextStyle(hint, HINT_STYLE);
                const uint32_t colour = GUILD_TEXT_OFFLINE;  // the style's own colour is too dark on the panel
                FrameSendMsg(hint, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
                // A hint created while the category is closed must stay hidden, so it copies the
                // state of the member list.
                FrameShow(hint, FrameIsShown(Members()));
            }
            CtlTextSetCodedText(hint, TextEncodeId(text));
        }
        // The hint changes the category's height, so both its own layout and its size as seen from
        // outside have to be renewed.
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }

private:
    FrameId Header() const { return FrameGetChild(m_frameId, GUILD_CATEGORY_CHILD_HEADER); }
    FrameId Members() const { return FrameGetChild(m_frameId, GUILD_CATEGORY_CHILD_MEMBERS); }
    void Title() {
        const unsigned header = GuildCategoryHeaderText(m_rank);
        const wchar_t* coded;
        // The leader's category and an empty one show the bare header. Invitees show only the
        // total; the rest show online and total, so 3 online out of 12 passes 3 and 12 as the two
        // numbers.
        if (m_rank == GUILD_RANK_LEADER || !m_countTotal) {
            coded = TextEncodeId(header);
        } else {
            // The parameter refers to this buffer by pointer, so it has to live until
            // TextEncodeParams has run.
            TArray<wchar_t> name;
            TextBufferEncodeId(&name, header);
            if (m_rank == GUILD_RANK_INVITEE) {
                const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name.Ptr()}, {TEXT_PARAM_NUM1, m_countTotal}, {}};
                coded = TextEncodeParams(TEXT_INVITEES_COUNT, params);
            } else {
                const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name.Ptr()},
                                            {TEXT_PARAM_NUM1, m_countOnline},
                                            {TEXT_PARAM_NUM1 + 1, m_countTotal},
                                            {}};
                coded = TextEncodeParams(TEXT_COUNTS, params);
            }
        }
        FrameSendMsg(Header(), UI_GROUP_HEADER_MSG_SET_NAME, (void*)coded, nullptr);
    }
    unsigned m_countTotal = 0, m_countOnline = 0, m_rank = 0;
};

}  // namespace

namespace {

// The header is at least HEADER_HEIGHT high: a measured 18 gives 21, a measured 26 stays 26.
float HeaderHeight(FrameId category, float width) {
    return std::max(HEADER_HEIGHT, FrameMeasure(FrameGetChild(category, GUILD_CATEGORY_CHILD_HEADER), {width, 0}).y);
}
float Gap(FrameId category, float lines) {
    return lines * FrameGetFontHeight(category);
}
// The order from top to bottom, shared by layout, measuring and folding. The members come last,
// which is why no gap follows them.
const unsigned BODY[] = {GUILD_CATEGORY_CHILD_HINT, GUILD_CATEGORY_CHILD_INVITE, GUILD_CATEGORY_CHILD_MEMBERS};

}  // namespace

// Heights grow upwards, so placing starts at y1 and works down. With y1 at 200, a header of 21 and
// a font height of 12, the header sits at 179 and the body starts at 173; a hint of 30 sits at 143
// and the next child starts at 131.
void GuildCategoryLayout(FrameId category, const FrameRect& c) {
    const float width = c.x1 - c.x0;
    float top = c.y1;
    const float header = HeaderHeight(category, width);
    FrameSetRect(FrameGetChild(category, GUILD_CATEGORY_CHILD_HEADER), {c.x0, top - header}, {width, header});
    top -= header + Gap(category, 0.5f);
    const float inner = std::max(1.f, width - INDENT);
    for (unsigned code : BODY) {
        const FrameId child = FrameGetChild(category, code);
        // Missing and hidden children take neither height nor gap, so a closed category shrinks to
        // its header and half a line.
        if (!child || !FrameIsShown(child))
            continue;
        const FrameVec2 s = FrameMeasure(child, {inner, 0});
        FrameSetRect(child, {c.x0 + INDENT, top - s.y}, {inner, s.y});
        top -= s.y + (code == GUILD_CATEGORY_CHILD_MEMBERS ? 0 : Gap(category, 1));
    }
}

// Must add up exactly what GuildCategoryLayout uses. For the same header and font, a hint of 30
// and members of 50 give 27 + 42 + 50 = 119.
FrameVec2 GuildCategoryMeasure(FrameId category, float width) {
    float height = HeaderHeight(category, width) + Gap(category, 0.5f);
    const float inner = std::max(1.f, width - INDENT);
    for (unsigned code : BODY) {
        const FrameId child = FrameGetChild(category, code);
        if (child && FrameIsShown(child))
            height += FrameMeasure(child, {inner, 0}).y + (code == GUILD_CATEGORY_CHILD_MEMBERS ? 0 : Gap(category, 1));
    }
    return {width, height};
}

// The header is not in BODY, so it stays visible and can open the category again.
void GuildCategoryShowBody(FrameId category, bool open) {
    for (unsigned code : BODY)
        if (const FrameId child = FrameGetChild(category, code))
            FrameShow(child, open);
    FrameInvalidateLayout(category);
    FrameContentSizeChanged(category);
}

// Each category owns one bit of the mask, so bit must be below 32. A clear bit means open and
// changes nothing.
void GuildCategoryFold(FrameId category, uint32_t collapsed, unsigned bit) {
    if (!(collapsed & (1u << bit)))
        return;
    FrameSendMsg(FrameGetChild(category, GUILD_CATEGORY_CHILD_HEADER), UI_GROUP_HEADER_MSG_SET_OPEN, nullptr, nullptr);
    GuildCategoryShowBody(category, false);
}

// Returns whether the notice was one of the two handled here. The mask changes only in its own
// bit: with 8 stored, closing bit 4 gives 24, and opening bit 3 then gives 16.
bool GuildCategoryNotify(FrameId category, const FrameMsgNotify* n, uint32_t* collapsed, unsigned bit) {
    if (n->childId == GUILD_CATEGORY_CHILD_HEADER && n->notifyId == UI_GROUP_HEADER_NOTIFY_TOGGLED) {
        const bool open = n->notifyParam != 0;
        *collapsed = open ? *collapsed & ~(1u << bit) : *collapsed | (1u << bit);
        GuildCategoryShowBody(category, open);
        return true;
    }
    if (n->childId != GUILD_CATEGORY_CHILD_MEMBERS || n->notifyId != CTL_FRAMELIST_NOTIFY_SELECTED)
        return false;
    // One selection at a time: the clearing may take the category with it.
    FrameNotify(category, GUILD_CATEGORY_NOTIFY_CLEARED, 0, nullptr);
    // The category can be gone after the first notice, so the second is sent only if it still
    // exists and is not being destroyed.
    if (FrameIsValid(category) && !FrameIsDestroying(category))
        FrameNotify(category, GUILD_CATEGORY_NOTIFY_SELECTED, n->notifyParam, nullptr);
    return true;
}

unsigned GuildCategoryOrder(unsigned rank) {
    return RANK_ROWS[rank < GUILD_RANKS ? rank : 0].order;
}

unsigned GuildCategoryHeaderText(unsigned rank) {
    return RANK_ROWS[rank < GUILD_RANKS ? rank : 0].header;
}

// Orders by online state, then offline time, then display name. Among offline members a known time
// precedes an unknown one and a shorter precedes a longer. Times are compared as split into unit
// and count, so two that split alike fall through to the name even if their seconds differ. Equal
// names give false both ways, as a sort needs.
bool GuildMemberGoesAfter(const GuildCliMember& a, const GuildCliMember& b, uint32_t nowMs) {
    if ((a.status != 0) != (b.status != 0))
        return a.status == 0;
    if (!a.status) {
        const uint32_t sa = GuildCliMemberSecondsOffline(a, nowMs), sb = GuildCliMemberSecondsOffline(b, nowMs);
        const bool ka = a.minutesOffline != 0, kb = b.minutesOffline != 0;
        if (ka && kb) {
            TimeDuration da, db;
            TimeSplitDuration(sa, &da);
            TimeSplitDuration(sb, &db);
            if (da.unit != db.unit)
                return da.unit > db.unit;
            if (da.count != db.count)
                return da.count > db.count;
        } else if (ka != kb) {
            return !ka;
        }
    }
    return StrCmp(a.displayName, b.displayName) > 0;
}

int GuildMemberCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case UI_MSG_GUILD_RANK:
    case UI_MSG_GUILD_STATUS:
        // The broadcasts end here whether or not an instance exists, and are not passed on to the
        // general handler.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CGuildMemberCategory>(*hdr)->Hint();
        return 0;
    default: break;
    }
    // Handle receives whatever lies between these two ids, so a new category message needs an id
    // inside the range to reach it.
    if (hdr->msgId >= GUILD_CATEGORY_MSG_CLEAR_SELECTION && hdr->msgId <= GUILD_CATEGORY_MSG_TICK && hdr->param &&
        *hdr->param)
        return UiCtlInstance::Ptr<CGuildMemberCategory>(*hdr)->Handle(hdr->msgId, p1, p2);
    return UiCtlInstanceProc<CGuildMemberCategory>(hdr, p1, p2);
}
