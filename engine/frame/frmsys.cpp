// The frame system on a device: its event handlers, the tick smoothing, the
// render pass and the screen size, and the parts wired together at start.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/os/win32/osfind.h"
#include "base/rtl/endian.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/event/evtgr.h"
#include "engine/frame/frmdrawi.h"
#include "engine/frame/frmformi.h"
#include "engine/frame/frmtexti.h"
#include "engine/gr/grimage.h"

namespace {

// Ticks of this many seconds or more bypass the smoothing.
const float LONG_TICK = 0.25f;
const float SMOOTHING = 0.125f;
const unsigned DEFAULT_WIDTH = 1024;
const unsigned DEFAULT_HEIGHT = 768;
const unsigned IME_KIND_FULL = 3;
const unsigned CAPTURE_WIDTH = 640;
const unsigned CAPTURE_HEIGHT = 480;
const unsigned BMP_HEADER_BYTES = 54;

bool s_initialized;
HGrDevice s_device;
float s_smoothed;
float s_raw;
// The running mean of short ticks, in seconds.
float s_mean = 0.03f;
// Real time not yet handed out by the smoothed ticks; negative when they ran ahead.
float s_error;
// Smoothed time that passed while the window had no usable size and nothing was drawn.
float s_pendingRender;
bool s_sizeValid;
bool s_deviceReset;
bool s_uiScaleAuto;
unsigned s_imeKind;
// Both buffers exist only while capturing, and a null pointer here is what switches CaptureFrame
// off. Element 0 points to the pixels.
void** s_captureBits;  // ARGB 8888, read from the back buffer
void** s_bufferBits;   // RGB 888, written to the file
unsigned s_captureCounter;

// A metric of the mode the device runs in; none before the back-end reports one.
void SetCurrentModeMetric(HGrDevice device, unsigned metric, int value) {
    const unsigned mode = GrDeviceGetMode(device);
    if (mode < GR_MODES)
        GrDeviceSetModeMetric(device, mode, metric, value);
}

// A bottom-up 24-bit bitmap file of the capture buffer, written whole.
void WriteBitmap(const wchar_t path[], const uint8_t* rgb) {
    const unsigned rowBytes = CAPTURE_WIDTH * 3;  // a multiple of 4
    // 1920 bytes by 480 rows is 921600; with the 54 header bytes the file is 921654 bytes long.
    const unsigned imageBytes = rowBytes * CAPTURE_HEIGHT;
    TArray<uint8_t> bytes;
    bytes.SetCount(BMP_HEADER_BYTES + imageBytes);
    uint8_t* header = bytes.Ptr();
    memset(header, 0, BMP_HEADER_BYTES);
    header[0] = 'B';
    header[1] = 'M';
    LePut32(header + 2, BMP_HEADER_BYTES + imageBytes);
    LePut32(header + 10, BMP_HEADER_BYTES);
    // From here on the fields belong to the 40-byte info header that follows the 14-byte file
    // header.
    LePut32(header + 14, 40);
    LePut32(header + 18, CAPTURE_WIDTH);
    LePut32(header + 22, CAPTURE_HEIGHT);
    LePut16(header + 26, 1);
    LePut16(header + 28, 24);
    LePut32(header + 34, imageBytes);
    // A positive height means the bottom row is stored first, so file row 0 takes image row 479.
    for (unsigned y = 0; y < CAPTURE_HEIGHT; ++y)
        memcpy(header + BMP_HEADER_BYTES + y * rowBytes, rgb + (CAPTURE_HEIGHT - 1 - y) * rowBytes, rowBytes);
    unsigned error = 0;
    HFile file = FileOpenPath(path, FILE_OPEN_WRITE, &error);
    if (!file || !FileWrite(file, bytes.Ptr(), bytes.Count()))
        LogPrintf(LOG_WARNING, "Frame: cannot write the capture %S (error %u)", path, error);
    // A failed capture is only logged, and the file is closed whether or not the write went
    // through.
    if (file)
        HandleClose(HandleToRec(file));
}

void CaptureFrame() {
    if (!s_captureBits)
        return;
    wchar_t path[32];
    // The number is used up even if the capture below fails, so a gap in the file names marks a
    // lost frame. With 8 digits the path takes 20 of the 32 characters.
    swprintf(path, 32, L"Capture\\%08u.bmp", s_captureCounter++);
    const unsigned size[2] = {CAPTURE_WIDTH, CAPTURE_HEIGHT};
    if (!GrDeviceCapture(s_device, GR_FORMAT_ARGB8888, size, s_captureBits[0]))
        return;
    const uint8_t* argb = (const uint8_t*)s_captureBits[0];
    uint8_t* rgb = (uint8_t*)s_bufferBits[0];
    // Both little-endian: blue, green, red in the low three bytes.
    for (unsigned i = 0; i < CAPTURE_WIDTH * CAPTURE_HEIGHT; ++i) {
        rgb[3 * i] = argb[4 * i];
        rgb[3 * i + 1] = argb[4 * i + 1];
        rgb[3 * i + 2] = argb[4 * i + 2];
    }
    WriteBitmap(path, rgb);
}

// The content part's answer to the rectangle part: a resize rebuilds, a move
// only places the models again.
void OnCamerasChanged(Frame* frame, unsigned cameras) {
    (void)cameras;
    const CFrameContent& c = frame->m_content;
    const FrameRect& f = frame->m_rect.m_frame;
    const FrameRect& cl = frame->m_rect.m_client;
    // The sizes are compared with those the content part holds. A pure move leaves all of them
    // equal and takes the cheaper path.
    const bool resized = f.x1 - f.x0 != c.m_frameSize.x || f.y1 - f.y0 != c.m_frameSize.y ||
                         cl.x1 - cl.x0 != c.m_clientSize.x || cl.y1 - cl.y0 != c.m_clientSize.y;
    FrContentOnRectChange(frame, resized ? 0 : 1, FRAME_LAYERS_ALL);
}

// The client layers are drawn through the clip rectangle, the children's
// frame layers too.
void OnClipChanged(Frame* frame) {
    FrContentPlaceLayers(frame, FR_CONTENT_CLIENT_LAYERS);
    TList<Frame>& children = frame->m_relation.m_childList;
    for (Frame* child = children.Head(); child; child = children.Next(child)) {
        // Popups and overlays are skipped because the rectangle part does not give them this
        // frame's clip.
        if (!(child->m_style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)))
            FrContentPlaceLayers(child, FR_CONTENT_FRAME_LAYERS);
    }
}

