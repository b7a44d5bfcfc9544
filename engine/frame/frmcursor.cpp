// Cursors: six system cursor images and the ones frames carry, handed to the
// device's hardware cursor once per render when the shown one changed.
#include <iterator>

#include "base/rtl/endian.h"
#include "base/rtl/handle.h"
#include "engine/frame/frmdrawi.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"

struct FrameCursorArt {
    unsigned hotSpot[2];
    HGrTexture texture;
    unsigned dirty;        // the device must be given it again
    HGrMaterial material;  // of the software cursor; made on first use
};

namespace {

const unsigned CURSOR_SIDE = 32;
const uint32_t CURSOR_TEXTURE_FLAGS = GR_TEXTURE_CURSOR | GR_TEXTURE_ENABLE_MODIFICATION;
const uint32_t ADAPTER_HARDWARE_CURSOR = 0x40;

HGrDevice s_device;
FrameCursorArt s_sysArt[FRAME_CURSORS];
FrameCursorArt* s_activeArt;
Frame* s_activeCursorFrame;  // whose cursor is shown; null: a system cursor
unsigned s_sysCursor;
int s_cursorShowCount;  // shown while >= 0
bool s_software;        // the device has no hardware cursor
FrameVec2 s_mousePos;
HGrModel s_swCursorModel;  // drawn after the frames where the device has no cursor
float s_swCursorPixel;     // the pixel size the model was built for
FrameTextureTable s_cursorTextures(&FrameTextureEntry::m_link);

const int CURSOR_TEX_OP = GR_TEXOP_BLEND_ALPHA;
const uint32_t CURSOR_LAYER_FLAGS = 0;
const uint32_t CURSOR_MATERIAL_FLAGS = 0x3E0;
const unsigned CURSOR_SORT_GROUP = 11;

// Black outline, white inside, transparent elsewhere: DXT1 with colour 0
// below colour 1 keeps index 3 for transparency.
bool InArrow(int x, int y) {
    return x >= 0 && y >= 0 && x <= y && x + y < 24;
}

HGrTexture CreateBuiltinTexture() {
    const Coord2u dims(CURSOR_SIDE, CURSOR_SIDE);
    void** bits = GrImageAlloc(GR_FORMAT_DXT1, dims, 1, nullptr);
    uint8_t* block = (uint8_t*)bits[0];
    for (int by = 0; by < 8; ++by) {
        for (int bx = 0; bx < 8; ++bx, block += 8) {
            LePut16(block, 0x0000);
            LePut16(block + 2, 0xFFFF);
            for (int row = 0; row < 4; ++row) {
                uint8_t indices = 0;
                for (int col = 0; col < 4; ++col) {
                    const int x = bx * 4 + col, y = by * 4 + row;
                    unsigned index = 3;
                    if (InArrow(x, y)) {
                        const bool edge = !InArrow(x - 1, y) || !InArrow(x + 1, y) || !InArrow(x, y - 1) ||
                                          !InArrow(x, y + 1);
                        index = edge ? 0 : 1;
                    }
                    indices |= (uint8_t)(index << (2 * col));
                }
                block[4 + row] = indices;
            }
        }
    }
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_DXT1, dims, 1, CURSOR_TEXTURE_FLAGS);
    GrImageFree(bits);
    return texture;
}

void CloseTexture(HGrTexture* texture) {
    HandleCloseSafe(HandleToRec(*texture));
    *texture = nullptr;
}

void SetArt(FrameCursorArt* art, HGrTexture texture, const unsigned hotSpot[2]) {
    ASSERT_TEXT(texture, "texture");
    if (art->texture)
        GrTextureCopy(art->texture, Coord2u(0, 0), texture, 0);
    else
        art->texture = GrTextureClone(texture);
    art->hotSpot[0] = hotSpot[0];
    art->hotSpot[1] = hotSpot[1];
    art->dirty = 1;
}

void CheckCursor(unsigned cursor) {
    ASSERT_TEXT(cursor < std::size(s_sysArt), "cursor < arrsize(s_sysArt)");
}

// The frame's own art; made zeroed when missing.
FrameCursorArt* FrameArt(Frame* frame) {
    ASSERT(s_device);
    if (!frame->m_cursor.m_art)
        frame->m_cursor.m_art = new FrameCursorArt{};
    return frame->m_cursor.m_art;
}

// A frame under the mouse that gets its first art shows it, not system cursor 0.
void ShowIfActive(Frame* frame) {
    if (frame == s_activeCursorFrame)
        FrameCursorActivate(frame);
}

// The file's texture, loaded once per name while the cursors live; the table keeps it.
HGrTexture LoadFile(const wchar_t filename[]) {
    ASSERT_TEXT(filename, "filename");
    return FrModelLoadTexture(&s_cursorTextures, filename, CURSOR_TEXTURE_FLAGS);
}

void CloseMaterial(FrameCursorArt* art) {
    if (art->material)
        GrMaterialClose(art->material);
    art->material = nullptr;
}

