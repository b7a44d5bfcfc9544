/*
 * Keeps the system's 3D state and passes reverb and geometry requests on to the members that do
 * the work. Setters check their arguments before storing anything, and the getters read the same
 * fields back. Listener updates accumulate change flags and refresh the derived right vector,
 * while a reverb instance gets its unit on first use.
 */
#include <cmath>

#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {

namespace {

// A NaN component counts as a difference, because the equality fails and is then negated.
bool Differs(const Vec3& a, const Vec3& b) {
    return !(a.x == b.x && a.y == b.y && a.z == b.z);
}

}  // namespace

void SystemIResetListeners(SystemI* system) {
    for (Listener& listener : system->listeners) {
        listener = {};
        listener.up = {0, 1, 0};
        listener.forward = {0, 0, 1};
        listener.right = {1, 0, 0};
    }
}

TonalResult SystemI::set3DSettings(float doppler, float distance, float rolloff) {
    // The negated comparisons also reject NaN, which a plain "doppler < 0" test would let through.
    // Distance must be above zero; the other two may be zero.
    if (!(doppler >= 0.0f) || !(distance > 0.0f) || !(rolloff >= 0.0f))
        return RESULT_INVALID_PARAM;
    dopplerScale = doppler;
    distanceFactor = distance;
    rolloffScale = rolloff;
    return RESULT_OK;
}

TonalResult SystemI::get3DSettings(float* doppler, float* distance, float* rolloff) const {
    if (doppler)
        *doppler = dopplerScale;
    if (distance)
        *distance = distanceFactor;
    if (rolloff)
        *rolloff = rolloffScale;
    return RESULT_OK;
}

// Each vector is optional: a null one keeps the stored value. The right vector is rebuilt on each
// successful call from whatever forward and up are then stored.
TonalResult SystemI::set3DListener(int32_t at, const Vec3* position, const Vec3* velocity, const Vec3* forward,
                                   const Vec3* up) {
    if (at < 0 || at >= SYSTEM_MAX_LISTENERS)
        return RESULT_INVALID_PARAM;
    Listener& l = listeners[at];
    if (forward) {
        l.turned |= Differs(*forward, l.previousForward);
        l.previousForward = l.forward;
        l.forward = *forward;
    }
    if (up) {
        l.turned |= Differs(*up, l.previousUp);
        l.previousUp = l.up;
        l.up = *up;
    }
    if (position) {
        l.moved |= Differs(*position, l.previousPosition);
        l.position = l.previousPosition = *position;
    }
    if (velocity) {
        l.moved |= Differs(*velocity, l.previousVelocity);
        l.previousVelocity = l.velocity;
        l.velocity = *velocity;
    }
    const bool right = initFlags & INIT_3D_RIGHTHANDED;
    // Right is the cross product of up and forward, with both z values negated for right-handed
    // coordinates. Up (0,1,0) and forward (0,0,1) give x = 1, or x = -1 when right-handed. The
    // result is not normalized, so it has unit length only if the two inputs are perpendicular
    // unit vectors.
    const float fz = right ? -l.forward.z : l.forward.z;
    const float uz = right ? -l.up.z : l.up.z;
    l.right = {l.up.y * fz - l.forward.y * uz, l.forward.x * uz - l.up.x * fz,
               l.up.x * l.forward.y - l.forward.x * l.up.y};
    return RESULT_OK;
}

TonalResult SystemI::setReverbProperties(const ReverbProperties* properties) {
    if (!properties)
        return RESULT_INVALID_PARAM;
    const int32_t k = properties->instance;
    if (k < 0 || k >= REVERB_INSTANCES)
        return RESULT_REVERB_INSTANCE;
    // Environment -1 does not create a unit; such a request goes straight to setProperties. The
    // shift gives each instance its own flag bit: 8 for instance 0, 16 for instance 1.
    if (!globalReverb.instances[k].unit && properties->environment != -1) {
        const TonalResult result = attachReverbUnit(globalReverb, k, 8u << k);
        if (result != RESULT_OK)
            return result;
    }
    return globalReverb.setProperties(properties);
}

TonalResult SystemI::attachReverbUnit(ReverbI& reverb, int32_t k, uint32_t channelFlags) {
    // The new unit is connected as an input of targetUnit, so that must exist before an instance
    // is made.
    if (!targetUnit)
        return RESULT_UNINITIALIZED;
    TonalResult result = reverb.makeInstance(k);
    if (result != RESULT_OK)
        return result;
    DSPI* unit = reverb.instances[k].unit;
    result = targetUnit->addInputQueued(unit, nullptr, nullptr, DSP_COMMAND_CONNECT);
    if (result != RESULT_OK)
        return result;
    // Reads back each playing channel's settings for this instance and sets them again now that
    // the unit exists. The list is circular with channelsInUse as its head, so reaching the head
    // ends the walk. Channels that fail the read are skipped.
    for (ChannelI* c = channelsInUse.next; c != &channelsInUse; c = c->next) {
        ReverbChannelProperties record = {};
        record.flags = channelFlags;
        if (c->getReverbProperties(&record) == RESULT_OK)
            c->setReverbProperties(&record);
    }
    // Activated last, after the connection is queued and the channels have been visited; the
    // earlier error returns leave this flag untouched.
    unit->flags |= DSP_FLAG_ACTIVE;
    return RESULT_OK;
}

TonalResult SystemI::get3DListener(int32_t at, Vec3* position, Vec3* velocity, Vec3* forward, Vec3* up) const {
    if (at < 0 || at >= SYSTEM_MAX_LISTENERS)
        return RESULT_INVALID_PARAM;
    const Listener& l = listeners[at];
    if (position)
        *position = l.position;
    if (velocity)
        *velocity = l.velocity;
    if (forward)
        *forward = l.forward;
    if (up)
        *up = l.up;
    return RESULT_OK;
}

TonalResult SystemI::createGeometry(int32_t maxPolygons, int32_t maxVertices, GeoObject** geometryObject) {
    if (!geometryObject)
        return RESULT_INVALID_PARAM;
    // Set before createObject runs, so the geometry member already knows its system there;
    // repeated calls store the same pointer.
    geometry.system = this;
    return geometry.createObject(maxPolygons, maxVertices, geometryObject);
}

TonalResult SystemI::setGeometrySettings(float maxWorldSize) {
    return geometry.setWorldSize(maxWorldSize);
}

// Only the two points are checked here; direct and reverb are handed on as given. The ray runs
// from the listener to the source.
TonalResult SystemI::getGeometryOcclusion(const Vec3* listener, const Vec3* source, float* direct, float* reverb) {
    if (!listener || !source)
        return RESULT_INVALID_PARAM;
    const float from[3] = {listener->x, listener->y, listener->z};
    const float to[3] = {source->x, source->y, source->z};
    return geometry.occlusion(from, to, direct, reverb);
}

}  // namespace tonal
