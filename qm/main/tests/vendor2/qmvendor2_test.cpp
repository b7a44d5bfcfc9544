// The skill trainer in the program against the stand-ins: the
// standing figure offers its skills as a trainer, the vendor window opens
// with the trainer's page (3 skill points of 5, so the next skill costs 70);
// the skill not yet owned (Mending Word, green) is chosen and learned, the
// stand-in noting the request and adding it to the owned skills, and the
// page greys it. Then the unlock services, one conversation each: a hero
// is unlocked for points (the hero past the table dropped), a skill of
// another profession is unlocked (the account's features summed up
// below the list), and the account name is chosen among the characters'
// names, retyped to confirm; last, a component is unlocked for points from
// the components of item type 0 (those of 27 first, in a group without a
// header; the sword the server lists among them skipped), and takes the
// unlocked rune's place, still chosen; another profession's group opened,
// a double click on its rune asks for it, refused. The pictures are kept
// beside this test.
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
// The unlock pages: the first hero's row and Unlock; the second profession
// button, a skill of its list and Unlock; the name page's Set, the
// confirmation's edit and Accept.
const float HERO_ROW[2] = {60, 667}, UNLOCK_BUTTON[2] = {240, 995};
const unsigned SKILL_CORNER[2] = {36, 654};
const float PROFESSION_2[2] = {82, 554}, SKILL_ROW[2] = {84, 660}, SKILL_UNLOCK[2] = {300, 995};
// A point of the skill list's black box, right of the narrower pages.
const unsigned SKILL_LIST[2] = {440, 700};

const float SET_BUTTON[2] = {240, 995}, CONFIRM_EDIT[2] = {653, 482}, CONFIRM_ACCEPT[2] = {598, 526};
// The confirmation in the middle of the window: a point of its dark
// background and its edit, whose typed text is light.
const unsigned CONFIRM_INSIDE[2] = {500, 565}, EDIT_X0 = 535, EDIT_X1 = 775, EDIT_Y0 = 474, EDIT_Y1 = 490;
bool Shadowed(uint32_t p) {
    return (p >> 16 & 0xFF) < 70 && (p >> 8 & 0xFF) < 70 && (p & 0xFF) < 100;
}
// The pages' left part, where a price beyond the points shows in the warning colour.
const unsigned PAGE_RIGHT = 420, PAGE_TOP = 540;
unsigned WarningPixels(const WindowShot& s) {
    unsigned n = 0;
    for (unsigned y = PAGE_TOP; y < s.height; ++y)
        for (unsigned x = 0; x < PAGE_RIGHT; ++x) {
            const uint32_t p = s.Pixel(x, y);
            n += (p >> 16 & 0xFF) > 180 && (p >> 8 & 0xFF) < 120 && (p & 0xFF) < 110;
        }
    return n;
}


// The world moves behind the pages, so their pictures need not settle: the
// first capture the look accepts, within a step's time (saved to failed when none).
template <class Look>
WindowShot Until(HWND window, const char failed[], Look look) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < QM_STEP_MS; Sleep(100)) {
        const WindowShot shot = QmCapture(window);
        if (shot.width && look(shot))
            return shot;
    }
    QmSave(QmCapture(window), failed);
    return {};
}

// How many pixels of the pages' part differ between two pictures.
unsigned PageChange(const WindowShot& a, const WindowShot& b) {
    unsigned n = 0;
    for (unsigned y = PAGE_TOP; y < a.height && y < b.height; ++y)
        for (unsigned x = 0; x < PAGE_RIGHT; ++x)
            n += a.Pixel(x, y) != b.Pixel(x, y);
    return n;
}
const unsigned CHANGED = 200;

