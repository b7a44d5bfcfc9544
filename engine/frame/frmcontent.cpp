// Content layers: the models a frame shows, rebuilt when invalid, faded by the
// frame's opacity down the tree, the blinking caret layer and the dimmer
// behind modal frames.
#include <cmath>

#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "engine/frame/frmdrawi.h"
#include "engine/gr/grxform.h"

// Keeps each frame's models in layers and brings them up to date once a tick. Invalidation only
// marks layers and queues the frame. The tick then empties the queue, sending fill and build
// messages whose handlers add models to the layers open at that moment, and gives those models
// their camera. Opacity, fades, the caret and the dimmers then change alpha or visibility on
// existing models without a rebuild. Handlers may destroy frames, so code that goes on after a
// message checks the frame's id again first.
struct FrameDimmer {
    // Seconds since creation. It runs on even while there is no model.
    float elapsed = 0;
    HGrModel model = nullptr;
    // Linked only while the dimmer is still darkening.
    TLink link;
};

namespace {

const float CARET_PHASE = 0.5f;
const float DIMMER_RISE = 0.25f;
const float DIMMER_ALPHA = 0.2f;
const uint32_t DIMMER_COLOUR = 0xFF000000;
const unsigned DIMMER_SORT_GROUP = 10;
// The warnings of a frame that keeps invalidating itself, each logged once a loop.
const unsigned LOOP_CYCLICAL = 0x1, LOOP_DEFERRED = 0x2;

// The invalid and deferred lists share one link, so a frame is in at most one of them, and linking
// it to one takes it out of the other.
TList<Frame> s_invalidList(FramePartOffset(&Frame::m_content, &CFrameContent::m_invalidLink));
TList<Frame> s_deferredList(FramePartOffset(&Frame::m_content, &CFrameContent::m_invalidLink));
// These two also share a link: a frame is either fading or waiting to be destroyed after its fade.
TList<Frame> s_fadeList(FramePartOffset(&Frame::m_content, &CFrameContent::m_fadeLink));
TList<Frame> s_fadeDoneList(FramePartOffset(&Frame::m_content, &CFrameContent::m_fadeLink));
TList<FrameDimmer> s_dimmerList(&FrameDimmer::link);
// Counts the dimmers that share s_material: the first creates it and the last closes it.
unsigned s_dimmerCount;
HGrMaterial s_material;
// The layers open to FrContentAddModels. It is nonzero only while Rebuild sends its messages.
unsigned s_layerInvalid;
unsigned s_pass;
// The frame whose caret blinks, or null. FrContentDestroy clears it, so the tick never follows a
// dead pointer.
Frame* s_caretFrame;
unsigned s_caretOn;
float s_caretTime;

// Rounds to the nearest step: 0.5 gives 127.5 and so 128. An opacity below about 0.002 gives 0,
// which ApplyOpacity treats as transparent.
uint8_t AlphaOf(float opacity) {
    return (uint8_t)std::lround(opacity * 255);
}

// One undrawable ancestor is enough to make the whole subtree undrawable.
bool IsDrawable(const Frame* frame) {
    for (; frame; frame = frame->Parent()) {
        if (frame->TestState(FRAME_STATE_UNDRAWABLE))
            return false;
    }
    return true;
}

// Client rectangle relative to the frame's corner: a frame at x 100 with its client at x 104 gives
// x0 = 4.
FrameRect LocalClient(const Frame* frame) {
    const FrameRect& f = frame->m_rect.m_frame;
    const FrameRect& c = frame->m_rect.m_client;
    return {c.x0 - f.x0, c.y0 - f.y0, c.x1 - f.x0, c.y1 - f.y0};
}

FrameVec2 SizeOf(const FrameRect& r) {
    return {r.x1 - r.x0, r.y1 - r.y0};
}

void ReleaseLayers(Frame* frame, unsigned mask) {
    TArray<TArray<HGrModel>>& layers = frame->m_content.m_layers;
    // The cache has lists of model handles, so it must let go of them before the handles are
    // closed.
    FrCacheReleaseModels();
    for (unsigned layer = 0; layer < layers.Count(); ++layer) {
        if (!(mask & 1u << layer))
            continue;
        TArray<HGrModel>& models = layers[layer];
        for (unsigned i = models.Count(); i--;)
            GrModelClose(models[i]);
        models.Clear();
    }
}

// Gives the models of the masked layers a camera for the frame's current place. The models
// themselves stay as built, so this is enough when a frame only moves.
void PlaceLayers(Frame* frame, unsigned mask) {
    TArray<TArray<HGrModel>>& layers = frame->m_content.m_layers;
    for (unsigned camera : {FRAME_CAMERA_FRAME, FRAME_CAMERA_CLIENT}) {
        const bool client = camera == FRAME_CAMERA_CLIENT;
        const unsigned cameraMask = mask & (client ? FR_CONTENT_CLIENT_LAYERS : FR_CONTENT_FRAME_LAYERS);
        bool set = false;
        for (unsigned layer = 0; layer < layers.Count(); ++layer) {
            if (!(cameraMask & 1u << layer) || !layers[layer].Count())
                continue;
            // The camera is set up at the first layer that has models, and the other layers of the
            // same group reuse it.
            if (!set) {
                FrameRectSetCameraIn(frame, camera, FrCacheViewport(frame, client));
                set = true;
            }
            GrModelSetCameraArray(layers[layer].Count(), layers[layer].Ptr());
        }
    }
}

void ShowCaretLayer(Frame* frame, bool show) {
    TArray<TArray<HGrModel>>& layers = frame->m_content.m_layers;
    // The layer array grows only as models are added, so a frame that never had a caret may have
    // no such entry.
    if (layers.Count() <= FRAME_LAYER_CARET)
        return;
    for (HGrModel model : layers[FRAME_LAYER_CARET])
        GrModelSetVisible(model, show);
}

void UpdateDimmer(FrameDimmer* dimmer) {
    ASSERT_TEXT(dimmer->model, "m_model");
    // b falls from 1 to 0 over the rise and stays 0 after it; the 4 is 1 / DIMMER_RISE, and the
    // two must change together. Alpha eases out towards 255 * 0.2 = 51: at 0.125 s, b is 0.5 and
    // alpha is 51 * 0.75, rounded to 38.
    const float b = std::fmax(0.0f, (DIMMER_RISE - dimmer->elapsed) * 4);
    GrModelSetAlpha(dimmer->model, (uint8_t)std::lround(255 * DIMMER_ALPHA * (1 - b * b)));
}

void CloseDimmerModel(FrameDimmer* dimmer) {
    if (!dimmer->model)
        return;
    FrCacheReleaseModels();
    GrModelClose(dimmer->model);
    dimmer->model = nullptr;
}

// Drawn first in the modal frame's layer 0, through that layer's viewport.
void BuildDimmer(Frame* frame, FrameDimmer* dimmer) {
    CloseDimmerModel(dimmer);
    ASSERT_TEXT(s_material, "s_material");
    Frame* root = FrameGetRoot();
    const FrameRect cover = LocalClient(root);
    dimmer->model = FrModelCreateQuad(cover, {0, 0}, {1, 1}, s_material);
    ASSERT_TEXT(dimmer->model, "m_model");
    FrameRectSetCameraIn(root, FRAME_CAMERA_CLIENT, FrCacheViewport(frame, false));
    GrModelSetCamera(dimmer->model);
    // The alpha comes from the time already elapsed, so a rebuild in the middle of the rise does
    // not start it again.
    UpdateDimmer(dimmer);
}

// Takes the opacity with all contributing ancestors multiplied in, sets it on the frame and passes
// it down the tree.
void ApplyOpacity(Frame* frame, float effective) {
    const FrameId id = frame->Id();
    const uint8_t alpha = AlphaOf(effective);
    // The state changes only when it disagrees with the alpha. Changing it can run handlers, hence
    // the check that follows.
    if ((alpha == 0) != frame->TestState(FRAME_STATE_TRANSPARENT)) {
        FrameSetState(frame, 0, 0, FRAME_STATE_TRANSPARENT);
        if (!CMsg::Validate(id))
            return;
    }
    // Such a frame gets the value in a message and applies it itself; its models' alpha is not
    // touched here.
    if (frame->TestState(FRAME_STATE_CUSTOM_OPACITY)) {
        float value = effective;
        CMsgSend(frame, FRAME_MSG_OPACITY, &value, nullptr);
        if (!CMsg::Validate(id))
            return;
    } else {
        for (TArray<HGrModel>& models : frame->m_content.m_layers) {
            for (HGrModel model : models)
                GrModelSetAlpha(model, alpha);
        }
    }
    // Children with custom opacity get a message, which may destroy any frame.
    TArray<FrameId> children;
    const TList<Frame>& list = frame->m_relation.m_childList;
    for (Frame* child = list.Head(); child; child = list.Next(child)) {
        // Popups and overlays do not inherit opacity. FrContentGetOpacity stops at the same
        // styles, and the two must agree.
        if (!(child->m_style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)))
            children.Add(child->Id());
    }
    for (FrameId childId : children) {
        if (!CMsg::Validate(id))
            return;
        if (CMsg::Validate(childId)) {
            Frame* child = FrameFromId(childId);
            ApplyOpacity(child, child->m_content.m_opacity * effective);
        }
    }
}

