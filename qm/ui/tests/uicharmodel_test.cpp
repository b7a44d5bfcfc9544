// Character dressing: the slots the hiding flags empty, the two-handed rule
// and items the item client does not know; the stance each weapon type tries
// against the table of stances, the first the model has, else its first
// sequence; the shared light's references and the values of its two lights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "qm/ui/tests/uitest.h"
// After uitest.h, which brings the Windows headers in without their FrameRect.
#include "engine/gr/grmodeli.h"
#include "engine/model/mdlpriv.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/tests/uicharmodeltest.h"
#include "qm/ui/uicharmodel.h"

namespace {

using namespace uicharmodeltest;

ItemCliData Data(uint8_t type, uint32_t flags) {
    ItemCliData data = {};
    data.modelFileId = 0x30000 + type;
    data.type = type;
    data.flags = flags;
    return data;
}

// Items of the tests: one of each weapon type at 100 + type, two-handed at 200 + type.
ItemId Weapon(unsigned type) {
    const ItemId id = 100 + type;
    ItemCliSetItem(id, Data((uint8_t)type, 0));
    return id;
}
ItemId TwoHanded(unsigned type) {
    const ItemId id = 200 + type;
    ItemCliSetItem(id, Data((uint8_t)type, ITEM_FLAG_TWO_HANDED));
    return id;
}
const ItemId UNKNOWN = 999;

class UiCharModelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(Generated().ok);
        m_device = new UiCtlTestDevice;
    }
    void TearDown() override {
        for (HModel m : m_models)
            HandleClose(HandleToRec(m));
        HandleCloseSafe(HandleToRec(m_composite));
        ItemCliClear();
        delete m_device;
        UiTest::TearDown();
    }
    HModel Load(const char name[]) {
        HModel m = ModelCreate(Generated().Path(name).c_str(), {0, 0, 0}, MODEL_CREATE_NO_AMBIENT_SOUNDS, nullptr);
        EXPECT_TRUE(ModelIsLoaded(m)) << name;
        m_models.push_back(m);
        return m;
    }
    HCompositePlayer Composite() {
        if (!m_composite) {
            HModel body = nullptr;
            m_composite = CompositeCreatePlayer(3, 0, 0, {0, 0, 0}, &body, nullptr);
            m_models.push_back(body);
        }
        return m_composite;
    }
    ItemId SlotItem(unsigned slot, uint32_t* dye = nullptr) {
        uint32_t id = 0, color = 0, second = 0;
        CompositeGetSlotItem(m_composite, slot, &id, &color, &second);
        if (dye)
            *dye = color;
        return id;
    }
    static const MdlSeqChannel& Main(HModel model) { return ModelFromHandle(model)->m_seq.main; }

    UiCtlTestDevice* m_device = nullptr;  // models are built on its recording back-end
    HCompositePlayer m_composite = nullptr;
    std::vector<HModel> m_models;
};

}  // namespace

TEST(UiCharModelStances, EachWeaponTypeTriesItsStancesInTheTablesOrder) {
    const struct {
        unsigned types[4];
        const char* order;
    } table[] = {
        {{1, 2, 12, 27}, "wstuhcr"}, {{5}, "bswuhcr"},  {{6}, "phbuscr"},  {{15}, "hbwsucr"},
        {{22}, "rswcubh"},           {{24}, "stuhbcr"}, {{26}, "crswuhb"}, {{28}, "tsrcubh"},
        {{32}, "dswtuhc"},           {{35}, "yhcwsur"}, {{36}, "atrswch"},
    };
    for (unsigned type = 0; type <= ITEM_TYPES + 1; ++type) {
        const char* expected = "usthbcr";  // any other type, and no weapon (46)
        for (const auto& row : table) {
            for (unsigned t : row.types)
                expected = t && t == type ? row.order : expected;
        }
        char field[UI_CHAR_MODEL_STANCES] = {};
        memcpy(field, expected, strlen(expected));
        EXPECT_EQ(memcmp(UiCharModelGetStanceOrder(type), field, UI_CHAR_MODEL_STANCES), 0) << type;
    }
    const struct {
        char letter;
        uint32_t seqId;
    } letters[] = {
        {'a', 0x8985FC25}, {'b', 0x8985FC26}, {'c', 0x8985FC27}, {'d', 0x8985FC28},
        {'h', 0x8985FC2C}, {'p', 0x8985FC33}, {'r', 0x8985FC35}, {'s', 0x8985FC36},
        {'t', 0x8985FC37}, {'u', 0x8985FC38}, {'w', 0x8985FC39}, {'y', 0x8985FC3B},
        {0, 0x33E46F23},  // the positions after the letters: the plain stance
    };
    for (const auto& l : letters)
        EXPECT_EQ(UiCharModelGetStanceSeqId(l.letter), l.seqId) << l.letter;
}

