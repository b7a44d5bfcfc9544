// The props' models: built the first time a prop is drawn, animated once a
// frame (with a small spread of rates so that neighbouring props of one model
// do not sway in step), collected for the renderer, and tested by rays.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtexture.h"
#include "engine/map/props/propsint.h"
#include "engine/services/postproc/postproc.h"

namespace {

// Keeps each prop's model in step with the prop and answers ray queries against what was drawn.
// PropsUpdate takes the lists that PropsUpdateVisibility filled, has PropsBuildModel create
// missing models, animates them and hands their renderer models to the caller. The main pass also
// records each prop's range in props->grModels, which PropsIntersectModel reads later, so that
// test is only good for props drawn in the latest main pass. Look and debug settings are applied
// at build and can be applied again on their own.
const uint32_t MODEL_CREATE_PROP_40 = 0x40;
const uint32_t MODEL_FILE_NO_FADE = 0x40;
const unsigned SLOT_BASE = 1, SLOT_LOOK = 2, SLOT_TEXTURE = 3, SLOT_CUBE_MAP = 4, SLOT_RENDER_TARGET = 5;
const uint32_t PROPS_FLAG_IMMEDIATE_MASK = PROPS_FLAG_ALWAYS_VISIBLE | PROPS_FLAG_IMMEDIATE;
const uint32_t PROPS_RENDER_FLAGS = 3;
const unsigned VIS_ID_GROUP = 2;
const unsigned RENDER_TARGET = 3;
// PropsUpdate starts at frameStamp % 7 and moves on one factor a prop: on frame 10 the first prop
// gets 1.05, the next 1.02. A prop that keeps its place in the list passes through all seven in
// seven frames, so neighbours differ from frame to frame but average the same 1.03.
const float RATE_FACTORS[] = {1.0f, 1.04f, 1.01f, 1.05f, 1.02f, 1.06f, 1.03f};
const unsigned RATES = sizeof(RATE_FACTORS) / sizeof(RATE_FACTORS[0]);
static_assert(RATES == 7);
const float SHORTEST_RAY = 0.1f;

FPropsCubeMap s_cubeMaps;

Coord3f C3(const float v[3]) {
    return Coord3f{v[0], v[1], v[2]};
}

// A model animates once a frame, however many passes draw it, and not at all
// while held.
float Step(const PropsProp* prop, int frameStamp, float seconds) {
    // Zero seconds still lets ModelAnimate run and deliver the models. When the reflection and
    // main passes share a stamp, the second one adds no time.
    return prop->held || prop->animationStamp == frameStamp ? 0 : seconds;
}

}  // namespace

void PropsSetCubeMapSource(FPropsCubeMap source) {
    s_cubeMaps = source;
}

// The prop's look: the model file's own texture of slot 2 (or of slot 1 when
// it has none that can be changed) copied afresh, then changed by its variant
// or else its colour.
// The copy comes first so that a new colour does not stack on the last one.
void PropsApplyLook(const Props* props, const PropsProp* prop) {
    // A look chosen before the model exists is not lost, as PropsBuildModel calls this again after
    // creating it.
    if (!prop->model)
        return;
    unsigned slot = SLOT_LOOK;
    HGrTexture texture;
    ModelGetTexture(prop->model, slot, &texture, nullptr);
    if (!texture) {
        slot = SLOT_BASE;
        ModelGetTexture(prop->model, slot, &texture, nullptr);
    }
    if (!texture)
        return;
    ModelRefreshTexture(prop->model, slot);
    // Entry 0 means none for both variant and colour. A variant wins over a colour even when it
    // has no callback, and with neither the fresh copy stays as it is.
    if (prop->variant) {
        const PropsVariantEntry& v = props->variants[prop->variant];
        if (v.callback)
            v.callback(texture, v.key, slot == SLOT_LOOK);
    } else if (prop->color) {
        const PropsColor& c = props->colors[prop->color].color;
        GrTextureAdjustColor(texture, c.brightness, c.contrast, c.hue, c.saturation, c.value);
    }
    // Only one handle is ever held here, since slot 1 is asked for only after slot 2 gave none.
    HandleClose(HandleToRec(texture));
}

unsigned PropsDebugVariant(unsigned visMode, uint32_t flags) {
    switch (visMode) {
    case 0:
        return flags & PROPS_FLAG_NO_MODEL_COLLISION ? 0 : 2;
    case 1:
        return flags & PROPS_FLAG_NO_SIGHT ? 0 : 1;
    case 2:
        // Either flag alone is enough to clear the mark, so a prop shows 3 only if it blocks both.
        return flags & (PROPS_FLAG_NO_MODEL_COLLISION | PROPS_FLAG_NO_SIGHT) ? 0 : 3;
    case 3:
        return 9;
    case 4:
        return 10;
    case 5:
    case 6:
        return 0;
    }
    ASSERT_TEXT(false, "No valid case for switch variable 'props->visMode'");
    return 0;
}

