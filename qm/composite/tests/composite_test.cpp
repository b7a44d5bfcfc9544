// Character composites: what ids say of themselves, the short form summaries
// keep, the items a composite wears, its answers to appearances and the
// controlled player's composite.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handletest.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/model/tests/mdltest.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/composite/composite.h"
#include "qm/item/cli/itemcli.h"

namespace {

uint32_t Id(unsigned type, unsigned index) {
    return type << COMPOSITE_TYPE_SHIFT | index;
}

class Composite : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mdltest::DefaultArchive());
        m_dev = CreateQuietDevice();
    }
    void TearDown() override {
        CompositeShutdown();
        for (HModel m : m_models)
            HandleClose(HandleToRec(m));
        for (HCompositePlayer c : m_composites)
            HandleClose(HandleToRec(c));
        GrDeviceClose(m_dev);
        Recorder::Reset();
    }
    HCompositePlayer Create(uint32_t appearance, float* scale = nullptr) {
        HModel model = nullptr;
        HCompositePlayer c = CompositeCreatePlayer(3, 0, appearance, {0, 0, 0}, &model, scale);
        m_models.push_back(model);
        m_composites.push_back(c);
        return c;
    }

    HGrDevice m_dev = nullptr;
    std::vector<HModel> m_models;
    std::vector<HCompositePlayer> m_composites;
};

}  // namespace

