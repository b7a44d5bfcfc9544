// The faction page: a character whose points of the guild master's side
// reach 5000 gives 5000 of them to its guild's alliance on that side, after
// typing its own name to confirm. The description says why it may not.
#include <algorithm>
#include <initializer_list>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliguildsvc.h"
#include "qm/char/cli/charclistat.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/chat/chat.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/vendor/vendor.h"
#include "qm/ui/game/vendor/vnguild.h"

namespace {

// Turns typed confirmation and client state into one request to give faction points to the
// alliance. The page re-reads guild, balance and points on each refresh and shows or hides the
// cost, the confirmation and the Adjust button accordingly. The nested confirmation owns the edit
// box: it asks the page for the name to compare against and reports when the match flips. A click
// or Enter ends in Adjust, which sets an issued flag that locks the controls until the vendor's
// outcome clears it. The children must exist before the name is handed down, because that step
// also refreshes them.
enum : unsigned { CHILD_DESCRIPTION = 0, CHILD_COST = 1, CHILD_ADJUST = 2, CHILD_EXIT = 3, CHILD_CONFIRM = 4, CHILD_BOX = 5 };
enum : unsigned { CONFIRM_TITLE = 0, CONFIRM_PROMPT = 1, CONFIRM_EDIT = 2 };
// The confirmation's messages and notifications.
const unsigned CONFIRM_MSG_MATCHES = 70, CONFIRM_MSG_SET_NAME = 71;
// CHANGED carries the new match result as its parameter, while ENTER carries nothing because it is
// sent only when the name matches.
const unsigned CONFIRM_NOTIFY_CHANGED = 6, CONFIRM_NOTIFY_ENTER = 7;
const unsigned TEXT_ADJUST = 1010, TEXT_EXIT = 967, TEXT_CUE = 1009;
const float BUTTON_W = 120, BUTTON_H = 24, LINE = 20, GAP = 6;
// The confirmation's height is 3 * 20 + 4 * 6 + 22 = 106. Its width of 360 is only its own
// measure: the page lays it out at the page's inner width and uses just the height.
const FrameVec2 SIZE = {380, 420}, CONFIRM = {360, 3 * LINE + 4 * GAP + 22};

// By faction: statistics (the character's, the other side's), cost text,
// the description rows in VN_FACTION_* order, title, prompt.
struct FactionTexts {
    // Only stat feeds the rules. otherStat is there so that a change to either side's statistic
    // refreshes the page.
    unsigned stat, otherStat, cost;
    unsigned rows[6];
    unsigned title, prompt;
};
// Indexed directly by faction, so it relies on the faction <= 1 assertions made when the frames
// are created.
const FactionTexts FACTIONS[2] = {
    {CHAR_STAT_FACTION_0, CHAR_STAT_FACTION_1, 1012, {1011, 1013, 1014, 1015, 1016, 1017}, 1021, 1020},
    {CHAR_STAT_FACTION_1, CHAR_STAT_FACTION_0, 1018, {31190, 31191, 31192, 31193, 31194, 31195}, 1022, 1019},
};

// A missing leader and a leader without a known name both give an empty string, so the text
// parameters built from this never hold null.
const wchar_t* LeaderGuildName() {
    const unsigned leader = GuildCliGetAllianceLeaderId();
    const wchar_t* name = leader ? GuildCliGetName(leader) : nullptr;
    return name ? name : L"";
}

// The confirmation: the player's name typed exactly before Adjust lights.
class CVnGuildAdjustConfirm : public CUiCtl {
public:
    // createParam points at the faction number the page passed when creating this frame. The
    // prompt gets no text here, since it needs the player's name, which arrives later through
    // SetName.
    void OnCreate(void* createParam) override {
        m_faction = (unsigned)*(const uintptr_t*)createParam;
        ASSERT_TEXT(m_faction <= 1, "No valid case for switch variable 'faction'");
        const FrameId title = FrameCreate(m_frameId, 0x100, CONFIRM_TITLE, CtlTextProc, 0, L"TxtTitle");
        CtlTextSetCodedText(title, TextEncodeId(FACTIONS[m_faction].title));
        FrameSendMsg(title, CTLTEXT_MSG_SET_COLOR, (void*)&VN_COLOUR_SELECTED, nullptr);
        FrameSetMouseFlags(title, 0, ~0u);
        FrameSetMouseFlags(FrameCreate(m_frameId, 0x100, CONFIRM_PROMPT, CtlTextProc, 0, L"TxtPrompt"), 0, ~0u);
        const FrameId edit = FrameCreate(m_frameId, 0x92E300, CONFIRM_EDIT, UiCtlEditProc, 0, L"EditName");
        CtlEditSetMaxChars(edit, VN_PLAYER_NAME_CHARS);
        CtlEditSetCueText(edit, TextEncodeId(TEXT_CUE));
    }
    // Passes the frame's own state on to the edit box, which is how the page stops typing while a
    // request is pending.
    void OnEnable(void* p1) override { FrameEnable(FrameGetChild(m_frameId, CONFIRM_EDIT), p1 != nullptr); }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = CONFIRM; }
    // y grows upward, so rows are placed down from y1. In a client 106 high the title covers 80 to
    // 100, the prompt 54 to 74 and the edit 26 to 48, with a gap of 6 between them.
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = std::max(0.0f, c.x1 - c.x0 - 2 * GAP);
        FrameSetRect(FrameGetChild(m_frameId, CONFIRM_TITLE), {c.x0 + GAP, c.y1 - LINE - GAP}, {w, LINE});
        FrameSetRect(FrameGetChild(m_frameId, CONFIRM_PROMPT), {c.x0 + GAP, c.y1 - 2 * (LINE + GAP)}, {w, LINE});
        FrameSetRect(FrameGetChild(m_frameId, CONFIRM_EDIT), {c.x0 + GAP, c.y1 - 3 * (LINE + GAP) - 2}, {w, LINE + 2});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (FrameIsDestroying(m_frameId) || n->childId != CONFIRM_EDIT)
            return;
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            const wchar_t* name = nullptr;
            // Notification 8 is a question: the page writes the address of its own name buffer
            // into this variable before the call returns, so the name compared is the current one.
            FrameNotify(m_frameId, 8, 0, &name);
            ASSERT_TEXT(name, "msg.notifyParam");
            // The page hears only of flips. For the name "Anna", typing "Ann" sends nothing, the
            // final "a" sends 1, and a further letter sends 0.
            if (Compare(name))
                FrameNotify(m_frameId, CONFIRM_NOTIFY_CHANGED, m_matches, nullptr);
        } else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER && m_matches) {
            // Relies on m_matches from the latest comparison. The page still checks its own button
            // before acting on this.
            FrameNotify(m_frameId, CONFIRM_NOTIFY_ENTER, 0, nullptr);
        }
        // The edit gives up the keyboard on Enter, Escape and Tab.
        if (n->notifyId >= CTL_EDIT_NOTIFY_ENTER && n->notifyId <= CTL_EDIT_NOTIFY_TAB)
            FrameSetFocus(0);
    }
    // Refreshes the prompt and compares what is already typed against the new name. No CHANGED is
    // sent from here, so the caller has to ask for the result with CONFIRM_MSG_MATCHES.
    void SetName(const wchar_t* name) {
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, name}, {TEXT_PARAM_STR1 + 1, 0, LeaderGuildName()}, {}};
        CtlTextSetCodedText(FrameGetChild(m_frameId, CONFIRM_PROMPT), TextEncodeParams(FACTIONS[m_faction].prompt, params));
        Compare(name);
    }
    bool Matches() const { return m_matches; }

