// Frame drawing: every frame shows graphics models kept in ten content layers,
// built when the frame answers FRAME_MSG_FILL (layer 0's background) and
// FRAME_MSG_BUILD_CONTENT, and drawn by the render cache in draw order, the
// models of neighbouring frames in one batch. Opacity multiplies down the
// tree (popups and overlays start their own chain) and fades over time.
// FrameInit runs all of it on a device inside the interactive event context.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "engine/frame/frmimglist.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grmodel.h"

// Layers 0-3 and 9 are placed by the frame rectangle, 4-8 by the client
// rectangle. Layer 7 shows only on the frame with the keyboard focus, blinking.
const unsigned FRAME_CONTENT_LAYERS = 10;
const unsigned FRAME_LAYER_BACKGROUND = 0;
const unsigned FRAME_LAYER_TEXT = 6;
const unsigned FRAME_LAYER_CARET = 7;
const unsigned FRAME_LAYERS_ALL = 0xFFFFFFFF;

// FRAME_MSG_BUILD_CONTENT: rectangles relative to the frame rectangle's lower-left corner.
struct FrameMsgBuildContent {
    unsigned invalidLayers;  // the layers being built now
    float clientWidth;
    float clientHeight;
    FrameRect frame;  // (0, 0, width, height)
    FrameRect client;
    unsigned clickElement;  // non-client elements pressed and under the mouse; 0 unless tracked
    unsigned trackElement;
};

// FRAME_MSG_VIEWPORT, to frames of style FRAME_STYLE_NORMALISED while drawn:
// the viewport set for their client layers, as fractions of the screen.
struct FrameMsgViewport {
    float renderElapsed;
    float x0;
    float y0;
    float x1;
    float y1;
};

// The input-method messages to the key focus, and the posted-event broadcast.
struct FrameMsgImeCandidate {  // FRAME_MSG_IME_CANDIDATE_OPEN and _CHANGE
    uint32_t words[8];         // the list header; words[7] = the bytes of the list
    const uint8_t* list;
};
struct FrameMsgImeState {
    uint32_t openWord;
    uint32_t kind;
};
struct FrameMsgImeReading {
    uint32_t words[4];  // words[3] = the bytes of the text
    const uint8_t* text;
};
struct FrameMsgImeSelection {
    uint32_t caret;
    uint32_t selStart;
    uint32_t selEnd;
};
struct FrameMsgImeComposition {
    uint32_t words[5];
    const wchar_t* text;
    uint32_t chars;
    const uint8_t* attributes;  // null without them
    uint32_t attributeFlag;
};
struct FrameMsgEvent {  // FRAME_MSG_EVENT
    uint32_t code;
    uint32_t source;
    uint32_t bytes;
    const void* data;
};

#if !defined(_WIN64)
static_assert(sizeof(FrameMsgImeCandidate) == 36);
static_assert(sizeof(FrameMsgImeComposition) == 36);
static_assert(sizeof(FrameMsgEvent) == 16);
static_assert(sizeof(FrameMsgBuildContent) == 52);
static_assert(sizeof(FrameMsgViewport) == 20);
#endif

// --- adding models: only while the frame answers FRAME_MSG_FILL or
// FRAME_MSG_BUILD_CONTENT for that layer. Rectangles are in the frame's
// local units (origin at the frame rectangle's lower-left corner) and snap to
// pixels. With an out-pointer the caller gets a reference of its own.

// The layer takes references of its own.
void FrameAddModels(FrameId frameId, unsigned count, const HGrModel models[], unsigned layer);
void FrameAddImage(FrameId frameId, const FrameRect& rect, HFrameImageList imgList, unsigned index, unsigned layer,
                   HGrModel* outModel = nullptr);
void FrameAddTexture(FrameId frameId, const FrameRect& rect, HGrTexture texture, FrameVec2 texPos, FrameVec2 texDims,
                     unsigned layer, HGrModel* outModel = nullptr);

// Art files: power-of-two dimensions, width at least height; regions in
// pixels from the upper-left corner.
struct FrameArtRegion {
    Coord2u pos;
    Coord2u size;
    int texOp;
    uint32_t layerFlags;
};
// An empty rectangle adds nothing and gives a null model.
void FrameAddArtFile(FrameId frameId, const FrameRect& rect, const wchar_t artFilename[], Coord2u artDims,
                     const FrameArtRegion& region, unsigned layer, HGrModel* outModel = nullptr);
// Nine parts: corners keep their size, edges and centre stretch. Insets in
// local units, in the rectangle's field order (x0, y0, x1, y1).
void FrameAddArtBorder(FrameId frameId, const FrameRect& rect, const FrameRect& insets, const wchar_t artFilename[],
                       Coord2u artDims, int texOp, uint32_t layerFlags, unsigned layer, HGrModel* outModel = nullptr);