// The inverse of the fade's interpolation: the time at which the fade passes the current opacity.
// From 0 to 1 in 2 s, an opacity of 0.25 gives 0.5 s. An opacity before the source gives a
// negative time, so the fade takes longer but does not jump. Without a duration or a distance the
// fade counts as finished, which also avoids a division by zero.
float FadeElapsed(const CFrameContent& c) {
    if (!(c.m_fadeDuration > 0) || c.m_fadeTarget == c.m_fadeSource)
        return c.m_fadeDuration;
    return c.m_fadeDuration * (c.m_opacity - c.m_fadeSource) / (c.m_fadeTarget - c.m_fadeSource);
}

bool IsFading(const Frame* frame) {
    return frame->m_content.m_fadeLink.IsLinked();
}

void Rebuild(Frame* frame) {
    CFrameContent& c = frame->m_content;
    const FrameId id = frame->Id();
    FrameMsgBuildContent msg;
    const FrameRect client = LocalClient(frame);
    msg.invalidLayers = c.m_invalid;
    msg.clientWidth = client.x1 - client.x0;
    msg.clientHeight = client.y1 - client.y0;
    msg.frame = {0, 0, frame->m_rect.m_frame.x1 - frame->m_rect.m_frame.x0,
                 frame->m_rect.m_frame.y1 - frame->m_rect.m_frame.y0};
    msg.client = client;
    FrameGetNonclientElements(id, &msg.clickElement, &msg.trackElement);

    // Kept invalid: it builds once it can be seen.
    if (!IsDrawable(frame) || client.x0 >= client.x1 || client.y0 >= client.y1) {
        ReleaseLayers(frame, FRAME_LAYERS_ALL);
        return;
    }
    c.m_frameSize = SizeOf(frame->m_rect.m_frame);
    c.m_clientSize = SizeOf(frame->m_rect.m_client);
    // From here only the invalid layers are emptied; the others keep their models.
    ReleaseLayers(frame, c.m_invalid);
    s_layerInvalid = msg.invalidLayers;
    // Cleared before the messages, so that any bit found set afterwards came from a handler
    // invalidating the frame again.
    c.m_invalid = 0;

    if (s_layerInvalid & 1u << FRAME_LAYER_BACKGROUND) {
        if (c.m_dimmer)
            BuildDimmer(frame, c.m_dimmer);
        FrameMsgFill fill = {0, 0, client, FRAME_LAYER_BACKGROUND, nullptr};
        CMsgSend(frame, FRAME_MSG_FILL, &fill, nullptr);
    }
    // The fill handler may have destroyed the frame.
    if (CMsg::Validate(id))
        CMsgSend(frame, FRAME_MSG_BUILD_CONTENT, &msg, nullptr);
    if (CMsg::Validate(id)) {
        // Only now are the models of both messages present to be given their camera.
        PlaceLayers(frame, s_layerInvalid);
        // A rebuild that leaves nothing invalid ends the loop and allows both warnings again.
        if (!c.m_invalid) {
            c.m_loopLogged = 0;
        } else if (!(c.m_loopLogged & LOOP_CYCLICAL)) {
            c.m_loopLogged |= LOOP_CYCLICAL;
            LogPrintf(LOG_WARNING, "Frame: Cyclical model invalidation detected (layers:%u)", c.m_invalid);
        }
    }
    s_layerInvalid = 0;
}

