// Arrived files expanded by kind through the whole file client: stored
// models of both container types, a stored map and a terrain texture fetched
// from a stand-in file server, each found in the archive with the expanded
// streams the content generator works out for it.
#include <gtest/gtest.h>

#include <map>

#include "base/rtl/endian.h"
#include "engine/gr/grimage.h"
#include "engine/gr/img/imgatex.h"
#include "engine/map/terrain/trntexfile.h"
#include "engine/map/tests/maptest.h"
#include "net/filecli/tests/fclive.h"
#include "qm/download/dnbloat.h"
#include "qm/download/tests/dnbloattest.h"
#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

namespace {

// The generator's stored models (tools/contentgen/modelgen), once per run;
// its map comes through the map tests' own run of mapgen.
struct Generated {
    bool ok = false;
    std::map<std::string, Bytes> files;
    const Bytes& operator[](const char name[]) const { return files.at(name); }
};

const Generated& Generate() {
    static const Generated* s_generated = [] {
        Generated* g = new Generated;
        HostFolder host("qm-download-fetch");
        const std::string log = "'" + host.Unix("gen.log") + "' 2>&1";
        g->ok = host.Run("python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/modelgen' --out-dir '" +
                         host.Unix("") + "' >" + log);
        for (const char* name : {"stored-rich.stored", "stored-rich.mdl", "stored-rich.col", "stored-ui.stored",
                                 "stored-ui.mdl", "stored-ui.col", "stored-ui.ui1", "stored-ui.ui2"}) {
            g->files[name] = host.Read(name);
            g->ok = g->ok && !g->files[name].empty();
        }
        return g;
    }();
    return *s_generated;
}

// A terrain tile texture as it travels: 256 x 256 DXT3, every level, in
// the image library's terrain form.
Bytes TileTexture(unsigned seed) {
    const Coord2u dims = {256, 256};
    const unsigned levels = 9;
    void** bits = GrImageAlloc(GR_FORMAT_DXT3, dims, levels, nullptr);
    uint32_t x = seed;
    for (unsigned level = 0; level < levels; ++level) {
        uint8_t* p = (uint8_t*)bits[level];
        for (unsigned i = 0; i < ImgCalcFormatLevelSize(GR_FORMAT_DXT3, dims, level); ++i) {
            x = x * 1103515245 + 12345;
            p[i] = (uint8_t)(x >> 16);
        }
    }
    CImgFileData file;
    EXPECT_TRUE(ImgAtexEncode(bits, GR_FORMAT_DXT3, dims, levels, "ATTX", &file));
    GrImageFree(bits);
    return Bytes(file.Ptr(), file.Ptr() + file.Count());
}

// An image file's levels as decoded by the image library.
std::vector<Bytes> Levels(const Bytes& file) {
    void** bits = nullptr;
    EGrFormat format;
    Coord2u dims;
    unsigned levels = 0;
    std::vector<Bytes> out;
    if (!GrImageLoadFromMemory((unsigned)file.size(), file.data(), &bits, nullptr, &format, &dims, &levels))
        return out;
    for (unsigned level = 0; level < levels; ++level) {
        const uint8_t* p = (const uint8_t*)bits[level];
        out.emplace_back(p, p + ImgCalcFormatLevelSize(format, dims, level));
    }
    GrImageFree(bits);
    return out;
}

const uint32_t DEP_FILE = 0x20001;
const uint32_t MODEL_BASE = 0x9301, UI_MODEL_BASE = 0x9302, MAP_BASE = 0x9303, TILE_BASE = 0x9304;
// Loaded map parts: the terrain's, and the path's, which only the client's path build makes.
const uint32_t MAP_TERRAIN_BLOATED = 0x20000002, MAP_PATH_BLOATED = 0x20000008;

class DnFetch : public DnBloatArchive {
public:
    // Serves the files, fetches the bases on a live context (maps expand
    // there) and waits for the request.
    void Fetch(const std::vector<FcItem>& items, std::vector<uint32_t> bases) {
        standin::FileSrvOptions options;
        options.depFileId = DEP_FILE;
        standin::FileServer server("127.0.0.1", options);
        FcServe(&server, DEP_FILE, items);
        Answer(1, {&server});
        FileCliSetBloatProcs(DnBloatProcs());
        unsigned id = 0;
        CFcLiveRun live;
        const bool ran = live.Run(
            [&] {
                FileCliStart(m_archive, 0);
                id = FileCliRequest(bases.data(), (unsigned)bases.size(), 0);
            },
            [&] { return FileCliGetState(id) == FILECLI_STATE_COMPLETE; });
        m_started = true;
        EXPECT_TRUE(ran);
        EXPECT_FALSE(server.SawBadRecord());
    }
    Bytes Stream(uint32_t baseId, unsigned stream) { return FcReadStream(m_archive, baseId, stream); }
};

TEST_F(DnFetch, ModelsMapsAndTerrainTexturesAreStoredExpanded) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    const maptest::Generated& map = maptest::Generate();
    ASSERT_FALSE(map.strip.empty());
    const Bytes tile = TileTexture(7);
    const std::vector<FcItem> items = {
        {0x10301, MODEL_BASE, {}, g["stored-rich.stored"]},
        {0x10302, UI_MODEL_BASE, {}, g["stored-ui.stored"]},
        {0x10304, TILE_BASE, {}, tile},
        {0x10303, MAP_BASE, {TILE_BASE}, map.strip},
    };
    CLogCapture log;
    Fetch(items, {MODEL_BASE, UI_MODEL_BASE, MAP_BASE});

