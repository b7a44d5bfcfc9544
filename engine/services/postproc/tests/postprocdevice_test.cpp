// The pass images on a real Direct3D 9 device: every pass's shaders are
// taken by the runtime and its "high" technique is chosen.
#include <gtest/gtest.h>

#include <memory>

#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/dx9/dx9precomp.h"
#include "engine/gr/dx9/dx9test.h"
#include "engine/gr/dx9/tests/dx9testdevice.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/services/postproc/postprocimages.h"

// Loads each pass image as a material, builds its shader on the real device and checks the
// technique picked. It works below the chain, so no effect state is needed.
TEST(PostProcOnDirect3D, TheRuntimeTakesEveryPassShader) {
    HGrDevice dev = Dx9TestOpenDevice(160, 120);
    ASSERT_TRUE(dev);
    ASSERT_EQ(GrDeviceValidate(dev), 1u);
    Dx9Context* context = Dx9TestGetContext(IGrDeviceFromHandle(dev)->GetId());
    ASSERT_TRUE(context && context->device);
    // Stand for whatever a pass samples; their contents do not matter here. Each image takes the
    // first textureCount of them, so one that reads more than two needs a longer array.
    const HGrTexture textures[2] = {GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u(4, 4), 0, 0),
                                    GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u(4, 4), 0, 0)};
    for (unsigned i = 0; i < POSTPROC_IMAGES; ++i) {
        // Adds the image's number to a failure, as the checks are the same for all images.
        SCOPED_TRACE(i);
        const PostProcImage& image = PostProcPassImage((EPostProcImage)i);
        GrMatFileParams params;
        ASSERT_TRUE(GrMatFileReadParams(image.bytes, image.size, &params));
        const HGrMaterial material =
            GrMaterialCreateFromData(image.size, image.bytes, params.textureCount, textures, 0, nullptr, 0x3E0);
        GrMaterialRenderInfo info;
        GrMaterialGetRenderInfo(material, &info);
        std::unique_ptr<CDxShader> shader(IDxPrecompCreate(context, info.shaderId));
        EXPECT_TRUE(shader);
        // Technique 0 is "high". A missing shader counts as 1, so the check fails without
        // following a null pointer.
        EXPECT_EQ(shader ? IDxPrecompTechnique(shader.get()) : 1u, 0u);
        // Released by hand while its material and the device still exist.
        shader.reset();
        GrMaterialClose(material);
    }
    // Sends the queued commands before their textures and device are closed.
    GrDeviceFlush(dev);
    for (HGrTexture texture : textures)
        HandleClose(HandleToRec(texture));
    Dx9TestCloseDevice(&dev);
    // The other tests of this program draw through the recorder.
    GrDdiSetEntry(GR_INTERFACE_DX9, Recorder::Execute);
}
