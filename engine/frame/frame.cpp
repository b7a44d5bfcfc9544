// The frame record: creation, close, destruction, enabling and showing.
#include "base/os/win32/core/exeheap.h"
#include "engine/frame/frmdrawi.h"

namespace {

// Shared by the whole frame system and empty until FrameSetHooks is called, so each hook must be
// tested for null before it is called.
FrameHooks s_hooks;

}  // namespace

// The struct is copied, so the caller's own need not outlive the call. Null puts back the empty
// set.
void FrameSetHooks(const FrameHooks* hooks) {
    s_hooks = hooks ? *hooks : FrameHooks{};
}

// The reference is to the live record: a later FrameSetHooks changes what its holder sees.
const FrameHooks& FrameGetHooks() {
    return s_hooks;
}

namespace {

// FrameDefProc's fill of each content layer: grey n has red = green = blue = n.
const uint32_t s_layerColor[FRAME_CONTENT_LAYERS] = {
    0xFF000000, 0xFF202020, 0xFF808080, 0xFFFFFFFF, 0xFF808080,
    0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF, 0x20000000, 0x20000000,
};

}  // namespace

// Gives 0 when no styleFontHeight hook is set, so a caller must not divide by the result
// unchecked.
float FrameGetStyleFontHeight(unsigned style) {
    // The default names no style of its own: ask the frame (FrameGetFontHeight).
    ASSERT_TEXT(style != FRAME_TEXT_STYLE_DEFAULT, "style != FRAME_TEXT_STYLE_DEFAULT");
    if (style == FRAME_TEXT_STYLE_DEFAULT)
        return 0;
    return s_hooks.styleFontHeight ? s_hooks.styleFontHeight(style) : 0;
}

// Null when a handler destroyed the new frame before its creation finished.
Frame* FrameCreateRecord(Frame* parent, unsigned style, unsigned childCode, FrameProc proc, uintptr_t createParam,
                         const wchar_t name[]) {
    // Placement new on ALLOC memory: FrameDestroyRecord pairs it with an explicit destructor call
    // and FREE, never delete.
    Frame* frame = new (ALLOC(sizeof(Frame))) Frame;
    FrCacheInit(frame);
    FrContentInit(frame);
    frame->m_msg.m_childCode = childCode;
    // The id outlives the pointer. Steps below can run handlers that destroy the frame, so the id
    // is validated before the pointer is used again.
    FrameId id = FrameIdAlloc(frame);
    FrameRelationInit(frame, parent, childCode, name);
    frame->m_style = style;
    // The text style is inherited from the parent at creation; the root, which has no parent,
    // starts with 0.
    frame->m_textStyle = parent ? parent->m_textStyle : 0;

    // Carries each class's create parameter from the build step, which sets up the class stack, to
    // FrameClassesCreate, which runs once the frame has its rectangle, relations and first state.
    TArray<uintptr_t> createParams;
    FrameClassesBuild(frame, proc, createParam, &createParams);
    FrContentCreateDimmer(frame);
    FrameRectInit(frame);
    FrameRelationAttachPopup(frame);
    if (!CMsg::Validate(id))
        return nullptr;
    // Read from m_style and not from the style argument, because a class may have changed the
    // style word while the stack was built. Style 0x3 (hidden and disabled) gives state 0x4000 |
    // 0x200 | 0x10 = 0x4210.
    unsigned state = FRAME_STATE_HIDEABLE;
    if (frame->m_style & FRAME_STYLE_HIDDEN)
        state |= FRAME_STATE_HIDDEN;
    if (frame->m_style & FRAME_STYLE_DISABLED)
        state |= FRAME_STATE_DISABLED;
    FrameSetState(frame, state, 0);
    FrameClassesCreate(frame, &createParams);
    if (!CMsg::Validate(id))
        return nullptr;
    FrameKeyCreated(frame);
    if (!CMsg::Validate(id))
        return nullptr;
    FrameMouseCreated(frame);
    if (!CMsg::Validate(id))
        return nullptr;

    // The bit is set before the notification and message 10, so their handlers may already destroy
    // the frame: FrameDestroyRecord asserts it.
    FrameSetState(frame, FRAME_STATE_CREATED, 0);
    FrameNotifyInternal(frame, FRAME_NOTIFY_CREATED, 0, nullptr);
    if (!CMsg::Validate(id))
        return nullptr;
    CMsgSend(frame, FRAME_MSG_CREATED, nullptr, nullptr);
    return CMsg::Validate(id) ? frame : nullptr;
}

