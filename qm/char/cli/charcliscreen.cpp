// The screen effects the server puts on the player's view: checked where
// they enter and raised to the game view.
#include <cmath>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcli.h"

bool CharCliScreenEffect(uint32_t kind, float strength) {
    if (kind >= CHAR_SCREEN_EFFECTS || !std::isfinite(strength)) {
        LogPrintf(LOG_ERROR, "CharCli: screen effect %u dropped: no such kind, or its strength is no number",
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