// Each frame rebuilds at most FR_CONTENT_REBUILDS_PER_PASS times a pass; one
// that keeps invalidating itself waits for the next pass.
bool TakeRebuild(Frame* frame) {
    CFrameContent& c = frame->m_content;
    // The count belongs to one pass and is reset when the frame is first met in a new one.
    if (c.m_rebuildPass != s_pass) {
        c.m_rebuildPass = s_pass;
        c.m_rebuildCount = 0;
    }
    if (c.m_rebuildCount >= FR_CONTENT_REBUILDS_PER_PASS)
        return false;
    ++c.m_rebuildCount;
    return true;
}

void RebuildInvalid() {
    ++s_pass;
    // Frames invalidated by handlers during the pass join this list and are built in the same
    // pass, up to the limit.
    while (Frame* frame = s_invalidList.Head()) {
        if (TakeRebuild(frame)) {
            s_invalidList.Unlink(frame);
            Rebuild(frame);
            continue;
        }
        CFrameContent& c = frame->m_content;
        if (!(c.m_loopLogged & LOOP_DEFERRED)) {
            c.m_loopLogged |= LOOP_DEFERRED;
            LogPrintf(LOG_WARNING, "Frame: %u rebuilds of frame %u in one render; the rest waits (layers:%u)",
                      FR_CONTENT_REBUILDS_PER_PASS, frame->Id(), c.m_invalid);
        }
        // Put aside rather than back, or the loop would never see an empty list.
        s_deferredList.Link(frame);
    }
    while (Frame* frame = s_deferredList.Head())
        s_invalidList.Link(frame);
}

