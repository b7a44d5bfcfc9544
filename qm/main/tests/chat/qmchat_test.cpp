// The chat in the program against the stand-ins: the player types a line and
// sends it with Enter, and the stand-in game server sees it with the first
// tab's designator; opened with its state button, the whisper tab sends a
// whisper to a typed name; other players then speak on every logged channel,
// and their lines show in the log in their channels' colours, none of their
// markup-like names and texts read as markup (no red from a colour tag); a
// click on the last line's sender starts a whisper to that name. The picture
// of the log is kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The game view's form puts the chat 420 x 260 at 10 from the lower left of
// the 1280 x 1024 window: the state button and the tabs along its top, the
// log below the filters, the message line along its bottom.
const unsigned CHAT[4] = {10, 430, 754, 1014};  // x0, x1, y0, y1
const float STATE_BUTTON[2] = {22, 766};
const float MESSAGE_LINE[2] = {220, 1000};
const float WHISPER_TAB[2] = {38 + 392.0f / 6 * 5.5f, 766};
const unsigned LOG[4] = {22, 430, 806, 984};

// The log's text is drawn smoothed over its black page: a pixel of a colour
// is that colour darkened, every channel by the same share.
bool Tinted(uint32_t pixel, uint32_t rgb) {
    const int p[3] = {(int)(pixel >> 16 & 255), (int)(pixel >> 8 & 255), (int)(pixel & 255)};
    const int c[3] = {(int)(rgb >> 16 & 255), (int)(rgb >> 8 & 255), (int)(rgb & 255)};
    const float k = (float)std::max({p[0], p[1], p[2]}) / (float)std::max({c[0], c[1], c[2]});
    if (k < 0.6f || k > 1.05f)
        return false;
    for (unsigned i = 0; i < 3; ++i)
        if (std::abs(p[i] - k * c[i]) > 12)
            return false;
    return true;
}

unsigned CountTinted(const WindowShot& shot, uint32_t rgb) {
    unsigned count = 0;
    for (unsigned y = LOG[2]; y < LOG[3]; ++y)
        for (unsigned x = LOG[0]; x < LOG[1]; ++x)
            count += Tinted(shot.Pixel(x, y), rgb);
    return count;
}

// Channels' colours that only their lines draw: the first tab's name, the
// guild's name, the notices', the match's, the game masters' text, the
// trade channel's text, the whisper's name.
const uint32_t CHANNEL_COLORS[] = {0xffff80, 0x00ff60, 0x80ff80, 0xff9020, 0x50ffdf, 0xffc4c0, 0x80c0ff};

using QmChat = QmProgramTest;

}  // namespace

TEST_F(QmChat, TypedLinesReachTheServerAndOtherPlayersLinesShowInTheirColours) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(m_run.WaitLog("Client: first frame presented", QM_STEP_MS));

    // A first-time player in an outpost finds the chat ready to type: type
    // into its line, send it with Enter on the first tab, whose channel's
    // designator is "!". The chat then collapses.
    m_player->Click(MESSAGE_LINE[0], MESSAGE_LINE[1]);
    m_player->Type(L"hello there");
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitStep("world: chat: !hello there -> 0")) << m_run.Log();

    // The state button opens it; the whisper tab: a name, Tab to the message, the message.
    m_player->Click(STATE_BUTTON[0], STATE_BUTTON[1]);
    m_player->Click(WHISPER_TAB[0], WHISPER_TAB[1]);
    m_player->Type(L"Ada Lind");
    m_player->Key(VK_TAB);
    m_player->Type(L"psst");
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitStep("world: chat: \"Ada Lind,psst -> 0")) << m_run.Log();

    // Other players speak: every channel's colour in the log.
    m_servers->ChatWorld();
    const WindowShot spoken = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        if (!shot.width)
            return std::nullopt;
        for (uint32_t color : CHANNEL_COLORS)
            if (CountTinted(shot, color) < 20)
                return std::nullopt;
        return true;
    });
    if (!spoken.width)
        QmSave(QmCapture(m_window), "build/chat-1-log-failed.png");
    ASSERT_TRUE(spoken.width) << m_run.Log();
    QmSave(spoken, "qm/main/tests/chat/chat-1-log.png", true);
    EXPECT_EQ(CountTinted(spoken, 0xff0000), 0u) << "a player's colour tag showed as a colour";

    // The last line is the whisper channel's: its sender's name, in the
    // whisper's name colour, at the left of the lowest line that has it.
    int nameX = -1, nameY = -1;
    for (unsigned y = LOG[3]; y-- > LOG[2] && nameY < 0;)
        for (unsigned x = LOG[0]; x < LOG[0] + 120 && nameX < 0; ++x)
            if (Tinted(spoken.Pixel(x, y), 0x80c0ff)) {
                nameX = (int)x + 4;
                nameY = (int)y;
            }
    ASSERT_GE(nameY, 0) << "no whisper sender in the log";
    m_player->Click((float)nameX, (float)nameY - 2);
    m_player->Type(L"hi");
    m_player->Key(VK_RETURN);
    bool whispered = false;
    for (const DWORD start = GetTickCount(); !whispered && GetTickCount() - start < QM_STEP_MS; Sleep(50))
        for (const std::string& seen : m_servers->Steps())
            whispered = whispered || seen.rfind("world: chat: \"Ivy", 0) == 0;
    EXPECT_TRUE(whispered) << m_run.Log();
}