// A parentId of 0 means the root. Returns 0 when a handler destroyed the frame during its
// creation.
FrameId FrameCreate(FrameId parentId, unsigned style, unsigned childCode, FrameProc proc, uintptr_t createParam,
                    const wchar_t name[]) {
    Frame* frame = FrameCreateRecord(FrameFromIdOrRoot(parentId), style, childCode, proc, createParam, name);
    return frame ? frame->Id() : 0;
}

// Tears down in two phases: first the steps that may run handlers, with the id checked between
// them, then the release of the parts and the memory. May be entered again for the same frame from
// a handler; whichever call finishes first frees it, and the outer ones see the dead id and
// return.
void FrameDestroyRecord(Frame* frame) {
    ASSERT(frame);
    ASSERT(frame->TestState(FRAME_STATE_CREATED));
    FrameId id = frame->Id();
    // A nested call skips the state change and the notification, so DESTROYING is announced once,
    // but it still carries the destruction through.
    bool wasDestroying = frame->TestState(FRAME_STATE_DESTROYING);
    if (!wasDestroying) {
        FrameSetState(frame, FRAME_STATE_DESTROYING, 0);
        FrameNotifyInternal(frame, FRAME_NOTIFY_DESTROYING, 0, nullptr);
    }
    if (!CMsg::Validate(id))
        return;
    // Children go before their parent, last one first. The tail is read afresh each turn because
    // handlers may add or remove children meanwhile.
    while (Frame* child = frame->m_relation.m_childList.Tail()) {
        FrameDestroyRecord(child);
        if (!CMsg::Validate(id))
            return;
    }

    FrameRelationDetach(frame);
    if (!CMsg::Validate(id))
        return;
    FrameKeyDestroy(frame);
    if (!CMsg::Validate(id))
        return;
    FrameMouseDestroy(frame);
    if (!CMsg::Validate(id))
        return;
    FrameTipDestroy(frame);
    if (!CMsg::Validate(id))
        return;
    FrameDragFrameDestroyed(frame);
    FrameCursorDestroy(frame);
    FrameClassesDestroy(frame);
    if (!CMsg::Validate(id))
        return;

    // No more messages: the parts go.
    Frame* parent = frame->Parent();
    // Parent id and style are saved here: the frame is unlinked and freed before they are needed.
    FrameId parentId = parent ? parent->Id() : 0;
    unsigned style = frame->m_style;
    FrameKeyRelease(frame);
    FrameMouseRelease(frame);
    FrameNonclientRelease(frame);
    FrameNonclientTextDestroy(frame);
    FrameTextRequestsDestroy(frame);
    FrameTimerDestroy(frame);
    FrameRelationUnlink(frame);
    FrameRelationDestroy(frame);
    FrameRectDestroy(frame);
    FrameMsgRelease(frame);
    FrameLayoutNodesDestroy(frame);
    frame->m_listLink.Unlink();
    FrContentDestroy(frame);
    FrCacheDestroy(frame);
    frame->~Frame();
    FREE(frame);

    // The parent's content lost this frame.
    if (!parentId || !CMsg::Validate(parentId))
        return;
    // The pointer is fetched again from the id, since handlers may have run since it was read. A
    // parent that is itself being destroyed needs no new size or layout.
    parent = FrameFromId(parentId);
    if (parent->TestState(FRAME_STATE_DESTROYING))
        return;
    if (style & FRAME_STYLE_SIZE_PARENT)
        FrameRectContentSizeChanged(parent);
    if ((style & FRAME_STYLE_SIZE_NOTIFY) && CMsg::Validate(parentId))
        FrameQueueLayout(parent, true);
}