// Text models from the graphics layer's fonts, clipped to the line's box.
HGrModel BuildTextModel(HGrFont font, const wchar_t text[], unsigned chars, float height, const float origin[3],
                        const FrameRect& box, uint32_t colour, unsigned effect) {
    const float clip[4] = {box.x0, box.y0, box.x1, box.y1};
    return GrFontBuildModel(font, text, chars, height, origin, clip, colour, effect);
}

void OnInvalidateContent(Frame* frame) {
    FrContentOnRectChange(frame, 4, FRAME_LAYERS_ALL);
}

void OnCacheState(Frame* frame, unsigned state, unsigned changed) {
    FrCacheOnStateChange(frame, state, changed);
}

Frame* EligibleKeyFocus() {
    // The focus can stay on a frame that is hidden or disabled, so both are checked at the time of
    // sending.
    const FrameId id = FrameGetFocus();
    if (!id || !FrameIsVisible(id) || !FrameIsEnabledInTree(id))
        return nullptr;
    return FrameFromId(id);
}

void SendToKeyFocus(unsigned msgId, void* payload) {
    // Without an eligible focus the message is dropped, not kept for later.
    if (Frame* focus = EligibleKeyFocus())
        CMsgSend(focus, msgId, payload, nullptr);
}

uint32_t Word(const void* data, unsigned bytes, unsigned index) {
    uint32_t value = 0;
    // A word the event does not fully contain reads as zero: 8 bytes hold words 0 and 1, and word
    // 2 gives 0. The copy also avoids reading through an unaligned pointer.
    if ((index + 1) * 4 <= bytes)
        memcpy(&value, (const uint8_t*)data + index * 4, 4);
    return value;
}

