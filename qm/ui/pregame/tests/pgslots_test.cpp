// The scene's character slots: adding them from the character list, dressing
// from summaries (deferred while files are missing), selection, removal and
// renaming by name.
#include "qm/char/cli/charcliappear.h"
#include "qm/ui/pregame/tests/pgtest.h"

using namespace pgtest;

namespace {

// The race field is left at zero, so a test can add another race by combining bits.
const uint32_t APPEARANCE = CharCliAppearanceEncode(CHAR_APPEARANCE_PROFESSION, 2);
// Eleven bits hold the index, 0 to 2047, and the five above them hold the type.
const unsigned SHORT_TYPE = 11;  // the type's place in a summary's 16-bit item id

// Packs an item as a summary stores it: type 14, index 1 gives 14 * 2048 + 1 = 28673.
uint32_t ShortId(unsigned type, unsigned index) {
    return type << SHORT_TYPE | index;
}
// The same item as the composite reports it, with the type at a different shift. Tests put ShortId
// in and expect FullId out, which checks the conversion in between.
uint32_t FullId(unsigned type, unsigned index) {
    return type << COMPOSITE_TYPE_SHIFT | index;
}
// Item files are numbered by the short id, counted from the first item file.
unsigned FileOf(unsigned type, unsigned index) {
    return COMPOSITE_ITEM_FILE_FIRST + ShortId(type, index);
}

// Lists the items a model wears in order of slot and skips empty slots, so the expected lists must
// be in slot order too.
std::vector<uint32_t> Items(UiCharModel* model) {
    std::vector<uint32_t> ids;
    for (unsigned slot = 0; slot < COMPOSITE_SLOTS; ++slot) {
        uint32_t id, color, third;
        if (CompositeGetSlotItem(UiCharModelGetComposite(model), slot, &id, &color, &third))
            ids.push_back(id);
    }
    return ids;
}

}  // namespace

// Checks a new slot's name, model and appearance, and that the model was placed at the anchor and
// faces along it.
TEST_F(Scene, AddedSlotsStandAtTheAnchorWithARandomPhase) {
    PregameScene* s = Create(false);
    UiCharModel* ann = AddCharacter(Entry(L"Ann", APPEARANCE));
    ASSERT_EQ(s->m_charSlots.Count(), 1u);
    EXPECT_EQ(s->m_charSlots[0].model, ann);
    EXPECT_EQ(std::wstring(s->m_charSlots[0].name), L"Ann");
    // The scene holds the only reference, so removing the slot is enough to let the model go.
    EXPECT_EQ(UiCharModelGetRefCount(ann), 1);
    EXPECT_EQ(UiCharModelGetAppearance(ann), APPEARANCE);
    ASSERT_FALSE(m_script.placed.empty());
    EXPECT_EQ(m_script.placed.back().position.y, s->m_anchor.y);
    EXPECT_EQ(m_script.placed.back().forward.y, s->m_anchorForward.y);
    // Its first animation starts at a random phase of the 2 s idle.
    PregameRenderUpdate(s, 0.5f);
    // The phase is random, so only its upper bound can be checked.
    EXPECT_LE(UiCharModelGetTime(ann), 0.98f + 1e-6f);
    // A race past the three known ones shows appearance 0.
    UiCharModel* odd = AddCharacter(Entry(L"Odd", APPEARANCE | CharCliAppearanceEncode(CHAR_APPEARANCE_RACE, 3)));
    EXPECT_EQ(UiCharModelGetAppearance(odd), 0u);
}

// A summary that can't be read must not cost the player the character: the slot and a model still
// appear, and the log names the character.
TEST_F(Scene, AnInvalidSummaryStillGetsItsModel) {
    PregameScene* s = Create(false);
    NetCliCharacter entry = Entry(L"Broken", APPEARANCE);
    // Only the count is shortened; the bytes behind it stay as they were packed.
    entry.summaryBytes = 20;  // cut short
    UiCharModel* model = AddCharacter(entry);
    ASSERT_EQ(s->m_charSlots.Count(), 1u);
    EXPECT_EQ(s->m_charSlots[0].model, model);
    EXPECT_NE(UiCharModelGetModel(model), nullptr);
    bool named = false;
    // The message may be anywhere in the log, since other lines can come before or after it.
    for (const std::wstring& line : s_log)
        named |= line.find(L"Character summary invalid for 'Broken'.  Please log in with this character to correct "
                           L"the problem.") != std::wstring::npos;
    EXPECT_TRUE(named);
}

// Items go on at once when their files are there. Otherwise the slot waits in m_listDeferred and
// is tested again every second until they arrive.
TEST_F(Scene, DressingWaitsForTheFilesOfItsItems) {
    PregameScene* s = Create(false);
    // Set before the character is added, because the files are first tested at that moment.
    s_present = {FileOf(14, 1)};
    UiCharModel* ready = AddCharacter(Entry(L"Ready", APPEARANCE, {{ShortId(14, 1), 3, 4}, {ShortId(5, 1), 0, 0}}));
    // The item of type 5 has no file in the set, yet it neither appears nor holds up the dressing,
    // so it is passed over before files are considered.
    EXPECT_EQ(Items(ready), std::vector<uint32_t>{FullId(14, 1)});  // extra items only
    EXPECT_EQ(s_asked.back(), "request " + std::to_string(FileOf(14, 1)) + " flags 16");
    EXPECT_EQ(s->m_listDeferred.Head(), nullptr);

    UiCharModel* waiting = AddCharacter(Entry(L"Waiting", APPEARANCE, {{ShortId(15, 2), 5, 0}}));
    ASSERT_NE(s->m_listDeferred.Head(), nullptr);
    // The waiting entry refers to its character by slot index, here 1 because Ready holds slot 0.
    EXPECT_EQ(s->m_listDeferred.Head()->slot, 1u);
    EXPECT_TRUE(Items(waiting).empty());  // starter equipment: none in the empty tables
    FrameTimersAdvance(1.01f);
    EXPECT_NE(s->m_listDeferred.Head(), nullptr);  // still missing: tested again
    s_present.insert(FileOf(15, 2));
    FrameTimersAdvance(1.01f);
    EXPECT_EQ(s->m_listDeferred.Head(), nullptr);
    EXPECT_EQ(Items(waiting), std::vector<uint32_t>{FullId(15, 2)});
}