TEST_F(UiCharModelTest, TheFirstStanceTheModelHasElseItsFirstSequence) {
    const HModel full = Load("stance.mdl"), plain = Load("plain.mdl"), bare = Load("bare.mdl");
    const struct {
        HModel model;
        ItemId item;
        unsigned seq;
    } cases[] = {
        {full, Weapon(1), SEQ_SWORD},    // w s: no w
        {full, Weapon(27), SEQ_SWORD},
        {full, Weapon(5), SEQ_BOW},      // b first
        {full, Weapon(6), SEQ_BOW},      // p h b
        {full, Weapon(22), SEQ_SWORD},   // r s
        {full, Weapon(36), SEQ_SWORD},   // a t r s
        {full, Weapon(35), SEQ_SWORD},   // y h c w s
        {full, Weapon(3), SEQ_UNARMED},  // not in the table: u first
        {full, 0, SEQ_UNARMED},
        {full, UNKNOWN, SEQ_UNARMED},    // an item the client does not know holds no weapon
        {plain, Weapon(1), PLAIN_SEQ_PLAIN},  // none of its letters: the plain stance after them
        {bare, Weapon(5), 0},                 // no stance at all: the first sequence
        {bare, 0, 0},
    };
    for (const auto& c : cases) {
        UiCharModelPlayStance(c.model, c.item, false);
        EXPECT_EQ(Main(c.model).seq, c.seq) << c.item;
        EXPECT_EQ(Main(c.model).flags, 0x10u) << c.item;  // a stance that plays keeps its time
    }
    UiCharModelPlayStance(full, Weapon(5), true);
    EXPECT_EQ(Main(full).seq, SEQ_BOW);
    EXPECT_EQ(Main(full).flags, 0x12u);  // and starts at once
    EXPECT_DEATH(UiCharModelPlayStance(nullptr, 0, false), "model");
}

TEST_F(UiCharModelTest, SlotsAreDressedWithKnownItemsAndTheirDyes) {
    const HModel model = Load("stance.mdl");
    ItemId items[UI_CHAR_MODEL_SLOTS] = {Weapon(1), Weapon(24)};
    const uint32_t dyes[UI_CHAR_MODEL_SLOTS] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (unsigned slot = 2; slot < UI_CHAR_MODEL_SLOTS; ++slot)
        items[slot] = Weapon(40 + slot);
    items[3] = UNKNOWN;
    for (unsigned slot = 0; slot < UI_CHAR_MODEL_SLOTS; ++slot)
        UiCharModelSetItemSlot(Composite(), model, items, dyes, slot, 0);
    for (unsigned slot = 0; slot < UI_CHAR_MODEL_SLOTS; ++slot) {
        uint32_t dye = 0;
        const ItemId expected = slot == 3 ? 0 : items[slot];
        EXPECT_EQ(SlotItem(slot, &dye), expected) << slot;
        EXPECT_EQ(dye, expected ? slot + 1 : 0) << slot;
    }
    EXPECT_EQ(Main(model).seq, SEQ_SWORD);  // the weapon in slot 0 decides

    // Without dyes every slot is undyed.
    UiCharModelSetItemSlot(Composite(), model, items, nullptr, 5, 0);
    uint32_t dye = 7;
    EXPECT_EQ(SlotItem(5, &dye), items[5]);
    EXPECT_EQ(dye, 0u);
    EXPECT_DEATH(UiCharModelSetItemSlot(Composite(), model, items, dyes, UI_CHAR_MODEL_SLOTS, 0),
                 "slot < UI_CHAR_MODEL_SLOTS");
}

