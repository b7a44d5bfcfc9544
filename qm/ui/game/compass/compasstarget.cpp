// The agents on the compass: a dot for each agent in range by group, a ring
// round the selected one, an arrow for the player while the compass is
// locked north-up, and the quest target's sign, turning and pulsing, on the
// rim while it is out of range.
#include <cmath>
#include <cstring>

#include "base/rtl/handle.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "qm/agentview/agentview.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/ui.h"
#include "qm/ui/game/compass/compassint.h"

namespace {

// The layout must match the position, diffuse and one texture coordinate pair asked of
// GrDynasetCreate. The assertion on 24 bytes catches padding or an added field.
struct DotVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(DotVertex) == 24);

const unsigned DOT_FILE = 50465, RING_FILE = 50466, ARROW_FILE = 23867, ARROW_OBSERVER_FILE = 158487;
const unsigned QUEST_FILE = 111829, QUEST_SOUND = 122702;
const unsigned DOT_LAYER = 4, RING_LAYER = 4, ARROW_LAYER = 8, QUEST_LAYER = 8;
const float TWO_PI = 6.28318531f, QUEST_TURN_PER_SECOND = 0.0625f;
// Inside this radius (of the side) the sign fades toward the middle.
const float QUEST_FADE_RADIUS = 0.1015625f;
const float DOT_V = 0.484375f;
const uint32_t RING_COLOUR = 0xFFFFFF00;
// Fixed bounds passed for the dots instead of being computed from the vertices.
const Coord3f BOUND_MIN = {0, 0, 0}, BOUND_MAX = {256, 256, 256};

}  // namespace

// Each entry pairs an agent filter with a dot style: 1 halves the colour, 2 takes the other half
// of the dot texture, 0 is plain. Order matters, because dots go into the buffer group by group.
const CompassGroup COMPASS_GROUP[COMPASS_GROUPS] = {
    {0x00fc0008, 1}, {0x00140900, 1}, {0x00040001, 1}, {0x0001f8d0, 2},
    {0x0001f808, 0}, {0x0005f900, 0}, {0x00000801, 0},
};

// Halves red, green and blue for style 1 and keeps alpha. The mask drops the bit that each channel
// shifts into the next: 0xFF8040FF becomes 0xFF40207F.
uint32_t CompassDotColor(uint32_t colour, unsigned style) {
    if (style != 1)
        return colour;
    return (colour & 0xFF000000) | (colour >> 1 & 0x007F7F7F);
}

CompassTarget* CompassTargetCreate(FrameId frame, const CompassRect& rect) {
    CompassTarget* target = new CompassTarget{};
    target->frame = frame;
    target->rect = rect;
    // No challenge is known to the client yet to start from: the target starts cleared.
    target->questId = -1;
    // An infinite point is the mark for no quest target. RenderQuest tests for it with isfinite.
    target->questPoint = {INFINITY, INFINITY};
    // Without the frame system the models and the dynaset stay null, which the other functions
    // allow for.
    if (!FrameIsInitialized())
        return target;
    target->dots = GrDynasetCreate(GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1), 0);
    target->dotModel = CompassDynasetModel(target->dots, CompassMaterial(DOT_FILE, 0x20, GR_TEXOP_BLEND_ALPHA, 0x1E2, 10));
    const float unit[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    target->ringModel = CompassQuadModel(unit, RING_FILE, 0x20, GR_TEXOP_ADD_ALPHA, 0x99A, 11);
    if (target->ringModel)
        GrModelSetColor(target->ringModel, RING_COLOUR);
    target->questModel = CompassQuadModel(unit, QUEST_FILE, 0x10, GR_TEXOP_BLEND_ALPHA, 0x99A, 11);
    // Not centred on the origin: y runs from -11.5 to 20.5, so the arrow turns about a point 4.5
    // units from the quad's middle.
    const float arrow[4] = {-16, -11.5f, 16, 20.5f};
    // The picture is chosen once, here, and does not follow a later change of observer state.
    target->arrowModel = CompassQuadModel(arrow, MissionCliIsObserver() ? ARROW_OBSERVER_FILE : ARROW_FILE, 0x10,
                                          GR_TEXOP_BLEND_ALPHA, 0x192, 0);
    return target;
}

