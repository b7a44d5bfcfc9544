// The graphics device: display settings ("metrics") of three display modes,
// the frame protocol, fog, viewport and clip planes, global shader constants,
// and the command queues through which every request reaches the back-end.
// Every call runs on the game thread; a null device handle means the default device.
#pragma once

#include <cstdint>

#include "base/rtl/handle.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/img/imgfmt.h"

HANDLE_DECLARE(HGrDevice);

const unsigned GR_MODES = 3;
const unsigned GR_MODE_FULLSCREEN = 0;
const unsigned GR_MODE_HIDDEN = 1;  // no visible window
const unsigned GR_MODE_WINDOWED = 2;

enum EGrMetric : unsigned {
    GR_METRIC_COLOR_BITS = 0,
    GR_METRIC_DIALOG_MODE = 2,
    GR_METRIC_MAX_FPS = 3,
    GR_METRIC_GAMMA = 4,  // 16.16; 0 means 1.0
    GR_METRIC_ANTIALIAS = 5,
    GR_METRIC_WINDOW_X = 6,
    GR_METRIC_WINDOW_Y = 7,
    GR_METRIC_REFRESH_RATE = 8,
    GR_METRIC_DETAIL = 9,  // 0..3
    GR_METRIC_WIDTH = 10,
    GR_METRIC_HEIGHT = 11,
    GR_METRIC_TEXTURE_FILTER = 12,
    GR_METRIC_TEXTURE_REDUCE = 13,
    GR_METRIC_VSYNC = 15,
    GR_METRIC_WINDOW_FIT = 16,
    GR_METRIC_DEVICE_ID = 17,
    GR_METRIC_VENDOR_ID = 18,
    GR_METRIC_CAPS = 19,
    GR_METRIC_ADAPTER_LEVEL_A = 20,
    GR_METRIC_ADAPTER_LEVEL_B = 21,
    GR_METRIC_DESKTOP_FORMAT = 22,
    GR_METRIC_TEXTURE_MAX_CX = 23,
    GR_METRIC_TEXTURE_MAX_CY = 24,
    GR_METRIC_VIDEO_MEMORY = 25,
    GR_METRICS = 26,
};

// Device changes not yet handed to the back-end; a mode change marks them all.
const uint32_t GR_PENDING_CLIP_PLANES = 0x2;
const uint32_t GR_PENDING_FOG = 0x40;
const uint32_t GR_PENDING_TITLE = 0x10000;
const uint32_t GR_PENDING_VIEWPORT = 0x40000;
const uint32_t GR_PENDING_ALL = 0xFFF7FFFF;

const unsigned GR_CLEAR_TARGET = 1;
const unsigned GR_CLEAR_DEPTH = 2;
const unsigned GR_CLEAR_STENCIL = 4;

const unsigned GR_DEBUGS = 6;

// Fractions of the target; y0 is the bottom edge.
struct GrViewport {
    float x0, y0, x1, y1;
};

// Creation and identity. Interface 0 chooses by probing; a source device
// lends its metrics, mode and title. Null when the back-end refuses.
HGrDevice GrDeviceCreate(unsigned interfaceId, unsigned adapter, HGrDevice source);
void GrDeviceClose(HGrDevice dev);
void GrDeviceSetDefault(HGrDevice dev);
int GrDeviceGetDefault();  // the default device's DDI index, or -1
bool GrDeviceExists();
unsigned GrDeviceGetInterface(HGrDevice dev);
// Requests that need no device; 1 on success. Outputs may be null except the mode's.
unsigned GrDeviceGetAdapterInfo(unsigned interfaceId, unsigned adapter, unsigned nameChars, wchar_t name[],
                                uint32_t* flags, uint32_t* videoMemory);
unsigned GrDeviceEnumMode(unsigned interfaceId, unsigned adapter, unsigned mode, unsigned* width,
                          unsigned* height, unsigned* colorBits, unsigned* refreshRate);

