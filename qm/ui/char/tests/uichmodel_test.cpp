// The select screen's character models: fade, random phase, idle sequences,
// dressing and counted references, over the generated bodies.
#include <algorithm>
#include <cmath>
#include <set>

#include "base/rtl/handletest.h"
#include "base/rtl/random.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/const/constchar.h"
#include "qm/const/constitem.h"
#include "qm/const/tests/consttest.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/char/tests/uimodeltest.h"
#include "qm/ui/char/uichmodel.h"

using namespace uimodeltest;

namespace {

// The scripted idle owns sequences 3 and 4, so a random choice must fall in that half-open range
// and can't be mistaken for the fallback sequence 0.
const uint32_t IDLE_FIRST = 3, IDLE_COUNT = 2;
const uint32_t PROFESSION = 3;
// Only profession and sex are set. The other fields stay zero, so tests can OR in a face or hair
// colour to get an appearance that differs in one field.
const uint32_t APPEARANCE = CharCliAppearanceEncode(CHAR_APPEARANCE_PROFESSION, PROFESSION) |
                            CharCliAppearanceEncode(CHAR_APPEARANCE_SEX, 1);

// Gives each test one model holding one counted reference. Scripted sequences go in before the
// model is created, and constant tables are reset on both sides so that starters loaded by one
// test don't reach the next.
class CharModel : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        m_script.sequences[UI_CHAR_MODEL_IDLE_SEQ] = {IDLE_FIRST, IDLE_COUNT};
        ConstTablesReset();
        m_model = UiCharModelCreate();
        // A new model starts with no references, so this call brings the count to 1 and TearDown's
        // release is the one that deletes it.
        UiCharModelAddRef(m_model);
    }
    void TearDown() override {
        // A test that gives up the last reference itself sets m_model to null, and the release is
        // then skipped.
        if (m_model)
            UiCharModelRelease(m_model);
        ConstTablesReset();
        ModelFixture::TearDown();
    }
    UiCharModel* m_model = nullptr;
};

// Starter types 0 and 3 of chapter 2 and the profession: two pieces, the
// first with a second value.
bool LoadStarters() {
    // A row's key is (chapter * professions + profession) * starter types + type. Its first value
    // packs the composite type above the item number, and its second is the item's second value.
    // Types 1 and 2 have no row, so type 3 ends up in composite slot 1, not slot 3.
    return LoadGuarded(Container({{CONST_CHUNK_STARTERS,
                                   Rows({{(2 * CHAR_PROFESSIONS + PROFESSION) * CONST_STARTER_TYPES + 0,
                                          14u << COMPOSITE_TYPE_SHIFT | 1, 7},
                                         {(2 * CHAR_PROFESSIONS + PROFESSION) * CONST_STARTER_TYPES + 3,
                                          15u << COMPOSITE_TYPE_SHIFT | 2, 0}})}}));
}

// Reads the opacity last asked of the model itself, on a scale of 0 to 255, where the UI model
// keeps a float from 0 to 1.
unsigned RequestedOpacity(HModel model) {
    return ModelFromHandle(model)->m_requestedOpacity;
}

}  // namespace

TEST_F(CharModel, Defaults) {
    // The one reference is the fixture's own.
    EXPECT_EQ(UiCharModelGetRefCount(m_model), 1);
    EXPECT_EQ(UiCharModelGetModel(m_model), nullptr);
    EXPECT_EQ(UiCharModelGetComposite(m_model), nullptr);
    EXPECT_EQ(UiCharModelGetOpacity(m_model), 1.0f);
    EXPECT_EQ(UiCharModelGetScale(m_model), 1.0f);
    // Without a model nothing animates and nothing is measured.
    TArray<HGrModel> list;
    UiCharModelAnimate(m_model, 0.5f, &list);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_TRUE(m_script.animated.empty());
    // Filled with ones first, so the zeros below show that the call wrote its outputs even without
    // a model.
    float size[2] = {1, 1}, height = 1;
    UiCharModelGetSize(m_model, size, &height);
    EXPECT_EQ(size[0], 0.0f);
    EXPECT_EQ(size[1], 0.0f);
    EXPECT_EQ(height, 0.0f);
}

