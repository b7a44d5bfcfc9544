// Sequences on the generated walker (tools/contentgen/seqmodels.py): the
// events a channel passes fire once per pass over frame times that straddle
// them and skip past the loop end; cross-fades, blends and the loop seam give
// the blend weights worked out here from their envelopes; deformers, the
// fallback table, lineage tracks and the lookups; sequences that cannot loop
// are refused by the loader.
#include <algorithm>
#include <cmath>

#include "engine/gr/grcombiner.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/model/mdlseqtest.h"
#include "engine/model/tests/mdlfixture.h"

namespace {

using namespace mdltest;

// The generator's named values (tools/contentgen/seqmodels.py).
const uint32_t IDLE = 0x10, WALK = 0x20, WAVE = 0x30, KICK = 0x40, BORROWED = 0x50;
const unsigned IDLE_INDEX = 0, WALK_INDEX = 1, WAVE_INDEX = 2, KICK_INDEX = 3, BORROWED_INDEX = 4;
const int32_t WALK_START = 100000, WALK_END = 200000;
const int32_t WAVE_START = 200000, WAVE_END = 250000, WAVE_LOOP = 10000;
const int32_t KICK_START = 250000, KICK_END = 350000;
const uint32_t SPARK_KEY = 0x5A4B;
const Coord3f HIP_LEFT = {-12, 0, -50};

class ModelSeq : public CModelFixture {
protected:
    ModelInstance* Walker(uint32_t flags = 0) { return ModelFromHandle(Create("walker.mdl", flags)); }
    // The event sounds started since the last call, let go.
    static unsigned TakeSounds(ModelInstance* inst) {
        const unsigned n = inst->m_eventSounds.Count();
        for (const MdlSound& s : inst->m_eventSounds)
            HandleCloseSafe(HandleToRec(s.sound));
        inst->m_eventSounds.Clear();
        return n;
    }
    static unsigned Sparks(const ModelInstance* inst) {
        const TArray<ModelInstance*>* children = inst->m_actionPoints[0].children;
        return children ? children->Count() : 0;
    }
    static Coord3f Through(const ModelInstance* inst, unsigned index, Coord3f p) {
        const GrMatrix* m = IGrCombinerGetTransform(&IGrModelFromHandle(inst->m_grModel)->m_combiner, index);
        return GrMatrixTransformPoint(*m, p);
    }
    TArray<HGrModel> m_list;
};

TEST_F(ModelSeq, EventsFireOncePerPassOverTheFramesThatReachThem) {
    // The walk runs 100000..200000 and loops whole; footsteps at 25000 and
    // 75000 from its start, a spark model at 150000 on its time line.
    const struct {
        const char* what;
        uint32_t flags;
        int32_t from;
        std::vector<int32_t> steps;
        unsigned sounds, sparks;
        int32_t after;
    } cases[] = {
        {"short of the first", 0, 100000, {24999}, 0, 0, 124999},
        {"up to an event's time excludes it", 0, 120000, {5000}, 0, 0, 125000},
        {"from an event's time includes it", 0, 125000, {1}, 1, 0, 125001},
        {"frames straddling each", 0, 100000, {20000, 10000, 20000, 10000, 20000, 10000, 9999}, 2, 1, 199999},
        {"a frame of nothing", 0, 125000, {0, 0}, 0, 0, 125000},
        {"a whole pass in one frame", 0, 100000, {99999}, 2, 1, 199999},
        {"past the loop end", 0, 190000, {40000}, 1, 0, 130000},
        {"past the loop end from before the last", 0, 170000, {60000}, 2, 0, 130000},
        {"onto the loop end, then past it", 0, 190000, {10000, 30000}, 1, 0, 130000},
        {"two loops in one frame visit two ranges", 0, 180000, {250000}, 1, 0, 130000},
        {"the next pass fires again", 0, 100000, {60000, 100000}, 3, 2, 160000},
        {"once: up to the end", MODEL_SEQ_ONCE, 140000, {100000}, 1, 1, 200000},
        {"once: nothing after the end", MODEL_SEQ_ONCE, 140000, {100000, 50000, 50000}, 1, 1, 200000},
        {"frozen", MODEL_SEQ_FROZEN, 120000, {50000}, 0, 0, 120000},
    };
    for (const auto& c : cases) {
        ModelInstance* inst = Walker();
        HModel model = m_models.back();
        ModelSeqPlayIndex(model, WALK_INDEX, MODEL_SEQ_NOW | c.flags);
        inst->m_seq.main.time = c.from;
        unsigned sounds = 0;
        for (int32_t step : c.steps) {
            ModelAdvanceChannels(inst, step);
            sounds += TakeSounds(inst);
        }
        EXPECT_EQ(sounds, c.sounds) << c.what;
        EXPECT_EQ(Sparks(inst), c.sparks) << c.what;
        EXPECT_EQ(inst->m_seq.main.time, c.after) << c.what;
    }
}

TEST_F(ModelSeq, SoundsStartAtTheirPointAndFollowTheModelUntilTheyEnd) {
    ModelInstance* inst = Walker();
    HModel model = m_models.back();
    ModelSetPositionMatrix(model, {100, 0, 0});
    ModelSeqPlayIndex(model, WAVE_INDEX, MODEL_SEQ_NOW);
    ModelAnimate(model, 0.06f, nullptr, 0);
    ASSERT_EQ(inst->m_eventSounds.Count(), 1u);
    EXPECT_TRUE(inst->m_eventSounds[0].sound);
    EXPECT_EQ(inst->m_eventSounds[0].local.z, -100);
    EXPECT_TRUE(inst->m_flags & MODEL_FLAG_AMBIENT_SOUNDS);
    TakeSounds(inst);
    // Made without event sounds (creation flag 0x4): none start.
    ModelInstance* quiet = Walker(MODEL_CREATE_NO_AMBIENT_SOUNDS);
    ModelSeqPlayIndex(m_models.back(), WAVE_INDEX, MODEL_SEQ_NOW);
    ModelAnimate(m_models.back(), 0.06f, nullptr, 0);
    EXPECT_EQ(quiet->m_eventSounds.Count(), 0u);
}

TEST_F(ModelSeq, TheWaveLoopsFromItsLoopStart) {
    const struct {
        int32_t from, step, after;
    } cases[] = {
        {WAVE_START, 49999, WAVE_END - 1},
        {WAVE_END - 1, 2, WAVE_START + WAVE_LOOP + 1},
        {WAVE_START, 50000 + 40000 * 3 + 7, WAVE_START + WAVE_LOOP + 7},  // 40000 per pass after the first
        {WAVE_START + 20000, 30000, WAVE_END},                               // onto the end: stays there
        {WAVE_START + 20000, -30000, WAVE_END - 20000},                      // backwards wraps from the end
    };
    for (const auto& c : cases) {
        ModelInstance* inst = Walker();
        ModelSeqPlayIndex(m_models.back(), WAVE_INDEX, MODEL_SEQ_NOW);
        inst->m_seq.main.time = c.from;
        ModelAdvanceChannels(inst, c.step);
        EXPECT_EQ(inst->m_seq.main.time, c.after) << c.from << " + " << c.step;
    }
}

TEST_F(ModelSeq, ChangingTheMainSequenceFadesTheOldOneOut) {
    ModelInstance* inst = Walker();
    HModel model = m_models.back();
    ModelAdvanceChannels(inst, 30000);  // past the idle's loop seam
    ModelSeqPlayDefault(model, WALK, 0);
    EXPECT_EQ(inst->m_seq.main.seq, WALK_INDEX);
    EXPECT_EQ(inst->m_seq.main.time, WALK_START);
    EXPECT_EQ(inst->m_seq.blend.seq, IDLE_INDEX);
    EXPECT_EQ(inst->m_seq.total, 20000);
    // The old sequence's weight falls from 1 to 0 over 0.2 s.
    EXPECT_FLOAT_EQ(ModelAdvanceChannels(inst, 5000), 0.75f);
    EXPECT_EQ(inst->m_seq.blend.time, 35000);
    // A second change within 0.1 s finds the fade above half: the main
    // channel is replaced, the idle keeps fading.
    ModelSeqPlayDefault(model, WAVE, 0);
    EXPECT_EQ(inst->m_seq.main.seq, WAVE_INDEX);
    EXPECT_EQ(inst->m_seq.blend.seq, IDLE_INDEX);
    EXPECT_FLOAT_EQ(ModelAdvanceChannels(inst, 5000), 0.5f);
    EXPECT_FLOAT_EQ(ModelAdvanceChannels(inst, 5000), 0.25f);
    // Below half a change fades the current main sequence out anew.
    ModelSeqPlayDefault(model, WALK, 0);
    EXPECT_EQ(inst->m_seq.blend.seq, WAVE_INDEX);
    EXPECT_FLOAT_EQ(ModelAdvanceChannels(inst, 10000), 0.5f);
    EXPECT_FLOAT_EQ(ModelAdvanceChannels(inst, 10000), 0);
    EXPECT_EQ(inst->m_seq.total, 0);
    // Switching at once cancels any fade.
    ModelSeqPlayDefault(model, IDLE, 0);
    ModelSeqPlayDefault(model, WAVE, MODEL_SEQ_NOW);
    EXPECT_EQ(inst->m_seq.total, 0);
    // From the end with 0x1.
    ModelSeqPlayDefault(model, KICK, MODEL_SEQ_NOW | MODEL_SEQ_FROM_END);
    EXPECT_EQ(inst->m_seq.main.time, KICK_END);
}

// The rate scales a step's time; the infinite rate keeps the pace but makes
// every change of sequence immediate.
TEST_F(ModelSeq, TheRateScalesStepsAndTheInfiniteRateSwitchesAtOnce) {
    const struct {
        float rate;
        int32_t walked;  // in a step of 0.05 s
        int32_t fade;    // the change of sequence's cross-fade
    } cases[] = {{1, 5000, 20000}, {2, 10000, 20000}, {0, 0, 20000}, {INFINITY, 5000, 0}};
    for (const auto& c : cases) {
        ModelInstance* inst = Walker();
        HModel model = m_models.back();
        ModelSetRate(model, c.rate);
        ModelSeqPlayDefault(model, WALK, MODEL_SEQ_NOW);
        ModelAnimate(model, 0.05f, &m_list, 0);
        EXPECT_EQ(inst->m_seq.main.time, WALK_START + c.walked) << c.rate;
        ModelSeqPlayDefault(model, WAVE, 0);
        EXPECT_EQ(inst->m_seq.total, c.fade) << c.rate;
        EXPECT_EQ(inst->m_seq.main.seq, WAVE_INDEX) << c.rate;
    }
}

// What is left of the channels that end by themselves, in seconds at the
// instance's rate, the model driven frame by frame.
TEST_F(ModelSeq, TheSeqTimeIsWhatIsLeftOfTheChannelsThatEnd) {
    const unsigned MAIN = MODEL_SEQ_CHANNEL_MAIN, BLEND = MODEL_SEQ_CHANNEL_BLEND;
    const unsigned DEFORMERS = MODEL_SEQ_CHANNEL_DEFORMERS, ALL = MAIN | BLEND | DEFORMERS;
    const float WALK_SECONDS = (WALK_END - WALK_START) * 1e-5f, KICK_SECONDS = (KICK_END - KICK_START) * 1e-5f;
    const float FADE_SECONDS = 0.2f;

    // A fresh instance loops its first sequence: nothing ends.
    Walker();
    HModel model = m_models.back();
    EXPECT_EQ(ModelGetSeqTime(model, ALL), 0);
    ModelAnimate(model, 0.95f, nullptr, 0);  // into the loop seam's smoothing
    EXPECT_EQ(ModelGetSeqTime(model, ALL), 0);

    // The walk once, faded into from the idle.
    ModelSeqPlayIndex(model, WALK_INDEX, MODEL_SEQ_ONCE);
    EXPECT_FLOAT_EQ(ModelGetSeqTime(model, MAIN), WALK_SECONDS);
    EXPECT_FLOAT_EQ(ModelGetSeqTime(model, BLEND), FADE_SECONDS);
    EXPECT_FLOAT_EQ(ModelGetSeqTime(model, ALL), WALK_SECONDS);
    ModelAnimate(model, 0.05f, nullptr, 0);
    EXPECT_FLOAT_EQ(ModelGetSeqTime(model, BLEND), FADE_SECONDS - 0.05f);
    ModelAnimate(model, 0.2f, nullptr, 0);
    EXPECT_FLOAT_EQ(ModelGetSeqTime(model, MAIN), WALK_SECONDS - 0.25f);
    EXPECT_EQ(ModelGetSeqTime(model, BLEND), 0);  // the fade is over
    EXPECT_EQ(ModelGetSeqTime(model, DEFORMERS), 0);
    // Half the pace doubles what is left; held, it never ends; the immediate
    // rate keeps the frames' pace.
    ModelSetRate(model, 0.5f);
    EXPECT_FLOAT_EQ(ModelGetSeqTime(model, MAIN), 2 * (WALK_SECONDS - 0.25f));
    ModelAnimate(model, 0.5f, nullptr, 0);
    EXPECT_FLOAT_EQ(ModelGetSeqTime(model, MAIN), 2 * (WALK_SECONDS - 0.5f));
    ModelSetRate(model, 0);
    EXPECT_EQ(ModelGetSeqTime(model, MAIN), 0);
    ModelSetRate(model, INFINITY);
    EXPECT_FLOAT_EQ(ModelGetSeqTime(model, MAIN), WALK_SECONDS - 0.5f);
    ModelSetRate(model, 1);
    ModelAnimate(model, 0.45f, nullptr, 0);
    EXPECT_NEAR(ModelGetSeqTime(model, MAIN), WALK_SECONDS - 0.95f, 1e-5f);
    ModelAnimate(model, 0.1f, nullptr, 0);  // past its end
    EXPECT_EQ(ModelGetSeqTime(model, MAIN), 0);
    // Looping, frozen and started at the end: nothing to wait for.
    for (uint32_t flags : {0u, MODEL_SEQ_ONCE | MODEL_SEQ_FROZEN, MODEL_SEQ_ONCE | MODEL_SEQ_FROM_END}) {
        ModelSeqPlayIndex(model, WALK_INDEX, MODEL_SEQ_NOW | flags);
        EXPECT_EQ(ModelGetSeqTime(model, MAIN), 0) << flags;
    }

    // A blend lasts its blend time, whatever its sequence.
    ModelSeqBlend(model, WAVE_INDEX, 0, 0.5f, 0.1f, 0.1f, 1);
    EXPECT_FLOAT_EQ(ModelGetSeqTime(model, BLEND), 0.5f);
    ModelAnimate(model, 0.2f, nullptr, 0);
    EXPECT_FLOAT_EQ(ModelGetSeqTime(model, BLEND), 0.3f);
    EXPECT_EQ(ModelGetSeqTime(model, MAIN | DEFORMERS), 0);

    // Deformers: the longest of those playing once.
    ModelSeqPlay(model, KICK, 1, 0);
    EXPECT_EQ(ModelGetSeqTime(model, DEFORMERS), 0);
    ModelSeqPlay(model, KICK, 1, MODEL_SEQ_ONCE);
    EXPECT_FLOAT_EQ(ModelGetSeqTime(model, DEFORMERS), KICK_SECONDS);
    ModelAnimate(model, 0.4f, nullptr, 0);
    EXPECT_FLOAT_EQ(ModelGetSeqTime(model, DEFORMERS), KICK_SECONDS - 0.4f);
    EXPECT_FLOAT_EQ(ModelGetSeqTime(model, ALL), KICK_SECONDS - 0.4f);
    ModelSeqPlay(model, KICK, 1, MODEL_SEQ_ONCE | MODEL_SEQ_FROZEN | MODEL_SEQ_KEEP);
    EXPECT_EQ(ModelGetSeqTime(model, DEFORMERS), 0);

    // A model without sequences.
    EXPECT_EQ(ModelGetSeqTime(Create("minimal.mdl"), ALL), 0);
}

TEST_F(ModelSeq, TheSameSequenceKeepsItsTimeOnlyWhenAsked) {
    ModelInstance* inst = Walker();
    HModel model = m_models.back();
    ModelSeqPlayDefault(model, WALK, MODEL_SEQ_NOW);
    ModelAdvanceChannels(inst, 30000);
    ModelSeqPlayDefault(model, WALK, MODEL_SEQ_KEEP | MODEL_SEQ_FROZEN);
    EXPECT_EQ(inst->m_seq.main.time, WALK_START + 30000);
    EXPECT_EQ(inst->m_seq.main.flags, MODEL_SEQ_KEEP | MODEL_SEQ_FROZEN);
    ModelAdvanceChannels(inst, 30000);  // frozen
    EXPECT_EQ(inst->m_seq.main.time, WALK_START + 30000);
    ModelSeqPlayDefault(model, WALK, MODEL_SEQ_NOW);
    EXPECT_EQ(inst->m_seq.main.time, WALK_START);
}

TEST_F(ModelSeq, BlendsRampUpToTheirRatioAndDown) {
    ModelInstance* inst = Walker();
    HModel model = m_models.back();
    ModelAdvanceChannels(inst, 30000);
    // 0.2 s with ramps of 0.1 s: up to the ratio and straight back.
    ModelSeqBlend(model, WAVE_INDEX, 0.25f, 0.2f, 0.1f, 0.1f, 0.8f);
    EXPECT_TRUE(inst->m_flags & MODEL_FLAG_BLENDING);
    EXPECT_EQ(inst->m_seq.blend.time, WAVE_START + 25000);
    ModelSeqBlend(model, KICK_INDEX, 0, 0.4f, 0, 0, 1);  // ignored while one runs
    EXPECT_EQ(inst->m_seq.blend.seq, WAVE_INDEX);
    const struct {
        int32_t step;
        float x;
    } steps[] = {{5000, 0.4f}, {5000, 0.8f}, {5000, 0.4f}, {4999, 0.00008f}, {1, 0}};
    for (const auto& s : steps)
        EXPECT_NEAR(ModelAdvanceChannels(inst, s.step), s.x, 1e-6) << inst->m_seq.elapsed;
    EXPECT_FALSE(inst->m_flags & MODEL_FLAG_BLENDING);
    // An offset past the end starts at the end.
    ModelSeqBlend(model, WAVE_INDEX, 5.0f, 0.2f, 0.1f, 0.1f, 1);
    EXPECT_EQ(inst->m_seq.blend.time, WAVE_END);
}

TEST_F(ModelSeq, AChangeDuringAWeakBlendFadesTheOldMainSequenceFromItsWeight) {
    ModelInstance* inst = Walker();
    HModel model = m_models.back();
    ModelAdvanceChannels(inst, 30000);
    ModelSeqBlend(model, WAVE_INDEX, 0, 0.2f, 0.1f, 0.1f, 0.8f);
    ASSERT_FLOAT_EQ(ModelAdvanceChannels(inst, 5000), 0.4f);
    ModelSeqPlayDefault(model, WALK, 0);
    // w = 0.4: the idle fades from 1 - w over w x 0.2 s.
    EXPECT_TRUE(inst->m_flags & MODEL_FLAG_BLENDING);
    EXPECT_EQ(inst->m_seq.blend.seq, IDLE_INDEX);
    EXPECT_FLOAT_EQ(inst->m_seq.ratio, 0.6f);
    EXPECT_EQ(inst->m_seq.total, 8000);
    EXPECT_EQ(inst->m_seq.rampOut, 8000);
    EXPECT_FLOAT_EQ(ModelAdvanceChannels(inst, 4000), 0.3f);
}

TEST_F(ModelSeq, ALoopMixesItsEndAndStartPosesAtTheSeam) {
    ModelInstance* inst = Walker();
    const struct {
        int32_t time;  // of the idle, 0..100000
        float x;
        int32_t blendTime;
    } cases[] = {{95000, 0.25f, 0}, {0, 0.5f, 100000}, {4000, 0.3f, 100000}, {50000, 0, -1}, {90001, 0.00005f, 0}};
    for (const auto& c : cases) {
        inst->m_seq.main.time = c.time;
        inst->m_seq.blend.time = -1;
        EXPECT_NEAR(ModelAdvanceChannels(inst, 0), c.x, 1e-6) << c.time;
        EXPECT_EQ(inst->m_seq.blend.time, c.blendTime) << c.time;
    }
    // Not for sequences that resume inside themselves, nor play once.
    ModelSeqPlayIndex(m_models.back(), WAVE_INDEX, MODEL_SEQ_NOW);
    EXPECT_EQ(ModelAdvanceChannels(inst, 0), 0);
    ModelSeqPlayIndex(m_models.back(), IDLE_INDEX, MODEL_SEQ_NOW | MODEL_SEQ_ONCE);
    EXPECT_EQ(ModelAdvanceChannels(inst, 0), 0);
}

TEST_F(ModelSeq, ACrossFadeMixesThePosesOfBothChannels) {
    ModelInstance* inst = Walker();
    HModel model = m_models.back();
    // The borrowed sequence lifts the body 30 over its second on the lineage's tracks.
    ModelSeqPlayIndex(model, BORROWED_INDEX, MODEL_SEQ_NOW);
    ModelAnimate(model, 0.5f, &m_list, 0);
    EXPECT_NEAR(Through(inst, 0, {1, 2, 3}).z, 3 - 15, 1e-4);
    ModelSeqPlayDefault(model, IDLE, 0);
    ModelAnimate(model, 0.05f, &m_list, 0);
    // The borrowed pose (at 55000: -16.5) weighs 0.75, the idle's (0) the rest.
    EXPECT_NEAR(Through(inst, 0, {1, 2, 3}).z, 3 - 0.75 * 16.5, 1e-4);
}

TEST_F(ModelSeq, DeformersLayTheirSequenceOverTheirBones) {
    ModelInstance* inst = Walker();
    HModel model = m_models.back();
    ModelSeqPlay(model, KICK, 1.5f, 0);  // weight clamped to 1
    ASSERT_EQ(inst->m_seq.deformers.Count(), 1u);
    EXPECT_EQ(inst->m_seq.deformers[0].bone, 1u);
    EXPECT_EQ(inst->m_seq.deformers[0].weight, 1.0f);
    EXPECT_EQ(inst->m_seq.deformers[0].channel.time, KICK_START);
    // Half way the kick turns the left leg an eighth about x from its hip.
    ModelSeqSetPhase(model, KICK, 0.5f);
    EXPECT_EQ(inst->m_seq.deformers[0].channel.time, KICK_START + 50000);
    ModelAnimate(model, 0, &m_list, 0);
    // The foot hangs 50 below the hip: an eighth about x takes it forward and up.
    const Coord3f foot = Through(inst, 1, {-12, 0, 0});
    EXPECT_NEAR(foot.x, -12, 1e-3);
    EXPECT_NEAR(foot.y, 50 * 0.70710678, 1e-2);
    EXPECT_NEAR(foot.z, HIP_LEFT.z + 50 * 0.70710678, 1e-2);
    // Playing it again restarts it unless kept; stopping removes it.
    ModelSeqPlay(model, KICK, 0.5f, MODEL_SEQ_KEEP);
    EXPECT_EQ(inst->m_seq.deformers[0].channel.time, KICK_START + 50000);
    ModelSeqPlay(model, KICK, 0.5f, 0);
    EXPECT_EQ(inst->m_seq.deformers[0].channel.time, KICK_START);
    ModelSeqStop(model, KICK);
    EXPECT_EQ(inst->m_seq.deformers.Count(), 0u);
    // Played once: active for the step that reaches its end, gone on the next.
    ModelSeqPlay(model, KICK, 1, MODEL_SEQ_ONCE);
    ModelAdvanceChannels(inst, 100000);
    EXPECT_EQ(inst->m_seq.deformers.Count(), 1u);
    ModelAdvanceChannels(inst, 1);
    EXPECT_EQ(inst->m_seq.deformers.Count(), 0u);
    // Ids without a sequence or without a deformer set are logged.
    CLogLines::Get().Take();
    ModelSeqPlay(model, 0x99, 1, 0);
    EXPECT_EQ(CLogLines::Get().Count(L"has no deformers for sequence 0x99"), 1u);
    ModelSeqPlay(model, WALK, 1, 0);
    EXPECT_EQ(CLogLines::Get().Count(L"has no deformers for sequence 0x20:0"), 1u);
    EXPECT_EQ(inst->m_seq.deformers.Count(), 0u);
}

TEST_F(ModelSeq, IdsTheSkeletonLacksFallBackOnceThenToTheFirst) {
    const uint32_t pairs[][2] = {{0x99, 0x98}, {0x77, WAVE}, {0x66, 0xFFFFFFFF}, {0x77, KICK}};
    ModelSeqSetFallbacks(4, pairs);
    EXPECT_DEATH(ModelSeqSetFallbacks(4, pairs), "s_fallback");
    ModelInstance* inst = Walker();
    HModel model = m_models.back();
    const struct {
        uint32_t id;
        unsigned index;
    } cases[] = {{WALK, WALK_INDEX}, {0x99, 0}, {0x77, WAVE_INDEX}, {0x66, 0}, {0x12345, 0}, {KICK, KICK_INDEX}};
    for (const auto& c : cases) {
        ModelSeqPlayDefault(model, c.id, MODEL_SEQ_NOW);
        EXPECT_EQ(inst->m_seq.main.seq, c.index) << std::hex << c.id;
    }
    ModelSeqClearFallbacks();
    ModelSeqPlayDefault(model, 0x77, MODEL_SEQ_NOW);
    EXPECT_EQ(inst->m_seq.main.seq, 0u);
}

TEST_F(ModelSeq, LookupsAnswerFromTheSkeleton) {
    HModel model = Create("walker.mdl");
    TArray<uint32_t> ids;
    ModelGetSequences(model, &ids);
    ASSERT_EQ(ids.Count(), 5u);
    EXPECT_EQ(ids[0], IDLE);
    EXPECT_EQ(ids[4], BORROWED);
    const struct {
        uint32_t id;
        unsigned count, start;
    } finds[] = {{WALK, 1, 1}, {0x25, 0, 2}, {0, 0, 0}, {0xFFFFFFFF, 0, 5}};
    for (const auto& f : finds) {
        unsigned count = 9, start = 9;
        ModelSeqFind(model, f.id, &count, &start);
        EXPECT_EQ(count, f.count) << f.id;
        EXPECT_EQ(start, f.start) << f.id;
    }
    ModelSeqInfo info;
    ModelSeqGetInfo(model, WALK_INDEX, &info);
    EXPECT_EQ(info.id, WALK);
    EXPECT_FLOAT_EQ(info.duration, 1.0f);
    EXPECT_FLOAT_EQ(info.value, 2.5f);
    CLogLines::Get().Take();
    ModelSeqGetInfo(model, 7, &info);
    EXPECT_EQ(CLogLines::Get().Count(L"Attempt to query invalid sequence 7 on model"), 1u);
    EXPECT_EQ(info.id, IDLE);
    unsigned count = 9;
    const ModelSeqAction* actions = ModelSeqGetActions(model, WALK_INDEX, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(actions[0].id, 3u);
    EXPECT_FLOAT_EQ(actions[1].time, 0.2f);
    EXPECT_EQ(ModelSeqGetActions(model, IDLE_INDEX, &count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ModelSeqGetActions(model, 5, &count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(ModelSeq, LinkedChildrenFollowTheirParentsSequence) {
    ModelInstance* parent = Walker();
    HModel parentModel = m_models.back();
    ModelInstance* child = Walker();
    HModel childModel = m_models.back();
    ModelInstance* own = Walker();
    HModel ownModel = m_models.back();
    ModelLink(parentModel, SPARK_KEY, childModel, 0);
    ModelLink(parentModel, SPARK_KEY, ownModel, MODEL_LINK_OWN_SEQUENCES);
    ModelSeqPlayDefault(parentModel, WAVE, 0);
    EXPECT_EQ(child->m_seq.main.seq, WAVE_INDEX);
    EXPECT_EQ(own->m_seq.main.seq, IDLE_INDEX);
    ModelSeqBlend(parentModel, KICK_INDEX, 0, 0.2f, 0.1f, 0.1f, 1);
    EXPECT_EQ(child->m_seq.main.seq, KICK_INDEX);
    ModelUnlink(parentModel, SPARK_KEY, childModel);
    ModelUnlink(parentModel, SPARK_KEY, ownModel);
    (void)parent;
}

// Parses a walker skeleton chunk, from a guarded buffer, with the walker's name lists.
unsigned ParseWalkerSkeleton(const std::vector<uint8_t>& walker, const std::vector<uint8_t>& chunk) {
    imgtest::CGuarded guard(chunk.size());
    memcpy(guard.Ptr(), chunk.data(), chunk.size());
    ModelSkeleton s(L"damaged");
    const std::vector<uint8_t> lineage = ChunkOf(walker, MODEL_CHUNK_LINEAGE);
    s.m_lineageNames.Read(lineage.data(), (unsigned)lineage.size());
    const std::vector<uint8_t> names = ChunkOf(walker, MODEL_CHUNK_SKELETON_NAMES);
    s.m_skeletonNames.Read(names.data(), (unsigned)names.size());
    const std::vector<uint8_t> sounds = ChunkOf(walker, MODEL_CHUNK_SOUND_FILES);
    s.m_soundPaths.Read(sounds.data(), (unsigned)sounds.size());
    return ModelParseSkeleton(&s, guard.Ptr(), guard.Ptr() + chunk.size());
}

TEST_F(ModelSeq, DamagedSequenceRecordsAreRefused) {
    const std::vector<uint8_t> walker = Models().folder.Read("walker.mdl");
    const std::vector<uint8_t> chunk = ChunkOf(walker, MODEL_CHUNK_SKELETON);
    // The wave's record: lineage 0, id, start, end, then actions and loop start.
    uint8_t wave[13] = {0};
    LePut32(wave + 1, WAVE);
    LePut32(wave + 5, (uint32_t)WAVE_START);
    LePut32(wave + 9, (uint32_t)WAVE_END);
    const auto at = std::search(chunk.begin(), chunk.end(), wave, wave + 13) - chunk.begin();
    ASSERT_LT((size_t)at, chunk.size());
    const struct {
        const char* what;
        unsigned offset;
        uint32_t value;
        unsigned result;
    } cases[] = {
        {"as made", 15, WAVE_LOOP, 0},
        {"loop start at the duration", 15, 50000, MODEL_ERR_SEQUENCES},
        {"loop start past it", 15, 0xFFFFFFFF, MODEL_ERR_SEQUENCES},
        {"loop start just inside", 15, 49999, 0},
        {"ends before it starts", 9, WAVE_START - 1, MODEL_ERR_SEQUENCES},
        {"no length: nothing loops", 9, WAVE_START, 0},
        {"lineage past the list", 0, 2, MODEL_ERR_SEQUENCES},
        {"the lineage it has", 0, 1, 0},
        {"an id below the walk's before it", 1, WALK - 1, MODEL_ERR_SEQUENCES},
        {"the walk's id again", 1, WALK, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> damaged = chunk;
        if (c.offset)
            LePut32(&damaged[(size_t)at + c.offset], c.value);
        else
            damaged[(size_t)at] = (uint8_t)c.value;
        EXPECT_EQ(ParseWalkerSkeleton(walker, damaged), c.result) << c.what;
    }
}

// Deformer sets are looked up by halves on (sequence id, sub-index): a set
// before the walker's kick set that sorts after it is refused.
TEST_F(ModelSeq, DeformerSetsOutOfOrderAreRefused) {
    const std::vector<uint8_t> walker = Models().folder.Read("walker.mdl");
    std::vector<uint8_t> chunk = ChunkOf(walker, MODEL_CHUNK_SKELETON);
    // The kick's set: a word, the sequence id, the sub-index, one bone (bone 2).
    uint8_t kick[20] = {0};
    LePut32(kick + 4, KICK);
    LePut32(kick + 12, 1);
    LePut32(kick + 16, 2);
    const auto at = std::search(chunk.begin(), chunk.end(), kick, kick + 20) - chunk.begin();
    ASSERT_LT((size_t)at, chunk.size());
    ASSERT_EQ(LeGet16(&chunk[82]), 1u);
    LePut16(&chunk[82], 2);
    const struct {
        const char* what;
        uint32_t id, sub;
        unsigned result;
    } cases[] = {
        {"a lower id", IDLE, 5, 0},
        {"the same id and sub-index", KICK, 0, 0},
        {"the same id, a higher sub-index", KICK, 1, MODEL_ERR_DEFORMERS},
        {"a higher id", BORROWED, 0, MODEL_ERR_DEFORMERS},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> damaged = chunk;
        uint8_t before[20];
        memcpy(before, kick, 20);
        LePut32(before + 4, c.id);
        LePut32(before + 8, c.sub);
        damaged.insert(damaged.begin() + at, before, before + 20);
        EXPECT_EQ(ParseWalkerSkeleton(walker, damaged), c.result) << c.what;
    }
}

}  // namespace
