// The state bar's tables: labels and camera presets by create state.
#include "base/os/win32/core/ederror.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crstate.h"
#include "qm/ui/pregame/uipregame.h"

namespace {

// Answers the label text and the camera preset of a create state from fixed choices; only the
// camera depends on earlier calls, through the caller's sticky flag.
const unsigned s_labels[CREATE_STATES] = {348, 349, 351, 346, 347, 350};

}  // namespace

unsigned CrStateLabelText(unsigned state) {
    ASSERT_TEXT(state < CREATE_STATES, "createParam.state < CREATE_STATES");
    return s_labels[state];
}

unsigned CrStateCameraPreset(unsigned state, bool* sticky) {
    ASSERT(state < CREATE_STATES);
    switch (state) {
    case 3: *sticky = true; return PREGAME_CAMERA_CLOSE;
    case 4: *sticky = true; return PREGAME_CAMERA_WIDE;
    case 5: *sticky = true; return PREGAME_CAMERA_SELECT;
    // A bar that shows states 0, 4 and then 0 again gets LOGIN, WIDE and SELECT.
    default: return *sticky ? PREGAME_CAMERA_SELECT : PREGAME_CAMERA_LOGIN;
    }
}