void LayoutRoot() {
    // Queued as dirty, so the root gets its layout message even if its size did not change.
    FrameQueueLayout(FrameGetRoot(), true);
}

// --- event handlers

void OnTick(const EventHdr* hdr, const void* data) {
    ASSERT_TEXT(hdr->bytes == sizeof(uint32_t), "hdr.bytes == sizeof(*data)");
    FrSysTick(Word(data, hdr->bytes, 0));
}

void OnRender(const EventHdr* hdr, const void*) {
    ASSERT_TEXT(hdr->out, "param");
    FrSysRender((EventRenderOut*)hdr->out);
}

void OnWindowSize(const EventHdr* hdr, const void* data) {
    ASSERT_TEXT(hdr->bytes == 2 * sizeof(uint32_t), "hdr.bytes == sizeof(*data)");
    FrSysWindowSize(Word(data, hdr->bytes, 0), Word(data, hdr->bytes, 1));
}

void OnKey(const EventHdr* hdr, const void* data) {
    // The fields are the first three words of the event whatever its kind; the id alone decides
    // which handler gets them.
    FrameMsgKey key = {Word(data, hdr->bytes, 0), Word(data, hdr->bytes, 1), Word(data, hdr->bytes, 2)};
    switch (hdr->id) {
    case EVENT_CHAR: FrameKeyOnChar(key); break;
    case EVENT_KEY_DOWN: FrameKeyOnDown(key); break;
    case EVENT_KEY_UP: FrameKeyOnUp(key); break;
    case EVENT_IME_CHAR: FrameKeyOnImeChar(key); break;
    default: break;
    }
}

void OnCursor(const EventHdr* hdr, const void* data) {
    FrameShowCursor(Word(data, hdr->bytes, 0) != 0);
}

void OnMouse(const EventHdr* hdr, const void* data) {
    EventMouseData mouse = {};
    // A shorter event leaves the remaining fields zero, and a longer one is cut to the structure.
    memcpy(&mouse, data, hdr->bytes < sizeof(mouse) ? hdr->bytes : sizeof(mouse));
    switch (hdr->id) {
    case EVENT_MOUSE_RELATIVE: FrameMouseOnRelative(mouse); break;
    case EVENT_MOUSE_DOWN: FrameMouseOnDown(mouse); break;
    case EVENT_MOUSE_LEAVE: FrameMouseOnLeave(); break;
    case EVENT_MOUSE_MOVE: FrameMouseOnMove(mouse); break;
    case EVENT_MOUSE_UP: FrameMouseOnUp(mouse); break;
    case EVENT_MOUSE_WHEEL: FrameMouseOnWheel(mouse); break;
    default: break;
    }
}

// The input-method events reach only a key focus that could take keys. Texts
// are passed on only where they lie inside the event.
const uint8_t* Tail(const void* data, unsigned bytes, unsigned head, unsigned length) {
    // The head is tested first so that the subtraction cannot wrap below zero. With 40 bytes and a
    // head of 36, a length of 4 fits and 5 gives null.
    if (bytes < head || length > bytes - head)
        return nullptr;
    return (const uint8_t*)data + head;
}

