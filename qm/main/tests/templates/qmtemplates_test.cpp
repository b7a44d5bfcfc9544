// The build templates in the program against the stand-ins: the player posts
// a skill template's code as a chat link, "[name;code]"; the stand-in game
// server says the line back, the log shows the link, and a click on it opens
// the code window with the template's summary (its profession, attributes by
// rank and eight skills), its name and its code. Its apply button loads the
// template onto the character: the stand-in sees the attribute ranks and the
// skill bar (0x47, 0x10) and answers with the bar, which the HUD then shows in
// the template's order. Its save button opens the save window, which saves
// the template under a folder and name through the store. The deck builder's
// manage entry opens the manager, whose list's row shows the template's
// summary as its tip; the template is renamed in the rename dialog and then
// deleted. Last the standing figure shows its feat board: five ranked rows,
// the even ones banded; the second page is asked of the server, and the first
// again is answered from the minute's cache. A PvP character's equipment
// code, pasted the same way, is applied from its code window: its items are
// made (0x8c). The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// Profession 1, no secondary; attributes 3 at 12 and 0 at 8; the content's
// skills 8 down to 1 in bar slots 0 to 7 (its known code, as the codec's
// layout gives it).
const wchar_t CODE[] = L"QEgMwAICwBgBQBABwAgAQAARQ";
const unsigned SKILLS = 8;
// The content's icons: each skill's colour (skill 1 first).
const uint32_t ICONS[SKILLS] = {0xC83C28, 0x3C78D2, 0xDCBE32, 0x46AA50, 0x9646BE, 0xE68228, 0x28AAAA, 0xBEBEBE};

// The chat's message line and log (see the chat's test).
const float MESSAGE_LINE[2] = {220, 1000}, STATE_BUTTON[2] = {22, 766};
// The guild's tab, the second of six: its channel takes links (the first's does not).
const float GUILD_TAB[2] = {38 + 392.0f / 6 * 1.5f, 766};
const unsigned LOG[4] = {22, 430, 806, 984};
// The HUD bar: eight slots of 50 at (440, 954).
const unsigned BAR_LEFT = 440, BAR_TOP = 954, SLOT = 50;

// The link's brackets are drawn in the quest colour.
bool Green(uint32_t c) {
    return (c >> 8 & 255) > 110 && (c >> 16 & 255) < 40 && (c & 255) < 40;
}

// A summary: the template's eight icons in a row, 40 wide, skill 8 first,
// from fromX and above toY. Its upper left corner, or none.
std::optional<std::pair<unsigned, unsigned>> FindIcons(const WindowShot& shot, unsigned fromX = 300, unsigned toY = 900) {
    for (unsigned y = 100; y + 40 < shot.height && y < toY; y += 2)
        for (unsigned x = fromX; x + 8 * 40 < 1000; ++x) {
            bool all = true;
            for (unsigned i = 0; i < SKILLS && all; ++i)
                all = IconColour(shot.Pixel(x + i * 40 + 12, y + 12), ICONS[SKILLS - 1 - i]);
            if (all) {
                // Walk up and left to the icons' corner.
                unsigned top = y, left = x;
                while (top > 0 && IconColour(shot.Pixel(x + 12, top - 1), ICONS[SKILLS - 1]))
                    --top;
                while (left > 0 && IconColour(shot.Pixel(left - 1, y + 12), ICONS[SKILLS - 1]))
                    --left;
                return std::pair{left, top};
            }
        }
    return std::nullopt;
}

// The HUD bar shows the template's order: skill 8 in slot 0, skill 1 in slot 7.
bool BarLoaded(const WindowShot& shot) {
    for (unsigned i = 0; i < SKILLS; ++i)
        if (!IconColour(shot.Pixel(BAR_LEFT + i * SLOT + 12, BAR_TOP + 12), ICONS[SKILLS - 1 - i]))
            return false;
    return true;
}