// Handlers may destroy any frame meanwhile: the fading ones are named by id.
void AdvanceFades(float elapsed) {
    TArray<FrameId> ids;
    for (Frame* frame = s_fadeList.Head(); frame; frame = s_fadeList.Next(frame))
        ids.Add(frame->Id());
    for (FrameId id : ids) {
        if (!CMsg::Validate(id))
            continue;
        Frame* frame = FrameFromId(id);
        CFrameContent& c = frame->m_content;
        // A handler run for an earlier frame may have ended this fade.
        if (!IsFading(frame))
            continue;
        c.m_fadeElapsed += elapsed;
        if (c.m_fadeDuration > 0) {
            // A long tick may overshoot the end: 0.6 s into a 0.5 s fade still gives exactly the
            // target.
            const float f = std::fmin(c.m_fadeElapsed / c.m_fadeDuration, 1.0f);
            c.m_opacity = c.m_fadeSource + f * (c.m_fadeTarget - c.m_fadeSource);
        } else {
            c.m_opacity = c.m_fadeTarget;
        }
        ApplyOpacity(frame, FrContentGetOpacity(frame));
        // The elapsed time is read again after the messages, because a handler may have started a
        // new fade on this frame.
        if (!CMsg::Validate(id) || c.m_fadeElapsed < c.m_fadeDuration)
            continue;
        if (c.m_fadeFlags & FRAME_FADE_FOCUS)
            FrameSetFocus(id);
        if (!CMsg::Validate(id))
            continue;
        // Destruction waits for the next tick. A new fade started before then moves the frame back
        // to the fading list and so keeps it alive.
        if (c.m_fadeFlags & FRAME_FADE_DESTROY)
            s_fadeDoneList.Link(frame);
        else
            s_fadeList.Unlink(frame);
    }
}

}  // namespace