// The item unlock page: the filters (type 0 first, then 27) in a row under
// the points, the own profession's rune in the second group, Unlock.
const float FILTER_0[2] = {30, 554}, FILTER_27[2] = {66, 554}, RUNE_ROW[2] = {100, 696}, ITEM_UNLOCK[2] = {300, 995};
// The third group's header (profession 3, closed at first) and, opened, its entry's row and icon.
const float STORMS_HEADER[2] = {100, 734}, STORMS_ROW[2] = {120, 770};
const unsigned STORMS_ICON[2] = {34, 770};
// The refusal's box over the world above the player's character: a point of its text's dark field.
const unsigned BOX_INSIDE[2] = {600, 500};
// The first filter's 32 x 32 (its tick while checked is green), the unlocked tag right of the rune's row.
const unsigned FILTER_BOX[4] = {14, 538, 46, 570}, TAG_X0 = 350, TAG_X1 = 458, TAG_Y0 = 680, TAG_Y1 = 712;
bool FirstChecked(const WindowShot& s) {
    return BoxOf(FILTER_BOX, [&](unsigned x, unsigned y) {
               const uint32_t p = s.Pixel(x, y);
               return G(p) > 180 && R(p) < 120 && B(p) < 130;
           }).count > 6;
}
unsigned TagPixels(const WindowShot& s) {
    unsigned n = 0;
    for (unsigned y = TAG_Y0; y < TAG_Y1 && y < s.height; ++y)
        for (unsigned x = TAG_X0; x < TAG_X1 && x < s.width; ++x) {
            const uint32_t p = s.Pixel(x, y);
            n += (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 180 && (p & 0xFF) > 120 && (p & 0xFF) < 215;
        }
    return n;
}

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

    m_servers->UnlockWorld(1);
    ASSERT_TRUE(WaitStep("world: unlock heroes offered")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("CharCli: hero offer dropped: hero 38 of profession 1", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: hero 30 offered for 2000", QM_STEP_MS)) << m_run.Log();
    const WindowShot heroes = Until(m_window, "build/vendor2-2-heroes-failed.png", [](const WindowShot& s) {
        return WarningPixels(s) > 10;
    });
    ASSERT_TRUE(heroes.width) << m_run.Log();
    m_player->Click(HERO_ROW[0], HERO_ROW[1]);
    ASSERT_TRUE(m_run.WaitLog("Vendor: hero 1 chosen", QM_STEP_MS)) << m_run.Log();
    // The hero's description under the list once chosen.
    const WindowShot chosen = Until(m_window, "build/vendor2-2-chosen-failed.png",
                                    [&](const WindowShot& s) { return PageChange(s, heroes) > CHANGED; });
    ASSERT_TRUE(chosen.width) << m_run.Log();
    m_player->Click(UNLOCK_BUTTON[0], UNLOCK_BUTTON[1]);
    ASSERT_TRUE(WaitStep("world: unlock hero 1")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: hero 1 unlocked", QM_STEP_MS)) << m_run.Log();
    // Its price turns into the unlocked mark, the points fall to 500.
    const WindowShot hero = Until(m_window, "build/vendor2-2-hero-failed.png",
                                  [&](const WindowShot& s) { return PageChange(s, chosen) > CHANGED; });
    ASSERT_TRUE(hero.width) << m_run.Log();
    QmSave(hero, "qm/main/tests/vendor2/vendor2-2-hero.png", true);

    m_servers->UnlockWorld(2);
    ASSERT_TRUE(WaitStep("world: unlock skills offered")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: skill unlock page", QM_STEP_MS)) << m_run.Log();
    const WindowShot skills = Until(m_window, "build/vendor2-3-open-failed.png",
                                    [&](const WindowShot& s) { return Dark(s.Pixel(SKILL_LIST[0], SKILL_LIST[1])); });
    ASSERT_TRUE(skills.width) << m_run.Log();
    QmSave(skills, "build/vendor2-3-open.png");
    m_player->Click(PROFESSION_2[0], PROFESSION_2[1]);
    const bool asked = WaitStep("world: unlock skills of 2");
    if (!asked)
        QmSave(QmCapture(m_window), "build/vendor2-3-ask-failed.png");
    ASSERT_TRUE(asked) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("CharCli: skill unlock list 1 dropped: a skill past the table", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: 1 skills unlocked, 2 to unlock", QM_STEP_MS)) << m_run.Log();
    // Rows in the list's black box.
    const WindowShot listed = Until(m_window, "build/vendor2-3-listed-failed.png", [](const WindowShot& s) {
        unsigned lit = 0;
        for (unsigned y = 610; y < 900; ++y)
            for (unsigned x = 25; x < 445; ++x)
                lit += !Dark(s.Pixel(x, y));
        return lit > 400;
    });
    ASSERT_TRUE(listed.width) << m_run.Log();
    QmSave(listed, "build/vendor2-3-listed.png");
    m_player->Click(SKILL_ROW[0], SKILL_ROW[1]);
    m_player->Click(SKILL_UNLOCK[0], SKILL_UNLOCK[1]);
    ASSERT_TRUE(m_run.WaitLog("Vendor: unlock skill", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: skill 4 unlocked", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: transaction 16 done", QM_STEP_MS)) << m_run.Log();
    // Unlocked, Mending Word is greyed.
    const WindowShot unlocked = Until(m_window, "build/vendor2-3-skill-failed.png", [](const WindowShot& s) {
        return !MendingGreen(s.Pixel(SKILL_CORNER[0], SKILL_CORNER[1]));
    });
    ASSERT_TRUE(unlocked.width) << m_run.Log();
    QmSave(unlocked, "qm/main/tests/vendor2/vendor2-3-skill.png", true);

    m_servers->UnlockWorld(3);
    ASSERT_TRUE(WaitStep("world: account name offered")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: account name page with 3 names", QM_STEP_MS)) << m_run.Log();
    const WindowShot names = Until(m_window, "build/vendor2-4-open-failed.png",
                                   [](const WindowShot& s) { return !Dark(s.Pixel(SKILL_LIST[0], SKILL_LIST[1])); });
    ASSERT_TRUE(names.width) << m_run.Log();
    QmSave(names, "build/vendor2-4-open.png");
    m_player->Click(SET_BUTTON[0], SET_BUTTON[1]);
    const bool confirming = m_run.WaitLog("Vendor: account name confirming", QM_STEP_MS);
    ASSERT_TRUE(confirming) << m_run.Log();
    m_player->Click(CONFIRM_EDIT[0], CONFIRM_EDIT[1]);
    m_player->Type(L"Brannoc Vale");
    const WindowShot typed = Until(m_window, "build/vendor2-4-typed-failed.png", [](const WindowShot& s) {
        if (!Shadowed(s.Pixel(CONFIRM_INSIDE[0], CONFIRM_INSIDE[1])) || !Shadowed(s.Pixel(EDIT_X1 - 2, EDIT_Y0 + 2)))
            return false;
        unsigned lit = 0;
        for (unsigned y = EDIT_Y0; y < EDIT_Y1; ++y)
            for (unsigned x = EDIT_X0; x < EDIT_X1; ++x)
                lit += (s.Pixel(x, y) >> 8 & 0xFF) > 150;
        return lit > 30;
    });
    ASSERT_TRUE(typed.width) << m_run.Log();
    QmSave(typed, "qm/main/tests/vendor2/vendor2-4-name.png", true);
    m_player->Click(CONFIRM_ACCEPT[0], CONFIRM_ACCEPT[1]);
    ASSERT_TRUE(WaitStep("world: account name Brannoc Vale")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: account name set", QM_STEP_MS)) << m_run.Log();

    m_servers->UnlockWorld(4);
    ASSERT_TRUE(WaitStep("world: unlock items offered")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: item unlock page", QM_STEP_MS)) << m_run.Log();
    const WindowShot filters = Until(m_window, "build/vendor2-5-open-failed.png",
                                     [](const WindowShot& s) { return FirstChecked(s); });
    QmSave(QmCapture(m_window), "build/vendor2-5-open.png");
    ASSERT_TRUE(filters.width) << m_run.Log();
    m_player->Click(FILTER_27[0], FILTER_27[1]);
    ASSERT_TRUE(WaitStep("world: unlock components of 27")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("CharCli: item unlock list: item 28673 is no component, skipped", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: component group of profession 11, open", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: 1 components listed", QM_STEP_MS)) << m_run.Log();
    m_player->Click(FILTER_0[0], FILTER_0[1]);
    ASSERT_TRUE(WaitStep("world: unlock components of 0")) << m_run.Log();
    // Profession 0 and the player's own open, the third's closed.
    for (const char* seen : {"Vendor: component group of profession 0, open", "Vendor: component group of profession 1, open",
                             "Vendor: component group of profession 3, closed", "Vendor: 3 components listed"})
        ASSERT_TRUE(m_run.WaitLog(seen, QM_STEP_MS)) << seen << m_run.Log();
    const WindowShot components = Until(m_window, "build/vendor2-5-listed-failed.png", [](const WindowShot& s) { return FirstChecked(s); });
    ASSERT_TRUE(components.width) << m_run.Log();
    QmSave(components, "build/vendor2-5-listed.png");
    m_player->Click(RUNE_ROW[0], RUNE_ROW[1]);
    ASSERT_TRUE(m_run.WaitLog("Vendor: component 29696 chosen, costs 200", QM_STEP_MS)) << m_run.Log();
    const WindowShot picked = Until(m_window, "build/vendor2-5-chosen-failed.png",
                                    [&](const WindowShot& s) { return PageChange(s, components) > CHANGED; });
    ASSERT_TRUE(picked.width) << m_run.Log();
    QmSave(picked, "build/vendor2-5-chosen.png");
    m_player->Click(ITEM_UNLOCK[0], ITEM_UNLOCK[1]);
    ASSERT_TRUE(WaitStep("world: unlock component 29696")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: component 29696 unlocked as 29700", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: component 29700 chosen, unlocked", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: transaction 15 done", QM_STEP_MS)) << m_run.Log();
    // In its place, the unlocked rune is tagged.
    const WindowShot item = Until(m_window, "build/vendor2-5-item-failed.png", [](const WindowShot& s) {
        return TagPixels(s) > 20 && FirstChecked(s);
    });
    ASSERT_TRUE(item.width) << m_run.Log();
    QmSave(item, "qm/main/tests/vendor2/vendor2-5-item.png", true);

    // The third group opens on its header; a double click on its entry
    // unlocks it as Unlock does, paid with the account's feature, which the
    // stand-in refuses past the points: the refusal's box.
    m_player->Click(STORMS_HEADER[0], STORMS_HEADER[1]);
    const WindowShot opened = Until(m_window, "build/vendor2-5-opened-failed.png", [](const WindowShot& s) {
        const uint32_t p = s.Pixel(STORMS_ICON[0], STORMS_ICON[1]);
        return R(p) > 150 && B(p) > 120 && G(p) < 100;
    });
    ASSERT_TRUE(opened.width) << m_run.Log();
    m_player->DoubleClick(STORMS_ROW[0], STORMS_ROW[1]);
    ASSERT_TRUE(m_run.WaitLog("Vendor: component 29698 chosen, costs 3000", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: unlock component 29698", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: unlock component 29698")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: transaction 15 refused (4)", QM_STEP_MS)) << m_run.Log();
    const WindowShot refused = Until(m_window, "build/vendor2-6-refused-failed.png", [](const WindowShot& s) {
        return Shadowed(s.Pixel(BOX_INSIDE[0], BOX_INSIDE[1]));
    });
    ASSERT_TRUE(refused.width) << m_run.Log();
    QmSave(refused, "qm/main/tests/vendor2/vendor2-6-refused.png", true);
}
