// The screen effects the server puts on the player's view: checked where
// they enter and raised to the game view.

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcli.h"

bool CharCliScreenEffect(uint32_t kind, float strength) {
    if (kind >= CHAR_SCREEN_EFFECTS || !(strength >= 0 && strength <= 1)) {  // no number fails too
        LogPrintf(LOG_ERROR, "CharCli: screen effect %u dropped: no such kind, or its strength is not within 0..1",
                  (unsigned)kind);
        return false;
    }
    struct {
        uint32_t kind;
        float strength;
    } msg = {kind, strength};
    FrameBroadcast(UI_MSG_SCREEN_EFFECT, &msg, sizeof(msg));
    return true;
}
