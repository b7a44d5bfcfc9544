// The guild registration page: a player without a guild names a guild and
// its tag (the name creator's rules) and founds it for the guild master's
// gold; a player with one is told its name. The page follows the player
// into and out of a guild.
#include <algorithm>
#include <initializer_list>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliguildsvc.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/vendor/vendor.h"
#include "qm/ui/game/vendor/vnguild.h"
#include "qm/ui/uimsgbox.h"
#include "qm/ui/uinamecreator.h"

namespace {

// Founds a guild from a typed name and tag, or only names the player's guild. At creation the page
// takes member mode or form mode, and the children that exist follow from that. In the form, an
// editor inside a view reports edits; the page then asks it whether both fields are valid and
// combines the answer with gold, membership and a pending flag to enable Register. Register copies
// the texts and sends the request, and Broadcast handles the outcome. Leaving a guild turns the
// member page into the form, while joining one closes the form.
enum : unsigned { CHILD_REGISTER = 0, CHILD_EXIT = 1, CHILD_EDITOR = 2, CHILD_GUILD = 3, CHILD_GOLD = 4, CHILD_BOX = 5 };
enum : unsigned { EDITOR_NAME = 0, EDITOR_TAG = 1, EDITOR_NAME_LABEL = 2, EDITOR_TAG_LABEL = 3 };
const unsigned EDITOR_MSG_NAME = 70, EDITOR_MSG_TAG = 71, EDITOR_MSG_VALID = 72, EDITOR_NOTIFY_CHANGED = 6;
const unsigned TEXT_NAME = 1025, TEXT_TAG = 1026, TEXT_MEMBER = 1032, TEXT_REGISTER = 35, TEXT_EXIT = 967;
// The one refusal whose message is given the guild name as a parameter.
const unsigned ERROR_NAMED = 14;
// What is read from the editor, terminators counted: 31 name and 4 tag characters go.
const unsigned NAME_READ = 32, TAG_READ = 5;
const float BUTTON_W = 100, BUTTON_H = 24, LINE = 20, GAP = 6, GOLD_W = 140;
const FrameVec2 SIZE = {380, 420};

// The name and tag editor: a label over each name creator.
class CVnGuildNameTag : public CUiCtl {
public:
    // Creates a label and a name creator for each field. The kind passed to the creator decides
    // whether it handles a guild name or a tag.
    void OnCreate(void*) override {
        for (unsigned code : {EDITOR_NAME_LABEL, EDITOR_TAG_LABEL}) {
            const FrameId label = FrameCreate(m_frameId, 0x100, code, CtlTextProc, 0, L"TxtLabel");
            CtlTextSetCodedText(label, TextEncodeId(code == EDITOR_NAME_LABEL ? TEXT_NAME : TEXT_TAG));
            FrameSendMsg(label, CTLTEXT_MSG_SET_COLOR, (void*)&VN_COLOUR_SELECTED, nullptr);
        }
        const FrameId name = FrameCreate(m_frameId, 0x300, EDITOR_NAME, UiNameCreatorProc, NAME_CREATOR_GUILD, L"Name");
        FrameCreate(m_frameId, 0x300, EDITOR_TAG, UiNameCreatorProc, NAME_CREATOR_GUILD_TAG, L"Tag");
        // The keyboard goes to the creator's inner edit if it has one, otherwise to the creator
        // itself.
        FrameSetFocus(FrameGetChild(name, UI_NAME_CHILD_EDIT) ? FrameGetChild(name, UI_NAME_CHILD_EDIT) : name);
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // Must agree with OnLayout, which uses 20 for the label, 10 of space, the field and 40
        // after it, twice, except that the last 40 is left out: 70 + 30 = 100. Two fields of 30
        // give 160.
        float h = 2 * LINE + 2 * LINE + LINE;
        for (unsigned code : {EDITOR_NAME, EDITOR_TAG})
            h += FrameMeasure(FrameGetChild(m_frameId, code), {m.innerWidth, 0}).y;
        *m.result = {m.innerWidth, h};
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = std::max(0.0f, c.x1 - c.x0);
        // Rows are placed from the top edge down, as y grows upward. Each field is measured at the
        // final width, because its height may depend on it.
        float y = c.y1;
        for (unsigned code : {EDITOR_NAME, EDITOR_TAG}) {
            y -= LINE;
            FrameSetRect(FrameGetChild(m_frameId, code == EDITOR_NAME ? EDITOR_NAME_LABEL : EDITOR_TAG_LABEL), {c.x0, y},
                         {w, LINE});
            y -= LINE / 2;
            const FrameId field = FrameGetChild(m_frameId, code);
            const float h = FrameMeasure(field, {w, 0}).y;
            y -= h;
            FrameSetRect(field, {c.x0, y}, {w, h});
            y -= 2 * LINE;
        }
    }
    // Changes in either field become one notification without data; the page asks for validity
    // afterwards.
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (!FrameIsDestroying(m_frameId) && (n->childId == EDITOR_NAME || n->childId == EDITOR_TAG) &&
            n->notifyId == UI_NAME_NOTIFY_CHANGED)
            FrameNotify(m_frameId, EDITOR_NOTIFY_CHANGED, 0, nullptr);
    }
    // chars is the capacity of dest with the terminator counted, so dest must have room for that
    // many characters.
    void Copy(unsigned code, unsigned chars, wchar_t* dest) {
        ASSERT_TEXT(dest, "dest");
        FrameSendMsg(FrameGetChild(m_frameId, code), UI_NAME_MSG_GET_NAME, (void*)(uintptr_t)chars, dest);
    }
    bool Valid() {
        bool valid = true;
        for (unsigned code : {EDITOR_NAME, EDITOR_TAG}) {
            // Starts at 0, so a field that leaves the answer unset counts as invalid.
            uint32_t ok = 0;
            FrameSendMsg(FrameGetChild(m_frameId, code), UI_NAME_MSG_IS_VALID, nullptr, &ok);
            valid = valid && ok;
        }
        return valid;
    }
};

