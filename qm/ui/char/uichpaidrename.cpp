// What the account buys on the select screen: the paid rename dialog, which
// spends one of the account's rename credits, and the purchase banner with
// the store's offer.
#include <algorithm>

#include "base/os/win32/core/exeheap.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlimagelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/char/uichint.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/ui.h"
#include "qm/ui/uinamecreator.h"

namespace {

// Runs two separate windows. The rename dialog builds its children in OnCreate, and each edit goes
// through UpdateButtons, which opens Confirm once the old name is retyped, a different new name is
// entered and a credit is left. Confirm asks once more, then the request goes out under a network
// wait, and the posted result comes back through OnPostedEvent. The banner keeps its state in a
// heap block held by the frame's param; an offer message changes the flags there, and texts and
// width follow from them. Credits are worked out afresh from the account at each use.
const unsigned ACCOUNT_ITEM_RENAMES = 89;
const unsigned TEXT_CANCEL = 444, TEXT_CONFIRM = 445;
const unsigned TEXT_OLD_LABEL = 87531, TEXT_NEW_LABEL = 87532, TEXT_SUMMARY = 87530;
const unsigned TEXT_CREDITS_LEFT = 87734, TEXT_NO_CREDITS = 87733;
const unsigned TEXT_MATCH = 87736, TEXT_NO_MATCH = 87735;
const unsigned TEXT_ARE_YOU_SURE = 87755, TEXT_YES = 25, TEXT_NO = 26;
const unsigned STYLE_CANCEL = 0x222300, STYLE_CONFIRM = 0x224300, STYLE_LINE = 0x300, STYLE_STATE = 0x20300;
const unsigned STYLE_EDIT = 0x2c300, STYLE_CONFIRM_BOX = 0x254000;
const float BUTTON_WIDTH = 100, EDIT_WIDTH = 250, MARK_SIZE = 32, MARK_TEXT_LESS = 8;

// Rows from the bottom up, a font height apart, each child at the left.
class CRows {
public:
    // With place false the same walk only adds up sizes, so measuring and placing cannot drift
    // apart.
    CRows(FrameId parent, float width, bool place)
        : m_parent(parent), m_width(width), m_place(place), m_gap(FrameGetFontHeight(parent)) {}
    // A width of 0 means the full row, stretched when the child measures wider: in a row of 300, a
    // text of 320 gets 320 and widens the result. A width that is given is used as it stands.
    void Line(unsigned code, float width = 0) {
        const FrameId child = FrameGetChild(m_parent, code);
        const FrameVec2 size = Measure(child, width ? width : m_width);
        Put(child, {0, m_y}, {width ? width : std::max(size.x, m_width), size.y});
        Advance(size.x, size.y);
    }
    // A mark with its text beside it, a little lower than the mark.
    void Marked(unsigned mark, unsigned text) {
        const FrameId textFrame = FrameGetChild(m_parent, text);
        // The text is measured in what the mark leaves: 268 of a width of 300. The row is as tall
        // as the mark, 32, whatever height the text measured.
        const FrameVec2 size = Measure(textFrame, m_width - MARK_SIZE);
        Put(FrameGetChild(m_parent, mark), {0, m_y}, {MARK_SIZE, MARK_SIZE});
        Put(textFrame, {MARK_SIZE, m_y}, {std::max(m_width - MARK_SIZE, size.x), MARK_SIZE - MARK_TEXT_LESS});
        Advance(MARK_SIZE + size.x, MARK_SIZE);
    }
    // Buttons side by side at the top right, the first rightmost.
    FrameVec2 Buttons(std::initializer_list<unsigned> codes, float height) {
        float x = m_width, tallest = 0;
        for (unsigned code : codes) {
            const FrameId button = FrameGetChild(m_parent, code);
            const FrameVec2 size = Measure(button, BUTTON_WIDTH);
            x -= BUTTON_WIDTH;
            tallest = std::max(tallest, size.y);
            // Buttons stick to the top edge but never sink into the rows: with rows ending at 280
            // and a height of 400, a button 30 tall sits at 370; when height is 0, as in a pure
            // measure, it sits at 280. At a width of 300 the first code lands at x 200, the second
            // at 100.
            Put(button, {x, std::max(m_y, height - size.y)}, {BUTTON_WIDTH, size.y});
        }
        m_widest = std::max(m_widest, BUTTON_WIDTH * (float)codes.size());
        // Reports the height the content needs, not the one it was given; m_y already includes the
        // gap below the buttons.
        return {m_widest, m_y + tallest};
    }

private:
    static FrameVec2 Measure(FrameId child, float width) { return FrameMeasure(child, {width, 0}); }
    void Put(FrameId child, FrameVec2 at, FrameVec2 size) {
        if (m_place)
            FrameSetRect(child, at, size);
    }
    void Advance(float width, float height) {
        m_widest = std::max(m_widest, width);
        m_y += height + m_gap;
    }