// The deck builder (at the lower left) has its template menu's button at
// the left of its top row; the menu drops its entries below it, a line each:
// load, save, manage, code. The load window opens over the builder's lower
// part: its list's second row, its right edge and its load button.
const float DECK_MENU[2] = {42, 645}, DECK_LOAD[2] = {70, 677}, DECK_MANAGE[2] = {70, 718};
const unsigned MENU_FACE[2] = {36, 640};
// The manager opens at the lower left: its list's first two rows, and its
// buttons along its bottom; the rename dialog opens in the middle.
const float MANAGE_ROW_1[2] = {50, 742}, MANAGE_ROW_2[2] = {50, 756};
const float MANAGE_RENAME[2] = {197, 976}, MANAGE_DELETE[2] = {304, 976}, MANAGE_CLOSE[2] = {411, 976};
struct Area {
    unsigned x0, y0, x1, y1;
};
const Area RENAME_AREA = {460, 440, 820, 590};
unsigned Changed(const WindowShot& a, const WindowShot& b, const Area& area) {
    unsigned changed = 0;
    for (unsigned y = area.y0; y < area.y1 && y < a.height && y < b.height; ++y)
        for (unsigned x = area.x0; x < area.x1 && x < a.width && x < b.width; ++x)
            changed += a.Pixel(x, y) != b.Pixel(x, y);
    return changed;
}
// The feat board at the lower left: its page buttons, and the column left of
// the ranks where the even rows' faint band shows over the list's black.
const float FEAT_BEST[2] = {66, 565}, FEAT_WEEK[2] = {139, 565};
const unsigned FEAT_COLUMN = 40, FEAT_TOP = 600, FEAT_BOTTOM = 800;
// The first row, and a strip right of the board, left of where the player stands.
const float FEAT_FIRST_ROW[2] = {300, 622};
const Area BESIDE_BOARD = {450, 300, 560, 900};
unsigned Bands(const WindowShot& shot) {
    unsigned bands = 0;
    bool in = false;
    for (unsigned y = FEAT_TOP; y < FEAT_BOTTOM; ++y) {
        const uint32_t c = shot.Pixel(FEAT_COLUMN, y);
        const bool band = (c & 255) >= 0x18 && (c & 255) <= 0x40 && (c >> 8 & 255) >= 0x18 && (c >> 8 & 255) <= 0x40;
        bands += band && !in;
        in = band;
    }
    return bands;
}
// The equipment code window in the middle: its load button, second of four.
const float EQUIP_LOAD[2] = {589, 559};
const float LOAD_HEALER[2] = {55, 748}, LOAD_BUTTON[2] = {245, 972};
const unsigned LOAD_WINDOW_RIGHT = 410, LOAD_WINDOW_BOTTOM = 940;

class QmTemplates : public QmProgramTest {
protected:
    // Until the log holds the text that many times.
    bool WaitLogCount(const std::string& text, unsigned count) {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < QM_STEP_MS; Sleep(50)) {
            const std::string log = m_run.Log();
            unsigned seen = 0;
            for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
                ++seen;
            if (seen >= count)
                return true;
        }
        return false;
    }
    unsigned LogCount(const std::string& text) {
        const std::string log = m_run.Log();
        unsigned seen = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++seen;
        return seen;
    }
};

}  // namespace