TEST(CompositeData, TypesAndShortForms) {
    struct Case {
        uint32_t id;
        unsigned type;
        bool extra;
        uint32_t shortId;
        uint32_t file;
    } cases[] = {
        {Id(0, 0), 0, false, 0, COMPOSITE_ITEM_FILE_FIRST},
        {Id(13, 7), 13, false, 13 << 11 | 7, COMPOSITE_ITEM_FILE_FIRST + (13 << 11 | 7)},
        {Id(14, 2047), 14, true, 14 << 11 | 2047, COMPOSITE_ITEM_FILE_FIRST + (14 << 11 | 2047)},
        {Id(17, 5), 17, true, 17 << 11 | 5, COMPOSITE_ITEM_FILE_FIRST + (17 << 11 | 5)},
        {Id(31, 1), 31, true, 31 << 11 | 1, COMPOSITE_ITEM_FILE_FIRST + (31 << 11 | 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompositeDataGetType(c.id), c.type) << c.id;
        EXPECT_EQ(CompositeDataIsExtraType(c.id), c.extra) << c.id;
        EXPECT_EQ(CompositeIdToShort(c.id), c.shortId) << c.id;
        EXPECT_EQ(CompositeIdFromShort(c.shortId), c.id) << c.id;
        TArray<uint32_t> files;
        CompositeCollectFiles(1, &c.id, &files);
        ASSERT_EQ(files.Count(), 1u);
        EXPECT_EQ(files[0], c.file);
        EXPECT_TRUE(CompositeDataMatches(c.id, 4, c.type));
        EXPECT_FALSE(CompositeDataMatches(c.id, 4, c.type + 1));
    }
    // A summary's field is 16 bits: what lies above is not read.
    EXPECT_EQ(CompositeIdFromShort(0x12345), Id(4, 0x345));
    // Ids without a short form are no summary's; their files stand in as the first.
    const uint32_t wide[] = {Id(14, 2048), Id(40, 1)};
    TArray<uint32_t> files;
    CompositeCollectFiles(2, wide, &files);
    EXPECT_EQ(files[0], COMPOSITE_ITEM_FILE_FIRST);
    EXPECT_EQ(files[1], COMPOSITE_ITEM_FILE_FIRST);
    EXPECT_DEATH(CompositeIdToShort(Id(14, 2048)), "");
}

TEST(CompositeData, BodyScaleFactors) {
    EXPECT_FLOAT_EQ(CompositeBodyScale(-8), 0.84f);
    EXPECT_FLOAT_EQ(CompositeBodyScale(0), 1.0f);
    EXPECT_FLOAT_EQ(CompositeBodyScale(7), 1.14f);
}

TEST_F(Composite, BodiesByRaceAndSex) {
    struct Case {
        unsigned race, sex;
        bool loaded;
    } cases[] = {{0, 0, true}, {0, 1, true}, {2, 1, true}, {3, 1, false}};  // race 3 has no body
    for (const Case& c : cases) {
        float scale = 0;
        const uint32_t a = CharCliAppearanceEncode(CHAR_APPEARANCE_RACE, c.race) |
                           CharCliAppearanceEncode(CHAR_APPEARANCE_SEX, c.sex) |
                           CharCliAppearanceEncode(CHAR_APPEARANCE_BODY_SCALE, -1);
        Create(a, &scale);
        EXPECT_EQ(ModelIsLoaded(m_models.back()), c.loaded) << c.race << c.sex;
        EXPECT_FLOAT_EQ(scale, 0.98f);
    }
}

TEST_F(Composite, AppearanceAnswers) {
    const uint32_t a = CharCliAppearanceEncode(CHAR_APPEARANCE_FACE, 3);
    HCompositePlayer c = Create(a);
    float factor = 0;
    EXPECT_NE(CompositeCompareAppearance(c, a, &factor), 0u);
    EXPECT_FLOAT_EQ(factor, 1.0f);
    const uint32_t small = a | CharCliAppearanceEncode(CHAR_APPEARANCE_BODY_SCALE, -8);
    EXPECT_EQ(CompositeCompareAppearance(c, small, &factor), 0u);
    EXPECT_FLOAT_EQ(factor, 0.84f);
    EXPECT_EQ(CompositeGetAppearance(c), a);  // an offer changes nothing
    // Null means the controlled player's composite, and there is none yet.
    EXPECT_EQ(CompositeCompareAppearance(nullptr, a, nullptr), 0u);
    CompositeSetControlledPlayer(c);
    EXPECT_NE(CompositeCompareAppearance(nullptr, a, nullptr), 0u);
}

TEST_F(Composite, ItemSlots) {
    HCompositePlayer c = Create(0);
    CompositeSetItem(c, Id(14, 1), 2, 3);
    CompositeSetItem(c, Id(15, 1), 4, 0);
    CompositeSetItem(c, Id(14, 9), 5, 6);  // the same type replaces
    uint32_t id, color, second;
    ASSERT_TRUE(CompositeGetSlotItem(c, 0, &id, &color, &second));
    EXPECT_EQ(id, Id(14, 9));
    EXPECT_EQ(color, 5u);
    EXPECT_EQ(second, 6u);
    ASSERT_TRUE(CompositeGetSlotItem(c, 1, &id, &color, &second));
    EXPECT_EQ(id, Id(15, 1));
    EXPECT_FALSE(CompositeGetSlotItem(c, 2, &id, &color, &second));
    for (unsigned type = 16; type < 16 + COMPOSITE_SLOTS; ++type)
        CompositeSetItem(c, Id(type, 1), 0, 0);  // the last finds no slot and is refused
    ASSERT_TRUE(CompositeGetSlotItem(c, COMPOSITE_SLOTS - 1, &id, &color, &second));
    EXPECT_EQ(id, Id(22, 1));
    CompositeClearSlots(c);
    for (unsigned slot = 0; slot < COMPOSITE_SLOTS; ++slot)
        EXPECT_FALSE(CompositeGetSlotItem(c, slot, &id, &color, &second));
    EXPECT_DEATH(CompositeSetItem(c, 0, 0, 0), "id");
}

TEST_F(Composite, EquipmentSlotsHoldItemsAndTheirDyes) {
    HCompositePlayer c = Create(0);
    CompositeSetSlotItem(c, 3, 77, 5);
    CompositeSetSlotItem(c, 8, 78, 6);
    uint32_t id, color, second;
    ASSERT_TRUE(CompositeGetSlotItem(c, 3, &id, &color, &second));
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(color, 5u);
    CompositeSetSlotItem(c, 3, 0, 5);  // emptied, its dye with it
    EXPECT_FALSE(CompositeGetSlotItem(c, 3, &id, &color, &second));
    EXPECT_EQ(color, 0u);
    ASSERT_TRUE(CompositeGetSlotItem(c, 8, &id, &color, &second));
    EXPECT_EQ(id, 78u);
    CompositeSetSlotItem(nullptr, 2, 79, 0);  // no controlled player: nothing to dress
    CompositeSetControlledPlayer(c);
    CompositeSetSlotItem(nullptr, 2, 79, 0);
    EXPECT_TRUE(CompositeGetSlotItem(c, 2, &id, &color, &second));
    EXPECT_DEATH(CompositeSetSlotItem(c, COMPOSITE_SLOTS, 1, 0), "slot < COMPOSITE_SLOTS");
}

// Composite ids and equipment items share the slots, each call keeping to its
// kind: emptying an equipment slot leaves a part standing there, an item moves
// it aside, and an item's number is never read as a composite type.
TEST_F(Composite, PartsAndEquipmentKeepToTheirKind) {
    struct Entry {
        uint32_t id;
        bool equipment;
    };
    const Entry none = {0, false};
    const struct {
        const char* what;
        void (*dress)(HCompositePlayer);
        Entry slots[COMPOSITE_SLOTS];
    } cases[] = {
        {"emptied weapon slots keep the starters",
         [](HCompositePlayer c) {
             CompositeSetItem(c, Id(14, 1), 2, 0);
             CompositeSetItem(c, Id(15, 1), 2, 0);
             CompositeSetItem(c, Id(16, 1), 2, 0);
             CompositeSetSlotItem(c, 1, 0, 0);
             CompositeSetSlotItem(c, 0, 0, 0);
         },
         {{Id(14, 1), false}, {Id(15, 1), false}, {Id(16, 1), false}, none, none, none, none, none, none}},
        {"an item moves the part to the first free slot",
         [](HCompositePlayer c) {
             CompositeSetItem(c, Id(14, 1), 2, 0);
             CompositeSetItem(c, Id(15, 1), 2, 0);
             CompositeSetSlotItem(c, 0, 500, 3);
         },
         {{500, true}, {Id(15, 1), false}, {Id(14, 1), false}, none, none, none, none, none, none}},
        {"an item is no part of its number's type",
         [](HCompositePlayer c) {
             CompositeSetSlotItem(c, 0, Id(14, 5), 3);  // an item number whose high bits read as type 14
             CompositeSetItem(c, Id(14, 1), 2, 0);
             CompositeSetItem(c, Id(14, 2), 2, 0);  // replaces the part, not the item
         },
         {{Id(14, 5), true}, {Id(14, 2), false}, none, none, none, none, none, none, none}},
        {"a part never replaces an item",
         [](HCompositePlayer c) {
             for (unsigned slot = 0; slot < COMPOSITE_SLOTS; ++slot)
                 CompositeSetSlotItem(c, slot, 600 + slot, 0);
             CompositeSetItem(c, Id(14, 1), 2, 0);  // no free slot: refused
         },
         {{600, true}, {601, true}, {602, true}, {603, true}, {604, true}, {605, true}, {606, true}, {607, true},
          {608, true}}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        HCompositePlayer c = Create(0);
        t.dress(c);
        for (unsigned slot = 0; slot < COMPOSITE_SLOTS; ++slot) {
            uint32_t id, color, second, item, dye;
            CompositeGetSlotItem(c, slot, &id, &color, &second);
            EXPECT_EQ(id, t.slots[slot].id) << slot;
            EXPECT_EQ(CompositeGetSlotEquipment(c, slot, &item, &dye), t.slots[slot].equipment) << slot;
            EXPECT_EQ(item, t.slots[slot].equipment ? t.slots[slot].id : 0) << slot;
        }
    }
}

TEST_F(Composite, APartWithNoSlotToMoveToGivesWayToTheItem) {
    HCompositePlayer c = Create(0);
    for (unsigned type = 14; type < 14 + COMPOSITE_SLOTS; ++type)
        CompositeSetItem(c, Id(type, 1), 0, 0);
    mdltest::CLogLines::Get().Take();
    CompositeSetSlotItem(c, 4, 700, 1);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"no free slot for item 0x4800001 beside slot 4's equipment"), 1u);
    uint32_t item, dye;
    ASSERT_TRUE(CompositeGetSlotEquipment(c, 4, &item, &dye));
    EXPECT_EQ(item, 700u);
    EXPECT_EQ(dye, 1u);
}

