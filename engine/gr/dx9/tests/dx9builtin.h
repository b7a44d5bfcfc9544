// Built-in shaders of the modules drawn by this back-end: a material image
// written in memory is whole and its chunk reads, and the device takes a
// program's tokens.
#pragma once

#include <gtest/gtest.h>

#include "base/rtl/array.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/dx9/dx9precomp.h"
#include "engine/gr/dx9/dx9test.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grmatfile.h"

inline void Dx9TestExpectImageTaken(const TArray<uint8_t>& image) {
    EXPECT_FALSE(GrMatFileCheckImage(image.Ptr(), image.Count()));
    GrMatFileParams params;
    ASSERT_TRUE(GrMatFileReadParams(image.Ptr(), image.Count(), &params));
    const uint8_t* chunk;
    unsigned bytes;
    ASSERT_TRUE(GrMatFileFindChunk(image.Ptr(), image.Count(), "DX9S", &chunk, &bytes));
    EXPECT_TRUE(Dx9PrecompValidate(chunk - 8, bytes + 8, 256, params.textureCount));
}

inline void Dx9TestExpectProgramTaken(HGrDevice dev, const void* tokens, bool vertex) {
    IDirect3DDevice9* device = Dx9TestGetContext(IGrDeviceFromHandle(dev)->GetId())->device;
    ASSERT_TRUE(device);
    IUnknown* shader = nullptr;
    const HRESULT hr = vertex ? device->CreateVertexShader((const DWORD*)tokens, (IDirect3DVertexShader9**)&shader)
                              : device->CreatePixelShader((const DWORD*)tokens, (IDirect3DPixelShader9**)&shader);
    EXPECT_EQ(hr, D3D_OK);
    if (shader)
        shader->Release();
}
