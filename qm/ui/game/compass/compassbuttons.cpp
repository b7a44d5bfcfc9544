// The flag buttons drawn: the backdrop, an image per button by its state
// and the clear-all button, cut from the buttons' sheet.
#include "engine/frame/frmdraw.h"
#include "engine/gr/grxform.h"
#include "qm/ui/game/compass/compassint.h"

namespace {

const unsigned BACKDROP_FILE = 256680, SHEET_FILE = 256681;
const unsigned SHEET_COLUMNS = 4, SHEET_ROWS = 8;
const unsigned BACKDROP_LAYER = 4, BUTTON_LAYER = 5, CLEAR_LAYER = 2;

void AddImage(FrameId frame, unsigned image, const float rect[4], unsigned layer) {
    HGrModel model = CompassQuadModel(rect, SHEET_FILE, 0x10, GR_TEXOP_BLEND_ALPHA, 0x812, 0);
    if (!model)
        return;
    // Unit coordinates shrink to one cell of the sheet and move to its column and row: image 14 is
    // column 2, row 3, so the offset is (0.5, 0.375).
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE,
                         {(float)(image % SHEET_COLUMNS) / SHEET_COLUMNS, (float)(image / SHEET_COLUMNS) / SHEET_ROWS, 0});
    GrTransformScale(GR_TRANSFORM_TEXTURE, {1.0f / SHEET_COLUMNS, 1.0f / SHEET_ROWS, 1});
    GrModelSetTextureTransform(model, 0);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(model, 0);
    FrameAddModels(frame, 1, &model, layer);
    // The model is made and closed within one draw, so no handle has to be kept in step with a
    // button's state.
    GrModelClose(model);
}

}  // namespace

void CompassAiDraw(FrameId frame, float s, unsigned hover, bool clearHover, unsigned placing) {
    const float unit[4] = {0, 0, 1, 1};
    if (HGrModel backdrop = CompassQuadModel(unit, BACKDROP_FILE, 0x10, GR_TEXOP_BLEND_ALPHA, 0x980, 15)) {
        CompassPlace(backdrop, 0, 0, s);
        FrameAddModels(frame, 1, &backdrop, BACKDROP_LAYER);
        GrModelClose(backdrop);
    }
    // The layout is given for a side of 256 and scaled by k. Buttons are 64 wide but 32 apart, so
    // neighbours overlap by half: at 256, button 1 spans x 85 to 149 and y -1 to 63.
    const float k = s / 256;
    const bool anySet = CompassAiAnySet();
    for (unsigned i = 0; i < COMPASS_BUTTONS; ++i) {
        const float x0 = 53 * k + 32 * k * i;
        const float rect[4] = {x0, -k, x0 + 64 * k, 63 * k};
        const unsigned image =
            CompassAiImage(i, hover == i, CompassIsFlagSet(i), placing == i, CompassAiIsAvailable(i), anySet);
        AddImage(frame, image, rect, BUTTON_LAYER);
    }
    const float clear[4] = {165 * k, 14 * k, 229 * k, 78 * k};
    // CompassAiImage returns for the clear button before it reads set, placing or available, so
    // those three constants have no effect here.
    AddImage(frame, CompassAiImage(COMPASS_BUTTON_CLEAR, clearHover, false, false, true, anySet), clear, CLEAR_LAYER);
}
