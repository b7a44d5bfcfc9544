// The guild window and the guild UI context: the window switches between
// nothing (no guild data yet), the invitations (unguilded) and the guild's
// own content, whose frame holds the title, the status line, the hall
// button and the four pages.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/guild/guildint.h"
#include "qm/ui/ui.h"

namespace {

// Owned here: GuildContextCreate allocates it and GuildContextDestroy frees it. It outlives the
// guild window's content, which is how the chosen page and the folded categories survive a
// rebuild.
GuildContext* s_context = nullptr;

const unsigned UI_MSG_GUILD_HALL_TRAVEL = 0x10000177, UI_MSG_GUILD_HALL_LEAVE = 0x10000179;
const unsigned UI_MSG_GUILD_STATUS_NUMBER_B = 0x100000d0, UI_MSG_GUILD_STATUS_NUMBER_C = 0x100000db,
               UI_MSG_GUILD_STATUS_NUMBER_A = 0x100000dc;
const unsigned TEXT_TITLE = 510, TEXT_HALL = 511, TEXT_LEAVE_HALL = 512, TEXT_STATUS = 31242, TEXT_NONE = 537,
               TEXT_RANK_VALUE = 4;
// Codes of the nav's children. CHILD_CONTENT below is also 0 but belongs to the outer frame, so
// the two don't clash.
enum : unsigned { CHILD_TITLE = 0, CHILD_STATUS = 1, CHILD_TRAVEL = 2, CHILD_PAGES = 3 };
const unsigned CHILD_CONTENT = 0;
struct Page {
    unsigned text;
    FrameProc proc;
};
// The position in this table is the page's number, the value kept in currentPage. Reordering it
// changes which page a kept number opens.
const Page PAGES[] = {{535, GuildRosterProc}, {536, GuildStatusProc}, {534, GuildInviteIncomingProc},
                      {533, GuildAllianceProc}};
// Both the registration in OnCreate and the dispatch in GuildNavProc walk this table. A message
// added here reaches Notified, where it refreshes the status line unless it gets a case of its
// own.
const unsigned NAV_NOTIFICATIONS[] = {UI_MSG_GUILD_INFO,
                                      UI_MSG_GUILD_INFO_BRIEF,
                                      UI_MSG_GUILD_ALLIANCE_ENTRY,
                                      UI_MSG_GUILD_ALLIANCE_REMOVE,
                                      UI_MSG_GUILD_STATUS_NUMBER_B,
                                      UI_MSG_GUILD_FACTION,
                                      UI_MSG_GUILD_STATUS,
                                      UI_MSG_GUILD_STATUS_NUMBER_C,
                                      UI_MSG_GUILD_STATUS_NUMBER_A,
                                      UI_MSG_GUILD_REFRESH};
// Used for registration only; GmGuildProc names each of these in its switch, so a new one needs a
// case there too.
const unsigned FRAME_NOTIFICATIONS[] = {UI_MSG_GUILD_JOINED, UI_MSG_GUILD_LEFT, UI_MSG_GUILD_READY,
                                        UI_MSG_GUILD_TRANSACTION};
const FrameVec2 DEFAULT_SIZE = {380, 460};
const float GAP = 4, SIDE = 6;

// Exists only while the player has a guild: CGuildFrame creates it and destroys it on each
// rebuild. It holds no state of its own; texts are fetched from the guild client and the current
// page from the context.
class CGuildNav : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, 0x84000 | 0x100, CHILD_TITLE, CtlTextProc, 0, L"TxtGuild");
        // The label is chosen once, at creation, by whether there is a hall to leave; the click
        // handler asks the same question again.
        const FrameId travel = FrameCreate(m_frameId, 0x20100, CHILD_TRAVEL, UiCtlBtnProc,
                                           (uintptr_t)TextEncodeId(GuildCanLeaveHall() ? TEXT_LEAVE_HALL : TEXT_HALL),
                                           L"BtnTravel");
        FrameModifyClassFlags(travel, UiCtlBtnProc, UI_BTN_MIN_WIDTH_100, 0);
        FrameCreate(m_frameId, 0x100, CHILD_STATUS, CtlTextProc, 0, L"TxtStatus");
        const FrameId pages = FrameCreate(m_frameId, 0x100, CHILD_PAGES, UiCtlPageProc, 0, L"Pages");
        for (unsigned i = 0; i < std::size(PAGES); ++i) {
            // Passes the index i along with the page's text and proc. The page control hands that
            // number back when a page is selected, and the selection below uses it too.
            const uintptr_t record[CTL_PAGE_RECORD_WORDS] = {(uintptr_t)TextEncodeId(PAGES[i].text), 0, i,
                                                             (uintptr_t)PAGES[i].proc, PAGES[i].text};
            FrameSendMsg(pages, CTL_PAGE_MSG_ADD, (void*)record, nullptr);
        }
        // Comes after the loop, since the remembered page has to be there before it can be
        // selected.
        FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)GuildContextGet()->currentPage, nullptr);
        for (unsigned msg : NAV_NOTIFICATIONS)
            FrameRegisterBroadcast(m_frameId, msg);
        // The broadcasts only report later changes, so the first state is filled in by hand.
        UpdateTravel(GuildCliGetStatus(0));
        UpdateTitle();
        UpdateStatus();
        LogPrintf(LOG_INFO, "Guild: the guild's pages, page %u", GuildContextGet()->currentPage);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == CHILD_TRAVEL && n->notifyId == 6) {
            // Travelling sends the player's guild key as the payload; leaving needs none.
            if (!GuildCanLeaveHall())
                FrameBroadcast(UI_MSG_GUILD_HALL_TRAVEL, (void*)GuildCliGetPlayerGuildKey(), GUILD_KEY_BYTES);
            else
                FrameBroadcast(UI_MSG_GUILD_HALL_LEAVE, nullptr, 0);
            // Disabled after the request goes out, so that another click doesn't send it a second
            // time.
            FrameEnable(n->frameId, false);
        } else if (n->childId == CHILD_PAGES && n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
            // Kept in the context rather than here, so that a nav built later opens on the same
            // page.
            GuildContextGet()->currentPage = (uint32_t)n->notifyParam;
            LogPrintf(LOG_INFO, "Guild: page %u", (unsigned)n->notifyParam);
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // With the default 380 by 460, width is 380 - 12 = 368 and top starts at 460 - 4 = 456. A
        // button measured at 80 is widened to 100, so the title gets 368 - 100 - 4 = 264 and the
        // button starts at 6 + 368 - 100 = 274.
        const float width = std::max(1.f, l.clientWidth - 2 * SIDE);
        float top = l.clientHeight - GAP;
        const FrameId travel = FrameGetChild(m_frameId, CHILD_TRAVEL);
        // Stays zero when the button is hidden, which gives its width to the title and leaves the
        // row's height to the title alone.
        FrameVec2 button = {0, 0};
        if (FrameIsShown(travel)) {
            button = FrameMeasure(travel, {width, 0});
            button.x = std::max(button.x, 100.f);
        }
        const FrameId title = FrameGetChild(m_frameId, CHILD_TITLE);
        const FrameVec2 t = FrameMeasure(title, {width - button.x, 0});
        const float row = std::max(t.y, button.y);
        FrameSetRect(title, {SIDE, top - row}, {std::max(1.f, width - button.x - GAP), row});
        if (FrameIsShown(travel))
            FrameSetRect(travel, {SIDE + width - button.x, top - row}, button);
        // Going on with that example, a row of 24 leaves 456 - 24 - 4 = 428, and a status line of
        // 40 then leaves 384 for the pages. They fill the space from the bottom edge up, at full
        // width and without side margins.
        top -= row + GAP;
        const FrameId status = FrameGetChild(m_frameId, CHILD_STATUS);
        const FrameVec2 s = FrameMeasure(status, {width, 0});
        FrameSetRect(status, {SIDE, top - s.y}, {width, s.y});
        top -= s.y + GAP;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_PAGES), {0, 0}, {l.clientWidth, std::max(0.f, top)});
    }

    void Notified(unsigned msg, const void* p1) {
        switch (msg) {
        case UI_MSG_GUILD_STATUS:
            // The payload is a guild id followed by its status. The size is checked before either
            // word is read, and other guilds' changes are ignored. The status is taken from the
            // message rather than asked for again.
            if (FrameGetBroadcastBytes() >= 2 * sizeof(uint32_t) && ((const uint32_t*)p1)[0] == GuildCliGetPlayerGuildId())
                UpdateTravel(((const uint32_t*)p1)[1]);
            return;
        case UI_MSG_GUILD_REFRESH:
            // A refresh names no particular change, so everything the nav shows is read again.
            UpdateTravel(GuildCliGetStatus(0));
            UpdateTitle();
            UpdateStatus();
            return;
        default: UpdateStatus(); return;
        }
    }

