// The geometry chunk of a bloated model file: an 84-byte header, then lights,
// light animations, materials, cloths, lightning, geosets, collision layers,
// streaks, visibility object lists and the particle section, ending exactly
// where the chunk ends. Whatever the graphics layer would take on trust
// (indices, groups, bones, material indices, emitter hand-over) is checked
// here, and a file that breaks it is refused.
#include <algorithm>
#include <cmath>

#include "engine/gr/grfvf.h"
#include "engine/gr/grvwrite.h"
#include "engine/model/mdlpriv.h"

namespace {

// Reads one geometry chunk from front to back through a cursor and fills a ModelGeometry.
// ModelParseGeometry decodes the header and calls the section readers in file order; each stops at
// the first broken record and returns its section's error code. The order carries data too: light
// animations are checked against the lights read before them, and cloths, lightning, geosets,
// streaks and clouds check their material indices against counts the header step has stored.
// NoteBone gathers the bone count across sections. After an error the ModelGeometry keeps what was
// read so far, so only MODEL_ERR_NONE means a complete one.
const unsigned HEADER_BYTES = 84;
const unsigned LIGHT_BYTES = 28;
const unsigned LIGHTNING_BYTES = 48;
const unsigned SOURCE_BYTES = 24;
const unsigned TARGET_BYTES = 16;
const unsigned STREAK_BYTES = 16;
const unsigned STREAK_SYSTEM_BYTES = 84;
const uint32_t BUILD_CLOTHS = 0x20;
const uint32_t BUILD_LIGHTNING = 0x80;
const uint32_t MAX_GROUP_TRANSFORMS = 4;  // the graphics layer blends at most four per group
// Twice 32768 is 65536, as many vertices as a 16-bit index can tell apart.
const uint32_t MAX_TWO_SIDED_CLOTH_VERTICES = 32768;  // each vertex is drawn twice
// The wind is divided by a cloth's weight and gravity multiplied by it.
const float MIN_CLOTH_WEIGHT = 1e-4f, MAX_CLOTH_WEIGHT = 1e4f;
// Limits of effect parts: what the graphics layer draws in one piece.
const uint32_t MAX_LIGHTNING_SEGMENTS = 1024;
const uint32_t MAX_FLIPBOOK_FRAMES = 4096;
const float MAX_STREAK_SEGMENTS = 10000;

// Counts are widened to 32 bits whatever their width in the file, one byte for lights and two for
// light animations, so the readers treat them alike.
struct Header {
    uint32_t buildFlags, skelSignature, visSignature;
    uint32_t texSourceFlag, classFlags;
    uint32_t lightCount, streakCount, streakSystemCount;
    uint32_t particleBytes, cloudCount, emitterCount, extraCount;
    uint32_t geosetCount, visListCount, collisionCount, meshCount, lightAnimCount, lightningCount;
};

// A light animation names one of the geometry's lights (from 1), and its
// tracks have none or at least two keys in time order.
bool LightAnimValid(const uint8_t* rec, unsigned lights) {
    // The record has the light at byte 0, four key counts at 8 to 20 and the tracks from 24 on. A
    // key takes 7 bytes in the first track and 8 in the others, so counts of 2, 3, 0, 0 put the
    // second track at 38 and the third at 62.
    const uint32_t light = LeGet32(rec);
    if (light < 1 || light > lights)
        return false;
    const uint8_t* at = rec + 24;
    if (!MdlTrackValid(at, LeGet32(rec + 8)))
        return false;
    at += 7ull * LeGet32(rec + 8);
    for (unsigned track = 0; track < 3; ++track) {
        const uint32_t k = LeGet32(rec + 12 + 4 * track);
        if (!MdlTrackValid(at, k))
            return false;
        at += 8ull * k;
    }
    return true;
}

// Key times become ticks, stored in place as i32.
void LightAnimTicks(uint8_t* rec) {
    // A track's times stand together ahead of its values, so convert steps 4 bytes a key while the
    // track moves on by 7 or 8. This may run only once per record: a second run would read ticks
    // as float seconds.
    const uint32_t k1 = LeGet32(rec + 8);
    uint8_t* at = rec + 24;
    auto convert = [](uint8_t* times, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            LePut32(times + 4 * i, (uint32_t)ModelSecondsToTicks(MdlF32(times + 4 * i)));
    };
    convert(at, k1);
    at += 7ull * k1;
    for (unsigned track = 0; track < 3; ++track) {
        const uint32_t k = LeGet32(rec + 12 + 4 * track);
        convert(at, k);
        at += 8ull * k;
    }
}



bool VisListsValid(const CMdlRecords& lists) {
    for (unsigned i = 0; i < lists.Count(); ++i) {
        // Word 0 is the number of 8-byte entries behind it, and an entry's kind is its first word:
        // entry 2 has it at byte 20.
        for (uint32_t k = 0; k < lists.Word(i, 0); ++k) {
            if (lists.Word(i, 4 + 8 * k) > MDL_VIS_KIND_LAST)
                return false;
        }
    }
    return true;
}

// A (least, most) pair of the effect parameters: ordered numbers within the
// model's reach. The graphics layer draws from the span, and an infinite one
// drew directions of no number for ever.
bool RangeOk(const uint8_t* pair) {
    const float least = MdlF32(pair), most = MdlF32(pair + 4);
    // A NaN at either end is refused without a test of its own, as comparisons with it are false.
    // Equal ends pass.
    return least <= most && least >= -MDL_MAX_COORDINATE && most <= MDL_MAX_COORDINATE;
}

// -1 stands for a part on the root instead of a bone.
bool BoneOk(int32_t bone) {
    return bone >= -1 && bone < (int32_t)MODEL_MAX_BONES;
}

// The bones parts need: the largest index + 1, at least 1 for root parts.
void NoteBone(ModelGeometry* g, int32_t bone) {
    if (bone < 0) {
        g->m_geometryFlags |= MODEL_GEOMETRY_FLAG_ROOT_PARTS;
        // Without this, (unsigned)-1 + 1 would wrap to 0, and a geometry with root parts alone
        // would end with a bone count of 0.
        bone = 0;
    }
    // Bone 5 raises the count to 6, and a later bone 2 leaves it there.
    if ((unsigned)bone + 1 > g->m_boneCount)
        g->m_boneCount = bone + 1;
}

// Material indices run through the layered materials first and then the binary ones: with 3
// layered and 2 binary, index 3 is the first binary one and 5 is out of range.
unsigned MtlCount(const ModelGeometry* g) {
    return g->m_layeredMtls.mtlCount + g->m_binaryMtls.mtlCount;
}

unsigned ReadLights(ModelGeometry* g, CMdlCursor* cursor, const Header& h) {
    if (!MdlReadFixed(cursor, h.lightCount, LIGHT_BYTES, &g->m_lights))
        return MODEL_ERR_LIGHTS;
    if (!MdlReadRecords(cursor, h.lightAnimCount, 24, MdlLightAnimBody, &g->m_lightAnims))
        return MODEL_ERR_LIGHTS;
    for (unsigned i = 0; i < g->m_lightAnims.Count(); ++i) {
        uint8_t* rec = g->m_lightAnims.Rec(i);
        // Converted before the check, so that LightAnimValid judges the times in the form that is
        // kept.
        LightAnimTicks(rec);
        if (!LightAnimValid(rec, g->m_lights.Count()))
            return MODEL_ERR_LIGHTS;
    }
    return MODEL_ERR_NONE;
}

unsigned ReadCloths(ModelGeometry* g, CMdlCursor* cursor, const Header& h) {
    if (!(h.buildFlags & BUILD_CLOTHS))
        return MODEL_ERR_NONE;
    // The section's first word is passed over; the second is the number of cloths.
    uint32_t unused, count;
    if (!cursor->U32(&unused) || !cursor->U32(&count))
        return MODEL_ERR_CLOTHS;
    if (!MdlReadRecords(cursor, count, CMdlClothBlock::HEAD_BYTES, MdlClothBody, &g->m_cloths))
        return MODEL_ERR_CLOTHS;
    for (unsigned i = 0; i < g->m_cloths.Count(); ++i) {
        const uint8_t* cloth = g->m_cloths.Rec(i);
        const CMdlClothBlock c(cloth);
        const uint32_t groups = c.groupCount, refs = c.refCount;
        if (LeGet32(cloth + 8) >= MtlCount(g) || !groups)
            return MODEL_ERR_CLOTHS;
        // Groups as a geoset's: one to four bones each, within the references.
        uint64_t transforms = 0;
        for (uint32_t k = 0; k < groups; ++k) {
            const uint32_t n = LeGet32(c.Groups() + 4 * k);
            if (!n || n > MAX_GROUP_TRANSFORMS)
                return MODEL_ERR_CLOTHS;
            transforms += n;
        }
        // Counts of 2, 4 and 1 need 7 references; more than that may be there. The 64-bit sum
        // cannot wrap round to a small number and pass.
        if (transforms > refs)
            return MODEL_ERR_CLOTHS;
        const uint32_t vertexCount = c.vertexCount, sets = c.sets, flags = c.flags;
        const uint32_t indexCount = c.indexCount, locked = c.lockedCount, soft = c.softCount;
        const uint32_t values = c.ValueCount();
        // What the graphics layer's cloth takes: a mesh of whole triangles with
        // texture coordinates, bound to its groups through at least one vertex,
        // every free vertex weighted when it is soft-locked.
        const float weight = MdlF32(cloth + MDL_CLOTH_WEIGHT);
        if (cloth[MDL_CLOTH_RIGIDNESS] < MDL_CLOTH_RIGIDNESS_MIN || cloth[MDL_CLOTH_RIGIDNESS] > MDL_CLOTH_RIGIDNESS_MAX ||
            !(weight >= MIN_CLOTH_WEIGHT && weight <= MAX_CLOTH_WEIGHT))
            return MODEL_ERR_CLOTHS;
        // Soft-lock entries are there for no vertex or for every free one: 10 vertices with 4
        // locked take 0 or 6. The test of locked against vertexCount has to stay ahead of the
        // subtraction, which would wrap otherwise.
        if (sets < 1 || sets > GR_VWRITE_MAX_TEXSETS || locked > vertexCount || !values || indexCount % 3 ||
            (soft && soft != vertexCount - locked) || ((flags & 0x1) && vertexCount > MAX_TWO_SIDED_CLOTH_VERTICES))
            return MODEL_ERR_CLOTHS;
        // A value is the number of one of the cloth's groups.
        for (uint32_t k = 0; k < values; ++k) {
            if (LeGet32(c.Values() + 4 * k) >= groups)
                return MODEL_ERR_CLOTHS;
        }
        for (uint32_t v = 0; v < vertexCount; ++v) {
            if (!MdlPositionOk(c.Vertices() + c.VertexBytes() * v))
                return MODEL_ERR_CLOTHS;
        }
        for (uint32_t k = 0; k < indexCount; ++k) {
            if (LeGet16(c.Indices() + 2 * k) >= vertexCount)
                return MODEL_ERR_CLOTHS;
        }
        // All references are checked and counted, also those left over by the groups. Read as
        // unsigned, a bone of -1 is a huge number and is refused, so a cloth cannot name the root
        // as streaks and clouds do.
        for (uint32_t k = 0; k < refs; ++k) {
            const uint32_t bone = LeGet32(c.Refs() + 4 * k);
            if (bone >= MODEL_MAX_BONES)
                return MODEL_ERR_CLOTHS;
            NoteBone(g, (int32_t)bone);
        }
        // Each attachment's bone holds a collider.
        for (uint32_t k = 0; k < c.attachmentCount; ++k) {
            const uint32_t bone = LeGet32(c.Attachments() + CMdlClothBlock::ATTACHMENT_BYTES * k);
            if (bone >= MODEL_MAX_BONES)
                return MODEL_ERR_CLOTHS;
            NoteBone(g, (int32_t)bone);
        }
    }
    return MODEL_ERR_NONE;
}

unsigned ReadLightning(ModelGeometry* g, CMdlCursor* cursor, const Header& h) {
    if (!(h.buildFlags & BUILD_LIGHTNING))
        return MODEL_ERR_NONE;
    // With the build flag set, a count of zero is an error too.
    if (!h.lightningCount || !MdlReadFixed(cursor, h.lightningCount, LIGHTNING_BYTES, &g->m_lightning))
        return MODEL_ERR_LIGHTNING;
    // Sources and targets of all records lie in two shared pools behind them, so the per-record
    // counts at 40 and 44 have to be summed to know how much to read. The sums are 64-bit because
    // a source count has no limit of its own here.
    uint64_t sources = 0, targets = 0;
    for (unsigned i = 0; i < g->m_lightning.Count(); ++i) {
        const uint32_t segments = g->m_lightning.Word(i, 20);
        if (g->m_lightning.Word(i, 4) >= MtlCount(g) || !segments || segments > MAX_LIGHTNING_SEGMENTS ||
            g->m_lightning.Word(i, 44) > LIGHTNING_MAX_TARGETS || !RangeOk(g->m_lightning.Rec(i) + 8))
            return MODEL_ERR_LIGHTNING;
        sources += g->m_lightning.Word(i, 40);
        targets += g->m_lightning.Word(i, 44);
    }
    // A single record may have no sources or no targets, but neither pool may be empty.
    if (!sources || !targets || !MdlReadFixed(cursor, sources, SOURCE_BYTES, &g->m_lightningSources) ||
        !MdlReadFixed(cursor, targets, TARGET_BYTES, &g->m_lightningTargets))
        return MODEL_ERR_LIGHTNING;
    // Each end's radius is drawn from the range (radius, radius). A source
    // fires once a period: one of 0 or below fires at the graphics layer's
    // least, and one of no number or infinite never.
    for (unsigned i = 0; i < g->m_lightningSources.Count(); ++i) {
        const uint8_t* source = g->m_lightningSources.Rec(i);
        const float period = MdlF32(source + 8);
        // x <= x is false only for a NaN, the one radius whose range (radius, radius) would not be
        // ordered.
        if (!(MdlF32(source + 12) <= MdlF32(source + 12)) || !(period > 0 && std::isfinite(period)))
            return MODEL_ERR_LIGHTNING;
    }
    for (unsigned i = 0; i < g->m_lightningTargets.Count(); ++i) {
        const uint8_t* radius = g->m_lightningTargets.Rec(i) + 8;
        if (!(MdlF32(radius) <= MdlF32(radius)))
            return MODEL_ERR_LIGHTNING;
    }
    g->m_geometryFlags |= MODEL_GEOMETRY_FLAG_ROOT_PARTS;
    return MODEL_ERR_NONE;
}

// One geoset: the head, then the indices of its levels, vertices, group
// values, bone references and items.
bool ReadGeoset(ModelGeometry* g, CMdlCursor* cursor, MdlGeoset* s) {
    const uint8_t* head = cursor->Take(36);
    if (!head)
        return false;
    for (unsigned i = 0; i < 9; ++i)
        s->head[i] = LeGet32(head + 4 * i);
    // Words 1 to 3 are the index counts of the three levels, 4 the vertex count, 5 the vertex
    // format, and 6 to 8 the groups, bone references and items. Only the first level must have
    // indices, and items may be zero.
    const uint32_t i0 = s->head[1], i1 = s->head[2], i2 = s->head[3], vertexCount = s->head[4];
    const uint32_t groups = s->head[6], boneRefs = s->head[7], items = s->head[8];
    if (!i0 || !vertexCount || !groups || !boneRefs || s->MaterialIndex() >= MtlCount(g))
        return false;
    const uint32_t fvf = MdlFvfToGr(s->head[5]);
    // Comparing the whole mask refuses gaps: sets 0 and 2 also count as two, but their bits differ
    // from GR_FVF_TEXCOORDS(2), which stands for sets 0 and 1.
    const unsigned texSets = GR_FVF_TEXCOORD_COUNT(fvf);
    // Position first, texture sets from set 0 on, groups only with the group field.
    if (!(fvf & GR_FVF_POSITION) || (fvf & GR_FVF_TEXCOORD_MASK) != GR_FVF_TEXCOORDS(texSets) ||
        (groups > 1 && !(fvf & GR_FVF_GROUP)))
        return false;
    // From here on the head holds the graphics layer's format. A second conversion would shift the
    // texture bits again, so nothing may pass this word through MdlFvfToGr later.
    s->head[5] = fvf;
    const unsigned vertexSize = GrFvfGetVertexSize(fvf);
    const uint32_t counts[3] = {i0, i1, i2};
    for (unsigned level = 0; level < 3; ++level) {
        // A level for which Repeats holds has no indices of its own in the chunk. Taking bytes for
        // it would shift every later field of the geoset.
        if (s->Repeats(level))
            continue;
        const uint8_t* p = cursor->Take(2ull * counts[level]);
        if (!p)
            return false;
        s->indices[level].SetCountExact(counts[level]);
        for (unsigned i = 0; i < counts[level]; ++i) {
            s->indices[level][i] = (uint16_t)LeGet16(p + 2 * i);
            if (s->indices[level][i] >= vertexCount)
                return false;
        }
    }
    // The product is made in 64 bits, so a large vertex count cannot wrap round to a small size.
    if (!cursor->CopyTo(&s->vertices, (uint64_t)vertexCount * vertexSize))
        return false;
    for (unsigned v = 0; v < vertexCount; ++v) {
        if (!MdlPositionOk(s->vertices.Ptr() + (size_t)v * vertexSize))
            return false;
    }
    if (fvf & GR_FVF_GROUP) {
        for (unsigned v = 0; v < vertexCount; ++v) {
            // The group number stands at byte 12, right behind the three position floats, which
            // the format test above has made sure of.
            if (LeGet32(s->vertices.Ptr() + (size_t)v * vertexSize + 12) >= groups)
                return false;
        }
    }
    const uint8_t* groupWords = cursor->Take(4ull * groups);
    const uint8_t* boneWords = cursor->Take(4ull * boneRefs);
    if (!groupWords || !boneWords || !cursor->CopyTo(&s->items, 12ull * items))
        return false;
    uint64_t transforms = 0;
    s->groups.SetCountExact(groups);
    for (unsigned i = 0; i < groups; ++i) {
        s->groups[i] = LeGet32(groupWords + 4 * i);
        if (!s->groups[i] || s->groups[i] > MAX_GROUP_TRANSFORMS)
            return false;
        transforms += s->groups[i];
    }
    // Groups of 3 and 2 bones need 5 references; with 4 the geoset is refused.
    if (transforms > boneRefs)
        return false;
    s->bones.SetCountExact(boneRefs);
    for (unsigned i = 0; i < boneRefs; ++i) {
        s->bones[i] = LeGet32(boneWords + 4 * i);
        if (s->bones[i] >= MODEL_MAX_BONES)
            return false;
        NoteBone(g, (int32_t)s->bones[i]);
    }
    return true;
}

unsigned ReadGeosets(ModelGeometry* g, CMdlCursor* cursor, const Header& h) {
    // A geoset takes at least its 36-byte head, so a count the chunk cannot hold is refused before
    // the array is sized.
    if (h.geosetCount > MODEL_MAX_GEOSETS || (uint64_t)h.geosetCount * 36 > cursor->Left())
        return MODEL_ERR_GEOSETS;
    g->m_geosets.SetCount(h.geosetCount);
    for (MdlGeoset& s : g->m_geosets) {
        if (!ReadGeoset(g, cursor, &s))
            return MODEL_ERR_GEOSETS;
    }
    return MODEL_ERR_NONE;
}

unsigned ReadCollisionLayers(ModelGeometry* g, CMdlCursor* cursor, const Header& h) {
    // Each layer has at least its two counts, 8 bytes, which bounds the array before it is sized.
    if ((uint64_t)h.collisionCount * 8 > cursor->Left())
        return MODEL_ERR_GEOSETS;
    g->m_collision.SetCount(h.collisionCount);
    for (MdlCollisionLayer& layer : g->m_collision) {
        uint32_t indexCount, vertexCount;
        if (!cursor->U32(&indexCount) || !cursor->U32(&vertexCount) || !indexCount || !vertexCount)
            return MODEL_ERR_GEOSETS;
        const uint8_t* indices = cursor->Take(2ull * indexCount);
        const uint8_t* positions = cursor->Take(12ull * vertexCount);
        if (!indices || !positions)
            return MODEL_ERR_GEOSETS;
        layer.indices.SetCountExact(indexCount);
        for (unsigned i = 0; i < indexCount; ++i) {
            layer.indices[i] = (uint16_t)LeGet16(indices + 2 * i);
            if (layer.indices[i] >= vertexCount)
                return MODEL_ERR_GEOSETS;
        }
        for (unsigned v = 0; v < vertexCount; ++v) {
            if (!MdlPositionOk(positions + 12 * v))
                return MODEL_ERR_GEOSETS;
        }
        layer.positions.SetCountExact(3 * vertexCount);
        for (unsigned i = 0; i < 3 * vertexCount; ++i)
            layer.positions[i] = MdlF32(positions + 4 * i);
    }
    // The graphics geosets are made in a second pass, once all layers have been checked, so a
    // broken layer leaves none of them created.
    for (MdlCollisionLayer& layer : g->m_collision)
        layer.geoset = GrGeosetCreate(layer.positions.Count() / 3, GR_FVF_POSITION, layer.positions.Ptr(),
                                      layer.indices.Count(), layer.indices.Ptr(), 0);
    return MODEL_ERR_NONE;
}

unsigned ReadStreaks(ModelGeometry* g, CMdlCursor* cursor, const Header& h) {
    // Streaks and systems come together or not at all: streaks alone fail here, and systems alone
    // fail below, where no streak index is under a count of 0.
    if (h.streakCount && !h.streakSystemCount)
        return MODEL_ERR_STREAKS;
    if (!MdlReadFixed(cursor, h.streakCount, STREAK_BYTES, &g->m_streaks) ||
        !MdlReadFixed(cursor, h.streakSystemCount, STREAK_SYSTEM_BYTES, &g->m_streakSystems))
        return MODEL_ERR_STREAKS;
    for (unsigned i = 0; i < g->m_streaks.Count(); ++i) {
        // Signed, as a streak may hang on the root with -1.
        const int32_t bone = (int32_t)g->m_streaks.Word(i, 8);
        if (g->m_streaks.Word(i, 4) >= MtlCount(g) || !BoneOk(bone))
            return MODEL_ERR_STREAKS;
        NoteBone(g, bone);
    }
    for (unsigned i = 0; i < g->m_streakSystems.Count(); ++i) {
        // A streak keeps a ring of its lifetime over its drop period segments.
        const uint8_t* rec = g->m_streakSystems.Rec(i);
        // A lifetime of 2 with a drop period of 0.5 makes 4 segments. Both are tested above 0
        // before the division, and the negated comparisons refuse NaN as well; an infinite
        // lifetime fails the segment limit.
        const float life = MdlF32(rec + 68), period = MdlF32(rec + 72);
        if (g->m_streakSystems.Word(i, 4) >= h.streakCount || !(life > 0) || !(period > 0) ||
            !(life / period <= MAX_STREAK_SEGMENTS) || !std::isfinite(MdlF32(rec + 76)))
            return MODEL_ERR_STREAKS;
        for (unsigned d = 16; d < 40; d += 4) {
            if (!std::isfinite(MdlF32(rec + d)))
                return MODEL_ERR_STREAKS;
        }
    }
    return MODEL_ERR_NONE;
}

unsigned ReadParticles(ModelGeometry* g, CMdlCursor* cursor, const Header& h) {
    if (!h.particleBytes)
        return MODEL_ERR_NONE;
    // Each term is widened before it is multiplied, so counts that are too large cannot wrap round
    // to match particleBytes.
    const uint64_t bytes = (uint64_t)h.cloudCount * MDL_CLOUD_BYTES + (uint64_t)h.emitterCount * MDL_EMITTER_BYTES +
                           (uint64_t)h.extraCount * 24;
    if (!h.cloudCount || !h.emitterCount || h.cloudCount > MODEL_MAX_CLOUDS || h.emitterCount > MODEL_MAX_EMITTERS ||
        bytes != h.particleBytes || bytes > cursor->Left())
        return MODEL_ERR_PARTICLES;
    // The size test above covers every read from here to the kinds, so their results are not
    // looked at. A field added to this section has to be added to that sum as well.
    MdlReadFixed(cursor, h.cloudCount, MDL_CLOUD_BYTES, &g->m_clouds);
    CMdlRecords emitters;
    MdlReadFixed(cursor, h.emitterCount, MDL_EMITTER_BYTES, &emitters);
    g->m_extraCount = h.extraCount;
    // The 24 bytes of an extra are not together: all 16-byte parts come first, then all 4-byte
    // parts, then all kinds.
    cursor->CopyTo(&g->m_extras16, 16ull * h.extraCount);
    cursor->CopyTo(&g->m_extras4, 4ull * h.extraCount);
    const uint8_t* kinds = cursor->Take(4ull * h.extraCount);
    g->m_extraKinds.SetCountExact(h.extraCount);
    for (unsigned i = 0; i < h.extraCount; ++i) {
        const uint32_t kind = LeGet32(kinds + 4 * i);
        // An unknown kind is read as 0 and does not fail the file.
        g->m_extraKinds[i] = kind <= 3 ? kind : 0;
    }

    // Clouds own the emitters and extras in order; their claims must add up.
    struct Tagged {
        // The cloud number fits its byte as long as MODEL_MAX_CLOUDS is at most 256.
        uint8_t sortKey, cloud, index;
        // The emitter's place in the file, which finds its record again after the sort.
        uint32_t source;
    };
    TArray<Tagged> tagged;
    uint64_t extras = 0;
    for (unsigned c = 0; c < g->m_clouds.Count(); ++c) {
        const uint8_t* cloud = g->m_clouds.Rec(c);
        const int32_t bone = (int32_t)LeGet32(cloud + 4);
        const uint32_t mtl = LeGet32(cloud + 8);
        const float scale = MdlF32(cloud + 16);
        const uint32_t emitterCount = LeGet32(cloud + 80);
        // A flip-book has cells and frames; without one its fields stay zero.
        const bool flipbookOk = LeGet32(cloud + 60)
                                    ? LeGet32(cloud + 64) && LeGet32(cloud + 72) &&
                                          LeGet32(cloud + 72) <= MAX_FLIPBOOK_FRAMES
                                    : !LeGet32(cloud + 64) && !LeGet32(cloud + 68) && !LeGet32(cloud + 72) &&
                                          MdlF32(cloud + 76) == 0.0f;
        // With the least lifetime above 0 and the pair in order, the longest is above 0 too.
        const bool lifetimeOk = MdlF32(cloud + 52) > 0 && RangeOk(cloud + 52);
        if (!BoneOk(bone) || mtl >= MtlCount(g) || !(scale >= 0) || !flipbookOk || !lifetimeOk ||
            emitterCount > h.emitterCount - tagged.Count())
            return MODEL_ERR_PARTICLES;
        NoteBone(g, bone);
        for (unsigned e = 0; e < emitterCount; ++e) {
            // The number of emitters claimed so far is also the index of the next one: clouds with
            // 2 and 3 emitters own 0 to 1 and 2 to 4. The test against the emitters still
            // unclaimed keeps this index in range.
            const unsigned source = tagged.Count();
            tagged.Add(Tagged{emitters.Rec(source)[16], (uint8_t)c, 0, source});
        }
        extras += LeGet32(cloud + 84);
    }
    // Claims that fall short are refused here, since they would leave emitters or extras without a
    // cloud.
    if (tagged.Count() != h.emitterCount || extras != h.extraCount)
        return MODEL_ERR_PARTICLES;
    for (unsigned e = 0; e < emitters.Count(); ++e) {
        const uint8_t* emitter = emitters.Rec(e);
        if (!(MdlF32(emitter + 24) > 0) || !(MdlF32(emitter + 72) > 0))
            return MODEL_ERR_PARTICLES;  // emitters need a period and a mass
        // An emitter keeps its cloud's lifetime over its period particles alive.
        const float life = MdlF32(g->m_clouds.Rec(tagged[e].cloud) + 56);
        if (!(life / MdlF32(emitter + 24) <= MODEL_MAX_EMITTER_PARTICLES))
            return MODEL_ERR_PARTICLES;
        for (unsigned pair : {28u, 48u, 56u, 64u, 72u}) {
            if (!RangeOk(emitter + pair))
                return MODEL_ERR_PARTICLES;
        }
    }
    // Stable, so emitters with equal keys keep their file order.
    std::stable_sort(tagged.begin(), tagged.end(), [](const Tagged& a, const Tagged& b) {
        return a.sortKey < b.sortKey;
    });
    // Counts the emitters met per cloud in sorted order, which numbers them within their cloud:
    // clouds 1, 0, 1 give the indices 0, 0, 1.
    uint8_t perCloud[MODEL_MAX_CLOUDS] = {};
    g->m_emitters.m_bytes.SetCountExact(emitters.m_bytes.Count());
    // Emitter records are all of one size, so the offsets of the file order serve the sorted copy
    // unchanged.
    g->m_emitters.m_offsets = emitters.m_offsets;
    g->m_emitterCloud.SetCountExact(tagged.Count());
    g->m_emitterIndex.SetCountExact(tagged.Count());
    for (unsigned i = 0; i < tagged.Count(); ++i) {
        memcpy(g->m_emitters.Rec(i), emitters.Rec(tagged[i].source), MDL_EMITTER_BYTES);
        g->m_emitterCloud[i] = tagged[i].cloud;
        g->m_emitterIndex[i] = perCloud[tagged[i].cloud]++;
    }
    // A cloud's material draws particles: translucent, late.
    for (unsigned c = 0; c < g->m_clouds.Count(); ++c) {
        const uint32_t mtl = g->m_clouds.Word(c, 8);
        // Indices below the layered count are layered materials; the rest are binary ones, counted
        // from there. Only a layered material's sort order changes, and only from 0 or 11: an
        // order of 5 stays 5.
        if (mtl < g->m_layeredMtls.mtlCount) {
            MdlLayeredMtl& m = g->m_layeredMtls.mtls[mtl];
            m.flags2 |= 0x8;
            if (m.sortOrder == 0 || m.sortOrder == 11)
                m.sortOrder = 15;
        } else {
            g->m_binaryMtls.mtls[mtl - g->m_layeredMtls.mtlCount].flags2 |= 0x8;
        }
    }
    return MODEL_ERR_NONE;
}

}  // namespace