void FreeArt(FrameCursorArt* art) {
    CloseMaterial(art);
    CloseTexture(&art->texture);
    delete art;
}

// The material follows the texture object, whose pixels a new image overwrites in place.
HGrMaterial ArtMaterial(FrameCursorArt* art) {
    ASSERT_TEXT(art->texture, "m_texture");
    if (!art->material)
        art->material = GrMaterialCreate(1, &art->texture, &CURSOR_TEX_OP, &CURSOR_LAYER_FLAGS, nullptr, nullptr,
                                         CURSOR_MATERIAL_FLAGS, CURSOR_SORT_GROUP);
    return art->material;
}

float CursorSize() {
    return CURSOR_SIDE * FrameGetPixelSize();
}

// The centre of the hot-spot pixel lands on the model's origin.
void ApplyArt(FrameCursorArt* art) {
    ASSERT_TEXT(art->texture, "m_texture");
    GrModelSetSubmodelMaterial(s_swCursorModel, 0, ArtMaterial(art));
    const float size = CursorSize();
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {-(art->hotSpot[0] + 0.5f) / CURSOR_SIDE * size,
                                              -(1 - (art->hotSpot[1] + 0.5f) / CURSOR_SIDE) * size, 0});
    GrModelSetWorldTransform(s_swCursorModel, 0);
}

void CreateModel(FrameCursorArt* art) {
    ASSERT_TEXT(art->texture, "m_texture");
    s_swCursorPixel = FrameGetPixelSize();
    const float size = CursorSize();
    const float rect[4] = {0, 0, size, size};
    s_swCursorModel = GrBuildQuadModel(rect, 0, GR_BUILD_TEX_UNIT, ArtMaterial(art));
    ApplyArt(art);
}

void CloseModel() {
    if (s_swCursorModel)
        GrModelClose(s_swCursorModel);
    s_swCursorModel = nullptr;
}

// The root's frame camera moved to the mouse.
void PlaceModel() {
    ASSERT_TEXT(s_swCursorModel, "s_swCursorModel");
    FrameRectSetCamera(FrameGetRoot(), FRAME_CAMERA_FRAME);
    const FrameVec2 root = FrameGetRootSize();
    GrTransformTranslate(GR_TRANSFORM_VIEW, {s_mousePos.x * root.x, s_mousePos.y * root.y, 0});
    GrModelSetCamera(s_swCursorModel);
}

}  // namespace

void FrameCursorStart(HGrDevice device) {
    ASSERT(device && !s_device);
    s_device = device;
    s_sysCursor = 0;
    s_cursorShowCount = 0;
    HGrTexture builtin = CreateBuiltinTexture();
    const unsigned origin[2] = {0, 0};
    for (FrameCursorArt& art : s_sysArt)
        SetArt(&art, builtin, origin);
    CloseTexture(&builtin);
    uint32_t flags = 0;
    GrDeviceGetAdapterInfo(GrDeviceGetInterface(device), 0, 0, nullptr, &flags, nullptr);
    s_software = !(flags & ADAPTER_HARDWARE_CURSOR);
    s_activeArt = nullptr;
    if (s_software)
        CreateModel(&s_sysArt[0]);
    FrameCursorActivate(nullptr);
}

void FrameCursorStop() {
    if (!s_device)
        return;
    CloseModel();
    for (FrameCursorArt& art : s_sysArt) {
        CloseMaterial(&art);
        CloseTexture(&art.texture);
    }
    FrModelFlushTextures(&s_cursorTextures);
    s_activeArt = nullptr;
    s_activeCursorFrame = nullptr;
    s_device = nullptr;
}

void FrameCursorActivate(Frame* frame) {
    if (!s_device)
        return;
    FrameCursorArt* art = &s_sysArt[s_sysCursor];
    if (frame)
        art = frame->m_cursor.m_art ? frame->m_cursor.m_art : &s_sysArt[0];
    if (art != s_activeArt) {
        s_activeArt = art;
        art->dirty = 1;  // the software model takes it at its next draw
    }
    s_activeCursorFrame = frame;
}

void FrameCursorSetSystem(unsigned cursor) {
    CheckCursor(cursor);
    s_sysCursor = cursor;
    if (!s_activeCursorFrame)
        FrameCursorActivate(nullptr);
}

void FrameCursorOnMouseMove(float x, float y) {
    s_mousePos = {x, y};
}

void FrameCursorDestroy(Frame* frame) {
    if (frame == s_activeCursorFrame) {
        s_activeCursorFrame = nullptr;
        FrameCursorActivate(nullptr);
    }
    if (FrameCursorArt* art = frame->m_cursor.m_art) {
        frame->m_cursor.m_art = nullptr;
        if (art == s_activeArt)
            s_activeArt = nullptr;
        FreeArt(art);
    }
}

