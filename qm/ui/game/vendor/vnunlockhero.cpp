// The hero unlock page: the heroes on offer with their profession and price
// (or the unlocked mark), the selected one's name, profession and
// description, and Unlock, which asks the character through the
// conversation for points (statistic 11). Prices beyond the points are in
// the warning colour, re-coloured as the points change.
#include <algorithm>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclistat.h"
#include "qm/char/cli/charcliunlock.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/const/constchar.h"
#include "qm/const/consthero.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

// Lists heroes as text rows and runs one unlock at a time. Offer broadcasts add entries to
// m_heroes, each paired with a row whose child code is CHILD_ROW_FIRST plus the hero's id, so
// codes and ids convert both ways. Select sets m_selection, Unlock copies it to m_pending and
// sends the request, and Outcome clears m_pending when the answer comes. Points are read afresh
// whenever a colour or the button is worked out, and Update brings the cost line and the button in
// line after each change.
enum : unsigned {
    CHILD_HELP = 0,
    CHILD_POINTS = 1,
    CHILD_COST = 2,
    CHILD_UNLOCK = 4,
    CHILD_EXIT = 5,
    CHILD_BOX = 6,
    CHILD_NAME = 10,
    CHILD_PROFESSION = 11,
    CHILD_DESCRIPTION = 12,
    CHILD_ROW_FIRST = 0x100,  // + hero
};
const unsigned TEXT_HELP = 54517, TEXT_POINTS = 1070, TEXT_TITLE = 56262, TEXT_UNLOCKED = 1076, TEXT_PRICE = 4,
               TEXT_COST = 54516, TEXT_COST_UNLOCKED = 54559, TEXT_UNLOCK = 35046, TEXT_EXIT = 967;
const unsigned STAT_POINTS = 11, SOUND_UNLOCKED = 144759, BUTTON_STYLES = 0x20100;
const float BUTTON_W = 100, BUTTON_H = 24, LINE = 20, GAP = 6, ROW_H = 38;
const FrameVec2 SIZE = {380, 420};

// price comes from the client's own hero data, while profession and unlocked come from the offer;
// unlocked is also set later by a successful outcome.
struct Hero {
    uint32_t id, profession, price;
    bool unlocked;
};

