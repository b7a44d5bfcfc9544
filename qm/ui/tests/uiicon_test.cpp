// Icon caches: bounded by their counts, least recently used out first, one
// build per key while cached, each from the record or item it names;
// removal, the change broadcast and shutdown; skill icons by region; and the
// picture of a model file on disk or in the archive.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/rtl/endian.h"
#include "base/rtl/tests/logcapture.h"
#include "qm/ui/tests/uitest.h"
// After uitest.h, which brings the Windows headers in without their FrameRect.
#include "qm/composite/composite.h"
#include "qm/const/constitempvp.h"
#include "qm/const/tests/consttest.h"
#include "qm/item/cli/itemcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/uiicon.h"
#include "qm/ui/uiicontest.h"

namespace {

using namespace consttest;

std::map<unsigned, unsigned> g_loaded;  // model file id -> pictures asked of it
std::vector<uintptr_t> g_changed;

// Stands in for the UI's loader behind the composites' pictures, so that the
// tests see which model each icon asks for.
void RecordingLoader(const wchar_t path[], HGrTexture* texture, uint32_t, HGrTexture*, uint32_t) {
    unsigned stream = 0;
    const unsigned fileId = ExtractArchiveFileId(path, &stream);
    ++g_loaded[fileId];
    *texture = GrTextureCreateSolid(0xFF000000 | fileId);
}

int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_ITEM_ICON_CHANGED)
        g_changed.push_back((uintptr_t)p1);
    return FrameDefProc(hdr, p1, p2);
}

enum : unsigned { ITEMS, PVP_ITEMS, UNLOCKS, SKILLS_CACHE };

const unsigned ITEM_MODEL_FIRST = 0x30000;  // item n shows model ITEM_MODEL_FIRST + n

class UiIconTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_loaded.clear();
        g_changed.clear();
        ASSERT_TRUE(LoadGuarded(GeneratedTables()));
        CompositeSetUiPictureProc(RecordingLoader);
    }
    void TearDown() override {
        UiIconShutdown();
        CompositeSetUiPictureProc(UiLoadTexture);
        ItemCliClear();
        MissionCliSetAltRegion(false);
        ConstTablesReset();
        UiTest::TearDown();
    }
    static void Request(unsigned itemId) {
        if (!ItemCliValidate(itemId)) {
            ItemCliData data = {};
            data.modelFileId = ITEM_MODEL_FIRST + itemId;
            ItemCliSetItem(itemId, data);
        }
        HandleClose(HandleToRec(UiIconGetItemTexture(itemId)));
    }
    static unsigned Builds(unsigned itemId) { return g_loaded[ITEM_MODEL_FIRST + itemId]; }
};

TEST_F(UiIconTest, TheFiftyFifthItemEvictsTheLeastRecentlyUsed) {
    for (unsigned id = 1; id <= 54; ++id)
        Request(id);
    EXPECT_EQ(UiIconCacheGetStats(ITEMS).count, 54u);
    Request(1);  // cached: the most recent now, nothing built
    EXPECT_EQ(Builds(1), 1u);
    Request(55);
    EXPECT_TRUE(UiIconCacheHolds(ITEMS, 1));
    EXPECT_FALSE(UiIconCacheHolds(ITEMS, 2));
    EXPECT_TRUE(UiIconCacheHolds(ITEMS, 3));
    EXPECT_EQ(UiIconCacheGetStats(ITEMS).count, 54u);
    EXPECT_EQ(UiIconCacheGetStats(ITEMS).built, 55u);
    Request(2);  // built again, and 3 goes
    EXPECT_EQ(Builds(2), 2u);
    EXPECT_FALSE(UiIconCacheHolds(ITEMS, 3));
}