    FrameId m_parent;
    float m_width;
    bool m_place;
    float m_gap;
    float m_y = 0;
    float m_widest = 0;
};

// One list shared by all instances of the dialog, made and closed with the class in
// UiCharPaidRenameDlgProc. Null when the frame system was not initialized at that time.
HFrameImageList sm_imageList;

// Guards a rename that costs a credit: the old name has to be typed again before Confirm opens,
// and a box asks a last time before anything is sent.
class CUiCharPaidRename final : public CUiCharRenameBase {
public:
    void OnCreate(void* createParam) override {
        // Comes first because the summary text below includes the old name.
        TakeOldName(createParam);
        Button(UI_CHAR_PAID_CHILD_CANCEL, STYLE_CANCEL, TEXT_CANCEL);
        Button(UI_CHAR_PAID_CHILD_CONFIRM, STYLE_CONFIRM, TEXT_CONFIRM);
        Text(UI_CHAR_PAID_CHILD_OLD_LABEL, STYLE_LINE, TextEncodeId(TEXT_OLD_LABEL));
        const FrameId edit = FrameCreate(m_frameId, STYLE_EDIT, UI_CHAR_PAID_CHILD_OLD_NAME, UiCtlEditProc, 0);
        CtlEditSetMaxChars(edit, NETCLI_NAME_CHARS);
        Text(UI_CHAR_PAID_CHILD_NEW_LABEL, STYLE_LINE, TextEncodeId(TEXT_NEW_LABEL));
        FrameCreate(m_frameId, STYLE_LINE, UI_CHAR_PAID_CHILD_NEW_NAME, UiNameCreatorProc, NAME_CREATOR_CHARACTER);
        const unsigned credits = UiCharAccountRenameCredits();
        const TextParam summary[] = {{TEXT_PARAM_STR1, 0, m_oldCharacterName}, {TEXT_PARAM_NUM1, credits}, {}};
        const FrameId text = FrameCreate(m_frameId, STYLE_LINE, UI_CHAR_PAID_CHILD_SUMMARY, CtlTextMlProc, 0);
        CtlTextMlSetCodedText(text, TextEncodeParams(TEXT_SUMMARY, summary));
        Mark(UI_CHAR_PAID_CHILD_CREDITS_MARK, credits != 0);
        Text(UI_CHAR_PAID_CHILD_CREDITS, STYLE_STATE, TextEncodeId(credits ? TEXT_CREDITS_LEFT : TEXT_NO_CREDITS));
        Mark(UI_CHAR_PAID_CHILD_MATCH_MARK, false);
        // A stand-by text: UpdateButtons puts the match or mismatch line in its place while the
        // dialog is enabled.
        Text(UI_CHAR_PAID_CHILD_MATCH, STYLE_STATE, TextEncodeId(TEXT_NEW_LABEL));
        // Reads and changes the children by code, so it runs after the last of them is made.
        UpdateButtons();
        // The rename result is a posted event; this registration lets it reach OnPostedEvent.
        FrameRegisterBroadcast(m_frameId, FRAME_MSG_EVENT);
    }
    // BeginRequest disables the dialog for the length of the wait; the name entry and both buttons
    // follow that state here, and open again with it.
    void OnEnable(void*) override {
        FrameEnable(Child(UI_CHAR_PAID_CHILD_NEW_NAME), FrameIsEnabled(m_frameId));
        UpdateButtons();
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case UI_CHAR_PAID_CHILD_OLD_NAME:
        case UI_CHAR_PAID_CHILD_NEW_NAME:
            if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED)
                UpdateButtons();
            break;
        case UI_CHAR_PAID_CHILD_CANCEL:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Cancel();
            break;
        case UI_CHAR_PAID_CHILD_WAIT:
            if (n->notifyId == DLG_MSG_NOTIFY_CANCEL)
                NetCliCancel(NETCLI_CANCEL_RENAME_PAID);  // its result ends the wait
            break;
        case UI_CHAR_PAID_CHILD_CONFIRM:
            // A second click while the box is still open makes no second box.
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && !Child(UI_CHAR_PAID_CHILD_CONFIRM_BOX)) {
                const FrameId box = FrameCreate(m_frameId, STYLE_CONFIRM_BOX, UI_CHAR_PAID_CHILD_CONFIRM_BOX,
                                                UiMsgDlgProc, (uintptr_t)TextEncodeId(TEXT_ARE_YOU_SURE));
                FrameSendMsg(box, DLG_MSG_MSG_SET_YES, (void*)TextEncodeId(TEXT_YES), nullptr);
                FrameSendMsg(box, DLG_MSG_MSG_SET_NO, (void*)TextEncodeId(TEXT_NO), nullptr);
                FramePushClass(box, UiCtlDlgProc, 0);
            }
            break;
        case UI_CHAR_PAID_CHILD_CONFIRM_BOX:
            if (n->notifyId == DLG_MSG_NOTIFY_YES) {
                wchar_t name[NETCLI_NAME_CHARS];
                // The new name is read into a local copy first, then the wait opens, then the
                // request leaves, so the wait is in place before a result can be handled. Any
                // answer other than yes sends nothing.
                EnteredName(UI_CHAR_PAID_CHILD_NEW_NAME, name);
                BeginRequest(UI_CHAR_PAID_CHILD_WAIT);
                NetCliRenameCharacterPaid(m_oldCharacterName, name);
            }
            break;
        default: break;
        }
    }
    void OnPostedEvent(void* p1) override {
        // The last argument marks the rename as paid, so a success is counted against the credits.
        OnResult(p1, NETCLI_RESULT_RENAME_PAID, UI_CHAR_PAID_CHILD_NEW_NAME, UI_CHAR_PAID_CHILD_WAIT,
                 UI_CHAR_PAID_CHILD_ERROR, true);
    }
    // The old name's field is 250 wide whatever the row, so the dialog is never measured narrower
    // than that.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& measure = *(const FrameMsgMeasure*)p1;
        *measure.result = Arrange(std::max(measure.innerWidth, EDIT_WIDTH), measure.innerHeight, false);
    }