TEST_F(Composite, ACopyKeepsEachSlotsKind) {
    HCompositePlayer from = Create(0), to = Create(0);
    CompositeSetItem(from, Id(14, 1), 2, 7);
    CompositeSetSlotItem(from, 3, 800, 4);
    CompositeSetSlotItem(to, 5, 900, 1);  // replaced by the copy
    CompositeCopyItems(to, from);
    uint32_t id, color, second;
    ASSERT_TRUE(CompositeGetSlotItem(to, 0, &id, &color, &second));
    EXPECT_EQ(id, Id(14, 1));
    EXPECT_EQ(second, 7u);
    EXPECT_FALSE(CompositeGetSlotEquipment(to, 0, &id, &color));
    ASSERT_TRUE(CompositeGetSlotEquipment(to, 3, &id, &color));
    EXPECT_EQ(id, 800u);
    EXPECT_EQ(color, 4u);
    EXPECT_FALSE(CompositeGetSlotItem(to, 5, &id, &color, &second));
    // A later part still replaces its type in the copy.
    CompositeSetItem(to, Id(14, 2), 0, 0);
    ASSERT_TRUE(CompositeGetSlotItem(to, 0, &id, &color, &second));
    EXPECT_EQ(id, Id(14, 2));
}

namespace {

// The pictures come through the UI's loader when it is there, else (and for
// models and items without one) they are the default picture.
std::vector<std::pair<std::wstring, uint32_t>> g_loaded;  // path, texture flags
HGrTexture g_picture;

void FakeLoader(const wchar_t path[], HGrTexture* texture, uint32_t flags, HGrTexture* mask, uint32_t) {
    g_loaded.push_back({path, flags});
    *texture = g_picture;
    EXPECT_EQ(mask, nullptr);
}

std::wstring PathOf(unsigned fileId) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
    return path;
}

}  // namespace

