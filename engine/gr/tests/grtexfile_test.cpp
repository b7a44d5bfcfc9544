// Textures named by files: real image files from disk and from the archive,
// shared by name, with the placeholder and the log for files that fail.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/exe/exefileint.h"
#include "base/rtl/exe/exefiletest.h"
#include "base/rtl/exe/file.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtexcube.h"
#include "engine/gr/grtexsvc.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/img/tests/imgfile_fixture.h"
#include "engine/gr/tests/grtexlog.h"
#include "testpaths.h"

namespace {

// Creates textures from image files, on disk or in an archive, and compares their texels, shared
// state and logged errors with what is expected. Loading runs in the background: a test creates a
// handle, polls through WaitLoaded or WaitCube, and only then looks at the data or calls ReadBack.
// Handles opened by the same name can share one data object, which several tests rely on to watch
// a texture through another handle. GrTexArchive adds a default archive to the plain fixture. The
// global new and delete are replaced for the whole program, so that one test can fill freed
// blocks. Wide widens char by char, which suits ASCII paths only.
std::wstring Wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

std::wstring Fixture(const char name[]) {
    return Wide(std::string(IMG_TEST_DATA_DIR) + "/" + name);
}

CIGrTexture2dData* Data(HGrTexture texture) {
    return IGrTexture2dFromHandle(texture);
}

// Polls until the texture has left the pending list (a file read takes a moment).
void WaitLoaded(HGrTexture texture) {
    // m_file is checked on each round because a texture can be without a file record.
    CIGrTexture2dData* data = Data(texture);
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. After ten seconds the loop just ends without a failure, so callers check the state
    // themselves.
    for (DWORD start = GetTickCount(); data->m_file && data->m_file->IsPending() && GetTickCount() - start < 10000;)
        IGrTextureUpdate();
}

// Every create call gives a handle that has to be closed, also when two of them share a texture.
void Close(std::initializer_list<HGrTexture> textures) {
    for (HGrTexture t : textures)
        HandleClose(HandleToRec(t));
}

// The whole of level 0 as the back-end would read it, in ARGB 8888.
std::vector<uint32_t> ReadBack(HGrTexture texture) {
    const int id = IGrTextureFromHandle(texture)->GetId();
    Coord2u dims;
    unsigned levels;
    uint32_t flags;
    DdiTextureGetLevels(id, &dims, &levels, &flags);
    std::vector<uint32_t> pixels((size_t)dims.x * dims.y);
    // The pitch is in bytes, four for each ARGB 8888 texel; the last argument picks level 0.
    DdiTextureBlt(id, pixels.data(), GR_FORMAT_ARGB8888, dims.x * 4, 0);
    return pixels;
}

// A copy of an image fixture in the folder, for a test that deletes it.
std::wstring CopyFixture(const ImgFileHostDir& dir, const char name[]) {
    const std::vector<uint8_t> bytes = ImgFileFixtureRead(name);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(ImgFileWrite(dir.Win(name), bytes.data(), bytes.size()));
    return Wide(dir.Win(name));
}

// The file layer lets its handle go on its own thread, a moment after a load.
bool DeleteWhenLetGo(const std::wstring& path) {
    // Up to 200 tries 10 ms apart, about two seconds. Any failure to delete counts as "still open"
    // and is tried again.
    for (unsigned tries = 0; tries < 200; ++tries) {
        if (DeleteFileW(path.c_str()))
            return true;
        Sleep(10);
    }
    return false;
}

// While one is alive, blocks freed through delete are filled first, so that
// a use after free reads garbage and faults at once.
bool s_fillFreed = false;

// Tied to a scope so that filling also stops when a failed assertion leaves the test early. Do not
// nest two of these: the inner one would switch filling off for the outer.
struct FreedBlocksFilled {
    FreedBlocksFilled() { s_fillFreed = true; }
    ~FreedBlocksFilled() { s_fillFreed = false; }
};

class GrTexFile : public testing::Test {
protected:
    // Runs once before the first test of a suite. GrTexArchive inherits it and is a suite of its
    // own, so W9xInstall can be called twice in one run.
    static void SetUpTestSuite() { W9xInstall(); }
};

}  // namespace

