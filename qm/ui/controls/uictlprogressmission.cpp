// The mission progress bar: a subclass of the engine's progress control whose
// fill and border fade to new colours, with a marker strip at the fill's edge
// and rate arrows.
#include <algorithm>

#include "engine/gr/grtexture.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlprogress.h"
#include "qm/ui/controls/uictlprogressint.h"

namespace {

using namespace UiProgress;

// Layer numbers double as bit positions: the draw request and FrameInvalidateLayers both use masks
// in which bit n stands for layer n.
const unsigned LAYER_FILL = 4;
const unsigned LAYER_MARKER = 5;
const unsigned LAYER_ARROWS = 6;
const unsigned LAYER_BORDER = 8;
// Fill and marker both depend on the current value, so a value change redraws them together: bits
// 4 and 5, which is 0x30.
const unsigned LAYER_FILL_BITS = 1u << LAYER_FILL | 1u << LAYER_MARKER;
const unsigned ART_FILL = 198581;
const unsigned ART_MARKER = 198582;
const unsigned ART_BORDER = 198583;
const uint32_t TEXTURE_FLAGS = GR_TEXTURE_NO_LOD_REDUCTION | GR_TEXTURE_NO_MIPMAPS;
const int ART_TEXOP = GR_TEXOP_BLEND_ALPHA;
const uint32_t SOURCE_LAYER_FLAGS = 410;
const uint32_t BORDER_LAYER_FLAGS = 26;
const float FADE_SECONDS = 0.5f;

// Shared by all bars of the class, made at class init and freed at class exit. A null material
// means no art was made, which BuildFill tests for.
UiCtlProgressFillSource sm_fillBaseFillSource;
UiCtlProgressFillSource sm_fillMarkerFillSource;

// A whole texture as a fill source.
void CreateSource(unsigned fileId, UiCtlProgressFillSource* source) {
    HGrTexture texture = GrTextureCreateFromFile(UiArtPath(fileId).path, TEXTURE_FLAGS);
    const int texOp = ART_TEXOP;
    const uint32_t layerFlags = SOURCE_LAYER_FLAGS;
    HGrMaterial material = GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, 0x3E0, 0);
    // The material is what the source keeps; the local texture handle has no further use.
    HandleClose(HandleToRec(texture));
    *source = {material, 0, 0, 1, 1, 16, 16, 6, 5};
}

// Accepts a source that was never filled. The reset to an empty record lets the asserts in class
// init pass if the class is set up again.
void FreeSource(UiCtlProgressFillSource* source) {
    if (source->material)
        GrMaterialClose(source->material);
    *source = {};
}

// A colour that fades over half a second to the last one asked for.
struct Fade {
    // Seconds of fade remaining, from FADE_SECONDS down to 0. At 0 the fade is at rest.
    float timeLeft = 0;
    uint32_t from = 0xFFFFFFFF;
    uint32_t to = 0xFFFFFFFF;

    uint32_t Shown() const { return UiCtlProgressBlendColor(timeLeft, from, to); }
    void Start(uint32_t colour) {
        // Must come before the two lines below, because Shown() reads all three fields. A request
        // in mid-fade thus starts from the colour on screen and does not jump.
        from = Shown();
        to = colour;
        timeLeft = FADE_SECONDS;
    }
    void Tick(float dt, HGrModel model) {
        if (timeLeft <= 0)
            return;
        // Clamped so that the last step lands on exactly 0: with 0.01 left and a dt of 0.03 the
        // result is 0, not -0.02. The test above ran before the subtraction, so this final step
        // still recolours the model.
        timeLeft = std::max(0.0f, timeLeft - dt);
        // There may be no model yet. Time runs on regardless, and Draw applies Shown() when it
        // builds one.
        if (model)
            GrModelSetColor(model, Shown());
    }
};

// One bar's record. It holds its own handles to the fill and border models, so that a tick can
// recolour them without rebuilding the layer.
struct MissionBar {
    FrameId frameId = 0;
    int arrows = 0;
    HGrModel borderModel = nullptr;
    Fade border;
    HGrModel fillModel = nullptr;
    Fade fill;

    ~MissionBar() {
        CloseModel(&fillModel);
        CloseModel(&borderModel);
    }
};

// Builds one strip from a source; the fill and the marker differ just in the source and layer they
// are given.
HGrModel BuildFill(const FrameRect& rect, const UiCtlProgressFillSource& source, const CtlProgressDraw& draw) {
    if (!source.material)  // no device: the art was never made
        return UiCtlProgressBuildFallback(rect, draw.current, draw.max);
    return UiCtlProgressBuildFill(rect, source, draw.current, draw.max);
}

