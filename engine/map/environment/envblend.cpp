// The blend of the records around the camera's target: each region weighs by
// where the target stands in it, and the global values fill what the regions
// leave of the whole weight.
#include <algorithm>
#include <cstring>

#include "base/rtl/rtlmath.h"
#include "engine/map/environment/envint.h"

namespace {

// The query square: the regions whose bounding squares touch it are weighed.
const float QUERY_SIZE = 16.0f;

// The groups the blend accumulates, in the order of their weights.
const uint32_t BLENDED_GROUPS[] = {ENV_GROUP_POST, ENV_GROUP_FOG,   ENV_GROUP_LIGHT,
                                   ENV_GROUP_SKY,  ENV_GROUP_WATER, ENV_GROUP_WIND};
const unsigned GROUPS = sizeof(BLENDED_GROUPS) / sizeof(BLENDED_GROUPS[0]);
// Each number of a blended field takes a slot of its own in the sums, so the widths of all blended
// fields together must stay within this.
const unsigned MAX_SLOTS = 64;

unsigned GroupSlot(uint32_t group) {
    for (unsigned g = 0; g < GROUPS; ++g)
        if (BLENDED_GROUPS[g] == group)
            return g;
    // GROUPS means the group is not listed. Finish uses the result as an index into the weights,
    // so a field flagged as blended has to belong to a listed group.
    return GROUPS;
}

// Weighted sums of every blended field and the weight of each group.
struct Accumulator {
    float sums[MAX_SLOTS] = {};
    float weights[GROUPS] = {};

    // The record's own values of a group it defines, else the global ones.
    void Add(const EnvValues& own, const EnvValues& global, float weight) {
        // Slots have no names: Add and Finish must walk the same field table in the same order and
        // skip the same fields, or sums would land in the wrong values.
        unsigned count, slot = 0;
        const EnvField* fields = EnvFields(&count);
        uint32_t seen = 0;
        for (unsigned f = 0; f < count; ++f) {
            const EnvField& field = fields[f];
            if (!(field.flags & ENV_FIELD_BLENDED))
                continue;
            const EnvValues& from = own.groups & field.group ? own : global;
            float value[4];
            EnvFieldGet(from, field, value);
            for (unsigned i = 0; i < EnvFieldWidth(field); ++i)
                sums[slot++] += weight * value[i];
            // Groups are gathered first and weighed once after the loop, however many fields each
            // one has.
            seen |= field.group;
        }
        for (unsigned g = 0; g < GROUPS; ++g)
            if (seen & BLENDED_GROUPS[g])
                weights[g] += weight;
    }

    // The global values fill each group's weight up to 1; then the sums are
    // divided by the weights into the result.
    void Finish(const EnvValues& global, EnvValues* result) {
        unsigned count, slot = 0;
        const EnvField* fields = EnvFields(&count);
        for (unsigned f = 0; f < count; ++f) {
            const EnvField& field = fields[f];
            if (!(field.flags & ENV_FIELD_BLENDED))
                continue;
            const unsigned g = GroupSlot(field.group);
            const float a = weights[g];
            float value[4];
            EnvFieldGet(global, field, value);
            const unsigned width = EnvFieldWidth(field);
            for (unsigned i = 0; i < width; ++i) {
                float sum = sums[slot + i];
                // With a global value of 1000, one region of 2000 at weight 0.25 gives 500 + 0.75
                // * 1000 = 1250. Regions of 2000 at weight 1 and 500 at 0.5 leave no room for the
                // global value: 2250 / 1.5 = 1500.
                if (a < 1)
                    sum += (1 - a) * value[i];
                value[i] = sum / (a < 1 ? 1 : a);
            }
            EnvFieldSet(result, field, value);
            slot += width;
        }
    }
};

struct Pick {
    // Below any real weight, so that even a region weighing 0, with the target right on its rim,
    // wins over the global record.
    float weight = -1;
    const EnvRecord* record;
};

}  // namespace

bool EnvRecordWeight(const EnvRecord& record, float x, float y, float* weight) {
    const EnvValues& v = record.values;
    if (!record.polygon.Count()) {
        const float dx = x - v.centre[0], dy = y - v.centre[1];
        const float d2 = dx * dx + dy * dy;
        // Between the circles the weight falls with the squared distance: for radii 100 and 200, a
        // target 150 away weighs (40000 - 22500) / 30000, about 0.58. Equal radii never reach the
        // division, as the target is then either outside or within the inner circle.
        if (d2 > v.outerSq)
            return false;
        *weight = d2 <= v.innerSq ? 1 : (v.outerSq - d2) / (v.outerSq - v.innerSq);
        return true;
    }
    const unsigned count = record.polygon.Count();
    const float(*points)[2] = (const float(*)[2])record.polygon.Ptr();
    const float p[2] = {x, y};
    if (!MathPointInPolygon(p, count, points))
        return false;
    // For a polygon innerSq is the squared width of the fade along its border. Zero means no fade,
    // and must not reach the division below.
    if (v.innerSq == 0) {
        *weight = 1;
        return true;
    }
    // The closing edge, from the last point to the first, starts the search. A target 50 from the
    // nearest edge with an innerSq of 10000 weighs 2500 / 10000 = 0.25.
    float nearest = MathDistSqPointSegment(p, points[count - 1], points[0]);
    for (unsigned i = 0; i + 1 < count; ++i)
        nearest = MathMin(nearest, MathDistSqPointSegment(p, points[i], points[i + 1]));
    *weight = MathMin(1, nearest / v.innerSq);
    return true;
}