// A new frame starts with every layer invalid and queued, so the next tick tries to build it.
void FrContentInit(Frame* frame) {
    CFrameContent& c = frame->m_content;
    c.m_invalid = FRAME_LAYERS_ALL;
    c.m_opacity = 1;
    c.m_dimmer = nullptr;
    s_invalidList.Link(frame);
}

void FrContentCreateDimmer(Frame* frame) {
    if (!(frame->m_style & FRAME_STYLE_MODAL))
        return;
    FrameDimmer* dimmer = new (ALLOC(sizeof(FrameDimmer))) FrameDimmer;
    s_dimmerList.Link(dimmer);
    // The first dimmer makes the material for all of them.
    if (!s_dimmerCount++) {
        ASSERT_TEXT(!s_material, "!s_material");
        HGrTexture texture = GrTextureCreateSolid(DIMMER_COLOUR);
        const int texOp = GR_TEXOP_BLEND_ALPHA;
        const uint32_t layerFlags = 0x12;
        s_material = GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, 0x3E0, DIMMER_SORT_GROUP);
        HandleClose(HandleToRec(texture));
    }
    frame->m_content.m_dimmer = dimmer;
}

void FrContentDestroy(Frame* frame) {
    CFrameContent& c = frame->m_content;
    ReleaseLayers(frame, FRAME_LAYERS_ALL);
    if (FrameDimmer* dimmer = c.m_dimmer) {
        CloseDimmerModel(dimmer);
        if (!--s_dimmerCount) {
            ASSERT_TEXT(s_material, "s_material");
            GrMaterialClose(s_material);
            s_material = nullptr;
        }
        // The object was constructed in place in memory from ALLOC, so destructor and release are
        // separate steps.
        dimmer->~FrameDimmer();
        FREE(dimmer);
        c.m_dimmer = nullptr;
    }
    if (s_caretFrame == frame)
        s_caretFrame = nullptr;
    // Takes the frame off whichever of the four lists hold it, so no later tick reaches it.
    c.m_invalidLink.Unlink();
    c.m_fadeLink.Unlink();
    c.m_layers.Clear();
}

// May be called only while Rebuild has the layer open. With adopt the layer takes over the
// caller's handles; otherwise it duplicates them and the caller still owns its own. Either way
// ReleaseLayers closes what the layer holds.
void FrContentAddModels(Frame* frame, unsigned count, const HGrModel models[], unsigned layer, bool adopt) {
    ASSERT_TEXT(count > 0, "modelCount");
    ASSERT_TEXT(models, "models");
    ASSERT_TEXT(layer < FRAME_CONTENT_LAYERS && (s_layerInvalid & 1u << layer), "s_layerInvalid & 1 << layer");
    TArray<TArray<HGrModel>>& layers = frame->m_content.m_layers;
    if (layers.Count() <= layer)
        layers.SetCount(layer + 1);
    TArray<HGrModel>& list = layers[layer];
    const unsigned first = list.Count();
    for (unsigned i = 0; i < count; ++i)
        list.Add(adopt ? models[i] : HandleFromRec<HGrModel>(HandleDuplicate(HandleToRec(models[i]))));
    // Only the models just added need the alpha, and at full opacity they keep the one they came
    // with.
    if (!frame->TestState(FRAME_STATE_CUSTOM_OPACITY)) {
        const uint8_t alpha = AlphaOf(FrContentGetOpacity(frame));
        if (alpha != 255) {
            for (unsigned i = first; i < list.Count(); ++i)
                GrModelSetAlpha(list[i], alpha);
        }
    }
    FrCacheReleaseModels();
    // New caret models start hidden unless this frame's caret is in its visible phase, so a
    // rebuild does not disturb the blinking.
    if (layer == FRAME_LAYER_CARET && !(frame == s_caretFrame && s_caretOn))
        ShowCaretLayer(frame, false);
}

// Masks add up until the next rebuild, so repeated calls in one tick cost a single build.
void FrContentInvalidate(Frame* frame, unsigned layerMask) {
    ASSERT_TEXT(layerMask, "layerFlags");
    frame->m_content.m_invalid |= layerMask;
    s_invalidList.Link(frame);
}

