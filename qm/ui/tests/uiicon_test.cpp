// Icon caches: bounded by their counts, least recently used out first, one
// build per key while cached; removal, the change broadcast and shutdown; and
// the picture of a model file on disk.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/rtl/endian.h"
#include "qm/ui/tests/uitest.h"
#include "qm/ui/uiicon.h"

namespace {

std::map<unsigned, unsigned> g_built;  // key -> builds
std::vector<uintptr_t> g_changed;

HGrTexture Built(unsigned key) {
    ++g_built[key];
    return GrTextureCreateSolid(0xFF000000 | key);
}

int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_ITEM_ICON_CHANGED)
        g_changed.push_back((uintptr_t)p1);
    return FrameDefProc(hdr, p1, p2);
}

enum : unsigned { ITEMS, PVP_ITEMS, UNLOCKS, SKILLS };

class UiIconTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_built.clear();
        g_changed.clear();
        UiIconSources sources = {};
        sources.itemTexture = Built;
        sources.pvpItemTexture = [](unsigned index, unsigned colour) { return Built(index * 1000 + colour); };
        sources.unlockTexture = Built;
        UiIconSetSources(&sources);
    }
    void TearDown() override {
        UiIconShutdown();
        UiIconSetSources(nullptr);
        UiTest::TearDown();
    }
    static void Request(unsigned itemId) { HandleClose(HandleToRec(UiIconGetItemTexture(itemId))); }
};

TEST_F(UiIconTest, TheFiftyFifthItemEvictsTheLeastRecentlyUsed) {
    for (unsigned id = 1; id <= 54; ++id)
        Request(id);
    EXPECT_EQ(UiIconCacheGetStats(ITEMS).count, 54u);
    Request(1);  // cached: the most recent now, nothing built
    EXPECT_EQ(g_built[1], 1u);
    Request(55);
    EXPECT_TRUE(UiIconCacheHolds(ITEMS, 1));
    EXPECT_FALSE(UiIconCacheHolds(ITEMS, 2));
    EXPECT_TRUE(UiIconCacheHolds(ITEMS, 3));
    EXPECT_EQ(UiIconCacheGetStats(ITEMS).count, 54u);
    EXPECT_EQ(UiIconCacheGetStats(ITEMS).built, 55u);
    Request(2);  // built again, and 3 goes
    EXPECT_EQ(g_built[2], 2u);
    EXPECT_FALSE(UiIconCacheHolds(ITEMS, 3));
}

TEST_F(UiIconTest, RemovalLeavesRoomForTheNextBuild) {
    for (unsigned id = 1; id <= 54; ++id)
        Request(id);
    UiIconCacheRemove(30);
    UiIconCacheRemove(999);  // not cached: nothing happens
    EXPECT_EQ(UiIconCacheGetStats(ITEMS).count, 53u);
    Request(30);
    EXPECT_EQ(g_built[30], 2u);
    EXPECT_EQ(UiIconCacheGetStats(ITEMS).count, 54u);
    EXPECT_TRUE(UiIconCacheHolds(ITEMS, 1));  // no eviction

    const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0);
    FrameRegisterBroadcast(listener, UI_MSG_ITEM_ICON_CHANGED);
    UiIconItemChanged(7);
    EXPECT_FALSE(UiIconCacheHolds(ITEMS, 7));
    EXPECT_EQ(g_changed, std::vector<uintptr_t>{7});
    FrameDestroy(listener);
}

TEST_F(UiIconTest, PvpItemsAreKeyedByIndexAndColourAndUnlocksByIndex) {
    HGrTexture a = UiIconGetPvpItemTexture(2, 5);
    HGrTexture b = UiIconGetPvpItemTexture(2, 5);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);  // each caller gets a handle of its own
    HandleClose(HandleToRec(a));
    HandleClose(HandleToRec(b));
    EXPECT_EQ(g_built[2005], 1u);
    EXPECT_TRUE(UiIconCacheHolds(PVP_ITEMS, 2 * UI_ICON_ITEM_PVP_COUNT + 5));
    for (unsigned i = 1; i <= 55; ++i)
        HandleClose(HandleToRec(UiIconGetUnlockTexture(i)));
    EXPECT_EQ(UiIconCacheGetStats(UNLOCKS).count, 54u);
    EXPECT_FALSE(UiIconCacheHolds(UNLOCKS, 1));
    EXPECT_EQ(UiIconCacheGetStats(SKILLS).maxCount, 64u);
}

TEST_F(UiIconTest, ShutdownEmptiesEveryCache) {
    Request(4);
    HandleClose(HandleToRec(UiIconGetUnlockTexture(4)));
    UiIconShutdown();
    for (unsigned cache : {ITEMS, PVP_ITEMS, UNLOCKS, SKILLS})
        EXPECT_EQ(UiIconCacheGetStats(cache).count, 0u) << cache;
    Request(4);
    EXPECT_EQ(g_built[4], 3u);  // item 4 and unlock 4, then item 4 again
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
}

}  // namespace
