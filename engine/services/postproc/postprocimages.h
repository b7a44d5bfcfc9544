// The material images of the full-screen passes: a parameter chunk and
// precompiled version 1.1 shaders with their sampler and render states.
#pragma once

#include <cstdint>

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

struct PostProcImage {
    const uint8_t* bytes;
    unsigned size;
};

// Built once, kept for the run.
const PostProcImage& PostProcPassImage(EPostProcImage image);