TEST_F(UiCharModelTest, TheHidingFlagsEmptySlotsFourSevenAndEightOnly) {
    const HModel model = Load("stance.mdl");
    ItemId items[UI_CHAR_MODEL_SLOTS] = {};
    for (unsigned slot = 2; slot < UI_CHAR_MODEL_SLOTS; ++slot)
        items[slot] = Weapon(40 + slot);
    const uint32_t all = UI_CHAR_MODEL_HIDE_SLOT_4 | UI_CHAR_MODEL_HIDE_SLOT_7 | UI_CHAR_MODEL_HIDE_SLOT_8;
    const struct {
        uint32_t flags;
        unsigned hidden[3];
    } cases[] = {
        {UI_CHAR_MODEL_HIDE_SLOT_4, {4}},
        {UI_CHAR_MODEL_HIDE_SLOT_7, {7}},
        {UI_CHAR_MODEL_HIDE_SLOT_8, {8}},
        {all, {4, 7, 8}},
        {UI_CHAR_MODEL_NO_BLEND, {}},
    };
    for (const auto& c : cases) {
        for (unsigned slot = 2; slot < UI_CHAR_MODEL_SLOTS; ++slot) {
            UiCharModelSetItemSlot(Composite(), model, items, nullptr, slot, 0);
            UiCharModelSetItemSlot(Composite(), model, items, nullptr, slot, c.flags);
            bool hidden = false;
            for (unsigned h : c.hidden)
                hidden |= h == slot;
            EXPECT_EQ(SlotItem(slot), hidden ? 0 : items[slot]) << c.flags << " " << slot;
        }
    }
}

TEST_F(UiCharModelTest, ATwoHandedItemInSlotZeroEmptiesSlotOne) {
    const HModel model = Load("stance.mdl");
    const struct {
        ItemId slot0, slot1;
        unsigned dressed;
        ItemId expect0, expect1;
        unsigned stance;
    } cases[] = {
        {TwoHanded(5), Weapon(24), 0, TwoHanded(5), 0, SEQ_BOW},
        {TwoHanded(5), Weapon(24), 1, TwoHanded(5), 0, SEQ_BOW},
        {Weapon(1), TwoHanded(5), 1, Weapon(1), TwoHanded(5), SEQ_SWORD},  // only slot 0's item counts
        {Weapon(5), Weapon(1), 1, Weapon(5), Weapon(1), SEQ_BOW},          // slot 0 decides the stance
        {UNKNOWN, Weapon(1), 1, 0, Weapon(1), SEQ_SWORD},                  // slot 1 decides without one
        {UNKNOWN, Weapon(1), 0, 0, Weapon(1), SEQ_UNARMED},                // dressing slot 0: no weapon
        {0, 0, 1, 0, 0, SEQ_UNARMED},
    };
    for (const auto& c : cases) {
        const ItemId items[UI_CHAR_MODEL_SLOTS] = {c.slot0, c.slot1};
        const uint32_t dyes[UI_CHAR_MODEL_SLOTS] = {3, 4};
        UiCharModelSetItemSlot(Composite(), model, items, dyes, c.dressed, UI_CHAR_MODEL_NO_BLEND);
        uint32_t dye0 = 0, dye1 = 0;
        EXPECT_EQ(SlotItem(0, &dye0), c.expect0) << c.slot0 << " " << c.slot1;
        EXPECT_EQ(SlotItem(1, &dye1), c.expect1) << c.slot0 << " " << c.slot1;
        EXPECT_EQ(dye0, c.expect0 ? 3u : 0u);
        EXPECT_EQ(dye1, c.expect1 ? 4u : 0u);
        EXPECT_EQ(Main(model).seq, c.stance) << c.slot0 << " " << c.slot1;
        EXPECT_EQ(Main(model).flags, 0x12u);
    }
}