TEST_F(UiIconTest, RemovalLeavesRoomForTheNextBuild) {
    for (unsigned id = 1; id <= 54; ++id)
        Request(id);
    UiIconCacheRemove(30);
    UiIconCacheRemove(999);  // not cached: nothing happens
    EXPECT_EQ(UiIconCacheGetStats(ITEMS).count, 53u);
    Request(30);
    EXPECT_EQ(Builds(30), 2u);
    EXPECT_EQ(UiIconCacheGetStats(ITEMS).count, 54u);
    EXPECT_TRUE(UiIconCacheHolds(ITEMS, 1));  // no eviction

    const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0);
    FrameRegisterBroadcast(listener, UI_MSG_ITEM_ICON_CHANGED);
    UiIconItemChanged(7);
    EXPECT_FALSE(UiIconCacheHolds(ITEMS, 7));
    EXPECT_EQ(g_changed, std::vector<uintptr_t>{7});
    FrameDestroy(listener);
}

TEST_F(UiIconTest, ItemsTheItemClientDoesNotKnowShowTheDefaultPicture) {
    HGrTexture texture = UiIconGetItemTexture(500);
    EXPECT_NE(texture, nullptr);
    HandleClose(HandleToRec(texture));
    EXPECT_TRUE(g_loaded.empty());
    EXPECT_TRUE(UiIconCacheHolds(ITEMS, 500));
}

TEST_F(UiIconTest, PvpItemsAndUnlocksShowTheModelsOfTheirRecords) {
    HGrTexture a = UiIconGetPvpItemTexture(PVP_ITEM, 3);
    HGrTexture b = UiIconGetPvpItemTexture(PVP_ITEM, 3);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);  // each caller gets a handle of its own
    HandleClose(HandleToRec(a));
    HandleClose(HandleToRec(b));
    EXPECT_EQ(g_loaded[PVP_ITEM_GEOMETRY], 1u);
    EXPECT_TRUE(UiIconCacheHolds(PVP_ITEMS, PVP_ITEM * ITEM_PVP_ITEM_COUNT + 3));
    HandleClose(HandleToRec(UiIconGetPvpItemTexture(PVP_ITEM, 4)));  // another colour, another icon
    EXPECT_EQ(g_loaded[PVP_ITEM_GEOMETRY], 2u);
    HandleClose(HandleToRec(UiIconGetPvpItemTexture(PVP_ITEM + 1, 3)));  // no record: no model to ask
    EXPECT_EQ(g_loaded.size(), 1u);

    HandleClose(HandleToRec(UiIconGetUnlockTexture(PVP_UNLOCK)));
    EXPECT_EQ(g_loaded[PVP_UNLOCK_GEOMETRY], 1u);
    for (unsigned i = 1; i <= 55; ++i)
        HandleClose(HandleToRec(UiIconGetUnlockTexture(i)));
    EXPECT_EQ(UiIconCacheGetStats(UNLOCKS).count, 54u);
    EXPECT_FALSE(UiIconCacheHolds(UNLOCKS, 1));
    EXPECT_EQ(g_loaded[PVP_UNLOCK_GEOMETRY], 1u);  // 9 stayed cached
    EXPECT_EQ(UiIconCacheGetStats(SKILLS_CACHE).maxCount, 64u);
    EXPECT_DEATH(UiIconGetPvpItemTexture(0, 1), "pvpIndex");
    EXPECT_DEATH(UiIconGetUnlockTexture(0), "unlockIndex");
    EXPECT_DEATH(UiIconGetItemTexture(0), "itemId");
}

TEST_F(UiIconTest, ShutdownEmptiesEveryCache) {
    Request(4);
    HandleClose(HandleToRec(UiIconGetUnlockTexture(PVP_UNLOCK)));
    UiIconShutdown();
    for (unsigned cache : {ITEMS, PVP_ITEMS, UNLOCKS, SKILLS_CACHE})
        EXPECT_EQ(UiIconCacheGetStats(cache).count, 0u) << cache;
    Request(4);
    EXPECT_EQ(Builds(4), 2u);
}

TEST_F(UiIconTest, SkillIconsFollowTheRegion) {
    const struct {
        SkillId skill;
        bool altRegion;
        unsigned icon;
    } cases[] = {
        {SKILL_PLAIN, false, ICON_PLAIN},    {SKILL_PLAIN, true, ICON_PLAIN},  // no alternate icon
        {SKILL_ELITE, false, ICON_ELITE},    {SKILL_ELITE, true, ICON_ELITE_ALT},
        {SKILL_FULL - 1, true, 0},                                              // no record: no icon
    };
    for (const auto& c : cases) {
        MissionCliSetAltRegion(c.altRegion);
        EXPECT_EQ(UiGetSkillIcon(c.skill), c.icon) << c.skill << " " << c.altRegion;
    }
    EXPECT_DEATH(UiGetSkillIcon(SKILLS), "skill < SKILLS");
}

