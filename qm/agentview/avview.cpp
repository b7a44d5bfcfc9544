/*
 * Keeps what the views of agents have in common: position, facing, model, labels, selection mark,
 * picking and floating text. Update pulls the agent's state each frame, turns the heading towards
 * it, finds the ground, then orients and places the model, in that order because each step uses
 * the one before. z grows downward here, so up vectors have a negative z and a view's top is its
 * position less its height. m_flags is shared by these parts: bits that labels depend on go
 * through SetFlag, which tells the interface of a change, while purely internal ones are written
 * directly.
 */
#include "qm/agentview/avview.h"

#include <cmath>
#include <limits>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/frame/frame.h"
#include "engine/gr/grmodel.h"
#include "engine/map/map.h"
#include "engine/map/mapoverlay.h"
#include "engine/text/text.h"
#include "qm/agentview/avint.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avmsg.h"
#include "qm/agentview/avselect.h"
#include "qm/agentview/avutil.h"
#include "qm/const/constskill.h"

namespace {

const float ONE_DEGREE = 0.017453292f;
const float TURN_RATE = 6.3661976f;  // per second, times the angle left
const float TURN_RATE_MIN = 5;
// A skill's number floats in the skills' style, or in its own when the player chose it.
const uint32_t FLOATING_SKILL_KIND = 7, FLOATING_SKILL_STYLE = 1, FLOATING_SKILL_STYLE_OWN = 2;
// With one of these set, a label shows whether or not the agent is near and whether or not it is
// available.
const uint32_t LABEL_FLAGS = AV_FLAG_HOVER | AV_FLAG_TARGET | AV_FLAG_MANUAL | AV_FLAG_AUTO | AV_FLAG_FILTER_A;
static_assert(LABEL_FLAGS == 0x598);

void Broadcast(unsigned msg, uint32_t agent) {
    // The id travels as the value of the pointer, with a size of 0, so a receiver must not
    // dereference it.
    FrameBroadcast(msg, (void*)(uintptr_t)agent, 0);
}

}  // namespace

// The order decides: suspension hides the label whatever else is set, then an explicit reason
// shows it in full, and only without one do nearness and the filter give the ambient label.
AvLabelState AvGetLabelState(uint32_t flags) {
    if (flags & AV_FLAG_SUSPENDED)
        return {false, false};
    if (flags & LABEL_FLAGS)
        return {true, false};
    const bool ambient = !(flags & AV_FLAG_UNAVAILABLE) && (flags & AV_FLAG_NEAR) && (flags & AV_FLAG_FILTER_B);
    return {ambient, ambient};
}

int AvGetLabelPriority(uint32_t flags) {
    // The target bit is tested first, so an agent that is both the target and chosen by hand gets
    // -4.
    return flags & AV_FLAG_TARGET ? -4 : flags & AV_FLAG_MANUAL ? -5 : -6;
}

AgentView::AgentView(AgentId agent, uint32_t viewType)
    : m_partition{{}, this}, m_agentId(agent), m_groundKey{INF, INF, 0xFFFFFFFF, 0xFFFFFFFF}, m_type(viewType) {
    if (agent) {
        AgentPoint point = {0, 0, 0, 0};
        AgentGetPoint(&point, agent);
        m_position = {point.x, point.y, 0};
        m_plane = point.plane;
        float velocity[2] = {0, 0};
        AgentGetVelocity(velocity, agent);
        m_velocity = {velocity[0], velocity[1], 0};
        float dir[2] = {0, 0};
        AgentGetDirection(dir, agent);
        if (dir[0] == 0 && dir[1] == 0)
            dir[0] = 1;
        m_dir[0] = dir[0];
        m_dir[1] = dir[1];
        m_heading = std::atan2(dir[1], dir[0]);
        m_forward = {dir[0], dir[1], 0};
    }
    if (!ManagerIsActive())
        m_flags |= AV_FLAG_SUSPENDED;
}

AgentView::~AgentView() {
    ASSERT_TEXT(!m_selectLink.IsLinked(), "!m_selectLink.IsLinked()");
    if (m_model)
        HandleClose(HandleToRec(m_model));
    CloseSelectOverlay();
    // Whoever shows the label learns of its end only by this message, so it has to go out before
    // the view is gone.
    if (IsLabelShown())
        Broadcast(AV_MSG_LABEL_HIDDEN, m_agentId);
    m_managerLink.Unlink();
    m_links.UnlinkAll();
}

