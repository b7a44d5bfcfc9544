// The animated constants of binary materials: each constant's value sampled
// from the track its flags name (byte, float, colour or vec4 tracks of the
// instance's skeleton), handed to every submodel whose material binds it.
#include "engine/model/mdlpriv.h"

namespace {

const uint32_t CONST_SEQUENCE_TIME = 0x1;
const uint32_t CONST_FLOAT = 0x2;
const uint32_t CONST_COLOR = 0x4;
const uint32_t TRACK_MODEL_TIME = 0x4;

struct Value {
    float v[4];
};

// A track's key times after its head (hash, key count), and the time it is read at.
struct TimedTrack {
    const uint8_t* times;
    unsigned count;
    int64_t t;
};

TimedTrack TrackAt(const CMdlRecords& table, uint32_t number, bool sequenceTime, int64_t time) {
    const uint8_t* rec = table.Rec(number - 1);
    const unsigned n = LeGet32(rec + 4);
    return {rec + 8, n, n && !sequenceTime ? MdlTrackClockTime(rec + 8, n) : time};
}

Value Sample(const ModelSkeleton* s, const MdlBinaryConst& k, int64_t time) {
    Value out = {{0, 0, 0, 0}};
    const bool byFloat = k.flags & CONST_FLOAT, byColor = k.flags & CONST_COLOR;
    const bool sequenceTime = k.flags & CONST_SEQUENCE_TIME;
    const CMdlRecords& table = byFloat && byColor ? s->m_byteTracks
                               : byFloat          ? s->m_floatTracks
                               : byColor          ? s->m_colorTracks
                                                  : s->m_vec4Tracks;
    if (!k.animIndex || k.animIndex > table.Count())
        return out;
    if (byColor && !byFloat) {
        const uint32_t c = ModelColorTrackSample(table, k.animIndex, sequenceTime ? TRACK_MODEL_TIME : 0, time, 1);
        const float rgba[4] = {(float)(c >> 16 & 0xFF), (float)(c >> 8 & 0xFF), (float)(c & 0xFF), (float)(c >> 24)};
        for (unsigned i = 0; i < 4; ++i)
            out.v[i] = rgba[i] / 255;
        return out;
    }
    const TimedTrack track = TrackAt(table, k.animIndex, sequenceTime, time);
    if (track.count < 2)
        return out;  // the loader keeps tracks of none or at least two keys
    const MdlKey key = MdlKeyFind(track.times, track.count, track.t);
    const uint8_t* values = track.times + 4 * track.count;
    if (byFloat && byColor) {
        const float a = values[key.lo], b = values[key.lo + 1];
        const float v = (float)(int)(a + key.f * (b - a)) / 255;
        out = {{v, v, v, v}};
    } else if (byFloat) {
        float v;
        MdlKeySample(values, 1, key, &v);
        out = {{v, v, v, v}};
    } else {
        MdlKeySample(values, 4, key, out.v);
    }
    return out;
}

}  // namespace

void ModelAnimateEffectParams(ModelInstance* inst) {
    if (!(inst->m_flags & MODEL_FLAG_BINARY_MTLS))
        return;
    const MdlBinaryMtls& b = inst->m_geom->m_binaryMtls;
    // Every value first, then the submodels that bind them (in a scratch
    // array the game thread keeps, as this runs every frame).
    static TArray<Value> s_values;
    TArray<Value>& values = s_values;
    values.SetCount(b.consts.Count());
    for (unsigned i = 0; i < b.consts.Count(); ++i)
        values[i] = Sample(inst->m_skel, b.consts[i], inst->m_seq.main.time);
    const bool alternate = !(inst->m_flags & MODEL_FLAG_TINT) && inst->m_appliedOpacity < 255;
    const ModelMtlSet* set = alternate ? inst->m_altMtls : inst->m_mainMtls;
    ModelForEachSubmodel(inst->m_geom, [&](unsigned submodel, EMdlPart, uint32_t mtl, unsigned) {
        const MdlConstRange& range = set->animatedRanges[mtl];
        for (uint32_t i = range.first; i < range.end; ++i) {
            const uint32_t k = set->animated[i];
            GrModelSetSubmodelConstant(inst->m_grModel, submodel, b.consts[k].constId, values[k].v);
        }
    });
}