void OnIme(const EventHdr* hdr, const void* data) {
    const unsigned bytes = hdr->bytes;
    switch (hdr->id) {
    case EVENT_IME_CANDIDATE_OPEN:
    case EVENT_IME_CANDIDATE_CHANGE: {
        FrameMsgImeCandidate msg = {};
        for (unsigned i = 0; i < 8; ++i)
            msg.words[i] = Word(data, bytes, i);
        // The eighth word is the byte length of the list that follows the words. If it does not
        // fit, the message still goes out with a null list.
        msg.list = Tail(data, bytes, sizeof(msg.words), msg.words[7]);
        SendToKeyFocus(hdr->id == EVENT_IME_CANDIDATE_OPEN ? FRAME_MSG_IME_CANDIDATE_OPEN
                                                           : FRAME_MSG_IME_CANDIDATE_CHANGE,
                       &msg);
        break;
    }
    case EVENT_IME_CANDIDATE_CLOSE: SendToKeyFocus(FRAME_MSG_IME_CANDIDATE_CLOSE, nullptr); break;
    case EVENT_IME_STATE: {
        const unsigned value = Word(data, bytes, 0), kind = Word(data, bytes, 2);
        // The test wants metric 2 at 0 and then sets it to 1, so once the metric reports the new
        // value, repeated events leave the mode alone.
        if (kind == IME_KIND_FULL && value == 0 && GrDeviceGetMetric(s_device, 2) == 0) {
            SetCurrentModeMetric(s_device, 2, 1);
            SetCurrentModeMetric(s_device, 5, 0);
        }
        // The old kind is kept before the store because the broadcast below carries both. The
        // state goes to the key focus alone, a change of kind to the frames at large.
        const unsigned old = s_imeKind;
        s_imeKind = kind;
        FrameMsgImeState msg = {Word(data, bytes, 1), kind};
        SendToKeyFocus(FRAME_MSG_IME_STATE, &msg);
        if (kind != old) {
            unsigned change[2] = {old, kind};
            FrameBroadcastInternal(FRAME_MSG_IME_KIND, change, nullptr);
        }
        break;
    }
    case EVENT_IME_READING:
        // A reading whose second word is zero is treated like the close event.
        if (!Word(data, bytes, 1)) {
            SendToKeyFocus(FRAME_MSG_IME_READING_CLOSE, nullptr);
        } else {
            FrameMsgImeReading msg = {};
            for (unsigned i = 0; i < 4; ++i)
                msg.words[i] = Word(data, bytes, i);
            msg.text = Tail(data, bytes, sizeof(msg.words), msg.words[3]);
            SendToKeyFocus(FRAME_MSG_IME_READING, &msg);
        }
        break;
    case EVENT_IME_READING_CLOSE: SendToKeyFocus(FRAME_MSG_IME_READING_CLOSE, nullptr); break;
    case EVENT_IME_SELECTION: {
        FrameMsgImeSelection msg = {Word(data, bytes, 0), Word(data, bytes, 1), Word(data, bytes, 2)};
        SendToKeyFocus(FRAME_MSG_IME_SELECTION, &msg);
        break;
    }
    case EVENT_IME_COMPOSITION: {
        // The text starts after nine words, and the attributes follow directly behind it. With 8
        // text bytes there are 4 characters in bytes 36 to 43, and the attributes start at 44.
        const unsigned head = 36, textBytes = Word(data, bytes, 6), attributeFlag = Word(data, bytes, 5);
        FrameMsgImeComposition msg = {};
        for (unsigned i = 0; i < 5; ++i)
            msg.words[i] = Word(data, bytes, i);
        const uint8_t* text = Tail(data, bytes, head, textBytes);
        msg.text = (const wchar_t*)text;
        // A text that does not fit leaves pointer, count and attributes empty together, so a
        // receiver cannot meet a count without a text.
        msg.chars = text ? textBytes / 2 : 0;
        msg.attributes = text && attributeFlag ? text + textBytes : nullptr;
        msg.attributeFlag = attributeFlag;
        SendToKeyFocus(FRAME_MSG_IME_COMPOSITION, &msg);
        break;
    }
    default: break;
    }
}

void OnPosted(const EventHdr* hdr, const void* data) {
    FrameMsgEvent msg = {Word(data, hdr->bytes, 0), Word(data, hdr->bytes, 1), Word(data, hdr->bytes, 2), nullptr};
    // The data is not copied: the pointer leads into the event itself, and is null if the stated
    // length does not fit.
    msg.data = Tail(data, hdr->bytes, sizeof(EventPostedData), msg.bytes);
    FrameBroadcastInternal(FRAME_MSG_EVENT, &msg, nullptr);
}

