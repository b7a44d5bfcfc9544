// The skeleton chunk of a bloated model file: an 88-byte header, then bounds,
// attach points, bones, visibility tracks, actions, sequences, deformer sets,
// sound events, texture animations, the colour, scale, float, byte and vec4
// tracks and the model events.
#include <cmath>

#include "engine/gr/grxform.h"
#include "engine/model/mdlpriv.h"

namespace {

const unsigned HEADER_BYTES = 88;
const unsigned SEQUENCE_BYTES = 23;
const unsigned SOUND_DEF_BYTES = 18;
const float IMPOSTOR_DISTANCE_MIN = 3000;
const float IMPOSTOR_DISTANCE_MAX = 16000;

uint64_t BoneKeysBody(const uint8_t* h) {
    return 16ull * LeGet16(h) + 20ull * LeGet16(h + 2) + 16ull * LeGet16(h + 4);
}
uint64_t TexAnimKeysBody(const uint8_t* h) {
    return 16ull * ((uint64_t)LeGet16(h) + LeGet16(h + 2));
}

// A bone's scale multiplies the world stack, which takes factors above 0
// only, and is inverted where emitters and streaks hang: within these.
const float MIN_BONE_SCALE = 1e-4f, MAX_BONE_SCALE = 1e4f;

// The values of one bone's keys (each track's times come first): moves that
// are places, rotations of a length that blends and normalises (two keys on
// one side of the sphere never blend to nothing), scales the stack takes.
bool BoneValuesValid(const uint8_t* body, unsigned t, unsigned r, unsigned s) {
    for (unsigned k = 0; k < t; ++k) {
        if (!MdlPositionOk(body + 4 * t + 12 * k))
            return false;
    }
    const uint8_t* rotations = body + 16 * t + 4 * r;
    for (unsigned k = 0; k < r; ++k) {
        float length = 0;
        for (unsigned i = 0; i < 4; ++i)
            length += MdlF32(rotations + 16 * k + 4 * i) * MdlF32(rotations + 16 * k + 4 * i);
        if (!(length >= 0.5f && length <= 2))
            return false;
    }
    const uint8_t* scales = body + 16 * t + 20 * r + 4 * s;
    for (unsigned k = 0; k < 3 * s; ++k) {
        const float f = MdlF32(scales + 4 * k);
        if (!(f >= MIN_BONE_SCALE && f <= MAX_BONE_SCALE))
            return false;
    }
    return true;
}

// Every key track of the bones: none or at least two keys, in time order.
bool BoneTracksValid(const CMdlRecords& keys) {
    for (unsigned i = 0; i < keys.Count(); ++i) {
        const uint8_t* h = keys.Rec(i);
        const unsigned t = LeGet16(h), r = LeGet16(h + 2), s = LeGet16(h + 4);
        const uint8_t* body = h + 6;
        if (!MdlTrackValid(body, t) || !MdlTrackValid(body + 16 * t, r) ||
            !MdlTrackValid(body + 16 * t + 20 * r, s) || !BoneValuesValid(body, t, r, s))
            return false;
    }
    return true;
}

bool TexAnimTracksValid(const CMdlRecords& keys) {
    for (unsigned i = 0; i < keys.Count(); ++i) {
        const uint8_t* h = keys.Rec(i);
        const unsigned t = LeGet16(h), s = LeGet16(h + 2);
        if (!MdlTrackValid(h + 4, t) || !MdlTrackValid(h + 4 + 16 * t, s))
            return false;
    }
    return true;
}

// Tracks whose head holds the key count at 4 and ends where the key times start.
bool TimedTracksValid(const CMdlRecords& tracks, unsigned headBytes = 8) {
    for (unsigned i = 0; i < tracks.Count(); ++i) {
        if (!MdlTrackValid(tracks.Rec(i) + headBytes, tracks.Word(i, 4)))
            return false;
    }
    return true;
}

// The walk of the bones pops the low byte of each bone's flags, then pushes
// one level; it may never pop what it did not push, nor nest deeper than the
// graphics layer's push stack holds beside the levels the pose and its
// callers take, and the header must pop exactly the levels it leaves, at
// least one. The attach points the bones carry (bits 8-12) must lie within
// the list.
const int64_t POSE_PUSH_HEADROOM = 4;

bool BoneWalkValid(const CMdlRecords& bones, int32_t popCount, unsigned attachPoints) {
    int64_t depth = 0;
    uint64_t attached = 0;
    for (unsigned i = 0; i < bones.Count(); ++i) {
        const uint32_t flags = bones.Word(i, 12);
        // Bits 8-12 count the bone's attach points, at most 30; bits 13-15 stay
        // clear, so that no reader takes the count as a whole byte.
        if ((flags & 0xE000) || MdlBoneAttachPoints(flags) > MODEL_MAX_BONE_ATTACH_POINTS)
            return false;
        depth += 1 - (int64_t)(flags & MDL_BONE_POP_MASK);
        attached += MdlBoneAttachPoints(flags);
        if (depth < 0 || depth > GR_TRANSFORM_PUSH_LEVELS - POSE_PUSH_HEADROOM || attached > attachPoints)
            return false;
    }
    return popCount >= 1 && popCount == depth;
}

bool RestPositionsOk(const CMdlRecords& bones) {
    for (unsigned i = 0; i < bones.Count(); ++i) {
        if (!MdlPositionOk(bones.Rec(i)))
            return false;
    }
    return true;
}

Coord3f BoundOf(const CMdlRecords& r, unsigned i) {
    const uint8_t* p = r.Rec(i);
    return {MdlF32(p + 4), MdlF32(p + 8), MdlF32(p + 12)};
}

}  // namespace

