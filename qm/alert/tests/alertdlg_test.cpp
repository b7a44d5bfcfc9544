// The dialog base and its controls, drawn into the window's surface and
// driven by the window messages the system sends.
#include <vector>

#include "qm/alert/alertctl.h"
#include "qm/alert/tests/dlgtest.h"

namespace {

class CTestDlg : public CDlg {
public:
    void Command(unsigned id) override { m_commands.push_back(id); }
    std::vector<unsigned> m_commands;
};

enum : unsigned {
    ID_OPTION = 1,
    ID_DEFAULT = 2,
    ID_OTHER = 3,
    ID_BAR = 10,
    ID_PERCENT = 11,
    ID_PICTURE = 12,
};

const uint32_t PATTERN[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};

// One DXT1 block in three-colour mode: pixel 0 blue, pixel 1 red, the rest transparent.
const uint8_t PICTURE_BLOCK[8] = {0x1F, 0x00, 0x00, 0xF8, 0xF4, 0xFF, 0xFF, 0xFF};
const DlgPicture PICTURE = {4, 4, 8, PICTURE_BLOCK, 8};

struct DialogFixture : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(m_dlg.Create("Dialog test", 200, 120, true));
        CDlgCtl* const controls[] = {
            new CDlgPattern(0, {0, 0, 200, 120}, PATTERN),
            new CDlgPanel({0, 0, 40, 8}, 0x80FF0000),
            new CDlgBar(ID_BAR, {0, 10, 100, 14}, 0xFF00FF00),
            new CDlgPercentBar(ID_PERCENT, {0, 20, 104, 40}, 0xFF0000FF, 0xFFFFFFFF),
            new CDlgPicture(ID_PICTURE, 150, 0, PICTURE),
            new CDlgOption(ID_OPTION, {10, 50, 100, 66}, 0xFFC0C0C0, 0xFFFFFFFF, 0, "Option"),
            new CDlgButton(ID_DEFAULT, {110, 50, 190, 74}, 0xFFD4D0C8, 0xFF000000, DLG_CTL_DEFAULT, "Default"),
            new CDlgButton(ID_OTHER, {110, 80, 190, 104}, 0xFFD4D0C8, 0xFF000000, 0, "Other"),
            nullptr,
        };
        m_dlg.AddControls(controls);
        Paint();
    }
    void Paint() {
        m_dlg.Invalidate();
        m_dlg.Redraw();
        m_shot = m_surface.Last();
    }
    unsigned Focused() {
        for (unsigned i = 0; i < m_dlg.ControlCount(); ++i) {
            if (m_dlg.Control(i)->m_flags & DLG_CTL_FOCUSED)
                return m_dlg.Control(i)->m_id;
        }
        return 0;
    }
    unsigned Flags(unsigned id) { return m_dlg.Find(id)->m_flags; }

    DlgSurface m_surface;
    CTestDlg m_dlg;
    DlgShot m_shot;
};

TEST_F(DialogFixture, ControlsDrawKnownPixels) {
    ASSERT_EQ(m_shot.width, 200u);
    // Pattern rows in turn, where nothing covers them.
    EXPECT_EQ(m_shot.Pixel(60, 0), 0x102030u);
    EXPECT_EQ(m_shot.Pixel(60, 1), 0x405060u);
    EXPECT_EQ(m_shot.Pixel(60, 3), 0xA0B0C0u);
    EXPECT_EQ(m_shot.Pixel(60, 4), 0x102030u);
    // Half-transparent red over the first row: (s x a + d x (255 - a) + 128) / 255.
    EXPECT_EQ(m_shot.Pixel(5, 0), 0x881018u);
    // The picture: opaque texels, and the pattern where it is transparent.
    EXPECT_EQ(m_shot.Pixel(150, 0), 0x0000FFu);
    EXPECT_EQ(m_shot.Pixel(151, 0), 0xFF0000u);
    EXPECT_EQ(m_shot.Pixel(152, 0), 0x102030u);
    EXPECT_EQ(m_shot.Pixel(150, 1), 0x405060u);
}

TEST_F(DialogFixture, BarValuesAreCapped) {
    struct Case {
        unsigned bar;      // 0..4096
        unsigned percent;  // 0..100
        unsigned barPixels;
        unsigned percentPixels;
    };
    const Case cases[] = {{0, 0, 0, 0}, {2048, 33, 50, 33}, {4096, 100, 100, 100}, {5000, 150, 100, 100}};
    for (const Case& c : cases) {
        m_dlg.SetNumber(ID_BAR, c.bar);
        m_dlg.SetNumber(ID_PERCENT, c.percent);
        Paint();
        unsigned bar = 0, percent = 0;
        for (unsigned x = 0; x < 100; ++x)
            bar += m_shot.Pixel(x, 12) == 0x00FF00u;
        // Inside the 2-pixel frame, on a row the centred text does not reach.
        for (unsigned x = 2; x < 102; ++x)
            percent += m_shot.Pixel(x, 22) == 0x0000FFu;
        EXPECT_EQ(bar, c.barPixels) << c.bar;
        EXPECT_EQ(percent, c.percentPixels) << c.percent;
        EXPECT_EQ(m_shot.Pixel(0, 30), 0x0000FFu);  // the frame
    }
}

