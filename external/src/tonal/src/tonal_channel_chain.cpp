/*
 * Wires, arms, starts and stops the small unit network behind one voice. A voice is wired, then
 * armed (by its caller when it plays a sample), then started, and after ChannelChainStop it can be
 * wired again. Sound runs from the wavetable or a played DSP unit to the head, and on into the
 * reader the caller names. Connections are asked for through queued calls, so a link need not
 * exist yet when a wiring function returns. Nothing is kept here between calls: the units arrive
 * in ChannelUnits, and only ChannelChainStop writes back to it.
 */
#include "external/src/tonal/src/tonal_channel_chain.h"

#include "external/src/tonal/src/tonal_channelreal.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {

namespace {

// A unit counts as finished once its finished flag holds and no request waits.
bool Finished(const DSPI* unit) {
    return (unit->flags & DSP_FLAG_FINISHED) && !*unit->finishedRequest;
}

}  // namespace

TonalResult ChannelHeadCreate(SystemI* system, DSPFilter* object, int32_t category, DSPI** head) {
    DspDescription d = {};
    TonalStrCopy(d.name, "Tonal Channel DSPHead Unit");
    d.version = DSP_VERSION;
    d.format = 5;
    d.category = category;
    DSPI* unit = object;
    // `unit` goes in pointing at the caller's storage; `*head` is written only on success, so a
    // failure leaves the caller's pointer as it was.
    TonalResult result = DspCreate(system, &d, &unit);
    if (result != RESULT_OK)
        return result;
    *head = unit;
    // An idle head must read as finished, or ChannelChainPlaying would report a voice that never
    // played.
    unit->setFinished(true, true);
    return RESULT_OK;
}

// Null is accepted because the low-pass and resampler units are optional, which lets
// ChannelChainStart pass them unchecked.
void ChannelUnitSetActive(DSPI* unit, bool active) {
    if (unit)
        unit->flags = active ? unit->flags | DSP_FLAG_ACTIVE : unit->flags & ~DSP_FLAG_ACTIVE;
}

TonalResult ChannelChainDisconnect(const ChannelUnits& units) {
    TonalResult result = units.head->queueDisconnectAll(true, true);
    if (result == RESULT_OK)
        result = units.wavetable->queueDisconnectAll(true, true);
    if (result == RESULT_OK && units.lowpass)
        result = units.lowpass->queueDisconnectAll(true, true);
    return result;
}

TonalResult ChannelChainWireSample(const ChannelUnits& units, DSPI* into, DSPConnection** intoConnection) {
    TonalResult result = RESULT_OK;
    // Cleared first, so that a voice with no reader does not keep the connection of its previous
    // wiring and set levels on it.
    if (intoConnection)
        *intoConnection = nullptr;
    if (into) {
        result = into->addInputQueued(units.head, intoConnection, nullptr, DSP_COMMAND_CONNECT);
        if (result != RESULT_OK)
            return result;
    }
    if (!units.lowpass)
        return units.head->addInputQueued(units.wavetable, nullptr, nullptr, DSP_COMMAND_CONNECT);
    result = units.head->addInputQueued(units.lowpass, nullptr, nullptr, DSP_COMMAND_CONNECT);
    if (result == RESULT_OK)
        result = units.lowpass->addInputQueued(units.wavetable, nullptr, nullptr, DSP_COMMAND_CONNECT);
    return result;
}

TonalResult ChannelChainWireDsp(SystemI* system, void* user, const ChannelUnits& units, DSPI* played, DSPI* into,
                                DSPConnection** intoConnection, DSPResamplerUnit** resampler) {
    DspDescription d = {};
    TonalStrCopy(d.name, "Tonal Resampler Unit");
    d.version = DSP_VERSION;
    d.category = DSP_CATEGORY_RESAMPLER;
    DSPI* made = nullptr;
    TonalResult result = system->createDsp(&d, &made);
    if (result != RESULT_OK)
        return result;
    *resampler = static_cast<DSPResamplerUnit*>(made);
    (*resampler)->setDescriptionUserData(user);
    ChannelChainDisconnect(units);
    // `units` was filled before the resampler existed, so the new unit is reached through the out
    // pointer. It was stored there before any wiring, so the caller can still release it if a
    // later step fails.
    result = units.head->addInputQueued(*resampler, nullptr, nullptr, DSP_COMMAND_CONNECT);
    if (result == RESULT_OK)
        result = (*resampler)->attachSource(played);
    if (intoConnection)
        *intoConnection = nullptr;
    if (result == RESULT_OK && into)
        result = into->addInputQueued(units.head, intoConnection, nullptr, DSP_COMMAND_CONNECT);
    return result;
}

void ChannelChainArmDsp(const ChannelUnits& units, DSPI* played, const ChannelReal& channel) {
    DSPResamplerUnit* resampler = units.resampler;
    resampler->length = -1;  // a unit plays until it is stopped
    resampler->loopStart = int32_t(channel.loopStart);
    resampler->loopLength = int32_t(channel.loopLength);
    resampler->loopCount = channel.loopCount;
    resampler->mode = channel.mode;
    resampler->startClock = resampler->endClock = 0;
    units.wavetable->sample = nullptr;
    // Clearing the finished flags makes the chain count as playing, while inactivity holds it back
    // until ChannelChainStart.
    for (DSPI* u : {units.head, static_cast<DSPI*>(resampler), played}) {
        u->setFinished(false, false);
        ChannelUnitSetActive(u, false);
    }
}

void ChannelChainStart(const ChannelUnits& units, DSPI* played, bool hasSound, bool paused, DSPI* outputUnit) {
    if (hasSound)
        ChannelUnitSetActive(units.wavetable, true);
    ChannelUnitSetActive(units.lowpass, true);
    ChannelUnitSetActive(units.resampler, true);
    ChannelUnitSetActive(played, true);
    // This comes after the activations because `outputUnit` may be the wavetable or resampler just
    // switched on.
    if (paused)
        ChannelUnitSetActive(outputUnit, false);
    else
        ChannelUnitSetActive(units.head, true);
}

void ChannelChainStop(ChannelUnits* units, DSPI* played, bool immediate) {
    for (DSPI* unit : {units->head, static_cast<DSPI*>(units->wavetable)}) {
        if (!unit)
            continue;
        unit->setFinished(true, immediate);
        ChannelUnitSetActive(unit, false);
        unit->queueDisconnectAll(false, true);
    }
    if (units->wavetable)
        units->wavetable->flags &= ~DSP_FLAG_READ;
    // The resampler lives for one play only; the null tells ChannelChainPlaying and the next start
    // that it is gone.
    if (DSPResamplerUnit* resampler = units->resampler) {
        resampler->setFinished(true, immediate);
        ChannelUnitSetActive(resampler, false);
        resampler->release(true);
        units->resampler = nullptr;
    }
    if (played)
        played->queueDisconnectAll(false, true);
}

bool ChannelChainPlaying(const ChannelUnits& units, const DSPI* played, bool hasSound) {
    if (const DSPResamplerUnit* resampler = units.resampler) {
        // Until the queued connection is made the played unit counts as its input.
        bool playing = resampler->inputs.empty() && played && !Finished(played);
        for (const TonalLink* l = resampler->inputs.next; l != &resampler->inputs; l = l->next)
            playing = playing || !Finished(static_cast<const DSPConnection*>(l->owner)->inputUnit);
        return playing;
    }
    // Reached only without a resampler, since a voice playing a DSP unit may own an idle wavetable
    // too.
    if (units.wavetable)
        return hasSound && !Finished(units.wavetable);
    return units.head && !Finished(units.head);
}

}  // namespace tonal
