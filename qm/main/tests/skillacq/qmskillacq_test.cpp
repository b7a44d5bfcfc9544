// Skill acquisition in the program against the stand-ins: offers the client
// must refuse (a capture without bosses, a tome of a profession past the
// table) leave a log line and open nothing; a capture offer from the
// standing figure opens its dialog, whose capture of the skill not yet owned
// reaches the stand-in, which offers to place it; the place dialog puts it
// into the chosen slot of the bar; a tome's use opens its dialog, which
// lists the account's unlocked skills of its kind, and learning the one not
// owned reaches the stand-in (0x73) and closes it. The pictures are kept
// beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"
#include "tools/standin/servers/siskillacq.h"

namespace {

const unsigned BAR_LEFT = 440, BAR_TOP = 954, SLOT = 50;
// The capture dialog in the middle of the window: the offered skill not yet
// owned (Mending Word, green) in its list, and its Capture button.
const float MENDING_ICON[2] = {506, 488}, CAPTURE_BUTTON[2] = {650, 685};
// The place dialog: the first of its eight slots, the step between slots,
// and Equip.
const float PLACE_SLOT0[2] = {499, 532}, PLACE_STEP = 44, EQUIP_BUTTON[2] = {675, 631};
// The tome dialog at the lower left of the window, where its place is kept.
const unsigned TOME_AREA[4] = {0, 560, 410, 1000};
// Its rows from the list's top, by name: Iron Will second; the Learn button
// at its bottom, left of Cancel.
const float TOME_IRON_WILL[2] = {90, 684}, TOME_LEARN[2] = {258, 978};
const unsigned TOME_LEARN_FACE[2] = {230, 978};

using QmSkillAcq = QmProgramTest;

}  // namespace