// Built on malloc so that the delete below can ask _msize for the block's size. A request for 0
// bytes becomes 1, since malloc(0) may return null and new must not.
void* operator new(size_t bytes) {
    if (void* block = malloc(bytes ? bytes : 1))
        return block;
    throw std::bad_alloc();
}

// The unsized form does not get the size, so the heap is asked for it. Null must be ruled out
// first: deleting null is legal, but it has no size to fill.
void operator delete(void* block) noexcept {
    if (block && s_fillFreed)
        memset(block, 0xDD, _msize(block));
    free(block);
}

// The compiler may pick the sized form, so it forwards to the other one; otherwise those blocks
// would be freed unfilled.
void operator delete(void* block, size_t) noexcept {
    operator delete(block);
}

TEST_F(GrTexFile, RealFilesLoadWithTheirPixels) {
    for (const char* name : {"file-argb.dds", "file-rgb24mip.dds"}) {
        SCOPED_TRACE(name);
        const std::wstring path = Fixture(name);
        HGrTexture texture = GrTextureCreateFromFile(path.c_str(), 0);
        WaitLoaded(texture);
        // Fatal, because a wait that timed out would leave nothing useful to compare.
        ASSERT_TRUE(Data(texture)->IsReady());
        EXPECT_TRUE(Data(texture)->m_valid);
        const std::vector<uint8_t> rgba = ImgFileFixtureRead(std::string(name) + ".rgba");
        const std::vector<uint32_t> pixels = ReadBack(texture);
        // ReadBack returns level 0 alone, so its texel count limits the comparison to that level,
        // also for the file with mipmaps.
        EXPECT_EQ(pixels, ImgFileRgbaToArgb(rgba, 0, pixels.size()));
        Close({texture});
    }
}

TEST_F(GrTexFile, SharedByNameWithoutRegardToCaseAndByMipSetting) {
    const std::wstring path = Fixture("file-argb.dds");
    std::wstring upper = path;
    for (wchar_t& c : upper)
        c = (wchar_t)towupper(c);
    HGrTexture a = GrTextureCreateFromFile(path.c_str(), 0);
    HGrTexture b = GrTextureCreateFromFile(upper.c_str(), 0);
    HGrTexture noMips = GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_NO_MIPMAPS);
    HGrTexture modifiable = GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_ENABLE_MODIFICATION);
    // Three degrees of sharing are checked. Names that differ in case share even the reference
    // object. A modifiable handle has a reference of its own but still the same data. Without
    // mipmaps the data is separate, as the level counts below show: 5 against 1.
    EXPECT_EQ(IGrTextureRefFromHandle(a), IGrTextureRefFromHandle(b));
    EXPECT_NE(IGrTextureFromHandle(a), IGrTextureFromHandle(noMips));
    EXPECT_EQ(IGrTextureFromHandle(a), IGrTextureFromHandle(modifiable));
    EXPECT_NE(IGrTextureRefFromHandle(a), IGrTextureRefFromHandle(modifiable));
    EXPECT_TRUE(Data(a)->GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION);
    // The handles b and modifiable use the same data as a, so two waits cover all four.
    WaitLoaded(a);
    WaitLoaded(noMips);
    EXPECT_EQ(Data(a)->m_levels, 5u);
    EXPECT_EQ(Data(noMips)->m_levels, 1u);
    Close({a, b, noMips, modifiable});
}

TEST_F(GrTexFile, ModifyingDetachesFromTheName) {
    const std::wstring path = Fixture("file-dxt1mip.dds");
    HGrTexture first = GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_ENABLE_MODIFICATION);
    WaitLoaded(first);
    // Gives up the file record, and with it the tie to the name. The next open by that name must
    // then get a new texture instead of the one about to be changed.
    IGrTextureMakeWritable(IGrTextureRefFromHandle(first));
    EXPECT_FALSE(Data(first)->m_file);
    HGrTexture second = GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_ENABLE_MODIFICATION);
    EXPECT_NE(IGrTextureFromHandle(first), IGrTextureFromHandle(second));
    WaitLoaded(second);
    Close({first, second});
}