void FrContentInvalidateTree(Frame* frame) {
    TList<Frame>& children = frame->m_relation.m_childList;
    for (Frame* child = children.Head(); child; child = children.Next(child))
        FrContentInvalidateTree(child);
    FrContentInvalidate(frame, FRAME_LAYERS_ALL);
}

void FrContentOnRectChange(Frame* frame, unsigned kind, unsigned layerMask) {
    switch (kind) {
    // These kinds rebuild everything; layerMask counts only for kind 4.
    case 0:
    case 2:
        FrContentInvalidate(frame, FRAME_LAYERS_ALL);
        break;
    // The models are in frame-local units, so a new camera is enough here.
    case 1:
    case 3:
        PlaceLayers(frame, FRAME_LAYERS_ALL);
        break;
    case 4:
        FrContentInvalidate(frame, layerMask);
        break;
    default:
        ASSERT_TEXT(false, "No valid case for switch variable 'element'");
    }
}

void FrContentPlaceLayers(Frame* frame, unsigned layerMask) {
    PlaceLayers(frame, layerMask);
}

void FrContentOnStateChange(Frame* frame, unsigned state, unsigned changed) {
    if (changed & FRAME_STATE_FOCUS) {
        const bool focus = (state & FRAME_STATE_FOCUS) != 0;
        ShowCaretLayer(frame, focus);
        // A focus change restarts the blink, so a newly focused caret is visible for a full phase.
        s_caretOn = 1;
        s_caretTime = 0;
        // Losing focus clears the pointer only if it still names this frame, so gain and loss may
        // arrive in either order.
        if (focus)
            s_caretFrame = frame;
        else if (s_caretFrame == frame)
            s_caretFrame = nullptr;
    }
    // Drawability depends on ancestors, so the whole subtree must be built or released again.
    if (FrameDrawabilityChanged(state, changed))
        FrContentInvalidateTree(frame);
}

float FrContentGetOpacity(const Frame* frame) {
    float opacity = 1;
    for (; frame; frame = frame->Parent()) {
        opacity *= frame->m_content.m_opacity;
        if (frame->m_style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))
            break;
    }
    return std::fmin(std::fmax(opacity, 0.0f), 1.0f);
}

void FrContentSetOpacity(Frame* frame, float opacity) {
    ASSERT_TEXT(opacity >= 0.0f, "opacity >= 0.0f");
    ASSERT_TEXT(opacity <= 1.0f, "opacity <= 1.0f");
    CFrameContent& c = frame->m_content;
    if (opacity == c.m_opacity)
        return;
    c.m_opacity = opacity;
    // A running fade goes on from the new opacity; without this the next tick would jump back.
    if (IsFading(frame))
        c.m_fadeElapsed = FadeElapsed(c);
    ApplyOpacity(frame, FrContentGetOpacity(frame));
}

void FrContentFade(Frame* frame, float source, float target, float seconds, unsigned flags) {
    ASSERT_TEXT(seconds >= 0.0f, "seconds >= 0.0f");
    ASSERT_TEXT(source >= 0.0f, "sourceOpacity >= 0.0f");
    ASSERT_TEXT(source <= 1.0f, "sourceOpacity <= 1.0f");
    ASSERT_TEXT(target >= 0.0f, "targetOpacity >= 0.0f");
    ASSERT_TEXT(target <= 1.0f, "targetOpacity <= 1.0f");
    CFrameContent& c = frame->m_content;
    // Without this flag the fade starts at the current opacity, part of the way along, and takes
    // only the time that is left.
    if (flags & FRAME_FADE_FROM_SOURCE)
        c.m_opacity = source;
    c.m_fadeDuration = seconds;
    c.m_fadeFlags = flags;
    c.m_fadeSource = source;
    c.m_fadeTarget = target;
    // Reads the four fields set above, so it must come after them. Nothing is shown until the next
    // tick applies the opacity.
    c.m_fadeElapsed = FadeElapsed(c);
    s_fadeList.Link(frame);
}

