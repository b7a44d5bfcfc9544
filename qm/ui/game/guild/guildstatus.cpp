// The status page: the message of the day, which officers edit in place,
// over the guild's history, newest on top.
#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/ostime.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/guild/guildint.h"

namespace {

// Builds the status page from two child frames: CGuildMotd above, which shows the message of the
// day and lets officers edit it, and CGuildHistory below, which lists dated events. Each has its
// own frame procedure that hands the guild broadcasts to the instance and leaves the rest to
// UiCtlInstanceProc. CGuildMotd moves between showing and editing through Edit, Submit and Cancel,
// and the enabled state of its Cancel button is the sole record of which it is in. Layouts work
// downwards from clientHeight, since y grows upwards.
const unsigned TEXT_MOTD = 580, TEXT_AUTHOR = 579, TEXT_EDITING = 578, TEXT_EDIT = 18, TEXT_CANCEL = 24,
               TEXT_SUBMIT = 23, TEXT_HISTORY = 577, TEXT_ENTRY = 31279;
// The three button codes must stay consecutive and in this order, because OnCreate counts up from
// M_BTN_EDIT to match them with their texts and names.
enum : unsigned { M_TITLE, M_AUTHOR, M_EDIT, M_BTN_EDIT, M_BTN_CANCEL, M_BTN_SUBMIT };
enum : unsigned { H_TITLE, H_EVENTS };
enum : unsigned { S_MOTD, S_HISTORY };
const unsigned CAPTION_STYLE = 8;
const float GAP = 4, SIDE = 6, EDIT_HEIGHT = 72, BUTTON_WIDTH = 80;

FrameId Caption(FrameId parent, unsigned code, unsigned text) {
    const FrameId caption = FrameCreate(parent, 0x80100, code, CtlTextProc, (uintptr_t)TextEncodeId(text), L"TxtTitle");
    FrameSetTextStyle(caption, CAPTION_STYLE);
    // The message takes the colour by address, so it needs a variable and not just the constant.
    const uint32_t colour = UI_TEXT_SELECTED;
    FrameSendMsg(caption, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
    return caption;
}

// "Author: name", or nothing without an author.
const wchar_t* AuthorLine(const wchar_t* author) {
    if (!author || !author[0])
        return TextEncodeId(0);
    // The name goes in as a string parameter, not as coded text. The empty last entry ends the
    // list.
    const TextParam params[] = {{TEXT_PARAM_STR1, 0, author}, {}};
    return TextEncodeParams(TEXT_AUTHOR, params);
}

// Editing() is read back from the Cancel button, so code that enables or disables that button also
// changes the mode. While editing, incoming messages of the day are left aside.
class CGuildMotd : public CUiCtl {
public:
    void OnCreate(void*) override {
        Caption(m_frameId, M_TITLE, TEXT_MOTD);
        FrameCreate(m_frameId, 0xC8000 | 0x100, M_AUTHOR, CtlTextProc, 0, L"TxtAuthor");
        const FrameId edit =
            FrameCreate(m_frameId, 0x2E0000 | 0x100, M_EDIT, UiCtlEditProc, 0, L"EditMessage");
        CtlEditSetMaxChars(edit, GUILD_MOTD_CHARS);
        const unsigned texts[] = {TEXT_EDIT, TEXT_CANCEL, TEXT_SUBMIT};
        const wchar_t* const names[] = {L"BtnEdit", L"BtnCancel", L"BtnSubmit"};
        for (unsigned i = 0; i < 3; ++i)
            FrameCreate(m_frameId, 0x20100, M_BTN_EDIT + i, UiCtlBtnProc, (uintptr_t)TextEncodeId(texts[i]), names[i]);
        const unsigned r = GuildCliGetPlayerRank();
        for (unsigned code : {M_BTN_SUBMIT, M_BTN_CANCEL, M_BTN_EDIT})
            FrameShow(Child(code), r > GUILD_RANK_MEMBER);
        // Submit and Cancel start disabled, so the control begins outside edit mode, and
        // ShowStored then makes the field read-only to match.
        FrameEnable(Child(M_BTN_SUBMIT), false);
        FrameEnable(Child(M_BTN_CANCEL), false);
        FrameEnable(Child(M_BTN_EDIT), r > GUILD_RANK_MEMBER);
        ShowStored();
        FrameRegisterBroadcast(m_frameId, UI_MSG_GUILD_MOTD);
        FrameRegisterBroadcast(m_frameId, UI_MSG_GUILD_RANK);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case M_BTN_EDIT:
            if (n->notifyId == 6)
                Edit();
            break;
        case M_BTN_CANCEL:
            if (n->notifyId == 6)
                Cancel();
            break;
        case M_BTN_SUBMIT:
            if (n->notifyId == 6)
                Submit();
            break;
        case M_EDIT:
            // Enter submits just when the Submit button could be pressed, so the key gives no way
            // round the rank and mode rules kept by the buttons. Escape likewise counts only while
            // editing.
            if (n->notifyId == CTL_EDIT_NOTIFY_ENTER && FrameIsEnabled(Child(M_BTN_SUBMIT)))
                Submit();
            else if (n->notifyId == CTL_EDIT_NOTIFY_ESCAPE && Editing())
                Cancel();
            break;
        default: break;
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // At least 1, so a frame narrower than its two side margins does not give a zero or
        // negative width.
        const float width = std::max(1.f, l.clientWidth - 2 * SIDE);
        float top = l.clientHeight;
        for (unsigned code : {M_TITLE, M_AUTHOR}) {
            const FrameVec2 s = FrameMeasure(Child(code), {width, 0});
            FrameSetRect(Child(code), {SIDE, top - s.y}, {width, s.y});
            // Each block moves top down by its height and a gap: with a client height of 200 and a
            // title 14 high, the title covers 186 to 200 and the next block starts at 182.
            top -= s.y + GAP;
        }
        FrameSetRect(Child(M_EDIT), {SIDE, top - EDIT_HEIGHT}, {width, EDIT_HEIGHT});
        top -= EDIT_HEIGHT + GAP;
        float right = SIDE + width;
        // Placed from the right edge leftwards. For a client width of 300, width is 288 and right
        // starts at 294, so Submit covers 214 to 294, Cancel 130 to 210 and Edit 46 to 126.
        for (unsigned code : {M_BTN_SUBMIT, M_BTN_CANCEL, M_BTN_EDIT}) {
            const FrameVec2 s = FrameMeasure(Child(code), {BUTTON_WIDTH, 0});
            FrameSetRect(Child(code), {right - BUTTON_WIDTH, top - s.y}, {BUTTON_WIDTH, s.y});
            right -= BUTTON_WIDTH + GAP;
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const float width = std::max(1.f, m.innerWidth - 2 * SIDE);
        // Must add up to what OnLayout uses: title, author, edit field and one row of buttons,
        // with a gap after each of the first three. With heights of 14, 14 and 20 that is 72 + 12
        // + 48 = 132. The Edit button stands for the whole row.
        float height = EDIT_HEIGHT + 3 * GAP;
        for (unsigned code : {M_TITLE, M_AUTHOR, M_BTN_EDIT})
            height += FrameMeasure(Child(code), {width, 0}).y;
        *m.result = {m.innerWidth, height};
    }

    void Notified(unsigned msg, const void* p1) {
        if (msg == UI_MSG_GUILD_RANK) {
            // For this message p1 is the new rank itself, not an address. A player who falls below
            // officer while editing loses the draft and sees the stored text again.
            if ((unsigned)(uintptr_t)p1 < GUILD_RANK_OFFICER && Editing())
                Cancel();
            // Editing() is evaluated before UpdateButtons touches any button, and after a Cancel
            // above it is already false.
            UpdateButtons(Editing());
            return;
        }
        if (Editing() || !p1)
            return;  // an officer's edit is not overwritten
        const GuildCliMotd& motd = *(const GuildCliMotd*)p1;
        CtlEditSetText(Child(M_EDIT), motd.text ? motd.text : L"");
        CtlTextSetCodedText(Child(M_AUTHOR), AuthorLine(motd.author));
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    bool Editing() const { return FrameIsEnabled(Child(M_BTN_CANCEL)); }
    // Puts the client's stored message and author back in view and locks the field, overwriting
    // whatever was typed.
    void ShowStored() {
        CtlEditSetText(Child(M_EDIT), GuildCliGetMotdText());
        FrameSendMsg(Child(M_EDIT), CTL_EDIT_MSG_SET_READ_ONLY, (void*)(uintptr_t)1, nullptr);
        CtlTextSetCodedText(Child(M_AUTHOR), AuthorLine(GuildCliGetMotdAuthor()));
    }
    // Officers see all three buttons, with either Edit or the other two enabled; below that rank
    // they are hidden and disabled. Disabling matters as well as hiding, because Editing() and the
    // Enter key go by the enabled state.
    void UpdateButtons(bool editing) {
        const bool officer = GuildCliGetPlayerRank() >= GUILD_RANK_OFFICER;
        for (unsigned code : {M_BTN_SUBMIT, M_BTN_CANCEL, M_BTN_EDIT})
            FrameShow(Child(code), officer);
        FrameEnable(Child(M_BTN_SUBMIT), officer && editing);
        FrameEnable(Child(M_BTN_CANCEL), officer && editing);
        FrameEnable(Child(M_BTN_EDIT), officer && !editing);
    }
    void Edit() {
        const bool officer = GuildCliGetPlayerRank() >= GUILD_RANK_OFFICER;
        for (unsigned code : {M_BTN_SUBMIT, M_BTN_CANCEL, M_BTN_EDIT})
            FrameShow(Child(code), officer);
        FrameEnable(Child(M_BTN_SUBMIT), officer);
        // From here Editing() is true, so broadcasts no longer replace the text.
        FrameEnable(Child(M_BTN_CANCEL), officer);
        FrameEnable(Child(M_BTN_EDIT), false);
        // The draft starts from the stored message rather than from what the field happens to
        // show.
        CtlEditSetText(Child(M_EDIT), GuildCliGetMotdText());
        FrameSendMsg(Child(M_EDIT), CTL_EDIT_MSG_SET_READ_ONLY, nullptr, nullptr);
        FrameSetFocus(Child(M_EDIT));
        CtlTextSetCodedText(Child(M_AUTHOR), TextEncodeId(TEXT_EDITING));
        LogPrintf(LOG_INFO, "GuildMotd: editing");
    }
    // Ends edit mode without touching the text, so that Submit can leave the new message on
    // display while Cancel goes on to restore the old one.
    void Leave() {
        UpdateButtons(false);
        FrameSendMsg(Child(M_EDIT), CTL_EDIT_MSG_SET_READ_ONLY, (void*)(uintptr_t)1, nullptr);
        FrameSetFocus(0);
    }
    void Cancel() {
        Leave();
        ShowStored();
    }
    void Submit() {
        // Zeroed, so it is an empty string if the edit control writes nothing. An empty message
        // can be submitted too.
        wchar_t text[GUILD_MOTD_CHARS] = {};
        FrameSendMsg(Child(M_EDIT), CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)GUILD_MOTD_CHARS, text);
        // Not a transaction of the window: a refusal comes back for id 0, which names none.
        GuildCliSetAnnouncement(text, 0);
        Leave();
        const wchar_t* own = GuildCliGetOwnName();
        // Shows the player as author at once, without waiting for an answer. An empty message gets
        // no author. A later UI_MSG_GUILD_MOTD can replace both texts, since editing is over.
        CtlTextSetCodedText(Child(M_AUTHOR), AuthorLine(text[0] ? own : nullptr));
        LogPrintf(LOG_INFO, "GuildMotd: submitted %u characters", (unsigned)wcslen(text));
    }
};

class CGuildHistory : public CUiCtl {
public:
    void OnCreate(void*) override {
        Caption(m_frameId, H_TITLE, TEXT_HISTORY);
        const FrameId view = FrameCreate(m_frameId, 0x20100, H_EVENTS, UiCtlViewProc, 0, L"ListEvents");
        CtlViewCreatePage(view, {0, CtlFrameListProc, 0});
        unsigned count = 0;
        // The index runs from 0 until the client returns null. As each Add puts its entry on top,
        // the entry with the highest index ends up first.
        for (const GuildCliHistoryEntry* entry; (entry = GuildCliGetHistoryAt(count)); ++count)
            Add(*entry);
        FrameRegisterBroadcast(m_frameId, UI_MSG_GUILD_HISTORY);
        LogPrintf(LOG_INFO, "GuildHistory: %u entries", count);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float width = std::max(1.f, l.clientWidth - 2 * SIDE);
        const FrameVec2 s = FrameMeasure(FrameGetChild(m_frameId, H_TITLE), {width, 0});
        FrameSetRect(FrameGetChild(m_frameId, H_TITLE), {SIDE, l.clientHeight - s.y}, {width, s.y});
        // The list takes what the title and a gap leave over, and no less than 0 when the frame is
        // too low for both.
        FrameSetRect(FrameGetChild(m_frameId, H_EVENTS), {SIDE, 0},
                     {width, std::max(0.f, l.clientHeight - s.y - GAP)});
    }
    // Serves both the stored entries at creation and each new one from the broadcast, so the two
    // go through the same formatting and placing.
    void Add(const GuildCliHistoryEntry& entry) {
        wchar_t date[GUILD_DATE_CHARS];
        GuildDateText(entry.date, date);
        // Both parameters are coded segments: the plain date has to be encoded as a literal first,
        // while the entry's text is passed as it is.
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeLiteral(date)}, {TEXT_PARAM_SEGMENT1 + 1, 0, entry.text}, {}};
        const FrameId list = CtlViewGetPage(FrameGetChild(m_frameId, H_EVENTS));
        // Codes count up from 1, giving each item its own, by which the move below finds it.
        const unsigned code = ++m_next;
        CtlFrameListAddItem(list, {0x100, code, GuildHistoryItemProc, (uintptr_t)TextEncodeParams(TEXT_ENTRY, params)});
        // After entries A, B and C are added in turn, the list reads C, B, A.
        const CtlFrameListMove move = {code, CTL_FRAMELIST_RELATION_FIRST, 0};
        FrameSendMsg(list, CTL_FRAMELIST_MSG_MOVE, (void*)&move, nullptr);
    }
    // A text control with margins of its own; messages other than the two handled here go on to
    // the base procedure.
    static int GuildHistoryItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
        if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
            ((FrameMsgClassInfo*)p1)->baseProc = CtlTextProc;
            return 0;
        }
        if (hdr->msgId == FRAME_MSG_GET_MARGINS && p1) {
            *(FrameRect*)p1 = {0, 4, 0, 4};
            return 0;
        }
        return FrameCallBaseProc(hdr, p1, p2);
    }

