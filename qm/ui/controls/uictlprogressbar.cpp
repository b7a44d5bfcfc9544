// The action bar and the stat bar: subclasses of the engine's progress
// control that draw its value with the game's art.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/handle.h"
#include "base/rtl/rtlmath.h"
#include "engine/controls/ctlprogress.h"
#include "engine/frame/frmdraw.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlprogress.h"
#include "qm/ui/controls/uictlprogressint.h"

namespace {

using namespace UiProgress;

// Layer numbers are also bit positions in the invalidation masks. The fill and the cross-fade,
// bits 4 and 5, are invalidated together as mask 0x30, because the start and the end of a fade
// change both.
const unsigned LAYER_FILL = 4;
const unsigned LAYER_FADE = 5;
const unsigned LAYER_FILL_BITS = 1u << LAYER_FILL | 1u << LAYER_FADE;
// Text is drawn only if 85 percent of the font height fits the bar: a font 20 units high needs a
// bar at least 17 units high.
const float TEXT_MIN_LINES = 0.85f;
const unsigned TEXT_LAYOUT = FRAME_TEXT_CENTRE | FRAME_TEXT_VCENTRE | FRAME_TEXT_ONE_LINE;
const int ART_TEXOP = GR_TEXOP_BLEND_ALPHA;
const int PULSE_TEXOP = 4;
const uint32_t ART_LAYER_FLAGS = 26;
const uint32_t FILL_TEXTURE_FLAGS = GR_TEXTURE_NO_LOD_REDUCTION | GR_TEXTURE_NO_MIPMAPS;
const uint32_t TEAM_TEXTURE_FLAGS = FILL_TEXTURE_FLAGS | GR_TEXTURE_ENABLE_MODIFICATION;
const uint32_t SOURCE_LAYER_FLAGS = 0x192;
// Pulse states 0 and 1 double as indices into ART_PULSE, so the idle value has to lie outside that
// table.
const unsigned PULSE_IDLE = 2;

// --- fill sources

struct SourceRow {
    unsigned fileId;
    Coord2u dims;
    unsigned fillColumn, edgeColumn;
};
// The position in this table is the source index, and action skins 0..3 are used directly as that
// index, so reordering the rows changes which art a skin shows.
const SourceRow ACTION_ROWS[UI_CTL_PROGRESS_ACTION_SOURCES] = {
    {205419, {256, 16}, 180, 186}, {205420, {256, 16}, 180, 186},
    {205421, {256, 16}, 180, 186}, {205422, {256, 16}, 180, 186},
};
// The rows fill slots 0..9 of the stat sources, and slot 7 is the lowered-maximum overlay by its
// constant. Slots 10..17 are made from the team art instead, so a new row here has to move the
// constants in the header too.
const SourceRow STAT_ROWS[UI_CTL_PROGRESS_STAT_SOURCE_TEAM_FIRST] = {
    {205426, {16, 16}, 5, 4}, {205427, {16, 16}, 5, 4}, {205428, {16, 16}, 5, 4}, {205429, {16, 16}, 5, 4},
    {205430, {16, 16}, 5, 4}, {205431, {16, 16}, 5, 4}, {205432, {16, 16}, 5, 4}, {205433, {16, 16}, 5, 4},
    {205434, {16, 16}, 5, 4}, {205436, {16, 16}, 5, 4},
};
const unsigned ART_TEAM_HEALTH = 205435;
const unsigned TEAM_COLORS = UI_CTL_PROGRESS_STAT_SOURCES - UI_CTL_PROGRESS_STAT_SOURCE_TEAM_FIRST;

// The source tables belong to the window classes, not to single bars: they are filled at class
// init, emptied at class exit and shared by the bars in between. A null material marks a slot
// without art.
UiCtlProgressFillSource s_actionSources[UI_CTL_PROGRESS_ACTION_SOURCES];
UiCtlProgressFillSource s_statSources[UI_CTL_PROGRESS_STAT_SOURCES];
FUiTeamColorAdjust s_teamColorAdjust;

// Makes the texture a source: a material of its own, the image inset by half
// a texel. (Copying the art into a shared page would need its pixels, which
// a file texture only has once it has loaded.)
void AddSource(HGrTexture texture, const SourceRow& row, UiCtlProgressFillSource* source) {
    // The slot must be empty, since overwriting it would lose the material it holds. FreeSources
    // clears the slots, which lets a class be initialised again.
    ASSERT_TEXT(!source->material, "!fillSource->material");
    const int texOp = ART_TEXOP;
    const uint32_t layerFlags = SOURCE_LAYER_FLAGS;
    HGrMaterial material = GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, 0x3E0, 0);
    // AddSource takes over the caller's texture reference and gives it up here, once the material
    // has been made from the texture. A caller must not close or use that reference afterwards.
    HandleClose(HandleToRec(texture));
    ASSERT_TEXT(material, "ptr->material");
    // For a 256 by 16 image this gives u from 0.00195 to 0.99805 and v from 0.03125 to 0.96875.
    // Sampling then stays on the centres of the outer texels, so filtering does not blend in what
    // lies across the image's border.
    const float du = 0.5f / (float)row.dims.x, dv = 0.5f / (float)row.dims.y;
    *source = {material, du, dv, 1 - du, 1 - dv, row.dims.x, row.dims.y, row.fillColumn, row.edgeColumn};
}

