// The chat window on the UI's preference store: Enter sends the composed
// line and keeps it in the history, which Up and Down walk; a line of blanks
// is neither sent nor kept; the client's help command sends nothing; a
// whisper to a name goes out with the name's plain form; the whisper name
// holds the message line to what fits; the unsent line outlives the window;
// an insert that would pass 120 characters is refused; the stored state and
// tab are read back within their ranges; the log takes every channel's lines
// but the notices', hides a channel's lines as soon as it is filtered and,
// past 512 lines, reuses the oldest lines' frames; a click on a template
// link raises its template, and logs that no window opens for it yet.
#include "qm/ui/tests/uitest.h"

#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmint.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/chat/chat.h"
#include "qm/comm/commcli.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/gmchatint.h"
#include "qm/ui/game/gmchatlogtest.h"

namespace {

const unsigned KEY_ENTER = 20, KEY_UP = 28, KEY_DOWN = 31, KEY_ESCAPE = 9;
const unsigned PREF_CHAT_STATE = 1, PREF_CHAT_TAB = 2, PREF_FIRST_USE = 47;
const unsigned MSG_HELP = 0x10000196;
unsigned g_helps = 0;

int HelpListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == MSG_HELP)
        ++g_helps;
    return FrameDefProc(hdr, p1, p2);
}

class GmChatWindow : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ChatShutdown();
        ChatEditEnable();
        PrefSetFlag(PREF_FIRST_USE, 0);
        PrefSetValue(PREF_CHAT_STATE, 1);  // open
        PrefSetValue(PREF_CHAT_TAB, 0);
        g_helps = 0;
        m_listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 90, HelpListenerProc, 0, nullptr);
        FrameRegisterBroadcast(m_listener, MSG_HELP);
        Open();
    }
    void TearDown() override {
        FrameDestroy(m_chat);
        FrameDestroy(m_listener);
        ChatEditDisable();
        ChatShutdown();
        UiTest::TearDown();
    }
    void Open() {
        m_chat = FrameCreate(0, 0, 12, GmChatProc, 0, L"Chat");
        FrameSetRect(m_chat, {0, 0}, {420, 260});
    }
    FrameId Edit(unsigned code) const { return FrameGetChild(m_chat, code); }
    std::wstring Text(unsigned code) const {
        wchar_t text[200] = {};
        CtlEditGetText(Edit(code), 200, text);
        return text;
    }
    // A key pressed in the edit, as the keyboard delivers it to the focus.
    void Key(unsigned code, unsigned key) {
        FrameSetFocus(Edit(code));
        FrameKeyOnDown({key, 0, 0});
        FrameKeyOnUp({key, 0, 0});
    }
    // Characters typed into the edit: a key of no meaning to it, then its character.
    void Type(unsigned code, const std::wstring& text) {
        FrameSetFocus(Edit(code));
        for (wchar_t c : text) {
            FrameKeyOnDown({116, 0, 0});
            FrameKeyOnChar({(unsigned)c, 0, 0});
            FrameKeyOnUp({116, 0, 0});
        }
    }
    void Say(const wchar_t text[]) {
        CtlEditSetText(Edit(GM_CHAT_CHILD_MESSAGE), text);
        Key(GM_CHAT_CHILD_MESSAGE, KEY_ENTER);
    }
    std::wstring Sent() const {
        const wchar_t* line = CommCliGetSent(0);
        return line ? line : L"";
    }
    FrameId m_chat = 0, m_listener = 0;
};

}  // namespace

TEST_F(GmChatWindow, EnterSendsAndTheHistoryWalksBack) {
    CLogCapture log;
    Say(L"first");
    EXPECT_EQ(Sent(), L"!first");
    EXPECT_EQ(Text(GM_CHAT_CHILD_MESSAGE), L"") << "sending empties the line";
    Say(L"second");
    Say(L"   ");
    EXPECT_EQ(Sent(), L"!second") << "blanks only: not sent";
    Key(GM_CHAT_CHILD_MESSAGE, KEY_UP);
    EXPECT_EQ(Text(GM_CHAT_CHILD_MESSAGE), L"second") << "and not kept either";
    Key(GM_CHAT_CHILD_MESSAGE, KEY_UP);
    EXPECT_EQ(Text(GM_CHAT_CHILD_MESSAGE), L"first");
    Key(GM_CHAT_CHILD_MESSAGE, KEY_DOWN);
    EXPECT_EQ(Text(GM_CHAT_CHILD_MESSAGE), L"second");
    Key(GM_CHAT_CHILD_MESSAGE, KEY_ESCAPE);
    EXPECT_EQ(Text(GM_CHAT_CHILD_MESSAGE), L"");
    Key(GM_CHAT_CHILD_MESSAGE, KEY_UP);
    EXPECT_EQ(Text(GM_CHAT_CHILD_MESSAGE), L"second") << "Escape starts the walk from the newest again";
}