TEST_F(CharModel, FirstAppearanceBuildsTheBodyAndStartsTheIdle) {
    // Set while there is no body yet: the position has to be remembered and applied when the first
    // appearance builds one.
    UiCharModelSetPosition(m_model, {1, 2, 3}, {0, -1, 0});
    // Zero means the appearance was taken and a body built; a later test gets a nonzero result
    // when nothing had to change.
    EXPECT_EQ(UiCharModelSetAppearance(m_model, APPEARANCE), 0u);
    const HModel body = UiCharModelGetModel(m_model);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(ModelIsLoaded(body));  // the generated body of race 0, sex 1
    ASSERT_EQ(m_script.played.size(), 1u);
    EXPECT_EQ(m_script.played[0].flags, 0u);
    // Either idle sequence may be drawn, so the test accepts the range 3 to 4 and no fixed index.
    EXPECT_GE(m_script.played[0].seqIndex, IDLE_FIRST);
    EXPECT_LT(m_script.played[0].seqIndex, IDLE_FIRST + IDLE_COUNT);
    EXPECT_EQ(UiCharModelGetDuration(m_model), 2.0f);
    ASSERT_FALSE(m_script.placed.empty());
    EXPECT_EQ(m_script.placed.back().position.z, 3.0f);
    EXPECT_EQ(m_script.placed.back().forward.y, -1.0f);
    EXPECT_EQ(CompositeGetAppearance(UiCharModelGetComposite(m_model)), APPEARANCE);
}

TEST_F(CharModel, FadesOutAtFourPerSecondThenStopsAnimating) {
    UiCharModelSetAppearance(m_model, APPEARANCE);
    const HModel body = UiCharModelGetModel(m_model);
    // Sets only the target. The opacity itself moves in UiCharModelAnimate, by 4 * seconds a call:
    // 1 - 4 * 0.1 = 0.6, which is 0.6 * 255 = 153 for the model, then 0.2, which is 51. The third
    // step would reach -0.2 and stops at 0.
    UiCharModelSetOpacityTarget(m_model, 0);
    struct Step {
        float seconds, opacity;
        unsigned byte;
        bool animated;
    } steps[] = {
        {0.1f, 0.6f, 153, true},
        {0.1f, 0.2f, 51, true},
        {0.1f, 0.0f, 0, false},  // never past the target
        {0.1f, 0.0f, 0, false},
    };
    for (const Step& s : steps) {
        const size_t before = m_script.animated.size();
        // A new list for each step, so its count is what this one call collected.
        TArray<HGrModel> list;
        UiCharModelAnimate(m_model, s.seconds, &list);
        EXPECT_NEAR(UiCharModelGetOpacity(m_model), s.opacity, 1e-6);
        EXPECT_EQ(RequestedOpacity(body), s.byte);
        // The third step reaches zero and is already not animated, so the fade has to be worked
        // out before the choice to draw.
        EXPECT_EQ(m_script.animated.size() > before, s.animated);
        EXPECT_EQ(list.Count(), s.animated ? 1u : 0u);
    }
    // The clock runs on while nothing is drawn.
    EXPECT_NEAR(UiCharModelGetTime(m_model), 0.4f, 1e-6);
    // Fading back in.
    UiCharModelSetOpacityTarget(m_model, 1);
    // 0.05 seconds at four per second gives 0.2. A null list is allowed: the model still keeps its
    // own count of render models.
    UiCharModelAnimate(m_model, 0.05f, nullptr);
    EXPECT_NEAR(UiCharModelGetOpacity(m_model), 0.2f, 1e-6);
    EXPECT_EQ(UiCharModelGetRenderCount(m_model), 1u);
}

TEST_F(CharModel, RestartedPhaseStartsWithinTheFirst98Hundredths) {
    UiCharModelSetAppearance(m_model, APPEARANCE);
    bool sawStart = false, sawEnd = false;
    // A fixed seed makes the 400 draws the same on each run.
    RandomSeed(1, 2);
    // There are 50 possible phases, 0 * 0.02 to 49 * 0.02 = 0.98. With even draws, one given phase
    // is missed 400 times in a row about 3 times in 10,000, so both ends can be expected.
    for (unsigned draw = 0; draw < 400; ++draw) {
        UiCharModelRestartPhase(m_model);
        // The half second passed here must not show up in the clock: after a restart, the drawn
        // phase takes the place of the frame's time and the clock begins at it.
        UiCharModelAnimate(m_model, 0.5f, nullptr);
        const float t = UiCharModelGetTime(m_model);
        const float steps = t / 0.02f;
        // A whole number of 0.02 steps, with room for float rounding.
        EXPECT_NEAR(steps, std::round(steps), 1e-3) << draw;
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 0.98f + 1e-6f);
        EXPECT_EQ(m_script.animated.back().second, t);  // the model moves by the phase, not the frame
        sawStart |= t == 0;
        sawEnd |= std::fabs(t - 0.98f) < 1e-5f;
    }
    EXPECT_TRUE(sawStart && sawEnd);
    // Only once: the next frame steps by its own time.
    UiCharModelAnimate(m_model, 0.25f, nullptr);
    // The restart is used up by the first animate after it.
    EXPECT_EQ(m_script.animated.back().second, 0.25f);
}