// N comes from the row table, so the loop follows its length. The target is a plain pointer and
// has to have room for at least N sources.
template <unsigned N>
void CreateSources(const SourceRow (&rows)[N], UiCtlProgressFillSource sources[]) {
    for (unsigned i = 0; i < N; ++i)
        AddSource(GrTextureCreateFromFile(UiArtPath(rows[i].fileId).path, FILL_TEXTURE_FLAGS), rows[i], &sources[i]);
}

void CreateActionSources() {
    if (FrameIsInitialized())  // art needs the device
        CreateSources(ACTION_ROWS, s_actionSources);
}

// The team sources: one art tinted per team colour.
void CreateStatSources() {
    // Without the device the slots stay empty, and BuildSourceFill then draws the fallback colours
    // rather than failing.
    if (!FrameIsInitialized())
        return;
    CreateSources(STAT_ROWS, s_statSources);
    HGrTexture team = GrTextureCreateFromFile(UiArtPath(ART_TEAM_HEALTH).path, TEAM_TEXTURE_FLAGS);
    for (unsigned i = 0; i < TEAM_COLORS; ++i) {
        // Each colour gets a clone because the adjustment changes the texture itself. Tinting the
        // shared art directly would add each colour on top of the one before.
        HGrTexture tinted = GrTextureClone(team);
        // The adjustment is read only here, at class init. A proc installed later does not
        // recolour sources that already exist, so it has to be set before the stat bar's class is
        // initialised.
        if (s_teamColorAdjust) {
            float adjust[5];
            // The proc takes colours 1..7 only, so colour 0 borrows the adjustment of colour 7,
            // and slots 10 and 17 end up with the same tint.
            s_teamColorAdjust(i ? i : 7, adjust);
            GrTextureAdjustColor(tinted, adjust[0], adjust[1], adjust[2], adjust[3], adjust[4]);
        }
        AddSource(tinted, {ART_TEAM_HEALTH, {16, 16}, 5, 4}, &s_statSources[UI_CTL_PROGRESS_STAT_SOURCE_TEAM_FIRST + i]);
    }
    // The clones went to AddSource, but the untinted art is still ours and is closed once the last
    // clone is made.
    HandleClose(HandleToRec(team));
}

template <unsigned N>
void FreeSources(UiCtlProgressFillSource (&sources)[N]) {
    // Clearing the slot after the close keeps a stale material from being drawn or closed twice,
    // and satisfies the empty-slot check in AddSource at the next init.
    for (UiCtlProgressFillSource& source : sources) {
        if (source.material)
            GrMaterialClose(source.material);
        source = {};
    }
}

// A fill of a source, or the fallback for the table's count or art not made.
HGrModel BuildSourceFill(const UiCtlProgressFillSource* sources, unsigned count, unsigned index,
                         const FrameRect& rect, unsigned value, unsigned max) {
    // The range test comes first because an index equal to count is a normal value: it is how a
    // bar without art is recorded, and there is no such slot to read.
    if (index < count && sources[index].material)
        return UiCtlProgressBuildFill(rect, sources[index], value, max);
    return UiCtlProgressBuildFallback(rect, value, max);
}

bool TextFits(FrameId id, const FrameRect& rect) {
    return FrameGetFontHeight(id) * TEXT_MIN_LINES <= rect.y1 - rect.y0;
}


// --- the action bar

const float ACTION_FADE_SECONDS = 0.3f;
// A pulse lasts 1.2 seconds in all: 0.2 rising to full strength, then 1.0 falling back to nothing.
const float PULSE_RISE_SECONDS = 0.2f;
const float PULSE_FALL_SECONDS = 1.0f;
const unsigned ART_ACTION_BORDER = 205424;
const unsigned ART_PULSE[2] = {205423, 205425};
const unsigned LAYER_ACTION_TEXT = 6;
const unsigned LAYER_ACTION_BORDER = 8;
const unsigned LAYER_PULSE = 9;

