// The tabard designer: a guild member designs the guild's tabard (three
// colours, a pattern and an emblem) on a doll of the character, and a member
// of rank 5 or more buys it; a player without a guild is told so. The page
// follows the player into and out of a guild.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliguildsvc.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmagentdoll.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/vendor/vendor.h"
#include "qm/ui/game/vendor/vnguild.h"

namespace {

// CHILD_HELP and CHILD_CANCEL exist in both forms of the page; the doll, pickers, gold and other
// buttons exist only in the full one. CHILD_BOX is not created here but handed to m_transact.
enum : unsigned {
    CHILD_HELP = 0,
    CHILD_DOLL = 1,
    CHILD_COLOR = 2,
    CHILD_EMBLEM = 3,
    CHILD_PATTERN = 4,
    CHILD_ZOOM = 5,
    CHILD_ACCEPT = 6,
    CHILD_RANDOM = 7,
    CHILD_CANCEL = 8,
    CHILD_GOLD = 9,
    CHILD_BOX = 10,
};
const unsigned TEXT_HELP_EMPTY = 1037, TEXT_HELP = 1027, TEXT_ACCEPT = 35, TEXT_RANDOM = 34, TEXT_CANCEL = 967;
const unsigned RANK_BUYER = 5, VIEW_BODY = 1, VIEW_ZOOMED = 6;
const float BUTTON_W = 100, BUTTON_H = 24, LINE = 20, GAP = 6, DOLL_W = 150, PICKER_H = 22, COLOR_H = 140, ZOOM_W = 30;
const FrameVec2 SIZE = {380, 420};

// The page is a small state machine: MODE_EMPTY for a player without a guild, MODE_FULL with the
// designer. A picker's change goes through OnChildNotify into m_record, then to the doll and the
// accept button. Accept sends the request, and its answer comes back through Broadcast. Each mode
// has its own children and broadcast registrations, which Clear must undo before the other is
// built.
class CVnGuildTabard : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const VendorServiceParam* service = *(const VendorServiceParam* const*)createParam;
        ASSERT_TEXT(service, "msg.createParam");
        ASSERT_TEXT(service->service == CHAR_TRANSACTION_GUILD_TABARD, "tabDesc->service == CHAR_TRANSACTION_GUILD_TABARD");
        // Must be stored before CreateFull, which shows it in the gold child and compares it with
        // the player's gold.
        m_cost = service->value;
        if (GuildCliGetPlayerGuildId())
            CreateFull();
        else
            CreateEmpty();
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = SIZE; }
    // Lays out from the bottom up, as y grows upwards. In a client of 380 by 420 the buttons stand
    // at x 62, 168 and 274 on the bottom edge, the gold at y 30, and the doll from y 56 to 394.
    // The pickers start at x 162 and are 212 wide, with colours at y 254, pattern at 226 and
    // emblem at 198.
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float inner = std::max(0.0f, c.x1 - c.x0 - 2 * GAP);
        FrameSetRect(FrameGetChild(m_frameId, CHILD_HELP), {c.x0 + GAP, c.y1 - LINE}, {inner, LINE});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_CANCEL), {c.x1 - GAP - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
        // The remaining children exist only in the full page.
        if (m_mode != MODE_FULL)
            return;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_RANDOM), {c.x1 - 2 * (GAP + BUTTON_W), c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_ACCEPT), {c.x1 - 3 * (GAP + BUTTON_W), c.y0}, {BUTTON_W, BUTTON_H});
        const float bottom = c.y0 + BUTTON_H + GAP, top = c.y1 - LINE - GAP;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_GOLD), {c.x1 - GAP - 140, bottom}, {140, LINE});
        const float dollBottom = bottom + LINE + GAP;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_DOLL), {c.x0 + GAP, dollBottom}, {DOLL_W, std::max(0.0f, top - dollBottom)});
        // The zoom button lies over the doll's upper left corner; it takes no room from the doll.
        FrameSetRect(FrameGetChild(m_frameId, CHILD_ZOOM), {c.x0 + GAP, top - PICKER_H}, {ZOOM_W, PICKER_H});
        const float x = c.x0 + 2 * GAP + DOLL_W, w = std::max(0.0f, c.x1 - GAP - x);
        FrameSetRect(FrameGetChild(m_frameId, CHILD_COLOR), {x, top - COLOR_H}, {w, COLOR_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_PATTERN), {x, top - COLOR_H - GAP - PICKER_H}, {w, PICKER_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_EMBLEM), {x, top - COLOR_H - 2 * (GAP + PICKER_H)}, {w, PICKER_H});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Notifications raised while the frame is being torn down are dropped, since the handlers
        // below look up children and may notify the parent.
        if (FrameIsDestroying(m_frameId))
            return;
        const bool clicked = n->notifyId == CTL_BTN_NOTIFY_CLICKED;
        switch (n->childId) {
        case CHILD_COLOR:
        case CHILD_EMBLEM:
        case CHILD_PATTERN:
            if (n->notifyId == VN_TABARD_NOTIFY_CHANGED) {
                // Only the picker that changed is asked to write. Each picker fills just its own
                // words, so the choices of the other two stay in m_record.
                FrameSendMsg(FrameGetChild(m_frameId, n->childId), VN_TABARD_MSG_WRITE, nullptr, m_record.words);
                Wear();
            }
            break;
        case CHILD_ZOOM:
            if (clicked) {
                // Picks the view from the old flag, then flips the flag: the first click finds
                // m_zoom true and sends view 6, the second sends view 1.
                const uint32_t view[2] = {m_zoom ? VIEW_ZOOMED : VIEW_BODY, 0};
                m_zoom = !m_zoom;
                FrameSendMsg(FrameGetChild(m_frameId, CHILD_DOLL), AGENT_DOLL_MSG_VIEW, (void*)view, nullptr);
            }
            break;
        case CHILD_ACCEPT:
            if (clicked)
                Accept();
            break;
        case CHILD_RANDOM:
            if (clicked)
                Randomize();
            break;
        case CHILD_CANCEL:
            if (clicked)
                FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
            break;
        default: break;
        }
    }
    // Gold and rank changes only re-evaluate the accept button, guild changes rebuild the page,
    // and whatever remains is offered to m_transact as a possible answer to the request.
    void Broadcast(unsigned msg, const uint32_t* record, unsigned bytes) {
        switch (msg) {
        case UI_MSG_ITEM_GOLD: UpdateAccept(); return;
        case UI_MSG_GUILD_RANK:
            if (m_mode == MODE_FULL)
                UpdateAccept();
            return;
        case UI_MSG_GUILD_JOINED:
            // The mode check makes a repeated join message harmless: a page that is already full
            // is not built twice.
            if (m_mode == MODE_EMPTY) {
                Clear({(unsigned)UI_MSG_GUILD_JOINED});
                CreateFull();
            }
            return;
        case UI_MSG_GUILD_LEFT:
            if (m_mode == MODE_FULL) {
                // The list has to match what the full page registered: the two vendor messages and
                // the three that CreateFull registers by itself. One left out would stay
                // registered on the empty page.
                Clear({UI_MSG_VENDOR_REFUSED, UI_MSG_VENDOR_DONE, UI_MSG_ITEM_GOLD, (unsigned)UI_MSG_GUILD_RANK,
                       (unsigned)UI_MSG_GUILD_LEFT});
                CreateEmpty();
            }
            return;
        default: break;
        }
        // Note decides whether the message concerns this page's transaction; if it says no, the
        // issued state stays as it is.
        if (m_mode != MODE_FULL || !m_transact.Note(m_frameId, msg, record, bytes))
            return;
        // Any answer ends the wait. After a refusal UpdateAccept can enable the button again;
        // after a completed purchase the page asks its parent to close instead.
        m_issued = false;
        if (msg == UI_MSG_VENDOR_DONE) {
            LogPrintf(LOG_INFO, "Vendor: guild tabard bought");
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
            return;
        }
        UpdateAccept();
    }

