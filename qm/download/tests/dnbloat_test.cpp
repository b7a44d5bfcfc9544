// Arrived files by kind: what each kind is recognised by, what its expansion
// gives, and the kinds that are refused; then the same through the file
// client's archive writer.
#include "qm/download/dnbloat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/log.h"
#include "base/services/riff.h"
#include "engine/gr/grimage.h"
#include "engine/gr/img/imgatex.h"
#include "qm/download/tests/dnbloattest.h"

namespace {

const uint32_t CHUNK_ID = 0x74736574;

// Wraps five arbitrary bytes in a single chunk, so the container type is what tells these cases
// apart. No chunk that a map needs is present, which is why type 3 is expected to fail on a
// missing chunk while types 2, 5 and 8 pass with nothing to add.
Bytes Container(unsigned type) {
    HRiff riff = RiffCreate(type);
    TArray<uint8_t>* chunk = RiffBeginChunk(riff, CHUNK_ID);
    chunk->Append((const uint8_t*)"chunk", 5);
    RiffEndChunk(riff, CHUNK_ID);
    TArray<uint8_t> out;
    RiffSerialize(riff, &out);
    RiffClose(riff);
    return Bytes(out.Ptr(), out.Ptr() + out.Count());
}

// A texture file with level 0 alone, as textures travel.
Bytes Texture(const char magic[4], EGrFormat format = GR_FORMAT_DXT1, Coord2u dims = {64, 64}) {
    void** bits = GrImageAlloc(format, dims, 1, nullptr);
    // DXT1 takes 8 bytes for each block of 4 x 4 pixels, so the default 64 x 64 level is 16 x 16
    // blocks, or 2048 bytes.
    memset(bits[0], 0x5A, ImgCalcFormatLevelSize(format, dims, 0));
    CImgFileData file;
    EXPECT_TRUE(ImgAtexEncode(bits, format, dims, 1, magic, &file));
    GrImageFree(bits);
    return Bytes(file.Ptr(), file.Ptr() + file.Count());
}

// Answers 0 when the data is not identified as a texture, so a failed expansion shows up in the
// tests as a wrong level count.
unsigned Levels(const uint8_t* data, unsigned bytes) {
    EGrFormat format;
    Coord2u dims;
    unsigned levels = 0;
    return ImgAtexIdentify(data, bytes, &format, &dims, &levels) ? levels : 0;
}

struct Expanded {
    bool error = false;
    Bytes newData;
    unsigned calls = 0;
};

// Runs one expansion to its end. With incremental set, DnBloatExpand gets the address of state and
// is called again until it leaves state null; otherwise state stays null and the loop ends after
// one call. state carries the work between calls, so it has to live outside the loop.
Expanded Expand(const Bytes& data, bool incremental) {
    Expanded result;
    TArray<uint8_t> newData;
    void* state = nullptr;
    do {
        ++result.calls;
        DnBloatExpand(0x1234, (unsigned)data.size(), data.data(), &result.error, &newData,
                      incremental ? &state : nullptr);
    } while (state);
    result.newData.assign(newData.Ptr(), newData.Ptr() + newData.Count());
    return result;
}

// Models write their bloated streams into the default archive.
using DnBloat = DnBloatArchive;

TEST_F(DnBloat, KindsByTheirFirstBytes) {
    Bytes damagedTexture = Texture("ATEX");
    // Twenty bytes keep the leading magic but lose image data: the kind is still recognised, and
    // only the expansion fails.
    damagedTexture.resize(20);
    Bytes damagedTerrain = Texture("ATTX");
    damagedTerrain.resize(20);
    struct Case {
        const char* what;
        Bytes data;
        EDnFileType type;
        unsigned flags;
        bool error;
        const wchar_t* logged;
    };
    // The first row stops one byte short of the four-byte magic, so it counts as plain. A row may
    // have a valid type and still expect an error, because recognising a kind and expanding it are
    // checked separately.
    const Case cases[] = {
        {"3 bytes", {'A', 'T', 'E'}, DN_FILE_PLAIN, 0, false, nullptr},
        {"plain bytes", Bytes(100, 7), DN_FILE_PLAIN, 0, false, nullptr},
        {"a damaged texture", damagedTexture, DN_FILE_TEXTURE, 0, true, nullptr},
        {"a server map", Container(1), DN_FILE_SERVER_MAP, 0, true, L"Server map"},
        {"a model", Container(2), DN_FILE_MODEL, 0, false, nullptr},
        {"a map without parts", Container(3), DN_FILE_MAP, FILECLI_BLOAT_CLIENT | FILECLI_BLOAT_DEFERRABLE, true,
         L"missing chunk 'Header Stripped Data'"},
        {"container type 4", Container(4), DN_FILE_INVALID, 0, true, L"Invalid riff type"},
        {"a model of type 5", Container(5), DN_FILE_MODEL_2, 0, false, nullptr},
        {"container type 6", Container(6), DN_FILE_INVALID, 0, true, L"Invalid riff type"},
        {"container type 7", Container(7), DN_FILE_INVALID, 0, true, L"Invalid riff type"},
        {"container type 8", Container(8), DN_FILE_CONTAINER_8, 0, false, nullptr},
        {"a terrain texture of another size", Texture("ATTX"), DN_FILE_TERRAIN_TEXTURE, 0, true, nullptr},
        {"a damaged terrain texture", damagedTerrain, DN_FILE_TERRAIN_TEXTURE, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLogCapture log;
        EXPECT_EQ(DnBloatGetType((unsigned)c.data.size(), c.data.data()), c.type);
        EXPECT_EQ(DnBloatClassify((unsigned)c.data.size(), c.data.data()), c.flags);
        for (bool incremental : {false, true}) {
            Expanded result = Expand(c.data, incremental);
            EXPECT_EQ(result.error, c.error);
            EXPECT_TRUE(result.newData.empty());
        }
        if (c.logged) {
            // One message from the whole run and one from the incremental run. The type and flag
            // queries above run under the same capture, so they must not log it as well.
            EXPECT_EQ(log.Count(c.logged), 2u);
        }
        EXPECT_EQ(log.Count(L"Bloating mismatch"), 0u);
    }
}

TEST_F(DnBloat, TexturesGetTheirWholeMipChain) {
    Bytes file = Texture("ATEX");
    // Pins the starting point, so that the seven levels found later can only come from the
    // expansion.
    ASSERT_EQ(Levels(file.data(), (unsigned)file.size()), 1u);
    Expanded whole = Expand(file, false);
    Expanded stepped = Expand(file, true);
    EXPECT_FALSE(whole.error);
    EXPECT_FALSE(stepped.error);
    EXPECT_EQ(whole.calls, 1u);
    EXPECT_GT(stepped.calls, 2u);
    // Halving 64 down to 1 gives 64, 32, 16, 8, 4, 2 and 1: seven levels.
    EXPECT_EQ(Levels(whole.newData.data(), (unsigned)whole.newData.size()), 7u);
    EXPECT_EQ(whole.newData, stepped.newData);
    EXPECT_EQ(0, memcmp(whole.newData.data(), file.data(), 12 - 4));
}

// Through the file client's writer: a texture is stored expanded, a server
// map is refused and left for the file to be fetched again.
using DnBloatWriter = DnBloatArchive;

TEST_F(DnBloatWriter, ArrivedFilesAreStoredExpandedOrRefused) {
    FileCliSetBloatProcs(DnBloatProcs());
    Start();
    CLogCapture log;
    // The file id lies 0x1000 above its base id, so 0x11001 belongs to base 0x10001. The archive
    // must not hold the file beforehand, or its later presence would prove nothing.
    auto arrive = [](unsigned fileId, const Bytes& data) {
        unsigned held;
        bool local;
        EXPECT_FALSE(FcArcQuery(2, fileId, fileId - 0x1000, &held, &local));
        FcWire wire = FcCompress(fileId, data);
        // The compressed bytes go in as a heap copy because wire ends with this lambda, while the
        // result is still being waited for further down.
        EXPECT_TRUE(FcArcFileArrived(fileId, 0, wire.crc, wire.outputBytes, (unsigned)wire.bytes.size(),
                                     FcHeapCopy(wire.bytes)));
    };
    Bytes texture = Texture("ATEX"), model = Container(2);
    arrive(0x11001, texture);
    arrive(0x11002, Container(1));
    arrive(0x11003, model);
    ASSERT_TRUE(FcWaitUntil([&] { return FcArcIsPresent(0x11001, 0x10001) && FcArcIsPresent(0x11003, 0x10003); }));
    Bytes stored = FcReadStream(m_archive, 0x10001);
    EXPECT_EQ(Levels(stored.data(), (unsigned)stored.size()), 7u);
    EXPECT_EQ(FcReadStream(m_archive, 0x10003), model);
    // Wait for the refusal itself before looking for the file. Without this the two absence checks
    // could pass merely because the file had not been handled yet.
    ASSERT_TRUE(FcWaitUntil([&] { return log.Count(L"file 0x11002 failed to expand") == 1; }));
    EXPECT_EQ(log.Count(L"Server map"), 1u);
    EXPECT_FALSE(Exists(0x11002));
    EXPECT_FALSE(Exists(0x10002));
}

}  // namespace
