#include "qm/comm/commcli.h"

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"

bool CommCliPostText(unsigned channel, const wchar_t codedText[]) {
    if (channel >= COMM_TYPES || !codedText || !TextValidateCoded(codedText)) {
        LogPrintf(LOG_ERROR, L"Comm: local line on channel %u refused", channel);
        return false;
    }
    CommCliTextMsg msg = {channel, codedText};
    FrameBroadcast(COMM_MSG_LOCAL_TEXT, &msg, sizeof(msg));
    return true;
}
