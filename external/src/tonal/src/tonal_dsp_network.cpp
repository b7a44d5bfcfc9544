/*
 * Keeps the graph of DSP units and pulls audio through it. Changes to the graph can be made at
 * once or queued as commands, which DspExecutePending later carries out under both locks. A
 * connection sits in two lists, the reader's inputs and the source's outputs, and both counts must
 * follow those lists. Units at the same tree level share one mix buffer, while a unit with several
 * readers gets its own. DSPFilter::read asks its inputs recursively, mixes them and runs the
 * unit's callback; READ marks results already produced in this block until endOfBlock clears them.
 */
#include <cstring>

#include "external/src/tonal/src/tonal_dspi.h"
#include "external/src/tonal/src/tonal_globals.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_pcm.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/tonal_assert.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_dspi"

// Lock order, everywhere: the DSP network lock before the command-queue lock.

namespace tonal {

namespace {

constexpr uint32_t LEVEL_BUFFER_MEMORY = 0x200000;

// Works for links that belong to a connection. The list heads inside a unit are not such links, so
// loops must stop before reaching them.
inline DSPConnection* ConnectionOf(TonalLink* link) {
    return static_cast<DSPConnection*>(link->owner);
}

// Holds both locks for the length of a scope, taken in the required order and left in reverse.
// Callers that already hold them pass false, and then nothing is locked.
class Protect {
public:
    Protect(SystemI* system, bool on) : system_(on ? system : nullptr) {
        if (system_) {
            TonalCritSectionEnter(system_->dspNetworkLock);
            TonalCritSectionEnter(system_->commandQueueLock);
        }
    }
    ~Protect() {
        if (system_) {
            TonalCritSectionLeave(system_->commandQueueLock);
            TonalCritSectionLeave(system_->dspNetworkLock);
        }
    }

private:
    SystemI* system_;
};

void Clear(float* buffer, uint32_t count) {
    if (buffer)
        memset(buffer, 0, count * sizeof(float));
}

}  // namespace

void DspCommandQueueInit(SystemI* system) {
    system->pendingCommands.init();
    system->pendingCommands.owner = nullptr;
    system->freeCommands.init();
    system->freeCommands.owner = nullptr;
    // Commands come from this fixed set and move between the free and the pending list. The owner
    // pointer leads from a list node back to its command.
    for (DspCommand& command : system->dspCommands) {
        command.node.owner = &command;
        system->freeCommands.append(&command.node);
    }
    system->executingCommands = 0;
}

TonalResult DspExecutePending(SystemI* system, bool networkLock) {
    // Without a queue lock there is no queue to run yet, which counts as success.
    if (!system || !system->commandQueueLock)
        return RESULT_OK;
    if (networkLock)
        TonalCritSectionEnter(system->dspNetworkLock);
    TonalCritSectionEnter(system->commandQueueLock);
    // A nested call finds the mark set and leaves the queue to the loop already running.
    if (!system->executingCommands) {
        system->executingCommands = 1;
        while (!system->pendingCommands.empty()) {
            TonalLink* node = system->pendingCommands.next;
            // Taken off the list before it runs, so the loop moves on even if the command fails.
            node->unlink();
            auto* c = static_cast<DspCommand*>(node->owner);
            switch (c->kind) {
            case DSP_COMMAND_CONNECT:
            case DSP_COMMAND_CONNECT_CHECKED:
                // Both locks are already held here, hence the false for protect in this and the
                // following calls.
                if (c->unit->connect(c->other, c->kind == DSP_COMMAND_CONNECT_CHECKED, c->connection, false) !=
                    RESULT_OK)
                    system->connectionPool.giveBack(c->connection, false);  // never linked
                break;
            case DSP_COMMAND_DISCONNECT:
                c->unit->disconnect(c->other, nullptr, false);
                (c->other ? c->other : c->unit)->flags &= ~DSP_FLAG_DISCONNECT_PENDING;
                break;
            case DSP_COMMAND_DISCONNECT_INPUTS:
                // No pending flag to clear: queueDisconnectAll sets it when the outputs are cut as
                // well.
                c->unit->disconnectAll(true, false, false);
                break;
            case DSP_COMMAND_DISCONNECT_OUTPUTS:
                c->unit->disconnectAll(false, true, false);
                c->unit->flags &= ~DSP_FLAG_DISCONNECT_PENDING;
                break;
            case DSP_COMMAND_DISCONNECT_ALL:
                c->unit->disconnectAll(true, true, false);
                c->unit->flags &= ~DSP_FLAG_DISCONNECT_PENDING;
                break;
            default:
                break;
            }
            *c = {};
            // The reset above also wiped the owner, and takeCommand needs it to get from the node
            // back to the command.
            c->node.owner = c;
            system->freeCommands.append(&c->node);
        }
        system->executingCommands = 0;
    }
    TonalCritSectionLeave(system->commandQueueLock);
    if (networkLock)
        TonalCritSectionLeave(system->dspNetworkLock);
    return RESULT_OK;
}

TonalResult DSPI::takeCommand(DspCommand** command) {
    // Called with the command-queue lock held; a full queue is run first,
    // outside that lock so that the network lock is never taken inside it.
    TONAL_ASSERT(TonalCritSectionHeld(system->commandQueueLock));
    // The lock is dropped in between, so the free list has to be tested again afterwards. On
    // success and on failure alike the lock is held on return, as queue() expects.
    if (system->freeCommands.empty()) {
        TonalCritSectionLeave(system->commandQueueLock);
        DspExecutePending(system, true);
        TonalCritSectionEnter(system->commandQueueLock);
        if (system->freeCommands.empty())
            return TONAL_INTERNAL_ERROR;  // running the queue gave every command back
    }
    TonalLink* node = system->freeCommands.next;
    node->unlink();
    *command = static_cast<DspCommand*>(node->owner);
    return RESULT_OK;
}

// Records the change without touching the graph; it takes effect when DspExecutePending runs. This
// unit is the reader, other the input concerned, if there is one.
TonalResult DSPI::queue(int32_t kind, DSPI* other, DSPConnection* connection) {
    TonalCritSectionEnter(system->commandQueueLock);
    DspCommand* command = nullptr;
    TonalResult result = takeCommand(&command);
    if (result == RESULT_OK) {
        command->unit = this;
        command->other = other;
        command->connection = connection;
        command->kind = kind;
        system->pendingCommands.append(&command->node);
    }
    TonalCritSectionLeave(system->commandQueueLock);
    return result;
}

// Checks what can be checked now and reserves the connection at once, so the caller can get hold
// of it through out before it is linked. RESULT_OK therefore means queued, not connected;
// connect() repeats the checks when the command runs.
TonalResult DSPI::addInputQueued(DSPI* input, DSPConnection** out, const DSPConnection* levels, int32_t kind) {
    if (!input)
        return RESULT_INVALID_PARAM;
    if ((description.category == DSP_CATEGORY_RESAMPLER && input->outputCount > 0) ||
        input->description.category == DSP_CATEGORY_SOUNDCARD)
        return RESULT_DSP_CONNECTION;
    DSPConnection* connection = nullptr;
    TonalResult result = system->connectionPool.take(&connection, true);
    if (result != RESULT_OK)
        return result;
    if (levels)
        connection->copyFrom(*levels);
    else
        connection->reset();
    result = queue(kind, input, connection);
    if (result != RESULT_OK) {
        // No command refers to the connection, so it goes straight back to the pool.
        system->connectionPool.giveBack(connection, true);
        return result;
    }
    if (out)
        *out = connection;
    return RESULT_OK;
}

// Searches depth-first through the inputs, and a unit reaches itself. connect() asks this of the
// new input: if that already draws from the reader, the link would close a loop and read would
// recurse without end.
bool DSPI::reaches(const DSPI* unit) const {
    if (this == unit)
        return true;
    for (const TonalLink* l = inputs.next; l != &inputs; l = l->next)
        if (static_cast<const DSPConnection*>(l->owner)->inputUnit->reaches(unit))
            return true;
    return false;
}

// Levels below this unit, stopping once the limit is passed.
int32_t DSPI::height(int32_t limit) const {
    // A unit without inputs has height 0, and a chain of three has height 2 at its top. The limit
    // shrinks by one per level, which bounds the recursion. In connect(), with 128 levels and a
    // reader at level 0, an input of height 126 still fits and one of height 127 is refused.
    int32_t most = 0;
    for (const TonalLink* l = inputs.next; l != &inputs && most <= limit; l = l->next) {
        const int32_t h = 1 + static_cast<const DSPConnection*>(l->owner)->inputUnit->height(limit - 1);
        most = h > most ? h : most;
    }
    return most;
}

// A negative level means that the unit is not placed in the tree, and such units fall back on a
// system buffer. Null means that the level has no buffer yet.
float* DSPI::levelBuffer(int32_t level) const {
    if (level < 0)
        return system->mixBuffers[1];
    void* raw = system->levelBuffers[level];
    return raw ? PcmBlockStart(raw) : nullptr;
}

TonalResult DSPI::updateLevel(int32_t level) {
    // A unit with several readers stays at its deepest level, so a shallower path does not move it
    // or the units below it up.
    if (outputCount > 1 && treeLevel > level)
        return RESULT_OK;
    treeLevel = level;
    // Allocates the buffer of the level above, where this unit's reader collects its inputs. A
    // unit with nothing below it thus needs no level buffer, and its mixBuffer may remain null.
    if (!ownBuffer && level > 0 && !system->levelBuffers[level - 1]) {
        system->levelBuffers[level - 1] = static_cast<float*>(
            TonalMemAlloc(system->mixBufferBytes(), TONAL_SOURCE, __LINE__, LEVEL_BUFFER_MEMORY, true));
        if (!system->levelBuffers[level - 1])
            return RESULT_MEMORY;
    }
    for (TonalLink* l = inputs.next; l != &inputs; l = l->next) {
        TonalResult result = ConnectionOf(l)->inputUnit->updateLevel(level + 1);
        if (result != RESULT_OK)
            return result;
    }
    if (!ownBuffer)
        mixBuffer = levelBuffer(level);
    return RESULT_OK;
}

TonalResult DSPI::connect(DSPI* input, bool loopCheck, DSPConnection* connection, bool protect) {
    if (!input)
        return RESULT_INVALID_PARAM;
    if ((description.category == DSP_CATEGORY_RESAMPLER && input->outputCount > 0) ||
        input->description.category == DSP_CATEGORY_SOUNDCARD)
        return RESULT_DSP_CONNECTION;
    // Taken before the loop and depth checks, so the graph cannot change between the checks and
    // the linking.
    Protect lock(system, protect);
    if (loopCheck && input->reaches(this)) {
        if (TonalGlobals* globals = TonalGetGlobals(); globals->debugCallback)
            globals->debugCallback(system, 3, this, reinterpret_cast<uintptr_t>(input));
        return RESULT_DSP_CONNECTION;
    }
    // Each tree level has one buffer of 128: a deeper network is refused.
    if (treeLevel >= 0 && treeLevel + 1 + input->height(DSP_TREE_LEVELS) >= DSP_TREE_LEVELS)
        return RESULT_DSP_CONNECTION;
    // A connection handed in by the queue already carries its levels, so reset() below is kept to
    // those taken here.
    const bool taken = !connection;
    if (taken) {
        TonalResult result = system->connectionPool.take(&connection, protect);
        if (result != RESULT_OK)
            return result;
    }
    inputs.append(&connection->inputLink);
    ++inputCount;
    input->outputs.append(&connection->outputLink);
    ++input->outputCount;
    connection->inputUnit = input;
    connection->outputUnit = this;
    if (taken)
        connection->reset();

    // A unit read from several places keeps its result in a buffer of its own.
    if (input->outputCount > 1 && !input->ownBuffer) {
        // Sibling units overwrite a shared level buffer in turn, so a result needed by a second
        // reader would be lost there. The buffer is released in disconnect() once at most one
        // reader remains.
        input->ownBuffer = TONAL_CALLOC(system->mixBufferBytes());
        if (!input->ownBuffer)
            return RESULT_MEMORY;
        input->mixBuffer = PcmBlockStart(input->ownBuffer);
    }
    TonalResult result = treeLevel >= 0 ? input->updateLevel(treeLevel + 1) : RESULT_OK;
    // The level's buffer exists once the input has been placed below.
    if (!ownBuffer)
        mixBuffer = levelBuffer(treeLevel);
    return result;
}

TonalResult DSPI::disconnect(DSPI* input, DSPConnection* connection, bool protect) {
    Protect lock(system, protect);
    // With neither argument, all links on both sides are cut.
    if (!input && !connection) {
        while (!inputs.empty())
            disconnect(nullptr, ConnectionOf(inputs.next), false);
        while (!outputs.empty()) {
            DSPConnection* c = ConnectionOf(outputs.next);
            // A link is removed through its reader, so for outputs the call goes to the unit at
            // the other end.
            c->outputUnit->disconnect(this, c, false);
        }
        return RESULT_OK;
    }
    if (!connection) {
        // If the same input is connected more than once, the first link found is the one removed.
        for (TonalLink* l = inputs.next; l != &inputs; l = l->next)
            if (ConnectionOf(l)->inputUnit == input) {
                connection = ConnectionOf(l);
                break;
            }
        if (!connection)
            return RESULT_DSP_NOT_FOUND;
    }
    // The connection decides which unit is cut off, whatever was passed as input.
    input = connection->inputUnit;
    connection->inputLink.unlink();
    connection->outputLink.unlink();
    --inputCount;
    --input->outputCount;
    if (input->ownBuffer && input->outputCount <= 1) {
        TONAL_FREE(input->ownBuffer);
        input->ownBuffer = nullptr;
        // Back to the shared buffer of its level, since ownBuffer is gone.
        input->mixBuffer = input->levelBuffer(input->treeLevel);
    }
    // Clears the READ marks below both units, so results cached under the old links are not handed
    // out again.
    endOfBlock();
    input->endOfBlock();
    return system->connectionPool.giveBack(connection, false);
}

// The flag makes read() treat the unit as silent from now on, although the link remains until the
// command runs. It goes on the input being cut, or on this unit if all its links go;
// DspExecutePending clears it on the same one.
TonalResult DSPI::queueDisconnect(DSPI* other) {
    TonalResult result = queue(DSP_COMMAND_DISCONNECT, other, nullptr);
    if (result == RESULT_OK)
        (other ? other : this)->flags |= DSP_FLAG_DISCONNECT_PENDING;
    return result;
}

TonalResult DSPI::queueDisconnectAll(bool in, bool out) {
    if (!in && !out)
        return RESULT_OK;
    const int32_t kind = in && out ? DSP_COMMAND_DISCONNECT_ALL
                                   : (in ? DSP_COMMAND_DISCONNECT_INPUTS : DSP_COMMAND_DISCONNECT_OUTPUTS);
    TonalResult result = queue(kind, nullptr, nullptr);
    // Cutting the inputs alone leaves the unit connected to its readers, so it is not marked.
    if (result == RESULT_OK && out)
        flags |= DSP_FLAG_DISCONNECT_PENDING;
    return result;
}

TonalResult DSPI::disconnectAll(bool in, bool out, bool protect) {
    Protect lock(system, protect);
    // The count taken at the start limits the loop to the links present then.
    if (in)
        for (int32_t n = inputCount; n > 0 && !inputs.empty(); --n)
            disconnect(nullptr, ConnectionOf(inputs.next), false);
    if (out)
        while (!outputs.empty()) {
            DSPConnection* c = ConnectionOf(outputs.next);
            c->outputUnit->disconnect(this, c, false);
        }
    return RESULT_OK;
}

TonalResult DSPI::remove(bool protect) {
    if (inputs.empty() && outputs.empty())
        return RESULT_OK;
    // A unit in the middle of a chain is spliced out: its one input is joined to its one reader.
    // Both neighbours are looked up first, because the links to them vanish in disconnectAll.
    if (inputCount == 1 && outputCount == 1) {
        DSPI* below = ConnectionOf(inputs.next)->inputUnit;
        DSPI* above = ConnectionOf(outputs.next)->outputUnit;
        flags &= ~DSP_FLAG_ACTIVE;
        disconnectAll(true, true, protect);
        // No loop check is needed, as below already fed above through this unit.
        TonalResult result = above->connect(below, false, nullptr, protect);
        flags &= ~DSP_FLAG_IN_CHAIN;
        return result;
    }
    flags &= ~DSP_FLAG_IN_CHAIN;
    return disconnectAll(true, true, protect);
}

namespace {

// Shared lookup for inputs and outputs. With protect, queued changes are run first so that the
// list reflects them, and the queue lock is held during the walk. An empty list and a bad index
// give different errors, and in both cases unit and connection are left unwritten.
TonalResult GetLink(SystemI* system, TonalLink* head, int32_t count, int32_t index, bool protect, bool inputSide,
                    DSPI** unit, DSPConnection** connection) {
    if (protect) {
        DspExecutePending(system, true);
        TonalCritSectionEnter(system->commandQueueLock);
    }
    TonalResult result = RESULT_OK;
    if (head->empty()) {
        result = RESULT_INTERNAL;
    } else if (index < 0 || index >= count) {
        result = RESULT_INVALID_PARAM;
    } else {
        TonalLink* l = head->next;
        while (index-- > 0)
            l = l->next;
        DSPConnection* c = ConnectionOf(l);
        if (unit)
            *unit = inputSide ? c->inputUnit : c->outputUnit;
        if (connection)
            *connection = c;
    }
    if (protect)
        TonalCritSectionLeave(system->commandQueueLock);
    return result;
}

}  // namespace

TonalResult DSPI::getInput(int32_t index, DSPI** unit, DSPConnection** connection, bool protect) {
    return GetLink(system, &inputs, inputCount, index, protect, true, unit, connection);
}

TonalResult DSPI::getOutput(int32_t index, DSPI** unit, DSPConnection** connection, bool protect) {
    return GetLink(system, &outputs, outputCount, index, protect, false, unit, connection);
}

TonalResult DSPI::getNumInputs(int32_t* count, bool protect) {
    if (!count)
        return RESULT_INVALID_PARAM;
    // Without protect the count leaves out links that are still queued.
    if (protect)
        DspExecutePending(system, true);
    *count = inputCount;
    return RESULT_OK;
}

TonalResult DSPI::getNumOutputs(int32_t* count, bool protect) {
    if (!count)
        return RESULT_INVALID_PARAM;
    if (protect)
        DspExecutePending(system, true);
    *count = outputCount;
    return RESULT_OK;
}

// A request that is not immediate is noted and becomes the FINISHED flag in endOfBlock, so the
// unit plays the current block to its end. Clearing withdraws both the flag and a waiting request.
TonalResult DSPI::setFinished(bool finished, bool immediate) {
    if (!finished) {
        *finishedRequest = 0;
        flags &= ~DSP_FLAG_FINISHED;
    } else if (immediate) {
        TonalCritSectionEnter(system->dspNetworkLock);
        *finishedRequest = 0;
        flags |= DSP_FLAG_FINISHED;
        TonalCritSectionLeave(system->dspNetworkLock);
    } else {
        *finishedRequest = 1;
    }
    return RESULT_OK;
}

void DSPI::endOfBlock() {
    // Inputs first, then this unit. A unit reachable by several paths is visited several times,
    // which changes nothing after the first.
    for (TonalLink* l = inputs.next; l != &inputs && l->owner; l = l->next)
        ConnectionOf(l)->inputUnit->endOfBlock();
    flags &= ~DSP_FLAG_READ;
    if (*finishedRequest) {
        flags |= DSP_FLAG_FINISHED;
        *finishedRequest = 0;
    }
}

bool DSPFilter::mixInto(float* target, DSPConnection* via, int32_t channels, uint32_t length, bool clear) {
    // Only where a read would hand the input's block on untouched.
    if ((flags & DSP_FLAG_READ) || description.read || captureBuffer || inputCount != 1 || outputCount != 1 ||
        description.category == DSP_CATEGORY_SOUNDCARD)
        return false;
    // A filter that would just pass its one input on lets that input mix straight into the
    // reader's target, using the reader's connection for the levels. The inner link must therefore
    // add nothing itself: no levels, volume 1, no ramp.
    DSPConnection* c = ConnectionOf(inputs.next);
    DSPI* input = c->inputUnit;
    if (!(input->flags & DSP_FLAG_ACTIVE) || (input->flags & (DSP_FLAG_FINISHED | DSP_FLAG_DISCONNECT_PENDING)) ||
        c->levelsSet || c->volume != 1.0f || c->rampCount)
        return false;
    if (!input->mixInto(target, via, channels, length, clear))
        return false;
    // The caller marks this filter as read; the input is marked here because the caller does not
    // see it.
    input->flags |= DSP_FLAG_READ;
    lastOutputChannels = input->lastOutputChannels;
    return true;
}

TonalResult DSPFilter::read(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                            int32_t speakerMode) {
    if (*length > uint32_t(system->blockLength))
        *length = uint32_t(system->blockLength);
    const uint32_t len = *length;
    *out = in;
    *outChannels = channels;
    // Stays set as long as no sound has been produced. The reader tests it after the call and
    // takes a unit that still has it as silent.
    flags |= DSP_FLAG_READING;
    TonalResult result = RESULT_OK;

    // Another reader has already had this block computed, so the stored result and its channel
    // count are returned and the callback does not run twice.
    if (flags & DSP_FLAG_READ) {
        *out = mixBuffer;
        *outChannels = cachedOutputChannels;
        flags &= ~DSP_FLAG_READING;
        lastOutputChannels = *outChannels;
        return RESULT_OK;
    }

    float* target = in;
    if (mixBuffer) {
        target = mixBuffer;
        cachedOutputChannels = channels;
    }
    int32_t s = system->mixBufferIndex;
    float* scratch = system->mixBuffers[s];

    // Nothing to mix, so the callback, if there is one, starts from silence.
    if (inputs.empty()) {
        Clear(target, len * uint32_t(channels));
        *out = target;
    }
    // Counts the inputs gone through. The first one clears the target, or replaces its contents,
    // and later ones add to it.
    int32_t visit = 0;
    for (TonalLink* l = inputs.next; l != &inputs; l = l->next, ++visit) {
        DSPConnection* c = ConnectionOf(l);
        DSPI* input = c->inputUnit;
        float* got = nullptr;
        int32_t n = channels;
        bool silent = true;
        // Inputs that are inactive, finished or waiting to be cut are not read and count as
        // silent.
        if ((input->flags & DSP_FLAG_ACTIVE) && !(input->flags & (DSP_FLAG_FINISHED | DSP_FLAG_DISCONNECT_PENDING))) {
            // A voice whose levels hold resamples straight into the mix.
            if (c->levelsSet && input->mixInto(target, c, channels, len, visit == 0)) {
                flags &= ~DSP_FLAG_READING;
                input->flags |= DSP_FLAG_READ;
                *out = target;
                *outChannels = channels;
                continue;
            }
            // The input writes to this unit's scratch buffer, so its own inputs have to use the
            // other one.
            system->mixBufferIndex = 1 - s;
            uint32_t inputLength = len;
            result = input->read(scratch, &got, &inputLength, channels, &n, speakerMode);
            if (result != RESULT_OK)
                break;
            silent = (input->flags & DSP_FLAG_READING) != 0;
        }
        // Having an input, even a silent one, is enough for this unit to count as sounding.
        flags &= ~DSP_FLAG_READING;

        if (!silent) {
            // A sole input at unit gain can be handed on without mixing or copying.
            bool through = inputCount <= 1 && c->volume == 1.0f &&
                           ((!c->levelsSet && description.category != DSP_CATEGORY_SOUNDCARD) ||
                            c->isIdentity(n, channels) == RESULT_OK);
            // A callback with a fixed channel count that differs from the input's needs the mix
            // below.
            if (description.read && description.channels > 0 && description.channels != n)
                through = false;
            if (through) {
                *out = got;
                *outChannels = n;
                // The input's buffer may be reused before the next reader comes, so the block is
                // kept in this unit's own one.
                if (outputCount > 1 && description.category != DSP_CATEGORY_RESAMPLER) {
                    if (got)
                        memcpy(mixBuffer, got, len * uint32_t(n) * sizeof(float));
                    else
                        Clear(mixBuffer, len * uint32_t(n));
                    *out = mixBuffer;
                    cachedOutputChannels = n;
                }
                // The mix that would advance the ramp is skipped here, so the ramp is completed by
                // hand: levels jump to their targets.
                if (c->rampCount) {
                    for (int32_t r = 0; r < c->rows; ++r)
                        for (int32_t k = 0; k < c->columns; ++k) {
                            c->current[r][k] = c->target[r][k];
                            c->delta[r][k] = 0.0f;
                        }
                    c->rampCount = 0;
                }
                input->flags |= DSP_FLAG_READ;
                break;
            }
        }
        if (silent) {
            *outChannels = lastOutputChannels > 0 ? lastOutputChannels : channels;
            if (visit == 0)
                Clear(target, len * uint32_t(*outChannels));
            *out = target;
        } else {
            // Levels are worked out on first use, once the input's channel count n is known: a
            // one-to-one matrix if nothing has to change, panned levels otherwise.
            if (!c->levelsSet) {
                if (n == channels && c->volume == 1.0f)
                    c->setIdentity();
                else
                    c->setPanLevels(0.0f, channels, n, speakerMode);
                c->levelsSet = 1;
            }
            // The input may have returned the very buffer that is the target. Clearing it would
            // wipe the samples to be mixed, so the target moves to the other system buffer.
            if (got == target) {
                target = target == system->mixBuffers[0] ? system->mixBuffers[1] : system->mixBuffers[0];
                s = 1 - s;
                system->mixBufferIndex = s;
                scratch = system->mixBuffers[s];
            }
            if (visit == 0)
                Clear(target, len * uint32_t(channels));
            c->mix(target, got, channels, n, len);
            *out = target;
            *outChannels = channels;
        }
        input->flags |= DSP_FLAG_READ;
    }

    if (result == RESULT_OK && description.read && !(flags & DSP_FLAG_BYPASS)) {
        const int32_t dataChannels = *outChannels;
        // The callback's own channel count replaces that of the mix; dataChannels keeps the latter
        // for its input side.
        if (description.channels > 0) {
            *outChannels = description.channels;
            Clear(in, len * uint32_t(*outChannels));
        }
        // The channel count may have just changed, so the silent input is cleared again for the
        // new width.
        if (inputs.empty())
            Clear(*out, len * uint32_t(*outChannels));
        state.instance = this;
        result = description.read(&state, *out, in, len, dataChannels, *outChannels);
        *out = in;
        flags &= ~DSP_FLAG_READING;
        // Later readers of a unit with several outputs take this very result.
        if (outputCount > 1 && description.category != DSP_CATEGORY_RESAMPLER && mixBuffer) {
            // The callback wrote to in, which belongs to the caller, hence the copy for later
            // readers.
            memcpy(mixBuffer, in, len * uint32_t(*outChannels) * sizeof(float));
            *out = mixBuffer;
            cachedOutputChannels = *outChannels;
        }
    }
    if (captureBuffer && len)
        capture(*out, len, *outChannels);
    lastOutputChannels = *outChannels;
    return result;
}

// Copies the output into a circular buffer counted in frames, splitting it at the end. With
// captureLength 1024, captureWrite 1000 and 100 frames, 24 go to the end and 76 to the start,
// leaving captureWrite at 76. A length of 0 stores nothing.
void DSPFilter::capture(const float* data, uint32_t len, int32_t channels) {
    const uint32_t stride = uint32_t(channels);
    while (len && captureLength) {
        uint32_t piece = captureLength - captureWrite;
        piece = piece < len ? piece : len;
        memcpy(captureBuffer + captureWrite * stride, data, piece * stride * sizeof(float));
        data += piece * stride;
        len -= piece;
        captureWrite += piece;
        if (captureWrite >= captureLength)
            captureWrite = 0;
    }
}

}  // namespace tonal
