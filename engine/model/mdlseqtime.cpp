// How long the channels of an instance still play before they end by
// themselves: what a caller waits for before it lets a model go.
#include <algorithm>
#include <cmath>

#include "engine/model/mdlpriv.h"

namespace {

// Ticks to the end of a play-once channel; 0 for one that never ends.
int64_t TicksLeft(const ModelSkeleton* skel, const MdlSeqChannel& ch) {
    if ((ch.flags & (MODEL_SEQ_ONCE | MODEL_SEQ_FROZEN)) != MODEL_SEQ_ONCE)
        return 0;
    const int64_t left = (int64_t)ModelSeqAt(skel, ch.seq).end - ch.time;
    return left > 0 ? left : 0;
}

}  // namespace

float ModelGetSeqTime(HModel model, unsigned channels) {
    const ModelInstance* inst = ModelFromHandle(model);
    if (!inst->m_skel->m_seqCount || inst->m_rate == 0)
        return 0;
    const MdlSeqState& st = inst->m_seq;
    int64_t ticks = 0;
    if (channels & MODEL_SEQ_CHANNEL_MAIN)
        ticks = TicksLeft(inst->m_skel, st.main);
    if ((channels & MODEL_SEQ_CHANNEL_BLEND) && st.total)
        ticks = std::max(ticks, (int64_t)st.total - st.elapsed);
    if (channels & MODEL_SEQ_CHANNEL_DEFORMERS) {
        for (const MdlDeformer& d : st.deformers)
            ticks = std::max(ticks, TicksLeft(inst->m_skel, d.channel));
    }
    // An immediate instance steps at the frames' own pace.
    const double rate = std::isinf(inst->m_rate) ? 1.0 : (double)inst->m_rate;
    return (float)((double)ticks * 0.00001 / rate);
}
