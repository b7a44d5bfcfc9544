// What the passes need of the graphics layer beyond the device: render-target
// textures, pass models and model lists. Installed by the layer that owns
// them; until then no target can be made and every frame is drawn plainly.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/gr/grtexture.h"

HANDLE_DECLARE(HGrModel);

enum EPostProcImage {
    POSTPROC_IMAGE_DOWNSAMPLE,
    POSTPROC_IMAGE_BLUR_H,
    POSTPROC_IMAGE_BLUR_V,
    POSTPROC_IMAGE_BLOOM,
    POSTPROC_IMAGE_BLOOM_ADD_SMOOTH,
    POSTPROC_IMAGE_SATURATION,
    POSTPROC_IMAGE_TINT,
    POSTPROC_IMAGE_WAVE,
    POSTPROC_IMAGE_ZOOM,
    POSTPROC_IMAGE_COPY,
    POSTPROC_IMAGES
};

struct PostProcGraphics {
    // XRGB 8888 render targets of high priority; null when refused.
    HGrTexture (*createTarget)(unsigned width, unsigned height);
    void (*resizeTarget)(HGrTexture texture, unsigned width, unsigned height);
    void (*closeTexture)(HGrTexture texture);
    void (*setRenderTarget)(HGrTexture texture, bool useDepthBuffer);
    unsigned (*copyBackBuffer)(HGrTexture texture);
    // One full-screen pass model of the slot, drawn into the selected target.
    void (*drawPass)(unsigned slot, EPostProcImage image, unsigned textureCount, const HGrTexture textures[],
                     bool grid);
    void (*freePasses)();
    void (*render)(const TArray<HGrModel>& models, unsigned flags);
    // The white full-screen quad that brightens a plain frame, and its colour.
    HGrModel (*createBrightenQuad)();
    void (*setModelColor)(HGrModel model, uint32_t color);
    void (*closeModel)(HGrModel model);
};

// Null puts back the device-only form, which makes no targets.
void PostProcSetGraphics(const PostProcGraphics* graphics);
const PostProcGraphics& PostProcGetGraphics();