void CompassTargetDestroy(CompassTarget* target) {
    for (HGrModel m : {target->dotModel, target->ringModel, target->arrowModel, target->questModel})
        if (m)
            GrModelClose(m);
    if (target->dots)
        GrDynasetClose(target->dots);
    delete target;
}

namespace {

// Works out where the quest sign goes, turns and scales it, and takes the effect's frame along. It
// runs last in CompassTargetRender.
void RenderQuest(CompassTarget* target, CompassVec centre, CompassVec d, float seconds) {
    target->questShown = std::isfinite(target->questPoint.x) && std::isfinite(target->questPoint.y);
    if (target->questModel)
        GrModelSetVisible(target->questModel, target->questShown);
    if (!target->questShown)
        return;
    // A sixteenth of a turn each second, so 16 seconds for a full one. The wrap below adds a
    // single turn, enough for any step shorter than that.
    target->spin -= seconds * QUEST_TURN_PER_SECOND * TWO_PI;
    if (target->spin < 0)
        target->spin += TWO_PI;
    CompassVec o = CompassOffset(centre, target->questPoint);
    // The offset expressed in the compass's own axes, so a target straight along d has heading 0.
    const float across = o.x * d.y - o.y * d.x, along = o.x * d.x + o.y * d.y;
    const float heading = std::atan2(across, along);
    const float r = std::sqrt(o.x * o.x + o.y * o.y);
    float angle, size, textureU;
    uint32_t colour = 0xFFFFFFFF;
    if (r * r <= COMPASS_RADIUS_SQ) {
        textureU = 0;
        // Near the middle the sign fades, so that it does not cover the centre: r = 0.05 gives
        // alpha 125.
        const unsigned alpha = r > QUEST_FADE_RADIUS ? 255 : (unsigned)std::floor(r * 255 / QUEST_FADE_RADIUS);
        colour = alpha << 24 | 0xFFFFFF;
        angle = heading + target->spin;
        // Eight pulses for each turn of spin, one every two seconds, between 0.8 and 1.2 of the
        // normal size.
        size = std::sin(8 * target->spin) * 0.2f + 1.0f;
    } else {
        textureU = 0.5f;
        // Pulled back along its own direction onto the rim. r cannot be 0 here, because its square
        // exceeds COMPASS_RADIUS_SQ. The sign then points along the heading without spinning and
        // pulses between 1.4 and 1.6.
        o = {o.x * COMPASS_RADIUS / r, o.y * COMPASS_RADIUS / r};
        angle = heading;
        size = std::sin(12 * target->spin) * 0.1f + 1.5f;
    }
    const CompassRect& rc = target->rect;
    const float s = CompassSide(rc);
    target->questAt = {(d.y * o.x - d.x * o.y + 0.5f) * s, (d.x * o.x + d.y * o.y + 0.5f) * s + rc.y0};
    if (target->questModel) {
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, {target->questAt.x, target->questAt.y, 0});
        GrTransformRotate(GR_TRANSFORM_WORLD, angle, {0, 0, -1});
        // On a compass of side 256 a size of 1 makes the sign 16 units wide.
        GrTransformScaleUniform(GR_TRANSFORM_WORLD, size * 16 * s / 256);
        GrModelSetWorldTransform(target->questModel, 0);
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        // The texture holds two pictures side by side: textureU 0 shows the one for a target in
        // range and 0.5 the one for the rim.
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, {textureU, 0, 0});
        GrTransformScale(GR_TRANSFORM_TEXTURE, {0.5f, 0.5f, 1});
        GrModelSetTextureTransform(target->questModel, 0);
        GrModelSetColor(target->questModel, colour);
    }
    // FrameMoveTo is given a corner, so half the effect's size is taken off to keep it centred on
    // the sign.
    const float half = COMPASS_QUEST_EFFECT_SIZE / 2;
    if (const FrameId effect = target->frame ? FrameGetChild(target->frame, COMPASS_QUEST_EFFECT_CHILD) : 0)
        FrameMoveTo(effect, {target->questAt.x - half, target->questAt.y - half});
}

