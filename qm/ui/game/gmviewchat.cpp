// The chat lines the game view sends for the game master: the examine line
// of the selection and the lines of the game master's keys, sent through the
// comm module unless a hook takes them.
#include "base/rtl/str.h"
#include "qm/agentview/agentview.h"
#include "qm/comm/commcli.h"
#include "qm/ui/game/gmviewinputint.h"

namespace {

const unsigned CHAT_LINE_CHARS = 50;

bool GameMaster() {
    const GmViewInputHooks* hooks = IGmViewInputHooks();
    return hooks && hooks->isGameMaster && hooks->isGameMaster();
}

}  // namespace

void GmViewSendChat(const wchar_t line[]) {
    wchar_t buffer[CHAT_LINE_CHARS];
    StrCopy(buffer, line, CHAT_LINE_CHARS);
    const GmViewInputHooks* hooks = IGmViewInputHooks();
    if (hooks && hooks->sendChat)
        hooks->sendChat(buffer);
    else
        CommCliSendChat(buffer, 0);
}

void GmViewExamine() {
    if (!GameMaster())
        return;
    wchar_t line[CHAT_LINE_CHARS];
    StrPrintf(line, CHAT_LINE_CHARS, L"/.examine %u", (unsigned)AvSelectGetEffective());
    GmViewSendChat(line);
}
