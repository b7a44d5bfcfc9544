/*
 * Mixes the ambient reverb settings with the 3D reverb zones around the first listener and passes
 * the outcome to instance 0 of the ambient reverb. setAmbientReverbProperties and
 * set3DReverbActive only store what reverbPass later reads; SystemI::update runs that pass ahead
 * of the channel pass. There, zones of kind 1 get a gain of their own, while those of kind 2 are
 * blended by weight.
 */
#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {

TonalResult SystemI::setAmbientReverbProperties(const ReverbProperties* properties) {
    if (!properties)
        return RESULT_INVALID_PARAM;
    ambientProperties = *properties;
    // A record with environment -1 is stored too but leaves the flag as it was; it does not switch
    // the blend off.
    if (properties->environment != -1)
        reverb3DActive = 1;
    return RESULT_OK;
}

TonalResult SystemI::getAmbientReverbProperties(ReverbProperties* properties) const {
    if (!properties)
        return RESULT_INVALID_PARAM;
    *properties = ambientProperties;
    return RESULT_OK;
}

TonalResult SystemI::set3DReverbActive(bool active) {
    reverb3DActive = active;
    return RESULT_OK;
}

TonalResult SystemI::get3DReverbActive(bool* active) const {
    if (!active)
        return RESULT_INVALID_PARAM;
    *active = reverb3DActive != 0;
    return RESULT_OK;
}

TonalResult SystemI::setAmbientReverbUnit(const ReverbProperties* properties, bool force) {
    if (!properties)
        return RESULT_INVALID_PARAM;
    // Without force, an environment of -1 does not bring a unit into being.
    if (!ambientReverb.instances[0].unit && (force || properties->environment != -1)) {
        const TonalResult result = attachReverbUnit(ambientReverb, 0, 0);
        if (result != RESULT_OK)
            return result;
    }
    ReverbProperties first = *properties;
    first.instance = 0;
    return ambientReverb.setProperties(&first);
}

TonalResult SystemI::reverbPass() {
    ReverbBlend blend = {};
    float total = 0.0f;
    const Vec3& ear = listeners[0].position;
    const TonalVector at = {ear.x, ear.y, ear.z};
    const float from[3] = {ear.x, ear.y, ear.z};
    for (TonalLink* l = userReverbs.link.next; l != &userReverbs.link; l = l->next) {
        ReverbI* zone = static_cast<ReverbI*>(l->owner);
        if (!zone->thirdFlag)
            continue;
        float direct = 0.0f, weight = 0.0f;
        zone->presenceAt(&at, &direct, &weight);
        if (direct > 0.0f) {
            const float to[3] = {zone->position.x, zone->position.y, zone->position.z};
            float directOcclusion = 0.0f, occlusion = 0.0f;
            geometry.occlusion(from, to, &directOcclusion, &occlusion);
            // An occlusion of 0.25 leaves three quarters of both values.
            direct *= 1.0f - occlusion;
            weight *= 1.0f - occlusion;
        }
        if (zone->kind == 1) {
            if (zone->gain != direct)
                zone->gain = direct;
        } else if (zone->kind == 2 && weight >= 0.001f) {
            ReverbBlendAdd(&blend, zone->instances[0].properties, weight);
            total += weight;
        }
    }
    // The gains of kind 1 zones are up to date by now; the flag governs only the blend.
    if (!reverb3DActive)
        return RESULT_OK;
    ReverbProperties ambient = ambientProperties;
    if (ambient.environment == -1)
        ambient.room = -10000;
    // Alone, the ambient record goes as it is: a round trip through the
    // blend's millibels would move it by one.
    if (total <= 0.0f)
        return setAmbientReverbUnit(&ambient, true);
    // The ambient record fills what the zones leave: a total of 0.6 adds it at 0.4, while 2.0 adds
    // none and scales the zones by 0.5.
    if (total < 1.0f) {
        ReverbBlendAdd(&blend, ambient, 1.0f - total);
        total = 1.0f;
    }
    ReverbProperties mixed;
    ReverbBlendResult(blend, 1.0f / total, &mixed);
    return setAmbientReverbUnit(&mixed, true);
}

}  // namespace tonal