private:
    void Text(unsigned code, unsigned style, const wchar_t coded[]) {
        CtlTextSetCodedText(FrameCreate(m_frameId, style, code, CtlTextProc, 0), coded);
    }
    // Makes the mark on first use and afterwards just swaps its picture, which lets OnCreate and
    // UpdateButtons share it. Without an image list the mark stays blank.
    void Mark(unsigned code, bool passed) {
        FrameId mark = Child(code);
        if (!mark)
            mark = FrameCreate(m_frameId, STYLE_LINE, code, CtlImageListProc, 0);
        if (sm_imageList)
            CtlImageListSetImage(mark, sm_imageList, passed ? UI_MARK_PASSED : UI_MARK_FAILED);
    }
    // Called after creation, on enabling and on each edit. While the dialog is disabled matches
    // stays false, so Confirm is off too, and the match mark and text keep their last state.
    void UpdateButtons() {
        const bool enabled = FrameIsEnabled(m_frameId);
        FrameEnable(Child(UI_CHAR_PAID_CHILD_CANCEL), enabled);
        bool matches = false;
        if (enabled) {
            wchar_t typed[NETCLI_NAME_CHARS];
            CtlEditGetText(Child(UI_CHAR_PAID_CHILD_OLD_NAME), NETCLI_NAME_CHARS, typed);
            matches = UiCharNameConfirms(typed, m_oldCharacterName);
            Mark(UI_CHAR_PAID_CHILD_MATCH_MARK, matches);
            CtlTextSetCodedText(Child(UI_CHAR_PAID_CHILD_MATCH), TextEncodeId(matches ? TEXT_MATCH : TEXT_NO_MATCH));
        }
        wchar_t name[NETCLI_NAME_CHARS];
        EnteredName(UI_CHAR_PAID_CHILD_NEW_NAME, name);
        // All must hold: dialog enabled, old name confirmed, new name not empty and different from
        // the old (StrCmp non-zero), and a credit left. The credits are asked again here and not
        // remembered from OnCreate.
        FrameEnable(Child(UI_CHAR_PAID_CHILD_CONFIRM),
                    enabled && matches && name[0] && StrCmp(name, m_oldCharacterName) &&
                        UiCharAccountRenameCredits() != 0);
    }
    // The calls go from the lowest row to the highest, so each label sits below its field and the
    // summary is at the very bottom. OnMeasure walks the same rows with place false.
    FrameVec2 Arrange(float width, float height, bool place) override {
        CRows rows(m_frameId, width, place);
        rows.Line(UI_CHAR_PAID_CHILD_SUMMARY);
        rows.Marked(UI_CHAR_PAID_CHILD_CREDITS_MARK, UI_CHAR_PAID_CHILD_CREDITS);
        rows.Line(UI_CHAR_PAID_CHILD_OLD_LABEL);
        rows.Line(UI_CHAR_PAID_CHILD_OLD_NAME, EDIT_WIDTH);
        rows.Marked(UI_CHAR_PAID_CHILD_MATCH_MARK, UI_CHAR_PAID_CHILD_MATCH);
        rows.Line(UI_CHAR_PAID_CHILD_NEW_LABEL);
        rows.Line(UI_CHAR_PAID_CHILD_NEW_NAME);
        return rows.Buttons({UI_CHAR_PAID_CHILD_CANCEL, UI_CHAR_PAID_CHILD_CONFIRM}, height);
    }
};

