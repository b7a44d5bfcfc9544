/*
 * Describes, builds and answers chat messages. The two Defs functions register the message rows,
 * and the ChatLine builders use the same room constants, so a row and its builder have to change
 * together. ChatAnswer reads a typed line, notes it as a step and echoes it when its first
 * character asks for that; ChatSpeak sends the whole CHAT_SPOKEN table as other speakers' lines.
 * No state is kept between calls.
 */
#include "tools/standin/servers/sichat.h"

#include <iterator>

#include "tools/standin/servers/sitexts.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_CHAT = 0x6a,          // line, target agent
    S_LINE_CODED = 0x1fa,   // comm type, coded message, coded sender
    S_LINE_NAMED = 0x1fb,   // comm type, coded message, name, tag
    S_LINE_PLAYER = 0x1fc,  // comm type, coded message, player
};
const uint32_t v = MSG_FIELD_U32;
constexpr uint32_t Room(unsigned chars) {
    return MsgFieldText(chars);
}

// A line's first character names its channel; whispers and commands are not said back.
uint32_t ChannelOf(wchar_t designator) {
    // The default, 15, lies above the channels that are echoed, and ChatAnswer tests for it with
    // channel < 15. A plain "hello" therefore gets no echo.
    switch (designator) {
    case L'!': return 3;
    case L'%': return 0;
    case L'@': return 9;
    case L'#': return 11;
    case L'$': return 12;
    default: return 15;
    }
}

}  // namespace

// A row with a name needs a tag too, if only an empty one, because ChatSpeak turns both into
// std::wstring and a null pointer may not be. With a null name the tag is not read.
const ChatSpoken CHAT_SPOKEN[] = {
    {0, L"Ada Lind", L"", L"Meet at the well"},
    {1, L"Bo Reed", L"", L"Over here"},
    {2, nullptr, nullptr, L"The town crier calls the hour"},
    {3, L"Cy Marsh", L"", L"Anyone for the hunt?"},
    {4, L"Dee Hollow", L"", L"A quiet word"},
    {5, nullptr, nullptr, L"Skill used"},
    {6, nullptr, nullptr, L"The district closes soon"},
    {8, L"Eli Fenn", L"", L"Game master here"},
    {9, L"Fay Dunn", L"QM", L"Guild meeting tonight"},
    {10, nullptr, nullptr, L"A new season begins"},
    {11, L"<b>Gus</b>", L"", L"Hero line with <c=#ff0000>no colour</c>"},
    {12, L"Hal Moor", L"", L"Selling a sword [Blade;xyz]"},
    {13, nullptr, nullptr, L"The match begins"},
    {14, L"Ivy <a=1>Ash", L"<i>", L"<quote>not a quote</a> and %str1%"},
};
// The header declares the table without a size, so code elsewhere needs this count to walk it.
const unsigned CHAT_SPOKEN_COUNT = (unsigned)std::size(CHAT_SPOKEN);

void ChatClientDefs(Defs* defs) {
    const uint32_t chat[] = {C_CHAT, Room(CHAT_LINE_ROOM), v};
    // The count covers the id as well as the fields: one id and two fields make 3.
    defs->Add(chat, 3);
}

void ChatServerDefs(Defs* defs) {
    const uint32_t coded[] = {S_LINE_CODED, v, Room(CHAT_MESSAGE_ROOM), Room(CHAT_SENDER_ROOM)};
    const uint32_t named[] = {S_LINE_NAMED, v, Room(CHAT_MESSAGE_ROOM), Room(CHAT_NAME_ROOM), Room(CHAT_TAG_ROOM)};
    const uint32_t player[] = {S_LINE_PLAYER, v, Room(CHAT_MESSAGE_ROOM), v};
    defs->Add(coded, 4);
    defs->Add(named, 5);
    defs->Add(player, 4);
}

MsgBuilder ChatLineCoded(uint32_t commType, const std::wstring& coded, const std::wstring& codedSender) {
    return MsgBuilder(S_LINE_CODED).V(commType).S(coded, CHAT_MESSAGE_ROOM).S(codedSender, CHAT_SENDER_ROOM);
}

MsgBuilder ChatLineNamed(uint32_t commType, const std::wstring& coded, const std::wstring& name,
                         const std::wstring& tag) {
    return MsgBuilder(S_LINE_NAMED).V(commType).S(coded, CHAT_MESSAGE_ROOM).S(name, CHAT_NAME_ROOM).S(tag, CHAT_TAG_ROOM);
}

MsgBuilder ChatLinePlayer(uint32_t commType, const std::wstring& coded, uint32_t player) {
    return MsgBuilder(S_LINE_PLAYER).V(commType).S(coded, CHAT_MESSAGE_ROOM).V(player);
}

void ChatSpeak(Conn* conn) {
    for (const ChatSpoken& line : CHAT_SPOKEN) {
        const std::wstring coded = CodedLiteral(line.text);
        if (line.name)
            Send(conn, ChatLineNamed(line.commType, coded, line.name, line.tag));
        else
            Send(conn, ChatLineCoded(line.commType, coded, CodedLiteral(L"Notice")));
    }
}

bool ChatAnswer(Conn* conn, const Message& msg, uint32_t player, const std::function<void(const std::string&)>& step) {
    if (msg.id != C_CHAT)
        return false;
    MsgReader r(msg.memory);
    const std::wstring line = r.S(CHAT_LINE_ROOM);
    const uint32_t target = r.V();
    // The step comes before the channel is looked at, so a line that gets no echo is still noted.
    step("chat: " + Narrow(line) + " -> " + std::to_string(target));
    // An empty line is given 15 here, so the substr(1) below runs only on a line that has a first
    // character to drop: "!hi" goes back as "hi" on channel 3.
    const uint32_t channel = line.empty() ? 15 : ChannelOf(line[0]);
    if (channel < 15)
        Send(conn, ChatLinePlayer(channel, CodedLiteral(line.substr(1)), player));
    else if (!line.empty() && line[0] == L'"')
        // A whisper goes to its partner, and its sender sees it on the whisper channel.
        Send(conn, ChatLinePlayer(14, CodedLiteral(line.substr(line.find(L',') + 1)), player));
    return true;
}

}  // namespace standin
