// Inside frame drawing: the content part, the render cache and the art models,
// shared by the frame system's own files and its tests.
#pragma once

#include "engine/frame/frmint.h"

// --- content part (frmcontent.cpp)
void FrContentInit(Frame* frame);
void FrContentDestroy(Frame* frame);
void FrContentCreateDimmer(Frame* frame);  // a modal frame's, once its classes are pushed
// adopt: the layer takes the caller's references, else duplicates of them.
void FrContentAddModels(Frame* frame, unsigned count, const HGrModel models[], unsigned layer, bool adopt);
void FrContentInvalidate(Frame* frame, unsigned layerMask);
void FrContentInvalidateTree(Frame* frame);
// Kinds 0 and 2 resize, 1 and 3 move, 4 invalidates the given layers.
void FrContentOnRectChange(Frame* frame, unsigned kind, unsigned layerMask);
void FrContentOnStateChange(Frame* frame, unsigned state, unsigned changed);
// The models of the layers in the mask get the cameras of the frame as drawn
// through its viewports again.
void FrContentPlaceLayers(Frame* frame, unsigned layerMask);
const unsigned FR_CONTENT_FRAME_LAYERS = 0x20F;   // placed by the frame camera
const unsigned FR_CONTENT_CLIENT_LAYERS = 0x1F0;  // placed by the client camera
void FrContentSetOpacity(Frame* frame, float opacity);
void FrContentFade(Frame* frame, float source, float target, float seconds, unsigned flags);
float FrContentGetOpacity(const Frame* frame);  // the effective one, down the tree
// False when the frame has no layer this high; the dimmer goes first in layer 0.
bool FrContentCollectLayer(Frame* frame, unsigned layer, TArray<HGrModel>* buffer);
void FrContentTick(float renderElapsed);
void FrContentShutdown();  // the dimmer material and the lists are gone

// A frame proc that invalidates its own layers each time it builds would keep
// the pass rebuilding it forever; one pass rebuilds a frame at most this often.
const unsigned FR_CONTENT_REBUILDS_PER_PASS = 8;

// --- render cache (frmcache.cpp)
void FrCacheInit(Frame* frame);
void FrCacheDestroy(Frame* frame);
bool FrCacheOnStateChange(Frame* frame, unsigned state, unsigned changed);
void FrCacheInvalidate();
void FrCacheReleaseModels();  // before any layer model is closed, and on every content change
// Where the frame's frame layers (client false) or client layers are drawn, in root units.
FrameRect FrCacheViewport(const Frame* frame, bool client);
unsigned FrCacheGetOrder(Frame* frame);
Frame* const* FrCacheGetFrames(unsigned* count);
void FrCacheDraw(HGrDevice device, float renderElapsed);
void FrCacheCollectRenderOrder(TArray<Frame*>* frames);  // the mouse's hit-test order, root left out

struct FrameDrawCommand {
    uint32_t type;  // FR_CACHE_CMD_*
    uint32_t index;
    uint32_t count;
};
static_assert(sizeof(FrameDrawCommand) == 12);
const uint32_t FR_CACHE_CMD_RENDER = 0;           // models [index, index + count)
const uint32_t FR_CACHE_CMD_VIEWPORT_MSG = 1;     // frame index
const uint32_t FR_CACHE_CMD_CLIENT_VIEWPORT = 2;  // frame index
const uint32_t FR_CACHE_CMD_FRAME_VIEWPORT = 3;   // frame index

// --- art models (frmmodel.cpp): frame-local quads, identity world transform
const uint32_t FRAME_MODEL_TAG = 0x66726D65;
HGrModel FrModelCreateQuad(const FrameRect& rect, FrameVec2 uv0, FrameVec2 uv1, HGrMaterial material);
HGrModel FrModelCreateArtQuad(const FrameRect& rect, const wchar_t artFilename[], Coord2u artDims, Coord2u srcPos,
                              Coord2u srcSize, int texOp, uint32_t layerFlags);
HGrModel FrModelCreateArtBorder(const FrameRect& rect, const FrameRect& insets, const wchar_t artFilename[],
                                Coord2u artDims, int texOp, uint32_t layerFlags);
HGrModel FrModelCreateOutline(const FrameRect& rect, uint32_t colour, uint32_t patternMask);
void FrModelFlushArtTextures();
unsigned FrModelArtTextureCount();

// Textures of image files by name in any letter case: each name is loaded once
// and its texture kept until the table is flushed. The art models keep one
// table, the cursors another.
struct FrameTextureEntry : THashKeyStr {
    THashLink m_link;
    HGrTexture m_texture = nullptr;
    virtual ~FrameTextureEntry();
};
using FrameTextureTable = THashTable<FrameTextureEntry, THashKeyStr>;
// The table keeps the reference; never null.
HGrTexture FrModelLoadTexture(FrameTextureTable* table, const wchar_t filename[], uint32_t textureFlags);
void FrModelFlushTextures(FrameTextureTable* table);
unsigned FrModelTextureCount(const FrameTextureTable& table);
// The vertex and index layouts the builders write, for known-answer tests.
struct FrameModelVertex {
    float x, y, z, u, v;
};
void FrModelBuildArtBorder(const FrameRect& rect, const FrameRect& insets, Coord2u artDims,
                           FrameModelVertex vertices[16]);
extern const uint16_t FR_MODEL_BORDER_INDICES[54];

// --- the frame system on a device (frmsys.cpp), also without event handlers
void FrameDrawFillHooks(FrameHooks* hooks);
// The parts wired together and the root frame over a window of this size (0: unknown).
void FrSysStart(HGrDevice device, unsigned width, unsigned height);
// Playback with a "Capture" folder: every render's picture goes into a numbered bitmap there.
void FrSysStartCapture(HGrDevice device);
void FrSysTick(unsigned milliseconds);
void FrSysRender(EventRenderOut* out);
void FrSysWindowSize(unsigned width, unsigned height);
float FrSysGetSmoothed();
float FrSysGetError();