// For the two copy messages p1 carries the capacity and p2 the destination. EDITOR_MSG_VALID
// answers through the return value instead.
int NameTagProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    case EDITOR_MSG_NAME:
    case EDITOR_MSG_TAG:
        UiCtlInstance::Ptr<CVnGuildNameTag>(*hdr)->Copy(hdr->msgId == EDITOR_MSG_NAME ? EDITOR_NAME : EDITOR_TAG,
                                                         (unsigned)(uintptr_t)p1, (wchar_t*)p2);
        return 0;
    case EDITOR_MSG_VALID: return UiCtlInstance::Ptr<CVnGuildNameTag>(*hdr)->Valid() ? 1 : 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnGuildNameTag>(hdr, p1, p2);
}

class CVnGuildRegister : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const VendorServiceParam* service = *(const VendorServiceParam* const*)createParam;
        ASSERT_TEXT(service, "msg.createParam");
        ASSERT_TEXT(service->service == CHAR_TRANSACTION_GUILD_REGISTER, "tabDesc->service == CHAR_TRANSACTION_GUILD_REGISTER");
        // Kept for the page's lifetime: it is the amount shown, the gold the player must hold and
        // the cost sent with the request.
        m_cost = service->value;
        if (GuildCliGetPlayerGuildId())
            CreateMember();
        else
            CreateForm();
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = SIZE; }
    // Children are looked up before use because only Exit exists in both modes. In a client of 380
    // by 420, the buttons cover 0 to 24 from the bottom, the gold 30 to 50 and the editor 56 to
    // 414.
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float inner = std::max(0.0f, c.x1 - c.x0 - 2 * GAP);
        if (const FrameId guild = FrameGetChild(m_frameId, CHILD_GUILD))
            FrameSetRect(guild, {c.x0 + GAP, c.y1 - 2 * LINE}, {inner, 2 * LINE});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_EXIT), {c.x1 - GAP - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
        if (const FrameId reg = FrameGetChild(m_frameId, CHILD_REGISTER))
            FrameSetRect(reg, {c.x1 - 2 * (GAP + BUTTON_W), c.y0}, {BUTTON_W, BUTTON_H});
        const float goldY = c.y0 + BUTTON_H + GAP;
        if (const FrameId gold = FrameGetChild(m_frameId, CHILD_GOLD))
            FrameSetRect(gold, {c.x1 - GAP - GOLD_W, goldY}, {GOLD_W, LINE});
        if (const FrameId editor = FrameGetChild(m_frameId, CHILD_EDITOR))
            FrameSetRect(editor, {c.x0 + GAP, goldY + LINE + GAP}, {inner, std::max(0.0f, c.y1 - goldY - LINE - 2 * GAP)});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (FrameIsDestroying(m_frameId))
            return;
        if (n->childId == CHILD_EDITOR && n->notifyId == EDITOR_NOTIFY_CHANGED) {
            UpdateRegister();
        } else if (n->childId == CHILD_REGISTER && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Register();
        } else if (n->childId == CHILD_EXIT && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
        }
    }
    // The gold and guild messages return before the record is touched; only the vendor's outcomes
    // go on to read it.
    void Broadcast(unsigned msg, const uint32_t* record, unsigned bytes) {
        switch (msg) {
        case UI_MSG_ITEM_GOLD: UpdateRegister(); return;
        case UI_MSG_GUILD_JOINED:
            if (m_mode == MODE_FORM)
                FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
            return;
        case UI_MSG_GUILD_LEFT:
            // The member page is taken apart before the form is built. CreateForm makes its own
            // Exit under the same child code, registers for the leave message itself and asserts
            // that no mode is set.
            if (m_mode == MODE_MEMBER) {
                for (unsigned code : {CHILD_GUILD, CHILD_EXIT})
                    if (const FrameId child = FrameGetChild(m_frameId, code))
                        FrameDestroy(child);
                FrameUnregisterBroadcast(m_frameId, UI_MSG_GUILD_LEFT);
                m_mode = MODE_UNINITIALIZED;
            }
            // A form that is already open is left alone, which keeps what has been typed.
            if (m_mode != MODE_FORM)
                CreateForm();
            return;
        default: break;
        }
        // The size is tested first, so record[0] is read only if present. A refusal needs 8 bytes,
        // for the service and the error, while a success needs 4. Outcomes for other services, or
        // with no request pending, are ignored.
        if (bytes < (msg == UI_MSG_VENDOR_REFUSED ? 8u : 4u) || record[0] != CHAR_TRANSACTION_GUILD_REGISTER || !m_issued)
            return;
        // Cleared before UpdateRegister runs, or the button would stay disabled after a refusal.
        m_issued = false;
        if (msg == UI_MSG_VENDOR_DONE) {
            LogPrintf(LOG_INFO, "Vendor: guild registered");
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
            return;
        }
        UpdateRegister();
        const unsigned text = VnGetTransactErrorText(record[0], record[1]);
        // m_name still holds the name as it was sent, so the message is right even if the field
        // has been edited since.
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, m_name}, {}};
        // A box left from an earlier refusal is removed first, because the new one takes the same
        // child code.
        if (const FrameId old = FrameGetChild(m_frameId, CHILD_BOX))
            FrameDestroy(old);
        UiMsgBoxCreate(m_frameId, CHILD_BOX, record[1] == ERROR_NAMED ? TextEncodeParams(text, params) : TextEncodeId(text),
                       false, false);
        LogPrintf(LOG_INFO, "Vendor: guild registration refused (%u)", record[1]);
    }