TEST_F(CharModel, IdleSequenceChoice) {
    // A second known id with a single sequence, so the expected index is exact.
    m_script.sequences[0x77] = {9, 1};
    struct Case {
        std::vector<uint32_t> list1;
        unsigned first, count;
    } cases[] = {
        {{UI_CHAR_MODEL_IDLE_SEQ}, IDLE_FIRST, IDLE_COUNT},
        {{0x77}, 9, 1},
        {{0x1234}, 0, 1},  // an id the model does not carry plays sequence 0
        {{}, 0, 1},        // an empty list 1 falls back to the idle id (which the script then lacks)
    };
    for (const Case& c : cases) {
        // Each case needs a model of its own, because the sequence is chosen when the body is
        // built and repeating an appearance on one model builds nothing.
        UiCharModel* m = UiCharModelCreate();
        UiCharModelAddRef(m);
        // Has to come before the appearance, which reads list 1 to start the body's sequence.
        UiCharModelSetSequences(m, 1, (unsigned)c.list1.size(), c.list1.data());
        // Takes the idle id out of the shared script. This is the last case, so no earlier one
        // loses the sequence it needs.
        if (c.list1.empty())
            m_script.sequences.erase(UI_CHAR_MODEL_IDLE_SEQ);
        UiCharModelSetAppearance(m, APPEARANCE);
        const unsigned index = UiCharModelGetSequenceIndex(m);
        EXPECT_GE(index, c.first);
        EXPECT_LT(index, c.first + c.count);
        UiCharModelRelease(m);
    }
    // The number of lists is itself the first index out of range.
    EXPECT_DEATH(UiCharModelSetSequences(m_model, UI_CHAR_MODEL_SEQ_LISTS, 0, nullptr),
                 "sequence < arrsize\\(m_sequence\\)");
}

TEST_F(CharModel, AnAppearanceTheCompositeAlreadyShowsKeepsTheModel) {
    UiCharModelSetAppearance(m_model, APPEARANCE);
    // Puts 0.3 seconds on the clock, so that a needless rebuild or reset would be seen below.
    UiCharModelAnimate(m_model, 0.3f, nullptr);
    const HModel body = UiCharModelGetModel(m_model);
    const HCompositePlayer composite = UiCharModelGetComposite(m_model);
    // Nonzero: the composite already shows this appearance. Body, composite, clock and the running
    // sequence all stay, and no second play is recorded.
    EXPECT_NE(UiCharModelSetAppearance(m_model, APPEARANCE), 0u);
    EXPECT_EQ(UiCharModelGetModel(m_model), body);
    EXPECT_EQ(UiCharModelGetComposite(m_model), composite);
    EXPECT_EQ(UiCharModelGetTime(m_model), 0.3f);
    EXPECT_EQ(m_script.played.size(), 1u);

    // A different appearance rebuilds: the new body plays list 1 without blending and
    // catches up with the clock.
    const uint32_t other = APPEARANCE | CharCliAppearanceEncode(CHAR_APPEARANCE_FACE, 4);
    EXPECT_EQ(UiCharModelSetAppearance(m_model, other), 0u);
    EXPECT_NE(UiCharModelGetComposite(m_model), composite);
    ASSERT_EQ(m_script.played.size(), 2u);
    // The first body was played with flags 0; a replacement is played with 2.
    EXPECT_EQ(m_script.played[1].flags, 2u);
    EXPECT_EQ(m_script.animated.back().second, 0.3f);
    EXPECT_EQ(UiCharModelGetRenderCount(m_model), 0u);  // that catch-up is not collected
}