TEST_F(QmTemplates, AChatLinkOpensTheCodeWindowWhoseApplyLoadsTheTemplate) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(m_run.WaitLog("Client: first frame presented", QM_STEP_MS));

    m_player->Click(GUILD_TAB[0], GUILD_TAB[1]);
    m_player->Click(MESSAGE_LINE[0], MESSAGE_LINE[1]);
    m_player->Type((std::wstring(L"[Healer;") + CODE + L"]").c_str());
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitStep(std::string("world: chat: @[Healer;QEgMwAICwBgBQBABwAgAQAARQ] -> 0"))) << m_run.Log();

    // Sending collapsed the chat; its state button opens it again. The line
    // comes back with the link: its brackets in green.
    m_player->Click(STATE_BUTTON[0], STATE_BUTTON[1]);
    unsigned linkX = 0, linkY = 0;
    const WindowShot linked = Wait("build/templates-0-link-failed.png", [&](const WindowShot& shot) {
        for (unsigned y = LOG[3]; y-- > LOG[2];)
            for (unsigned x = LOG[0]; x < LOG[1]; ++x)
                if (Green(shot.Pixel(x, y))) {
                    linkX = x;
                    linkY = y;
                    return true;
                }
        return false;
    });
    ASSERT_TRUE(linked.width) << m_run.Log();
    // Into the name, just right of the opening bracket.
    m_player->Click((float)linkX + 8, (float)linkY);

    std::optional<std::pair<unsigned, unsigned>> icons;
    const WindowShot code = Wait("build/templates-1-code-failed.png", [&](const WindowShot& shot) {
        icons = FindIcons(shot);
        return icons.has_value();
    });
    ASSERT_TRUE(code.width) << m_run.Log();
    QmSave(code, "qm/main/tests/templates/templates-1-code.png", true);
    // Above the icons the professions and the two attributes, in light text.
    unsigned text = 0;
    for (unsigned y = icons->second - 70; y < icons->second; ++y)
        for (unsigned x = icons->first; x < icons->first + 320; ++x) {
            const uint32_t c = code.Pixel(x, y);
            text += (c >> 16 & 255) > 180 && (c >> 8 & 255) > 180 && (c & 255) > 160;
        }
    EXPECT_GT(text, 100u) << "no professions or attributes above the skills";

    // The apply button: the second from the left of the row of four below
    // the name and code rows, which lie below the icons.
    const float applyX = (float)icons->first + 96, applyY = (float)icons->second + 40 + 91;
    m_player->Click(applyX, applyY);
    ASSERT_TRUE(WaitStep("world: template attributes 2")) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: template skills")) << m_run.Log();
    const WindowShot loaded = Wait("build/templates-2-loaded-failed.png", BarLoaded);
    ASSERT_TRUE(loaded.width) << m_run.Log();
    QmSave(loaded, "qm/main/tests/templates/templates-2-loaded.png", true);

    // Its save button, right of apply, opens the save window with the name
    // edit ready for a name with a folder.
    m_player->Click(applyX + 105, applyY);
    ASSERT_TRUE(m_run.WaitLog("Templates: the save window", QM_STEP_MS)) << m_run.Log();
    m_player->Type(L"Arena\\Healer");
    // The save window over the code window: its summary's icons in their row.
    const WindowShot naming = Wait("build/templates-3-save-failed.png", [](const WindowShot& shot) {
        return FindIcons(shot).has_value();
    });
    ASSERT_TRUE(naming.width) << m_run.Log();
    QmSave(naming, "qm/main/tests/templates/templates-3-save.png", true);
    // Enter saves it through the store under its folder, and the window goes.
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(m_run.WaitLog("Templates: saved \"Arena\\Healer\"", QM_STEP_MS)) << m_run.Log();

    // The code window closed, a click on the HUD bar opens the deck builder;
    // its template menu's load entry opens the load window.
    m_player->Click(applyX + 210, applyY);
    m_player->Click((float)BAR_LEFT + 25, (float)BAR_TOP + 25);
    ASSERT_TRUE(m_run.WaitLog("Templates: the storage menu of type 0 for agent 1", QM_STEP_MS)) << m_run.Log();
    // The menu's button opens its four entries (in an outpost load is offered).
    const WindowShot closedMenu = Wait("build/templates-9-menu-failed.png", [](const WindowShot& shot) {
        return Near(shot.Pixel(MENU_FACE[0], MENU_FACE[1]), 0x2A3C68, 12);
    });
    ASSERT_TRUE(closedMenu.width) << "the menu's button drawn" << m_run.Log();
    m_player->Click(DECK_MENU[0], DECK_MENU[1]);
    ASSERT_TRUE(m_run.WaitLog("Templates: the storage menu of type 0 for agent 1, 4 entries", QM_STEP_MS)) << m_run.Log();
    const WindowShot menu = Wait("build/templates-9-menu-failed.png", [](const WindowShot& shot) {
        return Near(shot.Pixel(MENU_FACE[0], MENU_FACE[1]), 0x4A6AA8, 12);
    });
    ASSERT_TRUE(menu.width) << "the open menu's button" << m_run.Log();
    QmSave(menu, "qm/main/tests/templates/templates-9-menu.png", true);
    m_player->Click(DECK_LOAD[0], DECK_LOAD[1]);
    ASSERT_TRUE(m_run.WaitLog("Templates: storage menu entry 1 for agent 1", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Templates: the load window of type 0", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Templates: the list of \"\\\" holds 1 entries", QM_STEP_MS)) << m_run.Log();
    m_player->DoubleClick(60, 734);
    ASSERT_TRUE(m_run.WaitLog("Templates: the list of \"\\Arena\" holds 2 entries", QM_STEP_MS)) << m_run.Log();
    // Below the parent entry, the template: selected, its summary shows its
    // eight skills, and load is lit.
    m_player->Click(LOAD_HEALER[0], LOAD_HEALER[1]);
    const WindowShot listed = Wait("build/templates-4-list-failed.png", [](const WindowShot& shot) {
        const auto at = FindIcons(shot, 0, LOAD_WINDOW_BOTTOM);
        return at && at->first < LOAD_WINDOW_RIGHT;
    });
    ASSERT_TRUE(listed.width) << m_run.Log();
    QmSave(listed, "qm/main/tests/templates/templates-4-list.png", true);
    m_player->Click(LOAD_BUTTON[0], LOAD_BUTTON[1]);
    ASSERT_TRUE(m_run.WaitLog("Templates: load of \"Healer\": text 50524", QM_STEP_MS)) << m_run.Log();

    // The storage menu's manage entry, left of load, opens the manager on
    // the skill page with the top folder's one folder.
    const std::string opened = "Templates: the storage menu of type 0 for agent 1, 4 entries";
    const unsigned openings = LogCount(opened);
    m_player->Click(DECK_MENU[0], DECK_MENU[1]);
    ASSERT_TRUE(WaitLogCount(opened, openings + 1)) << m_run.Log();
    m_player->Click(DECK_MANAGE[0], DECK_MANAGE[1]);
    ASSERT_TRUE(m_run.WaitLog("Templates: the manager on page 0", QM_STEP_MS)) << m_run.Log();
    m_player->DoubleClick(MANAGE_ROW_1[0], MANAGE_ROW_1[1]);
    ASSERT_TRUE(WaitLogCount("Templates: the list of \"\\Arena\" holds 2 entries", 2)) << m_run.Log();
    // The template below the parent entry, renamed in the rename dialog over the list.
    m_player->Click(MANAGE_ROW_2[0], MANAGE_ROW_2[1]);
    // Under the pointer the row's tip shows the template's summary.
    const WindowShot tip = Wait("build/templates-5-tip-failed.png", [](const WindowShot& shot) {
        return FindIcons(shot, 0, 1000).has_value();
    });
    ASSERT_TRUE(tip.width) << m_run.Log();
    QmSave(tip, "qm/main/tests/templates/templates-5-tip.png", true);
    const WindowShot before = QmCapture(m_window);
    m_player->Click(MANAGE_RENAME[0], MANAGE_RENAME[1]);
    ASSERT_TRUE(m_run.WaitLog("Templates: renaming \"Arena\\Healer\"", QM_STEP_MS)) << m_run.Log();
    m_player->Type(L"Mender");
    const WindowShot renaming = Wait("build/templates-6-rename-failed.png", [&](const WindowShot& shot) {
        return Changed(before, shot, RENAME_AREA) > 2000;
    });
    ASSERT_TRUE(renaming.width) << m_run.Log();
    QmSave(renaming, "qm/main/tests/templates/templates-6-rename.png", true);
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(m_run.WaitLog("Templates: rename of \"Healer\" to \"Arena\\Mender\": error 3", QM_STEP_MS))
        << m_run.Log();
    // The renamed template stands where the old one stood; deleted, the folder is empty.
    m_player->Click(MANAGE_ROW_2[0], MANAGE_ROW_2[1]);
    m_player->Click(MANAGE_DELETE[0], MANAGE_DELETE[1]);
    ASSERT_TRUE(m_run.WaitLog("Templates: delete of \"Mender\": error 3", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Templates: the list of \"\\Arena\" holds 1 entries", QM_STEP_MS)) << m_run.Log();
    m_player->Click(MANAGE_CLOSE[0], MANAGE_CLOSE[1]);

    // The standing figure shows its feat board: the first category's five
    // ranks, every other row banded from the first.
    m_servers->FeatBoardWorld();
    ASSERT_TRUE(WaitStep("world: feat board 3 category 0")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("FeatBoard: board 3, category 0 shows 5 entries", QM_STEP_MS)) << m_run.Log();
    const WindowShot board = Wait("build/templates-7-feat-failed.png", [](const WindowShot& shot) {
        return Bands(shot) == 3;
    });
    ASSERT_TRUE(board.width) << m_run.Log();
    QmSave(board, "qm/main/tests/templates/templates-7-feat.png", true);
    // Under the pointer the first row's detail tip opens beside the board.
    m_player->Move(FEAT_FIRST_ROW[0], FEAT_FIRST_ROW[1]);
    const WindowShot detail = Wait("build/templates-8-detail-failed.png", [&](const WindowShot& shot) {
        return Changed(board, shot, BESIDE_BOARD) > 1500;
    });
    ASSERT_TRUE(detail.width) << m_run.Log();
    QmSave(detail, "qm/main/tests/templates/templates-8-detail.png", true);
    // The second page is asked of the server; back on the first, the minute's
    // cache answers at once and the server is not asked again.
    m_player->Click(FEAT_WEEK[0], FEAT_WEEK[1]);
    ASSERT_TRUE(WaitStep("world: feat board 3 category 1")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("FeatBoard: board 3, category 1 shows 2 entries", QM_STEP_MS)) << m_run.Log();
    m_player->Click(FEAT_BEST[0], FEAT_BEST[1]);
    ASSERT_TRUE(WaitLogCount("FeatBoard: board 3, category 0 shows 5 entries", 2)) << m_run.Log();
    unsigned asked = 0;
    for (const std::string& step : m_servers->Steps())
        asked += step == "world: feat board 3 category 0";
    EXPECT_EQ(asked, 1u);
}