// Does nothing when there is no parent frame or no effect running.
void DestroyEffect(CompassTarget* target) {
    if (const FrameId effect = target->frame ? FrameGetChild(target->frame, COMPASS_QUEST_EFFECT_CHILD) : 0)
        FrameDestroy(effect);
}

}  // namespace

// Takes a new target. The sign is placed at the next render, while the effect and its sound start
// now if they are asked for and there is a frame.
void CompassTargetSet(CompassTarget* target, int32_t id, CompassVec point, bool withEffect) {
    target->questId = id;
    target->questPoint = point;
    if (target->questModel)
        GrModelSetVisible(target->questModel, true);
    if (!withEffect || !target->frame)
        return;
    // Every effect uses the same child id, so one still running has to go before the next is
    // created.
    DestroyEffect(target);
    // Static because its address, not its value, is the creation parameter that the effect's proc
    // reads.
    static const float size = COMPASS_QUEST_EFFECT_SIZE;
    if (const FrameId effect = FrameCreate(target->frame, 0, COMPASS_QUEST_EFFECT_CHILD, CompassQuestEffectProc,
                                           (uintptr_t)&size)) {
        FrameSetDepthLayer(effect, 1);
        FrameSetSize(effect, {size, size});
    }
    UiPlaySound(UiArtPath(QUEST_SOUND).path, false);
}

// Forgets the point but not questId, so CompassTargetGetId still returns the last id set.
void CompassTargetClear(CompassTarget* target) {
    target->questPoint = {INFINITY, INFINITY};
    if (target->questModel)
        GrModelSetVisible(target->questModel, false);
    DestroyEffect(target);
}

int32_t CompassTargetGetId(const CompassTarget* target) {
    return target->questId;
}

