// The bulleted texts and the announcements: text from the server, checked
// where it enters and handed to the UI as broadcasts.
#include <cwchar>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliint.h"

namespace {

// Coded text of at most chars - 1 characters that may be decoded.
bool Acceptable(const wchar_t text[], unsigned chars) {
    if (!text || !text[0])
        return false;
    // The search for the terminator stops after chars characters, so longer or unterminated text
    // is not read beyond that. With chars = 8, a text of 7 passes and one of 8 fails, as its
    // terminator would not fit. The decoder's check runs last, on text known to end.
    const size_t length = wcsnlen(text, chars);
    return length < chars && TextValidateCoded(text);
}

}  // namespace

// The item's text points into the held list, so it has to be used before the list is changed or
// cleared.
bool CharCliBulletTextEnum(unsigned* cursor, CharCliBulletText* item) {
    ASSERT(cursor && item);
    const TArray<CharCliBulletItem>& bullets = ICharCliContext()->bullets;
    if (*cursor >= bullets.Count())
        return false;
    const CharCliBulletItem& held = bullets[(*cursor)++];
    *item = {held.flags, held.text};
    return true;
}

bool CharCliBulletTextAdd(uint32_t flags, const wchar_t codedText[]) {
    if (!Acceptable(codedText, CHAR_BULLET_TEXT_CHARS)) {
        LogPrintf(LOG_ERROR, "CharCli: bullet text refused: empty, too long or not coded text");
        return false;
    }
    TArray<CharCliBulletItem>& bullets = ICharCliContext()->bullets;
    // Clearing comes after the text is accepted, so a refused text leaves the old list standing,
    // and before the count is tested, so a new list can start when the old one is full.
    if (flags & CHAR_BULLET_NEW_LIST)
        bullets.Clear();
    if (bullets.Count() >= CHAR_BULLET_TEXTS_MAX) {
        LogPrintf(LOG_ERROR, "CharCli: bullet text dropped: the list holds %u already", bullets.Count());
        return false;
    }
    CharCliBulletItem* item = bullets.Add();
    item->flags = flags;
    wcscpy(item->text, codedText);
    // Listeners get the list's own copy of the text, not the caller's buffer.
    CharCliBulletText text = {item->flags, item->text};
    FrameBroadcast(UI_MSG_BULLET_TEXT_ADDED, &text, 0);
    return true;
}

// The broadcast goes out even when the list was empty already. A list cleared by
// CHAR_BULLET_NEW_LIST raises no such message.
void CharCliBulletTextClear() {
    ICharCliContext()->bullets.Clear();
    FrameBroadcast(UI_MSG_BULLET_TEXTS_CLEARED, nullptr, 0);
}

bool CharCliAnnounce(const wchar_t codedText[]) {
    if (!Acceptable(codedText, CHAR_ANNOUNCEMENT_CHARS)) {
        LogPrintf(LOG_ERROR, "CharCli: announcement dropped: empty, too long or not coded text");
        return false;
    }
    // The size is in bytes and includes the terminator: with the 2-byte wchar_t of Windows, 5
    // characters give 12.
    FrameBroadcast(UI_MSG_ANNOUNCEMENT, (void*)codedText, unsigned((wcslen(codedText) + 1) * sizeof(wchar_t)));
    return true;
}
