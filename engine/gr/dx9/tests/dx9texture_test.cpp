// Textures on a real Direct3D 9 device: real image files uploaded and read
// back, render-target textures cleared and read back, region updates, the
// level of detail and the video-memory budget.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/endian.h"
#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/dx9test.h"
#include "engine/gr/dx9/dx9texture.h"
#include "engine/gr/dx9/tests/dx9proxy.h"
#include "engine/gr/dx9/tests/dx9testdevice.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtexcube.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/img/tests/imgfile_fixture.h"
#include "engine/gr/tests/grtexlog.h"
#include "testpaths.h"

namespace {

// One device for every test: creating Direct3D costs most of a second here.
class Dx9Texture : public testing::Test {
protected:
    // The proxy wraps Direct3D before GrDeviceCreate runs, so the device is made through the
    // wrapped interface and its calls can be counted or edited. An ASSERT here ends only this
    // function, and SetUp then stops each test that follows.
    static void SetUpTestSuite() {
        W9xInstall();
        Dx9DdiInstall();
        ASSERT_TRUE(Dx9BindGetD3D());
        Dx9Proxy::WrapD3D(Dx9BindGetD3D());
        s_dev = GrDeviceCreate(0, 0, nullptr);
        ASSERT_TRUE(s_dev);
        GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 64);
        GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 64);
    }
    // The device closes before UnwrapAll, since it still releases its Direct3D objects through the
    // wrapped interfaces while closing.
    static void TearDownTestSuite() {
        GrDeviceClose(s_dev);
        s_dev = nullptr;
        Dx9Proxy::UnwrapAll();
    }
    // Validation comes first: it must succeed before a test may rely on the context's device. The
    // proxy is reset last, so that calls made by the validation don't count towards the test.
    void SetUp() override {
        ASSERT_EQ(GrDeviceValidate(s_dev), 1u);
        ASSERT_TRUE(Context()->device);
        Dx9Proxy::Reset();
    }

    // Looked up by the device's id at every call, so no test depends on a context pointer kept
    // from an earlier one.
    static Dx9Context* Context() { return Dx9TestGetContext(IGrDeviceFromHandle(s_dev)->GetId()); }
    static int Id(HGrTexture texture) { return IGrTextureFromHandle(texture)->GetId(); }
    // The device's copy, made now through a preload.
    static CDxTexture* OnDevice(HGrTexture texture) {
        EXPECT_EQ(GrDevicePreloadTextures(s_dev, 1, &texture), 1u);
        // The preload reaches the back-end only with the flush; without it the lookup below could
        // run before the upload has happened.
        GrDeviceFlush(s_dev);
        return IDxTextureFind(Context(), Id(texture));
    }
    // Copies one level into tightly packed rows, leaving out the padding between rowBytes and the
    // pitch, so that the result can be compared with one memcmp. For compressed formats a row is a
    // row of blocks. It locks the texture itself, which Direct3D 9 allows for managed textures but
    // not for render targets; those are read through IDxTextureGetSurface.
    static std::vector<uint8_t> Level(IDirect3DBaseTexture9* base, unsigned level, unsigned rowBytes, unsigned rows) {
        IDirect3DTexture9* texture = (IDirect3DTexture9*)base;
        D3DLOCKED_RECT lock;
        EXPECT_EQ(texture->LockRect(level, &lock, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint8_t> out;
        for (unsigned y = 0; y < rows; ++y)
            out.insert(out.end(), (uint8_t*)lock.pBits + y * lock.Pitch, (uint8_t*)lock.pBits + y * lock.Pitch + rowBytes);
        texture->UnlockRect(level);
        return out;
    }
    static HGrTexture Loaded(const char name[], uint32_t flags = 0) {
        return LoadedFrom(std::string(IMG_TEST_DATA_DIR) + "/" + name, flags);
    }
    // Loads a file and waits until its texels are there, so tests can treat loading as
    // synchronous. The path is widened character by character, which holds for ASCII paths only.
    static HGrTexture LoadedFrom(const std::string& narrow, uint32_t flags = 0) {
        const std::wstring path(narrow.begin(), narrow.end());
        HGrTexture texture = GrTextureCreateFromFile(path.c_str(), flags);
        CIGrTexture2dData* data = IGrTexture2dFromHandle(texture);
        data->ApplyPending();
        // IGrTextureUpdate is what moves the load forward, so it is called until the data is ready
        // or ten seconds have passed. The unsigned difference survives a wrap of the tick count:
        // from 0xFFFFFFF0 to 0x10 it gives 32 ms.
        for (DWORD start = GetTickCount(); !data->IsReady() && GetTickCount() - start < 10000;)
            IGrTextureUpdate();
        EXPECT_TRUE(data->m_valid);
        return texture;
    }
    // Makes a texture whose texels name their own position: texel i, counted row by row, is opaque
    // with i in the low bits. In a 16 wide texture (3, 2) holds 2 * 16 + 3 = 35, or 0xFF000023, so
    // a shifted or swapped row shows up in a comparison.
    static HGrTexture Plain(Coord2u dims, uint32_t flags, unsigned levels = 1) {
        void** bits = GrImageAlloc(GR_FORMAT_ARGB8888, dims, 0, nullptr);
        for (unsigned i = 0; i < dims.x * dims.y; ++i)
            ((uint32_t*)bits[0])[i] = 0xFF000000u | i;
        HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB8888, dims, levels, flags);
        GrImageFree(bits);
        return texture;
    }
    // Closes the handles and flushes, since the device's copies go only with the flush. The
    // handles are dead afterwards; a test that needs an id must take it before.
    static void Close(std::initializer_list<HGrTexture> textures) {
        for (HGrTexture t : textures)
            HandleClose(HandleToRec(t));
        GrDeviceFlush(s_dev);  // the releases
    }

    // Shared by the whole suite, so a test that changes metrics, the render target or context
    // fields has to put them back before it ends.
    static HGrDevice s_dev;
};
HGrDevice Dx9Texture::s_dev;

}  // namespace

