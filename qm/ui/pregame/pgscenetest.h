// What the pre-game scene offers tests.
#pragma once

#include "qm/ui/pregame/pgint.h"

// The scene while it exists.
PregameScene* PregameGetScene();