private:
    // The page starts uninitialized and goes to member or form. Member returns to uninitialized on
    // the way to form, and nothing leads from form back to member.
    enum : unsigned { MODE_UNINITIALIZED = 0, MODE_MEMBER = 1, MODE_FORM = 2 };
    // Listens only for the player leaving the guild, the one event that changes this mode.
    void CreateMember() {
        m_mode = MODE_MEMBER;
        const wchar_t* name = GuildCliGetName(GuildCliGetPlayerGuildId());
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, name ? name : L""}, {}};
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x100, CHILD_GUILD, CtlTextProc, 0, L"TxtGuild"),
                            TextEncodeParams(TEXT_MEMBER, params));
        GmSkAcqButton(m_frameId, 0x20100, CHILD_EXIT, TEXT_EXIT);
        FrameRegisterBroadcast(m_frameId, UI_MSG_GUILD_LEFT);
        FrameInvalidateLayout(m_frameId);
        LogPrintf(LOG_INFO, "Vendor: guild registration page: already in a guild");
    }
    void CreateForm() {
        ASSERT_TEXT(m_mode == MODE_UNINITIALIZED, "m_mode == MODE_UNINITIALIZED");
        m_mode = MODE_FORM;
        // VnGuildRegisterProc needs a case for each of these to pass them to Broadcast.
        for (unsigned msg : std::initializer_list<unsigned>{UI_MSG_GUILD_JOINED, UI_MSG_GUILD_LEFT, UI_MSG_VENDOR_REFUSED,
                                                            UI_MSG_VENDOR_DONE, UI_MSG_ITEM_GOLD})
            FrameRegisterBroadcast(m_frameId, msg);
        const FrameId view = FrameCreate(m_frameId, 0x20100, CHILD_EDITOR, UiCtlViewProc, 0, L"Editor");
        CtlViewCreatePage(view, {0, NameTagProc, 0});
        const FrameId gold = FrameCreate(m_frameId, 0x20100, CHILD_GOLD, GmGoldProc, 0, L"Gold");
        FrameSendMsg(gold, GMGOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)m_cost, nullptr);
        GmSkAcqButton(m_frameId, 0x20100, CHILD_REGISTER, TEXT_REGISTER);
        GmSkAcqButton(m_frameId, 0x20100, CHILD_EXIT, TEXT_EXIT);
        // Comes after all the children, since it reads the editor and sets the Register button.
        UpdateRegister();
        FrameInvalidateLayout(m_frameId);
        LogPrintf(LOG_INFO, "Vendor: guild registration page for %u", m_cost);
    }
    // The name and tag editor is a page inside the view, so messages have to go to that page and
    // not to CHILD_EDITOR.
    FrameId Editor() const { return CtlViewGetPage(FrameGetChild(m_frameId, CHILD_EDITOR)); }
    void UpdateRegister() {
        const FrameId reg = FrameGetChild(m_frameId, CHILD_REGISTER);
        // There is no Register button in member mode, so there is nothing to update.
        if (!reg)
            return;
        const bool valid = Editor() && FrameSendMsg(Editor(), EDITOR_MSG_VALID, nullptr, nullptr) != 0;
        // Gold equal to the cost is enough: at a cost of 100, holding 100 enables the button and
        // 99 does not.
        FrameEnable(reg, !m_issued && !GuildCliGetPlayerGuildId() && ItemCliGetGold() >= m_cost && valid);
    }
    // Reached from the button, which is enabled only for valid fields. The name goes into a member
    // because a refusal may quote it later; the tag is needed only for this call.
    void Register() {
        wchar_t tag[TAG_READ] = {};
        FrameSendMsg(Editor(), EDITOR_MSG_NAME, (void*)(uintptr_t)NAME_READ, m_name);
        FrameSendMsg(Editor(), EDITOR_MSG_TAG, (void*)(uintptr_t)TAG_READ, tag);
        FrameEnable(FrameGetChild(m_frameId, CHILD_REGISTER), false);
        // Disabling the button is not enough alone: a gold change or an edit runs UpdateRegister,
        // and this flag keeps it from enabling the button again before the outcome.
        m_issued = true;
        LogPrintf(LOG_INFO, "Vendor: guild registration asked for %u", m_cost);
        CharCliRequestGuildRegister(m_cost, m_name, tag);
    }

    uint32_t m_cost = 0;
    unsigned m_mode = MODE_UNINITIALIZED;
    bool m_issued = false;
    wchar_t m_name[NAME_READ] = {};
};

}  // namespace

// Sends all five broadcasts to one method, with the record's length so that it can check the size
// before reading.
int VnGuildRegisterProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case VN_PAGE_MSG_SWITCHED: return 0;
    case UI_MSG_ITEM_GOLD:
    case UI_MSG_GUILD_JOINED:
    case UI_MSG_GUILD_LEFT:
    case UI_MSG_VENDOR_REFUSED:
    case UI_MSG_VENDOR_DONE:
        UiCtlInstance::Ptr<CVnGuildRegister>(*hdr)->Broadcast(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnGuildRegister>(hdr, p1, p2);
}