TEST_F(Dx9Texture, RealFilesReachTheDeviceWithTheirPixels) {
    HGrTexture argb = Loaded("file-argb.dds");
    CDxTexture* device = OnDevice(argb);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->m_format, GR_FORMAT_ARGB8888);
    EXPECT_EQ(device->m_pool, D3DPOOL_MANAGED);
    const std::vector<uint8_t> pixels = Level(device->m_texture, 0, 16 * 4, 16);
    // The reference file holds RGBA bytes; they are turned into ARGB words to match the memory
    // order of the device's format.
    const std::vector<uint32_t> expected =
        ImgFileRgbaToArgb(ImgFileFixtureRead("file-argb.dds.rgba"), 0, 16 * 16);
    EXPECT_EQ(memcmp(pixels.data(), expected.data(), pixels.size()), 0);
    EXPECT_TRUE(IGrIdIsResident(IGrDeviceFromHandle(s_dev)->GetId(), DDI_TEXTURE, Id(argb)));

    // Compressed blocks go up as they are, every level.
    HGrTexture dxt = Loaded("file-dxt1mip.dds");
    device = OnDevice(dxt);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->m_format, GR_FORMAT_DXT1);
    EXPECT_EQ(device->m_levels, 5u);
    CIGrTexture2dData* data = IGrTexture2dFromHandle(dxt);
    // A DXT1 block covers 4 x 4 texels in 8 bytes, so the 16 x 16 level is 4 rows of 4 * 8 = 32
    // bytes, 128 in all. The five levels are 16, 8, 4, 2 and 1 texels wide.
    const std::vector<uint8_t> level0 = Level(device->m_texture, 0, 4 * 8, 4);  // 4 rows of blocks
    EXPECT_EQ(memcmp(level0.data(), data->m_bits[0], level0.size()), 0);

    // Taken while the handle is open, to show below that closing it also removes the device's
    // entry.
    const int id = Id(argb);
    Close({argb, dxt});
    EXPECT_FALSE(IDxTextureFind(Context(), id));
}

TEST_F(Dx9Texture, FilesWhoseTexelsMayGoAreDroppedAfterUpload) {
    HGrTexture texture = Loaded("file-rgb24mip.dds", DDI_TEXTURE_TRANSFER_DEVICE);
    CDxTexture* device = OnDevice(texture);
    ASSERT_TRUE(device);
    // With this flag the system-memory texels are gone once the upload is done, so nothing may
    // read m_bits after that; the device's copy still has its full size.
    EXPECT_FALSE(IGrTexture2dFromHandle(texture)->m_bits);
    EXPECT_EQ(device->m_dims.x, 16u);
    EXPECT_EQ(device->m_dims.y, 8u);
    Close({texture});
}