struct HandlerEntry {
    unsigned id;
    EventHandler handler;
};
// OnKey, OnMouse and OnIme serve several events and switch on the id, so a new event of these
// kinds needs both a row here and a case there.
const HandlerEntry s_handlers[] = {
    {EVENT_TICK, OnTick},
    {EVENT_RENDER, OnRender},
    {EVENT_CHAR, OnKey},
    {EVENT_CURSOR, OnCursor},
    {EVENT_IME_CANDIDATE_CLOSE, OnIme},
    {EVENT_IME_CANDIDATE_OPEN, OnIme},
    {EVENT_IME_CANDIDATE_CHANGE, OnIme},
    {EVENT_IME_CHAR, OnKey},
    {EVENT_IME_STATE, OnIme},
    {EVENT_IME_READING, OnIme},
    {EVENT_IME_READING_CLOSE, OnIme},
    {EVENT_IME_SELECTION, OnIme},
    {EVENT_IME_COMPOSITION, OnIme},
    {EVENT_KEY_DOWN, OnKey},
    {EVENT_KEY_UP, OnKey},
    {EVENT_MOUSE_DOWN, OnMouse},
    {EVENT_MOUSE_LEAVE, OnMouse},
    {EVENT_MOUSE_MOVE, OnMouse},
    {EVENT_MOUSE_RELATIVE, OnMouse},
    {EVENT_MOUSE_UP, OnMouse},
    {EVENT_MOUSE_WHEEL, OnMouse},
    {EVENT_POSTED, OnPosted},
    {EVENT_WINDOW_SIZE, OnWindowSize},
};

}  // namespace

void FrameDrawFillHooks(FrameHooks* hooks) {
    hooks->cacheInvalidate = FrCacheInvalidate;
    hooks->collectRenderOrder = FrCacheCollectRenderOrder;
    hooks->invalidateContent = OnInvalidateContent;
    hooks->camerasChanged = OnCamerasChanged;
    hooks->clipChanged = OnClipChanged;
    // FrameSetState calls these in order of their index, so the cache hears of a state change
    // before the content part does.
    hooks->stateChanged[0] = OnCacheState;
    hooks->stateChanged[1] = FrContentOnStateChange;
}

void FrSysStart(HGrDevice device, unsigned width, unsigned height) {
    ASSERT_TEXT(!s_initialized, "!s_initialized");
    ASSERT_TEXT(device, "device");
    if (s_initialized || !device)
        return;
    s_device = device;
    // The parts add to a copy of the present hooks, so entries they do not fill keep their values.
    // The full set is installed before FrameCoreStart, and whatever that runs already finds it.
    FrameHooks hooks = FrameGetHooks();
    FrameTextFillHooks(&hooks);
    FrameFormFillHooks(&hooks);
    FrameDrawFillHooks(&hooks);
    hooks.cursorChanged = FrameCursorActivate;
    hooks.cursorMoved = FrameCursorOnMouseMove;
    hooks.nonclientCursor = FrameCursorSetSystem;
    FrameSetHooks(&hooks);
    FrameTextSetModelBuilder(BuildTextModel);
    FrameCursorStart(device);

    s_smoothed = s_raw = s_error = s_pendingRender = 0;
    s_mean = 0.03f;
    s_deviceReset = false;
    // Without a window size the core starts with the default one, but this flag holds back drawing
    // until FrSysWindowSize reports a usable size.
    s_sizeValid = width && height;
    if (s_sizeValid)
        FrameCoreStart(width, height);
    else
        FrameCoreStart(DEFAULT_WIDTH, DEFAULT_HEIGHT);
    s_initialized = true;
}

