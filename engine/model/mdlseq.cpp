// Sequences: what callers play on an instance, and how its channels advance
// each step, firing the events they pass once per pass.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/rtl/ospath.h"
#include "engine/model/mdlpriv.h"
#include "engine/model/mdlseqtest.h"

namespace {

// Marks a failed lookup; it is never a valid sequence index.
const unsigned NONE = ~0u;
// Ticks run at 100000 a second, so this fade lasts 0.2 seconds.
const int32_t CROSS_FADE_TICKS = 20000;
// A looping sequence longer than two seams mixes its end and start poses this
// close to the loop point.
const int32_t SEAM_TICKS = 10000;
// Children linked here keep their time when the parent's sequence changes.
const uint32_t KEEP_TIME_ATTACH_KEY = 0x8EBF;
// An entry with this value gives its id no replacement, the same result as having no entry.
const uint32_t NO_FALLBACK = 0xFFFFFFFF;

// The ids the skeleton lacks and the ids to play in their place.
struct FallbackKey {
    uint32_t id;
    unsigned GetHash() const { return HashDword(id); }
    bool operator==(const FallbackKey& other) const { return id == other.id; }
};
struct Fallback {
    FallbackKey key;
    THashLink link;
    uint32_t fallback;
};
struct FallbackTable {
    // The table links the entries in place, so the array must not move once one is inserted.
    // Members are destroyed in reverse order, which takes the table down before the entries it
    // links.
    TArray<Fallback> entries;  // sized once, before any is linked
    HASHTABLE_DECLARE(Fallback, FallbackKey, link) table;  // goes first
};
// Null until ModelSeqSetFallbacks runs and again after ModelSeqClearFallbacks; lookups then skip
// the fallback step.
FallbackTable* s_fallback;

// Destroyed with the process.
struct FallbackOwner {
    ~FallbackOwner() { ModelSeqClearFallbacks(); }
} s_fallbackOwner;

ModelInstance* Get(HModel model, const char text[] = "iModel") {
    ModelInstance* inst = static_cast<ModelInstance*>(HandleGetObject(HandleToRec(model), HANDLE_KEY_MODEL));
    ASSERT_TEXT(inst, text);
    return inst;
}

uint32_t SeqId(const ModelSkeleton* s, unsigned index) {
    // Byte 0 of a sequence record is its lineage number, so the id starts at the unaligned byte 1.
    return LeGet32(s->m_sequences.Rec(index) + 1);
}

// The first sequence whose id is not below the given one.
unsigned LowerBound(const ModelSkeleton* s, uint32_t id) {
    // Needs the sequences ordered by id. Gives m_seqCount when every id is below the one asked
    // for, so callers must check the result before using it as an index.
    unsigned lo = 0, hi = s->m_seqCount;
    while (lo < hi) {
        const unsigned mid = lo + (hi - lo) / 2;
        if (SeqId(s, mid) < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

unsigned FindSeq(const ModelSkeleton* s, uint32_t id) {
    // When several sequences share an id, this finds the first of them.
    const unsigned at = LowerBound(s, id);
    return at < s->m_seqCount && SeqId(s, at) == id ? at : NONE;
}

// The sequence for an id: the id, else its fallback (one level), else NONE.
unsigned SeqOrFallback(const ModelSkeleton* s, uint32_t id) {
    unsigned at = FindSeq(s, id);
    if (at == NONE && s_fallback) {
        const Fallback* f = s_fallback->table.Find(FallbackKey{id});
        if (f && f->fallback != NO_FALLBACK)
            at = FindSeq(s, f->fallback);
    }
    return at;
}

// The main channel's sequence for an id, else the first sequence.
unsigned MainSeqFor(const ModelSkeleton* s, uint32_t id) {
    // Index 0 exists only if the skeleton has sequences, so callers check m_seqCount first.
    const unsigned at = SeqOrFallback(s, id);
    return at == NONE ? 0 : at;
}

void KeyOf(const ModelInstance* inst, wchar_t key[PATH_MAX_CHARS]) {
    ModelFileNameKey(inst->m_skel->Name(), key, PATH_MAX_CHARS);
}

int32_t Saturate(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int32_t)v;
}

void Fire(ModelInstance* inst, const MdlSeqChannel& ch, const MdlSeq& s, int64_t from, int64_t to) {
    // Sound events take times counted from the sequence's start, event models take times on the
    // skeleton's own timeline.
    ModelPlaySoundEvents(inst, from - s.start, to - s.start, ch);
    ModelSpawnEventModels(inst, from, to, ch);
}

// One step of a channel; false when it has finished.
bool AdvanceChannel(ModelInstance* inst, MdlSeqChannel* ch, int32_t ticks) {
    // The result means different things to the callers: a finished deformer channel is removed,
    // while a finished main or blend channel stays and merely stops marking the instance as
    // changed.
    const MdlSeq s = ModelSeqAt(inst->m_skel, ch->seq);
    // A frozen channel keeps its time and fires nothing. It counts as finished only if its
    // sequence has no length.
    if (ch->flags & MODEL_SEQ_FROZEN)
        return s.end != s.start;
    // Worked out in 64 bits, so a time near the int32_t limit cannot overflow before Saturate
    // clamps it.
    const int64_t old = ch->time, now = old + ticks;
    ch->time = Saturate(now);
    if (s.start <= now && now < s.end) {
        Fire(inst, *ch, s, old, now);
        return true;
    }
    if (s.end == s.start)
        return false;
    // The step that reaches the end still fires the last events and returns true; the next one
    // finds old at the end and returns false. The time rests on s.end, so the last pose holds.
    if (ch->flags & MODEL_SEQ_ONCE) {
        ch->time = s.end;
        if (old >= s.end)
            return false;
        Fire(inst, *ch, s, old, s.end);
        return true;
    }
    // With start 0, loopStart 40 and end 100 the span is 60. A step of 30 from 90 gives now = 120
    // and t = 40 + 80 % 60 = 60, so events fire for 90 to 100 and then for 40 to 60.
    const int64_t loop = (int64_t)s.start + s.loopStart, span = (int64_t)s.end - loop;
    ASSERT_TEXT(span > 0, "loopStart < duration");  // the loader refuses sequences that cannot loop
    int64_t t = now;
    if (now > s.end)
        t = loop + (now - loop) % span;
    else if (now < loop)
        t = s.end - (s.end - now) % span;
    ch->time = (int32_t)t;
    Fire(inst, *ch, s, old, s.end);
    // A step that lands on the end itself has not wrapped yet: the events from
    // the loop start on belong to the next pass.
    if (now != s.end)
        Fire(inst, *ch, s, loop, t);
    return true;
}

// Passes the sequence on by id, not index, because each child looks it up in its own skeleton.
// ModelSeqStartMain calls this again for the child, so the change travels down the whole tree of
// linked models that follow sequences.
void Propagate(ModelInstance* inst, uint32_t id) {
    if (!inst->m_linkCount)
        return;
    const CMdlRecords& points = inst->m_skel->m_attachPoints;
    for (unsigned i = 0; i < inst->m_actionPoints.Count(); ++i) {
        const TArray<ModelInstance*>* children = inst->m_actionPoints[i].children;
        if (!children)
            continue;
        // m_actionPoints and the skeleton's attach points share the index i; the first word of a
        // point's record is its key.
        const bool keepTime = points.Word(i, 0) == KEEP_TIME_ATTACH_KEY;
        for (ModelInstance* child : *children) {
            if (!(child->m_flags & MODEL_FLAG_FOLLOW_SEQUENCES) || !child->m_skel->m_seqCount)
                continue;
            const uint32_t keep = keepTime || (child->m_flags & MODEL_FLAG_UNLINK_AT_END) ? MODEL_SEQ_KEEP : 0;
            // The child's own flags are carried over, so a child that plays once or is frozen goes
            // on doing so in the new sequence.
            ModelSeqStartMain(child, MainSeqFor(child->m_skel, id), keep | child->m_seq.main.flags);
        }
    }
}

// The first deformer set not below (id, sub-index) in the skeleton.
unsigned FindDeformerSet(const ModelSkeleton* s, uint32_t id, uint32_t sub) {
    // Needs the sets ordered by id and then sub-index. The result may belong to another id or be
    // Count(), so the caller checks both.
    unsigned lo = 0, hi = s->m_deformers.Count();
    while (lo < hi) {
        const unsigned mid = lo + (hi - lo) / 2;
        const uint32_t midId = s->m_deformers.Word(mid, 4), midSub = s->m_deformers.Word(mid, 8);
        if (midId < id || (midId == id && midSub < sub))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void DeformerPlay(ModelInstance* inst, unsigned seq, uint32_t sub, float weight, uint32_t flags) {
    // Clamps to 0..1; a NaN fails the first comparison and becomes 0.
    weight = weight > 0 ? weight < 1 ? weight : 1 : 0;
    const MdlSeq s = ModelSeqAt(inst->m_skel, seq);
    TArray<MdlDeformer>& deformers = inst->m_seq.deformers;
    bool playing = false;
    // If the sequence already has deformers running, they take the new flags and restart unless
    // MODEL_SEQ_KEEP is set. No second set is added, and their weights stay as they were.
    for (MdlDeformer& d : deformers) {
        if (d.channel.seq != seq)
            continue;
        playing = true;
        d.channel.flags = flags;
        if (!(flags & MODEL_SEQ_KEEP))
            d.channel.time = s.start;
    }
    if (playing) {
        inst->m_flags |= MODEL_FLAG_CHANGED;
        return;
    }
    const ModelSkeleton* tracks = ModelSeqTracks(inst->m_skel, seq);
    const unsigned at = FindDeformerSet(tracks, s.id, sub);
    // Only the id is compared, so a missing sub-index falls through to the next one of the same
    // id: with sets 0 and 2, asking for 1 plays 2.
    if (at == tracks->m_deformers.Count() || tracks->m_deformers.Word(at, 4) != s.id) {
        wchar_t key[PATH_MAX_CHARS];
        KeyOf(inst, key);
        LogPrintf(LOG_INFO, L"model %s has no deformers for sequence 0x%x:%d", key, s.id, sub);
        return;
    }
    const unsigned bones = inst->m_skel->m_bones.Count();
    for (unsigned k = 0; k < tracks->m_deformers.Word(at, 12); ++k) {
        // Bone numbers follow the 16-byte head and count from 1, while MdlDeformer holds them from
        // 0.
        const uint32_t number = tracks->m_deformers.Word(at, 16 + 4 * k);
        if (number >= 1 && number <= bones)  // bone numbers past the skeleton deform nothing
            deformers.Add(MdlDeformer{{flags, s.start, seq}, number - 1, weight});
    }
    // Insertion keeps the array ordered by bone: deformers are few.
    for (unsigned i = 1; i < deformers.Count(); ++i) {
        // The strict comparison leaves deformers of the same bone in the order they were added.
        for (unsigned j = i; j && deformers[j - 1].bone > deformers[j].bone; --j)
            std::swap(deformers[j - 1], deformers[j]);
    }
    inst->m_flags |= MODEL_FLAG_CHANGED;
}

// Near the loop point of a long looping sequence the pose passes through the
// half-way mix of its end and start poses: the blend channel holds the other
// end, unadvanced. The blend channel's weight, 0 away from the seam.
float SeamWeight(const ModelSkeleton* skel, MdlSeqState* st) {
    const MdlSeq s = ModelSeqAt(skel, st->main.seq);
    // Skipped for sequences that do not loop back to their very start, and for those of 20000
    // ticks or less, where the two seam zones would meet or overlap.
    if ((st->main.flags & (MODEL_SEQ_NOW | MODEL_SEQ_ONCE)) || s.loopStart || (int64_t)s.end - s.start <= 2 * SEAM_TICKS)
        return 0;
    const int64_t p = (int64_t)st->main.time - s.start, left = (int64_t)s.end - st->main.time;
    float x = 0;
    if (p < SEAM_TICKS) {
        st->blend = {st->main.flags, s.end, st->main.seq};
        // At the loop point the weight is 0.5, 5000 ticks past it 0.25, and at 10000 it reaches 0.
        // The other branch mirrors this before the end, so both sides arrive at the same
        // half-and-half pose and the wrap does not jump.
        x = 0.5f - (float)p / (2 * SEAM_TICKS);
    } else if (left < SEAM_TICKS) {
        st->blend = {st->main.flags, s.start, st->main.seq};
        x = 0.5f - (float)left / (2 * SEAM_TICKS);
    } else {
        return 0;
    }
    st->ratio = 0;
    return x;
}

}  // namespace

MdlSeq ModelSeqAt(const ModelSkeleton* s, unsigned index) {
    ASSERT_TEXT(index < s->m_seqCount, "seqIndex < m_skel->m_seqCount");
    const uint8_t* r = s->m_sequences.Rec(index);
    // The record is packed with fields at odd offsets, so they are read one by one. Bytes 13 and
    // 14 bound the actions as a half-open range: 3 and 5 mean two actions starting at 3.
    return {LeGet32(r + 1),          r[0],
            (int32_t)LeGet32(r + 5), (int32_t)LeGet32(r + 9),
            (int32_t)LeGet32(r + 15), MdlF32(r + 19),
            r[13],                   (unsigned)(r[14] - r[13])};
}

const ModelSkeleton* ModelSeqTracks(const ModelSkeleton* s, unsigned index) {
    // Lineage 0 means the skeleton holds the tracks itself; n means they are in m_lineage[n - 1].
    const unsigned lineage = s->m_sequences.Rec(index)[0];
    if (!lineage)
        return s;
    const ModelSkeleton* tracks = s->m_lineage[lineage - 1];
    ASSERT_TEXT(tracks, "skel1&&skel2");
    return tracks;
}

// Gives the share of st.ratio that applies now: rising over rampIn, 1 in the middle, falling over
// rampOut. With rampIn 10000 and elapsed 2500 it is 1 - 7500 / 10000 = 0.25. The tests for
// positive ramps keep a zero ramp out of the division.
float ModelBlendEnvelope(const ModelInstance* inst) {
    const MdlSeqState& st = inst->m_seq;
    const int32_t e = st.elapsed;
    if (e < st.rampIn && st.rampIn > 0)
        return 1 - (float)(st.rampIn - e) / (float)st.rampIn;
    if ((int64_t)e > (int64_t)st.total - st.rampOut && st.rampOut > 0)
        return 1 - (float)((int64_t)e + st.rampOut - st.total) / (float)st.rampOut;
    return 1;
}

void ModelSeqStartMain(ModelInstance* inst, unsigned seq, uint32_t flags) {
    MdlSeqState& st = inst->m_seq;
    // An infinite rate leaves no time for a fade, so the switch is immediate.
    if (std::isinf(inst->m_rate))
        flags |= MODEL_SEQ_NOW;
    // Already playing this sequence: only the flags change. The time, any blend and the linked
    // children are left alone.
    if ((flags & MODEL_SEQ_KEEP) && seq == st.main.seq) {
        st.main.flags = flags;
        inst->m_flags |= MODEL_FLAG_CHANGED;
        return;
    }
    if (flags & MODEL_SEQ_NOW) {
        st.ratio = 0;
        st.elapsed = st.total = 0;
        inst->m_flags &= ~MODEL_FLAG_BLENDING;
    } else if (inst->m_flags & MODEL_FLAG_BLENDING) {
        // A weak blend becomes the fade-out of the old main sequence.
        const float w = ModelBlendEnvelope(inst) * st.ratio;
        // With w = 0.25 the old main sequence, which had 0.75 of the pose, becomes the blend at
        // ratio 0.75 and fades out over 0.25 * 0.2 seconds, or 5000 ticks. From 0.5 up the running
        // blend stays and the old main sequence is replaced without a fade.
        if (w < 0.5f) {
            st.blend = st.main;
            st.ratio = 1 - w;
            st.total = (int32_t)((double)w * (double)0.2f * 100000.0);
            st.rampIn = 0;
            st.rampOut = st.total;
            st.elapsed = 0;
        }
    } else if (st.elapsed >= st.total || ModelBlendEnvelope(inst) * st.ratio < 0.5f) {
        st.blend = st.main;
        st.ratio = 1;
        st.total = CROSS_FADE_TICKS;
        st.rampIn = 0;
        st.rampOut = CROSS_FADE_TICKS;
        st.elapsed = 0;
    }
    const MdlSeq s = ModelSeqAt(inst->m_skel, seq);
    st.main = {flags, flags & MODEL_SEQ_FROM_END ? s.end : s.start, seq};
    inst->m_flags |= MODEL_FLAG_CHANGED;
    // Comes last, once this instance's own state is complete.
    Propagate(inst, s.id);
}

// Moves the main channel, then the blend or cross-fade, then the deformers, and returns the blend
// channel's weight in the pose, 0 if there is none.
float ModelAdvanceChannels(ModelInstance* inst, int32_t ticks) {
    if (!inst->m_skel->m_seqCount)
        return 0;
    MdlSeqState& st = inst->m_seq;
    if (AdvanceChannel(inst, &st.main, ticks))
        inst->m_flags |= MODEL_FLAG_CHANGED;
    float x = 0;
    // A blend, or a cross-fade from the old main sequence.
    const auto stepBlend = [&] {
        // elapsed counts the age of the blend, while the blend channel has its own time within its
        // sequence. Once the age reaches total, both are zeroed, and a zero total marks that
        // nothing is fading.
        st.elapsed = Saturate((int64_t)st.elapsed + ticks);
        if (0 < st.elapsed && st.elapsed < st.total) {
            x = ModelBlendEnvelope(inst) * st.ratio;
            if (AdvanceChannel(inst, &st.blend, ticks))
                inst->m_flags |= MODEL_FLAG_CHANGED;
            return true;
        }
        st.elapsed = st.total = 0;
        return false;
    };
    if ((inst->m_flags & MODEL_FLAG_BLENDING) && !stepBlend())
        inst->m_flags &= ~MODEL_FLAG_BLENDING;  // the rest of the step goes on without it
    // Tested again rather than with an else, because the lines above may just have ended the
    // blend; total is then 0 and the seam is considered in this same step.
    if (!(inst->m_flags & MODEL_FLAG_BLENDING)) {
        if (st.total)
            stepBlend();
        else
            x = SeamWeight(inst->m_skel, &st);
    }
    TArray<MdlDeformer>& deformers = st.deformers;
    for (unsigned i = 0; i < deformers.Count();) {
        if (AdvanceChannel(inst, &deformers[i].channel, ticks)) {
            inst->m_flags |= MODEL_FLAG_CHANGED;
            ++i;
        } else {
            // Removal moves the next deformer into slot i, so i must not advance.
            deformers.RemoveAt(i);
        }
    }
    return x;
}

void ModelSeqFollow(ModelInstance* child, const ModelInstance* parent, uint32_t flags) {
    // The two skeletons may number their sequences differently, so the parent's current one is
    // matched by id.
    if (parent->m_skel->m_seqCount && child->m_skel->m_seqCount)
        ModelSeqStartMain(child, MainSeqFor(child->m_skel, SeqId(parent->m_skel, parent->m_seq.main.seq)), flags);
}

void ModelSeqPlayDefault(HModel model, uint32_t id, uint32_t flags) {
    ModelInstance* inst = Get(model);
    // An id found neither directly nor through a fallback plays the first sequence, unlike in
    // ModelSeqPlayById, which then leaves the instance as it is.
    if (inst->m_skel->m_seqCount)
        ModelSeqStartMain(inst, MainSeqFor(inst->m_skel, id), flags);
}

void ModelSeqPlayById(HModel model, uint32_t id, uint32_t flags) {
    ModelInstance* inst = Get(model);
    const unsigned at = SeqOrFallback(inst->m_skel, id);
    if (at != NONE)
        ModelSeqStartMain(inst, at, flags);
}

void ModelSeqPlayIndex(HModel model, unsigned index, uint32_t flags) {
    ModelInstance* inst = Get(model);
    if (!inst->m_skel->m_seqCount)
        return;
    ASSERT_TEXT(index < inst->m_skel->m_seqCount, "seqIndex < m_skel->m_seqCount");
    ModelSeqStartMain(inst, index, flags);
}

// Lays a second sequence over the main one for blendTime, with ratio as its peak weight. The main
// channel plays on underneath.
void ModelSeqBlend(HModel model, unsigned index, float startOffset, float blendTime, float rampIn, float rampOut,
                   float ratio) {
    ModelInstance* inst = Get(model);
    ASSERT_TEXT(ratio > 0 && ratio <= 1, "blendRatio > 0 && blendRatio <= 1.0f");
    const int32_t offset = ModelSecondsToTicks(startOffset), total = ModelSecondsToTicks(blendTime);
    const int32_t in = ModelSecondsToTicks(rampIn), out = ModelSecondsToTicks(rampOut);
    if (!inst->m_skel->m_seqCount)
        return;
    // Keeps the two ramps from overlapping, so the envelope needs to test only one at a time.
    ASSERT_TEXT((int64_t)in + out <= total, "rampInTime+rampOutTime<=blendTime");
    // A blend in progress is not replaced; a plain cross-fade does not set this flag and is
    // overwritten below.
    if (inst->m_flags & MODEL_FLAG_BLENDING)
        return;
    ASSERT_TEXT(index < inst->m_skel->m_seqCount, "seqIndex < m_skel->m_seqCount");
    MdlSeqState& st = inst->m_seq;
    st.total = total;
    st.ratio = ratio;
    st.elapsed = 0;
    st.rampIn = in;
    st.rampOut = out;
    const MdlSeq s = ModelSeqAt(inst->m_skel, index);
    const int64_t at = (int64_t)s.start + offset;
    // An offset beyond the sequence is clamped to its end. The flags are 0, so the blended
    // sequence loops if it is shorter than the blend.
    st.blend = {0, at < s.end ? (int32_t)at : s.end, index};
    inst->m_flags |= MODEL_FLAG_BLENDING | MODEL_FLAG_CHANGED;
    // Children that follow sequences switch their main channel to the blended one, though this
    // instance's main sequence has not changed.
    Propagate(inst, s.id);
}

// Starts the deformers of a sequence, using sub-index 0, and leaves the main channel alone.
// Fallbacks are not consulted: an id the skeleton lacks is logged and ignored.
void ModelSeqPlay(HModel model, uint32_t id, float weight, uint32_t flags) {
    ModelInstance* inst = Get(model);
    if (!inst->m_skel->m_seqCount)
        return;
    const unsigned at = FindSeq(inst->m_skel, id);
    if (at == NONE) {
        wchar_t key[PATH_MAX_CHARS];
        KeyOf(inst, key);
        LogPrintf(LOG_INFO, L"model %s has no deformers for sequence 0x%x", key, id);
        return;
    }
    DeformerPlay(inst, at, 0, weight, flags);
}

void ModelSeqSetPhase(HModel model, uint32_t id, float phase) {
    ModelInstance* inst = Get(model);
    const unsigned at = inst->m_skel->m_seqCount ? FindSeq(inst->m_skel, id) : NONE;
    if (at == NONE)
        return;
    phase = phase > 0 ? phase < 1 ? phase : 1 : 0;
    const MdlSeq s = ModelSeqAt(inst->m_skel, at);
    // With start 1000, end 5000 and phase 0.25 the time becomes 2000. It is set directly, so
    // events in between do not fire.
    const int32_t t = s.start + (int32_t)((double)phase * (double)(float)((int64_t)s.end - s.start));
    for (MdlDeformer& d : inst->m_seq.deformers) {
        if (d.channel.seq == at)
            d.channel.time = t;
    }
}

void ModelSeqStop(HModel model, uint32_t id) {
    ModelInstance* inst = Get(model);
    const unsigned at = inst->m_skel->m_seqCount ? FindSeq(inst->m_skel, id) : NONE;
    TArray<MdlDeformer>& deformers = inst->m_seq.deformers;
    // Removes every deformer of the sequence at once, without a fade; an unknown id leaves the
    // loop unentered.
    for (unsigned i = 0; at != NONE && i < deformers.Count();) {
        if (deformers[i].channel.seq == at)
            deformers.RemoveAt(i);
        else
            ++i;
    }
}

void ModelSeqFind(HModel model, uint32_t id, unsigned* count, unsigned* startIndex) {
    const ModelInstance* inst = Get(model);
    ASSERT_TEXT(count, "seqCount");
    ASSERT_TEXT(startIndex, "seqStartIndex");
    const ModelSkeleton* s = inst->m_skel;
    *startIndex = LowerBound(s, id);
    unsigned n = 0;
    // Sequences with the same id lie side by side, so counting on from the first finds them all.
    // With no match the count is 0 and startIndex is where the id would be inserted.
    while (*startIndex + n < s->m_seqCount && SeqId(s, *startIndex + n) == id)
        ++n;
    *count = n;
}

void ModelSeqGetInfo(HModel model, unsigned index, ModelSeqInfo* info) {
    const ModelInstance* inst = Get(model);
    ASSERT_TEXT(info, "data");
    *info = {};
    if (!inst->m_skel->m_seqCount)
        return;
    // An index out of range is logged and answered with the first sequence's data; a skeleton
    // without sequences has already returned zeros.
    if (index >= inst->m_skel->m_seqCount) {
        wchar_t key[PATH_MAX_CHARS];
        KeyOf(inst, key);
        LogPrintf(LOG_ERROR, L"Attempt to query invalid sequence %d on model %s", index, key);
        index = 0;
    }
    const MdlSeq s = ModelSeqAt(inst->m_skel, index);
    *info = {s.id, (float)((int64_t)s.end - s.start) * 0.00001f, s.value};
}

const ModelSeqAction* ModelSeqGetActions(HModel model, unsigned index, unsigned* count) {
    const ModelInstance* inst = Get(model);
    ASSERT_TEXT(count, "count");
    *count = 0;
    // Unlike ModelSeqGetInfo, a bad index here quietly gives null and a count of 0. Otherwise the
    // result points into the skeleton's own array, so it must not outlive the skeleton.
    if (index >= inst->m_skel->m_seqCount)
        return nullptr;
    const MdlSeq s = ModelSeqAt(inst->m_skel, index);
    if (!s.actionCount)
        return nullptr;
    *count = s.actionCount;
    return inst->m_skel->m_actions.Ptr() + s.firstAction;
}

void ModelGetSequences(HModel model, TArray<uint32_t>* sequences) {
    const ModelInstance* inst = Get(model);
    ASSERT_TEXT(sequences, "sequenceArray");
    // Appends in index order without clearing the array first; an id shared by several sequences
    // appears once for each.
    for (unsigned i = 0; i < inst->m_skel->m_seqCount; ++i)
        sequences->Add(SeqId(inst->m_skel, i));
}

void ModelSeqSetFallbacks(unsigned count, const uint32_t pairs[][2]) {
    // Setting a new table requires ModelSeqClearFallbacks first.
    ASSERT_TEXT(!s_fallback, "!s_fallback");
    s_fallback = new FallbackTable;
    s_fallback->entries.SetCountExact(count);
    for (unsigned i = 0; i < count; ++i) {
        Fallback* f = &s_fallback->entries[i];
        f->key.id = pairs[i][0];
        f->fallback = pairs[i][1];
        // An id given twice keeps its first fallback.
        if (!s_fallback->table.Find(f->key))
            s_fallback->table.Insert(f);
    }
}

void ModelSeqClearFallbacks() {
    delete s_fallback;
    // Lets ModelSeqSetFallbacks run again, and makes a second clear, such as the one at process
    // exit, do nothing.
    s_fallback = nullptr;
}