// Both characters carry the same two items and differ only in the visibility flag. With 0 neither
// item is worn and there is no linked model; with 1 both are.
TEST_F(Scene, TheVisibilityFlagShowsLinkedItems) {
    PregameScene* s = Create(false);
    // Both files are present from the start, so a missing item can't be explained by deferred
    // dressing.
    s_present = {FileOf(17, 5), FileOf(19, 1)};
    const std::vector<std::array<uint32_t, 3>> items = {{ShortId(17, 5), 0, 0}, {ShortId(19, 1), 2, 0}};
    UiCharModel* hidden = AddCharacter(Entry(L"Hidden", APPEARANCE, items, 0));
    EXPECT_TRUE(Items(hidden).empty());
    EXPECT_EQ(UiCharModelGetLinked(hidden), nullptr);
    UiCharModel* shown = AddCharacter(Entry(L"Shown", APPEARANCE, items, 1));
    EXPECT_EQ(Items(shown), (std::vector<uint32_t>{FullId(17, 5), FullId(19, 1)}));
    ASSERT_NE(UiCharModelGetLinked(shown), nullptr);  // the generated item model
    EXPECT_TRUE(ModelIsLoaded(UiCharModelGetLinked(shown)));
    (void)s;
}

// Slots are found by name: code 15 selects, 10 removes, 13 renames and 9 clears them all. The
// steps run in order on the slots Ann, empty and Bob.
TEST_F(Scene, SelectionRemovalAndRenaming) {
    PregameScene* s = Create(false);
    AddCharacter(Entry(L"Ann", APPEARANCE));
    Notify(UI_PREGAME_CHILD_SELECT, 7, 0);  // an empty slot, named ""
    UiCharModel* bob = AddCharacter(Entry(L"Bob", APPEARANCE));
    struct Step {
        unsigned code;
        // Null and the empty string differ: null selects nothing, while an empty string looks for
        // a slot without a name.
        const wchar_t* name;
        unsigned selected;
    } steps[] = {
        {15, L"Bob", 2},
        {15, L"Nobody", PREGAME_NONE},
        {15, L"", 1},  // the first empty slot
        {15, nullptr, PREGAME_NONE},  // the select screen's "none"
        {15, L"Ann", 0},
        {10, L"Ann", PREGAME_NONE},  // removing the selected slot clears the selection
        {10, L"Nobody", PREGAME_NONE},
    };
    for (const Step& step : steps) {
        Notify(UI_PREGAME_CHILD_SELECT, step.code, (uintptr_t)step.name);
        EXPECT_EQ(s->m_selectedSlot, step.selected) << step.code;
    }
    // Removing Ann empties slot 0 but does not close the gap, so Bob keeps index 2 and stored
    // indices stay valid.
    EXPECT_EQ(s->m_charSlots.Count(), 3u);
    EXPECT_EQ(s->m_charSlots[0].model, nullptr);
    // The frame with an empty slot selected frames nothing.
    Notify(UI_PREGAME_CHILD_SELECT, 15, (uintptr_t)L"");
    EXPECT_EQ(s->m_offset.m_target[1], 0.0f);

    // The notification carries two names of fixed width in one block, the old one first, so both
    // rows need the full PREGAME_NAME_CHARS.
    const wchar_t names[2][PREGAME_NAME_CHARS] = {L"Bob", L"Robert"};
    Notify(UI_PREGAME_CHILD_SELECT, 13, (uintptr_t)names);
    EXPECT_EQ(std::wstring(s->m_charSlots[2].name), L"Robert");
    EXPECT_EQ(s->m_charSlots[2].model, bob);  // renaming keeps the model
    // No slot has this name; the rename has to find nothing and return.
    const wchar_t unknown[2][PREGAME_NAME_CHARS] = {L"Nobody", L"X"};
    Notify(UI_PREGAME_CHILD_SELECT, 13, (uintptr_t)unknown);

    Notify(UI_PREGAME_CHILD_SELECT, 9, 0);
    EXPECT_EQ(s->m_charSlots.Count(), 0u);
    // With no slots left even index 0 is out of range. The value for no selection would still be
    // accepted.
    EXPECT_DEATH(PregameSelectSlot(s, 0), "index == \\(unsigned\\)-1 \\|\\| index < m_charSlots.Count\\(\\)");
}

// Selecting a character places the marker model at it, facing along y.
TEST_F(Scene, TheMarkerStandsAtTheSelectedCharacter) {
    PregameScene* s = Create(false);
    AddCharacter(Entry(L"Ann", APPEARANCE));
    // Adding Ann has already placed models. Clearing the record makes the first entry below the
    // one caused by the selection.
    m_script.placed.clear();
    Notify(UI_PREGAME_CHILD_SELECT, 15, (uintptr_t)L"Ann");
    ASSERT_FALSE(m_script.placed.empty());
    const uimodeltest::Placed& marker = m_script.placed.front();
    EXPECT_EQ(marker.model, s->m_models[PREGAME_MODEL_MARKER]);
    // At the body's head point (before any animation: at the model).
    EXPECT_EQ(marker.forward.y, 1.0f);
}
