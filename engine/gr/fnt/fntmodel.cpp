/*
 * Turns one line of text into a drawable model. The text is first rendered into page images with
 * quads; each page then gets a rectangle on a pooled sheet, and only after that can its texture
 * coordinates be moved there. Each page becomes one geoset and one material under the same index.
 * The model is given the rectangles to keep, and the handles made along the way are closed at the
 * end.
 */
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/fnt/fntstats.h"
#include "engine/gr/fnt/fnttext.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtexsheet.h"

namespace {

// Must agree with the layout of FontVertex, whose array is handed over as it is. There is no
// colour per vertex: argb is already in the page pixels through the ramp.
const uint32_t TEXT_FVF = GR_FVF_POSITION | GR_FVF_TEXCOORDS(1);
const unsigned TEXT_RENDER_PASS = 6;
// Blended by its alpha, modulated by the model's colour, clamped to the rectangle.
const int TEXT_TEXOP = GR_TEXOP_BLEND_ALPHA;
const uint32_t TEXT_TEXFLAGS = GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_CONSTANT |
                               GR_TEXFLAG_ARG_ALPHA_CONSTANT | GR_TEXFLAG_CLAMP_U | GR_TEXFLAG_CLAMP_V;
const uint32_t TEXT_MATERIAL_FLAGS = 0x3E0;

}  // namespace

HGrModel GrFontBuildModel(HGrFont font, const wchar_t text[], unsigned chars, float height, const float origin[3],
                          const float clip[4], uint32_t argb, unsigned flags) {
    IFontCountBuild();
    FontText laid;
    FontRenderText(font, text, chars, height, origin, clip, argb, flags, &laid);
    const unsigned pages = laid.pages.Count();

    TArray<Coord2u> origins;
    TArray<HGrMaterial> materials;
    TArray<HGrGeometry> geosets;
    origins.SetCountExact(pages);
    materials.SetCountExact(pages);
    geosets.SetCountExact(pages);
    TArray<HGrTexture> textures;
    TArray<CIGrTextureRef*> rects;
    textures.SetCountExact(pages);
    rects.SetCountExact(pages);
    for (unsigned p = 0; p < pages; ++p) {
        FontTextPage& page = laid.pages[p];
        uint32_t rect[4];
        CIGrTextureRef* ref = IFontPagePoolAlloc(Coord2u(page.size.x, page.rectHeight), page.pixels.Ptr(),
                                                 page.size, rect);
        ASSERT(ref);  // a fresh sheet always has room for a page
        origins[p] = Coord2u(rect[0], rect[1]);
        rects[p] = ref;
        textures[p] = IGrTextureMakeHandle(ref);
        page.pixels.Clear();
    }
    // Needs the origins of all pages, and must run before the geosets are created from these
    // vertices.
    FontTextMapToSheets(&laid, origins.Ptr());

    for (unsigned p = 0; p < pages; ++p) {
        materials[p] = GrMaterialCreate(1, &textures[p], &TEXT_TEXOP, &TEXT_TEXFLAGS, nullptr, nullptr,
                                        TEXT_MATERIAL_FLAGS, GR_SORT_DEFAULT);
        const unsigned first = laid.pageOffsets[p];
        // A quad has four vertices and six indices, so an index position is the vertex position
        // times 3/2: a page of 8 vertices that starts at vertex 32 has 12 indices from index 48.
        const unsigned count = laid.pageOffsets[p + 1] - first;
        geosets[p] = GrGeometry(GrGeosetCreate(count, TEXT_FVF, laid.vertices.Ptr() + first, count * 3 / 2,
                                               laid.indices.Ptr() + first * 3 / 2, 0));
    }
    // With no pages the arrays are empty, so the model gets these valid addresses along with a
    // count of 0.
    static const HGrGeometry s_noGeometry[1] = {};
    static const HGrMaterial s_noMaterial[1] = {};
    const HGrModel model = GrModelCreate(pages, pages ? geosets.Ptr() : s_noGeometry,
                                         pages ? materials.Ptr() : s_noMaterial, nullptr, nullptr);
    GrModelSetRenderPass(model, TEXT_RENDER_PASS);
    CGrModel* modelPtr = IGrModelFromHandle(model);
    if (pages)
        IGrModelSetWorldIdentity(modelPtr, 0);
    // Materials share the sheet's texture, not the rectangle: the model keeps that.
    for (CIGrTextureRef* rect : rects)
        IGrModelKeep(modelPtr, rect);

    // The model holds its own references from here on.
    for (unsigned p = 0; p < pages; ++p) {
        // The rects are not released here, since they went to IGrModelKeep.
        HandleClose(HandleToRec(textures[p]));
        GrMaterialClose(materials[p]);
        HandleClose(HandleToRec(geosets[p]));
    }
    return model;
}