// True means the frame is gone, whether destroyed here or by a handler during the query; false
// means it was cancelled. The frame's own classes are asked first, and the notification goes out
// only if they did not cancel.
bool FrameCloseRecord(Frame* frame) {
    FrameId id = frame->Id();
    unsigned cancel = 0;
    CMsgSend(frame, FRAME_MSG_CLOSE_QUERY, nullptr, &cancel);
    if (!CMsg::Validate(id))
        return true;
    if (cancel)
        return false;
    FrameNotifyInternal(frame, FRAME_NOTIFY_CLOSE_QUERY, 0, &cancel);
    if (!CMsg::Validate(id))
        return true;
    if (cancel)
        return false;
    FrameDestroyRecord(frame);
    return true;
}

void FrameClose(FrameId frameId) {
    ASSERT(frameId);
    FrameCloseRecord(FrameFromId(frameId));
}

// Unlike FrameClose, accepts an id whose frame is already gone and asks nobody.
bool FrameDestroy(FrameId frameId) {
    ASSERT(frameId);
    if (!CMsg::Validate(frameId))
        return false;
    FrameDestroyRecord(FrameFromId(frameId));
    return true;
}

// The frame itself stays, unless a handler destroys it while its children go; the loop then stops.
void FrameDestroyChildren(FrameId frameId) {
    ASSERT(frameId);
    Frame* frame = FrameFromId(frameId);
    while (Frame* child = frame->m_relation.m_childList.Tail()) {
        FrameDestroyRecord(child);
        if (!CMsg::Validate(frameId))
            return;
    }
}

// The state bits are negative (disabled, hidden) while on and the result are positive, hence the
// negation. Disabling an enabled frame: was is true, on is false, the bit flips to set, the
// message carries 0 and true is returned.
static bool ToggleFlag(FrameId frameId, unsigned stateBit, unsigned msgId, bool on) {
    ASSERT(frameId);
    Frame* frame = FrameFromId(frameId);
    bool was = !frame->TestState(stateBit);
    if (was == on)
        return was;
    FrameSetState(frame, 0, 0, stateBit);
    CMsgSend(frame, msgId, (void*)(uintptr_t)on, nullptr);
    return was;
}

bool FrameEnable(FrameId frameId, bool enable) {
    return ToggleFlag(frameId, FRAME_STATE_DISABLED, FRAME_MSG_ENABLE, enable);
}

bool FrameShow(FrameId frameId, bool show) {
    return ToggleFlag(frameId, FRAME_STATE_HIDDEN, FRAME_MSG_SHOW, show);
}

// --- state queries and setters

bool FrameIsValid(FrameId frameId) {
    return CMsg::Validate(frameId);
}

void FrameValidate(FrameId frameId) {
    ASSERT(frameId);
    ASSERT(CMsg::Validate(frameId));
}

// Returns the matching bits, not a bool: non-zero when at least one bit of the mask is set.
unsigned FrameTestState(FrameId frameId, unsigned mask) {
    ASSERT(frameId);
    return FrameFromId(frameId)->m_state & mask;
}

unsigned FrameTestStyles(FrameId frameId, unsigned mask) {
    ASSERT(frameId);
    return FrameFromId(frameId)->m_style & mask;
}

bool FrameIsDestroying(FrameId frameId) {
    return FrameTestState(frameId, FRAME_STATE_DESTROYING);
}
bool FrameIsEnabled(FrameId frameId) {
    // The frame's own flag only; FrameIsEnabledInTree also looks at ancestors.
    return !FrameTestState(frameId, FRAME_STATE_DISABLED);
}
bool FrameHasFocus(FrameId frameId) {
    return FrameTestState(frameId, FRAME_STATE_FOCUS);
}
bool FrameIsMouseOver(FrameId frameId) {
    return FrameTestState(frameId, FRAME_STATE_MOUSE_OVER);
}
bool FrameIsShown(FrameId frameId) {
    return !FrameTestState(frameId, FRAME_STATE_HIDDEN);
}

