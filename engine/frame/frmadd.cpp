// The public adders: a quad, a border, an outline or laid-out text built for
// a frame and handed to one of its content layers.
#include "base/rtl/str.h"
#include "engine/frame/frmdrawi.h"
#include "engine/frame/frmtexti.h"

namespace {

// A power of two has a single bit set, so clearing its lowest bit leaves nothing: 64 & 63 is 0 and
// passes, 96 & 95 is 64 and fails. Zero is turned away first, because 0 - 1 wraps round and the
// mask test alone would accept it.
bool IsPow2(unsigned v) {
    return v && !(v & (v - 1));
}

// Tells the adders whether to go on. The conditions are asserted and then returned as well, so
// that a null frame or a layer past the end is refused even where execution continues after an
// assert.
bool CheckLayer(FrameId frameId, unsigned layer) {
    ASSERT(frameId);
    ASSERT_TEXT(layer < FRAME_CONTENT_LAYERS, "layer < FRAME_CONTENT_LAYERS");
    return frameId && layer < FRAME_CONTENT_LAYERS;
}

// Art must be at least as wide as it is high, with both sides powers of two: 256 x 128 passes, 128
// x 256 and 96 x 64 do not.
bool CheckArt(const wchar_t artFilename[], Coord2u artDims) {
    ASSERT_TEXT(IsPow2(artDims.x), "MathIsPow2(artDims.x)");
    ASSERT_TEXT(IsPow2(artDims.y), "MathIsPow2(artDims.y)");
    ASSERT_TEXT(artDims.x >= artDims.y, "artDims.x >= artDims.y");
    ASSERT_TEXT(artFilename, "artFilename");
    return IsPow2(artDims.x) && IsPow2(artDims.y) && artDims.x >= artDims.y && artFilename;
}

// With an out-pointer the caller keeps the model's reference and the layer
// takes one of its own.
void AddModel(FrameId frameId, HGrModel model, unsigned layer, HGrModel* outModel) {
    // The last argument decides who holds the reference: true gives the model to the layer
    // outright, since nobody else will close it.
    FrContentAddModels(FrameFromId(frameId), 1, &model, layer, !outModel);
    if (outModel)
        *outModel = model;
}

}  // namespace

// Draws one image of the list. The list supplies the material along with the image's place in the
// texture; *outModel is written only once the model has gone to its layer.
void FrameAddImage(FrameId frameId, const FrameRect& rect, HFrameImageList imgList, unsigned index, unsigned layer,
                   HGrModel* outModel) {
    if (!CheckLayer(frameId, layer))
        return;
    FrameVec2 texDims, texPos;
    HGrMaterial material = FrameImageListGetMaterial(imgList, index, &texDims, &texPos);
    ASSERT_TEXT(material, "material");
    if (!material)
        return;
    // The second texture corner is position plus size: a position of (0.25, 0.5) with a size of
    // (0.25, 0.25) ends at (0.5, 0.75).
    HGrModel model = FrModelCreateQuad(FrameSnapRect(rect), texPos, {texPos.x + texDims.x, texPos.y + texDims.y},
                                       material);
    // Ends the reference this function got from the list, before the model is checked, so that it
    // is dropped whether or not a model came back.
    GrMaterialClose(material);
    ASSERT_TEXT(model, "model");
    AddModel(frameId, model, layer, outModel);
}

// The texture handle is only borrowed. The material built round it here is closed again, while the
// texture stays for the caller to close.
void FrameAddTexture(FrameId frameId, const FrameRect& rect, HGrTexture texture, FrameVec2 texPos, FrameVec2 texDims,
                     unsigned layer, HGrModel* outModel) {
    ASSERT_TEXT(texture, "texture");
    if (!CheckLayer(frameId, layer) || !texture)
        return;
    const int texOp = GR_TEXOP_BLEND_ALPHA;
    const uint32_t layerFlags = 0x192;
    HGrMaterial material = GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, 0x3E0, 0);
    HGrModel model = FrModelCreateQuad(FrameSnapRect(rect), texPos, {texPos.x + texDims.x, texPos.y + texDims.y},
                                       material);
    GrMaterialClose(material);
    AddModel(frameId, model, layer, outModel);
}

void FrameAddArtFile(FrameId frameId, const FrameRect& rect, const wchar_t artFilename[], Coord2u artDims,
                     const FrameArtRegion& region, unsigned layer, HGrModel* outModel) {
    // Cleared before the checks, so that a caller who passes outModel reads null after each early
    // return.
    if (outModel)
        *outModel = nullptr;
    if (!CheckLayer(frameId, layer) || !CheckArt(artFilename, artDims))
        return;
    const FrameRect r = FrameSnapRect(rect);
    // Tested on the snapped rectangle, the one that would be drawn. Equal or reversed edges add
    // nothing, without an assert.
    if (r.x0 >= r.x1 || r.y0 >= r.y1)
        return;
    HGrModel model =
        FrModelCreateArtQuad(r, artFilename, artDims, region.pos, region.size, region.texOp, region.layerFlags);
    ASSERT_TEXT(model, "grModel");
    AddModel(frameId, model, layer, outModel);
}

