// Render targets, cursor, back-buffer copies, preloads and the queries the back-end answers.
#include "engine/gr/grdevice.h"

#include <algorithm>

#include "engine/gr/grcmd.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/img/imgblt.h"

// Holds a new reference in place of the old one.
static void Replace(CGrIdObject** held, CGrIdObject* object) {
    // The new reference is taken before the old one is dropped. If both are the same object and
    // ours is the last reference, the other order would destroy it before it is held again.
    if (object)
        object->AddRef();
    if (*held)
        (*held)->Release();
    *held = object;
}

static int TextureId(const CGrIdObject* texture) {
    return texture ? texture->GetId() : DDI_INVALID_ID;
}

void GrDeviceSetRenderTarget(HGrDevice dev, HGrTexture texture, bool useDepthBuffer) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    // Null for the texture means the back buffer, and that is accepted only together with the
    // depth buffer.
    ASSERT(texture || useDepthBuffer);
    CGrIdObject* target = IGrTextureFromHandle(texture);
    if (target)
        ASSERT(!ptr->InSubFrame());
    // State and draws gathered so far belong to the old target, so they go out before the switch
    // is written.
    IGrDeviceSendPending(ptr);
    IGrDeviceFlushQueues(ptr);
    Replace(&ptr->m_renderTarget, target);
    // The back buffer travels as DDI_INVALID_ID, since a null target has no id.
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_SET_RENDER_TARGET)
        .I32(TextureId(target))
        .U32(useDepthBuffer ? 1 : 0);
    IGrDeviceBeginFrame(ptr);
    // Back on the back buffer the switch goes out at once; a texture target
    // keeps the sub-frame open for the renders into it.
    if (!target)
        IGrDeviceFlushPass(ptr);
}

unsigned GrDeviceCopyBackBuffer(HGrDevice dev, HGrTexture texture) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    CGrIdObject* texturePtr = IGrTextureFromHandle(texture);
    ASSERT(texturePtr);
    // The copy goes through the frame queue and is flushed at once, which is why no sub-frame may
    // be open. The answer is that of the flush.
    ASSERT(!ptr->InSubFrame());
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_COPY_BACK_BUFFER).I32(texturePtr->GetId());
    return IGrDeviceFlushQueues(ptr);
}

void GrDeviceSetCursor(HGrDevice dev, HGrTexture texture, const int hotSpot[2]) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(hotSpot);
    CGrIdObject* cursor = IGrTextureFromHandle(texture);
    if (cursor)
        ASSERT(!ptr->InSubFrame());
    IGrDeviceSendPending(ptr);
    IGrDeviceFlushQueues(ptr);
    // Outstanding changes to the cursor's texture are applied before the command that names it by
    // id.
    if (cursor)
        IGrTextureApplyPending(cursor);
    Replace(&ptr->m_cursor, cursor);
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_SET_CURSOR)
        .I32(TextureId(cursor))
        .I32(hotSpot[0])
        .I32(hotSpot[1]);
}

unsigned GrDevicePreloadTextures(HGrDevice dev, unsigned count, const HGrTexture textures[]) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    TArray<int> ids;
    ids.SetCount(count);
    for (unsigned i = 0; i < count; ++i) {
        const CGrIdObject* texturePtr = IGrTextureFromHandle(textures[i]);
        // One handle without a texture ends the call with 0 before the preload is asked for, so a
        // list is requested whole or not at all.
        if (!texturePtr)
            return 0;
        ids[i] = texturePtr->GetId();
    }
    IGrIdPreload(ptr->GetId(), count, ids.Ptr(), 0xFFFFFFFF, 0);
    return IGrDeviceFlushQueues(ptr);
}

void* GrDeviceGetWindow(HGrDevice dev) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(!ptr->InSubFrame());
    IGrDeviceSendPending(ptr);
    void* window = nullptr;
    // The record carries the address of a local variable, so the flush below must come before the
    // return. If nothing is written through it, the caller gets null.
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_GET_WINDOW).Ptr(&window);
    IGrDeviceFlushQueues(ptr);
    return window;
}

unsigned GrDeviceImeCommand(HGrDevice dev, unsigned request, unsigned value1, unsigned value2) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(!ptr->InSubFrame());
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_IME).U32(request).U32(value1).U32(value2);
    return IGrDeviceFlushQueues(ptr);
}

unsigned GrDeviceValidate(HGrDevice dev) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(!ptr->InSubFrame());
    return IGrDeviceSendPending(ptr);
}

// Copies what both sizes cover; no source leaves the whole destination zero.
static void CaptureDone(void* destBits, EGrFormat destFormat, const unsigned destSize[2], unsigned sourcePitch,
                        EGrFormat sourceFormat, const unsigned sourceSize[2], const void* sourceBits) {
    // Multiplied before dividing, so formats of less than a byte per pixel work too: 100 pixels of
    // 32 bits give 400 bytes. Rows are taken as tightly packed, with no padding.
    const unsigned destPitch = destSize[0] * ImgFmtGetBitCount(destFormat) / 8;
    // A source pitch of 0 is the sign that there is no source; the other source arguments are not
    // looked at then.
    if (!sourcePitch) {
        memset(destBits, 0, (size_t)destPitch * destSize[1]);
        return;
    }
    // With a destination of 800 by 600 and a source of 640 by 480, the smaller 640 by 480 is
    // copied. The rest of the destination keeps what the caller had in it.
    const Coord2u dims(std::min(destSize[0], sourceSize[0]), std::min(destSize[1], sourceSize[1]));
    ImgBltLevels(&destBits, nullptr, destFormat, &destPitch, &sourceBits, nullptr, sourceFormat, &sourcePitch, dims,
                 1, 0, nullptr);
}

unsigned GrDeviceCapture(HGrDevice dev, EGrFormat format, const unsigned size[2], void* bits) {
    CGrDevice* ptr = IGrDeviceFromHandle(dev);
    ASSERT(bits);
    const unsigned flags = ImgFmtClassify(format);
    // CaptureDone works out its pitch from single rows of pixels, which does not fit
    // block-compressed formats.
    ASSERT(!(flags & IMG_FMT_COMPRESSED));
    if (ptr->InSubFrame())
        IGrDeviceFlushPass(ptr);
    // The record holds the address of CaptureDone and the caller's buffer, not a copy of either's
    // data. The buffer must hold size[1] tightly packed rows and stay valid through the flush.
    IGrDeviceWriteCommand(ptr, GR_QUEUE_FRAME, DDI_CMD_CAPTURE)
        .Ptr((const void*)CaptureDone)
        .U32(format)
        .U32(size[0])
        .U32(size[1])
        .Ptr(bits);
    return IGrDeviceFlushQueues(ptr);
}
