// The parts of an instance the animation pass drives besides its bones:
// submodel colours from colour tracks and the tint, visibility tracks that
// switch objects on and off, light animations, the particle clouds' step and
// the lightning's end points.
#include "base/rtl/log.h"
#include "engine/gr/grxform.h"
#include "engine/model/mdlpriv.h"

namespace {

// Submodels whose material takes no colour track.
const uint32_t MTL2_NO_COLOR_TRACK = 0x1;
// Set, a colour track is read at the time the caller passes, which is the main sequence's; clear,
// at the model clock taken over the track's own keys.
const uint32_t TRACK_MODEL_TIME = 0x4;
// Particle clouds step at most this often; shorter frames accumulate.
const int32_t CLOUD_STEP_TICKS = 500;

// Both ends become floats before the subtraction, so a falling pair does not wrap: 200 to 100 at
// 0.5 gives 150. The result is cut, not rounded.
uint8_t Lerp(uint32_t a, uint32_t b, float f) {
    return (uint8_t)(int)((float)a + f * ((float)b - (float)a));
}

// The material's colour-track number and second flag word; kind: the
// submodel's kind (geosets and cloths, or clouds and lightning).
uint32_t ColorTrackOf(const ModelGeometry* g, uint32_t mtl, bool geosetLike, uint32_t* flags2) {
    *flags2 = 0;
    // Material numbers run through the layered materials first, then the binary ones: with 3
    // layered, number 4 is binary material 1. Track numbers count from 1, so 0 stands for no
    // track, and is also the answer for a number past both tables.
    const MdlLayeredMtls& l = g->m_layeredMtls;
    const MdlBinaryMtls& b = g->m_binaryMtls;
    if (mtl < l.mtlCount) {
        const MdlLayeredMtl& m = l.mtls[mtl];
        *flags2 = m.flags2;
        if (geosetLike ? m.pixelShaderId != 0 : (m.flags2 & MTL2_NO_COLOR_TRACK) != 0)
            return 0;
        return m.animIndex;
    }
    if (mtl - l.mtlCount < b.mtlCount) {
        const MdlBinaryMtl& m = b.mtls[mtl - l.mtlCount];
        *flags2 = m.flags2;
        return !geosetLike && (m.flags2 & MTL2_NO_COLOR_TRACK) ? 0 : m.animIndex;
    }
    return 0;
}

void SwitchObject(ModelInstance* inst, uint32_t kind, uint32_t index, bool on) {
    const ModelGeometry* g = inst->m_geom;
    // Indices past the instance's objects switch nothing.
    switch (kind) {
    case MDL_VIS_SUBMODEL:
    case MDL_VIS_SUBMODEL_2:
        if (index < g->PartCount())
            ModelShowSubmodel(inst, index, on);
        break;
    case MDL_VIS_LIGHT:
        if (index < inst->m_lights.Count())
            (on ? GrLightEnable : GrLightDisable)(inst->m_lights[index]);
        break;
    case MDL_VIS_CLOUD:
        if (index < inst->m_cloudsOn.Count())
            inst->m_cloudsOn[index] = on;
        break;
    case MDL_VIS_ATTACH_POINT:
        if (index < inst->m_actionPoints.Count())
            inst->m_actionPoints[index].valid = on;
        break;
    case MDL_VIS_CLOTH:
        // Submodels are numbered geosets, then clouds, then cloths: with 2 geosets and 3 clouds,
        // cloth 1 is submodel 6.
        if (index < inst->m_cloths.Count())
            ModelShowSubmodel(inst, g->m_geosets.Count() + g->m_clouds.Count() + index, on);
        break;
    default:
        break;  // the loader refuses other kinds
    }
}

void SwitchTrack(ModelInstance* inst, unsigned track, bool on) {
    const CMdlRecords& lists = inst->m_geom->m_visLists;
    if (track >= lists.Count())
        return;
    // A list is a count followed by 8-byte pairs of kind and index, so pair 1 lies at offsets 12
    // and 16.
    for (uint32_t k = 0; k < lists.Word(track, 0); ++k)
        SwitchObject(inst, lists.Word(track, 4 + 8 * k), lists.Word(track, 8 + 8 * k), on);
}

// A lightning end point: its attach point's world place and whether the point
// is active, or with `fromParam` the parameter vector in the model's space.
Coord3f EndPoint(const ModelInstance* inst, uint32_t point, bool fromParam, unsigned param, bool* active) {
    *active = point < inst->m_actionPoints.Count() && inst->m_actionPoints[point].valid;
    Coord3f p = *active ? inst->m_actionPoints[point].position : Coord3f{0, 0, 0};
    if (fromParam) {
        p = {inst->m_params[param][0], inst->m_params[param][1], inst->m_params[param][2]};
        ModelWorldToLocal(false, 1, &p);
    }
    return p;
}

uint32_t LightningShape(uint32_t kind) {
    return kind <= 2 ? kind : 0;
}

}  // namespace