private:
    void UpdateTravel(unsigned status) {
        if (const FrameId travel = FrameGetChild(m_frameId, CHILD_TRAVEL)) {
            FrameShow(travel, GuildCanTravelToHall() && status >= GUILD_STATUS_HALL);
            // Showing or hiding the button changes the room left for the title, so the rows must
            // be laid out again.
            FrameInvalidateLayout(m_frameId);
        }
    }
    void UpdateTitle() {
        const wchar_t* name = GuildCliGetName(0);
        const wchar_t* tag = GuildCliGetTag(0);
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, name ? name : L""}, {TEXT_PARAM_STR1 + 1, 0, tag ? tag : L""}, {}};
        CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_TITLE), TextEncodeParams(TEXT_TITLE, params));
    }
    void UpdateStatus() {
        unsigned side = GUILD_FACTION_NONE, points = 0;
        // The points on this line are the alliance's, not those of the guild alone as in the
        // alliance list.
        GuildCliGetAllianceFaction(&side, &points);
        // These hold encoded pieces that go into the status text as segments. They must stay alive
        // until the outer text has been encoded, so don't move them into a narrower scope.
        TArray<wchar_t> territory, rank, faction;
        TextBufferEncodeId(&territory, UiGetTerritoryTextId((int)GuildCliGetTerritory(0)));
        // Zero means there is no rank to give and reads as TEXT_NONE; any other value is put into
        // the text as a number.
        if (const unsigned c = GuildCliGetStatusNumberC(0)) {
            const TextParam params[] = {{TEXT_PARAM_NUM1, c}, {}};
            TextBufferEncodeParams(&rank, TEXT_RANK_VALUE, params);
        } else {
            TextBufferEncodeId(&rank, TEXT_NONE);
        }
        // The sides' names are not among the constant tables yet: every side reads as none.
        TextBufferEncodeId(&faction, TEXT_NONE);
        // The positions are fixed by the status text: number A, the points, then number B,
        // followed by the three segments. The empty record ends the list.
        const TextParam params[] = {{TEXT_PARAM_NUM1, GuildCliGetStatusNumberA(0)},
                                    {TEXT_PARAM_NUM1 + 1, points},
                                    {TEXT_PARAM_NUM1 + 2, GuildCliGetStatusNumberB(0)},
                                    {TEXT_PARAM_SEGMENT1, 0, territory.Ptr()},
                                    {TEXT_PARAM_SEGMENT1 + 1, 0, rank.Ptr()},
                                    {TEXT_PARAM_SEGMENT1 + 2, 0, faction.Ptr()},
                                    {}};
        CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_STATUS), TextEncodeParams(TEXT_STATUS, params));
    }
};