// One action bar's state, kept in the frame's param slot. It holds references to the models it
// drew, so that a change of opacity or a step of an animation only sets alphas and needs no
// redraw.
struct ActionBar {
    FrameId frameId = 0;
    // Our references to the drawn models by content layer, without the fade and the pulse, whose
    // alphas follow their own curves.
    TArray<HGrModel> layerModels[FRAME_CONTENT_LAYERS];
    float opacity = 1;
    // Seconds left of the cross-fade, counting down, while pulseTime counts up from the pulse's
    // start.
    float fadeTime = 0;
    // The source being faded out. The table's count stands for no art, and both sources start
    // there, so the first skin set on a new bar appears at once without a fade.
    unsigned previousSource = UI_CTL_PROGRESS_ACTION_SOURCES;
    HGrModel fadeModel = nullptr;
    unsigned currentSource = UI_CTL_PROGRESS_ACTION_SOURCES;
    float pulseTime = 0;
    HGrModel pulseModel = nullptr;
    float pulseAlpha = 0;
    unsigned pulseState = PULSE_IDLE;
    unsigned skin = UI_CTL_PROGRESS_ACTION_SKINS;
    RateWatch rate;

    ~ActionBar() {
        for (unsigned layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer)
            ClearLayer(layer);
        CloseModel(&fadeModel);
        CloseModel(&pulseModel);
    }
    // Drops our references to one layer's models and empties the list. ActionDraw calls it before
    // it rebuilds a layer, and the destructor calls it for all layers.
    void ClearLayer(unsigned layer) {
        for (HGrModel model : layerModels[layer])
            GrModelClose(model);
        layerModels[layer].SetCount(0);
    }
};

// Applies the frame's opacity together with the animation curves to the kept models. With opacity
// 0.5 and a pulse at 0.5, the pulse gets 255 * 0.5 * 0.5 = 63.75, rounded to 64. Opacity has to
// stay within 0..1 for the result to fit the byte.
void ActionUpdateAlphas(ActionBar* bar) {
    const float o = bar->opacity * 255;
    // UiCtlProgressEase gets the time left, so it returns 0 when the fade starts and 1 when it
    // ends. One minus that takes the old skin from full strength to nothing while the new fill
    // keeps the plain opacity.
    if (bar->fadeModel)
        GrModelSetAlpha(bar->fadeModel,
                        (uint8_t)MathRoundToUnsigned(o * (1 - UiCtlProgressEase(bar->fadeTime, ACTION_FADE_SECONDS))));
    if (bar->pulseModel)
        GrModelSetAlpha(bar->pulseModel, (uint8_t)MathRoundToUnsigned(o * bar->pulseAlpha));
    for (const TArray<HGrModel>& models : bar->layerModels) {
        for (HGrModel model : models)
            GrModelSetAlpha(model, (uint8_t)MathRoundToUnsigned(o));
    }
}

void ActionSetSkin(ActionBar* bar, unsigned skin) {
    ASSERT_TEXT(skin <= UI_CTL_PROGRESS_ACTION_SKINS, "skin <= UI_CTL_PROGRESS_ACTION_SKINS");
    if (skin == bar->skin)
        return;
    bar->skin = skin;
    // A change in the middle of a fade starts over from the skin that was fading in. Going from 0
    // to 1 and soon after to 2 fades 1 into 2, and what was left of 0 disappears.
    bar->previousSource = bar->currentSource;
    bar->currentSource = skin;  // skins 0..3 are sources 0..3, skin 4 the fallback
    const unsigned none = UI_CTL_PROGRESS_ACTION_SOURCES;
    // There is no fade to or from the fallback fill, so one of the two being without art switches
    // at once.
    if (bar->previousSource == none || bar->currentSource == none) {
        bar->fadeTime = 0;
    } else {
        bar->fadeTime = ACTION_FADE_SECONDS;
        FrameRegisterBroadcast(bar->frameId, FRAME_MSG_TICK);
    }
    FrameInvalidateLayers(bar->frameId, LAYER_FILL_BITS);
}

// Starts a pulse from nothing. One that is still running is replaced, whichever kind it was, since
// a bar has a single pulse state. The kind must be 0 or 1.
void ActionPulse(ActionBar* bar, unsigned kind) {
    bar->pulseState = kind;
    bar->pulseTime = 0;
    bar->pulseAlpha = 0;
    FrameRegisterBroadcast(bar->frameId, FRAME_MSG_TICK);
    FrameInvalidateLayers(bar->frameId, 1u << LAYER_PULSE);
}

