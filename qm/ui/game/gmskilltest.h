// The test seam of the skills' texts: a type's text with the concise
// preference given rather than read.
#pragma once

#include "qm/ui/game/gmskill.h"

unsigned GmSkillTypeTextId(SkillId skill, bool plain, bool concise);