void EnvSelection::Add(int index, float weight) {
    // One entry per index: several regions without clouds of their own add up in the single entry
    // -1.
    for (EnvSelectEntry& entry : entries) {
        if (entry.index == index) {
            entry.weight += weight;
            return;
        }
    }
    entries.Add({index, weight});
}

void EnvSelection::Normalize(float total) {
    // The total must not be 0; EnvBlend calls this only with 1 or more.
    const float scale = 1 / total;
    for (EnvSelectEntry& entry : entries)
        entry.weight *= scale;
}

void EnvSelection::SortAndCut(unsigned keep) {
    if (entries.Count() > 1)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const EnvSelectEntry& a, const EnvSelectEntry& b) { return a.weight > b.weight; });
    // What is kept is scaled back to a sum of 1: weights 0.5, 0.3 and 0.2 cut to two become 0.625
    // and 0.375.
    if (entries.Count() > keep) {
        entries.Trunc(keep);
        float sum = 0;
        for (const EnvSelectEntry& entry : entries)
            sum += entry.weight;
        Normalize(sum);
    }
}

bool EnvSelection::NeedsRebuild() {
    // Only the first two indices and their order count, not their weights. The call also stores
    // them, so asking again without a change answers false.
    const unsigned count = std::min(entries.Count(), 2u);
    bool same = valid && count == builtCount;
    for (unsigned i = 0; same && i < count; ++i)
        same = builtFor[i] == entries[i].index;
    builtCount = count;
    for (unsigned i = 0; i < count; ++i)
        builtFor[i] = entries[i].index;
    valid = true;
    return !same;
}

void EnvBlend(Environment* env, const float target[3], EnvValues* result) {
    EnvClouds& clouds = env->clouds;
    EnvSky& sky = env->sky;
    clouds.select.Reset();
    sky.select.Reset();
    const EnvValues& global = env->global.values;
    Pick cloudPick{-1, &env->global}, skyPick{-1, &env->global}, waterPick{-1, &env->global};
    float total = 0;
    Accumulator acc;

    // Kept between calls to reuse its memory, which ties the blend to one thread.
    static TArray<void*> s_found{64};
    s_found.Trunc(0);
    const float rect[4] = {target[0], target[1], target[0] + QUERY_SIZE, target[1] + QUERY_SIZE};
    unsigned range[4];
    env->regions.GetCellRange(rect, range);
    env->regions.EnumRect(range);
    env->regions.GatherItems(&s_found);

    for (void* item : s_found) {
        const EnvRecord& record = *(const EnvRecord*)item;
        float w;
        if (!EnvRecordWeight(record, target[0], target[1], &w))
            continue;
        if (record.tag && (record.tag->flags & ENV_TAG_NOT_BLENDED))
            continue;
        const uint32_t groups = record.values.groups;
        for (auto [pick, group] : {std::pair{&cloudPick, ENV_GROUP_CLOUDS}, std::pair{&skyPick, ENV_GROUP_SKY},
                                   std::pair{&waterPick, ENV_GROUP_WATER}}) {
            // The strict comparison keeps the region found first when weights are equal.
            if (w > pick->weight && (groups & group)) {
                pick->weight = w;
                pick->record = &record;
            }
        }
        clouds.select.Add(groups & ENV_GROUP_CLOUDS ? record.index : -1, w);
        sky.select.Add(groups & ENV_GROUP_SKY ? record.index : -1, w);
        total += w;
        acc.Add(record.values, global, w);
    }

    // Regions weighing 0.4 together leave 0.6 to the global entry; from 1 upwards the entries are
    // scaled down instead. Either way they sum to 1.
    if (total < 1) {
        clouds.select.Add(-1, 1 - total);
        sky.select.Add(-1, 1 - total);
    } else {
        clouds.select.Normalize(total);
        sky.select.Normalize(total);
    }

    *result = global;
    // Writes just the blended fields; the others keep the global values copied above until the
    // picks below replace some of them.
    acc.Finish(global, result);
    result->clouds = cloudPick.record->values.clouds;
    result->sky.sunTexture = skyPick.record->values.sky.sunTexture;
    const EnvWaterValues& water = waterPick.record->values.water;
    // Kind, flags and level come whole from the strongest region with water, while a file name it
    // lacks is taken from the global record.
    result->water.kind = water.kind;
    result->water.flags = water.flags;
    result->water.level = water.level;
    result->water.pattern = water.pattern ? water.pattern : global.water.pattern;
    result->water.perturbation = water.perturbation ? water.perturbation : global.water.perturbation;
}
