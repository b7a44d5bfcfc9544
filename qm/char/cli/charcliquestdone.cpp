// A quest or mission completed, as the services tell it: checked where it
// enters and raised to the completion window.
#include <cwchar>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliquest.h"
#include "qm/char/cli/charcliquestmsg.h"

// Refuses a completion report that fails a check, with one log line naming the first failure, or
// packs it into a local record and broadcasts it. The message number is the base plus the
// completion, so completion 4 goes out as 0x10000154.
bool CharCliQuestCompleted(uint32_t completion, const wchar_t* notes, uint32_t rewardCount, const uint32_t reward[4],
                           uint32_t w3, uint32_t w4) {
    const char* bad = nullptr;
    if (completion >= CHAR_QUEST_COMPLETIONS)
        bad = "no such completion";
    else if (rewardCount > 1)
        bad = "more than the one simple reward";
    else if (notes && notes[0] && (wcsnlen(notes, CHAR_QUEST_NOTES_CHARS) >= CHAR_QUEST_NOTES_CHARS || !TextValidateCoded(notes)))
        bad = "its notes are not coded text";
    if (bad) {
        LogPrintf(LOG_ERROR, "CharCli: completion %u dropped: %s", (unsigned)completion, bad);
        return false;
    }
    // Empty notes become null here. The record and the texts it points to are borrowed, good only
    // during the broadcast.
    const CharCliQuestCompletion msg = {notes && notes[0] ? notes : nullptr, rewardCount, reward, w3, w4};
    FrameBroadcast(UI_MSG_QUEST_COMPLETED + completion, (void*)&msg, sizeof(msg));
    return true;
}