void AgentView::GetSelectStyle(bool, AvSelectStyle* style) {
    *style = {0, 2};
}

void AgentView::GetLabels(AvLabel* primary, AvLabel* secondary) {
    // Either pointer may be null. The empty primary text left here makes RefreshLabels send no
    // shown or updated message for a view that does not override this.
    if (primary)
        *primary = {};
    if (secondary)
        *secondary = {};
}

// ---------------------------------------------------------------------------
// The model on the ground.

void AgentView::SetModel(HModel model) {
    if (m_model)
        HandleClose(HandleToRec(m_model));
    // The view holds a duplicate of its own, so the caller still has to close the handle it
    // passed.
    m_model = model ? HandleFromRec<HModel>(HandleDuplicate(HandleToRec(model))) : nullptr;
    if (!m_model)
        return;
    float x = 0, y = 0, z = 0;
    ModelGetBoundsVector(m_model, 1, &x, &y, &z);
    // The radius is set before the ground is asked for, because QueryGround derives the size of
    // its sample from it.
    m_radius = x * m_scale;
    m_height = (y - z) * m_scale;
    m_position.z = QueryGround({m_position.x, m_position.y, m_plane, 0}, nullptr);
    PlaceModel();
    // ApplyDistanceFade passes on changes alone, so a new model has to be given the present
    // opacity here or it would stay opaque until the level next changed.
    if (m_opacity != 255)
        ModelSetOpacity(m_model, m_opacity);
}

void AgentView::ReleaseModel() {
    ASSERT_TEXT(m_model, "m_model");
    // The manager takes over the handle and closes it later; clearing the member keeps the
    // destructor from closing it as well.
    ManagerDeferClose(m_model);
    m_model = nullptr;
}

void AgentView::SetScale(float scale, bool applyToModel) {
    if (scale == 0)
        scale = 1;
    // Scales come from the servers: one the model system cannot take is refused.
    if (!(scale > 0 && scale < AV_SCALE_LIMIT)) {
        AvLogPrintf(LOG_ERROR, "AgentView: refused scale %g of agent %u", (double)scale, m_agentId);
        return;
    }
    // Radius and height already contain the old scale, so they change by the ratio: going from 2
    // to 3 turns a radius of 20 into 30.
    const float ratio = scale / m_scale;
    m_radius *= ratio;
    m_height *= ratio;
    m_scale = scale;
    if (applyToModel && m_model)
        ModelSetScale(m_model, scale);
}

void AgentView::SetTranslucent(bool on) {
    m_flags = on ? m_flags | AV_FLAG_TRANSLUCENT : m_flags & ~AV_FLAG_TRANSLUCENT;
}

void AgentView::SetAlignToGround(bool on) {
    if (on == ((m_flags & AV_FLAG_ALIGN_GROUND) != 0))
        return;
    m_flags = on ? m_flags | AV_FLAG_ALIGN_GROUND : m_flags & ~AV_FLAG_ALIGN_GROUND;
    Coord3f normal;
    // The normal must be fetched before the orientation is computed; at an unchanged point it
    // normally comes from the cache. The vectors are brought up to date even without a model.
    QueryGround({m_position.x, m_position.y, m_plane, 0}, &normal);
    ComputeOrientation(normal);
    if (m_model)
        PlaceModel();
}

// Answers from the last successful query while the point is the same. When the map has no
// altitude, the old height, normal and key all stay, so the view keeps its level instead of
// dropping to 0.
float AgentView::QueryGround(const AgentPoint& point, Coord3f* normal) {
    const bool same = point.x == m_groundKey.x && point.y == m_groundKey.y && point.plane == m_groundKey.plane;
    // Off plane 0 a failure elsewhere also makes the cached point stale, so the map is asked again
    // even when the point matches the key.
    if (!same || (point.plane != 0 && (m_flags & AV_FLAG_NO_GROUND))) {
        float altitude = 0, n[3] = {0, 0, -1};
        if (MapQueryAltitude({point.x, point.y, point.plane}, m_radius * 0.25f, &altitude, n)) {
            m_groundKey = point;
            m_flags &= ~AV_FLAG_NO_GROUND;
            m_groundNormal = {n[0], n[1], n[2]};
            // One unit less is one unit higher, which keeps the model just above the ground.
            m_groundZ = altitude - 1;
        } else {
            m_flags |= AV_FLAG_NO_GROUND;
        }
    }
    if (normal)
        *normal = m_groundNormal;
    return m_groundZ;
}