TEST_F(DialogFixture, FocusWalksTheTabStopsAndShowsTheDefault) {
    // The first tab stop takes the focus; it may be default, so it is drawn as default.
    EXPECT_EQ(Focused(), ID_OPTION);
    EXPECT_TRUE(Flags(ID_OPTION) & DLG_CTL_DRAWN_DEFAULT);
    EXPECT_FALSE(Flags(ID_DEFAULT) & DLG_CTL_DRAWN_DEFAULT);
    HWND window = m_dlg.GetWindow();
    const struct {
        UINT vk;
        unsigned focused;
    } steps[] = {{VK_TAB, ID_DEFAULT}, {VK_RIGHT, ID_OTHER}, {VK_DOWN, ID_OPTION}, {VK_UP, ID_OTHER},
                 {VK_LEFT, ID_DEFAULT}};
    for (const auto& step : steps) {
        DlgPostKey(window, step.vk);
        DlgPump();
        EXPECT_EQ(Focused(), step.focused) << step.vk;
    }
    // A pressed control holds the focus where it is.
    DlgPostKey(window, VK_RETURN, false);
    DlgPostKey(window, VK_TAB);
    DlgPump();
    EXPECT_EQ(Focused(), ID_DEFAULT);
    EXPECT_TRUE(Flags(ID_DEFAULT) & DLG_CTL_PRESSED);
    PostMessageA(window, WM_KEYUP, VK_RETURN, 0xC0000001 | MapVirtualKeyA(VK_RETURN, 0) << 16);
    DlgPump();
    EXPECT_EQ(m_dlg.m_commands, std::vector<unsigned>{ID_DEFAULT});
    EXPECT_FALSE(Flags(ID_DEFAULT) & DLG_CTL_PRESSED);
}

TEST_F(DialogFixture, SpaceAndReturnPressTheFocusedButton) {
    HWND window = m_dlg.GetWindow();
    DlgPostKey(window, VK_TAB);
    DlgPostKey(window, VK_TAB);
    DlgPostKey(window, VK_SPACE);
    DlgPump();
    DlgPostKey(window, VK_RETURN);
    DlgPump();
    EXPECT_EQ(m_dlg.m_commands, (std::vector<unsigned>{ID_OTHER, ID_OTHER}));
}

TEST_F(DialogFixture, ClicksReportOnlyWhenReleasedOverThePressedButton) {
    HWND window = m_dlg.GetWindow();
    // Released outside: nothing, and nothing stays pressed.
    DlgPostClick(window, 150, 60, false);
    DlgPostMove(window, 20, 110, MK_LBUTTON);
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(20, 110));
    DlgPump();
    EXPECT_TRUE(m_dlg.m_commands.empty());
    EXPECT_FALSE(Flags(ID_DEFAULT) & DLG_CTL_PRESSED);
    // Pressed and drawn sunken, then released over it.
    DlgPostClick(window, 150, 90, false);
    DlgPump();
    EXPECT_TRUE(Flags(ID_OTHER) & DLG_CTL_PRESSED);
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(150, 90));
    DlgPump();
    EXPECT_EQ(m_dlg.m_commands, std::vector<unsigned>{ID_OTHER});
    // Controls without an id report nothing.
    DlgPostClick(window, 60, 110);
    DlgPump();
    EXPECT_EQ(m_dlg.m_commands.size(), 1u);
}

TEST_F(DialogFixture, HoverMovesTheFocusAfterAWhile) {
    HWND window = m_dlg.GetWindow();
    DlgPostKey(window, VK_TAB);
    DlgPump();
    ASSERT_EQ(Focused(), ID_DEFAULT);
    DlgPostMove(window, 30, 58);
    DlgPump();
    EXPECT_TRUE(Flags(ID_OPTION) & DLG_CTL_HOVERED);
    EXPECT_EQ(Focused(), ID_DEFAULT);
    for (unsigned i = 0; i < 300 && Focused() != ID_OPTION; ++i) {
        Sleep(10);
        DlgPump();
    }
    EXPECT_EQ(Focused(), ID_OPTION);
    // Off every hovering control: the hover goes.
    DlgPostMove(window, 60, 110);
    DlgPump();
    EXPECT_FALSE(Flags(ID_OPTION) & DLG_CTL_HOVERED);
}

TEST_F(DialogFixture, PagesAreRebuiltAndTheCloseBoxClosesTheWindow) {
    m_dlg.RemoveAllControls();
    EXPECT_EQ(m_dlg.ControlCount(), 0u);
    EXPECT_EQ(m_dlg.Find(ID_OPTION), nullptr);
    EXPECT_TRUE(m_dlg.IsOpen());
    PostMessageA(m_dlg.GetWindow(), WM_CLOSE, 0, 0);
    DlgPump();
    EXPECT_FALSE(m_dlg.IsOpen());
    EXPECT_EQ(OsWindowPump(false), 0);
}

TEST(DialogDeath, SettingAMissingControlStops) {
    EXPECT_EXIT(
        {
            CTestDlg dlg;
            dlg.Create("Dialog test", 40, 40, false);
            dlg.SetNumber(99, 1);
        },
        testing::ExitedWithCode(1), "control");
}

}  // namespace