unsigned ModelParseGeometry(ModelGeometry* g, const uint8_t* data, const uint8_t* end) {
    CMdlCursor cursor(data, end);
    const uint8_t* p = cursor.Take(HEADER_BYTES);
    if (!p)
        return MODEL_ERR_HEADER;
    Header h;
    // The first 8 header bytes are passed over.
    h.buildFlags = LeGet32(p + 8);
    h.skelSignature = LeGet32(p + 12);
    h.visSignature = LeGet32(p + 16);
    // The material counts go straight into the geometry, because MtlCount and the two material
    // readers take them from there and not from Header.
    g->m_layeredMtls.mtlCount = p[24];
    g->m_binaryMtls.mtlCount = p[25];
    g->m_binaryMtls.constCount = LeGet16(p + 26);
    g->m_layeredMtls.layerCount = p[28];
    g->m_binaryMtls.layerCount = p[29];
    g->m_binaryMtls.transformCount = LeGet16(p + 30);
    h.texSourceFlag = LeGet32(p + 32);
    g->m_layeredMtls.texSourceFlag = g->m_binaryMtls.texSourceFlag = h.texSourceFlag;
    h.classFlags = LeGet32(p + 36);
    h.lightCount = p[48];
    h.streakCount = p[49];
    h.streakSystemCount = p[50];
    h.particleBytes = LeGet32(p + 52);
    h.cloudCount = LeGet32(p + 56);
    h.emitterCount = LeGet32(p + 60);
    h.extraCount = LeGet32(p + 64);
    h.geosetCount = LeGet32(p + 68);
    h.visListCount = LeGet32(p + 72);
    h.collisionCount = LeGet16(p + 76);
    h.meshCount = LeGet16(p + 78);
    h.lightAnimCount = LeGet16(p + 80);
    h.lightningCount = LeGet16(p + 82);
    if (g->m_layeredMtls.mtlCount > MODEL_MAX_LAYERED_MTLS || g->m_layeredMtls.layerCount > MODEL_MAX_LAYERED_LAYERS ||
        h.texSourceFlag > MODEL_MAX_TEX_SOURCE_FLAG)
        return MODEL_ERR_MATERIALS;

    unsigned result;
    // MODEL_ERR_NONE is zero, so the chain goes on while sections succeed and stops at the first
    // error, which result then holds. The calls share one cursor, so they cannot change places.
    if ((result = ReadLights(g, &cursor, h)) || (result = ModelReadLayeredMtls(g, &cursor)) ||
        (result = ModelReadBinaryMtls(g, &cursor)) || (result = ReadCloths(g, &cursor, h)) ||
        (result = ReadLightning(g, &cursor, h)) || (result = ReadGeosets(g, &cursor, h)) ||
        (result = ReadCollisionLayers(g, &cursor, h)))
        return result;
    // The records after the collision layers: nothing here draws them; they are checked and passed over.
    CMdlRecords meshes;
    if (!MdlReadRecords(&cursor, h.meshCount, 12, MdlMeshBody, &meshes))
        return MODEL_ERR_GEOSETS;
    if ((result = ReadStreaks(g, &cursor, h)))
        return result;
    if (!MdlReadRecords(&cursor, h.visListCount, 4, MdlVisListBody, &g->m_visLists) || !VisListsValid(g->m_visLists))
        return MODEL_ERR_VIS_LISTS;
    if ((result = ReadParticles(g, &cursor, h)))
        return result;
    if (!cursor.AtEnd())
        return MODEL_ERR_TRAILING;

    if (g->m_clouds.Count() || g->m_cloths.Count() || g->m_lightning.Count())
        g->m_geometryFlags |= MODEL_GEOMETRY_FLAG_EFFECTS;
    if (h.classFlags & 0x1000)
        g->m_geometryFlags |= MODEL_GEOMETRY_FLAG_ALT_MTLS;
    if (h.classFlags & 0x10000)
        g->m_geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM;
    if (h.classFlags & 0x8000)
        g->m_geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM;
    // Signatures and class flags are stored only once all sections have passed.
    g->m_skelSignature = h.skelSignature;
    g->m_visSignature = h.visSignature;
    g->m_classFlags = h.classFlags;
    return MODEL_ERR_NONE;
}