// The walk upward ends at the first popup or overlay, so a disabled window that owns a popup does
// not disable the popup's controls. The popup's own flag still counts, as it is tested first.
bool FrameIsEnabledInTree(FrameId frameId) {
    ASSERT(frameId);
    for (Frame* frame = FrameFromId(frameId); frame; frame = frame->Parent()) {
        if (frame->TestState(FRAME_STATE_DISABLED))
            return false;
        if (frame->m_style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))
            return true;
    }
    return true;
}

bool FrameIsVisible(FrameId frameId) {
    ASSERT(frameId);
    return FrameRecordIsVisible(FrameFromId(frameId));
}

// The sense is inverted: true clears the bit, false sets it.
void FrameSetStateFlag1000(FrameId frameId, bool flag) {
    ASSERT(frameId);
    Frame* frame = FrameFromId(frameId);
    FrameSetState(frame, flag ? 0 : FRAME_STATE_NO_VIEWPORT_MSG, flag ? FRAME_STATE_NO_VIEWPORT_MSG : 0);
}

void FrameSetStateFlag4000(FrameId frameId, bool flag) {
    ASSERT(frameId);
    Frame* frame = FrameFromId(frameId);
    FrameSetState(frame, flag ? FRAME_STATE_HIDEABLE : 0, flag ? 0 : FRAME_STATE_HIDEABLE);
}

void FrameSetCustomOpacity(FrameId frameId, bool flag) {
    ASSERT(frameId);
    Frame* frame = FrameFromId(frameId);
    FrameSetState(frame, flag ? FRAME_STATE_CUSTOM_OPACITY : 0, flag ? 0 : FRAME_STATE_CUSTOM_OPACITY);
}

void FrameSetUserData(FrameId frameId, uintptr_t data) {
    ASSERT(frameId);
    FrameFromId(frameId)->m_userData = data;
}

uintptr_t FrameGetUserData(FrameId frameId) {
    ASSERT(frameId);
    return FrameFromId(frameId)->m_userData;
}

// --- the bottom class

int FrameDefProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Fills the rectangle with a quad in the layer's solid colour from s_layerColor; layer 1, for
    // example, gives 0xFF202020.
    if (hdr->msgId == FRAME_MSG_FILL) {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        ASSERT_TEXT(fill->layer < FRAME_CONTENT_LAYERS, "add.layer < arrsize(s_layerColor)");
        if (fill->layer >= FRAME_CONTENT_LAYERS)
            return 0;
        HGrTexture texture = GrTextureCreateSolid(s_layerColor[fill->layer]);
        const int texOp = GR_TEXOP_BLEND_ALPHA;
        const uint32_t layerFlags = 0x12;
        HGrMaterial material = GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, 0x3E0, 0);
        // The local handles are closed as soon as the next object has been built from them: the
        // texture after the material, the material after the model.
        HandleClose(HandleToRec(texture));
        HGrModel model = FrModelCreateQuad(FrameSnapRect(fill->rect), {0, 0}, {1, 1}, material);
        GrMaterialClose(material);
        // The quad joins the content either way; a sender that passed a model pointer also gets
        // the handle back, and the last argument is then false.
        FrContentAddModels(FrameFromId(hdr->frameId), 1, &model, fill->layer, !fill->model);
        if (fill->model)
            *fill->model = model;
        return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// --- the frame system without a device

void FrameCoreStart(unsigned width, unsigned height) {
    // The screen size comes first, so that the root is created with it in place.
    FrameSetScreenSize(width, height);
    FrameCreateRecord(nullptr, 0, 0, nullptr, 0, nullptr);
}

void FrameCoreStop() {
    // Destroying the root destroys every frame, so it comes before the key, mouse and broadcast
    // shutdowns; the ids released by it are then recycled.
    FrameDestroyRecord(FrameGetRoot());
    FrameKeyShutdown();
    FrameMouseShutdown();
    FrameIdsRecycle();
    FrameBroadcastShutdown();
}