void CompassTargetRender(CompassTarget* target, CompassVec centre, CompassVec d, CompassVec camera, float seconds) {
    const AgentId focus = AvGetFocusAgent();
    // An observer has the followed agent ringed, a player the current selection.
    target->selected = MissionCliIsObserver() ? focus : AvSelectGetEffective();
    target->ringShown = false;
    const bool locked = CompassIsLocked();
    const CompassRect& r = target->rect;
    const float s = CompassSide(r), e = s * 6 / 256;
    // agents, positions and styles are parallel arrays rebuilt on each render. An agent must be
    // added to all three or to none.
    target->agents.Clear();
    target->positions.Clear();
    TArray<unsigned> styles;
    for (const CompassGroup& group : COMPASS_GROUP) {
        target->found.Clear();
        AvForEachAgent(group.filter, &target->found);
        for (AgentId agent : target->found) {
            float x, y;
            // While the compass is locked the focus agent gets no dot, since the arrow below
            // stands for it. Agents without a position or out of range are dropped as well.
            if ((locked && agent == focus) || !AgentGetPosition(&x, &y, agent) || !CompassInRange(centre, {x, y}, COMPASS_RADIUS))
                continue;
            *target->agents.Add() = agent;
            *target->positions.Add() = CompassToFrame(r, centre, d, {x, y}, 0);
            *styles.Add() = group.style;
        }
    }
    const unsigned count = target->agents.Count();
    // Locked only when there are dots to write. A null v then skips the vertices and indices and
    // hides the model further down.
    DotVertex* v = target->dots && count ? (DotVertex*)GrDynasetLockVertices(target->dots, count * 4) : nullptr;
    for (unsigned i = 0; v && i < count; ++i) {
        const CompassVec p = target->positions[i];
        // Style 2 takes its picture from the right half of the texture, the others from the left.
        const float o = styles[i] == 2 ? 0.5f : 0;
        const uint32_t c = CompassDotColor(AvGetAgentColor(target->agents[i], 0), styles[i]);
        v[4 * i + 0] = {p.x - e, p.y + e, 0, c, o, 0};
        v[4 * i + 1] = {p.x + e, p.y + e, 0, c, o + 0.5f, 0};
        v[4 * i + 2] = {p.x - e, p.y - e, 0, c, o, DOT_V};
        v[4 * i + 3] = {p.x + e, p.y - e, 0, c, o + 0.5f, DOT_V};
        // The ring is placed only on an agent that has a dot in this frame. If the selected one is
        // out of range, ringShown stays false and the ring is hidden.
        if (target->agents[i] == target->selected && target->ringModel) {
            // The ring is one and a half times as wide as the dot: 18 against 12 on a compass of
            // side 256.
            CompassPlace(target->ringModel, p.x, p.y, e * 3);
            GrTransformIdentity(GR_TRANSFORM_TEXTURE);
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, {o, 0, 0});
            GrTransformScale(GR_TRANSFORM_TEXTURE, {0.5f, 0.5f, 1});
            GrModelSetTextureTransform(target->ringModel, 0);
            target->ringShown = true;
        }
    }
    if (v) {
        GrDynasetUnlockVertices(target->dots, BOUND_MIN, BOUND_MAX);
        uint16_t* index = GrDynasetLockIndices(target->dots, count * 6);
        for (unsigned i = 0; i < count; ++i) {
            const uint16_t b = (uint16_t)(4 * i);
            // Two triangles that share the edge b + 1, b + 2 and wind the same way. The second dot
            // gets 4, 5, 6 and 6, 5, 7.
            const uint16_t quad[6] = {b, (uint16_t)(b + 1), (uint16_t)(b + 2), (uint16_t)(b + 2), (uint16_t)(b + 1),
                                      (uint16_t)(b + 3)};
            memcpy(index + 6 * i, quad, sizeof quad);
        }
        GrDynasetUnlockIndices(target->dots);
    }
    if (target->dots)
        CompassDynasetShow(target->dots, target->dotModel, v != nullptr);
    if (target->ringModel)
        GrModelSetVisible(target->ringModel, target->ringShown);
    // The player as an arrow turned by the camera while the compass stays north-up.
    target->arrowShown = false;
    float fx, fy;
    if (locked && focus && AgentGetPosition(&fx, &fy, focus)) {
        const CompassVec p = CompassToFrame(r, centre, d, {fx, fy}, 0);
        if (target->arrowModel) {
            GrTransformIdentity(GR_TRANSFORM_WORLD);
            GrTransformTranslate(GR_TRANSFORM_WORLD, {p.x, p.y, 0});
            // Turns the arrow by the camera's direction. For camera = (0, 1) this is the identity,
            // so the arrow keeps the way it was built.
            const float r0[4] = {camera.y, camera.x, 0, 0}, r1[4] = {-camera.x, camera.y, 0, 0}, r2[4] = {0, 0, 1, 0};
            GrTransformMultiply(GR_TRANSFORM_WORLD, r0, r1, r2);
            // On a compass of side 256 the quad's 32 units are drawn 19.2 wide.
            GrTransformScaleUniform(GR_TRANSFORM_WORLD, s * 0.6f / 256);
            GrModelSetWorldTransform(target->arrowModel, 0);
        }
        // Set even without a model, so the flag tells whether the arrow is due, not whether it
        // could be drawn.
        target->arrowShown = true;
    }
    if (target->arrowModel)
        GrModelSetVisible(target->arrowModel, target->arrowShown);
    RenderQuest(target, centre, d, seconds);
}

// Hands over every model that exists, hidden or not. What is seen is settled by the visibility
// that CompassTargetRender, Set and Clear give them.
void CompassTargetAddModels(CompassTarget* target, FrameId frame) {
    if (target->dotModel)
        FrameAddModels(frame, 1, &target->dotModel, DOT_LAYER);
    if (target->ringModel)
        FrameAddModels(frame, 1, &target->ringModel, RING_LAYER);
    if (target->arrowModel)
        FrameAddModels(frame, 1, &target->arrowModel, ARROW_LAYER);
    if (target->questModel)
        FrameAddModels(frame, 1, &target->questModel, QUEST_LAYER);
}