// The frame protocol.
void GrDeviceClear(HGrDevice dev, unsigned flags, const uint32_t* color);
unsigned GrDeviceFlush(HGrDevice dev);  // 1 success, 0 failure
void GrDeviceEndFrame(HGrDevice dev);
int GrDeviceReset(HGrDevice dev);  // the back-end's result, 0 on success
unsigned GrDeviceGetResetCount(HGrDevice dev);
// A number no earlier device of the run had, from 1: what keeps settings for
// a device tells by it a device made again, which may have the same index.
unsigned GrDeviceGetSerial(HGrDevice dev);
// What resources bound to a device remember of the device they were made or
// last brought up to date on. They are out of date after a reset and on a
// device made since, whose reset count starts again at 0.
struct GrDeviceMark {
    unsigned serial;  // 0: no device
    unsigned resetCount;
    bool operator==(const GrDeviceMark&) const = default;
};
GrDeviceMark GrDeviceGetMark();  // the default device's; {0, 0} without one

// Settings.
unsigned GrDeviceGetMode(HGrDevice dev);  // GR_MODES until the back-end reports one
void GrDeviceSetMode(HGrDevice dev, unsigned mode);
int GrDeviceGetMetric(HGrDevice dev, unsigned metric);  // 0 when not set in the current mode
int GrDeviceGetModeMetric(HGrDevice dev, unsigned mode, unsigned metric);
void GrDeviceSetModeMetric(HGrDevice dev, unsigned mode, unsigned metric, int value);
void GrDeviceSetTitle(HGrDevice dev, const wchar_t title[]);
void GrDeviceSetFog(HGrDevice dev, const uint32_t* color, float start, float end);
void GrDeviceSetHaze(HGrDevice dev, float start, float end);
void GrDevicePushFog(HGrDevice dev);
void GrDevicePopFog(HGrDevice dev);
void GrDeviceSetClipPlanes(HGrDevice dev, unsigned count, const float planes[][4]);
void GrDeviceSetViewport(HGrDevice dev, const GrViewport& viewport);
// A render-target texture, or the back buffer (null, which needs the depth
// buffer). A texture stays the target for the renders until the next flush.
void GrDeviceSetRenderTarget(HGrDevice dev, HGrTexture texture, bool useDepthBuffer);
unsigned GrDeviceCopyBackBuffer(HGrDevice dev, HGrTexture texture);  // 1 success
// A 32 x 32 cursor texture, or null for none.
void GrDeviceSetCursor(HGrDevice dev, HGrTexture texture, const int hotSpot[2]);
unsigned GrDevicePreloadTextures(HGrDevice dev, unsigned count, const HGrTexture textures[]);
void GrDeviceSetShaderConstant(HGrDevice dev, unsigned constant, const float value[4]);
void GrDeviceDisableCaps(HGrDevice dev, uint32_t caps);
void GrDeviceSetDebugMode(HGrDevice dev, unsigned mode);
unsigned GrDeviceGetDebugMode(HGrDevice dev);

// Queries answered by the back-end.
void* GrDeviceGetWindow(HGrDevice dev);
unsigned GrDeviceImeCommand(HGrDevice dev, unsigned request, unsigned value1, unsigned value2);
unsigned GrDeviceValidate(HGrDevice dev);  // 1 when the device can draw now
// Copies the back buffer, converted, into bits of width x height pixels
// (size), packed rows; zeros when the back buffer cannot be read.
unsigned GrDeviceCapture(HGrDevice dev, EGrFormat format, const unsigned size[2], void* bits);
// What the back-end calls during the capture's flush; a source pitch of 0 means no source.
using FDdiCaptureDone = void (*)(void* destBits, EGrFormat destFormat, const unsigned destSize[2],
                                 unsigned sourcePitch, EGrFormat sourceFormat, const unsigned sourceSize[2],
                                 const void* sourceBits);

// The detail metric of the current mode, 3 when not set.
int GrDeviceGetDetail(int deviceIndex);