TEST_F(UiIconTest, EachSkillIconIsBuiltOnceWhileCached) {
    HFrameImageList overlays = UiIconOverlaysCreate();
    ASSERT_NE(overlays, nullptr);
    EXPECT_DEATH(UiIconOverlaysCreate(), "!s_overlaysSkills");
    HFrameImageList icons = UiIconImageListCreate(2, 0);
    const unsigned first = FrameImageListAllocIndex(icons), second = FrameImageListAllocIndex(icons);
    UiIconDrawOverlay(icons, first, 0, 0);  // an empty icon builds nothing
    EXPECT_EQ(UiIconCacheGetStats(SKILLS_CACHE).built, 0u);
    UiIconDrawOverlay(icons, first, SKILL_ELITE, 0);
    UiIconDrawOverlay(icons, second, SKILL_ELITE, 0);
    UiIconDrawOverlay(icons, second, SKILL_PLAIN, 0);
    EXPECT_EQ(UiIconCacheGetStats(SKILLS_CACHE).built, 2u);
    EXPECT_TRUE(UiIconCacheHolds(SKILLS_CACHE, SKILL_ELITE));
    HandleClose(HandleToRec(icons));
    UiIconShutdown();
    EXPECT_EQ(UiIconCacheGetStats(SKILLS_CACHE).count, 0u);
    EXPECT_EQ(UiIconOverlaysCreate() != nullptr, overlays != nullptr);  // the next screen makes them again
}

// A model file on disk: "ffwk", the type byte, then chunks {id, bytes, data}.
std::vector<uint8_t> ModelFile(uint8_t type, uint32_t version, uint32_t images, uint32_t offset) {
    // A 4 x 4 TGA of 32-bit pixels, top row first.
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0x28};
    for (unsigned i = 0; i < 16; ++i)
        tga.insert(tga.end(), {0x10, 0x20, 0x30, 0xFF});
    std::vector<uint8_t> chunk(16);
    LePut32(&chunk[0], version);
    LePut32(&chunk[8], images);
    LePut32(&chunk[12], offset);
    chunk.insert(chunk.end(), tga.begin(), tga.end());
    std::vector<uint8_t> file = {'f', 'f', 'w', 'k', type, 0, 0, 0, 0, 0, 0, 0, 0};
    LePut32(&file[5], 4003);
    LePut32(&file[9], (uint32_t)chunk.size());
    file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

std::wstring WriteTemp(const wchar_t name[], const std::vector<uint8_t>& bytes) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"qm_uiicon_" + std::to_wstring(GetCurrentProcessId()) + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(file);
    return path;
}

TEST_F(UiIconTest, ModelPictureOnDiskLoadsOnlyFromAValidChunk) {
    const struct {
        const wchar_t* name;
        std::vector<uint8_t> bytes;
        bool loads;
    } cases[] = {
        {L"good2", ModelFile(2, 1, 1, 16), true},
        {L"good5", ModelFile(5, 1, 1, 16), true},
        {L"type3", ModelFile(3, 1, 1, 16), false},
        {L"version2", ModelFile(2, 2, 1, 16), false},
        {L"twoimages", ModelFile(2, 1, 2, 16), false},
        {L"offset15", ModelFile(2, 1, 1, 15), false},
        {L"offsetpast", ModelFile(2, 1, 1, 1000), false},
        {L"plain", std::vector<uint8_t>(64, 'x'), false},
    };
    for (const auto& c : cases) {
        const std::wstring path = WriteTemp(c.name, c.bytes);
        HGrTexture texture = (HGrTexture)1, mask = (HGrTexture)1;
        UiLoadTexture(path.c_str(), &texture, 0, &mask, 0);
        EXPECT_EQ(texture != nullptr, c.loads) << std::string(c.name, c.name + wcslen(c.name));
        EXPECT_EQ(mask, nullptr);  // no mask on this road
        HandleCloseSafe(HandleToRec(texture));
        DeleteFileW(path.c_str());
    }
    HGrTexture texture = (HGrTexture)1;
    UiLoadTexture(L"Z:\\no\\such\\model.mdl", &texture, 0, nullptr, 0);
    EXPECT_EQ(texture, nullptr);

    // An archive model whose picture is not there and that has no stored form to unpack it from.
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(0x3FFF0, path, FILE_PSEUDO_PATH_CHARS);
    HGrTexture mask = (HGrTexture)1;
    texture = (HGrTexture)1;
    UiLoadTexture(path, &texture, 0, &mask, 0);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(mask, nullptr);
}