    // Models: the stored stream as it came, the bloated and collision
    // streams beside it, and for container type 5 the UI images.
    EXPECT_EQ(Stream(MODEL_BASE, 0), g["stored-rich.stored"]);
    EXPECT_EQ(Stream(MODEL_BASE, 2), g["stored-rich.mdl"]);
    EXPECT_EQ(Stream(MODEL_BASE, 11), g["stored-rich.col"]);
    EXPECT_TRUE(Stream(MODEL_BASE, 1).empty());
    EXPECT_EQ(Stream(UI_MODEL_BASE, 0), g["stored-ui.stored"]);
    EXPECT_EQ(Stream(UI_MODEL_BASE, 2), g["stored-ui.mdl"]);
    EXPECT_EQ(Stream(UI_MODEL_BASE, 11), g["stored-ui.col"]);
    EXPECT_EQ(Stream(UI_MODEL_BASE, 1), g["stored-ui.ui1"]);
    EXPECT_EQ(Stream(UI_MODEL_BASE, 12), g["stored-ui.ui2"]);

    // The map: its loaded form in stream 1, with the path the client builds.
    EXPECT_TRUE(Stream(MAP_BASE, 0) == map.strip);
    const maptest::Container bloated = maptest::Container::Parse(Stream(MAP_BASE, 1));
    const maptest::Container loaded = maptest::Container::Parse(map.bloat);
    EXPECT_EQ(bloated.type, 3u);
    ASSERT_TRUE(bloated.Find(MAP_PATH_BLOATED));
    EXPECT_EQ(bloated.chunks.size(), loaded.chunks.size() + 1);
    for (const auto& [id, chunk] : loaded.chunks) {
        const Bytes* ours = bloated.Find(id);
        ASSERT_TRUE(ours) << std::hex << "chunk " << id;
        if (id == MAP_TERRAIN_BLOATED)
            maptest::ExpectTerrainAsGenerated(*ours, chunk);
        else
            EXPECT_TRUE(*ours == chunk) << std::hex << "chunk " << id;
    }

    // The terrain texture, fetched as the map's dependency: its stored form,
    // the image with every level as sent, then the trailer.
    const Bytes stored = Stream(TILE_BASE, 0);
    Bytes expected;
    {
        TArray<uint8_t> out;
        ASSERT_TRUE(TrnBloatTextureFile(tile.data(), (unsigned)tile.size(), &out));
        expected.assign(out.Ptr(), out.Ptr() + out.Count());
    }
    EXPECT_TRUE(stored == expected);
    ASSERT_GT(stored.size(), tile.size());
    EXPECT_EQ(LeGet32(&stored[stored.size() - 4]), TRN_TEXFILE_MAGIC);
    const std::vector<Bytes> sent = Levels(tile);
    ASSERT_EQ(sent.size(), 9u);
    const unsigned imageBytes = LeGet32(&stored[stored.size() - TRN_TEXFILE_TRAILER_BYTES]);
    ASSERT_LT(imageBytes, stored.size());
    EXPECT_TRUE(Levels(Bytes(stored.begin(), stored.begin() + imageBytes)) == sent);

    EXPECT_EQ(log.Count(L"Bloating mismatch"), 0u);
    EXPECT_EQ(log.Count(L"failed to expand"), 0u);
}

}  // namespace