// Turns the view towards the agent's direction and tells whether it had to turn. The exact
// comparison below ends the turn, which works because the last step copies the direction instead
// of recomputing it from the angle.
bool AgentView::TurnStep(float seconds) {
    float dir[2] = {m_dir[0], m_dir[1]};
    AgentGetDirection(dir, m_agentId);
    if (dir[0] == 0 && dir[1] == 0)
        dir[0] = 1;
    if (dir[0] == m_dir[0] && dir[1] == m_dir[1]) {
        m_flags &= ~(AV_FLAG_TURN_POS | AV_FLAG_TURN_NEG);
        return false;
    }
    const float target = std::atan2(dir[1], dir[0]);
    float d = target - m_heading;
    // Takes the shorter way round: from heading 3 to target -3 the difference of -6 becomes about
    // 0.28, a small turn across pi.
    AngleWrap(&d);
    if (d > -ONE_DEGREE && d < ONE_DEGREE) {
        m_dir[0] = dir[0];
        m_dir[1] = dir[1];
        m_heading = target;
    } else {
        // The turn slows as it closes in, down to the minimum. With 1.5 radians left the rate is
        // about 9.5; with 0.5 left it would be 3.2 and is raised to 5, so a frame of 0.02 seconds
        // turns 0.1.
        float rate = d * TURN_RATE;
        if (std::fabs(rate) < TURN_RATE_MIN)
            rate = d > 0 ? TURN_RATE_MIN : -TURN_RATE_MIN;
        // Limited to the angle left, or a long frame would swing past the target and back.
        const float step = d > 0 ? MathMin(d, seconds * rate) : MathMax(d, seconds * rate);
        m_heading += step;
        AngleWrap(&m_heading);
        m_dir[0] = std::cos(m_heading);
        m_dir[1] = std::sin(m_heading);
    }
    m_flags |= d > 0 ? AV_FLAG_TURN_POS : AV_FLAG_TURN_NEG;
    return true;
}

void AgentView::Update(float seconds) {
    const bool turned = TurnStep(seconds);
    AgentPoint point = {m_position.x, m_position.y, m_plane, 0};
    AgentGetPoint(&point, m_agentId);
    // Starts from the last normal, so a view that turns on the spot keeps the tilt of its ground.
    Coord3f normal = m_groundNormal;
    bool moved = true;
    if (point.x != m_position.x || point.y != m_position.y) {
        float velocity[2] = {m_velocity.x, m_velocity.y};
        AgentGetVelocity(velocity, m_agentId);
        // Averaged with the old value to smooth jumps: 10 followed by a reported 20 gives 15.
        m_velocity.x = (m_velocity.x + velocity[0]) * 0.5f;
        m_velocity.y = (m_velocity.y + velocity[1]) * 0.5f;
        m_plane = point.plane;
        m_position.x = point.x;
        m_position.y = point.y;
        m_position.z = QueryGround(point, &normal);
    } else if (m_velocity.x != 0 || m_velocity.y != 0 || m_velocity.z != 0 || point.plane != 0) {
        m_velocity = {0, 0, 0};
        m_plane = point.plane;
        m_position.z = QueryGround(point, &normal);
    } else {
        moved = false;
    }
    if ((turned || moved) && m_model) {
        ComputeOrientation(normal);
        PlaceModel();
    }
    const Coord3f toFocus = m_position - ManagerGetFocusPoint();
    const bool near = Dot(toFocus, toFocus) < AV_NEAR_DISTANCE * AV_NEAR_DISTANCE;
    if (near != ((m_flags & AV_FLAG_NEAR) != 0))
        SetFlag(AV_FLAG_NEAR, near);
    if (m_selectOverlay)
        PlaceSelectOverlay();
}

