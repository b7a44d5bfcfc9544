// Gold: the purse's and the storage's limits, and the gold display.
#include <algorithm>
#include <cwchar>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmitem.h"

namespace {

// Shows an amount of money as gold and platinum, each with its coin, and works out how much may
// move between purse and storage. An amount comes in by message or by a gold broadcast and ends in
// Set, which rewrites both texts and their colour and asks for a new layout. Layout then decides
// where the coins go, and the content pass draws them from those stored positions, so a change of
// position must invalidate the content too.
const uint32_t COLOUR_AMOUNT = 0xFFFFEAB8, COLOUR_UNAFFORDABLE = 0xFFFF4040;
const unsigned ART_COINS = 122674;
const int TEXOP = 7;
const float COIN = 16, GAP = 2, TEXT_W = 40;

class CGmGold : public CUiCtl {
public:
    void OnCreate(void*) override {
        m_styles = FrameTestStyles(m_frameId, ~0x3ffu);
        // The two styles measure the amount against different sums, the purse alone or purse and
        // storage together, so a display may carry one of them at most.
        ASSERT_TEXT(!((m_styles & GMGOLD_STYLE_SHOW_AFFORDABILITY) &&
                      (m_styles & GMGOLD_STYLE_SHOW_AFFORDABILITY_WITH_ACCOUNT)),
                    "!(showAffordability && showAffordabilityWithAccount)");
        for (unsigned code : {GMGOLD_CHILD_GOLD_TEXT, GMGOLD_CHILD_PLATINUM_TEXT})
            FrameCreate(m_frameId, CTLTEXT_STYLE_RIGHT | CTLTEXT_STYLE_ONE_LINE, code, CtlTextProc, 0);
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        // The texts must exist and m_styles be read by now, since Set uses both. Setting the
        // amount here fills the display without waiting for the first broadcast. With both
        // tracking styles the purse wins.
        if (m_styles & GMGOLD_STYLE_TRACK_GOLD) {
            FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_GOLD);
            Set(ItemCliGetGold());
        } else if (m_styles & GMGOLD_STYLE_TRACK_STORAGE) {
            FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_GOLD_STORED);
            Set(ItemCliGetGoldStorage());
        } else {
            Set(0);
        }
    }
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        if (!(build.invalidLayers & (1u << 5)))
            return;
        wchar_t path[FILE_PSEUDO_PATH_CHARS];
        ArchiveFileIdToPath(ART_COINS, path, FILE_PSEUDO_PATH_CHARS);
        const float y0 = (build.frame.y1 - COIN) / 2;
        // A negative position marks a coin that layout has hidden; its art is skipped.
        for (unsigned i = 0; i < 2; ++i)
            if (m_coinX[i] >= 0)
                FrameAddArtFile(m_frameId, {m_coinX[i], y0, m_coinX[i] + COIN, y0 + COIN}, path, {64, 32},
                                {{32u * i, 0}, {32, 32}, TEXOP, 0}, 5);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const bool platinum = ShowsPlatinum();
        // Right to left: the gold's coin and amount, then the platinum's.
        float x = m.clientWidth;
        // Takes its space from the right edge and moves x on for the next call. In a client 200
        // wide the gold coin lands at 184 and its text at 142, then the platinum coin at 122 and
        // its text at 80.
        const auto place = [&](unsigned text, unsigned coin, bool shown) {
            const FrameId t = FrameGetChild(m_frameId, text);
            if (!shown) {
                FrameShow(t, false);
                m_coinX[coin] = -1;
                return;
            }
            FrameShow(t, true);
            x -= COIN;
            m_coinX[coin] = x;
            x -= GAP + TEXT_W;
            FrameSetRect(t, {x, 0}, {TEXT_W, m.clientHeight});
            x -= GAP * 2;
        };
        place(GMGOLD_CHILD_GOLD_TEXT, 1, true);
        place(GMGOLD_CHILD_PLATINUM_TEXT, 0, platinum);
        FrameInvalidateContent(m_frameId);
    }
    // 12345 becomes "12" and "345", or a single "12345" when the style is gold only; 2005 gives
    // "2" and "5", without padding. m_amount is stored first because SetText takes the colour from
    // it. The layout is redone because crossing 1000 can show or hide the platinum.
    void Set(uint32_t amount) {
        m_amount = amount;
        wchar_t text[16];
        const bool goldOnly = (m_styles & GMGOLD_STYLE_GOLD_ONLY) != 0;
        swprintf(text, std::size(text), L"%u", goldOnly ? amount : amount % GOLD_PER_PLATINUM);
        SetText(GMGOLD_CHILD_GOLD_TEXT, text);
        swprintf(text, std::size(text), L"%u", amount / GOLD_PER_PLATINUM);
        SetText(GMGOLD_CHILD_PLATINUM_TEXT, text);
        FrameInvalidateLayout(m_frameId);
    }
    void OnGold(unsigned msg, const uint32_t* record, unsigned bytes) {
        // The new amount is the record's second 32-bit word, so a record under 8 bytes is ignored.
        if (bytes >= 8 && ((msg == UI_MSG_ITEM_GOLD && (m_styles & GMGOLD_STYLE_TRACK_GOLD)) ||
                           (msg == UI_MSG_ITEM_GOLD_STORED && (m_styles & GMGOLD_STYLE_TRACK_STORAGE))))
            Set(record[1]);
    }

