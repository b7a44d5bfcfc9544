/*
 * Keeps a ground shadow for each character, either a disc sized from the model's bounds or a
 * rectangle showing the model rendered into a texture. AvShadowInit reads the light and builds the
 * texture groups, and AvShadowCreate picks the kind by the model's size and the free textures.
 * AvShadowUpdate works out the fade first, then animates, measures and renders a shadow that holds
 * a texture, through one work list all shadows share. When a shadow changes kind, m_reset asks for
 * its size to be taken afresh.
 */
#include "qm/agentview/avshadow.h"

#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grdevice.h"
#include "engine/map/map.h"
#include "qm/agentview/avshadowint.h"
#include "qm/pref/pref.h"

namespace {

// Shared with the texture group code through AvShadowGet. The quality in it survives
// AvShadowDestroy, so the next AvShadowInit builds its groups by it.
AvShadowState s_state;

const unsigned BLOB_FILE = 9087;
const uint32_t BLOB_TEXTURE_FLAGS = 32;
// The frame is darkened by the texture in the shadow's colour.
const uint32_t OVERLAY_LAYER = MAP_OVERLAY_LAYER_TEXOP | MAP_OVERLAY_LAYER_COLORED;
// The lower bound also keeps the sine away from zero, so cotE runs only from about 1.19 at 40
// degrees down to 0.09 at 85.
const float ELEVATION_MIN = 0.69813174f, ELEVATION_MAX = 1.4835298f;  // 40 and 85 degrees
const uint32_t ANIMATE_FLAGS = MODEL_ANIMATE_FIXED_LOD | MODEL_ANIMATE_HIDE_CLOUDS;
// Spare room added when a shadow grows, so small movements don't resize the overlay each frame: a
// reach of 50 gives an extent of 60, which holds until the reach passes 60.
const float GROWTH = 10;
const float BLOB_SHARE = 0.75f;
const float DARKNESS_MAX = 0.75f;
const int SHADOW_PREF_HIGHEST = 4;
const float LUMINANCE[3] = {0.212671f, 0.71516f, 0.072169f};
const unsigned LIGHT_SUN = 0, LIGHT_ZONE = 1;
// Places in the array that MapGetShadowInfo fills. Darkness, intensity and elevation arrive as the
// bits of a float and need MathBitsFloat.
const unsigned LIGHT_SHADOW_COLOR = 0, LIGHT_DARKNESS = 1, LIGHT_COLOR = 2, LIGHT_INTENSITY = 3,
               LIGHT_ELEVATION = 4;

uint8_t Channel(uint32_t color, unsigned shift) {
    return (uint8_t)(color >> shift);
}

// The overlay's colour: how much the shadow takes from the ground (the
// frame's light), all of it faded by v.
uint32_t ShadowColor(float v) {
    uint32_t color = 0xFF000000;
    for (unsigned shift : {16u, 8u, 0u}) {
        // With darkness 0.5, a channel of 100 and v 1 this gives 255 - 50 = 205; v 0.2 makes it
        // 41. The clamp comes before the shift, so a channel can't spill into its neighbour when
        // darkness is negative.
        const float c = std::clamp(v * (255 - s_state.darkness * Channel(s_state.shadowColor, shift)), 0.0f, 255.0f);
        color |= MathRoundToUnsigned(c) << shift;
    }
    return color;
}

// By the distance from the camera and the running fade; the overlay takes
// the colour. A faded shadow stays as faded as its opacity once the fade ends.
float Visibility(CShadow* sh, float seconds, float distance) {
    float v = 1;
    if (distance > AV_SHADOW_FADE_START) {
        const float far = AvShadowDistanceLimit();
        // With the limit at 1500, a distance of 1250 gives 250 / 500 = 0.5. The limit is at least
        // 1500, so the divisor can't be zero.
        v = std::max((far - distance) / (far - AV_SHADOW_FADE_START), 0.0f);
    }
    if (sh->m_fadeRate != 0) {
        // A positive rate fades out and a negative one fades in. At rate 4 an update of 0.1
        // seconds moves the opacity by 0.4.
        sh->m_opacity = std::clamp(sh->m_opacity - sh->m_fadeRate * seconds, 0.0f, 1.0f);
        if (sh->m_opacity == 0 || sh->m_opacity == 1) {
            sh->m_fadeRate = 0;
            // AvShadowFinishTransition waits for this flag to drop before it swaps the textures.
            sh->m_inProximityTransition = false;
        }
    }
    // The stronger of the two fades wins; they aren't multiplied.
    v = std::min(v, sh->m_opacity);
    if (sh->m_overlay)
        MapOverlaySetColor(sh->m_overlay, ShadowColor(v));
    return v;
}

void Place(const CShadow* sh, uint32_t plane) {
    if (!sh->m_overlay)
        return;
    const float offset[2] = {0, 1};
    MapOverlaySetPlacement(sh->m_overlay, {sh->m_position.x, sh->m_position.y, plane, nullptr}, offset);
}

void MakeBlob(CShadow* sh, HModel model) {
    float x, y, z;
    ModelGetBoundsVector(model, 1, &x, &y, &z);
    const float radius = std::min(BLOB_SHARE * ModelGetScale(model) * x, AV_SHADOW_MAX_RADIUS);
    if (sh->m_overlay) {
        // An overlay that exists keeps its old radius when the model's bounds give none.
        if (radius > 0)
            MapOverlaySetRadius(sh->m_overlay, radius);
    } else if (s_state.blob) {
        sh->m_overlay = MapOverlayCreateRadius(radius, 1, &s_state.blob, &OVERLAY_LAYER);
    }
}

// From the animated models: the area grows at once, and shrinks back only
// after AV_SHADOW_SHRINK_UPDATES updates without growth.
void UpdateExtent(CShadow* sh) {
    // Holds what the last Animate call left, so it must have run for this same model just before.
    TArray<HGrModel>& work = s_state.work;
    if (!work.Count())
        return;
    float r = 0, range[2];
    GrModelsGetExtent(work.Count(), work.Ptr(), sh->m_position, &r, range);
    r = std::min(r, AV_SHADOW_MAX_RADIUS);
    const float h = std::min(sh->m_position.z - range[0], AV_SHADOW_MAX_HEIGHT);
    if (sh->m_reset) {
        // Zeroing both makes any positive reach or height count as growth, so a new size is set at
        // once.
        sh->m_extent = sh->m_height = 0;
        sh->m_reset = false;
    }
    bool grew = false;
    if (r > sh->m_extent) {
        sh->m_extent = r + GROWTH;
        grew = true;
    }
    if (h > sh->m_height) {
        sh->m_height = h + GROWTH;
        grew = true;
    }
    if (!grew) {
        sh->m_largestExtent = std::max(sh->m_largestExtent, r);
        sh->m_largestHeight = std::max(sh->m_largestHeight, h);
        if (++sh->m_updates < AV_SHADOW_SHRINK_UPDATES)
            return;
        // Takes the largest reach seen in the quiet spell, without the spare room: extent 60 with
        // a largest reach of 40 shrinks to 40, and a later reach of 41 grows it to 51.
        sh->m_extent = sh->m_largestExtent;
        sh->m_height = sh->m_largestHeight;
    }
    sh->m_largestExtent = sh->m_largestHeight = 0;
    sh->m_updates = 0;
    // Stretched away from the sun.
    const float e = sh->m_extent;
    // The shadow lengthens along the rectangle's x by height times cotangent. Extent 60 and height
    // 80 with the sun at 45 degrees give {-60, -60, 140, 60}.
    const float rect[4] = {-e, -e, e + sh->m_height * s_state.cotE, e};
    if (MathRectIsEmpty(rect))
        return;
    if (sh->m_overlay) {
        MapOverlaySetRect(sh->m_overlay, rect);
    } else {
        // A shadow that had no overlay when it was given its texture picks it up here.
        const HGrTexture texture = AvShadowTexture(sh->m_textureIndex);
        sh->m_overlay = MapOverlayCreateRect(rect, 1, &texture, &OVERLAY_LAYER);
    }
}

void Animate(HModel model, float seconds) {
    s_state.work.Trunc(0);
    ModelAnimate(model, seconds, &s_state.work, ANIMATE_FLAGS);
}

}  // namespace