private:
    unsigned m_next = 0;
};

int MotdProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case UI_MSG_GUILD_MOTD:
    case UI_MSG_GUILD_RANK:
        // Both broadcasts end here even when the frame has no instance yet or any more.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CGuildMotd>(*hdr)->Notified(hdr->msgId, p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CGuildMotd>(hdr, p1, p2);
}

int HistoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case UI_MSG_GUILD_HISTORY:
        // Add reads the entry through p1 without a test of its own, so a null payload has to be
        // stopped here.
        ASSERT_TEXT(p1, "msg.data");
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CGuildHistory>(*hdr)->Add(*(const GuildCliHistoryEntry*)p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CGuildHistory>(hdr, p1, p2);
}

// The page: the message of the day at its measure, the history below.
class CGuildStatus : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, 0x100, S_MOTD, MotdProc, 0, L"MOTD");
        FrameCreate(m_frameId, 0x100, S_HISTORY, HistoryProc, 0, L"History");
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // The message of the day takes the height it measures and the history gets the rest. With
        // 400 to share and 132 measured, the first covers 268 to 400 and the second 0 to 260,
        // leaving a gap of 8.
        const FrameVec2 motd = FrameMeasure(FrameGetChild(m_frameId, S_MOTD), {l.clientWidth, 0});
        FrameSetRect(FrameGetChild(m_frameId, S_MOTD), {0, l.clientHeight - motd.y}, {l.clientWidth, motd.y});
        FrameSetRect(FrameGetChild(m_frameId, S_HISTORY), {0, 0},
                     {l.clientWidth, std::max(0.f, l.clientHeight - motd.y - 2 * GAP)});
    }
};

}  // namespace

// Writes year, month and day with leading zeros, so 5 March 2009 becomes 2009-03-05. The caller's
// buffer must hold GUILD_DATE_CHARS characters, the terminator included.
void GuildDateText(uint32_t packed, wchar_t text[GUILD_DATE_CHARS]) {
    OsTimeDesc d;
    OsTimeToDesc(OsTimeFromPacked(packed), &d);
    swprintf(text, GUILD_DATE_CHARS, L"%04d-%02d-%02d", (int)d.year, (int)d.month, (int)d.day);
}

int GuildStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CGuildStatus>(hdr, p1, p2);
}