// Sets the forward and up vectors from the facing and the ground normal. Unless the view aligns to
// the ground or its model asks for pitching, both stay those of level ground.
void AgentView::ComputeOrientation(Coord3f n) {
    m_forward = {m_dir[0], m_dir[1], 0};
    m_up = {0, 0, -1};
    const bool align = (m_flags & AV_FLAG_ALIGN_GROUND) != 0;
    if (!align && !(m_model && (ModelGetSkeletonFlags(m_model) & AV_MODEL_FILE_PITCH)))
        return;
    if (align) {
        m_up = n;
    } else {
        // Only pitching: the normal's part along the facing tilts the up vector.
        const float k = Dot(m_forward, n) / Dot(m_forward, m_forward);
        m_up = {k * m_forward.x, k * m_forward.y, 0};
        // The clamp keeps a rounding error from taking the root of a negative number.
        m_up.z = -std::sqrt(MathMax(0.0f, 1 - Dot(m_up, m_up)));
    }
    // The third vector is the facing turned a quarter in the plane; the cross product gives the
    // forward direction along the slope. On level ground it is the facing again.
    m_forward = Normalize(Cross(m_up, {-m_dir[1], m_dir[0], 0}));
}

void AgentView::PlaceModel() {
    // The second and third rows of the matrix whose columns are the side,
    // forward and up vectors.
    const Coord3f s = Normalize(Cross(m_forward, m_up));
    const Coord3f forward = {s.y, m_forward.y, m_up.y};
    const Coord3f up = {s.z, m_forward.z, m_up.z};
    ModelSetPosition(m_model, m_position, forward, up);
}

// Sets the opacity from the distance to the eye: the full level up to the start of the fade, then
// a straight line down to 0 at its end. With a level of 200, halfway between them gives 100. The
// result also governs picking, which ignores a view of opacity 0.
void AgentView::ApplyDistanceFade() {
    if (!m_model)
        return;
    const float d = AvDistanceToEye(m_position);
    unsigned level = 0;
    if (d <= AV_FADE_END) {
        // The cinematic state replaces the view's own alpha with full opacity, except for
        // translucent views; the fade by distance applies either way.
        level = ManagerTestState(AV_STATE_CINEMATIC) && !(m_flags & AV_FLAG_TRANSLUCENT) ? 255 : m_alpha;
        if (d > AV_FADE_START) {
            const int drop = MathRoundToInt((d - AV_FADE_START) * (float)level / (AV_FADE_END - AV_FADE_START));
            level = drop >= (int)level ? 0 : level - (unsigned)drop;
        }
    }
    if (level != m_opacity) {
        m_opacity = (uint8_t)level;
        ModelSetOpacity(m_model, level);
    }
}

Coord3f AgentView::GetActionPoint(uint32_t key) {
    Coord3f point;
    if ((m_flags & AV_FLAG_ANIMATED) && m_model && AvGetActionPoint(m_model, key, &point))
        return point;
    // Without a usable point the middle of the body serves: a position z of 0 and a height of 80
    // give -40.
    return {m_position.x, m_position.y, m_position.z - m_height * 0.5f};
}

Coord3f AgentView::GetVelocity() {
    const float ground = QueryGround({m_position.x, m_position.y, m_plane, 0}, nullptr);
    // The vertical part is made up from the height over the ground, as if it were covered in a
    // tenth of a second: 3 units above the ground gives -30, upward. It is stored, so the next
    // Update of a standing agent clears it again.
    m_velocity.z = (m_position.z - ground) / 0.1f;
    return m_velocity;
}

// ---------------------------------------------------------------------------
// Labels.

void AgentView::SetFlag(uint32_t bits, bool on) {
    const uint32_t old = m_flags;
    // The new flags are stored before the refresh, so an override of GetLabels that reads them
    // sees the new state.
    m_flags = on ? m_flags | bits : m_flags & ~bits;
    if (m_flags != old)
        RefreshLabels(old, m_flags, false);
}