void FrameCursorUpdate() {
    if (!s_device || s_software || s_cursorShowCount < 0)
        return;
    ASSERT_TEXT(s_activeArt && s_activeArt->texture, "m_texture");
    if (!s_activeArt->dirty)
        return;
    const int hotSpot[2] = {(int)s_activeArt->hotSpot[0], (int)s_activeArt->hotSpot[1]};
    GrDeviceSetCursor(s_device, s_activeArt->texture, hotSpot);
    s_activeArt->dirty = 0;
}

void FrameCursorDraw() {
    if (!s_device || !s_swCursorModel || s_cursorShowCount < 0)
        return;
    // A new screen size: the cursor keeps its 32 pixels.
    if (FrameGetPixelSize() != s_swCursorPixel) {
        CloseModel();
        CreateModel(s_activeArt ? s_activeArt : &s_sysArt[0]);
    }
    // A new image in the active art shows at once: its hot spot may have moved.
    if (s_activeArt && s_activeArt->dirty) {
        ApplyArt(s_activeArt);
        s_activeArt->dirty = 0;
    }
    PlaceModel();
    GrDeviceSetViewport(s_device, {0, 0, 1, 1});
    GrDeviceRender(s_device, 1, &s_swCursorModel, GR_RENDER_KEEP_DEPTHS);
}

void FrameCursorUseSoftware() {
    ASSERT(s_device);
    if (s_swCursorModel)
        return;
    // The device's own cursor goes; captures of the back buffer show this one.
    if (!s_software) {
        const int origin[2] = {0, 0};
        GrDeviceSetCursor(s_device, nullptr, origin);
    }
    s_software = true;
    CreateModel(s_activeArt ? s_activeArt : &s_sysArt[0]);
}

HGrModel FrameCursorGetSoftwareModel() {
    return s_swCursorModel;
}

unsigned FrameCursorFileCount() {
    return FrModelTextureCount(s_cursorTextures);
}

void FrameShowCursor(bool show) {
    const bool wasShown = s_cursorShowCount >= 0;
    s_cursorShowCount += show ? 1 : -1;
    if (!s_device || s_software || show == wasShown)
        return;
    if (show) {
        if (s_activeArt)
            s_activeArt->dirty = 1;
    } else {
        const int origin[2] = {0, 0};
        GrDeviceSetCursor(s_device, nullptr, origin);
    }
}

void FrameCursorSetSystemArt(unsigned cursor, HGrTexture texture, const unsigned hotSpot[2]) {
    CheckCursor(cursor);
    ASSERT(s_device);
    SetArt(&s_sysArt[cursor], texture, hotSpot);
}

void FrameSetCursorArt(unsigned cursor, const wchar_t filename[], const unsigned hotSpot[2]) {
    ASSERT_TEXT(filename, "filename");
    CheckCursor(cursor);
    FrameCursorSetSystemArt(cursor, LoadFile(filename), hotSpot);
}

void FrameSetCursor(FrameId frameId, unsigned cursor) {
    CheckCursor(cursor);
    if (Frame* frame = FrameFromId(frameId)) {
        SetArt(FrameArt(frame), s_sysArt[cursor].texture, s_sysArt[cursor].hotSpot);
        ShowIfActive(frame);
    }
}

void FrameSetCursorFile(FrameId frameId, const wchar_t filename[], const unsigned hotSpot[2]) {
    Frame* frame = FrameFromId(frameId);
    if (!frame)
        return;
    SetArt(FrameArt(frame), LoadFile(filename), hotSpot);
    FrameCursorActivate(frame);
}

namespace {

// A frame without art starts from system cursor 0; the texture replaces the image, the hot spot stays.
void SetFrameTexture(Frame* frame, HGrTexture texture) {
    const bool fresh = !frame->m_cursor.m_art;
    FrameCursorArt* art = FrameArt(frame);
    if (fresh)
        SetArt(art, s_sysArt[0].texture, s_sysArt[0].hotSpot);
    SetArt(art, texture, art->hotSpot);
    ShowIfActive(frame);
}

}  // namespace

void FrameSetCursorTexture(FrameId frameId, HGrTexture texture) {
    ASSERT_TEXT(texture, "texture");
    if (Frame* frame = FrameFromId(frameId))
        SetFrameTexture(frame, texture);
}

void FrameLoadCursor(FrameId frameId, const wchar_t filename[]) {
    ASSERT_TEXT(filename, "filename");
    Frame* frame = FrameFromId(frameId);
    if (!frame)
        return;
    SetFrameTexture(frame, LoadFile(filename));
}

void FrameClearCursor(FrameId frameId) {
    Frame* frame = FrameFromId(frameId);
    if (!frame || !frame->m_cursor.m_art)
        return;
    if (frame->m_cursor.m_art == s_activeArt)
        s_activeArt = nullptr;
    FreeArt(frame->m_cursor.m_art);
    frame->m_cursor.m_art = nullptr;
    if (frame == s_activeCursorFrame)
        FrameCursorActivate(frame);
}
