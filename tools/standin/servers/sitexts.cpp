#include "tools/standin/servers/sitexts.h"

namespace standin {

std::wstring CodedLiteral(const std::wstring& text) {
    const wchar_t STRING_LITERAL = 0x100 + 8, PARAM_LITERAL = 0x100 + 7, END_PARAM = 1;
    std::wstring coded = {STRING_LITERAL, PARAM_LITERAL};
    coded += text;
    coded += END_PARAM;
    return coded;
}

MsgBuilder TextAnnouncement(const std::wstring& coded) {
    return MsgBuilder(0x1e0).S(coded, TEXT_CHARS);
}

MsgBuilder TextBullet(uint32_t flags, const std::wstring& coded) {
    return MsgBuilder(0x1e1).V(flags).S(coded, TEXT_CHARS);
}

MsgBuilder TextBulletClear() {
    return MsgBuilder(0x1e2);
}

std::vector<MsgBuilder> WorldTexts() {
    return {TextAnnouncement(CodedLiteral(WORLD_ANNOUNCEMENT)), TextBullet(0x3, CodedLiteral(L"Your first steps")),
            TextBullet(0, CodedLiteral(L"Walk to the well")), TextBullet(0, CodedLiteral(L"Speak to the guard"))};
}

}  // namespace standin
