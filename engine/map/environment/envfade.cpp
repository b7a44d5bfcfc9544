// Tagged records: EnvFade gives one record the values of another, at once or
// faded in over the seconds asked for. Names switch at the start; the
// numbers move from the old values to the new ones.
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/environment/envint.h"

namespace {

// The value groups a fade copies: clouds through wind, the sun angle included.
void CopyGroups(EnvValues* target, const EnvValues& source) {
    target->clouds = source.clouds;
    target->post = source.post;
    target->fog = source.fog;
    target->light = source.light;
    target->name = source.name;
    target->sky = source.sky;
    target->water = source.water;
    target->wind = source.wind;
}

// The numbers of `to` by t on their way from `from`.
void Interpolate(EnvValues* values, const EnvValues& from, const EnvValues& to, float t) {
    unsigned count;
    const EnvField* fields = EnvFields(&count);
    for (unsigned f = 0; f < count; ++f) {
        float a[4], b[4];
        EnvFieldGet(from, fields[f], a);
        EnvFieldGet(to, fields[f], b);
        for (unsigned i = 0; i < EnvFieldWidth(fields[f]); ++i)
            a[i] += (b[i] - a[i]) * t;
        EnvFieldSet(values, fields[f], a);
    }
}

void InvalidateLayers(Environment* env) {
    env->clouds.select.Invalidate();
    env->sky.select.Invalidate();
}

}  // namespace

EnvRecord* EnvFindTag(Environment* env, uint32_t tag, EnvTag** found) {
    const THashKeyVal<uint32_t> key(tag);
    *found = env->tags.Find(key, key.GetHash());
    if (!*found)
        return nullptr;
    const int index = (*found)->index;
    return index >= 0 && (unsigned)index < env->envArray.Count() ? env->envArray[(unsigned)index] : &env->global;
}

void EnvFadeEnd(Environment* env, const EnvRecord* record, bool complete) {
    for (EnvFadeState* fade = env->fades.Head(); fade; fade = env->fades.Next(fade)) {
        if (fade->target != record)
            continue;
        if (complete)
            Interpolate(&fade->target->values, fade->from, fade->to, 1);
        delete fade;
        return;
    }
}

void EnvFade(Environment* env, uint32_t fromTag, uint32_t toTag, float seconds) {
    ASSERT(env);
    EnvTag* to;
    EnvRecord* source = EnvFindTag(env, toTag, &to);
    if (!to) {
        LogPrintf(LOG_ERROR, "EnvFade() could not find tagged environment %u", toTag);
        return;
    }
    EnvTag* from;
    EnvRecord* target = EnvFindTag(env, fromTag, &from);
    if (!from)
        target = &env->global;
    if (from != to && target != source) {
        EnvFadeEnd(env, target, false);
        const EnvValues before = target->values;
        EnvRecordAddRef(&source->values);
        EnvRecordRelease(&target->values);
        CopyGroups(&target->values, source->values);
        if (seconds > 0) {
            EnvFadeState* fade = new EnvFadeState{target, before, target->values, 0, seconds, {}};
            env->fades.Link(fade);
            Interpolate(&target->values, fade->from, fade->to, 0);
        }
    }
    InvalidateLayers(env);
}

void EnvFadeStep(Environment* env, float elapsed) {
    EnvFadeState* next;
    for (EnvFadeState* fade = env->fades.Head(); fade; fade = next) {
        next = env->fades.Next(fade);
        fade->elapsed += elapsed;
        const float t = MathMin(1, fade->elapsed / fade->seconds);
        Interpolate(&fade->target->values, fade->from, fade->to, t);
        if (t >= 1) {
            delete fade;
            // The cloud heights have arrived: the layers take their alpha textures.
            InvalidateLayers(env);
        }
    }
}