// True when neither a fade nor a pulse runs any more.
bool ActionTick(ActionBar* bar, float dt) {
    if (bar->fadeTime > 0) {
        // Clamping to zero makes the exact comparison below reliable. The layers are then
        // invalidated once more, so that the next draw closes the faded-out model and does not
        // build a new one.
        bar->fadeTime = std::max(0.0f, bar->fadeTime - dt);
        if (bar->fadeTime == 0)
            FrameInvalidateLayers(bar->frameId, LAYER_FILL_BITS);
    }
    if (bar->pulseState != PULSE_IDLE) {
        bar->pulseTime += dt;
        const float t = bar->pulseTime;
        if (t < PULSE_RISE_SECONDS) {
            // The rise passes the time left to the ease and the fall passes the time gone, which
            // runs the same curve backwards. At 0.1 seconds the rise is halfway at 0.5, at 0.2 it
            // reaches 1, and at 0.7 the fall is back at 0.5.
            bar->pulseAlpha = UiCtlProgressEase(PULSE_RISE_SECONDS - t, PULSE_RISE_SECONDS);
        } else if (t < PULSE_RISE_SECONDS + PULSE_FALL_SECONDS) {
            bar->pulseAlpha = UiCtlProgressEase(t - PULSE_RISE_SECONDS, PULSE_FALL_SECONDS);
        } else {
            bar->pulseState = PULSE_IDLE;
            // With the state already idle, the redraw closes the pulse's model and adds no new
            // one.
            FrameInvalidateLayers(bar->frameId, 1u << LAYER_PULSE);
        }
    }
    ActionUpdateAlphas(bar);
    return bar->fadeTime == 0 && bar->pulseState == PULSE_IDLE;
}

void ActionDraw(ActionBar* bar, const CtlProgressDraw& draw) {
    const FrameId id = bar->frameId;
    const unsigned mask = draw.invalidLayers;
    for (unsigned layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer) {
        // Only invalid layers are rebuilt, so only their references are dropped. The models of the
        // other layers stay in the record and keep following the opacity.
        if (mask & 1u << layer)
            bar->ClearLayer(layer);
    }
    FrameRect rect = draw.client;
    Pass pass = {id, CtlProgressRectIsVertical(rect), {}};
    // From here on the bar is laid out as if it were horizontal. Pass::Finish turns the models
    // back for a vertical one, so every model drawn has to go through the pass.
    if (pass.vertical)
        CtlProgressRotateRect(&rect);
    if (mask & 1u << LAYER_FILL)
        pass.Add(BuildSourceFill(s_actionSources, UI_CTL_PROGRESS_ACTION_SOURCES, bar->currentSource, rect,
                                 draw.current, draw.max),
                 LAYER_FILL);
    HGrModel fade = nullptr;
    if (mask & 1u << LAYER_FADE) {
        CloseModel(&bar->fadeModel);
        if (bar->fadeTime > 0)
            fade = pass.Add(BuildSourceFill(s_actionSources, UI_CTL_PROGRESS_ACTION_SOURCES, bar->previousSource,
                                            rect, draw.current, draw.max),
                            LAYER_FADE);
    }
    // A turned bar has no room for a line of text.
    if ((mask & 1u << LAYER_ACTION_TEXT) && draw.text && !pass.vertical && TextFits(id, rect)) {
        TArray<HGrModel> text;
        FrameAddText(id, draw.text, TEXT_LAYOUT, {rect.x0, rect.y0 + 1, rect.x1, rect.y1 + 1}, 0, UI_TEXT_NORMAL,
                     &text, LAYER_ACTION_TEXT);
        pass.KeepAll(&text, LAYER_ACTION_TEXT);
    }
    // The border art reaches past the bar by 3 to the left, 3 up, 4 to the right and 2 down: a bar
    // from (0, 0) to (100, 16) gets a frame from (-3, -2) to (104, 19). The pulses use the same
    // rectangle and so lie exactly over the border.
    const FrameRect frameRect = Grow(rect, 3, 3, 4, 2);
    const FrameRect insets = {16, 16, 16, 16};
    if (mask & 1u << LAYER_ACTION_BORDER) {
        HGrModel model = nullptr;
        FrameAddArtBorder(id, frameRect, insets, UiArtPath(ART_ACTION_BORDER).path, {32, 32}, ART_TEXOP,
                          ART_LAYER_FLAGS, LAYER_ACTION_BORDER, &model);
        pass.Keep(model, LAYER_ACTION_BORDER);
    }
    HGrModel pulse = nullptr;
    if (mask & 1u << LAYER_PULSE) {
        CloseModel(&bar->pulseModel);
        if (bar->pulseState != PULSE_IDLE) {
            if (bar->pulseState > 1)
                ASSERT_SWITCH_UNREACHED("");
            FrameAddArtBorder(id, frameRect, insets, UiArtPath(ART_PULSE[bar->pulseState]).path, {32, 32},
                              PULSE_TEXOP, ART_LAYER_FLAGS, LAYER_PULSE, &pulse);
            pass.Keep(pulse, LAYER_PULSE);
        }
    }
    pass.Finish();
    // The record keeps the models whose alpha it sets: the fade and pulse on
    // their own, every other in its layer's list.
    for (const Pass::Entry& entry : pass.entries) {
        // Fade and pulse are null when they were not drawn, and the pass never stores a null
        // model, so these comparisons cannot match by accident. The references move from the pass
        // to the record here, which is why nothing is closed.
        if (entry.model == fade)
            bar->fadeModel = fade;
        else if (entry.model == pulse)
            bar->pulseModel = pulse;
        else
            bar->layerModels[entry.layer].Add(entry.model);
    }
    // Comes last because the new models have not been given their alpha yet. Without it a bar at
    // half opacity would show them wrongly until the next change.
    ActionUpdateAlphas(bar);
}