private:
    // Whether the result changed.
    bool Compare(const wchar_t* name) {
        // One element more than the name's limit leaves room for the terminator, and the size
        // passed below counts it.
        wchar_t typed[VN_PLAYER_NAME_CHARS + 1] = {};
        CtlEditGetText(FrameGetChild(m_frameId, CONFIRM_EDIT), VN_PLAYER_NAME_CHARS + 1, typed);
        // An empty player name is never confirmed, so an empty edit box does not match while the
        // name is still unknown.
        const bool matches = VnNameConfirmed(typed, name);
        const bool changed = matches != m_matches;
        m_matches = matches;
        return changed;
    }
    unsigned m_faction = 0;
    bool m_matches = false;
};

// The two private messages go straight to the instance. The result of CONFIRM_MSG_MATCHES comes
// back as the return value of FrameSendMsg, which NameReady reads.
int ConfirmProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, CtlDefProc, 0);
    case CONFIRM_MSG_SET_NAME: UiCtlInstance::Ptr<CVnGuildAdjustConfirm>(*hdr)->SetName((const wchar_t*)p1); return 0;
    case CONFIRM_MSG_MATCHES: return UiCtlInstance::Ptr<CVnGuildAdjustConfirm>(*hdr)->Matches() ? 1 : 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnGuildAdjustConfirm>(hdr, p1, p2);
}