// Only the outer rectangle is snapped to pixels; the insets go on as the caller gave them.
void FrameAddArtBorder(FrameId frameId, const FrameRect& rect, const FrameRect& insets, const wchar_t artFilename[],
                       Coord2u artDims, int texOp, uint32_t layerFlags, unsigned layer, HGrModel* outModel) {
    if (!CheckLayer(frameId, layer) || !CheckArt(artFilename, artDims))
        return;
    HGrModel model = FrModelCreateArtBorder(FrameSnapRect(rect), insets, artFilename, artDims, texOp, layerFlags);
    AddModel(frameId, model, layer, outModel);
}

void FrameAddArtBorderThirds(FrameId frameId, const FrameRect& rect, const wchar_t artFilename[], Coord2u artDims,
                             int texOp, uint32_t layerFlags, unsigned layer, HGrModel* outModel) {
    // Divides as floats, so the thirds stay exact: art of 64 x 32 gives insets of about 21.33 and
    // 10.67, where whole numbers would lose the fractions. FrameAddArtBorder checks the art.
    const float w = (float)artDims.x / 3, h = (float)artDims.y / 3;
    FrameAddArtBorder(frameId, rect, {w, h, w, h}, artFilename, artDims, texOp, layerFlags, layer, outModel);
}

void FrameAddColorRect(FrameId frameId, const FrameRect& rect, uint32_t colour, uint32_t pattern, unsigned layer,
                       HGrModel* outModel) {
    if (!CheckLayer(frameId, layer))
        return;
    AddModel(frameId, FrModelCreateOutline(FrameSnapRect(rect), colour, pattern), layer, outModel);
}

// Builds no model itself. The request goes to the frame as a message, with the rectangle unsnapped
// and outModel passed along for whoever answers; the struct lives only until the send returns.
void FrameAddFill(FrameId frameId, unsigned fillWord, unsigned fillParam, const FrameRect& rect, unsigned layer,
                  HGrModel* outModel) {
    if (!CheckLayer(frameId, layer))
        return;
    FrameMsgFill fill = {fillWord, fillParam, rect, layer, (void**)outModel};
    CMsgSend(FrameFromId(frameId), FRAME_MSG_FILL, &fill, nullptr);
}

namespace {

void AddText(FrameId frameId, const wchar_t text[], unsigned layoutFlags, const FrameRect& rect, unsigned style,
             unsigned effect, uint32_t colour, TArray<HGrModel>* outList, unsigned layer) {
    ASSERT_TEXT(text, "text");
    if (!CheckLayer(frameId, layer) || !text)
        return;
    TArray<HGrModel> temporary;
    TArray<HGrModel>* list = outList ? outList : &temporary;
    // A caller's list may already hold models from earlier calls. With 3 in it and 2 appended by
    // the layout, only the 2 from index 3 on go to the layer.
    const unsigned first = list->Count();
    FrTextLayout(frameId, text, StrLen(text), rect, layoutFlags, style, effect, colour, nullptr, list);
    // The id is checked after the layout, before FrameFromId turns it into a pointer again. If the
    // check fails, the loop below closes the models of the local list; those in a caller's list
    // remain the caller's.
    if (list->Count() > first && CMsg::Validate(frameId)) {
        FrContentAddModels(FrameFromId(frameId), list->Count() - first, &(*list)[first], layer, !outList);
        return;
    }
    // The frame went while its text was laid out.
    for (HGrModel model : temporary)
        GrModelClose(model);
}

}  // namespace

void FrameAddText(FrameId frameId, const wchar_t text[], unsigned layoutFlags, const FrameRect& rect,
                  unsigned effect, uint32_t colour, TArray<HGrModel>* outList, unsigned layer) {
    AddText(frameId, text, layoutFlags, rect, FRAME_TEXT_STYLE_DEFAULT, effect, colour, outList, layer);
}

// The request carries its own style, but no layer: this text goes to FRAME_LAYER_TEXT.
void FrameAddTextEx(FrameId frameId, const FrameMsgText& request) {
    AddText(frameId, request.text, request.flags, request.rect, request.style, request.effect, request.colour,
            request.outList, FRAME_LAYER_TEXT);
}

void FrameFlushReleaseList() {
    FrModelFlushArtTextures();
}