TEST_F(Composite, PicturesOfModelsAndItems) {
    g_loaded.clear();
    g_picture = nullptr;
    auto isDefault = [](HGrTexture texture) {
        const bool isDefault = texture && texture != g_picture;
        HandleCloseSafe(HandleToRec(texture));
        return isDefault;
    };
    EXPECT_TRUE(isDefault(CompositeLoadUiTexture(0x20110, 0)));  // no loader yet

    CompositeSetUiPictureProc(FakeLoader);
    EXPECT_TRUE(isDefault(CompositeLoadUiTexture(0x20110, 0)));  // a model without a picture
    ASSERT_EQ(g_loaded.size(), 1u);
    EXPECT_EQ(g_loaded[0].first, PathOf(0x20110));
    EXPECT_EQ(g_loaded[0].second, GR_TEXTURE_NO_LOD_REDUCTION | GR_TEXTURE_ENABLE_MODIFICATION);
    g_picture = GrTextureCreateSolid(0xFF102030);
    const HGrTexture picture = g_picture;
    EXPECT_EQ(CompositeLoadUiTextureTinted(0x20111, 4, 3, 7), picture);  // a new reference: the loader's own
    EXPECT_EQ(g_loaded.back().first, PathOf(0x20111));
    for (uint32_t none : {0u, FILE_PSEUDO_PATH_IDS + 1, 0xFFFFFFFFu})
        EXPECT_TRUE(isDefault(CompositeLoadUiTexture(none, 0))) << none;
    EXPECT_EQ(g_loaded.size(), 2u);  // ids that name no model are not loaded

    ItemCliData data = {};
    data.modelFileId = 0x20120;
    ItemCliSetItem(42, data);
    g_picture = GrTextureCreateSolid(0xFF405060);
    EXPECT_EQ(CompositeLoadItemUiTexture(42), g_picture);
    EXPECT_EQ(g_loaded.back().first, PathOf(0x20120));
    HandleClose(HandleToRec(g_picture));
    EXPECT_TRUE(isDefault(CompositeLoadItemUiTexture(43)));  // not known to the item client
    EXPECT_EQ(g_loaded.size(), 3u);
    EXPECT_DEATH(CompositeLoadItemUiTexture(0), "itemId");
    ItemCliClear();
    CompositeSetUiPictureProc(nullptr);
    HandleClose(HandleToRec(picture));
}