class CVnGuildAdjustFaction : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // createParam holds the address of a pointer to the service, hence the double indirection.
        const VendorServiceParam* service = *(const VendorServiceParam* const*)createParam;
        ASSERT_TEXT(service, "msg.createParam");
        ASSERT_TEXT(service->service == CHAR_TRANSACTION_GUILD_ADJUST_FACTION,
                    "service.service == CHAR_TRANSACTION_GUILD_ADJUST_FACTION");
        // The offer's entry refused any other faction.
        m_faction = service->data[VENDOR_DATA_FACTION];
        ASSERT_TEXT(m_faction <= 1, "No valid case for switch variable 'faction'");
        const FactionTexts& t = FACTIONS[m_faction];
        const TextParam amounts[] = {{TEXT_PARAM_NUM1, VN_FACTION_AMOUNT}, {TEXT_PARAM_NUM1 + 1, VN_FACTION_AMOUNT}, {}};
        const FrameId cost = FrameCreate(m_frameId, 0x8300, CHILD_COST, CtlTextProc, 0, L"TxtCost");
        CtlTextSetCodedText(cost, TextEncodeParams(t.cost, amounts));
        FrameSendMsg(cost, CTLTEXT_MSG_SET_COLOR, (void*)&VN_COLOUR_SELECTED, nullptr);
        FrameSetMouseFlags(FrameCreate(m_frameId, 0x100, CHILD_DESCRIPTION, CtlTextProc, 0, L"TxtDescription"), 0, ~0u);
        const uintptr_t faction = m_faction;
        FrameCreate(m_frameId, 0x300, CHILD_CONFIRM, ConfirmProc, faction, L"Confirm");
        // Adjust starts disabled, and UpdateButton decides its real state once NameReady runs
        // below.
        FrameEnable(GmSkAcqButton(m_frameId, 0x20300, CHILD_ADJUST, TEXT_ADJUST), false);
        GmSkAcqButton(m_frameId, 0x20300, CHILD_EXIT, TEXT_EXIT);
        // VnGuildAdjustFactionProc has a case for each of these that leads to StateChanged; a
        // message added here needs one there too.
        for (unsigned msg : std::initializer_list<unsigned>{UI_MSG_STAT_CHANGED, UI_MSG_GUILD_JOINED, UI_MSG_GUILD_LEFT, UI_MSG_GUILD_FACTION})
            FrameRegisterBroadcast(m_frameId, msg);
        CVnTransact::Register(m_frameId);
        // Has to follow the creation of the children, because it sends messages to the
        // confirmation and updates the texts and buttons.
        NameReady();
        LogPrintf(LOG_INFO, "Vendor: faction page for faction %u", m_faction);
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = SIZE; }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float inner = std::max(0.0f, c.x1 - c.x0 - 2 * GAP);
        float y = c.y1;
        const FrameId description = FrameGetChild(m_frameId, CHILD_DESCRIPTION);
        // The description wraps to the inner width, so its height depends on the current text; an
        // empty one still keeps a line of 20.
        const float h = std::max(LINE, FrameMeasure(description, {inner, 0}).y);
        y -= h;
        FrameSetRect(description, {c.x0 + GAP, y}, {inner, h});
        const FrameId cost = FrameGetChild(m_frameId, CHILD_COST);
        // A hidden cost takes no room, so the confirmation moves up by 40 when it goes. This is
        // why UpdateAll invalidates the layout after changing visibility.
        if (FrameIsShown(cost)) {
            y -= 2 * LINE;
            FrameSetRect(cost, {c.x0 + GAP, y}, {inner, LINE});
        }
        y -= LINE + CONFIRM.y;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_CONFIRM), {c.x0 + GAP, y}, {inner, CONFIRM.y});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_EXIT), {c.x1 - GAP - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_ADJUST), {c.x1 - 2 * (GAP + BUTTON_W), c.y0}, {BUTTON_W, BUTTON_H});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (FrameIsDestroying(m_frameId))
            return;
        // Hands out the page's own buffer, not a copy, for the confirmation to compare with at
        // once.
        if (n->childId == CHILD_CONFIRM && n->notifyId == 8 && n->notifyData) {
            *(const wchar_t**)n->notifyData = m_name;
        } else if (n->childId == CHILD_CONFIRM && n->notifyId == CONFIRM_NOTIFY_CHANGED) {
            m_flags = n->notifyParam ? m_flags | FLAG_CONFIRMED : m_flags & ~FLAG_CONFIRMED;
            UpdateButton();
        } else if (n->childId == CHILD_CONFIRM && n->notifyId == CONFIRM_NOTIFY_ENTER) {
            // Enter does not pass through the button, so its enabled state is checked here.
            // Otherwise Enter could reach Adjust while a request is pending and trip its
            // assertion.
            if (FrameIsEnabled(FrameGetChild(m_frameId, CHILD_ADJUST)))
                Adjust();
        } else if (n->childId == CHILD_ADJUST && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Adjust();
        } else if (n->childId == CHILD_EXIT && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
        }
    }
    // For a statistic message the value is the statistic's id, and changes to unrelated ones are
    // dropped. The guild messages refresh the page whatever their value.
    void StateChanged(unsigned msg, uintptr_t value) {
        if (msg == UI_MSG_STAT_CHANGED && value != FACTIONS[m_faction].stat && value != FACTIONS[m_faction].otherStat)
            return;
        // The name may have been unavailable at creation, so each relevant change tries again
        // until there is one.
        if (!m_name[0])
            NameReady();
        UpdateAll();
    }
    void Outcome(unsigned msg, const uint32_t* record, unsigned bytes) {
        if (!m_transact.Note(m_frameId, msg, record, bytes))
            return;
        // Cleared on refusal as well as success, so the player can ask again. The confirmed flag
        // is kept: with 12000 points, a second gift is possible without retyping once the
        // statistic shows 7000.
        m_flags &= ~FLAG_ISSUED;
        if (msg == UI_MSG_VENDOR_DONE)
            LogPrintf(LOG_INFO, "Vendor: faction %u points given", m_faction);
        UpdateConfirm();
        UpdateButton();
    }