float AvShadowDistanceLimit() {
    return PrefGetEnum(PREF_ENUM_SHADOW_QUALITY) == SHADOW_PREF_HIGHEST ? AV_SHADOW_DISTANCE_HIGH : SHADOW_DISTANCE_MAX;
}

AvShadowState& AvShadowGet() {
    return s_state;
}

CShadow::~CShadow() {
    if (m_overlay)
        HandleClose(HandleToRec(m_overlay));
    // Must come before the object goes, or the group would lose the texture for good. Shadows that
    // outlived AvShadowDestroy hold -1 and skip this, as their group is closed.
    if (m_textureIndex >= 0)
        AvShadowReturnIndex(this);
    TArray<CShadow*>& transition = s_state.s_transitionArray;
    for (unsigned i = 0; i < transition.Count(); ++i) {
        // Stepping back after the removal lets the loop look at the entry that moved into this
        // place; at 0 the unsigned index wraps and the increment brings it back.
        if (transition[i] == this)
            transition.RemoveAt(i--);
    }
}

CShadow* AvShadowFromHandle(HShadow shadow) {
    CShadow* sh = static_cast<CShadow*>(HandleGetObject(HandleToRec(shadow), 0));
    ASSERT(sh);
    return sh;
}

bool AvShadowGroupsPossible() {
    return GrDeviceExists() && ((uint32_t)GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & CAPS_RENDER_TARGETS);
}