void ModelShowSubmodel(ModelInstance* inst, unsigned submodel, bool on) {
    GrModelSetSubmodelVisible(inst->m_grModel, submodel, on);
    if (inst->m_flags & MODEL_FLAG_DEBUG_REPLACES)
        GrModelSetSubmodelVisible(inst->m_debugModel, submodel, on);
}

uint32_t ModelColorTrackSample(const CMdlRecords& table, uint32_t number, uint32_t flags, int64_t time,
                               float factor) {
    // Without a track that has a pair of keys, the colour is white with the factor as its alpha:
    // 0.5 gives 0x7FFFFFFF.
    if (!number || number > table.Count() || table.Word(number - 1, 4) < 2)
        return (uint32_t)(int)(factor * 255) << 24 | 0xFFFFFF;
    const uint8_t* track = table.Rec(number - 1);
    const unsigned n = LeGet32(track + 4);
    const uint8_t* times = track + 8;
    const MdlKey key = MdlKeyFind(times, n, flags & TRACK_MODEL_TIME ? time : MdlTrackClockTime(times, n));
    // Four bytes per key follow the times, in the order blue, green, red, alpha. The key after
    // key.lo is there because n is at least 2. The factor scales alpha alone: 200 and 100 halfway
    // are 150, and a factor of 0.5 makes that 75.
    const uint8_t* a = times + 4 * n + 4 * key.lo;
    const uint8_t* b = a + 4;
    const uint32_t alpha = (uint32_t)(int)(factor * (float)Lerp(a[3], b[3], key.f));
    return alpha << 24 | (uint32_t)Lerp(a[2], b[2], key.f) << 16 | (uint32_t)Lerp(a[1], b[1], key.f) << 8 |
           Lerp(a[0], b[0], key.f);
}

void ModelAnimateColors(ModelInstance* inst) {
    if (!(inst->m_flags & (MODEL_FLAG_REAPPLY | MODEL_FLAG_COLOR_TRACKS)))
        return;
    const float* p = inst->m_params[3];
    const uint32_t tint = (uint32_t)inst->m_appliedOpacity << 24 | (uint32_t)(uint8_t)(int)(p[0] * 255) << 16 |
                          (uint32_t)(uint8_t)(int)(p[1] * 255) << 8 | (uint8_t)(int)(p[2] * 255);
    const bool tintChanged = inst->m_flags & MODEL_FLAG_REAPPLY;
    inst->m_flags &= ~MODEL_FLAG_REAPPLY;
    const float f = inst->m_appliedOpacity / 255.0f;
    if (inst->m_flags & MODEL_FLAG_TINT)
        return;
    const CMdlRecords& table = ModelSeqTracks(inst->m_skel, inst->m_seq.main.seq)->m_colorTracks;
    const int64_t time = inst->m_seq.main.time;
    ModelForEachSubmodel(inst->m_geom, [&](unsigned submodel, EMdlPart part, uint32_t mtl, unsigned) {
        if (part == MDL_PART_STREAK)
            return;  // streaks take their colours from their own tracks
        const bool geosetLike = part == MDL_PART_GEOSET || part == MDL_PART_CLOTH;
        uint32_t flags2;
        // A submodel with a track is coloured on each pass that gets here, and the tint has no
        // part in it beyond the opacity. The rest keep their colour until the tint changes, so
        // they are set only then.
        if (const uint32_t track = ColorTrackOf(inst->m_geom, mtl, geosetLike, &flags2))
            GrModelSetSubmodelColor(inst->m_grModel, submodel,
                                    ModelColorTrackSample(table, track, flags2 & 0xFF, time, f));
        else if (tintChanged)
            GrModelSetSubmodelColor(inst->m_grModel, submodel, tint);
    });
}