TEST_F(Dx9Texture, RenderTargetIsClearedAndReadBackExactly) {
    HGrTexture target = GrTextureCreateRenderTarget(Coord2u(32, 16), 1);
    // Two different colors, so that a clear landing on the wrong surface is noticed. The target's
    // alpha of 0x80 also shows that alpha is kept rather than forced to opaque.
    const uint32_t back = 0xFF102030, color = 0x80C0FFEE;
    GrDeviceClear(s_dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &back);
    // Flushed before the target changes, so the first clear is carried out while the back buffer
    // is still the target.
    GrDeviceFlush(s_dev);
    GrDeviceSetRenderTarget(s_dev, target, true);
    GrDeviceClear(s_dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &color);
    GrDeviceFlush(s_dev);
    CDxTexture* device = IDxTextureFind(Context(), Id(target));
    ASSERT_TRUE(device);
    // Direct3D 9 accepts render targets only in the default pool, unlike the managed textures made
    // from files.
    EXPECT_EQ(device->m_pool, D3DPOOL_DEFAULT);

    EGrFormat format;
    Coord2u dims;
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(IDxTextureGetSurface(Context(), Id(target), true, true, &format, &dims, &surface), DDI_OK);
    EXPECT_EQ(format, GR_FORMAT_ARGB8888);
    D3DLOCKED_RECT lock;
    ASSERT_EQ(surface->LockRect(&lock, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Mismatches are counted and checked once, so a bad clear gives one failure instead of up to
    // 512.
    unsigned wrong = 0;
    for (unsigned y = 0; y < 16; ++y) {
        for (unsigned x = 0; x < 32; ++x)
            wrong += ((const uint32_t*)((const uint8_t*)lock.pBits + y * lock.Pitch))[x] != color;
    }
    EXPECT_EQ(wrong, 0u);
    surface->UnlockRect();
    // The surface came with a reference that belongs to the caller; it has to be unlocked and
    // released before the texture is closed.
    surface->Release();

    // The back buffer becomes the target again before the texture is closed, so later tests don't
    // draw into a closed one.
    GrDeviceSetRenderTarget(s_dev, nullptr, true);
    GrDeviceEndFrame(s_dev);
    Close({target});
}

TEST_F(Dx9Texture, BackBufferCopiesIntoARenderTarget) {
    // The window's back buffer is 104 x 64 (the narrowest window); the copy needs its size.
    HGrTexture smaller = GrTextureCreateRenderTarget(Coord2u(32, 32), 0);
    // 32 x 32 is not the back buffer's size, so the copy is refused and returns 0.
    EXPECT_EQ(GrDeviceCopyBackBuffer(s_dev, smaller), 0u);
    HGrTexture target = Dx9TestBackBufferTarget(Context());
    const uint32_t color = 0xFF4080C0;
    GrDeviceClear(s_dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &color);
    GrDeviceFlush(s_dev);
    EXPECT_EQ(GrDeviceCopyBackBuffer(s_dev, target), 1u);
    EGrFormat format;
    Coord2u dims;
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(IDxTextureGetSurface(Context(), Id(target), true, true, &format, &dims, &surface), DDI_OK);
    D3DLOCKED_RECT lock;
    ASSERT_EQ(surface->LockRect(&lock, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Only the color bits are compared: the target is XRGB, whose top byte carries no defined
    // value.
    EXPECT_EQ(((const uint32_t*)lock.pBits)[0] & 0xFFFFFF, color & 0xFFFFFF);
    surface->UnlockRect();
    surface->Release();
    GrDeviceEndFrame(s_dev);

    // An ordinary texture is no target.
    HGrTexture plain = Plain(Coord2u(8, 8), 0);
    // The variable still holds the pointer released above, so the null check after this call shows
    // that a failure also clears the output.
    EXPECT_EQ(IDxTextureGetSurface(Context(), Id(plain), false, true, &format, &dims, &surface), DDI_FAILED);
    EXPECT_FALSE(surface);
    Close({target, plain, smaller});
}

TEST_F(Dx9Texture, RenderTargetWithoutAFormatIsABlankTexture) {
    Dx9Textures* t = Dx9Tex(Context());
    // The mask belongs to the shared context. It is emptied only around the surface request and
    // put back before the checks that could end the test early.
    const uint32_t saved = t->supportedRenderTargets;
    t->supportedRenderTargets = 0;
    HGrTexture target = GrTextureCreateRenderTarget(Coord2u(32, 32), 1);
    EGrFormat format;
    Coord2u dims;
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(IDxTextureGetSurface(Context(), Id(target), false, true, &format, &dims, &surface), DDI_FAILED);
    t->supportedRenderTargets = saved;
    CDxTexture* device = IDxTextureFind(Context(), Id(target));
    ASSERT_TRUE(device);
    // GR_FORMATS stands for no usable format here: the request fails, yet a device texture exists,
    // 4 x 4 instead of 32 x 32, so that binding the id still finds something.
    EXPECT_EQ(format, GR_FORMATS);
    EXPECT_EQ(device->m_dims.x, 4u);
    D3DSURFACE_DESC desc;
    ((IDirect3DTexture9*)device->m_texture)->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
    Close({target});
}

// Sides come from files: a texture larger than the device takes becomes the
// blank 4 x 4 one with a message, never a creation that fails and ends the program.
TEST_F(Dx9Texture, TexturesLargerThanTheDeviceTakesAreBlank) {
    GrTexLog log;
    // Fetching the errors also empties the log, so this drops what earlier tests left and each
    // later count covers only what came since the last fetch.
    log.Errors();
    // Wider than any device here takes.
    HGrTexture wide = Plain(Coord2u(65536, 4), 0);
    CDxTexture* device = OnDevice(wide);
    ASSERT_TRUE(device && device->m_texture);
    EXPECT_EQ(device->m_format, GR_FORMATS);
    EXPECT_EQ(device->m_dims.x, 4u);
    EXPECT_EQ(device->m_dims.y, 4u);
    const std::vector<std::wstring> errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 matches only at the start, so this checks the beginning of the message
    // and leaves its ending free.
    EXPECT_EQ(errors[0].rfind(L"Texture " + std::to_wstring(Id(wide)) + L" of 65536 x 4 is larger than the device takes", 0),
              0u) << errors[0];
    Close({wide});

    // The same sides from a texture file: read and decoded like any other, it
    // reaches the device as the blank one.
    std::vector<uint8_t> file = ImgFileFixtureRead("file-argb.dds");
    // A DDS file starts with 128 bytes of magic and header; 16 x 16 texels of 4 bytes follow, 1152
    // bytes in all. The offsets patched below rely on this layout.
    ASSERT_EQ(file.size(), 128u + 16 * 16 * 4);
    LePut32(&file[12], 4);          // height
    LePut32(&file[16], 65536);      // width
    LePut32(&file[20], 65536 * 4);  // pitch
    // The data must match the new sides: 65536 * 4 texels of 4 bytes after the header, 1048704
    // bytes. Bytes past the old end get the filler value.
    file.resize(128 + 65536 * 4 * 4, 0x5A);
    char temp[MAX_PATH];
    ASSERT_TRUE(GetTempPathA(MAX_PATH, temp));
    // The process id keeps test processes that run at the same time from writing each other's
    // file.
    const std::string path = std::string(temp) + "qm_dx9texture_wide_" + std::to_string(GetCurrentProcessId()) + ".dds";
    ASSERT_TRUE(ImgFileWrite(path, file.data(), file.size()));
    HGrTexture loaded = LoadedFrom(path);
    // LoadedFrom has waited for the texels, so the file is no longer needed.
    DeleteFileA(path.c_str());
    // Only the device's copy is replaced by the blank one; the texture itself keeps the sides read
    // from the file.
    EXPECT_EQ(IGrTexture2dFromHandle(loaded)->m_dims.x, 65536u);
    device = OnDevice(loaded);
    ASSERT_TRUE(device && device->m_texture);
    EXPECT_EQ(device->m_format, GR_FORMATS);
    EXPECT_EQ(device->m_dims.x, 4u);
    EXPECT_EQ(log.Errors().size(), 1u);
    Close({loaded});

    // A device of 64 x 64 textures whose sides differ by 4 times at most.
    Dx9Proxy::s_editCaps = [](D3DCAPS9* caps) {
        caps->MaxTextureWidth = caps->MaxTextureHeight = 64;
        caps->MaxTextureAspectRatio = 4;
    };
    // Reads the capabilities again through the hook, so the made-up limits apply to the textures
    // created below.
    IDxTextureQueryFormats(Context());
    // Both limits are met exactly and then passed: 64 x 16 has a ratio of 4 and fits, 64 x 8 has 8
    // and doesn't, though both its sides are small enough. 128 x 64 fails by its width alone.
    const struct {
        Coord2u dims;
        bool fits;
    } CASES[] = {
        {{64, 64}, true}, {{64, 16}, true}, {{16, 64}, true}, {{4, 4}, true},
        {{128, 64}, false}, {{64, 128}, false}, {{64, 8}, false}, {{8, 64}, false},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.dims.x << " x " << c.dims.y);
        HGrTexture texture = Plain(c.dims, 0);
        Dx9Proxy::Reset();
        Dx9Proxy::s_editCaps = nullptr;  // what was read stays until the next reset
        device = OnDevice(texture);
        ASSERT_TRUE(device && device->m_texture);
        EXPECT_EQ(device->m_format, c.fits ? GR_FORMAT_ARGB8888 : GR_FORMATS);
        EXPECT_EQ(device->m_dims.x, c.fits ? c.dims.x : 4u);
        EXPECT_EQ(device->m_dims.y, c.fits ? c.dims.y : 4u);
        // One creation in either case: the size is checked beforehand, so a texture too large is
        // never tried first and then replaced.
        EXPECT_EQ(Dx9Proxy::Calls(Dx9Proxy::CREATE_TEXTURE), 1u);
        EXPECT_EQ(log.Errors().size(), c.fits ? 0u : 1u);
        Close({texture});
    }
    // The hook is gone by now, so this brings back the device's real limits for the tests that
    // follow.
    IDxTextureQueryFormats(Context());
}

TEST_F(Dx9Texture, RegionUpdatesReachTheDevice) {
    HGrTexture texture = Plain(Coord2u(16, 16), 0);
    CDxTexture* device = OnDevice(texture);
    ASSERT_TRUE(device);
    uint32_t* texels = (uint32_t*)IGrTexture2dFromHandle(texture)->m_bits[0];
    // Every texel changes in system memory, but only the rectangle is handed over, so a pixel that
    // changes outside it proves that too much was uploaded.
    for (unsigned i = 0; i < 256; ++i)
        texels[i] = 0xFFABCDEF;
    // Left, top, right and bottom, the last two exclusive: 8 x 4 pixels from (4, 8) on.
    const uint32_t rect[4] = {4, 8, 12, 12};
    IDxTextureUpdateRegion(device, rect);
    const std::vector<uint8_t> bytes = Level(device->m_texture, 0, 64, 16);
    const uint32_t* pixels = (const uint32_t*)bytes.data();
    for (unsigned y = 0; y < 16; ++y) {
        for (unsigned x = 0; x < 16; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 8 && y < 12;
            EXPECT_EQ(pixels[y * 16 + x], inside ? 0xFFABCDEFu : 0xFF000000u | (y * 16 + x)) << x << "," << y;
        }
    }
    Close({texture});
}

TEST_F(Dx9Texture, SizesAndLevelsOfDetail) {
    // A chain of levels counts as four thirds of its top level, rounded down: 64 * 64 * 4 = 16384
    // gives 21845, where adding up the seven levels would give 21844.
    EXPECT_EQ(Dx9TextureSize(Coord2u(64, 64), 32, 7, 0), 21845u);
    EXPECT_EQ(Dx9TextureSize(Coord2u(64, 64), 32, 1, 3), 16384u);  // one level drops nothing
    // Dropping two levels leaves 64 x 64 as the top, hence the same size as in the first check.
    EXPECT_EQ(Dx9TextureSize(Coord2u(256, 256), 32, 9, 2), 21845u);

    GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_REDUCE, 2);
    ASSERT_EQ(GrDeviceValidate(s_dev), 1u);  // the change reaches the back-end
    EXPECT_EQ(Dx9Tex(Context())->detail, 2u);
    HGrTexture big = Plain(Coord2u(256, 256), 0);
    HGrTexture keep = Plain(Coord2u(256, 256), GR_TEXTURE_KEEP_DETAIL);
    HGrTexture tiny = Plain(Coord2u(4, 4), 0);
    // The setting of 2 applies in full to an ordinary texture, is held to one level by
    // GR_TEXTURE_KEEP_DETAIL, and leaves the 4 x 4 texture whole. GetLOD confirms that Direct3D
    // was told as well.
    EXPECT_EQ(OnDevice(big)->m_dropped, 2u);
    EXPECT_EQ(OnDevice(big)->m_texture->GetLOD(), 2u);
    EXPECT_EQ(OnDevice(keep)->m_dropped, 1u);
    EXPECT_EQ(OnDevice(tiny)->m_dropped, 0u);
    // Setting the metric back restores textures that already exist, not just new ones, and leaves
    // full detail for the other tests.
    GrDeviceSetModeMetric(s_dev, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_REDUCE, 0);
    ASSERT_EQ(GrDeviceValidate(s_dev), 1u);
    EXPECT_EQ(OnDevice(big)->m_dropped, 0u);
    EXPECT_EQ(OnDevice(keep)->m_dropped, 0u);
    Close({big, keep, tiny});
}

TEST_F(Dx9Texture, BindingKeepsTheNearestPriorityOfTheFrame) {
    HGrTexture texture = Plain(Coord2u(8, 8), 0);
    const int id = Id(texture);
    Dx9Context* context = Context();
    // One id for each stage, with DDI_INVALID_ID where a stage has no texture; the same texture is
    // bound first to stage 0, then to stage 1.
    const int first[2] = {id, DDI_INVALID_ID}, second[2] = {DDI_INVALID_ID, id};
    IDxTextureBind(context, 2, first, 5);
    IDxTextureBind(context, 2, second, 3);
    CDxTexture* device = IDxTextureFind(context, id);
    EXPECT_EQ(device->m_priority, 3.0f);
    // Within a frame the smaller value wins, so 5 and then 3 leaves 3. In a new frame the first
    // bind starts over, and 9 replaces 3 although it is larger.
    ++context->frameCounter;
    IDxTextureBind(context, 2, first, 9);
    EXPECT_EQ(device->m_priority, 9.0f);
    --context->frameCounter;
    IDxTextureUnbindAll(context);
    Close({texture});
}

TEST_F(Dx9Texture, BudgetDropsAtMostFourLevelsAFrameAndRestoresWithHeadroom) {
    Dx9Context* context = Context();
    std::vector<HGrTexture> textures;
    for (unsigned i = 0; i < 6; ++i) {
        textures.push_back(Plain(Coord2u(256, 256), 0));
        OnDevice(textures.back());  // used in this frame
    }
    // The test sets the budget's inputs by hand, so the real memory size is kept to be put back at
    // the end.
    const uint32_t savedMemory = context->adapter.videoMemory;
    const uint32_t one = Dx9TextureSize(Coord2u(256, 256), 32, 9, 0);
    // One texture is 256 * 256 * 4 * 4 / 3 = 349525 bytes. Six of them against a budget of one
    // stay over it even after four levels are dropped, so it is the limit per frame that stops the
    // reduction.
    context->frameTextureBytes = 6 * one;
    context->adapter.videoMemory = one;  // far over
    IDxTextureBudget(context, 0);
    unsigned reduced = 0;
    for (HGrTexture t : textures)
        reduced += IDxTextureFind(context, Id(t))->m_dropped;
    EXPECT_EQ(reduced, 4u);
    EXPECT_EQ(Dx9Tex(context)->reducedCount, 4u);

    // Far under budget but within 600 frames of the reduction: nothing comes back;
    // after them, one level of one texture a frame, and only with 1 MiB to spare.
    context->adapter.videoMemory = 64u << 20;
    context->frameTextureBytes = 0;
    IDxTextureBudget(context, 0);
    EXPECT_EQ(Dx9Tex(context)->reducedCount, 4u);
    context->frameCounter += 601;
    // The counter has just jumped 601 frames, so the textures are marked as used now; otherwise
    // they would look long unused.
    for (HGrTexture t : textures)
        IDxTextureFind(context, Id(t))->m_lastUsed = context->frameCounter;
    context->frameTextureBytes = (64u << 20) - 0x100000 - 1;  // less than 1 MiB of headroom
    IDxTextureBudget(context, 0);
    EXPECT_EQ(Dx9Tex(context)->reducedCount, 4u);
    context->frameTextureBytes = 0;
    IDxTextureBudget(context, 0);
    // With the whole 64 MiB free, one call still gives back a single level, so the count goes from
    // 4 to 3.
    EXPECT_EQ(Dx9Tex(context)->reducedCount, 3u);
    context->frameCounter -= 601;
    context->adapter.videoMemory = savedMemory;
    for (HGrTexture t : textures)
        Close({t});
}

TEST_F(Dx9Texture, CubeTexturesReachTheDeviceFaceByFace) {
    const std::vector<uint8_t> file = ImgFileFixtureRead("file-cube.dds");
    void*** faces = nullptr;
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    ASSERT_EQ(GrImageLoadCubeFromMemory((unsigned)file.size(), file.data(), &faces, &format, &dims, &levels), 1u);
    HGrTextureCube cube = GrTextureCubeCreate(faces, format, dims, levels, 0);
    HGrTexture asTexture = GrTextureCubeAsTexture(cube);
    CDxTexture* device = OnDevice(asTexture);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->m_type, DDI_TEXTURE_CUBE);
    EXPECT_EQ(device->m_format, format);
    IDirect3DCubeTexture9* d3d = (IDirect3DCubeTexture9*)device->m_texture;
    // Works for both kinds of format: a 16 x 16 DXT1 face has 16 / 4 = 4 rows of 128 / 4 = 32
    // bytes, while an uncompressed format has blocks of 1 x 1 and so one row for each line of
    // pixels.
    const unsigned rows = dims.y / ImgCalcBlockSize(format).y;  // of pixels or of 4 x 4 blocks
    const unsigned rowBytes = ImgCalcFormatLevelSize(format, dims, 0) / rows;
    for (unsigned face = 0; face < 6; ++face) {
        D3DLOCKED_RECT lock;
        ASSERT_EQ(d3d->LockRect((D3DCUBEMAP_FACES)face, 0, &lock, nullptr, D3DLOCK_READONLY), D3D_OK);
        unsigned differ = 0;
        // Compared row by row, because the device's pitch may be wider than the packed rows of the
        // source.
        for (unsigned y = 0; y < rows; ++y)
            differ += memcmp((uint8_t*)lock.pBits + y * lock.Pitch, (uint8_t*)faces[face][0] + y * rowBytes, rowBytes) != 0;
        d3d->UnlockRect((D3DCUBEMAP_FACES)face, 0);
        EXPECT_EQ(differ, 0u) << face;
    }
    // The loaded faces are the reference for the comparison, so they are freed only after the
    // loop.
    GrImageFree((void**)faces);
    Close({asTexture});
}

// A blit into a modifiable texture the device holds goes up as its rectangle at the next flush.
TEST_F(Dx9Texture, ModifiedRectanglesReachTheDeviceAtTheFlush) {
    HGrTexture texture = Plain(Coord2u(16, 16), GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_FORCE_MIP_LEVELS);
    HGrTexture source = Plain(Coord2u(4, 4), GR_TEXTURE_FORCE_MIP_LEVELS);
    CDxTexture* device = OnDevice(texture);
    ASSERT_TRUE(device);
    GrTextureBlt(texture, Coord2u(8, 4), source, ImgBltRect{0, 0, 4, 4}, 0, 0);
    EXPECT_EQ(IDxTextureFind(Context(), Id(texture)), device);  // updated in place, not released
    GrDeviceFlush(s_dev);
    const std::vector<uint8_t> bytes = Level(device->m_texture, 0, 64, 16);
    const uint32_t* pixels = (const uint32_t*)bytes.data();
    for (unsigned y = 0; y < 16; ++y) {
        for (unsigned x = 0; x < 16; ++x) {
            const bool inside = x >= 8 && x < 12 && y >= 4 && y < 8;
            // Inside the rectangle the source's own numbering shows: pixel (9, 6) is source texel
            // (1, 2), 0xFF000009, where the old texel was 6 * 16 + 9 = 105, 0xFF000069.
            const uint32_t expected = inside ? 0xFF000000u | ((y - 4) * 4 + (x - 8)) : 0xFF000000u | (y * 16 + x);
            EXPECT_EQ(pixels[y * 16 + x], expected) << x << "," << y;
        }
    }
    Close({texture, source});
}
