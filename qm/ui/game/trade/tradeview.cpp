// What the game view does for trades: the trade button shown while another
// player's character is selected and no trade runs, its click asking for a
// trade with that player, and the trade window's notifications to the view.
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/ctlbtn.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/ui/game/gmcoreaction.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/gmviewint.h"
#include "qm/ui/game/trade/trade.h"

namespace {

// The view calls the button functions when the button is made and the selection changes, and
// passes child notifications through GmViewTradeChildNotify. Whether a trade runs is not stored
// here but asked of the trade dialog, so a missing dialog means no trade.
const unsigned CODE_TRADE_BUTTON = 112, SHOW_TRADE = 0;
const unsigned TEXT_TRADE = 1094;

bool TradeRuns(FrameId view) {
    const FrameId trade = DialogGetFrame(view, DLG_TRADE);
    // An invitation not yet viewed answers 0, so the button can still be shown beside it.
    return trade && FrameSendMsg(trade, GM_TRADE_MSG_RUNNING, nullptr, nullptr) != 0;
}

}  // namespace

bool GmViewIsTradeTarget(AgentId agent) {
    // The id is validated before its type is read; the player's own character and characters
    // without a player id are excluded.
    return agent && AvValidate(agent) && AvGetType(agent) == AV_TYPE_CHAR && agent != CharCliAgentGetControlled() &&
           CharCliAgentGetPlayer(agent) != 0;
}

void GmViewTradeButtonCreated(FrameId view) {
    const FrameId button = FrameGetChild(view, CODE_TRADE_BUTTON);
    if (!button)
        return;
    CtlBtnSetCodedText(FrameGetChild(button, 0), TextEncodeId(TEXT_TRADE));
}

void GmViewTradeButtonUpdate(FrameId view, AgentId target) {
    if (!FrameGetChild(view, CODE_TRADE_BUTTON))
        return;
    const bool shown = !TradeRuns(view) && GmViewIsTradeTarget(target);
    GmViewSetControlShown(view, CODE_TRADE_BUTTON, shown, SHOW_TRADE);
    if (shown)
        LogPrintf(LOG_INFO, "GmView: the trade button for agent %u", target);
}

void GmViewTradeButtonHide(FrameId view) {
    if (FrameGetChild(view, CODE_TRADE_BUTTON))
        GmViewSetControlShown(view, CODE_TRADE_BUTTON, false, SHOW_TRADE);
}

bool GmViewTradeChildNotify(FrameId view, const FrameMsgNotify& notify) {
    if (notify.childId == CODE_TRADE_BUTTON) {
        // The button's other notifications are consumed too, without an action.
        if (notify.notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameBroadcast(GM_CORE_ACTION_MSG_TRADE, (void*)(uintptr_t)AvSelectGetEffective(), 0);
        return true;
    }
    // Dialogs are children of the view at consecutive codes, offset by their dialog number.
    if (notify.childId != GM_VIEW_CHILD_DIALOG_FIRST + DLG_TRADE)
        return false;
    switch (notify.notifyId) {
    case GM_TRADE_NOTIFY_ENDED: IGmView().tradeTime = TimeGetMs(); return true;
    case GM_TRADE_NOTIFY_VIEWED:
        // The player needs the bags at hand to drop items into the cart.
        GmViewOpenDialog(view, DLG_INVENTORY, true, 0);
        GmViewTradeButtonHide(view);
        return true;
    default: return false;
    }
}