unsigned ModelParseSkeleton(ModelSkeleton* s, const uint8_t* data, const uint8_t* end) {
    CMdlCursor cursor(data, end);
    const uint8_t* h = cursor.Take(HEADER_BYTES);
    if (!h)
        return MODEL_ERR_HEADER;
    const uint32_t buildFlags = LeGet32(h + 8);
    const uint32_t seqCount = LeGet32(h + 24), boneCount = LeGet32(h + 44);
    const uint32_t actionCount = LeGet16(h + 60), eventCount = LeGet16(h + 62);
    const uint32_t soundDefs = LeGet32(h + 64), soundMap = LeGet32(h + 68);

    if (!MdlReadFixed(&cursor, LeGet32(h + 20), 16, &s->m_boundRecords))
        return MODEL_ERR_BOUNDS;
    // Bounds frame the impostor pictures and the model's queries: places like any other.
    for (unsigned i = 0; i < s->m_boundRecords.Count(); ++i) {
        if (!MdlPositionOk(s->m_boundRecords.Rec(i) + 4))
            return MODEL_ERR_BOUNDS;
    }
    // The pictures are taken from that far: within reach like any place (0, less or no
    // number is computed).
    const float impostorDistance = MdlF32(h + 32);
    if (impostorDistance > MDL_MAX_COORDINATE)
        return MODEL_ERR_HEADER;
    if (!MdlReadFixed(&cursor, LeGet32(h + 52), 24, &s->m_attachPoints))
        return MODEL_ERR_ATTACH_POINTS;
    for (unsigned i = 0; i < s->m_attachPoints.Count(); ++i) {
        if (!MdlPositionOk(s->m_attachPoints.Rec(i) + 8))
            return MODEL_ERR_ATTACH_POINTS;
    }
    if (!boneCount || !MdlReadFixed(&cursor, boneCount, 16, &s->m_bones) || !RestPositionsOk(s->m_bones) ||
        !MdlReadRecords(&cursor, boneCount, 6, BoneKeysBody, &s->m_boneKeys) || !BoneTracksValid(s->m_boneKeys) ||
        !BoneWalkValid(s->m_bones, (int32_t)LeGet32(h + 48), s->m_attachPoints.Count()))
        return MODEL_ERR_BONES;
    if (!MdlReadRecords(&cursor, LeGet32(h + 56), 12, MdlVisTrackBody, &s->m_visTracks) ||
        !TimedTracksValid(s->m_visTracks, 12))
        return MODEL_ERR_VIS_TRACKS;
    const uint8_t* times = cursor.Take(4ull * actionCount);
    const uint8_t* ids = cursor.Take(actionCount);
    if (!times || !ids)
        return MODEL_ERR_ACTIONS;
    s->m_actions.SetCountExact(actionCount);
    for (unsigned i = 0; i < actionCount; ++i)
        s->m_actions[i] = {ids[i], (float)(int32_t)LeGet32(times + 4 * i) * 0.00001f};
    if (!seqCount || !MdlReadFixed(&cursor, seqCount, SEQUENCE_BYTES, &s->m_sequences))
        return MODEL_ERR_SEQUENCES;
    for (unsigned i = 0; i < seqCount; ++i) {
        const uint8_t* seq = s->m_sequences.Rec(i);
        if (seq[14] < seq[13] || seq[14] > actionCount)  // its actions lie within the list
            return MODEL_ERR_SEQUENCES;
        // Its tracks are its own or a lineage skeleton's; it runs forward, and a
        // looping channel resumes inside it (the wrap divides by what is left).
        const int64_t start = (int32_t)LeGet32(seq + 5), end = (int32_t)LeGet32(seq + 9);
        if (seq[0] > s->m_lineageNames.Count() || end < start ||
            (end > start && LeGet32(seq + 15) >= (uint64_t)(end - start)))
            return MODEL_ERR_SEQUENCES;
    }
    if (!MdlIdsAscend(s->m_sequences.m_bytes.Ptr(), seqCount, SEQUENCE_BYTES, 1))
        return MODEL_ERR_SEQUENCES;
    s->m_seqCount = seqCount;
    if (!MdlReadRecords(&cursor, LeGet16(h + 82), 16, MdlDeformerBody, &s->m_deformers))
        return MODEL_ERR_DEFORMERS;
    // Sets are searched by halves on (sequence id, sub-index).
    for (unsigned i = 1; i < s->m_deformers.Count(); ++i) {
        const uint32_t id = s->m_deformers.Word(i, 4), prevId = s->m_deformers.Word(i - 1, 4);
        if (id < prevId || (id == prevId && s->m_deformers.Word(i, 8) < s->m_deformers.Word(i - 1, 8)))
            return MODEL_ERR_DEFORMERS;
    }
    if (!cursor.CopyTo(&s->m_soundDefs, (4ull + SOUND_DEF_BYTES) * soundDefs) ||
        !MdlReadFixed(&cursor, soundMap, 12, &s->m_soundMap))
        return MODEL_ERR_SOUND_EVENTS;
    s->m_soundDefCount = soundDefs;
    for (unsigned i = 0; i < soundDefs; ++i) {
        if (LeGet32(s->m_soundDefs.Ptr() + 4 * soundDefs + SOUND_DEF_BYTES * i + 4) >= s->m_soundPaths.Count())
            return MODEL_ERR_SOUND_EVENTS;
    }
    for (unsigned i = 0; i < soundMap; ++i) {
        if (s->m_soundMap.Word(i, 0) >= s->m_soundPaths.Count())
            return MODEL_ERR_SOUND_EVENTS;
    }
    const uint32_t texAnims = LeGet32(h + 72);
    if (!MdlReadFixed(&cursor, texAnims, 20, &s->m_texAnims) ||
        !MdlReadRecords(&cursor, texAnims, 4, TexAnimKeysBody, &s->m_texAnimKeys) ||
        !TexAnimTracksValid(s->m_texAnimKeys))
        return MODEL_ERR_TEX_ANIMS;
    if (!MdlReadRecords(&cursor, LeGet16(h + 80), 8, MdlKeys8Body, &s->m_colorTracks) ||
        !TimedTracksValid(s->m_colorTracks))
        return MODEL_ERR_COLOR_TRACKS;
    if (!MdlReadRecords(&cursor, h[84], 8, MdlKeys8Body, &s->m_scaleTracks))
        return MODEL_ERR_PARTICLES;
    if (!MdlReadRecords(&cursor, h[85], 8, MdlKeys8Body, &s->m_floatTracks) ||
        !TimedTracksValid(s->m_floatTracks))
        return MODEL_ERR_FLOAT_TRACKS;
    if (!MdlReadRecords(&cursor, h[86], 8, MdlKeys5Body, &s->m_byteTracks) ||
        !TimedTracksValid(s->m_byteTracks))
        return MODEL_ERR_BYTE_TRACKS;
    if (!MdlReadRecords(&cursor, h[87], 8, MdlKeys20Body, &s->m_vec4Tracks) ||
        !TimedTracksValid(s->m_vec4Tracks))
        return MODEL_ERR_VEC4_TRACKS;
    const uint8_t* eventTimes = cursor.Take(4ull * eventCount);
    if (!eventTimes || !MdlReadFixed(&cursor, eventCount, 8, &s->m_events))
        return MODEL_ERR_MODEL_EVENTS;
    s->m_eventTimes.SetCountExact(eventCount);
    for (unsigned i = 0; i < eventCount; ++i) {
        s->m_eventTimes[i] = LeGet32(eventTimes + 4 * i);
        if (s->m_events.Word(i, 4) >= s->m_skeletonNames.Count())
            return MODEL_ERR_MODEL_EVENTS;
    }

    // Bound vectors 0..2: the next record when it carries the vector's index, else the first.
    unsigned next = 0;
    for (unsigned j = 0; j < 3; ++j) {
        if (!s->m_boundRecords.Count())
            s->m_bounds[j] = {36, 72, 0};
        else if (next < s->m_boundRecords.Count() && s->m_boundRecords.Word(next, 0) == j)
            s->m_bounds[j] = BoundOf(s->m_boundRecords, next++);
        else
            s->m_bounds[j] = BoundOf(s->m_boundRecords, 0);
    }
    if (buildFlags & 0x1)
        s->m_skeletonFlags |= MODEL_SKELETON_FLAG_COMPOSITED;
    if (buildFlags & 0x6)
        s->m_skeletonFlags |= MODEL_SKELETON_FLAG_IMPOSTOR;
    s->m_impostorDistance = impostorDistance;
    if (!(s->m_impostorDistance > 0)) {
        const Coord3f b = s->m_bounds[0];
        const float size = 2 * b.x > b.y ? 2 * b.x : b.y;
        float d = size * 5.2083335f / 0.767327f;
        d = d > IMPOSTOR_DISTANCE_MIN ? d : IMPOSTOR_DISTANCE_MIN;
        s->m_impostorDistance = d < IMPOSTOR_DISTANCE_MAX ? d : IMPOSTOR_DISTANCE_MAX;
    }
    s->m_linkKey = LeGet32(h + 36);
    s->m_scaleFactor = MdlF32(h + 40);
    s->m_popCount = (int32_t)LeGet32(h + 48);

    // Static: one sequence, one bone without keys, nothing else that moves.
    const uint8_t* keys = s->m_boneKeys.Rec(0);
    const bool still = seqCount == 1 && !s->m_visTracks.Count() && boneCount == 1 && !LeGet16(keys) &&
                       !LeGet16(keys + 2) && !LeGet16(keys + 4) && s->m_popCount >= 0 &&
                       !s->m_colorTracks.Count() && !texAnims;
    if (!still)
        s->m_skeletonFlags |= MODEL_SKELETON_FLAG_ANIMATED;
    s->m_modelSignature = LeGet32(h + 12);
    s->m_visSignature = LeGet32(h + 16);
    s->m_classFlags = LeGet32(h + 28);
    return MODEL_ERR_NONE;
}