TEST_F(QmSkillAcq, ACaptureAndItsPlacingCompleteTheirRoundTrips) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(WaitStep("world: entered")) << m_run.Log();
    const WindowShot outpost = Wait("build/skillacq-0-failed.png", [](const WindowShot& shot) {
        return !Near(shot.Pixel(BAR_LEFT + 12, BAR_TOP + 12), 0, 20);
    });
    ASSERT_TRUE(outpost.width) << m_run.Log();

    // Offers the client refuses: each a log line, no dialog.
    m_servers->SkillOfferWorld(standin::SKILL_OFFER_CAPTURE_NO_BOSS | standin::SKILL_OFFER_TOME_BAD);
    ASSERT_TRUE(m_run.WaitLog("CharCli: a capture offer of 0 bosses and 1 skills refused", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("ItemCli: tome 901 of profession 11 (elite 0) refused", QM_STEP_MS)) << m_run.Log();

    // The capture: the skill not yet owned chosen in the list, then Capture.
    m_servers->SkillOfferWorld(standin::SKILL_OFFER_CAPTURE);
    const WindowShot capture = Wait("build/skillacq-1-capture-failed.png", [](const WindowShot& shot) {
        return MendingGreen(shot.Pixel(MENDING_ICON[0] - 6, MENDING_ICON[1] - 6));
    });
    ASSERT_TRUE(capture.width) << m_run.Log();
    QmSave(capture, "qm/main/tests/skillacq/skillacq-1-capture.png", true);
    m_player->Click(MENDING_ICON[0] + 60, MENDING_ICON[1]);
    m_player->Click(CAPTURE_BUTTON[0], CAPTURE_BUTTON[1]);
    ASSERT_TRUE(WaitStep("world: skill capture 4")) << m_run.Log();

    // The place dialog the stand-in then offers, with the bar's eight
    // skills: the third slot chosen, then Equip; the bar the stand-in sends
    // back has the new skill there.
    const WindowShot place = Wait("build/skillacq-2-place-failed.png", [](const WindowShot& shot) {
        return MendingGreen(shot.Pixel(PLACE_SLOT0[0] + 3 * PLACE_STEP - 12, PLACE_SLOT0[1] - 12));
    });
    ASSERT_TRUE(place.width) << m_run.Log();
    QmSave(place, "qm/main/tests/skillacq/skillacq-2-place.png", true);
    m_player->Click(PLACE_SLOT0[0] + 2 * PLACE_STEP, PLACE_SLOT0[1]);
    // The chosen slot marked, the new skill's icon directly above it.
    const WindowShot marked = Wait("build/skillacq-2-marked-failed.png", [](const WindowShot& shot) {
        return MendingGreen(shot.Pixel(PLACE_SLOT0[0] + 2 * PLACE_STEP - 12, PLACE_SLOT0[1] - 42 - 12));
    });
    ASSERT_TRUE(marked.width) << m_run.Log();
    QmSave(marked, "qm/main/tests/skillacq/skillacq-2-marked.png", true);
    m_player->Click(EQUIP_BUTTON[0], EQUIP_BUTTON[1]);
    ASSERT_TRUE(WaitStep("world: skill place 2")) << m_run.Log();
    const WindowShot placed = Wait("build/skillacq-3-placed-failed.png", [](const WindowShot& shot) {
        const unsigned y = BAR_TOP + 12, third = BAR_LEFT + 2 * SLOT + 12, fourth = BAR_LEFT + 3 * SLOT + 12;
        return Near(shot.Pixel(third, y), shot.Pixel(fourth, y), 8);
    });
    ASSERT_TRUE(placed.width) << "the bar's third slot shows the new skill" << m_run.Log();
    QmSave(placed, "qm/main/tests/skillacq/skillacq-3-placed.png", true);

    // A tome of no profession opens its dialog at the lower left (it stopped
    // the program as its class was first made), listing the account's
    // unlocked skills of that kind (Frost Lance is another profession's):
    // the six owned, which cannot be learned, and Iron Will.
    m_servers->SkillOfferWorld(standin::SKILL_OFFER_TOME);
    ASSERT_TRUE(m_run.WaitLog("SkillTome: tome 901 offers 7 skills, 1 to learn", QM_STEP_MS)) << m_run.Log();
    const WindowShot tome = Wait("build/skillacq-4-tome-failed.png", [&](const WindowShot& shot) {
        unsigned changed = 0;
        for (unsigned y = TOME_AREA[1]; y < TOME_AREA[3]; y += 2)
            for (unsigned x = TOME_AREA[0]; x < TOME_AREA[2]; x += 2)
                changed += !Near(shot.Pixel(x, y), placed.Pixel(x, y), 24);
        return changed > 10000;
    });
    ASSERT_TRUE(tome.width) << m_run.Log();
    QmSave(tome, "qm/main/tests/skillacq/skillacq-4-tome.png", true);
    // Iron Will chosen lights Learn, which teaches it (item message 0x73)
    // and closes the dialog.
    m_player->Click(TOME_IRON_WILL[0], TOME_IRON_WILL[1]);
    const WindowShot chosen = Wait("build/skillacq-5-tome-chosen-failed.png", [&](const WindowShot& shot) {
        return Drawn(shot.Pixel(TOME_LEARN_FACE[0], TOME_LEARN_FACE[1]), tome.Pixel(TOME_LEARN_FACE[0], TOME_LEARN_FACE[1]));
    });
    ASSERT_TRUE(chosen.width) << m_run.Log();
    QmSave(chosen, "qm/main/tests/skillacq/skillacq-5-tome-chosen.png", true);
    m_player->Click(TOME_LEARN[0], TOME_LEARN[1]);
    ASSERT_TRUE(WaitStep("world: tome 901 skill 8")) << m_run.Log();
    const WindowShot learned = Wait("build/skillacq-6-learned-failed.png", [&](const WindowShot& shot) {
        return Near(shot.Pixel(TOME_LEARN_FACE[0], TOME_LEARN_FACE[1]), placed.Pixel(TOME_LEARN_FACE[0], TOME_LEARN_FACE[1]), 24);
    });
    ASSERT_TRUE(learned.width) << "the dialog closed" << m_run.Log();
    EXPECT_EQ(m_run.Log().find("Assertion failed"), std::string::npos) << m_run.Log();
}