TEST_F(CharModel, StarterEquipmentAndDye) {
    ASSERT_TRUE(LoadStarters());
    UiCharModelSetAppearance(m_model, APPEARANCE);
    // The handle is fetched once and used after each UiCharModelSetStarter, since dressing changes
    // the slots of the composite and does not replace it. Only a new appearance does that.
    const HCompositePlayer c = UiCharModelGetComposite(m_model);
    // An item of a type no starter uses. If dressing only added pieces, it would still take a
    // slot, and the check of slot 2 below would find it.
    UiCharModelSetItem(m_model, 16u << COMPOSITE_TYPE_SHIFT | 9, 3, 0);  // cleared by the starter
    // The dye values a starter can get, 2 to 9; the order does not matter for the search.
    const uint32_t dyes[] = {9, 2, 3, 4, 5, 6, 7, 8};
    // 4 and 9 are dye values and are used as they are. 14, 0 and 1 are not, so one of the eight is
    // drawn for them.
    for (uint32_t color : {4u, 9u, 14u, 0u, 1u}) {
        UiCharModelSetStarter(m_model, 2, color);
        uint32_t id, dye, second;
        ASSERT_TRUE(CompositeGetSlotItem(c, 0, &id, &dye, &second));
        EXPECT_EQ(id, 14u << COMPOSITE_TYPE_SHIFT | 1);
        EXPECT_EQ(second, 7u);
        EXPECT_TRUE(std::find(std::begin(dyes), std::end(dyes), dye) != std::end(dyes)) << color;
        if (color == 4 || color == 9) {
            EXPECT_EQ(dye, color);
        }
        uint32_t dye2;
        ASSERT_TRUE(CompositeGetSlotItem(c, 1, &id, &dye2, &second));
        EXPECT_EQ(id, 15u << COMPOSITE_TYPE_SHIFT | 2);
        EXPECT_EQ(dye2, dye);  // one dye for the whole outfit
        EXPECT_FALSE(CompositeGetSlotItem(c, 2, &id, &dye, &second));
    }
    // Colour 14 draws every dye value in time.
    std::set<uint32_t> drawn;
    // With eight even choices, 200 draws practically can't miss one: (7/8)^200 is about 2.5e-12
    // for each dye.
    for (unsigned i = 0; i < 200; ++i) {
        UiCharModelSetStarter(m_model, 2, 14);
        uint32_t id, dye, second;
        CompositeGetSlotItem(c, 0, &id, &dye, &second);
        drawn.insert(dye);
    }
    EXPECT_EQ(drawn, std::set<uint32_t>(std::begin(dyes), std::end(dyes)));
}

// The creation model's equipment slots coming empty (the doll clears them
// before dressing) leave its starter pieces on.
TEST_F(CharModel, EmptyEquipmentSlotsKeepTheStarters) {
    ASSERT_TRUE(LoadStarters());
    UiCharModelSetAppearance(m_model, APPEARANCE);
    UiCharModelSetStarter(m_model, 2, 9);
    for (unsigned slot = 0; slot < UI_CHAR_MODEL_ITEM_VALUES; ++slot)
        UiCharModelSetItemValue(m_model, 0, slot);
    const HCompositePlayer c = UiCharModelGetComposite(m_model);
    uint32_t id, dye, second;
    ASSERT_TRUE(CompositeGetSlotItem(c, 0, &id, &dye, &second));
    EXPECT_EQ(id, 14u << COMPOSITE_TYPE_SHIFT | 1);
    ASSERT_TRUE(CompositeGetSlotItem(c, 1, &id, &dye, &second));
    EXPECT_EQ(id, 15u << COMPOSITE_TYPE_SHIFT | 2);
}

TEST_F(CharModel, LinkedModels) {
    UiCharModelSetAppearance(m_model, APPEARANCE);
    // A file that can't be loaded leaves the link empty, so the next call may still link a model.
    UiCharModelLink(m_model, 0x7ffff);  // no such file: not linked
    EXPECT_EQ(UiCharModelGetLinked(m_model), nullptr);
    const unsigned item = COMPOSITE_ITEM_FILE_FIRST + ((17 << COMPOSITE_SHORT_TYPE_SHIFT) | 5);
    UiCharModelLink(m_model, item);
    ASSERT_NE(UiCharModelGetLinked(m_model), nullptr);
    EXPECT_TRUE(ModelIsLoaded(UiCharModelGetLinked(m_model)));
    // A linked model is not replaced: a second link is a fault even for the same item.
    EXPECT_DEATH(UiCharModelLink(m_model, item), "!m_linked");
}

