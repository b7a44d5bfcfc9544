// The PvP equipment window in the program against the stand-ins: the player,
// made a PvP character by the stand-in game server, opens it with its key.
// On the blades page it picks the sparring sword, the first upgrade of the
// first category (the third category's only upgrade is locked and greyed)
// and the third colour, and creates the sword into its weapon slot; then,
// the slot choice unchecked, a second one into the inventory. Then the hero
// Talia is picked in the roster: the item goes into her slot, with the colour
// the other pages took. The stand-in sees each creation (0x8c) and sends the
// record again (0x418). The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The window at the lower left: the roster's tiles, the page tabs, the lists
// of the blades page, the colour swatches, the slot choice and Create.
const float TALIA_TILE[2] = {82, 519}, BLADES_TAB[2] = {101, 569};
const float SWORD_ROW[2] = {63, 646}, KEEN_EDGE_ROW[2] = {400, 668}, THIRD_SWATCH[2] = {72, 951};
const float EQUIP_CHECK[2] = {31, 988}, CREATE[2] = {548, 988};
// The item list's rows, the first upgrade list's rows and the locked
// upgrade's rows (lower left).
const unsigned ITEM_LIST[4] = {30, 635, 300, 670}, UPGRADE_LIST[4] = {330, 635, 600, 690},
               LOCKED_LIST[4] = {30, 825, 300, 860};

// The rows' names (0xFFEAB8) and, greyed, the locked upgrade's (0xB4B4B4).
bool Name(uint32_t c) {
    return Near(c, 0xFFEAB8, 40);
}
bool Grey(uint32_t c) {
    return Near(c, 0xB4B4B4, 30) || Near(c, 0xA0A0A0, 30);
}
unsigned Count(const WindowShot& s, const unsigned area[4], bool (*pass)(uint32_t)) {
    return BoxOf(area, [&](unsigned x, unsigned y) { return pass(s.Pixel(x, y)); }).count;
}

class QmPvpEquip : public QmProgramTest {
protected:
    // The steps the stand-in saw that begin so.
    bool SawStep(const std::string& start) {
        for (const DWORD t = GetTickCount(); GetTickCount() - t < QM_STEP_MS; Sleep(50))
            for (const std::string& seen : m_servers->Steps())
                if (seen.rfind(start, 0) == 0)
                    return true;
        return false;
    }
};

}  // namespace

TEST_F(QmPvpEquip, ItemsAreMadeForTheCharacterAndAHero) {
    m_servers->PvpWorld();
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(WaitStep("world: pvp character")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("CharCli: player 7's flags 0x800", QM_STEP_MS)) << m_run.Log();
    m_player->Key('J');
    ASSERT_TRUE(m_run.WaitLog("PvpItemCreate: open for agent 1", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(SawStep("world: pvp equipment ")) << m_run.Log();

    m_player->Click(BLADES_TAB[0], BLADES_TAB[1]);
    ASSERT_TRUE(m_run.WaitLog("PvpItemList: items of page 1, type 46: 1 rows", QM_STEP_MS)) << m_run.Log();
    m_player->Click(SWORD_ROW[0], SWORD_ROW[1]);
    ASSERT_TRUE(m_run.WaitLog("PvpItemList: upgrades of page 1, type 2: 1 rows", QM_STEP_MS)) << m_run.Log();
    m_player->Click(KEEN_EDGE_ROW[0], KEEN_EDGE_ROW[1]);
    m_player->Click(THIRD_SWATCH[0], THIRD_SWATCH[1]);
    const WindowShot chosen = Wait("build/pvpequip-1-failed.png", [](const WindowShot& s) {
        return Count(s, ITEM_LIST, Name) > 20 && Count(s, UPGRADE_LIST, Name) > 20 && Count(s, LOCKED_LIST, Grey) > 20 &&
               Count(s, LOCKED_LIST, Name) == 0;
    });
    ASSERT_TRUE(chosen.width) << m_run.Log();
    QmSave(chosen, "qm/main/tests/pvpequip/pvpequip-1-character.png", true);

    // Into the weapon slot, then into the inventory.
    m_player->Click(CREATE[0], CREATE[1]);
    ASSERT_TRUE(m_run.WaitLog("PvpItemCreate: item 1 with 1 upgrades, colour 3, into slot 0 for agent 1", QM_STEP_MS))
        << m_run.Log();
    ASSERT_TRUE(SawStep("world: pvp create 1 item 1 upgrades 1 0 0 colour 3 slot 0 last 0")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("PvpItemCreate: record", QM_STEP_MS)) << m_run.Log();
    m_player->Click(EQUIP_CHECK[0], EQUIP_CHECK[1]);
    Sleep(500);
    m_player->Click(CREATE[0], CREATE[1]);
    ASSERT_TRUE(SawStep("world: pvp create 1 item 1 upgrades 1 0 0 colour 3 slot 9 last 255")) << m_run.Log();

    // Talia: her record is asked for; the blades page of a hero has its colour too.
    m_player->Click(TALIA_TILE[0], TALIA_TILE[1]);
    ASSERT_TRUE(m_run.WaitLog("PvpItemCreate: agent 12", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(SawStep("world: pvp equipment 12")) << m_run.Log();
    m_player->Click(BLADES_TAB[0], BLADES_TAB[1]);
    ASSERT_TRUE(m_run.WaitLog("PvpItemList: items of page 1, type 46: 1 rows", QM_STEP_MS)) << m_run.Log();
    m_player->Click(SWORD_ROW[0], SWORD_ROW[1]);
    const WindowShot hero = Wait("build/pvpequip-2-failed.png", [](const WindowShot& s) {
        return Count(s, ITEM_LIST, Name) > 20 && Count(s, UPGRADE_LIST, Name) > 20;
    });
    ASSERT_TRUE(hero.width) << m_run.Log();
    QmSave(hero, "qm/main/tests/pvpequip/pvpequip-2-hero.png", true);
    m_player->Click(CREATE[0], CREATE[1]);
    ASSERT_TRUE(SawStep("world: pvp create 12 item 1 upgrades 0 0 0 colour 3 slot 0 last 0")) << m_run.Log();
}
