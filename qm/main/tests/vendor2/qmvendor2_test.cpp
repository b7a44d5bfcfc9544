// The skill trainer in the program against the stand-ins: the
// standing figure offers its skills as a trainer, the vendor window opens
// with the trainer's page (3 skill points of 5, so the next skill costs 70);
// the skill not yet owned (Mending Word, green) is chosen and learned, the
// stand-in noting the request and adding it to the owned skills, and the
// page greys it. The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The trainer's page at the lower left: Mending Word's row in its list (the
// icon's corner, the name) and the Learn button.
const unsigned MENDING_CORNER[2] = {36, 665};
const float MENDING_NAME[2] = {84, 671}, LEARN_BUTTON[2] = {70, 995};


using QmVendor2 = QmProgramTest;

}  // namespace

TEST_F(QmVendor2, ASkillIsLearnedFromTheTrainer) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->TrainerWorld();
    ASSERT_TRUE(WaitStep("world: trainer offered")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: trainer page with 3 skills", QM_STEP_MS)) << m_run.Log();
    const WindowShot open = Wait("build/vendor2-1-trainer-failed.png", [](const WindowShot& s) {
        return MendingGreen(s.Pixel(MENDING_CORNER[0], MENDING_CORNER[1]));
    });
    ASSERT_TRUE(open.width) << m_run.Log();
    m_player->Click(MENDING_NAME[0], MENDING_NAME[1]);
    m_player->Click(LEARN_BUTTON[0], LEARN_BUTTON[1]);
    ASSERT_TRUE(m_run.WaitLog("Vendor: learn skill 4 for 70", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: trainer learn 4")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: skill 4 learned", QM_STEP_MS)) << m_run.Log();
    // Owned now, the entry is greyed.
    const WindowShot learned = Wait("build/vendor2-2-learned-failed.png", [](const WindowShot& s) {
        return !MendingGreen(s.Pixel(MENDING_CORNER[0], MENDING_CORNER[1]));
    });
    ASSERT_TRUE(learned.width) << m_run.Log();
    QmSave(learned, "qm/main/tests/vendor2/vendor2-1-trainer.png", true);
}