TEST_F(GmChatWindow, HelpIsTheClientsAndSendsNothing) {
    Say(L"before");
    Say(L"/HELP me please");
    EXPECT_EQ(g_helps, 1u);
    EXPECT_EQ(Sent(), L"!before");
    Say(L"/dance");
    EXPECT_EQ(Sent(), L"/dance") << "a command the client does not know goes to the server";
}

TEST_F(GmChatWindow, AWhisperGoesToTheNamesPlainForm) {
    FrameSendMsg(m_chat, GM_CHAT_MSG_WHISPER, (void*)L"Ada   Lind (Ranger)", nullptr);
    EXPECT_EQ(Text(GM_CHAT_CHILD_NAME), L"Ada Lind");
    Say(L"psst");
    EXPECT_EQ(Sent(), L"\"Ada Lind,psst");
    EXPECT_EQ(std::wstring(ChatGetRecentName()), L"Ada Lind");
    // A 5-character name leaves 115 for the message: designator, name, comma and message fit in 122.
    CtlEditSetText(Edit(GM_CHAT_CHILD_NAME), L"");
    Type(GM_CHAT_CHILD_NAME, L"Abcde");
    ASSERT_EQ(Text(GM_CHAT_CHILD_NAME), L"Abcde");
    CtlEditSetText(Edit(GM_CHAT_CHILD_MESSAGE), std::wstring(150, L'x').c_str());
    EXPECT_EQ(CtlEditGetTextLength(Edit(GM_CHAT_CHILD_MESSAGE)), 115u);
}

TEST_F(GmChatWindow, TheUnsentLineOutlivesTheWindow) {
    CtlEditSetText(Edit(GM_CHAT_CHILD_MESSAGE), L"half a thought");
    FrameDestroy(m_chat);
    EXPECT_EQ(std::wstring(ChatEditGetMessageFragment(nullptr)), L"half a thought");
    Open();
    EXPECT_EQ(Text(GM_CHAT_CHILD_MESSAGE), L"half a thought");
}

TEST_F(GmChatWindow, AnInsertPast120CharactersIsRefused) {
    CLogCapture log;
    CtlEditSetText(Edit(GM_CHAT_CHILD_MESSAGE), std::wstring(111, L'a').c_str());
    FrameSendMsg(m_chat, GM_CHAT_MSG_INSERT_TEXT, (void*)L"0123456789", nullptr);
    EXPECT_EQ(Text(GM_CHAT_CHILD_MESSAGE).size(), 111u);
    CtlEditSetText(Edit(GM_CHAT_CHILD_MESSAGE), std::wstring(110, L'a').c_str());
    FrameSendMsg(m_chat, GM_CHAT_MSG_INSERT_TEXT, (void*)L"0123456789", nullptr);
    EXPECT_EQ(Text(GM_CHAT_CHILD_MESSAGE), std::wstring(110, L'a') + L"0123456789");
}

TEST_F(GmChatWindow, StoredStateAndTabAreReadWithinTheirRanges) {
    FrameDestroy(m_chat);
    PrefSetValue(PREF_CHAT_STATE, 5);
    PrefSetValue(PREF_CHAT_TAB, GM_CHAT_TAB_WHISPER);
    Open();
    EXPECT_EQ(FrameAsk<int>(m_chat, GM_CHAT_MSG_IS_COLLAPSED), 1) << "a state of 3 or more opens collapsed";
    FrameSendMsg(m_chat, GM_CHAT_MSG_OPEN, nullptr, nullptr);
    EXPECT_FALSE(FrameIsShown(Edit(GM_CHAT_CHILD_NAME))) << "the whisper tab without a name opens tab 0";
    Say(L"hi");
    EXPECT_EQ(Sent(), L"!hi");
}