void FrameInit(HGrDevice device) {
    ASSERT_TEXT(!s_initialized, "!s_initialized");
    ASSERT_TEXT(device, "device");
    if (s_initialized || !device)
        return;
    if (EventContextIsPlayback()) {
        FrameShowCursor(false);
        // Capturing happens only during playback, and only if a folder of that name exists for the
        // files.
        TArray<PathFindRecord> found;
        PathFindFiles(&found, L"Capture", PATH_FIND_FOLDERS);
        if (found.Count())
            FrSysStartCapture(device);
    }
    // The handlers are registered before FrSysStart; FrSysRender does nothing until a tick has set
    // a smoothed time above zero.
    EvtGrSetDevice(device);
    for (const HandlerEntry& entry : s_handlers)
        EventRegisterHandler(entry.id, entry.handler, 0);
    const EventWindowSize size = EventGetWindowSize();
    FrSysStart(device, size.width, size.height);
}

void FrSysStartCapture(HGrDevice device) {
    // The device comes as a parameter because s_device is not set yet when FrameInit gets here.
    // The mode is set to the capture size so that the picture matches the buffers.
    SetCurrentModeMetric(device, GR_METRIC_WIDTH, CAPTURE_WIDTH);
    SetCurrentModeMetric(device, GR_METRIC_HEIGHT, CAPTURE_HEIGHT);
    GrDeviceFlush(device);
    ASSERT_TEXT(!s_captureBits, "!s_captureBits");
    s_captureBits = GrImageAlloc(GR_FORMAT_ARGB8888, Coord2u(CAPTURE_WIDTH, CAPTURE_HEIGHT), 1, nullptr);
    ASSERT_TEXT(!s_bufferBits, "!s_bufferBits");
    s_bufferBits = GrImageAlloc(GR_FORMAT_RGB888, Coord2u(CAPTURE_WIDTH, CAPTURE_HEIGHT), 1, nullptr);
    s_captureCounter = 0;
}

void FrameShutdown() {
    if (!s_initialized)
        return;
    // The frames go first, while hooks, fonts and content they may still call on are in place. The
    // hooks are removed only near the end.
    FrameCoreStop();
    if (s_captureBits) {
        GrImageFree(s_captureBits);
        s_captureBits = nullptr;
        ASSERT_TEXT(s_bufferBits, "s_bufferBits");
    }
    if (s_bufferBits) {
        GrImageFree(s_bufferBits);
        s_bufferBits = nullptr;
    }
    FrModelFlushArtTextures();
    FrContentShutdown();
    FrFontShutdown();
    FrameCursorStop();
    FrameTextSetModelBuilder(nullptr);
    FrameSetHooks(nullptr);
    // From here on FrameImeCommand does nothing, as before the start.
    s_device = nullptr;
    s_initialized = false;
}

void FrameImeCommand(unsigned request, unsigned value1, unsigned value2) {
    if (s_device)
        GrDeviceImeCommand(s_device, request, value1, value2);
}

bool FrameIsInitialized() {
    return s_initialized;
}

void FrSysTick(unsigned milliseconds) {
    const float raw = (float)milliseconds / 1000;
    float smoothed;
    if (raw < LONG_TICK) {
        // The mean moves an eighth of the way to each tick, and an eighth of the outstanding error
        // is added, so the smoothed total keeps up with real time. From a mean of 0.03, a 46 ms
        // tick gives 0.032 and an error of 0.014; a second one gives a mean of 0.03375, a smoothed
        // 0.0355 and an error of 0.0245.
        s_mean += (raw - s_mean) * SMOOTHING;
        smoothed = s_mean + s_error * SMOOTHING;
        s_error += raw - smoothed;
    } else {
        // A long tick is passed on whole with the error settled at once, and it does not touch the
        // mean, so the next short ticks are not stretched by it.
        smoothed = raw + s_error;
        s_error = 0;
    }
    s_raw = raw;
    s_smoothed = smoothed;
    // A zero tick after the smoothed time ran ahead can give zero or less. Frames are then not
    // told, and FrSysRender skips its turn on the same test.
    if (smoothed <= 0)
        return;
    FrameIdsRecycle();
    float payload[2] = {smoothed, raw};
    FrameBroadcastInternal(FRAME_MSG_TICK, payload, nullptr);
}

float FrSysGetSmoothed() {
    return s_smoothed;
}