// The lights' colours as the graphics layer keeps them: blue, green, red, each byte x intensity / 255.
void ExpectColor(const float got[3], const unsigned rgb[3], float intensity) {
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], rgb[2 - i] * intensity / 255, 1e-5f) << i;
}

void ExpectLights(float factor) {
    const unsigned color[2][3] = {{134, 164, 209}, {255, 205, 125}};
    const float intensity[2] = {0.347f, 0.323232f};
    const Coord3f direction[2] = {{0.219465f, -0.845841f, 0.484308f}, {0, -1, 0}};
    const unsigned second[2][3] = {{112, 98, 98}, {0, 0, 0}};
    const CGrLightZone* zone = IGrLightZoneFromHandle(UiCharModelLightGetZone());
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->m_flags, GR_LIGHTZONE_NO_GLOBAL);
    unsigned n = 0;
    for (const CGrLight* light = zone->m_lights.Head(); light; light = zone->m_lights.Next(light), ++n) {
        ASSERT_LT(n, 2u);
        // Directional lights are linked at the head: the last made comes first.
        const unsigned i = 1 - n;
        EXPECT_EQ(light->m_type, (uint32_t)GR_LIGHT_DIRECTIONAL);
        ExpectColor(light->m_color, color[i], intensity[i] * factor);
        ExpectColor(light->m_ambient, second[i], factor);
        const float length = std::sqrt(direction[i].x * direction[i].x + direction[i].y * direction[i].y +
                                       direction[i].z * direction[i].z);
        // The graphics layer keeps it normalised, to its own precision.
        EXPECT_NEAR(light->m_position.x, direction[i].x / length, 0.005f);
        EXPECT_NEAR(light->m_position.y, direction[i].y / length, 0.005f);
        EXPECT_NEAR(light->m_position.z, direction[i].z / length, 0.005f);
    }
    EXPECT_EQ(n, 2u);
}

TEST_F(UiCharModelTest, TheSharedLightLivesWhileReferenced) {
    EXPECT_EQ(UiCharModelLightGetZone(), nullptr);
    UiCharModelLightAddRef();
    const HGrLightZone zone = UiCharModelLightGetZone();
    ExpectLights(1);
    UiCharModelLightAddRef();
    EXPECT_EQ(UiCharModelLightGetZone(), zone);  // one pair of lights for every screen

    const HModel model = Load("stance.mdl");
    TArray<HGrModel> renderModels;
    ModelAnimate(model, 0, &renderModels, 0);
    ASSERT_GT(renderModels.Count(), 0u);
    UiCharModelApplyLight(renderModels.Count(), renderModels.Ptr());
    for (HGrModel m : renderModels)
        EXPECT_EQ(IGrModelFromHandle(m)->m_lightZone, IGrLightZoneFromHandle(zone));
    EXPECT_DEATH(UiCharModelApplyLight(0, renderModels.Ptr()), "count && models");

    UiCharModelLightRelease();
    EXPECT_EQ(UiCharModelLightGetZone(), zone);
    UiCharModelLightRelease();
    EXPECT_EQ(UiCharModelLightGetZone(), nullptr);
    EXPECT_DEATH(UiCharModelLightRelease(), "s_charLightRefCount");
    EXPECT_DEATH(UiCharModelApplyLight(renderModels.Count(), renderModels.Ptr()), "s_charLightRefCount");

    // A texture quality read at the first reference halves both lights.
    ModelSetTexQuality(1);
    UiCharModelLightAddRef();
    ModelSetTexQuality(0);
    ExpectLights(0.5f);
    UiCharModelLightRelease();
}