private:
    bool ShowsPlatinum() const {
        return !(m_styles & GMGOLD_STYLE_GOLD_ONLY) &&
               (m_amount >= GOLD_PER_PLATINUM || (m_styles & GMGOLD_STYLE_SHOW_PLATINUM));
    }
    void SetText(unsigned code, const wchar_t text[]) const {
        const FrameId child = FrameGetChild(m_frameId, code);
        CtlTextSetText(child, text);
        // The colour judges the whole amount, not the part in this text, so both texts turn red
        // together.
        const uint32_t colour = GmGoldAmountColour(m_styles, m_amount);
        FrameSendMsg(child, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
    }

    unsigned m_styles = 0;
    uint32_t m_amount = 0;
    float m_coinX[2] = {-1, -1};  // platinum, gold
};

}  // namespace

// Limited by the gold carried and by the room left. With a limit of 1000, 950 stored and 80
// carried, 50 may go in. A storage at or over its limit gives 0 before the subtraction, which
// would otherwise wrap round.
uint32_t GmGoldGetMaxDeposit() {
    const uint32_t stored = ItemCliGetGoldStorage();
    return stored > ITEM_GOLD_STORED_MAX - 1 ? 0 : std::min(ItemCliGetGold(), ITEM_GOLD_STORED_MAX - stored);
}

uint32_t GmGoldGetMaxReceivable() {
    const uint32_t carried = ItemCliGetGold();
    return carried > ITEM_GOLD_CARRIED_MAX - 1 ? 0 : std::min(ItemCliGetGoldStorage(), ITEM_GOLD_CARRIED_MAX - carried);
}

uint32_t GmGoldAmountColour(unsigned styles, uint32_t amount) {
    // 64 bits keep the sum with the storage from wrapping. An amount equal to the funds still
    // counts as payable: with 300 carried and 500 stored, 800 passes the account test and 801 is
    // red.
    const uint64_t carried = ItemCliGetGold();
    if ((styles & GMGOLD_STYLE_SHOW_AFFORDABILITY) && amount > carried)
        return COLOUR_UNAFFORDABLE;
    if ((styles & GMGOLD_STYLE_SHOW_AFFORDABILITY_WITH_ACCOUNT) && amount > carried + ItemCliGetGoldStorage())
        return COLOUR_UNAFFORDABLE;
    return COLOUR_AMOUNT;
}

int GmGoldProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    case GMGOLD_MSG_SET_AMOUNT: UiCtlInstance::Ptr<CGmGold>(*hdr)->Set((uint32_t)(uintptr_t)p1); return 0;
    case UI_MSG_ITEM_GOLD:
    case UI_MSG_ITEM_GOLD_STORED:
        UiCtlInstance::Ptr<CGmGold>(*hdr)->OnGold(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CGmGold>(hdr, p1, p2);
}