void AgentView::RefreshLabels(uint32_t oldFlags, uint32_t newFlags, bool force) {
    const AvLabelState was = AvGetLabelState(oldFlags), now = AvGetLabelState(newFlags);
    // Hiding comes first and needs no text, so it is sent even when GetLabels has nothing to offer
    // any more.
    if (was.shown && !now.shown) {
        Broadcast(AV_MSG_LABEL_HIDDEN, m_agentId);
        return;
    }
    const int priority = AvGetLabelPriority(newFlags);
    // Flags that change neither the state nor the priority cause no message; force is for when the
    // label's content has changed.
    if (!force && AvGetLabelPriority(oldFlags) == priority && was == now)
        return;
    AvLabel primary = {}, secondary = {};
    GetLabels(&primary, newFlags & AV_FLAG_TARGET ? &secondary : nullptr);
    if (!primary.text)
        return;
    const bool manual = (newFlags & AV_FLAG_MANUAL) != 0;
    // The reduced form is left for an ambient label whose own data does not ask for the full one.
    const uint32_t full = primary.full || !now.ambient || manual ? 1 : 0;
    AvLabelMsg msg = {m_agentId,
                      full,
                      full,
                      primary.text,
                      priority,
                      now.ambient && !manual ? primary.ambientColor : primary.color,
                      primary.extra,
                      newFlags & AV_FLAG_TARGET ? AV_LABEL_TARGET : 0,
                      secondary.text,
                      secondary.color,
                      secondary.extra};
    // A label that was already visible gets an update rather than a second shown message.
    FrameBroadcast(was.shown != now.shown ? AV_MSG_LABEL_SHOWN : AV_MSG_LABEL_UPDATED, &msg, sizeof(msg));
}

// ---------------------------------------------------------------------------
// Selection marks.

void AgentView::ShowSelectOverlay(bool strong) {
    if (!ManagerIsActive())
        return;
    AvSelectStyle style;
    GetSelectStyle(strong, &style);
    // A view has at most one mark, so the old one is closed before its member is overwritten. If
    // none can be made the member stays null, which Update tests before moving it.
    CloseSelectOverlay();
    m_selectOverlay = SelectCreateOverlay(m_radius, style.art);
    if (!m_selectOverlay)
        return;
    PlaceSelectOverlay();
    MapOverlaySetColor(m_selectOverlay, style.color);
}

void AgentView::PlaceSelectOverlay() {
    const float rotation[2] = {m_dir[1], m_dir[0]};  // sine and cosine of the facing
    MapOverlaySetPlacement(m_selectOverlay, {m_position.x, m_position.y, m_plane, nullptr}, rotation);
}

void AgentView::CloseSelectOverlay() {
    HandleCloseSafe(HandleToRec(m_selectOverlay));
    m_selectOverlay = nullptr;
}

// The mark of a manual target outranks this one, so while that flag is set the ring is left alone
// and just the model effect and the flag change. The focus agent's model gets no effect.
void AgentView::SetTargetHighlight(bool on) {
    if (on == ((m_flags & AV_FLAG_TARGET) != 0))
        return;
    const bool focus = ManagerGetFocusAgent() == m_agentId;
    if (!focus && m_model) {
        if (on)
            ModelAddEffect(m_model, AV_VISID_TARGET);
        else
            ModelRemoveEffect(m_model, AV_VISID_TARGET);
    }
    if (!(m_flags & AV_FLAG_MANUAL)) {
        if (on)
            ShowSelectOverlay(false);
        else
            CloseSelectOverlay();
    }
    SetFlag(AV_FLAG_TARGET, on);
}

void AgentView::SetManualTarget(bool on) {
    if (on == ((m_flags & AV_FLAG_MANUAL) != 0))
        return;
    if (on) {
        if (m_flags & AV_FLAG_TARGET)
            CloseSelectOverlay();
        ShowSelectOverlay(true);
        SetFlag(AV_FLAG_MANUAL, true);
        return;
    }
    // The strong mark goes, and a view that is still the target gets the ordinary one back, which
    // SetTargetHighlight would have shown.
    SetFlag(AV_FLAG_MANUAL, false);
    CloseSelectOverlay();
    if (m_flags & AV_FLAG_TARGET)
        ShowSelectOverlay(false);
}

bool AgentView::Animate(bool, float, TArray<HGrModel>*) {
    return false;
}

// ---------------------------------------------------------------------------
// Picking.

bool AgentView::IntersectRay(Coord3f origin, Coord3f direction, float* distance) {
    if (!m_opacity)
        return false;
    const float centre[2] = {m_position.x, m_position.y};
    // The distance is both the limit and the result, so testing several views with one variable
    // leaves the nearest hit.
    return IntersectCylinder(centre, m_radius, m_position.z - m_height, m_position.z, origin, direction, distance);
}

bool AgentView::TestFilter(uint32_t filter, float* weight) {
    if (weight)
        *weight = 0;
    return (filter & m_type) != 0;
}