// Seeded variants of a model file's picture on disk: cut at every length,
// every byte of the headers and the picture's header overwritten with the
// ends of a byte, each 32-bit field with the ends of 32 bits, and seeded
// bytes anywhere. Each gives a picture or none, and reads nothing past its
// file.
TEST_F(UiIconTest, SeededVariantsOfAModelPictureLoadOrGiveNone) {
    const std::vector<uint8_t> good = ModelFile(2, 1, 1, 16);
    const size_t PICTURE_SIDES = 13 + 16 + 12;  // the picture's width and height, 16 bits each
    // Pictures that decode with sides no texture takes (they reached the
    // texture's assertion) give the placeholder, logged; the 4 x 4 one its own.
    const struct {
        uint8_t width, height;
        bool logged;
    } sides[] = {{1, 4, true}, {2, 4, true}, {3, 4, true}, {4, 1, true}, {4, 2, true}, {4, 3, true}, {4, 4, false}};
    for (const auto& c : sides) {
        std::vector<uint8_t> v = good;
        v[PICTURE_SIDES] = c.width;
        v[PICTURE_SIDES + 2] = c.height;
        const std::wstring path = WriteTemp(L"sides", v);
        CLogCapture log;
        HGrTexture texture = nullptr;
        UiLoadTexture(path.c_str(), &texture, 0, nullptr, 0);
        EXPECT_NE(texture, nullptr) << (unsigned)c.width << " x " << (unsigned)c.height;
        EXPECT_EQ(log.Saw(L"which no texture takes"), c.logged) << (unsigned)c.width << " x " << (unsigned)c.height;
        HandleCloseSafe(HandleToRec(texture));
        DeleteFileW(path.c_str());
    }
    std::vector<std::vector<uint8_t>> variants;
    for (size_t n = 0; n < good.size(); ++n)
        variants.emplace_back(good.begin(), good.begin() + (ptrdiff_t)n);
    const size_t HEADERS = 13 + 16 + 18;  // the container's, the chunk's and the picture's
    for (size_t at = 0; at < HEADERS; ++at) {
        for (uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::vector<uint8_t> v = good;
            v[at] = value;
            variants.push_back(v);
        }
    }
    // The container's chunk id and size, the chunk's version, image count and offset.
    for (size_t at : {5u, 9u, 13u, 21u, 25u}) {
        for (uint32_t value : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, (uint32_t)good.size()}) {
            std::vector<uint8_t> v = good;
            LePut32(&v[at], value);
            variants.push_back(v);
        }
    }
    std::mt19937 random(20261219);
    for (unsigned k = 0; k < 100; ++k) {
        std::vector<uint8_t> v = good;
        for (unsigned n = 1 + random() % 4; n--;)
            v[random() % v.size()] = (uint8_t)random();
        variants.push_back(v);
    }
    unsigned loaded = 0;
    for (const std::vector<uint8_t>& v : variants) {
        const std::wstring path = WriteTemp(L"variant", v);
        HGrTexture texture = (HGrTexture)1;
        UiLoadTexture(path.c_str(), &texture, 0, nullptr, 0);
        loaded += texture != nullptr;
        HandleCloseSafe(HandleToRec(texture));
        DeleteFileW(path.c_str());
    }
    EXPECT_GT(loaded, 0u) << "bytes of the picture's pixels change nothing but their colour";
}

}  // namespace