// Holds at most one content child and swaps it whole when the player's guild state changes. It
// also ties the transaction manager's lifetime to the window's own.
class CGuildFrame : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameVec2 position, size, parentSize;
        FrameGetGeometry(FrameGetParent(m_frameId), &position, &size, &parentSize, nullptr);
        // Size is the parent's, so the window starts centred in it: in a parent of 1000 by 700 it
        // sits at (1000 - 380) / 2 = 310 and (700 - 460) / 2 = 120. In a smaller parent the offset
        // stops at 0 rather than going negative.
        FrameSetAnchoredRect(m_frameId,
                             {std::max(0.0f, (size.x - DEFAULT_SIZE.x) / 2), std::max(0.0f, (size.y - DEFAULT_SIZE.y) / 2)},
                             DEFAULT_SIZE, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
        // Made before the broadcasts are registered, because GmGuildProc passes transaction
        // results on to it.
        GuildTransactionMgrCreate();
        for (unsigned msg : FRAME_NOTIFICATIONS)
            FrameRegisterBroadcast(m_frameId, msg);
        Rebuild();
    }
    void OnDestroy() override { GuildTransactionMgrDestroy(); }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = DEFAULT_SIZE; }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // There is no content while the guild data is still awaited, so the child may be missing.
        if (const FrameId content = FrameGetChild(m_frameId, CHILD_CONTENT))
            FrameSetRect(content, {0, 0}, {l.clientWidth, l.clientHeight});
    }
    void Rebuild() {
        // The old content goes first: the new one takes the same child code, and the window must
        // be empty if the data isn't ready.
        if (const FrameId content = FrameGetChild(m_frameId, CHILD_CONTENT))
            FrameDestroy(content);
        // Not an error: the window stays blank until UI_MSG_GUILD_READY calls Rebuild again.
        if (!GuildCliIsReady()) {
            LogPrintf(LOG_INFO, "Guild: waiting for the guild data");
            return;
        }
        // A player guild id of 0 means unguilded, which shows the invitations directly in place of
        // the nav and its pages.
        const bool guilded = GuildCliGetPlayerGuildId() != 0;
        FrameCreate(m_frameId, 0x80, CHILD_CONTENT, guilded ? GuildNavProc : GuildInviteIncomingProc, 0);
        FrameInvalidateLayout(m_frameId);
        LogPrintf(LOG_INFO, "Guild: %s", guilded ? "guilded" : "unguilded");
    }
};

}  // namespace