float FrSysGetError() {
    return s_error;
}

void FrSysRender(EventRenderOut* out) {
    if (s_smoothed <= 0)
        return;
    struct {
        float smoothed;
        float raw;
        EventRenderOut* out;
    } pre = {s_smoothed, s_raw, out};
    FrameBroadcastInternal(FRAME_MSG_PRE_RENDER, &pre, nullptr);
    // Timers run on real time, not the smoothed one, and keep running while the window has no
    // usable size.
    FrameTimersAdvance(s_raw);
    if (!s_sizeValid) {
        // The time is saved up, so the first drawn frame can catch up on it.
        s_pendingRender += s_smoothed;
        return;
    }
    float renderElapsed = s_smoothed;
    if (s_pendingRender != 0) {
        renderElapsed = s_pendingRender;
        s_pendingRender = 0;
    }
    ASSERT_TEXT(renderElapsed >= 0, "renderElapsed >= 0");
    // Written with a negation so that a value that is not a number is capped as well. After 5
    // seconds without drawing, animations advance by 1.
    if (!(renderElapsed < 1))
        renderElapsed = 1;
    // The order matters: layout settles the rectangles first, and the hover is then found against
    // where the frames are now.
    FrameLayoutPass();
    FrameMouseUpdateHover();
    GrDeviceValidate(s_device);
    FrameBroadcastInternal(FRAME_MSG_RENDER, &renderElapsed, nullptr);
    FrContentTick(renderElapsed);
    FrameCursorUpdate();
    // One depth clear follows a change of window size, before anything is drawn in the new size.
    if (s_deviceReset) {
        const uint32_t black = 0;
        GrDeviceClear(s_device, GR_CLEAR_DEPTH, &black);
        s_deviceReset = false;
    }
    FrCacheDraw(s_device, renderElapsed);
    FrameCursorDraw();
    // Taken after the cursor is drawn, so the picture contains it, and before the device ends the
    // frame.
    CaptureFrame();
    FrameBroadcastInternal(FRAME_MSG_POST_RENDER, nullptr, nullptr);
    GrDeviceEndFrame(s_device);
}

void FrSysWindowSize(unsigned width, unsigned height) {
    // The division is in whole numbers, so the width must be at least the height: 800 x 600 gives
    // 1, while 600 x 800 gives 0 and suspends drawing as a zero size does.
    const bool valid = width && height && width / height > 0;
    // Only the step from usable to unusable restarts the saved time; further unusable sizes leave
    // it adding up.
    if (s_sizeValid && !valid)
        s_pendingRender = 0;
    s_sizeValid = valid;
    if (!valid)
        return;
    // The new root size must be in place before the root is queued, since the layout pass reads
    // it.
    FrameSetScreenSize(width, height);
    LayoutRoot();
    s_deviceReset = true;
}

int FrameGetUiScale() {
    return FrFontGetScale();
}

bool FrameIsUiScaleAuto() {
    return s_uiScaleAuto;
}

static void ResizeToWindow() {
    // Sets the same window size again after a font change, because FrameSetScreenSize is where the
    // scale enters the root size. Without a window size only the layout is redone.
    const EventWindowSize size = EventGetWindowSize();
    if (size.width && size.height)
        FrameSetScreenSize(size.width, size.height);
    LayoutRoot();
}

void FrameSetUiScaleAuto(int step) {
    FrFontSetScale(step);
    ResizeToWindow();
}

void FrameSetUiScale(unsigned fontSet, unsigned use) {
    // Bit 0 of use skips the language change and the new layout; bit 1 is passed on to the frames.
    // With 2 the language is set and the message carries 1; with 3 only the titles and the message
    // remain.
    if (!(use & 1)) {
        FrFontSetLanguage(fontSet);
        ResizeToWindow();
    }
    FrameNonclientRedecodeTitles();
    unsigned payload[2] = {fontSet, (use >> 1) & 1};
    FrameBroadcastInternal(FRAME_MSG_UI_SCALE, payload, nullptr);
}