class CVnUnlockHero : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const VendorServiceParam* service = *(const VendorServiceParam* const*)createParam;
        ASSERT_TEXT(service, "msg.createParam");
        ASSERT_TEXT(service->service == CHAR_TRANSACTION_UNLOCK_HERO, "CHAR_TRANSACTION_UNLOCK_HERO == createParam.service");
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x100, CHILD_HELP, CtlTextProc, 0, L"TxtHelp"), TextEncodeId(TEXT_HELP));
        const FrameId points = FrameCreate(m_frameId, 0x8100, CHILD_POINTS, CtlTextProc, 0, L"TxtPoints");
        FrameSendMsg(points, CTLTEXT_MSG_SET_COLOR, (void*)&VN_COLOUR_SELECTED, nullptr);
        FrameCreate(m_frameId, 0x8100, CHILD_COST, CtlTextProc, 0, L"TxtCost");
        // Hidden until a hero is selected; Select fills and shows the three together.
        for (unsigned code : {CHILD_NAME, CHILD_PROFESSION, CHILD_DESCRIPTION})
            FrameShow(FrameCreate(m_frameId, 0x100, code, CtlTextProc, 0, L"TxtHero"), false);
        GmSkAcqButton(m_frameId, BUTTON_STYLES, CHILD_UNLOCK, TEXT_UNLOCK);
        GmSkAcqButton(m_frameId, BUTTON_STYLES, CHILD_EXIT, TEXT_EXIT);
        CVnTransact::Register(m_frameId);
        FrameRegisterBroadcast(m_frameId, UI_MSG_STAT_CHANGED);
        FrameRegisterBroadcast(m_frameId, UI_MSG_HERO_OFFER);
        // Fills the points text and, through Update, hides the cost and disables Unlock, so all
        // those children must exist by now.
        PointsChanged();
        LogPrintf(LOG_INFO, "Vendor: hero unlock page");
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = SIZE; }
    // y grows upwards. In a client 420 high the rows start below 360; with three heroes they end
    // at 246, and name, profession and description sit at 220, 200 and 180. The buttons and the
    // cost line are placed from c.y0.
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = c.x1 - c.x0, inner = std::max(0.0f, w - 2 * GAP);
        FrameSetRect(FrameGetChild(m_frameId, CHILD_HELP), {c.x0 + GAP, c.y1 - LINE}, {inner, LINE});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_POINTS), {c.x0 + GAP, c.y1 - 2 * LINE}, {inner, LINE});
        std::vector<unsigned> codes;
        // Rows appear in the order of m_heroes, which is the order in which they were offered.
        for (const Hero& h : m_heroes)
            codes.push_back(CHILD_ROW_FIRST + h.id);
        const float top = c.y1 - 3 * LINE;
        VnTextRowsLayout(m_frameId, codes, c.x0 + GAP, inner, top, ROW_H);
        float y = top - ROW_H * codes.size() - GAP;
        for (unsigned code : {CHILD_NAME, CHILD_PROFESSION, CHILD_DESCRIPTION}) {
            y -= LINE;
            FrameSetRect(FrameGetChild(m_frameId, code), {c.x0 + GAP, y}, {inner, LINE});
        }
        FrameSetRect(FrameGetChild(m_frameId, CHILD_EXIT), {c.x1 - GAP - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_UNLOCK), {c.x1 - 2 * (GAP + BUTTON_W), c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_COST), {c.x0 + GAP, c.y0 + BUTTON_H + GAP}, {inner, LINE});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Children go first at teardown, and some report a change as they go.
        if (FrameIsDestroying(m_frameId))
            return;
        if (n->childId >= CHILD_ROW_FIRST && n->notifyId == VN_TEXT_ROW_NOTIFY_PRESSED) {
            Select(n->childId - CHILD_ROW_FIRST);
        } else if (n->childId >= CHILD_ROW_FIRST && n->notifyId == VN_TEXT_ROW_NOTIFY_DOUBLE) {
            Select(n->childId - CHILD_ROW_FIRST);
            // A double click does not pass through the button, whose disabled state would stop it,
            // so the same condition is tested here before Unlock and its asserts.
            if (CanUnlock())
                Unlock();
        } else if (n->childId == CHILD_UNLOCK && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Unlock();
        } else if (n->childId == CHILD_EXIT && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
        }
    }
    void StatChanged(uintptr_t stat) {
        if (stat == STAT_POINTS)
            PointsChanged();
    }
    // Offers add up: heroes from earlier ones stay, and Add skips repeats. The layout is renewed
    // once, after the whole batch.
    void Offered(const CharCliHeroOffer* offer, unsigned bytes) {
        if (bytes < sizeof(*offer))
            return;
        for (unsigned i = 0; i < offer->count; ++i)
            Add(offer->heroes[i]);
        FrameInvalidateLayout(m_frameId);
    }
    void Outcome(unsigned msg, const uint32_t* record, unsigned bytes) {
        // False means the message does not settle this page's transaction, and then nothing here
        // may change.
        if (!m_transact.Note(m_frameId, msg, record, bytes))
            return;
        if (msg == UI_MSG_VENDOR_DONE) {
            // Looks up m_pending, not m_selection, because the player can select another row while
            // the answer is under way.
            if (Hero* h = Find(m_pending)) {
                h->unlocked = true;
                Mark(*h);
                LogPrintf(LOG_INFO, "Vendor: hero %u unlocked", h->id);
            }
        }
        // Cleared for a refusal as well, and before Update, as CanUnlock stays false while it is
        // set.
        m_pending = 0;
        Update();
    }