TEST_F(GrTexFile, FailuresLogAndLeaveThePlaceholder) {
    ImgFileHostDir dir("qm-grtexfile");
    // Both sides are powers of two, so only the size check can refuse this image. Its 2 x 4 texels
    // of 4 bytes are the 32 bytes filled below.
    void** small = GrImageAlloc(GR_FORMAT_ARGB8888, Coord2u(2, 4), 1, nullptr);
    memset(small[0], 0x40, 32);
    const std::wstring smallPath = Wide(dir.Win("small.tga"));
    ASSERT_EQ(GrImageSaveFile(smallPath.c_str(), small, nullptr, GR_FORMAT_ARGB8888, Coord2u(2, 4), 1), 1u);
    GrImageFree(small);
    const std::wstring junkPath = Wide(dir.Win("junk.tga"));
    ASSERT_TRUE(ImgFileWrite(dir.Win("junk.tga"), "not an image", 12));
    const std::wstring missing = Wide(dir.Win("missing.dds"));
    const std::wstring odd = Fixture("file-tga24.tga");  // 19 x 12

    struct Case {
        std::wstring path;
        std::wstring message;
    } cases[] = {
        {missing, L"Texture '" + missing + L"' file not found"},
        {smallPath, L"Texture '" + smallPath + L"' dimensions too small"},
        {odd, L"Texture '" + odd + L"' dimensions not a power of two"},
        {junkPath, L"Texture '" + junkPath + L"' format unrecognized"},
    };
    for (const Case& c : cases) {
        // In place before the texture is created, so it sees errors from the create call as well
        // as from the polling.
        GrTexLog log;
        HGrTexture texture = GrTextureCreateFromFile(c.path.c_str(), 0);
        WaitLoaded(texture);
        // Compares the whole list, so a second message for the same file would fail too.
        EXPECT_EQ(log.Errors(), std::vector<std::wstring>{c.message});
        CIGrTexture2dData* data = Data(texture);
        EXPECT_FALSE(data->m_valid);
        // A failed texture still counts as ready. Whoever waits for it goes on with the
        // transparent placeholder; m_valid is what tells the two apart.
        EXPECT_TRUE(data->IsReady());
        EXPECT_EQ(data->GetFormat(), GR_FORMAT_DXT1);
        for (uint32_t pixel : ReadBack(texture))
            EXPECT_EQ(pixel >> 24, 0u);  // transparent
        Close({texture});
    }
}

// A file that went missing after it loaded once fails once and keeps the placeholder.
TEST_F(GrTexFile, FileGoneBeforeAReloadFailsOnce) {
    ImgFileHostDir dir("qm-grtexgone");
    const std::wstring path = CopyFixture(dir, "file-argb.dds");
    HGrTexture texture = GrTextureCreateFromFile(path.c_str(), DDI_TEXTURE_TRANSFER_DEVICE);
    WaitLoaded(texture);
    CIGrTexture2dData* data = Data(texture);
    ASSERT_TRUE(data->m_bits);
    // With the texels dropped, the file is the only place to get them from again.
    DdiTextureDiscardBits(data->GetId());
    EXPECT_FALSE(data->m_bits);
    ASSERT_TRUE(DeleteWhenLetGo(path));

    GrTexLog log;
    // The same name leads to the same data object, so this open starts a new read on the texture
    // that data points to.
    HGrTexture again = GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_BLIT_SOURCE);  // wants the texels back
    EXPECT_TRUE(data->m_file->IsPending());
    // Many more updates than one failure needs: a record that stayed pending would be tried again
    // and log the message more than once.
    for (unsigned frame = 0; frame < 40; ++frame)
        IGrTextureUpdate();
    EXPECT_EQ(log.Errors(), std::vector<std::wstring>{L"Texture '" + path + L"' file not found"});
    EXPECT_FALSE(data->m_file->IsPending());
    EXPECT_FALSE(data->m_valid);
    for (uint32_t pixel : ReadBack(texture))
        EXPECT_EQ(pixel >> 24, 0u);
    Close({texture, again});
}