bool FrContentCollectLayer(Frame* frame, unsigned layer, TArray<HGrModel>* buffer) {
    ASSERT_TEXT(buffer, "buffer");
    const CFrameContent& c = frame->m_content;
    // Added ahead of the layer's own models so that it lies behind them.
    if (layer == FRAME_LAYER_BACKGROUND && c.m_dimmer && c.m_dimmer->model)
        buffer->Add(c.m_dimmer->model);
    // The result tells only whether the layer has a list, which may be empty; the dimmer does not
    // count.
    if (layer >= c.m_layers.Count())
        return false;
    buffer->AppendArray(c.m_layers[layer]);
    return true;
}

void FrContentTick(float elapsed) {
    RebuildInvalid();
    // These fades ended in an earlier tick, since AdvanceFades runs further down.
    while (Frame* frame = s_fadeDoneList.Head()) {
        s_fadeDoneList.Unlink(frame);
        FrameDestroyRecord(frame);
    }

    s_caretTime += elapsed;
    // At most one flip a tick, and the surplus time is dropped: a tick of 1.2 s flips the caret
    // once.
    if (s_caretTime > CARET_PHASE) {
        if (s_caretFrame)
            ShowCaretLayer(s_caretFrame, !s_caretOn);
        s_caretOn ^= 1;
        s_caretTime = 0;
    }

    AdvanceFades(elapsed);

    for (FrameDimmer* dimmer = s_dimmerList.Head(); dimmer;) {
        // Fetched first because the dimmer may leave the list below.
        FrameDimmer* next = s_dimmerList.Next(dimmer);
        dimmer->elapsed += elapsed;
        if (dimmer->model)
            UpdateDimmer(dimmer);
        // Fully risen, it needs no more ticks; a later rebuild takes the final alpha from elapsed.
        if (dimmer->elapsed >= DIMMER_RISE)
            s_dimmerList.Unlink(dimmer);
        dimmer = next;
    }
}

void FrContentShutdown() {
    // Frames must be destroyed first: the last dimmer to go also closes the shared material.
    ASSERT(!s_dimmerCount);
    s_caretFrame = nullptr;
    s_caretOn = 0;
    s_caretTime = 0;
}

// --- the public operations

void FrameAddModels(FrameId frameId, unsigned count, const HGrModel models[], unsigned layer) {
    ASSERT(frameId);
    ASSERT_TEXT(!count || models, "!modelCount || models");
    ASSERT_TEXT(layer < FRAME_CONTENT_LAYERS, "layer < FRAME_CONTENT_LAYERS");
    if (!count || !models || layer >= FRAME_CONTENT_LAYERS)
        return;
    // Not adopted: the caller keeps its handles and must still close them.
    FrContentAddModels(FrameFromId(frameId), count, models, layer, false);
}

void FrameInvalidateContent(FrameId frameId) {
    ASSERT(frameId);
    FrContentOnRectChange(FrameFromId(frameId), 4, FRAME_LAYERS_ALL);
}

void FrameInvalidateLayers(FrameId frameId, unsigned layerMask) {
    ASSERT(frameId);
    ASSERT_TEXT(layerMask, "flags");
    // An empty mask would fail the assertion in FrContentInvalidate.
    if (layerMask)
        FrContentOnRectChange(FrameFromId(frameId), 4, layerMask);
}

void FrameSetOpacity(FrameId frameId, float opacity) {
    ASSERT(frameId);
    FrContentSetOpacity(FrameFromId(frameId), opacity);
}

// The frame's own opacity without its ancestors', or 0 for an id that is no longer valid.
float FrameGetOpacity(FrameId frameId) {
    if (!CMsg::Validate(frameId))
        return 0;
    return FrameFromId(frameId)->m_content.m_opacity;
}

void FrameFadeOpacity(FrameId frameId, float sourceOpacity, float targetOpacity, float seconds, unsigned flags) {
    ASSERT(frameId);
    FrContentFade(FrameFromId(frameId), sourceOpacity, targetOpacity, seconds, flags);
}