// The mission client keeps no world index or mission type yet: the hall is
// reachable from every world, and the player is never inside a hall.
bool GuildCanTravelToHall() {
    return true;
}
bool GuildCanLeaveHall() {
    return false;
}

void GuildContextCreate() {
    // Creating twice without a destroy in between would lose the first context.
    ASSERT_TEXT(!s_context, "!s_context");
    s_context = new GuildContext();
}

void GuildContextDestroy() {
    delete s_context;
    // Cleared so that a later create passes its assertion and a late GuildContextGet is caught by
    // its own.
    s_context = nullptr;
}

void GuildContextReset() {
    // Resetting puts the values back to their defaults but keeps the same object, so pointers from
    // GuildContextGet stay valid.
    ASSERT_TEXT(s_context, "s_context");
    *s_context = {};
}

GuildContext* GuildContextGet() {
    // Callers write through the returned pointer, as the nav does for the current page. It is good
    // until GuildContextDestroy.
    ASSERT_TEXT(s_context, "s_context");
    return s_context;
}

int GuildNavProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    default: break;
    }
    for (unsigned msg : NAV_NOTIFICATIONS)
        if (hdr->msgId == msg) {
            // One of these messages ends here even when there is no instance yet; it is then
            // simply dropped, as OnCreate reads the current state anyway.
            if (hdr->param && *hdr->param)
                UiCtlInstance::Ptr<CGuildNav>(*hdr)->Notified(msg, p1);
            return 0;
        }
    return UiCtlInstanceProc<CGuildNav>(hdr, p1, p2);
}

int GmGuildProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case UI_MSG_GUILD_JOINED:
    case UI_MSG_GUILD_LEFT:
    case UI_MSG_GUILD_READY:
        // Joining, leaving and the data becoming ready all lead to the same rebuild, which works
        // out from the guild client what to show.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CGuildFrame>(*hdr)->Rebuild();
        return 0;
    // Goes to the transaction code with the raw payload and needs no window instance.
    case UI_MSG_GUILD_TRANSACTION: GuildTransactionOnResult(p1); return 0;
    default: break;
    }
    return UiCtlInstanceProc<CGuildFrame>(hdr, p1, p2);
}