private:
    // Independent bits: the typed name may be confirmed while a request is under way.
    enum : unsigned { FLAG_CONFIRMED = 1, FLAG_ISSUED = 2 };
    // Built anew on each call, so nothing here can go stale between broadcasts. The points in the
    // result are the character's; the alliance's are read only because the call returns both.
    VnFactionState State() const {
        VnFactionState s = {GuildCliGetPlayerGuildId() != 0, CharCliStatGetBalance(), GUILD_FACTION_NONE,
                            CharCliStatGet(FACTIONS[m_faction].stat)};
        unsigned points = 0;
        GuildCliGetAllianceFaction(&s.allianceSide, &points);
        return s;
    }
    // Needs a guild, a balance that is even or on this side, an alliance on this side and enough
    // points: 4999 fails and 5000 passes.
    bool Eligible() const { return VnFactionCanAdjust(m_faction, State()); }
    // The player's name as the confirmation compares it: whitespace collapsed,
    // cut before "(" or "[", all of the 20 characters a name holds.
    void NameReady() {
        const wchar_t* name = CharCliPlayerGetName(MissionCliGetPlayerId());
        if (!name) {
            LogPrintf(LOG_WARNING, "Vendor: the player has no name yet");
            // An empty name can never be confirmed, so Adjust stays disabled until a later
            // StateChanged finds one.
            m_name[0] = 0;
        } else {
            ChatCopyPlainText(m_name, name, VN_PLAYER_NAME_CHARS + 1);
        }
        const FrameId confirm = FrameGetChild(m_frameId, CHILD_CONFIRM);
        // Must come before the question below, since SetName is what repeats the comparison. The
        // flag is then set from the answer because SetName sends no notification.
        FrameSendMsg(confirm, CONFIRM_MSG_SET_NAME, m_name, nullptr);
        const bool matches = FrameSendMsg(confirm, CONFIRM_MSG_MATCHES, nullptr, nullptr) != 0;
        m_flags = matches ? m_flags | FLAG_CONFIRMED : m_flags & ~FLAG_CONFIRMED;
        UpdateAll();
    }
    void UpdateAll() {
        UpdateCost();
        UpdateDescription();
        UpdateConfirm();
        UpdateButton();
        FrameInvalidateLayout(m_frameId);
    }
    // The same conditions as Eligible but without the points, so a character with 3000 points sees
    // the cost while the confirmation and Adjust stay hidden.
    void UpdateCost() {
        const VnFactionState s = State();
        FrameShow(FrameGetChild(m_frameId, CHILD_COST), s.guilded &&
                                                           (s.balance == CHAR_BALANCE_EVEN || s.balance == m_faction) &&
                                                           s.allianceSide == m_faction);
    }
    void UpdateDescription() {
        const VnFactionState s = State();
        unsigned side = 0, alliancePoints = 0;
        GuildCliGetAllianceFaction(&side, &alliancePoints);
        // One parameter list serves all six description rows, whichever is chosen below.
        const TextParam params[] = {{TEXT_PARAM_NUM1, alliancePoints},
                                    {TEXT_PARAM_NUM1 + 1, s.points},
                                    {TEXT_PARAM_NUM1 + 2, VN_FACTION_AMOUNT},
                                    {TEXT_PARAM_STR1, 0, m_name},
                                    {TEXT_PARAM_STR1 + 1, 0, LeaderGuildName()},
                                    {}};
        // The first obstacle wins: the character's balance, then the guild, then the alliance's
        // side, then the points. The eligible row comes up exactly when Eligible is true, so text
        // and controls agree.
        const unsigned row = VnFactionDescriptionRow(m_faction, s);
        CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_DESCRIPTION),
                            TextEncodeParams(FACTIONS[m_faction].rows[row], params));
    }
    void UpdateConfirm() {
        const FrameId confirm = FrameGetChild(m_frameId, CHILD_CONFIRM);
        FrameShow(confirm, Eligible());
        // Still shown but disabled while a request is pending, so the typed name cannot be changed
        // before the outcome.
        FrameEnable(confirm, Eligible() && !(m_flags & FLAG_ISSUED));
        // The keyboard goes to the name the first time it may be typed.
        if (Eligible() && !m_focused) {
            // Remembered for the page's lifetime; without it each refresh would pull the keyboard
            // back to the edit box.
            m_focused = true;
            FrameSetFocus(FrameGetChild(confirm, CONFIRM_EDIT));
        }
    }
    void UpdateButton() {
        const FrameId adjust = FrameGetChild(m_frameId, CHILD_ADJUST);
        FrameShow(adjust, Eligible());
        // Both bits are tested together: only the value 1 enables it, confirmed and not issued. A
        // value of 3 means confirmed but still waiting.
        FrameEnable(adjust, Eligible() && (m_flags & 3) == FLAG_CONFIRMED);
    }
    // Callers must make sure no request is pending. The flag is set and both controls are locked
    // before the request goes out, so a second click or Enter cannot send another.
    void Adjust() {
        ASSERT_TEXT(!(m_flags & FLAG_ISSUED), "!(m_flags & FLAG_TRANSACTION_ISSUED)");
        m_flags |= FLAG_ISSUED;
        UpdateConfirm();
        UpdateButton();
        m_transact.Issued();
        LogPrintf(LOG_INFO, "Vendor: faction %u points asked", m_faction);
        CharCliRequestAdjustFaction(0, m_faction, VN_FACTION_AMOUNT);
    }

    unsigned m_faction = 0, m_flags = 0;
    bool m_focused = false;
    // The name a player has: 20 characters and the terminator.
    wchar_t m_name[VN_PLAYER_NAME_CHARS + 1] = {};
    CVnTransact m_transact{CHAR_TRANSACTION_GUILD_ADJUST_FACTION, CHILD_BOX, 0};
};

}  // namespace

// Broadcasts are unpacked here: p1 is a plain value for the state messages but a record for the
// vendor's outcomes, whose length is passed along with it.
int VnGuildAdjustFactionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case VN_PAGE_MSG_SWITCHED: return 0;
    case UI_MSG_STAT_CHANGED:
    case UI_MSG_GUILD_JOINED:
    case UI_MSG_GUILD_LEFT:
    case UI_MSG_GUILD_FACTION:
        UiCtlInstance::Ptr<CVnGuildAdjustFaction>(*hdr)->StateChanged(hdr->msgId, (uintptr_t)p1);
        return 0;
    case UI_MSG_VENDOR_REFUSED:
    case UI_MSG_VENDOR_DONE:
        UiCtlInstance::Ptr<CVnGuildAdjustFaction>(*hdr)->Outcome(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnGuildAdjustFaction>(hdr, p1, p2);
}
