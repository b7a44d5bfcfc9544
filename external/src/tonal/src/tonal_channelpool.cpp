/*
 * Keeps a table of voice pointers whose size is fixed at init, and lends voices out by marking
 * them in their own flags. The table starts empty: setChannel fills a slot and initialises its
 * voice with the pool's system and output, so init has to come first. Later, allocate claims
 * voices from the filled slots, and release closes them before the pool frees itself.
 */
#include "external/src/tonal/src/tonal_channelpool.h"

#include <new>

#include "external/src/tonal/src/tonal_channelreal.h"
#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_channelpool"

namespace tonal {

TonalResult ChannelPoolCreate(SystemI* system, Output* output, int32_t count, ChannelPool** pool) {
    *pool = nullptr;
    void* memory = TONAL_CALLOC(sizeof(ChannelPool));
    if (!memory)
        return RESULT_MEMORY;
    auto* made = new (memory) ChannelPool;
    TonalResult result = made->init(system, output, count);
    if (result != RESULT_OK) {
        made->release();
        return result;
    }
    *pool = made;
    return RESULT_OK;
}

// The count is stored only once the table exists, so release after a failed init finds no voices
// to close. Zero is valid: no table is made and every slot index is then refused.
TonalResult ChannelPool::init(SystemI* owner, Output* from, int32_t number) {
    if (number < 0)
        return RESULT_INVALID_PARAM;
    if (number > 0) {
        channels = static_cast<ChannelReal**>(TONAL_CALLOC(uint32_t(number) * uint32_t(sizeof(ChannelReal*))));
        if (!channels)
            return RESULT_INVALID_PARAM;
    }
    count = number;
    system = owner;
    output = from;
    return RESULT_OK;
}

void ChannelPool::release() {
    for (int32_t i = 0; i < count && channels; ++i)
        if (channels[i])
            channels[i]->close();
    if (channels)
        TONAL_FREE(channels);
    // The pool was built by placement new in memory from TONAL_CALLOC, so it is destroyed and
    // freed by hand; the pointer is dead once this returns.
    this->~ChannelPool();
    TONAL_FREE(this);
}

TonalResult ChannelPool::getCount(int32_t* out) const {
    if (!out)
        return RESULT_INVALID_PARAM;
    *out = count;
    return RESULT_OK;
}

TonalResult ChannelPool::setChannel(int32_t at, ChannelReal* channel, DSPI* templateUnit) {
    if (!channel || at < 0 || at >= count)
        return RESULT_INVALID_PARAM;
    // The slot is filled before the voice's init runs, so a voice whose init fails stays in the
    // table and is still closed by release.
    channels[at] = channel;
    channel->pool = this;
    return channel->init(at, system, output, templateUnit);
}

TonalResult ChannelPool::getChannel(int32_t at, ChannelReal** channel) const {
    if (!channel || at < 0 || at >= count)
        return RESULT_INVALID_PARAM;
    *channel = channels[at];
    return RESULT_OK;
}

// With -1 the table is searched from slot 0 for idle voices; any other index claims just that
// slot, without asking whether it is playing or taken.
TonalResult ChannelPool::allocate(ChannelReal** out, int32_t at, int32_t wanted, int32_t* found,
                                  bool allowReserved) {
    if (!out) {
        if (found)
            *found = 0;
        return RESULT_INVALID_PARAM;
    }
    int32_t taken = 0;
    if (at == -1) {
        for (int32_t i = 0; i < count && taken < wanted; ++i) {
            ChannelReal* channel = channels[i];
            if (!channel || (channel->flags & (REAL_ALLOCATED | REAL_OWNED)))
                continue;
            if ((channel->flags & REAL_RESERVED) && !allowReserved)
                continue;
            // A voice that cannot report its state counts as busy.
            bool playing = true;
            if (channel->isPlaying(&playing) != RESULT_OK || playing)
                continue;
            channel->flags = (channel->flags | REAL_ALLOCATED | REAL_OWNED) & ~(REAL_STOPPED | REAL_RESERVED);
            out[taken++] = channel;
        }
        if (taken == wanted) {
            if (found)
                *found = wanted;
            return RESULT_OK;
        }
    } else if (at >= 0 && at < count) {
        if (wanted > 1)
            return RESULT_CHANNEL_ALLOC;
        ChannelReal* channel = channels[at];
        channel->flags = (channel->flags | REAL_ALLOCATED | REAL_OWNED) & ~REAL_STOPPED;
        out[0] = channel;
        if (found)
            *found = 1;
        return RESULT_OK;
    }
    // All or none: what was taken is free again.
    for (int32_t i = 0; i < taken; ++i)
        out[i]->flags = (out[i]->flags & ~(REAL_ALLOCATED | REAL_OWNED)) | REAL_STOPPED;
    // Tells the caller how many voices the search could get: with 4 wanted and 3 idle, found is 3,
    // yet none stays claimed.
    if (found)
        *found = taken;
    return RESULT_CHANNEL_ALLOC;
}

}  // namespace tonal