TEST_F(Composite, TheControlledPlayerHoldsItsOwnReference) {
    HCompositePlayer c = Create(7);
    CompositeSetControlledPlayer(c);
    HandleClose(HandleToRec(c));
    m_composites.clear();
    EXPECT_EQ(CompositeGetAppearance(nullptr), 7u);  // still alive through the controlled reference
    const unsigned handles = HandleTestAllocCount();
    CompositeSetControlledPlayer(nullptr);
    EXPECT_EQ(HandleTestAllocCount(), handles - 1);
    EXPECT_EQ(CompositeGetControlledPlayer(), nullptr);
}

// The data file is opened when the archive holds it, and what was found is logged.
TEST_F(Composite, DataLoadOpensTheFileWhenTheArchiveHoldsIt) {
    mdltest::CLogLines& log = mdltest::CLogLines::Get();
    log.Take();
    FileDelete(nullptr, COMPOSITE_DATA_FILE_ID);
    EXPECT_FALSE(CompositeDataLoad());
    EXPECT_EQ(log.Count(L"Composite: no composite data (archive file 13290)"), 1u);

    unsigned error = 0;
    HFile file = FileOpen(nullptr, COMPOSITE_DATA_FILE_ID, 0, FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(file);
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(FileWrite(file, bytes, sizeof(bytes)));
    HandleClose(HandleToRec(file));
    EXPECT_TRUE(CompositeDataLoad());
    EXPECT_EQ(log.Count(L"Composite: composite data, archive file 13290, 5 bytes"), 1u);
    FileDelete(nullptr, COMPOSITE_DATA_FILE_ID);
}

// A character of a class: a body of the class record's appearance.
TEST_F(Composite, CompositesOfClasses) {
    CharCliClassSet(0x2201, {0, CharCliAppearanceEncode(CHAR_APPEARANCE_BODY_SCALE, 5), 0, 1});
    HModel model = nullptr;
    float scale = 0;
    HCompositePlayer c = CompositeCreateForAgent(9, 0x2201, {0, 0, 0}, &model, &scale);
    m_models.push_back(model);
    m_composites.push_back(c);
    EXPECT_TRUE(ModelIsLoaded(model));
    EXPECT_FLOAT_EQ(scale, 1.1f);
    // The character client's appearance of the agent, applied again.
    CharCliAgentRecord record = {};
    record.hasAppearance = true;
    record.appearance.appearance = 0x4321;
    ASSERT_TRUE(CharCliAgentSet(9, record));
    CompositeApplyCharacterData(c, 9);
    EXPECT_EQ(CompositeGetAppearance(c), 0x4321u);
    CharCliAgentClearAll();
}

TEST_F(Composite, SlotsAndTeamColours) {
    HCompositePlayer c = Create(0);
    CompositeSetSlotItem(c, 1, 4000, 6);
    CompositeSetSlotItem(c, 2, 0, 6);  // empty: no dye either
    uint32_t id, color, second;
    ASSERT_TRUE(CompositeGetSlotItem(c, 1, &id, &color, &second));
    EXPECT_EQ(id, 4000u);
    EXPECT_EQ(color, 6u);
    EXPECT_FALSE(CompositeGetSlotItem(c, 2, &id, &color, &second));
    EXPECT_EQ(color, 0u);

    GuildCliCape cape = {};
    EXPECT_EQ(CompositeGetTeamColor(c, &cape), 0u);
    CompositeSetTeamColorId(c, 3);
    EXPECT_EQ(CompositeGetTeamColor(c, &cape), 3u);
    EXPECT_EQ(cape.words[0], 0u);
    CompositeSetTeamColor(c, {{9, 8, 7, 6, 5, 4, 3}}, 2);
    EXPECT_EQ(CompositeGetTeamColor(c, &cape), 2u);
    EXPECT_EQ(cape.words[0], 9u);
    CompositeRebuild(c);
    EXPECT_EQ(CompositeGetTeamColor(c, &cape), 0u);
    EXPECT_EQ(cape.words[0], 0u);
}

// A dropped item of the item client shown alone: its own file's model; a slot
// has no model or flags of its own while items build no geometry.
TEST_F(Composite, ItemModelsAndSlotParts) {
    ItemCliData data = {};
    data.modelFileId = mdltest::MINIMAL_FILE_ID;
    data.flags = ITEM_FLAG_COMPOSITE;
    ItemCliSetItem(42, data);
    data.modelFileId = 0;
    ItemCliSetItem(43, data);
    HModel model = CompositeCreateItemModel(42, {1, 2, 3});
    ASSERT_TRUE(model);
    m_models.push_back(model);
    wchar_t name[FILE_PSEUDO_PATH_CHARS] = L"";
    ModelGetFileName(model, FILE_PSEUDO_PATH_CHARS, name);
    EXPECT_EQ(std::wstring(name), PathOf(mdltest::MINIMAL_FILE_ID));
    EXPECT_TRUE(ModelIsLoaded(model));
    HModel none = CompositeCreateItemModel(43, {0, 0, 0});  // no file: the stand-in
    ASSERT_TRUE(none);
    m_models.push_back(none);
    EXPECT_FALSE(ModelIsLoaded(none));
    EXPECT_EQ(CompositeCreateItemModel(44, {0, 0, 0}), nullptr);  // not known to the item client
    HCompositePlayer c = Create(0);
    CompositeSetSlotItem(c, 0, 42, 0);
    EXPECT_EQ(CompositeGetSlotModel(c, 0), nullptr);
    EXPECT_EQ(CompositeGetSlotFlags(c, 0), 0u);
    ItemCliClear();
}

namespace {

// A team colour fills the picture; a cape shows its background at the edges,
// its pattern colour in the band down the middle and its emblem colour in
// the square at the centre. Known answers: the team colours, and the guild
// colours at their hues' corners.
TEST(CompositeTabard, TeamColoursAndCapesByTheirPlaces) {
    EXPECT_EQ(CompositeTabardSize(true).x, 64u);
    EXPECT_EQ(CompositeTabardSize(true).y, 128u);
    EXPECT_EQ(CompositeTabardSize(false).x, 32u);
    EXPECT_EQ(CompositeTabardSize(false).y, 64u);

    std::vector<uint32_t> pixels(64 * 128);
    CompositeTabardPixels(true, nullptr, 2, pixels.data());
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xffff0000u), (long)pixels.size()) << "team colour 2, red";

    // Colour id 0 is red and 8 cyan; brightness 15 is full, 7 half.
    EXPECT_EQ(CompositeGuildColor(0x0F), 0xffff0000u);
    EXPECT_EQ(CompositeGuildColor(0x8F), 0xff00ffffu);
    EXPECT_EQ(CompositeGuildColor(0x87), 0xff008080u);
    const GuildCliCape cape = {{0x0F, 0x8F, 0x87, 0, 0, 5, 0}};
    for (bool larger : {true, false}) {
        const Coord2u dims = CompositeTabardSize(larger);
        pixels.assign(dims.x * dims.y, 0);
        CompositeTabardPixels(larger, &cape, 0, pixels.data());
        auto at = [&](unsigned x, unsigned y) { return pixels[y * dims.x + x]; };
        EXPECT_EQ(at(0, 0), 0xffff0000u) << larger;
        EXPECT_EQ(at(dims.x - 1, dims.y - 1), 0xffff0000u) << larger;
        EXPECT_EQ(at(dims.x / 2, 1), 0xff00ffffu) << "the band, " << larger;
        EXPECT_EQ(at(dims.x / 2, dims.y - 2), 0xff00ffffu) << "the band, " << larger;
        EXPECT_EQ(at(dims.x / 2, dims.y / 2), 0xff008080u) << "the emblem, " << larger;
        EXPECT_EQ(at(dims.x / 4 + 1, dims.y / 2), 0xff008080u) << "the emblem's left edge, " << larger;
        EXPECT_EQ(at(dims.x / 4 - 1, dims.y / 2), 0xffff0000u) << "left of it, " << larger;
    }
}

TEST_F(Composite, TabardTexturesAreMadeInBothSizes) {
    const GuildCliCape cape = {{0x0F, 0x8F, 0x87, 0, 0, 5, 0}};
    for (bool larger : {true, false}) {
        HGrTexture texture = CompositeCreateTabardTexture(larger, larger ? &cape : nullptr, 1);
        ASSERT_TRUE(texture) << larger;
        HandleClose(HandleToRec(texture));
    }
}

}  // namespace
