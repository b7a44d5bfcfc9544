#include "external/src/tonal/src/tonal_output_emulated.h"

#include <cstring>
#include <new>

#include "external/src/tonal/src/tonal_channelgroupi.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_channelpool.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_output_emulated"

namespace tonal {

TonalResult ChannelEmulated::init(int32_t at, SystemI* owner, Output* from, DSPI* templateUnit) {
    TonalResult result = ChannelReal::init(at, owner, from, templateUnit);
    if (result != RESULT_OK)
        return result;
    if (!(owner->initFlags & INIT_SOFTWARE_DISABLE)) {
        DspDescription d = {};
        strcpy(d.name, "EmulatedChannel DSPHead Unit");
        d.version = DSP_VERSION;
        d.format = 5;
        result = owner->createDsp(&d, &headUnit);
        if (result != RESULT_OK)
            return result;
    }
    minFrequency = -maxFrequency;
    return RESULT_OK;
}

TonalResult ChannelEmulated::setChannelGroup(ChannelGroupI* from, ChannelGroupI* to) {
    if (from == to || !headUnit)
        return RESULT_OK;
    if (from && from->mixUnit)
        headUnit->queueDisconnect(from->mixUnit);
    return to && to->mixUnit ? to->mixUnit->addInputQueued(headUnit, nullptr, nullptr, DSP_COMMAND_CONNECT)
                             : RESULT_OK;
}

TonalResult ChannelEmulated::close() {
    TonalResult result = ChannelReal::close();
    if (headUnit)
        headUnit->release(true);
    headUnit = nullptr;
    return result;
}

TonalResult ChannelEmulated::prepareSound(SoundI* played) {
    TonalResult result = ChannelReal::prepareSound(played);
    if (result != RESULT_OK || !headUnit)
        return result;
    headUnit->queueDisconnectAll(false, true);
    ChannelGroupI* group = parent ? parent->group : nullptr;
    if (group && group->mixUnit)
        return group->mixUnit->addInputQueued(headUnit, nullptr, nullptr, DSP_COMMAND_CONNECT);
    return RESULT_OK;
}

TonalResult ChannelEmulated::timedUpdate(uint32_t milliseconds) {
    if ((flags & REAL_PAUSED) || !(flags & REAL_STARTED) || !parent)
        return RESULT_OK;
    if ((parent->flags & CHANNEL_VIRTUAL_FROM_START) || (mode & MODE_VIRTUAL_HOLDS) ||
        system->mixedSamples < parent->dspClockStart)
        return RESULT_OK;
    int64_t step = int64_t(parent->doppler * parent->frequency) * int64_t(milliseconds) / 1000;
    if (direction)
        step = -step;
    position += step;
    if (position <= 0)
        position = 0;
    if (!sound)
        return RESULT_OK;
    const bool looping = (mode & (MODE_LOOP_NORMAL | MODE_LOOP_BIDI)) && loopCount != 0;
    if (!looping) {
        if (position >= int64_t(sound->length)) {
            position = sound->length;
            flags &= ~REAL_STARTED;
        }
        return RESULT_OK;
    }
    const float f = parent->frequency;
    const int64_t start = loopStart, end = int64_t(loopStart) + loopLength;
    while ((f > 0 && position >= end) || (f < 0 && position <= start)) {
        if (loopCount == 0) {
            position = (direction || f <= 0) ? start : end;
            flags &= ~REAL_STARTED;
            return RESULT_OK;
        }
        if (mode & MODE_LOOP_NORMAL) {
            if (loopLength == 0)
                return RESULT_OK;
            position += f > 0 ? -int64_t(loopLength) : int64_t(loopLength);
        } else {
            direction ^= 1;
            position -= step;
        }
        if (loopCount > 0)
            --loopCount;
        if (!(mode & MODE_LOOP_NORMAL))
            break;  // one turn per update: the step came from one direction
    }
    return RESULT_OK;
}

TonalResult ChannelEmulated::stopEx(bool release, bool playCount, bool) {
    if (headUnit) {
        headUnit->flags &= ~DSP_FLAG_ACTIVE;
        headUnit->queueDisconnectAll(false, true);
        headUnit->flags = (headUnit->flags & ~DSP_FLAG_READ) | DSP_FLAG_FINISHED;
        *headUnit->finishedRequest = 0;
    }
    return ChannelReal::stop(release, playCount);
}

TonalResult OutputEmulated::Create(SystemI* system, int32_t number, OutputEmulated** out) {
    *out = nullptr;
    if (!system)
        return RESULT_UNINITIALIZED;
    void* memory = TONAL_CALLOC(sizeof(OutputEmulated));
    if (!memory)
        return RESULT_MEMORY;
    auto* emulated = new (memory) OutputEmulated;
    emulated->output.system = system;
    *out = emulated;
    if (number == 0)
        return RESULT_OK;
    TonalResult result = ChannelPoolCreate(system, &emulated->output, number, &emulated->pool);
    if (result != RESULT_OK) {
        emulated->release();
        *out = nullptr;
        return result == RESULT_INVALID_PARAM ? RESULT_MEMORY : result;
    }
    emulated->output.pool2D = emulated->output.pool3D = emulated->pool;
    emulated->channels =
        static_cast<ChannelEmulated*>(TONAL_CALLOC(uint32_t(number) * uint32_t(sizeof(ChannelEmulated))));
    if (!emulated->channels) {
        emulated->release();
        *out = nullptr;
        return RESULT_MEMORY;
    }
    emulated->count = number;
    for (int32_t i = 0; i < number; ++i)
        new (&emulated->channels[i]) ChannelEmulated;
    for (int32_t i = 0; i < number && result == RESULT_OK; ++i)
        result = emulated->pool->setChannel(i, &emulated->channels[i], nullptr);
    if (result != RESULT_OK) {
        emulated->release();
        *out = nullptr;
    }
    return result;
}

void OutputEmulated::release() {
    if (pool)
        pool->release();
    pool = nullptr;
    if (channels) {
        for (int32_t i = 0; i < count; ++i)
            channels[i].~ChannelEmulated();
        TONAL_FREE(channels);
    }
    channels = nullptr;
    this->~OutputEmulated();
    TONAL_FREE(this);
}

TonalResult OutputEmulated::take(ChannelReal** voice) {
    *voice = nullptr;
    return pool ? pool->allocate(voice, -1, 1, nullptr, false) : RESULT_CHANNEL_ALLOC;
}

}  // namespace tonal