void FrameAddArtBorderThirds(FrameId frameId, const FrameRect& rect, const wchar_t artFilename[], Coord2u artDims,
                             int texOp, uint32_t layerFlags, unsigned layer, HGrModel* outModel = nullptr);
// The rectangle's four edges in a repeating 32-pixel pattern: bit i of the
// pattern shows pixel i of each run (0xFFFFFFFF solid).
void FrameAddColorRect(FrameId frameId, const FrameRect& rect, uint32_t colour, uint32_t pattern, unsigned layer,
                       HGrModel* outModel = nullptr);
// Sends FRAME_MSG_FILL; FrameDefProc answers with a quad of the layer's colour.
void FrameAddFill(FrameId frameId, unsigned fillWord, unsigned fillParam, const FrameRect& rect, unsigned layer,
                  HGrModel* outModel = nullptr);
// Laid out in the frame's text style (FRAME_TEXT_* layout flags). With a list
// the models are appended to it as well and the caller keeps its references.
void FrameAddText(FrameId frameId, const wchar_t text[], unsigned layoutFlags, const FrameRect& rect,
                  unsigned effect, uint32_t colour, TArray<HGrModel>* outList, unsigned layer);


// A text request: what FrameAddTextEx lays out and FrameSendTextMsg carries.
struct FrameMsgText {
    const wchar_t* text;
    unsigned flags;  // FRAME_TEXT_* layout flags
    FrameRect rect;
    unsigned style;  // FRAME_TEXT_STYLE_DEFAULT: the frame's
    unsigned effect;
    uint32_t colour;  // without alpha: the style's
    uintptr_t userData;
    TArray<HGrModel>* outList;
};
#if !defined(_WIN64)
static_assert(sizeof(FrameMsgText) == 44);
#endif

// Always to the text layer, whatever the request's owner had in mind.
void FrameAddTextEx(FrameId frameId, const FrameMsgText& request);
// Lays the text out into the list without adding it; returns the lines.
unsigned FrameBuildText(FrameId frameId, const wchar_t text[], unsigned layoutFlags, const FrameRect& rect,
                        unsigned style, unsigned effect, uint32_t colour, TArray<HGrModel>* outList);
// The size of the laid-out text's bounds; 0 x 0 when nothing was laid out.
// params may ask for more of the layout (its bounds are always filled); the
// effect word is added to the style's, as for drawing.
FrameVec2 FrameMeasureText(FrameId frameId, const wchar_t text[], unsigned layoutFlags, const FrameRect& rect,
                           unsigned style, FrameTextParams* params = nullptr, unsigned effect = 0);
// Sends msgId (from FRAME_MSG_EX) with a FrameMsgText; returns the answer.
int FrameSendTextMsg(FrameId frameId, unsigned msgId, const wchar_t text[], unsigned layoutFlags,
                     const FrameRect& rect, unsigned style, unsigned effect, uint32_t colour, uintptr_t userData,
                     TArray<HGrModel>* outList);

void FrameInvalidateContent(FrameId frameId);
void FrameInvalidateLayers(FrameId frameId, unsigned layerMask);
// Art textures stay cached until this (the game UI leaving a map) or shutdown.
void FrameFlushReleaseList();

// --- opacity
const unsigned FRAME_FADE_DESTROY = 0x1;      // the frame is destroyed when the fade ends
const unsigned FRAME_FADE_FOCUS = 0x2;        // it gets the keyboard focus when the fade ends
const unsigned FRAME_FADE_FROM_SOURCE = 0x4;  // it jumps to the source opacity first

void FrameSetOpacity(FrameId frameId, float opacity);
float FrameGetOpacity(FrameId frameId);
// A fade from an opacity off the source keeps its rate and passes through the source.
void FrameFadeOpacity(FrameId frameId, float sourceOpacity, float targetOpacity, float seconds, unsigned flags);

// --- interface hiding: while disabled more often than enabled, frames with
// FRAME_STATE_HIDEABLE leave their own content out of drawing and hit tests.
bool FrameEnableInput(bool enable);
bool FrameIsInputEnabled();

// --- the frame system on a device
void FrameInit(HGrDevice device);
void FrameShutdown();
bool FrameIsInitialized();
int FrameGetUiScale();
bool FrameIsUiScaleAuto();
void FrameSetUiScaleAuto(int step);
// The language changed: bit 0 of use keeps the font set, bit 1 is passed on.
void FrameSetUiScale(unsigned fontSet, unsigned use);
// An input-method request to the device's window (GrDeviceImeCommand);
// nothing while the frame system runs without a device.
void FrameImeCommand(unsigned request, unsigned value1, unsigned value2);