// --- the stat bar

const float STAT_FADE_SECONDS = 0.2f;
const uint8_t DIM_ALPHA = 60;
const unsigned LAYER_STAT_FRAME = 6;
const unsigned LAYER_STAT_TEXT = 8;
const unsigned LAYER_HIGHLIGHT = 9;
const unsigned ART_STAT_FRAME_WIDE = 205437;
const unsigned ART_STAT_FRAME = 205438;
// Bit 1 is the first highlight and bit 2 the second, so 3 selects the art for both together. Entry
// 0 is never looked up, since StatDraw skips the layer when no bit is set.
const unsigned ART_HIGHLIGHT[4] = {0, 205439, 205440, 205441};  // by the two highlight bits

// One stat bar's state. Unlike the action bar it keeps no models by layer, only the one being
// faded, because that is the only alpha it changes between draws.
struct StatBar {
    FrameId frameId = 0;
    float fadeTime = 0;
    unsigned previousSource = UI_CTL_PROGRESS_STAT_SOURCES;
    HGrModel fadeModel = nullptr;
    unsigned currentSource = UI_CTL_PROGRESS_STAT_SOURCES;
    // The largest unsigned value is never below a maximum, so a new bar shows no overlay.
    unsigned loweredMax = 0xFFFFFFFF;
    int arrows = 0;
    unsigned skin = UI_CTL_PROGRESS_STAT_SKINS;
    unsigned m_teamColorId = UI_COLOR_IDS;
    // Widest text drawn so far. It only grows, which keeps the rate arrows from jumping back and
    // forth as the digits change.
    float widestText = 0;
    unsigned highlightBits = 0;
    RateWatch rate;

    ~StatBar() { CloseModel(&fadeModel); }
};

uint8_t StatFadeAlpha(float fadeTime) {
    return (uint8_t)MathRoundToUnsigned((1 - UiCtlProgressEase(fadeTime, STAT_FADE_SECONDS)) * 255);
}

// Works out the source again after the skin or the team colour changed; the caller stores the new
// value first. A dim bar never fades, because StatDraw sets one fixed alpha on all its models,
// which would override the fade's.
void StatChooseSource(const FrameMsgHdr* hdr, StatBar* bar) {
    ASSERT_TEXT(bar->m_teamColorId == UI_COLOR_IDS || bar->m_teamColorId < TEAM_COLORS,
                "m_teamColorId < (FILL_SOURCE_INDEX_TEAM_HEALTH_TERM - FILL_SOURCE_INDEX_TEAM_HEALTH_FIRST)");
    bar->previousSource = bar->currentSource;
    bar->currentSource = UiCtlProgressStatSource(bar->skin, bar->m_teamColorId);
    const unsigned none = UI_CTL_PROGRESS_STAT_SOURCES;
    if (bar->previousSource == none || bar->currentSource == none || (hdr->styles & UI_CTL_PROGRESS_STAT_STYLE_DIM)) {
        bar->fadeTime = 0;
    } else {
        bar->fadeTime = STAT_FADE_SECONDS;
        FrameRegisterBroadcast(bar->frameId, FRAME_MSG_TICK);
    }
    FrameInvalidateLayers(bar->frameId, LAYER_FILL_BITS);
}

// True when no fade runs any more.
bool StatTick(StatBar* bar, float dt) {
    if (bar->fadeTime <= 0)
        return true;
    bar->fadeTime = std::max(0.0f, bar->fadeTime - dt);
    if (bar->fadeTime == 0) {
        FrameInvalidateLayers(bar->frameId, LAYER_FILL_BITS);
        return true;
    }
    // The model can be missing while a fade runs: a lowered maximum takes over the fade layer, and
    // before the first redraw nothing has been built yet. The time still has to run down.
    if (bar->fadeModel)
        GrModelSetAlpha(bar->fadeModel, StatFadeAlpha(bar->fadeTime));
    return false;
}