TEST_F(CharModel, SizeFromTheBodyScaleFactors) {
    UiCharModelSetAppearance(m_model, APPEARANCE);
    float size[2], height;
    // The size is taken from the render models, and those are collected by the first animate, not
    // by setting the appearance.
    UiCharModelGetSize(m_model, size, &height);  // no render models yet
    EXPECT_EQ(size[0], 0.0f);
    // Zero seconds are enough to collect the render models, without moving the clock.
    UiCharModelAnimate(m_model, 0, nullptr);
    UiCharModelGetSize(m_model, size, &height);
    EXPECT_EQ(height, 72.0f);
    // The two sizes are the height at the ends of the body scale, -8 and 7, so a layout can allow
    // for both whatever the present height is.
    EXPECT_NEAR(size[0], CompositeBodyScale(-8) * 72, 1e-4);
    EXPECT_NEAR(size[1], CompositeBodyScale(7) * 72, 1e-4);
    UiCharModelGetSize(m_model, size, nullptr);
    // Measuring offers other appearances without changing the composite.
    EXPECT_EQ(CompositeGetAppearance(UiCharModelGetComposite(m_model)), APPEARANCE);
}

TEST_F(CharModel, ItemsVisibilityAndAppendedModels) {
    // The composite comes with the first appearance, so dressing or clearing before it is a fault.
    EXPECT_DEATH(UiCharModelClearItems(m_model), "m_composite");
    EXPECT_DEATH(UiCharModelSetItemValue(m_model, 5, 0), "m_composite");
    UiCharModelSetAppearance(m_model, APPEARANCE);
    // The slot of the index shows the item its value names, when the item client knows it.
    ItemCliSetItem(31, ItemCliData{});
    UiCharModelSetItemValue(m_model, 31, 2);
    UiCharModelSetItemValue(m_model, 32, 3);
    uint32_t id, color, second;
    EXPECT_TRUE(CompositeGetSlotItem(UiCharModelGetComposite(m_model), 2, &id, &color, &second));
    EXPECT_EQ(id, 31u);
    EXPECT_FALSE(CompositeGetSlotItem(UiCharModelGetComposite(m_model), 3, &id, &color, &second));
    ItemCliClear();
    UiCharModelUpdateVisibility(m_model);
    ASSERT_EQ(m_script.hidden.size(), 1u);
    EXPECT_EQ(m_script.hidden[0], UiCharModelGetModel(m_model));

    TArray<HGrModel> list;
    UiCharModelAnimate(m_model, 0.1f, &list);
    UiCharModelAppendModels(m_model, &list);
    // The body's own graphics model, once from the animation and once appended.
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0], list[1]);
    // Appending fills the caller's list only, so the model's own count still stands at the one
    // from the animation.
    EXPECT_EQ(UiCharModelGetRenderCount(m_model), 1u);
    EXPECT_DEATH(UiCharModelAppendModels(m_model, nullptr), "models");
}

TEST_F(CharModel, CountedReferencesAndTheControlledModel) {
    UiCharModelSetAppearance(m_model, APPEARANCE);
    UiCharModelSetControlled(m_model);
    EXPECT_EQ(UiCharModelGetControlled(), m_model);
    EXPECT_EQ(CompositeGetControlledPlayer() != nullptr, true);
    // A null player stands for the controlled one.
    EXPECT_EQ(CompositeGetAppearance(nullptr), APPEARANCE);
    // A rebuild hands the controlled player the new composite.
    const uint32_t other = APPEARANCE | CharCliAppearanceEncode(CHAR_APPEARANCE_HAIR_COLOR, 2);
    UiCharModelSetAppearance(m_model, other);
    EXPECT_EQ(CompositeGetAppearance(nullptr), other);

    // One reference more and one less: the release is not the last, so the model has to survive
    // it.
    UiCharModelAddRef(m_model);
    UiCharModelRelease(m_model);
    EXPECT_EQ(UiCharModelGetRefCount(m_model), 1);
    // Read just before the last release, so that a lower count afterwards shows handles were freed
    // with the model.
    const unsigned handles = HandleTestAllocCount();
    UiCharModelRelease(m_model);  // the last: deleted, the controlled composite let go
    // Keeps TearDown from releasing the deleted model.
    m_model = nullptr;
    EXPECT_EQ(UiCharModelGetControlled(), nullptr);
    EXPECT_EQ(CompositeGetControlledPlayer(), nullptr);
    EXPECT_LT(HandleTestAllocCount(), handles);
}
