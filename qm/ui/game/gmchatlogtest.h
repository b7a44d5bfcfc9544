// The chat log's test seam: the reader of template codes in other players'
// lines, which the program does not have yet (no text is a code there).
#pragma once

#include "qm/ui/game/gmchatint.h"

// null: the program's own (none).
void GmChatLogTestSetTemplateCheck(GmChatLinkCheck check);