void AvShadowReadLight() {
    // Less is taken from the ground in bright light and in a bright shadow colour.
    uint32_t light[MAP_SHADOW_INFO_VALUES];
    MapGetShadowInfo(LIGHT_SUN, light);
    const uint32_t lightColor = light[LIGHT_COLOR];
    const float luminance = (LUMINANCE[0] * Channel(lightColor, 16) + LUMINANCE[1] * Channel(lightColor, 8) +
                             LUMINANCE[2] * Channel(lightColor, 0)) *
                            MathBitsFloat(light[LIGHT_INTENSITY]);
    // A grey light of 128 at intensity 1 has luminance 128, so with a map darkness of 0.1 the
    // result is 1 - 0.5 + 0.1 = 0.6. Only the upper end is capped.
    s_state.darkness = std::min(1 - luminance / 255 + MathBitsFloat(light[LIGHT_DARKNESS]), DARKNESS_MAX);
    s_state.shadowColor = light[LIGHT_SHADOW_COLOR];
}

void AvShadowInit() {
    AvShadowReadLight();
    uint32_t light[MAP_SHADOW_INFO_VALUES];
    MapGetShadowInfo(LIGHT_ZONE, light);
    s_state.elevation = std::clamp(MathBitsFloat(light[LIGHT_ELEVATION]), ELEVATION_MIN, ELEVATION_MAX);
    s_state.sinE = std::sin(s_state.elevation);
    s_state.cosE = std::cos(s_state.elevation);
    s_state.cotE = s_state.cosE / s_state.sinE;
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(BLOB_FILE, path, FILE_PSEUDO_PATH_CHARS);
    s_state.blob = GrTextureCreateFromFile(path, BLOB_TEXTURE_FLAGS);
    // The table and its row count must be in place before AvShadowBuildGroups, which reads both.
    s_state.table = AvShadowTable(s_state.quality, &s_state.rows);
    s_state.initialised = true;
    if (!AvShadowGroupsPossible())
        return;
    if (s_state.rows)
        AvShadowRenderOpen();
    AvShadowBuildGroups();
}

void AvShadowDestroy() {
    AvShadowCancelTransition();
    AvShadowCloseGroups();
    AvShadowRenderClose();
    // Shadows that outlive the world keep no texture of it.
    for (CShadow* sh = s_state.projectable.Head(); sh; sh = s_state.projectable.Next(sh))
        sh->m_group = sh->m_textureIndex = sh->m_targetGroup = -1;
    HandleCloseSafe(HandleToRec(s_state.blob));
    s_state.blob = nullptr;
    s_state.work.Clear();
    s_state.sorted.Clear();
    s_state.s_transitionArray.Clear();
    s_state.initialised = false;
}

unsigned AvShadowGetQuality() {
    return s_state.quality;
}