// Stores a value and invalidates the one layer that shows it, or does nothing if it is unchanged.
// V is deduced from both the field and the value, so callers have to cast the message parameter to
// the field's exact type.
template <class V>
void SetField(StatBar* bar, V* field, V value, unsigned layer) {
    if (*field == value)
        return;
    *field = value;
    FrameInvalidateLayers(bar->frameId, 1u << layer);
}

void SetHighlightBit(StatBar* bar, unsigned bit, bool on) {
    // With the first highlight on, switching on the second gives 1 | 2 = 3; switching off the
    // first then leaves 2.
    SetField(bar, &bar->highlightBits, on ? bar->highlightBits | bit : bar->highlightBits & ~bit, LAYER_HIGHLIGHT);
}

void StatDraw(const FrameMsgHdr* hdr, StatBar* bar, const CtlProgressDraw& draw) {
    const FrameId id = bar->frameId;
    const unsigned mask = draw.invalidLayers;
    const unsigned styles = hdr->styles;
    FrameRect rect = draw.client;
    Pass pass = {id, CtlProgressRectIsVertical(rect), {}};
    if (pass.vertical)
        CtlProgressRotateRect(&rect);
    if (mask & 1u << LAYER_FILL)
        pass.Add(BuildSourceFill(s_statSources, UI_CTL_PROGRESS_STAT_SOURCES, bar->currentSource, rect,
                                 draw.current, draw.max),
                 LAYER_FILL);
    if (mask & 1u << LAYER_FADE) {
        CloseModel(&bar->fadeModel);
        // The overlay and the cross-fade share this layer, and the overlay wins. It is built like
        // a fill that stands at the lowered maximum: with 80 of 100 its edge lies at 80 percent of
        // the bar. A skin change then happens without a visible fade.
        if (bar->loweredMax < draw.max) {
            pass.Add(BuildSourceFill(s_statSources, UI_CTL_PROGRESS_STAT_SOURCES,
                                     UI_CTL_PROGRESS_STAT_SOURCE_OVERLAY, rect, bar->loweredMax, draw.max),
                     LAYER_FADE);
        } else if (bar->fadeTime > 0) {
            // The loop at the end closes every reference of the pass, so the bar takes one of its
            // own to be able to set the alpha on later ticks.
            bar->fadeModel = Duplicate(pass.Add(BuildSourceFill(s_statSources, UI_CTL_PROGRESS_STAT_SOURCES,
                                                                bar->previousSource, rect, draw.current, draw.max),
                                                LAYER_FADE));
            GrModelSetAlpha(bar->fadeModel, StatFadeAlpha(bar->fadeTime));
        }
    }
    if (mask & 1u << LAYER_STAT_FRAME) {
        const bool wide = styles & UI_CTL_PROGRESS_STAT_STYLE_WIDE;
        HGrModel model = nullptr;
        // The plain frame grows by 2 on each side, the same 2 that the margins reserve. The wide
        // one reaches 7 past both ends, and its style reserves no margins.
        FrameAddArtBorderThirds(id, wide ? Grow(rect, 7, 2, 7, 2) : Grow(rect, 2, 2, 2, 2),
                                UiArtPath(wide ? ART_STAT_FRAME_WIDE : ART_STAT_FRAME).path,
                                wide ? Coord2u{32, 32} : Coord2u{16, 16}, ART_TEXOP, ART_LAYER_FLAGS,
                                LAYER_STAT_FRAME, &model);
        pass.Keep(model, LAYER_STAT_FRAME);
    }
    if (mask & 1u << LAYER_STAT_TEXT) {
        const bool spill = styles & UI_CTL_PROGRESS_STAT_STYLE_SPILL;
        bool drewText = false;
        // Spilling text skips both tests, so it is drawn even on a vertical bar or one lower than
        // the font.
        if (draw.text && (spill || (!pass.vertical && TextFits(id, rect)))) {
            FrameRect textRect = {rect.x0, rect.y0 + 1, rect.x1, rect.y1 + 1};
            if (spill) {
                // Widening both sides by the same amount keeps the centre in place: 0..100 becomes
                // -5000..5100, still centred on 50.
                textRect.x0 -= 5000;
                textRect.x1 += 5000;
            }
            TArray<HGrModel> text;
            FrameAddText(id, draw.text, TEXT_LAYOUT, textRect, 0, UI_TEXT_NORMAL, &text, LAYER_STAT_TEXT);
            pass.KeepAll(&text, LAYER_STAT_TEXT);
            const FrameVec2 extent = FrameMeasureText(id, draw.text, TEXT_LAYOUT, textRect, FRAME_TEXT_STYLE_DEFAULT);
            bar->widestText = std::max(bar->widestText, extent.x);
            drewText = true;
        }
        TArray<HGrModel> arrows;
        // Arrows leave room for the widest text so far, or start from the middle when no text was
        // drawn. They share the text's layer, so a new arrow count redraws the text as well.
        if (bar->arrows && FrameIsValid(id))
            UiCtlProgressAddRateArrows(id, LAYER_STAT_TEXT, rect, bar->arrows, FrameGetFontHeight(id),
                                       drewText ? bar->widestText : 0, &arrows);
        pass.KeepAll(&arrows, LAYER_STAT_TEXT);
    }
    if ((mask & 1u << LAYER_HIGHLIGHT) && bar->highlightBits) {
        HGrModel model = nullptr;
        FrameAddArtBorderThirds(id, Grow(rect, 2, 2, 2, 2), UiArtPath(ART_HIGHLIGHT[bar->highlightBits]).path,
                                {16, 16}, ART_TEXOP, ART_LAYER_FLAGS, LAYER_HIGHLIGHT, &model);
        pass.Keep(model, LAYER_HIGHLIGHT);
    }
    pass.Finish();
    for (const Pass::Entry& entry : pass.entries) {
        // The dim alpha is set last so that it replaces whatever a model was given before. After
        // this loop the pass's references are gone, and only the duplicate in fadeModel may still
        // be used.
        if (styles & UI_CTL_PROGRESS_STAT_STYLE_DIM)
            GrModelSetAlpha(entry.model, DIM_ALPHA);
        GrModelClose(entry.model);
    }
}

}  // namespace

