// Inside the model system: the sequence channels of an instance. The main
// channel plays one sequence over the whole skeleton, the blend channel mixes
// a second one in (a blend, a cross-fade or the smoothing of a loop seam) and
// deformer channels lay sequences over single bones.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

class ModelInstance;
class ModelSkeleton;

// A sequence record of a skeleton, decoded. The loader keeps end >= start and,
// for a sequence of some length, the loop start below its duration.
struct MdlSeq {
    uint32_t id;
    unsigned lineage;  // 0: the skeleton's own key tracks; n: those of lineage skeleton n - 1
    int32_t start;     // ticks on the track time line
    int32_t end;       // exclusive
    int32_t loopStart; // from start: where a looping channel resumes
    float value;
    unsigned firstAction, actionCount;
};
MdlSeq ModelSeqAt(const ModelSkeleton* skeleton, unsigned index);
// The skeleton whose key tracks the sequence plays.
const ModelSkeleton* ModelSeqTracks(const ModelSkeleton* skeleton, unsigned index);

// Channel flags.
const uint32_t MODEL_SEQ_FROM_END = 0x1;
const uint32_t MODEL_SEQ_NOW = 0x2;  // no cross-fade, and any blend is cancelled
const uint32_t MODEL_SEQ_ONCE = 0x4;
const uint32_t MODEL_SEQ_FROZEN = 0x8;
const uint32_t MODEL_SEQ_KEEP = 0x10;  // the same sequence again keeps its time

struct MdlSeqChannel {
    uint32_t flags = 0;
    int32_t time = 0;
    unsigned seq = 0;  // index into the skeleton's sequences
};
struct MdlDeformer {
    MdlSeqChannel channel;
    unsigned bone;
    float weight;
};
// total 0: no blend or cross-fade runs. Instance flag MODEL_FLAG_BLENDING
// marks a blend that ModelSeqBlend started.
struct MdlSeqState {
    MdlSeqChannel main, blend;
    int32_t elapsed = 0, total = 0, rampIn = 0, rampOut = 0;
    float ratio = 0;
    TArray<MdlDeformer> deformers{12};  // ordered by bone
};

void ModelSeqStartMain(ModelInstance* instance, unsigned seq, uint32_t flags);
// A child linked to the parent starts the sequence of the parent's id (or its fallback).
void ModelSeqFollow(ModelInstance* child, const ModelInstance* parent, uint32_t flags);
// The weight of the blend channel in this step's pose.
float ModelAdvanceChannels(ModelInstance* instance, int32_t ticks);
float ModelBlendEnvelope(const ModelInstance* instance);

// Events a channel passes over, fired once per pass: sound events by the
// sequence's own times [from, to) from its start, model events by absolute
// track times [from, to).
void ModelPlaySoundEvents(ModelInstance* instance, int64_t from, int64_t to, const MdlSeqChannel& channel);
const uint32_t MODEL_EVENT_AT_CREATION = 0x7FFFFFFF;  // a model event created with the instance
void ModelSpawnEventModels(ModelInstance* instance, int64_t from, int64_t to, const MdlSeqChannel& channel);