private:
    // The pointer leads into m_heroes and is good only until the next push_back; the callers use
    // it at once. An id of 0 finds nothing.
    Hero* Find(uint32_t id) {
        for (Hero& h : m_heroes)
            if (h.id == id)
                return &h;
        return nullptr;
    }
    void Add(const CharCliHeroRecord& record) {
        const uint32_t id = record.words[CHAR_HERO_WORD_ID];
        // 0 is kept free because m_selection and m_pending use it for none.
        ASSERT(id && id < HEROES);
        if (Find(id)) {
            LogPrintf(LOG_WARNING, "Vendor: hero %u offered twice", id);
            return;
        }
        const Hero h = {id, record.words[CHAR_HERO_WORD_PROFESSION], ConstHeroGetClientData(id).price,
                        (record.words[CHAR_HERO_WORD_FLAGS] & CHAR_HERO_FLAG_UNLOCKED) != 0};
        // Holds the encoded title, so it has to outlive the FrameCreate call below.
        TArray<wchar_t> title;
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(ConstHeroGetClientData(id).nameText)},
                                    {TEXT_PARAM_SEGMENT1 + 1, 0, TextEncodeId(ConstCharGetProfessionName(h.profession))},
                                    {}};
        // No mark yet: Mark sets its text and colour once the row exists.
        const VnTextRowCreate row = {TextBufferEncodeParams(&title, TEXT_TITLE, params), nullptr};
        const VnTextRowCreate* param = &row;
        // A hero enters m_heroes only with a row, so the loops over the list can count on one for
        // each entry.
        if (!FrameCreate(m_frameId, 0, CHILD_ROW_FIRST + id, VnTextRowProc, (uintptr_t)param))
            return;
        m_heroes.push_back(h);
        Mark(h);
        LogPrintf(LOG_INFO, "Vendor: hero %u offered for %u%s", id, h.price, h.unlocked ? ", unlocked" : "");
    }
    void Mark(const Hero& h) {
        // Unlocked comes first, so an owned hero is grey whatever its price. The comparison is
        // strict: at a price of 10, 9 points give the warning colour and 10 the normal one, in
        // agreement with CanUnlock.
        const uint32_t colour = h.unlocked ? VN_COLOUR_GREY : Points() < h.price ? VN_COLOUR_WARNING : VN_COLOUR_TEXT;
        const TextParam params[] = {{TEXT_PARAM_NUM1, h.price}, {}};
        // The row's handler takes the text in p1 and the address of the colour in p2. colour is a
        // local, so the address holds only during the call.
        FrameSendMsg(FrameGetChild(m_frameId, CHILD_ROW_FIRST + h.id), VN_TEXT_ROW_MSG_SET_MARK,
                     (void*)(h.unlocked ? TextEncodeId(TEXT_UNLOCKED) : TextEncodeParams(TEXT_PRICE, params)),
                     (void*)&colour);
    }
    static uint32_t Points() { return CharCliStatGet(STAT_POINTS); }
    void PointsChanged() {
        const TextParam params[] = {{TEXT_PARAM_NUM1, Points()}, {}};
        CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_POINTS), TextEncodeParams(TEXT_POINTS, params));
        // Each row's colour depends on the points, so all are marked again, not just the selected
        // one.
        for (const Hero& h : m_heroes)
            Mark(h);
        Update();
    }
    // An id that is not in the list clears the selection.
    void Select(uint32_t id) {
        m_selection = Find(id) ? id : 0;
        // Every row gets the message, so the one selected before loses its colour. The comparison
        // travels as the pointer value itself, null for not selected.
        for (const Hero& h : m_heroes)
            FrameSendMsg(FrameGetChild(m_frameId, CHILD_ROW_FIRST + h.id), VN_TEXT_ROW_MSG_SELECT,
                         (void*)(uintptr_t)(h.id == m_selection), nullptr);
        if (const Hero* h = Find(m_selection)) {
            const ConstHero& data = ConstHeroGetClientData(h->id);
            CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_NAME), TextEncodeId(data.nameText));
            CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_PROFESSION),
                                TextEncodeId(ConstCharGetProfessionName(h->profession)));
            CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_DESCRIPTION), TextEncodeId(data.descriptionText));
            LogPrintf(LOG_INFO, "Vendor: hero %u chosen", h->id);
        }
        for (unsigned code : {CHILD_NAME, CHILD_PROFESSION, CHILD_DESCRIPTION})
            FrameShow(FrameGetChild(m_frameId, code), m_selection != 0);
        Update();
    }
    // The one condition for unlocking, used for the button and for the double click. Having
    // exactly the price is enough, and a pending unlock blocks any other hero too.
    bool CanUnlock() {
        const Hero* h = Find(m_selection);
        return h && !m_pending && !h->unlocked && h->price <= Points();
    }
    // Run after each change of selection, points or pending unlock. Without a selection the old
    // cost text stays in the child, but hidden.
    void Update() {
        const FrameId cost = FrameGetChild(m_frameId, CHILD_COST);
        const Hero* h = Find(m_selection);
        if (h) {
            TArray<wchar_t> text;
            const TextParam named[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(ConstHeroGetClientData(h->id).nameText)}, {}};
            const TextParam priced[] = {{TEXT_PARAM_NUM1, h->price}, {}};
            CtlTextSetCodedText(cost, h->unlocked ? TextBufferEncodeParams(&text, TEXT_COST_UNLOCKED, named)
                                                  : TextBufferEncodeParams(&text, TEXT_COST, priced));
            const uint32_t colour = h->unlocked ? VN_COLOUR_GREY : Points() < h->price ? VN_COLOUR_WARNING : VN_COLOUR_TEXT;
            FrameSendMsg(cost, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
        }
        FrameShow(cost, h != nullptr);
        FrameEnable(FrameGetChild(m_frameId, CHILD_UNLOCK), CanUnlock());
    }
    void Unlock() {
        ASSERT_TEXT(!m_pending, "!m_pendingHero");
        ASSERT_TEXT(m_selection, "m_selection");
        // Keeps the hero this request is for; from here on CanUnlock is false, so the Update below
        // disables the button.
        m_pending = m_selection;
        LogPrintf(LOG_INFO, "Vendor: unlock hero %u", m_pending);
        // The hero's id is added to the base code, so the one number names both the action and the
        // hero.
        CharCliRequestNpcInteract(CHAR_NPC_UNLOCK_HERO + m_pending);
        m_transact.Issued();
        Update();
    }

    // Grows through Add and is never shortened here; its order is the order on screen.
    std::vector<Hero> m_heroes;
    uint32_t m_selection = 0, m_pending = 0;
    CVnTransact m_transact{CHAR_TRANSACTION_UNLOCK_HERO, CHILD_BOX, SOUND_UNLOCKED};
};

}  // namespace

int VnUnlockHeroProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    // Nothing is reset on a switch, so the selection and a pending unlock carry over.
    case VN_PAGE_MSG_SWITCHED: return 0;
    // p1 is the statistic's number itself, not an address.
    case UI_MSG_STAT_CHANGED: UiCtlInstance::Ptr<CVnUnlockHero>(*hdr)->StatChanged((uintptr_t)p1); return 0;
    case UI_MSG_HERO_OFFER:
        UiCtlInstance::Ptr<CVnUnlockHero>(*hdr)->Offered((const CharCliHeroOffer*)p1, FrameGetBroadcastBytes());
        return 0;
    case UI_MSG_VENDOR_REFUSED:
    case UI_MSG_VENDOR_DONE:
        UiCtlInstance::Ptr<CVnUnlockHero>(*hdr)->Outcome(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnUnlockHero>(hdr, p1, p2);
}