// A blit from a file texture waits for its read; the source's handle closes
// before the read ends, so the blit holds its last reference. Applying the
// blit at the end of the read lets the source go, after its file is closed.
TEST_F(GrTexFile, ASourceClosedBeforeItsReadEndsGoesAfterTheRead) {
    const std::wstring path = Fixture("file-argb.dds");
    HGrTexture source = GrTextureCreateFromFile(path.c_str(), DDI_TEXTURE_TRANSFER_DEVICE);
    CIGrTexture2dData* data = Data(source);
    // Finishes the read within the call, so no polling is needed here.
    data->ApplyPending();  // the first read, finished at once
    ASSERT_TRUE(data->m_valid);
    // A copy, because the source and its data are gone by the end of the test.
    const Coord2u dims = data->m_dims;
    DdiTextureDiscardBits(data->GetId());
    data->Reload(false);  // read again, later
    ASSERT_FALSE(data->IsReady());

    HGrTexture dest = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, dims, 0, 0);
    // The source is not ready, so the copy is queued on the destination, and the queued entry
    // holds a reference to the source.
    GrTextureCopy(dest, Coord2u(0, 0), source, 0);
    ASSERT_TRUE(Data(dest)->m_modHead);  // waits for the source
    // Fetched while the source is certainly alive; the load below needs the record after the
    // handle is closed.
    CIGrTextureFile* record = data->m_file;
    const unsigned live = IGrTextureLiveCount();
    Close({source});
    ASSERT_EQ(IGrTextureLiveCount(), live);  // kept by the blit

    // Reads the file within the call. Once the texels are in, the queued blit runs and drops the
    // last reference to the source, so neither data nor record may be used after this line.
    EXPECT_EQ(IGrTextureLoad(record, true), 1u);
    EXPECT_EQ(IGrTextureLiveCount(), live - 1);
    EXPECT_FALSE(Data(dest)->m_modHead);
    const std::vector<uint8_t> rgba = ImgFileFixtureRead("file-argb.dds.rgba");
    const std::vector<uint32_t> pixels = ReadBack(dest);
    // The destination has the source's texels although the source no longer exists.
    EXPECT_EQ(pixels, ImgFileRgbaToArgb(rgba, 0, pixels.size()));
    Close({dest});
}

// The same when the file is gone at the read: the placeholder lets the blit
// run, which lets the source go, its record with it, before the read returns.
TEST_F(GrTexFile, ASourceClosedBeforeItsFileIsFoundGoneGoesAfterTheFailure) {
    ImgFileHostDir dir("qm-grtexgonesource");
    const std::wstring path = CopyFixture(dir, "file-argb.dds");
    HGrTexture source = GrTextureCreateFromFile(path.c_str(), DDI_TEXTURE_TRANSFER_DEVICE);
    CIGrTexture2dData* data = Data(source);
    data->ApplyPending();
    ASSERT_TRUE(data->m_valid);
    const Coord2u dims = data->m_dims;
    DdiTextureDiscardBits(data->GetId());
    ASSERT_TRUE(DeleteWhenLetGo(path));
    // This open restarts the read of the deleted file, and it adds a second handle to the source.
    // Both have to be closed below before the queued blit is the last to hold it.
    HGrTexture again = GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_BLIT_SOURCE);  // wants the texels back
    ASSERT_FALSE(data->IsReady());

    HGrTexture dest = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, dims, 0, 0);
    GrTextureCopy(dest, Coord2u(0, 0), source, 0);
    ASSERT_TRUE(Data(dest)->m_modHead);
    const unsigned live = IGrTextureLiveCount();
    Close({source, again});
    ASSERT_EQ(IGrTextureLiveCount(), live);

    GrTexLog log;
    {
        // Covers just the updates in which the source is released. If the loader touched the
        // record after that, it would read 0xDD bytes instead of old values that still look right.
        FreedBlocksFilled filled;
        for (unsigned frame = 0; frame < 40; ++frame)
            IGrTextureUpdate();
    }
    EXPECT_EQ(log.Errors(), std::vector<std::wstring>{L"Texture '" + path + L"' file not found"});
    EXPECT_EQ(IGrTextureLiveCount(), live - 1);
    EXPECT_FALSE(Data(dest)->m_modHead);
    // The blit ran from the placeholder, so the destination is transparent as well.
    for (uint32_t pixel : ReadBack(dest))
        EXPECT_EQ(pixel >> 24, 0u);
    Close({dest});
}