// Rebuilds the layers named in the request's mask and leaves the others alone. The pass gathers
// the new models, is finished once, and then gives up its handles.
void Draw(MissionBar* bar, const CtlProgressDraw& draw) {
    const FrameId id = bar->frameId;
    const unsigned mask = draw.invalidLayers;
    FrameRect rect = draw.client;
    // The orientation has to be read from the untouched client rectangle, before the rotation
    // below changes it.
    Pass pass = {id, CtlProgressRectIsVertical(rect), {}};
    if (pass.vertical)
        CtlProgressRotateRect(&rect);
    if (mask & 1u << LAYER_FILL) {
        // Drops the handle to the old fill first; otherwise it would leak, and ticks would go on
        // recolouring a model that has been replaced.
        CloseModel(&bar->fillModel);
        if (HGrModel fill = pass.Add(BuildFill(rect, sm_fillBaseFillSource, draw), LAYER_FILL)) {
            // The record needs a handle of its own, because the loop at the end closes those held
            // by the pass.
            bar->fillModel = Duplicate(fill);
            // A new model needs its colour set here, since Tick does nothing once the fade is at
            // rest.
            GrModelSetColor(fill, bar->fill.Shown());
        }
    }
    if (mask & 1u << LAYER_MARKER)
        pass.Add(BuildFill(rect, sm_fillMarkerFillSource, draw), LAYER_MARKER);
    // With a rate of 0 the layer is left without models.
    if ((mask & 1u << LAYER_ARROWS) && bar->arrows) {
        TArray<HGrModel> arrows;
        UiCtlProgressAddRateArrows(id, LAYER_ARROWS, rect, bar->arrows, FrameGetFontHeight(id), 0, &arrows);
        pass.KeepAll(&arrows, LAYER_ARROWS);
    }
    if (mask & 1u << LAYER_BORDER) {
        CloseModel(&bar->borderModel);
        HGrModel model = nullptr;
        FrameAddArtBorderThirds(id, Grow(rect, 3, 3, 3, 3), UiArtPath(ART_BORDER).path, {16, 16}, ART_TEXOP,
                                BORDER_LAYER_FLAGS, LAYER_BORDER, &model);
        // Same scheme as the fill: keep a duplicate for the ticks and colour the new model at
        // once.
        if (pass.Keep(model, LAYER_BORDER)) {
            bar->borderModel = Duplicate(model);
            GrModelSetColor(model, bar->border.Shown());
        }
    }
    pass.Finish();
    // Closes the pass's handles after Finish has run; the duplicates in the record outlive them.
    for (const Pass::Entry& entry : pass.entries)
        GrModelClose(entry.model);
}

const uint32_t* Colour(void* p1, const char* what) {
    ASSERT_TEXT(p1, what);
    return (const uint32_t*)p1;
}

}  // namespace

int UiCtlProgressMissionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlProgressProc; return 0;
    case FRAME_MSG_CLASS_INIT:
        ASSERT_TEXT(!sm_fillBaseFillSource.material, "!sm_fillBaseFillSource.material");
        ASSERT_TEXT(!sm_fillMarkerFillSource.material, "!sm_fillMarkerFillSource.material");
        if (FrameIsInitialized()) {  // art needs the device
            CreateSource(ART_FILL, &sm_fillBaseFillSource);
            CreateSource(ART_MARKER, &sm_fillMarkerFillSource);
        }
        // Stands outside the device test because class exit releases without asking, so the count
        // has to balance either way.
        UiCtlProgressRateArrowsAddRef();
        return 0;
    case FRAME_MSG_CLASS_EXIT:
        FreeSource(&sm_fillBaseFillSource);
        FreeSource(&sm_fillMarkerFillSource);
        UiCtlProgressRateArrowsRelease();
        return 0;
    case FRAME_MSG_CREATE:
        CreateRecord<MissionBar>(hdr);
        FrameRegisterBroadcast(id, FRAME_MSG_TICK);
        break;
    case FRAME_MSG_DESTROY: {
        // The base is torn down first, while the record still exists for any message that reaches
        // this procedure meanwhile.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        DestroyRecord<MissionBar>(hdr);
        return result;
    }
    case FRAME_MSG_TICK: {
        MissionBar* bar = Record<MissionBar>(hdr);
        const float dt = ((const float*)p1)[0];
        bar->border.Tick(dt, bar->borderModel);
        bar->fill.Tick(dt, bar->fillModel);
        break;
    }
    case FRAME_MSG_GET_MARGINS: {
        FrameRect* clientBorder = (FrameRect*)p2;
        ASSERT_TEXT(clientBorder, "clientBorder");
        *clientBorder = {2, 2, 2, 2};
        return 0;
    }
    case FRAME_MSG_MEASURE: Measure(id, p1); return 0;
    case CTL_PROGRESS_MSG_DRAW: Draw(Record<MissionBar>(hdr), *(const CtlProgressDraw*)p1); return 0;
    case CTL_PROGRESS_MSG_INVALIDATE:
        // The bar shows no text.
        if ((unsigned)(uintptr_t)p1 & CTL_PROGRESS_PART_BAR)
            FrameInvalidateLayers(id, LAYER_FILL_BITS);
        return 0;
    case UI_CTL_PROGRESS_MISSION_MSG_BORDER_COLOR:
        // Nothing is invalidated here: the following ticks recolour the kept model.
        Record<MissionBar>(hdr)->border.Start(*Colour(p1, "borderColor"));
        return 0;
    case UI_CTL_PROGRESS_MISSION_MSG_FILL_COLOR:
        Record<MissionBar>(hdr)->fill.Start(*Colour(p1, "fillColor"));
        return 0;
    case UI_CTL_PROGRESS_MISSION_MSG_ARROWS: {
        MissionBar* bar = Record<MissionBar>(hdr);
        const int arrows = (int)(intptr_t)p1;
        // An unchanged rate costs no rebuild of the arrow layer.
        if (arrows != bar->arrows) {
            bar->arrows = arrows;
            FrameInvalidateLayers(id, 1u << LAYER_ARROWS);
        }
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
