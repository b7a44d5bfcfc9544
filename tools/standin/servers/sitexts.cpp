/*
 * Defines and builds the announcement and bullet messages, and assembles the script shown on
 * entering the world. Plain text passes through CodedLiteral before a builder puts it in a
 * message.
 */
#include "tools/standin/servers/sitexts.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    S_ANNOUNCEMENT = 0x1e0,
    S_BULLET_TEXT = 0x1e1,
    S_BULLET_CLEAR = 0x1e2,
};
const uint32_t v = MSG_FIELD_U32;
const uint32_t text = MsgFieldText(TEXT_CHARS);

}  // namespace

void AddTextDefs(Defs* defs) {
    const uint32_t announcement[] = {S_ANNOUNCEMENT, text};
    const uint32_t bullet[] = {S_BULLET_TEXT, v, text};
    const uint32_t clear[] = {S_BULLET_CLEAR};
    defs->Add(announcement, 2);
    defs->Add(bullet, 3);
    defs->Add(clear, 1);
}

std::wstring CodedLiteral(const std::wstring& text) {
    // "Hi" becomes 0x108, 0x107, 'H', 'i', 1. These three extra units and the terminator leave 252
    // characters of a 256 field for the text itself.
    const wchar_t STRING_LITERAL = 0x100 + 8, PARAM_LITERAL = 0x100 + 7, END_PARAM = 1;
    std::wstring coded = {STRING_LITERAL, PARAM_LITERAL};
    coded += text;
    coded += END_PARAM;
    return coded;
}

MsgBuilder TextAnnouncement(const std::wstring& coded) {
    return MsgBuilder(S_ANNOUNCEMENT).S(coded, TEXT_CHARS);
}

MsgBuilder TextBullet(uint32_t flags, const std::wstring& coded) {
    return MsgBuilder(S_BULLET_TEXT).V(flags).S(coded, TEXT_CHARS);
}

MsgBuilder TextBulletClear() {
    return MsgBuilder(S_BULLET_CLEAR);
}

std::vector<MsgBuilder> WorldTexts() {
    // The order matters: flags 0x3 join heading and new list, and the two items with flags 0
    // belong below it.
    return {TextAnnouncement(CodedLiteral(WORLD_ANNOUNCEMENT)), TextBullet(0x3, CodedLiteral(L"Your first steps")),
            TextBullet(0, CodedLiteral(L"Walk to the well")), TextBullet(0, CodedLiteral(L"Speak to the guard"))};
}

}  // namespace standin