void ModelAnimateVisibility(ModelInstance* inst) {
    const CMdlRecords& tracks = ModelSeqTracks(inst->m_skel, inst->m_seq.main.seq)->m_visTracks;
    // The visibility word has a bit for each of the first 32 tracks.
    const unsigned count = tracks.Count() < 32 ? tracks.Count() : 32;
    uint32_t word = (uint32_t)inst->m_visibility;
    for (unsigned i = 0; i < count; ++i) {
        // e is the track's own bit, g the bit that must be set for it to go on. The word is
        // updated as the loop runs, so a gate of lower number counts as of this pass, one of
        // higher number as of the last.
        const uint32_t e = 1u << i, g = 1u << (tracks.Word(i, 0) & 31);
        const uint32_t n = tracks.Word(i, 4), rest = tracks.Word(i, 8);
        if (word & g) {
            // Keys carry no values: the state is the parity of the key's index and flips at each
            // key. With rest 0 and keys at 0, 100 and 200, time 150 finds key 1 and switches on,
            // time 250 finds key 2 and switches off. A track without keys stays at rest, which is
            // off.
            const uint32_t state = n ? MdlKeyFindStep(tracks.Rec(i) + 12, n, inst->m_seq.main.time) & 1 : rest;
            if (state != rest) {
                if (!(word & e)) {
                    word |= e;
                    SwitchTrack(inst, i, true);
                }
                continue;
            }
        }
        if (word & e) {
            word &= ~e;
            SwitchTrack(inst, i, false);
        }
    }
    inst->m_visibility = (int32_t)word;
}

void ModelAnimateLights(ModelInstance* inst) {
    const ModelGeometry* g = inst->m_geom;
    const int64_t t = inst->m_seq.main.time;
    for (unsigned i = 0; i < g->m_lightAnims.Count(); ++i) {
        const uint8_t* a = g->m_lightAnims.Rec(i);
        const uint32_t index = LeGet32(a) - 1;  // the loader keeps it within the lights
        if (index >= inst->m_lights.Count())
            continue;
        const uint8_t* l = g->m_lights.Rec(index);
        uint8_t rgb[3] = {l[1], l[2], l[3]};
        float values[3] = {MdlF32(l + 4), MdlF32(l + 8), MdlF32(l + 12)};  // intensity, near, far
        // Behind the 24-byte head lie the colour keys, then the intensity, near and far tracks. A
        // colour key takes 4 bytes of time and 3 of colour, the others 4 and 4, so 2 colour keys
        // put the intensity track at 24 + 14 = 38; with such offsets the data must be read as
        // bytes. An empty track leaves the light's own value.
        const uint8_t* at = a + 24;
        if (const uint32_t n = LeGet32(a + 8)) {
            const MdlKey key = MdlKeyFind(at, n, t);
            const uint8_t* v = at + 4 * n + 3 * key.lo;
            for (unsigned c = 0; c < 3; ++c)
                rgb[c] = Lerp(v[c], v[c + 3], key.f);
        }
        at += 7ull * LeGet32(a + 8);
        for (unsigned track = 0; track < 3; ++track) {
            const uint32_t n = LeGet32(a + 12 + 4 * track);
            if (n)
                MdlKeySample(at + 4 * n, 1, MdlKeyFind(at, n, t), &values[track]);
            at += 8ull * n;
        }
        const uint32_t colour = 0xFF000000u | (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2];
        GrLightSetColor(inst->m_lights[index], &colour, values[0]);
        if (values[2] != 0 && l[0] != 1)  // directional lights have no range
            GrLightSetRange(inst->m_lights[index], values[1], values[2]);
    }
}