// An equipment template's code pasted by a PvP character: its code window
// applies it, and the stand-in sees the sword made with its upgrade and
// colour in the weapon slot (0x8c).
TEST_F(QmTemplates, AnEquipmentCodeIsAppliedToAPvpCharacter) {
    m_servers->PvpWorld();
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(WaitStep("world: pvp character")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("CharCli: player 7's flags 0x800", QM_STEP_MS)) << m_run.Log();

    m_player->Click(GUILD_TAB[0], GUILD_TAB[1]);
    m_player->Click(MESSAGE_LINE[0], MESSAGE_LINE[1]);
    m_player->Type(L"[Arena;REIAFgByc]");
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitStep("world: chat: @[Arena;REIAFgByc] -> 0")) << m_run.Log();
    m_player->Click(STATE_BUTTON[0], STATE_BUTTON[1]);
    unsigned linkX = 0, linkY = 0;
    const WindowShot linked = Wait("build/templates-9-link-failed.png", [&](const WindowShot& shot) {
        for (unsigned y = LOG[3]; y-- > LOG[2];)
            for (unsigned x = LOG[0]; x < LOG[1]; ++x)
                if (Green(shot.Pixel(x, y))) {
                    linkX = x;
                    linkY = y;
                    return true;
                }
        return false;
    });
    ASSERT_TRUE(linked.width) << m_run.Log();
    m_player->Click((float)linkX + 8, (float)linkY);
    // The code window in the middle, its load button lit: the template fits.
    const WindowShot code = Wait("build/templates-9-equipment-failed.png", [](const WindowShot& shot) {
        const uint32_t face = shot.Pixel((unsigned)EQUIP_LOAD[0] - 30, (unsigned)EQUIP_LOAD[1] + 3);
        return (face & 0xFF) > 100 && (face & 0xFF) > (face >> 16 & 0xFF) + 40;
    });
    ASSERT_TRUE(code.width) << m_run.Log();
    QmSave(code, "qm/main/tests/templates/templates-9-equipment.png", true);
    m_player->Move(EQUIP_LOAD[0], EQUIP_LOAD[1]);
    Sleep(300);
    m_player->Click(EQUIP_LOAD[0], EQUIP_LOAD[1]);
    if (!m_run.WaitLog("Templates: the code window applies 1 items", 3000)) {
        QmSave(QmCapture(m_window), "build/templates-9-clicked.png");
        m_player->Click(EQUIP_LOAD[0], EQUIP_LOAD[1]);
    }
    ASSERT_TRUE(m_run.WaitLog("Templates: the code window applies 1 items", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: pvp create 1 item 1 upgrades 1 0 0 colour 3 slot 0 last 255")) << m_run.Log();
}