// A forgiving pick: the tolerance widens with the distance along the ray, like a cone, and is
// added to the view's size.
bool AgentView::HoverTest(Coord3f o, Coord3f r, float maximum, float tolerance) const {
    if (!m_opacity)
        return false;
    const float dx = o.x - m_position.x, dy = o.y - m_position.y;
    const float e = r.x * r.x + r.y * r.y;
    if (e == 0) {
        // Straight up or down the ray is as near the view all along: it
        // hovers where it enters the view's height, unless that lies behind.
        if (r.z == 0)
            return false;
        const float top = m_position.z - m_height, bottom = m_position.z;
        // The end met first depends on the direction. From z = -200 going down at 1, a view at z =
        // 0 of height 80 is entered at 120 and left at 200. Starting inside makes the entry
        // negative, which is then taken as 0.
        const float enter = ((r.z > 0 ? top : bottom) - o.z) / r.z, leave = ((r.z > 0 ? bottom : top) - o.z) / r.z;
        const float t = MathMax(enter, 0.0f);
        return leave >= 0 && t <= maximum && std::sqrt(dx * dx + dy * dy) <= t * tolerance + m_radius;
    }
    // The point where the ray, seen from above, passes closest to the view's axis. For a direction
    // of (1, 0, 0), a view 100 ahead and 12 aside gives t = 100; a tolerance of 0.05 adds 5 to a
    // radius of 10, and 12 is within 15.
    const float t = -(r.x * dx + r.y * dy) / e;
    if (t > maximum)
        return false;
    const float w = t * tolerance;
    if (std::fabs(r.x * dy - r.y * dx) / e > w + m_radius)
        return false;
    const float h = o.z + t * r.z;
    // The height range is widened by the same tolerance at both ends.
    return m_position.z - m_height - w <= h && h <= m_position.z + w;
}

bool AgentView::IntersectModels(HGrModel model, Coord3f origin, Coord3f direction, float* distance) const {
    if (!m_opacity || !(m_flags & AV_FLAG_ANIMATED))
        return false;
    return GrModelIntersectRay(model, origin, direction, 0.01f, distance, 0);
}

// ---------------------------------------------------------------------------
// Floating text.

bool AgentView::InFloatingReach() const {
    // Text stops where the fade reaches 0, so none floats over a view that has vanished with
    // distance, nor over one whose own alpha is almost nothing.
    return ManagerIsActive() && AvDistanceToEye(m_position) <= AV_FADE_END && m_alpha >= 2;
}

void AgentView::PostFloatingText(uint32_t kind, const wchar_t text[], uint32_t color, uint32_t a, uint32_t b) {
    ASSERT_TEXT(text, "text");
    if (!InFloatingReach())
        return;
    AvFloatingText msg = {m_agentId, kind, text, color, a, b};
    FrameBroadcast(AV_MSG_FLOATING_TEXT, &msg, sizeof(msg));
}

void AgentView::PostFloatingValue(int32_t amount, uint32_t source, uint32_t flag) {
    if (!InFloatingReach())
        return;
    AvFloatingValue msg = {m_agentId, flag, nullptr, 0, 0, 0, 0, 0, source, amount};
    FrameBroadcast(AV_MSG_FLOATING_VALUE, &msg, sizeof(msg));
}

void AgentView::PostFloatingSkill(uint32_t skill, int32_t amount, uint32_t source, uint32_t flag) {
    if (!InFloatingReach())
        return;
    // The style tells the receiver whether the player chose a separate look for skill numbers; the
    // skill's name goes along as encoded text.
    const uint32_t style = AvGetFloatingSkillStyle() ? FLOATING_SKILL_STYLE_OWN : FLOATING_SKILL_STYLE;
    AvFloatingValue msg = {m_agentId, flag, TextEncodeId(ConstSkillGetData(skill).nameTextId), 0, FLOATING_SKILL_KIND,
                           0, skill, style, source, amount};
    FrameBroadcast(AV_MSG_FLOATING_VALUE, &msg, sizeof(msg));
}

void AgentView::PostFloatingMessage(const wchar_t text[], uint32_t color, uint32_t kind, uint32_t x) {
    if (!InFloatingReach())
        return;
    // Shares the record of the floating values, but x takes the place where those put their flag,
    // and source and amount stay 0.
    AvFloatingValue msg = {m_agentId, x, text, color, kind, 0, 0, 0, 0, 0};
    FrameBroadcast(AV_MSG_FLOATING_MESSAGE, &msg, sizeof(msg));
}