namespace {

// The log's line frames, in the list that is its view's content.
FrameId LogList(FrameId chat) {
    FrameId list = 0;
    FrameSendMsg(FrameGetChild(FrameGetChild(chat, GM_CHAT_CHILD_LOG), 0), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
}

unsigned ShownLines(FrameId chat) {
    unsigned shown = 0;
    for (unsigned code = 0; code < CHAT_LOG_SIZE; ++code)
        if (const FrameId line = CtlFrameListGetItemFrameId(LogList(chat), code))
            shown += FrameIsShown(line);
    return shown;
}

unsigned Logged() {
    unsigned position = 0, count = 0;
    while (ChatLogEnum(&position).commType != CHAT_COMM_TYPES)
        ++count;
    return count;
}

void Post(unsigned channel, const wchar_t text[]) {
    CommCliTextMsg msg = {channel, TextEncodeLiteral(text)};
    FrameBroadcast(COMM_MSG_LOCAL_TEXT, &msg, sizeof(msg));
}

}  // namespace

TEST_F(GmChatWindow, LinesByChannelTheNoticesNeverAndHiddenChannelsAtOnce) {
    const unsigned before = Logged();
    Post(COMM_TYPE_NOTICE, L"on screen only");
    EXPECT_EQ(Logged(), before) << "a notice is never logged";
    EXPECT_EQ(ShownLines(m_chat), 0u);
    Post(0, L"local");
    Post(3, L"team");
    EXPECT_EQ(Logged(), before + 2);
    EXPECT_EQ(ShownLines(m_chat), 2u);
    PrefSetFlag(ChatGetChannelPref(0), 1);  // the local channel hidden
    EXPECT_EQ(ShownLines(m_chat), 1u);
    PrefSetFlag(ChatGetChannelPref(0), 0);
    EXPECT_EQ(ShownLines(m_chat), 2u);
}

TEST_F(GmChatWindow, PastTheLogsSizeTheOldestLineFramesAreReused) {
    const unsigned replayed = Logged();  // lines logged before the window came are in it too
    for (unsigned i = 0; i < CHAT_LOG_SIZE + 3; ++i)
        Post(3, std::to_wstring(i).c_str());
    unsigned frames = 0;
    for (unsigned code = 0; code <= CHAT_LOG_SIZE; ++code)
        frames += CtlFrameListGetItemFrameId(LogList(m_chat), code) != 0;
    EXPECT_EQ(frames, CHAT_LOG_SIZE);
    EXPECT_EQ(Logged(), CHAT_LOG_SIZE);
    // The list's first line is the oldest kept, in the slot after the ones reused.
    unsigned first = 0;
    CtlFrameListGetItem(LogList(m_chat), CTL_FRAMELIST_RELATION_FIRST, 0, &first);
    EXPECT_EQ(first, replayed + 3);
}

namespace {

// Every line decodes to a player's line with a template link in it.
const wchar_t* const LINKED = L"<a=1><quote=3>Ada</a>: <quote>try [Fire;CODE] now";
void LinkedDecode(const wchar_t*, FrameTextResultFunc result, void* param) {
    result(LINKED, param);
}
void NoCancel(FrameTextResultFunc, void*) {}
unsigned CodesOnly(const std::wstring& code) {
    return code == L"CODE" ? 0 : 2;
}

struct LinkClick {
    uint32_t zero, type;
    std::wstring code, name;
};
std::vector<LinkClick> g_links;
int LinkListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == GM_CHAT_MSG_TEMPLATE_LINK) {
        const GmChatTemplateLinkMsg* m = (const GmChatTemplateLinkMsg*)p1;
        g_links.push_back({m->zero, m->type, m->code, m->name});
    }
    return FrameDefProc(hdr, p1, p2);
}

}  // namespace

TEST_F(GmChatWindow, ATemplateLinksClickRaisesItsTemplate) {
    static const FrameTextDecoder decoder = {LinkedDecode, NoCancel};
    FrameTextSetDecoder(&decoder);
    GmChatLogTestSetTemplateCheck(CodesOnly);
    g_links.clear();
    const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 91, LinkListenerProc, 0, nullptr);
    FrameRegisterBroadcast(listener, GM_CHAT_MSG_TEMPLATE_LINK);
    Post(0, L"any");
    const FrameId line = CtlFrameListGetItem(LogList(m_chat), CTL_FRAMELIST_RELATION_LAST, 0);  // the newest
    ASSERT_TRUE(line);
    FrameNotify(line, CTL_TEXTML_NOTIFY_ANCHOR, 2, nullptr);
    ASSERT_EQ(g_links.size(), 1u);
    EXPECT_EQ(g_links[0].zero, 0u);
    EXPECT_EQ(g_links[0].type, 0u);
    EXPECT_EQ(g_links[0].code, L"CODE");
    EXPECT_EQ(g_links[0].name, L"Fire");
    FrameNotify(line, CTL_TEXTML_NOTIFY_ANCHOR, 3, nullptr);
    EXPECT_EQ(g_links.size(), 1u) << "an anchor of no link raises nothing";
    FrameDestroy(listener);
    GmChatLogTestSetTemplateCheck(nullptr);
    FrameTextSetDecoder(nullptr);
}
