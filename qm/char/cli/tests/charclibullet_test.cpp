// The bulleted texts and announcements through the character channel, as the
// stand-in game server writes them: what the client keeps, what it raises to
// the UI, and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "tools/standin/servers/sitexts.h"

namespace {

using standin::CodedLiteral;

// The frame system's contexts stand on the executive.
class ExeEnvironment : public testing::Environment {
public:
    void SetUp() override { W9xInstall(); }
};
testing::Environment* const g_exe = testing::AddGlobalTestEnvironment(new ExeEnvironment);

std::vector<std::string> g_raised;

std::string Narrow(const wchar_t* coded) {
    std::string out;
    for (const wchar_t* c = coded; *c; ++c)
        if (*c >= 32 && *c < 127)
            out += (char)*c;
    return out;
}

int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case UI_MSG_BULLET_TEXT_ADDED: {
        const CharCliBulletText* item = (const CharCliBulletText*)p1;
        g_raised.push_back("added " + std::to_string(item->flags) + " " + Narrow(item->text));
        break;
    }
    case UI_MSG_BULLET_TEXTS_CLEARED: g_raised.push_back("cleared"); break;
    case UI_MSG_ANNOUNCEMENT: g_raised.push_back("announce " + Narrow((const wchar_t*)p1)); break;
    default: break;
    }
    return FrameDefProc(hdr, p1, p2);
}

std::vector<std::string> Held() {
    std::vector<std::string> held;
    unsigned cursor = 0;
    CharCliBulletText item;
    while (CharCliBulletTextEnum(&cursor, &item))
        held.push_back(std::to_string(item.flags) + " " + Narrow(item.text));
    EXPECT_FALSE(CharCliBulletTextEnum(&cursor, &item)) << "past the end stays there";
    return held;
}

class CharCliTexts : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        g_raised.clear();
        FrameCoreStart(640, 480);
        const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0, nullptr);
        for (unsigned msg : {UI_MSG_BULLET_TEXT_ADDED, UI_MSG_BULLET_TEXTS_CLEARED, UI_MSG_ANNOUNCEMENT})
            FrameRegisterBroadcast(listener, msg);
    }
    void TearDown() override {
        CharCliBulletTextClear();
        FrameCoreStop();
    }
    void Send(const standin::MsgBuilder& msg) { ASSERT_TRUE(m_channel.Send(msg)); }
    CCharChannel m_channel;
};

}  // namespace

// The stand-in's script for a player entering the world: the announcement,
// a heading that starts a new list, two items.
TEST_F(CharCliTexts, TheWorldScriptReachesTheUi) {
    for (const standin::MsgBuilder& msg : standin::WorldTexts())
        Send(msg);
    EXPECT_EQ(g_raised, (std::vector<std::string>{"announce Welcome to Quillmoor", "added 3 Your first steps",
                                                  "added 0 Walk to the well", "added 0 Speak to the guard"}));
    EXPECT_EQ(Held(), (std::vector<std::string>{"3 Your first steps", "0 Walk to the well", "0 Speak to the guard"}));
}

// An item that starts a new list drops the old ones; the clear message empties
// the list and says so.
TEST_F(CharCliTexts, NewListsAndClears) {
    Send(standin::TextBullet(0, CodedLiteral(L"one")));
    Send(standin::TextBullet(0, CodedLiteral(L"two")));
    Send(standin::TextBullet(CHAR_BULLET_NEW_LIST, CodedLiteral(L"three")));
    EXPECT_EQ(Held(), (std::vector<std::string>{"2 three"}));
    g_raised.clear();
    Send(standin::TextBulletClear());
    EXPECT_TRUE(Held().empty());
    EXPECT_EQ(g_raised, (std::vector<std::string>{"cleared"}));
}

// Text that is empty or not coded text is dropped with a log line, the
// connection kept; so is an item past the cap.
TEST_F(CharCliTexts, BadTextsAreDroppedWithALogLine) {
    CLogCapture log;
    Send(standin::TextBullet(0, L""));
    Send(standin::TextBullet(0, L"plain words"));  // coded text begins with a value word
    Send(standin::TextAnnouncement(L""));
    Send(standin::TextAnnouncement(L"plain words"));
    EXPECT_TRUE(g_raised.empty());
    EXPECT_EQ(log.Count(L"CharCli: bullet text refused"), 2u);
    EXPECT_EQ(log.Count(L"CharCli: announcement dropped"), 2u);

    for (unsigned i = 0; i < CHAR_BULLET_TEXTS_MAX; ++i)
        Send(standin::TextBullet(0, CodedLiteral(L"item")));
    Send(standin::TextBullet(0, CodedLiteral(L"one too many")));
    EXPECT_EQ(Held().size(), CHAR_BULLET_TEXTS_MAX);
    EXPECT_EQ(log.Count(L"CharCli: bullet text dropped"), 1u);
    Send(standin::TextBullet(CHAR_BULLET_NEW_LIST, CodedLiteral(L"fresh")));  // a new list has room again
    EXPECT_EQ(Held(), (std::vector<std::string>{"2 fresh"}));
}

// The stand-in's own definitions of the three messages are the client's.
TEST_F(CharCliTexts, TheStandInsDefinitionsAreTheClients) {
    standin::Defs defs;
    standin::AddTextDefs(&defs);
    for (uint32_t id : {CHAR_S_ANNOUNCEMENT, CHAR_S_BULLET_TEXT, CHAR_S_BULLET_CLEAR}) {
        const std::vector<uint32_t>* ours = defs.Find(id);
        const std::vector<uint32_t>* clients = CCharChannel::ClientReceives().Find(id);
        ASSERT_TRUE(ours && clients) << id;
        EXPECT_EQ(*ours, *clients) << id;
    }
}