private:
    enum : unsigned { MODE_NONE = 0, MODE_EMPTY = 1, MODE_FULL = 2 };
    // Looked up afresh on each call, not kept, so comparisons use the guild's current cape. The
    // result may be null, and callers treat that as a guild without a tabard.
    static const GuildCliCape* Cape() { return GuildCliGetCape(GuildCliGetPlayerGuildId()); }
    // Leaves the frame without children and in MODE_NONE. The caller names the broadcasts the old
    // mode had registered and must build the next mode straight after.
    void Clear(std::initializer_list<unsigned> registered) {
        FrameDestroyChildren(m_frameId);
        for (unsigned msg : registered)
            FrameUnregisterBroadcast(m_frameId, msg);
        m_mode = MODE_NONE;
    }
    // Listens only for joining a guild, the one event that changes this form of the page. The mode
    // is set before the layout is invalidated, because OnLayout reads it.
    void CreateEmpty() {
        m_mode = MODE_EMPTY;
        FrameRegisterBroadcast(m_frameId, UI_MSG_GUILD_JOINED);
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x40000, CHILD_HELP, CtlTextProc, 0, L"TxtHelp"),
                            TextEncodeId(TEXT_HELP_EMPTY));
        GmSkAcqButton(m_frameId, 0x220000, CHILD_CANCEL, TEXT_CANCEL);
        FrameInvalidateLayout(m_frameId);
        LogPrintf(LOG_INFO, "Vendor: guild tabard page without a guild");
    }
    // The order matters: the doll, the pickers and the accept button must exist before Wear or
    // Randomize runs, since both address them by code. It runs at creation and again when the
    // player joins a guild while the page is open.
    void CreateFull() {
        m_mode = MODE_FULL;
        CVnTransact::Register(m_frameId);
        for (unsigned msg : std::initializer_list<unsigned>{UI_MSG_ITEM_GOLD, UI_MSG_GUILD_RANK, UI_MSG_GUILD_LEFT})
            FrameRegisterBroadcast(m_frameId, msg);
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x40000, CHILD_HELP, CtlTextProc, 0, L"TxtHelp"), TextEncodeId(TEXT_HELP));
        const FrameId doll = FrameCreate(m_frameId, 0, CHILD_DOLL, GmAgentDollProc, 0, L"Doll");
        FrameSendMsg(doll, AGENT_DOLL_MSG_AGENT, (void*)(uintptr_t)CharCliAgentGetControlled(), nullptr);
        const uint32_t view[2] = {VIEW_BODY, 0};
        FrameSendMsg(doll, AGENT_DOLL_MSG_VIEW, (void*)view, nullptr);
        // Must agree with the view just sent: body view on the doll means that the next click
        // zooms in. It is reset here because the page may be rebuilt after an earlier zoom.
        m_zoom = true;
        const FrameId zoom = FrameCreate(m_frameId, 0x20000, CHILD_ZOOM, UiCtlBtnProc, 0, L"BtnZoom");
        CtlBtnSetCodedText(zoom, TextEncodeLiteral(L"+"));
        // Null when the guild has no cape yet. The pickers accept that and start from their
        // defaults.
        const GuildCliCape* cape = Cape();
        FrameCreate(m_frameId, 0, CHILD_COLOR, VnGuildTabardColorProc, (uintptr_t)cape, L"ColorPicker");
        FrameCreate(m_frameId, 0, CHILD_PATTERN, VnGuildTabardPatternProc, (uintptr_t)cape, L"PatternPicker");
        FrameCreate(m_frameId, 0, CHILD_EMBLEM, VnGuildTabardEmblemProc, (uintptr_t)cape, L"EmblemPicker");
        const FrameId gold = FrameCreate(m_frameId, 0x20000, CHILD_GOLD, GmGoldProc, 0, L"Gold");
        FrameSendMsg(gold, GMGOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)m_cost, nullptr);
        GmSkAcqButton(m_frameId, 0x20000, CHILD_ACCEPT, TEXT_ACCEPT);
        GmSkAcqButton(m_frameId, 0x20000, CHILD_RANDOM, TEXT_RANDOM);
        GmSkAcqButton(m_frameId, 0x20000, CHILD_CANCEL, TEXT_CANCEL);
        // With an existing cape the record begins as an exact copy, so the accept button stays
        // disabled until some word differs. Without one the design starts at random, and the
        // pickers fill the record.
        if (cape) {
            m_record = *cape;
            Wear();
        } else {
            Randomize();
        }
        FrameInvalidateLayout(m_frameId);
        LogPrintf(LOG_INFO, "Vendor: guild tabard page for %u", m_cost);
    }
    // Called after each change to m_record, so that the doll and the accept button follow the same
    // design.
    void Wear() {
        FrameSendMsg(FrameGetChild(m_frameId, CHILD_DOLL), AGENT_DOLL_MSG_CAPE, &m_record, nullptr);
        UpdateAccept();
    }
    // The pickers raise no notification for a random choice, so the page collects the results
    // itself in a second pass. The doll is then dressed once with the finished record, not three
    // times with partial ones.
    void Randomize() {
        for (unsigned code : {CHILD_COLOR, CHILD_EMBLEM, CHILD_PATTERN})
            FrameSendMsg(FrameGetChild(m_frameId, code), VN_TABARD_MSG_RANDOM, nullptr, nullptr);
        for (unsigned code : {CHILD_COLOR, CHILD_EMBLEM, CHILD_PATTERN})
            FrameSendMsg(FrameGetChild(m_frameId, code), VN_TABARD_MSG_WRITE, nullptr, m_record.words);
        Wear();
    }
    void UpdateAccept() {
        const FrameId accept = FrameGetChild(m_frameId, CHILD_ACCEPT);
        // The empty page has no accept button, so there is nothing to update.
        if (!accept)
            return;
        const GuildCliCape* cape = Cape();
        // Buying the design the guild already wears is not offered. The whole word array is
        // compared, so a change of one colour's brightness is enough to count.
        const bool changed = !cape || memcmp(cape->words, m_record.words, sizeof(m_record.words)) != 0;
        // All conditions must hold together: no request pending, a guild, enough gold, sufficient
        // rank and a changed design. Gold equal to the cost is enough, and so is a rank of exactly
        // 5.
        FrameEnable(accept, !m_issued && GuildCliGetPlayerGuildId() && ItemCliGetGold() >= m_cost &&
                                GuildCliGetPlayerRank() >= RANK_BUYER && changed);
    }
    // The flag is set before the request goes out, so a gold or rank broadcast or a new design
    // arriving meanwhile cannot enable the button again. Broadcast clears it when the answer
    // comes.
    void Accept() {
        m_issued = true;
        m_transact.Issued();
        FrameEnable(FrameGetChild(m_frameId, CHILD_ACCEPT), false);
        LogPrintf(LOG_INFO, "Vendor: guild tabard asked for %u", m_cost);
        CharCliRequestGuildTabard(m_cost, m_record.words);
    }

    uint32_t m_cost = 0;
    unsigned m_mode = MODE_NONE;
    // m_issued is true from the request until its answer. m_zoom tells what the next click does,
    // not what the doll shows now: true means zoom in.
    bool m_issued = false, m_zoom = true;
    // The design being edited. The pickers write its words, the doll wears it and Accept sends it.
    GuildCliCape m_record = {};
    CVnTransact m_transact{CHAR_TRANSACTION_GUILD_TABARD, CHILD_BOX, 0};
};

}  // namespace

int VnGuildTabardProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    // Answered here without any action, so it does not reach the base handling.
    case VN_PAGE_MSG_SWITCHED: return 0;
    case UI_MSG_ITEM_GOLD:
    case UI_MSG_GUILD_RANK:
    case UI_MSG_GUILD_JOINED:
    case UI_MSG_GUILD_LEFT:
    case UI_MSG_VENDOR_REFUSED:
    case UI_MSG_VENDOR_DONE:
        // These messages bypass the usual dispatch. The payload's size is not among the arguments,
        // so it is fetched from the frame system while the broadcast is being handled.
        UiCtlInstance::Ptr<CVnGuildTabard>(*hdr)->Broadcast(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnGuildTabard>(hdr, p1, p2);
}