class GrTexArchive : public GrTexFile {
protected:
    // Each test gets an archive file of its own, made the default so that pseudo paths are looked
    // up in it.
    void SetUp() override {
        m_path = Wide(m_dir.Win("textures.dat"));
        unsigned error = 0;
        m_archive = FileArchiveOpen(m_path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(m_archive);
        FileArchiveSetDefault(m_archive);
    }
    // The archive stays the default (there is no way back to none) until the next one.
    // Its manager closes with its last outstanding I/O, a moment later.
    void TearDown() override {
        HandleClose(HandleToRec(m_archive));
        // Waits up to ten seconds for the archive manager to go. The folder object m_dir is a
        // member and so outlives this call.
        for (DWORD start = GetTickCount(); ArchiveMgrTestOpenCount() && GetTickCount() - start < 10000;)
            Sleep(1);
        EXPECT_EQ(ArchiveMgrTestOpenCount(), 0u);
    }
    // A failed ASSERT in here leaves only this helper; the calling test goes on.
    void Write(unsigned fileId, const void* data, unsigned bytes) {
        unsigned error = 0;
        HFile file = FileOpen(m_archive, fileId, 0, FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(file);
        EXPECT_TRUE(FileWrite(file, data, bytes));
        HandleClose(HandleToRec(file));
    }
    // Returns a string, so the path outlives the local buffer it is built in.
    static std::wstring PseudoPath(unsigned fileId) {
        wchar_t path[FILE_PSEUDO_PATH_CHARS];
        ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
        return path;
    }

    ImgFileHostDir m_dir{"qm-grtexarchive"};
    std::wstring m_path;
    HArchive m_archive = nullptr;
};

TEST_F(GrTexArchive, PseudoPathsLoadAndWaitUntilTheFileIsThere) {
    const std::vector<uint8_t> bytes = ImgFileFixtureRead("file-dxt5mip.dds");
    Write(0x1234, bytes.data(), (unsigned)bytes.size());
    const std::wstring present = PseudoPath(0x1234);
    HGrTexture texture = GrTextureCreateFromFile(present.c_str(), 0);
    WaitLoaded(texture);
    EXPECT_TRUE(Data(texture)->m_valid);
    EXPECT_EQ(Data(texture)->m_format, GR_FORMAT_DXT5);
    EXPECT_EQ(Data(texture)->m_levels, 5u);

    // Not local yet: nothing logged, the record waits and the poll finds it later.
    GrTexLog log;
    const std::wstring later = PseudoPath(0x1235);
    HGrTexture waiting = GrTextureCreateFromFile(later.c_str(), 0);
    // Enough polls to show that a missing archive file is not treated like a missing disk file: no
    // message, and the record stays pending.
    for (unsigned frame = 0; frame < 25; ++frame)
        IGrTextureUpdate();
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(Data(waiting)->m_file->IsPending());
    EXPECT_FALSE(Data(waiting)->IsReady());
    Write(0x1235, bytes.data(), (unsigned)bytes.size());
    // Nothing is reopened: the waiting record itself must notice that the file has arrived.
    WaitLoaded(waiting);
    EXPECT_TRUE(Data(waiting)->m_valid);
    EXPECT_EQ(ReadBack(waiting), ReadBack(texture));

    // A failing archive file is named by its id.
    Write(0x1236, "junk", 4);
    const std::wstring junk = PseudoPath(0x1236);
    HGrTexture bad = GrTextureCreateFromFile(junk.c_str(), 0);
    WaitLoaded(bad);
    // The id is shown with six hex digits, so 0x1236 becomes 0x001236. The log has been open since
    // before the waiting texture, so a single entry also shows that the wait logged nothing.
    EXPECT_EQ(log.Errors(), std::vector<std::wstring>{L"Texture '0x001236' format unrecognized"});
    Close({texture, waiting, bad});
}

namespace {

CIGrTexture* Cube(HGrTextureCube cube) {
    return static_cast<CIGrTexture*>(IGrTextureFromHandle(GrTextureCubeAsTexture(cube)));
}

// The counterpart of WaitLoaded for cubes, which have an update call of their own. It also gives
// up after ten seconds without failing.
void WaitCube(HGrTextureCube cube) {
    for (DWORD start = GetTickCount(); !Cube(cube)->IsReady() && GetTickCount() - start < 10000;)
        IGrTextureCubeUpdate();
}

}  // namespace

TEST_F(GrTexFile, CubeFilesLoadShareAndFail) {
    const std::wstring path = Fixture("file-cube.dds");
    HGrTextureCube cube = GrTextureCubeCreateFromFile(path.c_str(), 0);
    HGrTextureCube again = GrTextureCubeCreateFromFile(path.c_str(), 0);
    // The handles themselves differ; sharing shows in the object behind them.
    EXPECT_EQ(HandleGetObject(HandleToRec(cube), HANDLE_KEY_GRTEXTURE),
              HandleGetObject(HandleToRec(again), HANDLE_KEY_GRTEXTURE));
    WaitCube(cube);
    const int id = Cube(cube)->GetId();
    Coord2u dims;
    unsigned levels;
    uint32_t flags;
    DdiTextureGetLevels(id, &dims, &levels, &flags);
    EXPECT_EQ(DdiTextureGetType(id), DDI_TEXTURE_CUBE);
    EXPECT_EQ(dims.x, 8u);

    GrTexLog log;
    const std::wstring flat = Fixture("file-argb.dds");
    const std::wstring missing = Fixture("no-such-cube.dds");
    // A flat image is refused as a cube. The two opens differ in their mipmap setting and so are
    // separate textures, which is why the same message is expected twice.
    HGrTextureCube notCube = GrTextureCubeCreateFromFile(flat.c_str(), 0);
    HGrTextureCube single = GrTextureCubeCreateFromFile(flat.c_str(), GR_TEXTURE_NO_MIPMAPS);
    HGrTextureCube gone = GrTextureCubeCreateFromFile(missing.c_str(), 0);
    WaitCube(notCube);
    WaitCube(single);
    std::vector<std::wstring> errors = log.Errors();  // the reads finish in any order
    std::sort(errors.begin(), errors.end());
    std::vector<std::wstring> expected = {L"Cube texture '" + missing + L"' file not found",
                                          L"Cube texture '" + flat + L"' format unrecognized",
                                          L"Cube texture '" + flat + L"' format unrecognized"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(errors, expected);
    const int failed = Cube(notCube)->GetId();
    DdiTextureGetLevels(failed, &dims, &levels, &flags);
    // The placeholder has a full chain of 4, 2 and 1 texels, three levels; with
    // GR_TEXTURE_NO_MIPMAPS it has just one.
    EXPECT_EQ(dims.x, 4u);
    EXPECT_EQ(levels, 3u);
    EXPECT_EQ(Cube(notCube)->GetFormat(), GR_FORMAT_DXT1);
    DdiTextureGetLevels(Cube(single)->GetId(), &dims, &levels, &flags);
    EXPECT_EQ(levels, 1u);
    // Level 2 of the placeholder is one transparent texel.
    uint32_t texel = 0xDEADBEEF;
    // The texel starts with a non-zero alpha, 0xDE, so the check can pass only if the blit really
    // writes it. The pitch is 4 bytes for the one texel of level 2.
    DdiTextureCubeBlt(failed, 3, &texel, GR_FORMAT_ARGB8888, 4, 2);
    EXPECT_EQ(texel >> 24, 0u);
    for (HGrTextureCube c : {cube, again, notCube, single, gone})
        HandleClose(HandleToRec(c));
}
