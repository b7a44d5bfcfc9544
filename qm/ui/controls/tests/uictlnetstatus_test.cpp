// The network status light's colour by latency and its tip's parts; the
// light on a frame: its image each second by the latency, and the download
// icon while the download module is busy and three seconds after.
#include <gtest/gtest.h>

#include <string>

#include "engine/controls/tests/ctltest.h"
#include "engine/text/text.h"
#include "qm/download/dnfctest.h"
#include "qm/download/download.h"
#include "qm/download/tests/dnfakecli.h"
#include "qm/ui/controls/uictlnetstatus.h"

namespace {

// The answer is the index of the light: 0 below 250, 1 from 250, 2 from 750, and 3 for none. The
// pairs on either side of each limit pin it down.
TEST(UiNetStatus, LightByLatency) {
    EXPECT_EQ(UiNetStatusLight(0, 0), 3u);  // no round trip yet: no light
    EXPECT_EQ(UiNetStatusLight(249, 0), 0u);
    EXPECT_EQ(UiNetStatusLight(250, 100), 1u);
    EXPECT_EQ(UiNetStatusLight(749, 0), 1u);
    EXPECT_EQ(UiNetStatusLight(750, 0), 2u);
    EXPECT_EQ(UiNetStatusLight(0, 300), 0u);  // only the average: the current one is 0
}

// Gives the numbers the parameter ids 1, 2 and so on. The array starts zeroed, so up to three
// numbers leave an empty entry that ends the list.
std::wstring Numbers(unsigned id, std::initializer_list<unsigned> numbers) {
    TextParam params[4] = {};
    unsigned i = 0;
    for (unsigned n : numbers) {
        params[i] = {i + 1, n};
        ++i;
    }
    return TextEncodeParams(id, params);
}

std::wstring Joined(std::initializer_list<std::wstring> parts) {
    std::wstring text;
    // Text 2 goes in twice between two parts, and never before the first, since an empty text
    // simply takes the part.
    for (const std::wstring& part : parts)
        text = text.empty() ? part : std::wstring(TextConcatCoded(TextConcatId(TextConcatId(text.c_str(), 2), 2),
                                                                  part.c_str()));
    return text;
}

TEST(UiNetStatus, TipPartsJoinedByBlankLines) {
    EXPECT_EQ(std::wstring(UiNetStatusTipText(60, 0, 0, nullptr, 0)), Numbers(47357, {60}));
    EXPECT_EQ(std::wstring(UiNetStatusTipText(60, 120, 90, nullptr, 0)),
              Joined({Numbers(47357, {60}), Numbers(47339, {120, 90})}));
    // Below 1,024,000 bytes in KB; from there in units of 1000 KB with one decimal.
    EXPECT_EQ(std::wstring(UiNetStatusTipText(30, 0, 0, nullptr, 1023999)),
              Joined({Numbers(47357, {30}), Numbers(47336, {999})}));
    // 2,048,000 / 1,024,000 is exactly 2, passed as the whole part 2 and the decimal 0.
    EXPECT_EQ(std::wstring(UiNetStatusTipText(30, 0, 0, nullptr, 2048000)),
              Joined({Numbers(47357, {30}), Numbers(47337, {2, 0})}));
    NetAddress server = {};
    AddrFromString(&server, L"10.1.2.3", 6112);
    // The address goes in as parameter 7, in text form and without its port.
    const TextParam literal[2] = {{7, 0, L"10.1.2.3"}, {}};
    EXPECT_EQ(std::wstring(UiNetStatusTipText(30, 0, 0, &server, 0)),
              Joined({Numbers(47357, {30}), std::wstring(TextEncodeParams(47338, literal))}));
}

// The latency hook captures nothing, so the tests hand it their values through these globals.
unsigned g_current, g_average;

class UiNetStatusFrame : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // The fake client works on the object behind this pointer, so it is set before the
        // download module gets the client.
        s_fake = &m_fake;
        DownloadTestSetFileCli(&FAKE_FILE_CLI);
        DownloadEnable(1);
        g_current = g_average = 0;
        UiNetStatusHooks hooks = {};
        hooks.getLatency = [](unsigned* current, unsigned* average) {
            *current = g_current;
            *average = g_average;
        };
        UiNetStatusSetHooks(&hooks);
    }
    void TearDown() override {
        UiNetStatusEnable(false);
        UiNetStatusSetHooks(nullptr);
        // Reports a finished transfer and lets the module take note of it, so that no download is
        // left over for the next test. Only then are the module and its client switched off, and
        // the fake is let go last.
        m_fake.state = FILECLI_STATE_COMPLETE;
        m_fake.progress = {};
        DownloadProgressUpdate();
        DownloadEnable(0);
        DownloadTestSetFileCli(nullptr);
        s_fake = nullptr;
        ControlTest::TearDown();
    }
    FakeFileCli m_fake;
};

TEST_F(UiNetStatusFrame, LightFollowsTheLatencyEachSecond) {
    const FrameId light = Make(UiNetStatusProc, {10, 10}, {16, 16});
    EXPECT_FLOAT_EQ(FrameMeasure(light, {100, 100}).x, 16);
    Render();
    EXPECT_TRUE(Layer(light, 0).empty());  // no round trip yet
    EXPECT_TRUE(FrameHasTip(light));       // the frame rate
    // Either latency is enough to light the image: with 0 and 40 one is drawn, and only two zeros
    // leave the layer empty.
    const struct {
        unsigned current, average;
        size_t images;
    } cases[] = {{300, 200, 1}, {0, 0, 0}, {100, 0, 1}, {0, 40, 1}, {800, 800, 1}};
    for (const auto& c : cases) {
        g_current = c.current;
        g_average = c.average;
        Render();
        // The light takes up the new latency when its second is over; the render after it draws
        // the result.
        FrameTimersAdvance(1.0f);
        Render();
        EXPECT_EQ(Layer(light, 0).size(), c.images) << c.current << " " << c.average;
    }
}

TEST_F(UiNetStatusFrame, DownloadIconWhileBusyAndThreeSecondsAfter) {
    // Switched on before the light is made, so the icon can answer to the download that follows.
    UiNetStatusEnable(true);
    const FrameId light = Make(UiNetStatusProc, {10, 10}, {16, 16});
    const FrameId icon = FrameGetChild(light, 0);
    ASSERT_TRUE(icon);
    Render();
    EXPECT_FALSE(FrameIsShown(icon));
    m_fake.state = FILECLI_STATE_CONNECTED;
    // One file in all and none finished: the request below makes the module busy.
    m_fake.progress.totalFileCount = 1;
    const unsigned ids[] = {42};
    DownloadRequest(1, ids, 0);
    ASSERT_TRUE(DownloadIsBusy());
    Render(16);
    EXPECT_TRUE(FrameIsShown(icon));
    m_fake.progress.downloadIndex = 1;  // all in: no longer busy
    m_fake.progress.totalBytes = 4096;
    Render(16);
    EXPECT_FALSE(DownloadIsBusy());
    EXPECT_TRUE(FrameIsShown(icon));
    // Two seconds after the last news the icon still shows; the next 1.5 s bring the total to 3.5
    // s, past the three.
    Render(2000);
    EXPECT_TRUE(FrameIsShown(icon));
    Render(1500);  // three seconds without news
    EXPECT_FALSE(FrameIsShown(icon));
    // Switched off, a busy download shows nothing.
    UiNetStatusEnable(false);
    DownloadRequest(1, ids, 0);
    Render(16);
    EXPECT_FALSE(FrameIsShown(icon));
}

}  // namespace