bool ModelAnimateClouds(ModelInstance* inst, int32_t ticks) {
    inst->m_cloudTicks += ticks;
    // Below the step size nothing has been checked, so the clouds count as alive. Two frames of
    // 300 ticks run as one step of 0.006 s, and the whole sum is spent, with no remainder kept.
    if (inst->m_cloudTicks < CLOUD_STEP_TICKS)
        return true;
    const ModelGeometry* g = inst->m_geom;
    TArray<int> enabled;
    bool alive = false;
    for (unsigned c = 0; c < inst->m_clouds.Count(); ++c) {
        enabled.Clear();
        for (unsigned e = 0; e < g->m_emitters.Count(); ++e) {
            // The list holds this cloud's emitters alone, in table order: with owners 0, 1, 0,
            // cloud 0 gets entries for emitters 0 and 2.
            if (g->m_emitterCloud[e] != c)
                continue;
            const uint32_t point = g->m_emitters.Word(e, 16);
            const bool on = inst->m_cloudsOn[c] &&
                            (point >= inst->m_actionPoints.Count() || inst->m_actionPoints[point].valid);
            enabled.Add(on);
            alive = alive || on;
        }
        // The update stands to the left of the ||, so it runs for each cloud even when alive is
        // already true; the other way round, later clouds would stop moving.
        alive = GrCloudUpdate(inst->m_clouds[c], inst->m_cloudTicks * 0.00001f, nullptr, enabled.Count(),
                              enabled.Ptr()) ||
                alive;
    }
    inst->m_cloudTicks = 0;
    return alive;
}

void ModelAnimateLightning(ModelInstance* inst, int32_t ticks) {
    const ModelGeometry* g = inst->m_geom;
    const uint32_t FROM_PARAMS = 0x2, TARGET_HEIGHT_FROM_PARAM = 0x1;
    // These run on across the lightnings, since the sources of all lie in one table and the
    // targets in another: if the first lightning has 2 sources, the second starts at record 2.
    // Leaving an inner loop early would shift the rest.
    unsigned source = 0, target = 0;
    for (unsigned i = 0; i < inst->m_lightnings.Count(); ++i) {
        const uint8_t* w = g->m_lightning.Rec(i);
        const uint32_t flags = LeGet32(w);
        HGrLightning lightning = inst->m_lightnings[i];
        uint32_t sources = 0, targets = 0;
        bool active;
        for (uint32_t c = 0; c < LeGet32(w + 40); ++c, ++source) {
            const uint8_t* item = g->m_lightningSources.Rec(source);
            const Coord3f p = EndPoint(inst, LeGet32(item), flags & FROM_PARAMS, 1, &active);
            // The mask has room for the first 32 sources; later ones are still placed but never
            // marked active.
            sources |= active && c < 32 ? 1u << c : 0;
            const float radius[2] = {MdlF32(item + 12), MdlF32(item + 12)};  // as the build gives it
            GrLightningSetSource(lightning, c, LightningShape(LeGet32(item + 4)), MdlF32(item + 8), radius, p,
                                 LeGet32(item + 20));
        }
        for (uint32_t k = 0; k < LeGet32(w + 44); ++k, ++target) {
            const uint8_t* item = g->m_lightningTargets.Rec(target);
            Coord3f p = EndPoint(inst, LeGet32(item), flags & FROM_PARAMS, 2, &active);
            // x and y stay as found above, and z comes from parameter 2 in the model's space. The
            // point number 0 only fills the argument, as the parameter replaces that point's
            // position.
            if (flags & TARGET_HEIGHT_FROM_PARAM) {
                bool unused;
                p.z = EndPoint(inst, 0, true, 2, &unused).z;
            }
            targets |= active && k < 32 ? 1u << k : 0;
            const float radius[2] = {MdlF32(item + 8), MdlF32(item + 8)};
            GrLightningSetTarget(lightning, k, LightningShape(LeGet32(item + 4)), radius, p);
        }
        GrLightningUpdate(lightning, ticks * 0.00001f, sources, targets);
    }
}