// --- the purchase banner

const unsigned BANNER_BUTTON_STYLE = 0x220100, BANNER_LINE_STYLE = 0x4300;
const unsigned TEXT_BANNER_BUTTON = 60;
const unsigned OFFER_NONE = 100;
// The flags before any offer message has come. This value and 0 both select the first pair of
// texts.
const uint32_t OFFER_FLAGS_UNKNOWN = 0xFFFFFFFF;
const float BANNER_WIDE = 256, BANNER_FLAGGED = 244, BANNER_HEIGHT = 256;

// The store's offers: the account's extra character slot; its lines, and
// the lines once the services said what the account may buy.
struct Offer {
    UiCharOfferTexts before;
    UiCharOfferTexts flagged;
    // Taken off both sides of the banner's full width while the offer is not flagged.
    float margin;
};
const Offer OFFERS[] = {
    {{87745, 87746}, {87747, 87748}, 6},
};

// One per banner frame, owned through the frame's param from create to destroy. offerKind is an
// index into OFFERS.
struct Banner {
    unsigned offerKind = 0;
    uint32_t offerFlags = OFFER_FLAGS_UNKNOWN;
};

// Valid between the create and destroy messages; outside them the param is 0 and the assertion
// fires.
Banner* BannerOf(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "banner");
    return (Banner*)*hdr->param;
}

void ShowOffer(FrameId banner, const Banner& b) {
    const UiCharOfferTexts texts = UiCharOfferText(b.offerKind, b.offerFlags);
    CtlTextSetCodedText(FrameGetChild(banner, UI_CHAR_PURCHASE_CHILD_LINE_1), TextEncodeId(texts.line1));
    CtlTextSetCodedText(FrameGetChild(banner, UI_CHAR_PURCHASE_CHILD_LINE_2), TextEncodeId(texts.line2));
    // New texts may measure to other heights, so the lines have to be placed again.
    FrameInvalidateLayout(banner);
}

// For offer kind 0 the margin of 6 gives 256 - 12 = 244, the same as the flagged width, so the
// banner does not change size when the flags arrive. A kind outside the table has no margin and
// gets 256.
FrameVec2 BannerSize(const Banner& b) {
    const bool flagged = b.offerFlags != OFFER_FLAGS_UNKNOWN && b.offerFlags;
    const float margin = b.offerKind < sizeof(OFFERS) / sizeof(OFFERS[0]) ? OFFERS[b.offerKind].margin : 0;
    return {flagged ? BANNER_FLAGGED : BANNER_WIDE - 2 * margin, BANNER_HEIGHT};
}

// The lines at the top, the button at the bottom, across the banner.
void LayoutBanner(FrameId banner, float width, float height) {
    // Coordinates grow upwards, so the lines are stacked by walking down from the top: at a height
    // of 256, lines of 40 and 30 start at 216 and 186. The button stands at 0.
    float y = height;
    for (unsigned code : {UI_CHAR_PURCHASE_CHILD_LINE_1, UI_CHAR_PURCHASE_CHILD_LINE_2}) {
        const FrameId line = FrameGetChild(banner, code);
        const FrameVec2 size = FrameMeasure(line, {width, 0});
        y -= size.y;
        FrameSetRect(line, {0, y}, {width, size.y});
    }
    const FrameId button = FrameGetChild(banner, UI_CHAR_PURCHASE_CHILD_BUTTON);
    FrameSetRect(button, {0, 0}, {width, FrameMeasure(button, {width, 0}).y});
}

}  // namespace