void PropsApplyDebug(const Props* props, const PropsProp* prop) {
    if (props->visMode == PROPS_VIS_MODE_GROUPS)
        ModelSetVisIdGroup(prop->model, VIS_ID_GROUP);
    // Set in every mode, so that leaving a mode also replaces the variant it had set.
    ModelSetVariant(prop->model, PropsDebugVariant(props->visMode, prop->flags));
}

void PropsBuildModel(Props* props, PropsProp* prop) {
    ASSERT_TEXT(prop->modelData, "prop->modelData");
    HGrTexture slots[MODEL_NUM_TEX_BLITIDS] = {};
    if (!prop->textureName.empty())
        slots[SLOT_TEXTURE] = GrTextureCreateFromFile(prop->textureName.c_str(), 0);
    if ((prop->flags & PROPS_FLAG_CUBE_MAP) && s_cubeMaps)
        slots[SLOT_CUBE_MAP] = s_cubeMaps(prop->position);
    if (prop->flags & PROPS_FLAG_RENDER_TARGET) {
        // The target belongs to the post-processing, so the slot gets a duplicate that the closing
        // loop below can release like the other textures.
        if (HGrTexture target = PostProcGetRenderTarget(RENDER_TARGET))
            slots[SLOT_RENDER_TARGET] = HandleFromRec<HGrTexture>(HandleDuplicate(HandleToRec(target)));
    }
    prop->model = ModelCreate(prop->modelData->name.c_str(), C3(prop->position),
                              prop->flags & PROPS_FLAG_MODEL_40 ? MODEL_CREATE_PROP_40 : 0, slots);
    ModelSeqPlayById(prop->model, (uint32_t)prop->sequence[0], (uint32_t)prop->sequence[1]);
    PropsApplyLook(props, prop);
    if (prop->flags & PROPS_FLAG_IMMEDIATE_MASK)
        ModelSetRate(prop->model, INFINITY);
    PropsApplyDebug(props, prop);
    for (HGrTexture texture : slots)
        HandleCloseSafe(HandleToRec(texture));
    PropsModelData* data = prop->modelData;
    // The bounds are measured once per model data, by the first prop built from it. They are
    // stored without this prop's scale, which users such as PropsIntersectBounds multiply in
    // themselves.
    if (!(data->flags & PROPS_MODEL_BOUNDS)) {
        data->flags |= PROPS_MODEL_BOUNDS;
        ModelGetBoundsVector(prop->model, 0, &data->radius, &data->height, &data->depth);
        if (ModelGetFlags(prop->model) & MODEL_FILE_NO_FADE)
            data->flags |= PROPS_MODEL_NO_FADE;
    }
    ModelSetPosition(prop->model, C3(prop->position), C3(prop->forward), C3(prop->up));
    if (prop->scale != 1)
        ModelSetScale(prop->model, prop->scale);
    // The radius needs the bounds read above. Always visible props stay out of the partition
    // because PropsUpdateVisibility appends them to both lists; entered here, they could be listed
    // twice.
    if (!(prop->flags & PROPS_FLAG_ALWAYS_VISIBLE)) {
        prop->radius = PropsScaledRadius(prop->scale, data->radius);
        props->partition.InsertCircle(prop, prop->position, prop->radius);
    }
    ModelSetRenderFlags(prop->model, PROPS_RENDER_FLAGS);
}