void AvShadowSetQuality(unsigned quality) {
    if (quality >= AV_SHADOW_QUALITIES)
        ASSERT_TEXT(false, "No valid case for switch variable 'value'");
    if (quality == s_state.quality)
        return;
    s_state.quality = quality;
    const bool possible = s_state.initialised && AvShadowGroupsPossible();
    // Qualities 0 and 1 share the null table, so a change between them leaves through the
    // comparison below with nothing rebuilt.
    const AvShadowGroupRow* old = s_state.table;
    s_state.table = AvShadowTable(quality, &s_state.rows);
    if (!s_state.rows)
        AvShadowRenderClose();
    else if (possible)
        AvShadowRenderOpen();
    if (s_state.table == old || !possible)
        return;
    for (CShadow* sh = s_state.projectable.Head(); sh; sh = s_state.projectable.Next(sh)) {
        if (sh->m_group < 0)
            continue;
        // The textures go back while the old groups still stand, since AvShadowReturnIndex checks
        // against them. The shadow shows the disc until a proximity pass gives it a texture of the
        // new groups.
        AvShadowReturnIndex(sh);
        sh->m_group = -1;
        sh->m_reset = true;
        if (sh->m_overlay && s_state.blob)
            MapOverlaySetLayerTexture(sh->m_overlay, 0, s_state.blob);
    }
    AvShadowCancelTransition();
    AvShadowCloseGroups();
    AvShadowBuildGroups();
}

HShadow AvShadowCreate(HModel model, Coord3f position, bool priority) {
    ASSERT(model);
    CShadow* sh = new CShadow;
    sh->m_position = position;
    sh->m_priority = priority;
    float x, y, z;
    ModelGetBoundsVector(model, 0, &x, &y, &z);
    const float scale = ModelGetScale(model);
    // A model too large for a shadow texture isn't linked into the projectable list, so the
    // proximity pass passes it over and it stays a disc for life.
    if (scale * x < AV_SHADOW_MAX_RADIUS && scale * (y - z) < AV_SHADOW_MAX_HEIGHT) {
        int index;
        const int group = AvShadowTakeFree(&index);
        if (group >= 0) {
            sh->m_group = group;
            sh->m_textureIndex = index;
        }
        s_state.projectable.Link(sh);
    }
    if (sh->m_textureIndex < 0) {
        MakeBlob(sh, model);
    } else {
        // Zero seconds gives the pose to measure without moving the animation on.
        Animate(model, 0);
        UpdateExtent(sh);
    }
    const HShadow shadow = HandleFromRec<HShadow>(HandleCreate(sh, "HShadow", 0, nullptr, nullptr));
    // Runs after the shadow is linked, so that a projectable one takes part in the sort and comes
    // first.
    if (priority)
        AvShadowAssignNow(position);
    return shadow;
}

bool AvShadowUpdate(HShadow shadow, HModel model, Coord3f position, uint32_t plane, float seconds, float speed,
                    float distance, bool* animated) {
    CShadow* sh = AvShadowFromHandle(shadow);
    sh->m_position = position;
    if (animated)
        *animated = false;
    // Comes before every return, so a texture swap's fade runs on even for a shadow too far away
    // to be seen. A pending m_reset waits until the shadow shows again.
    if (Visibility(sh, seconds, distance) == 0)
        return false;
    if (sh->m_textureIndex < 0) {
        if (sh->m_reset) {
            // Gives the overlay its disc size back after the shadow has lost its texture.
            MakeBlob(sh, model);
            sh->m_reset = false;
        }
        Place(sh, plane);
        return true;
    }
    Place(sh, plane);
    Animate(model, seconds * speed);
    UpdateExtent(sh);
    if (sh->m_overlay)
        AvShadowRender(sh);
    if (animated)
        *animated = true;
    return true;
}

void AvShadowFade(HShadow shadow, float seconds) {
    CShadow* sh = AvShadowFromHandle(shadow);
    sh->m_opacity = 1;
    // Two seconds give a rate of 0.5, so Visibility takes 0.05 off in an update of 0.1 seconds.
    sh->m_fadeRate = seconds != 0 ? 1 / seconds : 0;
}