void UiCtlProgressSetTeamColorProc(FUiTeamColorAdjust proc) {
    s_teamColorAdjust = proc;
}

int UiCtlProgressActionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlProgressProc; return 0;
    case FRAME_MSG_CLASS_INIT: CreateActionSources(); return 0;
    case FRAME_MSG_CLASS_EXIT: FreeSources(s_actionSources); return 0;
    case FRAME_MSG_CREATE:
        // The record is made before the base handles the creation, because any message the base
        // sends back to this proc needs it; Record asserts that it exists.
        CreateRecord<ActionBar>(hdr);
        // With custom opacity the bar applies the frame's opacity itself, in the FRAME_MSG_OPACITY
        // case, where it can be combined with the fade and the pulse.
        FrameSetCustomOpacity(id, true);
        break;
    case FRAME_MSG_DESTROY: {
        // The base goes first while the record is still there for messages sent during its
        // cleanup. DestroyRecord then closes the kept models and clears the slot.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        DestroyRecord<ActionBar>(hdr);
        return result;
    }
    case FRAME_MSG_TICK: {
        ActionBar* bar = Record<ActionBar>(hdr);
        // ActionTick runs first, as an argument, and the base's tick follows inside TickThenRest.
        // The frame leaves the tick only if the bar's own animations are done and the base's value
        // has stopped moving.
        return TickThenRest(hdr, p1, p2, &bar->rate, ActionTick(bar, ((const float*)p1)[0]));
    }
    // Only the rate's sign is noted here; the message goes on to the base, which does the moving.
    case CTL_PROGRESS_MSG_SET_RATE: Record<ActionBar>(hdr)->rate.OnSetRate(p1); break;
    case FRAME_MSG_OPACITY: {
        ActionBar* bar = Record<ActionBar>(hdr);
        const float opacity = *(const float*)p1;
        if (opacity != bar->opacity) {
            bar->opacity = opacity;
            ActionUpdateAlphas(bar);
        }
        return 0;
    }
    case FRAME_MSG_GET_MARGINS: {
        FrameRect* clientBorder = (FrameRect*)p2;
        ASSERT_TEXT(clientBorder, "clientBorder");
        *clientBorder = {4, 2, 4, 2};
        return 0;
    }
    case FRAME_MSG_MEASURE: Measure(id, p1); return 0;
    case CTL_PROGRESS_MSG_DRAW: ActionDraw(Record<ActionBar>(hdr), *(const CtlProgressDraw*)p1); return 0;
    case CTL_PROGRESS_MSG_INVALIDATE: {
        const unsigned parts = (unsigned)(uintptr_t)p1;
        // The base names the parts of the bar that changed, and this maps them to content layers.
        // The border and the pulse do not depend on the value and are left alone.
        FrameInvalidateLayers(id, (parts & CTL_PROGRESS_PART_BAR ? LAYER_FILL_BITS : 0) |
                                      (parts & CTL_PROGRESS_PART_TEXT ? 1u << LAYER_ACTION_TEXT : 0));
        return 0;
    }
    case UI_CTL_PROGRESS_ACTION_MSG_PULSE0: ActionPulse(Record<ActionBar>(hdr), 0); return 0;
    case UI_CTL_PROGRESS_ACTION_MSG_PULSE1: ActionPulse(Record<ActionBar>(hdr), 1); return 0;
    case UI_CTL_PROGRESS_ACTION_MSG_SKIN: ActionSetSkin(Record<ActionBar>(hdr), (unsigned)(uintptr_t)p1); return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlProgressStatProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlProgressProc; return 0;
    case FRAME_MSG_CLASS_INIT:
        CreateStatSources();
        UiCtlProgressRateArrowsAddRef();
        return 0;
    case FRAME_MSG_CLASS_EXIT:
        FreeSources(s_statSources);
        UiCtlProgressRateArrowsRelease();
        return 0;
    case FRAME_MSG_CREATE: CreateRecord<StatBar>(hdr); break;
    case FRAME_MSG_DESTROY: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        DestroyRecord<StatBar>(hdr);
        return result;
    }
    case FRAME_MSG_TICK: {
        StatBar* bar = Record<StatBar>(hdr);
        return TickThenRest(hdr, p1, p2, &bar->rate, StatTick(bar, ((const float*)p1)[0]));
    }
    case CTL_PROGRESS_MSG_SET_RATE: Record<StatBar>(hdr)->rate.OnSetRate(p1); break;
    case FRAME_MSG_GET_MARGINS:
        // The wide style returns without writing to the rectangle, so the margins stay as the
        // sender set them.
        if (!(hdr->styles & UI_CTL_PROGRESS_STAT_STYLE_WIDE)) {
            FrameRect* clientBorder = (FrameRect*)p2;
            ASSERT_TEXT(clientBorder, "clientBorder");
            *clientBorder = {2, 2, 2, 2};
        }
        return 0;
    case FRAME_MSG_MEASURE: Measure(id, p1); return 0;
    case CTL_PROGRESS_MSG_DRAW: StatDraw(hdr, Record<StatBar>(hdr), *(const CtlProgressDraw*)p1); return 0;
    case CTL_PROGRESS_MSG_INVALIDATE: {
        const unsigned parts = (unsigned)(uintptr_t)p1;
        // Bit 2 redraws both fill layers and takes precedence; bit 1 alone redraws just the fill.
        // Parts of 3 therefore give mask 0x30 and parts of 1 give 0x10.
        unsigned layers = parts & 2 ? LAYER_FILL_BITS : parts & 1 ? 1u << LAYER_FILL : 0;
        if (parts & CTL_PROGRESS_PART_TEXT)
            layers |= 1u << LAYER_STAT_TEXT;
        FrameInvalidateLayers(id, layers);
        return 0;
    }
    case UI_CTL_PROGRESS_STAT_MSG_HIGHLIGHT0: SetHighlightBit(Record<StatBar>(hdr), 1, p1 != nullptr); return 0;
    case UI_CTL_PROGRESS_STAT_MSG_HIGHLIGHT1: SetHighlightBit(Record<StatBar>(hdr), 2, p1 != nullptr); return 0;
    case UI_CTL_PROGRESS_STAT_MSG_LOWERED_MAX: {
        StatBar* bar = Record<StatBar>(hdr);
        SetField(bar, &bar->loweredMax, (unsigned)(uintptr_t)p1, LAYER_FADE);
        return 0;
    }
    case UI_CTL_PROGRESS_STAT_MSG_ARROWS: {
        StatBar* bar = Record<StatBar>(hdr);
        // The count travels in a pointer, and the signed cast through intptr_t keeps a negative
        // count, whose arrows run left, intact.
        SetField(bar, &bar->arrows, (int)(intptr_t)p1, LAYER_STAT_TEXT);
        return 0;
    }
    case UI_CTL_PROGRESS_STAT_MSG_SKIN: {
        StatBar* bar = Record<StatBar>(hdr);
        const unsigned skin = (unsigned)(uintptr_t)p1;
        ASSERT_TEXT(skin <= UI_CTL_PROGRESS_STAT_SKINS, "skin <= UI_CTL_PROGRESS_STAT_SKINS");
        // A repeated skin must not get through, since StatChooseSource would start a fade from the
        // current source to itself.
        if (skin != bar->skin) {
            bar->skin = skin;
            StatChooseSource(hdr, bar);
        }
        return 0;
    }
    case UI_CTL_PROGRESS_STAT_MSG_TEAM_COLOR: {
        StatBar* bar = Record<StatBar>(hdr);
        const unsigned colorId = (unsigned)(uintptr_t)p1;
        ASSERT_TEXT(colorId <= UI_COLOR_IDS, "colorId <= COLOR_IDS");
        if (colorId != bar->m_teamColorId) {
            bar->m_teamColorId = colorId;
            StatChooseSource(hdr, bar);
        }
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