void PropsUpdate(Props* props, bool reflection, float seconds, int frameStamp, TArray<HGrModel>* models,
                 TArray<HGrModel>* secondModels) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(models, "models");
    const HGrTexture target = PostProcGetRenderTarget(RENDER_TARGET);
    // Models already built are switched to the new target here, before either pass; those built
    // later fetch it in PropsBuildModel.
    if (target != props->renderTarget) {
        props->renderTarget = target;
        for (PropsProp* prop : props->propArray) {
            if (prop->model && (prop->flags & PROPS_FLAG_RENDER_TARGET))
                ModelSetBlitTexture(prop->model, SLOT_RENDER_TARGET, target);
        }
    }
    if (reflection) {
        for (PropsProp* prop : props->visible[1]) {
            if (!prop->model)
                PropsBuildModel(props, prop);
            ModelAnimate(prop->model, Step(prop, frameStamp, seconds), models, MODEL_ANIMATE_FIXED_LOD);
            prop->animationStamp = frameStamp;
        }
        // Leaving before the stamp and grModels change keeps the last main pass's ranges valid for
        // PropsIntersectModel.
        return;
    }
    // The new stamp disowns every range recorded earlier, just as the list they index is emptied.
    ++props->renderStamp;
    props->grModels.Trunc(0);
    unsigned rate = (unsigned)frameStamp % RATES;
    for (PropsProp* prop : props->visible[0]) {
        if (!prop->model)
            PropsBuildModel(props, prop);
        // Whatever ModelAnimate appends becomes this prop's range: a count going from 12 to 15
        // gives index 12 and count 3. Indices refer to grModels, not to the caller's list, which
        // may already hold other models.
        prop->grIndex = props->grModels.Count();
        ModelAnimate(prop->model, Step(prop, frameStamp, seconds * RATE_FACTORS[rate]), &props->grModels, 0);
        prop->grCount = props->grModels.Count() - prop->grIndex;
        prop->animationStamp = frameStamp;
        prop->renderStamp = props->renderStamp;
        rate = (rate + 1) % RATES;
        // The fade runs on plain seconds, without the rate factor, and in the main pass only.
        PropsUpdateOpacity(props, seconds, prop);
        models->Append(props->grModels.Ptr() + prop->grIndex, prop->grCount);
        if (secondModels && (prop->flags & PROPS_FLAG_RENDER_TARGET))
            secondModels->Append(props->grModels.Ptr() + prop->grIndex, prop->grCount);
    }
}

// Takes the ray's length in distance and replaces it on a hit; a miss leaves it alone. With radius
// 50 at x 1000, a level ray from x 800 of length 1000 enters at 950, so t1 is 0.15 and distance
// becomes 150.
bool PropsIntersectBounds(const Props* props, unsigned index, const float origin[3], const float direction[3],
                          float* distance) {
    const PropsProp* prop = PropsGetProp(props, index);
    if (*distance < SHORTEST_RAY)
        return false;
    const PropsModelData* data = prop->modelData;
    const float circle[3] = {prop->position[0], prop->position[1], prop->scale * data->radius};
    const float span[2] = {direction[0] * *distance, direction[1] * *distance};
    float t1, t2;
    if (!MathIntersectSegmentCircle(circle, origin, span, &t1, &t2))
        return false;
    // Heights grow downward: the cylinder spans from its top (z - height) to its foot (z - depth).
    const float top = prop->position[2] - prop->scale * data->height;
    const float foot = prop->position[2] - prop->scale * data->depth;
    const float z1 = origin[2] + direction[2] * *distance * t1, z2 = origin[2] + direction[2] * *distance * t2;
    // A miss needs both crossings beyond the same end. A ray that enters above the top and leaves
    // below the foot passes through the cylinder and counts as a hit.
    if ((z1 < top && z2 < top) || (z1 > foot && z2 > foot))
        return false;
    *distance = sqrtf(span[0] * span[0] + span[1] * span[1]) * t1;
    return true;
}

bool PropsIntersectModel(const Props* props, unsigned index, const float origin[3], const float direction[3],
                         float* distance) {
    const PropsProp* prop = PropsGetProp(props, index);
    // A prop not drawn in the latest main pass holds a range into a list since refilled, which
    // would name other props' models.
    if (!prop->model || prop->renderStamp != props->renderStamp)
        return false;
    ASSERT_TEXT(prop->grIndex + prop->grCount <= props->grModels.Count(),
                "prop->grIndex + prop->grCount <= props->grModels.Count()");
    bool hit = false;
    // Every model of the prop is tested, even after a hit, with the same distance passed along.
    for (unsigned i = prop->grIndex; i < prop->grIndex + prop->grCount; ++i)
        hit |= GrModelIntersectRay(props->grModels[i], C3(origin), C3(direction), 0.01f, distance, 0);
    return hit;
}

// Tests only props in the main view's list whose models are built. Index and layer are 0 on a miss
// too, and 0 is a valid prop, so callers must go by the return value.
bool PropsIntersectRay(const Props* props, const float origin[3], const float direction[3], float* distance,
                       int* propIndex, unsigned* propLayer) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(propIndex, "propIndex");
    ASSERT_TEXT(propLayer, "propLayer");
    bool hit = false;
    *propIndex = 0;
    *propLayer = 0;
    for (const PropsProp* prop : props->visible[0]) {
        unsigned layer;
        if (prop->model && ModelIntersectRay(prop->model, C3(origin), C3(direction), 0, distance, &layer)) {
            hit = true;
            *propIndex = prop->index;
            *propLayer = layer;
        }
    }
    return hit;
}