// Unsigned subtraction would wrap when more were used than bought. 3 bought and 1 used leave 2; 1
// bought and 2 used leave 0.
unsigned UiCharRenameCredits(unsigned bought, unsigned used) {
    return bought > used ? bought - used : 0;
}

unsigned UiCharAccountRenameCredits() {
    return UiCharRenameCredits(NetCliGetAccountItemCount(ACCOUNT_ITEM_RENAMES), NetCliGetLoginValue());
}

// A kind outside the table answers with no text for both lines instead of reading past its end.
UiCharOfferTexts UiCharOfferText(unsigned offerKind, uint32_t offerFlags) {
    if (offerKind >= sizeof(OFFERS) / sizeof(OFFERS[0]))
        return {UI_TEXT_NONE, UI_TEXT_NONE};
    const Offer& offer = OFFERS[offerKind];
    return offerFlags != OFFER_FLAGS_UNKNOWN && offerFlags ? offer.flagged : offer.before;
}

// The cases here break rather than return, so the dialog class still gets each of these messages
// afterwards.
int UiCharPaidRenameDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATED:
        // The modal stack took the focus when the dialog was made: the old name's field gets it now.
        FrameSetFocus(FrameGetChild(hdr->frameId, UI_CHAR_PAID_CHILD_OLD_NAME));
        break;
    case FRAME_MSG_CLASS_INIT:
        ASSERT_TEXT(!sm_imageList, "!sm_imageList");
        // Otherwise the list stays null, which Mark allows for.
        if (FrameIsInitialized())
            sm_imageList = UiMarkImageListCreate();
        break;
    case FRAME_MSG_CLASS_EXIT:
        HandleCloseSafe(HandleToRec(sm_imageList));
        sm_imageList = nullptr;
        break;
    default: break;
    }
    return UiCtlInstanceProc<CUiCharPaidRename>(hdr, p1, p2);
}

// Messages answered in full return from their case; the rest break and go on to the base class.
int UiCharPurchaseProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId banner = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        ASSERT(!*hdr->param);
        Banner* b = new (ExeHeapAlloc(sizeof(Banner), 0, __FILE__, __LINE__)) Banner();
        *hdr->param = (uintptr_t)b;
        // The base class handles the creation before children are added, and ShowOffer comes last
        // because it needs both lines.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        for (unsigned code : {UI_CHAR_PURCHASE_CHILD_LINE_1, UI_CHAR_PURCHASE_CHILD_LINE_2})
            FrameCreate(banner, BANNER_LINE_STYLE, code, CtlTextProc, 0);
        const FrameId button =
            FrameCreate(banner, BANNER_BUTTON_STYLE, UI_CHAR_PURCHASE_CHILD_BUTTON, UiCtlBtnProc, 0);
        CtlBtnSetCodedText(button, TextEncodeId(TEXT_BANNER_BUTTON));
        ShowOffer(banner, *b);
        return result;
    }
    case FRAME_MSG_DESTROY: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        // Freed after the base class is done, so messages sent during its teardown still find the
        // state. The block is released without a destructor call, which holds as long as Banner
        // has just plain members.
        ExeHeapFree(BannerOf(hdr));
        *hdr->param = 0;
        return result;
    }
    case UI_CHAR_PURCHASE_MSG_OFFER:
        // The flags travel in the pointer value itself; p1 points to nothing.
        BannerOf(hdr)->offerFlags = (uint32_t)(uintptr_t)p1;
        ShowOffer(banner, *BannerOf(hdr));
        return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        LayoutBanner(banner, layout.clientWidth, layout.clientHeight);
        break;
    }
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = BannerSize(*BannerOf(hdr)); return 0;
    case FRAME_MSG_MOUSE_UP:
        // A click on the banner's own area notifies the parent just as its button does, so the
        // parent handles a single notification for both.
        if (((const FrameMsgMouse*)p1)->buttonState == 0)
            FrameNotify(banner, UI_CHAR_PURCHASE_NOTIFY_CLICKED, 0, nullptr);
        return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.childId == UI_CHAR_PURCHASE_CHILD_BUTTON && n.notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(banner, UI_CHAR_PURCHASE_NOTIFY_CLICKED, 0, nullptr);
            return 0;
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
